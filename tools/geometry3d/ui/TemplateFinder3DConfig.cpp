#include "tools/geometry3d/ui/TemplateFinder3DConfig.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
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
#include <ctime>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "checker/ui/SampleChartProvider.h"
#include "foundation/GrayBitmap.h"
#include "foundation/Paths.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFrameParts.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace templateui;


namespace {

constexpr TOverlayColor kGreen = 0x00FF00, kRed = 0x0000FF;

const char* const kPolarity[] = {"All transitions", "Light to dark", "Dark to light"};
const char* const kEdgeMode[] = {"Peak", "Threshold", "Percent threshold"};
const char* const kEdgeSelect[] = {"First", "Largest", "Last", "Nearest", "First then nearest", "Largest then nearest"};
const char* const kEdgeMatchType[] = {"Translation, rotation", "Translation, scale", "Translation, rotation, scale, skew",
                                      "Translation, rotation, perspective", "Translation, rotation, scale"};


std::vector<const char*> ComboItems(const std::string& key) {
  auto of = [](auto& list) { return std::vector<const char*>(std::begin(list), std::end(list)); };
  if (key == "Polarity") return of(kPolarity);
  if (key == "EdgeMode") return of(kEdgeMode);
  if (key == "EdgeSelect") return of(kEdgeSelect);
  if (key == "EdgeMatchType") return of(kEdgeMatchType);
  return {};
}

std::vector<TKeyBinding> Bindings() {
  const char* inc = "Include in match description (visualisation)";
  const char* out = "Include in outgoing reference system (if available)";
  const char* acc = "Result acceptance (constraints)";
  return {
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
      {"Advanced", "Template decimation", "cbDecimate", "Decimate", 'c', "Use decimation"},
      {"Advanced", "Template decimation", "cbAutoDecimate", "AutoDecimate", 'c', "Automatic settings", "cbDecimate"},
      {"Advanced", "Template decimation", "eDecimateFactor", "DecimateFactor", 'i', "Factor", "!cbAutoDecimate"},
      {"Advanced", "Template decimation", "eRematchPercent", "RematchPercent", 'i', "Rematch area size (percent)", "cbDecimate"},
      {"Advanced", "Template decimation", "cbRunRematch", "RunRematch", 'c', "Run full rematch", "cbDecimate"},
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
      {"Advanced", "Result strings", "cbNamesResult", "NamesResult", 'c', "Template names"},
      {"Advanced", "Result strings", "eNamesSeparator", "NamesSeparator", 't', "Name separator", "cbNamesResult"},
      {"Advanced", "Result strings", "cbCentersResult", "CentersResult", 'c', "Match centers"},
      {"Advanced", "Result modification", "cbAngleCHSActive", "AngleCHSActive", 'c', "Negate angles (change sign)"},
      {"Advanced", "Result modification", "cbAngleStartActive", "AngleStartActive", 'c', "Angle results start at"},
      {"Advanced", "Result modification", "eAngleStart", "AngleStart", 'f', "", "cbAngleStartActive"},
      {"Advanced", out, "cbIncludeXlat", "IncludeXlat", 'c', "Translation"},
      {"Advanced", out, "cbIncludeRot", "IncludeRot", 'c', "Rotation"},
      {"Advanced", out, "cbIncludeScale", "IncludeScale", 'c', "Scale"},
      {"Advanced", out, "cbIncludeAll", "IncludeAll", 'c', "Skew/perspective"},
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
      {"Constraints", "Max no of matches", "cbMaxCountActive", "MaxCountActive", 'c', "Active"},
      {"Constraints", "Max no of matches", "eMaxCount", "MaxCount", 'i', "", "cbMaxCountActive"},
      {"Constraints", "Max no of matches", "cbKeepStrongest", "KeepStrongest", 'c', "Keep best matches for sorting",
       "cbMaxCountActive"},
      {"Constraints", "Minimum distance between matches", "cbMinDistActive", "MinDistActive", 'c', "Active"},
      {"Constraints", "Minimum distance between matches", "eMinDist", "MinDist", 'f', "", "cbMinDistActive"},
      {"Constraints", "Minimum distance between matches", "rbDist3D", "MinDistPix", 'r', "3D coord", "cbMinDistActive", 0},
      {"Constraints", "Minimum distance between matches", "rbDistPix", "MinDistPix", 'r', "Pixels", "cbMinDistActive", 1},
      {"Constraints", "Intensity", "cbMinIntensActive", "MinIntensActive", 'c', "Min"},
      {"Constraints", "Intensity", "eMinIntens", "MinIntens", 'f', "", "cbMinIntensActive"},
      {"Constraints", "Intensity", "cbMaxIntensActive", "MaxIntensActive", 'c', "Max"},
      {"Constraints", "Intensity", "eMaxIntens", "MaxIntens", 'f', "", "cbMaxIntensActive"},
      {"Constraints", "Standard deviation", "cbMinSTDActive", "MinSTDActive", 'c', "Min"},
      {"Constraints", "Standard deviation", "eMinSTD", "MinSTD", 'f', "", "cbMinSTDActive"},
      {"Constraints", "Standard deviation", "cbMaxSTDActive", "MaxSTDActive", 'c', "Max"},
      {"Constraints", "Standard deviation", "eMaxSTD", "MaxSTD", 'f', "", "cbMaxSTDActive"},
      {"Constraints", "Match center position", "cbMinCenterXActive", "MinCenterXActive", 'c', "Min X"},
      {"Constraints", "Match center position", "eMinCenterX", "MinCenterX", 'f', "", "cbMinCenterXActive"},
      {"Constraints", "Match center position", "cbMaxCenterXActive", "MaxCenterXActive", 'c', "Max X"},
      {"Constraints", "Match center position", "eMaxCenterX", "MaxCenterX", 'f', "", "cbMaxCenterXActive"},
      {"Constraints", "Match center position", "cbMinCenterYActive", "MinCenterYActive", 'c', "Min Y"},
      {"Constraints", "Match center position", "eMinCenterY", "MinCenterY", 'f', "", "cbMinCenterYActive"},
      {"Constraints", "Match center position", "cbMaxCenterYActive", "MaxCenterYActive", 'c', "Max Y"},
      {"Constraints", "Match center position", "eMaxCenterY", "MaxCenterY", 'f', "", "cbMaxCenterYActive"},
      {"Constraints", "Match center position", "cbMinCenterZActive", "MinCenterZActive", 'c', "Min Z"},
      {"Constraints", "Match center position", "eMinCenterZ", "MinCenterZ", 'f', "", "cbMinCenterZActive"},
      {"Constraints", "Match center position", "cbMaxCenterZActive", "MaxCenterZActive", 'c', "Max Z"},
      {"Constraints", "Match center position", "eMaxCenterZ", "MaxCenterZ", 'f', "", "cbMaxCenterZActive"},
      {"Templates", "Template file", "cbUseTemplateFile", "UseTemplateFile", 'c', "Use template file"},
      {"Templates", "Template file", "eTemplateFile", "TemplateFile", 't', "File"},
      {"Templates", "Template/Mask", "sbSquarePaste", "SquarePaste", 'c', "Paste square images"},
  };
}

// The tool's chart interface over the frame's samples dialog.
class TChartAdapter : public ITF3SampleChart {
 public:
  explicit TChartAdapter(ISampleChart* chart) : chart_(chart) {}
  void ClearSeries() override { chart_->ClearSeries(); }
  void SetCaption(const std::string& caption) override { chart_->Dialog()->setWindowTitle(QString::fromStdString(caption)); }
  void AddProfile(const std::vector<float>& values, const std::string& title, double scale) override {
    chart_->AddProfile(values, QString::fromStdString(title), scale);
  }
  void SetThreshold(int mode, double threshold) override {
    chart_->SetMode(mode);
    chart_->SetThreshold(mode, threshold);
  }

 private:
  ISampleChart* chart_;
};

}  // namespace

TTemplateFinder3DConfig::TTemplateFinder3DConfig(QWidget* parent) : TTemplateFrameBase(parent) {
  setObjectName("TTemplateFinder3DConfig");
  bindings_ = Bindings();
  BuildPages();
  sample_ = NewSampleChart(this, "Trace line samples");
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TChartAdapter>(sample_.get());
  }
}

TTemplateFinder3DConfig::~TTemplateFinder3DConfig() {
  PolygonView->RemoveOverlay(polygonOverlay_.get());
  PolygonView->SetBitmap(nullptr);
  ResampledImage->SetBitmap(nullptr);
  if (TTemplateFinder3D* t = Finder()) {
    if (t->SampleChart == chart_.get()) t->SampleChart = nullptr;
    t->OnPasteRoi = nullptr;
    t->OnTemplatesChanged = nullptr;
    t->OnStatisticsChanged = nullptr;
    if (TOverlay* o = t->Overlay()) o->DeleteItem("TemplateRect");
  }
}

TTemplateFinder3D* TTemplateFinder3DConfig::Finder() const { return dynamic_cast<TTemplateFinder3D*>(Tool()); }

QWidget* TTemplateFinder3DConfig::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}
QLineEdit* TTemplateFinder3DConfig::EditOf(const std::string& name) const { return qobject_cast<QLineEdit*>(Control(name)); }
QCheckBox* TTemplateFinder3DConfig::CheckOf(const std::string& name) const { return qobject_cast<QCheckBox*>(Control(name)); }

void TTemplateFinder3DConfig::ShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

QDialog* TTemplateFinder3DConfig::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

void TTemplateFinder3DConfig::BuildTemplateSheet(QWidget* sheet) {
  auto* cols = new QHBoxLayout(sheet);
  auto* editor = new QVBoxLayout;
  cols->addLayout(editor, 3);
  const TTemplateEditor parts = BuildTemplateEditor(sheet, editor,
                                                    {"tcTemplates", false,
                                                     {"bOpen", "Load template from file", "Open"},
                                                     {"bPasteTemplate", "Paste template from Clipboard", "Paste"},
                                                     {"bAdd", "New Template", "+"},
                                                     {"bDelete", "Delete this template", "-"},
                                                     false,
                                                     {300, 220},
                                                     {{"Height", "lHeight", "0"},
                                                      {"Width", "lWidth", "0"},
                                                      {"Masked", "lMasked", "0/0"},
                                                      {"Date", "lDate", "-"}}});
  tcTemplates = parts.Tabs;
  bOpen = parts.Open, bPasteTemplate = parts.Paste, bAdd = parts.Add, bDelete = parts.Delete;
  PaintBox = parts.PaintBox;
  PaintBox->SetBoxMode(1);
  lHeight = parts.Info[0], lWidth = parts.Info[1], lMasked = parts.Info[2], lDate = parts.Info[3];
  BuildBrushRow(sheet, editor,
                {"Image1x1", "Image3x3", "Image5x5", "Image7x7", "Image9x9", "Image3x3r", "Image5x5r", "Image7x7r",
                 "Image9x9r"},
                false, brushes_, BrushButtons, this, [this](int i) { SelectImage(i); });
  auto* side = new QVBoxLayout;
  cols->addLayout(side, 2);
  auto* group = new QGroupBox("Template", sheet);
  group->setObjectName("gbTemplate");
  auto* g = new QGridLayout(group);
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
  const std::pair<const char*, QWidget*> rows[] = {{"Name", eTemplateName},     {"Center-X", eTemplateCenterX},
                                                   {"Center-Y", eTemplateCenterY}, {"Angle X", eAngleX},
                                                   {"Angle Y", eAngleY},         {"Angle Z", eAngleZ},
                                                   {"Template Z", eTemplateZ}};
  for (const auto& [caption, w] : rows) {
    g->addWidget(new QLabel(caption, group), row, 0);
    g->addWidget(w, row++, 1);
  }
  g->addWidget(cbClipActive, row++, 0, 1, 2);
  g->addWidget(cbClipZoom, row++, 0, 1, 2);
  side->addWidget(group);
}

void TTemplateFinder3DConfig::BuildPages() {
  std::map<std::string, QWidget*> pages;
  std::map<std::string, QGridLayout*> groups;
  std::map<std::string, QVBoxLayout*> layouts;
  auto scrolled = [](QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return inner;
  };
  QWidget* setup = AddPage("tsSetup", "Setup");
  QWidget* templatesPage = AddPage("tsTemplates", "Templates");
  QWidget* constraints = AddPage("tsConstraints", "Constraints");
  QWidget* visual = AddPage("tsVisualisation", "Visualisation");
  pcTemplates = new QTabWidget(templatesPage);
  pcTemplates->setObjectName("pcTemplates");
  (new QVBoxLayout(templatesPage))->addWidget(pcTemplates);
  auto sub = [&](const char* name, const char* caption) {
    auto* w = new QWidget(pcTemplates);
    w->setObjectName(name);
    pcTemplates->addTab(w, caption);
    return w;
  };
  QWidget* sheet = sub("tsTemplateSheet", "Templates");
  pages["Resampling"] = sub("tsResampling", "Resampling");
  pages["Advanced"] = scrolled(sub("tsAdvanced", "Advanced"));
  QWidget* statistics = sub("tsStatistics", "Statistics");
  pages["Polygons"] = sub("tsPolygons", "Polygons");
  pages["Tracelines"] = scrolled(sub("tsTracelines", "Tracelines"));
  pages["Polygon match"] = scrolled(sub("tsPolygonMatch", "Polygon match"));
  pages["Setup"] = scrolled(setup);
  pages["Constraints"] = scrolled(constraints);
  BuildTemplateSheet(sheet);
  pages["Templates"] = sheet;
  layouts["Templates"] = qobject_cast<QVBoxLayout*>(sheet->layout()->itemAt(1)->layout());

  // the statistics
  auto* sv = new QVBoxLayout(statistics);
  sv->addWidget(new QLabel("This Tessarin session", statistics));
  lvStatistics = new QTreeWidget(statistics);
  lvStatistics->setObjectName("lvStatistics");
  lvStatistics->setRootIsDecorated(false);
  lvStatistics->setHeaderLabels({"Number", "Name", "Active", "Best", "Match", "Sum best", "Sum match"});
  sv->addWidget(lvStatistics, 1);
  auto* srow = new QHBoxLayout;
  srow->addWidget(new QLabel("Inspection count:", statistics));
  lInspectionCount = new QLabel("0", statistics);
  lInspectionCount->setObjectName("lInspectionCount");
  srow->addWidget(lInspectionCount);
  srow->addStretch();
  bResetStatistics = new QPushButton("Reset all", statistics);
  bResetStatistics->setObjectName("bResetStatistics");
  srow->addWidget(bResetStatistics);
  sv->addLayout(srow);

  // the resampled picture, its size and the resampling ratio
  {
    QWidget* page = pages["Resampling"];
    auto* pl = new QVBoxLayout(page);
    layouts["Resampling"] = pl;
    const TResampledView view = BuildResampledView(page, pl, "bAcquireResampled", {300, 200}, sbZoom, sbRatio);
    ResampledImage = view.Image;
    bAcquireResampled = view.Acquire;
    bCopySelection = view.CopySelection;
    ResampledImage->OnRegionChanged = [this](TOverlayImage&, const Box2f&) { ShowResampledSelection(*ResampledImage, sbZoom); };
    connect(bCopySelection, &QPushButton::clicked, this, [this] { ResampledImage->CopyToClipboard(true); });
  }


  // the key-bound controls, group by group; a switch and the field it enables share a row
  bool sameRow = false;
  for (size_t bi = 0; bi < bindings_.size(); ++bi) {
    const TBinding& b = bindings_[bi];
    const TBinding* next = bi + 1 < bindings_.size() ? &bindings_[bi + 1] : nullptr;
    const bool pairsNext = (b.Kind == 'c' || b.Kind == 'r') && next && std::string(next->Group) == b.Group && !*next->Caption &&
                           next->Kind != 'c' && next->Kind != 'r' && next->EnabledBy && std::string(next->EnabledBy) == b.Name;
    QWidget* page = pages[b.Page];
    const std::string gkey = std::string(b.Page) + "/" + b.Group;
    QGridLayout* g = groups[gkey];
    if (!g) {
      auto* box = new QGroupBox(b.Group, page);
      g = new QGridLayout(box);
      g->setColumnStretch(3, 1);
      groups[gkey] = g;
      QVBoxLayout*& pl = layouts[b.Page];
      if (!pl) pl = new QVBoxLayout(page);
      pl->addWidget(box);
    }
    QWidget* parent = g->parentWidget();
    const int r = g->rowCount();
    // the pose steps as a table: one row per axis, its Min, Max and Step side by side
    if (std::string(b.Group) == "Template generation") {
      QWidget* w = nullptr;
      if (r == 1 && !g->itemAtPosition(0, 1)) {
        for (int k = 0; k < 3; ++k) g->addWidget(new QLabel(k == 0 ? "Min" : k == 1 ? "Max" : "Step", parent), 0, 1 + 2 * k);
        g->setColumnStretch(3, 0);
        g->setColumnStretch(7, 1);
      }
      if (b.Kind == 'c') {
        w = new QCheckBox(b.Caption, parent);
        g->addWidget(w, std::max(1, r), 0);
      } else {
        const int row = r - 1, column = 1 + 2 * (b.Caption[1] == 'a' ? 1 : b.Caption[1] == 't' ? 2 : 0);
        auto* e = new QLineEdit(parent);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance("-0000.00") + 12);
        SizeNumberEdit(e);
        g->addWidget(e, row, column);
        auto* browse = new QPushButton("...", parent);
        browse->setObjectName(std::string("bBrowse").append(b.Name + 1).c_str());
        browse->setFixedWidth(28);
        g->addWidget(browse, row, column + 1);
        controls_[browse->objectName().toStdString()] = browse;
        connect(browse, &QPushButton::clicked, this, [this, e] { BrowseValueEdit(e); });
        w = e;
      }
      w->setObjectName(b.Name);
      controls_[b.Name] = w;
      continue;
    }
    BuildKeyControl(b, g, sameRow ? r - 1 : r, pairsNext ? 1 : 3, ComboItems(b.Key), controls_, this,
                    [this](QLineEdit* e) { BrowseValueEdit(e); });
    sameRow = pairsNext;
  }
  ConnectKeyRadios(bindings_, controls_, this, [this] { EnableAll(); });
  for (auto& [name, w] : controls_)
    if (auto* c = qobject_cast<QCheckBox*>(w)) connect(c, &QCheckBox::toggled, this, [this] { EnableAll(); });

  BuildPolygonsPage(pages["Polygons"], layouts["Polygons"]);
  {
    QVBoxLayout* pl = layouts["Setup"];
    QGroupBox* ref = ReferenceGroup(pages["Setup"], cbReference);
    ref->setTitle("Reference (3D)");
    pl->insertWidget(0, ref);
    QGridLayout* area = groups["Setup/Search area (2D)"];
    RoiButtons(area->parentWidget(), bPasteROI, bCopyROI);
    auto* roiRow = new QHBoxLayout;
    roiRow->addWidget(bPasteROI);
    roiRow->addWidget(bCopyROI);
    roiRow->addStretch(1);
    area->addLayout(roiRow, area->rowCount(), 0, 1, 4);
    QGridLayout* res = groups["Resampling/Resampled image size"];
    res->addWidget(new QLabel("Resulting image in pixels (approx)", res->parentWidget()), res->rowCount(), 0, 1, 2);
    lPixelSize = new QLabel("? x ?", res->parentWidget());
    lPixelSize->setObjectName("lPixelSize");
    res->addWidget(lPixelSize, res->rowCount() - 1, 2);
    QGridLayout* samples = groups["Tracelines/Trace line samples dialog"];
    bShowTrace = new QPushButton("Show trace line popup", samples->parentWidget());
    bShowTrace->setObjectName("bShowTrace");
    samples->addWidget(bShowTrace, samples->rowCount(), 0, 1, 3);
    QGridLayout* file = groups["Templates/Template file"];
    bLoadTemplateFile = new QPushButton("Load", file->parentWidget());
    bLoadTemplateFile->setObjectName("bLoadTemplateFile");
    bSaveTemplateFile = new QPushButton("Save", file->parentWidget());
    bSaveTemplateFile->setObjectName("bSaveTemplateFile");
    bBrowseTemplateFile = new QPushButton("...", file->parentWidget());
    bBrowseTemplateFile->setObjectName("bBrowseTemplateFile");
    bBrowseTemplateFile->setFixedWidth(28);
    file->addWidget(bBrowseTemplateFile, file->rowCount() - 1, 2);
    const int fr = file->rowCount();
    file->addWidget(bLoadTemplateFile, fr, 0);
    file->addWidget(bSaveTemplateFile, fr, 1);
    for (auto& [name, l] : layouts) {
      if (name == "Setup" || name == "Advanced" || name == "Tracelines" || name == "Constraints" || name == "Polygon match")
        SplitIntoColumns(*l);
      if (l && name != "Resampling") l->addStretch();
    }
  }
  auto* vl = new QVBoxLayout(visual);
  OverlayColorSelector = new TOverlayColorSelector(visual);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vl->addWidget(OverlayColorSelector);

  connect(tcTemplates, &QTabBar::currentChanged, this, [this](int index) {
    if (index == shown_) return;
    if (!LeaveTemplate()) {
      QSignalBlocker block(tcTemplates);
      tcTemplates->setCurrentIndex(shown_);
      return;
    }
    ShowTemplate(index);
  });
  ConnectEditorButtons(bOpen, bPasteTemplate, [this] { OpenClick(); }, [this] { PasteTemplateClick(); });
  connect(bResetStatistics, &QPushButton::clicked, this, [this] { ResetStatisticsClick(); });
  connect(bLoadTemplateFile, &QPushButton::clicked, this, [this] { LoadTemplateFileClick(); });
  connect(bSaveTemplateFile, &QPushButton::clicked, this, [this] { SaveTemplateFileClick(); });
  connect(bAcquireResampled, &QPushButton::clicked, this, [this] { AcquireResampledClick(); });
  connect(bBrowseTemplateFile, &QPushButton::clicked, this, [this] { BrowseTemplateFileClick(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { ShowTraceClick(); });
  connect(bPasteROI, &QPushButton::clicked, this,
          [this] { PasteBoxROI(EditOf("eCenterX"), EditOf("eCenterY"), EditOf("eDX"), EditOf("eDY"), true); });
  connect(bCopyROI, &QPushButton::clicked, this,
          [this] { CopyBoxROI(EditOf("eCenterX"), EditOf("eCenterY"), EditOf("eDX"), EditOf("eDY")); });
  connect(cbClipActive, &QCheckBox::toggled, this, [this](bool on) {
    PaintBox->SetClipBoxActive(on);
    if (!on) cbClipZoom->setChecked(false);
    EnableAll();
  });
  // "View partial only": the view zoomed to the clip box and the zoom locked; off: back a level
  connect(cbClipZoom, &QCheckBox::toggled, this, [this](bool on) {
    const Box2i c = PaintBox->ClipBox();
    if (on && c.max.x > c.min.x && c.max.y > c.min.y)
      PaintBox->ZoomAndLock({{static_cast<float>(c.min.x) - 0.5f, static_cast<float>(c.min.y) - 0.5f},
                             {static_cast<float>(c.max.x) - 0.5f, static_cast<float>(c.max.y) - 0.5f}});
    else if (!on)
      PaintBox->UnlockZoom(true);
  });
  connect(cbTemplateActive, &QCheckBox::toggled, this, [this](bool on) {
    if (shown_ >= 0 && shown_ < static_cast<int>(slots_.size())) slots_[static_cast<size_t>(shown_)].Active = on;
    QSignalBlocker block(cbTemplateActive2);
    cbTemplateActive2->setChecked(on);
    FillStatistics();
  });
  auto centreEdits = [this] {
    if (centreGuard_) return;
    centreGuard_ = true;
    const double x = eTemplateCenterX->text().replace(',', '.').toDouble(), y = eTemplateCenterY->text().replace(',', '.').toDouble();
    PaintBox->SetCenter({static_cast<float>(x), static_cast<float>(y)});
    centreGuard_ = false;
  };
  connect(eTemplateCenterX, &QLineEdit::textEdited, this, centreEdits);
  connect(eTemplateCenterY, &QLineEdit::textEdited, this, centreEdits);
  PaintBox->OnCenterChanged = [this](TMaskImage& m) {
    if (centreGuard_) return;
    centreGuard_ = true;
    eTemplateCenterX->setText(FloatText(m.Center().x, 3));
    eTemplateCenterY->setText(FloatText(m.Center().y, 3));
    centreGuard_ = false;
  };
  PaintBox->OnMaskChanged = [this](TMaskImage&) { UpdateMaskLabels(); };
  for (const char* e : {"eDX", "eDY", "eResamplePercent", "eResamplePitch"})
    connect(EditOf(e), &QLineEdit::textChanged, this, [this] { UpdatePixelSize(); });
  connect(lvStatistics, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    const int i = lvStatistics->indexOfTopLevelItem(item);
    if (i < 0 || i >= static_cast<int>(slots_.size())) return;
    const bool on = item->checkState(0) == Qt::Checked;
    slots_[static_cast<size_t>(i)].Active = on;
    item->setText(2, on ? "Yes" : "No");
    if (i == shown_) {
      QSignalBlocker block(cbTemplateActive), block2(cbTemplateActive2);
      cbTemplateActive->setChecked(on);
      cbTemplateActive2->setChecked(on);
    }
  });
  if (QClipboard* clip = QGuiApplication::clipboard())
    connect(clip, &QClipboard::dataChanged, this, [this] { ClipboardChanged(); });
  connect(pcTemplates, &QTabWidget::currentChanged, this, [this] {
    AutoDecimateFactor();
    ClipboardChanged();
  });
  connect(CheckOf("cbClosedPolygons"), &QCheckBox::toggled, this, [this](bool on) { PolygonEdit->SetDefaultKind(on ? 1 : 0); });
  SelectImage(6);
  ShowTemplate(-1);
  // The scrolled pages scroll down only: each asks for the width of its content, so the dialog
  // opens wide enough for every page.
  for (QScrollArea* scroll : findChildren<QScrollArea*>()) {
    if (!scroll->widget()) continue;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
  }
}

void TTemplateFinder3DConfig::BuildPolygonsPage(QWidget* page, QVBoxLayout* layout) {
  auto* box = new QWidget(page);
  box->setObjectName("pnPolygons");
  auto* cols = new QHBoxLayout(box);
  cols->setContentsMargins(0, 0, 0, 0);
  BuildPolygonViewColumn(box, cols, 240, tcPolygons, PolygonView, polygonOverlay_);
  auto* right = new QVBoxLayout;
  cols->addLayout(right, 2);
  cbPolygonFit = new QCheckBox("Polygon fit active", box);
  cbPolygonFit->setObjectName("cbPolygonFit");
  right->addWidget(cbPolygonFit);
  cbTemplateActive2 = new QCheckBox("Template active", box);
  cbTemplateActive2->setObjectName("cbTemplateActive2");
  right->addWidget(cbTemplateActive2);
  bAddEdges = new QPushButton("Add edges", box);
  bAddEdges->setObjectName("bAddEdges");
  auto* er = new QHBoxLayout;
  er->addWidget(bAddEdges);
  er->addStretch();
  right->addLayout(er);
  PolygonEdit = new TStrArrEdit4(box);
  PolygonEdit->setObjectName("StrArrEdit");
  PolygonEdit->SetUpDownVisible(false);
  PolygonEdit->SetClipboardImage(PolygonView);
  PolygonEdit->setMinimumHeight(200);
  right->addWidget(PolygonEdit, 1);
  layout->insertWidget(0, box, 1);

  connect(tcPolygons, &QTabBar::currentChanged, this, [this](int index) {
    if (index != tcTemplates->currentIndex()) tcTemplates->setCurrentIndex(index);
    if (tcTemplates->currentIndex() != index) {
      QSignalBlocker block(tcPolygons);
      tcPolygons->setCurrentIndex(tcTemplates->currentIndex());
    }
  });
  connect(cbTemplateActive2, &QCheckBox::toggled, this, [this](bool on) { cbTemplateActive->setChecked(on); });
  connect(bAddEdges, &QPushButton::clicked, this, [this] { AddEdgesClick(); });
  PolygonEdit->OnChange = [this](TStrArrEdit4*) { PolygonsChanged(); };
  PolygonEdit->OnHighlight = [this](TStrArrEdit4*, bool on, const std::string& text) {
    DrawHighlightPolygon(*polygonOverlay_, *PolygonView, on, text, CheckOf("cbClosedPolygons")->isChecked(), 1, 4);
  };
  PolygonEdit->OnCustomTrace = [this](TStrArrEdit4*, const std::string& old, std::string& result) {
    EditCustomTrace(this, old, DefaultTraceText(), result, kHideMaxThreshold);
  };
}

void TTemplateFinder3DConfig::UpdateMaskLabels() { ShowMaskSize(*PaintBox, lHeight, lWidth, lMasked); }

void TTemplateFinder3DConfig::EnableAll() {
  for (const TBinding& b : bindings_) {
    if (!b.EnabledBy) continue;
    const bool invert = b.EnabledBy[0] == '!';
    auto* sw = qobject_cast<QAbstractButton*>(Control(b.EnabledBy + (invert ? 1 : 0)));
    if (!sw) continue;
    bool on = sw->isChecked() != invert && sw->isEnabled();
    if (std::string(b.EnabledBy) == "!cbAutoDecimate") on = on && CheckOf("cbDecimate")->isChecked();
    Control(b.Name)->setEnabled(on);
    if (QWidget* br = Control(std::string("bBrowse").append(b.Name + 1))) br->setEnabled(on);
    if (QWidget* l = Control(std::string("l").append(b.Name + 1))) l->setEnabled(on);
  }
  const bool all = CheckOf("cbIncludeXlat")->isChecked() && CheckOf("cbIncludeRot")->isChecked() &&
                   CheckOf("cbIncludeScale")->isChecked();
  CheckOf("cbIncludeAll")->setEnabled(all);
  if (!all) CheckOf("cbIncludeAll")->setChecked(false);
  bPasteROI->setEnabled(!CheckOf("cbWholePicture")->isChecked());
  bCopyROI->setEnabled(!CheckOf("cbWholePicture")->isChecked());
  cbClipZoom->setEnabled(cbClipActive->isChecked() && cbClipActive->isEnabled());
  if (QWidget* l = Control("lEdgeThreshold"))
    static_cast<QLabel*>(l)->setText(CheckOf("cbPThresholdActive")->isChecked() ? "Min threshold" : "Threshold");
  UpdatePixelSize();
}

void TTemplateFinder3DConfig::UpdatePixelSize() {
  if (!lPixelSize) return;
  QString text = "? x ?";
  auto* percent = qobject_cast<QRadioButton*>(Control("rbUsePercent"));
  TTemplateFinder3D* t = Finder();
  if (percent && percent->isChecked()) {
    if (CheckOf("cbWholePicture")->isChecked()) {
      text = t && t->ResampledPicture() ? QString("%1 x %2").arg(MatrRows(t->ResampledPicture())).arg(MatrCols(t->ResampledPicture()))
                                        : QString();
    } else {
      bool a = false, b = false, c = false;
      const double dx = EditOf("eDX")->text().replace(',', '.').toDouble(&a);
      const double dy = EditOf("eDY")->text().replace(',', '.').toDouble(&b);
      const double p = EditOf("eResamplePercent")->text().replace(',', '.').toDouble(&c);
      if (!(a && b && c)) return;  // a number being typed: the label stays
      text = QString("%1 x %2").arg(static_cast<int>(dx * p / 100)).arg(static_cast<int>(dy * p / 100));
    }
  }
  lPixelSize->setText(text);
}

void TTemplateFinder3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto* t = dynamic_cast<TTemplateFinder3D*>(&tool);
  if (!t) return;
  t->SampleChart = chart_.get();
  t->OnPasteRoi = [this] {
    if (pcTemplates->currentIndex() == 0 && bPasteTemplate->isEnabled())
      PasteTemplateClick();
    else
      bPasteROI->click();
  };
  t->OnTemplatesChanged = [this] {
    if (Tool()) ToolToControls(*Tool());
  };
  t->OnStatisticsChanged = [this] {
    TTemplateFinder3D* f = Finder();
    if (!f || !loaded_ || f->Templates.size() != slots_.size()) return;
    InspectionCount = f->InspectionCount, MatchedInspectionCount = f->MatchedInspectionCount;
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].Stats = f->Templates[i].Stats;
    FillStatistics();
  };
  FillReferenceCombo(*t, 1, cbReference);
  PolygonEdit->SetTool(t);
  for (const TBinding& b : bindings_) {
    TDynVar* v = t->Param(b.Key);
    QWidget* w = Control(b.Name);
    if (!v || !w) continue;
    KeyToControl(b, *v, w, qobject_cast<QAbstractButton*>(Control(std::string("bBrowse").append(b.Name + 1))));
  }
  PolygonEdit->SetDefaultKind(t->B("ClosedPolygons") ? 1 : 0);
  OverlayColorSelector->SetShowGraphics(t->Visible);
  OverlayColorSelector->SetItems(&t->OverlayItems());
  InspectionCount = t->InspectionCount, MatchedInspectionCount = t->MatchedInspectionCount;
  slots_.clear();
  for (const TTF3DTemplate& x : t->Templates) {
    TSlot s;
    s.Active = x.Active, s.Stats = x.Stats, s.Name = x.Name, s.Date = x.Date;
    s.ClipActive = x.ClipActive, s.ClipZoom = x.ClipZoom, s.Clip = x.Clip;
    PictureFromRecord(x, s);
    s.TemplateZ = x.TemplateZ, s.AngleX = x.AngleX, s.AngleY = x.AngleY, s.AngleZ = x.AngleZ;
    s.PolygonFit = x.PolygonFit;
    s.Polygons = x.Polygons && x.Polygons->Count() ? x.Polygons->SaveToText() : std::string();
    slots_.push_back(std::move(s));
  }
  FillTemplateTabs(tcTemplates, slots_.size());
  shown_ = -1;
  ShowTemplate(slots_.empty() ? -1 : 0);
  SelectImage(6);
  EnableAll();
  FillStatistics();
  loaded_ = true;
}

void TTemplateFinder3DConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  TTemplateFinder3D* t = Finder();
  if (!t) return;
  for (const TBinding& b : bindings_) {
    TDynVar* v = t->Param(b.Key);
    if (!v) continue;
    if (b.Kind == 'f' || b.Kind == 'F') CheckDynFloatEdit(EditOf(b.Name), *v);
    if (b.Kind == 'i') CheckDynIntEdit(EditOf(b.Name), *v);
  }
}

void TTemplateFinder3DConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TTemplateFinder3D* t = Finder();
  if (!t) return;
  if (!LeaveTemplate()) throw std::runtime_error("Invalid template");
  ValidateControls();  // a bad text raises here, before anything is written
  AutoDecimateFactor();
  ApplyReferenceCombo(*t, cbReference);
  for (const TBinding& b : bindings_) {
    TDynVar* v = t->Param(b.Key);
    QWidget* w = Control(b.Name);
    if (!v || !w) continue;
    ControlToKey(b, *v, w, qobject_cast<QAbstractButton*>(Control(std::string("bBrowse").append(b.Name + 1))));
  }
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->ClearCache();
  // the new set is complete before the old one goes
  kravik::ArrState state = ArrState() ? ArrState() : GlobalArrState;
  std::vector<TTF3DTemplate> set;
  for (const TSlot& s : slots_) {
    TTF3DTemplate x;
    x.Active = s.Active, x.Stats = s.Stats, x.Name = s.Name, x.Date = s.Date;
    x.ClipActive = s.ClipActive, x.ClipZoom = s.ClipZoom, x.Clip = s.Clip;
    PictureToRecord(s, state, x);
    x.TemplateZ = s.TemplateZ, x.AngleX = s.AngleX, x.AngleY = s.AngleY, x.AngleZ = s.AngleZ;
    x.PolygonFit = s.PolygonFit;
    x.Polygons->SetOwner(t);
    if (!s.Polygons.empty()) x.Polygons->LoadFromText(s.Polygons);
    set.push_back(std::move(x));
  }
  t->ClearTemplates(false);
  t->Templates = std::move(set);
  t->InspectionCount = InspectionCount, t->MatchedInspectionCount = MatchedInspectionCount;
  t->StoreTemplates();
  t->LoadTemplates(false);
  loaded_ = true;
}

bool TTemplateFinder3DConfig::LeaveTemplate() {
  if (shown_ < 0 || shown_ >= static_cast<int>(slots_.size())) return true;
  const QString name = eTemplateName->text();
  for (QChar c : QString("<>&'\""))
    if (name.contains(c)) {
      QString shown = name;
      shown.replace("&", "&&");
      ShowError("Invalid name \"" + shown + "\". May not contain any of <, >, &&, ' or \"", this);
      return false;
    }
  float values[4] = {0, 0, 0, 0};
  QLineEdit* edits[4] = {eAngleX, eAngleY, eAngleZ, eTemplateZ};
  for (int k = 0; k < 4; ++k) {
    try {
      values[k] = static_cast<float>(edits[k]->text().isEmpty() ? 0.0 : TextToFloat(edits[k]->text()));
    } catch (const std::exception&) {
      ShowError("Invalid number \"" + edits[k]->text() + "\"", this);
      return false;
    }
  }
  TSlot& s = slots_[static_cast<size_t>(shown_)];
  TakeCommon(s);
  s.Date = ToStd(lDate->text());
  s.ClipActive = cbClipActive->isChecked();
  s.ClipZoom = cbClipZoom->isChecked();
  s.Clip = PaintBox->ClipBox();
  TakePicture(s);
  s.AngleX = values[0], s.AngleY = values[1], s.AngleZ = values[2], s.TemplateZ = values[3];
  s.PolygonFit = cbPolygonFit->isChecked();
  PolygonEdit->GetActiveIndex();  // commits the memo
  s.Polygons = PolygonEdit->Polygons().Count() ? PolygonEdit->Polygons().SaveToText() : std::string();
  return true;
}

void TTemplateFinder3DConfig::ShowTemplate(int index) {
  const bool any = index >= 0 && index < static_cast<int>(slots_.size());
  shown_ = any ? index : -1;
  for (QWidget* w : std::initializer_list<QWidget*>{cbTemplateActive, eTemplateName, eTemplateCenterX, eTemplateCenterY,
                                                    eAngleX, eAngleY, eAngleZ, eTemplateZ, cbClipActive, bDelete, bOpen})
    w->setEnabled(any);
  if (!any) {
    lWidth->setText("0"), lHeight->setText("0"), lMasked->setText("0/0"), lDate->setText("-");
    ClearCommon();
    for (QCheckBox* c : {cbClipActive, cbClipZoom, cbPolygonFit}) {
      QSignalBlocker block(c);
      c->setChecked(false);
    }
    for (QLineEdit* e : {eTemplateCenterX, eTemplateCenterY, eAngleX, eAngleY, eAngleZ, eTemplateZ}) e->clear();
    ShowPicture(nullptr);
    bPasteTemplate->setEnabled(false);
    ShowPolygons();
    EnableAll();
    return;
  }
  const TSlot& s = slots_[static_cast<size_t>(index)];
  ShowCommon(s);
  {
    QSignalBlocker block(cbClipActive);
    cbClipActive->setChecked(s.ClipActive);
  }
  cbClipZoom->setChecked(s.ClipZoom);
  {
    QSignalBlocker block(cbPolygonFit);
    cbPolygonFit->setChecked(s.PolygonFit);
  }
  eAngleX->setText(FloatText(s.AngleX, 3)), eAngleY->setText(FloatText(s.AngleY, 3));
  eAngleZ->setText(FloatText(s.AngleZ, 3)), eTemplateZ->setText(FloatText(s.TemplateZ, 3));
  lDate->setText(ToQ(s.Date));
  PaintBox->SetBitmap(s.Bitmap.get());
  PaintBox->SetMask(s.Mask.get());
  PaintBox->SetClipBox(s.Clip);
  PaintBox->SetClipBoxActive(s.ClipActive);
  PaintBox->SetSubBoxActive(false);
  PaintBox->SetCenter(s.Center);
  eTemplateCenterX->setText(FloatText(s.Center.x, 3));
  eTemplateCenterY->setText(FloatText(s.Center.y, 3));
  Box2i box;
  bPasteTemplate->setEnabled(ClipboardHasBitmap() || ClipboardRectangle(box));
  UpdateMaskLabels();
  ShowPolygons();
  EnableAll();
}

void TTemplateFinder3DConfig::ShowPolygons() {
  {
    QSignalBlocker block(tcPolygons);
    while (tcPolygons->count() > static_cast<int>(slots_.size())) tcPolygons->removeTab(tcPolygons->count() - 1);
    while (tcPolygons->count() < static_cast<int>(slots_.size())) tcPolygons->addTab(QString::number(tcPolygons->count() + 1));
    for (int i = 0; i < tcPolygons->count(); ++i) tcPolygons->setTabText(i, QString::number(i + 1));
    tcPolygons->setCurrentIndex(shown_);
  }
  const bool any = shown_ >= 0 && shown_ < static_cast<int>(slots_.size());
  if (QWidget* sheet = pcTemplates->findChild<QWidget*>("tsPolygons")) pcTemplates->setTabEnabled(pcTemplates->indexOf(sheet), any);
  PolygonView->SetBitmap(nullptr);
  polygonBitmap_.reset();
  polygonOverlay_->Clear();
  {
    QSignalBlocker block(cbTemplateActive2);
    cbTemplateActive2->setChecked(any && slots_[static_cast<size_t>(shown_)].Active);
  }
  polygonGuard_ = true;
  if (!any) {
    PolygonEdit->SetPolygons(nullptr);
    polygonGuard_ = false;
    PolygonView->Invalidate();
    return;
  }
  const TSlot& s = slots_[static_cast<size_t>(shown_)];
  if (s.Bitmap && !s.Bitmap->Empty()) {
    polygonBitmap_ = std::make_unique<TBitmap>();
    polygonBitmap_->Assign(*s.Bitmap);
    PolygonView->SetBitmap(polygonBitmap_.get());
  }
  TXPolygonList list(Tool());
  if (!s.Polygons.empty()) list.LoadFromText(s.Polygons);
  PolygonEdit->SetPolygons(&list);
  polygonGuard_ = false;
  PolygonsChanged();
}

void TTemplateFinder3DConfig::PolygonsChanged() {
  if (polygonGuard_) return;
  const TXPolygonList& list = PolygonEdit->Polygons();
  if (shown_ >= 0 && shown_ < static_cast<int>(slots_.size()))
    slots_[static_cast<size_t>(shown_)].Polygons = list.Count() ? list.SaveToText() : std::string();
  DrawPolygons();
}

void TTemplateFinder3DConfig::DrawPolygons() {
  DrawPolygonList(*polygonOverlay_, PolygonEdit->Polygons(), !PolygonView->IsEmpty());
  PolygonView->Invalidate();
}

std::string TTemplateFinder3DConfig::DefaultTraceText() const {
  const TTemplateFinder3D* t = Finder();
  if (!t) return {};
  auto b = [t](const char* k) { return t->B(k) ? 1.f : 0.f; };
  auto f = [t](const char* k) { return t->F(k); };
  auto i = [t](const char* k) { return static_cast<float>(t->I(k)); };
  auto combo = [this](const char* n) { return static_cast<float>(qobject_cast<QComboBox*>(Control(n))->currentIndex()); };
  return PolygonFloatsToText({4, b("ClosedPolygons"), b("UseTraceLineCount"), i("TraceLines"), f("StepLength"), -1,
                              f("TraceStart"), f("TraceStop"), f("TraceStep"), i("TraceWidth"), i("SmoothBase"),
                              i("SmoothCount"), i("Differentiation"), b("PThresholdActive"), f("PThreshold"),
                              f("EdgeThreshold"), combo("cbPolarity"), combo("cbEdgeMode"), combo("cbEdgeSelect"), 0, 0});
}

void TTemplateFinder3DConfig::AddEdgesClick() {
  TTemplateFinder3D* t = Finder();
  if (!t || shown_ < 0) return;
  const int index = shown_;
  try {
    ControlsToTool();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  std::vector<std::vector<XYf>> edges;
  t->PrepareTemplates(index, &edges);
  if (edges.empty()) return;
  TXPolygonList list = PolygonEdit->Polygons();
  for (const std::vector<XYf>& e : edges) list.SetPolygonText(list.Add(), PolygonPointsToText(XYfArr(e.begin(), e.end()), lkParen));
  PolygonEdit->SetPolygons(&list);
  PolygonsChanged();
}

void TTemplateFinder3DConfig::AcquireResampledClick() {
  Changed();  // the dialog applies and runs the tool
  TTemplateFinder3D* t = Finder();
  ResampledImage->SetBitmap(nullptr);
  resampled_ = t && t->ResampledPicture() ? BitmapOfMatrix(t->ResampledPicture()) : nullptr;
  ResampledImage->SetBitmap(resampled_.get());
  UpdatePixelSize();
  sbRatio[1]->setText(RatioText(t ? t->ResampleRatio : 0.0f));
  ShowResampledSelection(*ResampledImage, sbZoom);
}

void TTemplateFinder3DConfig::BrowseTemplateFileClick() {
  TTemplateFinder3D* t = Finder();
  const std::string base = t ? t->Checker().BasePath : std::string();
  const QString chosen = ZylPrompt().OpenFileName("Template file", ToQ(ExpandRelativePath(base, ToStd(EditOf("eTemplateFile")->text()))),
                                                "Vrk files (*.vrk)|*.VRK", this);
  if (!chosen.isEmpty()) EditOf("eTemplateFile")->setText(ToQ(MakeRelativePath(base, ToStd(chosen))));
}

void TTemplateFinder3DConfig::AddClick() {
  if (!LeaveTemplate()) return;
  slots_.emplace_back();
  AppendTemplateTab(tcTemplates, slots_.size());
  ShowTemplate(static_cast<int>(slots_.size()) - 1);
  AutoDecimateFactor();
  loaded_ = false;
  ClipboardChanged();
  if (ClipboardHasBitmap()) PasteTemplateClick();
  FillStatistics();
}

void TTemplateFinder3DConfig::DeleteClick() {
  const int index = tcTemplates->currentIndex();
  if (index < 0 || index >= static_cast<int>(slots_.size())) return;
  const int count = static_cast<int>(slots_.size());
  slots_.erase(slots_.begin() + index);
  const int next = RemoveTemplateTab(tcTemplates, index, count);
  shown_ = -1;  // the deleted template's controls are not stored
  ShowTemplate(next);
  AutoDecimateFactor();
  loaded_ = false;
  ClipboardChanged();
  FillStatistics();
}

void TTemplateFinder3DConfig::OpenClick() {
  LoadPictureFromFile(*PaintBox, this);
  UpdateMaskLabels();
}

bool TTemplateFinder3DConfig::ClipboardRectangle(Box2i& box) const {
  TTemplateFinder3D* t = Finder();
  return t && ClipboardPictureBox(*t, t->ResampledPicture(), t->PictureOrigin, t->PictureEnd, box);
}

void TTemplateFinder3DConfig::PasteTemplateClick() {
  if (shown_ < 0) return;
  Box2i box;
  if (ClipboardRectangle(box)) CopyPictureBoxToClipboard(Finder()->ResampledPicture(), box);
  if (!PasteClipboardPicture(*PaintBox, CheckOf("sbSquarePaste")->isChecked(), this)) return;
  lDate->setText(ToQ(TodayDate()));
  PolygonEdit->SetPolygons(nullptr);  // the old picture's polygons do not fit the new one
  cbPolygonFit->setChecked(false);
  if (LeaveTemplate()) ShowTemplate(shown_);
  AutoDecimateFactor();
  loaded_ = false;
}

void TTemplateFinder3DConfig::AutoDecimateFactor() {
  if (!CheckOf("cbDecimate")->isChecked() || !CheckOf("cbAutoDecimate")->isChecked()) return;
  if (shown_ >= 0) LeaveTemplate();
  int a = 0;
  bool first = true;
  for (const TSlot& t : slots_) {
    const bool hasMask = t.Mask && !t.Mask->Empty();
    const int side = t.ClipActive ? std::min(t.Clip.max.x - t.Clip.min.x, t.Clip.max.y - t.Clip.min.y)
                     : hasMask   ? std::min(t.Mask->Width(), t.Mask->Height())
                                 : 0;
    if (first) a = side, first = false;
    else if (side > 0 && side < a) a = side;
  }
  const int f = a <= 0 ? 1 : std::max(1, static_cast<int>(std::nearbyint(a / 10.0)));
  EditOf("eDecimateFactor")->setText(QString::number(f));
}

void TTemplateFinder3DConfig::FillStatistics() {
  std::vector<TStatisticsRow> rows;
  for (const TSlot& x : slots_) rows.push_back({x.Name, x.Active, x.Stats});
  templateui::FillStatistics(lvStatistics, lInspectionCount, rows, InspectionCount, MatchedInspectionCount);
}

void TTemplateFinder3DConfig::ResetStatisticsClick() {
  InspectionCount = MatchedInspectionCount = 0;
  for (TSlot& s : slots_) s.Stats = {};
  TTemplateFinder3D* t = Finder();
  if (loaded_ && t && t->Templates.size() == slots_.size()) {
    t->InspectionCount = t->MatchedInspectionCount = 0;
    for (TTF3DTemplate& x : t->Templates) x.Stats = {};
  }
  FillStatistics();
}

void TTemplateFinder3DConfig::LoadTemplateFileClick() {
  TTemplateFinder3D* t = Finder();
  if (!t) return;
  try {
    ControlsToTool();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  if (!t->LoadTemplateFile()) ShowError("Error reading file \"" + ToQ(t->S("TemplateFile")) + "\"", this);
  ToolToControls(*t);
}

void TTemplateFinder3DConfig::SaveTemplateFileClick() {
  TTemplateFinder3D* t = Finder();
  if (!t) return;
  try {
    ControlsToTool();
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  if (!t->SaveTemplateFile()) ShowError("Error writing file \"" + ToQ(t->S("TemplateFile")) + "\"", this);
}

void TTemplateFinder3DConfig::ClipboardChanged() {
  TTemplateFinder3D* t = Finder();
  TOverlay* o = t ? t->Overlay() : nullptr;
  if (o) o->DeleteItem("TemplateRect");
  QWidget* page = pcTemplates->currentWidget();
  const std::string sheet = page ? page->objectName().toStdString() : std::string();
  if (sheet == "tsPolygons" && CheckOf("cbAutoFit")->isChecked()) {
    XYfArr points;
    int kind = 0;
    if (PolygonView->ReadClipboardPolygon(points, kind)) {
      bool same = points.size() == lastFit_.size();
      for (size_t i = 0; same && i < points.size(); ++i) same = points[i].x == lastFit_[i].x && points[i].y == lastFit_[i].y;
      if (!same) AutoFit();
    }
  }
  if (sheet == "tsTemplateSheet") {
    const bool haveTemplate = !slots_.empty() && shown_ >= 0;
    bPasteTemplate->setEnabled(haveTemplate && ClipboardHasBitmap());
    XYfArr pts;
    float cx = 0, cy = 0, ex = 0, ey = 0;
    bool rect = false;
    try {
      rect = t && t->PasteRoi(pts) && pts.size() >= 4 && PolygonToRectangle(pts, cx, cy, ex, ey);
    } catch (const std::exception&) {
      rect = false;
    }
    if (rect) {
      Box2i box;
      const bool inside = ClipboardRectangle(box);
      bPasteTemplate->setEnabled(inside && haveTemplate);
      if (o)
        DrawPasteRectangle(*o, *t, ArrState() ? ArrState() : GlobalArrState, cx, cy, ex, ey, inside ? kGreen : kRed,
                           "TemplateRect");
    }
  }
  if (o) o->Refresh();
}

bool TTemplateFinder3DConfig::AutoFit() {
  TTemplateFinder3D* t = Finder();
  if (!t || PolygonView->IsEmpty()) return false;
  XYfArr points;
  int kind = 0;
  if (!PolygonView->ReadClipboardPolygon(points, kind) || points.size() < 2) return false;
  TPolylineFitSettings s;
  try {
    s.StepLength = static_cast<float>(TextToFloat(EditOf("eWStepLength")->text()));
    s.TraceStart = static_cast<float>(TextToFloat(EditOf("eWTraceStart")->text()));
    s.TraceStop = static_cast<float>(TextToFloat(EditOf("eWTraceStop")->text()));
  } catch (const std::exception&) {
    return false;
  }
  s.TraceStep = t->F("TraceStep"), s.TraceWidth = t->I("TraceWidth");
  s.SmoothBase = t->I("SmoothBase"), s.SmoothCount = t->I("SmoothCount"), s.Differentiation = t->I("Differentiation");
  s.PThresholdActive = t->B("PThresholdActive") || t->I("EdgeMode") == 2;
  s.PThreshold = t->F("PThreshold"), s.EdgeThreshold = t->F("EdgeThreshold");
  s.Polarity = t->I("Polarity"), s.EdgeMode = std::min(1, t->I("EdgeMode"));
  const int selected = PolygonEdit->GetActiveIndex();
  if (selected >= 0 && selected < PolygonEdit->Polygons().Count())
    s = AutoFitFromCustomTrace(s, PolygonEdit->Polygons().GetCustomTrace(selected));
  return AutoFitOnView(*PolygonView, *polygonOverlay_, ArrState() ? ArrState() : GlobalArrState, points, s,
                       CheckOf("cbWVisualise")->isChecked(), lastFit_, this);
}

bool RegisterTemplateFinder3DFrame() {
  RegisterTemplateFrame<TTemplateFinder3DConfig>(TTemplateFinder3D::ConfigFrameClass);
  return true;
}

namespace {
const bool registered = RegisterTemplateFinder3DFrame();
}

}  // namespace zyl
