/*
 * Builds the shared pages of an edge tool's configuration frame and moves settings between the
 * tool and the widgets. A derived constructor adds its groups through the helpers here and then
 * calls EndColumns; each number edit is recorded in numbers_ with a getter, a setter, decimals and
 * a scale. ToolToControls, ValidateControls and ControlsToTool walk that one list, so a bound edit
 * needs no further code. A tool's own combos, check boxes and radio buttons have no binding and
 * are carried by the LoadOwn and StoreOwn overrides, which run after the numbers.
 */
#include "tools/edge/ui/EdgeFamilyConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/edge/EdgeLibraryTool.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

// The four column layouts exist whatever the flags are, so helpers such as FilterGroup can add to
// the advanced columns without a check. Baseline is different: it stays null unless baseLine is
// true, and the methods below test it before use.
TEdgeFamilyConfig::TEdgeFamilyConfig(QWidget* parent, bool baseLine, bool advanced)
    : TCustomCheckerToolConfig(parent), baseLine_(baseLine) {
  setup_ = AddPage("tsSetup", "Setup");
  // a frame without an Advanced page still has its columns, on a page of its own not shown
  advanced_ = advanced ? AddPage("tsAdvanced", "Advanced") : new QWidget(this);
  if (!advanced) advanced_->hide();
  std::tie(setupLeft_, setupRight_) = edgeui::Columns(setup_);
  std::tie(advLeft_, advRight_) = edgeui::Columns(advanced_);
  QGroupBox* ref = Group(setupLeft_, "gbReference", "Reference");
  cbReference = new QComboBox(ref);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  static_cast<QGridLayout*>(ref->layout())->addWidget(cbReference, 0, 0, 1, 2);
  if (baseLine_) {
    SetRoiSheet(setup_);
    RegionKind = 1;
    Baseline = new TLin2fConfig(setup_);
    Baseline->setObjectName("Baseline");
    setupRight_->addWidget(Baseline);
    connect(Baseline->bPasteROI, &QPushButton::clicked, this, [this] { BaselinebPasteROIClick(); });
    connect(Baseline->bCopyROI, &QPushButton::clicked, this, [this] { BaselinebCopyROIClick(); });
  }
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
}

// The paste hook set in ToolToControls captures this frame, so it is cleared here; otherwise the
// tool could call into a destroyed frame. The cast gives null when there is no tool or it is of
// another kind.
TEdgeFamilyConfig::~TEdgeFamilyConfig() {
  if (auto* t = dynamic_cast<TBaseLineTool*>(Tool())) t->OnPasteRoi = nullptr;
}

// The new group always gets a QGridLayout, which is what lets the other helpers static_cast
// group->layout() without a test.
QGroupBox* TEdgeFamilyConfig::Group(QVBoxLayout* column, const char* name, const QString& caption) {
  QGroupBox* g = edgeui::Group(column->parentWidget() ? column->parentWidget() : setup_, name, caption);
  new QGridLayout(g);
  column->addWidget(g);
  return g;
}

QLineEdit* TEdgeFamilyConfig::Bind(QGroupBox* group, const char* name, const QString& caption, TBinding b) {
  auto* grid = static_cast<QGridLayout*>(group->layout());
  // An empty QGridLayout already reports one row, so the first edit of a fresh group lands in row
  // 1 and row 0 stays free. The row must be read before any widget is added, because adding one
  // raises the count.
  const int row = grid->rowCount();
  b.Edit = edgeui::Edit(group, name);
  if (!caption.isEmpty()) grid->addWidget(new QLabel(caption, group), row, 0);
  // Without a caption the edit starts in column 0 and spans both columns; with one it takes column
  // 1 beside its label.
  grid->addWidget(b.Edit, row, caption.isEmpty() ? 0 : 1, 1, caption.isEmpty() ? 2 : 1);
  numbers_.push_back(std::move(b));
  return numbers_.back().Edit;
}

QLineEdit* TEdgeFamilyConfig::Number(QGroupBox* group, const char* name, const QString& caption, TGet get, TSet set,
                                     int decimals, double scale) {
  return Bind(group, name, caption, TBinding{nullptr, std::move(get), std::move(set), decimals, scale});
}

// Decimals of -1 mark the binding as an integer, which selects integer text and TextToInt in the
// three transfer methods.
QLineEdit* TEdgeFamilyConfig::Integer(QGroupBox* group, const char* name, const QString& caption, TGet get, TSet set) {
  return Bind(group, name, caption, TBinding{nullptr, std::move(get), std::move(set), -1, 1});
}

QComboBox* TEdgeFamilyConfig::Combo(QGroupBox* group, const char* name, const QString& caption, const QStringList& items) {
  auto* grid = static_cast<QGridLayout*>(group->layout());
  const int row = grid->rowCount();
  auto* c = new QComboBox(group);
  c->setObjectName(name);
  c->addItems(items);
  grid->addWidget(new QLabel(caption, group), row, 0);
  grid->addWidget(c, row, 1);
  return c;
}

QCheckBox* TEdgeFamilyConfig::CheckIn(QGroupBox* group, const char* name, const QString& caption) {
  auto* grid = static_cast<QGridLayout*>(group->layout());
  QCheckBox* c = edgeui::Check(group, name, caption);
  grid->addWidget(c, grid->rowCount(), 0, 1, 2);
  return c;
}

// The two buttons get a container widget of their own because Qt makes radio buttons exclusive
// among siblings. Placed straight in the group box, two pairs in one group would act as a single
// set of four.
void TEdgeFamilyConfig::RadioPair(QGroupBox* group, const QString& caption, QRadioButton*& first, const char* firstName,
                                  const QString& firstCaption, QRadioButton*& second, const char* secondName,
                                  const QString& secondCaption) {
  auto* grid = static_cast<QGridLayout*>(group->layout());
  const int row = grid->rowCount();
  auto* pair = new QWidget(group);
  auto* l = new QHBoxLayout(pair);
  l->setContentsMargins(0, 0, 0, 0);
  first = edgeui::Radio(pair, firstName, firstCaption, 0);
  second = edgeui::Radio(pair, secondName, secondCaption, 1);
  l->addWidget(first);
  l->addWidget(second);
  l->addStretch();
  if (!caption.isEmpty()) grid->addWidget(new QLabel(caption, group), row, 0);
  grid->addWidget(pair, row, caption.isEmpty() ? 0 : 1, 1, caption.isEmpty() ? 2 : 1);
}

// Call this last in a derived constructor: a group added afterwards would sit below the stretch
// and miss the alignment.
void TEdgeFamilyConfig::EndColumns() {
  if (Baseline) {
    std::vector<QWidget*> groups = {Baseline->findChild<QGroupBox*>("gbOrientation")};
    // The base line frame's own group is looked up by name above, since this loop sees just the
    // direct items of the column. Items without a widget give null and are skipped.
    for (int i = 0; i < setupRight_->count(); ++i)
      if (auto* g = qobject_cast<QGroupBox*>(setupRight_->itemAt(i)->widget())) groups.push_back(g);
    frameui::AlignFirstColumns(groups);
  }
  for (QVBoxLayout* c : {setupLeft_, setupRight_, advLeft_, advRight_}) c->addStretch();
}

// The bindings cast the tool to TBaseLineTool without a check, so this group belongs in frames
// that are used with such tools.
QGroupBox* TEdgeFamilyConfig::TraceLinesGroup(const char* name, const QString& caption, const QString& stepCaption) {
  QGroupBox* g = Group(setupLeft_, name, caption);
  Number(g, "eTraceStart", "Start point", Get(&TBaseLineTool::TraceStart), Set(&TBaseLineTool::TraceStart));
  Number(g, "eTraceStop", "End point", Get(&TBaseLineTool::TraceStop), Set(&TBaseLineTool::TraceStop));
  Number(g, "eTraceStep", stepCaption, Get(&TBaseLineTool::TraceStep), Set(&TBaseLineTool::TraceStep));
  Integer(g, "eWidth", "Line width (pixels)", Get(&TBaseLineTool::TraceWidth), Set(&TBaseLineTool::TraceWidth));
  Integer(g, "eTraceLineCount", "Count", Get(&TBaseLineTool::TraceLineCount), Set(&TBaseLineTool::TraceLineCount));
  return g;
}

QGroupBox* TEdgeFamilyConfig::FilterGroup(const QString& countCaption, const QString& diffCaption) {
  QGroupBox* g = Group(advLeft_, "gbFilter", "Filter");
  Integer(g, "eSmoothBase", "Smooth base", Get(&TBaseLineTool::SmoothBase), Set(&TBaseLineTool::SmoothBase));
  Integer(g, "eSmoothCount", countCaption, Get(&TBaseLineTool::SmoothCount), Set(&TBaseLineTool::SmoothCount));
  Integer(g, "eDifferentiation", diffCaption, Get(&TBaseLineTool::Differentiation), Set(&TBaseLineTool::Differentiation));
  return g;
}

// The line frame's edits shown as the centred line while `run` pastes or copies it.
void TEdgeFamilyConfig::WithCentredLine(const std::function<void(QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*)>& run) {
  if (!Baseline) return;
  const bool was = Baseline->CenterMode();
  // The line is read before the mode changes, so that the texts are taken in the mode they were
  // entered in. If reading fails while the centre is already shown, the run still goes ahead,
  // because this value is then never written back.
  Lin2f line{};
  try {
    line = Baseline->GetLine();
  } catch (const std::exception&) {
    if (!was) return;  // the start cannot be turned into the centre
  }
  Baseline->SetCenterMode(true);
  if (!was) Baseline->SetLine(line);
  run(Baseline->findChild<QLineEdit*>("eX"), Baseline->findChild<QLineEdit*>("eY"), Baseline->findChild<QLineEdit*>("eLength"),
      Baseline->findChild<QLineEdit*>("eAngle"));
  // When the frame showed the start point, the line is read again while still centred, then the
  // mode is restored and the line written in it. If the new texts cannot be read, line still holds
  // the value from before the run, and that is put back.
  if (!was) {
    try {
      line = Baseline->GetLine();
    } catch (const std::exception&) {
    }
    Baseline->SetCenterMode(false);
    Baseline->SetLine(line);
  }
}

void TEdgeFamilyConfig::BaselinebPasteROIClick() {
  WithCentredLine([this](QLineEdit* x, QLineEdit* y, QLineEdit* len, QLineEdit* a) { PasteCenterLineROI(x, y, len, a, true); });
}

void TEdgeFamilyConfig::BaselinebCopyROIClick() {
  WithCentredLine([this](QLineEdit* x, QLineEdit* y, QLineEdit* len, QLineEdit* a) { CopyCenterLineROI(x, y, len, a); });
}

// The common settings are shown first and LoadOwn comes last before the overlay page, so an
// override can rely on the bound edits being filled.
void TEdgeFamilyConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  for (const TBinding& b : numbers_) {
    // settings are single precision: shown as such (a risk of 1e-5 as 10 parts per million)
    const double v = static_cast<float>(b.Get(tool) * b.Scale);
    b.Edit->setText(b.Decimals < 0 ? QString::number(static_cast<long long>(v)) : FloatText(v, b.Decimals));
  }
  if (auto* t = dynamic_cast<TBaseLineTool*>(&tool); t && Baseline) {
    // The mode is set before the line, the same order as in WithCentredLine, so that the line is
    // written in the form the tool was saved with.
    Baseline->SetCenterMode(t->BaselineCenter);
    Baseline->SetLine(t->Baseline);
    t->OnPasteRoi = [this] { BaselinebPasteROIClick(); };
  }
  LoadOwn(tool);
  if (auto* v = dynamic_cast<TVisualCheckerTool*>(&tool)) {
    OverlayColorSelector->SetItems(&v->OverlayItems());
    OverlayColorSelector->SetShowGraphics(v->Visible);
  }
}

// The parsed values are discarded, so bad input can show itself here only as an exception from a
// parser. Nothing is written to the tool.
void TEdgeFamilyConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (const TBinding& b : numbers_) (void)(b.Decimals < 0 ? TextToInt(b.Edit->text()) : TextToFloat(b.Edit->text()));
  if (Baseline) (void)Baseline->GetLine();
}

// Settings are written one at a time as they are parsed, so an exception halfway would leave the
// earlier ones changed. ValidateControls runs the same number and line parses without writing.
void TEdgeFamilyConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TCustomCheckerTool* tool = Tool();
  if (!tool) return;
  ApplyReferenceCombo(*tool, cbReference);
  ApplyResultReference();
  // Dividing by the scale undoes the multiplication made for display: with a scale of 100, a typed
  // 40 is stored as 0.4.
  for (const TBinding& b : numbers_)
    b.Set(*tool, (b.Decimals < 0 ? TextToInt(b.Edit->text()) : TextToFloat(b.Edit->text())) / b.Scale);
  if (auto* t = dynamic_cast<TBaseLineTool*>(tool); t && Baseline) {
    t->Baseline = Baseline->GetLine();
    t->BaselineCenter = Baseline->CenterMode();
  }
  StoreOwn(*tool);
  if (auto* v = dynamic_cast<TVisualCheckerTool*>(tool)) {
    v->Visible = OverlayColorSelector->GetShowGraphics();
    OverlayColorSelector->SetItems(&v->OverlayItems());
  }
}

}  // namespace zyl
