// zylsimgrab: a simulated grab driver.  Cameras are named by ZYLSIMGRAB_CAMERAS (comma
// separated; default "SimCamera,SimCamera2,SimCamera3,SimCamera4"); each port delivers a
// moving test pattern or the image files of a folder, and completes each grab on its own
// thread after its delay.  Port settings are properties ("Width", "Height", "PixelSize",
// "Delay" in ms, "SyncComplete" 0/1) and commands (execCmd).
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <locale.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/grab/GrabDriverApi.h"
#include "platform/grab/SimGrabDialogs.h"

namespace {

// These bounds size gPorts and are what PortOf checks against, so the port table and the counts
// reported to the host change together.
constexpr int kGrabbers = 2;
constexpr int kPorts = 4;

using Clock = std::chrono::steady_clock;

// State of one port, guarded by gMutex. Settings and open state are kept apart so that a new size
// can be stored while a port is open without disturbing the rows being read. The objects live in a
// static array and never move, so a pointer to one stays valid while the lock is released.
struct SimPort {
  // settings, kept while the library is loaded
  int width = 640, height = 480, pixelSize = 8, delayMs = 0;
  bool syncComplete = false;
  std::string folder;
  // Brightness scales the 8, 24 and 32 bit test patterns. Exposure and contrast are stored and
  // reported but do not alter the image.
  double exposure = 0.01, contrast = 0.35, brightness = 1.0;
  bool hwTrigger = false;
  // open state
  bool open = false;
  // Fixed by openCVLPort, either from the settings or from the first readable image of the folder.
  // Row and column checks use these, not width and height.
  int openWidth = 0, openHeight = 0;
  int64_t frames = 0;
  // Countdowns set by execCmd; each refused call takes one off, and 0 means normal work.
  int failGrabs = 0, failRows = 0;
  size_t fileIndex = 0;
  cv::Mat frame;  // the current file frame (folder mode)
  int64_t patternFrame = 0;
  // The 8-bit ramp through the brightness gain, built again when the gain changes.
  std::array<uint8_t, 512> gainRamp{};
  // No accepted brightness is negative, so -1 makes the first GainRamp call build the table.
  double gainRampOf = -1.0;
  TGrabNotifyProc exposed = nullptr, complete = nullptr;
  TGrabCmdProc command = nullptr;
  // completion worker
  std::deque<Clock::time_point> due;
  // Asks the worker to end; openCVLPort sets it back to false before starting the next one.
  bool stop = false;
  uint64_t generation = 0;  // of the current worker; a worker of an earlier opening ends
  std::condition_variable wake;
  std::thread worker;
};

// One lock for all ports, the names and the profiles. It is not recursive, so it must be released
// before a grab or command callback runs, because the host may call back into the driver from
// there.
std::mutex gMutex;
SimPort gPorts[kGrabbers][kPorts];
// Settings chosen for a camera name with configureCamera; a port opened with that name
// takes them.
std::map<std::string, zylsim::TSimSettings> gProfiles;
TGrabDebugProc gDebug = nullptr;
std::vector<std::string> gNames;
// Points into the strings of gNames, so gNames must not change once this is filled.
std::vector<const char*> gNamePtrs;

// openCVLPort and ClosePort call this with gMutex held, so a debug procedure must not call an
// export that takes that lock.
void Debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Debug(const char* fmt, ...) {
  // The pointer is copied so that the test and the call use the same value.
  TGrabDebugProc proc = gDebug;
  if (!proc) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  // Longer messages are cut to 511 characters plus the terminator.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  proc(buf);
}

SimPort* PortOf(int32_t g, int32_t p) {
  if (g < 0 || g >= kGrabbers || p < 0 || p >= kPorts) return nullptr;
  return &gPorts[g][p];
}

// Fills the name list on first use, so a host may ask for names without calling initialize. Later
// changes of the environment variable have no effect once names are loaded.
void LoadNames() {
  if (!gNames.empty()) return;
  const char* env = std::getenv("ZYLSIMGRAB_CAMERAS");
  std::string list = env && *env ? env : "SimCamera,SimCamera2,SimCamera3,SimCamera4";
  size_t start = 0;
  // The last name has no comma after it, so the end of the text stands in for one. For "A,,B" the
  // pieces are "A", "" and "B"; the empty one is dropped, and start then becomes 5, past the size
  // of 4, which ends the loop.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(start, comma - start);
    if (!name.empty()) gNames.push_back(name);
    start = comma + 1;
  }
  // Pointers are taken only after the last push_back, since growth of the vector moves the strings
  // and would leave earlier pointers dangling.
  for (const std::string& n : gNames) gNamePtrs.push_back(n.c_str());
  gNamePtrs.push_back(nullptr);
}

std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code overload a missing or unreadable folder gives an empty list instead of an
  // exception that would cross the C interface.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string name = e.path().filename().string();
    if (!name.empty() && name[0] != '.') files.push_back(e.path().string());
  }
  // Directory order is unspecified, so sorting makes the sequence repeatable. It compares text:
  // "img10.png" comes before "img2.png".
  std::sort(files.begin(), files.end());
  return files;
}

int CvTypeFor(int pixelSize) {
  switch (pixelSize) {
    case 16: return CV_16UC1;
    case 24: return CV_8UC3;
    case 32: return CV_8UC4;
    default: return CV_8UC1;
  }
}

// The next file of the folder as the port's frame, converted to the open size and depth.
bool LoadNextFrame(SimPort& sp) {
  // The folder is listed again for each grab, so files added or removed while the port is open are
  // picked up.
  std::vector<std::string> files = FolderFiles(sp.folder);
  for (size_t tries = 0; tries < files.size(); ++tries) {
    // The index runs on and wraps by the remainder: with 3 files, index 4 picks the second file.
    // Unreadable files are passed over, and the loop gives up after one full round.
    const std::string& f = files[sp.fileIndex++ % files.size()];
    cv::Mat img = cv::imread(f, cv::IMREAD_UNCHANGED);
    if (img.empty()) continue;
    cv::Mat conv;
    int ch = img.channels();
    switch (sp.pixelSize) {
      case 24:
        if (ch == 1) cv::cvtColor(img, conv, cv::COLOR_GRAY2BGR);
        else if (ch == 4) cv::cvtColor(img, conv, cv::COLOR_BGRA2BGR);
        else conv = img;
        break;
      case 32:
        if (ch == 1) cv::cvtColor(img, conv, cv::COLOR_GRAY2BGRA);
        else if (ch == 3) cv::cvtColor(img, conv, cv::COLOR_BGR2BGRA);
        else conv = img;
        break;
      default:
        if (ch == 3) cv::cvtColor(img, conv, cv::COLOR_BGR2GRAY);
        else if (ch == 4) cv::cvtColor(img, conv, cv::COLOR_BGRA2GRAY);
        else conv = img;
    }
    conv.convertTo(conv, CvTypeFor(sp.pixelSize));
    // Files may differ in size, but the host was told one size at open, so each image is stretched
    // to it without keeping its proportions.
    if (conv.cols != sp.openWidth || conv.rows != sp.openHeight)
      cv::resize(conv, conv, cv::Size(sp.openWidth, sp.openHeight));
    sp.frame = conv;
    return true;
  }
  // An empty frame makes getCVLGrabRow fall back to the test pattern, so a folder without readable
  // images still delivers data.
  sp.frame.release();
  return false;
}

// Thread body of one opening. It sleeps until the oldest due time, then reports that grab with the
// lock released. Each wake-up goes back to the loop condition, so a stop, a new due time or a
// spurious wake-up are all handled by the same tests.
void Worker(int32_t g, int32_t p) {
  SimPort& sp = gPorts[g][p];
  std::unique_lock lock(gMutex);
  // Read under the lock that openCVLPort holds while it raises the number and starts the thread,
  // so this is the number of the worker's own opening.
  const uint64_t generation = sp.generation;
  // a worker that closed its own port was detached; the port may be open again since
  while (!sp.stop && sp.generation == generation) {
    if (sp.due.empty()) {
      sp.wake.wait(lock);
      continue;
    }
    Clock::time_point t = sp.due.front();
    if (Clock::now() < t) {
      sp.wake.wait_until(lock, t);
      continue;
    }
    sp.due.pop_front();
    // Copied while locked, because ClosePort or a setter may change them as soon as the lock is
    // released.
    TGrabNotifyProc exposed = sp.exposed, complete = sp.complete;
    lock.unlock();
    if (exposed) exposed(g, p);
    if (complete) complete(g, p);
    lock.lock();
  }
}

// Ends the port's worker and drops grabs that are still waiting, which then never report
// completion. The caller must hold the lock; it is released during the join and held again on
// return, so port state may have changed in between.
void StopWorker(SimPort& sp, std::unique_lock<std::mutex>& lock) {
  sp.stop = true;
  sp.due.clear();
  sp.wake.notify_all();
  // Moving the thread out leaves sp.worker empty. The next open assigns a new thread there, and
  // assigning over a joinable one would terminate the program.
  std::thread t = std::move(sp.worker);
  // The worker needs gMutex to wake and see the stop flag, so joining with the lock held would
  // deadlock.
  lock.unlock();
  if (t.joinable()) {
    // A callback may close its own port, which puts this call on the worker thread. A thread
    // cannot join itself, so it is detached and ends by the checks in Worker.
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else t.join();
  }
  lock.lock();
}

int32_t ClosePort(int32_t g, int32_t p) {
  std::unique_lock lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !sp->open) return 0;
  // The port still counts as open while the worker is being stopped, so openCVLPort refuses it
  // until the old worker has been joined or detached.
  StopWorker(*sp, lock);
  sp->open = false;
  sp->frame.release();
  // Callbacks do not outlive a closing; a host that opens the port again must register them again.
  sp->exposed = sp->complete = nullptr;
  sp->command = nullptr;
  Debug("zylsimgrab: close %d/%d\n", g, p);
  return 1;
}

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Two periods of the 0…255 ramp with the port's gain applied: a row of the pattern is a
// run of it, so rows are copied, not computed pixel by pixel.
const uint8_t* GainRamp(SimPort& sp) {
  // An exact comparison is enough, since gainRampOf is a copy of the same value. At a gain of 2.0
  // entry 100 becomes 200, while entry 200 would be 400 and is held at 255.
  if (sp.gainRampOf != sp.brightness) {
    for (int i = 0; i < 512; ++i)
      sp.gainRamp[static_cast<size_t>(i)] = Clamp8(static_cast<uint8_t>(i) * sp.brightness);
    sp.gainRampOf = sp.brightness;
  }
  return sp.gainRamp.data();
}

// n values of the ramp from `start` on (taken modulo 256), `stride` bytes apart.
void CopyRamp(const uint8_t* ramp, int start, int n, uint8_t* d, int stride) {
  int done = 0;
  while (done < n) {
    // The offset is at most 255 and a chunk at most 256, so the highest index read is 510, inside
    // the 512 entries. For start 250 and n 300 the first chunk reads entries 250 to 505, and the
    // second reads 44 more from 250 again.
    const int offset = (start + done) & 0xFF;
    const int chunk = std::min(n - done, 256);
    if (stride == 1) {
      std::memcpy(d + done, ramp + offset, static_cast<size_t>(chunk));
    } else {
      for (int i = 0; i < chunk; ++i) d[(done + i) * stride] = ramp[offset + i];
    }
    done += chunk;
  }
}

bool ParseInt(const char* text, int& value) {
  if (!text) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // No digits at all is a failure, but text after a number is ignored: "12abc" gives 12.
  if (end == text) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t initialize(const char* systemPath, TGrabDebugProc debug) {
  gDebug = debug;
  LoadNames();
  Debug("zylsimgrab: initialize \"%s\"\n", systemPath ? systemPath : "");
  return 1;
}

__attribute__((visibility("default"))) int32_t finalize(void) {
  // Ports that are not open just answer 0. Closing comes before gDebug is cleared, so the close
  // messages still reach the host.
  for (int g = 0; g < kGrabbers; ++g)
    for (int p = 0; p < kPorts; ++p) ClosePort(g, p);
  gDebug = nullptr;
  return 1;
}

__attribute__((visibility("default"))) int32_t setDebugMsgProc(TGrabDebugProc debug) {
  gDebug = debug;
  return 1;
}

}  // extern "C"

namespace {

// Copies the settings shared by ports and camera profiles; configure adds the port-only values
// itself. The caller must hold gMutex.
zylsim::TSimSettings PortSettings(const SimPort& sp) {
  zylsim::TSimSettings s;
  s.Width = sp.width;
  s.Height = sp.height;
  s.PixelSize = sp.pixelSize;
  s.DelayMs = sp.delayMs;
  s.SyncComplete = sp.syncComplete;
  s.Folder = sp.folder;
  return s;
}

}  // namespace

extern "C" {

// The driver's own set-up dialogs; 0 = confirmed.  The window handle is not used: the
// dialog stands over the host's active window.  Without a widget application they
// answer 1 at once.
__attribute__((visibility("default"))) int32_t configure(void* /*parentWindow*/, int32_t g, int32_t p) {
  zylsim::TSimSettings s;
  {
    std::lock_guard lock(gMutex);
    SimPort* sp = PortOf(g, p);
    if (!sp) return 1;
    s = PortSettings(*sp);
    s.Open = sp->open;
    s.PortParameters = true;
    s.Exposure = sp->exposure;
    s.Contrast = sp->contrast;
    s.Brightness = sp->brightness;
    s.HWTrigger = sp->hwTrigger;
  }
  char title[64];
  std::snprintf(title, sizeof title, "Simulated camera - grabber %d, port %d", g + 1, p + 1);
  // no lock while the dialog runs: the port's worker keeps completing grabs
  if (!zylsim::RunSettingsDialog(title, s)) return 1;
  std::lock_guard lock(gMutex);
  // PortOf accepted the same numbers above, so this cannot be null. Whether the port is open is
  // read afresh, because it may have been opened or closed while the dialog ran.
  SimPort* sp = PortOf(g, p);
  if (!sp->open) {
    sp->width = s.Width;
    sp->height = s.Height;
    sp->pixelSize = s.PixelSize;
  }
  sp->delayMs = s.DelayMs;
  sp->syncComplete = s.SyncComplete;
  // A new folder starts at its first file; confirming the same folder keeps the place in the
  // sequence.
  if (sp->folder != s.Folder) sp->fileIndex = 0;
  sp->folder = s.Folder;
  if (s.Exposure > 0.0) sp->exposure = s.Exposure;
  if (s.Contrast >= 0.0) sp->contrast = s.Contrast;
  if (s.Brightness >= 0.0) sp->brightness = s.Brightness;
  sp->hwTrigger = s.HWTrigger;
  return 0;
}

__attribute__((visibility("default"))) int32_t configureCamera(void* /*parentWindow*/, const char* cameraName) {
  if (!cameraName) return 1;
  const std::string name = cameraName;
  zylsim::TSimSettings s;
  {
    std::lock_guard lock(gMutex);
    LoadNames();
    // Only listed cameras can have a profile, since openCVLPort refuses other names.
    if (std::find(gNames.begin(), gNames.end(), name) == gNames.end()) return 1;
    if (auto prof = gProfiles.find(name); prof != gProfiles.end()) {
      s = prof->second;
    } else {
      for (auto& row : gPorts)
        for (SimPort& sp : row)
          if (sp.open) {
            s = PortSettings(sp);
            break;
          }
    }
    s.Open = false;
  }
  if (!zylsim::RunSettingsDialog("Simulated camera - " + name, s)) return 1;
  std::lock_guard lock(gMutex);
  // Open ports are not touched; the profile is applied the next time a port is opened with this
  // name.
  gProfiles[name] = s;
  return 0;
}

__attribute__((visibility("default"))) int32_t getCVLMaxNoOfGrabbers(void) { return kGrabbers; }

__attribute__((visibility("default"))) int32_t getCVLMaxNoOfPorts(int32_t grabber) {
  return grabber >= 0 && grabber < kGrabbers ? kPorts : 0;
}

__attribute__((visibility("default"))) int32_t getCVLNoOfSupportedCameras(void) {
  std::lock_guard lock(gMutex);
  LoadNames();
  return static_cast<int32_t>(gNames.size());
}

__attribute__((visibility("default"))) const char* const* getCVLCameraConfigNames(void) {
  std::lock_guard lock(gMutex);
  LoadNames();
  return gNamePtrs.data();
}

__attribute__((visibility("default"))) int32_t openCVLPort(int32_t g, int32_t p, const char* name, int32_t* size) {
  std::unique_lock lock(gMutex);
  LoadNames();
  SimPort* sp = PortOf(g, p);
  if (!sp || !name || !size) return 0;
  if (std::find(gNames.begin(), gNames.end(), std::string(name)) == gNames.end()) {
    Debug("zylsimgrab: unknown camera \"%s\"\n", name);
    return 0;
  }
  if (sp->open) return 0;
  // The profile overwrites the port's own settings, and they stay with the port after it closes.
  // Without a profile the port opens with what it had before.
  if (auto prof = gProfiles.find(name); prof != gProfiles.end()) {
    sp->width = prof->second.Width;
    sp->height = prof->second.Height;
    sp->pixelSize = prof->second.PixelSize;
    sp->delayMs = prof->second.DelayMs;
    sp->syncComplete = prof->second.SyncComplete;
    sp->folder = prof->second.Folder;
  }
  sp->openWidth = sp->width;
  sp->openHeight = sp->height;
  // Depths above 32 are float points, which image files do not supply, so those ports keep the
  // pattern and the configured size.
  if (!sp->folder.empty() && sp->pixelSize <= 32) {
    std::vector<std::string> files = FolderFiles(sp->folder);
    for (const std::string& f : files) {
      cv::Mat img = cv::imread(f, cv::IMREAD_UNCHANGED);
      if (img.empty()) continue;
      sp->openWidth = img.cols;
      sp->openHeight = img.rows;
      break;
    }
  }
  sp->open = true;
  sp->frames = 0;
  // The size probe above does not advance the index, so the first grab delivers the first readable
  // file.
  sp->fileIndex = 0;
  sp->failGrabs = sp->failRows = 0;
  sp->stop = false;
  sp->due.clear();
  // Raised before the thread starts, so that a detached worker of an earlier opening sees a
  // different number and ends instead of serving this one.
  ++sp->generation;
  sp->worker = std::thread(Worker, g, p);
  size[0] = sp->openWidth;
  size[1] = sp->openHeight;
  Debug("zylsimgrab: open %d/%d %s %dx%d\n", g, p, name, sp->openWidth, sp->openHeight);
  return 1;
}

__attribute__((visibility("default"))) int32_t closeCVLPort(int32_t g, int32_t p) { return ClosePort(g, p); }

__attribute__((visibility("default"))) int32_t doCVLGrab(int32_t g, int32_t p) {
  std::unique_lock lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !sp->open) return 0;
  // A simulated failure leaves before the frame is counted, so it moves neither the pattern nor
  // the file sequence and raises no callback.
  if (sp->failGrabs > 0) {
    --sp->failGrabs;
    return 0;
  }
  ++sp->frames;
  sp->patternFrame = sp->frames;
  if (!sp->folder.empty() && sp->pixelSize <= 32) LoadNextFrame(*sp);
  if (sp->syncComplete) {
    TGrabNotifyProc exposed = sp->exposed, complete = sp->complete;
    // The callbacks run on the caller's thread and may read rows, which takes the same lock.
    lock.unlock();
    if (exposed) exposed(g, p);
    if (complete) complete(g, p);
    return 1;
  }
  // The delay is fixed per grab at this moment; changing "Delay" later does not move grabs already
  // queued. The worker reports them in the order they were started.
  sp->due.push_back(Clock::now() + std::chrono::milliseconds(sp->delayMs));
  sp->wake.notify_all();
  return 1;
}

__attribute__((visibility("default"))) int32_t getCVLGrabRow(int32_t g, int32_t p, void* buffer, int32_t row,
                                                             int32_t first, int32_t last) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !sp->open || !buffer) return 0;
  // Counted before the range check, so a call with a bad row also uses up one simulated failure.
  if (sp->failRows > 0) {
    --sp->failRows;
    return 0;
  }
  if (row < 0 || row >= sp->openHeight || first < 0 || last < first || last >= sp->openWidth) return 0;
  const int n = last - first + 1;
  // The row is copied as stored, so the buffer needs n times the frame's bytes per pixel.
  if (!sp->frame.empty()) {
    const size_t bpp = sp->frame.elemSize();
    std::memcpy(buffer, sp->frame.ptr(row) + first * bpp, n * bpp);
    return 1;
  }
  const int64_t f = sp->patternFrame;
  switch (sp->pixelSize) {
    case 8: {
      // The pattern moves by 4 grey levels a frame. Row 10, column 5 of frame 2 has base 10 + 8 =
      // 18 and ramp entry 23, which is also the pixel value at gain 1.0.
      const int base = static_cast<int>((row + 4 * f) & 0xFF);
      CopyRamp(GainRamp(*sp), base + first, n, static_cast<uint8_t*>(buffer), 1);
      break;
    }
    case 15:
    case 16: {
      uint16_t* d = static_cast<uint16_t*>(buffer);
      // Brightness is not applied here. Row 10, column 5 of frame 2 gives 640 + 5 + 8 = 653.
      for (int i = 0; i < n; ++i) d[i] = static_cast<uint16_t>((row * 64 + (first + i) + 4 * f) & 0xFFFF);
      break;
    }
    case 24:
    case 32: {
      const int bpp = sp->pixelSize / 8;
      const uint8_t* ramp = GainRamp(*sp);
      uint8_t* d = static_cast<uint8_t*>(buffer);
      // Each channel follows another direction: the first byte runs with column and frame, green
      // with row and frame, the third byte with row and column. Row 10, column 5 of frame 2 gives
      // 13, 18 and 15 at gain 1.0, so swapped channels or axes show up in a test.
      const uint8_t green = ramp[(row + 4 * f) & 0xFF];
      CopyRamp(ramp, static_cast<int>((first + 4 * f) & 0xFF), n, d, bpp);
      CopyRamp(ramp, row + first, n, d + 2, bpp);
      for (int i = 0; i < n; ++i) {
        d[i * bpp + 1] = green;
        if (bpp == 4) d[i * bpp + 3] = 0xFF;
      }
      break;
    }
    case 96:
    case 160: {
      // points: x = column, y = row, z = frame number, then zeros
      const int k = sp->pixelSize / 32;
      float* d = static_cast<float*>(buffer);
      for (int i = 0; i < n; ++i) {
        float* pt = d + i * k;
        pt[0] = static_cast<float>(first + i);
        pt[1] = static_cast<float>(row);
        pt[2] = static_cast<float>(f);
        for (int j = 3; j < k; ++j) pt[j] = 0.0f;
      }
      break;
    }
    default:
      return 0;
  }
  return 1;
}

__attribute__((visibility("default"))) int32_t setCVLExposure(int32_t g, int32_t p, double value) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  // Written as a negated comparison so that NaN is refused too.
  if (!sp || !(value > 0.0)) return 0;
  sp->exposure = value;
  return 1;
}

__attribute__((visibility("default"))) int32_t setCVLContrast(int32_t g, int32_t p, double value) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !(value >= 0.0)) return 0;
  sp->contrast = value;
  return 1;
}

__attribute__((visibility("default"))) int32_t setCVLBrightness(int32_t g, int32_t p, double value) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !(value >= 0.0)) return 0;
  sp->brightness = value;
  return 1;
}

// Does not require an open port, so a host can register before opening and miss no grab.
__attribute__((visibility("default"))) int32_t setExposedCallback(int32_t g, int32_t p, TGrabNotifyProc cb) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp) return 0;
  sp->exposed = cb;
  return 1;
}

__attribute__((visibility("default"))) int32_t setCompleteCallback(int32_t g, int32_t p, TGrabNotifyProc cb) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp) return 0;
  sp->complete = cb;
  return 1;
}

__attribute__((visibility("default"))) int32_t setCmdCallback(int32_t g, int32_t p, TGrabCmdProc cb) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp) return 0;
  sp->command = cb;
  return 1;
}

__attribute__((visibility("default"))) int32_t setHWTrigger(int32_t g, int32_t p, int32_t on) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp) return 0;
  sp->hwTrigger = on != 0;
  return 1;
}

__attribute__((visibility("default"))) int32_t getPropertyRange(int32_t g, int32_t p, const char* name,
                                                                int32_t* low, int32_t* high) {
  // No lock is needed, since the answers are constants and PortOf only computes an address.
  if (!PortOf(g, p) || !name || !low || !high) return 0;
  std::string n = name;
  if (n == "Width" || n == "Height") *low = 1, *high = 16384;
  else if (n == "PixelSize") *low = 8, *high = 160;
  else if (n == "Delay") *low = 0, *high = 600000;
  else if (n == "SyncComplete") *low = 0, *high = 1;
  else return 0;
  return 1;
}

__attribute__((visibility("default"))) int32_t getProperty(int32_t g, int32_t p, const char* name, int32_t* value) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !name || !value) return 0;
  std::string n = name;
  // an open port answers its open size
  if (n == "Width") *value = sp->open ? sp->openWidth : sp->width;
  else if (n == "Height") *value = sp->open ? sp->openHeight : sp->height;
  else if (n == "PixelSize") *value = sp->pixelSize;
  else if (n == "Delay") *value = sp->delayMs;
  else if (n == "SyncComplete") *value = sp->syncComplete ? 1 : 0;
  else if (n == "FrameCount") *value = static_cast<int32_t>(sp->frames);
  else if (n == "HWTrigger") *value = sp->hwTrigger ? 1 : 0;
  else return 0;
  return 1;
}

__attribute__((visibility("default"))) int32_t setProperty(int32_t g, int32_t p, const char* name, int32_t value) {
  std::lock_guard lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !name) return 0;
  std::string n = name;
  // sizes and depth take effect at the next open
  if (n == "Width" && value > 0 && value <= 16384) sp->width = value;
  else if (n == "Height" && value > 0 && value <= 16384) sp->height = value;
  else if (n == "PixelSize" && (value == 8 || value == 15 || value == 16 || value == 24 || value == 32 ||
                                value == 96 || value == 160) && !sp->open)
    sp->pixelSize = value;
  else if (n == "Delay" && value >= 0) sp->delayMs = value;
  else if (n == "SyncComplete") sp->syncComplete = value != 0;
  else return 0;
  return 1;
}

// Commands: "SetFolder" (path; empty = test pattern), "FailGrab" (n: the next n grabs
// fail), "FailRows" (n: the next n row reads fail), "Echo" (replies the parameters and
// raises the command callback with them), "GetParams" (exposure;contrast;brightness).
__attribute__((visibility("default"))) int32_t execCmd(int32_t g, int32_t p, const char* command,
                                                       const char* parameters, char* reply, int32_t replySize) {
  std::unique_lock lock(gMutex);
  SimPort* sp = PortOf(g, p);
  if (!sp || !command || !reply || replySize <= 0) return 0;
  std::string cmd = command;
  std::string par = parameters ? parameters : "";
  std::string answer;
  if (cmd == "SetFolder") {
    sp->folder = par;
    sp->fileIndex = 0;
    answer = "OK";
  } else if (cmd == "FailGrab" || cmd == "FailRows") {
    int n = 0;
    // A refused number leaves the earlier countdown as it was.
    if (!ParseInt(par.c_str(), n) || n < 0) return 0;
    (cmd == "FailGrab" ? sp->failGrabs : sp->failRows) = n;
    answer = "OK";
  } else if (cmd == "Echo") {
    answer = par;
    TGrabCmdProc cb = sp->command;
    // The callback may call the driver again. The parameters are held in the local string, so they
    // stay valid while the lock is released.
    lock.unlock();
    if (cb) cb(g, p, "Echo", par.c_str());
    lock.lock();
  } else if (cmd == "GetParams") {
    // a reply read by machines: "." whatever the host's locale
    char buf[128];
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // uselocale acts on the calling thread alone, so the host's other threads keep their locale;
    // the previous one is put back before the new one is freed. With the default settings the
    // reply is "0.01;0.35;1".
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
    std::snprintf(buf, sizeof buf, "%g;%g;%g", sp->exposure, sp->contrast, sp->brightness);
    if (c) {
      uselocale(old);
      freelocale(c);
    }
    answer = buf;
  } else {
    return 0;
  }
  std::strncpy(reply, answer.c_str(), static_cast<size_t>(replySize));
  if (answer.size() < static_cast<size_t>(replySize)) reply[answer.size()] = 0;
  return 1;
}

}  // extern "C"
