// What the colour tool tests share: RGB images drawn with OpenCV (BGRA, the array library's
// byte order) handed to tools as arrays, the skimage photographs, and result readers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "views/OverlayImage.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::test {

// A colour given as (R, G, B) in OpenCV's BGRA order.
inline cv::Scalar Rgb(int r, int g, int b) { return cv::Scalar(b, g, r, 0); }

// The folder of the scikit-image sample photographs; empty when they are not installed.
inline std::string SkimageDataFolder() {
  for (const char* d : {"/usr/lib/python3/dist-packages/skimage/data", "/usr/share/python3-skimage/data"})
    if (std::filesystem::exists(std::string(d) + "/chelsea.png")) return d;
  return {};
}

// A photograph as BGRA; empty when missing.
inline cv::Mat LoadPhoto(const std::string& name) {
  const std::string folder = SkimageDataFolder();
  if (folder.empty()) return {};
  cv::Mat bgr = cv::imread(folder + "/" + name, cv::IMREAD_COLOR);
  if (bgr.empty()) return {};
  cv::Mat bgra;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  return bgra;
}

// The grey texture photographs "brick", "grass" and "gravel" side by side: the top left `rows`
// × widths[k] of photograph k; empty when they are not installed.
inline cv::Mat TexturePicture(int rows, const std::vector<int>& widths) {
  const std::string folder = SkimageDataFolder();
  if (folder.empty()) return {};
  const char* names[3] = {"brick.png", "grass.png", "gravel.png"};
  std::vector<cv::Mat> parts;
  for (size_t k = 0; k < widths.size() && k < 3; ++k) {
    cv::Mat m = cv::imread(folder + "/" + names[k], cv::IMREAD_GRAYSCALE);
    if (m.rows < rows || m.cols < widths[k]) return {};
    parts.push_back(m(cv::Rect(0, 0, widths[k], rows)));
  }
  cv::Mat out;
  cv::hconcat(parts, out);
  return out;
}

// Red on the left half, blue on the right half.
inline cv::Mat RedBlueScene(int rows, int cols) {
  cv::Mat m(rows, cols, CV_8UC4, Rgb(220, 30, 30));
  cv::rectangle(m, cv::Rect(cols / 2, 0, cols - cols / 2, rows), Rgb(20, 40, 210), cv::FILLED);
  return m;
}

// A picture shown in the image view the tools of a list teach from.
struct TShownImage {
  std::unique_ptr<TBitmap> Bitmap;
  std::unique_ptr<TOverlayImage> View;
  void Show(TChecker& list, const void* image) {
    Bitmap = ArrayToBitmap(image);
    View = std::make_unique<TOverlayImage>(Bitmap.get());
    list.OnGetOverlayImage = [this](TChecker&, int) { return View.get(); };
  }
};

class TColourFixture {
 protected:
  ~TColourFixture() {
    for (void* m : arrays_) kravik::_delArr(GlobalArrState, m);
  }
  // An "RGB" matrix of a BGRA image, a "uint8" matrix of a grey one, "float32" or "uint16" of
  // those; freed with the fixture.
  void* Image(const cv::Mat& m) {
    const kravik::TypeDesc type = m.type() == CV_8UC4   ? kravik::t::RGB
                                  : m.type() == CV_32F  ? kravik::t::Float
                                  : m.type() == CV_16U  ? kravik::t::uint16
                                                        : kravik::t::uint8;
    void* a = kravik::matToArr(GlobalArrState, m, type);
    kravik::_unchainArr(GlobalArrState, a);
    arrays_.push_back(a);
    return a;
  }
  static cv::Mat Canvas(int rows, int cols, cv::Scalar colour) { return cv::Mat(rows, cols, CV_8UC4, colour); }

  static double R(const TCustomCheckerTool* t, const std::string& n) { return t->GetResultFloat(n); }
  static std::string Text(const TCustomCheckerTool* t, const std::string& n) {
    std::string s;
    bool valid = false;
    t->GetStringValue(n, s, valid);
    return s;
  }
  static bool Valid(const TCustomCheckerTool* t, const std::string& n) {
    double v;
    bool valid = false;
    std::string s;
    if (t->GetFloatValue(n, v, valid)) return valid;
    t->GetStringValue(n, s, valid);
    return valid;
  }

 private:
  std::vector<void*> arrays_;
};

// The image names of a tool list's image cache.
class TNameSource : public TCustomImageSource {
 public:
  int GetCount() override { return static_cast<int>(names.size()); }
  std::string GetName(int i) override { return names.at(static_cast<size_t>(i)); }
  std::vector<std::string> names;
};

// A tool list over an image cache holding the images "Camera" and "Out" (4 × 4 grey 9 and 10);
// errors reported by the list's tools are collected.
class TColourListFixture : protected TColourFixture {
 protected:
  TColourListFixture() {
    source.names = {"Camera", "Out"};
    for (int i = 0; i < 2; ++i) {
      void* a = kravik::matToArr(GlobalArrState, cv::Mat(4, 4, CV_8U, cv::Scalar(9 + i)), kravik::t::uint8);
      images.Add(ArrayToBitmap(a));
      kravik::_delArr(GlobalArrState, a);
    }
    cache = std::make_unique<TImageCache>(&images);
    cache->ImageSource = &source;
    list = std::make_unique<TChecker>();
    list->SetImageCache(cache.get());
    list->OnError = [this](void*, const std::string& text) { errors.push_back(text); };
  }
  ~TColourListFixture() {
    list.reset();
    cache.reset();
  }
  // The named image of the cache; empty when it holds none.
  cv::Mat CacheImage(const std::string& name) {
    const int i = cache->IndexOfName(name);
    void* m = i < 0 ? nullptr : cache->GetMatrix(i, 0);
    return m ? kravik::matView(m).clone() : cv::Mat();
  }

  TNameSource source;
  TBitmapList images;
  std::unique_ptr<TImageCache> cache;
  std::unique_ptr<TChecker> list;
  std::vector<std::string> errors;
};

}  // namespace zyl::test
