#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikCalib.h"
#include "foundation/ZylCmd.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/AreaFilter.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class AreaFilterTest : public ImageToolFixture {
 protected:
  void SetUp() override {
    ImageToolFixture::SetUp();
    opencvwrap::Bind();
    scene = cv::Mat(30, 40, CV_8U);
    cv::RNG(7).fill(scene, cv::RNG::UNIFORM, 0, 256);
    Put(0, scene);  // "Camera", the tool's own image
  }
  void Put(int index, const cv::Mat& m) {
    images.Delete(index);
    images.Insert(index, Bitmap(m));
    cache->ClearEntry(index);  // a new bitmap may reuse the old one's address
  }
  TAreaFilter* Tool(int filterType) {
    auto* t = Add<TAreaFilter>("TAreaFilter", "A" + std::to_string(++made));
    t->FilterType->Constant = filterType;
    return t;
  }
  // Runs the tool on its own image as the tool list does: on the cache's matrix.
  bool Run(TAreaFilter* t) { return t->Execute(cache->GetMatrix(0, 0)); }
  cv::Mat scene;
  int made = 0;
};

TEST_F(AreaFilterTest, FirOnWholeImageMatchesOpenCvInsideAndKeepsTheBorder) {
  TAreaFilter* t = Tool(1);
  t->WholeImage->Constant = true;
  t->FIROffset->Constant = 3;
  t->SetFirCoeffs("0 -1 0\n-1 5 -1\n0 -1 0");
  ASSERT_TRUE(Run(t)) << Status(t);
  const cv::Mat out = Image("Camera");
  cv::Mat ref;
  const cv::Mat k = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
  cv::filter2D(scene, ref, CV_8U, k, cv::Point(-1, -1), 3);
  for (int r = 0; r < scene.rows; ++r)
    for (int c = 0; c < scene.cols; ++c) {
      const bool border = r == 0 || c == 0 || r == scene.rows - 1 || c == scene.cols - 1;
      ASSERT_EQ(out.at<uint8_t>(r, c), border ? scene.at<uint8_t>(r, c) : ref.at<uint8_t>(r, c)) << r << "," << c;
    }
}

double Modified(const TAreaFilter* t) {
  double v = -1;
  bool valid = false;
  EXPECT_TRUE(t->GetFloatValue("ModifyCount", v, valid) && valid);
  return v;
}

// The energy filter's rule computed with OpenCV box sums (edge pixels replicated).
cv::Mat EnergyReference(const cv::Mat& in, const TAreaFilter::TEnergySettings& e, int& modified) {
  cv::Mat f, sum, sq, mins;
  in.convertTo(f, CV_32F);
  cv::boxFilter(f, sum, CV_32F, {3, 3}, {-1, -1}, false, cv::BORDER_REPLICATE);
  cv::boxFilter(f.mul(f), sq, CV_32F, {3, 3}, {-1, -1}, false, cv::BORDER_REPLICATE);
  cv::Mat out = in.clone();
  modified = 0;
  for (int r = 1; r < in.rows - 1; ++r)
    for (int c = 1; c < in.cols - 1; ++c) {
      const float p = f.at<float>(r, c);
      const float mean = (sum.at<float>(r, c) - p) / 8, m2 = (sq.at<float>(r, c) - p * p) / 8;
      const float d = std::fabs(p - mean), sd = std::sqrt(std::max(0.0f, m2 - mean * mean));
      double darkest = 255;
      cv::Mat n = in(cv::Rect(c - 1, r - 1, 3, 3)).clone();
      n.at<uint8_t>(1, 1) = 255;
      cv::minMaxLoc(n, &darkest);
      const float energy = e.MeanDev * d + e.StdDev * sd + e.SquareDev * d * d / 255;
      const bool weak = d >= e.Threshold1;
      if (d >= e.Threshold2 || (weak && energy > e.Limit) || (weak && e.LowNeighbour && darkest < e.Threshold1)) {
        const auto v = static_cast<uint8_t>(std::nearbyint(mean));
        if (v != in.at<uint8_t>(r, c)) ++modified;
        out.at<uint8_t>(r, c) = v;
      }
    }
  return out;
}

TEST_F(AreaFilterTest, EnergyFilterReplacesOutliersByTheNeighbourMean) {
  // spikes of known size on a flat grey: 100 (kept below Threshold2 only when small)
  cv::Mat flat(20, 24, CV_8U, cv::Scalar(100));
  flat.at<uint8_t>(5, 5) = 200;    // |d| 100: replaced
  flat.at<uint8_t>(10, 10) = 115;  // |d| 15: kept by the defaults
  flat.at<uint8_t>(15, 15) = 130;  // |d| 30: replaced
  flat.at<uint8_t>(0, 3) = 255;    // border: outside the shrunk region
  Put(0, flat);
  TAreaFilter* t = Tool(0);  // the default filter
  t->WholeImage->Constant = true;
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat out = Image("Camera");
  EXPECT_EQ(out.at<uint8_t>(5, 5), 100);
  EXPECT_EQ(out.at<uint8_t>(10, 10), 115);
  EXPECT_EQ(out.at<uint8_t>(15, 15), 100);
  EXPECT_EQ(out.at<uint8_t>(0, 3), 255);
  // a spike's neighbours see it in their mean (d = 100 / 8 = 12.5, below Threshold2): kept
  EXPECT_EQ(out.at<uint8_t>(5, 6), 100);
  EXPECT_EQ(Modified(t), 2);

  // a table of settings on noise, against the rule computed with OpenCV
  TAreaFilter::TEnergySettings base;
  std::vector<TAreaFilter::TEnergySettings> cases(5, base);
  cases[1].Threshold2 = 300, cases[1].MeanDev = 0, cases[1].StdDev = 1, cases[1].Limit = 40;
  cases[2].Threshold2 = 300, cases[2].MeanDev = 0.5f, cases[2].SquareDev = 2, cases[2].Limit = 60;
  cases[3].Threshold1 = 20, cases[3].Threshold2 = 300, cases[3].LowNeighbour = true;
  cases[4].Threshold1 = 0, cases[4].Threshold2 = 0;  // everything becomes its neighbour mean
  for (size_t i = 0; i < cases.size(); ++i) {
    const TAreaFilter::TEnergySettings& e = cases[i];
    Put(0, scene);
    TAreaFilter* u = Tool(0);
    u->WholeImage->Constant = true;
    u->LowThreshold->Constant = e.Threshold1, u->HighThreshold->Constant = e.Threshold2;
    u->LowNeighbourFilter->Constant = e.LowNeighbour;
    u->MeanDevFactor->Constant = e.MeanDev, u->StdDevFactor->Constant = e.StdDev;
    u->SquareDevFactor->Constant = e.SquareDev, u->WeightedDevLimit->Constant = e.Limit;
    ASSERT_TRUE(Run(u)) << Status(u);
    int modified = 0;
    const cv::Mat ref = EnergyReference(scene, e, modified);
    EXPECT_EQ(cv::norm(Image("Camera"), ref, cv::NORM_INF), 0) << "case " << i;
    EXPECT_EQ(Modified(u), modified) << "case " << i;
    EXPECT_GT(modified, 0) << "case " << i;
  }
}

TEST_F(AreaFilterTest, CalibratedPolygonEdgesAreDensifiedAndFollowTheCurvedImage) {
  // a barrel-distorted calibration bends the straight local edges of the region in pixels
  const int rows = 480, cols = 640;
  Put(0, cv::Mat(rows, cols, CV_8U, cv::Scalar(0)));
  TAreaFilter* t = Tool(9);  // no filter: the limit marks the region
  t->ActiveMinLimit->Constant = true;
  t->MinLimit->Constant = 255;
  const float dist[5] = {240, 320, -0.08f, 0.0f, 400};
  void* calib = kravik::_newCalibration(state, ScalingM33f(0.1f, 0.1f), IdentityM33f, dist);
  SetToolCalibration(*t, calib);
  ASSERT_EQ(GetCalibration(*t), calib);
  const XYf a = PixToLocalPoint(*t, state, {40, 40}), b = PixToLocalPoint(*t, state, {440, 600});
  const XYfArr square = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
  t->Polygons.SetPoints(t->Polygons.Add(), square);
  const bool ran = Run(t);
  SetToolCalibration(*t, nullptr);
  ASSERT_TRUE(ran) << Status(t);
  const cv::Mat out = Image("Camera");
  // the truth: pixel centres whose local position lies inside the square; the corners-only
  // quadrilateral in pixels misses the bent edges
  std::vector<cv::Point2f> chord;
  for (const XYf& p : square) {
    const XYf q = LocalToPixPoint(*t, state, p);
    chord.push_back({q.y, q.x});
  }
  SetToolCalibration(*t, calib);
  int wrong = 0, chordWrong = 0;
  for (int r = 0; r < rows; r += 2)
    for (int c = 0; c < cols; c += 2) {
      const XYf l = PixToLocalPoint(*t, state, {float(r), float(c)});
      const bool in = l.x > std::min(a.x, b.x) && l.x < std::max(a.x, b.x) && l.y > std::min(a.y, b.y) &&
                      l.y < std::max(a.y, b.y);
      // pixels within a pixel of the boundary may go either way
      const XYf near1 = PixToLocalPoint(*t, state, {float(r) + 1.5f, float(c) + 1.5f});
      const XYf near2 = PixToLocalPoint(*t, state, {float(r) - 1.5f, float(c) - 1.5f});
      const auto inside = [&](XYf q) {
        return q.x > std::min(a.x, b.x) && q.x < std::max(a.x, b.x) && q.y > std::min(a.y, b.y) &&
               q.y < std::max(a.y, b.y);
      };
      const bool sure = inside(near1) == in && inside(near2) == in;
      if (!sure) continue;
      if ((out.at<uint8_t>(r, c) == 255) != in) ++wrong;
      if ((cv::pointPolygonTest(chord, {float(c), float(r)}, false) > 0) != in) ++chordWrong;
    }
  SetToolCalibration(*t, nullptr);
  kravik::_delArrTree(state, calib);
  EXPECT_GT(chordWrong, 50);  // the distortion is strong enough to matter
  EXPECT_LE(wrong, 10) << chordWrong;
}

TEST_F(AreaFilterTest, MedianOfWholeImageEqualsOpenCvMedian) {
  TAreaFilter* t = Tool(3);
  t->WholeImage->Constant = true;
  t->MedianAperture->Constant = 5;
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat ref;
  cv::medianBlur(scene, ref, 5);
  EXPECT_EQ(cv::norm(Image("Camera"), ref, cv::NORM_INF), 0);
}

TEST_F(AreaFilterTest, MedianInPolygonUsesTheRegionBoxAndLeavesTheRest) {
  TAreaFilter* t = Tool(3);
  t->MedianAperture->Constant = 3;
  // pixel centres rows 5 … 14, columns 8 … 27 (x is the row)
  t->Polygons.SetPoints(t->Polygons.Add(), {{4.5f, 7.5f}, {14.5f, 7.5f}, {14.5f, 27.5f}, {4.5f, 27.5f}});
  ASSERT_TRUE(Run(t)) << Status(t);
  const cv::Mat out = Image("Camera");
  const cv::Rect rect(8, 5, 20, 10);
  cv::Mat ref;
  cv::medianBlur(scene(rect), ref, 3);
  for (int r = 0; r < scene.rows; ++r)
    for (int c = 0; c < scene.cols; ++c) {
      const bool in = rect.contains({c, r});
      ASSERT_EQ(out.at<uint8_t>(r, c), in ? ref.at<uint8_t>(r - 5, c - 8) : scene.at<uint8_t>(r, c)) << r << "," << c;
    }
}

TEST_F(AreaFilterTest, NormalizingAndLimits) {
  struct Case {
    int fill, filter, lo, hi;
    bool minOn, maxOn;
    int expect;
  };
  const Case cases[] = {
      {100, 2, 50, 150, false, false, 255},  // uniform: v · 255 / v
      {0, 2, 50, 150, false, false, 0},      // background 0, pixel 0
      {20, 9, 50, 150, true, true, 50},      // an unknown filter filters nothing
      {200, 9, 50, 150, true, true, 150},
      {200, 9, 50, 150, true, false, 200},
      {20, 9, 200, 100, true, true, 100},  // the upper limit wins
  };
  for (const Case& c : cases) {
    Put(0, cv::Mat(12, 14, CV_8U, cv::Scalar(c.fill)));
    TAreaFilter* t = Tool(c.filter);
    t->WholeImage->Constant = true;
    t->NormalizeAperture->Constant = 3;
    t->ActiveMinLimit->Constant = c.minOn, t->ActiveMaxLimit->Constant = c.maxOn;
    t->MinLimit->Constant = c.lo, t->MaxLimit->Constant = c.hi;
    ASSERT_TRUE(Run(t)) << Status(t);
    const cv::Mat out = Image("Camera");
    EXPECT_EQ(cv::countNonZero(out != c.expect), 0) << c.fill << " " << c.filter << " " << c.lo << " " << c.hi;
  }
}

TEST_F(AreaFilterTest, FailuresKeepTheImage) {
  struct Case {
    const char* status;
    std::function<void(TAreaFilter*)> set;
  };
  const Case cases[] = {
      {"No ROI defined", [](TAreaFilter*) {}},
      {"No non-empty polygons defined",
       [](TAreaFilter* t) { t->Polygons.SetPoints(t->Polygons.Add(), {{2, 2}, {8, 8}, {5, 5}}); }},
      {"Invalid destination",
       [](TAreaFilter* t) {
         t->WholeImage->Constant = true;
         t->OutputType->Constant = 1;
         t->Destination->Constant = "Nowhere";
       }},
  };
  for (const Case& c : cases) {
    TAreaFilter* t = Tool(3);
    c.set(t);
    EXPECT_FALSE(Run(t)) << c.status;
    EXPECT_EQ(Status(t), c.status);
    EXPECT_EQ(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0) << c.status;
  }
  TAreaFilter* t = Tool(3);
  t->WholeImage->Constant = true;
  EXPECT_FALSE(t->Execute(Arr(cv::Mat(8, 8, CV_16U, cv::Scalar(5)))));
  EXPECT_EQ(Status(t), "Invalid image format");
  opencvwrap::Unbind();
  TAreaFilter* u = Tool(1);
  opencvwrap::Bind();
  u->WholeImage->Constant = true;
  EXPECT_FALSE(Run(u));
  EXPECT_EQ(Status(u), "TessarinOpenCV DLL not found, or wrong version");
}

TEST_F(AreaFilterTest, OutputIntoDestination) {
  // the destination holds an image and Commit is off: only its region pixels change
  Put(1, cv::Mat(scene.size(), CV_8U, cv::Scalar(7)));
  TAreaFilter* t = Tool(3);
  t->MedianAperture->Constant = 3;
  t->OutputType->Constant = 1;
  t->Destination->Constant = "Out";
  t->Commit->Constant = false;
  t->Polygons.SetPoints(t->Polygons.Add(), {{4.5f, 7.5f}, {14.5f, 7.5f}, {14.5f, 27.5f}, {4.5f, 27.5f}});
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat ref;
  cv::medianBlur(scene(cv::Rect(8, 5, 20, 10)), ref, 3);
  const cv::Mat out = Image("Out");
  EXPECT_EQ(out.at<uint8_t>(0, 0), 7);
  EXPECT_EQ(out.at<uint8_t>(5, 8), ref.at<uint8_t>(0, 0));
  EXPECT_EQ(out.at<uint8_t>(14, 27), ref.at<uint8_t>(9, 19));
  EXPECT_EQ(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0);  // the input is untouched
  // a destination of another shape cannot take the pixels
  Put(1, cv::Mat(4, 4, CV_8U, cv::Scalar(7)));
  EXPECT_FALSE(Run(t));
  EXPECT_EQ(Status(t), "Invalid destination");
}

TEST_F(AreaFilterTest, EmptyDestinationIsCopiedAndCommittedAndMorphologyGrowsTheRegion) {
  images.Delete(2);
  images.Insert(2, nullptr);  // "Spare" holds no image yet
  cache->ClearEntry(2);
  TAreaFilter* t = Tool(9);
  t->OutputType->Constant = 1;
  t->Destination->Constant = "Spare";
  t->Commit->Constant = false;
  t->ROIMorph->Constant = "d1";
  t->ActiveMinLimit->Constant = true;
  t->MinLimit->Constant = 255;
  // one pixel (10, 10), dilated to the 3 x 3 square around it
  t->Polygons.SetPoints(t->Polygons.Add(), {{9.5f, 9.5f}, {10.5f, 9.5f}, {10.5f, 10.5f}, {9.5f, 10.5f}});
  ASSERT_TRUE(Run(t)) << Status(t);
  cv::Mat expect = scene.clone();
  expect(cv::Rect(9, 9, 3, 3)).setTo(255);
  EXPECT_EQ(cv::norm(Image("Spare"), expect, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0);
}

TEST_F(AreaFilterTest, InPlaceFilteringWaitsForTheCacheLock) {
  TAreaFilter* t = Tool(1);
  t->WholeImage->Constant = true;
  t->Commit->Constant = false;
  void* image = cache->GetMatrix(0, 0);
  std::future<bool> done;
  {
    auto lock = cache->Lock();
    done = std::async(std::launch::async, [&] { return t->Execute(image); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(cv::norm(kravik::matView(image), scene, cv::NORM_INF), 0);
  }
  ASSERT_TRUE(done.get());
  // in place without commit: the cached array changed, the store's bitmap did not
  EXPECT_GT(cv::norm(Image("Camera"), scene, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(kravik::matView(image), scene, cv::NORM_INF), 0);
}

// The bytes of a stored bitmap, row by row.
std::vector<uint8_t> BitmapBytes(const TBitmap* b) {
  std::vector<uint8_t> out;
  const size_t row = static_cast<size_t>(b->Width()) * (b->PixelFormat() == pf8bit ? 1 : 4);
  for (int r = 0; r < b->Height(); ++r) out.insert(out.end(), b->ScanLine(r), b->ScanLine(r) + row);
  return out;
}

// In place without "Commit", run by the tool list: the stored bitmap keeps its bytes, the
// cached array (what later tools and CommitImage receive) holds the filtered pixels, and a
// second run of the same snapshot gives what the first gave.  CommitImage then puts them into
// the store.  Widths whose rows the cache reads in place (40) and copies (38); a destination.
TEST_F(AreaFilterTest, InPlaceWithoutCommitChangesTheCachedArrayOnly) {
  for (int width : {40, 38}) {
    SCOPED_TRACE(width);
    scene = cv::Mat(30, width, CV_8U);
    cv::RNG(11).fill(scene, cv::RNG::UNIFORM, 0, 256);
    Put(0, scene);
    Put(1, scene);
    while (list->Count() > 0) list->DeleteTool(0);
    TAreaFilter* t = Tool(1);
    t->WholeImage->Constant = true;
    t->Commit->Constant = false;
    t->SetFirCoeffs("0 -1 0\n-1 5 -1\n0 -1 0");
    TAreaFilter* d = Tool(1);  // into "Out", which holds an image of the same shape
    d->WholeImage->Constant = true;
    d->Commit->Constant = false;
    d->OutputType->Constant = 1;
    d->Destination->Constant = "Out";
    d->SetFirCoeffs("0 0 0\n0 0 0\n0 0 0");
    d->FIROffset->Constant = 50;
    if (width == 40) {
      // the case the fault was in: the cache reads the bitmap's own rows
      ASSERT_EQ(matrRow<uint8_t>(cache->GetMatrix(0, 0), 0), images.GetBitmap(0)->ScanLine(0));
    }
    const std::vector<uint8_t> before = BitmapBytes(images.GetBitmap(0)), out = BitmapBytes(images.GetBitmap(1));
    // the filter inside, the border as it was
    cv::Mat ref = scene.clone(), full;
    const cv::Mat k = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    cv::filter2D(scene, full, CV_8U, k);
    full(cv::Rect(1, 1, width - 2, 28)).copyTo(ref(cv::Rect(1, 1, width - 2, 28)));
    cv::Mat fifty = scene.clone();
    fifty(cv::Rect(1, 1, width - 2, 28)).setTo(50);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      ASSERT_TRUE(list->ExecuteAll(-2)) << Status(t) << " / " << Status(d);
      EXPECT_EQ(BitmapBytes(images.GetBitmap(0)), before);
      EXPECT_EQ(BitmapBytes(images.GetBitmap(1)), out);
      EXPECT_EQ(cv::norm(Image("Camera"), ref, cv::NORM_INF), 0);
      EXPECT_EQ(cv::norm(Image("Out"), fifty, cv::NORM_INF), 0);
    }
    // CommitImage after the filter puts the filtered pixels into the store
    Add<TCustomCheckerTool>("TCommitImage", "Commit" + std::to_string(width));
    ASSERT_TRUE(list->ExecuteAll(-2));
    const TBitmap* committed = images.GetBitmap(0);
    ASSERT_TRUE(committed);
    cv::Mat stored(committed->Height(), committed->Width(), CV_8U);
    for (int r = 0; r < stored.rows; ++r) std::memcpy(stored.ptr(r), committed->ScanLine(r), stored.cols);
    EXPECT_EQ(cv::norm(stored, ref, cv::NORM_INF), 0);
  }
}

TEST_F(AreaFilterTest, CommandsAndConfiguration) {
  TAreaFilter* t = Tool(1);
  std::string answer;
  TZylCmd whole("SET;OBJECT=WHOLEPICTURE;VALUE=1");
  ASSERT_TRUE(t->ExecuteCmd(whole, answer));
  TZylCmd get("GET;OBJECT=WHOLEPICTURE");
  ASSERT_TRUE(t->ExecuteCmd(get, answer));
  EXPECT_EQ(answer, "1");
  TZylCmd badNumber("SET;OBJECT=ROI;VALUE={(1;1)(9;1)(9;9)};NUMBER=x");
  errors.clear();
  EXPECT_FALSE(t->ExecuteCmd(badNumber, answer));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"x\" not valid"), std::string::npos);
  TZylCmd second("SET;OBJECT=ROI;VALUE={(1;1)(9;1)(9;9)};NUMBER=2");
  ASSERT_TRUE(t->ExecuteCmd(second, answer));
  EXPECT_EQ(t->Polygons.Count(), 2);
  t->FIROffset->Constant = 2.5f;
  t->SetFirCoeffs("1 2 3\n\n0 0 1");
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  TAreaFilter* u = Tool(0);
  u->ReadConfig(store, "T");
  EXPECT_TRUE(u->WholeImage->Value());
  EXPECT_EQ(u->FilterType->Value(), 1);
  EXPECT_FLOAT_EQ(u->FIROffset->Value(), 2.5f);
  EXPECT_EQ(u->FirCoeffs(), "1 2 3\n\n0 0 1");
  EXPECT_EQ(u->Polygons.Count(), 2);
  EXPECT_EQ(u->Polygons.GetPolygonText(1), t->Polygons.GetPolygonText(1));
  TZylCmd clear("DELETEALL");
  ASSERT_TRUE(u->ExecuteCmd(clear, answer));
  EXPECT_EQ(u->Polygons.Count(), 0);
}

}  // namespace
}  // namespace zyl
