/*
 * Builds two configuration frames and carries values between their controls and the tool being
 * edited. Each constructor creates the controls once; ToolToControls then fills them,
 * ValidateControls parses the typed text and ControlsToTool writes it back, in each case after the
 * base class version has run. The first frame works on dynamic variables that the tool holds by
 * pointer, so its value edits are paired with browse buttons. The second works on plain numbers
 * and converts between the stored corner and the displayed centre. Both cast to their own tool
 * type without a check, so a frame must be used with that type alone.
 */
#include "tools/blob/ui/IntensityConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/blob/Intensity.h"
#include "tools/blob/IntensityTool.h"

namespace zyl {

using namespace frameui;

namespace {

// The hint serves twice, as the caption and as the tool tip, while name becomes the Qt object
// name.
QPushButton* RoiButton(QWidget* parent, const char* name, const char* hint) {
  auto* b = new QPushButton(hint, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  return b;
}

// The combo is returned empty. Its entries depend on the tool, so FillReferenceCombo supplies them
// each time ToolToControls runs.
QComboBox* ReferenceGroup(QWidget* page, QVBoxLayout* into) {
  QGroupBox* g = Group(page, "gbReference", "Reference");
  auto* combo = new QComboBox(g);
  combo->setObjectName("cbReference");
  (new QVBoxLayout(g))->addWidget(combo);
  into->addWidget(g);
  return combo;
}

// Takes the base class so that both frames can share it. The selector has nothing to show until
// ToolToControls hands it the tool's overlay items.
TOverlayColorSelector* VisualisationPage(TCustomCheckerToolConfig& frame) {
  QWidget* vis = frame.AddPage("tsVisualisation", "Visualisation");
  auto* s = new TOverlayColorSelector(vis);
  s->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(s);
  return s;
}

}  // namespace

// ---- Intensity --------------------------------------------------------------------------------

TIntensityConfig::TIntensityConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TIntensityConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  // The column layouts are created without a parent; addLayout makes them children of the page's
  // layout, which then owns them.
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  cbReference = ReferenceGroup(setup, left);

  QGroupBox* area = Group(setup, "gbSearchArea", "Search area");
  auto* ag = new QGridLayout(area);
  // One grid line of the search area. The members are pointers to the frame's own pointer fields,
  // because the widgets don't exist yet when the table is written; the loop below creates them and
  // stores them through these addresses.
  struct TRow {
    const char* label;
    QLineEdit** edit;
    const char* editName;
    QPushButton** button;
    const char* buttonName;
  };
  const TRow rows[] = {{"Center-X", &eX, "eX", &bBrowseX, "bBrowseX"},
                       {"Center-Y", &eY, "eY", &bBrowseY, "bBrowseY"},
                       {"Size-X", &eDX, "eDX", &bBrowseDX, "bBrowseDX"},
                       {"Size-Y", &eDY, "eDY", &bBrowseDY, "bBrowseDY"}};
  int r = 0;
  for (const TRow& row : rows) {
    *row.edit = Edit(area, row.editName);
    *row.button = Browse(area, row.buttonName);
    ag->addWidget(new QLabel(row.label, area), r, 0);
    ag->addWidget(*row.edit, r, 1);
    // The row counter moves on only here, in the last of the three calls, so label, edit and
    // button share a row. After four passes r is 4, which puts the paste button in row 4 and the
    // copy button in row 5.
    ag->addWidget(*row.button, r++, 2);
  }
  bPasteROI = RoiButton(area, "bPasteROI", "Paste ROI from Clipboard");
  bCopyROI = RoiButton(area, "bCopyROI", "Copy ROI to Clipboard");
  ag->addWidget(bPasteROI, r++, 0, 1, 3);
  ag->addWidget(bCopyROI, r, 0, 1, 3);
  left->addWidget(area);
  left->addStretch();

  QGroupBox* clip = Group(setup, "gbClipOptions", "Clip options");
  auto* cg = new QGridLayout(clip);
  eClipMin = Edit(clip, "eClipMin");
  eClipMax = Edit(clip, "eClipMax");
  bBrowseClipMin = Browse(clip, "bBrowseClipMin");
  bBrowseClipMax = Browse(clip, "bBrowseClipMax");
  cg->addWidget(new QLabel("Low cut limit", clip), 0, 0);
  cg->addWidget(eClipMin, 0, 1);
  cg->addWidget(bBrowseClipMin, 0, 2);
  cg->addWidget(new QLabel("High cut limit", clip), 1, 0);
  cg->addWidget(eClipMax, 1, 1);
  cg->addWidget(bBrowseClipMax, 1, 2);
  cbClipHist = new QCheckBox("Modify histogram", clip);
  cbClipHist->setObjectName("cbClipHist");
  cg->addWidget(cbClipHist, 2, 0, 1, 3);
  right->addWidget(clip);

  QGroupBox* dec = Group(setup, "gbDecimation", "Decimation");
  auto* dg = new QGridLayout(dec);
  cbActiveDecimation = new QCheckBox("Active", dec);
  cbActiveDecimation->setObjectName("cbActiveDecimation");
  lFactor = new QLabel("Factor", dec);
  lFactor->setObjectName("lFactor");
  eDecimation = Edit(dec, "eDecimation");
  bBrowseDecimation = Browse(dec, "bBrowseDecimation");
  dg->addWidget(cbActiveDecimation, 0, 0, 1, 3);
  dg->addWidget(lFactor, 1, 0);
  dg->addWidget(eDecimation, 1, 1);
  dg->addWidget(bBrowseDecimation, 1, 2);
  right->addWidget(dec);
  right->addStretch();

  OverlayColorSelector = VisualisationPage(*this);

  SetRoiSheet(setup);
  RegionKind = 0;
  // Both ROI buttons work on the four edits of the frame, given as centre and then size. Passing
  // this as the context object makes Qt drop the connection when the frame is destroyed.
  connect(bPasteROI, &QPushButton::clicked, this, [this] { PasteBoxROI(eX, eY, eDX, eDY, true); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { CopyBoxROI(eX, eY, eDX, eDY); });
  // Qt emits clicked for user action but not for setChecked, so this connection doesn't cover
  // values loaded from the tool; ToolToControls calls the handler itself for that case.
  connect(cbActiveDecimation, &QCheckBox::clicked, this, [this] { cbActiveDecimationClick(); });
  // Pairs a browse button with a function that picks the matching variable from a tool. The
  // variable is looked up at click time rather than stored, so the table stays valid when the
  // frame is given another tool.
  struct TBrowse {
    QPushButton* button;
    TDynVar* (*var)(TIntensity&);
  };
  // The button pointers are copied here, so this table has to come after the creation of all the
  // buttons. Lambdas without captures convert to the plain function pointer in TBrowse.
  const TBrowse browsers[] = {
      {bBrowseX, [](TIntensity& t) -> TDynVar* { return t.X; }},
      {bBrowseY, [](TIntensity& t) -> TDynVar* { return t.Y; }},
      {bBrowseDX, [](TIntensity& t) -> TDynVar* { return t.DX; }},
      {bBrowseDY, [](TIntensity& t) -> TDynVar* { return t.DY; }},
      {bBrowseClipMin, [](TIntensity& t) -> TDynVar* { return t.ClipMin; }},
      {bBrowseClipMax, [](TIntensity& t) -> TDynVar* { return t.ClipMax; }},
      {bBrowseDecimation, [](TIntensity& t) -> TDynVar* { return t.Decimation; }},
  };
  for (const TBrowse& br : browsers)
    connect(br.button, &QPushButton::clicked, this, [this, br] {
      if (auto* tool = static_cast<TIntensity*>(Tool())) {
        // After browsing, the whole frame is refilled, not just the one edit, so every control
        // again shows what the tool holds. Without a tool the click does nothing.
        DynVarBrowseClick(*br.var(*tool));
        ToolToControls(*tool);
      }
    });
}

// Enables the factor controls to match the check box. It changes no value: a factor that is greyed
// out keeps its text and is still validated and stored.
void TIntensityConfig::cbActiveDecimationClick() {
  const bool on = cbActiveDecimation->isChecked();
  lFactor->setEnabled(on);
  eDecimation->setEnabled(on);
  bBrowseDecimation->setEnabled(on);
}

// Edits are passed together with their browse buttons, in the same pairs that ControlsToTool uses.
// A new variable needs a line in both methods, and a typed one also a check in ValidateControls.
void TIntensityConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TIntensity&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  DynFloatToEdit(eX, bBrowseX, *t.X, 3);
  DynFloatToEdit(eY, bBrowseY, *t.Y, 3);
  DynFloatToEdit(eDX, bBrowseDX, *t.DX, 3);
  DynFloatToEdit(eDY, bBrowseDY, *t.DY, 3);
  DynIntToEdit(eClipMin, bBrowseClipMin, *t.ClipMin);
  DynIntToEdit(eClipMax, bBrowseClipMax, *t.ClipMax);
  DynBoolToCheckBox(cbClipHist, *t.ClipHist);
  DynBoolToCheckBox(cbActiveDecimation, *t.ActiveDecimation);
  DynIntToEdit(eDecimation, bBrowseDecimation, *t.Decimation);
  // The selector gets a pointer to the tool's own item collection, whereas the visibility flag is
  // passed separately and is read back in ControlsToTool.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Has to follow the loading of cbActiveDecimation, since it reads the check state to enable or
  // grey the factor controls.
  cbActiveDecimationClick();
}

// Tests each edit against the variable it will be stored in and writes nothing to the tool itself.
// Check boxes are left out, as they can't hold malformed input. With no tool there is no variable
// to test against, so the method ends after the base class part.
void TIntensityConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TIntensity*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eX, *t->X);
  CheckDynFloatEdit(eY, *t->Y);
  CheckDynFloatEdit(eDX, *t->DX);
  CheckDynFloatEdit(eDY, *t->DY);
  CheckDynIntEdit(eClipMin, *t->ClipMin);
  CheckDynIntEdit(eClipMax, *t->ClipMax);
  CheckDynIntEdit(eDecimation, *t->Decimation);
}

// The counterpart of ToolToControls, with the same order of fields. The base class part runs even
// when no tool is attached; the rest is skipped then.
void TIntensityConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TIntensity*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  EditToDynFloat(eX, bBrowseX, *t->X);
  EditToDynFloat(eY, bBrowseY, *t->Y);
  EditToDynFloat(eDX, bBrowseDX, *t->DX);
  EditToDynFloat(eDY, bBrowseDY, *t->DY);
  EditToDynInt(eClipMin, bBrowseClipMin, *t->ClipMin);
  EditToDynInt(eClipMax, bBrowseClipMax, *t->ClipMax);
  CheckBoxToDynBool(cbClipHist, *t->ClipHist);
  CheckBoxToDynBool(cbActiveDecimation, *t->ActiveDecimation);
  EditToDynInt(eDecimation, bBrowseDecimation, *t->Decimation);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

// ---- IntensityTool ----------------------------------------------------------------------------

TIntensityToolConfig::TIntensityToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TIntensityToolConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  cbReference = ReferenceGroup(setup, left);

  QGroupBox* area = Group(setup, "gbSearchArea", "Search area");
  auto* ag = new QGridLayout(area);
  eX = Edit(area, "eX");
  eY = Edit(area, "eY");
  eDX = Edit(area, "eDX");
  eDY = Edit(area, "eDY");
  // Unlike the table in the first frame, this one copies the edit pointers themselves, so the four
  // edits must be created before it.
  const std::pair<const char*, QLineEdit*> rows[] = {{"Center-X", eX}, {"Center-Y", eY}, {"dX", eDX}, {"dY", eDY}};
  int r = 0;
  for (const auto& [label, edit] : rows) {
    ag->addWidget(new QLabel(label, area), r, 0);
    ag->addWidget(edit, r++, 1);
  }
  bPasteROI = RoiButton(area, "bPasteROI", "Paste ROI from Clipboard");
  bCopyROI = RoiButton(area, "bCopyROI", "Copy ROI to Clipboard");
  ag->addWidget(bPasteROI, r++, 0, 1, 2);
  ag->addWidget(bCopyROI, r, 0, 1, 2);
  left->addWidget(area);
  left->addStretch();

  QGroupBox* hist = Group(setup, "gbHistogram", "Histogram/percentile");
  auto* hg = new QGridLayout(hist);
  eClipMin = Edit(hist, "eClipMin");
  eClipMax = Edit(hist, "eClipMax");
  hg->addWidget(new QLabel("Low cut limit", hist), 0, 0);
  hg->addWidget(eClipMin, 0, 1);
  hg->addWidget(new QLabel("High cut limit", hist), 1, 0);
  hg->addWidget(eClipMax, 1, 1);
  right->addWidget(hist);
  right->addStretch();

  OverlayColorSelector = VisualisationPage(*this);

  SetRoiSheet(setup);
  RegionKind = 0;
  connect(bPasteROI, &QPushButton::clicked, this, [this] { PasteBoxROI(eX, eY, eDX, eDY, true); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { CopyBoxROI(eX, eY, eDX, eDY); });
}

// The tool keeps a corner and extents, while the frame shows a centre and extents. Height is the
// extent along x and Width the one along y, so eDX belongs to Height and eDY to Width.
void TIntensityToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TIntensityTool&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  // Corner plus half the extent gives the centre: a Corner.x of 80 with a Height of 40 is shown as
  // 100.
  SetEditSingle(eX, t.Corner.x + t.Height / 2);
  SetEditSingle(eY, t.Corner.y + t.Width / 2);
  SetEditSingle(eDX, t.Height);
  SetEditSingle(eDY, t.Width);
  eClipMin->setText(QString::number(t.ClipMin));
  eClipMax->setText(QString::number(t.ClipMax));
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

// The parsed values are thrown away; the calls are made just to put the text through the same
// conversions that ControlsToTool uses later. No tool is needed for this.
void TIntensityToolConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eX, eY, eDX, eDY}) GetEditSingle(e);
  for (QLineEdit* e : {eClipMin, eClipMax}) TextToInt(e->text());
}

void TIntensityToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TIntensityTool*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  // The extents must be stored before the corner, which is computed from them. With a centre of
  // 100 and a new size of 40 the corner becomes 80; using the former size would shift the
  // rectangle.
  t->Height = GetEditSingle(eDX);
  t->Width = GetEditSingle(eDY);
  t->Corner = {GetEditSingle(eX) - t->Height / 2, GetEditSingle(eY) - t->Width / 2};
  t->ClipMin = TextToInt(eClipMin->text());
  t->ClipMax = TextToInt(eClipMax->text());
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
