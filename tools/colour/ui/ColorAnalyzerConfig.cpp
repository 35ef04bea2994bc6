#include "tools/colour/ui/ColorAnalyzerConfig.h"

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

namespace {

const char* const kFilterNames[8] = {"BlobArea", "HoleCount", "AxisRatio", "Angle",
                                     "BoxLength", "BoxWidth", "ContourArea", "Circularity"};
const char* const kFilterGroups[8] = {"Blob area", "Hole count", "Axis ratio", "Angle", "Length of bounding box",
                                      "Width of bounding box", "Contour area", "Blob circularity"};
const char* const kFilterMin[8] = {"Minimum blob area", "Minimum hole count", "Minimum axis ratio", "Minimum angle",
                                   "Minimum length", "Minimum width", "Minimum contour area", "Minimum circularity"};
const char* const kFilterMax[8] = {"Maximum blob area", "Maximum hole count", "Maximum axis ratio", "Maximum angle",
                                   "Maximum length", "Maximum width", "Maximum contour area", "Maximum circularity"};

QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// One row of a group: check box and edit.
void CheckEdit(QGridLayout* l, int row, QCheckBox*& cb, const char* cbName, const char* caption, QLineEdit*& e,
               const char* eName, QWidget* parent) {
  cb = Check(parent, cbName, caption);
  e = Edit(parent, eName);
  l->addWidget(cb, row, 0);
  l->addWidget(e, row, 1);
}

QLineEdit* LabelledEdit(QGridLayout* l, int row, int col, const char* caption, const char* name, QWidget* parent) {
  QLineEdit* e = Edit(parent, name);
  l->addWidget(new QLabel(caption, parent), row, col);
  l->addWidget(e, row, col + 1);
  return e;
}

}  // namespace

TColorAnalyzerConfig::TColorAnalyzerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TColorAnalyzerConfig");
  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* sl = new QHBoxLayout(setup);
  QGroupBox* colors = Group(setup, "gbColors", "Colors");
  auto* cl = new QVBoxLayout(colors);
  Lists = NewColorLists(colors, {"Name", "Code", "Vis"}, &rows_);
  Lists->Classes->setColumnWidth(0, 90);
  Lists->Classes->setColumnWidth(1, 45);
  cl->addWidget(Lists, 1);
  auto* under = new QHBoxLayout;
  lPaste = Label(colors, "lPaste", "Image pick");
  lPaste->setStyleSheet("color: red");
  lPaste->hide();
  under->addWidget(lPaste);
  under->addStretch();
  cl->addLayout(under);
  sl->addWidget(colors, 3);
  auto* right = new QVBoxLayout;
  Selected = BuildPatchGroup(setup, "Selected reference", "pbReference", "HRefBmpLabel", "WRefBmpLabel");
  right->addWidget(Selected.Group);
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
  sl->addLayout(right, 2);

  aAddColor = Lists->NewAction("aAddColor", "Add color", "Ctrl+Insert");
  aDelColor = Lists->NewAction("aDelColor", "Delete color", "Ctrl+Delete");
  aAddRef = Lists->NewAction("aAddRef", "Add reference", "Shift+Insert");
  aDelRef = Lists->NewAction("aDelRef", "Delete reference", "Shift+Delete");
  aRenColor = Lists->NewAction("aRenColor", "Rename color");
  aRenRef = Lists->NewAction("aRenRef", "Rename reference");
  aDelAllRef = Lists->NewAction("aDelAllRef", "Delete all references");
  aSetCode = Lists->NewAction("aSetCode", "Set code");
  aSetVis = Lists->NewAction("aSetVis", "Set display color");
  aSetActive = Lists->NewAction("aSetActive", "Active (generates results)");
  aSetEnabled = Lists->NewAction("aSetEnabled", "Enabled");
  aSetEnabledRef = Lists->NewAction("aSetEnabledRef", "Enabled");
  for (QAction* a : {aSetActive, aSetEnabled, aSetEnabledRef}) a->setCheckable(true);
  Lists->AddToToolBar({aAddColor, aDelColor, aAddRef, aDelRef});
  Lists->SetClassMenu("pmColor", {aAddColor, aDelColor, nullptr, aSetEnabled, aSetActive, aSetCode, aSetVis, aRenColor, aDelAllRef});
  Lists->SetReferenceMenu("pmReference", {aSetEnabledRef, nullptr, aAddRef, aRenRef, aDelRef, aDelAllRef});
  ConnectListCommands(Lists, {aAddColor, aDelColor, aRenColor, aSetCode, aRenRef, aDelRef, aDelAllRef});
  connect(aAddRef, &QAction::triggered, this, &TColorAnalyzerConfig::AddReference);
  connect(aSetVis, &QAction::triggered, this, &TColorAnalyzerConfig::SetDisplayColor);
  connect(aSetActive, &QAction::triggered, this, &TColorAnalyzerConfig::ToggleActive);
  connect(aSetEnabled, &QAction::triggered, this, &TColorAnalyzerConfig::ToggleEnabled);
  connect(aSetEnabledRef, &QAction::triggered, this, &TColorAnalyzerConfig::ToggleEnabledRef);
  connect(Lists, &TClassRefLists::ClassActivated, this, &TColorAnalyzerConfig::SetDisplayColor);
  connect(Lists, &TClassRefLists::ClassSelected, this, [this] {
    ShowSelectedReference();
    UpdateActions();
  });
  connect(Lists, &TClassRefLists::ReferenceSelected, this, [this] {
    ShowSelectedReference();
    UpdateActions();
  });
  connect(Lists, &TClassRefLists::Changed, this, [this] {
    ShowSelectedReference();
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
  CheckEdit(col, 0, cbActiveMinDistance, "cbActiveMinDistance", "Minimum distance", eMinDistance, "eMinDistance", cons);
  CheckEdit(col, 1, cbActiveMaxDistance, "cbActiveMaxDistance", "Maximum distance", eMaxDistance, "eMaxDistance", cons);
  CheckEdit(col, 2, cbActiveMinSeparation, "cbActiveMinSeparation", "Minimum separation", eMinSeparation,
            "eMinSeparation", cons);
  fl->addWidget(cons);
  kl->addWidget(features, 0, 0, 3, 1);
  QGroupBox* blob = Group(classify, "gbBlobAnalysis", "Blob analysis");
  auto* bl = new QGridLayout(blob);
  eMorph = Edit(blob, "eMorph");
  bl->addWidget(new QLabel("Morphology", blob), 0, 0);
  bl->addWidget(eMorph, 0, 1);
  bl->addWidget(new QLabel("[e=erode, d=dilate)", blob), 0, 2);
  QGroupBox* holes = Group(blob, "gbHoleFilter", "Hole filter");
  auto* hl = new QGridLayout(holes);
  CheckEdit(hl, 0, cbActiveMinHoleFilter, "cbActiveMinHoleFilter", "Ignore holes smaller than", eMinHoleFilter,
            "eMinHoleFilter", holes);
  CheckEdit(hl, 1, cbActiveMaxHoleFilter, "cbActiveMaxHoleFilter", "Ignore holes larger than", eMaxHoleFilter,
            "eMaxHoleFilter", holes);
  bl->addWidget(holes, 1, 0, 1, 3);
  kl->addWidget(blob, 0, 1);
  QGroupBox* sort = Group(classify, "gbSort", "Results sorted by");
  auto* ol = new QGridLayout(sort);
  const char* sortNames[5] = {"rbSortContourArea", "rbSortX", "rbSortY", "rbSortXY", "rbSortYX"};
  const char* sortCaptions[5] = {"Contour area", "Strictly by X position", "Strictly by Y position",
                                 "Grid: X, then Y position", "Grid: Y, then X position"};
  for (int i = 0; i < 5; ++i) {
    rbSort[i] = Radio(sort, sortNames[i], sortCaptions[i]);
    rbSort[i]->setProperty("Tag", i);
    ol->addWidget(rbSort[i], i, 0);
  }
  cbAscendingContourArea = Check(sort, "cbAscendingContourArea", "Ascending area");
  cbAscendingX = Check(sort, "cbAscendingX", "Ascending X");
  cbAscendingY = Check(sort, "cbAscendingY", "Ascending Y");
  ol->addWidget(cbAscendingContourArea, 0, 1);
  ol->addWidget(cbAscendingX, 1, 1);
  ol->addWidget(cbAscendingY, 2, 1);
  eDistThreshold = LabelledEdit(ol, 3, 1, "Grid distance", "eDistThreshold", sort);
  kl->addWidget(sort, 1, 1);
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
  for (int i = 0; i < 8; ++i) {
    QGroupBox* g = Group(constraints, QString("gb") + kFilterNames[i], kFilterGroups[i]);
    auto* l = new QGridLayout(g);
    CheckEdit(l, 0, cbActiveMin[i], (std::string("cbActiveMin") + kFilterNames[i]).c_str(), kFilterMin[i], eMin[i],
              (std::string("eMin") + kFilterNames[i]).c_str(), g);
    CheckEdit(l, 1, cbActiveMax[i], (std::string("cbActiveMax") + kFilterNames[i]).c_str(), kFilterMax[i], eMax[i],
              (std::string("eMax") + kFilterNames[i]).c_str(), g);
    gl->addWidget(g, i / 2, i % 2);
  }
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
  lvSeparation = new QTreeWidget(sep);
  lvSeparation->setObjectName("lvSeparation");
  lvSeparation->setHeaderLabels({"Color name", "Max int dist", "Closest col", "Min ext dist", "mid (dB)", "min (dB)"});
  lvSeparation->setRootIsDecorated(false);
  lvSeparation->setSortingEnabled(true);
  lvSeparation->sortByColumn(0, Qt::AscendingOrder);
  lvSeparation->header()->setStretchLastSection(false);
  for (int i = 0; i < 6; ++i) lvSeparation->setColumnWidth(i, i == 0 || i == 2 ? 110 : 90);
  for (int i : {1, 3, 4, 5}) lvSeparation->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  spl->addWidget(lvSeparation, 0, 0, 1, 2);
  eMidSepThresh = LabelledEdit(spl, 1, 0, "Mid color separation warning threshold", "eMidSepThresh", sep);
  eCloseSepThresh = LabelledEdit(spl, 2, 0, "Closest separation warning threshold", "eCloseSepThresh", sep);
  pl2->addWidget(sep);

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  SetRoiSheet(setup);
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(cbPasteAngle, &QCheckBox::clicked, this, [this] {
    RegionKind = cbPasteAngle->isChecked() ? 1 : 0;
    ShowPasteRoiPreview();
  });
  connect(cbUseCount, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(cbCodeResult, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(cbActiveMaxVis, &QCheckBox::clicked, this, [this] { EnableControls(); });
  for (QLineEdit* e : {eGridSizeX, eGridSizeY, eGridRows, eGridCols})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] {
    if (cbWholeImage->isChecked()) return;
    const bool ok = cbPasteAngle->isChecked() ? PasteRotatedBoxROI(eCenterX, eCenterY, edX, edY, eAngle, 0, true)
                                              : PasteBoxROI(eCenterX, eCenterY, edX, edY, true);
    (void)ok;
  });
  connect(bCopyROI, &QPushButton::clicked, this, [this] {
    if (cbWholeImage->isChecked()) return;
    if (cbPasteAngle->isChecked())
      CopyRotatedBoxROI(eCenterX, eCenterY, edX, edY, eAngle, 0);
    else
      CopyBoxROI(eCenterX, eCenterY, edX, edY);
  });
  SubscribeClipboardChange(this, [this](const void*) { UpdateActions(); }, &colors_);
}

TColorAnalyzerConfig::~TColorAnalyzerConfig() {
  UnsubscribeClipboardChange(this, &colors_);
  if (TColorAnalyzer* t = Analyzer()) {
    t->OnPasteRoi = nullptr;
    t->OnColorsChanged = nullptr;
  }
}

TColorAnalyzer* TColorAnalyzerConfig::Analyzer() const { return dynamic_cast<TColorAnalyzer*>(Tool()); }

// ---- the copy as the lists see it ----

TClassRefRow TColorAnalyzerConfig::TRows::ClassRow(int c) const {
  const TCMColor* k = list_.Get(c);
  TRowIcon icon = !k->Enabled ? TRowIcon::Disabled : !k->Active ? TRowIcon::Inactive
                  : k->HasWarning()                             ? TRowIcon::Warning
                                                                : TRowIcon::Good;
  return {k->Name, {QString::number(k->Code), ""}, icon, FromColorRef(k->VisCol), 2};
}

TClassRefRow TColorAnalyzerConfig::TRows::ReferenceRow(int c, int r) const {
  const TCMColor* k = list_.Get(c);
  const TCMColorReference* ref = k->GetReference(r);
  TRowIcon icon = TRowIcon::Disabled;
  if (k->Enabled && ref->Enabled) icon = !k->Active ? TRowIcon::Inactive : ref->Warning ? TRowIcon::Warning : TRowIcon::Good;
  return {ref->Name, {DateTimeText(ref->Created)}, icon};
}

bool TColorAnalyzerConfig::TRows::AddClass(const std::string& name) {
  return list_.NewColor(name, true, true, 1, 0) != nullptr;
}

TCMColor* TColorAnalyzerConfig::SelectedColor() const {
  const int c = Lists->SelectedClass();
  return c < 0 ? nullptr : colors_.Get(c);
}

TCMColorReference* TColorAnalyzerConfig::SelectedRef() const {
  TCMColor* c = SelectedColor();
  const int r = Lists->SelectedReference();
  return c && r >= 0 ? c->GetReference(r) : nullptr;
}

void TColorAnalyzerConfig::ModelEdited() {
  edited_ = true;
  UpdateActions();
}

// ---- binding ----

void TColorAnalyzerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TColorAnalyzer&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  eGridSizeX->setText(FloatText(t.GridSize.x, 3));
  eGridSizeY->setText(FloatText(t.GridSize.y, 3));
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
  Measure.ToControls(t.Measure);
  cbActiveMinDistance->setChecked(t.Distance.ActiveMin);
  eMinDistance->setText(FloatText(t.Distance.Min, 3));
  cbActiveMaxDistance->setChecked(t.Distance.ActiveMax);
  eMaxDistance->setText(FloatText(t.Distance.Max, 3));
  cbActiveMinSeparation->setChecked(t.SeparationActiveMin);
  eMinSeparation->setText(FloatText(t.SeparationMin, 3));
  eMorph->setText(ToQ(t.Morph));
  cbActiveMinHoleFilter->setChecked(t.HoleFilter.ActiveMin);
  cbActiveMaxHoleFilter->setChecked(t.HoleFilter.ActiveMax);
  eMinHoleFilter->setText(FloatText(t.HoleFilter.Min, 3));
  eMaxHoleFilter->setText(FloatText(t.HoleFilter.Max, 3));
  for (int i = 0; i < 5; ++i) rbSort[i]->setChecked(t.SortOrder == i);
  cbAscendingContourArea->setChecked(t.AscendingContourArea);
  cbAscendingX->setChecked(t.AscendingX);
  cbAscendingY->setChecked(t.AscendingY);
  eDistThreshold->setText(FloatText(t.DistThreshold, 3));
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
  TRangeFilter* filters[8] = {&t.BlobArea, &t.HoleCount, &t.AxisRatio, &t.AngleFilter,
                              &t.BoxLength, &t.BoxWidth, &t.ContourArea, &t.Circularity};
  for (int i = 0; i < 8; ++i) {
    cbActiveMin[i]->setChecked(filters[i]->ActiveMin);
    cbActiveMax[i]->setChecked(filters[i]->ActiveMax);
    eMin[i]->setText(FloatText(filters[i]->Min, 3));
    eMax[i]->setText(FloatText(filters[i]->Max, 3));
  }
  eSmoothFactor->setText(QString::number(t.SmoothFactor));
  eMidSepThresh->setText(FloatText(t.MidSepThresh, 3));
  eCloseSepThresh->setText(FloatText(t.CloseSepThresh, 3));
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  colors_.Assign(t.Colors());
  edited_ = false;
  t.OnPasteRoi = [this] { bPasteROI->click(); };
  t.OnColorsChanged = [this] {
    if (TColorAnalyzer* a = Analyzer()) colors_.Assign(a->Colors());
    edited_ = false;
    Lists->RefreshClasses();
    BuildSeparation();
  };
  EnableControls();
  Lists->RefreshClasses();
  ShowSelectedReference();
  BuildSeparation();
  initialised_ = true;
  UpdateActions();
}

void TColorAnalyzerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eGridSizeX, eGridSizeY, eUsePercent, eCenterX, eCenterY, edX, edY, eAngle, eMinDistance,
                       eMaxDistance, eMinSeparation, eMinHoleFilter, eMaxHoleFilter, eDistThreshold, eMidSepThresh,
                       eCloseSepThresh})
    TextToFloat(e->text());
  for (QLineEdit* e : {eGridRows, eGridCols, eMaxVis, eSmoothFactor}) TextToInt(e->text());
  for (int i = 0; i < 8; ++i) TextToFloat(eMin[i]->text()), TextToFloat(eMax[i]->text());
  Measure.Validate();
}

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
  t->HoleFilter = {cbActiveMinHoleFilter->isChecked(), cbActiveMaxHoleFilter->isChecked(),
                   TextToFloat(eMinHoleFilter->text()), TextToFloat(eMaxHoleFilter->text())};
  for (int i = 0; i < 5; ++i)
    if (rbSort[i]->isChecked()) t->SortOrder = i;
  t->AscendingContourArea = cbAscendingContourArea->isChecked();
  t->AscendingX = cbAscendingX->isChecked();
  t->AscendingY = cbAscendingY->isChecked();
  t->DistThreshold = float(TextToFloat(eDistThreshold->text()));
  t->CodeResult = cbCodeResult->isChecked();
  t->CodeResultType = bAny->isChecked() ? 1 : bSum->isChecked() ? 2 : 0;
  t->ColorReport = cbColorReport->isChecked();
  t->VisOrder = cbVisOrder->isChecked();
  t->VisName = cbVisName->isChecked();
  t->VisCode = cbVisCode->isChecked();
  t->ActiveMaxVis = cbActiveMaxVis->isChecked();
  t->MaxVis = TextToInt(eMaxVis->text());
  TRangeFilter* filters[8] = {&t->BlobArea, &t->HoleCount, &t->AxisRatio, &t->AngleFilter,
                              &t->BoxLength, &t->BoxWidth, &t->ContourArea, &t->Circularity};
  for (int i = 0; i < 8; ++i)
    *filters[i] = {cbActiveMin[i]->isChecked(), cbActiveMax[i]->isChecked(), TextToFloat(eMin[i]->text()),
                   TextToFloat(eMax[i]->text())};
  t->SmoothFactor = TextToInt(eSmoothFactor->text());
  t->MidSepThresh = TextToFloat(eMidSepThresh->text());
  t->CloseSepThresh = TextToFloat(eCloseSepThresh->text());
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->Colors().Assign(colors_);
  t->ComputeReferenceFeatures();
  edited_ = false;
  BuildSeparation();
}

void TColorAnalyzerConfig::Update() {
  TCustomCheckerToolConfig::Update();
  // A run changed the tool's distances and order: shown unless the lists hold edits.
  if (TColorAnalyzer* t = Analyzer(); t && !edited_) colors_.Assign(t->Colors());
  Lists->RefreshIcons();
  UpdateActions();
}

void TColorAnalyzerConfig::EnableControls() {
  const bool region = !cbWholeImage->isChecked();
  for (QWidget* w : plROI->findChildren<QWidget*>()) w->setEnabled(region);
  cbPasteAngle->setEnabled(true);
  const bool count = cbUseCount->isChecked();
  for (QLineEdit* e : {eGridSizeX, eGridSizeY}) e->setVisible(!count);
  for (QLineEdit* e : {eGridRows, eGridCols}) e->setVisible(count);
  for (QLabel* l : findChildren<QLabel*>()) {
    const QString t = l->text();
    if (t == "Grid-X (pix)" || t == "Grid-Y (pix)") l->setVisible(!count);
    if (t == "Grid rows" || t == "Grid cols") l->setVisible(count);
  }
  plCodeResult->setEnabled(cbCodeResult->isChecked());
  lMaxVis->setEnabled(cbActiveMaxVis->isChecked());
  eMaxVis->setEnabled(cbActiveMaxVis->isChecked());
  UpdateActions();
}

// ---- actions ----

double TColorAnalyzerConfig::EditNumber(QLineEdit* e, double fallback) const {
  try {
    return TextToFloat(e->text());
  } catch (const std::exception&) {
    return fallback;
  }
}

XYf TColorAnalyzerConfig::CellSize(XYf at) const {
  TColorAnalyzer* t = Analyzer();
  if (cbUseCount->isChecked()) {
    const double rows = EditNumber(eGridRows, 0), cols = EditNumber(eGridCols, 0);
    if (rows <= 0 || cols <= 0) return {10, 10};
    return {float(EditNumber(edX, 0) / rows), float(EditNumber(edY, 0) / cols)};
  }
  const double gx = EditNumber(eGridSizeX, -1), gy = EditNumber(eGridSizeY, -1);
  if (gx < 0 || gy < 0 || !t) return {10, 10};
  const Lin2f step = LocalToPixLine(*t, t->ArrState, Lin2f{at, {1, 0}});
  const double s = std::hypot(step.d.x, step.d.y);
  return s > 0 ? XYf{float(gx / s), float(gy / s)} : XYf{10, 10};
}

void TColorAnalyzerConfig::UpdateActions() {
  TColorAnalyzer* t = Analyzer();
  const TPick pick = t ? ParsePick(t->PasteText(), false) : TPick{};
  TCMColor* c = SelectedColor();
  TCMColorReference* r = SelectedRef();
  for (QAction* a : {aDelColor, aRenColor, aSetVis, aSetCode, aSetEnabled}) a->setEnabled(c);
  aSetEnabled->setChecked(c && c->Enabled);
  aAddRef->setEnabled(c && pick.Ok);
  lPaste->setVisible(pick.Ok);
  for (QAction* a : {aDelRef, aRenRef, aSetEnabledRef}) a->setEnabled(r);
  aSetEnabledRef->setChecked(r && r->Enabled);
  aDelAllRef->setEnabled(c && c->Count() > 0);
  aSetActive->setEnabled(c && c->Enabled);
  aSetActive->setChecked(c && c->Enabled && c->Active);
  ShowPickPreview();
}

void TColorAnalyzerConfig::ShowPickPreview() {
  TColorAnalyzer* t = Analyzer();
  if (!initialised_ || !t) return;
  const TPick pick = ParsePick(t->PasteText(), false);
  if (!pick.Ok || !pick.Point) return;
  TOverlay* o = t->Overlay();
  if (!o) return;
  // a cell of the grid in pixels around the point
  double w = EditNumber(eGridSizeX, -1), h = EditNumber(eGridSizeY, -1);
  if (cbUseCount->isChecked()) {
    const XYf local = CellSize(pick.Center);
    const Lin2f step = LocalToPixLine(*t, t->ArrState, Lin2f{pick.Center, {1, 0}});
    const double s = std::hypot(step.d.x, step.d.y);
    w = local.x * s, h = local.y * s;
  }
  if (w < 0 || h < 0) w = h = 10;
  const XYf c = LocalToPixPoint(*t, t->ArrState, pick.Center);
  o->DeleteItem("PasteROI");
  o->SetVertexStyle(0, 0xFF0000, 1);
  o->SetPen(2, 0xFF0000, 1);
  if (TOverlayPolygon* p = o->AddPolygon(RectanglePolygon(c.x, c.y, w, h))) {
    p->name = "PasteROI";
    p->closed = true;
  }
  o->Refresh();
}

void TColorAnalyzerConfig::AddReference() {
  TColorAnalyzer* t = Analyzer();
  TCMColor* c = SelectedColor();
  if (!t || !c) return;
  const std::string name = c->NextReferenceName();
  TPick pick = ParsePick(t->PasteText(), cbPasteAngle->isChecked());
  if (!pick.Ok) return;
  if (pick.Point) pick.Size = CellSize(pick.Center), pick.Angle = 0;
  TBitmap* bitmap = GetImageBitmap(*t);
  if (!bitmap) return;
  kravik::ArrState state = t->ArrState;
  kravik::_newArrChain(state);
  bool added = false;
  void* image = BitmapToArray(state, bitmap);
  TRoiParams roi;
  roi.Center = pick.Center, roi.Size = pick.Size, roi.Angle = pick.Angle;
  float scale = 1;
  M33f system = IdentityM33f;
  void* cut = image ? ExtractRoiImage(*t, state, image, 0, nullptr, nullptr, roi, scale, system) : nullptr;
  if (kravik::isMatr(cut) && kravik::arrType(cut) == kravik::t::RGB) {
    TCMColorReference* ref = c->NewReference(name);
    ref->SetPixels(cut);
    ref->ComputeFeatures(state);
    added = true;
    DrawPickRect(*t, LocalToPixXYfArr(*t, state, RotatedRectanglePolygon(pick.Center.x, pick.Center.y, pick.Size.x,
                                                                           pick.Size.y, pick.Angle)));
  }
  if (cut && cut != image) kravik::_delArr(state, cut);
  kravik::_deleteUnkept(state, 1);
  if (!added) return;
  Lists->RefreshClasses();
  Lists->RefreshReferences(name);
  ShowSelectedReference();
  ModelEdited();
  BuildSeparation();
}

void TColorAnalyzerConfig::SetDisplayColor() {
  TCMColor* c = SelectedColor();
  if (!c) return;
  QColorDialog dlg(this);
  dlg.setObjectName("ColorDialog");
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  dlg.setCurrentColor(FromColorRef(c->VisCol));
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  c->VisCol = ToColorRef(dlg.currentColor());
  Lists->RefreshClasses();
  ModelEdited();
}

void TColorAnalyzerConfig::ToggleEnabled() {
  if (TCMColor* c = SelectedColor()) c->Enabled = !c->Enabled;
  Lists->RefreshIcons();
  ModelEdited();
  BuildSeparation();
}

void TColorAnalyzerConfig::ToggleActive() {
  if (TCMColor* c = SelectedColor()) c->Active = !c->Active;
  Lists->RefreshIcons();
  ModelEdited();
  BuildSeparation();
}

void TColorAnalyzerConfig::ToggleEnabledRef() {
  if (TCMColorReference* r = SelectedRef()) r->Enabled = !r->Enabled;
  Lists->RefreshIcons();
  ModelEdited();
  BuildSeparation();
}

void TColorAnalyzerConfig::ShowSelectedReference() {
  TCMColorReference* r = SelectedRef();
  Selected.Show(r ? r->CreateBitmap() : nullptr);
}

void TColorAnalyzerConfig::ComputeFeatures() {
  TColorAnalyzer* t = Analyzer();
  if (!t) return;
  for (int i = 0; i < colors_.Count(); ++i)
    if (colors_.Get(i)->Enabled)
      for (int r = 0; r < colors_.Get(i)->Count(); ++r) colors_.Get(i)->GetReference(r)->ComputeFeatures(t->ArrState);
}

void TColorAnalyzerConfig::BuildSeparation() {
  TColorAnalyzer* t = Analyzer();
  ComputeFeatures();
  lvSeparation->setSortingEnabled(false);
  lvSeparation->clear();
  const TColorMeasure m = t ? t->Measure : TColorMeasure{};
  const double midThresh = EditNumber(eMidSepThresh, t ? t->MidSepThresh : 0);
  const double closeThresh = EditNumber(eCloseSepThresh, t ? t->CloseSepThresh : 0);
  auto f2 = [](double v) { return QString::asprintf("%.2f", v); };
  for (int i = 0; i < colors_.Count(); ++i) {
    TCMColor* c = colors_.Get(i);
    if (!c->Enabled) continue;
    auto* item = new QTreeWidgetItem(lvSeparation);
    item->setText(0, ToQ(c->Name));
    for (int k = 1; k < 6; ++k) item->setTextAlignment(k, k == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (c->Count() == 0) {
      item->setIcon(0, RowIcon(TRowIcon::None));
      for (int k = 1; k < 6; ++k) item->setText(k, "--");
      continue;
    }
    TCMColorReference* worst = nullptr;
    double G = 0, E = 0, H = 0, A = 0;
    const TCMColor* closest = nullptr;
    for (int j = 0; j < c->Count(); ++j) {
      TCMColorReference* rj = c->GetReference(j);
      rj->Warning = false;
      if (!rj->Enabled) continue;
      double sum = 0, mn = 0;
      int n = 0;
      for (int k = 0; k < c->Count(); ++k) {
        const TCMColorReference* rk = c->GetReference(k);
        if (k == j || !rk->Enabled) continue;
        const double d = ColorDistance(rj->Features, rk->Features, m);
        sum += d, mn = n == 0 ? d : std::min(mn, d), ++n;
      }
      if (n > 0 && (!worst || sum / n > G)) worst = rj, G = sum / n, E = mn;
      for (int o = 0; o < colors_.Count(); ++o) {
        const TCMColor* other = colors_.Get(o);
        if (other == c || !other->Enabled) continue;
        double os = 0, omin = 0;
        int on = 0;
        for (int k = 0; k < other->Count(); ++k) {
          if (!other->GetReference(k)->Enabled) continue;
          const double d = ColorDistance(rj->Features, other->GetReference(k)->Features, m);
          os += d, omin = on == 0 ? d : std::min(omin, d), ++on;
        }
        if (on > 0 && (!closest || os / on < H)) closest = other, H = os / on, A = omin;
      }
    }
    item->setText(1, worst ? f2(G) : "--");
    item->setText(2, closest ? ToQ(closest->Name) : "--");
    item->setText(3, closest ? f2(H) : "--");
    double mid = 100, mnDb = 100;
    if (worst && closest) {
      mid = SeparationDb(H, G), mnDb = SeparationDb(A, E);
      item->setText(4, f2(mid));
      item->setText(5, f2(mnDb));
    } else {
      item->setText(4, "--");
      item->setText(5, "--");
    }
    TRowIcon icon = TRowIcon::Good;
    if (mid < midThresh && mnDb < closeThresh && worst) {
      worst->Warning = true;
      icon = TRowIcon::Warning;
    } else if (!c->Active) {
      icon = TRowIcon::Inactive;
    }
    item->setIcon(0, RowIcon(icon));
  }
  lvSeparation->setSortingEnabled(true);
  lvSeparation->sortByColumn(0, Qt::AscendingOrder);
  Lists->RefreshIcons();
  UpdateActions();
}

}  // namespace zyl
