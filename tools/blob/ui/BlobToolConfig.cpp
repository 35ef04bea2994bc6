/*
 * Builds a settings page and a visualisation page for a blob tool and moves the tool's values to
 * and from the widgets. The constructor creates the controls empty; ToolToControls fills them from
 * the tool, ValidateControls runs the numeric fields through their text conversions, and
 * ControlsToTool writes the values back. Each threshold field holds either a number or the caption
 * of a checker result, and a pair of helpers translates both forms. The search area is shown by
 * its centre but stored by its corner, so loading and storing must use mirrored arithmetic.
 */
#include "tools/blob/ui/BlobToolConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/NamedValues.h"
#include "tools/blob/BlobTool.h"

namespace zyl {

using namespace frameui;

// Lays the setup groups out in two columns and wires the buttons last, once the edits they work on
// exist. Widgets are created with a parent, so Qt deletes them with the frame and no destructor
// code is needed here for them.
TBlobToolConfig::TBlobToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TBlobToolConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  QGroupBox* reference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(reference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(reference))->addWidget(cbReference);
  left->addWidget(reference);

  QGroupBox* area = Group(setup, "gbSearchArea", "Search area");
  auto* ag = new QGridLayout(area);
  eX = Edit(area, "eX");
  eY = Edit(area, "eY");
  eDX = Edit(area, "eDX");
  eDY = Edit(area, "eDY");
  // Pairs each label with its edit so that one loop fills the grid. The counter r leaves the loop
  // at 4, which puts the paste button on row 4 and the copy button on row 5, both spanning the two
  // columns.
  const std::pair<const char*, QLineEdit*> rows[] = {{"Center-X", eX}, {"Center-Y", eY}, {"dX", eDX}, {"dY", eDY}};
  int r = 0;
  for (const auto& [label, edit] : rows) {
    ag->addWidget(new QLabel(label, area), r, 0);
    ag->addWidget(edit, r++, 1);
  }
  bPasteROI = new QPushButton("Paste ROI from Clipboard", area);
  bPasteROI->setObjectName("bPasteROI");
  bCopyROI = new QPushButton("Copy ROI to Clipboard", area);
  bCopyROI->setObjectName("bCopyROI");
  ag->addWidget(bPasteROI, r++, 0, 1, 2);
  ag->addWidget(bCopyROI, r, 0, 1, 2);
  left->addWidget(area);

  QGroupBox* validation = Group(setup, "gbResultValidation", "Result validation");
  auto* vg = new QGridLayout(validation);
  cbActiveMin = new QCheckBox("Smallest area", validation);
  cbActiveMin->setObjectName("cbActiveMin");
  cbActiveMax = new QCheckBox("Largest area", validation);
  cbActiveMax->setObjectName("cbActiveMax");
  eMinRange = Edit(validation, "eMinRange");
  eMaxRange = Edit(validation, "eMaxRange");
  vg->addWidget(cbActiveMin, 0, 0);
  vg->addWidget(eMinRange, 0, 1);
  vg->addWidget(cbActiveMax, 1, 0);
  vg->addWidget(eMaxRange, 1, 1);
  left->addWidget(validation);
  left->addStretch();

  QGroupBox* search = Group(setup, "gbAreaSearch", "Area search");
  auto* sg = new QGridLayout(search);
  eMinThreshold = Edit(search, "eMinThreshold");
  eMaxThreshold = Edit(search, "eMaxThreshold");
  eSmoothFactor = Edit(search, "eSmoothFactor");
  bBrowseMinVID = new QPushButton("...", search);
  bBrowseMinVID->setObjectName("bBrowseMinVID");
  bBrowseMaxVID = new QPushButton("...", search);
  bBrowseMaxVID->setObjectName("bBrowseMaxVID");
  bBrowseMinVID->setFixedWidth(28);
  bBrowseMaxVID->setFixedWidth(28);
  sg->addWidget(new QLabel("Minimum threshold", search), 0, 0);
  sg->addWidget(eMinThreshold, 0, 1);
  sg->addWidget(bBrowseMinVID, 0, 2);
  sg->addWidget(new QLabel("Maximum threshold", search), 1, 0);
  sg->addWidget(eMaxThreshold, 1, 1);
  sg->addWidget(bBrowseMaxVID, 1, 2);
  sg->addWidget(new QLabel("Smooth factor", search), 2, 0);
  sg->addWidget(eSmoothFactor, 2, 1);
  right->addWidget(search);

  QGroupBox* morph = Group(setup, "gbMorphology", "Morphology");
  auto* mg = new QVBoxLayout(morph);
  eMorph = Edit(morph, "eMorph");
  mg->addWidget(eMorph);
  mg->addWidget(new QLabel("[e=erode, d=dilate)", morph));
  right->addWidget(morph);

  QGroupBox* sobel = Group(setup, "gbSobel", "Emphasizing gradients");
  cbSobel = new QCheckBox("Sobel-filter", sobel);
  cbSobel->setObjectName("cbSobel");
  (new QVBoxLayout(sobel))->addWidget(cbSobel);
  right->addWidget(sobel);
  right->addStretch();

  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(vis);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  SetRoiSheet(setup);
  RegionKind = 0;
  // Paste and copy take the four edits in the same order, centre first and then extents, so a
  // change of order in one must be made in the other.
  connect(bPasteROI, &QPushButton::clicked, this, [this] { PasteBoxROI(eX, eY, eDX, eDY, true); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { CopyBoxROI(eX, eY, eDX, eDY); });
  connect(bBrowseMinVID, &QPushButton::clicked, this, [this] { BrowseValueEdit(eMinThreshold); });
  connect(bBrowseMaxVID, &QPushButton::clicked, this, [this] { BrowseValueEdit(eMaxThreshold); });
}

// A link takes precedence over the number: when one is set, its full caption is shown and the
// stored value stays hidden. EditToThreshold has to find that same caption again to restore the
// link.
void TBlobToolConfig::ThresholdToEdit(QLineEdit* edit, const TVectorItem* link, float value) {
  edit->setText(link ? ToQ(link->GetFullCaption()) : FloatText(value, 3));
}

// The text is first looked up as a result caption and read as a number when none matches, or when
// there is no checker. A match leaves value at its former number, while a number clears the link.
void TBlobToolConfig::EditToThreshold(QLineEdit* edit, TVectorItem*& link, float& value) {
  link = Checker() ? Checker()->FindResultItemByCaption(ToStd(edit->text())) : nullptr;
  if (!link) value = static_cast<float>(TextToFloat(edit->text()));
}

// The cast is unchecked, so the caller must pass a TBlobTool.
void TBlobToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TBlobTool&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  // Height runs along x and Width along y here. With Corner.x 100 and Height 40, the centre shown
  // is 120, and eDX shows 40.
  SetEditSingle(eX, t.Corner.x + t.Height / 2);
  SetEditSingle(eY, t.Corner.y + t.Width / 2);
  SetEditSingle(eDX, t.Height);
  SetEditSingle(eDY, t.Width);
  cbActiveMin->setChecked(t.ActiveMin);
  cbActiveMax->setChecked(t.ActiveMax);
  SetEditSingle(eMinRange, t.RangeMin);
  SetEditSingle(eMaxRange, t.RangeMax);
  ThresholdToEdit(eMinThreshold, t.MinLink, t.ThresholdMin);
  ThresholdToEdit(eMaxThreshold, t.MaxLink, t.ThresholdMax);
  eSmoothFactor->setText(QString::number(t.SmoothFactor));
  eMorph->setText(ToQ(t.Morph));
  cbSobel->setChecked(t.ActiveSobel);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

void TBlobToolConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eX, eY, eDX, eDY, eMinRange, eMaxRange}) GetEditSingle(e);
  // A threshold text that names a result is accepted as it is, because EditToThreshold would store
  // it as a link; other text goes through the number conversion.
  for (QLineEdit* e : {eMinThreshold, eMaxThreshold})
    if (!Checker() || !Checker()->FindResultItemByCaption(ToStd(e->text()))) TextToFloat(e->text());
  TextToInt(eSmoothFactor->text());
}

void TBlobToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TBlobTool*>(Tool());
  // Without a tool, the work stops after the base class has stored its part.
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  // The extents must be stored before the corner, which is computed from them. A centre of 120
  // with a Height of 40 gives back Corner.x 100; with the order reversed, the old extents would
  // shift the area whenever its size was edited.
  t->Height = GetEditSingle(eDX);
  t->Width = GetEditSingle(eDY);
  t->Corner = {GetEditSingle(eX) - t->Height / 2, GetEditSingle(eY) - t->Width / 2};
  t->ActiveMin = cbActiveMin->isChecked();
  t->ActiveMax = cbActiveMax->isChecked();
  // The limits are stored even when their check boxes are off, so the numbers are still there when
  // a limit is switched on again.
  t->RangeMin = GetEditSingle(eMinRange);
  t->RangeMax = GetEditSingle(eMaxRange);
  EditToThreshold(eMinThreshold, t->MinLink, t->ThresholdMin);
  EditToThreshold(eMaxThreshold, t->MaxLink, t->ThresholdMax);
  t->SmoothFactor = TextToInt(eSmoothFactor->text());
  t->Morph = ToStd(eMorph->text());
  t->ActiveSobel = cbSobel->isChecked();
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
