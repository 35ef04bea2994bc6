// The execution of TemplateFinder3: resampling, work items dealt over worker threads, the
// merge in work-item order (so the thread count never changes a result), the selection and
// the results, overlays and outgoing reference system.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>
#include <tuple>

#include <opencv2/core.hpp>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/KeptThreads.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/TargetClones.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/FinderResampling.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateFinder3Keys.h"
#include "tools/template/TemplateFinder3Publish.h"
#include "tools/template/TemplateSet.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;

XYf Map(XYf p, const M33f& m) { return TransformXYf(p, m); }

}  // namespace

namespace {
// band[x] += s[x], vectorised where the compiler can.
#if ZYL_TARGET_CLONES
__attribute__((optimize("tree-vectorize"), target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void AddBytes(uint32_t* __restrict band, const uint8_t* __restrict s, int n) {
  // The two arrays must not overlap, as __restrict promises; the sums add up over calls, so the
  // caller clears the band before each output row.
  for (int x = 0; x < n; ++x) band[x] += s[x];
}
}  // namespace

namespace {
// The rows of an image copied into another of its size in bands, on whichever threads help;
// what no thread has taken by the end of its life is copied then.
class TBandCopy {
 public:
  TBandCopy(const void* from, void* to) : from_(from), to_(to) {
    // The band count is rounded up: 130 rows give (130 + 63) / 64 = 3 bands of 64, 64 and 2 rows.
    // With either pointer null it stays 0 and Help does nothing.
    if (from && to) bands_ = (MatrRows(from) + kRows - 1) / kRows;
  }
  // An early return of the owner still leaves a complete copy, provided both images outlive this
  // object.
  ~TBandCopy() { Help(); }
  TBandCopy(const TBandCopy&) = delete;
  TBandCopy& operator=(const TBandCopy&) = delete;
  // Copies bands no thread has taken until none is left.
  void Help() {
    const size_t bytes = bands_ > 0 ? static_cast<size_t>(MatrCols(from_)) * kravik::elemSize(from_) : 0;
    // fetch_add gives each band number to one thread, so no row is written twice. Returning means
    // that no band is left to take, not that the bands other threads took are finished; whoever
    // reads the copy must first wait for those threads.
    for (int b; (b = next_.fetch_add(1)) < bands_;)
      for (int y = b * kRows, end = std::min(MatrRows(from_), y + kRows); y < end; ++y)
        std::memcpy(kravik::matrRow<uint8_t>(to_, y), kravik::matrRow<uint8_t>(const_cast<void*>(from_), y), bytes);
  }

 private:
  static constexpr int kRows = 64;
  const void* from_;
  void* to_;
  int bands_ = 0;
  std::atomic<int> next_{0};
};
}  // namespace

// The search image reduced by f as TF2DecimateMatrix does it (each pixel the rounded mean of
// its f × f block, of at most kTF3DecimateSamples² of its pixels), the blocks' columns summed a
// row band at a time; large images in as many row stripes as `threads`.
void* TF3DecimateImage(kravik::ArrState state, const void* m, int f, int threads = 1);
void* TF3DecimateImage(kravik::ArrState state, const void* m, int f, int threads) {
  // The fast way below reads every pixel of a block, which agrees with the sampled mean only while
  // f is within the sample limit; larger factors, other element types and f of 1 or less go to the
  // general routine.
  if (f <= 1 || f > kTF3DecimateSamples || !IsMatrixArray(m) || ArrElemType(m) != kravik::t::uint8)
    return TF2DecimateMatrix(state, m, f, false, kTF3DecimateSamples);
  // Incomplete blocks at the far edges are dropped: 1003 rows at f = 4 give 250 output rows, and
  // the last 3 input rows are not read.
  const int rows = MatrRows(m) / f, cols = MatrCols(m) / f;
  if (rows <= 0 || cols <= 0) return nullptr;
  void* out = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!out) return nullptr;
  const int width = cols * f;
  const uint32_t count = static_cast<uint32_t>(f) * static_cast<uint32_t>(f);
  auto stripe = [&](const cv::Range& r) {
    // Each stripe has a band buffer of its own and writes just its own output rows, so stripes can
    // run at once without a lock.
    std::vector<uint32_t> band(static_cast<size_t>(width));
    for (int i = r.start; i < r.end; ++i) {
      std::fill(band.begin(), band.end(), 0u);
      for (int a = 0; a < f; ++a) AddBytes(band.data(), kravik::matrRow<uint8_t>(m, i * f + a), width);
      uint8_t* d = kravik::matrRow<uint8_t>(out, i);
      const uint32_t* b = band.data();
      for (int j = 0; j < cols; ++j, b += f) {
        uint32_t sum = 0;
        for (int k = 0; k < f; ++k) sum += b[k];
        // Half the count is added before the integer division to round to nearest: at f = 2 a
        // block sum of 10 gives (10 + 2) / 4 = 3 for a mean of 2.5.
        d[j] = static_cast<uint8_t>((sum + count / 2) / count);
      }
    }
  };
  // Below 2^20 input pixels one thread does it all. Above, the third argument is sized so that
  // that many output rows cover about 2^15 input pixels: 2048 columns at f = 4 give 32768 / 8192 =
  // 4 rows, and very wide images still get 1.
  if (threads > 1 && static_cast<int64_t>(MatrRows(m)) * MatrCols(m) >= (1 << 20))
    RunRangeOnKeptThreads(threads, rows, std::max(1, (1 << 15) / std::max(1, MatrCols(m) * f)),
                          [&](int begin, int end) { stripe(cv::Range(begin, end)); });
  else
    stripe(cv::Range(0, rows));
  return out;
}

int TF3ThreadCount(int nThreads, int workItems);

// "NThreads" 1 or more as it stands; 0 (or less) all processors; never more than the items.
int TF3ThreadCount(int nThreads, int workItems) {
  // hardware_concurrency may return 0 when the number is unknown, hence the inner 1. The outer 1
  // below covers an empty item list: 8 threads asked for 3 items give 3, and for 0 items give 1.
  int n = nThreads >= 1 ? nThreads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, std::min(n, workItems));
}

std::vector<TTF3WorkerOutput> TF3RunItemsParallel(kravik::ArrState state, const TTF3SearchSettings& s,
                                                  const std::vector<TTF3WorkItem>& items, int N,
                                                  const std::function<void()>& idle) {
  N = std::max(1, N);
  // The items in groups whose coarse masks have the same spans (a square turned by a quarter
  // and so on): a group's first item fills its window sums, its other items read them, so
  // those are dealt only once the first has finished.  Workers take items as they come free:
  // a later item of a group already started first, else the next group's first item.  The
  // records are merged in item order and the status texts are those round-robin dealing
  // (item n to worker n mod N) leaves, so nothing depends on which worker ran what.
  struct TGroup {
    // These point into the caller's item vector, which must not grow or move until all workers are
    // done.
    std::vector<const TTF3WorkItem*> Items;
    size_t Next = 0;         // items handed out
    size_t Left = 0;         // items not finished
    bool FirstDone = false;  // its later items may be dealt
    TTF3GroupSumsPtr Sums;   // when it has more than one item
  };
  std::vector<TGroup> groups;
  {
    using TKey = std::tuple<const void*, int, int, TRowSpans>;
    std::map<TKey, size_t> index;
    for (const TTF3WorkItem& w : items) {
      const TTF2Prepared* p = w.Level;
      // The negative second part keeps such a key apart from real ones, whose row count is not
      // negative, and from each other, since Order differs: item 0 gets -1, item 1 gets -2.
      TKey key{nullptr, -1 - w.Order, 0, {}};  // an item without levels stands alone
      if (p && p->Decimated)
        key = TKey{w.CoarseImage, MatrRows(p->Decimated.Get()), MatrCols(p->Decimated.Get()),
                   s.TrueMask ? p->DecimatedSpans : TRowSpans{}};
      // When the key is new, groups.size() is the index the group gets in the next line; when it
      // is known, emplace leaves the map alone and returns the group already there. Groups
      // therefore stand in the order of their first items.
      const auto [it, added] = index.emplace(std::move(key), groups.size());
      if (added) groups.emplace_back();
      groups[it->second].Items.push_back(&w);
    }
  }
  for (TGroup& g : groups) {
    g.Left = g.Items.size();
    // A single item has nobody to share with, so its Sums stays null and the worker is handed a
    // null pointer.
    if (g.Items.size() > 1) g.Sums = TF3NewGroupSums();
  }
  // Guards started, open and each group's Next, Left and FirstDone; the searches themselves run
  // outside it.
  std::mutex lock;
  std::condition_variable dealt;
  size_t started = 0;  // groups whose first item is handed out
  size_t open = 0;     // no group before it has items to hand out
  // the next item for a worker: (group, item), or none when all are handed out
  auto take = [&](size_t& g, size_t& k) {
    // Deals under the lock. With groups of 3 items and 1 item and two workers, the first takes
    // item 0 of group 0 and the second the single item of group 1; if the second is done first, it
    // sleeps until item 0 of group 0 has finished, then the two share items 1 and 2.
    std::unique_lock<std::mutex> lk(lock);
    for (;;) {
      while (open < started && groups[open].Next == groups[open].Items.size()) ++open;
      // Later items of started groups come before new groups, so that the sums of a group are used
      // up and released early and few groups hold theirs at the same time.
      for (size_t a = open; a < started; ++a)
        if (groups[a].FirstDone && groups[a].Next < groups[a].Items.size()) {
          g = a, k = groups[a].Next++;
          return true;
        }
      if (started < groups.size()) {
        g = started++, k = groups[g].Next++;
        return true;
      }
      // Running out is told apart from having to wait: only when every group is fully dealt may a
      // worker leave. Otherwise some group still has items held back by its first one.
      if (open == groups.size()) return false;
      // This cannot sleep forever: the first item being waited for is with another worker, and
      // each worker calls finished for its item before it asks for the next. The loop then looks
      // at everything afresh, which also covers spurious wake-ups.
      dealt.wait(lk);  // the rest wait for first items still running
    }
  };
  auto finished = [&](size_t g, size_t k) {
    std::lock_guard<std::mutex> lk(lock);
    TGroup& group = groups[g];
    if (k == 0) group.FirstDone = true;
    // The last item of a group frees the shared sums at once instead of at the end of the run.
    // Left counts finished items, not dealt ones, so no worker can still be reading them.
    if (--group.Left == 0) group.Sums.reset();
    dealt.notify_all();
  };

  // One slot per worker, sized before any thread starts: each writes just its own slot, so no lock
  // is needed and the references stay valid.
  std::vector<TTF3WorkerOutput> outputs(static_cast<size_t>(N));
  const kravik::ArrLogFunc log = state ? state->logFunc : nullptr;
  const kravik::ArrErrFunc err = state ? state->errFunc : nullptr;
  auto work = [&](int w) {
    TTF3WorkerOutput& mine = outputs[static_cast<size_t>(w)];
    // Each worker gets an array state of its own, so that the arrays and errors of one search do
    // not mix with those of another thread; just the two callbacks are taken over from the
    // caller's state.
    kravik::ArrState ws = kravik::newArrState(0, 0, 0);
    if (!ws) {
      mine.ErrorText = "Kravik ERROR: no array state";  // the other workers take the items
      return;
    }
    TF3ShareCallbacks(ws, log, err);
    TTF3Worker worker;
    for (size_t g = 0, k = 0; take(g, k);) {
      const TTF3WorkItem& item = *groups[g].Items[k];
      try {
        // k == 0 marks the item that fills the group's sums; the others are told to read them.
        // take keeps to this by holding them back until FirstDone.
        worker.Run(ws, s, item, groups[g].Sums.get(), k == 0, mine);
      } catch (const std::exception& e) {
        // nothing leaves a worker; the item gives nothing
        mine.ItemErrors.emplace_back(item.Order, std::string("EXCEPTION: ") + e.what());
      }
      // Must be reached after a caught exception as well, or workers waiting for this group's
      // first item would never be woken.
      finished(g, k);
    }
    kravik::delArrState(ws, nullptr);
    // Called once this worker finds no more items, while others may still be searching; RunSearch
    // uses it to help with the image copy.
    if (idle) idle();
  };
  RunOnKeptThreads(N, work);
  return outputs;
}

bool TTemplateFinder3::MakeResampled(void* image, M33f& resampleToLocal, bool& copyPending) {
  copyPending = false;
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const XYf center{F("Center.X"), F("Center.Y")}, extent{F("DY"), F("DX")};
  const bool whole = B("WholePicture"), usePitch = B("UsePitch");
  const float scale = usePitch ? F("ResamplePitch") : F("ResamplePercent");
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(scale > 0)) {
    SetStatusText("Invalid pitch");
    return false;
  }
  const TRoiParams roi = FinderRoiParams(center, extent, whole, usePitch, scale);
  float ratio = 1;
  M33f system = IdentityM33f;
  void* r = ExtractFinderRoi(*this, state, image, roi, scale, rowGrid_, colGrid_, ratio, system);
  if (!r) return false;
  // the incoming image itself is kept for teaching: a copy, filled by the caller
  copyPending = r == image;
  // The extraction may hand back the caller's own image, which must not come under this owner's
  // control; a clone is owned instead. Its pixels are not to be relied on until the caller has
  // filled it, as copyPending tells.
  TArrOwner kept(state, r == image ? kravik::_cloneArr(state, image) : r);
  if (!kept) return false;
  // The member is replaced only now, so a run that fails above keeps the previous resampled image
  // together with its ratio and corners.
  resampled_ = std::move(kept);
  resampleToLocal = system;
  ResampleRatio = ratio;
  FinderPictureCorners(resampled_.Get(), system, PictureOrigin, PictureEnd);
  return true;
}

// Draws one record under the overlay names given. Its geometry is in resampled pixels: toLocal
// takes it to the tool's system and the mapping helpers from there to the picture, and the text is
// placed at the mapped centre.
void TTemplateFinder3::DrawRecord(const TTF3Record& r, const char* rect, const char* center, const char* axes,
                                  const char* text, const std::string& description, const M33f& toLocal) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  std::vector<XYf> corners;
  for (const XYf& c : r.Corners) corners.push_back(LocalToPixPoint(*this, state, Map(c, toLocal)));
  AddOverlayPolygon(corners, rect, 0, 1, 0, 0, true);
  const XYf pc = LocalToPixPoint(*this, state, Map(r.ResampledCenter, toLocal));
  AddOverlayPolygon({pc}, center, 5, 0, 4, 3, true);
  std::vector<Lin2f> lines;
  for (const Lin2f& a : r.Axes) {
    const XYf p = Map(a.p, toLocal), q = Map({a.p.x + a.d.x, a.p.y + a.d.y}, toLocal);
    lines.push_back(LocalToPixLine(*this, state, {p, {q.x - p.x, q.y - p.y}}));
  }
  AddOverlayLines(lines, axes, 5, 0, 3, 14, true);
  AddOverlayText(pc, text, description);
}

// Searches, filters, sorts and publishes. position, angle, scale and pose describe the first match
// in output order that reaches the threshold; without one, pose is the identity and the others
// keep what the caller put in. Clearing LastMatches ahead of the early returns keeps a failed run
// from showing old matches.
bool TTemplateFinder3::RunSearch(void* image, XYf& position, float& angle, XYf& scale, M33f& pose) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  pose = IdentityM33f;
  LastMatches.clear();
  LastThreadCount = 0;
  TTF3SearchSettings s;
  if (SampleChart) {
    SampleChart->ClearSeries();
    SampleChart->SetCaption("Best match trace line samples, polygon " + std::to_string(I("PolygonNumber")));
  }
  s.AngleStart = B("AngleStartActive") ? F("AngleStart") : 0;
  {
    // The local x axis is mapped to the result system and its direction measured there in degrees,
    // so that a rotated tool system enters the reported angles as an offset.
    const Lin2f axis = LocalToResultLine(*this, state, {{0, 0}, {1, 0}});
    s.RefAngle = static_cast<float>(std::atan2(axis.d.y, axis.d.x) * kRadToDeg);
  }
  const XYf center{F("Center.X"), F("Center.Y")}, extent{F("DY"), F("DX")};
  if (!B("WholePicture")) DrawFinderRoiOutline(*this, state, center, extent);
  M33f toLocal = IdentityM33f;
  bool copyPending = false;
  if (!MakeResampled(image, toLocal, copyPending)) return false;
  // the incoming image is searched itself while its kept copy is made in bands by workers with
  // nothing left to search (whatever is left by the end of the run, here)
  TBandCopy keptCopy(copyPending ? image : nullptr, copyPending ? resampled_.Get() : nullptr);
  // While the copy is pending, resampled_ is unfinished and must not be read, so the whole search
  // uses the incoming image. That image must stay unchanged until the copy is complete.
  const void* R = copyPending ? image : resampled_.Get();
  const int f = EffectiveDecimateFactor();
  // The huge item count keeps the thread limit to "NThreads" or the processors, as no work items
  // exist yet. At factor 1 no array is made and the coarse image is R itself.
  TArrOwner coarse(state, f == 1 ? nullptr : TF3DecimateImage(state, R, f, TF3ThreadCount(I("NThreads"), 1 << 20)));
  const void* coarseImage = f == 1 ? R : coarse.Get();
  ++InspectionCount;

  // With a raw type other than 0 the raw threshold is taken as it stands; otherwise it is a share
  // of the final one: a threshold of 80 at 70 percent gives 56.
  s.RawThreshold = I("RawType") != 0 ? F("RawThreshold") : F("Threshold") * F("RawPercent") / 100;
  s.TrueMask = B("TrueMask");
  ReadTF3IntensityLimits(*this, s);
  s.RematchPercent = I("RematchPercent");
  s.DecimateFactor = f;
  s.AngleAddActive = B("AngleAddActive"), s.AngleCHSActive = B("AngleCHSActive"), s.AngleAdd = F("AngleAdd");
  s.MustMatch = B("MustMatch");
  s.PolygonWeight = F("PolygonWeight");
  s.ResampleToLocal = toLocal;
  {
    // This f hides the decimation factor of the same name until the block ends.
    TTF3SearchSettings::TFit& f = s.Fit;
    ReadTF3CommonFitKeys(*this, SampleChart != nullptr, f);
    f.TraceOrigPixels = B("TraceOrigPixels");
    f.A = f.TraceOrigPixels && ResampleRatio > 0 ? ResampleRatio : 1.0f;
    f.MaxThresholdActive = B("MaxThresholdActive"), f.MaxThreshold = F("MaxThreshold");
    f.PPMinMatchActive = B("PPMinMatchActive"), f.PPMinMatch = F("PPMinMatch");
    f.StopIfRMSWorseActive = B("StopIfRMSWorseActive");
    f.MaxDDAngleActive = B("MaxDDAngleActive"), f.MaxDDXActive = B("MaxDDXActive"), f.MaxDDYActive = B("MaxDDYActive");
    f.MaxDDAngle = F("MaxDDAngle"), f.MaxDDX = F("MaxDDX"), f.MaxDDY = F("MaxDDY");
    f.MaxRMSActive = B("MaxRMSActive"), f.MaxRMS = F("MaxRMS");
    f.MaxDAngleActive = B("MaxDAngleActive"), f.MaxDAngle = F("MaxDAngle");
  }

  // work items: templates in order, each prepared size and angle step (the steps the levels
  // were made for, so an item never reaches beyond them)
  std::vector<TTF3WorkItem> items;
  for (size_t t = 0; t < Templates.size(); ++t) {
    TTF3Template& tt = Templates[t];
    // Reset ahead of the skip below, so that an inactive template adds nothing from an earlier run
    // to its totals.
    tt.Stats.RunBest = tt.Stats.RunMatches = tt.Stats.RunBestFlag = tt.Stats.RunMatchedFlag = 0;
    if (!tt.Active || tt.Levels.empty()) continue;
    for (const auto& row : tt.Levels)
      for (const TTF2Prepared& level : row) {
        TTF3WorkItem w;
        w.ClipBox = tt.ClipActive && tt.Levels.size() > 0 && tt.Image
                        ? Box2f{{static_cast<float>(tt.Clip.min.x), static_cast<float>(tt.Clip.min.y)},
                                {static_cast<float>(tt.Clip.max.x), static_cast<float>(tt.Clip.max.y)}}
                        : Box2f{{0, 0}, {static_cast<float>(MatrRows(tt.Image.Get())), static_cast<float>(MatrCols(tt.Image.Get()))}};
        // a clip box that did not fit was not used by the preparation either
        if (tt.ClipActive) {
          // The prepared level's height tells which area it was made from. A clip of 100 rows at
          // size 50 should give 50; if the level has 100 rows instead and the template image 200,
          // the whole image was used and the box is widened to it.
          const int h = static_cast<int>(std::trunc(level.Size / 100.0f * (tt.Clip.max.x - tt.Clip.min.x)));
          if (level.Full && MatrRows(level.Full.Get()) != h && MatrRows(level.Full.Get()) ==
                                                                     static_cast<int>(std::trunc(level.Size / 100.0f * MatrRows(tt.Image.Get()))))
            w.ClipBox = {{0, 0}, {static_cast<float>(MatrRows(tt.Image.Get())), static_cast<float>(MatrCols(tt.Image.Get()))}};
        }
        // Points into the template's levels, so Templates must not be changed while items are in
        // use.
        w.Level = &level;
        w.CoarseImage = coarseImage;
        w.Image = R;
        w.PolygonFit = tt.PolygonFit;
        w.Polygons = tt.Polygons.get();
        w.TemplateAngle = tt.Angle;
        w.TemplateCenter = tt.Center;
        w.SizePercent = level.Size;
        w.SearchAngle = level.Angle;
        w.SubActive = tt.SubActive;
        w.SubThreshold = SubThresholdValue(static_cast<int>(t));
        w.InvSubThreshold = tt.InvSubThreshold;
        w.TemplateNumber = static_cast<int>(t) + 1;
        // The position in the list, so orders are unique and run from 0. The merge, the grouping
        // and the error texts all rely on that.
        w.Order = static_cast<int>(items.size());
        items.push_back(w);
      }
  }
  const int W = static_cast<int>(items.size());
  // Nothing is active or prepared. A pending image copy is still completed, by the destructor of
  // keptCopy.
  if (W <= 0) return false;
  // the coarse image's row sums, once for all items
  const std::shared_ptr<const TTF3ImageTables> coarseTables =
      TF3MakeImageTables(coarseImage, TF3ThreadCount(I("NThreads"), 1 << 20), std::move(keptTables_));
  // small tables are kept for the next run to write over
  if (coarseTables && TF3ImageTablesBytes(*coarseTables) <= (size_t(8) << 20)) keptTables_ = coarseTables;
  // The items hold plain pointers; coarseTables keeps the tables alive until this function
  // returns, even when they are too large to be kept for the next run.
  for (TTF3WorkItem& w : items) w.CoarseTables = coarseTables.get();
  const int N = TF3ThreadCount(I("NThreads"), W);
  LastThreadCount = N;
  std::vector<TTF3WorkerOutput> outputs = TF3RunItemsParallel(state, s, items, N, [&] { keptCopy.Help(); });
  // Takes the bands that no idle worker got to. The workers have returned by now, so resampled_ is
  // complete from here on.
  keptCopy.Help();

  // merge in work-item order, whatever thread found a record
  std::vector<TTF3Record> recs;
  int initial = 0;
  for (const TTF3WorkerOutput& o : outputs) {
    initial += o.InitialCount;
    recs.insert(recs.end(), o.Results.begin(), o.Results.end());
  }
  // Order and then Sub put the records in the same sequence whatever worker found them; later ties
  // in score are broken by this sequence.
  std::stable_sort(recs.begin(), recs.end(),
                   [](const TTF3Record& a, const TTF3Record& b) { return a.Order != b.Order ? a.Order < b.Order : a.Sub < b.Sub; });
  for (TTF3Record& r : recs) r.ResultCenter = LocalToResultPoint(*this, state, r.LocalCenter);
  SetFloatValue("InitialCount", initial);

  const size_t n = recs.size();
  std::vector<float> neg(n);
  // TF3IndexSort sorts upwards, so the negated scores put the strongest record first, and equal
  // scores stay in merge order.
  for (size_t i = 0; i < n; ++i) neg[i] = -recs[i].Score;
  const std::vector<int> byScore = TF3IndexSort(neg);
  int accepted = static_cast<int>(std::count_if(recs.begin(), recs.end(), [](const TTF3Record& r) { return r.Accepted; }));
  // Later steps rely on accepted being the number of records with the flag set, so flags are
  // cleared through here; a second drop of the same record changes nothing.
  auto drop = [&](TTF3Record& r) {
    if (r.Accepted) r.Accepted = false, --accepted;
  };
  for (TTF3Record& r : recs) {
    const XYf c = r.ResultCenter;
    if ((B("MinCenterXActive") && c.x < F("MinCenterX")) || (B("MaxCenterXActive") && c.x > F("MaxCenterX")) ||
        (B("MinCenterYActive") && c.y < F("MinCenterY")) || (B("MaxCenterYActive") && c.y > F("MaxCenterY")))
      drop(r);
  }
  {
    const bool active = B("MinDistActive");
    // An automatic distance is always measured in picture pixels, since it comes from the template
    // sizes; a distance given by the user is in pixels or in the result system, as "MinDistPix"
    // says.
    const bool pixels = !active || B("MinDistPix");
    float d = 0;
    if (active) {
      d = F("MinDist");
    } else {
      float smallest = 3.4e38f;
      for (const TTF3Template& t : Templates) {
        if (!t.Image) continue;
        // The mean side length of the template, or of its clip box: 60 by 100 gives 80, and if
        // that is the smallest, the distance becomes 0.75 · 80 = 60.
        const float half = t.ClipActive ? (t.Clip.max.x - t.Clip.min.x + t.Clip.max.y - t.Clip.min.y) / 2.0f
                                        : (MatrRows(t.Image.Get()) + MatrCols(t.Image.Get())) / 2.0f;
        smallest = std::min(smallest, half);
      }
      d = 0.75f * smallest;
    }
    std::vector<XYf> where(n);
    for (size_t i = 0; i < n; ++i) where[i] = pixels ? LocalToPixPoint(*this, state, recs[i].LocalCenter) : recs[i].ResultCenter;
    for (size_t a = 0; a + 1 < n; ++a) {
      TTF3Record& ri = recs[static_cast<size_t>(byScore[a])];
      // A dropped record no longer pushes others out. With scores 90, 80 and 70 at 0, 50 and 90 on
      // a line and a distance of 60, the 80 falls to the 90, while the 70 stays: it is 90 away
      // from the first, and the second no longer counts.
      if (!ri.Accepted) continue;
      const XYf pi = where[static_cast<size_t>(byScore[a])];
      for (size_t b = n - 1; b > a; --b) {
        TTF3Record& rj = recs[static_cast<size_t>(byScore[b])];
        if (!rj.Accepted) continue;
        const XYf pj = where[static_cast<size_t>(byScore[b])];
        const double dist = std::hypot(pi.x - pj.x, pi.y - pj.y);
        // A distance that is not a number would fail the comparison and stay, so it is counted as
        // too near.
        if (dist < d || std::isnan(dist)) drop(rj);
      }
    }
  }
  const bool maxCountActive = B("MaxCountActive");
  const int maxCount = I("MaxCount");
  // Walks from the weakest record upwards until the count fits. Without "KeepStrongest" the limit
  // acts only in the output walk, where the sort order decides which matches stay.
  if (B("KeepStrongest") && maxCountActive)
    for (size_t a = n; a-- > 0 && accepted > maxCount;) drop(recs[static_cast<size_t>(byScore[a])]);

  std::vector<int> order;
  const int sortOrder = I("SortOrder");
  const bool ax = B("AscendingX"), ay = B("AscendingY");
  auto key = [](float v, bool ascending) { return ascending ? v : -v; };
  if (sortOrder == 3 || sortOrder == 4) {
    std::vector<XYf> pts(n);
    for (size_t i = 0; i < n; ++i) {
      const float kx = key(recs[i].ResultCenter.x, ax), ky = key(recs[i].ResultCenter.y, ay);
      // For order 4 the coordinates are swapped, so that one sorting routine serves both, with y
      // leading and its own distance threshold. Descending directions come from negated values.
      pts[i] = sortOrder == 3 ? XYf{kx, ky} : XYf{ky, kx};
    }
    order = SortPointIndicesXY(pts, sortOrder == 3 ? F("DistThreshold") : F("DistThresholdY"));
  } else {
    std::vector<float> keys(n);
    for (size_t i = 0; i < n; ++i)
      keys[i] = sortOrder == 1   ? key(recs[i].ResultCenter.x, ax)
                : sortOrder == 2 ? key(recs[i].ResultCenter.y, ay)
                                 : key(recs[i].Score, B("AscendingScore"));
    order = TF3IndexSort(keys);
  }

  // the output walk
  const float threshold = F("Threshold");
  const bool centersResult = B("CentersResult"), namesResult = B("NamesResult");
  const std::string separator = S("NamesSeparator");
  const bool additional = B("ActiveAdditional"), limitAdditional = B("ActiveLimitAdditional");
  const int limit = I("LimitAdditional");
  // c counts matches that reach the threshold and numbers their results from 1, low counts
  // accepted ones below it, and visited counts both so that the walk can end once all accepted
  // records have been seen.
  int c = 0, low = 0, visited = 0;
  float smallestScore = 100000, largestScore = 0, sum = 0;
  XYfArr centers;
  std::string names;
  bool first = true;
  for (int idx : order) {
    if (visited >= accepted) break;
    const TTF3Record& r = recs[static_cast<size_t>(idx)];
    if (!r.Accepted) continue;
    ++visited;
    const TTF3Template& t = Templates[static_cast<size_t>(r.TemplateNumber - 1)];
    std::vector<std::string> parts;
    // c is raised further down, so the number this match will get is c + 1. Matches below the
    // threshold get none.
    if (B("IncludeOrderStr") && r.Score >= threshold) parts.push_back(std::to_string(c + 1));
    if (B("IncludeScoreStr")) parts.push_back(FormatNumber("%.0f", r.Score));
    if (B("IncludeSubScoreStr")) parts.push_back(FormatNumber("%.0f", r.SubScore));
    if (B("IncludeIndexStr") && B("IncludeNameStr"))
      parts.push_back(std::to_string(r.TemplateNumber) + ":" + t.Name);
    else if (B("IncludeIndexStr"))
      parts.push_back(std::to_string(r.TemplateNumber));
    else if (B("IncludeNameStr"))
      parts.push_back(t.Name);
    if (B("IncludePositionStr"))
      parts.push_back(FormatNumber("(%.1f,%.1f)", r.ResultCenter.x, r.ResultCenter.y));
    if (B("IncludeAngleStr")) parts.push_back(FormatNumber("%.1f", r.Angle) + "\u00B0");
    if (B("IncludeSizeStr")) parts.push_back(FormatNumber("%.1f%%", (r.SizeX + r.SizeY) / 2));
    if (B("IncludeScaleStr")) parts.push_back(FormatNumber("(%.1f,%.1f)%%", r.SizeX, r.SizeY));
    if (B("IncludePercentStr")) parts.push_back(FormatNumber("%.0f%%", r.PolygonMatchPercent));
    std::string text = "  ";
    for (size_t k = 0; k < parts.size(); ++k) text += (k ? ", " : "") + parts[k];
    // A low match is drawn and remembered as such, but it raises neither c nor the template's
    // statistics and cannot become the best match.
    if (r.Score < threshold) {
      ++low;
      DrawRecord(r, "LowMatchRects", "LowMatchCenters", "LowMatchAxes", "LowMatchDescription", text, toLocal);
      LastMatches.push_back({r, true});
      continue;
    }
    TTF3Template& tm = Templates[static_cast<size_t>(r.TemplateNumber - 1)];
    ++tm.Stats.RunMatches, tm.Stats.RunMatchedFlag = 1;
    if (namesResult && c > 0) names += separator;
    ++c;
    if (centersResult) centers.push_back(r.ResultCenter);
    if (namesResult) names += tm.Name;
    smallestScore = std::min(smallestScore, r.Score), largestScore = std::max(largestScore, r.Score), sum += r.Score;
    // Numbered values are written up to MaxResults, and beyond it only with additional results on
    // and within their limit. If MaxResults were 10 and the limit 12, matches 11 and 12 would be
    // written and 13 not; it would still be counted and drawn.
    if (!(c > MaxResults && (!additional || (limitAdditional && limit < c)))) {
      SetPointValue(IndexedName("MatchCenter", c), r.ResultCenter);
      SetFloatValue(IndexedName("Score", c), r.Score);
      SetFloatValue(IndexedName("SubScore", c), r.SubScore);
      SetFloatValue(IndexedName("TemplateNumber", c), r.TemplateNumber);
      SetStringValue(IndexedName("Name", c), tm.Name);
      SetFloatValue(IndexedName("Angle", c), r.Angle);
      SetPointValue(IndexedName("Size", c), {r.SizeX, r.SizeY});
      SetFloatValue(IndexedName("PolygonMatchOK", c), r.PolygonMatchOK ? 1 : 0);
      SetFloatValue(IndexedName("PolygonMatchPercent", c), r.PolygonMatchPercent);
      SetFloatValue(IndexedName("PolygonMatchRMS", c), r.PolygonMatchRMS);
      SetFloatValue(IndexedName("PolygonMatchIter", c), r.PolygonMatchIter);
      SetFloatValue(IndexedName("Intensity", c), r.Intensity);
      SetFloatValue(IndexedName("STD", c), r.STD);
    }
    // The best match is the first in the chosen sort order, which need not be the one with the
    // highest score.
    if (first) {
      ++tm.Stats.RunBest, tm.Stats.RunBestFlag = 1;
      ++MatchedInspectionCount;
      first = false;
      position = r.LocalCenter;
      scale = {r.SizeX / 100, r.SizeY / 100};
      // TF3ChildSystem multiplies the pose onto the reference system, which calls for the inverse
      // of the record's pose, in line with the inverse factors it uses for single parts.
      pose = InvertMatrix33(r.Pose);
      // When the template's own angle is included, pose and angle must both carry it, so the pose
      // gets a further turn by the negated template angle; otherwise both leave it out.
      if (IncludeTemplateAngle) {
        angle = r.Angle;
        pose = MulM33f(pose, RotationM33f(-r.TemplateAngle * kDegToRad));
      } else {
        angle = r.MatchAngle;
      }
      if (SampleChart && tm.PolygonFit) ShowTF3Samples(*SampleChart, r);
      DrawRecord(r, "BestMatchRect", "BestMatchCenter", "BestMatchAxes", "BestDescription", text, toLocal);
    } else {
      DrawRecord(r, "MatchRects", "MatchCenters", "MatchAxes", "Description", text, toLocal);
    }
    // the polygon fit's outlines, trace lines and edge points
    DrawTF3FitOverlays(*this, state, r, toLocal);
    LastMatches.push_back({r, false});
    if (maxCountActive && c == maxCount) break;
  }
  // Counts all merged records, including those the position, distance and count filters dropped.
  SetFloatValue("RawCount", static_cast<double>(n));
  if (centersResult) SetXYArrayValue("AllCenters", centers);
  if (namesResult) SetStringValue("AllNames", names);
  SetMatchScoreResults(*this, c, smallestScore, largestScore, sum, low);
  // A low match already shows something in the picture, so the mark is kept for runs with neither
  // kind.
  if (c == 0 && low == 0) DrawTF3NoMatch(*this, state, image, B("WholePicture"), center);
  // each worker's text as round-robin dealing leaves it: the last error of its items
  std::vector<std::pair<int, std::string>> errors;
  for (const TTF3WorkerOutput& o : outputs) errors.insert(errors.end(), o.ItemErrors.begin(), o.ItemErrors.end());
  // Workers report errors in the order they ran into them; sorting by item order makes the
  // overwriting below independent of that.
  std::sort(errors.begin(), errors.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> texts(outputs.size());
  for (size_t k = 0; k < outputs.size(); ++k) texts[k] = outputs[k].ErrorText;
  // A later item overwrites an earlier one in its slot: with 4 workers, errors of items 2 and 6
  // both fall to slot 2, and the text of item 6 stays.
  for (const auto& [order, text] : errors) texts[static_cast<size_t>(order) % texts.size()] = text;
  for (const std::string& text : texts)
    if (!text.empty()) SetStatusText(text);
  // After the walk, so that this run's counts are final when they are added; the returns further
  // up skip it.
  for (TTF3Template& t : Templates) t.Stats.AddRunToTotals();
  return c > 0;
}

bool TTemplateFinder3::Execute(void* image) {
  // Checked ahead of the shared frame, so a bad image fails even with "FailIfNone" off.
  if (!IsMatrixArray(image) || ArrElemType(image) != kravik::t::uint8) {
    SetStatusText("Bad image pointer");
    return false;
  }
  return ExecuteTF3Finder(*this, [&] {
    XYf position{0, 0}, scale{1, 1};
    float angle = 0;
    M33f pose = IdentityM33f;
    const bool found = RunSearch(image, position, angle, scale, pose);
    // A run without a match leaves ChildSystem as it was. found itself is returned, and the frame
    // around the search decides whether a miss counts as a failure.
    if (found) {
      ChildSystem = TF3ChildSystem(*this, GetReferenceSystem(), pose, position, angle, &scale);
      DrawAllAxes();
    }
    return found;
  });
}

}  // namespace zyl
