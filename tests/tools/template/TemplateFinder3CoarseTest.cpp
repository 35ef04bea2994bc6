// The coarse search of the third-generation finder has a wide form (byte dot products) and a
// plain one; both must give the same candidates, and the tool the same matches with either,
// on one thread or many.  The search image's decimation must equal the templates'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStatsKernels.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder2Prep.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateFinder3Search.h"
#include "tools/template/TemplateToolsRegistration.h"

namespace zyl {

bool TF3UseWideKernel(bool on);
int TF3KernelLimit(int level);
void* TF3DecimateImage(kravik::ArrState state, const void* m, int f, int threads = 1);

namespace {

cv::Mat Noise(int rows, int cols, int seed, double sigma) {
  cv::Mat m(rows, cols, CV_8U);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(m, m, {0, 0}, sigma);
  cv::normalize(m, m, 10, 245, cv::NORM_MINMAX);
  return m;
}

void* Arr(const cv::Mat& m) {
  void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, a);
  return a;
}

cv::Mat MatOf(const void* a) {
  cv::Mat m(MatrRows(a), MatrCols(a), CV_8U);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c) m.at<uint8_t>(r, c) = kravik::matrRow<uint8_t>(a, r)[c];
  return m;
}

// Restores the kernel switch at the end of a test.
struct TWideSwitch {
  bool old = TF3UseWideKernel(true);
  int limit = TF3KernelLimit(3);
  int width = kernels::WidthLimit(2);
  ~TWideSwitch() {
    TF3UseWideKernel(old);
    TF3KernelLimit(limit);
    kernels::WidthLimit(width);
  }
};

struct TCoarseCase {
  int tr, tc;         // template size
  float angle, size;  // its level
  int rows, cols;     // image size
  bool trueMask, ratio;
  float threshold;
};

// Image widths give score maps narrower than one block, within one strip, exactly one strip
// and several strips with an overlapping last one.
const TCoarseCase kCoarseCases[] = {
    {16, 16, 0, 100, 60, 70, true, true, 60},     {16, 16, 37, 100, 90, 200, true, true, 40},
    {17, 13, 123, 110, 80, 76, true, true, 100},  {12, 12, 0, 100, 30, 20, true, true, 50},
    {16, 16, 45, 100, 70, 150, false, true, 50},  {15, 15, 200, 90, 50, 100, true, false, 0},
    {16, 16, 10, 100, 64, 143, true, false, 120}, {40, 36, 300, 100, 160, 230, true, true, 70},
    {9, 30, 90, 100, 40, 100, false, false, 30},   {16, 16, 0, 100, 40, 21, true, true, 60},
    {16, 16, 0, 100, 40, 18, true, true, 60},
};

TEST(TemplateFinder3Coarse, WideAndPlainFormsFindTheSameCandidates) {
  TWideSwitch keep;
  const auto& cases = kCoarseCases;
  int several = 0;
  for (const TCoarseCase& c : cases) {
    const std::string label = std::to_string(c.tr) + "x" + std::to_string(c.tc) + " at " + std::to_string(c.angle) +
                              " on " + std::to_string(c.rows) + "x" + std::to_string(c.cols);
    const cv::Mat t = Noise(c.tr, c.tc, c.tc * 3 + 1, 1.2);
    void* templ = Arr(t);
    void* mask = Arr(cv::Mat(c.tr, c.tc, CV_8U, cv::Scalar(255)));
    const TTF2PreparedSet set = PrepareTF2Template(GlobalArrState, templ, mask, {c.size}, {c.angle}, 1, false, {});
    ASSERT_EQ(set.size(), 1u) << label;
    ASSERT_EQ(set[0].size(), 1u) << label;
    const TTF2Prepared& p = set[0][0];
    // the level's own pixels in a corner and a dimmed copy in the other: several regions
    cv::Mat scene = Noise(c.rows, c.cols, c.tr * 7 + c.cols, 1.5);
    const cv::Mat level = MatOf(p.Full.Get());
    level.copyTo(scene(cv::Rect(0, 0, level.cols, level.rows)));
    if (c.cols >= 2 * level.cols + 5) {
      cv::Mat dim;
      level.convertTo(dim, CV_8U, 0.5, 60);
      dim.copyTo(scene(cv::Rect(c.cols - level.cols, c.rows - level.rows, level.cols, level.rows)));
    }
    void* image = Arr(scene);
    TTF3SearchSettings s;
    s.TrueMask = c.trueMask;
    s.MinStdRatioActive = c.ratio;
    std::vector<TTF3Candidate> got[2];
    for (int wide = 0; wide < 2; ++wide) {
      TF3UseWideKernel(wide == 1);
      bool tooSmall = false;
      got[wide] = TF3MatchTemplateInImage(GlobalArrState, s, p.Full.Get(), p.FullMask.Get(), p.FullSpans, image,
                                          p.FullMasked, c.threshold, nullptr, true, tooSmall);
      EXPECT_FALSE(tooSmall) << label;
    }
    ASSERT_EQ(got[0].size(), got[1].size()) << label;
    ASSERT_FALSE(got[0].empty()) << label;
    several += got[0].size() > 1;
    for (size_t k = 0; k < got[0].size(); ++k) {
      EXPECT_EQ(got[0][k].Position.x, got[1][k].Position.x) << label << " #" << k;
      EXPECT_EQ(got[0][k].Position.y, got[1][k].Position.y) << label << " #" << k;
      EXPECT_EQ(got[0][k].Score, got[1][k].Score) << label << " #" << k;
      EXPECT_EQ(got[0][k].Intensity, got[1][k].Intensity) << label << " #" << k;
      EXPECT_EQ(got[0][k].STD, got[1][k].STD) << label << " #" << k;
    }
    {
      // the pasted level is found where it lies, with the full score
      bool atCorner = false;
      for (const TTF3Candidate& k : got[1]) atCorner = atCorner || (k.Position.x == 0 && k.Position.y == 0 && k.Score == 255);
      EXPECT_TRUE(atCorner) << label;
    }
    kravik::_delArr(GlobalArrState, image);
    kravik::_delArr(GlobalArrState, templ);
    kravik::_delArr(GlobalArrState, mask);
  }
  EXPECT_GE(several, 3);  // the cases do reach blobs of several candidates
}

// Every kernel form the processor has (the wide one, the pair kernels over AVX2 and SSE2, the
// row-by-row form) gives the same candidates with the same values, whatever the map's width
// against the forms' blocks, with true masks of turned templates and without.
TEST(TemplateFinder3Coarse, EveryKernelFormFindsTheSameCandidates) {
  TWideSwitch keep;
  for (const TCoarseCase& c : kCoarseCases) {
    const cv::Mat t = Noise(c.tr, c.tc, c.tc * 5 + 2, 1.2);
    void* templ = Arr(t);
    void* mask = Arr(cv::Mat(c.tr, c.tc, CV_8U, cv::Scalar(255)));
    const TTF2PreparedSet set = PrepareTF2Template(GlobalArrState, templ, mask, {c.size}, {c.angle}, 1, false, {});
    ASSERT_EQ(set.size(), 1u);
    const TTF2Prepared& p = set[0][0];
    cv::Mat scene = Noise(c.rows, c.cols, c.tr * 11 + c.cols, 1.5);
    const cv::Mat level = MatOf(p.Full.Get());
    level.copyTo(scene(cv::Rect(c.cols - level.cols, 0, level.cols, level.rows)));
    void* image = Arr(scene);
    TTF3SearchSettings s;
    s.TrueMask = c.trueMask;
    s.MinStdRatioActive = c.ratio;
    std::vector<TTF3Candidate> first;
    for (int limit : {3, 2, 1, 0}) {
      TF3KernelLimit(limit);
      bool tooSmall = false;
      const std::vector<TTF3Candidate> got = TF3MatchTemplateInImage(
          GlobalArrState, s, p.Full.Get(), p.FullMask.Get(), p.FullSpans, image, p.FullMasked, c.threshold, nullptr, true,
          tooSmall);
      const std::string label = std::to_string(c.tr) + "x" + std::to_string(c.tc) + " at " + std::to_string(c.angle) +
                                " on " + std::to_string(c.rows) + "x" + std::to_string(c.cols) + ", forms up to " +
                                std::to_string(limit);
      if (limit == 3) {
        first = got;
        ASSERT_FALSE(first.empty()) << label;
        continue;
      }
      ASSERT_EQ(got.size(), first.size()) << label;
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].Position.x, first[k].Position.x) << label << " #" << k;
        EXPECT_EQ(got[k].Position.y, first[k].Position.y) << label << " #" << k;
        EXPECT_EQ(got[k].Score, first[k].Score) << label << " #" << k;
        EXPECT_EQ(got[k].Intensity, first[k].Intensity) << label << " #" << k;
        EXPECT_EQ(got[k].STD, first[k].STD) << label << " #" << k;
      }
    }
    kravik::_delArr(GlobalArrState, image);
    kravik::_delArr(GlobalArrState, templ);
    kravik::_delArr(GlobalArrState, mask);
  }
}

TEST(TemplateFinder3Coarse, SearchImageDecimationEqualsTheTemplates) {
  const cv::Mat picture = Noise(67, 83, 5, 0.7);
  void* image = Arr(picture);
  for (int f : {1, 2, 3, 4, 5, 8, 16, 70}) {
    TArrOwner a(GlobalArrState, TF3DecimateImage(GlobalArrState, image, f));
    TArrOwner b(GlobalArrState, TF2DecimateMatrix(GlobalArrState, image, f, false));
    ASSERT_EQ(a.Get() == nullptr, b.Get() == nullptr) << f;
    if (!a) continue;
    ASSERT_EQ(MatrRows(a.Get()), MatrRows(b.Get())) << f;
    ASSERT_EQ(MatrCols(a.Get()), MatrCols(b.Get())) << f;
    EXPECT_EQ(MatrRows(a.Get()), 67 / f);
    for (int r = 0; r < MatrRows(a.Get()); ++r)
      for (int c = 0; c < MatrCols(a.Get()); ++c)
        ASSERT_EQ(kravik::matrRow<uint8_t>(a.Get(), r)[c], kravik::matrRow<uint8_t>(b.Get(), r)[c]) << f << " " << r << "," << c;
  }
  // a large image in row stripes on several threads: the same pixels
  {
    void* large = Arr(Noise(1030, 1100, 6, 0.7));
    for (int f : {2, 3, 4}) {
      TArrOwner one(GlobalArrState, TF3DecimateImage(GlobalArrState, large, f, 1));
      TArrOwner many(GlobalArrState, TF3DecimateImage(GlobalArrState, large, f, 8));
      ASSERT_TRUE(one && many);
      EXPECT_EQ(cv::countNonZero(MatOf(one.Get()) != MatOf(many.Get())), 0) << f;
    }
    kravik::_delArr(GlobalArrState, large);
  }
  // a block mean, by hand
  TArrOwner d(GlobalArrState, TF3DecimateImage(GlobalArrState, image, 3));
  int sum = 0;
  for (int r = 3; r < 6; ++r)
    for (int c = 6; c < 9; ++c) sum += picture.at<uint8_t>(r, c);
  EXPECT_EQ(kravik::matrRow<uint8_t>(d.Get(), 1)[2], (sum + 4) / 9);
  kravik::_delArr(GlobalArrState, image);
}

// The pose of every match, in output order.
struct TMatch {
  float x, y, score, angle;
};

TEST(TemplateFinder3Coarse, ToolMatchesAreTheSameWithEitherFormAndAnyThreadCount) {
  // every kernel form: the wide one, the pair kernels (AVX2, SSE2) and the row-by-row form,
  // that also on the plain foundation kernels (-1)
  TWideSwitch keep;
  RegisterTemplateTools();
  TChecker list;
  auto* tf = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "TF3"));
  ASSERT_TRUE(tf);
  tf->SetParam("WholePicture", 1);
  tf->SetParam("EnableRotate", 1);
  tf->SetParam("MinAngle", -180);
  tf->SetParam("MaxAngle", 179);
  tf->SetParam("AngleStep", 15);
  tf->SetParam("EnableSize", 1);
  tf->SetParam("DecimateFactor", 4);
  tf->SetParam("Threshold", 120);
  tf->SetParam("RawPercent", 25);
  const cv::Mat patch = Noise(90, 90, 11, 3.0);
  const cv::Mat t = patch(cv::Rect(21, 21, 48, 48)).clone();
  TTF3Template& rec = tf->AddTemplate("t");
  rec.Center = {24, 24};
  rec.Image.Reset(GlobalArrState, Arr(t));
  rec.Mask.Reset(GlobalArrState, Arr(cv::Mat(48, 48, CV_8U, cv::Scalar(255))));
  tf->WriteTemplates();
  tf->ReadTemplates(true);
  // the patch turned by 30° at one place, as it is at another, on a smooth background
  cv::Mat scene = Noise(301, 347, 12, 1.5);
  cv::Mat turned;
  cv::warpAffine(patch, turned, cv::getRotationMatrix2D({44.5f, 44.5f}, 30, 1.0), patch.size());
  turned(cv::Rect(15, 15, 60, 60)).copyTo(scene(cv::Rect(200, 40, 60, 60)));
  patch.copyTo(scene(cv::Rect(30, 180, 90, 90)));
  void* image = Arr(scene);
  std::vector<TMatch> first;
  for (int form : {3, 2, 1, 0, -1})
    for (int threads : {1, 0}) {
      const bool wide = form == 3;
      TF3UseWideKernel(wide);
      TF3KernelLimit(std::max(form, 0));
      kernels::WidthLimit(form < 0 ? 0 : 2);
      tf->SetParam("NThreads", threads);
      tf->Reset();
      tf->Execute(image);
      std::vector<TMatch> m;
      // the coarse candidates of every item, and the matches
      m.push_back({static_cast<float>(tf->GetResultFloat("InitialCount")), static_cast<float>(tf->GetResultFloat("RawCount")),
                   0, 0});
      const int n = static_cast<int>(tf->GetResultFloat("Count"));
      for (int k = 1; k <= n; ++k) {
        XYf p{0, 0};
        bool valid = false;
        tf->GetPointValue("MatchCenter[" + std::to_string(k) + "]", p, valid);
        m.push_back({p.x, p.y, static_cast<float>(tf->GetResultFloat("Score[" + std::to_string(k) + "]")),
                     static_cast<float>(tf->GetResultFloat("Angle[" + std::to_string(k) + "]"))});
      }
      const std::string label = "forms up to " + std::to_string(form) + ", threads " + std::to_string(threads);
      if (first.empty()) {
        first = m;
        ASSERT_GE(first.size(), 3u) << label;
        EXPECT_GE(first[0].x, 20) << label;  // enough coarse candidates to tell the forms apart
        continue;
      }
      ASSERT_EQ(m.size(), first.size()) << label;
      for (size_t k = 0; k < m.size(); ++k) {
        EXPECT_EQ(m[k].x, first[k].x) << label << " #" << k;
        EXPECT_EQ(m[k].y, first[k].y) << label << " #" << k;
        EXPECT_EQ(m[k].score, first[k].score) << label << " #" << k;
        EXPECT_EQ(m[k].angle, first[k].angle) << label << " #" << k;
      }
    }
  // the untouched copy at its place and angle 0
  bool found = false;
  for (const TMatch& m : first) found = found || (std::abs(m.x - (180 + 21 + 24)) < 0.6f && std::abs(m.y - (30 + 21 + 24)) < 0.6f);
  EXPECT_TRUE(found);
  kravik::_delArr(GlobalArrState, image);
}

// A large search image is copied (by workers with nothing left to search) and its coarse
// tables built in row stripes when the run has several threads: the matches stay the same, and
// the kept picture is the image.
TEST(TemplateFinder3Coarse, LargeImagesGiveTheSameMatchesOnOneThreadOrMany) {
  RegisterTemplateTools();
  TChecker list;
  auto* tf = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "TF3"));
  ASSERT_TRUE(tf);
  tf->SetParam("WholePicture", 1);
  tf->SetParam("DecimateFactor", 4);
  tf->SetParam("Threshold", 150);
  cv::Mat scene = Noise(1500, 1600, 31, 2.0);
  const cv::Mat t = scene(cv::Rect(900, 700, 40, 40)).clone();
  t.copyTo(scene(cv::Rect(200, 1100, 40, 40)));
  TTF3Template& rec = tf->AddTemplate("t");
  rec.Center = {20, 20};
  rec.Image.Reset(GlobalArrState, Arr(t));
  rec.Mask.Reset(GlobalArrState, Arr(cv::Mat(40, 40, CV_8U, cv::Scalar(255))));
  tf->WriteTemplates();
  tf->ReadTemplates(true);
  void* image = Arr(scene);
  std::vector<std::vector<float>> runs;
  for (int threads : {1, 4}) {
    tf->SetParam("NThreads", threads);
    tf->Reset();
    tf->Execute(image);
    std::vector<float> m{static_cast<float>(tf->GetResultFloat("InitialCount"))};
    for (int k = 1; k <= static_cast<int>(tf->GetResultFloat("Count")); ++k) {
      XYf p{0, 0};
      bool valid = false;
      tf->GetPointValue("MatchCenter[" + std::to_string(k) + "]", p, valid);
      m.insert(m.end(), {p.x, p.y, static_cast<float>(tf->GetResultFloat("Score[" + std::to_string(k) + "]"))});
    }
    runs.push_back(m);
    const void* kept = tf->ResampledPicture();
    ASSERT_TRUE(kept);
    ASSERT_NE(kept, image);
    const cv::Mat picture = MatOf(kept);
    EXPECT_EQ(cv::countNonZero(picture != scene), 0) << threads << " threads";
  }
  EXPECT_EQ(runs[0], runs[1]);
  ASSERT_GE(runs[0].size(), 7u);  // both copies
  kravik::_delArr(GlobalArrState, image);
}

}  // namespace
}  // namespace zyl
