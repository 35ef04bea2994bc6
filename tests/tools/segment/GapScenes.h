// Scenes of the gap finder's tests: an L of a dark line for the polygon adjustment and the
// list's image cache holding one drawn picture.
#pragma once

#include <memory>

#include <opencv2/core.hpp>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikCv.h"
#include "tests/tools/segment/SegmentFixture.h"

namespace zyl::segtest {

// An L of a dark line: along row 40 from column 20 to 150, then down column 150 to row 130.
inline cv::Mat DrawL(double thickness = 5) {
  cv::Mat m(170, 200, CV_8U, cv::Scalar(200));
  const double h = thickness / 2;
  auto inside = [h](double x, double y) {
    const bool top = std::fabs(x - 40) <= h && y >= 20 && y <= 150 + h;
    const bool side = std::fabs(y - 150) <= h && x >= 40 - h && x <= 130;
    return top || side;
  };
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c) {
      const double k = Coverage(r, c, inside);
      m.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(200 * (1 - k) + 40 * k));
    }
  return m;
}

// The list's image cache with one camera whose current picture the test sets.
class TCachedScene {
 public:
  explicit TCachedScene(TChecker& list) : list_(list), cache_(std::make_unique<TImageCache>(&images_)) {
    cache_->ImageSource = &names_;
    list_.SetImageCache(cache_.get());
  }
  ~TCachedScene() { list_.SetImageCache(nullptr); }
  void Show(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    images_.Clear();
    images_.Add(ArrayToBitmap(a));
    kravik::_delArr(GlobalArrState, a);
    cache_->SetCount(1);
    cache_->ClearAll();
  }

 private:
  class TNames : public TCustomImageSource {
   public:
    int GetCount() override { return 1; }
    std::string GetName(int) override { return "Camera"; }
  };
  TChecker& list_;
  TNames names_;
  TBitmapList images_;
  std::unique_ptr<TImageCache> cache_;
};

}  // namespace zyl::segtest
