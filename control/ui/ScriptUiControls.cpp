// Python and Qt meet here: pybind11 comes in without Qt's "slots" macro.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#pragma push_macro("slots")
#undef slots
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"
#pragma pop_macro("slots")

#include <algorithm>
#include <cstdio>
#include <vector>

#include "control/ScriptServices.h"
#include "control/ui/ScriptUiControls.h"
#include "foundation/AsciiCase.h"
#include "foundation/ui/FormUtils.h"

namespace zyl {

namespace {

// A panel made by a script: a frame that shows its caption in its middle.
class TScriptPanel : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    const QString caption = property("zylCaption").toString();
    if (caption.isEmpty()) return;
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter, caption);
  }
};

// Containers Qt makes inside a control: passed through by paths and control lists.
bool IsTransparent(const QObject* o) {
  const QString n = o->objectName();
  return n == "qt_tabwidget_stackedwidget" || n == "qt_scrollarea_viewport" || n == "qt_scrollarea_content";
}
bool IsQtPart(const QObject* o) { return o->objectName().startsWith("qt_") && !IsTransparent(o); }

void CollectOwned(const QWidget* w, std::vector<QWidget*>& out) {
  for (QObject* c : w->children()) {
    auto* cw = qobject_cast<QWidget*>(c);
    if (!cw || IsQtPart(cw)) continue;
    if (IsTransparent(cw)) CollectOwned(cw, out);
    else out.push_back(cw);
  }
}

// The controls a control owns (its child widgets, through Qt's own containers).
std::vector<QWidget*> OwnedControls(const QWidget* w) {
  std::vector<QWidget*> out;
  CollectOwned(w, out);
  return out;
}

QTabWidget* PageControlOf(const QWidget* sheet) {
  auto* stack = qobject_cast<QStackedWidget*>(sheet ? sheet->parentWidget() : nullptr);
  auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
  return tabs && tabs->indexOf(const_cast<QWidget*>(sheet)) >= 0 ? tabs : nullptr;
}

bool IsPanel(const QWidget* w) {
  return qobject_cast<const QFrame*>(w) && !qobject_cast<const QLabel*>(w) &&
         !qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QStackedWidget*>(w);
}

std::string Std(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
bool SameTextQ(const QString& a, const QString& b) { return SameText(a.toStdString(), b.toStdString()); }

TColor ToTColor(const QColor& c) {
  return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 | static_cast<TColor>(c.blue()) << 16;
}
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::string Repr(const char* head, const std::string& name, const void* p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " at 0x%zx>", reinterpret_cast<size_t>(p));
  return std::string(head) + name + buf;
}

std::vector<QPointer<QWidget>>& ScriptCreated() {
  static std::vector<QPointer<QWidget>> list;
  return list;
}

const char* KindName(TScriptControlKind k) {
  static const char* const names[] = {"Form",   "TabSheet", "PageControl", "ListBox",   "ComboBox",
                                      "GroupBox", "RadioButton", "CheckBox", "Button", "Edit",
                                      "Panel",  "Label",    "ScrollBox",   "WinControl", "Control"};
  return names[static_cast<int>(k)];
}

// The "type" of a widget: its control class, or its own class name without the leading
// letter for a windowed control of no listed class.
std::string TypeText(const QWidget* w) {
  const TScriptControlKind k = ScriptControlKindOf(w);
  if (k != TScriptControlKind::WinControl) return KindName(k);
  std::string cls = w->metaObject()->className();
  const size_t colon = cls.rfind(':');
  if (colon != std::string::npos) cls = cls.substr(colon + 1);
  if (cls.size() > 1 && (cls[0] == 'T' || cls[0] == 'Q')) cls = cls.substr(1);
  return cls;
}

// ---- attribute values ------------------------------------------------------------------------

int IntOf(const TZylPythonProxy& self, const std::string& attr, py::handle v) {
  int out = 0;
  if (!ParseIntAttribute(self, attr, v, out)) throw py::error_already_set();
  return out;
}
std::string TextOf(const TZylPythonProxy& self, const std::string& attr, py::handle v) {
  std::string out;
  if (!ParseStringAttribute(self, attr, v, out)) throw py::error_already_set();
  return out;
}
QStringList ItemsOf(const TZylPythonProxy& self, const std::string& attr, py::handle v) {
  if (!PyList_Check(v.ptr()) && !PyTuple_Check(v.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s.%s: a list of texts is expected", self.TypeName().c_str(), attr.c_str());
    throw py::error_already_set();
  }
  QStringList items;
  for (py::handle item : py::reinterpret_borrow<py::sequence>(v)) items << Q(TextOf(self, attr, item));
  return items;
}

py::object ColorText(const QWidget& w) { return py::str(ColorToScriptText(ToTColor(w.palette().color(w.backgroundRole())))); }
void SetColor(QWidget& w, const std::string& text) {
  QPalette p = w.palette();
  p.setColor(w.backgroundRole(), ToQColor(TextToColor(text)));
  w.setPalette(p);
  w.setAutoFillBackground(true);
}

int IntProperty(const QWidget& w, const char* name, int fallback) {
  const QVariant v = w.property(name);
  return v.isValid() ? v.toInt() : fallback;
}

// The frame's look from its stored bevels and border.
void ApplyBevels(QFrame& f) {
  const int outer = IntProperty(f, "zylBevelOuter", 2), border = IntProperty(f, "zylBorderStyle", 0);
  if (border == 1) {
    f.setFrameShape(QFrame::Box);
    f.setFrameShadow(QFrame::Plain);
  } else if (outer == 0 || outer == 3) {
    f.setFrameShape(QFrame::NoFrame);
  } else {
    f.setFrameShape(QFrame::Panel);
    f.setFrameShadow(outer == 1 ? QFrame::Sunken : QFrame::Raised);
  }
  f.setLineWidth(IntProperty(f, "zylBevelWidth", 1));
  const int bw = IntProperty(f, "zylBorderWidth", 0);
  f.setContentsMargins(bw, bw, bw, bw);
}

py::object FontObject(const TZylPythonProxy& from, QWidget& w);

// Reads of the bevel group (Panel, ScrollBox).
bool ReadBevel(QWidget& w, const std::string& name, py::object& out) {
  static const struct {
    const char* attr;
    const char* prop;
    int fallback;
  } props[] = {{"bevelInner", "zylBevelInner", 0}, {"bevelOuter", "zylBevelOuter", 2}, {"bevelWidth", "zylBevelWidth", 1},
               {"borderStyle", "zylBorderStyle", 0}, {"borderWidth", "zylBorderWidth", 0}};
  for (const auto& p : props)
    if (name == p.attr) {
      out = py::int_(IntProperty(w, p.prop, p.fallback));
      return true;
    }
  return false;
}

bool WriteBevel(const TZylPythonProxy& self, QWidget& w, const std::string& name, py::handle value, bool withBorderWidth) {
  static const struct {
    const char* attr;
    const char* prop;
    int low, high;
  } props[] = {{"bevelInner", "zylBevelInner", 0, 3}, {"bevelOuter", "zylBevelOuter", 0, 3},
               {"bevelWidth", "zylBevelWidth", 1, 100}, {"borderStyle", "zylBorderStyle", 0, 1},
               {"borderWidth", "zylBorderWidth", 0, 100}};
  for (const auto& p : props) {
    if (name != p.attr) continue;
    if (!withBorderWidth && name == "borderWidth") return false;
    const int v = IntOf(self, name, value);
    if (v < p.low || v > p.high) return true;  // refused: the value stays
    w.setProperty(p.prop, v);
    if (auto* f = qobject_cast<QFrame*>(&w)) ApplyBevels(*f);
    return true;
  }
  return false;
}

// ---- reads by the object's type -------------------------------------------------------------

bool ReadOwn(TPyControl& self, QWidget& w, const std::string& name, py::object& out) {
  using K = TScriptControlKind;
  const K k = self.ControlClass();
  auto caption = [&]() -> QString {
    if (auto* l = qobject_cast<QLabel*>(&w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(&w)) return g->title();
    if (k == K::TabSheet) {
      QTabWidget* t = PageControlOf(&w);
      return t ? t->tabText(t->indexOf(&w)) : QString();
    }
    return w.property("zylCaption").toString();
  };
  const bool hasCaption = k == K::Label || k == K::Panel || k == K::Button || k == K::CheckBox ||
                          k == K::RadioButton || k == K::GroupBox || k == K::TabSheet;
  if (hasCaption && name == "caption") return out = py::str(Std(caption())), true;
  const bool hasColor = k == K::Label || k == K::Panel || k == K::ScrollBox;
  if (hasColor && name == "color") return out = ColorText(w), true;
  const bool hasFont = k == K::Label || k == K::Panel || k == K::ScrollBox || k == K::Button;
  if (hasFont && name == "font") return out = FontObject(self, w), true;
  if ((k == K::Panel || k == K::ScrollBox) && ReadBevel(w, name, out)) return k == K::Panel || name != "borderWidth";
  if (k != K::Control && k != K::Label && name == "handle") return out = py::int_(reinterpret_cast<uintptr_t>(&w)), true;
  switch (k) {
    case K::Edit:
      if (name == "text") return out = py::str(Std(static_cast<QLineEdit&>(w).text())), true;
      break;
    case K::CheckBox:
    case K::RadioButton:
      if (name == "checked") return out = py::int_(static_cast<QAbstractButton&>(w).isChecked() ? 1 : 0), true;
      break;
    case K::ListBox: {
      auto& l = static_cast<QListWidget&>(w);
      if (name == "items") {
        py::list items;
        for (int i = 0; i < l.count(); ++i) items.append(py::str(Std(l.item(i)->text())));
        return out = items, true;
      }
      if (name == "selText") return out = py::str(l.currentItem() && l.currentItem()->isSelected() ? Std(l.currentItem()->text()) : ""), true;
      break;
    }
    case K::ComboBox: {
      auto& c = static_cast<QComboBox&>(w);
      if (name == "items") {
        py::list items;
        for (int i = 0; i < c.count(); ++i) items.append(py::str(Std(c.itemText(i))));
        return out = items, true;
      }
      if (name == "selText") return out = py::str(Std(c.lineEdit() ? c.lineEdit()->selectedText() : c.currentText())), true;
      if (name == "style") return out = py::int_(IntProperty(w, "zylStyle", c.isEditable() ? 0 : 2)), true;
      break;
    }
    case K::PageControl: {
      auto& t = static_cast<QTabWidget&>(w);
      if (name == "pageCount") return out = py::int_(t.count()), true;
      if (name == "pages") {
        py::list pages;
        for (int i = 0; i < t.count(); ++i) pages.append(py::make_tuple(Std(t.widget(i)->objectName()), Std(t.tabText(i))));
        return out = py::tuple(pages), true;
      }
      if (name == "activePage") return out = py::str(t.currentIndex() >= 0 ? Std(t.tabText(t.currentIndex())) : ""), true;
      if (name == "activePageIndex") return out = py::int_(t.currentIndex()), true;
      break;
    }
    case K::TabSheet: {
      QTabWidget* t = PageControlOf(&w);
      if (name == "pageIndex") return out = py::int_(t ? t->indexOf(&w) : -1), true;
      if (name == "tabVisible") return out = py::bool_(t && t->isTabVisible(t->indexOf(&w))), true;
      break;
    }
    default:
      break;
  }
  return false;
}

bool WriteOwn(TPyControl& self, QWidget& w, const std::string& name, py::handle value) {
  using K = TScriptControlKind;
  const K k = self.ControlClass();
  const bool hasCaption = k == K::Label || k == K::Panel || k == K::Button || k == K::CheckBox ||
                          k == K::RadioButton || k == K::GroupBox || k == K::TabSheet;
  if (hasCaption && name == "caption") {
    const QString text = Q(TextOf(self, name, value));
    if (auto* l = qobject_cast<QLabel*>(&w)) {
      l->setText(text);
      if (l->property("zylAutoSize").toBool()) l->adjustSize();
    }
    else if (auto* b = qobject_cast<QAbstractButton*>(&w)) b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(&w)) g->setTitle(text);
    else if (QTabWidget* t = k == K::TabSheet ? PageControlOf(&w) : nullptr) t->setTabText(t->indexOf(&w), text);
    else {
      w.setProperty("zylCaption", text);
      w.update();
    }
    return true;
  }
  if ((k == K::Label || k == K::Panel || k == K::ScrollBox) && name == "color") {
    SetColor(w, TextOf(self, name, value));
    return true;
  }
  if ((k == K::Panel || k == K::ScrollBox) && WriteBevel(self, w, name, value, k == K::Panel)) return true;
  switch (k) {
    case K::Edit:
      if (name == "text") return static_cast<QLineEdit&>(w).setText(Q(TextOf(self, name, value))), true;
      break;
    case K::CheckBox:
    case K::RadioButton:
      if (name == "checked") return static_cast<QAbstractButton&>(w).setChecked(IntOf(self, name, value) != 0), true;
      break;
    case K::ListBox: {
      auto& l = static_cast<QListWidget&>(w);
      if (name == "items") {
        const QStringList items = ItemsOf(self, name, value);
        l.clear();
        l.addItems(items);
        return true;
      }
      if (name == "selText") {
        const QString text = Q(TextOf(self, name, value));
        for (int i = 0; i < l.count(); ++i)
          if (l.item(i)->text() == text) {
            l.setCurrentRow(i);
            break;
          }
        return true;
      }
      break;
    }
    case K::ComboBox: {
      auto& c = static_cast<QComboBox&>(w);
      if (name == "items") {
        const QStringList items = ItemsOf(self, name, value);
        const QString edit = c.currentText();
        c.clear();
        c.addItems(items);
        if (c.isEditable()) c.setEditText(edit);
        return true;
      }
      if (name == "style") {
        const int v = IntOf(self, name, value);
        if (v < 0 || v > 4) return true;
        w.setProperty("zylStyle", v);
        c.setEditable(v <= 1);
        return true;
      }
      if (name == "selText") {
        const QString text = Q(TextOf(self, name, value));
        if (c.lineEdit()) c.lineEdit()->insert(text);
        else if (int i = c.findText(text); i >= 0) c.setCurrentIndex(i);
        return true;
      }
      break;
    }
    case K::PageControl: {
      auto& t = static_cast<QTabWidget&>(w);
      if (name == "activePage") return ActivatePage(&t, Q(TextOf(self, name, value))), true;
      if (name == "activePageIndex") {
        const int v = IntOf(self, name, value);
        if (v >= 0 && v < t.count()) t.setCurrentIndex(v);
        return true;
      }
      break;
    }
    case K::TabSheet:
      if (name == "tabVisible") {
        const bool on = IntOf(self, name, value) != 0;
        if (QTabWidget* t = PageControlOf(&w)) t->setTabVisible(t->indexOf(&w), on);
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

// ---- common attributes -----------------------------------------------------------------------

py::object ReadCommon(TPyControl& self, QWidget& w, const std::string& name) {
  const QRect g = w.geometry();
  if (name == "name") return py::str(Std(w.objectName()));
  if (name == "iname") return py::str(Std(GetControlPath(&w)));
  if (name == "type") return py::str(TypeText(&w));
  if (name == "controlCount") return py::int_(OwnedControls(&w).size());
  if (name == "controls") {
    py::list items;
    for (QWidget* c : OwnedControls(&w)) items.append(py::make_tuple(TypeText(c), Std(c->objectName())));
    return py::tuple(items);
  }
  if (name == "parent") {
    TZylPythonModule* m = self.Module();
    QWidget* root = m ? ScriptControlRoot(self) : nullptr;
    QWidget* p = w.parentWidget();
    while (p && (IsTransparent(p) || IsQtPart(p))) p = p->parentWidget();
    if (!m || !root || !p || &w == root) return py::none();
    return py::reinterpret_steal<py::object>(ControlObjectFor(*m, root, p));
  }
  if (name == "visible") return py::int_(w.isHidden() ? 0 : 1);
  if (name == "enabled") return py::int_(w.isEnabled() ? 1 : 0);
  if (name == "align") return py::int_(IntProperty(w, "zylAlign", 0));
  if (name == "anchors") return py::int_(IntProperty(w, "zylAnchors", 3));
  if (name == "left") return py::int_(g.x());
  if (name == "top") return py::int_(g.y());
  if (name == "width") return py::int_(g.width());
  if (name == "height") return py::int_(g.height());
  if (name == "right") return py::int_(g.x() + g.width());
  if (name == "bottom") return py::int_(g.y() + g.height());
  if (name == "size") return py::make_tuple(g.width(), g.height());
  if (name == "topLeft") return py::make_tuple(g.x(), g.y());
  if (name == "bottomRight") return py::make_tuple(g.x() + g.width(), g.y() + g.height());
  if (name == "clientWidth") return py::int_(w.contentsRect().width());
  if (name == "clientHeight") return py::int_(w.contentsRect().height());
  ThrowUnknownAttribute(name);
}

// Places the control at the side of its parent that the alignment names (once, now).
void ApplyAlign(QWidget& w, int align) {
  QWidget* p = w.parentWidget();
  if (!p || align == 0 || align == 6) return;
  const QRect r = p->contentsRect();
  QRect g = w.geometry();
  switch (align) {
    case 1: g = QRect(r.left(), r.top(), r.width(), g.height()); break;
    case 2: g = QRect(r.left(), r.bottom() + 1 - g.height(), r.width(), g.height()); break;
    case 3: g = QRect(r.left(), r.top(), g.width(), r.height()); break;
    case 4: g = QRect(r.right() + 1 - g.width(), r.top(), g.width(), r.height()); break;
    case 5: g = r; break;
  }
  w.setGeometry(g);
}

// Keeps script controls where their align and anchors say when their parent is resized: an
// aligned control is placed again; an anchored one keeps its distance to each anchored edge
// (both edges of an axis: it stretches; neither: it moves by half the change).
class TLayoutFollower : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    auto* parent = qobject_cast<QWidget*>(watched);
    const auto* re = static_cast<QResizeEvent*>(event);
    if (!parent || !re->oldSize().isValid()) return false;
    const int dw = re->size().width() - re->oldSize().width();
    const int dh = re->size().height() - re->oldSize().height();
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const int align = IntProperty(*c, "zylAlign", 0);
      if (align > 0) {
        ApplyAlign(*c, align);
        continue;
      }
      const int anchors = IntProperty(*c, "zylAnchors", 3);
      if (anchors == 3) continue;
      QRect g = c->geometry();
      auto follow = [](int& pos, int& size, bool low, bool high, int delta) {
        if (low && high) size = std::max(0, size + delta);
        else if (high) pos += delta;
        else if (!low) pos += delta / 2;
      };
      int x = g.x(), y = g.y(), w = g.width(), h = g.height();
      follow(x, w, anchors & 1, anchors & 4, dw);
      follow(y, h, anchors & 2, anchors & 8, dh);
      c->setGeometry(x, y, w, h);
    }
    return false;
  }
};

void FollowParentResizes(QWidget& w) {
  static TLayoutFollower* follower = new TLayoutFollower;  // lives as long as the process
  if (QWidget* parent = w.parentWidget()) parent->installEventFilter(follower);
}

void WriteCommon(TPyControl& self, QWidget& w, const std::string& name, py::handle value) {
  QRect g = w.geometry();
  auto v = [&] { return IntOf(self, name, value); };
  if (name == "visible") w.setVisible(v() != 0);
  else if (name == "enabled") w.setEnabled(v() != 0);
  else if (name == "align") {
    const int a = v();
    if (a < 0 || a > 6) return;  // refused
    w.setProperty("zylAlign", a);
    ApplyAlign(w, a);
    FollowParentResizes(w);
  } else if (name == "anchors") {
    w.setProperty("zylAnchors", v() & 15);
    FollowParentResizes(w);
  }
  else if (name == "left") w.move(v(), g.y());
  else if (name == "top") w.move(g.x(), v());
  else if (name == "width") w.resize(std::max(0, v()), g.height());
  else if (name == "height") w.resize(g.width(), std::max(0, v()));
  else if (name == "right") w.resize(std::max(0, v() - g.x()), g.height());
  else if (name == "bottom") w.resize(g.width(), std::max(0, v() - g.y()));
  else if (name == "clientWidth") w.resize(std::max(0, v() + g.width() - w.contentsRect().width()), g.height());
  else if (name == "clientHeight") w.resize(g.width(), std::max(0, v() + g.height() - w.contentsRect().height()));
  else ThrowUnknownAttribute(name);
}

// ---- methods -----------------------------------------------------------------------------------

QWidget* RootOf(const TPyControl& self) { return ScriptControlRoot(self); }

QWidget* ContainerOf(QWidget& w) {
  if (auto* s = qobject_cast<QScrollArea*>(&w)) {
    if (!s->widget()) {
      auto* content = new QWidget;
      content->setObjectName("qt_scrollarea_content");
      content->resize(s->viewport()->size());
      s->setWidget(content);
    }
    return s->widget();
  }
  return &w;
}

QString UniqueName(const QWidget& owner, const QString& base) {
  const std::vector<QWidget*> owned = OwnedControls(&owner);
  for (int i = 1;; ++i) {
    const QString n = base + QString::number(i);
    if (std::none_of(owned.begin(), owned.end(), [&](QWidget* c) { return SameTextQ(c->objectName(), n); })) return n;
  }
}

// A new control of the registered kind; null for a kind that cannot be made here.
QWidget* MakeControl(const std::string& type, QWidget& owner, const QString& name) {
  QWidget* parent = ContainerOf(owner);
  QWidget* w = nullptr;
  if (type == "Label") w = new QLabel(name, parent);
  else if (type == "GroupBox") w = new QGroupBox(name, parent);
  else if (type == "Panel") {
    auto* f = new TScriptPanel(parent);
    f->setProperty("zylCaption", name);
    ApplyBevels(*f);
    w = f;
    // Opaque in the window colour, as panels are.
    f->setAutoFillBackground(true);
  } else if (type == "ScrollBox") w = new QScrollArea(parent);
  else if (type == "Button") w = new QPushButton(name, parent);
  else if (type == "CheckBox") w = new QCheckBox(name, parent);
  else if (type == "RadioButton") w = new QRadioButton(name, parent);
  else if (type == "Edit") w = new QLineEdit(name, parent);
  else if (type == "ListBox") w = new QListWidget(parent);
  else if (type == "ComboBox") {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setEditText(name);
    w = c;
  } else if (type == "PageControl") w = new QTabWidget(parent);
  else if (type == "TabSheet") {
    auto* tabs = qobject_cast<QTabWidget*>(&owner);
    if (!tabs) return nullptr;
    w = new QWidget;
    w->setObjectName(name);
    tabs->addTab(w, name);
    return w;
  }
  if (!w) return nullptr;
  w->setObjectName(name);
  static const struct {
    const char* type;
    int width, height;
  } sizes[] = {{"Label", 31, 13},    {"GroupBox", 185, 105}, {"Panel", 185, 41},    {"ScrollBox", 185, 41},
               {"Button", 75, 25},   {"CheckBox", 97, 17},   {"RadioButton", 113, 17}, {"Edit", 121, 21},
               {"ListBox", 121, 97}, {"ComboBox", 145, 21},  {"PageControl", 289, 193}};
  // Controls that show a text grow to fit it; the others take their default size.
  const bool fits = type == "Label" || type == "Button" || type == "CheckBox" || type == "RadioButton" ||
                    type == "Edit" || type == "ComboBox";
  for (const auto& s : sizes)
    if (type == s.type)
      w->resize(fits ? std::max(s.width, w->sizeHint().width()) : s.width,
                fits ? std::max(s.height, w->sizeHint().height()) : s.height);
  if (type == "Label") w->setProperty("zylAutoSize", true);  // follows its caption and font
  return w;
}

// Registry of the types addControl makes, in the defined order.
const char* const kAddable[] = {"Label",    "GroupBox", "Panel",       "ScrollBox", "Button",   "CheckBox", "RadioButton",
                                "Edit",     "ListBox",  "ComboBox",    "PageControl", "TabSheet", "Form",   "Dialog"};

py::object AddControl(TPyControl& self, py::args args) {
  const char* type = "";
  int left = 8, top = 8;
  if (!PyArg_ParseTuple(args.ptr(), "s|ii:addControl(name,<left,top>)", &type, &left, &top)) throw py::error_already_set();
  QWidget& w = self.Control();
  const std::string t = type;
  if (std::find_if(std::begin(kAddable), std::end(kAddable), [&](const char* k) { return t == k; }) == std::end(kAddable))
    return py::none();
  TZylPythonModule* m = self.Module();
  QWidget* root = RootOf(self);
  // The frame registers neither "Form" nor "Dialog": a form could not be answered.
  if (!m || !root || !m->FindType(t)) return py::none();
  QWidget* made = MakeControl(t, w, UniqueName(w, Q(t)));
  if (!made) return py::none();
  if (t != "TabSheet") {
    made->move(left, top);
    made->show();
  }
  ScriptCreated().push_back(made);
  return py::reinterpret_steal<py::object>(ControlObjectFor(*m, root, made));
}

bool DeleteControl(TPyControl& self, py::args args) {
  const char* path = "";
  if (!PyArg_ParseTuple(args.ptr(), "s:deleteControl(name)", &path)) throw py::error_already_set();
  QWidget* w = FindScriptControl(&self.Control(), path);
  auto& list = ScriptCreated();
  auto it = std::find_if(list.begin(), list.end(), [&](const QPointer<QWidget>& p) { return p && p == w; });
  if (!w || it == list.end()) return false;
  list.erase(it);
  w->hide();
  w->setParent(nullptr);  // out of its owner now; freed once the running event is done
  w->deleteLater();
  return true;
}

py::object GetControl(TPyControl& self, py::args args) {
  const char* path = "";
  if (!PyArg_ParseTuple(args.ptr(), "s:GetControl(name)", &path)) throw py::error_already_set();
  QWidget* w = FindScriptControl(&self.Control(), path);
  TZylPythonModule* m = self.Module();
  QWidget* root = RootOf(self);
  if (!w || !m || !root) return py::none();
  return py::reinterpret_steal<py::object>(ControlObjectFor(*m, root, w));
}

// ---- fonts ---------------------------------------------------------------------------------------

QWidget& FontOwner(const TPyFont& f) {
  if (!f.Owner) ThrowScriptError("Unknown control: " + f.ObjectName());
  return *f.Owner;
}

py::object FontObject(const TZylPythonProxy& from, QWidget& w) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType("Font") : nullptr;
  if (!t) return py::none();
  return py::cast(new TPyFont(t->weak_from_this(), &w), py::return_value_policy::take_ownership);
}

py::object ReadFont(TPyFont& self, const std::string& name) {
  QWidget& w = FontOwner(self);
  const QFont f = w.font();
  if (name == "name") return py::str(Std(f.family()));
  if (name == "color") return py::str(ColorToScriptText(ToTColor(w.palette().color(w.foregroundRole()))));
  if (name == "size") return py::int_(f.pointSize());
  if (name == "bold") return py::int_(f.bold() ? 1 : 0);
  if (name == "italic") return py::int_(f.italic() ? 1 : 0);
  ThrowUnknownAttribute(name);
}

void WriteFont(TPyFont& self, const std::string& name, py::handle value) {
  QWidget& w = FontOwner(self);
  QFont f = w.font();
  if (name == "name") f.setFamily(Q(TextOf(self, name, value)));
  else if (name == "size") {
    const int s = IntOf(self, name, value);
    if (s > 0) f.setPointSize(s);
  } else if (name == "bold") f.setBold(IntOf(self, name, value) != 0);
  else if (name == "italic") f.setItalic(IntOf(self, name, value) != 0);
  else if (name == "color") {
    QPalette p = w.palette();
    p.setColor(w.foregroundRole(), ToQColor(TextToColor(TextOf(self, name, value))));
    w.setPalette(p);
    return;
  } else ThrowUnknownAttribute(name);
  w.setFont(f);
  if (w.property("zylAutoSize").toBool()) w.adjustSize();
}

// ---- binding ---------------------------------------------------------------------------------------

template <class P, class Base>
void RegisterControlType(TZylPythonModule& module, const char* name) {
  module.RegisterType(name, "Get", [](TZylPythonType& type) {
    BindDerivedType<P, Base>(type, [](auto&) {});
    AddNameFactory<P>(type, "s:Create");
  });
}

void DefineControl(py::class_<TPyControl, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyControl& self) { return Repr("<Control ", self.ObjectName(), &self); })
      .def(
          "update",
          [](TPyControl& self) {
            self.Control().repaint();
            return true;
          },
          "update()")
      .def(
          "assigned", [](TPyControl& self) { return self.Resolve() != nullptr; }, "assigned()")
      .def("getControl", &GetControl, "getControl(name)")
      .def("addControl", &AddControl, "addControl(name,<left,top>)")
      .def("deleteControl", &DeleteControl, "deleteControl(name)")
      .def("__getattr__",
           [](TPyControl& self, const std::string& name) -> py::object {
             QWidget& w = self.Control();
             py::object out;
             if (ReadOwn(self, w, name, out)) return out;
             return ReadCommon(self, w, name);
           })
      .def("__setattr__", [](TPyControl& self, const std::string& name, py::object value) {
        QWidget& w = self.Control();
        if (!WriteOwn(self, w, name, value)) WriteCommon(self, w, name, value);
      });
}

}  // namespace

// ---- public -------------------------------------------------------------------------------------

TScriptControlKind ScriptControlKindOf(const QWidget* w) {
  using K = TScriptControlKind;
  for (K k : {K::Form, K::TabSheet, K::PageControl, K::ListBox, K::ComboBox, K::GroupBox, K::RadioButton, K::CheckBox,
              K::Button, K::Edit, K::Panel, K::Label, K::ScrollBox})
    if (IsScriptControlOf(k, w)) return k;
  return w ? K::WinControl : K::Control;
}

bool IsScriptControlOf(TScriptControlKind kind, const QWidget* w) {
  using K = TScriptControlKind;
  if (!w) return false;
  switch (kind) {
    case K::Form: return w->isWindow();
    case K::TabSheet: return PageControlOf(w) != nullptr;
    case K::PageControl: return qobject_cast<const QTabWidget*>(w) != nullptr;
    case K::ListBox: return qobject_cast<const QListWidget*>(w) != nullptr;
    case K::ComboBox: return qobject_cast<const QComboBox*>(w) != nullptr;
    case K::GroupBox: return qobject_cast<const QGroupBox*>(w) != nullptr;
    case K::RadioButton: return qobject_cast<const QRadioButton*>(w) != nullptr;
    case K::CheckBox: return qobject_cast<const QCheckBox*>(w) != nullptr;
    case K::Button:
      return qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
             !qobject_cast<const QRadioButton*>(w);
    case K::Edit: return qobject_cast<const QLineEdit*>(w) != nullptr;
    case K::Panel: return IsPanel(w);
    case K::Label: return qobject_cast<const QLabel*>(w) != nullptr;
    case K::ScrollBox: return qobject_cast<const QScrollArea*>(w) != nullptr;
    case K::WinControl:
    case K::Control: return true;
  }
  return false;
}

QWidget* TPyControl::Resolve() const {
  QWidget* w = ScriptObjectAs<QWidget>(FindObject());
  return w && IsScriptControlOf(ControlClass(), w) ? w : nullptr;
}

QWidget& TPyControl::Control() const {
  if (QWidget* w = Resolve()) return *w;
  ThrowScriptError("Unknown control: " + ObjectName());
}

TPyFont::TPyFont(std::weak_ptr<TZylPythonType> type, QWidget* control)
    : TZylPythonProxy(std::move(type), control ? Std(control->objectName()) : std::string()), Owner(control) {}

bool ScriptControlPath(const QWidget* root, const QWidget* w, std::string& path) {
  std::vector<std::string> names;
  const QWidget* p = w;
  while (p && p != root) {
    if (!p->objectName().isEmpty() && !IsTransparent(p) && !IsQtPart(p)) names.push_back(Std(p->objectName()));
    p = p->parentWidget();
  }
  if (p != root) return false;
  path.clear();
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : ".") + *it;
  return true;
}

namespace {
QWidget* FindChildNamed(QWidget* owner, const QString& name) {
  for (QObject* c : owner->children())
    if (auto* w = qobject_cast<QWidget*>(c); w && !IsQtPart(w) && !IsTransparent(w) && SameTextQ(w->objectName(), name))
      return w;
  // Through the containers and unnamed widgets in between.
  for (QObject* c : owner->children())
    if (auto* w = qobject_cast<QWidget*>(c); w && (IsTransparent(w) || (w->objectName().isEmpty() && !IsQtPart(w))))
      if (QWidget* found = FindChildNamed(w, name)) return found;
  return nullptr;
}
}  // namespace

QWidget* FindScriptControl(QWidget* root, const std::string& path) {
  if (!root) return nullptr;
  if (path.empty()) return root;
  QWidget* w = root;
  for (const QString& part : Q(path).split('.')) {
    w = FindChildNamed(w, part);
    if (!w) return nullptr;
  }
  return w;
}

PyObject* ControlObjectFor(TZylPythonModule& module, QWidget* root, QWidget* w) {
  std::string path;
  if (!w || !ScriptControlPath(root, w, path)) return py::none().release().ptr();
  TScriptControlKind k = ScriptControlKindOf(w);
  if (w == root && k == TScriptControlKind::Form) k = TScriptControlKind::Control;  // the frame itself
  TZylPythonType* type = module.FindType(KindName(k));
  if (!type || !type->PyType) return py::none().release().ptr();
  // Made through the type's factory, so the object is of the type's class.
  py::object factory = ScriptModuleObject(module).attr(type->FactoryName().c_str());
  return factory(path).release().ptr();
}

QWidget* ScriptControlRoot(const TZylPythonProxy& from) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType("Control") : nullptr;
  if (!t) return nullptr;
  TPyControl probe(t->weak_from_this(), std::string());
  return probe.Resolve();
}

int ScriptCreatedControlCount() {
  auto& list = ScriptCreated();
  list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QWidget>& p) { return !p; }), list.end());
  return static_cast<int>(list.size());
}

void RegisterUiControlTypes(TZylPythonModule& module, TScriptObjectTable& objects, std::function<QWidget*()> root) {
  module.RegisterType("Font", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyFont>(type, [](py::class_<TPyFont, TZylPythonProxy>& cls) {
      cls.def("__repr__", [](TPyFont& self) { return Repr("<Font", "", &self); })
          .def("__getattr__", &ReadFont)
          .def("__setattr__", [](TPyFont& self, const std::string& name, py::object v) { WriteFont(self, name, v); });
    });
    AddNameFactory<TPyFont>(type, "s:Create");
  });
  module.RegisterType("Control", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyControl>(type, DefineControl);
    AddNameFactory<TPyControl>(type, "s:Create");
  });
  RegisterControlType<TPyWinControl, TPyControl>(module, "WinControl");
  RegisterControlType<TPyLabel, TPyControl>(module, "Label");
  RegisterControlType<TPyPanel, TPyWinControl>(module, "Panel");
  RegisterControlType<TPyEdit, TPyWinControl>(module, "Edit");
  RegisterControlType<TPyButton, TPyWinControl>(module, "Button");
  RegisterControlType<TPyCheckBox, TPyWinControl>(module, "CheckBox");
  RegisterControlType<TPyRadioButton, TPyWinControl>(module, "RadioButton");
  RegisterControlType<TPyListBox, TPyWinControl>(module, "ListBox");
  RegisterControlType<TPyComboBox, TPyWinControl>(module, "ComboBox");
  RegisterControlType<TPyGroupBox, TPyWinControl>(module, "GroupBox");
  RegisterControlType<TPyScrollBox, TPyWinControl>(module, "ScrollBox");
  module.RegisterType("PageControl", "Get", [](TZylPythonType& type) {
    BindDerivedType<TPyPageControl, TPyWinControl>(type, [](py::class_<TPyPageControl, TPyWinControl>& cls) {
      cls.def(
          "getPage",
          [](TPyPageControl& self, py::args args) -> py::object {
            const char* name = "";
            if (!PyArg_ParseTuple(args.ptr(), "s:getPage(name)", &name)) throw py::error_already_set();
            auto& tabs = static_cast<QTabWidget&>(self.Control());
            QWidget* page = FindPageByCaptionOrName(&tabs, Q(name));
            TZylPythonModule* m = self.Module();
            QWidget* root = RootOf(self);
            if (!page || !m || !root) return py::none();
            return py::reinterpret_steal<py::object>(ControlObjectFor(*m, root, page));
          },
          "getPage(name)");
    });
    AddNameFactory<TPyPageControl>(type, "s:Create");
  });
  RegisterControlType<TPyTabSheet, TPyWinControl>(module, "TabSheet");
  objects.AddClass<TPyControl>([root](TZylPythonProxy&, const std::string& name) -> std::any {
    QWidget* r = root ? root() : nullptr;
    if (QWidget* w = FindScriptControl(r, name)) return w;
    return {};
  });
}

}  // namespace zyl
