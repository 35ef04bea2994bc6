/*
 * Builds the configuration form of the surface analyzer and keeps it in step with the tool.
 * ToolToControls copies the settings to the controls, binds the panels to the tool's own colour
 * and texture lists and installs callbacks on the tool; ControlsToTool reads the controls back,
 * and the destructor removes the callbacks. Teaching takes a pick from the paste text, cuts its
 * pixels and adds a reference directly to the selected class, after which the separation lists are
 * filled again. Most user actions run through Guarded, and many end in UpdateTeachActions, which
 * also redraws the pick rectangle on the overlay.
 */
#include "tools/colour/ui/SurfaceAnalyzerConfig.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/ToolClipboard.h"
#include "checker/ToolMapping.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FeatureEdit.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "foundation/NamedValues.h"
#include "foundation/RegionShapes.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "views/Overlay.h"

namespace zyl {

using namespace frameui;
using namespace surfaceanalyzer;

namespace {

// The index is the value of ClassificationType: it becomes the button's tag and is what
// ControlsToTool stores. EnableControls relies on 0 being colour only and 1 texture only, so a new
// order here would change the meaning of stored settings.
const char* const kTypeNames[5] = {"rbColor", "rbTexture", "rbColorTexture", "rbTextureColor", "rbCombined"};
const char* const kTypeCaptions[5] = {"Color only", "Texture only", "Color, then texture", "Texture, then color",
                                      "Combined"};
// The order is centre X, centre Y, size X, size Y, angle, the same as in the edit arrays below and
// in the tool's Links.
const char* const kBrowseNames[5] = {"bBrowseCenterX", "bBrowseCenterY", "bBrowseSizeX", "bBrowseSizeY",
                                     "bBrowseAngle"};

// Lets the separation lists be filled while a threshold edit holds something that is no number:
// the caller passes the tool's present value as fallback. ControlsToTool converts the same edits
// without this help, so there the error is raised.
double EditNumber(QLineEdit* e, double fallback) {
  try {
    return TextToFloat(e->text());
  } catch (const std::exception&) {
    return fallback;
  }
}

// A radio group by the buttons' "Tag" properties; -1 when none is checked.
int CheckedTag(std::initializer_list<QRadioButton*> buttons) {
  for (QRadioButton* b : buttons)
    if (b->isChecked()) return b->property("Tag").toInt();
  return -1;
}

// Qt does not let the checked button of an exclusive group be unchecked by setChecked(false); it
// gives way when another one is checked. A tag that no button has, such as the -1 of CheckedTag,
// therefore leaves an existing choice as it is.
void CheckTag(std::initializer_list<QRadioButton*> buttons, int tag) {
  for (QRadioButton* b : buttons) b->setChecked(b->property("Tag").toInt() == tag);
}

// The tag ties a button to a stored number, independent of its place or caption. CheckedTag turns
// a missing property into 0, so each button that goes into these groups should be made here.
QRadioButton* TaggedRadio(QWidget* parent, const char* name, const QString& caption, int tag) {
  QRadioButton* b = Radio(parent, name, caption);
  b->setProperty("Tag", tag);
  return b;
}

// A read-only list of a cell's distances: "Name", "Distance" and the value columns.
QTreeWidget* NewCellList(QWidget* parent, const char* name, const QStringList& values) {
  // Two fixed columns come first, so value k of a cell belongs in column k + 2;
  // FillCurrentSeparation counts on that offset.
  auto* lv = new QTreeWidget(parent);
  lv->setObjectName(name);
  lv->setHeaderLabels(QStringList{"Name", "Distance"} + values);
  lv->setRootIsDecorated(false);
  lv->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv->setContextMenuPolicy(Qt::CustomContextMenu);
  lv->header()->setStretchLastSection(false);
  lv->setColumnWidth(0, 100);
  lv->setColumnWidth(1, 55);
  for (int i = 2; i < lv->columnCount(); ++i) lv->setColumnWidth(i, 50);
  for (int i = 1; i < lv->columnCount(); ++i) lv->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  FitColumnsToContents(lv);  // no caption cut before the first fill
  return lv;
}

}  // namespace

// Creates the pages in the order of their tabs and then connects what spans several pages. No tool
// is needed yet: the values, the lists and the tool's callbacks come with ToolToControls. Handlers
// look the tool up when they run and keep no pointer to it from here.
TSurfaceAnalyzerConfig::TSurfaceAnalyzerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TSurfaceAnalyzerConfig");
  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* sl = new QHBoxLayout(setup);
  pcSetup = new QTabWidget(setup);
  pcSetup->setObjectName("pcSetup");
  // Wraps one class panel in its own tab and returns the panel, so that colours and textures
  // differ only by names and model. The model is a member of the form that is bound to the tool's
  // list later, so its address can be given now.
  auto panel = [this](const char* page, const QString& caption, const TSwitchedPanelNames& names, ISwitchedModel* model) {
    QWidget* w = new QWidget(pcSetup);
    w->setObjectName(page);
    auto* l = new QVBoxLayout(w);
    auto* p = new TSwitchedClassPanel(w, names, model);
    l->addWidget(p);
    pcSetup->addTab(w, caption);
    return p;
  };
  // The names are matched by position. Swapping two of them compiles but gives an action or a
  // control the other's name.
  ColorPanel = panel("tsColor", "Color",
                     {"Color", "lvColorReferences", "pmColorReference", "lColorPaste", "pbColorReference", "lColorRefH",
                      "lColorRefW", "aAddColor", "aDelColor", "aAddColorRef", "aDelColorRef", "aRenColor",
                      "aRenColorRef", "aDelAllColorRef", "aSetColorCode", "aSetColorVis", "aSetColorActive",
                      "aSetColorEnabled", "aSetColorRefEnabled"},
                     &colorRows_);
  TexturePanel = panel("tsTexture", "Texture",
                       {"Texture", "lvTextureReferences", "pmTextureReference", "lTexturePaste", "pbTextureReference",
                        "lTextureRefH", "lTextureRefW", "aAddTexture", "aDelTexture", "aAddTextureRef",
                        "aDelTextureRef", "aRenTexture", "aRenTextureRef", "aDelAllTextureRef", "aSetTextureCode",
                        "aSetTextureVis", "aSetTextureActive", "aSetTextureEnabled", "aSetTextureRefEnabled"},
                       &textureRows_);
  sl->addWidget(pcSetup, 3);
  auto* right = new QVBoxLayout;
  QGroupBox* ref = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(ref);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(ref))->addWidget(cbReference);
  right->addWidget(ref);
  QGroupBox* roi = Group(setup, "gbROI", "ROI");
  auto* rl = new QGridLayout(roi);
  cbWholeImage = Check(roi, "cbWholeImage", "Whole image");
  rl->addWidget(cbWholeImage, 0, 0, 1, 3);
  plROI = new QWidget(roi);
  plROI->setObjectName("plROI");
  auto* pl = new QGridLayout(plROI);
  pl->setContentsMargins(0, 0, 0, 0);
  // Index i means the same value in these three arrays, in bBrowse, in kBrowseNames and in the
  // tool's Links. The first array holds the addresses of the members, because the edits themselves
  // are created in the loop.
  QLineEdit** edits[5] = {&eCenterX, &eCenterY, &eSizeX, &eSizeY, &eAngle};
  const char* editNames[5] = {"eCenterX", "eCenterY", "eSizeX", "eSizeY", "eAngle"};
  const char* captions[5] = {"Center-X", "Center-Y", "dX", "dY", "Angle"};
  for (int i = 0; i < 5; ++i) {
    *edits[i] = LabelledEdit(pl, i, 0, captions[i], editNames[i], plROI);
    bBrowse[i] = Button(plROI, kBrowseNames[i], "...");
    bBrowse[i]->setMaximumWidth(28);
    pl->addWidget(bBrowse[i], i, 2);
    // The edit is captured by value, since the array and i are gone when the button is clicked,
    // and the capture comes after the edit was created. The text chosen may be the caption of a
    // result item, which ControlsToTool turns into a link.
    connect(bBrowse[i], &QPushButton::clicked, this, [this, e = *edits[i]] {
      std::string text = ToStd(e->text());
      if (BrowseValueItem(text)) e->setText(ToQ(text));
    });
  }
  bPasteROI = Button(plROI, "bPasteROI", "Paste ROI", "Paste ROI from Clipboard");
  bCopyROI = Button(plROI, "bCopyROI", "Copy ROI", "Copy ROI to Clipboard");
  pl->addWidget(bPasteROI, 5, 0, 1, 2);
  pl->addWidget(bCopyROI, 5, 2);
  rl->addWidget(plROI, 1, 0, 1, 3);
  cbPasteAngle = Check(roi, "cbPasteAngle", "Paste angle");
  rl->addWidget(cbPasteAngle, 2, 0, 1, 3);
  auto* gl = new QGridLayout;
  eGridSizeX = LabelledEdit(gl, 0, 0, "Grid-X (pix)", "eGridSizeX", roi);
  eGridSizeY = LabelledEdit(gl, 1, 0, "Grid-Y (pix)", "eGridSizeY", roi);
  eGridRows = LabelledEdit(gl, 2, 0, "Grid rows", "eGridRows", roi);
  eGridCols = LabelledEdit(gl, 3, 0, "Grid cols", "eGridCols", roi);
  cbUseCount = Check(roi, "cbUseCount", "Use rows/cols");
  gl->addWidget(cbUseCount, 4, 0, 1, 2);
  eUsePercent = LabelledEdit(gl, 5, 0, "Use %", "eUsePercent", roi);
  rl->addLayout(gl, 3, 0, 1, 3);
  // numbers, however narrow the column; the grid's edits under the region's, as wide (the
  // region's browse and copy column beside)
  for (QLineEdit* e : {eCenterX, eCenterY, eSizeX, eSizeY, eAngle, eGridSizeX, eGridSizeY, eGridRows, eGridCols, eUsePercent})
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance("-0000.000") + 12);
  // Both grids get the caption width of the wider one, so their edits line up although they are
  // separate layouts. With widest labels of 60 and 90 pixels, column 0 becomes at least 90 in
  // both. The cast leaves out check boxes and buttons in column 0, which span further columns and
  // would widen it for nothing.
  int captionWidth = 0;
  for (QGridLayout* g : {pl, gl})
    for (int r = 0; r < g->rowCount(); ++r)
      if (QLayoutItem* item = g->itemAtPosition(r, 0); item && item->widget() && qobject_cast<QLabel*>(item->widget()))
        captionWidth = std::max(captionWidth, item->widget()->sizeHint().width());
  for (QGridLayout* g : {pl, gl}) {
    g->setColumnMinimumWidth(0, captionWidth);
    g->setColumnStretch(1, 1);
  }
  // (an empty column takes no spacing before it)
  gl->setColumnMinimumWidth(2, std::max(bBrowse[0]->maximumWidth(), bCopyROI->sizeHint().width()) + pl->horizontalSpacing());
  ref->setMaximumWidth(340);
  roi->setMaximumWidth(340);
  right->addWidget(roi);
  right->addStretch();
  sl->addLayout(right, 1);
  // One pair of connections serves both panels. The panel is captured by value, and an edit
  // refills only the separation list of its own family.
  for (TSwitchedClassPanel* p : {ColorPanel, TexturePanel}) {
    connect(p, &TSwitchedClassPanel::SelectionChanged, this, Guarded([this] { UpdateTeachActions(); }));
    connect(p, &TSwitchedClassPanel::Edited, this, Guarded([this, p] {
              MarkEdited();
              if (p == ColorPanel) FillColorSeparation();
              else FillTextureSeparation();
            }));
  }
  connect(ColorPanel, &TSwitchedClassPanel::AddReferenceRequested, this, Guarded([this] { AddColorReference(); }));
  connect(TexturePanel, &TSwitchedClassPanel::AddReferenceRequested, this,
          Guarded([this] { AddTextureReference(); }));

  // ---- Classification ----
  QWidget* cls = AddPage("tsClassification", "Classification");
  auto* kl = new QGridLayout(cls);
  QGroupBox* colorFeatures = Group(cls, "gbColorFeatures", "Color features");
  auto* cfl = new QVBoxLayout(colorFeatures);
  Measure = BuildColorMeasureGroup(colorFeatures, "Color distance", "By square root of normalized S and I (as selected)",
                                   "By normalized S and I (as selected)", true);
  cfl->addWidget(Measure.Group);
  // With this prefix and flag the controls become "cbColorActiveMinDistance", "eColorMinDistance"
  // and so on, so they do not clash with the texture limits, which use the same builder on the
  // same page.
  ColorLimits = BuildLimitGroup(colorFeatures, "Color", "Active", "Color constraints", "gbColorConstraints");
  cfl->addWidget(ColorLimits.Group);
  gbColorDecimation = Group(colorFeatures, "gbColorDecimation", "Image decimation");
  auto* cdl = new QGridLayout(gbColorDecimation);
  cbColorUseDecimation = Check(gbColorDecimation, "cbColorUseDecimation", "Active");
  cdl->addWidget(cbColorUseDecimation, 0, 0, 1, 2);
  eColorHorizDecimation = LabelledEdit(cdl, 1, 0, "Horizontal", "eColorHorizDecimation", gbColorDecimation);
  eColorVertDecimation = LabelledEdit(cdl, 2, 0, "Vertical", "eColorVertDecimation", gbColorDecimation);
  NumberWide(eColorHorizDecimation);
  NumberWide(eColorVertDecimation);
  cdl->setColumnStretch(2, 1);
  cfl->addWidget(gbColorDecimation);
  kl->addWidget(colorFeatures, 0, 0, 2, 1);
  QGroupBox* textureFeatures = Group(cls, "gbTextureFeatures", "Texture features");
  auto* tfl = new QGridLayout(textureFeatures);
  Texture = BuildTextureSettings(textureFeatures, "Texture", "Texture distance");
  TextureLimits = BuildLimitGroup(textureFeatures, "Texture", "Active", "Texture constraints", "gbTextureConstraints");
  // decimation and normalizing side by side, the distance below them: the page fits a
  // 1366 pixels wide screen
  tfl->addWidget(TextureLimits.Group, 0, 0, 1, 2);
  tfl->addWidget(Texture.Decimation, 1, 0);
  tfl->addWidget(Texture.Normalizing, 1, 1);
  tfl->addWidget(Texture.Distance, 2, 0, 1, 2);
  kl->addWidget(textureFeatures, 0, 1);
  QGroupBox* type = Group(cls, "gbClassificationType", "Classification type");
  // the five choices in three columns, so that the page stays low
  auto* tyl = new QGridLayout(type);
  // Three buttons to a row: "Combined", i = 4, goes to row 1, column 1. The index is also the tag,
  // so place and stored value come from one number. The clicked signal comes from the user only;
  // ToolToControls has to call EnableControls itself.
  for (int i = 0; i < 5; ++i) {
    rbType[i] = TaggedRadio(type, kTypeNames[i], kTypeCaptions[i], i);
    tyl->addWidget(rbType[i], i / 3, i % 3);
    connect(rbType[i], &QRadioButton::clicked, this, Guarded([this] { EnableControls(); }));
  }
  kl->addWidget(type, 1, 1);
  // Row 2 holds nothing and takes the spare height, so the groups stay together at the top.
  kl->setRowStretch(2, 1);

  // ---- Separation ----
  QWidget* sepPage = AddPage("tsSeparation", "Separation");
  auto* spl = new QVBoxLayout(sepPage);
  pcSeparation = new QTabWidget(sepPage);
  pcSeparation->setObjectName("pcSeparation");
  spl->addWidget(pcSeparation);
  QWidget* refSep = new QWidget(pcSeparation);
  refSep->setObjectName("tsReferenceSeparation");
  auto* rsl = new QGridLayout(refSep);
  lvColorSeparation = NewSeparationList(refSep, "lvColorSeparation", "Color name", "Closest col");
  lvTextureSeparation = NewSeparationList(refSep, "lvTextureSeparation", "Texture name", "Closest tex");
  rsl->addWidget(lvColorSeparation, 0, 0, 1, 2);
  eColorMidSepThresh = LabelledEdit(rsl, 1, 0, "Mid color separation warning threshold", "eColorMidSepThresh", refSep);
  eColorCloseSepThresh =
      LabelledEdit(rsl, 2, 0, "Closest color separation warning threshold", "eColorCloseSepThresh", refSep);
  rsl->addWidget(lvTextureSeparation, 3, 0, 1, 2);
  eTextureMidSepThresh =
      LabelledEdit(rsl, 4, 0, "Mid texture separation warning threshold", "eTextureMidSepThresh", refSep);
  eTextureCloseSepThresh =
      LabelledEdit(rsl, 5, 0, "Closest texture separation warning threshold", "eTextureCloseSepThresh", refSep);
  // The signal comes when the edit is left or Return is pressed, not with every key. The lists
  // then use the new threshold straight from the edit, while the tool gets it only in
  // ControlsToTool.
  for (QLineEdit* e : {eColorMidSepThresh, eColorCloseSepThresh})
    connect(e, &QLineEdit::editingFinished, this, Guarded([this] { FillColorSeparation(); }));
  for (QLineEdit* e : {eTextureMidSepThresh, eTextureCloseSepThresh})
    connect(e, &QLineEdit::editingFinished, this, Guarded([this] { FillTextureSeparation(); }));
  pcSeparation->addTab(refSep, "Reference separation");
  QWidget* curSep = new QWidget(pcSeparation);
  curSep->setObjectName("tsCurrentSeparation");
  auto* csl = new QVBoxLayout(curSep);
  QGroupBox* sub = Group(curSep, "gbCurrentSubimage", "Current subimage");
  auto* subl = new QGridLayout(sub);
  eCurrentSepRow = LabelledEdit(subl, 0, 0, "Row", "eCurrentSepRow", sub);
  eCurrentSepCol = LabelledEdit(subl, 0, 2, "Col", "eCurrentSepCol", sub);
  bUpdateCurrentSep = Button(sub, "bUpdateCurrentSep", "Update");
  subl->addWidget(bUpdateCurrentSep, 0, 4);
  subl->setColumnStretch(5, 1);
  csl->addWidget(sub);
  pcCurrentSeparation = new QTabWidget(curSep);
  pcCurrentSeparation->setObjectName("pcCurrentSeparation");
  lvColorFeatures = NewCellList(pcCurrentSeparation, "lvColorFeatures", {"H", "S", "I", "H Std", "S Std", "I Std"});
  QStringList bands;
  for (const char* b : TextureBandNames) bands << b;
  lvTextureFeatures = NewCellList(pcCurrentSeparation, "lvTextureFeatures", bands);
  pcCurrentSeparation->addTab(lvColorFeatures, "Color");
  pcCurrentSeparation->addTab(lvTextureFeatures, "Texture");
  csl->addWidget(pcCurrentSeparation, 1);
  pcSeparation->addTab(curSep, "Current separation");
  // Gives a list its popup with one checkable action and returns the action, whose state
  // FillCurrentSeparation reads. Switching redraws the last cell from the stored copy at once and
  // reports the change afterwards, so the display need not wait for new values.
  auto deviationMenu = [this](QTreeWidget* list, const char* menuName, const char* actionName) {
    auto* menu = new QMenu(this);
    menu->setObjectName(menuName);
    QAction* a = Action(this, actionName, "Show deviation");
    a->setCheckable(true);
    addAction(a);
    menu->addAction(a);
    connect(a, &QAction::triggered, this, Guarded([this] {
              FillCurrentSeparation();
              Changed();
            }));
    connect(list, &QWidget::customContextMenuRequested, this,
            [menu, list](const QPoint& p) { PopupMenu(*menu, list->viewport()->mapToGlobal(p)); });
    return a;
  };
  aShowColorDeviation = deviationMenu(lvColorFeatures, "pmColorSeparation", "aShowColorDeviation");
  aShowTextureDeviation = deviationMenu(lvTextureFeatures, "pmTextureSeparation", "aShowTextureDeviation");
  // The button fills no list itself. New values reach the form through the tool's
  // OnCellSeparation, which ends in ShowCurrentSeparation.
  connect(bUpdateCurrentSep, &QPushButton::clicked, this, [this] { Changed(); });

  // ---- Blobs ----
  QWidget* blobs = AddPage("tsBlobs", "Blobs");
  auto* bpl = new QVBoxLayout(blobs);
  pcBlobs = new QTabWidget(blobs);
  pcBlobs->setObjectName("pcBlobs");
  bpl->addWidget(pcBlobs);
  QWidget* analysis = new QWidget(pcBlobs);
  analysis->setObjectName("tsBlobAnalysis");
  auto* al = new QGridLayout(analysis);
  QGroupBox* morph = Group(analysis, "gbMorphology", "Morphology and smoothing");
  auto* ml = new QGridLayout(morph);
  eMorph = LabelledEdit(ml, 0, 0, "Morphology", "eMorph", morph);
  ml->addWidget(new QLabel("[e=erode, d=dilate)", morph), 0, 2);
  eSmoothFactor = LabelledEdit(ml, 1, 0, "Smooth factor", "eSmoothFactor", morph);
  al->addWidget(morph, 0, 0);
  HoleFilter = BuildHoleFilterGroup(analysis);
  al->addWidget(HoleFilter.Group, 1, 0);
  Sort = BuildSortGroup(analysis);
  al->addWidget(Sort.Group, 0, 1, 2, 1);
  QGroupBox* strings = Group(analysis, "gbResultString", "Result string");
  auto* stl = new QVBoxLayout(strings);
  cbCodeResult = Check(strings, "cbCodeResult", "Create code grid string result");
  plCodeResult = new QWidget(strings);
  plCodeResult->setObjectName("plCodeResult");
  auto* crl = new QHBoxLayout(plCodeResult);
  crl->setContentsMargins(16, 0, 0, 0);
  // The tags 0 and 1 are the values of CodeResultType.
  rbRaw = TaggedRadio(plCodeResult, "rbRaw", "Raw", 0);
  rbFinal = TaggedRadio(plCodeResult, "rbFinal", "Final", 1);
  crl->addWidget(rbRaw);
  crl->addWidget(rbFinal);
  crl->addStretch();
  stl->addWidget(cbCodeResult);
  stl->addWidget(plCodeResult);
  al->addWidget(strings, 2, 0);
  al->setRowStretch(3, 1);
  pcBlobs->addTab(analysis, "Blob analysis");
  QWidget* constraints = new QWidget(pcBlobs);
  constraints->setObjectName("tsBlobConstraints");
  auto* fgl = new QGridLayout(constraints);
  BuildBlobFilterGroups(constraints, fgl, Filters);
  fgl->setRowStretch(4, 1);
  pcBlobs->addTab(constraints, "Constraints");
  QWidget* classPage = new QWidget(pcBlobs);
  classPage->setObjectName("tsBlobClassification");
  auto* cpl = new QHBoxLayout(classPage);
  FeatureEdit = new TFeatureEdit(classPage);
  FeatureEdit->HideDisplayColor();
  cpl->addWidget(FeatureEdit, 1);
  auto* side = new QVBoxLayout;
  QGroupBox* vis = Group(classPage, "gbVisualization", "Visualization");
  auto* vl = new QVBoxLayout(vis);
  cbShowOrder = Check(vis, "cbShowOrder", "Include order");
  cbShowNames = Check(vis, "cbShowNames", "Include color/texture names");
  cbShowCode = Check(vis, "cbShowCode", "Include code");
  cbShowClassName = Check(vis, "cbShowClassName", "Include class name");
  cbShowDistance = Check(vis, "cbShowDistance", "Include distance");
  cbShowSeparation = Check(vis, "cbShowSeparation", "Include separation");
  for (QCheckBox* b : {cbShowOrder, cbShowNames, cbShowCode, cbShowClassName, cbShowDistance, cbShowSeparation})
    vl->addWidget(b);
  // These tags are the values of ShowBlobs. SelectDlgGetCount tests the tool's setting for 1,
  // dominant class only, and 2, limited number, so the numbers must agree with it.
  rbShowAll = TaggedRadio(vis, "rbShowAll", "Show all blobs", 0);
  rbShowDominant = TaggedRadio(vis, "rbShowDominant", "Show only dominant class", 1);
  rbShowLimit = TaggedRadio(vis, "rbShowLimit", "Limit to max", 2);
  eShowLimit = Edit(vis, "eShowLimit");
  for (QRadioButton* b : {rbShowAll, rbShowDominant, rbShowLimit}) {
    vl->addWidget(b);
    connect(b, &QRadioButton::clicked, this, Guarded([this] { EnableControls(); }));
  }
  vl->addWidget(eShowLimit);
  side->addWidget(vis);
  QGroupBox* dominant = Group(classPage, "gbDominant", "Dominant class definition");
  auto* dl = new QVBoxLayout(dominant);
  rbDominantArea = TaggedRadio(dominant, "rbDominantArea", "Largest total area for class", 0);
  rbDominantCount = TaggedRadio(dominant, "rbDominantCount", "Number of blobs in class", 1);
  dl->addWidget(rbDominantArea);
  dl->addWidget(rbDominantCount);
  side->addWidget(dominant);
  side->addStretch();
  cpl->addLayout(side);
  pcBlobs->addTab(classPage, "Classification");
  QWidget* statsPage = new QWidget(pcBlobs);
  statsPage->setObjectName("tsBlobStatistics");
  FeatureStatistics = new TFeatureStatistics(statsPage);
  (new QVBoxLayout(statsPage))->addWidget(FeatureStatistics);
  pcBlobs->addTab(statsPage, "Statistics");
  // A guarded handler returns nothing, so the answer leaves through the captured variable.
  // Capturing a local by reference works because the handler is called at once, and when it raises
  // an error the answer stays false.
  FeatureEdit->OnCanGetReferences = [this](TFeatureEdit*) {
    bool can = false;
    Guarded([this, &can] { can = FeatureEditCanGetReferences(); })();
    return can;
  };
  // Here too the handler runs before the callback returns, so the parameters may be captured by
  // reference.
  FeatureEdit->OnGetReferences = [this](TFeatureEdit*, const std::vector<std::string>& names, const std::string& selected) {
    Guarded([&] { FeatureEditGetReferences(names, selected); })();
  };
  FeatureEdit->OnReferencesChanged = [this](TFeatureEdit*) { Changed(); };
  // The statistics show the same feature list as the editor and are told to follow when classes
  // are added or removed there.
  FeatureEdit->OnFeatureListChanged = [this](TFeatureEdit*) { FeatureStatistics->UpdateList(); };

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  SetRoiSheet(setup);
  RegionKind = 0;
  connect(cbWholeImage, &QCheckBox::clicked, this, Guarded([this] { EnableControls(); }));
  // RegionKind is 1 for a region with an angle and 0 for one without. The preview is renewed right
  // after, since it would otherwise still show the former kind.
  connect(cbPasteAngle, &QCheckBox::clicked, this, [this] {
    RegionKind = cbPasteAngle->isChecked() ? 1 : 0;
    ShowPasteRoiPreview();
  });
  connect(cbUseCount, &QCheckBox::clicked, this, Guarded([this] { EnableControls(); }));
  connect(cbCodeResult, &QCheckBox::clicked, this, Guarded([this] { EnableControls(); }));
  // The pick rectangle's size depends on these edits, so it is redrawn with every change of text.
  // Qt sends textChanged for setText as well, which is why ToolToControls holds the drawing back
  // with ready_.
  for (QLineEdit* e : {eGridSizeX, eGridSizeY, eGridRows, eGridCols})
    connect(e, &QLineEdit::textChanged, this, Guarded([this] { UpdateTeachActions(); }));
  // The rectangle is shown only on certain pages, so turning a page has to draw or remove it.
  for (QTabWidget* w : {pcConfig, pcSeparation})
    connect(w, &QTabWidget::currentChanged, this, Guarded([this] { UpdateTeachActions(); }));
  ConnectRegionCopyPaste(this, bPasteROI, bCopyROI, cbWholeImage, cbPasteAngle, eCenterX, eCenterY, eSizeX, eSizeY, eAngle);
  // The address of colors_ serves as the key of this subscription, not its content. The destructor
  // has to pass the same pair of form and address to end it.
  SubscribeClipboardChange(this, [handler = Guarded([this] { UpdateTeachActions(); })](const void*) { handler(); }, &colors_);
}

// Takes back what the form put into the tool. The callbacks capture this form, and the tool may
// live on after it, so a callback left behind would run on a destroyed object. ShowRejectedOnly is
// reset as well, as it serves only the reference dialog.
TSurfaceAnalyzerConfig::~TSurfaceAnalyzerConfig() {
  UnsubscribeClipboardChange(this, &colors_);
  if (TSurfaceAnalyzer* t = Analyzer()) {
    t->OnPasteRoi = nullptr;
    t->WatchingCell = nullptr;
    t->OnCellPicked = nullptr;
    t->OnColorsChanged = nullptr;
    t->OnTexturesChanged = nullptr;
    t->OnCellSeparation = nullptr;
    t->ShowRejectedOnly = false;
  }
}

// Gives null without a tool or with a tool of another type. The destructor uses this form because
// it must not raise an error; the handlers use GetTool.
TSurfaceAnalyzer* TSurfaceAnalyzerConfig::Analyzer() const { return dynamic_cast<TSurfaceAnalyzer*>(Tool()); }

// Raises "Config error" instead of returning null, so a handler stops at this call and whatever it
// does later is not reached.
TSurfaceAnalyzer& TSurfaceAnalyzerConfig::GetTool() const {
  TSurfaceAnalyzer* t = Analyzer();
  if (!t) throw std::runtime_error("Config error");
  return *t;
}

// Wraps a handler so that it runs inside ShowErrorsOf. Slots need this because Qt does not support
// exceptions that leave a slot, and handlers here can raise them, for instance from GetTool.
std::function<void()> TSurfaceAnalyzerConfig::Guarded(std::function<void()> handler) {
  return [this, handler = std::move(handler)] { ShowErrorsOf(this, handler); };
}

void TSurfaceAnalyzerConfig::MarkEdited() {
  UpdateTeachActions();
}

// Both levels have to be asked: the inner tab widget keeps its current page while another outer
// page is shown, so the inner name alone would also match when the user is on "Setup".
bool TSurfaceAnalyzerConfig::ShowsCurrentSeparation() const {
  return pcConfig->currentWidget() && pcConfig->currentWidget()->objectName() == "tsSeparation" &&
         pcSeparation->currentWidget() && pcSeparation->currentWidget()->objectName() == "tsCurrentSeparation";
}

// ---- binding ----

void TSurfaceAnalyzerConfig::ToolToControls(TCustomCheckerTool& tool) {
  // Fills the whole form from the tool. The order matters towards the end: lists are bound before
  // the panels are refreshed, and the separation lists come after that, since they read both the
  // bound lists and the threshold edits.
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TSurfaceAnalyzer&>(tool);
  // While this is false ShowPickRect draws no rectangle. Filling the grid edits and turning tabs
  // sends signals that lead there, at a time when only part of the controls belongs to the new
  // tool.
  ready_ = false;
  pcSetup->setCurrentIndex(0);
  FillReferenceCombo(tool, 1, cbReference);
  cbWholeImage->setChecked(t.WholeImage);
  const float values[5] = {t.Center.x, t.Center.y, t.Size.x, t.Size.y, t.Angle};
  QLineEdit* edits[5] = {eCenterX, eCenterY, eSizeX, eSizeY, eAngle};
  for (int i = 0; i < 5; ++i) {
    // A linked value shows the caption of its result item instead of a number. ControlsToTool
    // finds the item again by this caption, so the text has to stay the full one.
    if (TVectorItem* link = t.Links[static_cast<size_t>(i)])
      edits[i]->setText(ToQ(link->GetFullCaption()));
    else
      SetEditSingle(edits[i], values[i]);
  }
  cbPasteAngle->setChecked(t.PasteAngle);
  // setChecked does not send clicked, so the handler of "Paste angle" has not run and its work is
  // done here.
  RegionKind = t.PasteAngle ? 1 : 0;
  ShowPasteRoiPreview();  // as a click on "Paste angle" does
  eGridSizeX->setText(FloatText(t.GridSize.x, 3));
  eGridSizeY->setText(FloatText(t.GridSize.y, 3));
  // GridCount keeps the rows in x and the columns in y. ShowPickRect uses the same order for grid
  // coordinates.
  eGridRows->setText(QString::number(t.GridCount.x));
  eGridCols->setText(QString::number(t.GridCount.y));
  cbUseCount->setChecked(t.UseCount);
  eUsePercent->setText(FloatText(t.UsePercent, 3));
  Measure.ToControls(t.Measure);
  ColorLimits.ToControls(t.ColorLimits);
  cbColorUseDecimation->setChecked(t.ColorUseDecimation);
  eColorHorizDecimation->setText(QString::number(t.ColorHorizDecimation));
  eColorVertDecimation->setText(QString::number(t.ColorVertDecimation));
  TextureLimits.ToControls(t.TextureLimits);
  Texture.ToControls(t.Texture);
  CheckTag({rbType[0], rbType[1], rbType[2], rbType[3], rbType[4]}, t.ClassificationType);
  eColorMidSepThresh->setText(FloatText(t.MidSepThresh, 3));
  eColorCloseSepThresh->setText(FloatText(t.CloseSepThresh, 3));
  eTextureMidSepThresh->setText(FloatText(t.TextureMidSepThresh, 3));
  eTextureCloseSepThresh->setText(FloatText(t.TextureCloseSepThresh, 3));
  eCurrentSepRow->setText(QString::number(t.CurrentSepRow));
  eCurrentSepCol->setText(QString::number(t.CurrentSepCol));
  pcSeparation->setCurrentIndex(0);
  pcBlobs->setCurrentIndex(0);
  eMorph->setText(ToQ(t.Morph));
  eSmoothFactor->setText(QString::number(t.SmoothFactor2));
  HoleFilter.ToControls(t.HoleFilter);
  Sort.ToControls(t.SortOrder, t.AscendingContourArea, t.AscendingX, t.AscendingY, t.DistThreshold);
  cbCodeResult->setChecked(t.CodeResult);
  CheckTag({rbRaw, rbFinal}, t.CodeResultType);
  // The filters are matched by position, so this order has to stay the same as in ControlsToTool;
  // otherwise a limit read from one filter would be written to another.
  TRangeFilter* const filters[8] = {&t.BlobAreaFilter, &t.HoleCountFilter, &t.AxisRatioFilter, &t.AngleFilter,
                                    &t.BoxLengthFilter, &t.BoxWidthFilter, &t.ContourAreaFilter, &t.CircularityFilter};
  Filters.ToControls(filters);
  cbShowOrder->setChecked(t.ShowOrder);
  cbShowNames->setChecked(t.ShowNames);
  cbShowCode->setChecked(t.ShowCode);
  cbShowClassName->setChecked(t.ShowClassName);
  cbShowDistance->setChecked(t.ShowDistance);
  cbShowSeparation->setChecked(t.ShowSeparation);
  CheckTag({rbShowAll, rbShowDominant, rbShowLimit}, t.ShowBlobs);
  eShowLimit->setText(QString::number(t.ShowLimit));
  CheckTag({rbDominantArea, rbDominantCount}, t.DominantDef);
  FeatureEdit->ListTypeName = t.ClassName();
  // The editor and the statistics get the address of the tool's own list. ListToControls then
  // shows it, and ControlsToTool writes the edited values back with ControlsToList.
  FeatureEdit->SetFeatureList(&t.Features());
  FeatureEdit->ListToControls();
  FeatureStatistics->SetFeatureList(&t.Features());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  // The form points at the tool's own lists and has no copy. Adding, renaming or deleting in the
  // panels therefore changes the taught classes at once, without ControlsToTool. The models have
  // to be bound before the refreshes below, which read their rows through them.
  colors_ = &t.Colors();
  textures_ = &t.Textures();
  colorRows_.Bind(*colors_);
  textureRows_.Bind(*textures_);
  t.OnPasteRoi = [this] { bPasteROI->click(); };
  // Lets the tool ask whether the page with the current cell is in view, so the answer is found at
  // the time of asking and not stored.
  t.WatchingCell = [this] { return ShowsCurrentSeparation(); };
  // A picked cell only goes into the two edits; CurrentSepRow and CurrentSepCol follow when
  // ControlsToTool reads them.
  t.OnCellPicked = [this](int row, int col) {
    eCurrentSepRow->setText(QString::number(row));
    eCurrentSepCol->setText(QString::number(col));
  };
  // For changes that start in the tool: the class rows are refreshed, and the separation between
  // references is computed again.
  t.OnColorsChanged = [this] {
    ColorPanel->Lists->RefreshClasses();
    FillColorSeparation();
  };
  t.OnTexturesChanged = [this] {
    TexturePanel->Lists->RefreshClasses();
    FillTextureSeparation();
  };
  t.OnCellSeparation = [this](const TCellSeparation& cell) { ShowCurrentSeparation(cell); };
  // Checking boxes and radio buttons by program sends no clicked, so the enabled states are set
  // here once for the new values.
  EnableControls();
  ColorPanel->Lists->RefreshClasses();
  TexturePanel->Lists->RefreshClasses();
  ColorPanel->ShowSelectedReference();
  TexturePanel->ShowSelectedReference();
  FillColorSeparation();
  FillTextureSeparation();
  // From here on the rectangle may be drawn, and the call below does it for a pick that is already
  // there.
  ready_ = true;
  UpdateTeachActions();
}

// Settings are taken in order; an edit that is no number raises its conversion error and the
// settings before it keep their new values.
void TSurfaceAnalyzerConfig::ControlsToTool() {
  // Reads the whole form back into the tool. The region and grid come first, followed by the
  // rebuild of what depends on them; the reference features and separation lists come last, when
  // the distance settings are in place.
  TCustomCheckerToolConfig::ControlsToTool();
  TSurfaceAnalyzer* t = &GetTool();
  ApplyReferenceCombo(*t, cbReference);
  t->WholeImage = cbWholeImage->isChecked();
  float* values[5] = {&t->Center.x, &t->Center.y, &t->Size.x, &t->Size.y, &t->Angle};
  QLineEdit* edits[5] = {eCenterX, eCenterY, eSizeX, eSizeY, eAngle};
  for (int i = 0; i < 5; ++i) {
    // A text that is the caption of a result item becomes a link, and the number kept in the tool
    // is left alone. For any other text the link is set to null and the text is read as a number,
    // so typing 12.5 over a caption removes the link.
    TVectorItem* link = t->Checker().FindResultItemByCaption(ToStd(edits[i]->text()));
    t->Links[static_cast<size_t>(i)] = link;
    if (link) continue;
    // An empty edit counts as 0, and the 0 is written back so that the user sees what was taken.
    if (edits[i]->text().trimmed().isEmpty()) edits[i]->setText("0");
    *values[i] = GetEditSingle(edits[i]);
  }
  t->PasteAngle = cbPasteAngle->isChecked();
  t->GridSize = {float(TextToFloat(eGridSizeX->text())), float(TextToFloat(eGridSizeY->text()))};
  t->GridCount = {TextToInt(eGridRows->text()), TextToInt(eGridCols->text())};
  t->UseCount = cbUseCount->isChecked();
  t->UsePercent = float(TextToFloat(eUsePercent->text()));
  // Grids made with the former region and grid settings no longer fit. They are dropped only now,
  // when all the values above have been converted, and the cache is rebuilt after that.
  t->FreeGrids();
  t->RebuildCache(false);
  Measure.ToMeasure(t->Measure);
  ColorLimits.ToLimits(t->ColorLimits);
  t->ColorUseDecimation = cbColorUseDecimation->isChecked();
  t->ColorHorizDecimation = TextToInt(eColorHorizDecimation->text());
  t->ColorVertDecimation = TextToInt(eColorVertDecimation->text());
  TextureLimits.ToLimits(t->TextureLimits);
  Texture.ToSettings(t->Texture);
  // The tag of the checked button is the stored number: "Color, then texture" gives 2.
  t->ClassificationType = CheckedTag({rbType[0], rbType[1], rbType[2], rbType[3], rbType[4]});
  t->MidSepThresh = TextToFloat(eColorMidSepThresh->text());
  t->CloseSepThresh = TextToFloat(eColorCloseSepThresh->text());
  t->TextureMidSepThresh = TextToFloat(eTextureMidSepThresh->text());
  t->TextureCloseSepThresh = TextToFloat(eTextureCloseSepThresh->text());
  t->CurrentSepRow = TextToInt(eCurrentSepRow->text());
  t->CurrentSepCol = TextToInt(eCurrentSepCol->text());
  t->Morph = ToStd(eMorph->text());
  t->SmoothFactor2 = TextToInt(eSmoothFactor->text());
  t->HoleFilter = HoleFilter.Filter();
  Sort.ToSettings(t->SortOrder, t->AscendingContourArea, t->AscendingX, t->AscendingY, t->DistThreshold);
  t->CodeResult = cbCodeResult->isChecked();
  t->CodeResultType = CheckedTag({rbRaw, rbFinal});
  // Same order as in ToolToControls, by which each row of controls finds its filter again.
  TRangeFilter* const filters[8] = {&t->BlobAreaFilter,  &t->HoleCountFilter, &t->AxisRatioFilter,
                                    &t->AngleFilter,     &t->BoxLengthFilter, &t->BoxWidthFilter,
                                    &t->ContourAreaFilter, &t->CircularityFilter};
  Filters.ToFilters(filters);
  t->ShowOrder = cbShowOrder->isChecked();
  t->ShowNames = cbShowNames->isChecked();
  t->ShowCode = cbShowCode->isChecked();
  t->ShowClassName = cbShowClassName->isChecked();
  t->ShowDistance = cbShowDistance->isChecked();
  t->ShowSeparation = cbShowSeparation->isChecked();
  t->ShowBlobs = CheckedTag({rbShowAll, rbShowDominant, rbShowLimit});
  t->ShowLimit = TextToInt(eShowLimit->text());
  t->DominantDef = CheckedTag({rbDominantArea, rbDominantCount});
  FeatureEdit->CheckControls();  // the feature list is written whole or not at all
  FeatureEdit->ControlsToList();
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // The references' features depend on the measure and texture settings taken above, so they are
  // updated before the distances between references are shown.
  t->UpdateReferenceFeatures();
  FillColorSeparation();
  FillTextureSeparation();
}

// Brings icons and actions up to date without filling any edit, so text the user is typing is
// kept.
void TSurfaceAnalyzerConfig::Update() {
  TCustomCheckerToolConfig::Update();
  ColorPanel->Lists->RefreshIcons();
  TexturePanel->Lists->RefreshIcons();
  UpdateTeachActions();
}

// Derives the enabled states from the controls, not from the tool, so they follow a click before
// the settings are taken over.
void TSurfaceAnalyzerConfig::EnableControls() {
  EnableRegionAndGrid(this, plROI, cbPasteAngle, cbWholeImage->isChecked(), cbUseCount->isChecked(), eGridSizeX,
                      eGridSizeY, eGridRows, eGridCols);
  // Type 0 disables the texture settings and type 1 the colour measure and constraints; types 2 to
  // 4 use both families and leave both enabled.
  const int type = CheckedTag({rbType[0], rbType[1], rbType[2], rbType[3], rbType[4]});
  Measure.Group->setEnabled(type != 1);
  ColorLimits.Group->setEnabled(type != 1);
  for (QWidget* w : {static_cast<QWidget*>(Texture.Decimation), static_cast<QWidget*>(Texture.Normalizing),
                     static_cast<QWidget*>(Texture.Distance), static_cast<QWidget*>(TextureLimits.Group)})
    w->setEnabled(type != 0);
  plCodeResult->setEnabled(cbCodeResult->isChecked());
  eShowLimit->setEnabled(rbShowLimit->isChecked());
  UpdateTeachActions();
}

// ---- teaching ----

XYf TSurfaceAnalyzerConfig::CellSize(XYf at) const {
  // Works out a cell's size at a place from the edits as they stand, so a grid size just typed
  // counts even before ControlsToTool has stored it.
  TSurfaceAnalyzer* t = &GetTool();
  return t ? TCellEdits{eSizeX, eSizeY, eGridRows, eGridCols, eGridSizeX, eGridSizeY, cbUseCount}.Local(*t, at)
           : XYf{10, 10};
}

void TSurfaceAnalyzerConfig::AddColorReference() { AddReference(false); }
void TSurfaceAnalyzerConfig::AddTextureReference() { AddReference(true); }

// Adds the picked region as a reference to the class selected in one of the panels. Everything
// that can fail is checked before the first change: without a selected class, a readable pick or a
// region that can be cut, the lists and the clipboard stay as they were.
void TSurfaceAnalyzerConfig::AddReference(bool texture) {
  TSurfaceAnalyzer* t = &GetTool();
  TSwitchedClassPanel* panel = texture ? TexturePanel : ColorPanel;
  const int c = panel->Lists->SelectedClass();
  if (!t || c < 0) return;
  TPick pick = ParsePick(t->PasteText(), cbPasteAngle->isChecked());
  if (!pick.Ok) return;
  // A point has no extent of its own, so it stands for one grid cell around it, without rotation.
  // A picked region keeps its size and angle.
  if (pick.Point) pick.Size = CellSize(pick.Center), pick.Angle = 0;
  TPatchPixels patch("");
  std::vector<XYf> corners;
  if (!CutViewRegion(*t, pick.Center, pick.Size, pick.Angle, texture, !texture, patch, corners)) return;
  // The pick is used up once its pixels are cut, so a second click does not add the same region
  // again. Clearing earlier would lose the pick when the cut fails.
  ClipboardText().SetText("");
  std::string name;
  if (texture) {
    TTexture* k = textures_->Get(c);
    // The list proposes the name and the reference is created under it; the name is kept because
    // the refresh below needs it to find the new row.
    name = k->NextReferenceName();
    TTextureReference* ref = k->NewReference(name);
    ref->TakePixels(patch);
  } else {
    TCMColor* k = colors_->Get(c);
    name = k->NextReferenceName();
    TCMColorReference* ref = k->NewReference(name);
    ref->TakePixels(patch);
  }
  // The classes are refreshed before the references, and the preview comes after both, because it
  // shows the reference selected by then.
  panel->Lists->RefreshClasses();
  panel->Lists->RefreshReferences(name);
  panel->ShowSelectedReference();
  MarkEdited();
  if (texture)
    FillTextureSeparation();
  else
    FillColorSeparation();
  // last: the refills' action updates clear the pick rectangle
  DrawPickRect(*t, corners);
}

// Decides whether "add reference" is possible, which needs a paste text that parses as a pick, and
// redraws the rectangle. It is called after clipboard, page, grid and selection changes, so it has
// to leave the settings alone.
void TSurfaceAnalyzerConfig::UpdateTeachActions() {
  TSurfaceAnalyzer* t = &GetTool();
  const bool pick = t && ParsePick(t->PasteText(), false).Ok;
  ColorPanel->UpdateActions(pick);
  TexturePanel->UpdateActions(pick);
  ShowPickRect();
}

// Removes the old pick rectangle and draws a new one if a point is picked and the page in view is
// "Setup" or "Current separation". On the latter it marks the grid cell, not the exact point.
void TSurfaceAnalyzerConfig::ShowPickRect() {
  TSurfaceAnalyzer* t = &GetTool();
  TOverlay* o = t ? t->Overlay() : nullptr;
  if (!o) return;
  o->SetVertexStyle(0, 0xFF0000, 1);
  // The old rectangle goes in any case, so there is at most one, and none stays when the
  // conditions below fail.
  o->DeleteItem("PickRect");
  const bool onSetup = pcConfig->currentWidget() && pcConfig->currentWidget()->objectName() == "tsSetup";
  const bool onCell = ShowsCurrentSeparation();
  const TPick pick = ParsePick(t->PasteText(), false);
  if (ready_ && (onSetup || onCell) && pick.Ok && pick.Point) {
    XYf p = pick.Center;
    // An empty grid has no nearest cell, and std::clamp needs a lower bound that does not exceed
    // the upper one: with 0 rows the upper bound would be -1.
    if (onCell && t->GridRows() > 0 && t->GridCols() > 0) {
      // the centre of the grid cell nearest to the point
      const M33f G = MulM33f(t->GridToRoi(), t->RoiToReference());
      // The inverse of G takes the point to grid coordinates, where x counts rows and y columns.
      // With 3 rows and 4 columns, (2.6, -0.4) rounds to (3, 0) and is limited to (2, 0); G then
      // takes that cell's centre back. A point outside the grid thus ends on its border cells.
      const XYf q = TransformXYf(p, InvertMatrix33(G));
      p = TransformXYf(XYf{float(std::clamp(std::lround(q.x), 0L, long(t->GridRows() - 1))),
                           float(std::clamp(std::lround(q.y), 0L, long(t->GridCols() - 1)))},
                       G);
    }
    // The size comes from the edits and the centre from the point, both in pixels, as the overlay
    // needs them.
    const XYf s = TCellEdits{eSizeX, eSizeY, eGridRows, eGridCols, eGridSizeX, eGridSizeY, cbUseCount}.Pixels(*t, p);
    const XYf c = LocalToPixPoint(*t, t->ArrState, p);
    o->SetPen(onCell ? 0 : 2, 0xFF0000, onCell ? 2 : 1);
    // The corners lie half a size from the centre: centre (100, 50) and size (20, 10) give (90,
    // 45), (90, 55), (110, 55), (110, 45). They go round the outline, so closing the polygon makes
    // a rectangle and not a crossed figure.
    if (TOverlayPolygon* poly = o->AddPolygon({{c.x - 0.5f * s.x, c.y - 0.5f * s.y},
                                               {c.x - 0.5f * s.x, c.y + 0.5f * s.y},
                                               {c.x + 0.5f * s.x, c.y + 0.5f * s.y},
                                               {c.x + 0.5f * s.x, c.y - 0.5f * s.y}})) {
      // DeleteItem finds the rectangle by this name at the next call; without it the old ones
      // would pile up.
      poly->name = "PickRect";
      poly->closed = true;
    }
  }
  // Also needed when nothing was drawn, so that the removal of the old rectangle becomes visible.
  o->Refresh();
}

// ---- separation ----

void TSurfaceAnalyzerConfig::ComputeFeatures() {
  GetTool().UpdateReferenceFeatures();
}

// Lists how far the enabled colours' references lie from each other under the tool's measure. The
// features are updated first, as the distances are computed from them, and the panel's icons are
// refreshed afterwards.
void TSurfaceAnalyzerConfig::FillColorSeparation() {
  TSurfaceAnalyzer* t = &GetTool();
  if (!t) return;
  ComputeFeatures();
  // The distance function refers to this local copy, which lives until the fill has returned.
  const TColorMeasure m = t->Measure;
  FillSeparationList(
      lvColorSeparation, *colors_, [](const TCMColor& c) { return c.Enabled; },
      [&m](const TCMColorReference& a, const TCMColorReference& b) { return ColorDistance(a.Features, b.Features, m); },
      EditNumber(eColorMidSepThresh, t->MidSepThresh), EditNumber(eColorCloseSepThresh, t->CloseSepThresh), true);
  ColorPanel->Lists->RefreshIcons();
}

// The same for textures, with the tool's texture settings as the distance. A texture takes part
// only when it is both enabled and active.
void TSurfaceAnalyzerConfig::FillTextureSeparation() {
  TSurfaceAnalyzer* t = &GetTool();
  if (!t) return;
  ComputeFeatures();
  const TTextureSettings s = t->Texture;
  FillSeparationList(
      lvTextureSeparation, *textures_, [](const TTexture& c) { return c.Enabled && c.Active; },
      [&s](const TTextureReference& a, const TTextureReference& b) { return s.Distance(a.Features, b.Features); },
      EditNumber(eTextureMidSepThresh, t->TextureMidSepThresh),
      EditNumber(eTextureCloseSepThresh, t->TextureCloseSepThresh), true);
  TexturePanel->Lists->RefreshIcons();
}

// Keeps a copy of the cell, so that switching "Show deviation" can redraw it without new values
// from the tool.
void TSurfaceAnalyzerConfig::ShowCurrentSeparation(const TCellSeparation& cell) {
  lastCell_ = cell;
  // Only whether a class was found is kept. The pointers lead to results that may be gone by the
  // next redraw, for instance after a class was deleted, so they are cleared in the copy.
  colorWon_ = cell.ColorResult != nullptr, textureWon_ = cell.TextureResult != nullptr;
  lastCell_.ColorResult = nullptr, lastCell_.TextureResult = nullptr;
  haveCell_ = true;
  FillCurrentSeparation();
}

// Fills both lists from the stored cell and the tool's present classes: one measured row and one
// row for each reference of an enabled class. The measured values come from the copy, the
// distances from the references themselves.
void TSurfaceAnalyzerConfig::FillCurrentSeparation() {
  TSurfaceAnalyzer* t = &GetTool();
  for (QTreeWidget* lv : {lvColorFeatures, lvTextureFeatures}) {
    // With sorting on, each new row would be placed before its sort key is set and could move
    // while its cells are filled.
    lv->setSortingEnabled(false);
    lv->clear();
  }
  // The lists are already empty here, so before the first cell nothing is left over from an
  // earlier fill.
  if (!t || !haveCell_) return;
  const TCellSeparation& cell = lastCell_;
  if (cell.ColorUsed) {
    const bool deviation = aShowColorDeviation->isChecked();
    // The measured row has distance 0 but stays on top through its own flag, even if a reference
    // also has distance 0. Its icon tells whether the cell was given a colour.
    QTreeWidgetItem* top = NewFeatureRow(lvColorFeatures, true, "Measured", colorWon_ ? TRowIcon::Good : TRowIcon::Bad, 0, true);
    for (int k = 0; k < kColorFeatureCount; ++k) SetFeatureCell(top, k + 2, QString::asprintf("%.0f", cell.Color[k]));
    for (int i = 0; i < t->Colors().Count(); ++i) {
      const TCMColor* c = t->Colors().Get(i);
      if (!c->Enabled) continue;
      for (int r = 0; r < c->Count(); ++r) {
        const TCMColorReference* ref = c->GetReference(r);
        // The caption is "class.reference", but the sort name is the reference's name alone, so at
        // equal distance the rows are ordered by that.
        QTreeWidgetItem* row = NewFeatureRow(lvColorFeatures, false, ToQ(c->Name + "." + ref->Name), TRowIcon::Good,
                                             ref->Distance, true, ToQ(ref->Name));
        SetFeatureCell(row, 1, QString::asprintf("%.1f", ref->Distance));
        for (int k = 0; k < kColorFeatureCount; ++k) {
          // Hue runs round a circle, so a plain subtraction would give a large deviation for two
          // hues on either side of its end; HueDifference is used for it. For the others, 120
          // measured against 100 taught shows 20. Without deviation the taught value is shown.
          const double v = !deviation ? ref->Features[k]
                           : k == 0   ? HueDifference(ref->Features.H, cell.Color.H)
                                      : cell.Color[k] - ref->Features[k];
          SetFeatureCell(row, k + 2, QString::asprintf("%.0f", v));
        }
      }
    }
  }
  if (cell.TextureUsed) {
    const bool deviation = aShowTextureDeviation->isChecked();
    QTreeWidgetItem* top =
        NewFeatureRow(lvTextureFeatures, true, "Measured", textureWon_ ? TRowIcon::Good : TRowIcon::Bad, 0, true);
    // Measured bands use three significant digits, while the reference rows below use three
    // decimals.
    for (int k = 0; k < kTextureBands; ++k) SetFeatureCell(top, k + 2, QString::asprintf("%.3g", cell.Texture[k]));
    for (int i = 0; i < t->Textures().Count(); ++i) {
      const TTexture* c = t->Textures().Get(i);
      if (!c->Enabled) continue;
      for (int r = 0; r < c->Count(); ++r) {
        const TTextureReference* ref = c->GetReference(r);
        QTreeWidgetItem* row = NewFeatureRow(lvTextureFeatures, false, ToQ(c->Name + "." + ref->Name), TRowIcon::Good,
                                             ref->Distance, true, ToQ(ref->Name));
        SetFeatureCell(row, 1, QString::asprintf("%.1f", ref->Distance));
        for (int k = 0; k < kTextureBands; ++k)
          SetFeatureCell(row, k + 2,
                         QString::asprintf("%.3f", deviation ? cell.Texture[k] - ref->Features[k] : ref->Features[k]));
      }
    }
  }
  for (QTreeWidget* lv : {lvColorFeatures, lvTextureFeatures}) {
    // Sorting comes back when all rows are complete. Column 0 ascending then puts the measured row
    // first and the nearest reference below it.
    lv->setSortingEnabled(true);
    lv->sortByColumn(0, Qt::AscendingOrder);
  }
}

// ---- blob classification ----

bool TSurfaceAnalyzerConfig::FeatureEditCanGetReferences() {
  // The dominant view offers no blobs to choose from, as SelectDlgGetCount returns 0 for it, so
  // the form changes to "Show all blobs" when references are asked for. Only the button changes
  // here; ShowBlobs follows when ControlsToTool reads it.
  if (rbShowDominant->isChecked()) rbShowAll->setChecked(true);
  TSurfaceAnalyzer* t = &GetTool();
  return t && std::lround(t->GetResultFloat("BlobCount")) > 0;
}

// Lets the user add blobs of the current result as references of a class. The dialog works through
// callbacks into this form and the tool, and changes two check boxes and ShowRejectedOnly while it
// is open; these are put back after it closes.
void TSurfaceAnalyzerConfig::FeatureEditGetReferences(const std::vector<std::string>& classNames,
                                                      const std::string& selected) {
  TSurfaceAnalyzer* t = &GetTool();
  if (!t) return;
  // Saved before the dialog opens, because SelectDlgShowOpts overwrites both boxes.
  const bool constraints = FeatureEdit->cbConstraintsActive->isChecked();
  const bool activeOnly = FeatureEdit->cbActiveClassesOnly->isChecked();
  TSelectReferenceDlg dlg(this);
  dlg.setWindowTitle("Add references");
  dlg.OnSelectObject = [t](TSelectReferenceDlg*, int number) { t->HighlightBlob(number); };
  dlg.OnShowOpts = [this](TSelectReferenceDlg*, int option) { SelectDlgShowOpts(option); };
  dlg.OnGetCount = [this](TSelectReferenceDlg*) { return SelectDlgGetCount(); };
  dlg.OnSetReference = [this](TSelectReferenceDlg*, const std::string& name, int index) {
    SelectDlgSetReference(name, index);
  };
  // The names have to be known before one of them can be selected.
  dlg.SetClassNames(classNames);
  dlg.SelectClass(selected);
  ExecDialog(dlg);
  FeatureEdit->cbConstraintsActive->setChecked(constraints);
  FeatureEdit->cbActiveClassesOnly->setChecked(activeOnly);
  GetTool().ShowRejectedOnly = false;
  // Reported after everything is put back, so that what follows sees the user's own settings
  // again.
  Changed();
}

int TSurfaceAnalyzerConfig::SelectDlgGetCount() {
  TSurfaceAnalyzer* t = &GetTool();
  if (!t || t->ShowBlobs == 1) return 0;
  // The number offered is limited by the results the tool keeps and, for "Limit to max", by
  // ShowLimit: with 8 blobs, a limit of 5 and room for at least 5 results it is 5. A negative
  // limit is raised to 0, so that the upper bound of the clamp does not fall below the lower one.
  const int limit = t->ShowBlobs == 2 ? std::min(t->ShowLimit, TSurfaceAnalyzer::kBlobResults) : TSurfaceAnalyzer::kBlobResults;
  return std::clamp(static_cast<int>(std::lround(t->GetResultFloat("BlobCount"))), 0, std::max(limit, 0));
}

void TSurfaceAnalyzerConfig::SelectDlgSetReference(const std::string& className, int index) {
  TSurfaceAnalyzer* t = &GetTool();
  if (!t) return;
  // The dialog counts blobs from 0 and the result names from 1: index 0 reads the results numbered
  // 1.
  const int n = index + 1;
  std::vector<float> values;
  // AddReference gets bare numbers, so their order is their only meaning: these eight, then the
  // centre's x and y, ten in all. A feature inserted in the middle would shift the ones after it.
  for (const char* name : {"ContourArea", "BlobArea", "HoleCount", "Circularity", "AxisRatio", "Angle", "Length", "Width"})
    values.push_back(static_cast<float>(t->GetResultFloat(t->IndexedName(name, n))));
  XYf c{0, 0};
  bool valid = false;
  t->GetPointValue(t->IndexedName("CenterOfGravity", n), c, valid);
  values.push_back(c.x);
  values.push_back(c.y);
  FeatureEdit->AddReference(className, values);
}

// Option 0 turns the constraints off, any other turns them on, and 2 also limits the display to
// rejected blobs. The restriction to active classes is lifted in each case.
// FeatureEditGetReferences undoes all this when the dialog closes.
void TSurfaceAnalyzerConfig::SelectDlgShowOpts(int option) {
  FeatureEdit->cbConstraintsActive->setChecked(option != 0);
  FeatureEdit->cbActiveClassesOnly->setChecked(false);
  GetTool().ShowRejectedOnly = option == 2;
  Changed();
}

}  // namespace zyl
