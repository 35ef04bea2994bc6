// Pictures the template frame tests draw, as bitmaps for the frames and as arrays for the
// tools to run on.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::test {

// A smooth random texture that matches itself well in one place only.
inline cv::Mat Texture(int rows, int cols, int seed) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, 1.2);
  cv::normalize(m, m, 10, 245, cv::NORM_MINMAX);
  return m;
}

// A bright square of side 30 with its top-left corner at (r, c), drawn with its area coverage
// and slightly blurred, on a dark ground.
inline cv::Mat SquareScene(int rows, int cols, double r, double c) {
  constexpr int k = 8;
  cv::Mat big(rows * k, cols * k, CV_8U, cv::Scalar(40));
  cv::rectangle(big, cv::Rect(static_cast<int>(std::lround(c * k)), static_cast<int>(std::lround(r * k)), 30 * k, 30 * k),
                cv::Scalar(200), cv::FILLED);
  cv::Mat out;
  cv::resize(big, out, {cols, rows}, 0, 0, cv::INTER_AREA);
  cv::GaussianBlur(out, out, {0, 0}, 1.2);
  return out;
}

inline std::unique_ptr<TBitmap> Gray(int width, int height, uint8_t value) {
  auto b = std::make_unique<TBitmap>(width, height, pf8bit);
  b->SetPalette(CreateGrayPalette());
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) b->ScanLine(r)[c] = value;
  return b;
}

inline std::unique_ptr<TBitmap> BitmapOf(const cv::Mat& m) {
  auto b = Gray(m.cols, m.rows, 0);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c) b->ScanLine(r)[c] = m.at<uint8_t>(r, c);
  return b;
}

// Gives a template record the picture with a mask that takes all of it.
template <class T>
void SetPicture(T& rec, const cv::Mat& picture) {
  void* image = kravik::matToArr(GlobalArrState, picture, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, image);
  rec.Image.Reset(GlobalArrState, image);
  void* mask = kravik::matToArr(GlobalArrState, cv::Mat(picture.rows, picture.cols, CV_8U, cv::Scalar(255)),
                                kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, mask);
  rec.Mask.Reset(GlobalArrState, mask);
}

// Arrays made of pictures, kept until the holder goes.
class TPictureArrays {
 public:
  TPictureArrays() = default;
  TPictureArrays(const TPictureArrays&) = delete;
  TPictureArrays& operator=(const TPictureArrays&) = delete;
  ~TPictureArrays() { Clear(); }
  void* Of(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    arrays_.push_back(a);
    return a;
  }
  void Clear() {
    for (void* a : arrays_) kravik::_delArr(GlobalArrState, a);
    arrays_.clear();
  }

 private:
  std::vector<void*> arrays_;
};

}  // namespace zyl::test
