// Screenshots of the image tools' frames in the tool dialog.
#include "Screenshots.h"

#include <QTabWidget>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "tools/image/AreaFilter.h"
#include "tools/image/CommitImage.h"
#include "tools/image/ImageCombiner.h"
#include "tools/image/ImageConverter.h"
#include "tools/image/ImageExtrema.h"
#include "tools/image/ImageFilter.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageMixer.h"
#include "tools/image/PolarUnwrap.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/ImageToolFrames.h"

namespace {

using namespace zyl;

// One list with a tool for each frame, set up in the constructor. The shots find the tools by the
// names given here, and the index passed to AddTool rises from 0 to 8 in the order of the calls,
// so a tool put in between shifts the numbers after it.
struct TImageToolFixture {
  TChecker list;
  TImageToolFixture() {
    // Has to run before the first AddTool, which asks for a class by its name.
    RegisterImageTools();
    RegisterImageToolFrames();
    auto* f = static_cast<TImageFilter*>(list.AddTool(0, "TImageFilter", "Smooth"));
    // With the whole image switched off, the centre and size below give the region.
    f->WholeImage = false;
    f->CenterX.Constant = 240;
    f->CenterY.Constant = 320;
    f->SizeX.Constant = 200;
    f->SizeY.Constant = 300;
    f->Chain.FIRActive = true;
    f->Chain.StretchActive = true;
    f->Chain.FilterOrder = "TFMLSCA2E";
    auto* p = static_cast<TPolarUnwrap*>(list.AddTool(1, "TPolarUnwrap", "Ring"));
    p->Destination->Constant = "Unwrapped";
    list.AddTool(2, "TCommitImage", "Commit");
    auto* c = static_cast<TImageConverter*>(list.AddTool(3, "TImageConverter", "Planes"));
    c->Roi->Constant = true;
    // Planes 0 and 2 get different sets of limits and plane 1 is left alone, so the frame shows
    // planes in differing states.
    c->Planes[0].Active->Constant = true;
    c->Planes[0].LowActive->Constant = true;
    c->Planes[0].HighActive->Constant = true;
    c->Planes[0].Band->Constant = true;
    c->Planes[2].Active->Constant = true;
    c->Planes[2].LowActive->Constant = true;
    auto* m = static_cast<TImageMixer*>(list.AddTool(4, "TImageMixer", "Mix"));
    m->Outputs[1].Active->Constant = false;
    auto* k = static_cast<TImageCombiner*>(list.AddTool(5, "TImageCombiner", "Compare"));
    k->StoredActive->Constant = true;
    k->Destination->Constant = "Difference";
    // A slanted grey ramp of 60 rows and 80 columns. Its largest value is 2 * 59 + 79 = 197, so
    // the cast to 8 bits never wraps; larger sides or steeper factors could pass 255.
    cv::Mat taught(60, 80, CV_8U);
    for (int i = 0; i < 60; ++i)
      for (int j = 0; j < 80; ++j) taught.at<uint8_t>(i, j) = static_cast<uint8_t>(2 * i + j);
    // The second image is the first one transposed, 80 rows by 60 columns, so the stored images
    // differ in shape.
    k->StoredImages = {taught, taught.t()};
    auto* g = static_cast<TImageMerger*>(list.AddTool(6, "TImageMerger", "Stitch"));
    g->Destination = "Panorama";
    cv::Mat mark(120, 160, CV_8U, cv::Scalar(200));
    // OpenCV points are x first: the dark disc is centred at column 70, row 50, on a light ground.
    cv::circle(mark, {70, 50}, 10, cv::Scalar(0), cv::FILLED);
    // clone() gives each image its own pixels; a plain assignment of cv::Mat would make them all
    // share one buffer. The loop's c hides the converter pointer of the same name.
    for (cv::Mat& c : g->CalibImages) c = mark.clone();
    g->ImgSize = {120, 160};
    // Calibrates from the images and the size set just above, so it must come after them; the grid
    // is updated last.
    g->Calibrate();
    g->UpdateGrid();
    auto* e = static_cast<TImageExtrema*>(list.AddTool(7, "TImageExtrema", "Spots"));
    e->ActiveMinArea->Constant = true;
    auto* a = static_cast<TAreaFilter*>(list.AddTool(8, "TAreaFilter", "Clean"));
    // One string holds two polygons, a rectangle of four vertices and a triangle of three.
    a->Polygons.SetPolygonsText("[(100;100)(100;400)(300;400)(300;100)][(350;150)(350;250)(420;200)]");
    a->ROIMorph->Constant = "e1";
    a->ActiveMaxLimit->Constant = true;
  }
};

// The fixture is built when the first shot asks for it, and with it the tools and frames are
// registered.
TImageToolFixture& Fx() {
  static TImageToolFixture* f = new TImageToolFixture;  // shared by every shot, never freed
  return *f;
}

// Opens a new dialog on a tool of the fixture. The page is found by its object name and not by its
// index, so the shots do not depend on the order of the tabs. An unknown tool gives null.
QWidget* DialogOn(const char* toolName, const char* page) {
  TCustomCheckerTool* t = Fx().list.FindTool(toolName);
  if (!t) return nullptr;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  QTabWidget* tabs = dlg->Frame()->PageControl();
  // If no widget has that name, the dialog stays on the page it opened with.
  if (QWidget* p = dlg->Frame()->findChild<QWidget*>(page)) tabs->setCurrentWidget(p);
  return dlg;
}

}  // namespace

ZYL_SCREENSHOT("TImageFilterConfig", [] { return DialogOn("Smooth", "tsSetup"); });
// The shots of one tool differ only in the page; each gets its own dialog over the same settings.
ZYL_SCREENSHOT("TImageFilterConfig_Filters1", [] { return DialogOn("Smooth", "tsFilters1"); });
ZYL_SCREENSHOT("TImageFilterConfig_Filters2", [] { return DialogOn("Smooth", "tsFilters2"); });
ZYL_SCREENSHOT("TImageFilterConfig_Filters3", [] { return DialogOn("Smooth", "tsFilters3"); });
ZYL_SCREENSHOT("TPolarUnwrapConfig", [] { return DialogOn("Ring", "tsSetup"); });
ZYL_SCREENSHOT("TCommitImageConfig", [] { return DialogOn("Commit", "tsSetup"); });
ZYL_SCREENSHOT("TImageConverterConfig", [] { return DialogOn("Planes", "tsSetup"); });
ZYL_SCREENSHOT("TImageMixerConfig", [] { return DialogOn("Mix", "tsSetup"); });
ZYL_SCREENSHOT("TImageCombinerConfig", [] { return DialogOn("Compare", "tsSetup"); });
ZYL_SCREENSHOT("TImageCombinerConfig_StoredImages", [] { return DialogOn("Compare", "tsStoredImages"); });
ZYL_SCREENSHOT("TImageMergerConfig", [] { return DialogOn("Stitch", "tsSetup"); });
ZYL_SCREENSHOT("TImageMergerConfig_Calibration", [] { return DialogOn("Stitch", "tsCalibration"); });
ZYL_SCREENSHOT("TImageExtremaConfig", [] { return DialogOn("Spots", "tsSetup"); });
ZYL_SCREENSHOT("TAreaFilterConfig", [] { return DialogOn("Clean", "tsSetup"); });
ZYL_SCREENSHOT("TAreaFilterConfig_Filters", [] { return DialogOn("Clean", "tsFilters"); });
ZYL_SCREENSHOT("TImageExtremaConfig_Constraints", [] { return DialogOn("Spots", "tsConstraints"); });
