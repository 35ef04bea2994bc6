/*
 * Builds and runs two modal dialogs that edit a settings record held as text: one for edge
 * tracing, one for matching. The text is parsed into a float array in which each position stands
 * for one setting, so SetValues, GetValues and the mark rows must agree on the positions. An
 * editor function hands over the default record first and the shown record second, since SetValues
 * does nothing without a default. Control signals lead to UpdateMarks, which reads the controls
 * back through GetValues and compares them with the default. The loading_ flag holds that
 * comparison off until the dialog is shown and while SetValues fills the controls.
 */
#include "checker/ui/CustomTraceDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "checker/PolygonList.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

namespace {

constexpr int kMarkSize = 12;

// The pixmap is cleared first because a new QPixmap has undefined content. The circle's box starts
// at 1 and is 12 - 3 = 9 wide, so it ends at 10 and leaves room for the darker outline.
QPixmap Dot(const QColor& color) {
  QPixmap p(kMarkSize, kMarkSize);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(color.darker(150));
  g.setBrush(color);
  g.drawEllipse(1, 1, kMarkSize - 3, kMarkSize - 3);
  return p;
}

// The fixed size reserves the column even before a pixmap is set, and the object name is what
// MarkOf searches for.
QLabel* NewMark(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFixedSize(kMarkSize, kMarkSize);
  return l;
}

// Text that does not parse, such as a half-typed number, counts as 0 and raises no error, so the
// marks can be refreshed on each keystroke.
float Number(const QLineEdit* e) {
  double v = 0;
  return ParseNumber(e->text().toStdString(), v) ? static_cast<float>(v) : 0.f;
}

// Drops the fraction towards zero: "3.9" gives 3 and "-2.7" gives -2.
float Integer(const QLineEdit* e) { return std::trunc(Number(e)); }

void ShowInt(QLineEdit* e, float v) { e->setText(QString::number(static_cast<int>(v))); }
void ShowFloat(QLineEdit* e, float v) { e->setText(FloatToStrRounded(3, v)); }

// Made without a parent; the button gets one when its row is added to a layout installed on the
// dialog.
QPushButton* Button(const char* name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  return b;
}

// OK, Cancel and Set default below the groups.
QHBoxLayout* DialogButtons(QDialog* d, const std::function<void()>& setDefault) {
  auto* row = new QHBoxLayout;
  auto* def = Button("bSetDefault", "Set default");
  auto* ok = Button("bOK", "OK");
  auto* cancel = Button("bCancel", "Cancel");
  ok->setDefault(true);
  row->addWidget(def);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  // The dialog is the context object of the connection, so the callback, which captures the
  // dialog, is dropped when the dialog is destroyed.
  QObject::connect(def, &QPushButton::clicked, d, setDefault);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  return row;
}

// Centres over the frame's parent, not the frame itself; with no frame or no parent the dialog's
// position is left alone. With a parent at x = 100, 800 wide, and a dialog 300 wide, the left edge
// becomes 100 + 500 / 2 = 350.
void Centre(QDialog& dlg, QWidget* frame) {
  QWidget* parent = frame ? frame->parentWidget() : nullptr;
  if (!parent) return;
  // The layout has to settle the size before the width and height are used below.
  dlg.adjustSize();
  // the parent as it lies on the screen: a page inside a window has window coordinates
  const QRect r(parent->mapToGlobal(QPoint(0, 0)), parent->size());
  dlg.move(r.left() + (r.width() - dlg.width()) / 2, r.top() + (r.height() - dlg.height()) / 2);
}

}  // namespace

TRecordMarks::TRecordMarks() {
  images_[0] = Dot(QColor(80, 170, 80));
  images_[1] = Dot(QColor(220, 60, 40));
}

// ---- TCustomTraceDlg4 ----

TCustomTraceDlg4::TCustomTraceDlg4(QWidget* parent) : QDialog(parent) {
  setObjectName("CustomTraceDlg4");
  setWindowTitle("Polygon properties");
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaximumWidth(90);
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateMarks(); });
    return e;
  };
  auto check = [this](const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(name);
    return c;
  };
  auto combo = [this](const char* name, const QStringList& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->addItems(items);
    connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateMarks(); });
    return c;
  };
  // Ties a mark to the record positions it watches; several positions may share one mark. The
  // numbers passed must match the order of the list in GetValues.
  auto mark = [this](const char* name, std::vector<int> entries) {
    QLabel* l = NewMark(this, name);
    markRows_.push_back({l, std::move(entries)});
    return l;
  };
  auto label = [this](const QString& caption) { return new QLabel(caption, this); };

  cbClosedPolygons_ = check("cbClosedPolygons", "Closed polygon");
  cbUseTraceLineCount_ = check("cbUseTraceLineCount", "Use trace line count");
  eTraceLines_ = edit("eTraceLines");
  eStepLength_ = edit("eStepLength");
  rbPixels_ = new QRadioButton("Pixels", this);
  rbPixels_->setObjectName("rbPixels");
  rbRefCoord_ = new QRadioButton("Ref. coord.", this);
  rbRefCoord_->setObjectName("rbRefCoord");
  eTraceStart_ = edit("eTraceStart");
  eTraceStop_ = edit("eTraceStop");
  eTraceStep_ = edit("eTraceStep");
  eTraceWidth_ = edit("eTraceWidth");
  eSmoothBase_ = edit("eSmoothBase");
  eSmoothCount_ = edit("eSmoothCount");
  eDifferentiation_ = edit("eDifferentiation");
  cbPThresholdActive_ = check("cbPThresholdActive", "Percent threshold");
  ePThreshold_ = edit("ePThreshold");
  eEdgeThreshold_ = edit("eEdgeThreshold");
  cbPolarity_ = combo("cbPolarity", {"All transitions", "Light to dark", "Dark to light"});
  cbEdgeMode_ = combo("cbEdgeMode", {"Peak", "Threshold"});
  cbEdgeSelect_ = combo("cbEdgeSelect", {"First", "Largest", "Last", "Nearest", "First then nearest",
                                         "Largest then nearest"});
  cbMaxThresholdActive_ = check("cbMaxThresholdActive", "Max threshold (peak only)");
  eMaxThreshold_ = edit("eMaxThreshold");

  auto* polygon = new QGroupBox("Polygon", this);
  auto* pl = new QGridLayout(polygon);
  pl->addWidget(mark("iClosedPolygons", {1}), 0, 0);
  pl->addWidget(cbClosedPolygons_, 0, 1, 1, 2);

  auto* lines = new QGroupBox("Tracelines", this);
  auto* ll = new QGridLayout(lines);
  // Current grid row; the last widget placed in a row advances it.
  int r = 0;
  ll->addWidget(mark("iUseTraceLineCount", {2}), r, 0);
  ll->addWidget(cbUseTraceLineCount_, r++, 1, 1, 2);
  ll->addWidget(mark("iTraceLines", {3}), r, 0);
  ll->addWidget(lTraceLines_ = label("Count"), r, 1);
  ll->addWidget(eTraceLines_, r++, 2);
  ll->addWidget(mark("iStepLength", {4}), r, 0);
  ll->addWidget(lStepLength_ = label("Step length"), r, 1);
  ll->addWidget(eStepLength_, r++, 2);
  auto* units = new QHBoxLayout;
  units->addWidget(rbPixels_);
  units->addWidget(rbRefCoord_);
  ll->addWidget(mark("iUnit", {5}), r, 0);
  ll->addLayout(units, r++, 1, 1, 2);
  const std::pair<const char*, QLineEdit*> traceRows[] = {{"Start point", eTraceStart_},
                                                          {"End point", eTraceStop_},
                                                          {"Trace step (pixels)", eTraceStep_},
                                                          {"Line width (pixels)", eTraceWidth_}};
  const char* traceMarks[] = {"iTraceStart", "iTraceStop", "iTraceStep", "iTraceWidth"};
  for (int i = 0; i < 4; ++i) {
    // The four rows watch positions 6 to 9: for i = 2, "iTraceStep" watches position 8, where
    // GetValues writes eTraceStep_. Reordering the rows means reordering both arrays together.
    ll->addWidget(mark(traceMarks[i], {6 + i}), r, 0);
    ll->addWidget(label(traceRows[i].first), r, 1);
    ll->addWidget(traceRows[i].second, r++, 2);
  }

  auto* edges = new QGroupBox("Edge detection", this);
  auto* el = new QGridLayout(edges);
  r = 0;
  const std::pair<const char*, QLineEdit*> smoothRows[] = {
      {"Smooth base", eSmoothBase_}, {"Smooth counter", eSmoothCount_}, {"Differentiation", eDifferentiation_}};
  const char* smoothMarks[] = {"iSmoothBase", "iSmoothCount", "iDifferentiation"};
  for (int i = 0; i < 3; ++i) {
    // Positions 10 to 12, in the same order as the integer edits in GetValues.
    el->addWidget(mark(smoothMarks[i], {10 + i}), r, 0);
    el->addWidget(label(smoothRows[i].first), r, 1);
    el->addWidget(smoothRows[i].second, r++, 2);
  }
  // The switch (13) and its value (14) share a mark, which shows a difference when either one
  // differs.
  el->addWidget(mark("iPThreshold", {13, 14}), r, 0);
  el->addWidget(cbPThresholdActive_, r, 1);
  el->addWidget(ePThreshold_, r++, 2);
  el->addWidget(mark("iEdgeThreshold", {15}), r, 0);
  el->addWidget(lEdgeThreshold_ = label("Threshold"), r, 1);
  el->addWidget(eEdgeThreshold_, r++, 2);
  const std::pair<const char*, QComboBox*> comboRows[] = {
      {"Polarity", cbPolarity_}, {"Mode", cbEdgeMode_}, {"Edge choice", cbEdgeSelect_}};
  const char* comboMarks[] = {"iPolarity", "iEdgeMode", "iEdgeSelect"};
  for (int i = 0; i < 3; ++i) {
    // Positions 16 to 18 hold the combo boxes' current indexes, so the order of the items in each
    // box is part of the record format.
    el->addWidget(mark(comboMarks[i], {16 + i}), r, 0);
    el->addWidget(label(comboRows[i].first), r, 1);
    el->addWidget(comboRows[i].second, r++, 2);
  }
  el->addWidget(mark("iMaxThreshold", {19, 20}), r, 0);
  el->addWidget(cbMaxThresholdActive_, r, 1);
  el->addWidget(eMaxThreshold_, r++, 2);

  // These three switches also enable or relabel other controls, so they get handlers of their own,
  // each ending in UpdateMarks.
  connect(cbUseTraceLineCount_, &QCheckBox::toggled, this, [this] { UseTraceLineCountChanged(); });
  connect(cbPThresholdActive_, &QCheckBox::toggled, this, [this] { PercentThresholdChanged(); });
  connect(cbMaxThresholdActive_, &QCheckBox::toggled, this, [this] { MaxThresholdChanged(); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{cbClosedPolygons_, rbPixels_, rbRefCoord_})
    connect(b, &QAbstractButton::toggled, this, [this] { UpdateMarks(); });

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(polygon);
  left->addWidget(lines);
  left->addStretch();
  columns->addLayout(left);
  columns->addWidget(edges);
  auto* top = new QVBoxLayout(this);
  top->addLayout(columns);
  // Set default only refills the controls and leaves the dialog open; whether the result comes
  // back empty is settled after OK.
  top->addLayout(DialogButtons(this, [this] {
    SetValues(default_);
    UpdateMarks();
  }));
}

// Text without numbers is ignored and the earlier default stays. The default also decides whether
// the unit can be chosen: a position 5 that is negative or absent (a record of five entries or
// fewer) turns the choice off.
void TCustomTraceDlg4::SetDefault(const std::string& text) {
  const floatArr v = StrToFloatArr(text, 0);
  if (v.empty()) return;
  default_ = text;
  unitChoice_ = v.size() > 5 && v[5] >= 0;
  if (!unitChoice_) {
    // A checked auto-exclusive radio button cannot be unchecked by setChecked(false), so
    // exclusivity is lifted while both are cleared.
    rbPixels_->setAutoExclusive(false);
    rbPixels_->setChecked(false);
    rbRefCoord_->setChecked(false);
    rbPixels_->setAutoExclusive(true);
  }
}

// Call before SetValues: the flag makes SetValues take positions 19 and 20 from the default, so a
// value the user cannot see does not differ from it.
void TCustomTraceDlg4::SetHideMaxThreshold(bool hide) {
  hideMax_ = hide;
  cbMaxThresholdActive_->setVisible(!hide);
  eMaxThreshold_->setVisible(!hide);
}

// Works as SetHideMaxThreshold does, for positions 13 and 14.
void TCustomTraceDlg4::SetHidePercentThreshold(bool hide) {
  hidePercent_ = hide;
  cbPThresholdActive_->setVisible(!hide);
  ePThreshold_->setVisible(!hide);
}

// Removing from the end keeps indexes 0 to 2 with their meaning. It has to run before SetValues,
// which clamps to the number of items left: a stored choice of 4 then shows index 2, "Last".
void TCustomTraceDlg4::LimitEdgeChoices() {
  while (cbEdgeSelect_->count() > 3) cbEdgeSelect_->removeItem(cbEdgeSelect_->count() - 1);
}

// Loads a record into the controls after replacing the entries that the user may not choose or
// that the record leaves open. It returns without touching a control when the record or the
// default holds no numbers.
void TCustomTraceDlg4::SetValues(const std::string& text) {
  floatArr v = StrToFloatArr(text, 0);
  const floatArr d = StrToFloatArr(default_, 0);
  if (v.empty() || d.empty()) return;
  // A shorter record is padded with zeros and a longer one is cut, so the fixed positions below
  // can be indexed.
  v.resize(kCustomTraceLength, 0.f);
  auto fromDefault = [&](int i) { v[i] = i < static_cast<int>(d.size()) ? d[i] : 0.f; };
  // A negative unit means the record leaves it open. With a default of 1 at position 5, a record
  // holding -1 shows "Pixels". When the choice is on, v[5] is therefore not negative from here on.
  if (!unitChoice_ || v[5] < 0) fromDefault(5);
  if (hidePercent_) fromDefault(13), fromDefault(14);
  if (hideMax_) fromDefault(19), fromDefault(20);
  // The previous state is restored at the end, not simply cleared: a call before the dialog is
  // shown must leave loading_ true, while a later one, as from Set default, must return it to
  // false.
  const bool wasLoading = loading_;
  loading_ = true;
  cbClosedPolygons_->setChecked(v[1] != 0);
  cbUseTraceLineCount_->setChecked(v[2] != 0);
  ShowInt(eTraceLines_, v[3]);
  ShowFloat(eStepLength_, v[4]);
  if (unitChoice_) {
    // If Pixels is checked and the value is 0, this line alone cannot uncheck it; checking the
    // other button on the next line does, through auto-exclusivity.
    rbPixels_->setChecked(v[5] == 1);
    rbRefCoord_->setChecked(v[5] != 1);
  }
  ShowFloat(eTraceStart_, v[6]);
  ShowFloat(eTraceStop_, v[7]);
  ShowFloat(eTraceStep_, v[8]);
  ShowInt(eTraceWidth_, v[9]);
  ShowInt(eSmoothBase_, v[10]);
  ShowInt(eSmoothCount_, v[11]);
  ShowInt(eDifferentiation_, v[12]);
  cbPThresholdActive_->setChecked(v[13] != 0);
  ShowFloat(ePThreshold_, v[14]);
  ShowFloat(eEdgeThreshold_, v[15]);
  // Limits a stored index to the items present, so an out-of-range record still selects an entry:
  // -1 gives 0, and 9 in a box of three gives 2.
  auto choose = [](QComboBox* c, float x) { c->setCurrentIndex(std::clamp(static_cast<int>(x), 0, c->count() - 1)); };
  choose(cbPolarity_, v[16]);
  choose(cbEdgeMode_, v[17]);
  choose(cbEdgeSelect_, v[18]);
  cbMaxThresholdActive_->setChecked(v[19] != 0);
  ShowFloat(eMaxThreshold_, v[20]);
  // Called directly because toggled is emitted only on a change; a switch that already had the
  // loaded state would otherwise leave its dependent controls as they were.
  UseTraceLineCountChanged();
  PercentThresholdChanged();
  MaxThresholdChanged();
  loading_ = wasLoading;
  UpdateMarks();
}

// Writes the entries by position, starting with the version at 0, which has no mark. Disabled and
// hidden controls are read as well, so a threshold keeps its number while its switch is off.
// Without a unit choice position 5 is written as -1.
std::string TCustomTraceDlg4::GetValues() const {
  auto b = [](const QAbstractButton* c) { return c->isChecked() ? 1.f : 0.f; };
  const floatArr v = {kCustomRecordVersion,
                      b(cbClosedPolygons_),
                      b(cbUseTraceLineCount_),
                      Integer(eTraceLines_),
                      Number(eStepLength_),
                      unitChoice_ ? (rbPixels_->isChecked() ? 1.f : 0.f) : -1.f,
                      Number(eTraceStart_),
                      Number(eTraceStop_),
                      Number(eTraceStep_),
                      Integer(eTraceWidth_),
                      Integer(eSmoothBase_),
                      Integer(eSmoothCount_),
                      Integer(eDifferentiation_),
                      b(cbPThresholdActive_),
                      Number(ePThreshold_),
                      Number(eEdgeThreshold_),
                      static_cast<float>(cbPolarity_->currentIndex()),
                      static_cast<float>(cbEdgeMode_->currentIndex()),
                      static_cast<float>(cbEdgeSelect_->currentIndex()),
                      b(cbMaxThresholdActive_),
                      Number(eMaxThreshold_)};
  return PolygonFloatsToText(v);
}

// Count and step length are alternatives: one is enabled while the other is disabled. The unit
// buttons follow the step length, and stay disabled when the default offers no unit choice.
void TCustomTraceDlg4::UseTraceLineCountChanged() {
  const bool count = cbUseTraceLineCount_->isChecked();
  lTraceLines_->setEnabled(count);
  eTraceLines_->setEnabled(count);
  lStepLength_->setEnabled(!count);
  eStepLength_->setEnabled(!count);
  rbPixels_->setEnabled(unitChoice_ && !count);
  rbRefCoord_->setEnabled(unitChoice_ && !count);
  UpdateMarks();
}

// With the percent threshold on, the plain threshold stays in use but is labelled as a minimum.
// Disabling the percent edit keeps its text.
void TCustomTraceDlg4::PercentThresholdChanged() {
  const bool on = cbPThresholdActive_->isChecked();
  ePThreshold_->setEnabled(on);
  lEdgeThreshold_->setText(on ? "Min threshold" : "Threshold");
  UpdateMarks();
}

void TCustomTraceDlg4::MaxThresholdChanged() {
  eMaxThreshold_->setEnabled(cbMaxThresholdActive_->isChecked());
  UpdateMarks();
}

void TCustomTraceDlg4::UpdateMarks() {
  if (loading_) return;
  // The controls pass through the record text, so both sides are floats parsed from text before
  // the exact comparison below, which has no tolerance.
  const floatArr v = StrToFloatArr(GetValues(), 0), d = StrToFloatArr(default_, 0);
  // Guards the indexing below: with a default of another length the marks keep their present
  // state.
  if (v.size() != kCustomTraceLength || d.size() != kCustomTraceLength) return;
  for (const TMark& m : markRows_) {
    bool differs = false;
    // With 13 and 14 at 0 and 50 in the default and 0 and 60 in the controls, the mark shows a
    // difference although the switch is off in both.
    for (int e : m.entries) differs = differs || v[e] != d[e];
    m.label->setPixmap(marks_.Image(differs ? 1 : 0));
    // Kept beside the pixmap because a label cannot tell which image it shows; MarkOf reads this
    // property.
    m.label->setProperty("ImageIndex", differs ? 1 : 0);
  }
}

// Also gives -1 for a mark that exists but has not yet been set by UpdateMarks, since the property
// is missing until then.
int TCustomTraceDlg4::MarkOf(const char* name) const {
  const QLabel* l = findChild<QLabel*>(name);
  return l && l->property("ImageIndex").isValid() ? l->property("ImageIndex").toInt() : -1;
}

// Ends the initial loading phase: from here on each edit refreshes the marks, and this call sets
// them for the first time.
void TCustomTraceDlg4::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  loading_ = false;
  UpdateMarks();
}

// ---- TCustomMatchDlg4 ----

TCustomMatchDlg4::TCustomMatchDlg4(QWidget* parent) : QDialog(parent) {
  setObjectName("CustomMatchDlg4");
  setWindowTitle("Polygon match properties");
  cbMinMatchActive_ = new QCheckBox("Min match percent", this);
  cbMinMatchActive_->setObjectName("cbMinMatchActive");
  eMinMatch_ = new QLineEdit(this);
  eMinMatch_->setObjectName("eMinMatch");
  eMinMatch_->setMaximumWidth(90);
  cbExcludeFromMatchActive_ = new QCheckBox("Exclude from total match", this);
  cbExcludeFromMatchActive_->setObjectName("cbExcludeFromMatchActive");
  iMinMatch_ = NewMark(this, "iMinMatch");
  iExcludeFromMatch_ = NewMark(this, "iExcludeFromMatch");
  auto* group = new QGroupBox("Polygon match", this);
  auto* g = new QGridLayout(group);
  g->addWidget(iMinMatch_, 0, 0);
  g->addWidget(cbMinMatchActive_, 0, 1);
  g->addWidget(eMinMatch_, 0, 2);
  g->addWidget(iExcludeFromMatch_, 1, 0);
  g->addWidget(cbExcludeFromMatchActive_, 1, 1, 1, 2);
  connect(cbMinMatchActive_, &QCheckBox::toggled, this, [this](bool on) {
    eMinMatch_->setEnabled(on);
    UpdateMarks();
  });
  connect(eMinMatch_, &QLineEdit::textChanged, this, [this] { UpdateMarks(); });
  connect(cbExcludeFromMatchActive_, &QCheckBox::toggled, this, [this] { UpdateMarks(); });
  auto* top = new QVBoxLayout(this);
  top->addWidget(group);
  top->addLayout(DialogButtons(this, [this] {
    SetValues(default_);
    UpdateMarks();
  }));
}

// Text without numbers leaves the earlier default in place.
void TCustomMatchDlg4::SetDefault(const std::string& text) {
  if (!StrToFloatArr(text, 0).empty()) default_ = text;
}

// Follows the same pattern as the trace dialog: nothing happens without a default, short records
// are padded with zeros, and loading_ is put back to its former state.
void TCustomMatchDlg4::SetValues(const std::string& text) {
  floatArr v = StrToFloatArr(text, 0);
  if (v.empty() || StrToFloatArr(default_, 0).empty()) return;
  v.resize(kCustomMatchLength, 0.f);
  const bool wasLoading = loading_;
  loading_ = true;
  cbMinMatchActive_->setChecked(v[1] != 0);
  // Set explicitly because an unchecked box receiving 0 emits no toggled signal, and the edit
  // would stay enabled.
  eMinMatch_->setEnabled(v[1] != 0);
  ShowFloat(eMinMatch_, v[2]);
  cbExcludeFromMatchActive_->setChecked(v[3] != 0);
  loading_ = wasLoading;
  UpdateMarks();
}

// The percent is written even when its switch is off, so turning the switch on again finds the old
// number.
std::string TCustomMatchDlg4::GetValues() const {
  return PolygonFloatsToText({kCustomRecordVersion, cbMinMatchActive_->isChecked() ? 1.f : 0.f,
                              Number(eMinMatch_), cbExcludeFromMatchActive_->isChecked() ? 1.f : 0.f});
}

void TCustomMatchDlg4::UpdateMarks() {
  if (loading_) return;
  const floatArr v = StrToFloatArr(GetValues(), 0), d = StrToFloatArr(default_, 0);
  if (v.size() != kCustomMatchLength || d.size() != kCustomMatchLength) return;
  // The switch and the percent share the first mark; the exclusion has the second.
  const int minMatch = v[1] != d[1] || v[2] != d[2] ? 1 : 0, exclude = v[3] != d[3] ? 1 : 0;
  iMinMatch_->setPixmap(marks_.Image(minMatch));
  iMinMatch_->setProperty("ImageIndex", minMatch);
  iExcludeFromMatch_->setPixmap(marks_.Image(exclude));
  iExcludeFromMatch_->setProperty("ImageIndex", exclude);
}

int TCustomMatchDlg4::MarkOf(const char* name) const {
  const QLabel* l = findChild<QLabel*>(name);
  return l && l->property("ImageIndex").isValid() ? l->property("ImageIndex").toInt() : -1;
}

// Until the first show, UpdateMarks returns at once; this enables it and sets both marks.
void TCustomMatchDlg4::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  loading_ = false;
  UpdateMarks();
}

// ---- the editor functions ----

void EditCustomTrace(QWidget* frame, const std::string& current, const std::string& defaults,
                     std::string& result, int options) {
  // An empty record means that the polygon follows the defaults, so those are what the user sees.
  const std::string shown = current.empty() ? defaults : current;
  TCustomTraceDlg4 dlg(frame);
  // The options go first because SetValues depends on the hide flags and on the number of edge
  // choices.
  if (options & kHideMaxThreshold) dlg.SetHideMaxThreshold(true);
  if (options & kHidePercentThreshold) dlg.SetHidePercentThreshold(true);
  if (options & kThreeEdgeChoices) dlg.LimitEdgeChoices();
  dlg.SetDefault(defaults);
  dlg.SetValues(shown);
  Centre(dlg, frame);
  const int r = ExecDialog(dlg);
  if (r == QDialog::Accepted) {
    const std::string text = dlg.GetValues();
    // The comparison is between texts, not numbers. An empty result keeps the polygon tied to the
    // defaults.
    result = text == defaults ? std::string() : text;
  } else if (r == QDialog::Rejected) {
    // Cancel hands back the record as it came in, even if empty, and not the defaults shown in its
    // place. With a return code other than these two, result is left untouched.
    result = current;
  }
}

void EditCustomMatch(QWidget* frame, const std::string& current, const std::string& defaults,
                     std::string& result) {
  const std::string shown = current.empty() ? defaults : current;
  TCustomMatchDlg4 dlg(frame);
  dlg.SetDefault(defaults);
  // Must follow SetDefault; with default_ still empty the call would return without filling the
  // controls.
  dlg.SetValues(shown);
  Centre(dlg, frame);
  const int r = ExecDialog(dlg);
  if (r == QDialog::Accepted) {
    const std::string text = dlg.GetValues();
    // As for the trace record, settings equal to the defaults are returned as an empty text.
    result = text == defaults ? std::string() : text;
  } else if (r == QDialog::Rejected) {
    result = current;
  }
}

}  // namespace zyl
