// zylaravisgrab: a grab driver for GenICam cameras (GigE Vision, USB3 Vision) over Aravis.
//
// Camera configuration names are the GenICam device ids Aravis lists; a port opens the device
// named at its opening.  ZYLARAVIS_INTERFACES (comma separated, e.g. "Fake" or
// "USB3Vision") limits which Aravis interfaces are searched; by default the GigE Vision and
// USB3 Vision interfaces are.
//
// Each open port runs the camera in continuous acquisition and a worker thread that takes the
// first complete frame after each grab request, converts it to the bitmap layout (Mono8 as
// 8 bit, Mono10/12/14/16 as 16 bit, RGB8/BGR8 as 24-bit BGR, RGBa8/BGRa8 as 32-bit BGRA) and
// raises the exposed and complete callbacks.  A grab asks for the next frame; an earlier
// request that no frame served is replaced, and changing the trigger drops it.  With the
// hardware trigger on, the camera waits for its first non-software trigger line.  A camera in
// software-trigger mode delivers when "TriggerSoftware" is executed, or on every grab when
// the driver property "TriggerOnGrab" is 1.
//
// Properties are GenICam features (integer, float rounded, boolean, enumeration as its integer
// value) plus "PixelSize", "Width" and "Height" of the open image, "FrameId" of the frame
// last delivered and "TriggerOnGrab".  Properties set on a closed port are kept and applied at the next opening.
// Commands (execCmd): "GetFeature" name, "SetFeature" name=value, "Execute" name (or the name of
// a GenICam command itself), "DeviceInfo".  "AcquisitionStop" and "AcquisitionStart" also stop
// and resume serving grabs.
#include <arv.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/grab/GrabDriverApi.h"

#define ZYL_EXPORT __attribute__((visibility("default")))

namespace {

constexpr int kPorts = 16;
constexpr int kBuffers = 4;

struct ArvPort {
  std::mutex mutex;  // guards everything below but the worker's own stream handling
  bool open = false;
  std::string deviceId;
  ArvCamera* camera = nullptr;
  ArvStream* stream = nullptr;
  ArvPixelFormat format = 0;
  int width = 0, height = 0, pixelSize = 8;
  std::vector<uint8_t> frame;  // the frame last delivered, rows of width * pixelSize / 8 bytes
  int64_t frameId = -1;
  bool pending = false;     // a grab waits for the next frame
  guint64 requestedAt = 0;  // host time of that grab, ns: older frames do not serve it
  bool acquiring = false;   // frames arriving after "AcquisitionStop" serve nothing
  bool softwareTrigger = false;
  bool triggerOnGrab = false;
  TGrabNotifyProc exposed = nullptr, complete = nullptr;
  TGrabCmdProc command = nullptr;
  // settings made while closed, applied at the next opening (feature name → text value)
  std::vector<std::pair<std::string, std::string>> preset;
  std::atomic<bool> stop{false};
  std::thread worker;
};

std::mutex gMutex;  // device list and debug procedure
ArvPort gPorts[kPorts];
TGrabDebugProc gDebug = nullptr;
std::vector<std::string> gNames;
std::vector<const char*> gNamePtrs;
bool gInterfacesChosen = false;

void Debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Debug(const char* fmt, ...) {
  TGrabDebugProc proc = gDebug;
  if (!proc) return;
  char buf[768];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  proc(buf);
}

// Answers false and reports when `error` is set (and frees it).
bool Check(GError*& error, const char* what) {
  if (!error) return true;
  Debug("zylaravisgrab: %s: %s\n", what, error->message);
  g_clear_error(&error);
  return false;
}

ArvPort* PortOf(int32_t g, int32_t p) {
  if (g != 0 || p < 0 || p >= kPorts) return nullptr;
  return &gPorts[p];
}

void ChooseInterfaces() {
  if (gInterfacesChosen) return;
  gInterfacesChosen = true;
  const char* env = std::getenv("ZYLARAVIS_INTERFACES");
  if (!env || !*env) return;
  const unsigned n = arv_get_n_interfaces();
  std::vector<std::string> ids;
  for (unsigned i = 0; i < n; ++i) ids.emplace_back(arv_get_interface_id(i));
  std::string wanted = std::string(",") + env + ",";
  for (const std::string& id : ids) {
    if (wanted.find("," + id + ",") != std::string::npos)
      arv_enable_interface(id.c_str());
    else
      arv_disable_interface(id.c_str());
  }
  // the in-process fake camera is not in the default interface list
  if (wanted.find(",Fake,") != std::string::npos) arv_enable_interface("Fake");
}

void UpdateNames() {
  ChooseInterfaces();
  arv_update_device_list();
  gNames.clear();
  const unsigned n = arv_get_n_devices();
  for (unsigned i = 0; i < n; ++i) {
    const char* id = arv_get_device_id(i);
    if (id) gNames.emplace_back(id);
  }
  gNamePtrs.clear();
  for (const std::string& s : gNames) gNamePtrs.push_back(s.c_str());
  gNamePtrs.push_back(nullptr);
}

// Bits per pixel of the delivered image for a camera pixel format; 0 when unsupported.
int PixelSizeFor(ArvPixelFormat f) {
  switch (f) {
    case ARV_PIXEL_FORMAT_MONO_8: return 8;
    case ARV_PIXEL_FORMAT_MONO_10:
    case ARV_PIXEL_FORMAT_MONO_12:
    case ARV_PIXEL_FORMAT_MONO_14:
    case ARV_PIXEL_FORMAT_MONO_16: return 16;
    case ARV_PIXEL_FORMAT_RGB_8_PACKED:
    case ARV_PIXEL_FORMAT_BGR_8_PACKED: return 24;
    case ARV_PIXEL_FORMAT_RGBA_8_PACKED:
    case ARV_PIXEL_FORMAT_BGRA_8_PACKED: return 32;
    default: return 0;
  }
}

// Copies a camera frame into the bitmap layout: colour as B, G, R (, A).
void ConvertFrame(const uint8_t* src, size_t srcSize, ArvPort& port) {
  const size_t bpp = static_cast<size_t>(port.pixelSize / 8);
  const size_t n = static_cast<size_t>(port.width) * port.height;
  port.frame.resize(n * bpp);
  const size_t need = n * bpp;
  if (srcSize < need) {
    std::memset(port.frame.data() + srcSize, 0, need - srcSize);
  }
  const size_t have = std::min(srcSize, need);
  if (port.format == ARV_PIXEL_FORMAT_RGB_8_PACKED || port.format == ARV_PIXEL_FORMAT_RGBA_8_PACKED) {
    uint8_t* d = port.frame.data();
    for (size_t i = 0; i + bpp <= have; i += bpp) {
      d[i] = src[i + 2];
      d[i + 1] = src[i + 1];
      d[i + 2] = src[i];
      if (bpp == 4) d[i + 3] = src[i + 3];
    }
  } else {
    std::memcpy(port.frame.data(), src, have);
  }
}

void Worker(ArvPort* port, int32_t g, int32_t p) {
  while (!port->stop.load()) {
    ArvStream* stream;
    {
      std::lock_guard lock(port->mutex);
      stream = port->stream;
    }
    if (!stream) break;
    ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 50000);
    if (!buffer) continue;
    TGrabNotifyProc exposed = nullptr, complete = nullptr;
    if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) {
      std::lock_guard lock(port->mutex);
      const guint64 stamp = arv_buffer_get_system_timestamp(buffer);
      if (port->pending && port->acquiring && (stamp == 0 || stamp >= port->requestedAt)) {
        port->pending = false;
        size_t size = 0;
        const auto* data = static_cast<const uint8_t*>(arv_buffer_get_data(buffer, &size));
        ConvertFrame(data, size, *port);
        port->frameId = static_cast<int64_t>(arv_buffer_get_frame_id(buffer));
        exposed = port->exposed;
        complete = port->complete;
      }
    } else {
      Debug("zylaravisgrab: port %d: frame dropped (status %d)\n", p,
            static_cast<int>(arv_buffer_get_status(buffer)));
    }
    arv_stream_push_buffer(stream, buffer);
    // the callbacks read rows through getCVLGrabRow: no lock is held here
    if (exposed) exposed(g, p);
    if (complete) complete(g, p);
  }
}

// Sets one GenICam feature from its text form; false (reported) on failure.
bool SetFeatureText(ArvCamera* camera, const std::string& name, const std::string& value) {
  ArvDevice* device = arv_camera_get_device(camera);
  ArvGcNode* node = arv_device_get_feature(device, name.c_str());
  if (!node || !ARV_IS_GC_FEATURE_NODE(node)) {
    Debug("zylaravisgrab: no feature \"%s\"\n", name.c_str());
    return false;
  }
  GError* error = nullptr;
  arv_gc_feature_node_set_value_from_string(ARV_GC_FEATURE_NODE(node), value.c_str(), &error);
  return Check(error, name.c_str());
}

bool GetFeatureText(ArvCamera* camera, const std::string& name, std::string& value) {
  ArvDevice* device = arv_camera_get_device(camera);
  ArvGcNode* node = arv_device_get_feature(device, name.c_str());
  if (!node || !ARV_IS_GC_FEATURE_NODE(node)) return false;
  GError* error = nullptr;
  const char* text = arv_gc_feature_node_get_value_as_string(ARV_GC_FEATURE_NODE(node), &error);
  if (!Check(error, name.c_str()) || !text) return false;
  value = text;
  return true;
}

int32_t ClampInt(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0) + (v < 0 ? -0.5 : 0.5));
}

// Reads an integer-valued feature (integers, floats rounded, booleans, enumerations).
bool GetFeatureInt(ArvCamera* camera, const std::string& name, int32_t& value, int32_t* low = nullptr,
                   int32_t* high = nullptr) {
  ArvGcNode* node = arv_device_get_feature(arv_camera_get_device(camera), name.c_str());
  if (!node) return false;
  GError* error = nullptr;
  if (ARV_IS_GC_ENUMERATION(node)) {
    auto* e = ARV_GC_ENUMERATION(node);
    value = ClampInt(static_cast<double>(arv_gc_enumeration_get_int_value(e, &error)));
    if (low && high && !error) {
      bool any = false;
      for (const GSList* it = arv_gc_enumeration_get_entries(e); it; it = it->next) {
        auto* entry = static_cast<ArvGcEnumEntry*>(it->data);
        GError* entryError = nullptr;
        const int32_t v = ClampInt(static_cast<double>(arv_gc_enum_entry_get_value(entry, &entryError)));
        if (entryError) {
          g_clear_error(&entryError);
          continue;
        }
        if (!any || v < *low) *low = v;
        if (!any || v > *high) *high = v;
        any = true;
      }
    }
  } else if (ARV_IS_GC_INTEGER(node)) {
    auto* i = ARV_GC_INTEGER(node);
    value = ClampInt(static_cast<double>(arv_gc_integer_get_value(i, &error)));
    if (low && high && !error) {
      *low = ClampInt(static_cast<double>(arv_gc_integer_get_min(i, &error)));
      if (!error) *high = ClampInt(static_cast<double>(arv_gc_integer_get_max(i, &error)));
    }
  } else if (ARV_IS_GC_FLOAT(node)) {
    auto* f = ARV_GC_FLOAT(node);
    value = ClampInt(arv_gc_float_get_value(f, &error));
    if (low && high && !error) {
      *low = ClampInt(arv_gc_float_get_min(f, &error));
      if (!error) *high = ClampInt(arv_gc_float_get_max(f, &error));
    }
  } else if (ARV_IS_GC_BOOLEAN(node)) {
    value = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), &error) ? 1 : 0;
    if (low && high) *low = 0, *high = 1;
  } else {
    return false;
  }
  return Check(error, name.c_str());
}

bool SetFeatureInt(ArvCamera* camera, const std::string& name, int32_t value) {
  ArvGcNode* node = arv_device_get_feature(arv_camera_get_device(camera), name.c_str());
  if (!node) {
    Debug("zylaravisgrab: no feature \"%s\"\n", name.c_str());
    return false;
  }
  GError* error = nullptr;
  if (ARV_IS_GC_ENUMERATION(node))
    arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(node), value, &error);
  else if (ARV_IS_GC_INTEGER(node))
    arv_gc_integer_set_value(ARV_GC_INTEGER(node), value, &error);
  else if (ARV_IS_GC_FLOAT(node))
    arv_gc_float_set_value(ARV_GC_FLOAT(node), value, &error);
  else if (ARV_IS_GC_BOOLEAN(node))
    arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), value != 0, &error);
  else
    return false;
  return Check(error, name.c_str());
}

bool TriggerIsSoftware(ArvCamera* camera) {
  std::string mode, source;
  return GetFeatureText(camera, "TriggerMode", mode) && mode == "On" &&
         GetFeatureText(camera, "TriggerSource", source) && source == "Software";
}

// Stops the worker and acquisition and frees the camera; the port's lock is not held.
void ClosePort(ArvPort& port) {
  std::thread worker;
  ArvCamera* camera;
  ArvStream* stream;
  {
    std::lock_guard lock(port.mutex);
    if (!port.open) return;
    port.open = false;
    port.stop = true;
    worker = std::move(port.worker);
    camera = port.camera;
    stream = port.stream;
  }
  if (worker.joinable()) {
    // closed from a callback on the worker's own thread: it ends by itself
    if (worker.get_id() == std::this_thread::get_id())
      worker.detach();
    else
      worker.join();
  }
  GError* error = nullptr;
  if (camera) {
    arv_camera_stop_acquisition(camera, &error);
    Check(error, "stop acquisition");
  }
  std::lock_guard lock(port.mutex);
  port.stream = nullptr;
  port.camera = nullptr;
  port.pending = false;
  port.frame.clear();
  if (stream) g_object_unref(stream);
  if (camera) g_object_unref(camera);
}

// After a feature was set on an open port: a new trigger set-up drops a waiting request.
void TriggerChanged(ArvPort& port, const std::string& feature) {
  if (feature.rfind("Trigger", 0) != 0) return;
  port.softwareTrigger = TriggerIsSoftware(port.camera);
  port.pending = false;
}

bool ParseFeatureAssignment(const std::string& text, std::string& name, std::string& value) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

int32_t Reply(const std::string& answer, char* reply, int32_t replySize) {
  const size_t n = std::min(answer.size(), static_cast<size_t>(replySize - 1));
  std::memcpy(reply, answer.data(), n);
  reply[n] = 0;
  return 1;
}

}  // namespace

extern "C" {

ZYL_EXPORT int32_t initialize(const char*, TGrabDebugProc debug) {
  std::lock_guard lock(gMutex);
  gDebug = debug;
  return 1;
}

ZYL_EXPORT int32_t finalize(void) {
  for (ArvPort& port : gPorts) ClosePort(port);
  std::lock_guard lock(gMutex);
  gDebug = nullptr;
  return 1;
}

ZYL_EXPORT int32_t setDebugMsgProc(TGrabDebugProc debug) {
  std::lock_guard lock(gMutex);
  gDebug = debug;
  return 1;
}

ZYL_EXPORT int32_t getCVLMaxNoOfGrabbers(void) { return 1; }

ZYL_EXPORT int32_t getCVLMaxNoOfPorts(int32_t grabber) { return grabber == 0 ? kPorts : 0; }

ZYL_EXPORT int32_t getCVLNoOfSupportedCameras(void) {
  std::lock_guard lock(gMutex);
  UpdateNames();
  return static_cast<int32_t>(gNames.size());
}

ZYL_EXPORT const char* const* getCVLCameraConfigNames(void) {
  std::lock_guard lock(gMutex);
  if (gNamePtrs.empty()) UpdateNames();
  return gNamePtrs.data();
}

ZYL_EXPORT int32_t openCVLPort(int32_t g, int32_t p, const char* name, int32_t* size) {
  ArvPort* port = PortOf(g, p);
  if (!port || !name || !*name || !size) return 0;
  {
    std::lock_guard lock(gMutex);
    ChooseInterfaces();
  }
  std::lock_guard lock(port->mutex);
  if (port->open) return 0;
  GError* error = nullptr;
  ArvCamera* camera = arv_camera_new(name, &error);
  if (!Check(error, name) || !camera) {
    if (camera) g_object_unref(camera);
    return 0;
  }
  for (const auto& [feature, value] : port->preset) SetFeatureText(camera, feature, value);
  ArvPixelFormat format = arv_camera_get_pixel_format(camera, &error);
  if (Check(error, "PixelFormat") && PixelSizeFor(format) == 0) {
    Debug("zylaravisgrab: %s: pixel format %s is not supported, trying Mono8\n", name,
          arv_camera_get_pixel_format_as_string(camera, nullptr));
    arv_camera_set_pixel_format(camera, ARV_PIXEL_FORMAT_MONO_8, &error);
    Check(error, "PixelFormat");
    format = arv_camera_get_pixel_format(camera, &error);
    Check(error, "PixelFormat");
  }
  const int pixelSize = PixelSizeFor(format);
  gint x = 0, y = 0, w = 0, h = 0;
  arv_camera_get_region(camera, &x, &y, &w, &h, &error);
  const bool regionOk = Check(error, "region");
  ArvStream* stream = nullptr;
  guint payload = 0;
  if (pixelSize && regionOk && w > 0 && h > 0) {
    payload = arv_camera_get_payload(camera, &error);
    if (Check(error, "payload")) stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
    Check(error, "stream");
  }
  if (!stream) {
    g_object_unref(camera);
    return 0;
  }
  for (int i = 0; i < kBuffers; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload, nullptr));
  arv_camera_set_acquisition_mode(camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
  Check(error, "AcquisitionMode");
  arv_camera_start_acquisition(camera, &error);
  if (!Check(error, "start acquisition")) {
    g_object_unref(stream);
    g_object_unref(camera);
    return 0;
  }
  port->camera = camera;
  port->stream = stream;
  port->deviceId = name;
  port->format = format;
  port->pixelSize = pixelSize;
  port->width = w;
  port->height = h;
  port->frame.assign(static_cast<size_t>(w) * h * (pixelSize / 8), 0);
  port->frameId = -1;
  port->pending = false;
  port->softwareTrigger = TriggerIsSoftware(camera);
  port->acquiring = true;
  port->open = true;
  port->stop = false;
  port->worker = std::thread(Worker, port, g, p);
  size[0] = w;
  size[1] = h;
  Debug("zylaravisgrab: open %d/%d %s %dx%d %d bit\n", g, p, name, w, h, pixelSize);
  return 1;
}

ZYL_EXPORT int32_t closeCVLPort(int32_t g, int32_t p) {
  ArvPort* port = PortOf(g, p);
  if (!port) return 0;
  ClosePort(*port);
  return 1;
}

ZYL_EXPORT int32_t doCVLGrab(int32_t g, int32_t p) {
  ArvPort* port = PortOf(g, p);
  if (!port) return 0;
  std::lock_guard lock(port->mutex);
  if (!port->open) return 0;
  port->pending = true;
  port->requestedAt = static_cast<guint64>(g_get_real_time()) * 1000u;
  if (port->softwareTrigger && port->triggerOnGrab) {
    GError* error = nullptr;
    arv_camera_software_trigger(port->camera, &error);
    if (!Check(error, "TriggerSoftware")) {
      port->pending = false;
      return 0;
    }
  }
  return 1;
}

ZYL_EXPORT int32_t getCVLGrabRow(int32_t g, int32_t p, void* buffer, int32_t row, int32_t first, int32_t last) {
  ArvPort* port = PortOf(g, p);
  if (!port || !buffer) return 0;
  std::lock_guard lock(port->mutex);
  if (!port->open || row < 0 || row >= port->height || first < 0 || last < first || last >= port->width)
    return 0;
  const size_t bpp = static_cast<size_t>(port->pixelSize / 8);
  const uint8_t* src = port->frame.data() + (static_cast<size_t>(row) * port->width + first) * bpp;
  std::memcpy(buffer, src, static_cast<size_t>(last - first + 1) * bpp);
  return 1;
}

ZYL_EXPORT int32_t setCVLExposure(int32_t g, int32_t p, double seconds) {
  ArvPort* port = PortOf(g, p);
  if (!port || !(seconds > 0.0)) return 0;
  std::lock_guard lock(port->mutex);
  if (!port->open) return 0;
  GError* error = nullptr;
  arv_camera_set_exposure_time(port->camera, seconds * 1e6, &error);
  return Check(error, "ExposureTime") ? 1 : 0;
}

ZYL_EXPORT int32_t setCVLContrast(int32_t g, int32_t p, double gain) {
  ArvPort* port = PortOf(g, p);
  if (!port || !(gain >= 0.0)) return 0;
  std::lock_guard lock(port->mutex);
  if (!port->open) return 0;
  GError* error = nullptr;
  if (!arv_camera_is_gain_available(port->camera, &error)) {
    Check(error, "Gain");
    Debug("zylaravisgrab: %s has no gain; contrast ignored\n", port->deviceId.c_str());
    return 1;
  }
  arv_camera_set_gain(port->camera, gain, &error);
  return Check(error, "Gain") ? 1 : 0;
}

ZYL_EXPORT int32_t setCVLBrightness(int32_t g, int32_t p, double level) {
  ArvPort* port = PortOf(g, p);
  if (!port || !(level >= 0.0)) return 0;
  std::lock_guard lock(port->mutex);
  if (!port->open) return 0;
  GError* error = nullptr;
  // like a driver without the export: a camera without a black level ignores it
  if (!arv_camera_is_black_level_available(port->camera, &error)) {
    Check(error, "BlackLevel");
    Debug("zylaravisgrab: %s has no black level; brightness ignored\n", port->deviceId.c_str());
    return 1;
  }
  arv_camera_set_black_level(port->camera, level, &error);
  return Check(error, "BlackLevel") ? 1 : 0;
}

ZYL_EXPORT int32_t setExposedCallback(int32_t g, int32_t p, TGrabNotifyProc cb) {
  ArvPort* port = PortOf(g, p);
  if (!port) return 0;
  std::lock_guard lock(port->mutex);
  port->exposed = cb;
  return 1;
}

ZYL_EXPORT int32_t setCompleteCallback(int32_t g, int32_t p, TGrabNotifyProc cb) {
  ArvPort* port = PortOf(g, p);
  if (!port) return 0;
  std::lock_guard lock(port->mutex);
  port->complete = cb;
  return 1;
}

ZYL_EXPORT int32_t setCmdCallback(int32_t g, int32_t p, TGrabCmdProc cb) {
  ArvPort* port = PortOf(g, p);
  if (!port) return 0;
  std::lock_guard lock(port->mutex);
  port->command = cb;
  return 1;
}

ZYL_EXPORT int32_t setHWTrigger(int32_t g, int32_t p, int32_t on) {
  ArvPort* port = PortOf(g, p);
  if (!port) return 0;
  std::lock_guard lock(port->mutex);
  if (!port->open) return 0;
  GError* error = nullptr;
  if (on) {
    guint n = 0;
    const char** sources = arv_camera_dup_available_trigger_sources(port->camera, &n, &error);
    std::string line;
    for (guint i = 0; sources && i < n; ++i)
      if (std::strcmp(sources[i], "Software") != 0) {
        line = sources[i];
        break;
      }
    g_free(sources);
    if (!Check(error, "TriggerSource") || line.empty()) return 0;
    arv_camera_set_trigger(port->camera, line.c_str(), &error);
  } else {
    arv_camera_clear_triggers(port->camera, &error);
  }
  if (!Check(error, "TriggerMode")) return 0;
  port->softwareTrigger = TriggerIsSoftware(port->camera);
  port->pending = false;
  return 1;
}

ZYL_EXPORT int32_t getPropertyRange(int32_t g, int32_t p, const char* name, int32_t* low, int32_t* high) {
  ArvPort* port = PortOf(g, p);
  if (!port || !name || !low || !high) return 0;
  std::lock_guard lock(port->mutex);
  const std::string n = name;
  if (n == "PixelSize") {
    *low = 8, *high = 32;
    return 1;
  }
  if (n == "TriggerOnGrab") {
    *low = 0, *high = 1;
    return 1;
  }
  if (!port->open) return 0;
  if (n == "FrameId") {
    *low = -1, *high = INT32_MAX;
    return 1;
  }
  int32_t value = 0, lo = 0, hi = 0;
  if (!GetFeatureInt(port->camera, n, value, &lo, &hi)) return 0;
  *low = lo, *high = hi;
  return 1;
}

ZYL_EXPORT int32_t getProperty(int32_t g, int32_t p, const char* name, int32_t* value) {
  ArvPort* port = PortOf(g, p);
  if (!port || !name || !value) return 0;
  std::lock_guard lock(port->mutex);
  const std::string n = name;
  if (n == "TriggerOnGrab") {
    *value = port->triggerOnGrab ? 1 : 0;
    return 1;
  }
  if (!port->open) {
    // a setting kept for the next opening answers itself
    for (auto it = port->preset.rbegin(); it != port->preset.rend(); ++it)
      if (it->first == n) {
        char* end = nullptr;
        const long v = std::strtol(it->second.c_str(), &end, 10);
        if (end && *end == 0) {
          *value = static_cast<int32_t>(v);
          return 1;
        }
      }
    return 0;
  }
  if (n == "PixelSize") *value = port->pixelSize;
  else if (n == "Width") *value = port->width;
  else if (n == "Height") *value = port->height;
  else if (n == "FrameId") *value = static_cast<int32_t>(port->frameId);
  else return GetFeatureInt(port->camera, n, *value) ? 1 : 0;
  return 1;
}

ZYL_EXPORT int32_t setProperty(int32_t g, int32_t p, const char* name, int32_t value) {
  ArvPort* port = PortOf(g, p);
  if (!port || !name || !*name) return 0;
  std::lock_guard lock(port->mutex);
  if (std::strcmp(name, "TriggerOnGrab") == 0) {
    port->triggerOnGrab = value != 0;
    return 1;
  }
  if (!port->open) {
    port->preset.emplace_back(name, std::to_string(value));
    return 1;
  }
  const bool ok = SetFeatureInt(port->camera, name, value);
  if (ok) TriggerChanged(*port, name);
  return ok ? 1 : 0;
}

ZYL_EXPORT int32_t execCmd(int32_t g, int32_t p, const char* command, const char* parameters, char* reply,
                           int32_t replySize) {
  ArvPort* port = PortOf(g, p);
  if (!port || !command || !reply || replySize <= 0) return 0;
  const std::string cmd = command;
  const std::string par = parameters ? parameters : "";
  std::lock_guard lock(port->mutex);
  if (cmd == "SetFeature") {
    std::string name, value;
    if (!ParseFeatureAssignment(par, name, value)) return 0;
    if (!port->open) {
      port->preset.emplace_back(name, value);
      return Reply("OK", reply, replySize);
    }
    if (!SetFeatureText(port->camera, name, value)) return 0;
    TriggerChanged(*port, name);
    return Reply("OK", reply, replySize);
  }
  if (!port->open) return 0;
  if (cmd == "GetFeature") {
    std::string value;
    return GetFeatureText(port->camera, par, value) ? Reply(value, reply, replySize) : 0;
  }
  if (cmd == "DeviceInfo") {
    GError* error = nullptr;
    const char* vendor = arv_camera_get_vendor_name(port->camera, &error);
    Check(error, "DeviceVendorName");
    const char* model = arv_camera_get_model_name(port->camera, &error);
    Check(error, "DeviceModelName");
    const char* serial = arv_camera_get_device_serial_number(port->camera, &error);
    Check(error, "DeviceSerialNumber");
    return Reply(std::string(vendor ? vendor : "") + ";" + (model ? model : "") + ";" +
                     (serial ? serial : "") + ";" + port->deviceId,
                 reply, replySize);
  }
  const std::string feature = cmd == "Execute" ? par : cmd;
  if (feature == "AcquisitionStop" || feature == "AcquisitionStart") {
    // the driver's own acquisition state, so a camera that sends on after a stop is ignored
    GError* error = nullptr;
    const bool start = feature == "AcquisitionStart";
    if (start)
      arv_camera_start_acquisition(port->camera, &error);
    else
      arv_camera_stop_acquisition(port->camera, &error);
    if (!Check(error, feature.c_str())) return 0;
    port->acquiring = start;
    return Reply("OK", reply, replySize);
  }
  ArvGcNode* node = arv_device_get_feature(arv_camera_get_device(port->camera), feature.c_str());
  if (!node || !ARV_IS_GC_COMMAND(node)) return 0;
  GError* error = nullptr;
  arv_gc_command_execute(ARV_GC_COMMAND(node), &error);
  if (!Check(error, feature.c_str())) return 0;
  return Reply("OK", reply, replySize);
}

}  // extern "C"
