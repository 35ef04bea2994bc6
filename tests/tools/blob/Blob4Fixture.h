// A Blob4 tool on a tool list of its own with drawn images (OpenCV matrices copied into the
// array library) and readers of its results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/BlobToolsRegistration.h"

namespace zyl::test {

class Blob4Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    b = dynamic_cast<TBlob4*>(list.AddTool(0, "TBlob4", "B4"));
    ASSERT_TRUE(b);
    b->WholePicture->Constant = true;
    b->ThresholdMin->Constant = 128;
    b->ThresholdMax->Constant = 255;
  }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  // As the tool list runs a tool: reset, the overlay cleared, executed.
  bool Run(const cv::Mat& m) {
    b->Reset();
    b->AttachOverlayImage();
    return b->Execute(Image(m));
  }
  double R(const std::string& name) const { return b->GetResultFloat(name); }
  double R(const char* name, int i) const { return b->GetResultFloat(std::string(name) + "[" + std::to_string(i) + "]"); }
  // A value by name among the results and the local values; NaN when there is none.
  double V(const std::string& name) const {
    double v = 0;
    bool valid = false;
    return b->GetFloatValue(name, v, valid) ? v : std::nan("");
  }
  XYf P(const char* name, int i) const {
    XYf p{0, 0};
    bool valid = false;
    b->GetPointValue(std::string(name) + "[" + std::to_string(i) + "]", p, valid);
    return p;
  }
  std::string S(const char* name, int i) const {
    std::string s;
    bool valid = false;
    b->GetStringValue(std::string(name) + "[" + std::to_string(i) + "]", s, valid);
    return s;
  }
  // The blob (from 1) whose centre lies nearest to (row, column).
  int BlobAt(double row, double col) const {
    int best = 0;
    double d = 1e30;
    for (int i = 1; i <= static_cast<int>(R("Count")) && i <= TBlob4::kIndexedBlobs; ++i) {
      const XYf c = P("Center", i);
      const double e = std::hypot(c.x - row, c.y - col);
      if (e < d) d = e, best = i;
    }
    return best;
  }

  TChecker list;
  TBlob4* b = nullptr;
  std::vector<void*> images;
};

}  // namespace zyl::test
