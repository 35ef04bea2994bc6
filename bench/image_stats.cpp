// deps: zyl_foundation zyl_kravik
// Image statistics on 8-bit images beside the OpenCV routine doing the same job, at one and
// at all threads, repetitions interleaved; each pair's outputs are compared before timing.
// Results are kept across calls on both sides (ours through `_overwrite`, OpenCV's Mat).
// The correlation map runs over templates 16² … 128² (its scaling table), the single-position
// score against matchTemplate on a window of the template's size.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCv.h"

using namespace zyl;
using zylbench::Verdict;

namespace {

// Smooth blobs over noise, the same every run.
cv::Mat MakeImage(int size) {
  // The fixed seed gives each run the same pixels. Blurring with sigma 6 (a kernel size of 0, 0
  // lets OpenCV derive it from sigma) squeezes the noise into a narrow band around its mean. The
  // min-max normalisation then stretches that band back over 0 … 255, so the histogram has a wide
  // range to count and the threshold at 160 splits the image.
  cv::Mat noise(size, size, CV_8U);
  cv::RNG rng(12345);
  rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
  cv::Mat smooth;
  cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 6);
  cv::normalize(smooth, smooth, 0, 255, cv::NORM_MINMAX);
  return smooth;
}

// The first call makes all three images, whichever size it asks for, and they live until the
// program ends. Any size other than 256 and 2048 yields the 4096² image. The references stay
// valid, so callers may cut views out of an image or take its address, as calcHist does.
const cv::Mat& Image(int size) {
  static const cv::Mat a = MakeImage(2048), b = MakeImage(4096), c = MakeImage(256);
  return size == 2048 ? a : size == 256 ? c : b;
}

// Pixels above 160 become 255 and the rest 0, so the gray range 1 … 255 given to `_imageBlobs`
// selects exactly the set pixels.
const cv::Mat& Mask() {
  static const cv::Mat m = [] {
    cv::Mat t;
    cv::threshold(Image(2048), t, 160, 255, cv::THRESH_BINARY);
    return t;
  }();
  return m;
}

// One array state for the main thread (benchmarks run there).
struct Arrays {
  ArrState state = newArrState(0, 0, 0);
  void* image2048 = nullptr;
  void* image4096 = nullptr;
  void* image256 = nullptr;
  void* blobs = nullptr;
  kravik::BlobSpace space;
  Arrays() {
    image2048 = _keepArr(state, matToArr(state, Image(2048), t::uint8));
    image4096 = _keepArr(state, matToArr(state, Image(4096), t::uint8));
    image256 = _keepArr(state, matToArr(state, Image(256), t::uint8));
    // The blob space is initialised before `_imageBlobs` first takes it; the later dilations and
    // erosions are handed this same space.
    kravik::_initBlobSpace(state, &space);
    void* mask = matToArr(state, Mask(), t::uint8);
    blobs = _keepArr(state, kravik::_imageBlobs(state, mask, 1, 255, 8, &space));
  }
  // Has to map sizes the way Image() does: a pair passes one size to both, and its check compares
  // the two results pixel by pixel.
  void* image(int size) { return size == 2048 ? image2048 : size == 256 ? image256 : image4096; }
};

// Built on first use and shared by the checks and the timed lambdas, so input conversion stays out
// of the timed loops.
Arrays& A() {
  static Arrays a;
  return a;
}

// Returns the size² patch whose top left pixel is column 700, row 900 of the 2048² image, cached
// by size. The first call for a size converts and keeps the array, later ones only walk a short
// list, so a call inside a timed loop costs next to nothing. Sizes up to 1148 fit, since 900 +
// 1148 = 2048. The list has no lock and belongs to the main thread like the array state.
void* Template(int size) {
  static std::vector<std::pair<int, void*>> made;
  for (auto& [s, p] : made)
    if (s == size) return p;
  cv::Mat tm = Image(2048)(cv::Rect(700, 900, size, size)).clone();
  void* p = _keepArr(A().state, matToArr(A().state, tm, t::uint8));
  made.push_back({size, p});
  return p;
}

// ---- integral images ----

void AddIntegral(int size) {
  // The lambdas below capture the size by value, so they stay usable after this function has
  // returned.
  const std::string topic = "integral " + std::to_string(size) + "^2";
  auto ours = [size](benchmark::State& st) {
    Arrays& a = A();
    // This first result is made outside the timing and serves as the target the loop writes over.
    // The loop therefore deletes nothing, and `keep` is deleted once at the end.
    void* keep = _keepArr(a.state, IntegralImage(a.state, a.image(size), MatrBox(a.image(size))));
    for (auto _ : st) {
      void* r = IntegralImage(a.state, a.image(size), MatrBox(a.image(size)), _overwrite(a.state, keep));
      benchmark::DoNotOptimize(r);
      benchmark::ClobberMemory();
    }
    _delArr(a.state, keep);
  };
  auto cv = [size](benchmark::State& st) {
    cv::Mat sum;
    for (auto _ : st) {
      cv::integral(Image(size), sum, CV_32S);
      benchmark::DoNotOptimize(sum.data);
      benchmark::ClobberMemory();
    }
  };
  auto check = [size]() {
    Arrays& a = A();
    void* r = IntegralImage(a.state, a.image(size), MatrBox(a.image(size)));
    cv::Mat sum;
    cv::integral(Image(size), sum, CV_32S);
    // OpenCV's sum has one extra row and column of zeros at the top and left, 257 × 257 for a 256²
    // image, while ours has the size of the image. The rectangle starting at (1, 1) skips them.
    // The comparison marks each differing pixel, so a count of zero means equality everywhere; it
    // has to run before r is deleted.
    const bool same = cv::countNonZero(matView(r) != sum(cv::Rect(1, 1, size, size))) == 0;
    _delArr(a.state, r);
    return Verdict{same, same ? "identical" : "differs"};
  };
  zylbench::Pair(topic, ours, cv, check);
}

// ---- histogram and equalisation ----

void AddHistogram() {
  auto ours = [](benchmark::State& st) {
    HistogramInfo h;
    for (auto _ : st) {
      // Both gray limits are inclusive here, 0 and 255, whereas OpenCV's upper range limit is
      // exclusive and has to be 256. With 256 bins this gives one bin per gray value on either
      // side.
      ComputeHistogram(A().image2048, 0, 255, h);
      benchmark::DoNotOptimize(h);
    }
  };
  auto cv = [](benchmark::State& st) {
    cv::Mat hist;
    const int channels[] = {0};
    const int sizes[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (auto _ : st) {
      cv::calcHist(&Image(2048), 1, channels, cv::Mat(), hist, 1, sizes, ranges);
      benchmark::DoNotOptimize(hist.data);
    }
  };
  auto check = []() {
    HistogramInfo h;
    ComputeHistogram(A().image2048, 0, 255, h);
    cv::Mat hist;
    const int channels[] = {0};
    const int sizes[] = {256};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&Image(2048), 1, channels, cv::Mat(), hist, 1, sizes, ranges);
    bool same = true;
    // calcHist stores its counts as float. No bin can exceed the 2048² = 4,194,304 pixels, which
    // is below 2^24, so each count is exact in float and plain equality is a fair test.
    for (int g = 0; g < 256; ++g) same = same && hist.at<float>(g) == static_cast<float>(h.Counts[g]);
    return Verdict{same, same ? "identical counts" : "counts differ"};
  };
  zylbench::Pair("histogram 2048^2", ours, cv, check);
}

// Ours maps through trunc(255 · cumulative / total); OpenCV leaves out the first occupied
// value and rounds.  The check compares the tables each side applies: ours against its own
// definition, both against each other (the largest difference is printed).
void AddEqualize() {
  auto ours = [](benchmark::State& st) {
    Arrays& a = A();
    void* keep = _keepArr(a.state, EqualizeHistogram(a.state, a.image2048));
    for (auto _ : st) {
      void* r = EqualizeHistogram(a.state, a.image2048, _overwrite(a.state, keep));
      benchmark::DoNotOptimize(r);
      benchmark::ClobberMemory();
    }
    _delArr(a.state, keep);
  };
  auto cv = [](benchmark::State& st) {
    cv::Mat out;
    for (auto _ : st) {
      cv::equalizeHist(Image(2048), out);
      benchmark::DoNotOptimize(out.data);
      benchmark::ClobberMemory();
    }
  };
  auto check = []() {
    Arrays& a = A();
    void* r = EqualizeHistogram(a.state, a.image2048);
    HistogramInfo h;
    ComputeHistogram(a.image2048, 0, 255, h);
    cv::Mat lut(1, 256, CV_8U);
    // Rebuilds our table from the cumulative counts. The factor passes through float before the
    // multiplication because the comparison with our output is exact and the rounding has to
    // match. For 4,194,304 pixels a cumulative count of 2,097,152 gives 127.5, truncated to 127,
    // and the full count gives 255.
    for (int v = 0; v < 256; ++v)
      lut.at<uint8_t>(v) = static_cast<uint8_t>(
          std::min(255.0, std::trunc(h.Cumulative[v] * static_cast<double>(static_cast<float>(255.0 / h.Total)))));
    cv::Mat want, theirs;
    cv::LUT(Image(2048), lut, want);
    cv::equalizeHist(Image(2048), theirs);
    const bool same = cv::countNonZero(matView(r) != want) == 0;
    double dmax = 0;
    cv::Mat d;
    // The second comparison is made between the finished images, so it covers just the gray values
    // that occur. The verdict needs both: ours equal to its own definition, and no pixel more than
    // 2 gray levels from OpenCV's.
    cv::absdiff(matView(r), theirs, d);
    cv::minMaxLoc(d, nullptr, &dmax);
    _delArr(a.state, r);
    char note[96];
    std::snprintf(note, sizeof note, "%s; vs OpenCV's table max |d| %.0f", same ? "ours exact" : "ours WRONG", dmax);
    return Verdict{same && dmax <= 2, note};
  };
  zylbench::Pair("equalisation 2048^2", ours, cv, check);
}

// ---- correlation ----

// Our score is 255·r² of the positive coefficient (0 for r < 0): compared with OpenCV's r
// wherever the window is not flat.
Verdict CompareScores(const cv::Mat& ours, const cv::Mat& r, const cv::Mat& image, int ts) {
  cv::Mat mean, sq;
  cv::boxFilter(image, mean, CV_64F, cv::Size(ts, ts), cv::Point(-1, -1), true, cv::BORDER_CONSTANT);
  double worst = 0;
  long flat = 0;
  for (int y = 0; y < r.rows; ++y)
    for (int x = 0; x < r.cols; ++x) {
      const double cr = r.at<float>(y, x);
      // A coefficient that is not finite or lies outside ±1.0001 is taken as the mark of a flat
      // window. It is left out of the largest difference, but a single one is enough to fail the
      // verdict.
      if (!std::isfinite(cr) || std::abs(cr) > 1.0001) {
        ++flat;
        continue;
      }
      // Negative coefficients are cut to 0 before squaring, otherwise r = -0.5 would be expected
      // to score like r = 0.5. For r = 0.5 the expected score is 63.75, so an integer score of 63
      // or 64 is well inside the limit of 1.5.
      const double want = 255.0 * std::max(0.0, cr) * std::max(0.0, cr);
      worst = std::max(worst, std::abs(ours.at<int32_t>(y, x) - want));
    }
  char note[96];
  std::snprintf(note, sizeof note, "max |ours - 255 r^2| %.2f", worst);
  return Verdict{worst <= 1.5 && flat == 0, note};
}

void AddCorrelationMap(int ts) {
  const std::string topic = "correlation map " + std::to_string(ts) + "^2";
  auto ours = [ts](benchmark::State& st) {
    Arrays& a = A();
    for (auto _ : st) {
      // The map is made and deleted in each pass, so our time includes its allocation. OpenCV's
      // side writes into the same `out` again once it has the right size.
      void* r = TemplateCorrelationMap(a.state, a.image2048, Template(ts));
      benchmark::DoNotOptimize(r);
      _delArr(a.state, r);
    }
  };
  auto cv = [ts](benchmark::State& st) {
    // Has to be the same cut as in Template(), or the two sides would search for different
    // patterns.
    cv::Mat tm = Image(2048)(cv::Rect(700, 900, ts, ts)).clone();
    cv::Mat out;
    for (auto _ : st) {
      cv::matchTemplate(Image(2048), tm, out, cv::TM_CCOEFF_NORMED);
      benchmark::DoNotOptimize(out.data);
    }
  };
  auto check = [ts]() {
    Arrays& a = A();
    void* r = TemplateCorrelationMap(a.state, a.image2048, Template(ts));
    cv::Mat tm = Image(2048)(cv::Rect(700, 900, ts, ts)).clone(), out;
    cv::matchTemplate(Image(2048), tm, out, cv::TM_CCOEFF_NORMED);
    Verdict v = CompareScores(matView(r), out, Image(2048), ts);
    // The template was cut at column 700, row 900, so there it meets its own pixels, r is 1 and
    // the score must be exactly 255. This is stricter than the 1.5 allowed elsewhere and also
    // catches a map that is shifted.
    if (matrRow<int32_t>(r, 900)[700] != 255) v = Verdict{false, v.note + ", no 255 at the cut"};
    _delArr(a.state, r);
    return v;
  };
  zylbench::Pair(topic, ours, cv, check);
}

// 1000 positions along a diagonal: ours with window sums from integral images made once, as
// a finder does; OpenCV's matchTemplate of the window alone (a 1 x 1 result).
void AddCorrelationAt(int ts) {
  const std::string topic = "correlation at 1000 positions " + std::to_string(ts) + "^2";
  auto positions = [ts]() {
    std::vector<XYi> p;
    // The remainder keeps both coordinates in 0 … 2047 - ts, so the whole window stays inside the
    // image. With ts = 16 the divisor is 2032: k = 55 gives 2035, which wraps to 3.
    for (int k = 0; k < 1000; ++k) p.push_back(XYi{(k * 37) % (2048 - ts), (k * 53) % (2048 - ts)});
    return p;
  };
  auto oursScores = [ts, positions](std::vector<int32_t>& out) {
    Arrays& a = A();
    // Both integral images cover the whole image and do not depend on ts, so these statics are
    // shared by the runs for 16 and 128 and made once.
    static void* I = _keepArr(a.state, IntegralImage(a.state, a.image2048, MatrBox(a.image2048)));
    static void* Q = _keepArr(a.state, IntegralImageOfSquares(a.state, a.image2048, MatrBox(a.image2048)));
    int32_t s = 0, q = 0;
    // The template's own sums are the same for all positions and are taken once per pass. For ts =
    // 128 the sum of squares is at most 128² · 255² = 1,065,369,600, which fits in int32_t.
    RectSumAndSumOfSquares(Template(ts), MatrBox(Template(ts)), s, q);
    out.clear();
    for (const XYi& p : positions()) {
      // The box ends are exclusive: from 0 to 16 for a 16 pixel window at 0.
      const Box2i w{{p.x, p.y}, {p.x + ts, p.y + ts}};
      out.push_back(TemplateCorrelation(a.image2048, p, Template(ts), float(s), float(q), IntegralRectSum(I, w),
                                        IntegralRectSum(Q, w)));
    }
  };
  auto cvScores = [ts, positions](std::vector<float>& out) {
    const cv::Mat tm = Image(2048)(cv::Rect(700, 900, ts, ts)).clone();
    cv::Mat r;
    out.clear();
    for (const XYi& p : positions()) {
      cv::matchTemplate(Image(2048)(cv::Rect(p.y, p.x, ts, ts)), tm, r, cv::TM_CCOEFF_NORMED);
      out.push_back(r.at<float>(0, 0));
    }
  };
  auto ours = [oursScores](benchmark::State& st) {
    std::vector<int32_t> v;
    // An untimed first pass builds the integral images and the cached template and lets the vector
    // grow to 1000 entries, so the loop pays for none of that.
    oursScores(v);
    for (auto _ : st) {
      oursScores(v);
      benchmark::DoNotOptimize(v.data());
    }
  };
  auto cv = [cvScores](benchmark::State& st) {
    std::vector<float> v;
    for (auto _ : st) {
      cvScores(v);
      benchmark::DoNotOptimize(v.data());
    }
  };
  auto check = [oursScores, cvScores]() {
    std::vector<int32_t> o;
    std::vector<float> c;
    oursScores(o);
    cvScores(c);
    double worst = 0;
    for (size_t k = 0; k < o.size(); ++k) {
      // The same rule as in CompareScores. With 0 as the first argument, std::max also returns 0
      // for a NaN coefficient, so such a position is expected to score 0.
      const double r = std::max(0.0f, c[k]);
      worst = std::max(worst, std::abs(o[k] - 255.0 * r * r));
    }
    char note[64];
    std::snprintf(note, sizeof note, "max |ours - 255 r^2| %.2f", worst);
    return Verdict{worst <= 1.5, note};
  };
  zylbench::Pair(topic, ours, cv, check, false);
}

// ---- blob morphology, from blobs and from a mask ----

// The pixels of a blob list as a mask of the test mask's size.
cv::Mat Painted(const void* blobs) {
  cv::Mat mine(Mask().size(), CV_8U, cv::Scalar(0));
  for (int i = 0; i < VecLength(blobs); ++i) {
    const BlobStrip* first = static_cast<const Blob*>(blobs)[i].strips;
    // Each strip covers `count` consecutive rows from `row`, with one run per row and an exclusive
    // run end. The walk stops at a null link or on returning to the first strip, so it handles
    // open and ring-shaped lists. Runs are clipped to the mask because dilation can push a blob
    // over the edge: a run starting at column 0 grows to start at -1.
    for (const BlobStrip* s = first; s;) {
      for (int k = 0; k < s->count; ++k)
        for (int c = std::max(0, s->runs[k].start); c < std::min(mine.cols, s->runs[k].end); ++c)
          if (s->row + k >= 0 && s->row + k < mine.rows) mine.at<uint8_t>(s->row + k, c) = 255;
      s = s->next;
      if (s == first) break;
    }
  }
  return mine;
}

void AddMorphology(bool dilate) {
  auto ours = [dilate](benchmark::State& st) {
    Arrays& a = A();
    for (auto _ : st) {
      void* r = dilate ? kravik::_dilateBlobs(a.state, a.blobs, 1, 8, &a.space)
                       : kravik::_erodeBlobs(a.state, a.blobs, 1, 8, &a.space);
      benchmark::DoNotOptimize(r);
      kravik::_deleteBlobs(a.state, r);
    }
  };
  // The same job: the pixel set dilated (eroded) and labelled into 8-connected blobs.
  auto cv = [dilate](benchmark::State& st) {
    // A 3 × 3 square reaches one pixel in each direction, matching the 1 passed to our dilation
    // and erosion.
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::Mat out, labels, stats, centroids;
    for (auto _ : st) {
      // The erosion names its border explicitly. By default OpenCV does not let the outside of the
      // image erode anything, but blobs know no image edge, so the outside has to count as 0 and
      // set pixels in the outermost rows and columns disappear on both sides.
      if (dilate)
        cv::dilate(Mask(), out, k);
      else
        cv::erode(Mask(), out, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
      const int n = cv::connectedComponentsWithStats(out, labels, stats, centroids, 8, CV_32S);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(labels.data);
    }
  };
  auto check = [dilate]() {
    Arrays& a = A();
    void* r = dilate ? kravik::_dilateBlobs(a.state, a.blobs, 1, 8, &a.space)
                     : kravik::_erodeBlobs(a.state, a.blobs, 1, 8, &a.space);
    // Our blobs painted into a mask, against OpenCV's mask.
    const cv::Mat mine = Painted(r);
    kravik::_deleteBlobs(a.state, r);
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::Mat out;
    if (dilate)
      cv::dilate(Mask(), out, k);
    else
      cv::erode(Mask(), out, k, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const int differ = cv::countNonZero(mine != out);
    char note[80];
    // When nothing differs, the chosen format takes no argument and printf's rules have the
    // surplus one ignored.
    std::snprintf(note, sizeof note, differ ? "%d pixels differ" : "same pixel set", differ);
    return Verdict{differ == 0, note};
  };
  zylbench::Pair(dilate ? "blob dilation + labels" : "blob erosion + labels", ours, cv, check);
}

// The same from the mask: its blobs found, then dilated, against cv::dilate and the labels.
void AddMaskDilation() {
  auto ours = [](benchmark::State& st) {
    Arrays& a = A();
    // The mask is converted once before the loop, so the timing covers finding the blobs and
    // dilating them. Both blob lists are deleted in each pass.
    void* mask = _keepArr(a.state, matToArr(a.state, Mask(), t::uint8));
    for (auto _ : st) {
      void* blobs = kravik::_imageBlobs(a.state, mask, 1, 255, 8, &a.space);
      void* r = kravik::_dilateBlobs(a.state, blobs, 1, 8, &a.space);
      benchmark::DoNotOptimize(r);
      kravik::_deleteBlobs(a.state, blobs);
      kravik::_deleteBlobs(a.state, r);
    }
    _delArr(a.state, mask);
  };
  auto cv = [](benchmark::State& st) {
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::Mat out, labels, stats, centroids;
    for (auto _ : st) {
      cv::dilate(Mask(), out, k);
      const int n = cv::connectedComponentsWithStats(out, labels, stats, centroids, 8, CV_32S);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(labels.data);
    }
  };
  auto check = []() {
    Arrays& a = A();
    ArrScope scope(a.state);
    void* mask = matToArr(a.state, Mask(), t::uint8);
    void* blobs = kravik::_imageBlobs(a.state, mask, 1, 255, 8, &a.space);
    void* r = kravik::_dilateBlobs(a.state, blobs, 1, 8, &a.space);
    const int ours = VecLength(r);
    const cv::Mat mine = Painted(r);
    kravik::_deleteBlobs(a.state, blobs);
    kravik::_deleteBlobs(a.state, r);
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    cv::Mat out, labels, stats, centroids;
    cv::dilate(Mask(), out, k);
    // OpenCV counts the background as label 0, hence the subtraction. Comparing counts as well as
    // pixels shows that blobs which touch after the dilation were merged in the same way.
    const int theirs = cv::connectedComponentsWithStats(out, labels, stats, centroids, 8, CV_32S) - 1;
    const int differ = cv::countNonZero(mine != out);
    char note[96];
    std::snprintf(note, sizeof note, "%d blobs (OpenCV %d), %d pixels differ", ours, theirs, differ);
    return Verdict{ours == theirs && differ == 0, note};
  };
  zylbench::Pair("blob dilation from a mask", ours, cv, check);
}

}  // namespace

int main(int argc, char** argv) {
  // Only 256, 2048 and 4096 are usable here, as the image lookups answer any other size with the
  // 4096² image.
  AddIntegral(256);
  AddIntegral(2048);
  AddIntegral(4096);
  AddHistogram();
  AddEqualize();
  for (int ts : {16, 32, 48, 64, 96, 128}) AddCorrelationMap(ts);
  for (int ts : {16, 128}) AddCorrelationAt(ts);
  AddMorphology(true);
  AddMorphology(false);
  AddMaskDilation();
  return zylbench::Main(argc, argv, "image statistics, 8-bit");
}
