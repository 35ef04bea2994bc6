/*
 * Builds blob sets from images and polygons, dilates and erodes them, and checks the results
 * against OpenCV or against areas worked out by hand. The usual path is image to blob set, then
 * paint() turns the set back into a mask that must equal OpenCV's pixel for pixel, while the blob
 * count must equal OpenCV's component count. The fixture's blob space is set up before a test body
 * runs and goes into the calls that make sets. The last tests cover refused arguments and the
 * lifetime of a set inside an array scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikBlobsTest : public test::TDrawFixture {
 protected:
  void SetUp() override {
    TDrawFixture::SetUp();
    // A fatal failure here keeps the test body from running, so the tests can rely on a ready
    // space.
    ASSERT_EQ(_initBlobSpace(s, &space), 1);
  }
  void* matFromCv(const cv::Mat& m) { return matToArr(s, m, t::uint8); }

  // Paints a blob set into a mask of the given size, offset by (dr, dc); checks that the
  // runs of each blob lie in its box, that each ring closes and that the area adds up.
  cv::Mat paint(const void* blobs, int rows, int cols, int dr = 0, int dc = 0) {
    // One mask serves all blobs of the set, so overlaps between different blobs show up as well as
    // overlaps inside one. The offsets must lift negative rows and columns into the mask, because
    // at() is given the shifted position directly.
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8U);
    const Blob* b = vecData<Blob>(blobs);
    for (int i = 0; i < vecLen(blobs); ++i) {
      EXPECT_EQ(b[i].id, i);
      int area = 0, strips = 0;
      const BlobStrip* first = b[i].strips;
      // The strips form a circular list: the walk starts at the first strip and ends on coming
      // back to it. A blob with a null strip pointer skips the loop, passes the ring check and
      // must then have area 0.
      const BlobStrip* st = first;
      while (st) {
        for (int k = 0; k < st->count; ++k) {
          const int row = st->row + k;
          // In a box, x counts rows and y counts columns, and max lies one past the last pixel. A
          // run's end is exclusive too, which is why it may equal max.y while a row must stay
          // below max.x.
          EXPECT_GE(row, b[i].box.min.x);
          EXPECT_LT(row, b[i].box.max.x);
          EXPECT_GE(st->runs[k].start, b[i].box.min.y);
          EXPECT_LE(st->runs[k].end, b[i].box.max.y);
          for (int c = st->runs[k].start; c < st->runs[k].end; ++c) {
            EXPECT_EQ(m.at<uint8_t>(row + dr, c + dc), 0) << "pixel in two runs";
            m.at<uint8_t>(row + dr, c + dc) = 255;
            ++area;
          }
        }
        st = st->next;
        ++strips;
        // The limit on strips turns a ring that never returns to its first strip into a failed
        // check instead of an endless loop.
        if (st == first || strips > 100000) break;
      }
      EXPECT_EQ(st, first) << "ring does not close";
      EXPECT_EQ(area, b[i].area);
    }
    return m;
  }

  // Dilation and erosion of the mask's blobs n times, against OpenCV on the mask padded by
  // `pad`, with the labels as OpenCV counts them.
  void ExpectMorphologyAsOpenCv(const cv::Mat& mask, int pad, std::initializer_list<int> counts) {
    // The source set is built once with 8-connectivity and reused for both values of conn below,
    // which affect only the morphology and the counting of its results. The calls must therefore
    // leave the source set unchanged.
    void* blobs = _imageBlobs(s, matFromCv(mask), 1, 255, 8, &space);
    ASSERT_TRUE(blobs);
    cv::Mat padded;
    // Dilated blobs may reach beyond the image: a pixel in row 0 dilated 3 times covers row -3,
    // which a pad of 8 paints into row 5. The pad has to be at least the largest count in the
    // list.
    cv::copyMakeBorder(mask, padded, pad, pad, pad, pad, cv::BORDER_CONSTANT, 0);
    for (int conn : {4, 8}) {
      // The 3 by 3 rectangle reaches all eight neighbours and the cross only the four direct ones,
      // so the kernel matches the connectivity given to the blob calls.
      const cv::Mat kernel = cv::getStructuringElement(conn == 8 ? cv::MORPH_RECT : cv::MORPH_CROSS, {3, 3});
      for (int n : counts) {
        SCOPED_TRACE(testing::Message() << "connectivity " << conn << " n " << n);
        cv::Mat dil, ero, labels;
        // The count goes in as OpenCV's iterations, so n steps of the small kernel are compared
        // with one blob call for n. With n = 0 both sides must give back the input.
        cv::dilate(padded, dil, kernel, {-1, -1}, n, cv::BORDER_CONSTANT, 0);
        cv::erode(padded, ero, kernel, {-1, -1}, n, cv::BORDER_CONSTANT, 0);
        void* d = _dilateBlobs(s, blobs, n, conn, &space);
        void* e = _erodeBlobs(s, blobs, n, conn, &space);
        ASSERT_TRUE(d && e);
        EXPECT_EQ(cv::countNonZero(paint(d, padded.rows, padded.cols, pad, pad) != dil), 0);
        EXPECT_EQ(cv::countNonZero(paint(e, padded.rows, padded.cols, pad, pad) != ero), 0);
        // connectedComponents counts the background as label 0, hence the minus 1. Equal masks
        // alone would not show blobs that were wrongly joined or split; the counts do.
        EXPECT_EQ(vecLen(d), cv::connectedComponents(dil, labels, conn) - 1);
        EXPECT_EQ(vecLen(e), cv::connectedComponents(ero, labels, conn) - 1);
        // Both results are freed in each round, while the source set stays for the next count.
        _deleteBlobs(s, d);
        _deleteBlobs(s, e);
      }
    }
  }

  BlobSpace space;
};

// Gives the same mask for the same arguments on each run; density is the rough percentage of
// pixels set to 255.
cv::Mat RandomMask(int rows, int cols, unsigned seed, int density) {
  cv::Mat m(rows, cols, CV_8U);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence does not depend on
      // the platform where unsigned has 32 bits.
      seed = seed * 1103515245u + 12345u;
      // The shift takes the upper bits, and the remainder lies in 0 to 99: with density 45, the
      // values 0 to 44 set the pixel.
      m.at<uint8_t>(r, c) = ((seed >> 16) % 100) < unsigned(density) ? 255 : 0;
    }
  return m;
}

}  // namespace

TEST_F(KravikBlobsTest, ImageBlobsMatchConnectedComponents) {
  for (int conn : {4, 8}) {
    cv::Mat mask = RandomMask(40, 50, 11, 45);
    // The band 1 to 255 takes in each nonzero pixel, the same foreground OpenCV uses for a mask.
    void* blobs = _imageBlobs(s, matFromCv(mask), 1, 255, conn, &space);
    ASSERT_TRUE(blobs);
    cv::Mat labels;
    const int n = cv::connectedComponents(mask, labels, conn);
    EXPECT_EQ(vecLen(blobs), n - 1) << conn;
    cv::Mat back = paint(blobs, 40, 50);
    EXPECT_EQ(cv::countNonZero(back != mask), 0);
  }
}

// Grey images and value bands: rows shorter than, equal to and longer than the 32-pixel
// blocks of the row scan, runs across block ends and at the row's end, and an image large
// enough to be scanned in row bands on several threads.
TEST_F(KravikBlobsTest, ImageBlobsOfAValueBandMatchConnectedComponents) {
  // The band 200 to 100 is empty: inRange then gives an all-zero mask, OpenCV counts the
  // background alone, and the call has to answer a set of length 0 rather than null.
  struct Case {
    int rows, cols, lo, hi;
  } cases[] = {{9, 7, 100, 200}, {12, 32, 0, 120}, {11, 33, 130, 255}, {20, 95, 60, 61},
               {31, 64, 200, 100}, {800, 1001, 90, 170}};
  cv::RNG rng(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " in " << c.lo << "-" << c.hi);
    cv::Mat grey(c.rows, c.cols, CV_8U);
    // The upper bound of a uniform fill is exclusive, so 256 makes the values run from 0 to 255.
    rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
    // Blurring makes neighbouring values alike, which gives longer runs than raw noise would.
    cv::GaussianBlur(grey, grey, {3, 3}, 0.8);
    // This has to follow the blur, which would otherwise mix the constant rows with their
    // neighbours. Every third row becomes a single run from edge to edge, except where the band is
    // empty.
    for (int r = 0; r < c.rows; r += 3) grey.row(r).setTo(cv::Scalar(c.lo));  // whole rows in the band
    void* blobs = _imageBlobs(s, matFromCv(grey), c.lo, c.hi, 8, &space);
    ASSERT_TRUE(blobs);
    cv::Mat mask;
    // inRange includes both bounds, so a pixel equal to lo or hi must belong to a blob.
    cv::inRange(grey, cv::Scalar(c.lo), cv::Scalar(c.hi), mask);
    cv::Mat labels;
    EXPECT_EQ(vecLen(blobs), cv::connectedComponents(mask, labels, 8) - 1);
    EXPECT_EQ(cv::countNonZero(paint(blobs, c.rows, c.cols) != mask), 0);
  }
}

TEST_F(KravikBlobsTest, HoleCounts) {
  // A ring with one hole, a solid square, and a figure eight with two holes.
  cv::Mat m = cv::Mat::zeros(20, 40, CV_8U);
  // Rect takes column, row, width and height: this covers rows and columns 1 to 6, 36 pixels. The
  // two cleared pixels touch and form one hole, leaving area 34, and the exclusive box end is 7.
  cv::rectangle(m, cv::Rect(1, 1, 6, 6), 255, cv::FILLED);
  m.at<uint8_t>(3, 3) = 0;
  m.at<uint8_t>(3, 4) = 0;
  cv::rectangle(m, cv::Rect(10, 1, 4, 4), 255, cv::FILLED);
  // Five columns by nine rows. The cleared pixels in rows 3 and 6 have two full rows between them
  // and so count as two holes.
  cv::rectangle(m, cv::Rect(20, 1, 5, 9), 255, cv::FILLED);
  m.at<uint8_t>(3, 22) = 0;
  m.at<uint8_t>(6, 22) = 0;
  void* blobs = _imageBlobs(s, matFromCv(m), 1, 255, 8, &space);
  ASSERT_TRUE(blobs);
  ASSERT_EQ(vecLen(blobs), 3);
  // All three shapes begin in row 1, and the checks by index expect them from left to right.
  const Blob* b = vecData<Blob>(blobs);
  EXPECT_EQ(b[0].holes, 1);
  EXPECT_EQ(b[0].area, 34);
  EXPECT_EQ(b[0].box.min.x, 1);
  EXPECT_EQ(b[0].box.min.y, 1);
  EXPECT_EQ(b[0].box.max.x, 7);
  EXPECT_EQ(b[0].box.max.y, 7);
  EXPECT_EQ(b[1].holes, 0);
  EXPECT_EQ(b[2].holes, 2);
  // A background pixel touching the hole only diagonally does not open it with 8-connectivity.
  cv::Mat d = cv::Mat::zeros(6, 6, CV_8U);
  cv::rectangle(d, cv::Rect(1, 1, 3, 3), 255, cv::FILLED);
  d.at<uint8_t>(2, 2) = 0;
  void* one = _imageBlobs(s, matFromCv(d), 1, 255, 8, &space);
  EXPECT_EQ(vecData<Blob>(one)[0].holes, 1);
}

TEST_F(KravikBlobsTest, DilateAndErodeMatchOpenCv) {
  const cv::Mat mask = RandomMask(30, 36, 5, 55);
  ExpectMorphologyAsOpenCv(mask, 8, {0, 1, 2, 3});
  void* blobs = _imageBlobs(s, matFromCv(mask), 1, 255, 8, &space);
  ASSERT_TRUE(blobs);
  // Eroding away everything gives an empty set, not a failure.
  void* gone = _erodeBlobs(s, blobs, 20, 8, &space);
  ASSERT_TRUE(gone);
  EXPECT_EQ(vecLen(gone), 0);
  // The empty set must also be accepted as input, and dilating it must not create pixels.
  EXPECT_EQ(blobSetPixelCount(_dilateBlobs(s, gone, 3, 8, &space)), 0);
}

// A large set (its steps run in row bands on several threads) dilates and erodes as OpenCV
// does, its labels as OpenCV counts them.
TEST_F(KravikBlobsTest, LargeSetsDilateAndErodeAsOpenCvDoes) {
  ExpectMorphologyAsOpenCv(RandomMask(700, 650, 9, 45), 4, {1, 2});
}

TEST_F(KravikBlobsTest, PolygonBlobCoversPixelCentres) {
  // Corners (0,0)-(10,10): rows and columns 0 … 9.
  void* square = _newVecAlign(s, t::XYf, 4, 4, 0);
  XYf* q = vecData<XYf>(square);
  // A vertex holds the row in x and the column in y, in line with the boxes of the blobs.
  q[0] = {0, 0};
  q[1] = {0, 10};
  q[2] = {10, 10};
  q[3] = {10, 0};
  void* b = _polygonBlob(s, square, &space);
  ASSERT_TRUE(b);
  ASSERT_EQ(vecLen(b), 1);
  // Pixel centres lie at whole numbers. Counting the edge at 0 but not the one at 10 gives 10 by
  // 10 centres, so polygons sharing an edge would not both claim its pixels.
  EXPECT_EQ(vecData<Blob>(b)[0].area, 100);
  EXPECT_EQ(vecData<Blob>(b)[0].box.max.x, 10);
  EXPECT_EQ(vecData<Blob>(b)[0].box.max.y, 10);

  // An outer square with a hole, as an "arr" vector.
  void* hole = _newVecAlign(s, t::XYf, 4, 4, 0);
  XYf* h = vecData<XYf>(hole);
  // The edges at 2.5 and 6.5 enclose the centres 3 to 6 in both directions, 4 by 4 = 16 pixels cut
  // from the 100.
  h[0] = {2.5f, 2.5f};
  h[1] = {2.5f, 6.5f};
  h[2] = {6.5f, 6.5f};
  h[3] = {6.5f, 2.5f};
  void* both = _newVecAlign(s, t::arr, 2, 2, 0);
  // The first entry is the outline and the entries after it are holes.
  vecData<void*>(both)[0] = square;
  vecData<void*>(both)[1] = hole;
  void* r = _polygonBlob(s, both, &space);
  ASSERT_TRUE(r);
  ASSERT_EQ(vecLen(r), 1);
  EXPECT_EQ(vecData<Blob>(r)[0].area, 100 - 16);
  EXPECT_EQ(vecData<Blob>(r)[0].holes, 1);

  // Holes cut the first polygon once each place, however they nest or overlap.
  auto box = [&](float x0, float y0, float x1, float y1) {
    void* v = _newVecAlign(s, t::XYf, 4, 4, 0);
    XYf* p = vecData<XYf>(v);
    p[0] = {x0, y0}, p[1] = {x0, y1}, p[2] = {x1, y1}, p[3] = {x1, y0};
    return v;
  };
  // The areas start from the 20 by 20 outline. The overlapping holes remove 36 + 36 - 9 = 63
  // pixels, as their shared 3 by 3 counts once. The hole beyond the edge removes 5 by 5 and is
  // open to the outside, so it counts as no hole. The cut takes columns 9 and 10 over 20 rows, 40
  // pixels, and leaves two blobs.
  struct Case {
    const char* what;
    std::vector<void*> holes;
    int area, blobs, holeCount;
  } cases[] = {
      {"nested holes", {box(4, 4, 16, 16), box(8, 8, 12, 12)}, 400 - 144, 1, 1},
      {"overlapping holes", {box(4, 4, 10, 10), box(7, 7, 13, 13)}, 400 - 36 - 36 + 9, 1, 1},
      {"the same hole twice", {box(4, 4, 10, 10), box(4, 4, 10, 10)}, 400 - 36, 1, 1},
      {"a hole beyond the edge", {box(15, 15, 30, 30)}, 400 - 25, 1, 0},
      {"a hole outside", {box(30, 30, 40, 40)}, 400, 1, 0},
      {"a hole cutting it in two", {box(-1, 9, 21, 11)}, 400 - 40, 2, 0},
  };
  for (const Case& c : cases) {
    // One place more than there are holes, because entry 0 is the outline.
    void* list = _newVecAlign(s, t::arr, static_cast<int>(c.holes.size()) + 1, static_cast<int>(c.holes.size()) + 1, 0);
    vecData<void*>(list)[0] = box(0, 0, 20, 20);
    std::copy(c.holes.begin(), c.holes.end(), vecData<void*>(list) + 1);
    void* set = _polygonBlob(s, list, &space);
    ASSERT_TRUE(set) << c.what << ": " << _errStr(s);
    EXPECT_EQ(blobSetPixelCount(set), c.area) << c.what;
    ASSERT_EQ(vecLen(set), c.blobs) << c.what;
    EXPECT_EQ(vecData<Blob>(set)[0].holes, c.holeCount) << c.what;
  }

  // A triangle agrees with OpenCV's count of centres inside it, give or take its edges.
  void* tri = _newVecAlign(s, t::XYf, 3, 3, 0);
  XYf* tr = vecData<XYf>(tri);
  tr[0] = {0.3f, 0.2f};
  tr[1] = {20.7f, 3.1f};
  tr[2] = {8.2f, 25.9f};
  void* tb = _polygonBlob(s, tri, &space);
  ASSERT_TRUE(tb);
  int inside = 0, onEdge = 0;
  // OpenCV points are (column, row), so each vertex appears here with its coordinates swapped.
  std::vector<cv::Point2f> contour = {{0.2f, 0.3f}, {3.1f, 20.7f}, {25.9f, 8.2f}};
  for (int row = 0; row < 30; ++row)
    for (int col = 0; col < 30; ++col) {
      // With the last argument true the result is a signed distance, positive inside. Centres
      // within 1e-4 of an edge are counted apart, since rounding may put them on either side; the
      // blob's area may include any number of them.
      const double d = cv::pointPolygonTest(contour, cv::Point2f(float(col), float(row)), true);
      if (d > 1e-4) ++inside;
      if (std::fabs(d) <= 1e-4) ++onEdge;
    }
  const int64_t area = blobSetPixelCount(tb);
  EXPECT_GE(area, inside);
  EXPECT_LE(area, inside + onEdge);

  // Degenerate polygons give an empty set.
  void* line = _setArr(s, _newVecAlign(s, t::XYf, 2, 2, 0), 0);
  void* e = _polygonBlob(s, line, &space);
  ASSERT_TRUE(e);
  EXPECT_EQ(vecLen(e), 0);
}

TEST_F(KravikBlobsTest, BadArgumentsFailWithAnError) {
  void* square = _newVecAlign(s, t::XYf, 3, 3, 0);
  // This space never goes through _initBlobSpace, which the first case depends on.
  BlobSpace unready;
  struct Case {
    const char* what;
    void* result;
  };
  void* img = _newMatrAlign(s, t::uint8, 4, 4, 0);
  void* fimg = _newMatrAlign(s, t::Float, 4, 4, 0);
  void* notBlobs = _newVecAlign(s, t::Int, 3, 3, 0);
  void* blobs = _imageBlobs(s, img, 0, 255, 8, &space);
  void* nanPoly = _newVecAlign(s, t::XYf, 3, 3, 0);
  // A single NaN coordinate in one vertex must be enough to have the polygon refused.
  vecData<XYf>(nanPoly)[1].x = std::nanf("");
  void* badArr = _newVecAlign(s, t::arr, 1, 1, 0);
  // The entries of an "arr" polygon have to be point vectors; a matrix in that place is an error.
  vecData<void*>(badArr)[0] = img;
  // The calls run while the list is filled and the results are checked afterwards, so the error
  // check below shows that an error is set at the end, not that each call set its own.
  std::vector<Case> cases;
  cases.push_back({"uninitialised space", _polygonBlob(s, square, &unready)});
  cases.push_back({"null space", _dilateBlobs(s, blobs, 1, 8, nullptr)});
  cases.push_back({"float image", _imageBlobs(s, fimg, 0, 255, 8, &space)});
  cases.push_back({"connectivity 6", _dilateBlobs(s, blobs, 1, 6, &space)});
  cases.push_back({"not a blob set", _erodeBlobs(s, notBlobs, 1, 8, &space)});
  cases.push_back({"negative count", _erodeBlobs(s, blobs, -1, 8, &space)});
  cases.push_back({"NaN vertex", _polygonBlob(s, nanPoly, &space)});
  cases.push_back({"arr of a matrix", _polygonBlob(s, badArr, &space)});
  cases.push_back({"null polygon", _polygonBlob(s, nullptr, &space)});
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, nullptr) << c.what;
  }
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(_initBlobSpace(s, nullptr), 0);
  _clearErr(s);
  _deleteBlobs(s, nullptr);
}

TEST_F(KravikBlobsTest, BlobSetsFreeWithTheirScope) {
  cv::Mat mask = RandomMask(20, 20, 3, 50);
  void* kept;
  // Opens the scope that _deleteUnkept closes below. The image array, the source set and the
  // dilated set are all made inside it.
  _newArrChain(s);
  void* blobs = _imageBlobs(s, matFromCv(mask), 1, 255, 8, &space);
  // Only the dilated set is marked as kept. It is read after the scope has closed, so it must not
  // depend on the source set, and the test has to free it itself.
  kept = _keepArr(s, _dilateBlobs(s, blobs, 1, 8, &space));
  _deleteUnkept(s, 1);
  ASSERT_TRUE(isArr(kept));
  EXPECT_GT(blobSetPixelCount(kept), 0);
  _deleteBlobs(s, kept);
}
