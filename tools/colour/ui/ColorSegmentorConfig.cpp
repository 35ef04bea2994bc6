/*
 * Builds the settings page of the colour segmentor and moves values between its controls and the
 * tool. Region, generated image and visibility are copied: ToolToControls loads them and
 * ControlsToTool writes them back. The filter view and the overlay selector get pointers to the
 * tool's own lists instead, and the tool gets a callback that captures this frame. The destructor
 * therefore has to clear the filter pointer and the callback.
 */
#include "tools/colour/ui/ColorSegmentorConfig.h"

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
#include "checker/ui/OverlayColorPage.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/ui/ColourFramePages.h"
#include "tools/colour/ui/HSIFilterViewFrame.h"

namespace zyl {

using namespace frameui;

// Creates the widgets under Qt parents, which own them, and then connects the handlers. No tool
// values are read here; the controls stay unfilled until ToolToControls runs.
TColorSegmentorConfig::TColorSegmentorConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TColorSegmentorConfig");
  tsSetup = AddPage("tsSetup", "Setup");
  auto* outer = new QVBoxLayout(tsSetup);
  auto* top = new QHBoxLayout;
  QGroupBox* roi = Group(tsSetup, "gbROI", "ROI");
  auto* rl = new QGridLayout(roi);
  cbROI = Check(roi, "cbROI", "Active");
  cbROI->setToolTip("uses complete or partial image");
  cbReference = new QComboBox(roi);
  cbReference->setObjectName("cbReference");
  rl->addWidget(cbROI, 0, 0, 1, 2);
  rl->addWidget(new QLabel("Reference", roi), 1, 0);
  rl->addWidget(cbReference, 1, 1, 1, 3);
  eCenterX = Edit(roi, "eCenterX");
  eCenterY = Edit(roi, "eCenterY");
  edX = Edit(roi, "edX");
  edY = Edit(roi, "edY");
  rl->addWidget(new QLabel("Center-X", roi), 2, 0);
  rl->addWidget(eCenterX, 2, 1);
  rl->addWidget(new QLabel("dX", roi), 2, 2);
  rl->addWidget(edX, 2, 3);
  rl->addWidget(new QLabel("Center-Y", roi), 3, 0);
  rl->addWidget(eCenterY, 3, 1);
  rl->addWidget(new QLabel("dY", roi), 3, 2);
  rl->addWidget(edY, 3, 3);
  bPasteROI = Button(roi, "bPasteROI", "Paste ROI", "Paste ROI from Clipboard");
  bCopyROI = Button(roi, "bCopyROI", "Copy ROI", "Copy ROI to Clipboard");
  rl->addWidget(bPasteROI, 4, 0, 1, 2);
  rl->addWidget(bCopyROI, 4, 2, 1, 2);
  top->addWidget(roi, 1);
  QGroupBox* gen = Group(tsSetup, "gbGeneratedImage", "Generated image");
  auto* gl = new QGridLayout(gen);
  eDestination = Edit(gen, "eDestination");
  gl->addWidget(new QLabel("Transfer to image", gen), 0, 0);
  gl->addWidget(eDestination, 0, 1, 1, 4);
  gl->addWidget(new QLabel("New image based on", gen), 1, 0, 1, 5);
  rbH = Radio(gen, "rbH", "H");
  rbS = Radio(gen, "rbS", "S");
  rbI = Radio(gen, "rbI", "I");
  rbFixed = Radio(gen, "rbFixed", "Fixed");
  eFixed = Edit(gen, "eFixed");
  auto* bases = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{rbH, rbS, rbI, rbFixed}) bases->addWidget(w);
  bases->addWidget(eFixed, 1);
  gl->addLayout(bases, 2, 0, 1, 5);
  gl->setRowStretch(3, 1);
  top->addWidget(gen, 1);
  outer->addLayout(top);
  QGroupBox* filters = Group(tsSetup, "gbFilters", "Filters");
  HSIFilterView = new THSIFilterView(filters);
  (new QVBoxLayout(filters))->addWidget(HSIFilterView);
  outer->addWidget(filters, 1);
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualization", "Visualization"));

  SetRoiSheet(tsSetup);
  RegionKind = 0;
  // `clicked` fires on user action but not on setChecked, so loading a tool does not run this
  // handler; ToolToControls calls EnableControls itself for that reason.
  connect(cbROI, &QCheckBox::clicked, this, [this] { EnableControls(); });
  // The text edits may hold something that is no number, so the handler runs inside ShowErrorsOf
  // and an exception does not escape into Qt's event loop.
  connect(bPasteROI, &QPushButton::clicked, this,
          [this] { ShowErrorsOf(this, [this] { PasteBoxROI(eCenterX, eCenterY, edX, edY, true); }); });
  connect(bCopyROI, &QPushButton::clicked, this,
          [this] { ShowErrorsOf(this, [this] { CopyBoxROI(eCenterX, eCenterY, edX, edY); }); });
  // The view edits the tool's list directly, so there is nothing to copy here; the frame only has
  // to report the change.
  HSIFilterView->OnChange = [this](THSIFilterView*) { Changed(); };
}

// Detaches the view from the tool's filter list and removes the callback, which would otherwise
// call through a dangling `this` once the frame is gone.
TColorSegmentorConfig::~TColorSegmentorConfig() {
  HSIFilterView->SetFilters(nullptr);
  if (TColorSegmentor* t = Segmentor()) t->OnPasteRoi = nullptr;
}

// Null when there is no tool or when it is of another type; callers have to test the result.
TColorSegmentor* TColorSegmentorConfig::Segmentor() const { return dynamic_cast<TColorSegmentor*>(Tool()); }

// The cast is unchecked, so the argument must be a TColorSegmentor.
void TColorSegmentorConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TColorSegmentor&>(tool);
  cbROI->setChecked(t.ROI);
  FillReferenceCombo(tool, 1, cbReference);
  SetEditSingle(eCenterX, t.Center.x);
  SetEditSingle(eCenterY, t.Center.y);
  SetEditSingle(edX, t.Size.x);
  SetEditSingle(edY, t.Size.y);
  // Hands over the list by address: it has to outlive the view's use of it or be replaced by
  // another SetFilters call.
  HSIFilterView->SetFilters(&t.Filters());
  QRadioButton* bases[] = {rbH, rbS, rbI, rbFixed};
  // The clamp keeps the index inside the array: a stored 7 selects rbFixed, a stored -1 selects
  // rbH. The next ControlsToTool then writes 3 or 0 back.
  bases[std::clamp(t.DestSource, 0, 3)]->setChecked(true);
  eFixed->setText(QString::number(t.Fixed));
  eDestination->setText(ToQ(t.Destination));
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  // Lets the tool trigger the same path as the button, including its error display. click() does
  // nothing while the button is disabled, so the button must stay enabled for this to work.
  t.OnPasteRoi = [this] { bPasteROI->click(); };
  EnableControls();
}

// Copies the plain values only; filter edits are already in the tool's list. Without a segmentor
// just the base class part runs.
void TColorSegmentorConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TColorSegmentor* t = Segmentor();
  if (!t) return;
  t->ROI = cbROI->isChecked();
  ApplyReferenceCombo(*t, cbReference);
  t->Center = {GetEditSingle(eCenterX), GetEditSingle(eCenterY)};
  t->Size = {GetEditSingle(edX), GetEditSingle(edY)};
  // Inverse of the `bases` array in ToolToControls, so both must keep the order H, S, I, Fixed.
  // Fixed is also the result when no button is checked.
  t->DestSource = rbH->isChecked() ? 0 : rbS->isChecked() ? 1 : rbI->isChecked() ? 2 : 3;
  t->Fixed = TextToInt(eFixed->text());
  t->Destination = ToStd(eDestination->text());
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

THSIFilterList* TColorSegmentorConfig::EditedFilters() const {
  TColorSegmentor* t = Segmentor();
  return t ? &t->Filters() : nullptr;
}

// Switches the region edits with the "Active" box. The paste and copy buttons are left alone, so
// they can be used while the region is off.
void TColorSegmentorConfig::EnableControls() {
  const bool on = cbROI->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{cbReference, eCenterX, eCenterY, edX, edY}) w->setEnabled(on);
  // The sheet is set before the preview call below, so that the call runs with the sheet matching
  // the box.
  SetRoiSheet(on ? tsSetup : nullptr);
  ShowPasteRoiPreview();
}

}  // namespace zyl
