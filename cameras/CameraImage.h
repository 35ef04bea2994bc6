// Camera images: named image slots of an inspection (camera, parameters, rotation, or a
// folder of image files in simulation), the image list that runs the grabs of a cycle,
// the grab container of a cycle's bitmaps, and bitmap rotation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Signal.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"

namespace zyl {

class TCamera;
class TCameraList;
class TCameraImageList;

// Rotation codes: 0 None, 1 90 (clockwise), 2 180, 3 90N (counter-clockwise), 4 FlipV, 5 FlipH.
std::string RotationText(int code);
// Exact case; 0 for any other text.
int RotationFromText(const std::string& text);
// In place; raises EBitmapError "Unsupported pixel format!" for codes 1, 3, 4, 5 on
// formats below 8 bits per pixel (the bitmap is then unchanged).
void RotateBitmap(TBitmap& bitmap, int code);

using TBitmapClass = std::function<std::unique_ptr<TXBitmap>(const std::string& name)>;

class TCameraImage {
 public:
  using TImageEvent = std::function<void(TCameraImage*)>;

  explicit TCameraImage(TCameraImageList* list);
  ~TCameraImage();
  TCameraImage(const TCameraImage&) = delete;
  TCameraImage& operator=(const TCameraImage&) = delete;

  TCameraImageList* List() const { return list_; }
  std::string Name;
  bool Active = true;
  bool AutoClear = true;
  int ViewMode() const { return viewMode_; }
  // Replaces the file bitmap by an empty one of the mode's class.
  void SetViewMode(int mode);
  TCamera* Camera = nullptr;
  double Exposure = 0.1, Contrast = 0.5, Brightness = 0.5;
  int Rotation = 0;
  int FileRotation = 0;
  bool FileMode = false;
  std::string Path;
  std::string Filter = "*.bmp";
  std::string FileName;  // the file loaded last, without folder
  TXBitmap* FileBitmap() const { return fileBitmap_.get(); }
  bool HistoryLink = false;
  int HistoryIndex = 0;
  TCameraImage* HistoryImage = nullptr;
  int32_t GrabDuration = 0;  // ms from the grab's start until its bitmap was taken

  TImageEvent OnExposed;
  TImageEvent OnComplete;

  // Parameters to the camera; the camera's settlement raises this image's events.
  void ApplySettings();
  bool Grab();
  // The grabbed (or loaded) bitmap, owned by the caller; null when there is none.
  std::unique_ptr<TXBitmap> TakeBitmap();
  // A bitmap taken from this image that is no longer shown: the camera reuses it.
  void RecycleBitmap(std::unique_ptr<TXBitmap> bitmap);
  // Simulation: loads the next file of the folder; completes within the call.
  bool LoadNextFile();
  void FireExposed();
  void FireComplete();
  // The index in its list; main thread only (the list is edited there).
  int Position() const;
  // Expires when the image goes; safe to take on any thread.
  std::weak_ptr<const int> AliveToken() const { return alive_; }
  // Image mode or list-wide simulation.
  bool Simulated() const;

 private:
  using Clock = std::chrono::steady_clock;
  TCameraImageList* list_;
  int viewMode_ = 0;
  std::unique_ptr<TXBitmap> fileBitmap_;
  Clock::time_point start_;
  const std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

class TCameraImageList {
 public:
  // sender: the image that failed; null for an error of the list itself.
  using TErrorEvent = std::function<void(TCameraImage* sender, const std::string& text)>;

  explicit TCameraImageList(TCameraList* cameras);
  ~TCameraImageList();
  TCameraImageList(const TCameraImageList&) = delete;
  TCameraImageList& operator=(const TCameraImageList&) = delete;

  TCameraList* Cameras() const { return cameras_; }
  void SetCameras(TCameraList* cameras) { cameras_ = cameras; }
  int MaxCount = 0;
  bool FileMode = false;
  std::string FileRoot;
  TBitmapClass BitmapClass[2];

  TErrorEvent OnError;
  TCameraImage::TImageEvent OnExposed;
  TCameraImage::TImageEvent OnComplete() const { return onComplete_; }
  // The images still on the old handler get the new one.
  void SetOnComplete(TCameraImage::TImageEvent handler);
  // Every completed image, on the main thread, with its position looked up there; for any
  // number of listeners.  Fires through the list's own completion handler and through every
  // handler made by MainThreadCompletion, after that handler's receiver.
  TSignal<int /*position*/, TCameraImage*> OnImageCompleted;

  int Count() const { return static_cast<int>(images_.size()); }
  TCameraImage* GetImage(int index) const;
  int IndexOf(const std::string& name) const;  // without regard to case
  TCameraImage* FindByName(const std::string& name) const;
  void Names(std::vector<std::string>& list) const;
  // Null when Count >= MaxCount.
  TCameraImage* InsertImage(int index);
  // Only for an empty list with cameras: "Image" on camera 0.
  TCameraImage* AddDefaultImage();
  void Delete(int index);
  // Swaps two images' places.
  void Exchange(int a, int b);
  void Clear();

  // Starts each camera's first active image; answers how many started.
  int GrabAll();
  TCameraImage* NextOfSameCamera(const TCameraImage* image) const;
  TCameraImage* GrabNext(const TCameraImage* image);
  int TotalGrabDuration() const;

  void ReadConfig(IXInifile& ini, const std::string& section);
  void WriteConfig(IXInifile& ini, const std::string& section);

  // A completion handler that carries each completed image to the main thread as data
  // (the image and its alive token): the receiver runs there with the image's position,
  // looked up there, and only while the image and this list still exist.
  TCameraImage::TImageEvent MainThreadCompletion(std::function<void(int position, TCameraImage* image)> receiver);

 private:
  friend class TCameraImage;
  std::unique_ptr<TXBitmap> NewBitmap(int mode, const std::string& name) const;

  TCameraList* cameras_;
  std::vector<std::unique_ptr<TCameraImage>> images_;
  TCameraImage::TImageEvent onComplete_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The bitmaps of the current cycle by image position, with one "grab again" bit each.
class TGrabContainer {
 public:
  // The slots view bitmaps that others own (the images, the views); nothing is freed here.
  explicit TGrabContainer(TCameraImageList* images);
  ~TGrabContainer();
  TGrabContainer(const TGrabContainer&) = delete;
  TGrabContainer& operator=(const TGrabContainer&) = delete;

  int Count() const { return static_cast<int>(slots_.size()); }
  void SetCount(int n);
  TBitmap* GetBitmap(int index) const;
  void SetBitmap(int index, TBitmap* bitmap);
  bool IsActive(int index) const;
  bool IsComplete(int index) const;
  void SetComplete(int index, bool complete);
  bool AllComplete() const;
  void Clear();

 private:
  TCameraImageList* images_;
  std::vector<TBitmap*> slots_;
  uint32_t mask_ = 0;
};

}  // namespace zyl
