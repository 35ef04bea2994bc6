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
#include "tests/tools/template/TemplateTestScene.h"

namespace zyl::test {

// A smooth random texture that matches itself well in one place only.
inline cv::Mat Texture(int rows, int cols, int seed) { return tscene::Texture(rows, cols, seed, 1.2, 10, 245); }

using tscene::SquareScene;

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
  rec.Image.Reset(GlobalArrState, tscene::Arr(picture));
  rec.Mask.Reset(GlobalArrState, tscene::Arr(tscene::FullMask(picture)));
}

// Arrays made of pictures, kept until the holder goes.
class TPictureArrays {
 public:
  TPictureArrays() = default;
  TPictureArrays(const TPictureArrays&) = delete;
  TPictureArrays& operator=(const TPictureArrays&) = delete;
  ~TPictureArrays() { Clear(); }
  void* Of(const cv::Mat& m) {
    arrays_.push_back(tscene::Arr(m));
    return arrays_.back();
  }
  void Clear() {
    for (void* a : arrays_) kravik::_delArr(GlobalArrState, a);
    arrays_.clear();
  }

 private:
  std::vector<void*> arrays_;
};

}  // namespace zyl::test
