/*
 * Builds the rectangle segmentor's settings pages from a table of control names and parameter
 * keys, partly its own rows and partly sets shared through segmentui, and moves the values between
 * controls and tool. ToolToControls loads a tool and registers the frame with it, ControlsToTool
 * writes the edits back, and the destructor ends the registration. Edits of the region polygons
 * are reported through PolygonsChanged, which is kept silent while a tool is being loaded.
 * SpecialSwitches updates the labels and grid controls that depend on other controls' values.
 */
#include "tools/segment/ui/RectangleSegmentorConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "tools/segment/RectangleSegmentor.h"

namespace zyl {

using segmentui::TKeyBinding;

namespace {

const std::vector<const char*> kFitItems = {"Translation, rotation", "Translation, rotation, scale", "Translation",
                                            "Translation, scale"};
// The positions matter: SpecialSwitches tests the combo's index, where "Grid X then Y" is 6 and
// "Grid Y then X" is 7. An item inserted before them must be matched there.
const std::vector<const char*> kSortItems = {"RMS",        "Match percent", "Length",        "Width",
                                             "X position", "Y position",    "Grid X then Y", "Grid Y then X"};

// Each row's page must be a key of the constructor's `pages` map, and the group captions "ROI" and
// "Search settings" are used there to find the groups again.
std::vector<TKeyBinding> Bindings() {
  std::vector<TKeyBinding> t = {
      {"Setup", "gbROI:ROI", "cbWholePicture", "WholePicture", 'c', "Use whole picture"},
      {"Gradients", "gbSobel:Sobel filter#0", "eGradientDec", "GradientDec", 'i', "Gradient decimation"},
      {"Gradients", "gbSobel:Sobel filter#0", "eGradientMin", "GradientMin", 'f', "Gradient min"},
      {"Gradients", "gbSobel:Sobel filter#0", "cbUseGradientMax", "UseGradientMax", 'c', "Gradient max"},
      {"Gradients", "gbSobel:Sobel filter#0", "eGradientMax", "GradientMax", 'f', "", "cbUseGradientMax"},
      {"Gradients", "gbSobel:Sobel filter#0", "eCannyThreshold1", "CannyThreshold1", 'f', "Canny threshold1"},
      {"Gradients", "gbSobel:Sobel filter#0", "eCannyThreshold2", "CannyThreshold2", 'f', "Canny threshold2"},
      {"Gradients", "gbSobel:Sobel filter#0", "eCannyAperture", "CannyAperture", 'i', "Canny aperture size"},
      {"Gradients", "gbSearch:Search settings#1", "eLength", "Length", 'f', "Nominal length"},
      {"Gradients", "gbSearch:Search settings#1", "eLengthRange", "LengthRange", 'f', "Range (+/-)"},
      {"Gradients", "gbSearch:Search settings#1", "eWidth", "Width", 'f', "Nominal width"},
      {"Gradients", "gbSearch:Search settings#1", "eWidthRange", "WidthRange", 'f', "Range (+/-)"},
      {"Gradients", "gbSearch:Search settings#1", "eMaxRANSAC", "MaxRANSAC", 'i', "MaxRANSAC"},
      {"Gradients", "gbSearch:Search settings#1", "eMaxAngle", "MaxAngle", 'f', "Max angle (deg)"},
      {"Gradients", "gbSearch:Search settings#1", "eMinQuality", "MinQuality", 'f', "Min quality count"},
      {"Gradients", "gbSearch:Search settings#1", "eMinDistance", "MinDistance", 'f', "Min distance"},
      {"Gradients", "gbVisualization:Gradient visualization#0", "eVisFactor", "VisFactor", 'f', "Reduce length by (factor)"},
      {"PolygonMatch", "gbPolygonMatch:Polygon match#0", "cbPolygonMatch", "PolygonMatch", 'c', "Run polygon match"},
  };
  auto add = [&t](const std::vector<TKeyBinding>& more) { t.insert(t.end(), more.begin(), more.end()); };
  // The shared sets bring controls that no row written here defines, yet SpecialSwitches reads
  // them by name: cbPThresholdActive, cbPolarity and cbSortOrder.
  add(segmentui::TraceBindings("Tracelines", "", false, true));
  add(segmentui::FitBindings("PolygonMatch", "", kFitItems, true));
  add({
      {"PolygonMatch", "gbPMDistance:Rectangle distance#1", "ePMMinDistance", "PMMinDistance", 'f', "Min distance"},
      {"PolygonMatch", "gbScales:Scales#1", "cbUseScaleStep", "UseScaleStep", 'c',
       "Use scale steps from nominal length/width (Gradients page)"},
      {"PolygonMatch", "gbScales:Scales#1", "eMinScale", "MinScale", 'f', "Min scale (percent)", "cbUseScaleStep"},
      {"PolygonMatch", "gbScales:Scales#1", "eMaxScale", "MaxScale", 'f', "Max scale (percent)", "cbUseScaleStep"},
      {"PolygonMatch", "gbScales:Scales#1", "eStepScale", "StepScale", 'f', "Step", "cbUseScaleStep"},
  });
  // Each entry holds the control's name, its parameter key and its caption; the loop turns it into
  // a check box row of the same group.
  const char* const includes[][3] = {{"cbIncludePositionStr", "IncludePosition", "Position"},
                                     {"cbIncludeRMSStr", "IncludeRMS", "RMS"},
                                     {"cbIncludeOrderStr", "IncludeOrder", "Result order"},
                                     {"cbIncludeLenWidStr", "IncludeLenWid", "Length/width"},
                                     {"cbIncludePercentStr", "IncludePercent", "Polygon match %"}};
  for (const auto& i : includes)
    t.push_back({"Advanced", "gbMatchDescription:Include in match description (visualisation)#0", i[0], i[1], 'c', i[2]});
  add(segmentui::SortBindings("gbSort:Sort results by#1", kSortItems));
  t.push_back(
      {"Advanced", "gbStrings:String results#1", "cbReportStrings", "ReportStrings", 'c', "Report matched rectangles as strings"});
  segmentui::AddLimitBindings(t, "Constraints", "gbConstraints:Constraints", segmentui::kMatchLimits);
  // Adds this tool's own limit to the group that already has the shared ones, with the box
  // cbMaxCountActive beside the edit eMaxCount.
  segmentui::AddLimitBindings(t, "Constraints", "gbConstraints:Constraints",
                              {{"cbMaxCountActive", "MaxCountActive", "Max object count", "eMaxCount", "MaxCount", 'i'}});
  return t;
}

}  // namespace

// Pages come first, then K.Build, then the controls added by hand to the groups it made. A new
// page needs an entry in `pages` before K.Build if the table has rows for it.
TRectangleSegmentorConfig::TRectangleSegmentorConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TRectangleSegmentorConfig");
  std::map<std::string, QWidget*> pages;
  QWidget* setup = AddPage("tsConfiguration", "Setup");
  new QVBoxLayout(setup);
  pages["Setup"] = setup;
  pages["Gradients"] = AddPage("tsGradients", "Gradients");
  QWidget* pm = AddPage("tsPM", "Polygon match");
  pages["Constraints"] = AddPage("tsConstraints", "Constraints");
  QWidget* visual = AddPage("tsVisualization", "Visualisation");
  pcPolygonMatch = new QTabWidget(pm);
  pcPolygonMatch->setObjectName("pcPolygonMatch");
  (new QVBoxLayout(pm))->addWidget(pcPolygonMatch);
  // These three keys lead to tabs inside the "Polygon match" page, not to pages of the frame. The
  // key PolygonMatch means the inner tab TabSheet3, while the outer page tsPM has no key because
  // it holds only the tab widget.
  pages["Tracelines"] = segmentui::SubPage(pcPolygonMatch, "tsTraceLines", "Tracelines");
  pages["PolygonMatch"] = segmentui::SubPage(pcPolygonMatch, "TabSheet3", "Polygon match");
  pages["Advanced"] = segmentui::SubPage(pcPolygonMatch, "tsPMAdvanced", "Advanced");

  cbReference = segmentui::AddReferenceGroup(setup);

  // Built by the first frame and shared by all later ones.
  static const std::vector<TKeyBinding> table = Bindings();
  K.Build(*this, table, pages);
  QGridLayout* roi = K.GroupLayout("Setup", "ROI");
  StrArrEdit = segmentui::AddRoiEditor(roi);
  StrArrEdit->OnChange = [this](TStrArrEdit4*) { PolygonsChanged(); };
  K.FillColumn("Setup", roi->parentWidget());
  // the polarity chosen on the trace lines page, shown with the search settings
  QGridLayout* search = K.GroupLayout("Gradients", "Search settings");
  // Taken once, before anything is added, so that the caption and the value share a row. With 8
  // rows present r is 8; a second call after adding the caption would give 9.
  const int r = search->rowCount();
  search->addWidget(frameui::Label(search->parentWidget(), "lPolarityCaption", "Polarity (polygon match tab)"), r, 0);
  lPolarity = frameui::Label(search->parentWidget(), "lPolarity", "");
  search->addWidget(lPolarity, r, 1, 1, 2);
  K.Finish();
  auto* vl = new QVBoxLayout(visual);
  OverlayColorSelector = new TOverlayColorSelector(visual);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vl->addWidget(OverlayColorSelector);
  // Set only now because SpecialSwitches uses lPolarity and the table's controls, which must exist
  // by then.
  K.OnSwitch = [this] { SpecialSwitches(); };
}

// Clears the tool's pointer to this frame, but only if it is still this one; another frame may
// have registered with the tool since.
TRectangleSegmentorConfig::~TRectangleSegmentorConfig() {
  if (TRectangleSegmentor* t = Segmentor())
    if (t->Frame == this) t->Frame = nullptr;
}

// Null without a tool or with one of another type; callers test for it.
TRectangleSegmentor* TRectangleSegmentorConfig::Segmentor() const { return dynamic_cast<TRectangleSegmentor*>(Tool()); }

void TRectangleSegmentorConfig::SpecialSwitches() {
  K.Label("lThreshold")->setText(K.Check("cbPThresholdActive")->isChecked() ? "Min threshold" : "Threshold");
  // Indexes 6 and 7 of kSortItems are the two grid orders, and only they turn the grid controls
  // on. Index 5, "Y position", leaves them off.
  const int order = K.Combo("cbSortOrder")->currentIndex();
  const bool grid = order == 6 || order == 7;
  segmentui::EnableGridSort(K, grid);
  // Repeats the polarity chosen on the Tracelines tab beside the search settings; it is only a
  // label and has no key of its own.
  lPolarity->setText(K.Combo("cbPolarity")->currentText());
}

// "tsConfiguration" is the object name the constructor gives the page captioned "Setup"; a new
// name must be changed in both places.
bool TRectangleSegmentorConfig::SetupPageActive() const {
  const QWidget* page = PageControl()->currentWidget();
  return page && page->objectName() == "tsConfiguration";
}

bool TRectangleSegmentorConfig::PasteToActive() { return StrArrEdit->PasteToActive(); }

// Loads the controls again from the tool, replacing edits not yet written by ControlsToTool.
void TRectangleSegmentorConfig::ShowTool() {
  if (Tool()) ToolToControls(*Tool());
}

// Reports the change and copies nothing: the polygons reach the tool in ControlsToTool.
bool TRectangleSegmentorConfig::PolygonsChanged() {
  Changed();
  return true;
}

// After the base class, a tool of another type is left alone. Otherwise the tool learns of this
// frame first, and the editor is given the tool before its polygons.
void TRectangleSegmentorConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto* t = dynamic_cast<TRectangleSegmentor*>(&tool);
  if (!t) return;
  t->Frame = this;
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  StrArrEdit->SetTool(t);
  // Loading the list is no change of the user's: the callback is attached after it.
  auto onChange = std::move(StrArrEdit->OnChange);
  // A std::function that was moved from is in an unspecified state, so it must be emptied
  // explicitly; otherwise SetPolygons might still reach the callback and mark the freshly loaded
  // tool as changed.
  StrArrEdit->OnChange = nullptr;
  StrArrEdit->SetPolygons(&t->Polygons);
  StrArrEdit->OnChange = std::move(onChange);
  StrArrEdit->UpdateLayout();
  // Every load goes back to the first inner tab, Tracelines, also when it comes through ShowTool.
  pcPolygonMatch->setCurrentIndex(0);
  K.ToControls(t->P);
  OverlayColorSelector->SetShowGraphics(t->Visible);
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

void TRectangleSegmentorConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (TRectangleSegmentor* t = Segmentor()) K.Validate(t->P);
}

// Writes back what ToolToControls loaded: both reference settings, the polygons, the table's
// parameters and the visibility. A setting added to one of the two methods needs its match in the
// other.
void TRectangleSegmentorConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TRectangleSegmentor* t = Segmentor();
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  t->Polygons.Assign(StrArrEdit->Polygons());
  K.ToTool(t->P);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
