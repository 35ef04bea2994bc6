/*
 * Checks the threshold scan, blob::ScanBlobSet, against a plain pixel-by-pixel test. A noise image
 * is scanned inside two polygon regions with many grey windows, normal and inverted. Each blob set
 * is painted back into a mask and compared with the mask built directly, and the number of blobs
 * is compared with OpenCV's component count. All arrays live in the fixture's own state.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"

namespace zyl {
namespace {

using kravik::Blob;
using kravik::BlobSlice;

class ThresholdScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = kravik::newArrState(0, 0, 0);
    kravik::_newArrChain(s);
    ASSERT_EQ(kravik::_initBlobSpace(s, &space), 1);
  }
  void TearDown() override {
    // Frees the arrays still on the state's chain before the state itself goes, so tests need not
    // delete what they create.
    kravik::_deleteUnkept(s, 1);
    kravik::delArrState(s, nullptr);
  }
  // The pixels of a blob set as a mask of the image's size.
  cv::Mat Mask(const void* blobs, cv::Size size) {
    cv::Mat m = cv::Mat::zeros(size, CV_8U);
    const Blob* b = kravik::vecData<Blob>(blobs);
    for (int i = 0; i < kravik::vecLen(blobs); ++i) {
      const kravik::BlobStrip* st = b[i].strips;
      // The strips may form a ring or end in null, and both stop the loop. Testing at the end lets
      // the first strip be painted before it is compared with itself.
      if (st) do {
          for (int k = 0; k < st->count; ++k)
            for (int c = st->runs[k].start; c < st->runs[k].end; ++c) m.at<uint8_t>(st->row + k, c) = 255;
          st = st->next;
        } while (st && st != b[i].strips);
    }
    return m;
  }
  void* Polygon(const std::vector<XYf>& p) { return blob::NewXYfVec(s, p); }
  kravik::ArrState s = nullptr;
  kravik::BlobSpace space;
};

// Grey noise with long even stretches, so that runs start and end anywhere within and across
// the sixteen-pixel steps of the scan; the widths leave short row ends.
cv::Mat Scene(int rows, int cols) {
  // A fixed seed and plain remainders give the same image on each run, so a failure can be
  // repeated.
  std::mt19937 rng(11);
  cv::Mat img(rows, cols, CV_8U);
  for (int r = 0; r < rows; ++r) {
    int c = 0;
    while (c < cols) {
      const int len = 1 + static_cast<int>(rng() % 40);
      const uint8_t v = static_cast<uint8_t>(rng() % 256);
      // About one pixel in seven is flipped to 255 - v, which breaks up the even stretches.
      for (int k = 0; k < len && c < cols; ++k, ++c) img.at<uint8_t>(r, c) = rng() % 7 == 0 ? 255 - v : v;
    }
  }
  // Makes sure both extreme grey levels occur, for windows such as 0 to 1 and 255 to 256.
  img.at<uint8_t>(0, 0) = 0, img.at<uint8_t>(1, 1) = 255;
  return img;
}

TEST_F(ThresholdScanTest, RunsOfTheWindowInsideTheRegionEqualADirectTest) {
  const cv::Mat img = Scene(37, 83);
  void* image = kravik::matToArr(s, img, kravik::t::uint8);
  // the whole image, and a slanted region with rows of every length
  void* regions[2] = {
      kravik::_polygonBlob(s, Polygon({{0, 0}, {36, 0}, {36, 82}, {0, 82}}), &space),
      kravik::_polygonBlob(s, Polygon({{2, 5}, {35, 1}, {30, 80}, {6, 60}}), &space),
  };
  // lo belongs to the window and hi does not: 100 to 200 takes 100 and leaves 200. invert swaps
  // this, but only inside the region.
  struct Window {
    int lo, hi;
    bool invert;
  };
  const Window windows[] = {
      {100, 200, false}, {100, 200, true}, {0, 256, false}, {0, 256, true},     // all, none
      {150, 150, false}, {150, 150, true}, {180, 120, false}, {180, 120, true},  // empty windows
      {-20, 40, false},  {250, 400, false}, {300, 500, true}, {-9, -1, false},   // beyond the grey levels
      {0, 1, false},     {255, 256, false}, {128, 129, true},
  };
  for (void* roi : regions) {
    ASSERT_TRUE(roi) << kravik::_errStr(s);
    const cv::Mat inRoi = Mask(roi, img.size());
    for (const Window& w : windows) {
      blob::TThresholdWindow window;
      window.Lo = w.lo, window.Hi = w.hi;
      void* blobs = blob::ScanBlobSet(s, image, roi, window, w.invert, "", space);
      // A window that matches nothing must still give a valid, empty set, not null.
      ASSERT_TRUE(blobs) << kravik::_errStr(s);
      cv::Mat expect = cv::Mat::zeros(img.size(), CV_8U);
      for (int r = 0; r < img.rows; ++r)
        for (int c = 0; c < img.cols; ++c) {
          const int v = img.at<uint8_t>(r, c);
          if (inRoi.at<uint8_t>(r, c) && ((w.lo <= v && v < w.hi) != w.invert)) expect.at<uint8_t>(r, c) = 255;
        }
      const cv::Mat got = Mask(blobs, img.size());
      EXPECT_EQ(cv::countNonZero(got != expect), 0) << w.lo << " … " << w.hi << (w.invert ? " inverted" : "");
      cv::Mat labels;
      // OpenCV counts the background as a component, hence the - 1. This catches blobs that cover
      // the right pixels but are split or joined wrongly; diagonal neighbours belong together.
      EXPECT_EQ(kravik::vecLen(blobs), cv::connectedComponents(expect, labels, 8) - 1) << w.lo << " … " << w.hi;
    }
  }
}

}  // namespace
}  // namespace zyl
