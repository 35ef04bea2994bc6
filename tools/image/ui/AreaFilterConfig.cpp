/*
 * Builds the settings pages of the area filter tool and moves values between their widgets and the
 * tool. The constructor only creates and names widgets; ToolToControls fills them and hands the
 * tool two callbacks, ValidateControls checks the number edits, and ControlsToTool writes
 * everything back. Number edits are paired with their browse buttons by object name alone, so
 * LinkedRow and BrowseOf must agree on the naming. The radio choices last shown are remembered, so
 * that writing back can tell a changed choice from an untouched one that is linked to a result.
 * UpdateEnabled greys out what the present choices do not use.
 */
#include "tools/image/ui/AreaFilterConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/image/AreaFilter.h"

namespace zyl {

using namespace frameui;

namespace {

// Sets the object name and hands the widget back with its own type, so that creating, naming and
// assigning fit in one expression. The names matter here, since findChild looks widgets up by
// them.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The browse button of edit "eX" is "bBrowseX".
QPushButton* BrowseOf(const QWidget* frame, const QLineEdit* edit) {
  return frame->findChild<QPushButton*>("bBrowse" + edit->objectName().mid(1));
}

// Adds "caption | edit ..." to the form; the edit gets its browse button.
QLineEdit* LinkedRow(QWidget* parent, QFormLayout* form, const char* name, const QString& caption) {
  auto* e = Named(new QLineEdit(parent), name);
  auto* b = new QPushButton("...", parent);
  // Skips the leading "e" of the name by pointer arithmetic: "eMinLimit" gives "bBrowseMinLimit",
  // the very name BrowseOf builds from the edit. The name must therefore start with a one-letter
  // prefix.
  b->setObjectName(QString("bBrowse") + (name + 1));
  b->setFixedWidth(b->fontMetrics().horizontalAdvance("...") + 16);
  auto* row = new QWidget(parent);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(e);
  l->addWidget(b);
  form->addRow(caption, row);
  return e;
}

}  // namespace

// Creates the widgets without any tool data and connects the signals at the end, when every widget
// that UpdateEnabled touches exists.
TAreaFilterConfig::TAreaFilterConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TAreaFilterConfig");

  // ---- Setup ----
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  setup->addLayout(left, 3);
  setup->addLayout(right, 2);
  cbWholeImage = Named(new QCheckBox("Use whole picture (override any settings below)", tsSetup), "cbWholeImage");
  left->addWidget(cbWholeImage);
  gbROI = Group(tsSetup, "gbROI", "ROI");
  StrArrEdit = Named(new TStrArrEdit4(gbROI), "StrArrEdit");
  auto* roi = new QVBoxLayout(gbROI);
  roi->addWidget(StrArrEdit);
  auto* morph = new QFormLayout;
  LinkedRow(gbROI, morph, "eROIMorph", "ROI morphology [e=erode, d=dilate]");
  // Edit and button are both kept as members here, so they are fetched by name from the row just
  // made; the other rows look their button up through BrowseOf when needed.
  eROIMorph = gbROI->findChild<QLineEdit*>("eROIMorph");
  bBrowseROIMorph = gbROI->findChild<QPushButton*>("bBrowseROIMorph");
  roi->addLayout(morph);
  left->addWidget(gbROI, 1);

  auto* gbOutput = Group(tsSetup, "gbOutput", "Output image");
  auto* out = new QVBoxLayout(gbOutput);
  rbInplace = Named(new QRadioButton("In-place editing", gbOutput), "rbInplace");
  rbOutput = Named(new QRadioButton("Output to image", gbOutput), "rbOutput");
  // The button ids are the values ControlsToTool stores in the tool's OutputType: 0 for in-place,
  // 1 for output to an image.
  OutputType = new QButtonGroup(gbOutput);
  OutputType->addButton(rbInplace, 0);
  OutputType->addButton(rbOutput, 1);
  cbDestination = Named(new QComboBox(gbOutput), "cbDestination");
  cbDestination->setEditable(true);  // a result name links the destination
  cbCommit = Named(new QCheckBox("Commit changes to image", gbOutput), "cbCommit");
  out->addWidget(rbInplace);
  out->addWidget(rbOutput);
  out->addWidget(cbDestination);
  out->addWidget(cbCommit);
  right->addWidget(gbOutput);
  auto* gbReference = Group(tsSetup, "gbReference", "Reference");
  cbReference = Named(new QComboBox(gbReference), "cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  right->addWidget(gbReference);
  right->addStretch();

  // ---- Filters ----
  tsFilters = AddPage("tsFilters", "Filters");
  auto* filters = new QHBoxLayout(tsFilters);
  auto* fLeft = new QVBoxLayout;
  auto* fRight = new QVBoxLayout;
  filters->addLayout(fLeft);
  filters->addLayout(fRight);
  auto* gbFilterSelection = Group(tsFilters, "gbFilterSelection", "Filter selection");
  auto* sel = new QVBoxLayout(gbFilterSelection);
  rbEnergyFilter = Named(new QRadioButton("Energy filter", gbFilterSelection), "rbEnergyFilter");
  rbFIRFilter = Named(new QRadioButton("3x3 FIR filter", gbFilterSelection), "rbFIRFilter");
  rbNormalizeFilter = Named(new QRadioButton("Normalizing filter", gbFilterSelection), "rbNormalizeFilter");
  rbMedianFilter = Named(new QRadioButton("Median filter", gbFilterSelection), "rbMedianFilter");
  FilterType = new QButtonGroup(gbFilterSelection);
  int tag = 0;
  // The ids 0 to 3 follow the order of this list. They are stored as the tool's FilterType and
  // also index FilterGroups, so the list, the group assignments below and the tool's values must
  // change together.
  for (QRadioButton* rb : {rbEnergyFilter, rbFIRFilter, rbNormalizeFilter, rbMedianFilter}) {
    FilterType->addButton(rb, tag++);
    sel->addWidget(rb);
  }
  fLeft->addWidget(gbFilterSelection);

  auto* gbEnergy = FilterGroups[0] = Group(tsFilters, "gbEnergyFilter", "Energy filter");
  auto* energy = new QFormLayout(gbEnergy);
  eLowThreshold = LinkedRow(gbEnergy, energy, "eLowThreshold", "Threshold1");
  eHighThreshold = LinkedRow(gbEnergy, energy, "eHighThreshold", "Threshold2");
  cbLowNeighbourFilter =
      Named(new QCheckBox("Remove if a neighbour pixel is below Threshold1", gbEnergy), "cbLowNeighbourFilter");
  energy->addRow(cbLowNeighbourFilter);
  eMeanDevFactor = LinkedRow(gbEnergy, energy, "eMeanDevFactor", "Mean deviation factor");
  eStdDevFactor = LinkedRow(gbEnergy, energy, "eStdDevFactor", "Std deviation factor");
  eSquareDevFactor = LinkedRow(gbEnergy, energy, "eSquareDevFactor", "Square deviation factor");
  eWeightedDevLimit = LinkedRow(gbEnergy, energy, "eWeightedDevLimit", "Weighted deviation limit");
  fLeft->addWidget(gbEnergy);

  auto* gbLimits = Group(tsFilters, "gbLimits", "Output limits");
  auto* limits = new QFormLayout(gbLimits);
  cbActiveMinLimit = Named(new QCheckBox("Limit output pixels (min)", gbLimits), "cbActiveMinLimit");
  cbActiveMaxLimit = Named(new QCheckBox("Limit output pixels (max)", gbLimits), "cbActiveMaxLimit");
  limits->addRow(cbActiveMinLimit);
  // No caption, because the check box in the row above names the limit and switches this edit on
  // and off.
  eMinLimit = LinkedRow(gbLimits, limits, "eMinLimit", "");
  limits->addRow(cbActiveMaxLimit);
  eMaxLimit = LinkedRow(gbLimits, limits, "eMaxLimit", "");
  fLeft->addWidget(gbLimits);
  fLeft->addStretch();

  auto* gbFIR = FilterGroups[1] = Group(tsFilters, "gbFIRFilter", "3x3 FIR filter");
  auto* fir = new QFormLayout(gbFIR);
  fir->addRow(new QLabel("Coefficients (3x3)", gbFIR));
  mFIRCoeffs = Named(new QPlainTextEdit(gbFIR), "mFIRCoeffs");
  // Tall enough for four text lines, one more than the three rows of the kernel.
  mFIRCoeffs->setFixedHeight(mFIRCoeffs->fontMetrics().lineSpacing() * 4 + 12);
  fir->addRow(mFIRCoeffs);
  eFIROffset = LinkedRow(gbFIR, fir, "eFIROffset", "Offset");
  fRight->addWidget(gbFIR);
  auto* gbNormalize = FilterGroups[2] = Group(tsFilters, "gbNormalizeFilter", "Normalizing filter");
  auto* norm = new QFormLayout(gbNormalize);
  eNormalizeAperture = LinkedRow(gbNormalize, norm, "eNormalizeAperture", "Filter size (odd)");
  eNormalizePercentile = LinkedRow(gbNormalize, norm, "eNormalizePercentile", "Percentile");
  eNormalizeFactor = LinkedRow(gbNormalize, norm, "eNormalizeFactor", "Multiplication factor");
  fRight->addWidget(gbNormalize);
  auto* gbMedian = FilterGroups[3] = Group(tsFilters, "gbMedianFilter", "Median filter");
  auto* med = new QFormLayout(gbMedian);
  eMedianAperture = LinkedRow(gbMedian, med, "eMedianAperture", "Filter size (odd)");
  eMedianPercentile = LinkedRow(gbMedian, med, "eMedianPercentile", "Percentile");
  fRight->addWidget(gbMedian);
  fRight->addStretch();

  // ---- Visualization ----
  tsVisualization = AddPage("tsVisualization", "Visualization");
  OverlayColorSelector = Named(new TOverlayColorSelector(tsVisualization), "OverlayColorSelector");
  (new QVBoxLayout(tsVisualization))->addWidget(OverlayColorSelector);

  StrArrEdit->OnApply = [this](TStrArrEdit4*) { Changed(); };
  // idClicked comes only from a user's click, not from setChecked, so code that sets the buttons
  // has to call UpdateEnabled itself.
  connect(FilterType, &QButtonGroup::idClicked, this, [this] { UpdateEnabled(); });
  connect(OutputType, &QButtonGroup::idClicked, this, [this] { UpdateEnabled(); });
  for (QCheckBox* c : {cbActiveMinLimit, cbActiveMaxLimit, cbWholeImage})
    connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
}

// Sets every enabled state afresh from the checked buttons and boxes, so it can be called at any
// time and in any order with the changes that led to it.
void TAreaFilterConfig::UpdateEnabled() {
  const int filter = FilterType->checkedId();
  // findChildren goes down all levels and so reaches the edits and browse buttons inside the row
  // widgets; the group boxes themselves keep their state. With no filter button checked the id is
  // -1, which matches no group, and the contents of all four are disabled.
  for (int i = 0; i < 4; ++i)
    for (QWidget* w : FilterGroups[i]->findChildren<QWidget*>()) w->setEnabled(i == filter);
  for (auto [box, edit] : {std::pair{cbActiveMinLimit, eMinLimit}, std::pair{cbActiveMaxLimit, eMaxLimit}}) {
    edit->setEnabled(box->isChecked());
    if (QPushButton* b = BrowseOf(this, edit)) b->setEnabled(box->isChecked());
  }
  cbDestination->setEnabled(rbOutput->isChecked());
}

TAreaFilterConfig::~TAreaFilterConfig() {
  // The cast gives null for a missing tool or one of another class. Taking the callbacks back
  // stops the tool from calling into a frame that is gone.
  if (auto* t = dynamic_cast<TAreaFilter*>(Tool())) {
    t->FramePasteRoi = nullptr;
    t->FrameReload = nullptr;
  }
}

// Fills the controls from the tool, overwriting what was typed and not yet applied. The tool must
// be a TAreaFilter, as the cast below is not checked.
void TAreaFilterConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TAreaFilter&>(tool);
  // Becomes null when the frame is destroyed, so a callback still held by a tool then finds no
  // frame and does nothing.
  QPointer<TAreaFilterConfig> self(this);
  // ROI commands reach the polygon editor while "Setup" shows; the list commands reload.
  t.FramePasteRoi = [self]() -> std::optional<bool> {
    if (!self || self->PageControl()->currentWidget() != self->tsSetup) return std::nullopt;
    return self->StrArrEdit->PasteToActive();
  };
  t.FrameReload = [self] {
    if (self && self->Tool()) self->ToolToControls(*self->Tool());
  };
  DynBoolToCheckBox(cbWholeImage, *t.WholeImage);
  StrArrEdit->SetTool(&t);
  StrArrEdit->SetAllowBrowse(true);
  StrArrEdit->SetDecimals(1);
  StrArrEdit->SetPolygons(&t.Polygons);
  StrArrEdit->SetCustomTraceEnabled(false);
  StrArrEdit->SetCustomMatchEnabled(false);
  StrArrEdit->SetDefaultTraceEnabled(false);
  StrArrEdit->SetDefaultMatchEnabled(false);
  StrArrEdit->UpdateLayout();
  DynStringToEdit(eROIMorph, bBrowseROIMorph, *t.ROIMorph);
  // Any value but 0 counts as output to an image. The mapped value is kept for ControlsToTool,
  // which compares it with the checked button.
  shownOutput_ = t.OutputType->Value() == 0 ? 0 : 1;
  (shownOutput_ == 0 ? rbInplace : rbOutput)->setChecked(true);
  TTextList names;
  ListImageNames(tool, names);
  cbDestination->clear();
  // The first item added to an empty combo box becomes the current one and changes the edit text,
  // so the destination's own text is set after this loop.
  for (const std::string& n : names) cbDestination->addItem(ToQ(n));
  // A linked destination shows the caption of its result, and ControlsToTool finds the link again
  // from that text; an unlinked one shows the plain image name.
  cbDestination->setEditText(t.Destination->LinkedItem() ? ToQ(t.Destination->LinkedItem()->GetFullCaption())
                                                         : ToQ(t.Destination->Constant));
  DynBoolToCheckBox(cbCommit, *t.Commit);
  FillReferenceCombo(tool, 1, cbReference);
  // Kept unmapped, unlike the output choice, so a linked value outside 0 to 3 equals no button id.
  shownFilter_ = t.FilterType->Value();
  if (QAbstractButton* b = FilterType->button(shownFilter_))
    b->setChecked(true);
  else
    for (QAbstractButton* rb : FilterType->buttons()) rb->setChecked(false);  // a linked value beyond 0 … 3
  // From here on the calls mirror those in ValidateControls and ControlsToTool. A new number edit
  // needs a line in all three methods, or it is shown but not checked or not stored.
  DynIntToEdit(eLowThreshold, BrowseOf(this, eLowThreshold), *t.LowThreshold);
  DynIntToEdit(eHighThreshold, BrowseOf(this, eHighThreshold), *t.HighThreshold);
  DynBoolToCheckBox(cbLowNeighbourFilter, *t.LowNeighbourFilter);
  DynFloatToEdit(eMeanDevFactor, BrowseOf(this, eMeanDevFactor), *t.MeanDevFactor, 3);
  DynFloatToEdit(eStdDevFactor, BrowseOf(this, eStdDevFactor), *t.StdDevFactor, 3);
  DynFloatToEdit(eSquareDevFactor, BrowseOf(this, eSquareDevFactor), *t.SquareDevFactor, 3);
  DynFloatToEdit(eWeightedDevLimit, BrowseOf(this, eWeightedDevLimit), *t.WeightedDevLimit, 3);
  mFIRCoeffs->setPlainText(ToQ(t.FirCoeffs()));
  DynFloatToEdit(eFIROffset, BrowseOf(this, eFIROffset), *t.FIROffset, 3);
  DynIntToEdit(eNormalizeAperture, BrowseOf(this, eNormalizeAperture), *t.NormalizeAperture);
  DynIntToEdit(eNormalizePercentile, BrowseOf(this, eNormalizePercentile), *t.NormalizePercentile);
  DynFloatToEdit(eNormalizeFactor, BrowseOf(this, eNormalizeFactor), *t.NormalizeFactor, 3);
  DynIntToEdit(eMedianAperture, BrowseOf(this, eMedianAperture), *t.MedianAperture);
  DynIntToEdit(eMedianPercentile, BrowseOf(this, eMedianPercentile), *t.MedianPercentile);
  DynBoolToCheckBox(cbActiveMinLimit, *t.ActiveMinLimit);
  DynBoolToCheckBox(cbActiveMaxLimit, *t.ActiveMaxLimit);
  DynIntToEdit(eMinLimit, BrowseOf(this, eMinLimit), *t.MinLimit);
  DynIntToEdit(eMaxLimit, BrowseOf(this, eMaxLimit), *t.MaxLimit);
  // The selector works on the tool's own overlay items, so ControlsToTool has only the visibility
  // flag to copy back.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Must come last: it reads the buttons and boxes set above, and setting the radio buttons from
  // code does not trigger it.
  UpdateEnabled();
}

void TAreaFilterConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TAreaFilter*>(Tool());
  if (!t) return;
  // The first entry spells out the pair type, so the others convert to it and integer parameters
  // pass as plain TDynVar pointers. Edits of whole numbers belong in this list, those of fractions
  // in the next one.
  for (auto [e, v] : {std::pair<QLineEdit*, TDynVar*>{eLowThreshold, t->LowThreshold},
                      {eHighThreshold, t->HighThreshold},
                      {eNormalizeAperture, t->NormalizeAperture},
                      {eNormalizePercentile, t->NormalizePercentile},
                      {eMedianAperture, t->MedianAperture},
                      {eMedianPercentile, t->MedianPercentile},
                      {eMinLimit, t->MinLimit},
                      {eMaxLimit, t->MaxLimit}})
    CheckDynIntEdit(e, *v);
  for (auto [e, v] : {std::pair<QLineEdit*, TDynVar*>{eMeanDevFactor, t->MeanDevFactor},
                      {eStdDevFactor, t->StdDevFactor},
                      {eSquareDevFactor, t->SquareDevFactor},
                      {eWeightedDevLimit, t->WeightedDevLimit},
                      {eFIROffset, t->FIROffset},
                      {eNormalizeFactor, t->NormalizeFactor}})
    CheckDynFloatEdit(e, *v);
}

// Writes the controls back to the tool. Without a tool nothing after the base class call is done.
void TAreaFilterConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TAreaFilter*>(Tool());
  if (!t) return;
  CheckBoxToDynBool(cbWholeImage, *t->WholeImage);
  t->Polygons.Assign(StrArrEdit->Polygons());
  EditToDynString(eROIMorph, bBrowseROIMorph, *t->ROIMorph);
  // A button the user moved away from a linked value takes the constant.
  const auto takeChoice = [](QButtonGroup* group, TDynInt& v, int shown) {
    // The id is -1 when no button is checked; constant and link then both stay. Otherwise the
    // constant follows the button in any case, but the link goes only if the choice changed. With
    // a linked filter value of 2, leaving the button alone stores 2 and keeps the link; clicking
    // button 0 stores 0 and drops it.
    const int id = group->checkedId();
    if (id < 0) return;
    v.Constant = id;
    if (id != shown) v.SetLinkedItem(nullptr);
  };
  takeChoice(OutputType, *t->OutputType, shownOutput_);
  takeChoice(FilterType, *t->FilterType, shownFilter_);
  const std::string dest = ToStd(cbDestination->currentText());
  // The text is first taken as a result caption and only then as an image name, so a name equal to
  // a caption becomes a link. Without a checker it is stored as a name.
  TVectorItem* link = Checker() ? Checker()->FindResultItemByCaption(dest) : nullptr;
  // A null link removes an earlier one, which has to happen for the constant set below to count.
  // When a link is found, the old constant is left as it was.
  t->Destination->SetLinkedItem(link);
  if (!link) t->Destination->Constant = dest;
  CheckBoxToDynBool(cbCommit, *t->Commit);
  ApplyReferenceCombo(*t, cbReference);
  EditToDynInt(eLowThreshold, BrowseOf(this, eLowThreshold), *t->LowThreshold);
  EditToDynInt(eHighThreshold, BrowseOf(this, eHighThreshold), *t->HighThreshold);
  CheckBoxToDynBool(cbLowNeighbourFilter, *t->LowNeighbourFilter);
  EditToDynFloat(eMeanDevFactor, BrowseOf(this, eMeanDevFactor), *t->MeanDevFactor);
  EditToDynFloat(eStdDevFactor, BrowseOf(this, eStdDevFactor), *t->StdDevFactor);
  EditToDynFloat(eSquareDevFactor, BrowseOf(this, eSquareDevFactor), *t->SquareDevFactor);
  EditToDynFloat(eWeightedDevLimit, BrowseOf(this, eWeightedDevLimit), *t->WeightedDevLimit);
  // the memo's whole text, empty lines included; the kernel follows
  t->SetFirCoeffs(ToStd(mFIRCoeffs->toPlainText()));
  EditToDynFloat(eFIROffset, BrowseOf(this, eFIROffset), *t->FIROffset);
  EditToDynInt(eNormalizeAperture, BrowseOf(this, eNormalizeAperture), *t->NormalizeAperture);
  EditToDynInt(eNormalizePercentile, BrowseOf(this, eNormalizePercentile), *t->NormalizePercentile);
  EditToDynFloat(eNormalizeFactor, BrowseOf(this, eNormalizeFactor), *t->NormalizeFactor);
  EditToDynInt(eMedianAperture, BrowseOf(this, eMedianAperture), *t->MedianAperture);
  EditToDynInt(eMedianPercentile, BrowseOf(this, eMedianPercentile), *t->MedianPercentile);
  CheckBoxToDynBool(cbActiveMinLimit, *t->ActiveMinLimit);
  CheckBoxToDynBool(cbActiveMaxLimit, *t->ActiveMaxLimit);
  EditToDynInt(eMinLimit, BrowseOf(this, eMinLimit), *t->MinLimit);
  EditToDynInt(eMaxLimit, BrowseOf(this, eMaxLimit), *t->MaxLimit);
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // The tool's values now count as shown, so applying again without closing the frame compares
  // with the new state. Value() is read instead of the button id because a link that was kept
  // still decides the value.
  shownFilter_ = t->FilterType->Value();
  shownOutput_ = t->OutputType->Value() == 0 ? 0 : 1;
}

}  // namespace zyl
