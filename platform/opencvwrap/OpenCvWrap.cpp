/*
 * Runs OpenCV's Canny and median filters on the array library's "uint8" matrices, and keeps the
 * table of entry points through which callers reach them. A filter returns null on success or an
 * error text; OpenCV exceptions are turned into such texts. The table is filled at load time,
 * guarded by a mutex, and copied into each TTessarinOpenCVCApi when it is constructed.
 */
#include "platform/opencvwrap/OpenCvWrap.h"

#include <mutex>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl::opencvwrap {

namespace {

// One text per thread: a returned error pointer stays good until the next failure on the same
// thread.
thread_local std::string lastError;

const char* Fail(const std::string& text) {
  lastError = text;
  return lastError.c_str();
}

// Both matrices "uint8" of one shape; their views.
const char* Views(const void* src, void* dst, cv::Mat& s, cv::Mat& d) {
  // Returns null when s and d are set. Types are compared by descriptor address, so a "uchar"
  // matrix is refused even though its elements are also unsigned bytes.
  if (!kravik::isMatr(src) || !kravik::isMatr(dst)) return Fail("Bad array pointer");
  if (kravik::arrType(src) != kravik::t::uint8 || kravik::arrType(dst) != kravik::t::uint8)
    return Fail("Invalid image format");
  if (kravik::arrRows(src) != kravik::arrRows(dst) || kravik::arrCols(src) != kravik::arrCols(dst))
    return Fail("Destination size differs from source size");
  s = kravik::matView(src);
  d = kravik::matView(dst);
  return nullptr;
}

std::mutex bindingLock;
TBinding binding;
bool bound = false;

// Binds the built-in filters during static initialization. It must stay below the lock and the
// binding, as objects in one file are initialized in order of definition.
const bool boundAtLoad = (Bind(), true);

}  // namespace

const char* Canny(kravik::ArrState, const void* src, void* dst, double threshold1, double threshold2,
                  int32_t aperture, int32_t) {
  cv::Mat s, d;
  if (const char* e = Views(src, dst, s, d)) return e;
  // Checked before the empty test, so a bad aperture is reported even for an empty matrix.
  if (aperture != 3 && aperture != 5 && aperture != 7) return Fail("Aperture size should be odd between 3 and 7");
  if (s.empty()) return nullptr;
  try {
    uchar* const target = d.data;
    cv::Canny(s, d, threshold1, threshold2, aperture, false);
    // OpenCV allocates a new output when size or type doesn't fit; the result would then miss the
    // caller's array, so a moved data pointer counts as failure.
    if (d.data != target) return Fail("Canny: destination reallocated");
  } catch (const cv::Exception& e) {
    return Fail(e.what());
  }
  return nullptr;
}

const char* Smooth(kravik::ArrState, const void* src, void* dst, int32_t kind, int32_t aperture, int32_t,
                   int32_t, int32_t, int32_t, int32_t, int32_t) {
  cv::Mat s, d;
  if (const char* e = Views(src, dst, s, d)) return e;
  if (kind != SmoothMedian) return Fail("Unsupported smoothing kind " + std::to_string(kind));
  if (aperture < 1 || aperture % 2 == 0) return Fail("Median aperture must be odd and positive");
  if (s.empty()) return nullptr;
  try {
    // The median over a single pixel is that pixel, so a plain copy does.
    if (aperture == 1) {
      s.copyTo(d);
    } else {
      uchar* const target = d.data;
      cv::medianBlur(s, d, aperture);
      if (d.data != target) return Fail("Smooth: destination reallocated");
    }
  } catch (const cv::Exception& e) {
    return Fail(e.what());
  }
  return nullptr;
}

void Bind() { BindEntries({&Canny, &Smooth}); }

void Unbind() {
  std::lock_guard<std::mutex> g(bindingLock);
  binding = {};
  bound = false;
}

// Replaces both entries under one lock. The mutex isn't recursive, so this can't be called with it
// held.
void BindEntries(const TBinding& entries) {
  std::lock_guard<std::mutex> g(bindingLock);
  binding = entries;
  bound = true;
}

bool IsBound() {
  std::lock_guard<std::mutex> g(bindingLock);
  return bound;
}

TBinding BoundEntries() {
  std::lock_guard<std::mutex> g(bindingLock);
  return binding;
}

}  // namespace zyl::opencvwrap

namespace zyl {

// Takes a snapshot: a later Bind or Unbind doesn't alter an object that already exists. If nothing
// is bound, the entries aren't assigned here.
TTessarinOpenCVCApi::TTessarinOpenCVCApi() {
  if (!opencvwrap::IsBound()) return;
  const opencvwrap::TBinding b = opencvwrap::BoundEntries();
  bound_ = true;
  Canny = b.Canny;
  Smooth = b.Smooth;
}

}  // namespace zyl
