/*
 * Builds the reference, ROI and visualisation controls shared by the code readers' frames and
 * keeps them in step with a TCodeRegionTool. Two check boxes steer the ROI handling: one switches
 * between the whole image and a region, the other decides whether copy and paste include the
 * angle. Their click handlers also run when a tool is loaded, so the enabled state, the ROI sheet
 * and RegionKind follow from the boxes in one place. A derived frame must call
 * AddVisualisationPage before any transfer, since both transfer methods use the overlay selector
 * without a null check.
 */
#include "tools/code/ui/CodeRegionConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/code/CodeRegionTool.h"

namespace zyl {

using namespace frameui;

TCodeRegionConfig::TCodeRegionConfig(QWidget* parent, const char* percentName) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QVBoxLayout(tsSetup);
  auto* gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  auto* refLay = new QVBoxLayout(gbReference);
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  refLay->addWidget(cbReference);
  setup->addWidget(gbReference);

  auto* gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* roiLay = new QVBoxLayout(gbROI);
  cbWholeImage = new QCheckBox("Whole image", gbROI);
  cbWholeImage->setObjectName("cbWholeImage");
  roiLay->addWidget(cbWholeImage);
  // Holds the edits and the copy and paste buttons, so one setEnabled call covers them all. The
  // two check boxes stay outside it and remain usable.
  plROI = new QWidget(gbROI);
  plROI->setObjectName("plROI");
  auto* form = new QFormLayout(plROI);
  ePercent = Edit(plROI, percentName);
  form->addRow("Size (%)", ePercent);
  eX = Edit(plROI, "eX");
  eY = Edit(plROI, "eY");
  edX = Edit(plROI, "edX");
  edY = Edit(plROI, "edY");
  eAngle = Edit(plROI, "eAngle");
  form->addRow("Center-X", eX);
  form->addRow("Center-Y", eY);
  form->addRow("DX", edX);
  form->addRow("DY", edY);
  form->addRow("Angle", eAngle);
  auto* buttons = new QHBoxLayout;
  bPasteROI = new QToolButton(plROI);
  bPasteROI->setObjectName("bPasteROI");
  bPasteROI->setText("Paste");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  bCopyROI = new QToolButton(plROI);
  bCopyROI->setObjectName("bCopyROI");
  bCopyROI->setText("Copy");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  buttons->addWidget(bPasteROI);
  buttons->addWidget(bCopyROI);
  buttons->addStretch();
  form->addRow(buttons);
  roiLay->addWidget(plROI);
  cbPasteAngle = new QCheckBox("Include angle in ROI paste", gbROI);
  cbPasteAngle->setObjectName("cbPasteAngle");
  roiLay->addWidget(cbPasteAngle);
  setup->addWidget(gbROI);

  gbVisible = new QGroupBox("Visible result", tsSetup);
  gbVisible->setObjectName("gbVisible");
  // Installs an empty layout on the group, ready for widgets to be added.
  new QVBoxLayout(gbVisible);
  setup->addWidget(gbVisible);
  setup->addStretch();

  // The clicked signal comes from user action and not from setChecked, which is why ToolToControls
  // calls the handlers itself.
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { cbWholeImageClick(); });
  connect(cbPasteAngle, &QCheckBox::clicked, this, [this] { cbPasteAngleClick(); });
  connect(bPasteROI, &QToolButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QToolButton::clicked, this, [this] { bCopyROIClick(); });
  // Starting state only; loading a tool sets both values again through the click handlers.
  SetRoiSheet(tsSetup);
  RegionKind = 1;
}

void TCodeRegionConfig::AddVisualisationPage() {
  tsVisualisation = AddPage("tsVisualisation", "Visualisation");
  auto* vis = new QVBoxLayout(tsVisualisation);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualisation);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);
}

void TCodeRegionConfig::cbWholeImageClick() {
  plROI->setEnabled(!cbWholeImage->isChecked());
  // With the whole image selected there is no region to edit, so no page is named as the ROI
  // sheet.
  SetRoiSheet(cbWholeImage->isChecked() ? nullptr : tsSetup);
  ShowPasteRoiPreview();
}

void TCodeRegionConfig::cbPasteAngleClick() {
  // 1 stands for a box with an angle, 0 for one without; the preview is refreshed after the
  // change.
  RegionKind = cbPasteAngle->isChecked() ? 1 : 0;
  ShowPasteRoiPreview();
}

void TCodeRegionConfig::bPasteROIClick() {
  if (cbPasteAngle->isChecked()) {
    PasteRotatedBoxROI(eX, eY, edX, edY, eAngle, 0, true);
  } else if (PasteBoxROI(eX, eY, edX, edY, true)) {
    // A plain box carries no angle, so the edit is reset to 0, but only if the paste succeeded.
    // Otherwise the old angle stays.
    SetEditSingle(eAngle, 0);
  }
}

void TCodeRegionConfig::bCopyROIClick() {
  // Follows the same check box as the paste, so both use the same kind of box while it is
  // unchanged.
  if (cbPasteAngle->isChecked())
    CopyRotatedBoxROI(eX, eY, edX, edY, eAngle, 0);
  else
    CopyBoxROI(eX, eY, edX, edY);
}

void TCodeRegionConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TCodeRegionTool&>(tool);
  FillToolReferenceCombo(tool, cbReference);
  ShowResultReference();
  cbWholeImage->setChecked(t.WholePicture);
  ePercent->setText(FloatText(t.Percent, 3));
  eX->setText(FloatText(t.Center.x, 3));
  eY->setText(FloatText(t.Center.y, 3));
  edX->setText(FloatText(t.Size.x, 3));
  edY->setText(FloatText(t.Size.y, 3));
  eAngle->setText(FloatText(t.Angle, 3));
  cbPasteAngle->setChecked(t.PasteAngle);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Must follow the setChecked calls above, because the handlers read the boxes to set the enabled
  // state, the ROI sheet and RegionKind.
  cbWholeImageClick();
  cbPasteAngleClick();
  // The handler is stored in the tool and may outlive this frame. QPointer turns null when the
  // frame is destroyed, so a later call does nothing.
  QPointer<TCodeRegionConfig> self(this);
  t.PasteRoiHandler = [self] {
    if (self) self->bPasteROIClick();
  };
}

void TCodeRegionConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  // Parses the same six edits that ControlsToTool converts, and discards the results.
  for (QLineEdit* e : {ePercent, eX, eY, edX, edY, eAngle}) TextToFloat(e->text());
}

void TCodeRegionConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TCodeRegionTool*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  t->WholePicture = cbWholeImage->isChecked();
  t->Percent = static_cast<float>(TextToFloat(ePercent->text()));
  t->Center = {static_cast<float>(TextToFloat(eX->text())), static_cast<float>(TextToFloat(eY->text()))};
  t->Size = {static_cast<float>(TextToFloat(edX->text())), static_cast<float>(TextToFloat(edY->text()))};
  t->Angle = static_cast<float>(TextToFloat(eAngle->text()));
  t->PasteAngle = cbPasteAngle->isChecked();
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // Comes last, after the region's position, size, angle and sampling have been replaced.
  t->InvalidateGrid();
}

}  // namespace zyl
