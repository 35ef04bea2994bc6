// deps: zyl_tools_colour zyl_checker zyl_kravik
// The colour segmentor over a 2048 x 2048 RGB image (red, blue and green discs on grey) with one
// hue band that selects the red discs, against OpenCV converting to HLS and masking the same
// hue with cv::inRange (on these pure colours both masks are the same: the check).  The colour
// analyser's cell statistics over the same image in 32 x 32 cells against the cell means of
// saturation and intensity from cv::integral of the same planes (the check: equal means); and
// the whole analyser run, unpaired.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "cameras/CustomImageSource.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/ColorStatistics.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "views/Overlay.h"

namespace {

using namespace zyl;

// The side is a multiple of the cell, giving 64 x 64 = 4096 cells. With other values the cell
// loops would skip the incomplete strip at the right and bottom.
constexpr int kSide = 2048;
constexpr int kCell = 32;

const cv::Mat& SceneBgra() {
  static const cv::Mat img = [] {
    cv::Mat m(kSide, kSide, CV_8UC4, cv::Scalar(128, 128, 128, 0));
    std::mt19937 rng(11);
    // In blue, green, red order: red, blue, green. The circles are drawn without antialiasing, so
    // each pixel has exactly one of these colours or the grey. Blended edge pixels could fall on
    // different sides of the two hue limits and break the exact mask comparison.
    const cv::Scalar colours[3] = {cv::Scalar(0, 0, 255, 0), cv::Scalar(255, 0, 0, 0), cv::Scalar(0, 255, 0, 0)};
    for (int i = 0; i < 3000; ++i)
      cv::circle(m, cv::Point(int(rng() % kSide), int(rng() % kSide)), 6 + int(rng() % 20), colours[rng() % 3], cv::FILLED);
    return m;
  }();
  return img;
}

void* SceneArr() {
  static void* a = [] {
    void* m = kravik::matToArr(GlobalArrState, SceneBgra(), kravik::t::RGB);
    kravik::_unchainArr(GlobalArrState, m);
    return m;
  }();
  return a;
}

// Gives the single bitmap of the cache a name, so that the segmentor's Destination can refer to
// it.
class Names : public TCustomImageSource {
 public:
  int GetCount() override { return 1; }
  std::string GetName(int) override { return "Mask"; }
};

// The order of the members matters: the cache holds pointers to images and names, and the list one
// to the cache. Members are destroyed in reverse, so the list goes first and the bitmaps last.
struct SegRig {
  TBitmapList images;
  Names names;
  std::unique_ptr<TImageCache> cache;
  TChecker list;
  TColorSegmentor* tool = nullptr;
  SegRig() {
    RegisterColourTools();
    // Starts at 4 x 4 pixels, so a run that left it untouched would be reported as differing
    // sizes.
    images.Add(std::make_unique<TBitmap>(4, 4, pf8bit));
    cache = std::make_unique<TImageCache>(&images);
    cache->ImageSource = &names;
    list.SetImageCache(cache.get());
    tool = dynamic_cast<TColorSegmentor*>(list.AddTool(0, "TColorSegmentor", "Seg"));
    tool->Destination = "Mask";
    tool->DestSource = 3;
    THSIFilter* f = tool->Filters().Insert(0);
    // The mask value has to be 255 as cv::inRange writes it, because the check compares pixel
    // values, not just zero against non-zero.
    f->Mask = 255;
    f->GetChannel(0).Active = true;  // red: hue 0, wrapping the circle
    f->GetChannel(0).Inv = true;
    // Inverted, the band 6 to 250 is what gets left out, so the two ends of the hue scale around
    // red remain. Green and blue, a third and two thirds round the circle, lie inside the excluded
    // part.
    f->GetChannel(0).Min = 6, f->GetChannel(0).Max = 250;
    f->GetChannel(1).Active = true;  // saturated only
    // Grey has saturation 0 and drops out here, whatever hue it is given.
    f->GetChannel(1).Min = 128, f->GetChannel(1).Max = 255;
  }
  // Detaches the cache before the members are destroyed.
  ~SegRig() { list.SetImageCache(nullptr); }
  // Returns a copy of what the last Execute left in the cache, so a later run cannot change it.
  // Without a matrix the result is empty, which the check reports as differing sizes.
  cv::Mat Mask() {
    void* m = cache->GetMatrix(0, 0);
    return m ? kravik::matView(m).clone() : cv::Mat();
  }
};

SegRig& Seg() {
  static SegRig rig;
  return rig;
}

cv::Mat CvSegment() {
  cv::Mat bgr, hls, lo, hi, mask;
  cv::cvtColor(SceneBgra(), bgr, cv::COLOR_BGRA2BGR);
  cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS);
  // OpenCV stores 8-bit hue in steps of two degrees and the channels as H, L, S, so the 128 in
  // third place is the saturation limit. Red lies at 0, where the scale wraps, and inRange takes
  // only one interval; hence a second mask for the upper end. Green is at 60 and blue at 120, far
  // from both.
  cv::inRange(hls, cv::Scalar(0, 0, 128), cv::Scalar(4, 255, 255), lo);
  cv::inRange(hls, cv::Scalar(176, 0, 128), cv::Scalar(180, 255, 255), hi);
  cv::bitwise_or(lo, hi, mask);
  return mask;
}

// ---- cell statistics ----

struct Planes {
  void *h = nullptr, *s = nullptr, *i = nullptr;
};

[[maybe_unused]] Planes& ScenePlanes() {
  static Planes p = [] {
    Planes q;
    kravik::_rgb2hsiPlanes(GlobalArrState, SceneArr(), q.h, q.s, q.i);
    for (void* a : {q.h, q.s, q.i}) kravik::_unchainArr(GlobalArrState, a);
    return q;
  }();
  return p;
}

// Every cell's statistics as the analyser measures them (conversion included).
std::vector<TColorFeatures> OurCells() {
  Planes p;
  // Opens a chain for the planes made below, which _deleteUnkept clears at the end. Without the
  // pair, each iteration would leave three full-size planes behind.
  kravik::_newArrChain(GlobalArrState);
  kravik::_rgb2hsiPlanes(GlobalArrState, SceneArr(), p.h, p.s, p.i);
  std::vector<TColorFeatures> out;
  out.reserve(size_t(kSide / kCell) * (kSide / kCell));
  for (int r = 0; r + kCell <= kSide; r += kCell)
    for (int c = 0; c + kCell <= kSide; c += kCell) {
      TColorFeatures f;
      // The end row and column are exclusive, matching the sums in CvCells.
      HueStatisticsOfPlanes(p.h, p.s, p.i, r, c, r + kCell, c + kCell, f);
      out.push_back(f);
    }
  kravik::_deleteUnkept(GlobalArrState, 1);
  return out;
}

// The same cells' mean saturation and intensity from integrals of the same planes.
std::vector<std::pair<double, double>> CvCells() {
  Planes p;
  kravik::_newArrChain(GlobalArrState);
  kravik::_rgb2hsiPlanes(GlobalArrState, SceneArr(), p.h, p.s, p.i);
  cv::Mat is, ii;
  // The integral has one more row and column than the plane, with zeros in the first, so the index
  // r + kCell = 2048 is valid for the last cell. Doubles keep the large running sums exact.
  cv::integral(kravik::matView(p.s), is, CV_64F);
  cv::integral(kravik::matView(p.i), ii, CV_64F);
  // The planes can go now: everything below reads only the integrals.
  kravik::_deleteUnkept(GlobalArrState, 1);
  std::vector<std::pair<double, double>> out;
  const double n = double(kCell) * kCell;
  for (int r = 0; r + kCell <= kSide; r += kCell)
    for (int c = 0; c + kCell <= kSide; c += kCell) {
      auto sum = [&](const cv::Mat& m) {
        // Four corners give a cell's sum. For r = 0, c = 32 it is (32, 64) - (0, 64) - (32, 32) +
        // (0, 32).
        return m.at<double>(r + kCell, c + kCell) - m.at<double>(r, c + kCell) - m.at<double>(r + kCell, c) + m.at<double>(r, c);
      };
      // Cells are appended row by row as in OurCells, since the check pairs them by index.
      out.emplace_back(sum(is) / n, sum(ii) / n);
    }
  return out;
}

struct AnaRig {
  TChecker list;
  TColorAnalyzer* tool = nullptr;
  AnaRig() {
    RegisterColourTools();
    tool = dynamic_cast<TColorAnalyzer*>(list.AddTool(0, "TColorAnalyzer", "CA"));
    tool->WholeImage = true;
    tool->GridSize = {kCell, kCell};
    tool->CodeResult = true;
    const std::tuple<const char*, int, int, int> colours[] = {
        {"Red", 255, 0, 0}, {"Blue", 0, 0, 255}, {"Green", 0, 255, 0}, {"Grey", 128, 128, 128}};
    int code = 1;
    for (auto [name, r, g, b] : colours) {
      coloranalyzer::TCMColor* c = tool->Colors().NewColor(name, true, std::string(name) != "Grey", code++, 0xFF);
      void* patch = kravik::_newMatrAlign(GlobalArrState, kravik::t::RGB, 8, 8, 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) kravik::matrRow<kravik::RGB>(patch, y)[x] = kravik::RGB{uint8_t(b), uint8_t(g), uint8_t(r), 0};
      c->NewReference("000")->SetPixels(patch);
      // Deleted at once, so this relies on SetPixels no longer needing the patch after it returns.
      kravik::_delArr(GlobalArrState, patch);
    }
    // Works on the references, so it has to follow the loop that adds them.
    tool->ComputeReferenceFeatures();
  }
};

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "Segmentor 2048 RGB hue band",
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(Seg().tool->Execute(SceneArr()));
      },
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(CvSegment());
      },
      [] {
        // Runs the tool first because Mask only reads what the latest run wrote.
        if (!Seg().tool->Execute(SceneArr()))
          return zylbench::Verdict{false, "run failed: " + Seg().tool->StatusTextItem()->GetAsText()};
        const cv::Mat ours = Seg().Mask(), theirs = CvSegment();
        // Tested before the comparison below, which throws in OpenCV for unequal sizes.
        if (ours.size() != theirs.size()) return zylbench::Verdict{false, "sizes differ"};
        const int diff = cv::countNonZero(ours != theirs);
        return zylbench::Verdict{diff == 0, diff == 0 ? "identical masks (" + std::to_string(cv::countNonZero(ours)) + " px)"
                                                      : std::to_string(diff) + " pixels differ"};
      });
  zylbench::Pair(
      "Analyzer cells 2048 in 32x32",
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(OurCells());
      },
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(CvCells());
      },
      [] {
        const auto ours = OurCells();
        const auto theirs = CvCells();
        if (ours.size() != theirs.size()) return zylbench::Verdict{false, "cell counts differ"};
        double worst = 0;
        for (size_t k = 0; k < ours.size(); ++k)
          worst = std::max({worst, std::fabs(ours[k].S - theirs[k].first), std::fabs(ours[k].I - theirs[k].second)});
        char note[64];
        std::snprintf(note, sizeof note, "S, I means max |d| %.2g over %zu cells", worst, ours.size());
        // Both sides average the same plane values, so only rounding may separate them.
        return zylbench::Verdict{worst < 1e-9, note};
      });
  // 4096 is (2048 / 32) squared, written out in the name and in the last argument; change both
  // along with kCell.
  zylbench::Single(
      "Analyzer run 2048 (4 colours, 4096 cells)",
      [](benchmark::State& st) {
        // Static, because the benchmark library may call this function several times with
        // different iteration counts; the references are set up once, outside the timed loop.
        static AnaRig rig;
        for (auto _ : st) {
          // Emptied for each run so that overlay items do not accumulate and slow later
          // iterations.
          if (TOverlay* o = rig.tool->Overlay()) o->Clear();
          benchmark::DoNotOptimize(rig.tool->Execute(SceneArr()));
        }
      },
      false, 4096);
  return zylbench::Main(argc, argv, "Colour tools against OpenCV");
}
