/*
 * Builds the setup, constraints and visualization pages for a TImageExtrema and carries its
 * settings to the widgets and back. The constructor creates and connects the widgets,
 * ToolToControls loads them, ValidateControls checks the typed numbers and ControlsToTool stores
 * the result. EnableRules derives which fields can be edited from the whole-image box and the four
 * blob limit boxes; it runs on their clicks and once after loading. The two combo and radio
 * choices, sort order and outgoing reference, are translated to small integers by hand, so the
 * load and store sides must agree on them.
 */
#include "tools/image/ui/ImageExtremaConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/image/ImageExtrema.h"

namespace zyl {

using namespace frameui;

// Widget pointers are not initialized in the class, so each is assigned here before it is used in
// a layout or a connection. The connections of the ROI controls come last for that reason.
TImageExtremaConfig::TImageExtremaConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* page = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  page->addLayout(left, 1);
  page->addLayout(right, 1);
  auto* gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* roiLay = new QVBoxLayout(gbROI);
  cbWholeImage = Check(gbROI, "cbWholeImage", "Whole image");
  roiLay->addWidget(cbWholeImage);
  // Container for the fields and buttons that make no sense for a whole image. EnableRules
  // disables it as one unit, while cbWholeImage sits outside and stays usable.
  plROI = new QWidget(gbROI);
  plROI->setObjectName("plROI");
  auto* roi = new QFormLayout(plROI);
  roi->setContentsMargins(0, 0, 0, 0);
  eCenterX = Edit(plROI, "eCenterX");
  eCenterY = Edit(plROI, "eCenterY");
  edX = Edit(plROI, "edX");
  edY = Edit(plROI, "edY");
  bBrowseCenterX = Browse(plROI, "bBrowseCenterX");
  bBrowseCenterY = Browse(plROI, "bBrowseCenterY");
  bBrowsedX = Browse(plROI, "bBrowsedX");
  bBrowsedY = Browse(plROI, "bBrowsedY");
  roi->addRow("Center-X", Row(plROI, eCenterX, bBrowseCenterX));
  roi->addRow("Center-Y", Row(plROI, eCenterY, bBrowseCenterY));
  roi->addRow("dX", Row(plROI, edX, bBrowsedX));
  roi->addRow("dY", Row(plROI, edY, bBrowsedY));
  bPasteROI = new QPushButton("Paste ROI from Clipboard", plROI);
  bPasteROI->setObjectName("bPasteROI");
  bCopyROI = new QPushButton("Copy ROI to Clipboard", plROI);
  bCopyROI->setObjectName("bCopyROI");
  roi->addRow(bCopyROI);
  roi->addRow(bPasteROI);
  roiLay->addWidget(plROI);
  left->addWidget(gbROI);
  auto* gbSettings = new QGroupBox("Settings", tsSetup);
  gbSettings->setObjectName("gbSettings");
  auto* settings = new QFormLayout(gbSettings);
  eSmooBase = Edit(gbSettings, "eSmooBase");
  eSmooCount = Edit(gbSettings, "eSmooCount");
  eThreshold = Edit(gbSettings, "eThreshold");
  eSmoothing = Edit(gbSettings, "eSmoothing");
  bBrowseSmooBase = Browse(gbSettings, "bBrowseSmooBase");
  bBrowseSmooCount = Browse(gbSettings, "bBrowseSmooCount");
  bBrowseThreshold = Browse(gbSettings, "bBrowseThreshold");
  bBrowseSmoothing = Browse(gbSettings, "bBrowseSmoothing");
  settings->addRow("Smooth length", Row(gbSettings, eSmooBase, bBrowseSmooBase));
  settings->addRow("Smooth count", Row(gbSettings, eSmooCount, bBrowseSmooCount));
  settings->addRow("Relative threshold", Row(gbSettings, eThreshold, bBrowseThreshold));
  settings->addRow("Smoothing", Row(gbSettings, eSmoothing, bBrowseSmoothing));
  cbPixelCOG = Check(gbSettings, "cbPixelCOG", "Use pixel values for center of gravity");
  settings->addRow(cbPixelCOG);
  left->addWidget(gbSettings);
  left->addStretch();
  auto* gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  right->addWidget(gbReference);
  auto* gbResults = new QGroupBox("Results", tsSetup);
  gbResults->setObjectName("gbResults");
  auto* results = new QFormLayout(gbResults);
  cbSortBy = new QComboBox(gbResults);
  cbSortBy->setObjectName("cbSortBy");
  // The position in this list is the stored value: index 0 is Intensity and index 1 is Area.
  // Reordering the entries would change the meaning of saved settings.
  cbSortBy->addItems({"Intensity", "Area"});
  cbInvSort = Check(gbResults, "cbInvSort", "Inv");
  auto* sort = new QHBoxLayout;
  sort->addWidget(cbSortBy, 1);
  sort->addWidget(cbInvSort);
  results->addRow("Sort by", sort);
  eMaxMaxima = Edit(gbResults, "eMaxMaxima");
  eMaxMinima = Edit(gbResults, "eMaxMinima");
  bBrowseMaxMaxima = Browse(gbResults, "bBrowseMaxMaxima");
  bBrowseMaxMinima = Browse(gbResults, "bBrowseMaxMinima");
  results->addRow("Max number of maxima", Row(gbResults, eMaxMaxima, bBrowseMaxMaxima));
  results->addRow("Max number of minima", Row(gbResults, eMaxMinima, bBrowseMaxMinima));
  right->addWidget(gbResults);
  auto* gbOut = new QGroupBox("Outgoing reference", tsSetup);
  gbOut->setObjectName("gbOutgoingReference");
  auto* outRef = new QVBoxLayout(gbOut);
  // The two radio buttons share gbOut as parent, which makes Qt treat them as mutually exclusive
  // without a button group.
  RadioButton1 = new QRadioButton("First maximum", gbOut);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton2 = new QRadioButton("First minimum", gbOut);
  RadioButton2->setObjectName("RadioButton2");
  outRef->addWidget(RadioButton1);
  outRef->addWidget(RadioButton2);
  right->addWidget(gbOut);
  right->addStretch();

  tsConstraints = AddPage("tsConstraints", "Constraints");
  auto* cons = new QVBoxLayout(tsConstraints);
  auto* gbBlob = new QGroupBox("Blob filter", tsConstraints);
  gbBlob->setObjectName("gbBlobFilter");
  auto* blob = new QGridLayout(gbBlob);
  // One row per blob limit. The pointer fields are references to the class members, so the loop
  // below creates the widgets and assigns the members through the table. The rows are const, but
  // that does not make the referenced pointers const.
  const struct {
    QCheckBox*& box;
    const char* boxName;
    const char* caption;
    QLineEdit*& edit;
    const char* editName;
    QPushButton*& browse;
    const char* browseName;
  } limits[] = {
      {cbActiveMinArea, "cbActiveMinArea", "Min area", eMinArea, "eMinArea", bBrowseMinArea, "bBrowseMinArea"},
      {cbActiveMaxArea, "cbActiveMaxArea", "Max area", eMaxArea, "eMaxArea", bBrowseMaxArea, "bBrowseMaxArea"},
      {cbActiveMinCircularity, "cbActiveMinCircularity", "Min circularity", eMinCircularity, "eMinCircularity",
       bBrowseMinCircularity, "bBrowseMinCircularity"},
      {cbActiveMaxCircularity, "cbActiveMaxCircularity", "Max circularity", eMaxCircularity, "eMaxCircularity",
       bBrowseMaxCircularity, "bBrowseMaxCircularity"},
  };
  int r = 0;
  // Each pass creates box, edit and browse button, puts them on grid row r and connects the box.
  // For the second entry r is 1, so the "Max area" controls fill columns 0 to 2 of row 1.
  for (const auto& l : limits) {
    l.box = Check(gbBlob, l.boxName, l.caption);
    l.edit = Edit(gbBlob, l.editName);
    l.browse = Browse(gbBlob, l.browseName);
    blob->addWidget(l.box, r, 0);
    blob->addWidget(l.edit, r, 1);
    blob->addWidget(l.browse, r, 2);
    connect(l.box, &QCheckBox::clicked, this, [this] { EnableRules(); });
    ++r;
  }
  cons->addWidget(gbBlob);
  cons->addStretch();

  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  // Matches the state at this point: a new check box is unchecked, so the ROI is in use until
  // EnableRules decides otherwise.
  SetRoiSheet(tsSetup);
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { EnableRules(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
}

// Works from the check marks alone, so it can be called at any time after construction and gives
// the same result when repeated. Fields that are disabled keep their text, and ControlsToTool
// still stores them.
void TImageExtremaConfig::EnableRules() {
  plROI->setEnabled(!cbWholeImage->isChecked());
  // With the whole image selected there is no rectangle to edit, so the frame reports no ROI page.
  SetRoiSheet(cbWholeImage->isChecked() ? nullptr : tsSetup);
  // Rebuilt on each call with copies of the member pointers, which are all set by the time a click
  // or a load gets here.
  const std::pair<QCheckBox*, std::pair<QLineEdit*, QPushButton*>> limits[] = {
      {cbActiveMinArea, {eMinArea, bBrowseMinArea}},
      {cbActiveMaxArea, {eMaxArea, bBrowseMaxArea}},
      {cbActiveMinCircularity, {eMinCircularity, bBrowseMinCircularity}},
      {cbActiveMaxCircularity, {eMaxCircularity, bBrowseMaxCircularity}}};
  for (const auto& [box, controls] : limits) {
    controls.first->setEnabled(box->isChecked());
    controls.second->setEnabled(box->isChecked());
  }
}

// The edits are passed as center X, center Y, size X, size Y; copying uses the same order, so a
// copied rectangle comes back into the same fields.
void TImageExtremaConfig::bPasteROIClick() { PasteBoxROI(eCenterX, eCenterY, edX, edY, true); }

void TImageExtremaConfig::bCopyROIClick() { CopyBoxROI(eCenterX, eCenterY, edX, edY); }

// Expects a TImageExtrema, as the cast is not checked. Loading changes widgets from code, so the
// connected click handlers do not run and EnableRules is called at the end.
void TImageExtremaConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageExtrema&>(tool);
  FillToolReferenceCombo(tool, cbReference);
  // Counterpart of ApplyResultReference in ControlsToTool; the combo above is matched by
  // ApplyReferenceCombo in the same way.
  ShowResultReference();
  DynBoolToCheckBox(cbWholeImage, *t.WholeImage);
  DynXYfToEdits(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t.Center, 3);
  DynXYfToEdits(edX, bBrowsedX, edY, bBrowsedY, *t.Size, 3);
  DynIntToEdit(eSmooBase, bBrowseSmooBase, *t.SmooBase);
  DynIntToEdit(eSmooCount, bBrowseSmooCount, *t.SmooCount);
  DynIntToEdit(eThreshold, bBrowseThreshold, *t.Threshold);
  DynIntToEdit(eSmoothing, bBrowseSmoothing, *t.Smoothing);
  DynBoolToCheckBox(cbPixelCOG, *t.PixelCOG);
  // Any value other than 0 is shown as Area. A stored 3 would select index 1, and applying the
  // frame would then write 1.
  cbSortBy->setCurrentIndex(t.SortBy->Value() == 0 ? 0 : 1);
  DynBoolToCheckBox(cbInvSort, *t.InvSort);
  DynIntToEdit(eMaxMaxima, bBrowseMaxMaxima, *t.MaxMaxima);
  DynIntToEdit(eMaxMinima, bBrowseMaxMinima, *t.MaxMinima);
  RadioButton1->setChecked(t.OutRef->Value() == 0);
  RadioButton2->setChecked(t.OutRef->Value() == 1);
  DynBoolToCheckBox(cbActiveMinArea, *t.ActiveMinArea);
  DynBoolToCheckBox(cbActiveMaxArea, *t.ActiveMaxArea);
  DynBoolToCheckBox(cbActiveMinCircularity, *t.ActiveMinCircularity);
  DynBoolToCheckBox(cbActiveMaxCircularity, *t.ActiveMaxCircularity);
  DynFloatToEdit(eMinArea, bBrowseMinArea, *t.MinArea, 3);
  DynFloatToEdit(eMaxArea, bBrowseMaxArea, *t.MaxArea, 3);
  DynFloatToEdit(eMinCircularity, bBrowseMinCircularity, *t.MinCircularity, 3);
  DynFloatToEdit(eMaxCircularity, bBrowseMaxCircularity, *t.MaxCircularity, 3);
  // The selector receives the address of the tool's overlay items, while the visibility flag is
  // passed by itself and read back in ControlsToTool.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Must follow the loading of the boxes, since it reads their check marks to enable the ROI and
  // the limit fields.
  EnableRules();
}

// Checks each number field against the setting it will be stored in, including fields that are
// greyed out at the moment. A limit that is switched off therefore still goes through the check.
void TImageExtremaConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TImageExtrema*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCenterX, *t->Center->X);
  CheckDynFloatEdit(eCenterY, *t->Center->Y);
  CheckDynFloatEdit(edX, *t->Size->X);
  CheckDynFloatEdit(edY, *t->Size->Y);
  CheckDynIntEdit(eSmooBase, *t->SmooBase);
  CheckDynIntEdit(eSmooCount, *t->SmooCount);
  CheckDynIntEdit(eThreshold, *t->Threshold);
  CheckDynIntEdit(eSmoothing, *t->Smoothing);
  CheckDynIntEdit(eMaxMaxima, *t->MaxMaxima);
  CheckDynIntEdit(eMaxMinima, *t->MaxMinima);
  CheckDynFloatEdit(eMinArea, *t->MinArea);
  CheckDynFloatEdit(eMaxArea, *t->MaxArea);
  CheckDynFloatEdit(eMinCircularity, *t->MinCircularity);
  CheckDynFloatEdit(eMaxCircularity, *t->MaxCircularity);
}

// Stores the widgets in the order they were loaded. Tool() can be null, and then the method ends
// after the base class part.
void TImageExtremaConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TImageExtrema*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  CheckBoxToDynBool(cbWholeImage, *t->WholeImage);
  EditsToDynXYf(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t->Center);
  EditsToDynXYf(edX, bBrowsedX, edY, bBrowsedY, *t->Size);
  EditToDynInt(eSmooBase, bBrowseSmooBase, *t->SmooBase);
  EditToDynInt(eSmooCount, bBrowseSmooCount, *t->SmooCount);
  EditToDynInt(eThreshold, bBrowseThreshold, *t->Threshold);
  EditToDynInt(eSmoothing, bBrowseSmoothing, *t->Smoothing);
  CheckBoxToDynBool(cbPixelCOG, *t->PixelCOG);
  // The combo index is the setting itself: 0 for Intensity, 1 for Area.
  t->SortBy->Constant = cbSortBy->currentIndex();
  CheckBoxToDynBool(cbInvSort, *t->InvSort);
  EditToDynInt(eMaxMaxima, bBrowseMaxMaxima, *t->MaxMaxima);
  EditToDynInt(eMaxMinima, bBrowseMaxMinima, *t->MaxMinima);
  // Stores 0 for the first maximum and 1 for the first minimum; -1 records that neither button is
  // checked.
  t->OutRef->Constant = RadioButton1->isChecked() ? 0 : RadioButton2->isChecked() ? 1 : -1;
  CheckBoxToDynBool(cbActiveMinArea, *t->ActiveMinArea);
  CheckBoxToDynBool(cbActiveMaxArea, *t->ActiveMaxArea);
  CheckBoxToDynBool(cbActiveMinCircularity, *t->ActiveMinCircularity);
  CheckBoxToDynBool(cbActiveMaxCircularity, *t->ActiveMaxCircularity);
  EditToDynFloat(eMinArea, bBrowseMinArea, *t->MinArea);
  EditToDynFloat(eMaxArea, bBrowseMaxArea, *t->MaxArea);
  EditToDynFloat(eMinCircularity, bBrowseMinCircularity, *t->MinCircularity);
  EditToDynFloat(eMaxCircularity, bBrowseMaxCircularity, *t->MaxCircularity);
  // The base class, the reference helpers and the settings above do not touch the visibility in
  // this method, so it is taken from the selector here.
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
