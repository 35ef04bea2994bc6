// zylmingrab: a driver with only the six required exports.  One camera "MinCamera" per
// port, 320 x 240 at 8 bits; a grab is ready when doCVLGrab returns (no callbacks).
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/grab/GrabDriverApi.h"

namespace {
constexpr int kWidth = 320, kHeight = 240, kPorts = 4;
std::mutex gMutex;
bool gOpen[kPorts] = {};
int gFrames[kPorts] = {};
const char* const kNames[] = {"MinCamera", nullptr};
bool Valid(int32_t g, int32_t p) { return g == 0 && p >= 0 && p < kPorts; }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t getCVLNoOfSupportedCameras(void) { return 1; }

__attribute__((visibility("default"))) const char* const* getCVLCameraConfigNames(void) { return kNames; }

__attribute__((visibility("default"))) int32_t openCVLPort(int32_t g, int32_t p, const char* name, int32_t* size) {
  std::lock_guard lock(gMutex);
  if (!Valid(g, p) || !name || !size || gOpen[p] || std::char_traits<char>::compare(name, kNames[0], 10) != 0)
    return 0;
  gOpen[p] = true;
  gFrames[p] = 0;
  size[0] = kWidth;
  size[1] = kHeight;
  return 1;
}

__attribute__((visibility("default"))) int32_t closeCVLPort(int32_t g, int32_t p) {
  std::lock_guard lock(gMutex);
  if (!Valid(g, p)) return 0;
  gOpen[p] = false;
  return 1;
}

__attribute__((visibility("default"))) int32_t doCVLGrab(int32_t g, int32_t p) {
  std::lock_guard lock(gMutex);
  if (!Valid(g, p) || !gOpen[p]) return 0;
  ++gFrames[p];
  return 1;
}

// Row r of frame f holds the value (r + f) & 255 in every column.
__attribute__((visibility("default"))) int32_t getCVLGrabRow(int32_t g, int32_t p, void* buffer, int32_t row,
                                                             int32_t first, int32_t last) {
  std::lock_guard lock(gMutex);
  if (!Valid(g, p) || !gOpen[p] || !buffer || row < 0 || row >= kHeight || first < 0 || last >= kWidth ||
      last < first)
    return 0;
  uint8_t* d = static_cast<uint8_t*>(buffer);
  for (int i = 0; i <= last - first; ++i) d[i] = static_cast<uint8_t>(row + gFrames[p]);
  return 1;
}

}  // extern "C"
