// Scenes and a tool list for the template finders' tests: drawn textures and backgrounds, a
// template pasted at a known place, matrices to and from OpenCV, and a fixture holding a list
// with one finder, its messages and the images a test made.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateDocument.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "views/Overlay.h"

namespace zyl::tscene {

// A textured patch with a sharp correlation peak: noise blurred by `sigma`, stretched to lo … hi.
inline cv::Mat Texture(int rows, int cols, int seed, double sigma = 1.5, double lo = 20, double hi = 235) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, lo, hi, cv::NORM_MINMAX);
  return m;
}

// A bright square of side 30 whose top-left corner lies at (r, c) (real), drawn with its
// area coverage and slightly blurred, on a dark ground.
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

// Grey noise about 128.
inline cv::Mat Background(int rows, int cols, int seed, double sd = 6) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::NORMAL, 128, sd);
  return m;
}

// Noise blurred by `sigma`, stretched to 0 … 255.
inline cv::Mat Smooth(int rows, int cols, int seed, double sigma) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, 0, 255, cv::NORM_MINMAX);
  return m;
}

// The template with its pixel (0, 0) at row r, column c.
inline void Paste(cv::Mat& img, const cv::Mat& t, int r, int c) { t.copyTo(img(cv::Rect(c, r, t.cols, t.rows))); }

// A mask that keeps every pixel of the template.
inline cv::Mat FullMask(const cv::Mat& t) { return cv::Mat(t.rows, t.cols, CV_8U, cv::Scalar(255)); }

// A uint8 matrix of the picture, out of every scope (the caller frees or hands it on).
inline void* Arr(const cv::Mat& m) {
  void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, a);
  return a;
}

inline cv::Mat MatOf(const void* a) {
  cv::Mat m(MatrRows(a), MatrCols(a), CV_8U);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c) m.at<uint8_t>(r, c) = kravik::matrRow<uint8_t>(a, r)[c];
  return m;
}

// A first-generation template of the picture, nothing masked.
inline TTemplateRecord Record(const cv::Mat& image, const std::string& name, XYf center, float threshold = 100) {
  TTemplateRecord t;
  t.TemplateName = name;
  t.Center = center;
  t.Threshold = threshold;
  t.Image.Reset(GlobalArrState, Arr(image));
  t.Mask.Reset(GlobalArrState, Arr(FullMask(image)));
  return t;
}

// A tool list with one finder of class `Tool`, its errors (and warnings) collected, and the
// images the test made freed at the end.
template <class Tool>
class TFinderFixture : public ::testing::Test {
 protected:
  TFinderFixture(const char* className, const char* name, bool warnings = true)
      : className_(className), name_(name), warnings_(warnings) {}

  void SetUp() override {
    ASSERT_TRUE(RegisterTemplateTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    if (warnings_) list.OnWarning = [this](void*, const std::string& t) { errors.push_back(t); };
    tf = dynamic_cast<Tool*>(list.AddTool(0, className_, name_));
    ASSERT_TRUE(tf);
  }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  // The picture as a matrix the fixture frees.
  void* Image(const cv::Mat& m) {
    images.push_back(Arr(m));
    return images.back();
  }
  bool Run(void* image) {
    tf->Reset();
    return tf->Execute(image);
  }
  double R(const std::string& name) { return tf->GetResultFloat(name); }
  XYf P(const std::string& name) {
    XYf p{-1, -1};
    bool valid = false;
    tf->GetPointValue(name, p, valid);
    return p;
  }
  std::string S(const std::string& name) {
    std::string s;
    bool valid = false;
    tf->GetStringValue(name, s, valid);
    return s;
  }
  bool Cmd(const std::string& text, std::string& answer) {
    TZylCmd cmd(text);
    return tf->ExecuteCmd(cmd, answer);
  }
  bool Cmd(const std::string& text) {
    std::string a;
    return Cmd(text, a);
  }
  // Some message holds the text.
  bool HasError(const std::string& text) const {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  // Overlay items of that name.
  int Items(const std::string& name) {
    int n = 0;
    TOverlay* o = tf->Overlay();
    for (int i = 0; o && i < o->GetCount(); ++i) n += o->GetItem(i)->name == name;
    return n;
  }

  TChecker list;
  Tool* tf = nullptr;
  std::vector<std::string> errors;
  std::vector<void*> images;

 private:
  const char* className_;
  const char* name_;
  bool warnings_;
};

}  // namespace zyl::tscene
