/*
 * Runs one camera on a grab driver: opening its port, starting grabs, settling them and handing
 * out the pictures. Grab() marks a grab pending, and Complete(), Expire() or FailGrab() settles it
 * by rotating the ring, stamping the newest element with the outcome and calling the grab-done
 * handler. Pixels are not fetched at that point; GetBitmap() reads them from the driver or fills
 * in a substitute according to the stamp. Driver, timer and caller threads meet at lock_, which
 * guards the ring, the pending state and the statistics, while the grab-done and exposed handlers
 * have eventLock_ and are called outside both locks.
 */
#include "cameras/Camera.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <typeinfo>

#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/GrabTimer.h"
#include "cameras/StateCounter.h"
#include "foundation/ArrBitmap.h"
#include "foundation/NumberFormat.h"

namespace zyl {

const char* const kUndefinedCameraName = "Undefined";

namespace {

bool FileExists(const std::string& f) {
  std::error_code ec;
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  return !f.empty() && std::filesystem::is_regular_file(f, ec);
}

// Loads a file into the bitmap; a failure leaves it as it was.
void LoadIfExists(TXBitmap& bitmap, const std::string& file) {
  if (!FileExists(file)) return;
  try {
    TXBitmap loaded;
    loaded.LoadFromFile(file);
    static_cast<TBitmap&>(bitmap).Assign(loaded);
  } catch (const std::exception&) {
  }
}

std::string Format(const char* fmt, double v) { return FormatNumber(fmt, v); }

}  // namespace

// ---- settings ----------------------------------------------------------------------------

int32_t TSetupInt::GetValue() {
  // The tag is resolved again at each call, so a changed tag value takes effect at the next read.
  // An empty tag, no resolver or a refusal gives the stored Value.
  int32_t v = 0;
  if (!Tag.empty() && Resolver && Resolver(this, Tag, v)) return v;
  return Value;
}

// Depth 15 shares the 16-bit format. Depths not listed, 96 and 160 among them, give pf8bit, so
// GetBitmap() handles depths above 32 itself.
TPixelFormat PixelFormatForDepth(int depth) {
  switch (depth) {
    case 15:
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pf8bit;
  }
}

// Sets all pixels to one grey level in whatever format the bitmap has; an empty bitmap is left
// alone.
void FillGray(TBitmap& bitmap, uint8_t gray) {
  if (bitmap.Empty()) return;
  const int bits = BitsPerPixelOf(bitmap.PixelFormat());
  const size_t rowBytes = bitmap.RowBytes();
  for (int r = 0; r < bitmap.Height(); ++r) {
    uint8_t* row = bitmap.ScanLine(r);
    if (bits == 16 || bits == 15) {
      const uint16_t g5 = gray >> 3;
      // Grey 200 gives g5 = 25. In 15 bits that packs to 0x6739; in 16 bits green keeps six bits
      // (50) and the result is 0xCE59.
      const uint16_t v = bitmap.PixelFormat() == pf15bit ? static_cast<uint16_t>((g5 << 10) | (g5 << 5) | g5)
                                                          : static_cast<uint16_t>((g5 << 11) | ((gray >> 2) << 5) | g5);
      for (size_t i = 0; i + 1 < rowBytes; i += 2) std::memcpy(row + i, &v, 2);
    } else if (bits >= 8) {
      std::memset(row, gray, rowBytes);
    } else {
      // 1- and 4-bit: the palette index of the nearest end
      std::memset(row, gray >= 128 ? 0xFF : 0x00, rowBytes);
    }
  }
}

// ---- ring ----------------------------------------------------------------------------------

TBitmapFifo::TBitmapFifo(const std::string& name, TGetTagValue) : Color(nullptr, "Color", 0) {
  // The ring starts with one element and SetCount() never goes below one, so front() and Last()
  // can be used without an empty check.
  auto first = std::make_unique<TFifoBitmap>(name);
  first->SetPixelFormat(pf8bit);
  first->SetPalette(CreateGrayPalette());
  items_.push_back(std::move(first));
}

// Shrinking drops the newest elements, growing appends empty ones with the first one's name. All
// are then brought to the first element's size and format.
void TBitmapFifo::SetCount(int n) {
  if (n < 1) n = 1;
  const std::string name = items_.front()->Name;
  while (static_cast<int>(items_.size()) > n) items_.pop_back();
  while (static_cast<int>(items_.size()) < n) items_.push_back(std::make_unique<TFifoBitmap>(name));
  const TFifoBitmap& first = *items_.front();
  SetFormat(first.Width(), first.Height(), first.PixelFormat());
}

void TBitmapFifo::SetFormat(int width, int height, TPixelFormat format) {
  for (auto& e : items_) {
    // Format and size are set only where they differ. Formats that compare below pf8bit keep the
    // palette they have.
    if (e->PixelFormat() != format) e->SetPixelFormat(format);
    if (format == pf8bit) e->SetPalette(CreateGrayPalette());
    else if (format > pf8bit) e->SetPalette(nullptr);
    if (e->Width() != width || e->Height() != height) e->SetSize(width, height);
  }
}

// Moves the oldest element to the newest place and stamps it, so A B C becomes B C A and no pixel
// buffer is allocated. Its old pixels remain until GetBitmap() replaces them. With one element
// only the stamp changes.
void TBitmapFifo::Rotate(uint8_t state) {
  std::unique_ptr<TFifoBitmap> oldest = std::move(items_.front());
  items_.erase(items_.begin());
  oldest->State = state;
  items_.push_back(std::move(oldest));
}

void TBitmapFifo::Reset() {
  for (auto& e : items_) {
    e->State = fsReset;
    if (Static) FillGray(*e, static_cast<uint8_t>(Color.GetColor() & 0xFF));
    else LoadIfExists(*e, Filename);
  }
}

void TBitmapFifo::SetName(const std::string& name) {
  for (auto& e : items_) e->Name = name;
}

// ---- camera --------------------------------------------------------------------------------

TCamera::TCamera(TCameraList* list)
    : OpenRetries(this, "OpenRetries", 10),
      ErrorColor(this, "Color", 0),
      ErrorWidth(this, "Width", 100),
      ErrorHeight(this, "Height", 100),
      TimeoutColor(this, "Color", 0),
      Delay(this, "Delay", 1000),
      FifoSize(this, "Size", 1) {
  // A new camera takes over the driver of the last camera in the list, or the default driver when
  // there is none.
  list_ = list;
  std::string driverFile = DefaultGrabDriverName();
  if (list && list->Count() > 0) driverFile = list->GetCamera(list->Count() - 1)->DriverFileName();
  driver_ = GetGrabDriver(driverFile);
  driver_->AddUser();
  // Has to exist before the setters further down, because each of them asks IsOpen(), which goes
  // through state_.
  state_ = std::make_unique<TStateCounter>(this, list ? list->CounterName() : "TCamera", false);
  if (list) {
    for (TSetupInt* s : {&OpenRetries, static_cast<TSetupInt*>(&ErrorColor), &ErrorWidth, &ErrorHeight,
                         static_cast<TSetupInt*>(&TimeoutColor), &Delay, &FifoSize})
      s->Resolver = list->OnGetTagValue;
  }
  fifo_ = std::make_unique<TBitmapFifo>(kUndefinedCameraName);
  // Comes after the resolvers are attached, so a tagged ring size is already resolved here.
  fifo_->SetCount(FifoSize.GetValue());
  if (list) {
    // Takes the port after the last camera whose port equals its list position: ports 0, 1, 5 give
    // highest = 1 and Port = 2.
    int highest = -1;
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetCamera(i)->Port == i) highest = i;
    Port = highest + 1;
  }
  SetExposure(exposure_);
  SetContrast(contrast_);
  SetBrightness(brightness_);
  if (list) {
    onGrabDone_ = list->OnGrabDone;
    onExposed_ = list->OnExposed;
    OnOpenChanged = list->OnOpenChanged;
    OnError = list->OnError;
    OnDriverCommand = list->OnDriverCommand;
    if (list->CalibratorClass) calibrator_ = list->CalibratorClass(this);
  }
  timer_ = std::make_unique<TGrabTimer>([this](uint64_t ticket) { Expire(ticket); });
  ResetStatistics();
}

TCamera::~TCamera() {
  // Cleared first so that closing does not call a handler with a camera that is being destroyed.
  // SetOpen(false) still needs the timer and the driver, hence both go after it.
  OnOpenChanged = nullptr;
  SetOpen(false);
  // the timer thread may be settling; it finishes before the rest goes
  timer_.reset();
  if (driver_) driver_->ReleaseUser();
}

std::string TCamera::GetName() const {
  // the settling thread rotates the ring's elements under the lock
  std::lock_guard lock(lock_);
  return fifo_->GetName();
}

void TCamera::SetName(const std::string& name) {
  std::lock_guard lock(lock_);
  fifo_->SetName(name);
}

bool TCamera::IsOpen() const { return state_->IsOpen(); }

void TCamera::SetStateNamespace(const std::string& nameSpace) {
  // The counter is replaced only while closed, since an open camera must release the same counter
  // it acquired. On an open camera the call does nothing.
  if (!IsOpen() && state_->NameSpace() != nameSpace) state_ = std::make_unique<TStateCounter>(this, nameSpace, false);
}

void TCamera::ReportError(const std::string& step) {
  if (OnError) OnError(this, GetName() + " : " + step);
}

void TCamera::SetOnGrabDone(TCameraEvent handler) {
  std::lock_guard lock(eventLock_);
  onGrabDone_ = std::move(handler);
}
void TCamera::SetOnExposed(TCameraEvent handler) {
  std::lock_guard lock(eventLock_);
  onExposed_ = std::move(handler);
}
// Returns a copy, so callers run the handler without holding eventLock_ and the handler may itself
// replace the events.
TCamera::TCameraEvent TCamera::GetOnGrabDone() const {
  std::lock_guard lock(eventLock_);
  return onGrabDone_;
}
TCamera::TCameraEvent TCamera::GetOnExposed() const {
  std::lock_guard lock(eventLock_);
  return onExposed_;
}

// Called with lock_ held. Expire() takes the same lock, so even a delay of 0 cannot get to the
// ticket comparison before ticket_ is stored.
void TCamera::ArmTimer() {
  timer_->Kill();
  ticket_ = 0;
  if (Timeout) ticket_ = timer_->Arm(std::chrono::milliseconds(std::max<int32_t>(0, Delay.GetValue())));
}

void TCamera::KillTimer() {
  timer_->Kill();
  ticket_ = 0;
}

// Opens or closes the port; asking for the present state does nothing. Either way the ring is
// reset at the end, and OnOpenChanged is called only if the requested state was reached.
void TCamera::SetOpen(bool open) {
  if (open == IsOpen()) return;
  {
    std::lock_guard lock(lock_);
    KillTimer();
    pending_ = false;
    if (open) ++stats_.OpenRequests;
  }
  if (!open) {
    // Unsubscribing comes before closing the port, so no driver event is delivered to this camera
    // for a closed port.
    UnsubscribeExposed(this);
    UnsubscribeComplete(this);
    UnsubscribeCommand(this);
    driver_->ClosePort(Grabber, Port);
    {
      // a settlement that was running until the unsubscription may have grabbed again
      std::lock_guard lock(lock_);
      KillTimer();
      pending_ = false;
    }
    state_->Release();
  } else if (state_->Acquire()) {
    int32_t size[2] = {0, 0};
    if (driver_->OpenPort(Grabber, Port, GetName(), size) != 0) {
      // Counts consecutive failures only. Grab() stops opening by itself once the count reaches
      // OpenRetries; a successful SetOpen(true) starts it anew.
      failedOpens_ = 0;
      width_ = size[0];
      height_ = size[1];
      // asked before the lock: the driver is not called under it here
      const TPixelFormat format = PixelFormatForDepth(PixelSize());
      const int count = Fifo ? FifoSize.GetValue() : 1;
      {
        std::lock_guard lock(lock_);
        fifo_->SetCount(count);
        fifo_->SetFormat(width_, height_, format);
      }
      // The setters only store values while the camera is closed, so they are sent to the driver
      // here.
      ApplyParameters();
      SubscribeExposed(
          this, Grabber, Port,
          [this](TGrabSubscriber&) {
            if (TCameraEvent h = GetOnExposed()) h(this);
          },
          driver_);
      SubscribeComplete(this, Grabber, Port, [this](TGrabSubscriber&) { Complete(); }, driver_);
      SubscribeCommand(
          this, Grabber, Port,
          [this](TGrabSubscriber&, const std::string& cmd, const std::string& par) {
            if (OnDriverCommand) OnDriverCommand(this, cmd, par);
          },
          driver_);
      driver_->SetHWTrigger(Grabber, Port, HWTrigger);
    } else {
      ++failedOpens_;
      {
        std::lock_guard lock(lock_);
        ++stats_.FailedOpensTotal;
      }
      state_->Release();
      if (!TCameraList::StartsWithUndefined(GetName())) ReportError("openPort");
    }
  }
  {
    std::lock_guard lock(lock_);
    fifo_->Reset();
  }
  if (OnOpenChanged && IsOpen() == open) OnOpenChanged(this);
}

// A closed camera counts as success and stays closed.
bool TCamera::Reopen() {
  if (!IsOpen()) return true;
  SetOpen(false);
  SetOpen(true);
  return IsOpen();
}

// Starts one grab and returns whether the driver accepted it; the picture may arrive later. A
// camera still carrying an undefined name is refused without a report.
bool TCamera::Grab() {
  if (TCameraList::StartsWithUndefined(GetName())) return false;
  if (!IsOpen() && OpenOnGrab && failedOpens_ < OpenRetries.GetValue()) SetOpen(true);
  if (!IsOpen()) {
    ReportError("closed");
    return false;
  }
  uint64_t grab;
  {
    std::lock_guard lock(lock_);
    KillTimer();
    start_ = Clock::now();
    pending_ = true;
    timedOut_ = false;
    // The number identifies this grab after the unlocked driver call, so that a newer grab begun
    // meanwhile does not get its timer replaced.
    grab = ++grabs_;
  }
  // The driver is called without the lock: a completion inside the grab call takes the
  // driver's callback path and then the lock, the order of the driver's own threads.
  const bool started = driver_->Grab(Grabber, Port) != 0;
  if (!started) ReportError("doGrab");
  {
    std::lock_guard lock(lock_);
    // settled already (inside the grab call or since), or another grab began: no timer
    if (pending_ && grab == grabs_) {
      // With Timeout on, the timer is armed even for a refused grab, which then ends as a time-out
      // unless Error settles it at once below.
      if (Timeout) ArmTimer();
      else if (!started) pending_ = false;
    }
  }
  // A driver without a completion callback has finished when its grab call returns, so the grab is
  // settled here.
  if (started && !driver_->HasCompleteCallback()) Complete();
  else if (!started && ReopenOnError) SetOpen(false);
  // Runs after a possible close, because closing resets the whole ring and would wipe out the
  // fsFailed stamp.
  if (!started && Error) FailGrab();
  return started;
}

int32_t TCamera::Millis(Clock::time_point from, Clock::time_point to) {
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// Settles the pending grab as successful, on the driver's thread or inside Grab(). The handler
// runs after the lock is released, so it can fetch the bitmap or start the next grab.
void TCamera::Complete() {
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard lock(lock_);
    completion_ = now;
    if (!pending_) {
      // the grab was settled already: late after its time-out, or a stray repeat
      if (Timeout && timedOut_) {
        // With a delay of 1000 ms and an image after 1300 ms, Expire() has already counted the
        // time-out; here LateImages goes up by one and MaxDelay becomes at least 1300. Clearing
        // timedOut_ keeps a repeat from counting twice.
        ++stats_.LateImages;
        stats_.MaxDelay = std::max(stats_.MaxDelay, Millis(start_, completion_));
        timedOut_ = false;
      }
      return;
    }
    pending_ = false;
    KillTimer();
    stats_.LastDelay = Millis(start_, now);
    ++stats_.Images;
    stats_.MaxDelay = std::max(stats_.MaxDelay, stats_.LastDelay);
    stats_.MinDelay = std::min(stats_.MinDelay, stats_.LastDelay);
    fifo_->Rotate(fsGrabbed);
  }
  if (TCameraEvent h = GetOnGrabDone()) h(this);
}

void TCamera::Expire(uint64_t ticket) {
  {
    std::lock_guard lock(lock_);
    // A timer may fire just as its grab completes or a new one starts, and then wait for the lock.
    // Its old ticket no longer matches, so it cannot end the newer grab.
    if (!pending_ || ticket != ticket_) return;
    pending_ = false;
    ticket_ = 0;
    timedOut_ = true;
    stats_.LastDelay = Millis(start_, Clock::now());
    ++stats_.Timeouts;
    fifo_->Rotate(fsTimedOut);
  }
  if (TCameraEvent h = GetOnGrabDone()) h(this);
}

// Settles a refused grab at once as an error, cancelling the timer Grab() may have armed, so the
// same grab is not also counted as a time-out.
void TCamera::FailGrab() {
  {
    std::lock_guard lock(lock_);
    KillTimer();
    pending_ = false;
    stats_.LastDelay = Millis(start_, Clock::now());
    ++stats_.Errors;
    fifo_->Rotate(fsFailed);
  }
  if (TCameraEvent h = GetOnGrabDone()) h(this);
}

// Brings the newest element up to date according to its stamp, then returns the newest or the
// oldest element. The lock is held throughout, driver reads included, so the ring cannot rotate
// meanwhile. The stamp stays, so another call reads the rows again.
std::unique_ptr<TXBitmap> TCamera::GetBitmap(bool newest) {
  std::lock_guard lock(lock_);
  TFifoBitmap& e = fifo_->Last();
  int depth = 8;
  bool rowsRead = false;  // every row of the newest element was read just now
  switch (e.State) {
    case fsTimedOut:
      if (TimeoutStatic) FillGray(e, static_cast<uint8_t>(TimeoutColor.GetColor() & 0xFF));
      else LoadIfExists(e, TimeoutFilename);
      break;
    case fsFailed:
      if (ErrorStatic) {
        e.SetSize(std::max(0, ErrorWidth.GetValue()), std::max(0, ErrorHeight.GetValue()));
        FillGray(e, static_cast<uint8_t>(ErrorColor.GetColor() & 0xFF));
      } else {
        LoadIfExists(e, ErrorFilename);
      }
      break;
    case fsGrabbed: {
      depth = PixelSize();
      if (depth <= 32) {
        TPixelFormat f = PixelFormatForDepth(depth);
        if (e.PixelFormat() != f) {
          e.SetPixelFormat(f);
          e.SetPalette(f == pf8bit ? CreateGrayPalette() : nullptr);
        }
        if (e.Width() != width_ || e.Height() != height_) e.SetSize(width_, height_);
      } else {
        // Above 32 bits the size is asked from the driver at each read, and a pixel takes depth /
        // 32 columns of a 32-bit bitmap: 640 pixels of 96 bits make it 1920 wide.
        int32_t w = width_, h = height_;
        driver_->GetProperty(Grabber, Port, "Width", w);
        driver_->GetProperty(Grabber, Port, "Height", h);
        width_ = w;
        height_ = h;
        e.SetPalette(nullptr);
        if (e.PixelFormat() != pf32bit) e.SetPixelFormat(pf32bit);
        if (e.Width() != width_ * (depth / 32) || e.Height() != height_) e.SetSize(width_ * (depth / 32), height_);
      }
      try {
        rowsRead = true;
        for (int row = 0; row < e.Height(); ++row) {
          // The first row that fails ends the reading. The rows read so far stay in the element,
          // and rowsRead = false sends it down the copying path.
          if (driver_->GetGrabRow(Grabber, Port, e.ScanLine(row), row, 0, width_ - 1) == 0) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "getGrabRow row %d width %d", row, e.Width());
            ReportError(buf);
            rowsRead = false;
            break;
          }
        }
      } catch (const std::exception&) {
        rowsRead = false;
        char buf[96];
        std::snprintf(buf, sizeof buf, "getGrabRow failed (%dx%d", e.Width(), e.Height());
        ReportError(buf);
      }
      break;
    }
    default:
      break;
  }
  TFifoBitmap& src = newest ? fifo_->Last() : fifo_->First();
  if (depth == 96 || depth == 160) {
    // An older element may not hold this layout yet, so callers must expect a null result.
    if (src.PixelFormat() != pf32bit || src.Empty()) return nullptr;
    const int k = depth / 32;
    // For depth 96 and a width of 1920, k is 3, n is 640 and a row holds 7680 bytes.
    const int n = src.Width() / k;
    const TypeDesc type = ElementTypeTable[depth == 96 ? kravik::ti_XYZf : kravik::ti_XYZWVf];
    const size_t rowBytes = static_cast<size_t>(n) * k * 4;
    void* a;
    // A single row becomes a vector, several rows a matrix with one array row per bitmap row.
    if (src.Height() == 1) {
      a = NewVecAlign(GlobalArrState, type, n);
      if (a) std::memcpy(a, src.ScanLine(0), rowBytes);
    } else {
      a = NewMatrAlign(GlobalArrState, type, src.Height(), n);
      if (a)
        for (int r = 0; r < src.Height(); ++r) std::memcpy(kravik::matrRow<uint8_t>(a, r), src.ScanLine(r), rowBytes);
    }
    auto result = std::make_unique<TArrBitmap>(src.Name);
    if (a) result->SetArr(a);
    return result;
  }
  // With one element and colour fill-ins, the element's pixels are only ever read back
  // right after being read anew: the frame moves out instead of being copied.
  if (rowsRead && fifo_->Count() == 1 && fifo_->Static && TimeoutStatic && ErrorStatic) {
    // Reuses the bitmap given back through RecycleBitmap(), if there is one. The next read sizes
    // the element again if its dimensions no longer match.
    std::unique_ptr<TXBitmap> frame = spare_ ? std::move(spare_) : std::make_unique<TXBitmap>();
    frame->TakePixels(src);
    frame->Name = src.Name;
    frame->Compression = src.Compression;
    return frame;
  }
  auto copy = std::make_unique<TXBitmap>(src.Name);
  copy->Assign(src);
  copy->Name = src.Name;
  return copy;
}

void TCamera::RecycleBitmap(std::unique_ptr<TXBitmap> bitmap) {
  // Plain bitmaps only: a descendant carries more than pixels.
  if (!bitmap) return;
  const TXBitmap& given = *bitmap;
  // typeid on the reference yields the dynamic type, so an array bitmap from GetBitmap() is
  // destroyed here rather than kept.
  if (typeid(given) != typeid(TXBitmap)) return;
  std::lock_guard lock(lock_);
  // One spare is kept; a further one replaces it and frees the earlier.
  spare_ = std::move(bitmap);
}

std::unique_ptr<TXBitmap> TCamera::GetCalibratedBitmap() {
  // Works on the oldest element, so with a ring of several the picture lags behind the newest
  // grab.
  std::unique_ptr<TXBitmap> b = GetBitmap(false);
  if (b && calibrator_ && calibrator_->Active) {
    std::unique_ptr<TXBitmap> calibrated = calibrator_->Process(*b);
    RecycleBitmap(std::move(b));
    return calibrated;
  }
  return b;
}

// fn runs with lock_ held, so completions and time-outs wait until it returns. The reference must
// not be kept beyond the call.
void TCamera::WithBitmapFifo(const std::function<void(TBitmapFifo&)>& fn) {
  std::lock_guard lock(lock_);
  fn(*fifo_);
}

uint8_t TCamera::NewestState() const {
  std::lock_guard lock(lock_);
  return fifo_->Last().State;
}

void TCamera::Flush() {
  std::lock_guard lock(lock_);
  fifo_->Reset();
}

TCamera::TStatistics TCamera::Statistics() const {
  std::lock_guard lock(lock_);
  return stats_;
}

void TCamera::ResetStatistics() {
  std::lock_guard lock(lock_);
  stats_.Images = stats_.Timeouts = stats_.Errors = stats_.LateImages = 0;
  // Starts at the largest 32-bit value so the first image sets the minimum. LastDelay and the open
  // counters are not reset here.
  stats_.MinDelay = 2147483647;
  stats_.MaxDelay = 0;
}

std::string TCamera::Description() {
  int w, h;
  {
    std::lock_guard lock(lock_);
    w = fifo_->First().Width();
    h = fifo_->First().Height();
  }
  char size[96];
  // Height comes before width, and the port is shown counting from one: port 0 with 640 columns
  // and 480 rows reads "Port 1 - 480 x 640 - 8 bit".
  std::snprintf(size, sizeof size, "%d x %d - %d bit", h, w, PixelSize());
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %d - %s", "Port", Port + 1, size);
  return buf;
}

void TCamera::SetDriver(const std::string& fileName) {
  TDLLInterface* next = GetGrabDriver(fileName);
  // The new user is added before the old one is released, so choosing the same driver again never
  // drops its user count to zero in between.
  next->AddUser();
  if (driver_) driver_->ReleaseUser();
  driver_ = next;
}

std::string TCamera::DriverFileName() const { return driver_ ? driver_->FileName() : std::string(); }

void TCamera::ApplyParameters() {
  SetExposure(exposure_);
  SetContrast(contrast_);
  SetBrightness(brightness_);
}

// The value is kept even if the camera is closed or the driver refuses it, and is sent again at
// the next open. Contrast and brightness work alike.
void TCamera::SetExposure(double value) {
  exposure_ = value;
  if (IsOpen() && driver_->SetExposure(Grabber, Port, value) == 0) ReportError(Format("setExposure %f", value));
}

void TCamera::SetContrast(double value) {
  contrast_ = value;
  if (IsOpen() && driver_->SetContrast(Grabber, Port, value) == 0) ReportError(Format("setContrast %f", value));
}

void TCamera::SetBrightness(double value) {
  brightness_ = value;
  if (IsOpen() && driver_->SetBrightness(Grabber, Port, value) == 0)
    ReportError(Format("setBrightness %f", value));
}

bool TCamera::SetHWTrigger(bool on) {
  HWTrigger = on;
  // The driver receives the trigger mode only while opening, so an open camera is closed and
  // opened again. On a closed one the mode waits for the next open.
  return Reopen();
}

bool TCamera::HasConfigureCamera() const { return driver_->HasConfigureCamera(); }

bool TCamera::ConfigureCameraDialog(void* window) {
  if (!driver_->HasConfigureCamera()) return false;
  bool ok = driver_->ConfigureCamera(window, GetName());
  // Reopening reads the size and pixel format again, which the dialog may have changed.
  if (ok && IsOpen()) Reopen();
  return ok;
}

bool TCamera::GetPropertyRange(const std::string& name, int32_t& low, int32_t& high) {
  return driver_->GetPropertyRange(Grabber, Port, name, low, high) == 1;
}

bool TCamera::GetProperty(const std::string& name, int32_t& value) {
  return driver_->GetProperty(Grabber, Port, name, value) == 1;
}

bool TCamera::SetProperty(const std::string& name, int32_t value) {
  return driver_->SetProperty(Grabber, Port, name, value) == 1;
}

bool TCamera::ExecCmd(const std::string& command, const std::string& parameters, std::string& reply) {
  return driver_->ExecCmd(Grabber, Port, command, parameters, reply);
}

// Gives 8 while the camera is closed or when the driver does not answer the property.
int TCamera::PixelSize() {
  int32_t v = 8;
  if (IsOpen() && GetProperty("PixelSize", v)) return v;
  return 8;
}

void TCamera::GetPitch(TPitch& pitch) {
  if (CalibrationActive()) calibrator_->GetPitch(pitch);
  else pitch = TPitch{};
}

}  // namespace zyl
