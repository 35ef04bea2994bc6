// deps: zyl_cameras PkgConfig::ARAVIS
// Grab-to-delivery of Aravis's in-process fake camera (512 x 512 Mono8, at its highest frame
// rate) through the GenICam driver and a camera of the list, against a bare Aravis loop that
// waits for the next frame after the request and copies it out.
#include <arv.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"

namespace {

using namespace zyl;

// The driver benchmark passes the same rate as text in its SetFeature command, so change both
// together or the two sides no longer compare.
constexpr double kFrameRate = 1000.0;

// Aravis leaves its fake interface off by default, so this has to run before a device is looked
// up; the final 1 in setenv replaces a value already in the environment.
void FakeOnly() {
  setenv("ZYLARAVIS_INTERFACES", "Fake", 1);
  arv_enable_interface("Fake");
}

void BM_DriverGrabToDelivery(benchmark::State& state) {
  FakeOnly();
  // The process id keeps the counter names of two benches running at once apart.
  const std::string ns = "ZylBenchArv" + std::to_string(getpid());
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
  cam->SetDriver("../lib/libzylaravisgrab.so");
  cam->SetName("Fake_1");
  std::string reply;
  cam->ExecCmd("SetFeature", "AcquisitionFrameRate=1000", reply);
  cam->SetOpen(true);
  if (!cam->IsOpen()) {
    state.SkipWithError("fake camera did not open");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    int before;
    {
      // Read before the grab starts: if done goes from 4 to 5 before the wait begins, the
      // predicate already holds and the notification is not missed.
      std::lock_guard lock(m);
      before = done;
    }
    cam->Grab();
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return done > before; });
    }
    std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
    benchmark::DoNotOptimize(b->ScanLine(0));
    // Mono8 has one byte per pixel, so a 512 x 512 frame adds 262,144.
    bytes += static_cast<int64_t>(b->Width()) * b->Height();
  }
  state.SetBytesProcessed(bytes);
  cam->SetOpen(false);
  TStateCounter::Unlink(ns);
}
// Real time, because the thread mostly sleeps in the wait and CPU time would leave that out.
BENCHMARK(BM_DriverGrabToDelivery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareAravisNextFrame(benchmark::State& state) {
  FakeOnly();
  arv_update_device_list();
  ArvCamera* cam = arv_camera_new("Fake_1", nullptr);
  if (!cam) {
    state.SkipWithError("fake camera did not open");
    return;
  }
  arv_camera_set_frame_rate(cam, kFrameRate, nullptr);
  const guint payload = arv_camera_get_payload(cam, nullptr);
  ArvStream* stream = arv_camera_create_stream(cam, nullptr, nullptr, nullptr);
  // The stream fills only buffers it has been given, and it owns them from here on.
  for (int i = 0; i < 4; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload, nullptr));
  arv_camera_start_acquisition(cam, nullptr);
  std::vector<uint8_t> frame(payload);
  int64_t bytes = 0;
  for (auto _ : state) {
    // GLib gives microseconds and Aravis stamps buffers in nanoseconds, hence the factor 1000.
    const guint64 requested = static_cast<guint64>(g_get_real_time()) * 1000u;
    for (;;) {
      ArvBuffer* b = arv_stream_timeout_pop_buffer(stream, 1000000);
      if (!b) break;
      // Frames queued before the request carry an earlier stamp and are passed over.
      const bool fresh = arv_buffer_get_status(b) == ARV_BUFFER_STATUS_SUCCESS &&
                         arv_buffer_get_system_timestamp(b) >= requested;
      if (fresh) {
        size_t size = 0;
        const void* d = arv_buffer_get_data(b, &size);
        std::memcpy(frame.data(), d, std::min(size, frame.size()));
      }
      // Stale and fresh buffers both go back, or the four would run out; the copy comes first
      // because the stream may then refill the buffer.
      arv_stream_push_buffer(stream, b);
      if (fresh) break;
    }
    benchmark::DoNotOptimize(frame.data());
    bytes += payload;
  }
  state.SetBytesProcessed(bytes);
  arv_camera_stop_acquisition(cam, nullptr);
  g_object_unref(stream);
  g_object_unref(cam);
}
BENCHMARK(BM_BareAravisNextFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
