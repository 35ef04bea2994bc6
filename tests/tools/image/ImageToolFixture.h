// A tool list with an image cache over named images, and helpers to make and read matrices.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "cameras/CustomImageSource.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/ImageToolsRegistration.h"

namespace zyl::imagetest {

// Index i names the image at the same index in the fixture's bitmap list, so both must keep the
// same order. at() throws for an index outside the names.
class NameSource : public TCustomImageSource {
 public:
  int GetCount() override { return static_cast<int>(names.size()); }
  std::string GetName(int i) override { return names.at(static_cast<size_t>(i)); }
  std::vector<std::string> names;
};

class ImageToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so registering must also succeed when repeated in one process.
    ASSERT_TRUE(RegisterImageTools());
    state = kravik::newArrState();
    source.names = {"Camera", "Out", "Spare"};
    // The 4 × 4 pictures of grey 9, 10 and 11 let a test recognise an image that no tool has
    // written.
    for (int i = 0; i < 3; ++i) images.Add(Bitmap(cv::Mat(4, 4, CV_8U, cv::Scalar(9 + i))));
    cache = std::make_unique<TImageCache>(&images);
    cache->ImageSource = &source;
    list = std::make_unique<TChecker>();
    list->SetImageCache(cache.get());
    list->OnError = [this](void*, const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override {
    // The list holds a plain pointer to the cache and therefore goes first; the array state is
    // freed last.
    list.reset();
    cache.reset();
    kravik::delArrState(state, nullptr);
  }
  template <class T>
  T* Add(const char* className, const std::string& name) {
    // Appends at the end of the list. The result is null when className does not create a T.
    return dynamic_cast<T*>(list->AddTool(list->Count(), className, name));
  }
  // A matrix of the picture (grey "uint8", 16-bit "uint16", 3 channels "RGB").
  void* Arr(const cv::Mat& m) {
    if (m.type() == CV_8UC3) {
      cv::Mat four;
      // The "RGB" array is built from four channels, so a fourth is added first.
      cv::cvtColor(m, four, cv::COLOR_BGR2BGRA);
      return kravik::matToArr(state, four, kravik::t::RGB);
    }
    return kravik::matToArr(state, m, m.type() == CV_16U ? kravik::t::uint16 : kravik::t::uint8);
  }
  static std::unique_ptr<TBitmap> Bitmap(const cv::Mat& m) {
    // A static helper has no access to the fixture's state and uses the global one. The array is
    // only a stepping stone and is deleted once the bitmap exists.
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    std::unique_ptr<TBitmap> b = ArrayToBitmap(a);
    kravik::_delArr(GlobalArrState, a);
    return b;
  }
  // The named image of the cache as a picture; empty when it holds none.
  cv::Mat Image(const std::string& name) {
    // An unknown name and an image without a matrix both give an empty picture. The clone keeps an
    // earlier result unchanged when a tool writes the image again.
    const int i = cache->IndexOfName(name);
    void* m = i < 0 ? nullptr : cache->GetMatrix(i, 0);
    return m ? kravik::matView(m).clone() : cv::Mat();
  }
  std::string Status(TCustomCheckerTool* t) { return t->StatusTextItem()->GetAsText(); }

  kravik::ArrState state = nullptr;
  NameSource source;
  TBitmapList images;
  std::unique_ptr<TImageCache> cache;
  std::unique_ptr<TChecker> list;
  std::vector<std::string> errors;
};

}  // namespace zyl::imagetest
