/*
 * Free functions over Qt widgets that keep no state of their own; what they read and change lives
 * in the widgets, lists and position manager passed in. Numbers typed into edit fields go through
 * strict converters that throw EConvertError, and floating-point values are rounded when written
 * back. A stored form position is looked up by the resolution of the form's screen, applied and
 * then clamped so that the form stays reachable. Owner forms, control paths and tab pages are
 * found by walking the parent chain, the direct children or the page list.
 */
#include "foundation/ui/FormUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

#include "foundation/AsciiCase.h"
#include "foundation/PositionManager.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"

namespace zyl {

namespace {

// Follows the C library's locale, which setlocale changes for the whole process, and not QLocale.
char LocaleDecimalSeparator() {
  const lconv* lc = std::localeconv();
  return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

QLineEdit* AsEdit(QWidget* w) {
  auto* e = qobject_cast<QLineEdit*>(w);
  if (!e) throw EInvalidCast("Invalid class typecast");
  return e;
}

bool SameTextQ(const QString& a, const QString& b) {
  return SameText(a.toStdString(), b.toStdString());
}

}  // namespace

// nearbyint follows the current rounding mode, by default halves to even: 0.125 at 2 decimals
// becomes 12.5, then 12, and so 0.12.
double RoundToDecimals(double x, int n) {
  const double scale = std::pow(10.0, n);
  return std::nearbyint(x * scale) / scale;
}

// 15 significant digits hide the binary tail that the division can leave, and %g drops trailing
// zeros, so 2.50 reads 2.5.
QString FloatToStrRounded(int n, double x) {
  return QString::fromStdString(FormatLocal("%.15g", RoundToDecimals(x, n)));
}

double StrToFloatLocal(const QString& text) {
  const std::string raw = text.toStdString();
  std::string s = raw;
  const char sep = LocaleDecimalSeparator();
  // Blanks around the number are allowed, as the platform's conversion allows them.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  s = s.substr(b, e - b);
  bool ok = !s.empty();
  for (char& c : s) {
    // from_chars expects a point whatever the locale. With a comma as separator 1,5 becomes 1.5,
    // while a typed 1.5 is refused by the next branch.
    if (c == sep) c = '.';
    else if (c == '.' && sep != '.') ok = false;
  }
  double v = 0;
  if (ok) {
    const char* first = s.data();
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    // The number must reach the end of the text, so 12abc fails. isfinite refuses inf and nan,
    // which from_chars reads as numbers.
    ok = ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(v);
  }
  if (!ok) throw EConvertError("'" + raw + "' is not a valid floating point value");
  return v;
}

int32_t StrToInt32(const QString& text) {
  const std::string raw = text.toStdString();
  std::string s = TrimText(raw);
  bool neg = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') base = 16, ++i;
  else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) base = 16, i += 2;
  int64_t v = 0;
  // from_chars takes a minus itself, so without this test --5 would be accepted.
  bool ok = i < s.size() && s[i] != '-' && s[i] != '+';
  if (ok) {
    // Parsed into 64 bits so that values past the 32-bit range reach the check below instead of
    // overflowing. It also lets -2147483648 through, whose digits alone exceed the largest
    // int32_t.
    auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
    ok = ec == std::errc() && ptr == s.data() + s.size();
  }
  if (ok) {
    // The bit-pattern reading below is for hexadecimal texts without a minus: $FFFFFFFF gives -1,
    // while 4294967295 and -$FFFFFFFF fail the range check.
    if (neg) v = -v;
    // Hexadecimal texts may give the bit pattern of a negative number.
    if (base == 16 && !neg && v > std::numeric_limits<int32_t>::max() && v <= 0xFFFFFFFFll)
      v = static_cast<int32_t>(static_cast<uint32_t>(v));
    ok = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  }
  if (!ok) throw EConvertError("'" + raw + "' is not a valid integer value");
  return static_cast<int32_t>(v);
}

// ---- edit fields ----

QString GetEditText(QWidget* edit) { return AsEdit(edit)->text(); }
double GetEditDouble(QWidget* edit) { return StrToFloatLocal(AsEdit(edit)->text()); }
float GetEditSingle(QWidget* edit) { return static_cast<float>(GetEditDouble(edit)); }
int32_t GetEditInteger(QWidget* edit) { return StrToInt32(AsEdit(edit)->text()); }
uint32_t GetEditCardinal(QWidget* edit) {
  return static_cast<uint32_t>(StrToInt32(AsEdit(edit)->text()));
}
void SetEditText(QWidget* edit, const QString& text) { AsEdit(edit)->setText(text); }
void SetEditDouble(QWidget* edit, double x, int n) { AsEdit(edit)->setText(FloatToStrRounded(n, x)); }
void SetEditSingle(QWidget* edit, float x, int n) {
  AsEdit(edit)->setText(FloatToStrRounded(n, double(x)));
}
void SetEditInteger(QWidget* edit, int32_t i) { AsEdit(edit)->setText(QString::number(i)); }
void SetEditCardinal(QWidget* edit, uint32_t u) { AsEdit(edit)->setText(QString::number(u)); }

// ---- check boxes, radio buttons, combo boxes ----

int ControlTag(const QObject* control) {
  // A control without the property reads as 0, just like one tagged 0.
  return control ? control->property("Tag").toInt() : 0;
}
void SetControlTag(QObject* control, int tag) {
  if (control) control->setProperty("Tag", tag);
}

// The result repeats the state, so false means either unchecked or a control of another class; in
// the second case flag keeps its old value.
bool GetChecked(QWidget* control, bool& flag) {
  if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
    flag = static_cast<QAbstractButton*>(control)->isChecked();
    return flag;
  }
  return false;
}

void SetChecked(QWidget* control, bool flag) {
  if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
    static_cast<QAbstractButton*>(control)->setChecked(flag);
}

// Radio buttons inside a nested container are not looked at. With none checked the result is -1;
// if several are, the last of them in child order wins.
int GetCheckedRadioTag(QWidget* container) {
  int tag = -1;
  if (!container) return tag;
  for (auto* r : container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (r->isChecked()) tag = ControlTag(r);
  return tag;
}

void GetRadioTag(QWidget* container, int& tag) { tag = GetCheckedRadioTag(container); }

void CheckRadioByTag(QWidget* container, int tag) {
  if (!container) return;
  for (auto* r : container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (ControlTag(r) == tag) r->setChecked(true);
}

void SetComboItemIndex(QWidget* control, int index) {
  if (auto* c = qobject_cast<QComboBox*>(control)) c->setCurrentIndex(index);
}

bool GetComboItemIndex(QWidget* control, int& index) {
  auto* c = qobject_cast<QComboBox*>(control);
  if (!c) return false;
  index = c->currentIndex();
  return true;
}

// ---- enabling groups ----

void EnableCheckBoxGroup(QWidget* box, bool flag) {
  if (!box || !box->parentWidget()) return;
  for (auto* w : box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == box) continue;
    // Combo boxes, radio buttons and group boxes are not in this list and keep their state; spin
    // boxes come in through their common base.
    const bool member = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                        qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
                        qobject_cast<QToolButton*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                        qobject_cast<QTextEdit*>(w) || qobject_cast<QCheckBox*>(w);
    if (member) w->setEnabled(flag);
  }
}

void EnableChildControls(QWidget* container, bool flag) {
  if (!container) return;
  // Direct children are enough, because Qt disables what lies inside a disabled widget along with
  // it.
  for (auto* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setEnabled(flag);
}

void EnableSiblingControls(QWidget* box, bool flag) {
  if (!box || !box->parentWidget()) return;
  for (auto* w : box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != box) w->setEnabled(flag);
}

// ---- forms on the screen ----

QRect FormRect(const QWidget* form) {
  return QRect(QPoint(form->x(), form->y()), QPoint(form->x() + form->width() - 1, form->y() + form->height() - 1));
}
int InclusiveWidth(const QRect& r) { return r.right() - r.left() + 1; }
int InclusiveHeight(const QRect& r) { return r.bottom() - r.top() + 1; }

QRect ScreenRectOf(const QWidget* form) {
  QScreen* s = form ? form->screen() : nullptr;
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

TFormPosition FormPositionOf(int kind) {
  return kind >= 0 && kind <= 7 ? static_cast<TFormPosition>(kind) : TFormPosition::Designed;
}

namespace {

QWidget* MainWindowOf(const QWidget* form) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != form && qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return OutermostOwnerForm(form);
}

}  // namespace

void PlaceForm(QWidget* form, TFormPosition kind) {
  if (!form) return;
  QRect around;
  switch (kind) {
    case TFormPosition::ScreenCenter:
      around = ScreenRectOf(form->parentWidget() ? form->parentWidget()->window() : form);
      break;
    case TFormPosition::DesktopCenter: {
      QScreen* s = QGuiApplication::primaryScreen();
      around = s ? s->virtualGeometry() : ScreenRectOf(form);
      break;
    }
    case TFormPosition::MainFormCenter:
    case TFormPosition::OwnerFormCenter: {
      const QWidget* centre = kind == TFormPosition::MainFormCenter
                                  ? MainWindowOf(form)
                                  : (form->parentWidget() ? form->parentWidget()->window() : nullptr);
      if (centre == form) centre = nullptr;
      around = centre ? centre->frameGeometry() : ScreenRectOf(form);
      break;
    }
    default:
      return;
  }
  // The frame size is used so that the title bar counts in the centring. In a 1920 wide area
  // starting at 0 a 600 wide frame gets left 660; a frame wider than the area starts before it.
  const QSize size = form->frameGeometry().size();
  form->move(around.x() + (around.width() - size.width()) / 2, around.y() + (around.height() - size.height()) / 2);
}

void KeepFormOnScreen(QWidget* form) {
  if (!form) return;
  const QRect screen = ScreenRectOf(form);
  const int sb = std::max(1, form->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  const int caption = std::max(1, form->style()->pixelMetric(QStyle::PM_TitleBarHeight));
  int w = std::max(form->width(), sb), h = std::max(form->height(), caption);
  if (w != form->width() || h != form->height()) form->resize(w, h);
  // Read again, because the form's minimum and maximum sizes may have altered the request.
  w = form->width();
  h = form->height();
  int left = form->x() - screen.x(), top = form->y() - screen.y();
  // With a scroll bar of 16, s is 128: on a 1920 wide screen left stays at or below 1792, and a
  // 600 wide form may go to -472, so 128 pixels remain on the screen either way. The top does not
  // go below 0, which keeps the title bar in reach.
  const int s = 8 * sb, c = 8 * caption;
  if (left > screen.width() - s) left = screen.width() - s;
  else if (left < s - w) left = s - w;
  if (top < 0) top = 0;
  else if (top > screen.height() - c) top = screen.height() - c;
  form->move(screen.x() + left, screen.y() + top);
}

void FitFormOnScreen(QWidget* form) {
  if (!form) return;
  const QRect screen = ScreenRectOf(form);
  const QRect r = FormRect(form).translated(-screen.topLeft());
  const QRect sr(0, 0, screen.width(), screen.height());
  // The intersection, right and bottom inclusive.
  const int il = std::max(r.left(), sr.left()), ir = std::min(r.right(), sr.right() + 1);
  const int it = std::max(r.top(), sr.top()), ib = std::min(r.bottom(), sr.bottom() + 1);
  int left = r.left(), top = r.top();
  // Each axis is judged alone. On a 1920 wide screen a 600 wide form at 1500 shows less than its
  // width and moves to 1320; one wider than the screen goes to 0.
  if (ir - il + 1 != form->width()) left = std::max(0, screen.width() - form->width());
  if (ib - it + 1 != form->height()) top = std::max(0, screen.height() - form->height());
  form->move(screen.x() + left, screen.y() + top);
}

// ---- window positions ----

std::string CurrentResolutionKey(const QWidget* form) {
  const QRect s = ScreenRectOf(form);
  return ScreenResolutionKey(s.width(), s.height());
}

// A layout constraint, a window flag or equal minimum and maximum sizes can each mark a form as
// fixed; one of the three is enough.
bool IsSizeableForm(const QWidget* form) {
  if (!form) return false;
  if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize) return false;
  if (form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) return false;
  return form->minimumSize() != form->maximumSize();
}

bool RestoreFormPosition(const TPositionManager& manager, QWidget* form) {
  if (!form) return false;
  const TDataItem* item = manager.Find(CurrentResolutionKey(form));
  if (!item) return false;
  // The key was taken before this move, from the screen the form was on. KeepFormOnScreen comes
  // last because it needs both the new position and the new size.
  form->move(item->Left, item->Top);
  if (IsSizeableForm(form) && item->Width > 0 && item->Height > 0) form->resize(item->Width, item->Height);
  KeepFormOnScreen(form);
  return true;
}

void StoreFormPosition(TPositionManager& manager, const QWidget* form) {
  if (!form) return;
  const bool sizeable = IsSizeableForm(form);
  // Zeros stand for a fixed size, and RestoreFormPosition then leaves the size alone.
  manager.Store(CurrentResolutionKey(form), form->x(), form->y(), sizeable ? form->width() : 0,
                sizeable ? form->height() : 0);
}

// ---- owners, names and paths ----

bool IsForm(const QWidget* w) {
  return w && (w->isWindow() || qobject_cast<const QDialog*>(w) || qobject_cast<const QMainWindow*>(w));
}

int CountComponentsOfClass(const QObject* owner, const char* className) {
  int n = 0;
  if (!owner) return 0;
  for (QObject* c : owner->children())
    if (c->inherits(className)) ++n;
  return n;
}

// n counts from 0 and drops on a match alone, thanks to the short-circuit, so n = 1 is the second
// matching child.
QObject* FindComponentOfClass(const QObject* owner, const char* className, int n) {
  if (!owner || n < 0) return nullptr;
  for (QObject* c : owner->children())
    if (c->inherits(className) && n-- == 0) return c;
  return nullptr;
}

// Counts outward from the parent, starting at 1; the control itself is not counted. For a control
// in a dialog owned by a main window, 1 gives the dialog and 2 the main window. A larger or
// negative n gives the outermost form, 0 gives null.
QWidget* FindOwnerForm(const QWidget* control, int n) {
  if (!control || n == 0) return nullptr;
  QWidget* last = nullptr;
  int found = 0;
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    if (!IsForm(w)) continue;
    last = w;
    if (++found == n) return w;
  }
  return last;
}

QWidget* OutermostOwnerForm(const QWidget* control) { return FindOwnerForm(control, -1); }

// The outermost form's own name is left out, so an edit in a panel gives Panel.Edit.
// FindControlByPath resolves such a path when given that outermost form as owner.
QString GetControlPath(const QWidget* control) {
  if (!control) return {};
  const QWidget* outer = OutermostOwnerForm(control);
  QString path = control->objectName();
  for (QWidget* w = control->parentWidget(); w && w != outer; w = w->parentWidget())
    path = QString("%1.%2").arg(w->objectName(), path);
  return path;
}

QWidget* FindControlByPath(const QObject* owner, const QString& path) {
  if (!owner) return nullptr;
  const int dot = path.indexOf('.');
  const QString head = dot < 0 ? path : path.left(dot);
  for (QObject* c : owner->children()) {
    if (!SameTextQ(c->objectName(), head)) continue;
    auto* w = qobject_cast<QWidget*>(c);
    // The first child with the name decides: if it is no widget the search ends, without trying
    // later children.
    if (!w) return nullptr;
    return dot < 0 ? w : FindControlByPath(w, path.mid(dot + 1));
  }
  return nullptr;
}

namespace {
// Gives the lowest free number: with Page1 and Page3 taken the result is Page2. The loop ends
// because the list is finite.
QString UniqueName(const QStringList& taken, const QString& base) {
  for (int i = 1;; ++i) {
    const QString name = base + QString::number(i);
    bool used = false;
    for (const QString& t : taken) used = used || SameTextQ(t, name);
    if (!used) return name;
  }
}
}  // namespace

QString UniqueComponentName(const QObject* owner, const QString& base) {
  QStringList taken;
  if (owner)
    for (QObject* c : owner->children()) taken << c->objectName();
  return UniqueName(taken, base);
}

QString UniqueNameForComponent(const QObject* component) {
  if (!component) return {};
  QString cls = QString::fromLatin1(component->metaObject()->className());
  // The namespace goes here and the first letter in the next line, so zyl::TFmtGrid leads to
  // FmtGrid1. Without a colon lastIndexOf gives -1 and the name is kept whole. The component's own
  // present name counts as taken.
  cls = cls.mid(cls.lastIndexOf(':') + 1);
  return UniqueComponentName(component->parent(), cls.mid(1));
}

QString UniquePageName(const QTabWidget* pages, const QString& base) {
  QStringList taken;
  if (pages)
    for (int i = 0; i < pages->count(); ++i) taken << pages->widget(i)->objectName();
  return UniqueName(taken, base);
}

// ---- tab pages ----

QWidget* FindPage(const QTabWidget* pages, const QString& text, bool byName) {
  if (!pages) return nullptr;
  for (int i = 0; i < pages->count(); ++i) {
    QWidget* p = pages->widget(i);
    if (byName ? SameTextQ(p->objectName(), text) : pages->tabText(i) == text) return p;
  }
  return nullptr;
}

QWidget* FindPageByCaptionOrName(const QTabWidget* pages, const QString& text) {
  QWidget* p = FindPage(pages, text, false);
  return p ? p : FindPage(pages, text, true);
}

bool ActivatePage(QTabWidget* pages, const QString& text) {
  QWidget* p = FindPageByCaptionOrName(pages, text);
  if (!p) return false;
  if (pages->currentWidget() != p) {
    {
      // Blocked so that the switch itself sends nothing. The inner braces end the block before the
      // single emit below, which would otherwise be silenced too.
      const QSignalBlocker block(pages);
      pages->setCurrentWidget(p);
    }
    emit pages->currentChanged(pages->currentIndex());
  }
  return true;
}

namespace {
// The tab widget whose page `w` is, or null.
QTabWidget* PageOwner(const QWidget* w) {
  // QTabWidget keeps its pages in an internal QStackedWidget, so the tab widget is two parents up.
  auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
  if (!stack) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  return (tabs && tabs->indexOf(const_cast<QWidget*>(w)) >= 0) ? tabs : nullptr;
}
}  // namespace

bool IsShownInActivePages(const QWidget* control) {
  // The walk goes on to the top, so with nested tab widgets each enclosing page must be the
  // current one.
  for (const QWidget* w = control; w; w = w->parentWidget())
    if (QTabWidget* tabs = PageOwner(w); tabs && tabs->currentWidget() != w) return false;
  return true;
}

void ShowControl(QWidget* control, bool focus) {
  if (!control) return;
  for (QWidget* w = control; w; w = w->parentWidget())
    if (QTabWidget* tabs = PageOwner(w)) tabs->setCurrentWidget(w);
  if (focus) control->setFocus();
}

// ---- column widths ----

std::vector<int> GetColumnWidths(const QHeaderView* header) {
  std::vector<int> out;
  if (!header) return out;
  for (int i = 0; i < header->count(); ++i) out.push_back(header->sectionSize(i));
  return out;
}

bool SetColumnWidths(QHeaderView* header, const std::vector<int>& widths, int minimum) {
  // A list of another length changes nothing, so widths saved for a different set of columns are
  // not half applied.
  if (!header || static_cast<int>(widths.size()) != header->count()) return false;
  for (int i = 0; i < header->count(); ++i) header->resizeSection(i, std::max(widths[i], minimum));
  return true;
}

std::vector<int> GetColumnWidths(const QTreeView* view) {
  return GetColumnWidths(view ? view->header() : nullptr);
}

bool SetColumnWidths(QTreeView* view, const std::vector<int>& widths, int minimum) {
  return SetColumnWidths(view ? view->header() : nullptr, widths, minimum);
}

QAction* NewNamedAction(QWidget* owner, std::vector<QAction*>& list, const char* name,
                        const QString& caption, const QString& hint,
                        std::function<void()> onTriggered, bool addToOwner) {
  auto* a = new QAction(caption, owner);
  a->setObjectName(name);
  if (!hint.isEmpty()) a->setToolTip(hint);
  // With owner as context the connection ends when owner is destroyed, so the callback does not
  // run after it.
  if (onTriggered) QObject::connect(a, &QAction::triggered, owner, std::move(onTriggered));
  if (addToOwner) owner->addAction(a);
  list.push_back(a);
  return a;
}

QAction* FindNamedAction(const std::vector<QAction*>& list, const QString& name) {
  for (QAction* a : list)
    if (a->objectName() == name) return a;
  return nullptr;
}

int FitColumnsToContents(QTreeView* view) {
  if (!view) return 0;
  QHeaderView* header = view->header();
  const int last = header->count() - 1;
  int total = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c <= last; ++c) {
    if (view->isColumnHidden(c)) continue;
    int need = header->sectionSizeHint(c);
    if (QAbstractItemModel* model = view->model()) {
      // At most 500 rows directly under the root are measured, which bounds the time on a long
      // list; a wider text further down or in an expanded child is not seen.
      const int rows = std::min(model->rowCount(view->rootIndex()), 500);
      for (int r = 0; r < rows; ++r)
        need = std::max(need, view->sizeHintForIndex(model->index(r, c, view->rootIndex())).width() + 4 +
                                  (c == 0 && view->rootIsDecorated() ? view->indentation() : 0));
    }
    // A stretched last column takes the rest of the width anyway.
    if (!(c == last && header->stretchLastSection()) && need > view->columnWidth(c)) view->setColumnWidth(c, need);
    // Columns are widened but not narrowed, so the larger of need and present width counts. In a
    // decorated first column a cell hint of 50 with an indentation of 20 needs 50 + 4 + 20 = 74.
    total += std::max(need, view->columnWidth(c));
  }
  return total;
}

}  // namespace zyl
