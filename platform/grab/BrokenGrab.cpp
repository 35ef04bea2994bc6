// zylbrokengrab: a driver that lacks the required doCVLGrab export; everything else it
// has works, so a binding must refuse it without failing its other calls.
#include <cstdint>

#include "platform/grab/GrabDriverApi.h"

namespace {
const char* const kNames[] = {"BrokenCamera", nullptr};
TGrabDebugProc gDebug = nullptr;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t setDebugMsgProc(TGrabDebugProc debug) {
  gDebug = debug;
  if (gDebug) gDebug("zylbrokengrab: debug procedure set\n");
  return 1;
}

__attribute__((visibility("default"))) int32_t getCVLNoOfSupportedCameras(void) { return 1; }

__attribute__((visibility("default"))) const char* const* getCVLCameraConfigNames(void) { return kNames; }

__attribute__((visibility("default"))) int32_t openCVLPort(int32_t g, int32_t p, const char*, int32_t* size) {
  if (g != 0 || p != 0 || !size) return 0;
  size[0] = 16;
  size[1] = 16;
  return 1;
}

__attribute__((visibility("default"))) int32_t closeCVLPort(int32_t, int32_t) { return 1; }

__attribute__((visibility("default"))) int32_t getCVLGrabRow(int32_t, int32_t, void*, int32_t, int32_t, int32_t) {
  return 0;
}

}  // extern "C"
