/*
 * Builds the configuration pages of a template finder from one table of key bindings, plus a
 * hand-made template sheet and a few extra controls. Bindings() ties control names to parameter
 * keys, and BuildPages() turns each row into a control that is later looked up by name. The
 * templates themselves are edited as slots: SlotFromRecord() fills a slot from the tool's record,
 * TakeSlotFields() collects what is on screen, ValidateSlots() checks the texts and SlotToRecord()
 * writes the slot back. Parameters without a table row are carried by FinderToControls() and
 * ControlsToFinder(), which must be kept in step with each other. The constructor depends on the
 * order table, pages, chart, and a static initialiser at the end registers the frame.
 */
#include "tools/template/ui/TemplateFinder3Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ToolMapping.h"
#include "foundation/GrayBitmap.h"
#include "foundation/NamedValues.h"
#include "foundation/Paths.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace templateui;

namespace {

const char* const kPolarity[] = {"All transitions", "Light to dark", "Dark to light", ""};
const char* const kEdgeMode[] = {"Peak", "Threshold"};
const char* const kEdgeSelect[] = {"First", "Largest", "Last", "Nearest", "First then nearest", "Largest then nearest"};
const char* const kEdgeMatchType[] = {"Translation, rotation",
                                      "Translation, scale",
                                      "Translation, rotation, scale, skew",
                                      "Translation, rotation, perspective",
                                      "Translation, rotation, scale",
                                      "Translation (circles)"};

// The lists are handed over by position, so their order here must follow the member order of
// TEdgeComboLists. Swapping two would still compile and put the wrong choices into a combo box.
const TEdgeComboLists kCombos{{std::begin(kPolarity), std::end(kPolarity)},
                               {std::begin(kEdgeMode), std::end(kEdgeMode)},
                               {std::begin(kEdgeSelect), std::end(kEdgeSelect)},
                               {std::begin(kEdgeMatchType), std::end(kEdgeMatchType)}};

// Returns the rows in screen order: BuildPages() walks them once and puts each control in the next
// free row of its group. A control's name is also its handle in CheckOf(), EditOf() and Control(),
// so renaming one here means changing those strings too.
std::vector<TTemplateFinder3Config::TBinding> Bindings() {
  // A row reads: page, group, control name, parameter key, kind of control, caption, the switch
  // that enables it ("!" for enabled while the switch is off) and, for radio buttons, a value.
  // Radio buttons of one choice share a key: rbRawPercent and rbRawThreshold both carry RawType,
  // with the values 0 and 1, and each is the enabling switch of the number field that follows it.
  std::vector<TKeyBinding> b = {
      {"Setup", "Search area", "eCenterX", "Center.X", 'f', "Center-X", "!cbWholePicture"},
      {"Setup", "Search area", "eCenterY", "Center.Y", 'f', "Center-Y", "!cbWholePicture"},
      {"Setup", "Search area", "eDX", "DX", 'f', "dX", "!cbWholePicture"},
      {"Setup", "Search area", "eDY", "DY", 'f', "dY", "!cbWholePicture"},
      {"Setup", "Search area", "cbWholePicture", "WholePicture", 'c', "Use whole picture"},
      {"Setup", "Status", "cbFailIfNone", "FailIfNone", 'c', "Tool fails if nothing is found"},
      {"Setup", "Score calculation", "ePolygonWeight", "PolygonWeight", 'f', "Polygon match weight factor (percent)"},
      {"Setup", "Image correlation setup", "eMatchThreshold", "Threshold", 'f', "Threshold"},
      {"Setup", "Image correlation setup", "rbRawPercent", "RawType", 'r', "Raw %", nullptr, 0},
      {"Setup", "Image correlation setup", "eRawPercent", "RawPercent", 'f', "", "rbRawPercent"},
      {"Setup", "Image correlation setup", "rbRawThreshold", "RawType", 'r', "Raw threshold", nullptr, 1},
      {"Setup", "Image correlation setup", "eRawThreshold", "RawThreshold", 'f', "", "rbRawThreshold"},
      {"Setup", "Image correlation setup", "cbTrueMask", "TrueMask", 'c', "Optimized rotation"},
      {"Setup", "Image correlation setup", "cbMinStdRatioActive", "MinStdRatioActive", 'c',
       "Ignore matches with lower Std ratio than"},
      {"Setup", "Image correlation setup", "eMinStdRatio", "MinStdRatio", 'f', "", "cbMinStdRatioActive"},
      {"Setup", "Additional results (non-browseable)", "cbAdditional", "ActiveAdditional", 'c', "Additional results"},
      {"Setup", "Additional results (non-browseable)", "cbActiveLimitAdditional", "ActiveLimitAdditional", 'c', "Max",
       "cbAdditional"},
      {"Setup", "Additional results (non-browseable)", "eLimitAdditional", "LimitAdditional", 'i', "",
       "cbActiveLimitAdditional"},
      {"Resampling", "Resampling", "rbUsePercent", "UsePitch", 'r', "Image size (percent of dX, dY)", nullptr, 0},
      {"Resampling", "Resampling", "eResamplePercent", "ResamplePercent", 'f', "", "rbUsePercent"},
      {"Resampling", "Resampling", "rbUsePitch", "UsePitch", 'r', "Resampled image pixel size (approx)", nullptr, 1},
      {"Resampling", "Resampling", "eResamplePitch", "ResamplePitch", 'f', "", "rbUsePitch"},
  };
  // The shared rows are appended between the frame's own blocks, not all at the end, because the
  // position in the table decides where a group lands on its page.
  AppendDecimationBindings(b);
  // The five sort buttons share the key SortOrder with the values 0 to 4. These numbers belong to
  // the stored parameter, so a new order on screen must move whole rows and leave the values
  // alone.
  b.insert(b.end(), {
      {"Advanced", "Template modification", "cbEnableRotate", "EnableRotate", 'c', "Enable template rotation"},
      {"Advanced", "Template modification", "eMinAngle", "MinAngle", 'f', "Min angle (deg)", "cbEnableRotate"},
      {"Advanced", "Template modification", "eMaxAngle", "MaxAngle", 'f', "Max angle (deg)", "cbEnableRotate"},
      {"Advanced", "Template modification", "eAngleStep", "AngleStep", 'f', "Angle step (deg)", "cbEnableRotate"},
      {"Advanced", "Template modification", "cbEnableSize", "EnableSize", 'c', "Enable template scaling"},
      {"Advanced", "Template modification", "eMinSize", "MinSize", 'f', "Min size (%)", "cbEnableSize"},
      {"Advanced", "Template modification", "eMaxSize", "MaxSize", 'f', "Max size (%)", "cbEnableSize"},
      {"Advanced", "Template modification", "eSizeStep", "SizeStep", 'f', "Size step (%)", "cbEnableSize"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeOrderStr", "IncludeOrderStr", 'c', "Result order"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeIndexStr", "IncludeIndexStr", 'c', "Template number"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeNameStr", "IncludeNameStr", 'c', "Template name"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeScoreStr", "IncludeScoreStr", 'c', "Score"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeSubScoreStr", "IncludeSubScoreStr", 'c', "Subscore"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludePositionStr", "IncludePositionStr", 'c', "Position"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeAngleStr", "IncludeAngleStr", 'c', "Angle"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeSizeStr", "IncludeSizeStr", 'c', "Size"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludeScaleStr", "IncludeScaleStr", 'c',
       "Scale (x,y size)"},
      {"Advanced", "Include in match description (visualisation)", "cbIncludePercentStr", "IncludePercentStr", 'c',
       "Polygon match %"},
      {"Advanced", "Sort results by", "rbSortScore", "SortOrder", 'r', "Score", nullptr, 0},
      {"Advanced", "Sort results by", "rbSortX", "SortOrder", 'r', "Strictly by X position", nullptr, 1},
      {"Advanced", "Sort results by", "rbSortY", "SortOrder", 'r', "Strictly by Y position", nullptr, 2},
      {"Advanced", "Sort results by", "rbSortXY", "SortOrder", 'r', "Grid: X, then Y position", nullptr, 3},
      {"Advanced", "Sort results by", "rbSortYX", "SortOrder", 'r', "Grid: Y, then X position", nullptr, 4},
      {"Advanced", "Sort results by", "cbAscendingScore", "AscendingScore", 'c', "Ascending score"},
      {"Advanced", "Sort results by", "cbAscendingX", "AscendingX", 'c', "Ascending X"},
      {"Advanced", "Sort results by", "cbAscendingY", "AscendingY", 'c', "Ascending Y"},
      {"Advanced", "Sort results by", "eDistThresholdX", "DistThreshold", 'f', "Grid threshold X"},
      {"Advanced", "Sort results by", "eDistThresholdY", "DistThresholdY", 'f', "Grid threshold Y"},
  });
  AppendResultStringBindings(b);
  b.insert(b.end(), {
      {"Advanced", "Result modification", "cbAngleCHSActive", "AngleCHSActive", 'c', "Negate angles (change sign)"},
      {"Advanced", "Result modification", "cbAngleAddActive", "AngleAddActive", 'c', "Add to angle results"},
      {"Advanced", "Result modification", "eAngleAdd", "AngleAdd", 'f', "", "cbAngleAddActive"},
      {"Advanced", "Result modification", "cbAngleStartActive", "AngleStartActive", 'c', "Angle results start at"},
      {"Advanced", "Result modification", "eAngleStart", "AngleStart", 'f', "", "cbAngleStartActive"},
  });
  AppendChildReferenceBindings(b);
  // Many limits here come as a pair, a check box with its own "...Active" key and a number field
  // that names the box as its switch. Switching a limit off therefore leaves its number in place,
  // ready for when it is switched on again.
  b.insert(b.end(), {
      {"Polygons", "Polygons", "cbClosedPolygons", "ClosedPolygons", 'c', "Closed polygons"},
      {"Polygons", "Polygons", "cbAutoFit", "AutoFit", 'c', "Autofit"},
      {"Polygons", "Polygons", "eWStepLength", "WStepLength", 'F', "Step length", "cbAutoFit"},
      {"Polygons", "Polygons", "eWTraceStart", "WTraceStart", 'F', "Trace start", "cbAutoFit"},
      {"Polygons", "Polygons", "eWTraceStop", "WTraceStop", 'F', "Trace stop", "cbAutoFit"},
      {"Tracelines", "Tracelines", "cbUseTraceLineCount", "UseTraceLineCount", 'c', "Use trace line count"},
      {"Tracelines", "Tracelines", "eTraceLines", "TraceLines", 'i', "Count", "cbUseTraceLineCount"},
      {"Tracelines", "Tracelines", "eStepLength", "StepLength", 'f', "Step length (pixels)", "!cbUseTraceLineCount"},
      {"Tracelines", "Tracelines", "eTraceStart", "TraceStart", 'f', "Start point (pixels)"},
      {"Tracelines", "Tracelines", "eTraceStop", "TraceStop", 'f', "End point (pixels)"},
      {"Tracelines", "Tracelines", "eTraceStep", "TraceStep", 'f', "Trace step (pixels)"},
      {"Tracelines", "Tracelines", "eTraceWidth", "TraceWidth", 'i', "Line width (pixels)"},
      {"Tracelines", "Tracelines", "cbTraceOrigPixels", "TraceOrigPixels", 'c',
       "Use pixel size from original image (not resampled)"},
      {"Tracelines", "Edge detection", "eSmoothBase", "SmoothBase", 'i', "Smooth base"},
      {"Tracelines", "Edge detection", "eSmoothCount", "SmoothCount", 'i', "Smooth counter"},
      {"Tracelines", "Edge detection", "eDifferentiation", "Differentiation", 'i', "Differentiation"},
      {"Tracelines", "Edge detection", "cbPThresholdActive", "PThresholdActive", 'c', "Percent threshold"},
      {"Tracelines", "Edge detection", "ePThreshold", "PThreshold", 'f', "", "cbPThresholdActive"},
      {"Tracelines", "Edge detection", "eEdgeThreshold", "EdgeThreshold", 'f', "Threshold"},
      {"Tracelines", "Edge detection", "cbMaxThresholdActive", "MaxThresholdActive", 'c', "Max threshold (peak only)"},
      {"Tracelines", "Edge detection", "eMaxThreshold", "MaxThreshold", 'f', "", "cbMaxThresholdActive"},
      {"Tracelines", "Edge detection", "cbPolarity", "Polarity", 'x', "Polarity"},
      {"Tracelines", "Edge detection", "cbEdgeMode", "EdgeMode", 'x', "Edge mode"},
      {"Tracelines", "Edge detection", "cbEdgeSelect", "EdgeSelect", 'x', "Edge select"},
      {"Tracelines", "Trace line samples dialog", "rbMiddle", "SampleMode", 'r', "Middle", nullptr, 0},
      {"Tracelines", "Trace line samples dialog", "rbEdges", "SampleMode", 'r', "Middle+edges", nullptr, 1},
      {"Tracelines", "Trace line samples dialog", "rbSelection", "SampleMode", 'r', "Selection", nullptr, 2},
      {"Tracelines", "Trace line samples dialog", "eSelection", "Selection", 't', "", "rbSelection"},
      {"Tracelines", "Trace line samples dialog", "ePolygonNumber", "PolygonNumber", 'i', "Polygon"},
      {"Tracelines", "Individual polygons", "cbPPMinMatchActive", "PPMinMatchActive", 'c', "Min per polygon match %"},
      {"Tracelines", "Individual polygons", "ePPMinMatch", "PPMinMatch", 'f', "", "cbPPMinMatchActive"},
      {"Polygon match", "Polygon match", "cbEdgeMatchType", "EdgeMatchType", 'x', "Fit"},
      {"Polygon match", "Polygon match", "eEdgeMatchCount", "EdgeMatchCount", 'i', "Max repeat count"},
      {"Polygon match", "Polygon match", "cbKeepPercentDynamic", "KeepPercentDynamic", 'c', "Dynamic"},
      {"Polygon match", "Polygon match", "eKeepPercent", "KeepPercent", 'f', "Keep best points (%)", "!cbKeepPercentDynamic"},
      {"Polygon match", "Polygon match", "cbFinalFitActive", "FinalFitActive", 'c',
       "Perform final fit with distance constraints"},
      {"Polygon match", "Polygon match", "eFinalFitDist", "FinalFitDist", 'f', "Final fit max distance (pixels)",
       "cbFinalFitActive"},
      {"Polygon match", "Polygon match", "cbStopPercentActive", "StopPercentActive", 'c', "Abort if fit % is less than"},
      {"Polygon match", "Polygon match", "eStopPercent", "StopPercent", 'F', "", "cbStopPercentActive"},
      {"Polygon match", "Polygon match", "cbStopIfWorseActive", "StopIfWorseActive", 'c', "Abort if fit % deteriorates"},
      {"Polygon match", "Polygon match", "cbStopIfRMSWorseActive", "StopIfRMSWorseActive", 'c',
       "Abort if fit RMS deteriorates"},
      {"Polygon match", "Polygon match", "cbStopOnFitActive", "StopOnFitActive", 'c',
       "Omit further iterations if fit % exceeds"},
      {"Polygon match", "Polygon match", "eStopOnFit", "StopOnFit", 'f', "", "cbStopOnFitActive"},
      {"Polygon match", "Polygon match", "cbMaxDDAngleActive", "MaxDDAngleActive", 'c', "Max step angle correction"},
      {"Polygon match", "Polygon match", "eMaxDDAngle", "MaxDDAngle", 'F', "", "cbMaxDDAngleActive"},
      {"Polygon match", "Polygon match", "cbMaxDDXActive", "MaxDDXActive", 'c', "Max step X correction"},
      {"Polygon match", "Polygon match", "eMaxDDX", "MaxDDX", 'F', "", "cbMaxDDXActive"},
      {"Polygon match", "Polygon match", "cbMaxDDYActive", "MaxDDYActive", 'c', "Max step Y correction"},
      {"Polygon match", "Polygon match", "eMaxDDY", "MaxDDY", 'F', "", "cbMaxDDYActive"},
      {"Polygon match", "Result acceptance (constraints)", "cbMinPercentActive", "MinPercentActive", 'c', "Min match percentage"},
      {"Polygon match", "Result acceptance (constraints)", "eMinPercent", "MinPercent", 'f', "", "cbMinPercentActive"},
      {"Polygon match", "Result acceptance (constraints)", "cbMaxRMSActive", "MaxRMSActive", 'c', "Max match RMS"},
      {"Polygon match", "Result acceptance (constraints)", "eMaxRMS", "MaxRMS", 'f', "", "cbMaxRMSActive"},
      {"Polygon match", "Result acceptance (constraints)", "cbMaxDAngleActive", "MaxDAngleActive", 'c',
       "Max total angle correction"},
      {"Polygon match", "Result acceptance (constraints)", "eMaxDAngle", "MaxDAngle", 'f', "", "cbMaxDAngleActive"},
      {"Polygon match", "Result acceptance (constraints)", "cbMaxDDistActive", "MaxDDistActive", 'c',
       "Max total distance correction"},
      {"Polygon match", "Result acceptance (constraints)", "eMaxDDist", "MaxDDist", 'f', "", "cbMaxDDistActive"},
      {"Polygon match", "Result acceptance (constraints)", "cbMaxDXActive", "MaxDXActive", 'c', "Max total offset X correction"},
      {"Polygon match", "Result acceptance (constraints)", "eMaxDX", "MaxDX", 'f', "", "cbMaxDXActive"},
      {"Polygon match", "Result acceptance (constraints)", "cbMaxDYActive", "MaxDYActive", 'c', "Max total offset Y correction"},
      {"Polygon match", "Result acceptance (constraints)", "eMaxDY", "MaxDY", 'f', "", "cbMaxDYActive"},
      {"Polygon match", "Template match validation", "cbMustMatch", "MustMatch", 'c',
       "Invalidate template match if polygon match fails"},
  });
  templateui::AppendConstraintBindings(b, "rbDistRef", "Result coord", false);
  AppendTemplateFileBindings(b, "Templates");
  return b;
}

}  // namespace

// The table must be filled before BuildPages(), which loops over bindings_ to make the controls;
// with an empty table the later lookups by name and by group would find nothing.
TTemplateFinder3Config::TTemplateFinder3Config(QWidget* parent) : TClippedTemplateFrameOf(parent) {
  setObjectName("TTemplateFinder3Config");
  ChildRefOnClicksOnly = true;  // filling the frame keeps a stored "Skew/perspective"
  bindings_ = Bindings();
  BuildPages();
  MakeSampleChart();
  // the automatic decimation factor starts at the first active template with a mask
  decimateFromActiveMask_ = true;
}

TTemplateFinder3Config::~TTemplateFinder3Config() = default;

// Works in stages that rely on each other: the sheets, the fixed template editor, the controls
// from the table, then the extras that go into groups the table has created, and last the columns,
// alignment and signal connections. Moving an extra ahead of the table loop would leave it without
// a group to sit in.
void TTemplateFinder3Config::BuildPages() {
  TPageSet set;
  auto& pages = set.Pages;
  auto& pageLayouts = set.Layouts;
  const TTopPages top = AddTopPages();
  QWidget* tsTemplates = AddSheet("tsTemplateSheet", "Templates");
  pages["Setup"] = ScrolledPage(top.Setup, true);
  pages["Resampling"] = ScrolledPage(AddSheet("tsResampling", "Resampling"), true);
  pages["Advanced"] = AddSheet("tsAdvanced", "Advanced");  // a stack of groups, laid out to fit
  QWidget* statistics = AddSheet("tsStatistics", "Statistics");
  pages["Polygons"] = ScrolledPage(AddSheet("tsPolygons", "Polygons"), true);
  pages["Tracelines"] = ScrolledPage(AddSheet("tsTracelines", "Tracelines"), true);
  pages["Polygon match"] = ScrolledPage(AddSheet("tsPolygonMatch", "Polygon match"), true);
  pages["Constraints"] = ScrolledPage(top.Constraints, true);

  // the template sheet: editor on the left, file and switches on the right
  const TTemplateColumn column = BuildTemplateSheet(tsTemplates, false);
  QGroupBox* tgroup = column.Group;
  QGridLayout* tg = column.Grid;
  // The three small helpers give each control an object name equal to its member name, so it can
  // be found by that name in the widget tree. A label may pass null to stay unnamed.
  auto label = [&](const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(name);
    return l;
  };
  auto check = [&](const char* name, const char* caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
  };
  auto edit = [&](const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
  };
  cbTemplateActive = check("cbTemplateActive", "Active", tgroup);
  eTemplateName = edit("eTemplateName", tgroup);
  eTemplateCenterX = edit("eTemplateCenterX", tgroup);
  eTemplateCenterY = edit("eTemplateCenterY", tgroup);
  eTemplateAngle = edit("eTemplateAngle", tgroup);
  cbClipActive = check("cbClipActive", "Use partial template", tgroup);
  cbClipZoom = check("cbClipZoom", "View partial only", tgroup);
  cbSubActive = check("cbSubActive", "Use subimage", tgroup);
  eSubThreshold = edit("eSubThreshold", tgroup);
  bBrowseSubThreshold = new QPushButton("...", tgroup);
  bBrowseSubThreshold->setObjectName("bBrowseSubThreshold");
  bBrowseSubThreshold->setFixedWidth(28);
  cbInvSubThreshold = check("cbInvSubThreshold", "Inv", tgroup);
  cbPolygonFit = check("cbPolygonFit", "Polygon fit active", tgroup);
  // A running row number for the editor grid. It is advanced only with the last widget of a row,
  // so the threshold's label, field and browse button below share one row in columns 0, 1 and 2.
  int row = 0;
  tg->addWidget(cbTemplateActive, row++, 0, 1, 3);
  AddCaptionedRows(tg, row,
                   {{"Name", eTemplateName}, {"Center-X", eTemplateCenterX}, {"Center-Y", eTemplateCenterY},
                    {"Angle", eTemplateAngle}},
                   2);
  tg->addWidget(cbClipActive, row++, 0, 1, 3);
  tg->addWidget(cbClipZoom, row++, 0, 1, 3);
  tg->addWidget(cbSubActive, row++, 0, 1, 3);
  tg->addWidget(label("lSubThreshold", "Threshold", tgroup), row, 0);
  tg->addWidget(eSubThreshold, row, 1);
  tg->addWidget(bBrowseSubThreshold, row++, 2);
  tg->addWidget(cbInvSubThreshold, row++, 0, 1, 3);
  tg->addWidget(cbPolygonFit, row++, 0, 1, 3);
  // The template sheet joins the page maps by hand, with the right-hand column as its layout. This
  // has to happen before the table loop, so that groups bound to the page "Templates" go into that
  // column beside the editor.
  pages["Templates"] = tsTemplates;
  pageLayouts["Templates"] = column.Side;

  BuildStatisticsSheet(statistics, nullptr, "Inspections");

  // the key-bound controls, group by group
  for (const TBinding& b : bindings_) {
    // rowCount() is read afresh for each binding, so a control goes below those already in its
    // group and the table order becomes the order on screen. The lambda gives value fields this
    // frame's browse action.
    QGridLayout* g = set.GroupOf(b);
    BuildKeyControl(b, g, g->rowCount(), 3, kCombos.Of(b.Key), controls_, this, [this](QLineEdit* e) { BrowseValueEdit(e); });
  }
  // Connected after the loop because a switch may control a field from a later row; by now both
  // ends exist.
  ConnectBoundSwitches();
  if (QVBoxLayout* advanced = pageLayouts["Advanced"]) advanced->addStretch();  // the groups at the top
  {
    // the Advanced groups' fields start at one x
    std::vector<QWidget*> boxes;
    // Group keys have the form "page/group". rfind with start position 0 is a prefix test:
    // "Advanced/Sort results by" is taken, "Setup/Status" is not. The grid's parent widget is the
    // group box that gets aligned.
    for (const auto& [key, grid] : set.Groups)
      if (key.rfind("Advanced/", 0) == 0 && grid) boxes.push_back(grid->parentWidget());
    frameui::AlignFirstColumns(boxes);
  }

  BuildPolygonsPage(pages["Polygons"], pageLayouts["Polygons"]);
  BuildResamplingPage(pages["Resampling"], pageLayouts["Resampling"]);
  // multithreading and reference on the setup page
  {
    // These two groups have no table rows. The reference box is inserted at index 0 to stand above
    // the groups made by the loop, while multithreading is added below them.
    QVBoxLayout* pl = pageLayouts["Setup"];
    QGroupBox* ref = new QGroupBox("Reference", pages["Setup"]);
    cbReference = new QComboBox(ref);
    cbReference->setObjectName("cbReference");
    (new QVBoxLayout(ref))->addWidget(cbReference);
    pl->insertWidget(0, ref);
    QGroupBox* mt = new QGroupBox("Multithreading", pages["Setup"]);
    cbNThreads = new QComboBox(mt);
    cbNThreads->setObjectName("cbNThreads");
    // The item's index is the stored value: 0 is "Auto" and 1 to 16 are thread counts.
    // FinderToControls() and ControlsToFinder() pass the index straight through, so no item may be
    // inserted before or between these, and a longer list needs the clamp there raised as well.
    cbNThreads->addItem("Auto");
    for (int i = 1; i <= 16; ++i) cbNThreads->addItem(QString::number(i));
    (new QVBoxLayout(mt))->addWidget(cbNThreads);
    pl->addWidget(mt);
    // The group is found by its exact "page/group" text. Whoever renames a group in the table must
    // change the matching lookups here and below, since the code uses the grids found without
    // testing them.
    AddRoiButtons(set.Groups["Setup/Search area"]);
    QGridLayout* res = set.Groups["Resampling/Resampling"];
    lPixelSize = label("lPixelSize", "? x ?", res->parentWidget());
    res->addWidget(lPixelSize, res->rowCount(), 0, 1, 3);
    // Bindings() does not list this group among its own rows; it has to come from one of the
    // Append helpers called there.
    QGridLayout* ref2 = set.Groups["Advanced/Include in outgoing reference system (if available)"];
    auto* cbTA = new QCheckBox("Individual template angles", ref2->parentWidget());
    cbTA->setObjectName("cbIncludeTemplateAngle");
    // Entered into controls_ by hand because the box has no table row; this lets CheckOf() find it
    // like the bound ones. Its value does not travel through a key either: FinderToControls() and
    // ControlsToFinder() copy it to and from the tool's IncludeTemplateAngle.
    controls_["cbIncludeTemplateAngle"] = cbTA;
    ref2->addWidget(cbTA, ref2->rowCount(), 0, 1, 3);
    AddShowTraceButton(set.Groups["Tracelines/Trace line samples dialog"]);
    AddTemplateFileButtons(set.Groups["Templates/Template file"]);
    for (auto& [name, pl2] : pageLayouts) {
      // Only the long pages are split into columns. The split comes before the closing stretch is
      // added, so that the stretch is not dealt out to a column as if it were a group.
      if (name == "Setup" || name == "Advanced" || name == "Tracelines" || name == "Polygon match" ||
          name == "Constraints")
        SplitIntoColumns(*pl2);
      // The "Templates" entry is the same layout as column.Side, which receives its stretch right
      // after the loop; without this test it would get two.
      if (name != "Templates") pl2->addStretch();
    }
    column.Side->addStretch();
    // the groups of these pages read as tables: Tracelines' two columns as one
    AlignPageGroups(*pageLayouts["Tracelines"], true);
    // Alignment follows the split because it has to work on the groups in their final columns.
    for (const char* page : {"Setup", "Polygon match", "Constraints"}) AlignPageGroups(*pageLayouts[page], false);
  }
  BuildVisualisationPage(top.Visualisation);

  connect(bBrowseSubThreshold, &QPushButton::clicked, this, [this] { BrowseValueEdit(eSubThreshold); });
  // toggled() fires for changes made by code as well as by the user, so the sub box in the view
  // and the threshold fields also follow when a newly shown template changes the box.
  connect(cbSubActive, &QCheckBox::toggled, this, [this](bool on) {
    PaintBox->SetSubBoxActive(on);
    EnableAll();
  });
  // "View partial only": the view zoomed to the clip box and the zoom locked; off: back a level
  connect(cbClipZoom, &QCheckBox::toggled, this, [this](bool on) {
    // While ShowTemplate() fills the controls, a change of this box is not a wish of the user.
    // ShowTemplate() resets and sets the zoom itself afterwards, so reacting here would zoom twice
    // or step back a level that belongs to the previous template.
    if (showingTemplate_) return;
    if (on)
      ZoomToClipBox();
    else
      PaintBox->UnlockZoom(true);
  });
  // The edits named here come from the table, so this call has to stay behind the loop that
  // creates them.
  ConnectFinderFrame(EditOf("eDY"), EditOf("eDX"), {"eDX", "eDY", "eResamplePercent"});
}

// Used both by the "View partial only" box and by ShowTemplate(), so the two zoom to the same
// rectangle.
void TTemplateFinder3Config::ZoomToClipBox() {
  const Box2i c = PaintBox->ClipBox();
  // An empty or inverted clip box leaves the view as it is, since there is no area to zoom to. The
  // box's max is exclusive and pixel centres lie on whole numbers, hence the half pixel: a box
  // from 10 to 30 becomes 9.5 to 29.5, which shows the 20 pixels 10 to 29 in full.
  if (c.max.x > c.min.x && c.max.y > c.min.y)
    PaintBox->ZoomAndLock({{static_cast<float>(c.min.x) - 0.5f, static_cast<float>(c.min.y) - 0.5f},
                           {static_cast<float>(c.max.x) - 0.5f, static_cast<float>(c.max.y) - 0.5f}});
}

void TTemplateFinder3Config::ShowTemplate(int index) {
  // Holds back the cbClipZoom handler while the base class fills the controls for the new
  // template.
  showingTemplate_ = true;
  TClippedTemplateFrameOf::ShowTemplate(index);
  showingTemplate_ = false;
  // The view is first freed from the previous template's zoom, and only then zoomed to the new
  // clip box. Both boxes must be ticked: a tick left in "View partial only" has no effect while
  // the partial template is off.
  PaintBox->Unzoom();
  if (cbClipActive->isChecked() && cbClipZoom->isChecked()) ZoomToClipBox();
}

// Runs the table's enabling rules first, then sets the controls that have no table row and so no
// rule of their own. It can be called at any time, as it reads nothing but the current state of
// the switches.
void TTemplateFinder3Config::EnableAll() {
  EnableBindings(true);
  // With the percent threshold active the caption of the absolute threshold changes to "Min
  // threshold". The cast yields null if there is no such label, and the caption is then left
  // alone.
  if (auto* l = qobject_cast<QLabel*>(Control("lEdgeThreshold")))
    l->setText(CheckOf("cbPThresholdActive")->isChecked() ? "Min threshold" : "Threshold");
  const bool sub = cbSubActive->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{eSubThreshold, bBrowseSubThreshold, cbInvSubThreshold}) w->setEnabled(sub);
  cbClipZoom->setEnabled(cbClipActive->isChecked());
  // The default trace button is not in the table, so it is tied here to the same switch as the
  // step length and trace range fields.
  bDefaultTrace->setEnabled(CheckOf("cbAutoFit")->isChecked());
  UpdatePixelSize();
}

// Loads what the key bindings do not cover. ControlsToFinder() is its counterpart, and a value
// added to one needs a line in the other.
void TTemplateFinder3Config::FinderToControls(TTemplateFinder3& t) {
  HookFinder(t, true);
  PolygonEdit->SetClipboardImage(PolygonView);
  CheckOf("cbIncludeTemplateAngle")->setChecked(t.IncludeTemplateAngle);
  const int threads = t.I("NThreads");
  // Keeps the index within the list. A stored 20 is shown as 16 and a stored -1 as "Auto"; because
  // the index is what gets written back, applying the frame then stores the clamped value.
  cbNThreads->setCurrentIndex(std::clamp(threads, 0, 16));
  // later generations hide what they no longer use
  for (const char* n : {"cbMaxDDAngleActive", "eMaxDDAngle", "cbMaxDDXActive", "eMaxDDX", "cbMaxDDYActive", "eMaxDDY"})
    Control(n)->setVisible(t.Version < 1);
  // The limits build on each other: a tool of Version 2 shows neither the step corrections nor
  // this box, but still shows cbTraceOrigPixels. Hiding does not clear a box, so
  // ControlsToFinder() still writes back the value loaded above.
  CheckOf("cbIncludeTemplateAngle")->setVisible(t.Version < 2);
  CheckOf("cbTraceOrigPixels")->setVisible(t.Version < 3);
}

// Fills the editing copy from the tool's record. The polygons are turned into text, so the slot
// does not share the record's polygon object; a record without one gives an empty text.
void TTemplateFinder3Config::SlotFromRecord(const TTF3Template& x, TSlot& s) {
  s.SubActive = x.SubActive, s.Sub = x.Sub;
  // One text field carries either kind of threshold: the full name of a linked result item, or a
  // number. Seven significant digits hide the noise of a float, so a stored 0.1 appears as "0.1"
  // and not as 0.1000000015.
  s.SubThreshold = x.SubThresholdLink ? x.SubThresholdLink->GetFullName() : ToStd(QString::number(x.SubThreshold, 'g', 7));
  s.InvSubThreshold = x.InvSubThreshold;
  s.FromPolygon = x.FromPolygon, s.Angle = x.Angle;
  s.Polygons = x.Polygons ? x.Polygons->SaveToText() : std::string();
}

// Checks the texts of all slots without changing a slot or the tool, so that a bad entry can be
// found before anything is written.
void TTemplateFinder3Config::ValidateSlots() {
  auto number = [this](const std::string& text) {
    // The name of an existing result item is a valid threshold and needs no parsing. Other text
    // goes to TextToFloat(), whose value is dropped: the call is made only for its reaction to
    // text that is not a number. SlotToRecord() decides between link and number in the same order.
    if (Checker() && Checker()->FindResultItem(text)) return;
    TextToFloat(ToQ(text));
  };
  for (size_t i = 0; i < slots_.size(); ++i)
    number(static_cast<int>(i) == shown_ ? ToStd(eSubThreshold->text()) : slots_[i].SubThreshold);
  // An empty angle field is accepted here by checking "0" in its place. A negative shown_ means no
  // template is on screen, and the field is then not checked.
  if (shown_ >= 0) TextToFloat(eTemplateAngle->text().isEmpty() ? "0" : eTemplateAngle->text());
}

void TTemplateFinder3Config::ControlsToFinder(TTemplateFinder3& t) {
  // From Version 1 on these three switches are hidden, so they are forced to 0. Otherwise an old
  // step limit could stay in force with no control left to show it or turn it off.
  if (t.Version >= 1)
    for (const char* k : {"MaxDDAngleActive", "MaxDDXActive", "MaxDDYActive"}) t.SetParam(k, 0);
  t.IncludeTemplateAngle = CheckOf("cbIncludeTemplateAngle")->isChecked();
  t.SetParam("NThreads", cbNThreads->currentIndex());
}

// The way back from SlotFromRecord(). The polygons are not among the fields it writes.
void TTemplateFinder3Config::SlotToRecord(const TSlot& s, TTF3Template& x) {
  x.SubActive = s.SubActive, x.Sub = s.Sub;
  // A result item of that name takes precedence over reading the text as a number. Without a
  // checker there is nothing to look up, and the text must be a number.
  x.SubThresholdLink = Checker() ? Checker()->FindResultItem(s.SubThreshold) : nullptr;
  // The constant is replaced only when there is no link; with a link the record keeps its former
  // number beside it.
  if (!x.SubThresholdLink) x.SubThreshold = static_cast<float>(TextToFloat(ToQ(s.SubThreshold)));
  x.InvSubThreshold = s.InvSubThreshold;
  x.FromPolygon = s.FromPolygon, x.Angle = s.Angle;
}

// The order matters: writing first puts the edited templates into the tool's stored form, and
// reading then rebuilds the working templates from it. Reading first would bring back the state
// from before the edit.
void TTemplateFinder3Config::WriteAndReadTemplates(TTemplateFinder3& t) {
  t.WriteTemplates();
  t.ReadTemplates(false);
}

// Moves the edits on screen into the slot. It does not refuse bad input: a field that cannot be
// read leaves the slot's value as it was, and the result is true in either case.
bool TTemplateFinder3Config::TakeSlotFields(TSlot& s) {
  s.Sub = PaintBox->SubBox();
  bool ok = false;
  // A decimal comma is accepted as well as a point, so "12,5" gives 12.5. Empty or half-typed text
  // clears ok, and the slot keeps its previous angle.
  const double a = eTemplateAngle->text().replace(',', '.').toDouble(&ok);
  if (ok) s.Angle = static_cast<float>(a);
  // A combo box with nothing selected has the index -1, which must not replace the slot's polygon
  // choice.
  if (cbFromPolygon->currentIndex() >= 0) s.FromPolygon = cbFromPolygon->currentIndex();
  return true;
}

std::vector<QWidget*> TTemplateFinder3Config::SlotFieldControls() const { return {eTemplateAngle, cbSubActive, cbPolygonFit}; }

// With a null slot, when there is no template to show, the angle field keeps its text.
void TTemplateFinder3Config::ShowSlotFields(const TSlot* s) {
  if (s) eTemplateAngle->setText(FloatText(s->Angle, 3));
}

bool RegisterTemplateFinder3Frame() {
  RegisterTemplateFrame<TTemplateFinder3Config>(TTemplateFinder3::ConfigFrameClass);
  return true;
}

namespace {
// The variable exists for its initialiser, which registers the frame while the program or library
// is being loaded, before the frame is first asked for. A linker may drop this object file from a
// static library if nothing refers to it; calling RegisterTemplateFinder3Frame() from the host
// prevents that.
const bool registered = RegisterTemplateFinder3Frame();
}

}  // namespace zyl
