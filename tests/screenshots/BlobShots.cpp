// Screenshots of the blob tools' frames in the tool configuration dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "tools/blob/Blob1.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/Blob3.h"
#include "tools/blob/MultiBlob.h"
#include "tools/blob/MultiIntensity.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include <opencv2/imgproc.hpp>
#include "tools/blob/Intensity.h"
#include "tools/blob/IntensityTool.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Holds "Holes" from the start; the other tools are added by the shots that need them, so the
// contents depend on which shots have run. The list is not freed, and pointers to its tools stay
// usable between shots.
TChecker& List() {
  static TChecker* list = [] {
    // Tools and frames are registered first, because both AddTool and the dialogs depend on
    // classes known by name.
    RegisterBlobTools();
    RegisterBlobToolFrames();
    auto* l = new TChecker;
    auto* b = static_cast<TBlob1*>(l->AddTool(0, "TBlob1", "Holes"));
    b->Center->X->Constant = 240, b->Center->Y->Constant = 320;
    b->Size->X->Constant = 200, b->Size->Y->Constant = 300;
    b->ThresholdMin->Constant = 128;
    b->Morph->Constant = "e1d1";
    b->ActiveMin->Constant = true;
    b->RangeMin->Constant = 25;
    return l;
  }();
  return *list;
}

// Dereferences the result of FindTool without a test, which holds because List() itself adds
// "Holes". Renaming the tool there means renaming it here.
QWidget* Dialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Holes"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TBlob1Config", [] { return Dialog(1); });
ZYL_SCREENSHOT("TBlob1Config_Visualisation", [] { return Dialog(2); });
ZYL_SCREENSHOT("TBlobToolConfig", [] {
  // Found again if the shot is taken a second time, otherwise added. Position 1 is valid even in a
  // fresh list, since "Holes" already fills position 0.
  TCustomCheckerTool* t = List().FindTool("Plain");
  if (!t) t = List().AddTool(1, "TBlobTool", "Plain");
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(1);
  return dlg;
});

namespace {

// A tool of the list shown on one page of its configuration dialog (made on first use).
QWidget* ToolDialog(const char* cls, const char* name, int page,
                    void (*setUp)(TCustomCheckerTool&) = nullptr) {
  // The name is the key: when a tool of that name exists, cls and setUp are ignored. Two shots
  // that need different settings therefore need different names.
  TCustomCheckerTool* t = List().FindTool(name);
  if (!t) {
    t = List().AddTool(List().Count(), cls, name);
    // Runs once per tool, before the first dialog is built on it, so the frame loads the finished
    // settings.
    if (setUp) setUp(*t);
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

// The cast is unchecked, so this function may be passed only with the class name "TIntensity". The
// same pairing holds for the other set-up functions and their classes.
void SetUpIntensity(TCustomCheckerTool& tool) {
  auto& t = static_cast<TIntensity&>(tool);
  t.ClipMin->Constant = 20;
  t.ClipMax->Constant = 235;
  t.ActiveDecimation->Constant = true;
  t.Decimation->Constant = 2;
}

void SetUpBlob2(TCustomCheckerTool& tool) {
  auto& t = static_cast<TBlob2&>(tool);
  t.PathFile = "/data/polygons/plate.txt";
  // A rectangle and a triangle. The triangle's first coordinates start at 350, past the
  // rectangle's 300, so the two do not overlap.
  t.Polygons.SetPolygonsText("[(100;100)(100;400)(300;400)(300;100)][(350;150)(350;250)(420;200)]");
  t.Morph = "e1d1";
  t.Limits[TPolygonBlobTool::lgContourArea].ActiveMin = true;
  t.Limits[TPolygonBlobTool::lgCircularity].ActiveMin = true;
}

}  // namespace

ZYL_SCREENSHOT("TIntensityConfig", [] { return ToolDialog("TIntensity", "Grey", 1, SetUpIntensity); });
ZYL_SCREENSHOT("TIntensityToolConfig", [] { return ToolDialog("TIntensityTool", "GreyBox", 1); });
ZYL_SCREENSHOT("TBlob2Config", [] { return ToolDialog("TBlob2", "Plate", 1, SetUpBlob2); });
ZYL_SCREENSHOT("TBlob2Config_AddPolygon", [] {
  QWidget* dlg = ToolDialog("TBlob2", "Plate", 1, SetUpBlob2);
  // Index 1 is the second tab; if the frame has no child "pcROI", the picture shows the page as it
  // opened.
  if (auto* roi = dlg->findChild<QTabWidget*>("pcROI")) roi->setCurrentIndex(1);
  return dlg;
});
// Each "Plate" shot passes SetUpBlob2, because any of them may be the one that creates the tool.
// The later ones find it by name and skip the set-up.
ZYL_SCREENSHOT("TBlob2Config_Advanced", [] { return ToolDialog("TBlob2", "Plate", 2, SetUpBlob2); });
ZYL_SCREENSHOT("TBlob2Config_Constraints1", [] { return ToolDialog("TBlob2", "Plate", 3, SetUpBlob2); });
ZYL_SCREENSHOT("TBlob2Config_Constraints2", [] { return ToolDialog("TBlob2", "Plate", 4, SetUpBlob2); });
namespace {
void SetUpBlob3(TCustomCheckerTool& tool) {
  auto& t = static_cast<TBlob3&>(tool);
  t.SortOrder = 3;
  t.ActiveBorderBlobs = true;
  t.ActiveSmallHoleFilter = true;
}
}  // namespace

ZYL_SCREENSHOT("TBlob3Config", [] { return ToolDialog("TBlob3", "Sorted", 1, SetUpBlob3); });
ZYL_SCREENSHOT("TBlob3Config_Advanced", [] { return ToolDialog("TBlob3", "Sorted", 2, SetUpBlob3); });
ZYL_SCREENSHOT("TBlob3Config_Constraints2", [] { return ToolDialog("TBlob3", "Sorted", 4, SetUpBlob3); });

// No set-up function here: the four shots show "Wells" with the settings it has when added.
ZYL_SCREENSHOT("TMultiBlobConfig", [] { return ToolDialog("TMultiBlob", "Wells", 1); });
ZYL_SCREENSHOT("TMultiBlobConfig_Advanced", [] { return ToolDialog("TMultiBlob", "Wells", 2); });
ZYL_SCREENSHOT("TMultiBlobConfig_Constraints", [] { return ToolDialog("TMultiBlob", "Wells", 3); });
ZYL_SCREENSHOT("TMultiBlobConfig_Conditions", [] { return ToolDialog("TMultiBlob", "Wells", 4); });

namespace {
// Two polygons over a grey ramp with a dark band, run once so the histogram page has curves.
void SetUpMultiIntensity(TCustomCheckerTool& tool) {
  auto& t = static_cast<TMultiIntensity&>(tool);
  cv::Mat img(120, 160, CV_8U);
  // Column c gets the grey value 60 + c, so the ramp runs from 60 to 219 and stays within a byte.
  // The band's 30 lies below all of it and forms a peak of its own in a histogram.
  for (int c = 0; c < img.cols; ++c) img.col(c).setTo(60 + c);
  cv::rectangle(img, cv::Rect(20, 30, 40, 20), 30, cv::FILLED);
  t.Polygons.Add();
  // The outline at index 0 can be set only after Add() has made its place; the second pair of
  // calls follows the same order.
  t.Polygons.SetPolygonText(0, "[(10;10)(10;80)(90;80)(90;10)]");
  t.Polygons.Add();
  // Read row first, this outline covers columns 90 to 150 and sees ramp alone, while the first
  // covers columns 10 to 80 and takes in the whole band. The two curves therefore differ.
  t.Polygons.SetPolygonText(1, "[(10;90)(10;150)(90;150)(90;90)]");
  void* a = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, a);
  // The run happens inside the set-up, so it is done once and its results serve the four "Zones"
  // shots. The input array is deleted straight after it.
  t.Execute(a);
  kravik::_delArr(GlobalArrState, a);
}
}  // namespace

ZYL_SCREENSHOT("TMultiIntensityConfig", [] { return ToolDialog("TMultiIntensity", "Zones", 1, SetUpMultiIntensity); });
ZYL_SCREENSHOT("TMultiIntensityConfig_Constraints", [] { return ToolDialog("TMultiIntensity", "Zones", 2, SetUpMultiIntensity); });
ZYL_SCREENSHOT("TMultiIntensityConfig_Advanced", [] { return ToolDialog("TMultiIntensity", "Zones", 3, SetUpMultiIntensity); });
ZYL_SCREENSHOT("TMultiIntensityConfig_Histogram", [] { return ToolDialog("TMultiIntensity", "Zones", 4, SetUpMultiIntensity); });
