/*
 * Checks the image statistics on matrices small enough to work out by hand: integral images,
 * template correlation, histogram figures, thresholds, equalisation, contrast stretch and blob
 * morphology, and also the nested timers. Boxes hold rows in x and columns in y with exclusive
 * upper bounds, and the expected sums depend on that. A rejected argument yields null and an error
 * string in the array state, so tests of failing calls clear that string around them. The timer
 * test reads its results from a replaced console sink.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "foundation/DebugPrint.h"
#include "foundation/ImageStats.h"
#include "foundation/StopwatchStack.h"
#include "platform/kravik/KravikBlobs.h"

using namespace zyl;

namespace {

void* Matrix(ArrState s, const std::vector<std::vector<int>>& rows) {
  // The first row sets the column count, so there must be at least one row and no row may be
  // longer than the first.
  void* m = NewMatrAlign(s, t::uint8, static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) matrRow<uint8_t>(m, static_cast<int>(r))[c] = uint8_t(rows[r][c]);
  return m;
}

void* Pattern(ArrState s, int rows, int cols, unsigned seed) {
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      seed = seed * 1103515245u + 12345u;
      matrRow<uint8_t>(m, r)[c] = uint8_t(seed >> 16);
    }
  return m;
}

// Half of the pixels 10, half 20.
void* TwoValued(ArrState s) { return Matrix(s, {{10, 20, 10, 20}, {20, 10, 20, 10}}); }

}  // namespace

TEST(ImageStatsIntegral, SumsMatchDirectSums) {
  ArrScope scope(GlobalArrState);
  void* img = Pattern(GlobalArrState, 13, 17, 7);
  // The box covers 11 - 2 = 9 rows and 15 - 3 = 12 columns, which is the size of the tables.
  const Box2i box{{2, 3}, {11, 15}};
  void* I = IntegralImage(GlobalArrState, img, box);
  void* Q = IntegralImageOfSquares(GlobalArrState, img, box);
  void* ID = IntegralImageD(GlobalArrState, img, box);
  void* QD = IntegralImageOfSquaresD(GlobalArrState, img, box);
  ASSERT_TRUE(I && Q && ID && QD);
  EXPECT_EQ(MatrRows(I), 9);
  EXPECT_EQ(MatrCols(I), 12);
  // Parts that touch row 0 or column 0 have no table entry above or to the left to subtract;
  // single elements sit at two opposite corners.
  const Box2i parts[] = {{{0, 0}, {9, 12}}, {{0, 0}, {1, 1}}, {{3, 4}, {7, 9}}, {{8, 11}, {9, 12}}, {{0, 5}, {9, 6}}};
  for (const Box2i& p : parts) {
    // Tables are indexed from the corner of the box, the image from its own: the part from (3, 4)
    // to (7, 9) is the image rectangle from (5, 7) to (9, 12).
    const Box2i inImage{{box.min.x + p.min.x, box.min.y + p.min.y}, {box.min.x + p.max.x, box.min.y + p.max.y}};
    int32_t s = 0, q = 0;
    ASSERT_TRUE(RectSumAndSumOfSquares(img, inImage, s, q));
    double sd = 0, qd = 0;
    ASSERT_TRUE(RectSumAndSumOfSquaresD(img, inImage, sd, qd));
    EXPECT_EQ(IntegralRectSum(I, p), s);
    EXPECT_EQ(IntegralRectSum(Q, p), q);
    // Exact comparison of doubles is sound here, since sums of integers far below 2^53 carry no
    // rounding.
    EXPECT_EQ(IntegralRectSumD(ID, p), sd);
    EXPECT_EQ(IntegralRectSumD(QD, p), qd);
  }
  // Over the whole table: its last element.
  EXPECT_EQ(IntegralRectSum(I, MatrBox(I)), matrRow<int32_t>(I, 8)[11]);
}

TEST(ImageStatsIntegral, BadArgumentsFailInTheState) {
  ArrScope scope(GlobalArrState);
  void* img = Pattern(GlobalArrState, 4, 4, 1);
  // Cleared first, so that the string found after the call was set by that call.
  _clearErr(GlobalArrState);
  EXPECT_EQ(IntegralImage(GlobalArrState, img, Box2i{{0, 0}, {5, 4}}), nullptr);
  EXPECT_NE(_errStr(GlobalArrState), nullptr);
  _clearErr(GlobalArrState);
  // Equal minimum and maximum rows make an empty box, which is refused like one reaching past the
  // image.
  EXPECT_EQ(IntegralImage(GlobalArrState, img, Box2i{{2, 2}, {2, 3}}), nullptr);
  _clearErr(GlobalArrState);
  // The box fits; the float elements are the reason for the refusal.
  EXPECT_EQ(IntegralImageD(GlobalArrState, NewMatrAlign(GlobalArrState, t::Float, 4, 4), MatrBox(img)), nullptr);
  _clearErr(GlobalArrState);
}

TEST(ImageStatsCorrelation, IdenticalFlatAndInverted) {
  ArrScope scope(GlobalArrState);
  void* img = Pattern(GlobalArrState, 20, 20, 3);
  const Box2i tbox{{5, 6}, {13, 16}};
  void* tmpl = NewMatrAlign(GlobalArrState, t::uint8, 8, 10);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) matrRow<uint8_t>(tmpl, r)[c] = matrRow<uint8_t>(img, 5 + r)[6 + c];
  int32_t ts = 0, tq = 0;
  RectSumAndSumOfSquares(tmpl, MatrBox(tmpl), ts, tq);
  void* I = IntegralImage(GlobalArrState, img, MatrBox(img));
  void* Q = IntegralImageOfSquares(GlobalArrState, img, MatrBox(img));
  auto score = [&](XYi pos, bool dbl) {
    const Box2i w{{pos.x, pos.y}, {pos.x + 8, pos.y + 10}};
    // Eighty pixels give at most 80 · 65025 = 5,202,000 as a sum of squares, so the 32-bit tables
    // serve the double variant too.
    const int32_t ws = IntegralRectSum(I, w), wq = IntegralRectSum(Q, w);
    return dbl ? TemplateCorrelationD(img, pos, tmpl, ts, tq, ws, wq)
               : TemplateCorrelation(img, pos, tmpl, float(ts), float(tq), ws, wq);
  };
  EXPECT_EQ(score({tbox.min.x, tbox.min.y}, false), 255);
  EXPECT_EQ(score({tbox.min.x, tbox.min.y}, true), 255);
  EXPECT_LT(score({0, 0}, false), 100);
  // A window outside the image scores 0 and reads nothing beyond it.
  EXPECT_EQ(score({15, 15}, false), 0);

  // A flat window: D = 0.
  void* flat = NewMatrAlign(GlobalArrState, t::uint8, 8, 10);
  _setArr(GlobalArrState, flat, 77);
  // With 80 pixels of 77, n · Σx² = 80 · 474,320 equals (Σx)² = 6160², so the window's variance
  // term vanishes and the score must be 0 without a division.
  int32_t fs = 0, fq = 0;
  RectSumAndSumOfSquares(flat, MatrBox(flat), fs, fq);
  EXPECT_EQ(TemplateCorrelation(flat, {0, 0}, tmpl, float(ts), float(tq), fs, fq), 0);
  EXPECT_EQ(TemplateCorrelationD(flat, {0, 0}, tmpl, ts, tq, fs, fq), 0);
  // An inverted window has a negative correlation, clipped to 0.
  void* inv = NewMatrAlign(GlobalArrState, t::uint8, 8, 10);
  // 255 - x keeps the variance and flips the sign of each deviation, so the correlation is exactly
  // -1 before clipping.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 10; ++c) matrRow<uint8_t>(inv, r)[c] = uint8_t(255 - matrRow<uint8_t>(tmpl, r)[c]);
  int32_t is = 0, iq = 0;
  RectSumAndSumOfSquares(inv, MatrBox(inv), is, iq);
  EXPECT_EQ(TemplateCorrelation(inv, {0, 0}, tmpl, float(ts), float(tq), is, iq), 0);
}

TEST(ImageStatsHistogram, TwoValuedImage) {
  ArrScope scope(GlobalArrState);
  HistogramInfo h;
  // The band 12 to 30 excludes the four pixels of 10 and keeps the four of 20. Mean and deviation
  // of the whole image ignore the band: (4 · 10 + 4 · 20) / 8 = 15.
  ASSERT_TRUE(ComputeHistogram(TwoValued(GlobalArrState), 12, 30, h));
  EXPECT_EQ(h.Total, 8);
  EXPECT_FLOAT_EQ(h.Mean, 15);
  EXPECT_FLOAT_EQ(h.StdDev, 5);
  // 10 and 20 both occur four times; the lower value wins the tie.
  EXPECT_EQ(h.Peak, 10);
  EXPECT_EQ(h.MaxCount, 4);
  EXPECT_EQ(h.MinCount, 0);
  // The rarest count may be zero, and the first value having it is reported, here 0.
  EXPECT_EQ(h.MinCountValue, 0);
  EXPECT_EQ(h.MinValue, 10);
  EXPECT_EQ(h.MaxValue, 20);
  EXPECT_EQ(h.Cumulative[9], 0);
  EXPECT_EQ(h.Cumulative[10], 4);
  EXPECT_EQ(h.Cumulative[255], 8);
  EXPECT_EQ(h.Lo, 12);
  EXPECT_EQ(h.Hi, 30);
  EXPECT_EQ(h.Below, 4);
  EXPECT_EQ(h.Above, 0);
  EXPECT_EQ(h.InBand, 4);
  EXPECT_FLOAT_EQ(h.BandMean, 20);
  EXPECT_FLOAT_EQ(h.BandStdDev, 0);
  // Percentiles are taken within the band, where 20 is the sole value.
  EXPECT_EQ(HistogramPercentile(h, 50), 20);

  HistogramInfo full;
  ComputeHistogram(TwoValued(GlobalArrState), 0, 255, full);
  // Half of 8 pixels is 4, which the cumulative count reaches at 10; 51 percent needs 4.08 and
  // moves on to 20.
  EXPECT_EQ(HistogramPercentile(full, 50), 10);
  EXPECT_EQ(HistogramPercentile(full, 51), 20);
  EXPECT_EQ(HistogramPercentile(full, 250), 20);  // clamped to 100

  HistogramInfo empty;
  // A failed call still fills the record. MinValue stays at the largest 32-bit integer because no
  // pixel lowered it, and a percentile of no pixels is 0.
  EXPECT_FALSE(ComputeHistogram(nullptr, 0, 255, empty));
  EXPECT_EQ(empty.Total, 0);
  EXPECT_EQ(empty.MinValue, 2147483647);
  EXPECT_EQ(HistogramPercentile(empty, 50), 0);
}

TEST(ImageStatsHistogram, RecordOfCountsIsTheImagesRecord) {
  ArrScope scope(GlobalArrState);
  void* img = TwoValued(GlobalArrState);
  HistogramInfo fromImage, fromCounts;
  ASSERT_TRUE(ComputeHistogram(img, 12, 30, fromImage));
  HistogramFromCounts(fromImage.Counts, 12, 30, fromCounts);
  // A bytewise comparison covers all fields at once and lets no float differ even in its last bit.
  EXPECT_EQ(std::memcmp(&fromImage, &fromCounts, sizeof fromImage), 0);
  HistogramInfo full;
  HistogramFromCounts(fromImage.Counts, 0, 255, full);
  EXPECT_EQ(OtsuThresholdOfHistogram(full, false, 0), OtsuThreshold(img, false, 0));
}

TEST(ImageStatsHistogram, OtsuThresholdAndBias) {
  ArrScope scope(GlobalArrState);
  void* img = TwoValued(GlobalArrState);
  // The rows that leave 10 have useMean set and a positive bias. Bias 1 goes all the way to the
  // image mean 15; bias 0.5 stops at 10 + 0.5 · (15 - 10) = 12.5, cut to 12.
  struct Case {
    bool useMean;
    float bias;
    int expected;
  } cases[] = {{false, 0, 10}, {true, 1, 15}, {false, 1, 10}, {true, 0.5f, 12}, {true, -1, 10}, {false, -0.5f, 10}};
  for (const Case& c : cases) EXPECT_EQ(OtsuThreshold(img, c.useMean, c.bias), c.expected) << c.useMean << " " << c.bias;
  // Dark background, bright object: the threshold separates them; the lower part's mean pulls it down.
  void* two = Matrix(GlobalArrState, {{30, 30, 30, 200}, {30, 30, 30, 200}});
  // The threshold is the top value of the lower class, so it is 30 and not a point midway to 200.
  EXPECT_EQ(OtsuThreshold(two, false, 0), 30);
  void* flat = Matrix(GlobalArrState, {{77, 77}, {77, 77}});
  // One grey value cannot be split into two classes, which leaves the threshold at 0; full bias
  // then moves it to the mean, 77.
  EXPECT_EQ(OtsuThreshold(flat, false, 0), 0);
  EXPECT_EQ(OtsuThreshold(flat, true, 1), 77);
}

TEST(ImageStatsHistogram, EqualizeTwoByTwo) {
  ArrScope scope(GlobalArrState);
  // The factor is 255 / 4 = 63.75 and the cumulative counts are 3 at value 0 and 4 at 255. The
  // lowest count is not subtracted, so the darkest pixels do not map to 0.
  void* out = EqualizeHistogram(GlobalArrState, Matrix(GlobalArrState, {{0, 0}, {0, 255}}));
  ASSERT_TRUE(out);
  EXPECT_EQ(matrRow<uint8_t>(out, 0)[0], 191);  // 3 × 63.75 truncated
  EXPECT_EQ(matrRow<uint8_t>(out, 0)[1], 191);
  EXPECT_EQ(matrRow<uint8_t>(out, 1)[0], 191);
  EXPECT_EQ(matrRow<uint8_t>(out, 1)[1], 255);
  _clearErr(GlobalArrState);
  EXPECT_EQ(EqualizeHistogram(GlobalArrState, NewMatrAlign(GlobalArrState, t::Int, 2, 2)), nullptr);
  EXPECT_NE(_errStr(GlobalArrState), nullptr);
  _clearErr(GlobalArrState);
}

TEST(ImageStatsHistogram, StretchContrastMapsBandToFourTo250) {
  ArrScope scope(GlobalArrState);
  // Values 100 … 109 about equally often (peak 102): bounds lo = 99, hi = 110.
  void* img = NewMatrAlign(GlobalArrState, t::uint8, 10, 10);
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) matrRow<uint8_t>(img, r)[c] = uint8_t(100 + c);
  // These two writes reduce 100 and 101 to nine pixels each, which makes 102 the first value with
  // the full ten and hence the peak.
  matrRow<uint8_t>(img, 0)[0] = 0;
  matrRow<uint8_t>(img, 0)[1] = 255;
  void* out = StretchContrast(GlobalArrState, img, 50, 0.5f);
  ASSERT_TRUE(out);
  EXPECT_EQ(matrRow<uint8_t>(out, 0)[0], 0);
  EXPECT_EQ(matrRow<uint8_t>(out, 0)[1], 255);  // (255 − 110)·5/145 + 250
  EXPECT_EQ(matrRow<uint8_t>(out, 1)[0], 26);   // (100 − 99)·246/11 + 4 = 26.36
  EXPECT_EQ(matrRow<uint8_t>(out, 1)[9], 227);  // (109 − 99)·246/11 + 4 = 227.6
  // A peak above 250: the middle segment is empty, no failure.
  void* bright = NewMatrAlign(GlobalArrState, t::uint8, 4, 4);
  _setArr(GlobalArrState, bright, 253);
  matrRow<uint8_t>(bright, 0)[0] = 2;
  void* b = StretchContrast(GlobalArrState, bright, 10, 0.1f);
  ASSERT_TRUE(b);
  // lo = 252 (from the peak), hi = 250 raised to lo: 253 maps to (253 − 252)·5/3 + 250.
  EXPECT_EQ(matrRow<uint8_t>(b, 1)[1], 251);
  EXPECT_EQ(matrRow<uint8_t>(b, 0)[0], 0);  // 2·4/252
}

TEST(ImageStatsBlobs, BrightestPixelAndMorphologyCommands) {
  ArrScope scope(GlobalArrState);
  void* img = Matrix(GlobalArrState, {{0, 0, 0, 0, 0, 0, 0},
                                      {0, 5, 9, 5, 0, 0, 0},
                                      {0, 9, 5, 5, 0, 0, 0},
                                      {0, 5, 5, 5, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0}});
  kravik::BlobSpace space;
  // The blob space has to be initialised before any blob call uses it.
  ASSERT_EQ(kravik::_initBlobSpace(GlobalArrState, &space), 1);
  void* blobs = kravik::_imageBlobs(GlobalArrState, img, 1, 255, 8, &space);
  ASSERT_TRUE(blobs);
  ASSERT_EQ(VecLength(blobs), 1);
  const XYi p = BrightestPixelInBlob(vecData<Blob>(blobs)[0], img);
  EXPECT_EQ(p.x, 1);  // first of the two 9s in run order
  EXPECT_EQ(p.y, 2);
  void* dark = NewMatrAlign(GlobalArrState, t::uint8, 5, 7);
  _setArr(GlobalArrState, dark, 0);
  // No pixel of the blob is above 0, so the position stays (0, 0), which lies outside this blob.
  const XYi none = BrightestPixelInBlob(vecData<Blob>(blobs)[0], dark);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);

  // A letter without a number means radius 1, and lower case works like upper case. E2D5 erodes
  // the 3 x 3 blob to nothing, and growing nothing gives 0. D1D1 reaches 7 x 7 = 49 pixels, more
  // than the 5 x 7 image holds, so growth is not clipped to the image.
  struct Case {
    const char* commands;
    int64_t pixels;
  } cases[] = {{"D2E", 25}, {"x", 9}, {"E0", 9}, {"d", 25}, {"E", 1}, {"E2D5", 0}, {"qD", 9}, {"D1D1", 49}};
  // D2E: 3 × 3 grown by 2 is 7 × 7, eroded by 1 is 5 × 5; "E" leaves the centre; "qD" stops at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    void* input = kravik::_dilateBlobs(GlobalArrState, blobs, 0, 8, &space);  // a copy the call may free
    void* out = ApplyBlobMorphology(GlobalArrState, input, c.commands, 8, &space);
    ASSERT_TRUE(out);
    EXPECT_EQ(kravik::blobSetPixelCount(out), c.pixels);
    // Commands that change nothing hand back the input itself, so only out is deleted below;
    // deleting input too would free it twice.
    if (std::string(c.commands) == "x" || std::string(c.commands) == "E0") {
      EXPECT_EQ(out, input);
    }
    kravik::_deleteBlobs(GlobalArrState, out);
  }
}

TEST(ImageStatsStopwatch, ElevenNestedTimingsPrintTen) {
  std::vector<std::string> lines;
  std::string pending;
  // Text may arrive in pieces, so it is gathered in pending and split at each newline.
  ConsoleSink old = SetConsoleSink([&](const std::string& text) {
    pending += text;
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      lines.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
  });
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  for (const char* n : names) TimerPush(n);
  EXPECT_EQ(TimerDepth(), 11);
  for (int i = 0; i < 11; ++i) TimerPop();
  TimerPop();  // at depth 0: nothing
  // Restored before the checks, because the replaced sink refers to local variables and must not
  // outlive them when an assertion returns early.
  SetConsoleSink(old);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].rfind("a-b-c-d-e-f-g-h-i-j : ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" ms"), std::string::npos);
  EXPECT_EQ(lines[7].rfind("a-b-c : ", 0), 0u) << lines[7];
  EXPECT_EQ(lines[8].rfind("b : ", 0), 0u) << lines[8];  // one entry below: no prefix
  EXPECT_EQ(lines[9].rfind("a : ", 0), 0u) << lines[9];
  EXPECT_EQ(TimerDepth(), 0);
}
