/*
 * Turns camera grabs or picture files into named images, and keeps, saves and schedules a list of
 * them. A grab pushes the image's settings and handlers into its camera, or loads the next
 * matching file; exposure and completion events follow, and TakeBitmap then hands out the rotated
 * pixels and measures the time. Images may share a camera, which holds the handlers of the image
 * that last applied its settings, so the list grabs one image per camera and goes on to the next
 * on request. Completions can arrive on a driver thread and are posted to the main thread, where
 * the list is edited. A separate container tracks bitmaps and completion by image position without
 * owning the bitmaps.
 */
#include "cameras/CameraImage.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "foundation/AsciiCase.h"
#include "foundation/MainThread.h"
#include "foundation/OrderedSections.h"
#include "foundation/Paths.h"
#include "foundation/SectionPath.h"

namespace zyl {

// ---- rotation --------------------------------------------------------------------------------

namespace {
// The position in the table is the rotation code and the text is what the ini stores, so
// reordering the entries would give saved settings another meaning.
const char* const kRotationTexts[] = {"None", "90", "180", "90N", "FlipV", "FlipH"};

// Reads a pixel narrower than a byte, the leftmost in the highest bits. With 1 bit per pixel, x =
// 10 lies in byte 1 and is shifted down by 8 - (2 + 1) = 5.
int PixelAt(const uint8_t* row, int x, int bits) {
  const int perByte = 8 / bits;
  const int shift = 8 - bits * (x % perByte + 1);
  return (row[x / perByte] >> shift) & ((1 << bits) - 1);
}

// The counterpart of PixelAt; the mask keeps the other pixels that share the byte.
void SetPixelAt(uint8_t* row, int x, int bits, int v) {
  const int perByte = 8 / bits;
  const int shift = 8 - bits * (x % perByte + 1);
  const uint8_t mask = static_cast<uint8_t>(((1 << bits) - 1) << shift);
  row[x / perByte] = static_cast<uint8_t>((row[x / perByte] & ~mask) | ((v << shift) & mask));
}
}  // namespace

// A code outside 0 to 5 gives "None", so a valid text is stored in any case.
std::string RotationText(int code) { return code >= 0 && code <= 5 ? kRotationTexts[code] : kRotationTexts[0]; }

// The match is exact, including case; unknown text means no rotation.
int RotationFromText(const std::string& text) {
  for (int i = 0; i < 6; ++i)
    if (text == kRotationTexts[i]) return i;
  return 0;
}

// Rotates in place: 1 is a quarter turn clockwise, 2 a half turn, 3 a quarter turn
// counterclockwise, 4 swaps top and bottom, 5 swaps left and right. Other codes and empty bitmaps
// are left alone. Formats below 8 bits allow the half turn only; the other codes throw.
void RotateBitmap(TBitmap& bitmap, int code) {
  if (code <= 0 || code > 5 || bitmap.Empty()) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  const int bits = BitsPerPixelOf(bitmap.PixelFormat());
  const size_t stride = bitmap.Stride();
  // The pixels are copied out first, because the same bitmap is resized or overwritten below.
  std::vector<uint8_t> src(stride * static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) std::memcpy(&src[stride * r], bitmap.ScanLine(r), stride);

  if (code == 2) {
    // point reflection through the centre, for any pixel format
    if (bits % 8 == 0) {
      const int B = bits / 8;
      for (int r = 0; r < h; ++r) {
        // Row r comes from row h - 1 - r and is read from right to left, which together makes the
        // half turn.
        const uint8_t* s = &src[stride * (h - 1 - r)];
        uint8_t* d = bitmap.ScanLine(r);
        for (int c = 0; c < w; ++c) std::memcpy(d + c * B, s + (w - 1 - c) * B, B);
      }
    } else {
      for (int r = 0; r < h; ++r) {
        const uint8_t* s = &src[stride * (h - 1 - r)];
        uint8_t* d = bitmap.ScanLine(r);
        for (int c = 0; c < w; ++c) SetPixelAt(d, c, bits, PixelAt(s, w - 1 - c, bits));
      }
    }
    return;
  }
  // checked before the bitmap changes
  if (bits % 8 != 0) throw EBitmapError("Unsupported pixel format!");
  const int B = bits / 8;
  // Quarter turns swap the sides. From here w and h are the old size, W and H the new one.
  if (code == 1 || code == 3) bitmap.SetSize(h, w);
  const int W = bitmap.Width(), H = bitmap.Height();
  // The buffer is packed without line padding, so it is addressed by drow and copied back line by
  // line; the bitmap's own stride may be larger.
  std::vector<uint8_t> dst(static_cast<size_t>(W) * B * H);
  const size_t drow = static_cast<size_t>(W) * B;
  for (int r = 0; r < h; ++r) {
    const uint8_t* s = &src[stride * r];
    switch (code) {
      case 1:
        // Source row r becomes column h - 1 - r. In a bitmap 3 wide and 2 high, the top left pixel
        // moves to row 0, column 1, the new top right.
        for (int c = 0; c < w; ++c) std::memcpy(&dst[drow * c + static_cast<size_t>(h - 1 - r) * B], s + c * B, B);
        break;
      case 3:
        // Source column c becomes row w - 1 - c. In a bitmap 3 wide and 2 high, the top left pixel
        // moves to row 2, column 0, the new bottom left.
        for (int c = 0; c < w; ++c) std::memcpy(&dst[drow * (w - 1 - c) + static_cast<size_t>(r) * B], s + c * B, B);
        break;
      case 4:
        // Whole lines can be copied here because the width has not changed.
        std::memcpy(&dst[drow * (h - 1 - r)], s, drow);
        break;
      case 5:
        for (int c = 0; c < w; ++c) std::memcpy(&dst[drow * r + static_cast<size_t>(w - 1 - c) * B], s + c * B, B);
        break;
    }
  }
  for (int r = 0; r < H; ++r) std::memcpy(bitmap.ScanLine(r), &dst[drow * r], drow);
}

// ---- camera image ------------------------------------------------------------------------------

namespace {
// The camera's handlers that an image installs; named, so the image can tell its own
// binding from another image's when it goes.
struct TImageBinding {
  TCameraImage* image;
  bool exposed;
  // The camera argument is ignored: the binding already knows its image. The call may come on the
  // settling thread, and the image must still exist, which is why the destructor takes the binding
  // back.
  void operator()(TCamera*) const {
    if (exposed) image->FireExposed();
    else image->FireComplete();
  }
};

// std::function objects cannot be compared with each other, so the stored target is inspected. A
// handler of another type gives null and counts as not bound.
bool BoundTo(const TCamera::TCameraEvent& handler, const TCameraImage* image) {
  const TImageBinding* b = handler.target<TImageBinding>();
  return b && b->image == image;
}
}  // namespace

// The list's handlers are copied, so a later change of the list's OnExposed does not reach this
// image; SetOnComplete updates existing images itself.
TCameraImage::TCameraImage(TCameraImageList* list) : list_(list) {
  if (list) {
    Path = PathJoin(list->FileRoot, "Images");
    OnExposed = list->OnExposed;
    OnComplete = list->OnComplete();
  }
  fileBitmap_ = list ? list->NewBitmap(0, Name) : std::make_unique<TXBitmap>(Name);
  start_ = Clock::now();
}

TCameraImage::~TCameraImage() {
  // The camera goes back to its list's handlers rather than call into a freed image.
  // Only a camera still in the camera list: reading the cameras frees the old ones first.
  TCameraList* cams = list_ ? list_->Cameras() : nullptr;
  if (Camera && cams && cams->IndexOfCamera(Camera) >= 0) {
    // The handler is replaced only while it is still this image's; another image sharing the
    // camera may have installed its own since.
    if (BoundTo(Camera->GetOnGrabDone(), this)) Camera->SetOnGrabDone(cams->OnGrabDone);
    if (BoundTo(Camera->GetOnExposed(), this)) Camera->SetOnExposed(cams->OnExposed);
  }
  // Other images may show this one as their history and would keep a dangling pointer.
  if (list_)
    for (int i = 0; i < list_->Count(); ++i)
      if (list_->GetImage(i)->HistoryImage == this) list_->GetImage(i)->HistoryImage = nullptr;
}

// Nonzero modes count as 1. The file bitmap is created anew for the mode, so a picture already
// loaded is dropped.
void TCameraImage::SetViewMode(int mode) {
  viewMode_ = mode ? 1 : 0;
  fileBitmap_ = list_ ? list_->NewBitmap(viewMode_, Name) : std::make_unique<TXBitmap>(Name);
}

// The last image to call this determines the camera's settings and receives its events, which
// matters when images share a camera.
void TCameraImage::ApplySettings() {
  if (!Camera) return;
  Camera->SetExposure(Exposure);
  Camera->SetContrast(Contrast);
  Camera->SetBrightness(Brightness);
  Camera->SetOnExposed(TImageBinding{this, true});
  Camera->SetOnGrabDone(TImageBinding{this, false});
}

// Either switch is enough: the image's own or the one for the whole list.
bool TCameraImage::Simulated() const { return FileMode || (list_ && list_->FileMode); }

// For inactive images and files both events fire before this returns, so handlers must be ready
// beforehand; a camera grab reports later through the installed bindings.
bool TCameraImage::Grab() {
  start_ = Clock::now();
  if (!Active) {
    FireExposed();
    FireComplete();
    return true;
  }
  if (Simulated()) return LoadNextFile();
  // an image without a camera has nothing to grab
  if (!Camera) return false;
  // Applied on each camera grab, because another image may have used the same camera in between.
  ApplySettings();
  return Camera->Grab();
}

// Steps through the matching files in sorted order, one per call, and starts over after the last.
// A failure leaves the bitmap empty and returns false, but the events still fire, so whoever waits
// for completion can go on.
bool TCameraImage::LoadNextFile() {
  std::error_code ec;
  // A relative Path counts from the working directory. The error-code form does not throw when
  // that directory cannot be read.
  const std::string cwd = IncludeTrailingPathDelimiter(std::filesystem::current_path(ec).string());
  const std::string folder = ExpandRelativePath(cwd, Path);
  const std::string pattern = PathJoin(folder, Filter);
  std::vector<std::string> names, all;
  ListFiles(folder, all, false, false, false);
  for (const std::string& n : all)
    if (fnmatch(Filter.c_str(), n.c_str(), FNM_CASEFOLD) == 0) names.push_back(n);
  // The sort makes "next" well defined from call to call, as the folder is listed afresh each
  // time.
  std::sort(names.begin(), names.end(), TextLess{});

  auto report = [this](const char* fmt, const std::string& arg) {
    if (list_ && list_->OnError) {
      // Sized for the argument plus the fixed words of the message, so long paths are not cut off.
      std::vector<char> buf(arg.size() + 128);
      std::snprintf(buf.data(), buf.size(), fmt, arg.c_str());
      list_->OnError(this, buf.data());
    }
  };
  if (names.empty()) {
    fileBitmap_->SetSize(0, 0);
    report("No images found for filter %s", pattern);
  } else {
    auto it = std::find(names.begin(), names.end(), FileName);
    // With a.bmp, b.bmp and c.bmp, b.bmp is followed by c.bmp and c.bmp by a.bmp. A FileName that
    // is no longer in the folder also leads back to the first.
    FileName = (it == names.end() || it + 1 == names.end()) ? names.front() : *(it + 1);
    fileBitmap_->Name = PathJoin(Path, FileName);
    try {
      fileBitmap_->LoadFromFile(PathJoin(folder, FileName));
    } catch (const std::exception&) {
      // Emptied so that TakeBitmap does not hand out the previous picture under the new name.
      fileBitmap_->SetSize(0, 0);
      report("Error loading image %s", FileName);
    }
  }
  FireExposed();
  FireComplete();
  return !fileBitmap_->Empty();
}

// Returns null for an inactive image, an empty file bitmap, a missing camera or a camera that
// gives no frame; the caller owns the result.
std::unique_ptr<TXBitmap> TCameraImage::TakeBitmap() {
  std::unique_ptr<TXBitmap> result;
  if (!Active) {
    // inactive: no bitmap, but the duration is measured as in every case
  } else if (Simulated()) {
    if (!fileBitmap_->Empty()) {
      // A copy is handed out, so the loaded file stays unrotated and can be taken again without
      // the rotation adding up.
      result = list_ ? list_->NewBitmap(viewMode_, fileBitmap_->Name) : std::make_unique<TXBitmap>();
      result->Assign(*fileBitmap_);
      result->Name = fileBitmap_->Name;
      if (FileRotation != 0) RotateBitmap(*result, FileRotation);
    }
  } else if (Camera) {
    result = Camera->GetCalibratedBitmap();
    if (result && Rotation != 0) RotateBitmap(*result, Rotation);
  }
  // Measured from the last grab or the last take, whichever came later: a grab at 0 ms and takes
  // at 40 and 100 ms give 40 and then 60.
  const Clock::time_point now = Clock::now();
  GrabDuration = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count());
  start_ = now;
  return result;
}

// Frames go back to the camera for reuse; in the other cases the bitmap is freed when the argument
// goes out of scope.
void TCameraImage::RecycleBitmap(std::unique_ptr<TXBitmap> bitmap) {
  if (Camera && !Simulated()) Camera->RecycleBitmap(std::move(bitmap));
}

void TCameraImage::FireExposed() {
  if (OnExposed) OnExposed(this);
}

void TCameraImage::FireComplete() {
  if (OnComplete) OnComplete(this);
}

// Looked up afresh because inserting, deleting and exchanging images shift positions; -1 means not
// in a list.
int TCameraImage::Position() const {
  ZYL_ASSERT_MAIN_THREAD();
  if (!list_) return -1;
  for (int i = 0; i < list_->Count(); ++i)
    if (list_->GetImage(i) == this) return i;
  return -1;
}

// ---- image list ----------------------------------------------------------------------------------

TCameraImageList::TCameraImageList(TCameraList* cameras) : cameras_(cameras) {
  BitmapClass[0] = BitmapClass[1] = [](const std::string& name) { return std::make_unique<TXBitmap>(name); };
  onComplete_ = MainThreadCompletion({});  // OnImageCompleted's listeners only
}

// Clearing here, while the members still exist, lets the images' destructors use the list.
TCameraImageList::~TCameraImageList() { Clear(); }

// Falls back to a plain TXBitmap when no class is set for the mode.
std::unique_ptr<TXBitmap> TCameraImageList::NewBitmap(int mode, const std::string& name) const {
  const TBitmapClass& make = BitmapClass[mode ? 1 : 0];
  return make ? make(name) : std::make_unique<TXBitmap>(name);
}

// Replaces the handler also in existing images that still use the list's. Handlers are compared by
// the type of their target, so an image with a handler of another type keeps it.
void TCameraImageList::SetOnComplete(TCameraImage::TImageEvent handler) {
  for (auto& img : images_) {
    const bool same = (!img->OnComplete && !onComplete_) ||
                      (img->OnComplete && onComplete_ && img->OnComplete.target_type() == onComplete_.target_type());
    if (same) img->OnComplete = handler;
  }
  // Must come after the loop, which compares against the old handler.
  onComplete_ = std::move(handler);
}

// Null for an index out of range, which lets FindByName pass on the -1 of IndexOf.
TCameraImage* TCameraImageList::GetImage(int index) const {
  return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)].get() : nullptr;
}

int TCameraImageList::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(images_[static_cast<size_t>(i)]->Name, name)) return i;
  return -1;
}

TCameraImage* TCameraImageList::FindByName(const std::string& name) const { return GetImage(IndexOf(name)); }

void TCameraImageList::Names(std::vector<std::string>& list) const {
  list.clear();
  for (const auto& i : images_) list.push_back(i->Name);
}

TCameraImage* TCameraImageList::InsertImage(int index) {
  ZYL_ASSERT_MAIN_THREAD();
  if (Count() >= MaxCount) return nullptr;
  // With three images, -1 inserts at the front and 9 appends at position 3.
  index = std::clamp(index, 0, Count());
  images_.insert(images_.begin() + index, std::make_unique<TCameraImage>(this));
  return images_[static_cast<size_t>(index)].get();
}

// Acts only on an empty list with at least one camera, so configured images are not touched.
TCameraImage* TCameraImageList::AddDefaultImage() {
  ZYL_ASSERT_MAIN_THREAD();
  if (!images_.empty() || !cameras_ || cameras_->Count() == 0) return nullptr;
  TCameraImage* img = InsertImage(0);
  if (!img) return nullptr;
  img->Name = "Image";
  img->Camera = cameras_->GetCamera(0);
  return img;
}

// Only the owning pointers change places; pointers to the images stay valid while their positions
// change.
void TCameraImageList::Exchange(int a, int b) {
  if (a >= 0 && b >= 0 && a < Count() && b < Count()) std::swap(images_[static_cast<size_t>(a)], images_[static_cast<size_t>(b)]);
}

void TCameraImageList::Delete(int index) {
  ZYL_ASSERT_MAIN_THREAD();
  if (index < 0 || index >= Count()) return;
  // Taken out and erased before it is destroyed: the destructor walks the list and would otherwise
  // meet a null entry.
  std::unique_ptr<TCameraImage> gone = std::move(images_[static_cast<size_t>(index)]);
  images_.erase(images_.begin() + index);
  for (auto& i : images_)
    if (i->HistoryImage == gone.get()) i->HistoryImage = nullptr;
}

void TCameraImageList::Clear() {
  ZYL_ASSERT_MAIN_THREAD();
  // Once the list is emptied, the destructors can no longer find each other's history links, so
  // these are cut beforehand.
  for (auto& i : images_) i->HistoryImage = nullptr;
  // out of the list first: each image's destructor walks the list
  std::vector<std::unique_ptr<TCameraImage>> gone;
  gone.swap(images_);
  gone.clear();
}

// Takes the first active image of each camera, as a camera serves one grab at a time. If A and B
// share a camera and C has its own, A and C are grabbed and B is left to GrabNext.
int TCameraImageList::GrabAll() {
  std::vector<TCamera*> taken;
  int started = 0;
  for (int i = 0; i < Count(); ++i) {
    TCameraImage* img = GetImage(i);
    if (!img->Active || std::find(taken.begin(), taken.end(), img->Camera) != taken.end()) continue;
    taken.push_back(img->Camera);
    img->Grab();
    ++started;
  }
  return started;
}

// Searches only behind the given image, so a chain of GrabNext calls ends. An image that is not in
// the list, or null, gives null.
TCameraImage* TCameraImageList::NextOfSameCamera(const TCameraImage* image) const {
  int i = 0;
  while (i < Count() && GetImage(i) != image) ++i;
  if (i >= Count()) return nullptr;
  for (++i; i < Count(); ++i) {
    TCameraImage* img = GetImage(i);
    if (img->Active && img->Camera == image->Camera) return img;
  }
  return nullptr;
}

// The result tells which image was chosen, not whether its grab succeeded; null ends the chain.
TCameraImage* TCameraImageList::GrabNext(const TCameraImage* image) {
  TCameraImage* next = NextOfSameCamera(image);
  if (next) next->Grab();
  return next;
}

// Adds up the milliseconds last measured by TakeBitmap, including those of images not grabbed
// lately.
int TCameraImageList::TotalGrabDuration() const {
  int sum = 0;
  for (const auto& i : images_) sum += i->GrabDuration;
  return sum;
}

// Each image gets a section named after it under "Items", so images with equal names would share
// one. The order is kept separately in "XIndex".
void TCameraImageList::WriteConfig(IXInifile& ini, const std::string& s) {
  ini.WriteBool(s, "FileMode", FileMode);
  const std::string items = JoinSectionPath({s, "Items"});
  std::vector<std::string> names;
  for (const auto& img : images_) {
    const std::string c = JoinSectionPath({items, img->Name});
    ini.WriteInteger(c, "CfgVer", 1);
    // The camera is stored by its position, so reordering the cameras changes which one an image
    // gets at the next read.
    ini.WriteInteger(c, "CameraNo", cameras_ ? cameras_->IndexOfCamera(img->Camera) : -1);
    ini.WriteBool(c, "Active", img->Active);
    ini.WriteBool(c, "AutoClear", img->AutoClear);
    ini.WriteInteger(c, "ViewMode", img->ViewMode());
    ini.WriteString(c, "Rotation", RotationText(img->Rotation));
    ini.WriteBool(c, "FileMode", img->FileMode);
    ini.WriteString(c, "Path", FileRoot.empty() ? img->Path : MakeRelativePath(FileRoot, img->Path));
    ini.WriteString(c, "Filter", img->Filter);
    ini.WriteString(c, "FileRotation", RotationText(img->FileRotation));
    ini.WriteBool(c, "HistoryLink", img->HistoryLink);
    ini.WriteInteger(c, "HistoryIndex", img->HistoryIndex);
    ini.WriteString(c, "HistoryImage", img->HistoryImage ? img->HistoryImage->Name : std::string());
    ini.WriteFloat(c, "Exposure", img->Exposure);
    ini.WriteFloat(c, "Contrast", img->Contrast);
    ini.WriteFloat(c, "Brightness", img->Brightness);
    names.push_back(img->Name);
  }
  DeleteUnlistedSections(ini, items, names);
  WriteSectionIndex(ini, JoinSectionPath({s, "XIndex"}), names);
}

// The present images are dropped first, even when there are no cameras and nothing can be read.
void TCameraImageList::ReadConfig(IXInifile& ini, const std::string& s) {
  ZYL_ASSERT_MAIN_THREAD();
  Clear();
  if (!cameras_ || cameras_->Count() == 0) {
    if (OnError) OnError(nullptr, "No Cameras defined in system");
    return;
  }
  std::vector<std::string> names;
  ReadIndexedSections(ini, JoinSectionPath({s, "Items"}), JoinSectionPath({s, "XIndex"}), names);
  FileMode = ini.ReadBool(s, "FileMode", FileMode);
  for (const std::string& name : names) {
    const std::string c = JoinSectionPath({s, "Items", name});
    images_.push_back(std::make_unique<TCameraImage>(this));
    TCameraImage* img = images_.back().get();
    img->Name = name;
    // Keeps the index valid when cameras are missing: with three cameras, a stored 7 becomes 2 and
    // -1 becomes 0.
    const int no = std::clamp(ini.ReadInteger(c, "CameraNo", 0), 0, cameras_->Count() - 1);
    img->Camera = cameras_->GetCamera(no);
    img->Active = ini.ReadBool(c, "Active", true);
    img->AutoClear = ini.ReadBool(c, "AutoClear", true);
    // Comes after the name is set, because the file bitmap is created with it.
    img->SetViewMode(ini.ReadInteger(c, "ViewMode", img->ViewMode()) != 0 ? 1 : 0);
    img->Rotation = RotationFromText(ini.ReadString(c, "Rotation", "None"));
    // The list's own FileMode is the default, so it has to be read before the images.
    img->FileMode = ini.ReadBool(c, "FileMode", FileMode);
    const int ver = ini.ReadInteger(c, "CfgVer", -1);
    const std::string path = ini.ReadString(c, "Path", img->Path);
    // Without a "CfgVer" key the path is taken as it stands; otherwise it was stored relative to
    // FileRoot.
    img->Path = (ver == -1 || FileRoot.empty()) ? path : ExpandRelativePath(FileRoot, path);
    img->Filter = ini.ReadString(c, "Filter", "*.bmp");
    img->FileRotation = RotationFromText(ini.ReadString(c, "FileRotation", RotationText(img->FileRotation)));
    img->HistoryLink = ini.ReadBool(c, "HistoryLink", false);
    img->HistoryIndex = std::max(0, ini.ReadInteger(c, "HistoryIndex", 0));
    const std::string history = ini.ReadString(c, "HistoryImage", "");
    img->HistoryImage = nullptr;
    // Among the images read so far, this one included.
    for (const auto& other : images_)
      if (!history.empty() && SameText(other->Name, history)) img->HistoryImage = other.get();
    img->Exposure = ini.ReadFloat(c, "Exposure", 0.1);
    img->Contrast = ini.ReadFloat(c, "Contrast", 0.5);
    img->Brightness = ini.ReadFloat(c, "Brightness", 0.5);
    // For images sharing a camera, the last one read leaves its settings there until a grab
    // applies others.
    img->ApplySettings();
  }
}

TCameraImage::TImageEvent TCameraImageList::MainThreadCompletion(
    std::function<void(int position, TCameraImage* image)> receiver) {
  // The handler may outlive the list, so it carries a weak token to test before touching this.
  std::weak_ptr<int> listAlive = alive_;
  // Runs on the driver's thread: only the image's identity and its alive token travel;
  // the position is looked up on the main thread, where the list is edited.
  return [this, listAlive, receiver = std::move(receiver)](TCameraImage* image) {
    if (!image || listAlive.expired()) return;
    std::weak_ptr<const int> imageAlive = image->AliveToken();
    PostToMainThread([this, listAlive, imageAlive, receiver, image] {
      // Image or list may have gone between posting and running, so the tokens are tested before
      // either pointer is used.
      if (listAlive.expired() || imageAlive.expired()) return;
      const int position = image->Position();
      if (position < 0) return;
      if (receiver) receiver(position, image);
      // The receiver may have removed the image or the list.
      if (listAlive.expired() || imageAlive.expired()) return;
      OnImageCompleted.Emit(position, image);
    });
  };
}

// ---- grab container --------------------------------------------------------------------------------

TGrabContainer::TGrabContainer(TCameraImageList* images)
    : images_(images), slots_(images ? static_cast<size_t>(images->Count()) : 0, nullptr) {}

// The slots are only forgotten; the bitmaps belong to someone else and are not freed.
TGrabContainer::~TGrabContainer() { Clear(); }

void TGrabContainer::SetCount(int n) {
  n = std::max(0, n);
  slots_.resize(static_cast<size_t>(n), nullptr);
}

TBitmap* TGrabContainer::GetBitmap(int index) const {
  return index >= 0 && index < Count() ? slots_[static_cast<size_t>(index)] : nullptr;
}

// Stores the pointer alone, so the owner must keep the bitmap alive while it is in the slot.
void TGrabContainer::SetBitmap(int index, TBitmap* bitmap) {
  if (index < 0 || index >= Count()) return;
  slots_[static_cast<size_t>(index)] = bitmap;
}

// Asks the list at the time of the call, so slot and image must have the same index.
bool TGrabContainer::IsActive(int index) const {
  TCameraImage* img = images_ ? images_->GetImage(index) : nullptr;
  return img && img->Active;
}

// A set bit means still waiting, so a fresh mask of 0 counts as complete. The mask covers 32
// images; indexes outside it count as complete too.
bool TGrabContainer::IsComplete(int index) const {
  return index < 0 || index >= 32 || (mask_ & (1u << index)) == 0;
}

// Marking index 3 as incomplete sets the bit of value 8, and completing it clears that bit again.
void TGrabContainer::SetComplete(int index, bool complete) {
  if (index < 0 || index >= 32) return;
  if (complete) mask_ &= ~(1u << index);
  else mask_ |= 1u << index;
}

// An active image needs both a bitmap and a cleared bit; inactive ones are skipped, so a container
// without active images is complete.
bool TGrabContainer::AllComplete() const {
  for (int i = 0; i < Count(); ++i) {
    if (!IsActive(i)) continue;
    if (!GetBitmap(i) || !IsComplete(i)) return false;
  }
  return true;
}

// Keeps the number of slots, so the container is ready for another round.
void TGrabContainer::Clear() {
  std::fill(slots_.begin(), slots_.end(), nullptr);
  mask_ = 0;
}

}  // namespace zyl
