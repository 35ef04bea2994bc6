// The score-map kernels of the third-generation finder's coarse search: every form (AVX2,
// SSE2, plain) gives the flags of a brute-force correlation, and stopping positions early
// changes no flag and no sum, with window sums formed or read back from an earlier item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tests/tools/template/TemplateTestScene.h"
#include "tools/template/TemplateFinder3Kernels.h"

namespace zyl::tf3 {
namespace {



cv::Mat Noise(int rows, int cols, int seed, double sigma) { return tscene::Texture(rows, cols, seed, sigma, 10, 245); }

// A search image with the template's pixels pasted at several places, from an exact copy to
// one drowned in noise, so that scores spread over the whole range near the threshold.
struct TScene {
  cv::Mat image, templ;
  std::vector<std::pair<int, int>> spans;
  TPairRows pairs;
  std::vector<uint32_t> ps, pq;
  size_t stride = 0;
  double n = 0, sx = 0, vt = 0;

  TScene(int rows, int cols, int th, int tw, int shape, int seed) {
    image = Noise(rows, cols, seed, 1.6);
    templ = Noise(th, tw, seed + 1, 1.2);
    // the used span of each row: whole rows, a disc (a turned square's mask is alike), a
    // diamond with empty first and last rows
    for (int r = 0; r < th; ++r) {
      int a = 0, b = tw;
      if (shape == 1) {
        const double y = (r + 0.5) / th * 2 - 1, half = std::sqrt(std::max(0.0, 1 - y * y)) * tw / 2;
        a = static_cast<int>(std::floor(tw / 2.0 - half)), b = static_cast<int>(std::ceil(tw / 2.0 + half));
      } else if (shape == 2) {
        const int half = (th - std::abs(2 * r - (th - 1))) * tw / (2 * th);
        a = tw / 2 - half, b = tw / 2 + half;
        if (r == 0 || r == th - 1) a = b = 0;
      }
      a = std::clamp(a, 0, tw), b = std::clamp(b, a, tw);
      spans.push_back({a, b});
      for (int c = 0; c < tw; ++c)
        if (c < a || c >= b) templ.at<uint8_t>(r, c) = 0;
    }
    cv::RNG rng(seed + 2);
    // the exact copy last, so that none of the others overlaps it
    const double sigmas[] = {90, 60, 35, 20, 10, 4, 0};
    int k = 0;
    for (double sigma : sigmas) {
      const int y = (k * 37 + 5) % std::max(1, rows - th), x = (k * 53 + 3) % std::max(1, cols - tw);
      ++k;
      cv::Mat copy;
      templ.convertTo(copy, CV_32F, sigma > 0 ? 0.8 + 0.05 * k : 1.0, sigma > 0 ? 10 : 0);
      cv::Mat noise(th, tw, CV_32F);
      rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
      copy += noise;
      for (int r = 0; r < th; ++r)
        for (int c = spans[static_cast<size_t>(r)].first; c < spans[static_cast<size_t>(r)].second; ++c)
          image.at<uint8_t>(y + r, x + c) = cv::saturate_cast<uint8_t>(copy.at<float>(r, c));
    }
    std::vector<const uint8_t*> rowp;
    for (int r = 0; r < rows; ++r) rowp.push_back(image.ptr<uint8_t>(r));
    pairs.Build(rowp.data(), rows, cols);
    stride = static_cast<size_t>(cols) + 1;
    ps.assign(static_cast<size_t>(rows) * stride, 0), pq.assign(static_cast<size_t>(rows) * stride, 0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const uint32_t v = image.at<uint8_t>(r, c);
        ps[r * stride + c + 1] = ps[r * stride + c] + v;
        pq[r * stride + c + 1] = pq[r * stride + c] + v * v;
      }
    double sxx = 0;
    for (int r = 0; r < th; ++r)
      for (int c = spans[static_cast<size_t>(r)].first; c < spans[static_cast<size_t>(r)].second; ++c) {
        const double v = templ.at<uint8_t>(r, c);
        n += 1, sx += v, sxx += v * v;
      }
    vt = n * sxx - sx * sx;
  }

  // The flag of (i, j) from sums formed here pixel by pixel.
  bool Flag(int i, int j, double lim) const {
    double a = 0, s = 0, q = 0;
    for (int r = 0; r < templ.rows; ++r)
      for (int c = spans[static_cast<size_t>(r)].first; c < spans[static_cast<size_t>(r)].second; ++c) {
        const double v = image.at<uint8_t>(i + r, j + c);
        a += v * templ.at<uint8_t>(r, c), s += v, q += v * v;
      }
    const double u = n * a - sx * s, d = vt * (n * q - s * s);
    return u > 0 && u * (u * 255.0) >= lim * d;
  }
};

struct TRun {
  std::vector<uint8_t> map;
  std::vector<std::tuple<int, int, uint32_t, uint32_t, uint32_t>> flags;  // sorted
  std::vector<uint32_t> sums, sumSqs, restSums, restSqs;
  int64_t stopped = 0;
};

TRun MapOf(const TScene& sc, const TPairTemplate& tp, double lim, int level, bool stopEarly, const TRun* known = nullptr) {
  TRun out;
  const int rows = sc.image.rows - sc.templ.rows + 1, cols = sc.image.cols - sc.templ.cols + 1;
  const size_t size = static_cast<size_t>(rows) * cols;
  out.map.assign(size, 7);
  if (known) {
    out.sums = known->sums, out.sumSqs = known->sumSqs, out.restSums = known->restSums, out.restSqs = known->restSqs;
  } else {
    out.sums.assign(size, 0), out.sumSqs.assign(size, 0), out.restSums.assign(size, 0), out.restSqs.assign(size, 0);
  }
  TPairJob job;
  job.pairs = &sc.pairs, job.ps = sc.ps.data(), job.pq = sc.pq.data(), job.stride = sc.stride;
  job.templ = &tp, job.rows = rows, job.cols = cols;
  job.n = sc.n, job.sx = sc.sx, job.vt = sc.vt, job.lim = lim, job.map = out.map.data();
  job.sums = out.sums.data(), job.sumSqs = out.sumSqs.data();
  job.restSums = out.restSums.data(), job.restSqs = out.restSqs.data();
  job.known = known != nullptr;
  job.stopEarly = stopEarly;
  job.stopped = &out.stopped;
  std::vector<TPairFlag> flagged;
  PairMap(job, level, flagged);
  for (const TPairFlag& f : flagged) out.flags.emplace_back(f.i, f.j, f.acc, f.sy, f.syy);
  std::sort(out.flags.begin(), out.flags.end());
  return out;
}

struct TKernelCase {
  int rows, cols, th, tw, shape;
};

// Map widths below one AVX2 block, within one strip, several strips with an overlapping last
// one, wide strips followed by narrower ones; templates of odd and even widths, with whole,
// round and diamond row spans.
const TKernelCase kKernelCases[] = {
    {60, 70, 16, 16, 0}, {70, 150, 17, 17, 1}, {50, 100, 23, 23, 2}, {40, 21, 12, 15, 1},
    {45, 90, 9, 30, 0},  {80, 110, 33, 29, 1}, {30, 44, 7, 5, 2}, {36, 123, 17, 17, 1},
};

TEST(TemplateFinder3Kernels, EveryFormGivesTheBruteForceFlagsWithOrWithoutStoppingEarly) {
  int64_t stoppedSomewhere = 0;
  int seed = 3;
  for (const TKernelCase& c : kKernelCases) {
    const TScene sc(c.rows, c.cols, c.th, c.tw, c.shape, seed += 10);
    const TPairTemplate tp(sc.templ.ptr<uint8_t>(0), c.tw, sc.spans);
    for (int lo : {1, 40, 100, 150, 200, 240, 255}) {
      const double lim = lo - 0.75;
      const std::string label = std::to_string(c.th) + "x" + std::to_string(c.tw) + " shape " + std::to_string(c.shape) +
                                " on " + std::to_string(c.rows) + "x" + std::to_string(c.cols) + " at " + std::to_string(lo);
      // the brute-force flags
      const int rows = c.rows - c.th + 1, cols = c.cols - c.tw + 1;
      std::vector<uint8_t> want(static_cast<size_t>(rows) * cols);
      int set = 0;
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) set += want[static_cast<size_t>(i) * cols + j] = sc.Flag(i, j, lim) ? 1 : 0;
      ASSERT_GT(set, 0) << label;  // the exact copy at least
      for (int level : {klAvx2, klSse2, klPlain}) {
        if (level > WidestPairLevel()) continue;
        const std::string at = label + ", form " + std::to_string(level);
        const TRun full = MapOf(sc, tp, lim, level, false);
        const TRun early = MapOf(sc, tp, lim, level, true);
        EXPECT_EQ(full.map, want) << at;
        EXPECT_EQ(early.map, want) << at;
        EXPECT_EQ(early.flags, full.flags) << at;
        EXPECT_EQ(full.stopped, 0) << at;
        // the window sums do not depend on stopping
        EXPECT_EQ(early.sums, full.sums) << at;
        EXPECT_EQ(early.sumSqs, full.sumSqs) << at;
        EXPECT_EQ(early.restSums, full.restSums) << at;
        EXPECT_EQ(early.restSqs, full.restSqs) << at;
        // an item reading them back stops the same positions
        const TRun again = MapOf(sc, tp, lim, level, true, &early);
        EXPECT_EQ(again.map, want) << at;
        EXPECT_EQ(again.flags, full.flags) << at;
        EXPECT_EQ(again.stopped, early.stopped) << at;
        stoppedSomewhere += early.stopped;
      }
    }
  }
  EXPECT_GT(stoppedSomewhere, 0);
}

// The rest sums a kernel writes are the window sums over the rows from the split on, checked
// against sums formed pixel by pixel.
TEST(TemplateFinder3Kernels, RestSumsCoverTheRowsFromTheSplitOn) {
  const TScene sc(40, 50, 13, 11, 1, 91);
  const TPairTemplate tp(sc.templ.ptr<uint8_t>(0), 11, sc.spans);
  const int split = PairSplitRow(tp);
  // a split inside the template, with pixels on both sides
  ASSERT_GT(split, 1);
  ASSERT_LT(split, 12);
  for (int level : {klAvx2, klSse2, klPlain}) {
    if (level > WidestPairLevel()) continue;
    const TRun run = MapOf(sc, tp, 100 - 0.75, level, true);
    const int rows = 40 - 13 + 1, cols = 50 - 11 + 1;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        uint32_t s = 0, q = 0;
        for (int r = split; r < 13; ++r)
          for (int c = sc.spans[static_cast<size_t>(r)].first; c < sc.spans[static_cast<size_t>(r)].second; ++c) {
            const uint32_t v = sc.image.at<uint8_t>(i + r, j + c);
            s += v, q += v * v;
          }
        ASSERT_EQ(run.restSums[static_cast<size_t>(i) * cols + j], s) << level << " " << i << "," << j;
        ASSERT_EQ(run.restSqs[static_cast<size_t>(i) * cols + j], q) << level << " " << i << "," << j;
      }
  }
}

// The test of a row of positions (the row-by-row form's) only gives up positions whose
// brute-force flag is 0, gives up most of them at a high threshold, and gives up none when the
// bound is off.
TEST(TemplateFinder3Kernels, RowStopTestGivesUpOnlyPositionsThatCannotReachTheThreshold) {
  int seed = 7;
  int64_t givenUp = 0, total = 0;
  for (const TKernelCase& c : kKernelCases) {
    const TScene sc(c.rows, c.cols, c.th, c.tw, c.shape, seed += 10);
    const TPairTemplate tp(sc.templ.ptr<uint8_t>(0), c.tw, sc.spans);
    const int split = PairSplitRow(tp);
    const int rows = c.rows - c.th + 1, cols = c.cols - c.tw + 1;
    for (int lo : {40, 150, 240}) {
      const double lim = lo - 0.75;
      const TStopBound bound = MakeStopBound(tp, sc.n, sc.sx, sc.vt, lim, split);
      if (split >= c.th) {
        EXPECT_FALSE(bound.on);  // no rows after the split
        continue;
      }
      ASSERT_TRUE(bound.on) << c.th << "x" << c.tw;
      // a bound from another template's sums is refused
      EXPECT_FALSE(MakeStopBound(tp, sc.n, sc.sx + 1, sc.vt, lim, split).on);
      for (int i = 0; i < rows; ++i) {
        std::vector<uint32_t> acc(cols), sy(cols), syy(cols), sr(cols), qr(cols);
        for (int j = 0; j < cols; ++j)
          for (int r = 0; r < c.th; ++r)
            for (int x = sc.spans[static_cast<size_t>(r)].first; x < sc.spans[static_cast<size_t>(r)].second; ++x) {
              const uint32_t v = sc.image.at<uint8_t>(i + r, j + x);
              if (r < split) acc[j] += v * sc.templ.at<uint8_t>(r, x);
              sy[j] += v, syy[j] += v * v;
              if (r >= split) sr[j] += v, qr[j] += v * v;
            }
        std::vector<uint8_t> live((cols + 7) / 8, 0xA5);
        StopTestRow(bound, acc.data(), sy.data(), syy.data(), sr.data(), qr.data(), live.data(), cols);
        if (cols % 8) {
          ASSERT_EQ(live.back() >> (cols % 8), 0);  // no bits past the row
        }
        for (int j = 0; j < cols; ++j) {
          const bool in = live[j / 8] >> (j % 8) & 1;
          // one position alone gives the same
          ASSERT_EQ(StopTestOne(bound, acc[j], sy[j], syy[j], sr[j], qr[j]), in);
          if (!in) {
            ASSERT_FALSE(sc.Flag(i, j, lim)) << "row " << i << " column " << j << " at " << lo;
            ++givenUp;
          }
          ++total;
        }
      }
    }
  }
  // the scenes are mostly noise: a high threshold gives most positions up
  EXPECT_GT(givenUp, total / 3);
}

}  // namespace
}  // namespace zyl::tf3
