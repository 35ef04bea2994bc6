// deps: zyl_control_ui
// One control cycle on a simulated 2048 x 2048 8-bit camera: Snapshot, the image shown in
// its view, the script "OnImage" (which runs "Inspect" over the tool list and sends an
// Info event), and the event delivered to a connected sink of the control.  The bare
// figure in the same run is the camera's own grab-to-delivery (grab, completion on the
// driver's thread, the bitmap taken), as the cameras bench measures it.  The frame cycle is
// the same on the main frame with its user interface (offscreen): the image goes into its
// overlay image view, which paints it, and the cycle runs on the Qt event loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include <QApplication>
#include <QCoreApplication>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"
#include "control/ImgViewCore.h"
#include "control/ZYLImage.h"
#include "control/ui/ImgViewQt.h"
#include "foundation/MainThread.h"
#include "scripting/ScriptList.h"

namespace {

using namespace zyl;
using namespace zyl::com;

void SetUpCamera(TCamera* cam) {
  cam->SetDriver("../lib/libzylsimgrab.so");
  cam->SetName("SimCamera");
  cam->SetProperty("Width", 2048);
  cam->SetProperty("Height", 2048);
  cam->SetProperty("PixelSize", 8);
  cam->SetProperty("Delay", 0);
  cam->SetOpen(true);
}

void BM_BareGrabToDelivery(benchmark::State& state) {
  const std::string ns = "ZylBenchCtlBare" + std::to_string(getpid());
  TCameraList list;
  list.SetCounterName(ns);
  std::mutex m;
  std::condition_variable cv;
  int done = 0;
  list.OnGrabDone = [&](TCamera*) {
    std::lock_guard lock(m);
    ++done;
    cv.notify_all();
  };
  TCamera* cam = list.AddNew();
  SetUpCamera(cam);
  cam->SetBrightness(0.5);  // what the control's camera image applies
  std::unique_ptr<TXBitmap> shown;  // held until the next frame, then handed back
  for (auto _ : state) {
    int target;
    {
      std::lock_guard lock(m);
      target = done + 1;
    }
    cam->Grab();
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return done >= target; });
    }
    std::unique_ptr<TXBitmap> frame = cam->GetBitmap(true);
    benchmark::DoNotOptimize(frame.get());
    cam->RecycleBitmap(std::move(shown));
    shown = std::move(frame);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  list.Clear();
  TStateCounter::Unlink(ns);
}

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

void BM_ControlSnapshotCycle(benchmark::State& state) {
  const std::string ns = "ZylBenchCtl" + std::to_string(getpid());
  auto frame = std::make_unique<TImgViewCore>();
  TImgViewCore* core = frame.get();
  auto control = ComPtr<IDispatch>::Attach(new TZYLImage(std::move(frame)));
  core->Cameras().SetCounterName(ns);
  TCamera* cam = core->Cameras().AddNew();
  SetUpCamera(cam);
  TCameraImage* img = core->CameraImages().InsertImage(0);
  img->Name = "Big";
  img->Camera = cam;
  core->RebuildViews(core->Config().Document());
  core->Scripts().FindScript("OnImage")->Lines = {"ExecuteCmd('Inspect', '')", "ExecuteCmd('Info', 'done')"};
  core->RegisterScripts();

  TCountingSink sink;
  ComPtr<IConnectionPointContainer> cpc;
  QueryInterfaceAs(control.Get(), cpc);
  IConnectionPoint* point = nullptr;
  cpc->FindConnectionPoint(ostrel::DIID_IZYLImageEvents(), &point);
  uint32_t cookie = 0;
  point->Advise(&sink, &cookie);

  for (auto _ : state) {
    int before = sink.Events;
    control->Invoke(ostrel::DISPID_Snapshot, DISPATCH_METHOD, {}, nullptr);
    while (sink.Events == before) ProcessMainThreadQueue(std::chrono::milliseconds(50));
  }
  if (!core->View(0).Bitmap || core->View(0).Bitmap->Width() != 2048) state.SkipWithError("no image shown");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  point->Unadvise(cookie);
  point->Release();
  control.Reset();
  TStateCounter::Unlink(ns);
}

void BM_FrameSnapshotCycle(benchmark::State& state) {
  const std::string ns = "ZylBenchFrame" + std::to_string(getpid());
  auto frame = std::make_unique<TImgViewQt>("BenchFrame");
  int events = 0;
  frame->OnInfo = [&](const std::string&) { ++events; };
  QWidget* w = frame->Widget(nullptr);
  w->resize(800, 600);
  w->show();
  frame->Cameras().SetCounterName(ns);
  TCamera* cam = frame->Cameras().AddNew();
  SetUpCamera(cam);
  TCameraImage* img = frame->CameraImages().InsertImage(0);
  img->Name = "Big";
  img->Camera = cam;
  frame->RebuildViews(frame->Config().Document());
  frame->Scripts().FindScript("OnImage")->Lines = {"ExecuteCmd('Inspect', '')", "ExecuteCmd('Info', 'done')"};
  frame->RegisterScripts();
  for (auto _ : state) {
    int before = events;
    frame->Snapshot();
    while (events == before) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();  // the view paints the new image
  }
  if (!frame->View(0).Bitmap || frame->View(0).Bitmap->Width() != 2048) state.SkipWithError("no image shown");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  frame.reset();
  TStateCounter::Unlink(ns);
}

}  // namespace

BENCHMARK(BM_BareGrabToDelivery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ControlSnapshotCycle)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: the frame puts the engine's main-thread work onto the Qt event loop for good.
BENCHMARK(BM_FrameSnapshotCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
