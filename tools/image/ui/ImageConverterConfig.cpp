/*
 * Builds a settings frame with a setup and a visualization page and moves values between its
 * widgets and a TImageConverter. The constructor creates the widgets once; ToolToControls fills
 * them from the tool, ValidateControls checks the typed fields and ControlsToTool stores the
 * entries. Plane controls and plane settings are paired purely by index, so Planes[k] of the frame
 * belongs to Planes[k] of the tool in each loop. Check box clicks all end in CheckBoxClick, which
 * works out the enabled state from the current check marks instead of keeping state of its own.
 */
#include "tools/image/ui/ImageConverterConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/ToolPickers.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/image/ImageConverter.h"

namespace zyl {

using namespace frameui;

// The plain pointer members have no value until they are assigned here, so a widget must be
// created before it is placed in a table, a layout or a connection. Qt parents own the widgets,
// which is why nothing is deleted by hand.
TImageConverterConfig::TImageConverterConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* page = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  page->addLayout(left, 1);
  page->addLayout(right, 1);

  auto* gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* roiLay = new QVBoxLayout(gbROI);
  cbROI = Check(gbROI, "cbROI", "Active");
  cbROI->setToolTip("uses complete or partial image");
  roiLay->addWidget(cbROI);
  // The four fields and both ROI buttons share this container, so a single setEnabled greys them
  // together. The check box stays outside it, otherwise the ROI could not be switched on again.
  plROI = new QWidget(gbROI);
  plROI->setObjectName("plROI");
  auto* roi = new QGridLayout(plROI);
  roi->setContentsMargins(0, 0, 0, 0);
  eCenterX = Edit(plROI, "eCenterX");
  eCenterY = Edit(plROI, "eCenterY");
  edX = Edit(plROI, "edX");
  edY = Edit(plROI, "edY");
  bBrowseCenterX = Browse(plROI, "bBrowseCenterX");
  bBrowseCenterY = Browse(plROI, "bBrowseCenterY");
  bBrowsedX = Browse(plROI, "bBrowsedX");
  bBrowsedY = Browse(plROI, "bBrowsedY");
  const struct {
    const char* label;
    QLineEdit* edit;
    QPushButton* browse;
  } rows[] = {{"Center-X", eCenterX, bBrowseCenterX},
              {"Center-Y", eCenterY, bBrowseCenterY},
              {"Size-X", edX, bBrowsedX},
              {"Size-Y", edY, bBrowsedY}};
  int r = 0;
  for (const auto& row : rows) {
    roi->addWidget(new QLabel(row.label, plROI), r, 0);
    roi->addWidget(row.edit, r, 1);
    roi->addWidget(row.browse, r, 2);
    ++r;
  }
  bCopyROI = new QPushButton("Copy ROI to Clipboard", plROI);
  bCopyROI->setObjectName("bCopyROI");
  bPasteROI = new QPushButton("Paste ROI from Clipboard", plROI);
  bPasteROI->setObjectName("bPasteROI");
  // After the loop r is 4, so the copy button takes row 4 and the paste button row 5, each
  // spanning the three columns.
  roi->addWidget(bCopyROI, r++, 0, 1, 3);
  roi->addWidget(bPasteROI, r, 0, 1, 3);
  roiLay->addWidget(plROI);
  left->addWidget(gbROI);
  auto* gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  left->addStretch();

  // The suffix makes the object names unique per plane: k = 1 gives gbS, cbS, cbDestS, gbFilterS
  // and so on. Its order also fixes which tool plane a group edits.
  const char* suffix[3] = {"H", "S", "I"};
  const char* captions[3] = {"H - Hue", "S - Saturation", " I - Intensity (B/W)"};
  for (size_t k = 0; k < 3; ++k) {
    TPlaneControls& p = Planes[k];
    const QString x = suffix[k];
    p.Group = new QGroupBox(captions[k], tsSetup);
    p.Group->setObjectName("gb" + x);
    auto* g = new QVBoxLayout(p.Group);
    auto* top = new QHBoxLayout;
    p.Active = Check(p.Group, "cb" + x, "Transfer to image");
    p.Destination = new QComboBox(p.Group);
    p.Destination->setObjectName("cbDest" + x);
    top->addWidget(p.Active);
    top->addWidget(p.Destination, 1);
    g->addLayout(top);
    p.Filter = new QGroupBox("Filter", p.Group);
    p.Filter->setObjectName("gbFilter" + x);
    auto* f = new QGridLayout(p.Filter);
    p.Low = Check(p.Filter, "cbLo" + x, "Low");
    p.LowLimit = Edit(p.Filter, "eLo" + x);
    p.BrowseLowLimit = Browse(p.Filter, "bBrowseLo" + x);
    p.LowValue = Edit(p.Filter, "eLoSet" + x);
    p.BrowseLowValue = Browse(p.Filter, "bBrowseLoSet" + x);
    p.High = Check(p.Filter, "cbHi" + x, "High");
    p.HighLimit = Edit(p.Filter, "eHi" + x);
    p.BrowseHighLimit = Browse(p.Filter, "bBrowseHi" + x);
    p.HighValue = Edit(p.Filter, "eHiSet" + x);
    p.BrowseHighValue = Browse(p.Filter, "bBrowseHiSet" + x);
    // Kept as a member, unlike the "Set to" label of the low row, because band mode greys it
    // together with the high value.
    p.HighSetTo = new QLabel("Set to", p.Filter);
    p.Band = Check(p.Filter, "cbBand" + x, "Bandfilter");
    f->addWidget(p.Low, 0, 0);
    f->addWidget(p.LowLimit, 0, 1);
    f->addWidget(p.BrowseLowLimit, 0, 2);
    f->addWidget(new QLabel("Set to", p.Filter), 0, 3);
    f->addWidget(p.LowValue, 0, 4);
    f->addWidget(p.BrowseLowValue, 0, 5);
    f->addWidget(p.High, 1, 0);
    f->addWidget(p.HighLimit, 1, 1);
    f->addWidget(p.BrowseHighLimit, 1, 2);
    f->addWidget(p.HighSetTo, 1, 3);
    f->addWidget(p.HighValue, 1, 4);
    f->addWidget(p.BrowseHighValue, 1, 5);
    f->addWidget(p.Band, 2, 0, 1, 3);
    g->addWidget(p.Filter);
    right->addWidget(p.Group);
    for (QCheckBox* c : {p.Active, p.Low, p.High, p.Band})
      connect(c, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
  }
  right->addStretch();

  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  connect(cbROI, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
}

// Runs after a user click and at the end of ToolToControls. It starts from the outer switches and
// narrows down: a plane that is not active has its whole filter disabled, and the low, high and
// band rules are applied just to active planes.
void TImageConverterConfig::CheckBoxClick() {
  const bool roi = cbROI->isChecked();
  plROI->setEnabled(roi);
  SetRoiSheet(roi ? tsSetup : nullptr);
  ShowPasteRoiPreview();
  for (TPlaneControls& p : Planes) {
    const bool on = p.Active->isChecked();
    p.Destination->setEnabled(on);
    // Takes in the filter's direct children in one sweep, labels included. It has to come before
    // the band rules below, which switch some of these widgets off again.
    for (QWidget* w : p.Filter->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setEnabled(on);
    if (!on) continue;
    const bool both = p.Low->isChecked() && p.High->isChecked();
    // A band needs both limits, so the mark is cleared when either one is off. With Low on and
    // High off, Band ends up unchecked and disabled. setChecked does not emit clicked, so this
    // does not call the handler again.
    if (!both) p.Band->setChecked(false);
    p.Band->setEnabled(both);
    // in band mode only the low value is used
    const bool band = p.Band->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(p.HighSetTo), static_cast<QWidget*>(p.HighValue),
                       static_cast<QWidget*>(p.BrowseHighValue)})
      w->setEnabled(!band);
  }
}

void TImageConverterConfig::bPasteROIClick() { PasteBoxROI(eCenterX, eCenterY, edX, edY, true); }

void TImageConverterConfig::bCopyROIClick() { CopyBoxROI(eCenterX, eCenterY, edX, edY); }

// The tool must be a TImageConverter, since the cast is unchecked. The combos are filled before an
// entry is selected, and the enable rules run once the check marks are loaded.
void TImageConverterConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageConverter&>(tool);
  FillToolReferenceCombo(tool, cbReference);
  DynBoolToCheckBox(cbROI, *t.Roi);
  DynXYfToEdits(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t.Center, 3);
  DynXYfToEdits(edX, bBrowsedX, edY, bBrowsedY, *t.Size, 3);
  TTextList names;
  ListImageNames(tool, names);
  for (size_t k = 0; k < 3; ++k) {
    TPlaneControls& c = Planes[k];
    TImageConverter::TPlane& p = t.Planes[k];
    DynBoolToCheckBox(c.Active, *p.Active);
    c.Destination->clear();
    for (const std::string& n : names) c.Destination->addItem(QString::fromStdString(n));
    // findText returns -1 for a name that is not in the list, which leaves the combo without a
    // selection. Without this call the combo would stay on the first name added.
    c.Destination->setCurrentIndex(c.Destination->findText(QString::fromStdString(p.Destination->Value())));
    DynBoolToCheckBox(c.Low, *p.LowActive);
    DynBoolToCheckBox(c.High, *p.HighActive);
    DynBoolToCheckBox(c.Band, *p.Band);
    DynIntToEdit(c.LowLimit, c.BrowseLowLimit, *p.LowLimit);
    DynIntToEdit(c.LowValue, c.BrowseLowValue, *p.LowValue);
    DynIntToEdit(c.HighLimit, c.BrowseHighLimit, *p.HighLimit);
    DynIntToEdit(c.HighValue, c.BrowseHighValue, *p.HighValue);
  }
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The handler is connected to clicked, which loading the boxes from code does not emit, so the
  // enable rules are applied explicitly.
  CheckBoxClick();
  // The handler is stored in the tool and may be called after this frame is gone. QPointer turns
  // null when the frame is destroyed, and the call then does nothing.
  QPointer<TImageConverterConfig> self(this);
  t.PasteRoiHandler = [self] {
    if (self) self->bPasteROIClick();
  };
}

// Covers the typed number fields of the ROI and the three planes; check boxes and combos are not
// looked at. Without a tool just the base class check runs.
void TImageConverterConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TImageConverter*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCenterX, *t->Center->X);
  CheckDynFloatEdit(eCenterY, *t->Center->Y);
  CheckDynFloatEdit(edX, *t->Size->X);
  CheckDynFloatEdit(edY, *t->Size->Y);
  for (size_t k = 0; k < 3; ++k) {
    const TPlaneControls& c = Planes[k];
    const TImageConverter::TPlane& p = t->Planes[k];
    CheckDynIntEdit(c.LowLimit, *p.LowLimit);
    CheckDynIntEdit(c.LowValue, *p.LowValue);
    CheckDynIntEdit(c.HighLimit, *p.HighLimit);
    CheckDynIntEdit(c.HighValue, *p.HighValue);
  }
}

// Mirror of ToolToControls: a setting added to one needs its counterpart in the other, and in
// ValidateControls if it is typed. Without a tool nothing is stored beyond what the base class
// does.
void TImageConverterConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TImageConverter*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  CheckBoxToDynBool(cbROI, *t->Roi);
  EditsToDynXYf(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t->Center);
  EditsToDynXYf(edX, bBrowsedX, edY, bBrowsedY, *t->Size);
  for (size_t k = 0; k < 3; ++k) {
    const TPlaneControls& c = Planes[k];
    TImageConverter::TPlane& p = t->Planes[k];
    CheckBoxToDynBool(c.Active, *p.Active);
    // The destination is kept as the image name and not as the combo index, so it does not depend
    // on the order of the list.
    p.Destination->Constant = c.Destination->currentText().toStdString();
    CheckBoxToDynBool(c.Low, *p.LowActive);
    CheckBoxToDynBool(c.High, *p.HighActive);
    CheckBoxToDynBool(c.Band, *p.Band);
    EditToDynInt(c.LowLimit, c.BrowseLowLimit, *p.LowLimit);
    EditToDynInt(c.LowValue, c.BrowseLowValue, *p.LowValue);
    EditToDynInt(c.HighLimit, c.BrowseHighLimit, *p.HighLimit);
    EditToDynInt(c.HighValue, c.BrowseHighValue, *p.HighValue);
  }
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
