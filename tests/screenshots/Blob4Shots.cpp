// Screenshots of Blob4's configuration frame, page by page, on a tool that has run once over
// drawn blobs with a taught classifier.
#include "Screenshots.h"

#include <QTabWidget>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Made on the first call and shared by the shots below, so a change made through one dialog would
// show in the next. The tool is held by a plain pointer and not deleted, so no destructor runs at
// program exit.
TBlob4& Tool() {
  static TBlob4* tool = [] {
    // Registration has to come before AddTool, which is given the class as a name.
    RegisterBlobTools();
    RegisterBlobToolFrames();
    auto* list = new TChecker;
    auto* t = static_cast<TBlob4*>(list->AddTool(0, "TBlob4", "Parts"));
    // The second outline lies wholly inside the first. Read row first, both fit the 160 by 240
    // image drawn below.
    t->Polygons.SetPolygonsText("[(10;10)(10;230)(150;230)(150;10)][(60;100)(60;140)(100;140)(100;100)]");
    t->ThresholdType->Constant = 5;
    t->Tops->Constant = true;
    t->ClusterBlobs->Constant = true;
    t->ClusterDistance->Constant = 6;
    t->Limits[TBlob4::lgContourArea].ActiveMin->Constant = true;
    t->Limits[TBlob4::lgCircularity].ActiveMin->Constant = true;
    t->AutoSelect->Constant = true;
    TFeatureClass* squares = t->Features().AddClass("Square");
    // A reference holds one value per feature, hence the vector length kFeatureCount.
    squares->AddReference(std::vector<float>(TBlob4::kFeatureCount, 100.0f), "001");
    t->Features().AddClass("Disc")->AddReference(std::vector<float>(TBlob4::kFeatureCount, 120.0f), "001");
    cv::Mat img(160, 240, CV_8U, cv::Scalar(30));
    // Squares start at columns 20, 70, 120 and 170; the discs are centred on columns 40, 110 and
    // 180. Both are brighter than the background of 30.
    for (int k = 0; k < 4; ++k) cv::rectangle(img, cv::Rect(20 + 50 * k, 20, 20, 20), 200, cv::FILLED);
    for (int k = 0; k < 3; ++k) cv::circle(img, {40 + 70 * k, 120}, 12, 220, cv::FILLED);
    void* a = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    // The run uses type 0, and 5 is put back afterwards. The pages therefore show 5 beside results
    // computed with 0.
    t->ThresholdType->Constant = 0;
    t->Execute(a);
    t->ThresholdType->Constant = 5;
    kravik::_delArr(GlobalArrState, a);
    return t;
  }();
  return *tool;
}

// Makes a new parentless dialog for each shot and hands it to the caller. The sub index counts
// only when tabs names a tab widget; if no child has that name, the inner tabs stay as they
// opened.
QWidget* Page(int page, const char* tabs = nullptr, int sub = 0) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, Tool());
  dlg->resize(1180, 760);
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  if (tabs)
    if (auto* t = dlg->findChild<QTabWidget*>(tabs)) t->setCurrentIndex(sub);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TBlob4Config", [] { return Page(1); });
ZYL_SCREENSHOT("TBlob4Config_AddPolygon", [] { return Page(1, "pcROI", 1); });
ZYL_SCREENSHOT("TBlob4Config_Threshold", [] { return Page(2); });
ZYL_SCREENSHOT("TBlob4Config_Advanced", [] { return Page(3); });
// Five shots share page 4 and differ in the inner tab, 0 to 4.
ZYL_SCREENSHOT("TBlob4Config_Constraints1", [] { return Page(4, "pcConstraints", 0); });
ZYL_SCREENSHOT("TBlob4Config_Constraints2", [] { return Page(4, "pcConstraints", 1); });
ZYL_SCREENSHOT("TBlob4Config_ClusterConstraints", [] { return Page(4, "pcConstraints", 2); });
ZYL_SCREENSHOT("TBlob4Config_FeatureClassification", [] { return Page(4, "pcConstraints", 3); });
ZYL_SCREENSHOT("TBlob4Config_Statistics", [] { return Page(4, "pcConstraints", 4); });
ZYL_SCREENSHOT("TBlob4Config_Visualisation", [] { return Page(5); });
