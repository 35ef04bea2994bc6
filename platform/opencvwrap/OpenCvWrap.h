// The OpenCV binding of the image tools: two entry points over library matrices ("Canny" and
// "Smooth"), a process-wide binding that holds them, and the per-tool object that looks them
// up.  The entry points are linked in; the binding can be dropped or replaced (tests do) and a
// tool created while an entry point is missing stays unavailable for its lifetime.
#pragma once

#include <cstdint>

#include "platform/kravik/Kravik.h"

namespace zyl::opencvwrap {

// Each answers null on success, else an error text valid until the next call on this thread.
using TCannyFunc = const char* (*)(kravik::ArrState state, const void* src, void* dst, double threshold1,
                                   double threshold2, int32_t aperture, int32_t reserved);
using TSmoothFunc = const char* (*)(kravik::ArrState state, const void* src, void* dst, int32_t kind,
                                    int32_t aperture, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                                    int32_t p7, int32_t p8);

// Smoothing kinds of Smooth; only the median is provided.
constexpr int32_t SmoothMedian = 3;

// The edge image of an 8-bit matrix into `dst` of its shape (OpenCV's Canny, L1 gradient).
const char* Canny(kravik::ArrState state, const void* src, void* dst, double threshold1, double threshold2,
                  int32_t aperture, int32_t reserved);
// `src` median-filtered over a square window of `aperture` (odd) into `dst` of its shape, for
// kind SmoothMedian; other kinds answer an error text.
const char* Smooth(kravik::ArrState state, const void* src, void* dst, int32_t kind, int32_t aperture,
                   int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8);

// The process-wide binding: both entry points while bound (the default), none after Unbind.
struct TBinding {
  TCannyFunc Canny = nullptr;
  TSmoothFunc Smooth = nullptr;
};
// Binds the linked entry points (done at load time; again after an Unbind).
void Bind();
// Drops the binding (at unload; tests use it to run without the library).
void Unbind();
// Binds a chosen set (tests: a binding with one entry point missing).
void BindEntries(const TBinding& entries);
// Whether a binding is held, and what it holds.
bool IsBound();
TBinding BoundEntries();

// The text callers report when the binding is incomplete.
constexpr const char* MissingText = "TessarinOpenCV DLL not found, or wrong version";

}  // namespace zyl::opencvwrap

namespace zyl {

// A tool's view of the binding, taken when it is created.
class TTessarinOpenCVCApi {
 public:
  TTessarinOpenCVCApi();
  // True when the binding was held at creation and both entry points were found.
  bool IsAvailable() const { return bound_ && Canny && Smooth; }

  opencvwrap::TCannyFunc Canny = nullptr;
  opencvwrap::TSmoothFunc Smooth = nullptr;

 private:
  bool bound_ = false;
};

}  // namespace zyl
