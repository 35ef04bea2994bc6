/*
 * Builds the circle segmentor's settings panel from a table of key bindings and moves values
 * between its widgets and the tool. ToolToControls copies the tool's models into slots_, their
 * polygons turned from model units into picture pixels; ControlsToTool does the reverse. One slot
 * is on show at a time, shown_ being its index or -1: tcPolygonsChanging stores the editors into
 * that slot and must run before shown_ moves, and tcPolygonsChange loads the selected one. Models
 * are picked from the tool's last image, and a polyline on the clipboard can be fitted to edges in
 * the shown patch.
 */
#include "tools/segment/ui/CircleSegmentorConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/template/PolylineAutoFit.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using segmentui::kEdgeModeItems;
using segmentui::kEdgeSelectItems;
using segmentui::kMatchSelectItems;
using segmentui::kPolarityItems;
using segmentui::TKeyBinding;

namespace {

// For the circle match the first two fits leave rotation out, which a circular outline could not
// reveal; kFitItems2, for free polygons, has rotation in each entry.
const std::vector<const char*> kFitItems = {"Translation", "Translation, scale", "Translation, rotation, scale, skew",
                                            "Translation, rotation, perspective"};
const std::vector<const char*> kFitItems2 = {"Translation, rotation", "Translation, rotation, scale",
                                             "Translation, rotation, scale, skew", "Translation, rotation, perspective"};
// SpecialSwitches tests the position in this list: 5 and 6, the two grid orders, switch the grid
// controls on. An entry inserted before them would shift that test.
const std::vector<const char*> kSortItems = {"RMS",        "Match percent", "Diameter",     "X position",
                                             "Y position", "Grid X then Y", "Grid Y then X"};

// Each row gives page, group, widget name, parameter key, kind and caption, then the check boxes
// the control depends on: "!cbCannyActive&cbPruneActive" means Canny off and pruning on. The
// widget names are also looked up as plain strings elsewhere in this class, such as "ePickNo" or
// "eMinDiameter", so a renamed row needs those lookups changed with it.
std::vector<TKeyBinding> Bindings() {
  std::vector<TKeyBinding> t = {
      {"Setup", "ROI", "cbWholePicture", "WholePicture", 'c', "Use whole picture"},
      {"Gradients", "Gradient definition#0", "cbCannyActive", "CannyActive", 'c', "Pick gradient positions with Canny"},
      {"Gradients", "Gradient definition#0", "eCannyThreshold1", "CannyThreshold1", 'f', "Canny threshold1", "cbCannyActive"},
      {"Gradients", "Gradient definition#0", "eCannyThreshold2", "CannyThreshold2", 'f', "Canny threshold2", "cbCannyActive"},
      {"Gradients", "Gradient definition#0", "eCannyAperture", "CannyAperture", 'i', "Canny aperture size", "cbCannyActive"},
      {"Gradients", "Gradient definition#0", "eSobelSmoothCount", "SobelSmoothCount", 'i', "Sobel smooth count",
       "!cbCannyActive"},
      {"Gradients", "Gradient definition#0", "cbPruneActive", "PruneActive", 'c', "Prune gradients closer than",
       "!cbCannyActive"},
      {"Gradients", "Gradient definition#0", "ePruneDistance", "PruneDistance", 'f', "", "!cbCannyActive&cbPruneActive"},
      {"Gradients", "Gradient definition#0", "ePrunePercentage", "PrunePercentage", 'f', "Less than (%)",
       "!cbCannyActive&cbPruneActive"},
      {"Gradients", "Gradient definition#0", "ePruneAngle", "PruneAngle", 'f', "Within angle (deg)",
       "!cbCannyActive&cbPruneActive"},
      {"Gradients", "Gradient definition#0", "eGradientMin", "GradientMin", 'f', "Gradient min"},
      {"Gradients", "Gradient definition#0", "cbUseGradientMax", "UseGradientMax", 'c', "Gradient max"},
      {"Gradients", "Gradient definition#0", "eGradientMax", "GradientMax", 'f', "", "cbUseGradientMax"},
      {"Gradients", "Gradient definition#0", "cbImagePruneActive", "ImagePruneActive", 'c', "Image pruning (keep %)"},
      {"Gradients", "Gradient definition#0", "eImagePrune", "ImagePrune", 'f', "", "cbImagePruneActive"},
      {"Gradients", "Search settings#1", "eDiameter", "Diameter", 'f', "Nominal diameter"},
      {"Gradients", "Search settings#1", "eDiameterRange", "DiameterRange", 'f', "Range (+/-)"},
      {"Gradients", "Search settings#1", "eMaxRANSAC", "MaxRANSAC", 'i', "Max RANSAC"},
      {"Gradients", "Search settings#1", "eMaxAngle", "MaxAngle", 'f', "Max angle (deg)"},
      {"Gradients", "Search settings#1", "eMinQuality", "MinQuality", 'f', "Min quality count"},
      {"Gradients", "Search settings#1", "eMinDistancePercent", "MinDistancePercent", 'f', "Min distance (% of diameter)"},
      {"Gradients", "Gradient visualization#1", "eVisFactor", "VisFactor", 'f', "Reduce length by (factor)"},
      {"Bottom", "plBottom:-", "cbPolygonMatch", "PolygonMatch", 'c', "Run circle polygon match"},
      {"Bottom", "plBottom:-", "cbPolygonMatch2", "PolygonMatch2", 'c', "Run additional polygon match", "cbPolygonMatch"},
  };
  // The shared trace and fit rows go in twice, with no suffix for the circle match and with "2"
  // for the additional one. The twin controls thus differ in name by a trailing 2, which
  // SpecialSwitches and bInitialValues2Click build on.
  auto add = [&t](const std::vector<TKeyBinding>& more) { t.insert(t.end(), more.begin(), more.end()); };
  add(segmentui::TraceBindings("CircleTracelines", "", true));
  add(segmentui::FitBindings("CirclePolygonMatch", "", kFitItems));
  add({
      {"CirclePolygonMatch", "Circle distance#1", "ePMMinDistancePercent", "PMMinDistancePercent", 'f',
       "Min distance (% of diameter)"},
      {"CirclePolygonMatch", "Diameters#1", "cbUseDiameterStep", "UseDiameterStep", 'c',
       "Use diameter steps (otherwise use nominal diameter, Gradients page)"},
      {"CirclePolygonMatch", "Diameters#1", "eMinDiameter", "MinDiameter", 'f', "Min diameter", "cbUseDiameterStep"},
      {"CirclePolygonMatch", "Diameters#1", "eMaxDiameter", "MaxDiameter", 'f', "Max diameter", "cbUseDiameterStep"},
      {"CirclePolygonMatch", "Diameters#1", "eStepDiameter", "StepDiameter", 'f', "Step", "cbUseDiameterStep"},
  });
  segmentui::AddLimitBindings(t, "CircleConstraints", "Constraints", segmentui::kMatchLimits);
  segmentui::AddLimitBindings(t, "CircleConstraints", "Constraints",
                              {{"cbMaxStdActive", "MaxStdActive", "Max Std", "eMaxStd", "MaxStd"}});
  // "PickSize.X" and "PickSize.Y" are the two halves of one point setting, each bound to its own
  // box, since the keyed parameters store a point as two scalars.
  add({
      {"Polygons", "Pick image from match#0", "ePickNo", "PickNo", 'I', "No"},
      {"Polygons", "Pick image from match#0", "ePickSizeX", "PickSize.X", 'F', "Size (X)"},
      {"Polygons", "Pick image from match#0", "ePickSizeY", "PickSize.Y", 'F', "Size (Y)"},
      {"Polygons", "plAutofit:-#1", "cbAutoFit", "AutoFit", 'c', "Autofit"},
      {"Polygons", "plAutofit:-#1", "eWStepLength", "WStepLength", 'F', "Step length"},
      {"Polygons", "plAutofit:-#1", "eWTraceStart", "WTraceStart", 'F', "Trace start"},
      {"Polygons", "plAutofit:-#1", "eWTraceStop", "WTraceStop", 'F', "Trace stop"},
  });
  add(segmentui::TraceBindings("AddTracelines", "2", true));
  add({
      {"AddTracelines", "Individual polygons#1", "cbPPMinMatchActive2", "PPMinMatchActive2", 'c', "Min per polygon match %"},
      {"AddTracelines", "Individual polygons#1", "ePPMinMatch2", "PPMinMatch2", 'f', "", "cbPPMinMatchActive2"},
  });
  add(segmentui::FitBindings("AddPolygonMatch", "2", kFitItems2));
  add({
      {"AddPolygonMatch", "Rotation#1", "cbRotation2", "Rotation2", 'c', "Rotate template to find match"},
      {"AddPolygonMatch", "Rotation#1", "eAngleStart2", "AngleStart2", 'f', "From angle", "cbRotation2"},
      {"AddPolygonMatch", "Rotation#1", "eAngleStop2", "AngleStop2", 'f', "To angle", "cbRotation2"},
      {"AddPolygonMatch", "Rotation#1", "eAngleStep2", "AngleStep2", 'f', "Angle step", "cbRotation2"},
      {"AddPolygonMatch", "Rotation#1", "cbQuickRotation2", "QuickRotation2", 'c', "Stop iteration on first match",
       "cbRotation2"},
      {"AddPolygonMatch", "Result updates#1", "cbUpdateCenter2", "UpdateCenter2", 'c',
       "Update match center, offset and movement"},
  });
  segmentui::AddLimitBindings(
      t, "AddConstraints", "Constraints",
      {{"cbMinPercent2Active", "MinPercent2Active", "Min fit percentage", "eMinPercent2", "MinPercent2"},
       {"cbMaxRMS2Active", "MaxRMS2Active", "Max RMS", "eMaxRMS2", "MaxRMS2"},
       {"cbMaxMovement2Active", "MaxMovement2Active", "Max movement", "eMaxMovement2", "MaxMovement2"},
       {"cbMaxOffsetX2Active", "MaxOffsetX2Active", "Max offset X (abs)", "eMaxOffsetX2", "MaxOffsetX2"},
       {"cbMaxOffsetY2Active", "MaxOffsetY2Active", "Max offset Y (abs)", "eMaxOffsetY2", "MinOffsetY2"}});
  add(segmentui::SortBindings("Sort results by#0", kSortItems));
  const char* const includes[][3] = {{"cbIncludePositionStr", "IncludePosition", "Position"},
                                     {"cbIncludeRMSStr", "IncludeRMS", "RMS"},
                                     {"cbIncludeOrderStr", "IncludeOrder", "Result order"},
                                     {"cbIncludeDiameterStr", "IncludeDiameter", "Diameter"},
                                     {"cbIncludePercentStr", "IncludePercent", "Polygon match %"},
                                     {"cbIncludeIntensityStr", "IncludeIntensity", "Intensity"},
                                     {"cbIncludeStdStr", "IncludeStd", "Std intensity"},
                                     {"cbIncludeMatchIndexStr", "IncludeMatchIndex", "Match index"},
                                     {"cbIncludeNameStr", "IncludeName", "Name"}};
  for (const auto& i : includes)
    t.push_back({"Advanced", "Include in match description (visualisation)#0", i[0], i[1], 'c', i[2]});
  add({
      {"Advanced", "String results#1", "cbReportStrings", "ReportStrings", 'c', "Report matched circles as strings"},
      {"Advanced", "Constraints#1", "cbMaxCountActive", "MaxCountActive", 'c', "Max object count"},
      {"Advanced", "Constraints#1", "eMaxCount", "MaxCount", 'i', "", "cbMaxCountActive"},
      {"Advanced", "Overlapping circles#1", "cbOverlapActive", "OverlapActive", 'c', "Remove circles containing other centers"},
      {"Advanced", "Overlapping circles#1", "eOverlapCount", "OverlapCount", 'i', "", "cbOverlapActive"},
      {"Advanced", "Overlapping circles#1", "cbOverlapPercentActive", "OverlapPercentActive", 'c',
       "Remove circles overlapping by %"},
      {"Advanced", "Overlapping circles#1", "eOverlapPercent", "OverlapPercent", 'f', "", "cbOverlapPercentActive"},
  });
  return t;
}

// Red sits in the lowest byte and blue in the highest, so 0x0000FF is red and 0xFFFF00 is aqua
// rather than yellow.
constexpr TOverlayColor kGreen = 0x00FF00, kRed = 0x0000FF, kYellow = 0x00FFFF, kAqua = 0xFFFF00;

// Points as a bracket list of `kind`, precision 5.
std::string PointsText5(const XYfArr& pts, int kind) { return XYfArrToStr(pts, kind, 5); }

// The list with every points text mapped through f (result names are left as they are).
void MapPolygons(TXPolygonList& list, const std::function<XYf(XYf)>& f) {
  // Works on the texts in place: each is parsed, mapped and written back in the bracket kind it
  // came with. The coordinates pass through rounded text, so mapping there and back need not
  // return the exact numbers.
  for (int i = 0; i < list.Count(); ++i) {
    int kind = lkBracket;
    const std::string text = list.Item(i).Text;
    if (!IsBracketList(text)) continue;
    XYfArr pts = StrToXYfArrWithKind(text, 0, kind);
    for (XYf& p : pts) p = f(p);
    list.SetPolygonText(i, PointsText5(pts, kind));
  }
}

}  // namespace

// With pixSize 0.05 and offset (100, 80), the model point (2, -1) is scaled by 20 and lands on
// pixel (140, 60). A pixSize of zero counts as 1, which avoids the division by zero.
XYf ModelToPicture(XYf q, float pixSize, XYf offset) {
  const float s = pixSize != 0 ? 1 / pixSize : 1;
  return {q.x * s + offset.x, q.y * s + offset.y};
}

// The inverse of ModelToPicture: pixel (140, 60) with pixSize 0.05 and offset (100, 80) gives (2,
// -1) again. Zero must count as 1 here as well, or the two would no longer undo each other.
XYf PictureToModel(XYf p, float pixSize, XYf offset) {
  const float s = pixSize != 0 ? pixSize : 1;
  return {(p.x - offset.x) * s, (p.y - offset.y) * s};
}

// The pages are built before the clipboard subscription, because ClipboardChanged looks at tabs
// and check boxes. The `this` passed as subscriber is the key by which the destructor
// unsubscribes.
TCircleSegmentorConfig::TCircleSegmentorConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TCircleSegmentorConfig");
  BuildPages();
  SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); });
  ClipboardChanged();
}

// The subscription ends first, so no clipboard notice reaches a frame being torn down. The overlay
// and the shown bitmap are members and die before the base class deletes the child widgets, so the
// paint box has to let go of both here.
TCircleSegmentorConfig::~TCircleSegmentorConfig() {
  UnsubscribeClipboardChange(this);
  if (PaintBox2) {
    PaintBox2->RemoveOverlay(polygonOverlay_.get());
    PaintBox2->SetBitmap(nullptr);
  }
  // ToolToControls may have run for another frame on the same tool since, so the back pointer is
  // cleared only if it still names this one.
  if (TCircleSegmentor* t = Segmentor())
    if (t->Frame == this) t->Frame = nullptr;
}

// Null when no tool is set or it is of another class; callers test for that.
TCircleSegmentor* TCircleSegmentorConfig::Segmentor() const { return dynamic_cast<TCircleSegmentor*>(Tool()); }

// The keys of `pages` are the page names used in the binding table, so each must be entered before
// K.Build runs. Widgets made by hand are then hung into groups that the table has created,
// K.Finish follows them, and the handlers are connected once the controls they look up exist.
void TCircleSegmentorConfig::BuildPages() {
  std::map<std::string, QWidget*> pages;
  QWidget* setup = AddPage("tsSetup", "Setup");
  pages["Setup"] = setup;
  new QVBoxLayout(setup);
  pages["Gradients"] = AddPage("tsGradients", "Gradients");
  QWidget* pm = AddPage("tsPolygonMatch", "Polygon match");
  QWidget* advanced = AddPage("tsAdvanced", "Advanced");
  pages["Advanced"] = advanced;
  QWidget* visual = AddPage("tsVisualisation", "Visualisation");
  // the polygon match pages: circle match and additional match, each with its own pages
  auto* pmLayout = new QVBoxLayout(pm);
  pcPolygonMatch = new QTabWidget(pm);
  pcPolygonMatch->setObjectName("pcPolygonMatch");
  pmLayout->addWidget(pcPolygonMatch, 1);
  QWidget* circle = segmentui::SubPage(pcPolygonMatch, "tsCircleMatch", "Circle match");
  QWidget* additional = segmentui::SubPage(pcPolygonMatch, "tsAdditionalMatch", "Additional match");
  pcCircleMatch = new QTabWidget(circle);
  pcCircleMatch->setObjectName("pcCircleMatch");
  circle->layout()->addWidget(pcCircleMatch);
  pages["CircleTracelines"] = segmentui::SubPage(pcCircleMatch, "tsTracelines", "Tracelines");
  pages["CirclePolygonMatch"] = segmentui::SubPage(pcCircleMatch, "tsCirclePolygonMatch", "Polygon match");
  pages["CircleConstraints"] = segmentui::SubPage(pcCircleMatch, "tsCircleConstraints", "Constraints");
  pcPolygonMatch2 = new QTabWidget(additional);
  pcPolygonMatch2->setObjectName("pcPolygonMatch2");
  additional->layout()->addWidget(pcPolygonMatch2);
  QWidget* polygons = segmentui::SubPage(pcPolygonMatch2, "tsPolygons", "Polygons");
  pages["AddTracelines"] = segmentui::SubPage(pcPolygonMatch2, "tsTracelines2", "Tracelines");
  pages["AddPolygonMatch"] = segmentui::SubPage(pcPolygonMatch2, "tsPolygonMatch2", "Polygon match");
  pages["AddConstraints"] = segmentui::SubPage(pcPolygonMatch2, "tsConstraints2", "Constraints");
  auto* bottom = new QWidget(pm);
  pmLayout->addWidget(bottom);
  pages["Bottom"] = bottom;
  // the model page: view and editor first, the table's groups below
  auto* modelArea = new QWidget(polygons);
  modelArea->setObjectName("plModels");
  polygons->layout()->addWidget(modelArea);
  auto* modelGroups = new QWidget(polygons);
  polygons->layout()->addWidget(modelGroups);
  pages["Polygons"] = modelGroups;
  BuildModelPage(modelArea);

  // the coordinate system group before the table's ROI group
  cbReference = segmentui::AddReferenceGroup(setup);

  // Static, so the table is built once for all frames and outlives each of them.
  static const std::vector<TKeyBinding> table = Bindings();
  K.Build(*this, table, pages);
  // the ROI editor fills its group
  QGridLayout* roi = K.GroupLayout("Setup", "ROI");
  StrArrEdit = segmentui::AddRoiEditor(roi);
  StrArrEdit->OnApply = [this](TStrArrEdit4*) { Changed(); };
  roi->setRowStretch(roi->rowCount() - 1, 1);
  K.FillColumn("Setup", roi->parentWidget());
  // the nominal diameter between the limits
  QGridLayout* diam = K.GroupLayout("CirclePolygonMatch", "Diameters");
  // The row number is taken once, before anything is added: the label makes the grid a row longer,
  // and asking again would put the value one row below its caption.
  const int r = diam->rowCount();
  diam->addWidget(frameui::Label(diam->parentWidget(), "lNomDiameter", "Nominal diameter"), r, 0);
  eNomDiameter = frameui::Label(diam->parentWidget(), "eNomDiameter", "?");
  diam->addWidget(eNomDiameter, r, 1);
  // initial values of the additional match
  QGridLayout* init = nullptr;
  {
    // This group has no rows in the table, so it is built here and inserted before the last item
    // of the page's second column.
    QWidget* page = pages["AddTracelines"];
    QGroupBox* box = frameui::Group(page, "gbInitialValues", "Initial values");
    init = new QGridLayout(box);
    bInitialValues2 = frameui::Button(box, "bInitialValues2", "Copy values from circle match");
    init->addWidget(bInitialValues2, 0, 0);
    if (QVBoxLayout* col = K.PageColumn("AddTracelines", 1)) col->insertWidget(col->count() - 1, box);
  }
  // the pick buttons and the default trace button
  QGridLayout* pick = K.GroupLayout("Polygons", "Pick image from match");
  aPM2PickNew = frameui::Action(this, "aPM2PickNew", "Pick new");
  aPM2Replace = frameui::Action(this, "aPM2Replace", "Replace");
  aPM2Delete = frameui::Action(this, "aPM2Delete", "Delete");
  auto* buttons = new QHBoxLayout;
  // The tuples carry the addresses of the button members, so the loop fills the members
  // themselves. A click only triggers the matching action; the work hangs on the actions,
  // connected further down.
  for (auto [button, action, name] : {std::tuple{&bPM2PickNew, aPM2PickNew, "bPM2PickNew"},
                                      std::tuple{&bPM2Replace, aPM2Replace, "bPM2Replace"},
                                      std::tuple{&bPM2Delete, aPM2Delete, "bPM2Delete"}}) {
    *button = frameui::Button(pick->parentWidget(), name, action->text());
    buttons->addWidget(*button);
    connect(*button, &QPushButton::clicked, action, &QAction::trigger);
  }
  pick->addLayout(buttons, pick->rowCount(), 0, 1, 3);
  QGridLayout* af = K.GroupLayout("Polygons", "-");
  plAutofit = af->parentWidget();
  bDefaultTrace = frameui::Button(plAutofit, "bDefaultTrace", "Get default");
  af->addWidget(bDefaultTrace, af->rowCount(), 1);
  K.Finish();
  // the colour page
  auto* vl = new QVBoxLayout(visual);
  OverlayColorSelector = new TOverlayColorSelector(visual);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vl->addWidget(OverlayColorSelector);

  // Set after K.Finish, when the boxes, labels and combo that SpecialSwitches fetches by name are
  // all in place.
  K.OnSwitch = [this] { SpecialSwitches(); };
  connect(aPM2PickNew, &QAction::triggered, this, [this] { aPM2PickNewExecute(); });
  connect(aPM2Replace, &QAction::triggered, this, [this] { aPM2ReplaceExecute(); });
  connect(aPM2Delete, &QAction::triggered, this, [this] { aPM2DeleteExecute(); });
  connect(bDefaultTrace, &QPushButton::clicked, this, [this] { bDefaultTraceClick(); });
  connect(bInitialValues2, &QPushButton::clicked, this, [this] { bInitialValues2Click(); });
  for (const char* e : {"eMinDiameter", "eMaxDiameter"})
    connect(K.Edit(e), &QLineEdit::textChanged, this, [this] { UpdateNomDiameter(); });
  SetRoiSheet(polygons);
}

void TCircleSegmentorConfig::BuildModelPage(QWidget* area) {
  auto* cols = new QHBoxLayout(area);
  cols->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  cols->addLayout(left, 3);
  tcPolygons = new QTabBar(area);
  tcPolygons->setObjectName("tcPolygons");
  tcPolygons->setExpanding(false);
  left->addWidget(tcPolygons);
  PaintBox2 = new TOverlayImageWidget(area);
  PaintBox2->setObjectName("PaintBox2");
  PaintBox2->SetOptions(259);
  PaintBox2->setMinimumSize(260, 200);
  left->addWidget(PaintBox2, 1);
  // The frame owns the overlay and the paint box gets only a plain pointer, hence the removal in
  // the destructor.
  polygonOverlay_ = std::make_unique<TOverlay>("Polygon");
  PaintBox2->AddOverlay(polygonOverlay_.get());
  auto* right = new QVBoxLayout;
  cols->addLayout(right, 2);
  plClosed = new QWidget(area);
  plClosed->setObjectName("plClosed");
  auto* pg = new QGridLayout(plClosed);
  pg->setContentsMargins(0, 0, 0, 0);
  cbActivePolygons2 = frameui::Check(plClosed, "cbActivePolygons2", "Active");
  cbClosedPolygons2 = frameui::Check(plClosed, "cbClosedPolygons2", "Closed polygons");
  eName = frameui::Edit(plClosed, "eName");
  pg->addWidget(cbActivePolygons2, 0, 0);
  pg->addWidget(cbClosedPolygons2, 0, 1, 1, 2);
  pg->addWidget(frameui::Label(plClosed, "lName", "Name"), 1, 0);
  pg->addWidget(eName, 1, 1, 1, 2);
  right->addWidget(plClosed);
  StrArrEdit2 = new TStrArrEdit4(area);
  StrArrEdit2->setObjectName("StrArrEdit2");
  StrArrEdit2->SetNewVisible(false);
  StrArrEdit2->SetDeleteVisible(false);
  StrArrEdit2->SetUpDownVisible(false);
  StrArrEdit2->SetClipboardImage(PaintBox2);
  StrArrEdit2->SetDecimals(1);
  StrArrEdit2->SetGridEnabled(false);
  StrArrEdit2->setMinimumHeight(200);
  right->addWidget(StrArrEdit2, 1);
  // The custom trace and match dialogs start from texts built from the tool's current additional
  // match settings at the moment of opening, not when the page is made.
  StrArrEdit2->OnCustomTrace = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomTrace(this, old, DefaultTraceText(), result);
  };
  StrArrEdit2->OnCustomMatch = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomMatch(this, old, DefaultMatchText(), result);
  };
  StrArrEdit2->OnChange = [this](TStrArrEdit4*) { ShowPolygons(); };
  StrArrEdit2->OnHighlight = [this](TStrArrEdit4*, bool on, const std::string& text) { Highlight2Change(on, text); };
  // When the signal arrives the tab bar has already moved but shown_ still names the old slot.
  // That lets tcPolygonsChanging store the editors where they belong before tcPolygonsChange
  // advances shown_; swapped, the old model's edits would be lost. While loading_ is set,
  // RenumberTabs is changing the bar and nothing may be stored or loaded.
  connect(tcPolygons, &QTabBar::currentChanged, this, [this](int) {
    aPM2ReplaceUpdate();
    if (loading_) return;
    tcPolygonsChanging();
    tcPolygonsChange();
  });
  connect(cbClosedPolygons2, &QCheckBox::toggled, this, [this](bool on) { StrArrEdit2->SetDefaultKind(on ? 1 : 0); });
}

// Covers the dependencies that the table's conditions do not express: clearing one box because of
// another, changing a caption, and enabling by combo position or for widgets made by hand.
void TCircleSegmentorConfig::SpecialSwitches() {
  // no additional match without the circle match
  QCheckBox* pm = K.Check("cbPolygonMatch");
  QCheckBox* pm2 = K.Check("cbPolygonMatch2");
  // (the box is filled after its switch: a stored combination stays as it is)
  if (!filling_ && !pm->isChecked() && pm2->isChecked()) pm2->setChecked(false);
  // One pass for the circle match and one for the additional match; the suffix must reach both the
  // label and the check box name.
  for (const char* s : {"", "2"}) {
    const std::string suffix = s;
    K.Label("lThreshold" + suffix)->setText(K.Check("cbPThresholdActive" + suffix)->isChecked() ? "Min threshold" : "Threshold");
  }
  const int order = K.Combo("cbSortOrder")->currentIndex();
  const bool grid = order == 5 || order == 6;
  segmentui::EnableGridSort(K, grid);
  const bool steps = K.Check("cbUseDiameterStep")->isChecked();
  // The caption and the value of the nominal diameter are not in the table, so they follow the
  // step switch here. The null tests allow a call before they are made.
  if (QWidget* l = findChild<QWidget*>("lNomDiameter")) l->setEnabled(steps);
  if (eNomDiameter) eNomDiameter->setEnabled(steps);
}

bool TCircleSegmentorConfig::IsSetupPage() const {
  const QWidget* page = PageControl()->currentWidget();
  return page && page->objectName() == "tsSetup";
}

// The inner tab widgets keep their current page while an outer one shows something else, so the
// polygon page is in view only if all three levels agree.
bool TCircleSegmentorConfig::IsModelPolygonsPage() const {
  auto name = [](const QTabWidget* t) {
    const QWidget* w = t ? t->currentWidget() : nullptr;
    return w ? w->objectName() : QString();
  };
  return name(PageControl()) == "tsPolygonMatch" && name(pcPolygonMatch) == "tsAdditionalMatch" &&
         name(pcPolygonMatch2) == "tsPolygons";
}

bool TCircleSegmentorConfig::PasteToActive() { return StrArrEdit->PasteToActive(); }

void TCircleSegmentorConfig::ShowTool() {
  if (Tool()) ToolToControls(*Tool());
}

// With no model left the editors are disabled, the polygon list is hidden and the picture is
// emptied; with at least one, the controls are enabled again. It does not load a slot, which is
// left to tcPolygonsChange.
void TCircleSegmentorConfig::UpdateModelPanels() {
  const bool any = !slots_.empty();
  for (QWidget* w : plClosed->findChildren<QWidget*>()) w->setEnabled(any);
  for (QWidget* w : plAutofit->findChildren<QWidget*>()) w->setEnabled(any);
  StrArrEdit2->setVisible(any);
  if (!any) {
    eName->clear();
    // The paint box is detached before the bitmap is freed, so it is not left pointing at a
    // deleted one.
    PaintBox2->SetBitmap(nullptr);
    shownBitmap_.reset();
    polygonOverlay_->Clear();
    PaintBox2->Invalidate();
  }
}

// Brings the tab bar into line with slots_ and shown_, both of which the caller must have updated.
// Captions are rewritten from position, so after the second of three models is deleted the
// remaining tabs read 1 and 2. Adding, removing and selecting tabs can emit currentChanged;
// loading_ keeps that handler from storing the editors into a slot whose index has shifted.
void TCircleSegmentorConfig::RenumberTabs() {
  loading_ = true;
  while (tcPolygons->count() > static_cast<int>(slots_.size())) tcPolygons->removeTab(tcPolygons->count() - 1);
  while (tcPolygons->count() < static_cast<int>(slots_.size())) tcPolygons->addTab(QString());
  for (int i = 0; i < tcPolygons->count(); ++i) tcPolygons->setTabText(i, QString::number(i + 1));
  tcPolygons->setCurrentIndex(shown_);
  loading_ = false;
  aPM2ReplaceUpdate();
}

void TCircleSegmentorConfig::aPM2ReplaceUpdate() {
  // Replace and Delete work on the selected model
  const bool selected = tcPolygons->currentIndex() >= 0;
  for (QAction* a : {aPM2Replace, aPM2Delete}) a->setEnabled(selected);
  bPM2Replace->setEnabled(selected);
  bPM2Delete->setEnabled(selected);
}

// The sequence matters at the end: slots_ is filled first, then shown_ is set, RenumberTabs makes
// the tabs from them, and only then can tcPolygonsChange take the current tab and fill the
// editors. For a tool of another class only the base part is done.
void TCircleSegmentorConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto* t = dynamic_cast<TCircleSegmentor*>(&tool);
  if (!t) return;
  t->Frame = this;
  FillToolReferenceCombo(tool, cbReference);
  ShowResultReference();
  StrArrEdit->SetTool(t);
  StrArrEdit->SetPolygons(&t->Polygons);
  StrArrEdit->UpdateLayout();
  // While set, SpecialSwitches leaves cbPolygonMatch2 alone; otherwise a box filled early could
  // clear a stored setting.
  filling_ = true;
  K.ToControls(t->P);
  filling_ = false;
  // the working copies of the models, their polygons in picture pixels
  slots_.clear();
  // The slots are copies, so edits stay in the frame until ControlsToTool writes them back. A
  // model without a picture gets a null Image, which later code tests for.
  for (const TCircleModel& m : t->Models) {
    TModelSlot s;
    s.Active = m.Active, s.Closed = m.Closed, s.Name = m.Name, s.PixSize = m.PixSize, s.Offset = m.Offset;
    s.Image = m.Image ? ArrayToBitmap(m.Image.Get()) : nullptr;
    s.Polygons.SetOwner(t);
    if (m.Polygons) s.Polygons.Assign(*m.Polygons);
    const float ps = m.PixSize;
    const XYf off = m.Offset;
    MapPolygons(s.Polygons, [ps, off](XYf q) { return ModelToPicture(q, ps, off); });
    slots_.push_back(std::move(s));
  }
  // The first model is selected, or -1 stands for none.
  shown_ = slots_.empty() ? -1 : 0;
  RenumberTabs();
  UpdateModelPanels();
  StrArrEdit2->SetTool(t);
  StrArrEdit2->UpdateLayout();
  UpdateNomDiameter();
  tcPolygonsChange();
  OverlayColorSelector->SetShowGraphics(t->Visible);
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

void TCircleSegmentorConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (TCircleSegmentor* t = Segmentor()) K.Validate(t->P);
}

// Writes the whole panel to the tool and rebuilds its model list from the slots instead of
// patching single models, so added, replaced and deleted ones need no separate handling.
void TCircleSegmentorConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TCircleSegmentor* t = Segmentor();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  t->Polygons.Assign(StrArrEdit->Polygons());
  K.ToTool(t->P);
  // The mask is computed from the ImagePrune value just stored, so this has to follow K.ToTool.
  t->BuildPruneMask(t->F("ImagePrune"));
  // The shown model's latest edits are still in the widgets; without this call the loop below
  // would write its previous state.
  tcPolygonsChanging();
  t->Models.clear();
  for (const TModelSlot& s : slots_) {
    TCircleModel m;
    m.Active = s.Active, m.Closed = s.Closed, m.Name = s.Name, m.PixSize = s.PixSize, m.Offset = s.Offset;
    if (s.Image && !s.Image->Empty()) m.Image.Reset(GlobalArrState, BitmapToArray(GlobalArrState, s.Image.get()));
    m.Polygons = std::make_unique<TXPolygonList>(t);
    m.Polygons->SetUseCenterOfGravity(true);
    m.Polygons->Assign(s.Polygons);
    const float ps = s.PixSize;
    const XYf off = s.Offset;
    // Only the tool's copy is converted to model units. The slot stays in picture pixels, so
    // applying twice starts from the same coordinates and does not scale them again.
    MapPolygons(*m.Polygons, [ps, off](XYf p) { return PictureToModel(p, ps, off); });
    t->Models.push_back(std::move(m));
  }
  // Called once the list is complete, so the count is taken from the new models.
  t->SyncModelCount();
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

// ---- the models ----

void TCircleSegmentorConfig::tcPolygonsChanging() {
  // With no slot on show there is nowhere to store the editors, so the call does nothing; callers
  // need not test first.
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
  TModelSlot& s = slots_[static_cast<size_t>(shown_)];
  // The picture, pixel size and offset are left alone, since no widget edits them; they change
  // only through a new pick.
  s.Active = cbActivePolygons2->isChecked();
  s.Closed = cbClosedPolygons2->isChecked();
  s.Name = eName->text().toStdString();
  s.Polygons.Assign(StrArrEdit2->Polygons());
}

// Takes the selection from the tab bar and fills the editors from that slot. An index outside
// slots_ becomes -1, the polygon editor loses its list and the panels are updated for the empty
// case.
void TCircleSegmentorConfig::tcPolygonsChange() {
  shown_ = tcPolygons->currentIndex();
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) {
    shown_ = -1;
    StrArrEdit2->SetPolygons(nullptr);
    UpdateModelPanels();
    return;
  }
  const TModelSlot& s = slots_[static_cast<size_t>(shown_)];
  cbActivePolygons2->setChecked(s.Active);
  cbClosedPolygons2->setChecked(s.Closed);
  eName->setText(QString::fromStdString(s.Name));
  // The paint box shows a copy of the slot's picture, so replacing or erasing the slot does not
  // delete the bitmap on display. A missing or empty picture shows nothing.
  shownBitmap_ = s.Image && !s.Image->Empty() ? std::make_unique<TBitmap>() : nullptr;
  if (shownBitmap_) shownBitmap_->Assign(*s.Image);
  PaintBox2->SetBitmap(shownBitmap_.get());
  StrArrEdit2->SetPolygons(&s.Polygons);
  ShowPolygons();
}

// Cuts a patch around circle number k of the last run: its centre and diameter come from the
// tool's results, the image from the tool's grey copy. False means that something was missing,
// such as an image, a readable number or a valid result; callers then change nothing.
bool TCircleSegmentorConfig::PickPatch(std::unique_ptr<TBitmap>& bitmap, float& pixSize, XYf& offset, float& diameter) {
  TCircleSegmentor* t = Segmentor();
  if (!t || t->LastImage().Empty()) return false;
  int k = 0;
  float sx = 0, sy = 0;
  // The boxes hold free text, so a number that cannot be read ends the pick quietly instead of
  // letting the exception out of the click.
  try {
    k = static_cast<int>(TextToInt(K.Edit("ePickNo")->text()));
    sx = static_cast<float>(TextToFloat(K.Edit("ePickSizeX")->text()));
    sy = static_cast<float>(TextToFloat(K.Edit("ePickSizeY")->text()));
  } catch (const std::exception&) {
    return false;
  }
  XYf c{0, 0};
  bool valid = false;
  if (!t->GetPointValue(TCustomCheckerTool::IndexedName("Center", k), c, valid) || !valid) return false;
  double d = 0;
  if (!t->GetFloatValue(TCustomCheckerTool::IndexedName("Diameter", k), d, valid) || !valid) return false;
  kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
  ArrScope scope(state);
  // The stored centre is in result coordinates, while the region to cut is given in the tool's
  // local system.
  c = ResultToLocalPoint(*t, state, c);
  const TGreyCopy& g = t->LastImage();
  void* image = NewMatrAlign(state, kravik::t::uint8, g.Rows, g.Cols);
  if (!image) return false;
  // The grey copy is packed, row r starting at r * Cols, while the aligned matrix may pad its
  // rows, so rows are copied one at a time. The size_t cast keeps the offset out of int
  // arithmetic.
  for (int r = 0; r < g.Rows; ++r)
    std::copy_n(g.Pixels.data() + static_cast<size_t>(r) * g.Cols, g.Cols, kravik::matrRow<uint8_t>(image, r));
  TRoiParams roi;
  roi.Center = c;
  roi.Size = {sx, sy};
  float scale = 1;
  M33f system;
  void* patch = ExtractRoiImage(*t, state, image, 0, nullptr, nullptr, roi, scale, system);
  if (!patch) {
    // The error is cleared because the failure is reported by the return value; left standing, it
    // could be taken for one of a later call.
    kravik::_clearErr(state);
    return false;
  }
  // Pixel size is measured at the circle itself: a step of one local unit along x is mapped to
  // pixels, and its length inverted. If the step covers 20 pixels, pixSize is 0.05; a zero length
  // falls back to 1.
  const XYf a = LocalToPixPoint(*t, state, c), b = LocalToPixPoint(*t, state, {c.x + 1, c.y});
  const float dist = std::hypot(b.x - a.x, b.y - a.y);
  pixSize = dist > 0 ? 1 / dist : 1;
  // The region is centred on the circle, so the middle of the patch becomes the model's origin: 51
  // rows by 41 columns give (25.5, 20.5), x counting rows.
  offset = {kravik::arrRows(patch) / 2.0f, kravik::arrCols(patch) / 2.0f};
  bitmap = ArrayToBitmap(patch);
  diameter = static_cast<float>(d);
  return bitmap != nullptr;
}

// Replaces all polygons of the slot with one circle of 36 points, ten degrees apart, around the
// offset. With diameter 4 and PixSize 0.05 the radius is 40 pixels, so an offset of (50, 50) puts
// the first point at (90, 50) and the tenth at (50, 90). The last point lies at 350 degrees; the
// first is not repeated. PixSize must not be zero.
void TCircleSegmentorConfig::SetCircle(TModelSlot& slot, float diameter) {
  XYfArr pts;
  const double r = diameter / (2.0 * slot.PixSize);
  for (int i = 0; i < 36; ++i) {
    const double a = i * 0.17453292;
    pts.push_back({static_cast<float>(slot.Offset.x + r * std::cos(a)), static_cast<float>(slot.Offset.y + r * std::sin(a))});
  }
  slot.Polygons.Clear();
  slot.Polygons.SetPolygonText(slot.Polygons.Add(), PointsText5(pts, lkParen));
}

// The patch is taken before anything else, so a failed pick leaves slots and tabs as they were.
void TCircleSegmentorConfig::aPM2PickNewExecute() {
  TModelSlot s;
  float diameter = 0;
  if (!PickPatch(s.Image, s.PixSize, s.Offset, diameter)) return;
  s.Active = true, s.Closed = false;
  s.Polygons.SetOwner(Tool());
  SetCircle(s, diameter);
  // Edits of the model on show are saved while shown_ still points to it; the next lines append
  // the new slot and select it.
  tcPolygonsChanging();
  slots_.push_back(std::move(s));
  shown_ = static_cast<int>(slots_.size()) - 1;
  RenumberTabs();
  UpdateModelPanels();
  tcPolygonsChange();
}

// The pick goes into locals first, so a failure keeps the old model whole.
void TCircleSegmentorConfig::aPM2ReplaceExecute() {
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
  std::unique_ptr<TBitmap> image;
  float ps = 1, diameter = 0;
  XYf offset{0, 0};
  if (!PickPatch(image, ps, offset, diameter)) return;
  // Saves the name and the two switches, which survive a replacement. It has to come before
  // SetCircle: afterwards it would overwrite the new circle with the old polygons still in the
  // editor.
  tcPolygonsChanging();
  TModelSlot& s = slots_[static_cast<size_t>(shown_)];
  s.Image = std::move(image);
  s.PixSize = ps;
  s.Offset = offset;
  SetCircle(s, diameter);
  tcPolygonsChange();
}

// The editors are not stored here, since they belong to the slot being erased and would end up in
// its successor.
void TCircleSegmentorConfig::aPM2DeleteExecute() {
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return;
  slots_.erase(slots_.begin() + shown_);
  // The next model slides into the freed position and is shown; after deleting the last of three,
  // index 2 becomes 1, and after deleting the only one, 0 becomes -1.
  if (shown_ >= static_cast<int>(slots_.size())) shown_ = static_cast<int>(slots_.size()) - 1;
  RenumberTabs();
  UpdateModelPanels();
  tcPolygonsChange();
}

// Draws from the editor's list, not from the slot, so changes not yet stored are visible at once.
void TCircleSegmentorConfig::ShowPolygons() {
  if (PaintBox2->IsEmpty()) return;
  TOverlay& o = *polygonOverlay_;
  o.SetVertexStyle(0, kGreen, 0);
  o.DeleteItem("Polygons");
  const TXPolygonList& list = StrArrEdit2->Polygons();
  for (int i = 0; i < list.Count(); ++i) {
    const XYfArr pts = list.GetPoints(i);
    // Items without points are skipped but still counted, so the number in an overlay name stays
    // the position in the list.
    if (pts.empty()) continue;
    o.SetPen(0, kGreen, 1);
    if (TOverlayPolygon* p = o.AddPolygon(pts)) {
      p->closed = false;
      p->name = "Polygons." + std::to_string(i + 1);
    }
  }
  o.Show(true);
  PaintBox2->Invalidate();
}

// Any earlier highlight is removed first, so switching off, or a text that yields no points,
// leaves none. Unlike the green polygons, which are drawn open, it follows the Closed box.
void TCircleSegmentorConfig::Highlight2Change(bool on, const std::string& text) {
  if (PaintBox2->IsEmpty()) return;
  TOverlay& o = *polygonOverlay_;
  o.DeleteItem("Highlight");
  if (on) {
    const XYfArr pts = StrToXYfArr(text);
    o.SetPen(0, kRed, 1);
    if (TOverlayPolygon* p = pts.empty() ? nullptr : o.AddPolygon(pts)) {
      p->closed = cbClosedPolygons2->isChecked();
      p->name = "Highlight";
    }
  }
  o.Show(true);
  PaintBox2->Invalidate();
}

// Builds a record whose fields are known only by position: version, closed flag, then the trace
// settings with logic values as 1 or 0. Inserting or swapping a field changes the meaning of those
// after it. The settings come from the tool, so panel edits not yet applied do not show, while the
// closed flag comes from the check box.
std::string TCircleSegmentorConfig::DefaultTraceText() const {
  TCircleSegmentor* t = Segmentor();
  if (!t) return {};
  auto b = [t](const char* k) { return t->B(k) ? 1.f : 0.f; };
  auto f = [t](const char* k) { return t->F(k); };
  const bool closed = shown_ >= 0 && shown_ < static_cast<int>(slots_.size()) ? cbClosedPolygons2->isChecked() : false;
  const floatArr v = {kCustomRecordVersion, closed ? 1.f : 0.f, b("UseTraceLineCount2"), f("TraceLines2"),
                      f("StepLength2"),     b("PixStep2"),      f("TraceStart2"),        f("TraceStop2"),
                      f("TraceStep2"),      f("TraceWidth2"),   f("SmoothBase2"),        f("SmoothCount2"),
                      f("Differentiation2"), b("PThresholdActive2"), f("PThreshold2"),   f("EdgeThreshold2"),
                      f("Polarity2"),       f("EdgeMode2"),     f("EdgeSelect2"),        b("MaxThresholdActive2"),
                      f("MaxThreshold2")};
  return PolygonFloatsToText(v);
}

// The same kind of positional record for the match: version first, then the switch and the value
// of the per polygon minimum.
std::string TCircleSegmentorConfig::DefaultMatchText() const {
  TCircleSegmentor* t = Segmentor();
  if (!t) return {};
  return PolygonFloatsToText({kCustomRecordVersion, t->B("PPMinMatchActive2") ? 1.f : 0.f, t->F("PPMinMatch2"), 0});
}

// UpdateClip writes the fitted points to the clipboard, which raises this notice again. The
// comparison with lastAdjusted_ recognises them and stops the frame from fitting its own output
// without end.
void TCircleSegmentorConfig::ClipboardChanged() {
  if (!Segmentor() || !IsModelPolygonsPage() || !K.Check("cbAutoFit")->isChecked()) return;
  XYfArr points;
  int kind = 0;
  if (PaintBox2->ReadClipboardPolygon(points, kind) && !SameXYfArr(points, lastAdjusted_)) ClipboardWizard();
}

bool TCircleSegmentorConfig::ClipboardWizard() {
  // The markers of the previous fit go first, so an attempt that ends early does not leave them
  // beside new points.
  TOverlay& o = *polygonOverlay_;
  o.DeleteItem("tracelines");
  o.DeleteItem("edgepoints");
  TCircleSegmentor* t = Segmentor();
  if (!t || PaintBox2->IsEmpty()) return false;
  XYfArr points;
  int kind = 0;
  // A polyline needs at least two points to have a segment to trace across.
  if (!PaintBox2->ReadClipboardPolygon(points, kind) || points.size() < 2) {
    PaintBox2->Invalidate();
    return false;
  }
  TPolylineFitSettings s;
  try {
    s.StepLength = static_cast<float>(TextToFloat(K.Edit("eWStepLength")->text()));
    s.TraceStart = static_cast<float>(TextToFloat(K.Edit("eWTraceStart")->text()));
    s.TraceStop = static_cast<float>(TextToFloat(K.Edit("eWTraceStop")->text()));
  } catch (const std::exception&) {
    return false;
  }
  // Step length, trace start and trace stop came from the autofit boxes; the remaining settings
  // are those of the tool's additional match.
  s.TraceStep = t->F("TraceStep2");
  s.TraceWidth = t->I("TraceWidth2");
  s.SmoothBase = t->I("SmoothBase2");
  s.SmoothCount = t->I("SmoothCount2");
  s.Differentiation = t->I("Differentiation2");
  s.PThresholdActive = t->B("PThresholdActive2");
  s.PThreshold = t->F("PThreshold2");
  s.EdgeThreshold = t->F("EdgeThreshold2");
  s.MaxThresholdActive = t->B("MaxThresholdActive2");
  s.MaxThreshold = t->F("MaxThreshold2");
  s.Polarity = t->I("Polarity2");
  s.EdgeMode = t->I("EdgeMode2");
  // If a polygon is selected in the editor, its own custom trace is worked into the settings,
  // after the defaults are complete.
  const int selected = StrArrEdit2->GetActiveIndex();
  if (selected >= 0 && selected < StrArrEdit2->Polygons().Count())
    s = AutoFitFromCustomTrace(s, StrArrEdit2->Polygons().GetCustomTrace(selected));
  kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
  XYfArr fitted, edges;
  std::vector<Lin2f> lines;
  {
    // The scope covers just the temporary image array; the fitted points, lines and edges are
    // declared outside it because they are drawn afterwards.
    ArrScope scope(state);
    void* image = BitmapToArray(state, PaintBox2->Bitmap());
    if (!image) return false;
    fitted = AutoFitPolyline(state, image, points, s, &lines, &edges, 1);
  }
  for (const Lin2f& l : lines)
    if (TOverlayPolygon* p = o.AddLineMarker(l, 14, 0, 1, kYellow, 3)) p->name = "tracelines";
  for (const XYf& e : edges)
    if (TOverlayPolygon* p = o.AddMarker(e, 5, kAqua, 3)) p->name = "edgepoints";
  PaintBox2->Invalidate();
  // The markers are already drawn at this point, so a failed fit still shows where it searched;
  // the clipboard stays untouched.
  if (fitted.empty()) return false;
  // The points take the same trip through rounded text as the clipboard copy; comparing the
  // unrounded ones would fail and start another fit.
  lastAdjusted_ = StrToXYfArr(PointsText5(fitted, lkBrace));  // as the clipboard gives it back
  // Queued, so the clipboard is written after the current notice has been dealt with and not from
  // inside it. With the frame as context, Qt drops the call if the frame is destroyed first.
  QMetaObject::invokeMethod(this, [this] { UpdateClip(); }, Qt::QueuedConnection);
  return true;
}

void TCircleSegmentorConfig::UpdateClip() { PaintBox2->SetClipboardText(PointsText5(lastAdjusted_, lkBrace)); }

// Shows the mean of the two limits, 9.5 and 10.5 giving "10". It runs at each keystroke, so
// half-typed input must end in "?" and not in an exception.
void TCircleSegmentorConfig::UpdateNomDiameter() {
  // Only digits, point and comma pass; an empty text, a sign or an exponent such as "1e3" counts
  // as not numeric.
  auto numeric = [](const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
      if (!c.isDigit() && c != '.' && c != ',') return false;
    return true;
  };
  const QString a = K.Edit("eMinDiameter")->text(), b = K.Edit("eMaxDiameter")->text();
  if (!numeric(a) || !numeric(b)) {
    eNomDiameter->setText("?");
    return;
  }
  // "1.2.3" passes the character check but is no number either
  double mean = 0;
  try {
    mean = (TextToFloat(a) + TextToFloat(b)) / 2;
  } catch (const EConvertError&) {
    eNomDiameter->setText("?");
    return;
  }
  eNomDiameter->setText(QString::fromStdString(FormatInvariant("%.6g", mean)));
}

// Copies the texts of the circle match's boxes as they stand, including edits not yet applied and
// without parsing them.
void TCircleSegmentorConfig::bDefaultTraceClick() {
  K.Edit("eWStepLength")->setText(K.Edit("eStepLength")->text());
  K.Edit("eWTraceStart")->setText(K.Edit("eTraceStart")->text());
  K.Edit("eWTraceStop")->setText(K.Edit("eTraceStop")->text());
}

// Finds pairs by name: "eTraceStart2" loses its last character and is filled from "eTraceStart".
// The per polygon minimum is left out, as the circle match has no such setting, and so is anything
// outside the AddTracelines page.
void TCircleSegmentorConfig::bInitialValues2Click() {
  for (const TKeyBinding& b : K.Table()) {
    const std::string name = b.Name;
    if (name.size() < 2 || name.back() != '2' || name.rfind("cbPPMinMatchActive", 0) == 0 || name.rfind("ePPMinMatch", 0) == 0)
      continue;
    const std::string source = name.substr(0, name.size() - 1);
    QWidget* from = K.Control(source);
    QWidget* to = K.Control(name);
    if (!from || !to || std::string(b.Page) != "AddTracelines") continue;
    // Only the target's type is tested, so both controls of a pair must be of the same widget
    // class.
    if (auto* e = qobject_cast<QLineEdit*>(to)) e->setText(qobject_cast<QLineEdit*>(from)->text());
    if (auto* c = qobject_cast<QAbstractButton*>(to)) c->setChecked(qobject_cast<QAbstractButton*>(from)->isChecked());
    if (auto* c = qobject_cast<QComboBox*>(to)) c->setCurrentIndex(qobject_cast<QComboBox*>(from)->currentIndex());
  }
  // The copied switches may have changed which controls apply, so the enabled states and captions
  // are brought up to date once at the end.
  K.EnableAll();
  SpecialSwitches();
}

}  // namespace zyl
