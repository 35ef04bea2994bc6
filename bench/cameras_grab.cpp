// deps: zyl_cameras
// Grab-to-delivery latency and frame rate of a simulated 2048 x 2048 8-bit camera without
// delay: completion on the driver's thread, then the rows taken as a bitmap.  The OpenCV
// reference copies a frame of the same size (the least any delivery costs).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/StateCounter.h"
#include "bench/SimCameraRig.h"

namespace {

using namespace zyl;

// A rig whose port completes on the driver's thread, or within the grab call.
struct SimRig : zylbench::TSimCameraRig {
  explicit SimRig(bool sync) : TSimCameraRig("ZylBenchGrab", sync) {}
};

void BM_GrabToCompletion(benchmark::State& state) {
  SimRig rig(false);
  if (!rig.cam->IsOpen()) {
    state.SkipWithError("simulated camera did not open");
    return;
  }
  for (auto _ : state)
    if (!rig.GrabAndWait()) state.SkipWithError("grab failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GrabToCompletion)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_GrabToDelivery(benchmark::State& state) {
  SimRig rig(state.range(0) != 0);
  if (!rig.cam->IsOpen()) {
    state.SkipWithError("simulated camera did not open");
    return;
  }
  for (auto _ : state) {
    if (!rig.GrabAndWait()) state.SkipWithError("grab failed");
    std::unique_ptr<TXBitmap> b = rig.cam->GetBitmap(true);
    benchmark::DoNotOptimize(b->ScanLine(1000));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 2048LL * 2048LL);
}
BENCHMARK(BM_GrabToDelivery)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OpenCvFrameCopy(benchmark::State& state) {
  cv::Mat frame(2048, 2048, CV_8UC1, cv::Scalar(7));
  for (auto _ : state) {
    cv::Mat copy = frame.clone();
    benchmark::DoNotOptimize(copy.data);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 2048LL * 2048LL);
}
BENCHMARK(BM_OpenCvFrameCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
