// The worker side of the third-generation finder: one work item per template, size step and
// angle step; the correlation search of an item's coarse template over the coarse image, the
// refinement of decimated candidates at full resolution in a window symmetric about each
// candidate, the sub-region score, and the placement of each match.  Everything here reads
// only its arguments and writes only its own outputs, so workers can run side by side.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "tools/template/TemplateFinder2Prep.h"

namespace zyl {

// The decimation of TemplateFinder3 averages at most this many samples along each side of a block.
inline constexpr int kTF3DecimateSamples = 100;

class TXPolygonList;

// Row sums of a search image, built once per run and read by every item that searches it;
// large images in row stripes on up to `threads` threads.  The arrays of `reuse` (tables of
// an earlier run) are written over when nothing else holds them and the image has its size.
struct TTF3ImageTables;
std::shared_ptr<const TTF3ImageTables> TF3MakeImageTables(const void* image, int threads = 1,
                                                          std::shared_ptr<const TTF3ImageTables> reuse = nullptr);
// The bytes the tables hold.
size_t TF3ImageTablesBytes(const TTF3ImageTables& t);

struct TTF3WorkItem;
struct TTF3Candidate;
struct TTF3Record;
// Places a candidate of an item as a match (the finder's own geometry); `error` may receive
// the item's status text.
using TTF3PlaceFunc = std::function<TTF3Record(ArrState, const TTF3WorkItem&, const TTF3Candidate&, std::string*)>;

// The settings a worker reads, taken from the tool once per run.
struct TTF3SearchSettings {
  bool TrueMask = true;
  bool MinStdRatioActive = true;
  float MinStdRatio = 0.25f;
  bool StdRatioOneSided = false;  // reject only windows of too little spread, not of too much
  bool MinIntensActive = false, MaxIntensActive = false, MinSTDActive = false, MaxSTDActive = false;
  float MinIntens = 50, MaxIntens = 150, MinSTD = 10, MaxSTD = 20;
  int RematchPercent = 100;
  float RawThreshold = 80;
  int DecimateFactor = 1;
  // decimated candidates searched again at full resolution; off: their positions scaled up
  bool RunRematch = true;
  // placement instead of TF3PlaceMatch
  TTF3PlaceFunc Place;
  float RefAngle = 0;
  float AngleStart = 0;
  bool AngleAddActive = false, AngleCHSActive = false;
  float AngleAdd = 180;
  bool MustMatch = true;
  float PolygonWeight = 75;
  M33f ResampleToLocal = IdentityM33f;
  // the polygon fit
  struct TFit {
    float A = 1;  // incoming-image pixels per resampled pixel when trace settings count in those
    bool ClosedPolygons = false, UseTraceLineCount = false;
    int TraceLines = 21;
    float StepLength = 2, TraceStart = -10, TraceStop = 10, TraceStep = 1;
    int TraceWidth = 0, SmoothBase = 3, SmoothCount = 1, Differentiation = 1;
    bool PThresholdActive = false;
    float PThreshold = 50, EdgeThreshold = 10;
    bool MaxThresholdActive = false;
    float MaxThreshold = 150;
    int Polarity = 0, EdgeMode = 0, EdgeSelect = 1;
    // edge mode 2 finds threshold crossings at the percent threshold (else it finds none)
    bool PercentThresholdMode = false;
    bool PPMinMatchActive = false;
    float PPMinMatch = 50;
    int EdgeMatchType = 0, EdgeMatchCount = 2;
    bool KeepPercentDynamic = false;  // keep 50 x found / lines + 50 percent instead
    float KeepPercent = 80;
    bool StopPercentActive = false;
    float StopPercent = 50;
    bool StopIfWorseActive = false, StopIfRMSWorseActive = false;
    bool StopOnFitActive = false;  // no further regular passes once StopOnFit percent of the lines have an edge
    float StopOnFit = 80;
    int PeakCapacity = 0;  // room of the peak list; 0: twice the search image's rows and columns
    bool MaxDDAngleActive = false, MaxDDXActive = false, MaxDDYActive = false;
    float MaxDDAngle = 5, MaxDDX = 3, MaxDDY = 3;
    bool FinalFitActive = true;
    float FinalFitDist = 1;
    bool MinPercentActive = false, MaxRMSActive = false, MaxDAngleActive = false, MaxDDistActive = false;
    bool MaxDXActive = false, MaxDYActive = false;
    float MinPercent = 95, MaxRMS = 0.5f, MaxDAngle = 5, MaxDDist = 5, MaxDX = 3, MaxDY = 3;
    bool TraceOrigPixels = true;
    int PolygonNumber = 1;
    // profile recording for a sample chart: the trace lines of polygon PolygonNumber chosen
    // by SampleMode (0 middle, 1 first, middle and last, 2 the 1-based Selection)
    bool SampleDialogActive = false;
    int SampleMode = 0;
    std::vector<int> Selection;
  } Fit;
};

// One template at one size and one angle; the arrays are borrowed from the tool's levels.
struct TTF3WorkItem {
  Box2f ClipBox{{0, 0}, {0, 0}};
  const TTF2Prepared* Level = nullptr;
  const void* CoarseImage = nullptr;
  const TTF3ImageTables* CoarseTables = nullptr;  // of CoarseImage, or none
  const void* Image = nullptr;
  bool PolygonFit = false;
  const TXPolygonList* Polygons = nullptr;
  float TemplateAngle = 0;
  XYf TemplateCenter{0, 0};
  float SizePercent = 100;
  float SearchAngle = 0;
  bool SubActive = false;
  float SubThreshold = 100;
  bool InvSubThreshold = false;
  int TemplateNumber = 0;
  int Order = 0;  // index of the item in the run, for a thread-independent merge
};

// A candidate position (top-left of the template window) with its values.
struct TTF3Candidate {
  XYf Position{0, 0};
  float Score = 0;
  float SubScore = 0;
  float Intensity = 0;
  float STD = 0;
};

// One match.
struct TTF3Record {
  bool Accepted = true;
  int TemplateNumber = 0;
  float Score = 0, SubScore = 0, Intensity = 0, STD = 0;
  XYf ResampledCenter{0, 0}, LocalCenter{0, 0}, ResultCenter{0, 0};
  float MatchAngle = 0, TemplateAngle = 0, Angle = 0;
  float SizeX = 100, SizeY = 100;
  bool PolygonMatchOK = false;
  float PolygonMatchPercent = 0, PolygonMatchRMS = 0;
  int PolygonMatchIter = 0;
  XYf Corners[4]{};
  Lin2f Axes[2]{};
  M33f Pose = IdentityM33f;
  // the polygon fit, in resampled-image pixels
  std::vector<std::vector<XYf>> PolygonOrig, Polygon;  // empty entries for inactive polygons
  std::vector<int> PolygonClosed;
  std::vector<Lin2f> TraceLinesOrig, TraceLines;
  std::vector<XYf> MatchedPointsOrig, MatchedPoints;
  // the recorded profiles of the last pass (smoothed, differentiated; values times SampleScale)
  std::vector<std::vector<float>> Samples;
  std::vector<std::string> SampleNames;
  float SampleScale = 1, SampleThreshold = 0;
  int SampleEdgeMode = 0, SamplePolarity = 0;
  int Order = 0;  // work item, then candidate order
  int Sub = 0;
};

// The correlation search of one template over one image: one candidate per 8-connected region
// of scores at or above `threshold`, at its brightest position.  `limits` applies the
// intensity and spread limits (the undecimated search).  `tooSmall` when the template does
// not fit.  `state` holds the temporary arrays.
std::vector<TTF3Candidate> TF3MatchTemplateInImage(ArrState state, const TTF3SearchSettings& s, const void* templ,
                                                   const void* mask, const TRowSpans& spans, const void* image,
                                                   int maskedOut, float threshold, const std::vector<XYf>* subPoints,
                                                   bool limits, bool& tooSmall);

// Each coarse candidate searched again at full resolution: a window of ±hw pixels about
// factor × its position (hw = RematchPercent × factor / 100), first on a grid of step
// d = ⌊√factor × 1.28⌋ symmetric about that position, then pixel by pixel about the best grid
// point.  Candidates whose best score stays below `threshold` are dropped.
std::vector<TTF3Candidate> TF3RematchTemplate(ArrState state, const TTF3SearchSettings& s,
                                              const std::vector<TTF3Candidate>& coarse,
                                              int factor, const void* templ, const void* mask,
                                              const TRowSpans& spans, const void* image, int maskedOut,
                                              float threshold, const std::vector<XYf>* subPoints);

// ⌊255 · Stv² / (Svv · Stt)⌋ of the template at ⌊q⌋ against the image at position + q (bilinear),
// single-precision sums; 0 for no points or a flat side.
int TF3SubTemplateScore(const void* templ, const void* image, const std::vector<XYf>& subPoints, XYf position);

// The per-match geometry and values of a candidate of an item (everything but LocalCenter's
// mapping into the result system, which the tool does).
// With PolygonFit the polygon fit runs in `state` (none: no fit).
TTF3Record TF3PlaceMatch(ArrState state, const TTF3SearchSettings& s, const TTF3WorkItem& item, const TTF3Candidate& c,
                         std::string* error = nullptr);

// The polygons of a match placed by `transform` (template pixels to resampled pixels) and
// fitted to the edges of `image`; `correction` receives the transform applied after
// `transform`, the record the polygon results.  Answers the fit verdict; `error` is set for
// a polygon without a path.
bool TF3FitTemplatePolygons(ArrState state, const TTF3SearchSettings& s, const void* image, const TXPolygonList& polygons,
                            const M33f& transform, M33f& correction, TTF3Record& record, std::string& error);

// Called in a worker thread: the worker's state reports through `log` and `err`, one call at
// a time over all workers (they are not written for several callers at once).
void TF3ShareCallbacks(ArrState worker, kravik::ArrLogFunc log, kravik::ArrErrFunc err);

// A worker's run over its items.
struct TTF3WorkerOutput {
  std::vector<TTF3Record> Results;
  int InitialCount = 0;
  std::string ErrorText;
  std::vector<std::pair<int, std::string>> ItemErrors;  // (item order, the item's last error)
};

// The window sums the items of a group (equal coarse masks) share: the first item's run fills
// them, the group's later items, run after it on any worker, read them.
struct TTF3GroupSums;
struct TTF3GroupSumsDeleter {
  void operator()(TTF3GroupSums* p) const;
};
using TTF3GroupSumsPtr = std::unique_ptr<TTF3GroupSums, TTF3GroupSumsDeleter>;
TTF3GroupSumsPtr TF3NewGroupSums();

// A worker: runs items one at a time, keeping its scratch arrays between them.
class TTF3Worker {
 public:
  TTF3Worker();
  ~TTF3Worker();
  TTF3Worker(const TTF3Worker&) = delete;
  TTF3Worker& operator=(const TTF3Worker&) = delete;
  // One item: its records and initial count added to `out`, its last error (if any) to
  // out.ItemErrors.  `sums`: its group's shared sums (none: not shared), filled by this run
  // when `fill`, else read when filled.
  void Run(ArrState state, const TTF3SearchSettings& s, const TTF3WorkItem& item, TTF3GroupSums* sums, bool fill,
           TTF3WorkerOutput& out);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The items on `threads` workers (each with its own array state sharing the callbacks of
// `state`, on threads kept between runs), dealt as they come free; one output per worker.
// `idle` is called on every worker once no item is left for it.
std::vector<TTF3WorkerOutput> TF3RunItemsParallel(ArrState state, const TTF3SearchSettings& s,
                                                  const std::vector<TTF3WorkItem>& items, int threads,
                                                  const std::function<void()>& idle = {});
// "NThreads" 1 or more as it stands; 0 (or less) all processors; never more than the items.
int TF3ThreadCount(int nThreads, int workItems);
// The search image reduced by f (each pixel the rounded mean of its f × f block).
void* TF3DecimateImage(ArrState state, const void* m, int f, int threads);

}  // namespace zyl
