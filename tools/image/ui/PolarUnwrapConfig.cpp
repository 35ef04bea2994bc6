/*
 * Builds the settings page for a tool that unwraps a ring sector into a rectangular image, and
 * moves values between the widgets and that tool. The output resolution is given either by two
 * pitches or by a height and width, and a pair of radio buttons decides which edits are enabled.
 * Loading sets those buttons and then refreshes the enabled states by hand; applying turns them
 * back into the tool's SizeType. Copy and paste of the ROI work on the centre point alone.
 */
#include "tools/image/ui/PolarUnwrapConfig.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/image/PolarUnwrap.h"

namespace zyl {

using namespace frameui;

TPolarUnwrapConfig::TPolarUnwrapConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* page = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  page->addLayout(left, 1);
  page->addLayout(right, 1);

  auto* gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* roi = new QFormLayout(gbROI);
  eCenterX = Edit(gbROI, "eCenterX");
  eCenterY = Edit(gbROI, "eCenterY");
  eRadiusInner = Edit(gbROI, "eRadiusInner");
  eRadiusOuter = Edit(gbROI, "eRadiusOuter");
  eAngleStart = Edit(gbROI, "eAngleStart");
  eAngleEnd = Edit(gbROI, "eAngleEnd");
  bBrowseCenterX = Browse(gbROI, "bBrowseCenterX");
  bBrowseCenterY = Browse(gbROI, "bBrowseCenterY");
  bBrowseRadiusInner = Browse(gbROI, "bBrowseRadiusInner");
  bBrowseRadiusOuter = Browse(gbROI, "bBrowseRadiusOuter");
  bBrowseAngleStart = Browse(gbROI, "bBrowseAngleStart");
  bBrowseAngleEnd = Browse(gbROI, "bBrowseAngleEnd");
  roi->addRow("Center-X", Row(gbROI, eCenterX, bBrowseCenterX));
  roi->addRow("Center-Y", Row(gbROI, eCenterY, bBrowseCenterY));
  roi->addRow("Inner radius", Row(gbROI, eRadiusInner, bBrowseRadiusInner));
  roi->addRow("Outer radius", Row(gbROI, eRadiusOuter, bBrowseRadiusOuter));
  roi->addRow("Angle start", Row(gbROI, eAngleStart, bBrowseAngleStart));
  roi->addRow("Angle end", Row(gbROI, eAngleEnd, bBrowseAngleEnd));
  bCopyROI = new QPushButton("Copy ROI to Clipboard", gbROI);
  bCopyROI->setObjectName("bCopyROI");
  bPasteROI = new QPushButton("Paste ROI from Clipboard", gbROI);
  bPasteROI->setObjectName("bPasteROI");
  roi->addRow(bCopyROI);
  roi->addRow(bPasteROI);
  left->addWidget(gbROI);
  left->addStretch();

  auto* gbOutput = new QGroupBox("Output image", tsSetup);
  gbOutput->setObjectName("gbOutput");
  auto* output = new QFormLayout(gbOutput);
  eDestImage = Edit(gbOutput, "eDestImage");
  eDestImage->setToolTip("insert image name");
  output->addRow("Output to image", eDestImage);
  right->addWidget(gbOutput);
  auto* gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  right->addWidget(gbReference);
  auto* gbResampling = new QGroupBox("Resampling", tsSetup);
  gbResampling->setObjectName("gbResampling");
  auto* resampling = new QFormLayout(gbResampling);
  // Both radio buttons have the same parent, which makes them mutually exclusive in Qt: checking
  // one unchecks the other.
  rbUsePitch = new QRadioButton("Specify pitch", gbResampling);
  rbUsePitch->setObjectName("rbUsePitch");
  rbUseSize = new QRadioButton("Specify size", gbResampling);
  rbUseSize->setObjectName("rbUseSize");
  eRadialPitch = Edit(gbResampling, "eRadialPitch");
  eTangentialPitch = Edit(gbResampling, "eTangentialPitch");
  eHeight = Edit(gbResampling, "eHeight");
  eWidth = Edit(gbResampling, "eWidth");
  bBrowseRadialPitch = Browse(gbResampling, "bBrowseRadialPitch");
  bBrowseTangentialPitch = Browse(gbResampling, "bBrowseTangentialPitch");
  bBrowseHeight = Browse(gbResampling, "bBrowseHeight");
  bBrowseWidth = Browse(gbResampling, "bBrowseWidth");
  resampling->addRow(rbUsePitch);
  auto* l1 = new QLabel("Radial pitch", gbResampling);
  auto* l2 = new QLabel("Tangential pitch", gbResampling);
  // The row widgets are kept so that ResamplingClick can enable or disable an edit together with
  // its browse button.
  resampling->addRow(l1, pitchRows_[0] = Row(gbResampling, eRadialPitch, bBrowseRadialPitch));
  resampling->addRow(l2, pitchRows_[1] = Row(gbResampling, eTangentialPitch, bBrowseTangentialPitch));
  resampling->addRow(rbUseSize);
  auto* l3 = new QLabel("Height", gbResampling);
  auto* l4 = new QLabel("Width", gbResampling);
  resampling->addRow(l3, sizeRows_[0] = Row(gbResampling, eHeight, bBrowseHeight));
  resampling->addRow(l4, sizeRows_[1] = Row(gbResampling, eWidth, bBrowseWidth));
  // The labels are made by hand, so their buddies are set here to the edits themselves. A text
  // caption passed to addRow would have taken the whole row widget as its buddy.
  l1->setBuddy(eRadialPitch);
  l2->setBuddy(eTangentialPitch);
  l3->setBuddy(eHeight);
  l4->setBuddy(eWidth);
  right->addWidget(gbResampling);
  right->addStretch();

  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  // clicked does not fire when a button is checked from code, so ToolToControls calls
  // ResamplingClick after setting the pair.
  for (QRadioButton* r : {rbUsePitch, rbUseSize}) connect(r, &QRadioButton::clicked, this, [this] { ResamplingClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
}

// Reads both buttons separately, so with neither checked, as before the first load, both groups
// are disabled. The values in the disabled edits are kept, and ControlsToTool still stores them.
void TPolarUnwrapConfig::ResamplingClick() {
  const bool pitch = rbUsePitch->isChecked(), size = rbUseSize->isChecked();
  for (QWidget* w : pitchRows_) w->setEnabled(pitch);
  for (QWidget* w : sizeRows_) w->setEnabled(size);
  // The labels lie outside the row widgets and must be greyed separately. The path goes from the
  // edit to its row, then to the group box and its form layout, which finds the label by the row.
  // This relies on the edit being a direct child of the row, and the row of the group box;
  // wrapping either in another widget would break the lookup.
  for (QLineEdit* e : {eRadialPitch, eTangentialPitch})
    if (auto* form = qobject_cast<QFormLayout*>(e->parentWidget()->parentWidget()->layout()))
      if (QWidget* label = form->labelForField(e->parentWidget())) label->setEnabled(pitch);
  for (QLineEdit* e : {eHeight, eWidth})
    if (auto* form = qobject_cast<QFormLayout*>(e->parentWidget()->parentWidget()->layout()))
      if (QWidget* label = form->labelForField(e->parentWidget())) label->setEnabled(size);
}

// Radii and angles are not part of the pasted point and keep their present texts.
void TPolarUnwrapConfig::bPasteROIClick() { PastePointROI(eCenterX, eCenterY, true); }

void TPolarUnwrapConfig::bCopyROIClick() { CopyPointROI(eCenterX, eCenterY); }

// The two-part values are split in a fixed order: inner then outer radius, start then end angle,
// radial then tangential pitch, height then width. ControlsToTool uses the same order, so swapping
// a pair in one method alone would exchange the two values on each load and apply.
void TPolarUnwrapConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TPolarUnwrap&>(tool);
  DynXYfToEdits(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t.Center, 3);
  DynXYfToEdits(eRadiusInner, bBrowseRadiusInner, eRadiusOuter, bBrowseRadiusOuter, *t.Radii, 3);
  DynXYfToEdits(eAngleStart, bBrowseAngleStart, eAngleEnd, bBrowseAngleEnd, *t.Angles, 3);
  DynXYfToEdits(eRadialPitch, bBrowseRadialPitch, eTangentialPitch, bBrowseTangentialPitch, *t.Pitches, 3);
  DynXYiToEdits(eHeight, bBrowseHeight, eWidth, bBrowseWidth, *t.Sizes);
  eDestImage->setText(QString::fromStdString(t.Destination->Value()));
  FillToolReferenceCombo(tool, cbReference);
  // 0 selects the pitch and every other value the size. Setting both buttons leaves exactly one
  // checked, whichever was checked before: Qt ignores unchecking the current button of an
  // exclusive group, but checking the other one releases it.
  rbUsePitch->setChecked(t.SizeType->Value() == 0);
  rbUseSize->setChecked(t.SizeType->Value() != 0);
  // Must follow the two setChecked calls, whose result it reads.
  ResamplingClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  SetRoiSheet(tsSetup);
  // The tool keeps this handler and may outlive the frame; the QPointer is null once the frame is
  // gone, and the call then has no effect.
  QPointer<TPolarUnwrapConfig> self(this);
  t.PasteRoiHandler = [self] {
    if (self) self->bPasteROIClick();
  };
}

// Checks the texts against the X and Y parts of the tool's values, in the pairing used for
// loading, and stores nothing in them itself.
void TPolarUnwrapConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TPolarUnwrap*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCenterX, *t->Center->X);
  CheckDynFloatEdit(eCenterY, *t->Center->Y);
  CheckDynFloatEdit(eRadiusInner, *t->Radii->X);
  CheckDynFloatEdit(eRadiusOuter, *t->Radii->Y);
  CheckDynFloatEdit(eAngleStart, *t->Angles->X);
  CheckDynFloatEdit(eAngleEnd, *t->Angles->Y);
  CheckDynFloatEdit(eRadialPitch, *t->Pitches->X);
  CheckDynFloatEdit(eTangentialPitch, *t->Pitches->Y);
}

// Writes both the pitches and the sizes, whichever pair is in use, so switching the resampling
// mode later finds the other pair as last entered.
void TPolarUnwrapConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TPolarUnwrap*>(Tool());
  if (!t) return;
  EditsToDynXYf(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t->Center);
  EditsToDynXYf(eRadiusInner, bBrowseRadiusInner, eRadiusOuter, bBrowseRadiusOuter, *t->Radii);
  EditsToDynXYf(eAngleStart, bBrowseAngleStart, eAngleEnd, bBrowseAngleEnd, *t->Angles);
  EditsToDynXYf(eRadialPitch, bBrowseRadialPitch, eTangentialPitch, bBrowseTangentialPitch, *t->Pitches);
  EditsToDynXYi(eHeight, bBrowseHeight, eWidth, bBrowseWidth, *t->Sizes);
  // Blanks around the name are dropped, so " A " is stored as "A".
  t->Destination->Constant = eDestImage->text().trimmed().toStdString();
  ApplyReferenceCombo(*t, cbReference);
  // Pitch gives 0, size gives 1, and -1 is left for the case that neither button is checked. As
  // loading treats every nonzero value as size, a loaded 2 would be written back as 1.
  t->SizeType->Constant = rbUsePitch->isChecked() ? 0 : rbUseSize->isChecked() ? 1 : -1;
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
