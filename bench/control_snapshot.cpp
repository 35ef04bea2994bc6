// deps: zyl_control_ui zyl_tools_blob zyl_tools_data
// The control's inspection cycle on a simulated 2048 x 2048 8-bit camera beside the
// camera's own grab-to-delivery (grab, completion on the driver's thread, the frame taken
// and the one before handed back), each run with an empty tool list and with the sample's
// tool list (two blob tools and a tool of the second image, which does not run here).
//   headless: Snapshot through the control's dispatch, the image placed in its view, the
//             script "OnImage" (which runs "Inspect" and sends an Info event), the event
//             delivered to a connected sink;
//   frame:    the same on the main frame with its user interface (offscreen) on the Qt
//             event loop; the overlay image view repaints at the screen's frame rate, not
//             once an image;
//   live:     the frame's live video (interval 1 ms): the time is per image inspected.
// What painting costs the frame's cycle: the frame's cycle beside the same frame whose image
// widget does not repaint (updates off), everything else as it is.
// With the sample's tools the peer runs them too, bare: the same grab, then each tool of the
// grabbed image reset, prepared and executed on the image cache's matrix over the frame.
// Every cycle's event is counted, and the frame's repaints; the check compares the frame each
// side delivers with the driver's pattern, and both sides' tool results.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "bench/BenchPairs.h"
#include "bench/SimCameraRig.h"
#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "control/ImgViewCore.h"
#include "control/ZYLImage.h"
#include "control/ui/ImgViewQt.h"
#include "foundation/BitmapList.h"
#include "foundation/MainThread.h"
#include "foundation/VrkXXInifile.h"
#include "scripting/ScriptList.h"
#include "tools/blob/BlobTool.h"
#include "tools/data/DummyTool.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"

namespace {

using namespace zyl;
using namespace zyl::com;

constexpr int kSize = 2048;
constexpr double kBrightness = 0.5;  // what the control's camera image applies
const char* const kSampleTools = ZYL_SOURCE_DIR "/samples/ZYLImage/Tools.vrk";

// Pixels of the driver's frame that differ from its pattern at the port's current frame.
int PatternMismatches(TCamera* cam, const TBitmap* b) {
  int32_t frame = 0;
  if (!b || b->Width() != kSize || b->Height() != kSize || !cam->GetProperty("FrameCount", frame)) return -1;
  int wrong = 0;
  for (int r = 0; r < kSize; r += 61)
    for (int c = 0; c < kSize; c += 7)
      wrong += b->ScanLine(r)[c] != static_cast<uint8_t>(((r + c + 4 * frame) & 255) * kBrightness);
  return wrong;
}

// ---- bare: the camera's own delivery ----

struct BareRig : zylbench::TSimCameraRig {
  std::unique_ptr<TXBitmap> shown;  // held until the next frame, then handed back

  BareRig() : TSimCameraRig("ZylBenchCtlBare") { cam->SetBrightness(kBrightness); }
  ~BareRig() { shown.reset(); }
  void Cycle() {
    GrabAndWait();
    std::unique_ptr<TXBitmap> frame = cam->GetBitmap(true);
    benchmark::DoNotOptimize(frame.get());
    cam->RecycleBitmap(std::move(shown));
    shown = std::move(frame);
  }
};

// ---- bare with the sample's tools: the same grab, then each tool of the grabbed image run
// directly (reset, prepared, executed on the cache's matrix over the frame), as a list runs
// it but without the list, the script, the view or the event ----

struct BareToolsRig : BareRig {
  TBitmapViewList images;
  TImageCache cache{&images};
  TChecker tools;

  BareToolsRig() {
    images.Add(nullptr);
    cache.SetCount(1);
    tools.SetImageCache(&cache);
    TVrkXXInifile file("Tools"), store("Vrk");
    file.LoadFromFile(kSampleTools);
    store.SetSectionXml("Tools", file.GetSectionXml(""));
    tools.LoadTools(store, "Tools");
  }
  ~BareToolsRig() { tools.SetImageCache(nullptr); }
  void Cycle() {
    BareRig::Cycle();
    images.Set(0, shown.get());
    cache.SetEntry(0, shown.get());
    for (int i = 0; i < tools.Count(); ++i) {
      TCustomCheckerTool* t = tools.GetTool(i);
      if (t->GetImageIndex() != 0 || !t->GetActive()) continue;
      t->Reset();
      t->Prepare();
      t->ImageFromCache = true;
      t->SetState(t->Execute(cache.GetMatrix(0, t->GetColorPlane())) ? toolstate::Executed : toolstate::Error);
    }
  }
};

// The results of the list's tools as texts, the run times left out.
std::vector<std::string> ToolResults(TChecker& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) {
    TCustomCheckerTool* t = list.GetTool(i);
    out.push_back(t->GetName() + " state " + std::to_string(static_cast<int>(t->State())));
    const TVectorDescriptor& r = t->Results();
    for (int k = 0; k < r.Count(); ++k)
      if (r.GetItem(k) && r.GetItem(k) != t->AnalyzeTimeItem()) out.push_back(r.GetItem(k)->Name() + "=" + r.GetItem(k)->GetAsText());
  }
  return out;
}

// ---- the control, headless ----

class TCountingSink final : public IDispatch {
 public:
  int Events = 0;
  HRESULT QueryInterface(const IID& iid, IUnknown** out) override {
    *out = nullptr;
    if (!(iid == IUnknown::Iid() || iid == IDispatch::Iid() || iid == ostrel::DIID_IZYLImageEvents()))
      return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override { return refs_.Drop(); }
  HRESULT GetIDsOfNames(const std::vector<std::string>&, std::vector<DISPID>&) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, uint16_t, const TDispArgs&, TVariant*) override {
    if (id == ostrel::DISPID_OnInfo) ++Events;
    return S_OK;
  }

 private:
  TRefCount refs_;
};

// The camera, its image "Big", the script and the tool list on a frame core.
TCamera* SetUpCore(TImgViewCore& core, const std::string& ns, bool sampleTools) {
  core.Cameras().SetCounterName(ns);
  TCamera* cam = core.Cameras().AddNew();
  zylbench::SetUpSimCamera(cam);
  TCameraImage* img = core.CameraImages().InsertImage(0);
  img->Name = "Big";
  img->Camera = cam;
  core.RebuildViews(core.Config().Document());
  core.Scripts().FindScript("OnImage")->Lines = {"ExecuteCmd('Inspect', '')", "ExecuteCmd('Info', 'done')"};
  core.RegisterScripts();
  if (sampleTools) core.ToolList()->LoadFromFile(kSampleTools, "");
  return cam;
}

// The sample's blob tools ran on the image (their verdict on this pattern aside) and the tool
// of the second image did not.
bool ToolsRan(TImgViewCore& core, bool sampleTools) {
  TChecker& list = *core.ToolList();
  if (!sampleTools) return list.Count() == 0;
  int blobs = 0, others = 0;
  for (int i = 0; i < list.Count(); ++i) {
    TCustomCheckerTool* t = list.GetTool(i);
    if (dynamic_cast<TBlobTool*>(t)) blobs += t->State() == toolstate::Executed || t->State() == toolstate::Error;
    else if (dynamic_cast<TDummyTool*>(t)) others += t->State() == toolstate::Unknown;
  }
  return blobs == 2 && others == 1;
}

struct HeadlessRig {
  std::string ns = "ZylBenchCtl" + std::to_string(getpid());
  MainThreadPoster qtPoster = SetMainThreadPoster({});  // the plain queue while headless
  TImgViewCore* core = nullptr;
  ComPtr<IDispatch> control;
  TCamera* cam = nullptr;
  TCountingSink sink;
  IConnectionPoint* point = nullptr;
  uint32_t cookie = 0;
  bool tools;

  explicit HeadlessRig(bool sampleTools) : tools(sampleTools) {
    auto frame = std::make_unique<TImgViewCore>();
    core = frame.get();
    control = ComPtr<IDispatch>::Attach(new TZYLImage(std::move(frame)));
    cam = SetUpCore(*core, ns, sampleTools);
    ComPtr<IConnectionPointContainer> cpc;
    QueryInterfaceAs(control.Get(), cpc);
    cpc->FindConnectionPoint(ostrel::DIID_IZYLImageEvents(), &point);
    point->Advise(&sink, &cookie);
  }
  ~HeadlessRig() {
    point->Unadvise(cookie);
    point->Release();
    control.Reset();
    TStateCounter::Unlink(ns);
    SetMainThreadPoster(qtPoster);
  }
  void Cycle() {
    const int before = sink.Events;
    control->Invoke(ostrel::DISPID_Snapshot, DISPATCH_METHOD, {}, nullptr);
    while (sink.Events == before) ProcessMainThreadQueue(std::chrono::milliseconds(50));
  }
  zylbench::Verdict Check() {
    const int before = sink.Events;
    for (int i = 0; i < 3; ++i) Cycle();
    const int wrong = PatternMismatches(cam, core->View(0).Bitmap.get());
    const bool ran = ToolsRan(*core, tools);
    return {wrong == 0 && sink.Events == before + 3 && ran,
            "frame " + std::string(wrong == 0 ? "as driven" : "WRONG") + ", " + std::to_string(sink.Events - before) +
                " events of 3" + (tools ? (ran ? ", tools ran" : ", TOOLS DID NOT RUN") : "")};
  }
};

// ---- the main frame ----

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

struct FrameStats {
  double images = 0, paints = 0, seconds = 0;
};
std::map<std::string, std::vector<FrameStats>>& FrameRuns() {
  static std::map<std::string, std::vector<FrameStats>> runs;
  return runs;
}

struct FrameRig {
  std::string ns = "ZylBenchFrame" + std::to_string(getpid());
  std::unique_ptr<TImgViewQt> frame;
  TCamera* cam = nullptr;
  TPaintCounter paints;
  int events = 0;
  bool tools;

  explicit FrameRig(bool sampleTools) : tools(sampleTools) {
    static int n = 0;
    frame = std::make_unique<TImgViewQt>("BenchFrame" + std::to_string(++n));
    frame->OnInfo = [this](const std::string&) { ++events; };
    QWidget* w = frame->Widget(nullptr);
    w->resize(800, 600);
    w->show();
    cam = SetUpCore(*frame, ns, sampleTools);
    QCoreApplication::processEvents();
    Widget()->installEventFilter(&paints);
  }
  ~FrameRig() {
    if (frame->GetLiveVideo()) frame->SetLiveVideo(false);
    frame.reset();
    TStateCounter::Unlink(ns);
  }
  TOverlayImageWidget* Widget() const { return frame->ImageView()->GetView(0)->OverlayImage(); }
  void WaitForEvent(int before) {
    while (events == before) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  void Cycle() {
    const int before = events;
    frame->Snapshot();
    WaitForEvent(before);
  }
  void StartLive() {
    frame->SetLiveVideoInterval(1);
    frame->SetLiveVideo(true);
  }
  // Runs the body's loop and records images and repaints per second of this run.
  template <class F>
  void Timed(benchmark::State& st, const std::string& topic, F&& each) {
    const int events0 = events, paints0 = paints.Paints;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : st) each();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    FrameRuns()[topic].push_back({static_cast<double>(events - events0), static_cast<double>(paints.Paints - paints0), s});
    st.counters["paints_per_s"] = (paints.Paints - paints0) / s;
  }
  zylbench::Verdict Check(bool live) {
    const int before = events;
    int32_t frames0 = 0, frames1 = 0;
    cam->GetProperty("FrameCount", frames0);
    if (live) {
      StartLive();
      for (int i = 0; i < 5; ++i) WaitForEvent(events);
      frame->SetLiveVideo(false);
      // A grab already started still completes, is inspected and sends its event.
      QCoreApplication::processEvents();
      while (!frame->SnapshotEnabled()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    } else {
      for (int i = 0; i < 3; ++i) Cycle();
    }
    cam->GetProperty("FrameCount", frames1);
    const int images = events - before, grabs = frames1 - frames0;
    const int wrong = PatternMismatches(cam, frame->View(0).Bitmap.get());
    const bool ran = ToolsRan(*frame, tools);
    return {wrong == 0 && images == grabs && images >= 3 && ran,
            "frame " + std::string(wrong == 0 ? "as driven" : "WRONG") + ", " + std::to_string(images) + " events of " +
                std::to_string(grabs) + " images" + (tools ? (ran ? ", tools ran" : ", TOOLS DID NOT RUN") : "")};
  }
};

// Both sides' tools give the same results on the same three frames (one rig at a time: the
// simulated driver serves one open camera).
zylbench::Verdict SameToolResults() {
  std::vector<std::string> a, b;
  {
    HeadlessRig ours(true);
    for (int i = 0; i < 3; ++i) ours.Cycle();
    a = ToolResults(*ours.core->ToolList());
  }
  {
    BareToolsRig bare;
    for (int i = 0; i < 3; ++i) bare.Cycle();
    b = ToolResults(bare.tools);
  }
  return {a == b && a.size() > 3, a == b ? std::to_string(a.size()) + " tool results equal" : "TOOL RESULTS DIFFER"};
}

zylbench::Verdict Both(const zylbench::Verdict& a, const zylbench::Verdict& b) {
  return {a.ok && b.ok, a.note + "; " + b.note};
}

void AddPairs(bool sampleTools) {
  const std::string list = sampleTools ? ", sample tools" : ", no tools";
  // With the sample's tools the peer runs them too, bare.
  auto bare = [sampleTools](benchmark::State& st) {
    if (sampleTools) {
      BareToolsRig rig;
      for (auto _ : st) rig.Cycle();
    } else {
      BareRig rig;
      for (auto _ : st) rig.Cycle();
    }
  };
  zylbench::Pair(
      "headless cycle" + list,
      [sampleTools](benchmark::State& st) {
        HeadlessRig rig(sampleTools);
        for (auto _ : st) rig.Cycle();
      },
      bare,
      [sampleTools] {
        const zylbench::Verdict v = HeadlessRig(sampleTools).Check();
        return sampleTools ? Both(v, SameToolResults()) : v;
      },
      false, "bare");
  const std::string frameTopic = "frame cycle" + list;
  zylbench::Pair(
      frameTopic,
      [sampleTools, frameTopic](benchmark::State& st) {
        FrameRig rig(sampleTools);
        rig.Timed(st, frameTopic, [&] { rig.Cycle(); });
      },
      bare, [sampleTools] { return FrameRig(sampleTools).Check(false); }, false, "bare");
  const std::string paintTopic = "frame painted / unpainted" + list;
  zylbench::Pair(
      paintTopic,
      [sampleTools, paintTopic](benchmark::State& st) {
        FrameRig rig(sampleTools);
        rig.Timed(st, paintTopic, [&] { rig.Cycle(); });
      },
      [sampleTools, paintTopic](benchmark::State& st) {
        FrameRig rig(sampleTools);
        rig.Widget()->setUpdatesEnabled(false);
        rig.Timed(st, paintTopic + ", unpainted", [&] { rig.Cycle(); });
      },
      [sampleTools] {
        FrameRig unpainted(sampleTools);
        unpainted.Widget()->setUpdatesEnabled(false);
        const zylbench::Verdict v = unpainted.Check(false);
        return zylbench::Verdict{v.ok && unpainted.paints.Paints == 0,
                                 "unpainted: " + v.note + ", " + std::to_string(unpainted.paints.Paints) + " repaints"};
      },
      false, "unpainted");
  const std::string liveTopic = "frame live video" + list;
  zylbench::Pair(
      liveTopic,
      [sampleTools, liveTopic](benchmark::State& st) {
        FrameRig rig(sampleTools);
        rig.StartLive();
        rig.Timed(st, liveTopic, [&] { rig.WaitForEvent(rig.events); });
        rig.frame->SetLiveVideo(false);
      },
      bare, [sampleTools] { return FrameRig(sampleTools).Check(true); }, false, "bare");
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallQtMainThreadPoster();
  AddPairs(false);
  AddPairs(true);
  const int rc = zylbench::Main(argc, argv, "control cycle at 2048 x 2048");
  std::printf("\nframe runs (median of the repetitions): images and repaints per second\n");
  for (const auto& [topic, runs] : FrameRuns()) {
    std::vector<double> images, paints;
    for (const FrameStats& r : runs) {
      images.push_back(r.images / r.seconds);
      paints.push_back(r.paints / r.seconds);
    }
    std::printf("  %-34s %8.0f images/s %6.1f repaints/s\n", topic.c_str(), Median(images), Median(paints));
  }
  return rc;
}
