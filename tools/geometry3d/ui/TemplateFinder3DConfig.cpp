/*
 * Builds the settings dialog of a 3D template finder and moves data between its controls, the
 * per-template slots and the tool. Most controls come from one table of bindings, which BuildPages
 * turns into widgets; the rest are made by hand and placed into the same groups. Angles, Z and
 * polygons belong to single templates and pass through slots_, not through the table. The buttons
 * for edges, resampling and autofit work on the tool's own state, and the first two apply the
 * dialog beforehand. A constant at the end registers the frame while the program starts.
 */
#include "tools/geometry3d/ui/TemplateFinder3DConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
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
#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/GrayBitmap.h"
#include "foundation/Paths.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace templateui;


namespace {

const char* const kPolarity[] = {"All transitions", "Light to dark", "Dark to light"};
// The position in the list is the stored number: AutoFit tests EdgeMode for 2, the percent
// threshold. Reordering the texts would change the meaning of saved settings.
const char* const kEdgeMode[] = {"Peak", "Threshold", "Percent threshold"};
const char* const kEdgeSelect[] = {"First", "Largest", "Last", "Nearest", "First then nearest", "Largest then nearest"};
const char* const kEdgeMatchType[] = {"Translation, rotation", "Translation, scale", "Translation, rotation, scale, skew",
                                      "Translation, rotation, perspective", "Translation, rotation, scale"};


// The column heads of the pose steps, shared by the three rotations and the Z search.
const char* const kPoseStepLabels[3] = {"lPoseMin", "lPoseMax", "lPoseStep"};

// Matched by position, so the four lists must keep this order. BuildPages picks one by the
// binding's key.
const TEdgeComboLists kCombos{{std::begin(kPolarity), std::end(kPolarity)},
                               {std::begin(kEdgeMode), std::end(kEdgeMode)},
                               {std::begin(kEdgeSelect), std::end(kEdgeSelect)},
                               {std::begin(kEdgeMatchType), std::end(kEdgeMatchType)}};

// Lists the bound controls in the order in which they are built. A row gives page, group, object
// name, tool key, kind and caption, then optionally the switch that enables the control and, for a
// radio button, the value it stands for. Both resampling radio buttons share the key UsePitch,
// with the values 0 and 1.
std::vector<TKeyBinding> Bindings() {
  // Group titles used by many rows are kept in one place, because rows join a group by its exact
  // text.
  const char* inc = "Include in match description (visualisation)";
  const char* acc = "Result acceptance (constraints)";
  std::vector<TKeyBinding> b = {
      {"Setup", "Search area (2D)", "eCenterX", "Center.X", 'f', "Center-X", "!cbWholePicture"},
      {"Setup", "Search area (2D)", "eCenterY", "Center.Y", 'f', "Center-Y", "!cbWholePicture"},
      {"Setup", "Search area (2D)", "eDX", "Size.X", 'f', "dX", "!cbWholePicture"},
      {"Setup", "Search area (2D)", "eDY", "Size.Y", 'f', "dY", "!cbWholePicture"},
      {"Setup", "Search area (2D)", "cbWholePicture", "WholePicture", 'c', "Use whole picture"},
      {"Setup", "Status", "cbFailIfNone", "FailIfNone", 'c', "Tool fails if nothing is found"},
      {"Setup", "Score calculation", "ePolygonWeight", "PolygonWeight", 'f', "Polygon match weight factor (percent)"},
      {"Setup", "Image correlation setup", "eMatchThreshold", "Threshold", 'f', "Threshold"},
      {"Setup", "Image correlation setup", "eRawPercent", "RawPercent", 'f', "Raw %"},
      {"Setup", "Image correlation setup", "cbMinStdRatioActive", "MinStdRatioActive", 'c',
       "Ignore matches with lower Std ratio than"},
      {"Setup", "Image correlation setup", "eMinStdRatio", "MinStdRatio", 'f', "", "cbMinStdRatioActive"},
      {"Resampling", "Resampled image size", "rbUsePercent", "UsePitch", 'r', "Image size (percent of dX, dY)", nullptr, 0},
      {"Resampling", "Resampled image size", "eResamplePercent", "ResamplePercent", 'f', "", "rbUsePercent"},
      {"Resampling", "Resampled image size", "rbUsePitch", "UsePitch", 'r', "Resampled image pixel size (approx) ", nullptr, 1},
      {"Resampling", "Resampled image size", "eResamplePitch", "ResamplePitch", 'f', "", "rbUsePitch"},
  };
  // Appended here and not at the end, since the order of rows is the order of controls on the
  // page.
  AppendDecimationBindings(b);
  // In "Template generation" each check box must come directly before its Min, Max and Step:
  // BuildPages puts those three into the grid's last row, which the check box has just opened.
  b.insert(b.end(), {
      {"Advanced", "Template decimation", "cbRunRematch", "RunRematch", 'c', "Run full rematch"},
      {"Advanced", "Template generation", "cbRotateXActive", "RotateXActive", 'c', "Rot X"},
      {"Advanced", "Template generation", "eMinAngleX", "MinAngleX", 'f', "Min", "cbRotateXActive"},
      {"Advanced", "Template generation", "eMaxAngleX", "MaxAngleX", 'f', "Max", "cbRotateXActive"},
      {"Advanced", "Template generation", "eStepAngleX", "StepAngleX", 'f', "Step", "cbRotateXActive"},
      {"Advanced", "Template generation", "cbRotateYActive", "RotateYActive", 'c', "Rot Y"},
      {"Advanced", "Template generation", "eMinAngleY", "MinAngleY", 'f', "Min", "cbRotateYActive"},
      {"Advanced", "Template generation", "eMaxAngleY", "MaxAngleY", 'f', "Max", "cbRotateYActive"},
      {"Advanced", "Template generation", "eStepAngleY", "StepAngleY", 'f', "Step", "cbRotateYActive"},
      {"Advanced", "Template generation", "cbRotateZActive", "RotateZActive", 'c', "Rot Z"},
      {"Advanced", "Template generation", "eMinAngleZ", "MinAngleZ", 'f', "Min", "cbRotateZActive"},
      {"Advanced", "Template generation", "eMaxAngleZ", "MaxAngleZ", 'f', "Max", "cbRotateZActive"},
      {"Advanced", "Template generation", "eStepAngleZ", "StepAngleZ", 'f', "Step", "cbRotateZActive"},
      {"Advanced", "Template generation", "cbZActive", "ZActive", 'c', "Z search (rel to template Z)"},
      {"Advanced", "Template generation", "eMinZ", "MinZ", 'f', "Min", "cbZActive"},
      {"Advanced", "Template generation", "eMaxZ", "MaxZ", 'f', "Max", "cbZActive"},
      {"Advanced", "Template generation", "eStepZ", "StepZ", 'f', "Step", "cbZActive"},
      {"Advanced", inc, "cbIncludePositionStr", "IncludePositionStr", 'c', "Position"},
      {"Advanced", inc, "cbIncludeAnglesStr", "IncludeAnglesStr", 'c', "Angles"},
      {"Advanced", inc, "cbIncludeIndexStr", "IncludeIndexStr", 'c', "Template number"},
      {"Advanced", inc, "cbIncludeNameStr", "IncludeNameStr", 'c', "Template name"},
      {"Advanced", inc, "cbIncludeScoreStr", "IncludeScoreStr", 'c', "Score"},
      {"Advanced", inc, "cbIncludeOrderStr", "IncludeOrderStr", 'c', "Result order"},
      {"Advanced", inc, "cbIncludePercentStr", "IncludePercentStr", 'c', "Polygon match %"},
      {"Advanced", "Sort results by", "rbSortScore", "SortOrder", 'r', "Score", nullptr, 0},
      {"Advanced", "Sort results by", "rbSortX", "SortOrder", 'r', "Strictly by X position", nullptr, 1},
      {"Advanced", "Sort results by", "rbSortY", "SortOrder", 'r', "Strictly by Y position", nullptr, 2},
      {"Advanced", "Sort results by", "rbSortZ", "SortOrder", 'r', "Strictly by Z position", nullptr, 3},
      {"Advanced", "Sort results by", "rbSortXY", "SortOrder", 'r', "Grid: X, then Y position", nullptr, 4},
      {"Advanced", "Sort results by", "rbSortYX", "SortOrder", 'r', "Grid: Y, then X position", nullptr, 5},
      {"Advanced", "Sort results by", "cbAscendingX", "AscendingX", 'c', "Ascending X"},
      {"Advanced", "Sort results by", "cbAscendingY", "AscendingY", 'c', "Ascending Y"},
      {"Advanced", "Sort results by", "cbAscendingZ", "AscendingZ", 'c', "Ascending Z"},
      {"Advanced", "Sort results by", "cbAscendingScore", "AscendingScore", 'c', "Ascending score"},
      {"Advanced", "Sort results by", "eDistThresholdX", "DistThresholdX", 'f', "Grid threshold X"},
      {"Advanced", "Sort results by", "eDistThresholdY", "DistThresholdY", 'f', "Grid threshold Y"},
  });
  AppendResultStringBindings(b);
  // eAngleStart must directly follow cbAngleStartActive, because only neighbours in the table can
  // share a row.
  b.insert(b.end(), {
      {"Advanced", "Result modification", "cbAngleCHSActive", "AngleCHSActive", 'c', "Negate angles (change sign)"},
      {"Advanced", "Result modification", "cbAngleStartActive", "AngleStartActive", 'c', "Angle results start at"},
      {"Advanced", "Result modification", "eAngleStart", "AngleStart", 'f', "", "cbAngleStartActive"},
  });
  AppendChildReferenceBindings(b);
  b.insert(b.end(), {
      {"Polygons", "Polygons", "cbClosedPolygons", "ClosedPolygons", 'c', "Closed polygons"},
      {"Polygons", "Autofit", "cbAutoFit", "AutoFit", 'c', "Autofit"},
      {"Polygons", "Autofit", "cbWVisualise", "WVisualise", 'c', "Visualize", "cbAutoFit"},
      {"Polygons", "Autofit", "eWStepLength", "WStepLength", 'F', "Step length", "cbAutoFit"},
      {"Polygons", "Autofit", "eWTraceStart", "WTraceStart", 'F', "Trace start", "cbAutoFit"},
      {"Polygons", "Autofit", "eWTraceStop", "WTraceStop", 'F', "Trace stop", "cbAutoFit"},
      {"Tracelines", "Tracelines", "cbUseTraceLineCount", "UseTraceLineCount", 'c', "Use trace line count"},
      {"Tracelines", "Tracelines", "eTraceLines", "TraceLines", 'i', "Count", "cbUseTraceLineCount"},
      {"Tracelines", "Tracelines", "eTraceStart", "TraceStart", 'f', "Start point"},
      {"Tracelines", "Tracelines", "eTraceStop", "TraceStop", 'f', "End point"},
      {"Tracelines", "Tracelines", "eTraceStep", "TraceStep", 'f', "Trace step (pixels)"},
      {"Tracelines", "Tracelines", "eTraceWidth", "TraceWidth", 'i', "Line width (pixels)"},
      {"Tracelines", "Tracelines", "eStepLength", "StepLength", 'f', "Step length (pixels)", "!cbUseTraceLineCount"},
      {"Tracelines", "Edge detection", "eSmoothBase", "SmoothBase", 'i', "Smooth base"},
      {"Tracelines", "Edge detection", "eSmoothCount", "SmoothCount", 'i', "Smooth counter"},
      {"Tracelines", "Edge detection", "eEdgeThreshold", "EdgeThreshold", 'f', "Threshold"},
      {"Tracelines", "Edge detection", "cbPThresholdActive", "PThresholdActive", 'c', "Percent threshold"},
      {"Tracelines", "Edge detection", "ePThreshold", "PThreshold", 'F', "", "cbPThresholdActive"},
      {"Tracelines", "Edge detection", "cbPolarity", "Polarity", 'x', "Polarity"},
      {"Tracelines", "Edge detection", "cbEdgeSelect", "EdgeSelect", 'x', "Edge choice"},
      {"Tracelines", "Edge detection", "eDifferentiation", "Differentiation", 'i', "Differentiation"},
      {"Tracelines", "Edge detection", "cbEdgeMode", "EdgeMode", 'x', "Mode"},
      {"Tracelines", "Trace line samples dialog", "ePolygonNumber", "PolygonNumber", 'i', "Polygon number"},
      {"Tracelines", "Trace line samples dialog", "rbMiddle", "SampleMode", 'r', "Middle", nullptr, 0},
      {"Tracelines", "Trace line samples dialog", "rbEdges", "SampleMode", 'r', "Middle+edges", nullptr, 1},
      {"Tracelines", "Trace line samples dialog", "rbSelection", "SampleMode", 'r', "Selection", nullptr, 2},
      {"Tracelines", "Trace line samples dialog", "eSelection", "Selection", 't', "", "rbSelection"},
      {"Polygon match", "Polygon match", "eEdgeMatchCount", "EdgeMatchCount", 'i', "Max repeat count"},
      {"Polygon match", "Polygon match", "eKeepPercent", "KeepPercent", 'f', "Keep best points (%)", "!cbKeepPercentDynamic"},
      {"Polygon match", "Polygon match", "cbKeepPercentDynamic", "KeepPercentDynamic", 'c', "Dynamic"},
      {"Polygon match", "Polygon match", "cbFinalFitActive", "FinalFitActive", 'c', "Perform final fit with distance constraints"},
      {"Polygon match", "Polygon match", "eFinalFitDist", "FinalFitDist", 'f', "Final fit max distance", "cbFinalFitActive"},
      {"Polygon match", "Polygon match", "cbStopPercentActive", "StopPercentActive", 'c', "Abort if fit % is less than"},
      {"Polygon match", "Polygon match", "eStopPercent", "StopPercent", 'f', "", "cbStopPercentActive"},
      {"Polygon match", "Polygon match", "cbStopIfWorseActive", "StopIfWorseActive", 'c', "Abort if fit % deteriorates"},
      {"Polygon match", "Polygon match", "cbStopOnFitActive", "StopOnFitActive", 'c', "Omit further iterations if fit % exceeds"},
      {"Polygon match", "Polygon match", "eStopOnFit", "StopOnFit", 'f', "", "cbStopOnFitActive"},
      {"Polygon match", "Polygon match", "cbEdgeMatchType", "EdgeMatchType", 'x', "Parameters to adjust"},
      {"Polygon match", acc, "cbMinPercentActive", "MinPercentActive", 'c', "Min match percentage"},
      {"Polygon match", acc, "eMinPercent", "MinPercent", 'f', "", "cbMinPercentActive"},
      {"Polygon match", acc, "cbMaxDDistActive", "MaxDDistActive", 'c', "Max total distance correction"},
      {"Polygon match", acc, "eMaxDDist", "MaxDDist", 'f', "", "cbMaxDDistActive"},
      {"Polygon match", acc, "cbMaxDAngleXActive", "MaxDAngleXActive", 'c', "Max total angle X correction"},
      {"Polygon match", acc, "eMaxDAngleX", "MaxDAngleX", 'f', "", "cbMaxDAngleXActive"},
      {"Polygon match", acc, "cbMaxDAngleYActive", "MaxDAngleYActive", 'c', "Max total angle Y correction"},
      {"Polygon match", acc, "eMaxDAngleY", "MaxDAngleY", 'f', "", "cbMaxDAngleYActive"},
      {"Polygon match", acc, "cbMaxDAngleZActive", "MaxDAngleZActive", 'c', "Max total angle Z correction"},
      {"Polygon match", acc, "eMaxDAngleZ", "MaxDAngleZ", 'f', "", "cbMaxDAngleZActive"},
      {"Polygon match", acc, "cbMaxDXActive", "MaxDXActive", 'c', "Max total offset X correction"},
      {"Polygon match", acc, "eMaxDX", "MaxDX", 'f', "", "cbMaxDXActive"},
      {"Polygon match", acc, "cbMaxDYActive", "MaxDYActive", 'c', "Max total offset Y correction"},
      {"Polygon match", acc, "eMaxDY", "MaxDY", 'f', "", "cbMaxDYActive"},
      {"Polygon match", acc, "cbMaxDZActive", "MaxDZActive", 'c', "Max total offset Z correction"},
      {"Polygon match", acc, "eMaxDZ", "MaxDZ", 'f', "", "cbMaxDZActive"},
      {"Polygon match", "Template match validation", "cbMustMatch", "MustMatch", 'c',
       "Invalidate template match if polygon match fails"},
  });
  templateui::AppendConstraintBindings(b, "rbDist3D", "3D coord", true);
  // BuildPages puts the browse button into the last row of "Template file", so a row added to that
  // group after the file name would move the button.
  AppendTemplateFileBindings(b, "Template/Mask");
  return b;
}

}  // namespace

// The order counts: the flags and bindings_ are set before BuildPages walks the table, and the
// "tsSetup" sheet can be found only once the pages exist.
TTemplateFinder3DConfig::TTemplateFinder3DConfig(QWidget* parent) : TClippedTemplateFrameOf(parent) {
  setObjectName("TTemplateFinder3DConfig");
  PolygonVertexKind = 4;
  decimateKeepsShown_ = true;
  pixelSizeWithoutPicture_ = QString();
  pixelSizeKeptWhileTyping_ = true;
  bindings_ = Bindings();
  BuildPages();
  MakeSampleChart();
  // The search area is edited on "Setup": the clipboard's region is previewed there.
  SetRoiSheet(findChild<QWidget*>("tsSetup"));
}

// The statistics hook captures this frame, so it is taken off a tool that may outlive the dialog.
TTemplateFinder3DConfig::~TTemplateFinder3DConfig() {
  if (TTemplateFinder3D* t = Finder()) t->OnStatisticsChanged = nullptr;
}

// Makes the controls for the selected template by hand, as they show a slot and not a tool key.
// The returned side layout becomes the layout of the "Templates" page in BuildPages.
QVBoxLayout* TTemplateFinder3DConfig::BuildTemplateControls(QWidget* sheet) {
  const TTemplateColumn column = BuildTemplateSheet(sheet, true);
  QGroupBox* group = column.Group;
  QGridLayout* g = column.Grid;
  // The two helpers give each control its object name and the group as parent, so the group owns
  // and deletes it.
  auto check = [&](const char* name, const char* caption) {
    auto* c = new QCheckBox(caption, group);
    c->setObjectName(name);
    return c;
  };
  auto edit = [&](const char* name) {
    auto* e = new QLineEdit(group);
    e->setObjectName(name);
    SizeNumberEdit(e);
    return e;
  };
  cbTemplateActive = check("cbTemplateActive", "Active");
  eTemplateName = new QLineEdit(group);
  eTemplateName->setObjectName("eTemplateName");
  eTemplateCenterX = edit("eTemplateCenterX");
  eTemplateCenterY = edit("eTemplateCenterY");
  cbClipActive = check("cbClipActive", "Use partial template");
  cbClipZoom = check("cbClipZoom", "View partial only");
  eAngleX = edit("eAngleX"), eAngleY = edit("eAngleY"), eAngleZ = edit("eAngleZ"), eTemplateZ = edit("eTemplateZ");
  int row = 0;
  g->addWidget(cbTemplateActive, row++, 0, 1, 2);
  AddCaptionedRows(g, row,
                   {{"Name", eTemplateName}, {"Center-X", eTemplateCenterX}, {"Center-Y", eTemplateCenterY},
                    {"Angle X", eAngleX}, {"Angle Y", eAngleY}, {"Angle Z", eAngleZ}, {"Template Z", eTemplateZ}},
                   1);
  g->addWidget(cbClipActive, row++, 0, 1, 2);
  g->addWidget(cbClipZoom, row++, 0, 1, 2);
  return column.Side;
}

// Works in stages that depend on each other: first the sheets, then the bound controls, then the
// extra widgets that go into the groups made for them, and last the alignment and the signal
// connections.
void TTemplateFinder3DConfig::BuildPages() {
  TPageSet set;
  auto& pages = set.Pages;
  auto& groups = set.Groups;
  auto& layouts = set.Layouts;
  const TTopPages top = AddTopPages();
  QWidget* sheet = AddSheet("tsTemplateSheet", "Templates");
  // The map keys must equal the page names in the bindings. The order of the calls is the order in
  // which the sheets are added.
  pages["Resampling"] = AddSheet("tsResampling", "Resampling");
  pages["Advanced"] = AddSheet("tsAdvanced", "Advanced");  // a stack of groups, laid out to fit
  QWidget* statistics = AddSheet("tsStatistics", "Statistics");
  pages["Polygons"] = AddSheet("tsPolygons", "Polygons");
  pages["Tracelines"] = ScrolledPage(AddSheet("tsTracelines", "Tracelines"), false);
  pages["Polygon match"] = ScrolledPage(AddSheet("tsPolygonMatch", "Polygon match"), false);
  pages["Setup"] = ScrolledPage(top.Setup, false);
  pages["Constraints"] = ScrolledPage(top.Constraints, false);
  pages["Templates"] = sheet;
  layouts["Templates"] = BuildTemplateControls(sheet);

  BuildStatisticsSheet(statistics, "This Tessarin session", "Inspection count:");

  // the resampled picture, its size and the resampling ratio
  {
    QWidget* page = pages["Resampling"];
    auto* pl = new QVBoxLayout(page);
    // Entered before the loop over the bindings, so the page already has its layout when the
    // "Resampled image size" group is asked for.
    layouts["Resampling"] = pl;
    const TResampledView view = BuildResampledView(page, pl, "bAcquireResampled", {300, 200}, sbZoom, sbRatio);
    ResampledImage = view.Image;
    bAcquireResampled = view.Acquire;
    bCopySelection = view.CopySelection;
    // The arguments are ignored: there is one resampled view, and the selection is read from it.
    ResampledImage->OnRegionChanged = [this](TOverlayImage&, const Box2f&) { ShowResampledSelection(*ResampledImage, sbZoom); };
    connect(bCopySelection, &QPushButton::clicked, this, [this] { ResampledImage->CopyToClipboard(true); });
  }


  // the key-bound controls, group by group; a switch and the field it enables share a row
  bool sameRow = false;
  for (size_t bi = 0; bi < bindings_.size(); ++bi) {
    const TBinding& b = bindings_[bi];
    const TBinding* next = bi + 1 < bindings_.size() ? &bindings_[bi + 1] : nullptr;
    // True when a switch and the next row belong on one line: same group, no caption of its own,
    // not a switch itself, and enabled by this very switch. cbMaxDXActive pairs with eMaxDX, while
    // eMinAngleX has a caption and does not. A field enabled by a switch being off has "!" before
    // the name, so it never matches.
    const bool pairsNext = (b.Kind == 'c' || b.Kind == 'r') && next && std::string(next->Group) == b.Group && !*next->Caption &&
                           next->Kind != 'c' && next->Kind != 'r' && next->EnabledBy && std::string(next->EnabledBy) == b.Name;
    QGridLayout* g = set.GroupOf(b);
    QWidget* parent = g->parentWidget();
    // Taken before anything is added for this row. A new QGridLayout reports one row even while
    // empty.
    const int r = g->rowCount();
    // the pose steps as a table: one row per axis, its Min, Max and Step side by side
    if (std::string(b.Group) == "Template generation") {
      QWidget* w = nullptr;
      // True for the group's first row only: one row is reported and the place of the "Min" head
      // is free. Later rows find a larger count.
      if (r == 1 && !g->itemAtPosition(0, 1)) {
        for (int k = 0; k < 3; ++k) {
          auto* l = new QLabel(k == 0 ? "Min" : k == 1 ? "Max" : "Step", parent);
          l->setObjectName(kPoseStepLabels[k]);
          controls_[kPoseStepLabels[k]] = l;
          // The heads stand in columns 1, 3 and 5; the columns between are for the browse buttons.
          g->addWidget(l, 0, 1 + 2 * k);
        }
        g->setColumnStretch(3, 0);
        // Column 7 lies beyond the last browse button and takes the spare width, so the table
        // stays packed to the left.
        g->setColumnStretch(7, 1);
      }
      if (b.Kind == 'c') {
        w = new QCheckBox(b.Caption, parent);
        // Row 0 holds the heads, so the first box goes to row 1 and the later ones to rows 2, 3
        // and 4.
        g->addWidget(w, std::max(1, r), 0);
      } else {
        // The column follows from the caption's second letter: "Min" gives column 1, "Max" 3 and
        // "Step" 5. Changing these captions would move the edits. The row is the one the preceding
        // check box opened: after Rot X the count is 2, which gives row 1.
        const int row = r - 1, column = 1 + 2 * (b.Caption[1] == 'a' ? 1 : b.Caption[1] == 't' ? 2 : 0);
        auto* e = new QLineEdit(parent);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance("-0000.00") + 12);
        SizeNumberEdit(e);
        g->addWidget(e, row, column);
        // The steps about X and Y take no result link (those about Z do).
        const std::string key = b.Key;
        const bool linkable = key != "MinAngleX" && key != "MaxAngleX" && key != "StepAngleX" && key != "MinAngleY" &&
                              key != "MaxAngleY" && key != "StepAngleY";
        if (linkable) {
          auto* browse = new QPushButton("...", parent);
          // Skips the leading "e" of the edit's name, so eMinZ gets bBrowseMinZ.
          browse->setObjectName(std::string("bBrowse").append(b.Name + 1).c_str());
          browse->setFixedWidth(28);
          g->addWidget(browse, row, column + 1);
          controls_[browse->objectName().toStdString()] = browse;
          connect(browse, &QPushButton::clicked, this, [this, e] { BrowseValueEdit(e); });
        }
        w = e;
      }
      w->setObjectName(b.Name);
      // Entered under the binding's name, as EnableAll looks these controls up by it.
      controls_[b.Name] = w;
      // Leaves sameRow untouched. It is false here, because the row before this block,
      // cbRunRematch, is followed by another check box and so pairs with nothing.
      continue;
    }
    // A paired field goes to r - 1, the row its switch has just taken, while any other control
    // opens a new row.
    BuildKeyControl(b, g, sameRow ? r - 1 : r, pairsNext ? 1 : 3, kCombos.Of(b.Key), controls_, this,
                    [this](QLineEdit* e) { BrowseValueEdit(e); });
    sameRow = pairsNext;
  }
  // Waits until the whole table is built, because a field can come before its switch: eCenterX
  // names cbWholePicture, which follows four rows later.
  ConnectBoundSwitches();
  // the Advanced groups' fields start at one x, and the groups stand at the page's top
  {
    std::vector<QWidget*> boxes;
    // Group keys read "page/group", so the test for a key that starts with "Advanced/" picks that
    // page's groups. Empty entries are passed over.
    for (const auto& [key, grid] : groups)
      if (key.rfind("Advanced/", 0) == 0 && grid) boxes.push_back(grid->parentWidget());
    frameui::AlignFirstColumns(boxes);
  }
  if (QVBoxLayout* advanced = layouts["Advanced"]) advanced->addStretch();

  BuildPolygonsPage(pages["Polygons"], layouts["Polygons"]);
  {
    QVBoxLayout* pl = layouts["Setup"];
    QGroupBox* ref = ReferenceGroup(pages["Setup"], cbReference);
    ref->setTitle("Reference (3D)");
    // Index 0 puts the reference above the groups the loop has already added.
    pl->insertWidget(0, ref);
    // The key repeats the page and group texts of the bindings. If a title changes there, it must
    // change here too, as an unknown key yields a null grid.
    AddRoiButtons(groups["Setup/Search area (2D)"]);
    QGridLayout* res = groups["Resampling/Resampled image size"];
    res->addWidget(new QLabel("Resulting image in pixels (approx)", res->parentWidget()), res->rowCount(), 0, 1, 2);
    lPixelSize = new QLabel("? x ?", res->parentWidget());
    lPixelSize->setObjectName("lPixelSize");
    // The caption has just added a row, so rowCount() - 1 is that same row and the size stands
    // beside it.
    res->addWidget(lPixelSize, res->rowCount() - 1, 2);
    AddShowTraceButton(groups["Tracelines/Trace line samples dialog"]);
    QGridLayout* file = groups["Templates/Template file"];
    // Read before AddTemplateFileButtons can add rows, so that the browse button lands beside the
    // file name.
    const int fileRow = file->rowCount() - 1;
    AddTemplateFileButtons(file);
    bBrowseTemplateFile = new QPushButton("...", file->parentWidget());
    bBrowseTemplateFile->setObjectName("bBrowseTemplateFile");
    bBrowseTemplateFile->setFixedWidth(28);
    file->addWidget(bBrowseTemplateFile, fileRow, 2);
    for (auto& [name, l] : layouts) {
      if (name == "Setup" || name == "Advanced" || name == "Tracelines" || name == "Constraints" || name == "Polygon match")
        SplitIntoColumns(*l);
      // The stretch pushes the groups to the top. "Resampling" gets none, which leaves the spare
      // height to its picture.
      if (l && name != "Resampling") l->addStretch();
    }
  }
  BuildVisualisationPage(top.Visualisation);
  // the groups of these pages read as tables: Tracelines' two columns as one
  AlignPageGroups(*layouts["Tracelines"], true);
  for (const char* page : {"Setup", "Polygon match", "Constraints"}) AlignPageGroups(*layouts[page], false);

  connect(bAcquireResampled, &QPushButton::clicked, this, [this] { AcquireResampledClick(); });
  connect(bBrowseTemplateFile, &QPushButton::clicked, this, [this] { BrowseTemplateFileClick(); });
  // "View partial only": the view zoomed to the clip box and the zoom locked; off: back a level
  connect(cbClipZoom, &QCheckBox::toggled, this, [this](bool on) {
    // An empty clip box leaves the view alone when the box is checked. Otherwise the bounds are
    // moved by half a pixel: a box from 10 to 20 is shown from 9.5 to 19.5, which takes in pixels
    // 10 to 19 whole when their centres lie on integers.
    const Box2i c = PaintBox->ClipBox();
    if (on && c.max.x > c.min.x && c.max.y > c.min.y)
      PaintBox->ZoomAndLock({{static_cast<float>(c.min.x) - 0.5f, static_cast<float>(c.min.y) - 0.5f},
                             {static_cast<float>(c.max.x) - 0.5f, static_cast<float>(c.max.y) - 0.5f}});
    else if (!on)
      PaintBox->UnlockZoom(true);
  });
  ConnectFinderFrame(EditOf("eDX"), EditOf("eDY"), {"eDX", "eDY", "eResamplePercent", "eResamplePitch"});
  // The scrolled pages scroll down only: each asks for the width of its content, so the dialog
  // opens wide enough for every page.
  for (QScrollArea* scroll : findChildren<QScrollArea*>()) {
    // An area without content has no width to ask for.
    if (!scroll->widget()) continue;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar and both frame edges are counted as well. With horizontal scrolling off,
    // content that did not fit would be cut at the right.
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
  }
}

// Runs after the loop over the bindings, so cbClosedPolygons exists before a highlight can ask for
// it.
void TTemplateFinder3DConfig::BuildPolygonsPage(QWidget* page, QVBoxLayout* layout) {
  QWidget* box = nullptr;
  QVBoxLayout* right = BuildPolygonColumns(page, layout, 240, box);
  cbPolygonFit = new QCheckBox("Polygon fit active", box);
  cbPolygonFit->setObjectName("cbPolygonFit");
  right->addWidget(cbPolygonFit);
  AddTemplateActive2(box, right);
  bAddEdges = new QPushButton("Add edges", box);
  bAddEdges->setObjectName("bAddEdges");
  auto* er = new QHBoxLayout;
  er->addWidget(bAddEdges);
  er->addStretch();
  right->addLayout(er);
  AddPolygonEdit(box, right, "StrArrEdit", 200);

  ConnectPolygonSheet();
  connect(bAddEdges, &QPushButton::clicked, this, [this] { AddEdgesClick(); });
  PolygonEdit->OnHighlight = [this](TStrArrEdit4*, bool on, const std::string& text) {
    // The check box is read at each highlight, so the outline is drawn open or closed as the
    // dialog stands at that moment.
    DrawHighlightPolygon(*polygonOverlay_, *PolygonView, on, text, CheckOf("cbClosedPolygons")->isChecked(), 1, 4);
  };
  // The editor gets the old text and the default trace text, and hands its answer back through
  // result.
  PolygonEdit->OnCustomTrace = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomTrace(this, old, DefaultTraceText(), result, kHideMaxThreshold);
  };
}

// Runs the general rules of the table first and then the cases they do not cover, so the later
// lines have the last word.
void TTemplateFinder3DConfig::EnableAll() {
  EnableBindings(true);
  // Partial view needs the partial template to be checked and its box to be usable: a checked but
  // disabled box does not count.
  cbClipZoom->setEnabled(cbClipActive->isChecked() && cbClipActive->isEnabled());
  bool anyStep = false;
  for (const char* box : {"cbRotateXActive", "cbRotateYActive", "cbRotateZActive", "cbZActive"})
    anyStep = anyStep || CheckOf(box)->isChecked();
  // The three heads serve all four pose rows, so they are enabled as long as any one row is
  // active.
  for (const char* head : kPoseStepLabels)
    if (QWidget* l = Control(head)) l->setEnabled(anyStep);
  // With the percent threshold on, the edit gives a lower limit beside it, so its label changes to
  // match.
  if (QWidget* l = Control("lEdgeThreshold"))
    static_cast<QLabel*>(l)->setText(CheckOf("cbPThresholdActive")->isChecked() ? "Min threshold" : "Threshold");
  UpdatePixelSize();
}

void TTemplateFinder3DConfig::FinderToControls(TTemplateFinder3D& t) {
  HookFinder(t, false);
  t.OnStatisticsChanged = [this] {
    TTemplateFinder3D* f = Finder();
    // A report can arrive before the frame is loaded, or when the tool's templates and the slots
    // differ in number. Index i would then not stand for the same template in both, so the report
    // is dropped.
    if (!f || !loaded_ || f->Templates.size() != slots_.size()) return;
    InspectionCount = f->InspectionCount, MatchedInspectionCount = f->MatchedInspectionCount;
    // Only the statistics are copied, so edits in the slots that are not yet applied stay.
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].Stats = f->Templates[i].Stats;
    FillStatistics();
  };
}

void TTemplateFinder3DConfig::SlotFromRecord(const TTF3DTemplate& x, TSlot& s) {
  s.TemplateZ = x.TemplateZ, s.AngleX = x.AngleX, s.AngleY = x.AngleY, s.AngleZ = x.AngleZ;
  // A missing list and an empty one both give an empty text, so the slot needs no separate case
  // for null.
  s.Polygons = x.Polygons && x.Polygons->Count() ? x.Polygons->SaveToText() : std::string();
}

void TTemplateFinder3DConfig::SlotToRecord(const TSlot& s, TTF3DTemplate& x) {
  x.TemplateZ = s.TemplateZ, x.AngleX = s.AngleX, x.AngleY = s.AngleY, x.AngleZ = s.AngleZ;
}

// Storing comes first. The other way round, the load would run before the current templates had
// been stored.
void TTemplateFinder3DConfig::WriteAndReadTemplates(TTemplateFinder3D& t) {
  t.StoreTemplates();
  t.LoadTemplates(false);
}

// Reads the four pose edits into the slot, all or nothing: the values are collected first, so a
// bad number in the last edit leaves the slot unchanged.
bool TTemplateFinder3DConfig::TakeSlotFields(TSlot& s) {
  float values[4] = {0, 0, 0, 0};
  QLineEdit* edits[4] = {eAngleX, eAngleY, eAngleZ, eTemplateZ};
  for (int k = 0; k < 4; ++k) {
    try {
      // An empty edit counts as 0 and is no error.
      values[k] = static_cast<float>(edits[k]->text().isEmpty() ? 0.0 : TextToFloat(edits[k]->text()));
    } catch (const std::exception&) {
      // Names the text that failed; the false result tells the caller that the slot was not taken.
      ShowError("Invalid number \"" + edits[k]->text() + "\"", this);
      return false;
    }
  }
  s.AngleX = values[0], s.AngleY = values[1], s.AngleZ = values[2], s.TemplateZ = values[3];
  return true;
}

// Lists the same four edits that TakeSlotFields reads and ShowSlotFields fills. A new pose field
// has to be added in all three.
std::vector<QWidget*> TTemplateFinder3DConfig::SlotFieldControls() const { return {eAngleX, eAngleY, eAngleZ, eTemplateZ}; }

// Without a slot the texts stay as they are and only the enabled states are refreshed.
void TTemplateFinder3DConfig::ShowSlotFields(const TSlot* s) {
  if (!s) {
    EnableAll();
    return;
  }
  eAngleX->setText(FloatText(s->AngleX, 3)), eAngleY->setText(FloatText(s->AngleY, 3));
  eAngleZ->setText(FloatText(s->AngleZ, 3)), eTemplateZ->setText(FloatText(s->TemplateZ, 3));
}

std::string TTemplateFinder3DConfig::DefaultTraceText() const { return TraceTextOf(false); }

void TTemplateFinder3DConfig::AddEdgesClick() {
  TTemplateFinder3D* t = Finder();
  if (!t || shown_ < 0) return;
  // Kept from before the apply, so the edges are made for the template that was shown at the
  // click, even if applying changes the selection.
  const int index = shown_;
  // The tool must have the dialog's current values before it prepares the template. If applying
  // fails, no polygon is touched.
  if (!ApplyOrShowError()) return;
  std::vector<std::vector<XYf>> edges;
  t->PrepareTemplates(index, &edges);
  // Without edges the polygon list is not set again, and no change is reported.
  if (edges.empty()) return;
  TXPolygonList list = PolygonEdit->Polygons();
  // The new polygons are appended to those already there. Add() makes an entry and returns its
  // number, which SetPolygonText then fills.
  for (const std::vector<XYf>& e : edges) list.SetPolygonText(list.Add(), PolygonPointsToText(XYfArr(e.begin(), e.end()), lkParen));
  PolygonEdit->SetPolygons(&list);
  PolygonsChanged();
}

void TTemplateFinder3DConfig::AcquireResampledClick() {
  Changed();  // the dialog applies and runs the tool
  TTemplateFinder3D* t = Finder();
  // The view holds a plain pointer to the bitmap that resampled_ owns. It must let go first,
  // because the assignment below frees the old bitmap.
  ResampledImage->SetBitmap(nullptr);
  // Without a tool or a picture resampled_ becomes null, and the view stays empty.
  resampled_ = t && t->ResampledPicture() ? BitmapOfMatrix(t->ResampledPicture()) : nullptr;
  ResampledImage->SetBitmap(resampled_.get());
  UpdatePixelSize();
  // The ratio comes from the run that Changed() has started; without a tool 0 is formatted.
  sbRatio[1]->setText(RatioText(t ? t->ResampleRatio : 0.0f));
  ShowResampledSelection(*ResampledImage, sbZoom);
}

void TTemplateFinder3DConfig::BrowseTemplateFileClick() {
  TTemplateFinder3D* t = Finder();
  const std::string base = t ? t->Checker().BasePath : std::string();
  // The edit holds a path relative to the checker's base path. It is expanded for the file dialog,
  // and the choice is made relative again before it is shown.
  const QString chosen = ZylPrompt().OpenFileName("Template file", ToQ(ExpandRelativePath(base, ToStd(EditOf("eTemplateFile")->text()))),
                                                "Vrk files (*.vrk)|*.VRK", this);
  // An empty answer means the dialog was cancelled, and the old name stays.
  if (!chosen.isEmpty()) EditOf("eTemplateFile")->setText(ToQ(MakeRelativePath(base, ToStd(chosen))));
}

// Collects the trace settings from the tool and not from the edits, so it works with the values
// last applied. Only the choice to visualise is read from the dialog.
bool TTemplateFinder3DConfig::AutoFit() {
  TTemplateFinder3D* t = Finder();
  if (!t) return false;
  TPolylineFitSettings s;
  s.TraceStep = t->F("TraceStep"), s.TraceWidth = t->I("TraceWidth");
  s.SmoothBase = t->I("SmoothBase"), s.SmoothCount = t->I("SmoothCount"), s.Differentiation = t->I("Differentiation");
  // The fit knows two edge modes and a separate percent switch, so the tool's third mode is split
  // up: EdgeMode 2 becomes mode 1 with the percent threshold on. Modes 0 and 1 pass unchanged and
  // use the switch as it is set.
  s.PThresholdActive = t->B("PThresholdActive") || t->I("EdgeMode") == 2;
  s.PThreshold = t->F("PThreshold"), s.EdgeThreshold = t->F("EdgeThreshold");
  s.Polarity = t->I("Polarity"), s.EdgeMode = std::min(1, t->I("EdgeMode"));
  return AutoFitWith(s, CheckOf("cbWVisualise")->isChecked());
}

// Returns a value only so that a constant can be initialised with the call.
bool RegisterTemplateFinder3DFrame() {
  RegisterTemplateFrame<TTemplateFinder3DConfig>(TTemplateFinder3D::ConfigFrameClass);
  return true;
}

namespace {
// Initialising this constant is what runs the registration, so it must stay although nothing reads
// it.
const bool registered = RegisterTemplateFinder3DFrame();
}

}  // namespace zyl
