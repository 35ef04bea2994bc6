/*
 * Builds the five pages of the colour analyser's frame and moves settings between their controls
 * and the bound TColorAnalyzer. Plain settings are copied in by ToolToControls and back by
 * ControlsToTool, whereas the colour list is shared by pointer, so edits in the panel reach the
 * tool at once. Teaching starts from the tool's paste text: UpdateActions parses it and previews a
 * point pick, and AddReference cuts the pixels, stores them as a reference and rebuilds the
 * separation list. Until the first bind the lists work on an empty list held by the frame.
 */
#include "tools/colour/ui/ColorAnalyzerConfig.h"

#include "tools/colour/SwitchedClasses.h"
#include "tools/colour/ui/MatcherPages.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "checker/RoiExtraction.h"
#include "checker/ToolClipboard.h"
#include "checker/ToolMapping.h"
#include "checker/ToolViews.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "foundation/RegionShapes.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikTypes.h"
#include "views/Overlay.h"

namespace zyl {

using namespace frameui;
using namespace coloranalyzer;

TColorAnalyzerConfig::TColorAnalyzerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TColorAnalyzerConfig");
  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* sl = new QHBoxLayout(setup);
  QGroupBox* colors = Group(setup, "gbColors", "Colors");
  auto* cl = new QVBoxLayout(colors);
  // The panel gets the address of rows_, not of a colour list. ToolToControls can therefore switch
  // to the tool's colours with rows_.Bind, without building the panel again.
  Panel = new TSwitchedClassPanel(colors,
                                  {"Color", "lvReferences", "pmReference", "lPaste", "pbReference", "HRefBmpLabel",
                                   "WRefBmpLabel", "aAddColor", "aDelColor", "aAddRef", "aDelRef", "aRenColor",
                                   "aRenRef", "aDelAllRef", "aSetCode", "aSetVis", "aSetActive", "aSetEnabled",
                                   "aSetEnabledRef"},
                                  &rows_);
  cl->addWidget(Panel, 1);
  sl->addWidget(colors, 3);
  auto* right = new QVBoxLayout;
  QGroupBox* ref = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(ref);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(ref))->addWidget(cbReference);
  right->addWidget(ref);
  QGroupBox* roi = Group(setup, "gbROI", "ROI");
  auto* rl = new QGridLayout(roi);
  eGridSizeX = LabelledEdit(rl, 0, 0, "Grid-X (pix)", "eGridSizeX", roi);
  eGridSizeY = LabelledEdit(rl, 1, 0, "Grid-Y (pix)", "eGridSizeY", roi);
  eGridRows = LabelledEdit(rl, 0, 2, "Grid rows", "eGridRows", roi);
  eGridCols = LabelledEdit(rl, 1, 2, "Grid cols", "eGridCols", roi);
  cbUseCount = Check(roi, "cbUseCount", "Use rows/cols");
  rl->addWidget(cbUseCount, 2, 0, 1, 2);
  eUsePercent = LabelledEdit(rl, 2, 2, "Use %", "eUsePercent", roi);
  cbWholeImage = Check(roi, "cbWholeImage", "Whole image");
  rl->addWidget(cbWholeImage, 3, 0, 1, 2);
  plROI = new QWidget(roi);
  plROI->setObjectName("plROI");
  auto* pl = new QGridLayout(plROI);
  pl->setContentsMargins(0, 0, 0, 0);
  eCenterX = LabelledEdit(pl, 0, 0, "Center-X", "eCenterX", plROI);
  eCenterY = LabelledEdit(pl, 1, 0, "Center-Y", "eCenterY", plROI);
  edX = LabelledEdit(pl, 0, 2, "dX", "edX", plROI);
  edY = LabelledEdit(pl, 1, 2, "dY", "edY", plROI);
  eAngle = LabelledEdit(pl, 2, 0, "Angle", "eAngle", plROI);
  bPasteROI = Button(plROI, "bPasteROI", "Paste ROI", "Paste ROI from Clipboard");
  bCopyROI = Button(plROI, "bCopyROI", "Copy ROI", "Copy ROI to Clipboard");
  pl->addWidget(bPasteROI, 3, 0, 1, 2);
  pl->addWidget(bCopyROI, 3, 2, 1, 2);
  rl->addWidget(plROI, 4, 0, 1, 4);
  cbPasteAngle = Check(roi, "cbPasteAngle", "Paste angle");
  rl->addWidget(cbPasteAngle, 5, 0, 1, 2);
  right->addWidget(roi);
  right->addStretch();
  ref->setMaximumWidth(380);
  roi->setMaximumWidth(380);
  sl->addLayout(right, 1);

  connect(Panel, &TSwitchedClassPanel::AddReferenceRequested, this, &TColorAnalyzerConfig::AddReference);
  connect(Panel, &TSwitchedClassPanel::SelectionChanged, this, &TColorAnalyzerConfig::UpdateActions);
  // The panel has already changed the colours when this runs. Only what is derived from them has
  // to follow: the actions and the separation list.
  connect(Panel, &TSwitchedClassPanel::Edited, this, [this] {
    ModelEdited();
    BuildSeparation();
  });

  // ---- Classify ----
  QWidget* classify = AddPage("tsClassify", "Classify");
  auto* kl = new QGridLayout(classify);
  QGroupBox* features = Group(classify, "gbFeatures", "Features");
  auto* fl = new QVBoxLayout(features);
  Measure = BuildColorMeasureGroup(features, "Distance", "By square root of normalized S and I (as selected)",
                                   "By normalized S and I (as selected)");
  fl->addWidget(Measure.Group);
  QGroupBox* cons = Group(features, "gbConstraints", "Constraints");
  auto* col = new QGridLayout(cons);
  CheckEditRow(col, 0, cbActiveMinDistance, "cbActiveMinDistance", "Minimum distance", eMinDistance, "eMinDistance", cons);
  CheckEditRow(col, 1, cbActiveMaxDistance, "cbActiveMaxDistance", "Maximum distance", eMaxDistance, "eMaxDistance", cons);
  CheckEditRow(col, 2, cbActiveMinSeparation, "cbActiveMinSeparation", "Minimum separation", eMinSeparation,
            "eMinSeparation", cons);
  fl->addWidget(cons);
  kl->addWidget(features, 0, 0, 3, 1);
  QGroupBox* blob = Group(classify, "gbBlobAnalysis", "Blob analysis");
  auto* bl = new QGridLayout(blob);
  eMorph = Edit(blob, "eMorph");
  bl->addWidget(new QLabel("Morphology", blob), 0, 0);
  bl->addWidget(eMorph, 0, 1);
  bl->addWidget(new QLabel("[e=erode, d=dilate)", blob), 0, 2);
  HoleFilter = BuildHoleFilterGroup(blob);
  bl->addWidget(HoleFilter.Group, 1, 0, 1, 3);
  kl->addWidget(blob, 0, 1);
  Sort = BuildSortGroup(classify);
  kl->addWidget(Sort.Group, 1, 1);
  auto* lower = new QHBoxLayout;
  QGroupBox* strings = Group(classify, "gbResultStrings", "Result strings");
  auto* tl = new QVBoxLayout(strings);
  cbCodeResult = Check(strings, "cbCodeResult", "Create code grid string result");
  plCodeResult = new QWidget(strings);
  plCodeResult->setObjectName("plCodeResult");
  auto* crl = new QHBoxLayout(plCodeResult);
  crl->setContentsMargins(16, 0, 0, 0);
  bRaw = Radio(plCodeResult, "bRaw", "Raw");
  bAny = Radio(plCodeResult, "bAny", "Any");
  bSum = Radio(plCodeResult, "bSum", "Sum");
  // The tags 0, 1 and 2 follow the order Raw, Any, Sum, the same numbers that CodeResultType uses
  // in ToolToControls and ControlsToTool. A new button has to keep all three places in step.
  for (int i = 0; QRadioButton* b : {bRaw, bAny, bSum}) {
    b->setProperty("Tag", i++);
    crl->addWidget(b);
  }
  cbColorReport = Check(strings, "cbColorReport", "Create color report string result");
  tl->addWidget(cbCodeResult);
  tl->addWidget(plCodeResult);
  tl->addWidget(cbColorReport);
  lower->addWidget(strings);
  QGroupBox* vis = Group(classify, "gbBlobVisualization", "Blob visualization");
  auto* vl = new QGridLayout(vis);
  cbVisOrder = Check(vis, "cbVisOrder", "Include order");
  cbVisName = Check(vis, "cbVisName", "Include name");
  cbVisCode = Check(vis, "cbVisCode", "Include code");
  cbActiveMaxVis = Check(vis, "cbActiveMaxVis", "Limit visualized blobs to");
  lMaxVis = Label(vis, "lMaxVis", "Max number");
  eMaxVis = Edit(vis, "eMaxVis");
  vl->addWidget(cbVisOrder, 0, 0);
  vl->addWidget(cbVisName, 1, 0);
  vl->addWidget(cbVisCode, 2, 0);
  vl->addWidget(cbActiveMaxVis, 0, 1, 1, 2);
  vl->addWidget(lMaxVis, 1, 1);
  vl->addWidget(eMaxVis, 1, 2);
  lower->addWidget(vis);
  kl->addLayout(lower, 2, 1);

  // ---- Constraints ----
  QWidget* constraints = AddPage("tsConstraints", "Constraints");
  auto* gl = new QGridLayout(constraints);
  BuildBlobFilterGroups(constraints, gl, Filters);
  auto* smooth = new QHBoxLayout;
  eSmoothFactor = Edit(constraints, "eSmoothFactor");
  smooth->addWidget(new QLabel("Blob smooth factor", constraints));
  smooth->addWidget(eSmoothFactor);
  smooth->addStretch();
  gl->addLayout(smooth, 4, 1);
  gl->setRowStretch(5, 1);

  // ---- Separation ----
  QWidget* separation = AddPage("tsSeparation", "Separation");
  auto* pl2 = new QVBoxLayout(separation);
  QGroupBox* sep = Group(separation, "gbSeparation", "Reference separation");
  auto* spl = new QGridLayout(sep);
  lvSeparation = NewSeparationList(sep, "lvSeparation", "Color name", "Closest col");
  spl->addWidget(lvSeparation, 0, 0, 1, 2);
  eMidSepThresh = LabelledEdit(spl, 1, 0, "Mid color separation warning threshold", "eMidSepThresh", sep);
  eCloseSepThresh = LabelledEdit(spl, 2, 0, "Closest separation warning threshold", "eCloseSepThresh", sep);
  pl2->addWidget(sep);

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  SetRoiSheet(setup);
  // Qt emits clicked for a user's click or click(), but not for setChecked. Loading a tool
  // therefore does not run these handlers, and ToolToControls has to call EnableControls and set
  // RegionKind itself.
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(cbPasteAngle, &QCheckBox::clicked, this, [this] {
    RegionKind = cbPasteAngle->isChecked() ? 1 : 0;
    ShowPasteRoiPreview();
  });
  connect(cbUseCount, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(cbCodeResult, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(cbActiveMaxVis, &QCheckBox::clicked, this, [this] { EnableControls(); });
  // The size of a point pick's cell depends on these edits, so typing redraws the preview. Unlike
  // clicked, textChanged also fires on setText, so these handlers run in the middle of
  // ToolToControls as well; initialised_ keeps the preview from being drawn during the first load.
  for (QLineEdit* e : {eGridSizeX, eGridSizeY, eGridRows, eGridCols})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  ConnectRegionCopyPaste(this, bPasteROI, bCopyROI, cbWholeImage, cbPasteAngle, eCenterX, eCenterY, edX, edY, eAngle);
  // The pair of this and the address of colors_ identifies the subscription. The destructor must
  // pass the same pair to end it, or the callback would be left with a dangling this.
  SubscribeClipboardChange(this, [this](const void*) { UpdateActions(); }, &colors_);
}

// Both tool callbacks capture this, and the tool can live longer than its frame. They are cleared
// here so that a later paste or colour change does not call into a destroyed frame.
TColorAnalyzerConfig::~TColorAnalyzerConfig() {
  UnsubscribeClipboardChange(this, &colors_);
  if (TColorAnalyzer* t = Analyzer()) {
    t->OnPasteRoi = nullptr;
    t->OnColorsChanged = nullptr;
  }
}

TColorAnalyzer* TColorAnalyzerConfig::Analyzer() const { return dynamic_cast<TColorAnalyzer*>(Tool()); }

// A negative index means that no class is selected. The index comes from the panel but is looked
// up in colors_, so both must refer to the same list.
TCMColor* TColorAnalyzerConfig::SelectedColor() const {
  const int c = Panel->Lists->SelectedClass();
  return c < 0 ? nullptr : colors_->Get(c);
}

TCMColorReference* TColorAnalyzerConfig::SelectedRef() const {
  TCMColor* c = SelectedColor();
  const int r = Panel->Lists->SelectedReference();
  return c && r >= 0 ? c->GetReference(r) : nullptr;
}

void TColorAnalyzerConfig::ModelEdited() {
  UpdateActions();
}

// ---- binding ----

void TColorAnalyzerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TColorAnalyzer&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  eGridSizeX->setText(FloatText(t.GridSize.x, 3));
  eGridSizeY->setText(FloatText(t.GridSize.y, 3));
  // GridCount holds the rows in x and the columns in y. ControlsToTool packs them in the same
  // order; for example, 3 rows and 5 columns are stored as {3, 5}.
  eGridRows->setText(QString::number(t.GridCount.x));
  eGridCols->setText(QString::number(t.GridCount.y));
  cbUseCount->setChecked(t.UseCount);
  eUsePercent->setText(FloatText(t.UsePercent, 3));
  cbWholeImage->setChecked(t.WholeImage);
  SetEditSingle(eCenterX, t.Center.x);
  SetEditSingle(eCenterY, t.Center.y);
  SetEditSingle(edX, t.Size.x);
  SetEditSingle(edY, t.Size.y);
  SetEditSingle(eAngle, t.Angle);
  cbPasteAngle->setChecked(t.PasteAngle);
  RegionKind = t.PasteAngle ? 1 : 0;
  ShowPasteRoiPreview();  // as a click on "Paste angle" does
  Measure.ToControls(t.Measure);
  cbActiveMinDistance->setChecked(t.Distance.ActiveMin);
  eMinDistance->setText(FloatText(t.Distance.Min, 3));
  cbActiveMaxDistance->setChecked(t.Distance.ActiveMax);
  eMaxDistance->setText(FloatText(t.Distance.Max, 3));
  cbActiveMinSeparation->setChecked(t.SeparationActiveMin);
  eMinSeparation->setText(FloatText(t.SeparationMin, 3));
  eMorph->setText(ToQ(t.Morph));
  HoleFilter.ToControls(t.HoleFilter);
  Sort.ToControls(t.SortOrder, t.AscendingContourArea, t.AscendingX, t.AscendingY, t.DistThreshold);
  cbCodeResult->setChecked(t.CodeResult);
  bRaw->setChecked(t.CodeResultType == 0);
  bAny->setChecked(t.CodeResultType == 1);
  bSum->setChecked(t.CodeResultType == 2);
  cbColorReport->setChecked(t.ColorReport);
  cbVisOrder->setChecked(t.VisOrder);
  cbVisName->setChecked(t.VisName);
  cbVisCode->setChecked(t.VisCode);
  cbActiveMaxVis->setChecked(t.ActiveMaxVis);
  eMaxVis->setText(QString::number(t.MaxVis));
  // The filter controls are matched to these pointers by position. ControlsToTool lists the same
  // eight in the same order; a swap in only one of the two would write a range into the wrong
  // filter.
  TRangeFilter* const filters[8] = {&t.BlobArea, &t.HoleCount, &t.AxisRatio, &t.AngleFilter,
                                    &t.BoxLength, &t.BoxWidth, &t.ContourArea, &t.Circularity};
  Filters.ToControls(filters);
  eSmoothFactor->setText(QString::number(t.SmoothFactor));
  eMidSepThresh->setText(FloatText(t.MidSepThresh, 3));
  eCloseSepThresh->setText(FloatText(t.CloseSepThresh, 3));
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  // colors_ and rows_ must be switched together and before the lists are refreshed below. If only
  // one moved, the panel would show one list while SelectedColor and BuildSeparation used another.
  colors_ = &t.Colors();
  rows_.Bind(*colors_);
  // Going through the button makes a paste request from the tool take the same path as a user's
  // click. Qt's click() does nothing while the button is disabled.
  t.OnPasteRoi = [this] { bPasteROI->click(); };
  t.OnColorsChanged = [this] {
    Panel->Lists->RefreshClasses();
    BuildSeparation();
  };
  EnableControls();
  Panel->Lists->RefreshClasses();
  Panel->ShowSelectedReference();
  BuildSeparation();
  // Set only after all edits are filled. EnableControls and BuildSeparation above already call
  // UpdateActions, but on the first load they skip the preview; the call below is the first that
  // can draw it, with complete grid values.
  initialised_ = true;
  UpdateActions();
}

// Settings are taken in order; an edit that is no number raises its conversion error and the
// settings after it are not taken.
void TColorAnalyzerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TColorAnalyzer* t = Analyzer();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  t->GridSize = {float(TextToFloat(eGridSizeX->text())), float(TextToFloat(eGridSizeY->text()))};
  t->GridCount = {TextToInt(eGridRows->text()), TextToInt(eGridCols->text())};
  t->UseCount = cbUseCount->isChecked();
  t->UsePercent = float(TextToFloat(eUsePercent->text()));
  t->WholeImage = cbWholeImage->isChecked();
  t->Center = {GetEditSingle(eCenterX), GetEditSingle(eCenterY)};
  t->Size = {GetEditSingle(edX), GetEditSingle(edY)};
  t->Angle = GetEditSingle(eAngle);
  t->PasteAngle = cbPasteAngle->isChecked();
  // The grids are dropped and the cache rebuilt only after all region and grid fields above have
  // been stored, so that the rebuild works with the new values. A new region setting belongs above
  // this line.
  t->FreeGrids();
  t->RebuildCache(false);
  Measure.ToMeasure(t->Measure);
  t->Distance.ActiveMin = cbActiveMinDistance->isChecked();
  t->Distance.Min = TextToFloat(eMinDistance->text());
  t->Distance.ActiveMax = cbActiveMaxDistance->isChecked();
  t->Distance.Max = TextToFloat(eMaxDistance->text());
  t->SeparationActiveMin = cbActiveMinSeparation->isChecked();
  t->SeparationMin = TextToFloat(eMinSeparation->text());
  t->Morph = ToStd(eMorph->text());
  t->HoleFilter = HoleFilter.Filter();
  Sort.ToSettings(t->SortOrder, t->AscendingContourArea, t->AscendingX, t->AscendingY, t->DistThreshold);
  t->CodeResult = cbCodeResult->isChecked();
  // Raw is the fallback: with neither Any nor Sum checked the type becomes 0.
  t->CodeResultType = bAny->isChecked() ? 1 : bSum->isChecked() ? 2 : 0;
  t->ColorReport = cbColorReport->isChecked();
  t->VisOrder = cbVisOrder->isChecked();
  t->VisName = cbVisName->isChecked();
  t->VisCode = cbVisCode->isChecked();
  t->ActiveMaxVis = cbActiveMaxVis->isChecked();
  t->MaxVis = TextToInt(eMaxVis->text());
  TRangeFilter* const filters[8] = {&t->BlobArea, &t->HoleCount, &t->AxisRatio, &t->AngleFilter,
                                    &t->BoxLength, &t->BoxWidth, &t->ContourArea, &t->Circularity};
  Filters.ToFilters(filters);
  t->SmoothFactor = TextToInt(eSmoothFactor->text());
  t->MidSepThresh = TextToFloat(eMidSepThresh->text());
  t->CloseSepThresh = TextToFloat(eCloseSepThresh->text());
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->ComputeReferenceFeatures();
  // The separation list takes the measure and both warning thresholds from the tool, not from the
  // edits, so this has to come after they are stored.
  BuildSeparation();
}

void TColorAnalyzerConfig::Update() {
  TCustomCheckerToolConfig::Update();
  Panel->Lists->RefreshIcons();
  UpdateActions();
}

// Brings the enabled state of dependent controls in line with their check boxes. It reads only the
// controls, so it can run before the settings are taken over by the tool. It ends in
// UpdateActions, because switching between cell size and row and column counts can also change the
// previewed cell.
void TColorAnalyzerConfig::EnableControls() {
  EnableRegionAndGrid(this, plROI, cbPasteAngle, cbWholeImage->isChecked(), cbUseCount->isChecked(), eGridSizeX,
                      eGridSizeY, eGridRows, eGridCols);
  plCodeResult->setEnabled(cbCodeResult->isChecked());
  lMaxVis->setEnabled(cbActiveMaxVis->isChecked());
  eMaxVis->setEnabled(cbActiveMaxVis->isChecked());
  UpdateActions();
}

// ---- actions ----

XYf TColorAnalyzerConfig::CellSize(XYf at) const {
  TColorAnalyzer* t = Analyzer();
  // The size comes from the edits rather than from the tool's stored grid, so values typed but not
  // yet applied already count for teaching. Without a tool a cell of 10 by 10 is returned.
  return t ? TCellEdits{edX, edY, eGridRows, eGridCols, eGridSizeX, eGridSizeY, cbUseCount}.Local(*t, at) : XYf{10, 10};
}

// Tells the panel whether there is a usable pick, then redraws the preview. The test of t comes
// first because the paste text is read from the tool. Since nearly every handler ends here, this
// must stay cheap and must not change the model.
void TColorAnalyzerConfig::UpdateActions() {
  TColorAnalyzer* t = Analyzer();
  Panel->UpdateActions(t && ParsePick(t->PasteText(), false).Ok);
  ShowPickPreview();
}

void TColorAnalyzerConfig::ShowPickPreview() {
  TColorAnalyzer* t = Analyzer();
  if (!initialised_ || !t) return;
  const TPick pick = ParsePick(t->PasteText(), false);
  // Only a point pick needs this preview, as its size is not part of the pick but follows from the
  // grid. A pick that carries its own region is left alone.
  if (!pick.Ok || !pick.Point) return;
  TOverlay* o = t->Overlay();
  if (!o) return;
  // a cell of the grid in pixels around the point
  const XYf cell = TCellEdits{edX, edY, eGridRows, eGridCols, eGridSizeX, eGridSizeY, cbUseCount}.Pixels(*t, pick.Center);
  const double w = cell.x, h = cell.y;
  const XYf c = LocalToPixPoint(*t, t->ArrState, pick.Center);
  // The previous rectangle is removed by name before the new one is added. Repeated calls, such as
  // one for each typed digit, therefore leave one rectangle and not a pile of them.
  o->DeleteItem("PasteROI");
  o->SetVertexStyle(0, 0xFF0000, 1);
  o->SetPen(2, 0xFF0000, 1);
  // The centre and the cell size are both in pixels by now: LocalToPixPoint converted the first
  // and Pixels delivered the second. The name set below is what the next call uses to find and
  // delete this polygon.
  if (TOverlayPolygon* p = o->AddPolygon(RectanglePolygon(c.x, c.y, w, h))) {
    p->name = "PasteROI";
    p->closed = true;
  }
  o->Refresh();
}

// Teaches a reference for the selected colour from the current pick. Everything that can fail
// comes first, and the colour is changed only once the pixels have been cut, so a missing
// selection, an unreadable pick or a failed cut leaves no empty reference behind.
void TColorAnalyzerConfig::AddReference() {
  TColorAnalyzer* t = Analyzer();
  TCMColor* c = SelectedColor();
  if (!t || !c) return;
  const std::string name = c->NextReferenceName();
  TPick pick = ParsePick(t->PasteText(), cbPasteAngle->isChecked());
  if (!pick.Ok) return;
  // A point has no size, so it takes one grid cell and no rotation. With a cell of 20 by 15 at the
  // point, a patch of 20 by 15 at angle 0 is cut. A region pick keeps its own size and angle.
  if (pick.Point) pick.Size = CellSize(pick.Center), pick.Angle = 0;
  TPatchPixels patch(name);
  std::vector<XYf> corners;
  if (!CutViewRegion(*t, pick.Center, pick.Size, pick.Angle, false, true, patch, corners)) return;
  // The clipboard text is cleared only after a successful cut. A failed cut returns above and
  // keeps the text, so the user can try again.
  ClipboardText().SetText("");
  TCMColorReference* ref = c->NewReference(name);
  // The pixels must be taken before ComputeFeatures, which derives the reference's features from
  // them. Both must be done before the lists and the separation are refreshed, since those show
  // the new reference.
  ref->TakePixels(patch);
  ref->ComputeFeatures(t->ArrState);
  Panel->Lists->RefreshClasses();
  Panel->Lists->RefreshReferences(name);
  Panel->ShowSelectedReference();
  ModelEdited();
  BuildSeparation();
  DrawPickRect(*t, corners);
}

void TColorAnalyzerConfig::ComputeFeatures() {
  TColorAnalyzer* t = Analyzer();
  if (t) t->ComputeReferenceFeatures();
}

// Features are recomputed first because the distances are calculated from them; stale values would
// give a wrong separation. Without a tool a default measure and thresholds of 0 are used. Only
// enabled colours pass the filter, so switching a colour off changes the closest neighbour of the
// others.
void TColorAnalyzerConfig::BuildSeparation() {
  TColorAnalyzer* t = Analyzer();
  ComputeFeatures();
  const TColorMeasure m = t ? t->Measure : TColorMeasure{};
  FillSeparationList(
      lvSeparation, *colors_, [](const TCMColor& c) { return c.Enabled; },
      [&m](const TCMColorReference& a, const TCMColorReference& b) { return ColorDistance(a.Features, b.Features, m); },
      t ? t->MidSepThresh : 0, t ? t->CloseSepThresh : 0);
  // The icons are refreshed after the list has been filled, and UpdateActions comes last. Callers
  // that end with BuildSeparation need no further refresh of their own.
  Panel->Lists->RefreshIcons();
  UpdateActions();
}

}  // namespace zyl
