// deps: zyl_tools_template zyl_checker zyl_kravik
// TemplateFinder at one rotation, undecimated, over a 2048 x 2048 8-bit scene with a 128 x 128
// template pasted once, against cv::matchTemplate (TM_CCOEFF_NORMED) and cv::minMaxLoc.  The
// check: both find the template at the pasted position, with the same score.
// TemplateFinder3 finding a 128 x 128 template at any rotation (-180..180 in 10 degree steps)
// and scale 0.9..1.1 on the same scene size, against the same job written here with OpenCV:
// an image pyramid down to the decimated level, cv::matchTemplate (TM_CCOEFF_NORMED) over the
// turned and scaled templates there, and a refinement at full resolution about the best.  Its
// turned templates are made once, as the finder's levels are; at all threads its
// matchTemplate calls are spread over OpenCV's threads.  The check: both report the pasted
// pose (angle and size on the step), ours within a pixel and no farther off than theirs.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "bench/BenchScenes.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStatsKernels.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateToolsRegistration.h"

namespace zyl {
int TF3KernelLimit(int level);
}

namespace {

using namespace zyl;

constexpr int kRow = 901, kCol = 1333;

using zylbench::Texture;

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

// ---- TemplateFinder3 at any rotation and scale ----

constexpr int kF = 8;              // decimation of the coarse search and of the pyramid
constexpr double kAngle = 40;      // the pasted pose
constexpr double kScale = 1.1;
constexpr int kCornerRow = 700, kCornerCol = 1100;

const cv::Mat& Patch() {
  static const cv::Mat p = Texture(200, 200, 5, 6.0);
  return p;
}
const cv::Mat& Templ3() {
  static const cv::Mat t = Patch()(cv::Rect(36, 36, 128, 128)).clone();
  return t;
}

// The template's pixel q at corner + R(s·q − c) + c, c the middle of the scaled template.
const cv::Mat& Scene3() {
  static const cv::Mat img = [] {
    cv::Mat m = Texture(2048, 2048, 9, 6.0);
    const int ns = static_cast<int>(std::trunc(kScale * 128));
    const double cs = (ns - 1) / 2.0, a = kAngle * CV_PI / 180, ca = std::cos(a), sa = std::sin(a);
    const double qc = 36 + cs / kScale;
    cv::Mat w = (cv::Mat_<double>(2, 3) << kScale * ca, kScale * sa, 0, -kScale * sa, kScale * ca, 0);
    w.at<double>(0, 2) = kCornerCol + cs - (kScale * ca * qc + kScale * sa * qc);
    w.at<double>(1, 2) = kCornerRow + cs - (-kScale * sa * qc + kScale * ca * qc);
    cv::warpAffine(Patch(), m, w, m.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    return m;
  }();
  return img;
}
// Where the template's centre pixel (64, 64) lies in the scene.
cv::Point2d Centre3() {
  const int ns = static_cast<int>(std::trunc(kScale * 128));
  const double cs = (ns - 1) / 2.0, a = kAngle * CV_PI / 180;
  const double x = kScale * 64 - cs, y = kScale * 64 - cs;
  return {kCornerRow + cs + x * std::cos(a) - y * std::sin(a), kCornerCol + cs + x * std::sin(a) + y * std::cos(a)};
}

struct Rig3 {
  TChecker list;
  TTemplateFinder3* tool = nullptr;
  void* image = nullptr;
  Rig3() {
    RegisterTemplateTools();
    tool = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "TF3"));
    tool->SetParam("WholePicture", 1);
    tool->SetParam("EnableRotate", 1);
    tool->SetParam("MinAngle", -180);
    tool->SetParam("MaxAngle", 179);
    tool->SetParam("AngleStep", 10);
    tool->SetParam("EnableSize", 1);
    tool->SetParam("DecimateFactor", kF);
    tool->SetParam("Threshold", 150);
    TTF3Template& t = tool->AddTemplate("t");
    t.Center = {64, 64};
    t.Image.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, Templ3(), kravik::t::uint8));
    t.Mask.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, cv::Mat(128, 128, CV_8U, cv::Scalar(255)),
                                                   kravik::t::uint8));
    tool->WriteTemplates();
    tool->ReadTemplates(true);
    image = kravik::matToArr(GlobalArrState, Scene3(), kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);
  }
};

Rig3& R3() {
  static Rig3 rig;
  return rig;
}

struct CvPose {
  double score = 0, angle = 0, scale = 1;
  cv::Point2d centre;
};

// The template scaled, then turned about the middle of the scaled square (as the finder's
// levels).
cv::Mat TurnScale(const cv::Mat& t, double angle, double s) {
  const int n = static_cast<int>(std::trunc(s * t.rows));
  cv::Mat scaled, turned;
  cv::resize(t, scaled, {n, n}, 0, 0, cv::INTER_LINEAR);
  const float mid = (n - 1) / 2.0f;
  cv::warpAffine(scaled, turned, cv::getRotationMatrix2D({mid, mid}, angle, 1.0), {n, n}, cv::INTER_LINEAR,
                 cv::BORDER_REPLICATE);
  return turned;
}

// The baseline's templates, made once as the finder makes its levels once: every size and
// angle step, reduced for the top of the pyramid and at full resolution.
struct CvStep {
  double angle, scale;
  cv::Mat coarse, full;
};
const std::vector<CvStep>& CvSteps() {
  static const std::vector<CvStep> steps = [] {
    std::vector<CvStep> v;
    cv::Mat small;
    cv::resize(Templ3(), small, {128 / kF, 128 / kF}, 0, 0, cv::INTER_AREA);
    for (double s : {0.9, 1.0, 1.1})
      for (int a = -180; a < 180; a += 10) v.push_back({double(a), s, TurnScale(small, a, s), TurnScale(Templ3(), a, s)});
    return v;
  }();
  return steps;
}

// The same job with OpenCV: a pyramid down to 1/8, matchTemplate of every step at the top
// (spread over OpenCV's threads as far as it is allowed to use them), the best step refined at
// full resolution about its scaled position.
CvPose CvJob3() {
  std::vector<cv::Mat> pyramid(4);
  pyramid[0] = Scene3();
  for (int k = 1; k < 4; ++k) cv::pyrDown(pyramid[k - 1], pyramid[k]);
  const std::vector<CvStep>& steps = CvSteps();
  std::vector<double> best(steps.size(), -2);
  std::vector<cv::Point> at(steps.size());
  cv::parallel_for_(cv::Range(0, static_cast<int>(steps.size())), [&](const cv::Range& range) {
    cv::Mat res;
    for (int k = range.start; k < range.end; ++k) {
      cv::matchTemplate(pyramid[3], steps[static_cast<size_t>(k)].coarse, res, cv::TM_CCOEFF_NORMED);
      cv::minMaxLoc(res, nullptr, &best[static_cast<size_t>(k)], nullptr, &at[static_cast<size_t>(k)]);
    }
  });
  size_t b = 0;
  for (size_t k = 1; k < steps.size(); ++k)
    if (best[k] > best[b]) b = k;
  CvPose pose;
  pose.angle = steps[b].angle, pose.scale = steps[b].scale;
  // refinement at full resolution about the scaled coarse position
  const cv::Mat& t = steps[b].full;
  const int m = kF;
  cv::Rect win(at[b].x * kF - m, at[b].y * kF - m, t.cols + 2 * m, t.rows + 2 * m);
  win &= cv::Rect(0, 0, Scene3().cols, Scene3().rows);
  cv::Mat res;
  cv::matchTemplate(Scene3()(win), t, res, cv::TM_CCOEFF_NORMED);
  cv::Point p;
  cv::minMaxLoc(res, nullptr, &pose.score, nullptr, &p);
  const double cs = (t.rows - 1) / 2.0, x = pose.scale * 64 - cs, y = x, r = pose.angle * CV_PI / 180;
  pose.centre = {win.y + p.y + cs + x * std::cos(r) - y * std::sin(r), win.x + p.x + cs + x * std::sin(r) + y * std::cos(r)};
  return pose;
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
  auto ours3 = [](benchmark::State& st) {
    R3().tool->SetParam("NThreads", static_cast<double>(st.range(0)));
    for (auto _ : st) {
      R3().tool->Reset();
      benchmark::DoNotOptimize(R3().tool->Execute(R3().image));
    }
  };
  auto cv3 = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(CvJob3().score);
  };
  auto check3 = []() {
    R3().tool->SetParam("NThreads", 0);
    R3().tool->Reset();
    R3().tool->Execute(R3().image);
    const CvPose c = CvJob3();
    const cv::Point2d want = Centre3();
    XYf p{0, 0}, size{0, 0};
    bool valid = false, sizeValid = false;
    R3().tool->GetPointValue("MatchCenter[1]", p, valid);
    R3().tool->GetPointValue("Size[1]", size, sizeValid);
    const double angle = R3().tool->GetResultFloat("Angle[1]");
    const double ours = std::hypot(p.x - want.x, p.y - want.y), theirs = std::hypot(c.centre.x - want.x, c.centre.y - want.y);
    char text[300];
    std::snprintf(text, sizeof text,
                  "ours (%.1f, %.1f) %g deg %g%% off %.2f px (%g initial, %g raw); OpenCV (%.1f, %.1f) %g deg %g off %.2f px "
                  "score %.3f",
                  p.x, p.y, angle, size.x, ours, R3().tool->GetResultFloat("InitialCount"),
                  R3().tool->GetResultFloat("RawCount"), c.centre.x, c.centre.y, c.angle, c.scale, theirs, c.score);
    // both must find the pasted pose, ours at least as closely
    const bool theirsFound = std::fabs(c.angle - kAngle) < 1e-9 && std::fabs(c.scale - kScale) < 1e-9 && theirs <= 1.5;
    const bool same = valid && ours <= 1.0 && std::fabs(angle - kAngle) < 1e-3 && std::fabs(size.x - kScale * 100) < 1e-3 &&
                      theirsFound && ours <= theirs + 0.05;
    return zylbench::Verdict{same, text};
  };
  zylbench::Pair("TemplateFinder3 2048^2, 128^2, any angle, 0.9-1.1", ours3, cv3, check3);
  // the same with the kernel forms capped: SSE2 pair kernel, row-by-row form, and the
  // row-by-row form on the plain foundation kernels (what a processor without AVX2 runs)
  struct TCap {
    int level, width;
    const char* name;
  };
  for (const TCap& cap : {TCap{1, 2, "SSE2"}, TCap{0, 2, "row by row"}, TCap{0, 0, "row by row, plain kernels"}}) {
    auto capped = [cap, ours3](benchmark::State& st) {
      const int old = TF3KernelLimit(cap.level), oldWidth = kernels::WidthLimit(cap.width);
      ours3(st);
      TF3KernelLimit(old), kernels::WidthLimit(oldWidth);
    };
    auto check = [cap, check3]() {
      const int old = TF3KernelLimit(cap.level), oldWidth = kernels::WidthLimit(cap.width);
      const zylbench::Verdict v = check3();
      TF3KernelLimit(old), kernels::WidthLimit(oldWidth);
      return v;
    };
    zylbench::Pair(std::string("TemplateFinder3 as above, ") + cap.name, capped, cv3, check);
  }
  // runs of 50 to 300 ms: several per repetition, more repetitions than the default, and a
  // warm-up, so that a shared machine's noise shows in the spread, not in the medians
  return zylbench::Main(argc, argv, "Template finders against OpenCV", {9, 0.5, 0.2});
}
