// Scenes of the gap finder's tests: a broken dark line, an L of a dark line for the polygon
// adjustment and the list's image cache holding one drawn picture; the centres text read back.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A dark band of `thickness` along row `row` from column c0 to c1 on a light ground, broken
// where the gaps (column ranges) are.
inline cv::Mat DrawBrokenLine(int rows, int cols, double row, double c0, double c1, double thickness,
                       const std::vector<std::pair<double, double>>& gaps, int bg = 200, int fg = 40) {
  cv::Mat m(rows, cols, CV_8U, cv::Scalar(bg));
  auto inside = [&](double x, double y) {
    if (std::fabs(x - row) > thickness / 2 || y < c0 || y > c1) return false;
    for (const auto& [a, b] : gaps)
      if (y >= a && y <= b) return false;
    return true;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double k = Coverage(r, c, inside);
      m.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(bg * (1 - k) + fg * k));
    }
  return m;
}

// The points of a "((x,y),(x,y),)" text (numbers read whatever the locale).
inline std::vector<XYf> Centres(const std::string& text) {
  std::vector<float> v;
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-') {
      float f = 0;
      const auto r = std::from_chars(text.data() + i, text.data() + text.size(), f);
      v.push_back(f);
      i = static_cast<size_t>(r.ptr - text.data());
    } else {
      ++i;
    }
  }
  std::vector<XYf> out;
  for (size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
  return out;
}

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
