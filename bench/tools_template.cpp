// deps: zyl_tools_template zyl_checker zyl_kravik
// TemplateFinder at one rotation, undecimated, over a 2048 x 2048 8-bit scene with a 128 x 128
// template pasted once, against cv::matchTemplate (TM_CCOEFF_NORMED) and cv::minMaxLoc.  The
// check: both find the template at the pasted position, with the same score.
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateToolsRegistration.h"

namespace {

using namespace zyl;

constexpr int kRow = 901, kCol = 1333;

cv::Mat Texture(int rows, int cols, int seed, double sigma) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG rng(seed);
  rng.fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, 0, 255, cv::NORM_MINMAX);
  return m;
}

const cv::Mat& Templ() {
  static const cv::Mat t = Texture(128, 128, 3, 2.0);
  return t;
}

const cv::Mat& Scene() {
  static const cv::Mat img = [] {
    cv::Mat m = Texture(2048, 2048, 7, 2.0);
    Templ().copyTo(m(cv::Rect(kCol, kRow, 128, 128)));
    return m;
  }();
  return img;
}

struct Rig {
  TChecker list;
  TTemplateFinder* tool = nullptr;
  void* image = nullptr;
  Rig() {
    RegisterTemplateTools();
    tool = dynamic_cast<TTemplateFinder*>(list.AddTool(0, "TTemplateFinder", "TF"));
    tool->Decimate = false;
    tool->Center = {1024, 1024};
    tool->Length = 2048;
    tool->Width = 2048;
    TTemplateRecord t;
    t.TemplateName = "t";
    t.Threshold = 200;
    t.Image.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, Templ(), kravik::t::uint8));
    t.Mask.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, cv::Mat(128, 128, CV_8U, cv::Scalar(255)),
                                                   kravik::t::uint8));
    tool->Templates.push_back(std::move(t));
    tool->PrepareTemplates();
    tool->WriteTemplates();
    tool->ReadTemplates();
    image = kravik::matToArr(GlobalArrState, Scene(), kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

struct CvResult {
  double score = 0;
  cv::Point at;
};

CvResult CvJob() {
  static cv::Mat res;
  cv::matchTemplate(Scene(), Templ(), res, cv::TM_CCOEFF_NORMED);
  CvResult r;
  cv::minMaxLoc(res, nullptr, &r.score, nullptr, &r.at);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  auto ours = [](benchmark::State& st) {
    for (auto _ : st) {
      R().tool->Reset();
      benchmark::DoNotOptimize(R().tool->Execute(R().image));
    }
  };
  auto cv = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvJob().score);
  };
  auto check = []() {
    R().tool->Reset();
    R().tool->Execute(R().image);
    const CvResult c = CvJob();
    XYf p{0, 0};
    bool valid = false;
    R().tool->GetPointValue("MatchCenter[1]", p, valid);
    const double score = R().tool->GetResultFloat("Score[1]");
    char text[200];
    std::snprintf(text, sizeof text, "at (%g, %g) score %g (OpenCV (%d, %d) %.4f)", p.x, p.y, score, c.at.y, c.at.x,
                  c.score);
    const bool same = valid && p.x == kRow && p.y == kCol && c.at.y == kRow && c.at.x == kCol &&
                      std::fabs(score - std::floor(255 * c.score * c.score)) <= 1;
    return zylbench::Verdict{same, text};
  };
  zylbench::Pair("TemplateFinder 2048^2, 128^2 template", ours, cv, check);
  return zylbench::Main(argc, argv, "Template finders against OpenCV");
}
