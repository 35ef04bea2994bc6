/*
 * Edits a private copy of a polygon list, shown as numbered check rows beside a memo with the
 * active polygon's text. Typed text is stored as soon as CheckPolygonText accepts it, otherwise
 * Commit decides at the next command. Commands typically commit, change polygons_, refresh the
 * widgets through Reload or ShowActive and then report through Changed. While code fills the
 * widgets, loading_ mutes their handlers, and shown_ holds the text last displayed or taken, so
 * typed text can be told apart. Two small forms stand beside it, one for a grid of rectangles and
 * one for a line.
 */
#include "checker/ui/PolygonListEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

// The casts matter: std::isspace is undefined for negative char values, which bytes of non-ASCII
// text can be.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

char Closer(char open) { return open == '{' ? '}' : open == '[' ? ']' : ')'; }

bool IsBracket(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')'; }

// Walks a bracketed list point by point and returns the first problem as a message, or an empty
// string when the list is well formed. The text must be trimmed and begin with a bracket, because
// t[0] alone decides which closing bracket is expected: "{(1;2)(3;4)}" must end in '}'.
std::string CheckPointsList(const std::string& t) {
  const char open = t[0], close = Closer(open);
  size_t i = 1;
  int points = 0;
  for (;;) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i >= t.size()) return "The polygon text misses its closing bracket '" + std::string(1, close) + "'.";
    if (t[i] == close) break;
    if (t[i] != '(') return "The polygon text has '" + std::string(1, t[i]) + "' where a point \"(x;y)\" should begin.";
    // Searching for any bracket, not just ')', finds a point left open: in "((1;2(3;4))" the next
    // bracket after "(1;2" is '(', so that point is reported instead of swallowing its neighbour.
    const size_t end = t.find_first_of("{}[]()", i + 1);
    if (end == std::string::npos || t[end] != ')')
      return "The point \"" + t.substr(i, end == std::string::npos ? std::string::npos : end - i) +
             "\" misses its closing bracket ')'.";
    const std::string inner = t.substr(i + 1, end - i - 1);
    const size_t semi = inner.find(';');
    double v = 0;
    // Exactly one ';' is allowed, so "(1;2;3)" is refused as well as "(1)".
    if (semi == std::string::npos || inner.find(';', semi + 1) != std::string::npos)
      return "The point \"(" + inner + ")\" is not two numbers separated by ';'.";
    for (const std::string& part : {inner.substr(0, semi), inner.substr(semi + 1)})
      if (!ParseNumber(part, v)) return "\"" + Trimmed(part) + "\" is not a number.";
    ++points;
    i = end + 1;
  }
  // Here i is the index of the closing bracket, so i + 1 is at most the text's length and substr
  // cannot throw.
  if (Trimmed(t.substr(i + 1)).size()) return "The polygon text goes on after its closing bracket.";
  if (points == 0) return "The polygon holds no points.";
  return {};
}

// Number of "(...)" point groups inside the first bracket list (0 for no list).
int PointGroups(const std::string& text) {
  // Counting '(' is enough because ExtractList is asked for the inside of the list: "((1;2)(3;4))"
  // leaves two opening brackets, one for each point.
  int kind = 2;
  const std::string inner = ExtractList(text, 0, kind);
  return static_cast<int>(std::count(inner.begin(), inner.end(), '('));
}

std::string ToText(const QString& s) { return s.toStdString(); }
QString ToQ(const std::string& s) { return QString::fromStdString(s); }

// The shown form of a stored text: tuple text as a list of `kind`.
std::string ShownText(const std::string& text, int kind) {
  // A list in brackets passes through with the brackets it has; `kind` affects converted tuples
  // only.
  if (IsTupleText(text) && !IsBracketList(text)) return TupleToList(text, kind);
  return text;
}

// A points list (or a tuple of points) with every number written with `decimals` decimals,
// rounded half away from zero as typed in decimal, its bracket kind kept; any other text as
// it is.
std::string WithDecimals(const std::string& text, int decimals) {
  // A negative count means no rounding at all, and the text keeps its exact spelling, spaces
  // included.
  if (decimals < 0) return text;
  const std::string t = Trimmed(text);
  if (t.empty() || (t[0] != '{' && t[0] != '[' && t[0] != '(')) return text;
  const std::string list = IsTupleText(t) ? TupleToList(t, 2) : t;
  // Only a list that passes the full check goes on, so the loop below can rely on finding ')' and
  // ';' in every point, and the number parser's result needs no second test.
  if (list.empty() || !CheckPointsList(list).empty()) return text;
  // Decimals are capped at 9, both here and in the format, so that the two always agree.
  const double scale = std::pow(10.0, std::min(decimals, 9));
  auto number = [&](const std::string& part) {
    double v = 0;
    ParseNumber(part, v);
    // Rounding before formatting settles ties: with one decimal, 2.25 becomes 22.5, then 23, then
    // "2.3", whereas formatting 2.25 directly can give "2.2".
    return FormatInvariant("%.*f", std::min(decimals, 9), std::round(v * scale) / scale);
  };
  std::string r(1, list[0]);
  // The search starts at 1 to skip the list's own bracket, which may be '(' too. The text is
  // rebuilt from the points alone, so with one decimal "{ (1;2) (3;4) }" becomes
  // "{(1.0;2.0)(3.0;4.0)}".
  for (size_t i = list.find('(', 1); i != std::string::npos; i = list.find('(', i + 1)) {
    const size_t end = list.find(')', i);
    const std::string inner = list.substr(i + 1, end - i - 1);
    const size_t semi = inner.find(';');
    r += "(" + number(inner.substr(0, semi)) + ";" + number(inner.substr(semi + 1)) + ")";
    i = end;
  }
  r += Closer(list[0]);
  return r;
}

}  // namespace

// Returns an empty string for a usable text, otherwise a message fit for the user. Only the form
// is judged: a name such as "Tool.Result" passes without a look at whether such a tool or result
// exists.
std::string CheckPolygonText(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return "The polygon text is empty.";
  if (t[0] == '{' || t[0] == '[' || t[0] == '(') {
    // Tuples are tested before plain lists, since they too begin with a bracket and would fail the
    // point check in their own notation.
    if (IsTupleText(t)) {
      const std::string list = TupleToList(t, 2);
      if (list.empty()) return "The polygon tuple is not a list of (x, y) pairs.";
      return CheckPointsList(list);
    }
    return CheckPointsList(t);
  }
  // A name needs something on both sides of its first dot, so ".Result" and "Tool." are refused. A
  // bracket or ';' anywhere marks a damaged points list rather than a name.
  const size_t dot = t.find('.');
  bool bracket = false;
  for (char c : t) bracket = bracket || IsBracket(c) || c == ';';
  if (dot == std::string::npos || dot == 0 || dot + 1 == t.size() || bracket)
    return "\"" + t + "\" is neither a list of points \"((x;y)(x;y)...)\" nor a result name \"Tool.Result\".";
  return {};
}

// ---- TRegularGridDlg ----

TRegularGridDlg::TRegularGridDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("RegularGridDlg");
  setWindowTitle("Regular rectangle grid");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("X (down)"), 0, 1);
  grid->addWidget(new QLabel("Y (across)"), 0, 2);
  const char* rows[4][3] = {{"Rectangle count", "egxc", "egyc"},
                            {"Grid start (top left)", "egx0", "egy0"},
                            {"Grid end (bottom right)", "egx1", "egy1"},
                            {"Overlap", "egxo", "egyo"}};
  for (int r = 0; r < 4; ++r) {
    grid->addWidget(new QLabel(rows[r][0]), r + 1, 0);
    for (int c = 0; c < 2; ++c) {
      auto* e = new QLineEdit;
      // Fields get their object names here, and Edit finds them by those names, so the strings in
      // this table, in SetGridText and in GetGridText must stay the same.
      e->setObjectName(rows[r][c + 1]);
      grid->addWidget(e, r + 1, c + 1);
    }
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* add = new QPushButton("Add");
  add->setObjectName("bAdd");
  auto* replace = new QPushButton("Replace");
  replace->setObjectName("bReplace");
  replace->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("bCancel");
  buttons->addWidget(add);
  buttons->addWidget(replace);
  buttons->addWidget(cancel);
  // Add and Replace end the dialog with codes of their own, which Grid tests for; any other result
  // counts as cancelled.
  connect(add, &QPushButton::clicked, this, [this] { done(mrAdd); });
  connect(replace, &QPushButton::clicked, this, [this] { done(mrReplace); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  SetGridText({});
}

QLineEdit* TRegularGridDlg::Edit(const char* name) { return findChild<QLineEdit*>(name); }

// The four points of the text are, in order, the rectangle counts, the start corner, the end
// corner and the overlap, each as X and Y.
void TRegularGridDlg::SetGridText(const std::string& text) {
  XYfArr p = StrToXYfArr(text, 0);
  // Anything that does not parse to four points loads a 2 by 2 grid from (0;0) to (200;200). Its
  // overlap of -10 is negative and thus a gap of 10 between neighbours.
  if (p.size() != 4) p = {{2, 2}, {0, 0}, {200, 200}, {-10, -10}};
  const char* names[4][2] = {{"egxc", "egyc"}, {"egx0", "egy0"}, {"egx1", "egy1"}, {"egxo", "egyo"}};
  for (int r = 0; r < 4; ++r) {
    const float v[2] = {p[r].x, p[r].y};
    for (int c = 0; c < 2; ++c) {
      if (r == 0)
        Edit(names[r][c])->setText(QString::number(static_cast<int>(v[c])));
      else
        Edit(names[r][c])->setText(FloatToStrRounded(3, v[c]));
    }
  }
}

// Reads the fields back in the order SetGridText writes them. Counts are truncated, so 2.9 means
// 2. Grid catches EConvertError around this call for fields that hold no number.
std::string TRegularGridDlg::GetGridText() const {
  auto* self = const_cast<TRegularGridDlg*>(this);
  auto num = [self](const char* name) { return StrToFloatAnySeparator(ToText(self->Edit(name)->text())); };
  XYfArr p = {{static_cast<float>(std::trunc(num("egxc"))), static_cast<float>(std::trunc(num("egyc")))},
              {static_cast<float>(num("egx0")), static_cast<float>(num("egy0"))},
              {static_cast<float>(num("egx1")), static_cast<float>(num("egy1"))},
              {static_cast<float>(num("egxo")), static_cast<float>(num("egyo"))}};
  return PolygonPointsToText(p, 2);
}

// ---- TLin2fConfig ----

TLin2fConfig::TLin2fConfig(QWidget* parent) : QWidget(parent) {
  setObjectName("Lin2fConfig");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox("Orientation", this);
  group->setObjectName("gbOrientation");
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  const char* rows[4][2] = {{"eX", "Center-X"}, {"eY", "Center-Y"}, {"eLength", "Length"}, {"eAngle", "Angle"}};
  for (int r = 0; r < 4; ++r) {
    grid->addWidget(new QLabel(rows[r][1]), r, 0);
    auto* e = new QLineEdit;
    e->setObjectName(rows[r][0]);
    grid->addWidget(e, r, 1);
  }
  bPasteROI = new QPushButton("Paste ROI", group);
  bPasteROI->setObjectName("bPasteROI");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  bCopyROI = new QPushButton("Copy ROI", group);
  bCopyROI->setObjectName("bCopyROI");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bPasteROI);
  buttons->addWidget(bCopyROI);
  grid->addLayout(buttons, 4, 0, 1, 2);
}

// Only stores the mode and does not convert fields already shown, so it must be set before
// SetLine; otherwise GetLine reads the same X and Y as a different point.
void TLin2fConfig::SetCenterMode(bool on) { centerMode_ = on; }

// Turns a start point and a direction vector into position, length and angle in degrees. A line
// from (10;20) with direction (6;8) shows length 10 and angle 53.13; in center mode the position
// is (13;24), otherwise (10;20).
void TLin2fConfig::SetLine(const Lin2f& line) {
  XYf p = line.p;
  if (centerMode_) p = {p.x + line.d.x / 2, p.y + line.d.y / 2};
  const double length = std::hypot(line.d.x, line.d.y);
  const double angle = std::atan2(line.d.y, line.d.x) * 180 / std::numbers::pi;
  // what rounds to zero shows as "0", not "-0"
  auto shown = [](double v) { return FloatToStrRounded(3, std::fabs(v) < 5e-4 ? 0.0 : v); };
  findChild<QLineEdit*>("eX")->setText(shown(p.x));
  findChild<QLineEdit*>("eY")->setText(shown(p.y));
  findChild<QLineEdit*>("eLength")->setText(shown(length));
  findChild<QLineEdit*>("eAngle")->setText(shown(angle));
}

// The inverse of SetLine, as exact as the three decimals in the fields allow.
Lin2f TLin2fConfig::GetLine() const {
  auto num = [this](const char* name) { return StrToFloatAnySeparator(ToText(findChild<QLineEdit*>(name)->text())); };
  const double x = num("eX"), y = num("eY"), length = num("eLength"), a = num("eAngle") * std::numbers::pi / 180;
  Lin2f l{};
  l.d = {static_cast<float>(std::cos(a) * length), static_cast<float>(std::sin(a) * length)};
  l.p = {static_cast<float>(x), static_cast<float>(y)};
  // Uses the direction computed above, so l.d has to be set first: a center of (13;24) with
  // direction (6;8) gives back the start (10;20).
  if (centerMode_) l.p = {static_cast<float>(x - l.d.x / 2), static_cast<float>(y - l.d.y / 2)};
  return l;
}

// ---- TStrArrEdit4 ----

QAction* TStrArrEdit4::AddAction(const char* name, const QString& caption, void (TStrArrEdit4::*run)()) {
  // Each command is one action, so button, context menu and double-click share its handler and its
  // enabled state.
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
  return a;
}

// The click goes through the action, and triggering a disabled action does nothing. The button
// does not follow the action's enabled state by itself; UpdateCommands copies it over.
QPushButton* TStrArrEdit4::AddButton(QWidget* panel, const char* name, QAction* action) {
  auto* b = new QPushButton(action->text(), panel);
  b->setObjectName(name);
  connect(b, &QPushButton::clicked, action, &QAction::trigger);
  return b;
}

TStrArrEdit4::TStrArrEdit4(QWidget* parent) : QWidget(parent) {
  setObjectName("StrArrEdit");
  aNew_ = AddAction("aNew", "New", &TStrArrEdit4::NewPolygon);
  aDelete_ = AddAction("aDelete", "Delete", &TStrArrEdit4::DeletePolygon);
  aCustomTrace_ = AddAction("aCustomTrace", "Custom trace...", &TStrArrEdit4::CustomTrace);
  aCustomMatch_ = AddAction("aCustomMatch", "Custom match...", &TStrArrEdit4::CustomMatch);
  aDefaultTrace_ = AddAction("aDefaultTrace", "Default trace", &TStrArrEdit4::DefaultTrace);
  aDefaultMatch_ = AddAction("aDefaultMatch", "Default match", &TStrArrEdit4::DefaultMatch);
  aUp_ = AddAction("aUp", "Up", &TStrArrEdit4::MoveUp);
  aDown_ = AddAction("aDown", "Down", &TStrArrEdit4::MoveDown);
  aGrid_ = AddAction("aGrid", "Grid...", &TStrArrEdit4::Grid);
  aPasteNew_ = AddAction("aPasteNew", "Paste new", &TStrArrEdit4::PasteNew);
  aDeleteAll_ = AddAction("aDeleteAll", "Delete all", &TStrArrEdit4::DeleteAll);
  aDeleteEmpty_ = AddAction("aDeleteEmpty", "Delete empty vectors", &TStrArrEdit4::DeleteEmpty);
  aCopy_ = AddAction("aCopy", "Copy", &TStrArrEdit4::Copy);
  aPaste_ = AddAction("aPaste", "Paste", &TStrArrEdit4::Paste);
  aMove_ = AddAction("aMove", "Move", &TStrArrEdit4::Move);

  auto* vector = new QGroupBox("Vector", this);
  vector->setObjectName("pVector");
  auto* vl = new QVBoxLayout(vector);
  list_ = new QListWidget(vector);
  list_->setObjectName("clbVecNum");
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (QAction* a : {aNew_, aDelete_, aCustomTrace_, aCustomMatch_, aDefaultTrace_, aDefaultMatch_, aUp_,
                     aDown_, aGrid_, aPasteNew_, aDeleteAll_, aDeleteEmpty_})
    list_->addAction(a);
  vl->addWidget(list_, 1);
  bNew_ = AddButton(vector, "bNew", aNew_);
  bDelete_ = AddButton(vector, "bDelete", aDelete_);
  bCustomTrace_ = AddButton(vector, "bCustomTrace", aCustomTrace_);
  bCustomMatch_ = AddButton(vector, "bCustomMatch", aCustomMatch_);
  bDefaultTrace_ = AddButton(vector, "bDefaultTrace", aDefaultTrace_);
  bDefaultMatch_ = AddButton(vector, "bDefaultMatch", aDefaultMatch_);
  bUp_ = AddButton(vector, "bUp", aUp_);
  bDown_ = AddButton(vector, "bDown", aDown_);
  bGrid_ = AddButton(vector, "bGrid", aGrid_);
  bPasteNew_ = AddButton(vector, "bPasteNew", aPasteNew_);
  bDeleteAll_ = AddButton(vector, "bDeleteAll", aDeleteAll_);
  bDeleteEmpty_ = AddButton(vector, "bDeleteEmpty", aDeleteEmpty_);
  for (QPushButton* b : {bNew_, bDelete_, bCustomTrace_, bCustomMatch_, bDefaultTrace_, bDefaultMatch_})
    vl->addWidget(b);
  auto* upDown = new QHBoxLayout;
  upDown->addWidget(bUp_);
  upDown->addWidget(bDown_);
  vl->addLayout(upDown);
  for (QPushButton* b : {bGrid_, bPasteNew_, bDeleteAll_, bDeleteEmpty_}) vl->addWidget(b);

  auto* contents = new QGroupBox("Contents", this);
  contents->setObjectName("pContents");
  auto* cl = new QVBoxLayout(contents);
  memo_ = new QPlainTextEdit(contents);
  memo_->setObjectName("mSingleVec");
  cl->addWidget(memo_, 1);
  highlight_ = new QCheckBox("Highlight selection", contents);
  highlight_->setObjectName("cbHighlight");
  cl->addWidget(highlight_);
  auto* row = new QHBoxLayout;
  bPaste_ = AddButton(contents, "bPaste", aPaste_);
  bCopy_ = AddButton(contents, "bCopy", aCopy_);
  bMove_ = AddButton(contents, "bMove", aMove_);
  bBrowse_ = new QPushButton("...", contents);
  bBrowse_->setObjectName("bBrowsePolygon");
  connect(bBrowse_, &QPushButton::clicked, this, &TStrArrEdit4::Browse);
  for (QPushButton* b : {bPaste_, bCopy_, bMove_, bBrowse_}) row->addWidget(b);
  row->addStretch();
  cl->addLayout(row);

  auto* top = new QHBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(vector);
  top->addWidget(contents, 1);

  // Commit must run while activeIndex_ still names the old row, or the memo's text would land in
  // the newly chosen polygon. If the text is refused, the user sees the error and the row still
  // changes.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (loading_) return;
    Commit();
    activeIndex_ = row;
    ShowActive();
    RefreshHighlight();
    UpdateCommands();
  });
  // Fires for text and colour changes too; loading_ keeps the ones made by ItemText during Reload
  // from being taken for clicks on the check box.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (loading_) return;
    polygons_.SetActive(list_->row(item), item->checkState() == Qt::Checked);
    Changed();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { aCustomTrace_->trigger(); });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (loading_ || activeIndex_ < 0) return;
    const std::string text = ToText(memo_->toPlainText());
    // Taken at once when it is whole; a text still being typed waits for the next commit.
    if (memo_->toPlainText() == shown_ || !CheckPolygonText(text).empty()) {
      // Even a text not yet taken affects the commands, because Copy and Move are available only
      // while the memo holds a bracketed list.
      UpdateCommands();
      return;
    }
    // The rounded text is stored but the memo is left as typed, so that the cursor does not jump
    // in the middle of a number. Setting shown_ marks the text as taken; Commit shows the rounded
    // form later.
    polygons_.SetPolygonText(activeIndex_, WithDecimals(text, decimals_));
    shown_ = memo_->toPlainText();
    Changed();
    RefreshHighlight();
  });
  connect(highlight_, &QCheckBox::toggled, this, [this](bool on) {
    std::string text;
    // Pending text is committed first so that the highlight matches the memo. If it is refused,
    // the text stays empty and no polygon is drawn.
    if (activeIndex_ >= 0 && activeIndex_ < polygons_.Count() && Commit()) text = polygons_.GetPolygonText(activeIndex_);
    Highlight(on, text);
  });
  if (QClipboard* clip = QGuiApplication::clipboard())
    connect(clip, &QClipboard::dataChanged, this, [this] { UpdateCommands(); });
  // Has to come last, as it touches every button and the memo, which must exist by then.
  UpdateLayout();
}

TStrArrEdit4::~TStrArrEdit4() = default;

// Replaces the edited copy; text typed but not yet stored is dropped, and OnChange fires here as
// it does after a user's edit. Null empties the list.
void TStrArrEdit4::SetPolygons(const TXPolygonList* list) {
  if (list) {
    polygons_.Assign(*list);
    // The list itself has no owner tool; its polygons keep theirs, so links still resolve.
    polygons_.SetOwner(nullptr);
    for (int i = 0; i < polygons_.Count(); ++i) polygons_.Item(i).Owner = list->Item(i).Owner;
  } else {
    polygons_.Clear();
  }
  // Keeps the selected row where possible: index 5 in a new list of 3 becomes 2, no selection (-1)
  // becomes 0 when there are polygons, and an empty list gives -1.
  activeIndex_ = std::min(std::max(activeIndex_, polygons_.Count() > 0 ? 0 : -1), polygons_.Count() - 1);
  Reload();
  Changed();
}

// Commits first, so merely asking for the index can store typed text, fire OnChange or show an
// error.
int TStrArrEdit4::GetActiveIndex() {
  Commit();
  return activeIndex_;
}

void TStrArrEdit4::SetTool(TCustomCheckerTool* tool) {
  tool_ = tool;
  UpdateLayout();
}

void TStrArrEdit4::SetAllowBrowse(bool allow) {
  allowBrowse_ = allow;
  UpdateLayout();
}

void TStrArrEdit4::SetHighlight(bool on) { highlight_->setChecked(on); }

void TStrArrEdit4::SetNewVisible(bool v) { newVisible_ = v; UpdateLayout(); }
void TStrArrEdit4::SetDeleteVisible(bool v) { deleteVisible_ = v; UpdateLayout(); }
void TStrArrEdit4::SetUpDownVisible(bool v) { upDownVisible_ = v; UpdateLayout(); }
void TStrArrEdit4::SetGridVisible(bool v) { gridVisible_ = v; UpdateLayout(); }
void TStrArrEdit4::SetGridEnabled(bool e) { gridEnabled_ = e; UpdateLayout(); }
void TStrArrEdit4::SetCustomTraceEnabled(bool e) { customTraceEnabled_ = e; UpdateLayout(); }
void TStrArrEdit4::SetCustomMatchEnabled(bool e) { customMatchEnabled_ = e; UpdateLayout(); }
void TStrArrEdit4::SetDefaultTraceEnabled(bool e) { defaultTraceEnabled_ = e; UpdateLayout(); }
void TStrArrEdit4::SetDefaultMatchEnabled(bool e) { defaultMatchEnabled_ = e; UpdateLayout(); }

// Applies the visibility flags and then the enabled states. The setters above end here, so a flag
// takes effect at once.
void TStrArrEdit4::UpdateLayout() {
  bNew_->setVisible(newVisible_);
  bDelete_->setVisible(deleteVisible_);
  // Record commands stay in the popup menu and on double-click; their buttons are hidden.
  for (QPushButton* b : {bCustomTrace_, bCustomMatch_, bDefaultTrace_, bDefaultMatch_, bDeleteAll_, bDeleteEmpty_})
    b->setVisible(false);
  bUp_->setVisible(upDownVisible_);
  bDown_->setVisible(upDownVisible_);
  bGrid_->setVisible(gridVisible_);
  bBrowse_->setVisible(tool_ && allowBrowse_);
  UpdateCommands();
}

// Stores pending memo text in the active polygon. False comes back only for a refused text, after
// the error was shown and the memo reset to the stored text; commands then stop before they change
// anything. Having no active polygon counts as success, so commands that need one test
// activeIndex_ themselves.
bool TStrArrEdit4::Commit() {
  if (activeIndex_ < 0 || activeIndex_ >= polygons_.Count()) return true;
  const QString now = memo_->toPlainText();
  if (now != shown_) {
    const std::string error = CheckPolygonText(ToText(now));
    if (!error.empty()) {
      ShowError(ToQ(error), this);
      ShowActive();
      return false;
    }
    polygons_.SetPolygonText(activeIndex_, WithDecimals(ToText(now), decimals_));
    // Set before Changed, so that an OnChange handler calling back into GetActiveIndex finds
    // nothing pending and does not store the text a second time.
    shown_ = now;
    Changed();
  }
  // a typed text with more decimals shows as it was taken
  if (decimals_ >= 0 && ToText(now) != WithDecimals(ToText(now), decimals_)) ShowActive();
  return true;
}

// Pending text is stored under the old setting first. After that only the display changes: a
// stored polygon keeps its digits until it is next edited.
void TStrArrEdit4::SetDecimals(int decimals) {
  Commit();
  decimals_ = decimals;
  ShowActive();
}

// Labels count from 1 and carry a mark for custom records: the third polygon with both reads "3
// TM" and is red. The calls here fire itemChanged, so the caller must have loading_ set, as Reload
// does.
void TStrArrEdit4::ItemText(int i) {
  QListWidgetItem* item = list_->item(i);
  const bool trace = !polygons_.Item(i).CustomTrace.empty(), match = !polygons_.Item(i).CustomMatch.empty();
  QString text = QString::number(i + 1);
  if (trace && match)
    text += " TM";
  else if (trace)
    text += " T";
  else if (match)
    text += " M";
  item->setText(text);
  item->setForeground(trace || match ? QBrush(Qt::red) : QBrush());
  item->setCheckState(polygons_.GetActive(i) ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds all rows and the memo from polygons_. It does not commit, so text still pending in the
// memo is lost; commands that should keep it call Commit first.
void TStrArrEdit4::Reload() {
  loading_ = true;
  list_->clear();
  for (int i = 0; i < polygons_.Count(); ++i) {
    auto* item = new QListWidgetItem(list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    ItemText(i);
  }
  if (activeIndex_ >= polygons_.Count()) activeIndex_ = polygons_.Count() - 1;
  // An index of -1 clears the current row. This still happens under loading_, since otherwise the
  // row change would commit the old memo text into another polygon.
  list_->setCurrentRow(activeIndex_);
  loading_ = false;
  ShowActive();
  RefreshHighlight();
  UpdateCommands();
}

// Moves the selection without committing, unlike a click on a row; the memo is overwritten with
// the stored text.
void TStrArrEdit4::Select(int i) {
  activeIndex_ = i;
  loading_ = true;
  list_->setCurrentRow(i);
  loading_ = false;
  ShowActive();
  RefreshHighlight();
  UpdateCommands();
}

// Remembers in shown_ exactly what goes into the memo, which is what Commit compares against. If
// rounding alone altered the display, the two therefore still match and nothing is written back.
void TStrArrEdit4::ShowActive() {
  loading_ = true;
  const std::string text = activeIndex_ >= 0 && activeIndex_ < polygons_.Count()
                               ? WithDecimals(ShownText(polygons_.Item(activeIndex_).Text, 2), decimals_)
                               : std::string();
  shown_ = ToQ(text);
  memo_->setPlainText(shown_);
  loading_ = false;
}

void TStrArrEdit4::Changed() {
  if (OnChange) OnChange(this);
  UpdateCommands();
}

void TStrArrEdit4::RefreshHighlight() {
  if (!highlight_->isChecked()) return;
  std::string text;
  if (activeIndex_ >= 0 && activeIndex_ < polygons_.Count()) text = polygons_.GetPolygonText(activeIndex_);
  Highlight(true, text);
}

// A handler in OnHighlight takes over completely. Otherwise the polygon is drawn in the tool's own
// overlay, and nothing happens for a tool that is not visual or has no overlay.
void TStrArrEdit4::Highlight(bool on, const std::string& text) {
  if (OnHighlight) {
    OnHighlight(this, on, text);
    return;
  }
  auto* visual = dynamic_cast<TVisualCheckerTool*>(tool_);
  TOverlay* overlay = visual ? visual->Overlay() : nullptr;
  if (!overlay) return;
  // The old highlight goes first in every case, so switching off, or a text without points, needs
  // no branch of its own and simply draws nothing new.
  overlay->DeleteItem(kHighlightItem);
  int kind = 2;
  XYfArr points = StrToXYfArrWithKind(text, 0, kind);
  if (on && !points.empty()) {
    // The polygon's points are local to the tool and are converted with its own ArrState, or with
    // the global one when it has none. tool_ cannot be null here, because the cast above
    // succeeded.
    points = LocalToPixXYfArr(*tool_, tool_->ArrState ? tool_->ArrState : GlobalArrState, points);
    TOverlayPolygon* p = overlay->NewPolygon(static_cast<int>(points.size()));
    p->name = kHighlightItem;
    // StrToXYfArrWithKind also reports the list kind through `kind`; kind 1 is drawn closed, other
    // kinds as an open line.
    p->closed = kind == 1;
    p->penMode = 4;
    p->edgeStyle = 0;
    p->edgeColor = 255;
    p->edgeWidth = 1;
    for (size_t i = 0; i < points.size(); ++i) {
      p->vertices[i].style = 0;
      p->vertices[i].point = points[i];
    }
  }
  overlay->Show(true);
}

void TStrArrEdit4::SetClipboardImage(TOverlayImageWidget* image) {
  clipboardImage_ = image;
  UpdateCommands();
}

TOverlayImageWidget* TStrArrEdit4::ClipboardImage() const { return clipboardImage_.data(); }

// The source is the bound image if there is one, then the tool, then the system clipboard. Copy
// picks its target in the same order, so a copied polygon is found again by Paste.
std::string TStrArrEdit4::ClipboardTextNow() const {
  if (clipboardImage_) return clipboardImage_->GetClipboardText();
  if (tool_) return tool_->PasteText();
  QClipboard* clip = QGuiApplication::clipboard();
  return clip ? ToText(clip->text()) : std::string();
}

void TStrArrEdit4::ClearSystemClipboard() { ClearClipboard(); }

// Derives every enabled state from the flags, the selection, the clipboard and the memo. It has to
// run after a change to any of these.
void TStrArrEdit4::UpdateCommands() {
  const bool sel = activeIndex_ >= 0 && activeIndex_ < polygons_.Count();
  const std::string clip = Trimmed(ClipboardTextNow());
  // Points on the clipboard decide between the two ways to paste: one point allows only Move, two
  // allow both, three or more only Paste. A result name counts as 0 and enables neither.
  const int c = IsBracketList(clip) ? PointGroups(clip) : 0;
  const bool m = IsBracketList(Trimmed(ToText(memo_->toPlainText())));
  aNew_->setEnabled(newEnabled_);
  aDelete_->setEnabled(deleteEnabled_ && sel);
  aCustomTrace_->setEnabled(customTraceEnabled_ && sel);
  aCustomMatch_->setEnabled(customMatchEnabled_ && sel);
  aDefaultTrace_->setEnabled(defaultTraceEnabled_ && sel && !polygons_.Item(activeIndex_).CustomTrace.empty());
  aDefaultMatch_->setEnabled(defaultMatchEnabled_ && sel && !polygons_.Item(activeIndex_).CustomMatch.empty());
  aUp_->setEnabled(upDownEnabled_ && activeIndex_ > 0);
  aDown_->setEnabled(upDownEnabled_ && sel && activeIndex_ < polygons_.Count() - 1);
  aGrid_->setEnabled(gridEnabled_);
  aPasteNew_->setEnabled(pasteNewEnabled_);
  aDeleteAll_->setEnabled(deleteAllEnabled_ && sel);
  aDeleteEmpty_->setEnabled(deleteAllEnabled_ && sel);
  aCopy_->setEnabled(sel && m);
  aMove_->setEnabled(sel && c >= 1 && c <= 2 && m);
  aPaste_->setEnabled(sel && c >= 2);
  bBrowse_->setEnabled(sel);
  memo_->setEnabled(sel);
  // The buttons copy the states just set on their actions, so this loop must stay after the
  // setEnabled calls above.
  for (auto [b, a] : {std::pair{bNew_, aNew_}, {bDelete_, aDelete_}, {bCustomTrace_, aCustomTrace_},
                      {bCustomMatch_, aCustomMatch_}, {bDefaultTrace_, aDefaultTrace_},
                      {bDefaultMatch_, aDefaultMatch_}, {bUp_, aUp_}, {bDown_, aDown_}, {bGrid_, aGrid_},
                      {bPasteNew_, aPasteNew_}, {bDeleteAll_, aDeleteAll_}, {bDeleteEmpty_, aDeleteEmpty_},
                      {bCopy_, aCopy_}, {bMove_, aMove_}, {bPaste_, aPaste_}})
    b->setEnabled(a->isEnabled());
}

void TStrArrEdit4::NewPolygon() {
  if (!Commit()) return;
  // The new polygon goes right behind the active one: with index 2 active it becomes 3, and with
  // nothing active it becomes 0.
  const int at = activeIndex_ < 0 ? 0 : activeIndex_ + 1;
  polygons_.Insert(at);
  polygons_.Item(at).Owner = tool_;
  activeIndex_ = at;
  Reload();
  Changed();
}

// No Commit here, since the pending text belongs to the polygon being removed. The next polygon
// moves into the selected place, or the new last one is selected when the last was deleted.
void TStrArrEdit4::DeletePolygon() {
  if (activeIndex_ < 0 || activeIndex_ >= polygons_.Count()) return;
  polygons_.Delete(activeIndex_);
  if (activeIndex_ >= polygons_.Count()) activeIndex_ = polygons_.Count() - 1;
  Reload();
  Changed();
}

// Changes the brackets of a stored points list. A polygon that holds a result name has no brackets
// of its own and is left alone.
void TStrArrEdit4::RewriteKind(int i, int kind) {
  if (!IsBracketList(Trimmed(polygons_.Item(i).Text))) return;
  polygons_.SetPolygonText(i, SetListKind(polygons_.GetPolygonText(i), kind));
}

void TStrArrEdit4::CustomTrace() {
  if (!Commit() || activeIndex_ < 0 || !OnCustomTrace) return;
  // The index is kept in a local because the handler below is outside code, and the record must go
  // to the polygon the command was started on.
  const int i = activeIndex_;
  // The handler gets the current record as input and again in `text` as output, so a handler that
  // leaves `text` untouched keeps the record.
  std::string text = polygons_.GetCustomTraceText(i);
  OnCustomTrace(this, polygons_.GetCustomTraceText(i), text);
  polygons_.SetCustomTrace(i, StrToFloatArr(text, 0));
  const floatArr record = polygons_.GetCustomTrace(i);
  // The record's second number chooses the list kind: nonzero gives kind 1, zero gives kind 0. A
  // record of fewer than two numbers, such as a cleared one, falls back to the default kind.
  RewriteKind(i, record.size() > 1 ? (record[1] != 0 ? 1 : 0) : defaultKind_);
  Reload();
  Changed();
}

// Works like CustomTrace, except that a match record has no say in the polygon's list kind.
void TStrArrEdit4::CustomMatch() {
  if (!Commit() || activeIndex_ < 0 || !OnCustomMatch) return;
  const int i = activeIndex_;
  std::string text = polygons_.GetCustomMatchText(i);
  OnCustomMatch(this, polygons_.GetCustomMatchText(i), text);
  polygons_.SetCustomMatch(i, StrToFloatArr(text, 0));
  Reload();
  Changed();
}

void TStrArrEdit4::DefaultTrace() {
  if (!Commit() || activeIndex_ < 0) return;
  // An empty record means "no custom trace", so the polygon follows defaultKind_ again, now and on
  // later calls of SetDefaultKind.
  polygons_.SetCustomTrace(activeIndex_, {});
  RewriteKind(activeIndex_, defaultKind_);
  Reload();
  Changed();
}

void TStrArrEdit4::DefaultMatch() {
  if (!Commit() || activeIndex_ < 0) return;
  polygons_.SetCustomMatch(activeIndex_, {});
  RewriteKind(activeIndex_, defaultKind_);
  Reload();
  Changed();
}

void TStrArrEdit4::MoveUp() {
  if (!Commit() || activeIndex_ <= 0) return;
  polygons_.Move(activeIndex_, activeIndex_ - 1);
  // The index moves along with the polygon, so the same one stays selected.
  --activeIndex_;
  Reload();
  Changed();
}

void TStrArrEdit4::MoveDown() {
  if (!Commit() || activeIndex_ < 0 || activeIndex_ >= polygons_.Count() - 1) return;
  polygons_.Move(activeIndex_, activeIndex_ + 1);
  ++activeIndex_;
  Reload();
  Changed();
}

void TStrArrEdit4::Grid() {
  if (!Commit()) return;
  TRegularGridDlg dlg(this);
  dlg.SetGridText(GridText);
  const int result = ExecDialog(dlg);
  if (result != TRegularGridDlg::mrAdd && result != TRegularGridDlg::mrReplace) return;
  std::string text;
  try {
    text = dlg.GetGridText();
  } catch (const EConvertError& e) {
    ShowError(ToQ(e.what()), this);
    return;
  }
  GridCommand(result, text);
}

void TStrArrEdit4::GridCommand(int result, const std::string& text) {
  // Kept for the next opening of the dialog, so the user continues from the last values.
  GridText = text;
  const XYfArr p = StrToXYfArr(text, 0);
  if (p.size() != 4) return;
  int countX = static_cast<int>(p[0].x), countY = static_cast<int>(p[0].y);
  // A count of 0 is taken as 1, which also keeps the divisions below from dividing by zero.
  if (countX == 0) countX = 1;
  if (countY == 0) countY = 1;
  // The overlap is taken out of the span before dividing and added to each rectangle, so the last
  // one ends exactly at the end corner. From 0 to 200 with 2 rectangles and overlap -10, the step
  // is (200 - 0 + 10) / 2 = 105 and the width 105 - 10 = 95, giving 0 to 95 and 105 to 200.
  const double stepX = (p[2].x - p[1].x - p[3].x) / countX, stepY = (p[2].y - p[1].y - p[3].y) / countY;
  const double width = stepX + p[3].x, height = stepY + p[3].y;
  if (result == TRegularGridDlg::mrReplace) {
    polygons_.Clear();
    activeIndex_ = 0;
  }
  for (int ix = 0; ix < countX; ++ix) {
    const double x = p[1].x + ix * stepX;
    // Y runs fastest, so the numbering goes through all Y positions of one X first: (0;0),
    // (0;105), (105;0), (105;105) in that example.
    for (int iy = 0; iy < countY; ++iy) {
      const double y = p[1].y + iy * stepY;
      const int at = polygons_.Add();
      polygons_.Item(at).Owner = tool_;
      // The corners go round the rectangle, starting at its smallest X and Y for a positive size.
      // Coordinates are cut to two decimals first, so a larger decimals_ only appends zeros.
      polygons_.SetPolygonText(at, WithDecimals(FormatInvariant("((%.2f;%.2f)(%.2f;%.2f)(%.2f;%.2f)(%.2f;%.2f))", x, y,
                                                                x + width, y, x + width, y + height, x, y + height),
                                                decimals_));
    }
  }
  // Adding to an empty list leaves no selection, so the first rectangle becomes the active one.
  if (activeIndex_ < 0 && polygons_.Count() > 0) activeIndex_ = 0;
  Reload();
  Changed();
}

void TStrArrEdit4::PasteNew() {
  NewPolygon();
  Paste();
  Commit();
  ClearSystemClipboard();
  Reload();
  // OnApply fires for this command alone; Paste by itself reports only through OnChange.
  if (OnApply) OnApply(this);
}

// Pending text is not committed, as its polygon goes too. With the index at -1, Reload leaves the
// memo empty and UpdateCommands disables it.
void TStrArrEdit4::DeleteAll() {
  polygons_.Clear();
  activeIndex_ = -1;
  Reload();
  Changed();
}

void TStrArrEdit4::DeleteEmpty() {
  if (!Commit()) return;
  // Runs from the end, because deleting an entry shifts the later ones and a forward loop would
  // skip the next polygon.
  for (int i = polygons_.Count() - 1; i >= 0; --i)
    if (PointGroups(polygons_.GetPolygonText(i)) == 0) polygons_.Delete(i);
  Reload();
  Changed();
}

void TStrArrEdit4::Copy() {
  if (!Commit() || activeIndex_ < 0) return;
  const std::string text = polygons_.GetPolygonText(activeIndex_);
  if (clipboardImage_) {
    clipboardImage_->SetClipboardText(text);
  } else if (tool_) {
    tool_->CopyText(text);
  } else if (QClipboard* clip = QGuiApplication::clipboard()) {
    clip->setText(ToQ(text));
  }
}

// Replaces the active polygon's text with the clipboard's. An empty clipboard is ignored silently,
// while a text of the wrong form is reported and stays on the clipboard.
void TStrArrEdit4::Paste() {
  if (!Commit() || activeIndex_ < 0) return;
  const std::string text = Trimmed(ClipboardTextNow());
  if (text.empty()) return;
  const std::string error = CheckPolygonText(text);
  if (!error.empty()) {
    ShowError(ToQ("The clipboard holds no polygon: " + error), this);
    return;
  }
  const int i = activeIndex_;
  // A polygon with a custom trace keeps the kind its record gave it, others take the default. This
  // matters for tuple text only, since a bracketed list keeps its own brackets.
  const int kind = polygons_.Item(i).CustomTrace.empty() ? defaultKind_ : GetListKind(polygons_.Item(i).Text);
  polygons_.SetPolygonText(i, WithDecimals(ShownText(text, kind), decimals_));
  ShowActive();
  Changed();
  RefreshHighlight();
  // Cleared only once the polygon has taken the text.
  ClearSystemClipboard();
}

// Differs from Paste in that the clipboard's points go to PlaceOne, which places the existing
// polygon by them, instead of replacing its text.
void TStrArrEdit4::Move() {
  if (!Commit() || activeIndex_ < 0) return;
  const std::string text = Trimmed(ClipboardTextNow());
  if (text.empty()) return;
  const std::string error = CheckPolygonText(text);
  if (!error.empty()) {
    ShowError(ToQ("The clipboard holds no points: " + error), this);
    return;
  }
  // A polygon with too few points to be placed stays as it is.
  if (!polygons_.PlaceOne(activeIndex_, text)) return;
  ShowActive();
  Changed();
  RefreshHighlight();
  ClearSystemClipboard();
}

void TStrArrEdit4::Browse() {
  if (!tool_ || activeIndex_ < 0 || !Commit()) return;
  TChecker& list = tool_->Checker();
  QStringList names;
  // Only results of tools before this one in the checker's list are offered, so a polygon cannot
  // be linked to its own tool or a later one from here.
  const int end = list.IndexOf(tool_);
  for (int t = 0; t < end; ++t) {
    const TCustomCheckerTool* earlier = list.GetTool(t);
    const TVectorDescriptor& results = earlier->Results();
    for (int i = 0; i < results.Count(); ++i) {
      const TVectorItem* item = results.GetItem(i);
      // typeid accepts exactly TTextVectorItem and no class derived from it, whereas the cast also
      // lets subclasses of TXYfArrVectorItem through.
      if (typeid(*item) == typeid(TTextVectorItem) || dynamic_cast<const TXYfArrVectorItem*>(item))
        names << ToQ(earlier->GetName() + "." + item->Name());
    }
  }
  const std::optional<QString> chosen = PickTagName("Polygon", names, memo_->toPlainText().trimmed(), this);
  if (chosen) memo_->setPlainText(*chosen);  // taken (and linked) as typed text is
}

// Makes sure there is an active polygon, adding one to an empty list, and then runs Move. The
// result is always true and does not tell whether anything was placed.
bool TStrArrEdit4::PasteToActive() {
  if (polygons_.Count() == 0) {
    polygons_.Add();
    activeIndex_ = 0;
    Reload();
  }
  if (activeIndex_ < 0) activeIndex_ = 0;
  Select(activeIndex_);
  Move();
  return true;
}

// Places the active polygon by points from the caller instead of the clipboard, which stays
// untouched. Unusable text is refused quietly with false before anything changes.
bool TStrArrEdit4::PlaceActive(const std::string& text) {
  const std::string value = Trimmed(text);
  // The second test is needed because a result name passes CheckPolygonText but yields no points
  // to place by.
  if (!CheckPolygonText(value).empty() || StrToXYfArr(value).empty()) return false;
  if (!Commit()) return false;
  if (polygons_.Count() == 0) {
    polygons_.Add();
    activeIndex_ = 0;
    Reload();
  }
  if (activeIndex_ < 0) activeIndex_ = 0;
  Select(activeIndex_);
  if (!polygons_.PlaceOne(activeIndex_, value)) return false;
  ShowActive();
  Changed();
  RefreshHighlight();
  return true;
}

// Pending text is committed first, or ShowActive would overwrite it. Polygons with a custom trace
// keep their kind, since their record decides it. The rewrite itself does not fire OnChange.
void TStrArrEdit4::SetDefaultKind(int kind) {
  Commit();
  defaultKind_ = kind;
  for (int i = 0; i < polygons_.Count(); ++i)
    if (polygons_.Item(i).CustomTrace.empty()) RewriteKind(i, kind);
  ShowActive();
  RefreshHighlight();
}

}  // namespace zyl
