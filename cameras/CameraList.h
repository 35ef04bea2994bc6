// The cameras of one control, what they share (handlers, tag resolver, calibrator class,
// port-state namespace, folders), and their configuration section and export document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cameras/Camera.h"

class QWidget;  // a dialog that asks, given to the host's tag picker

namespace zyl {

class TCameraList {
 public:
  TCameraList();
  ~TCameraList();
  TCameraList(const TCameraList&) = delete;
  TCameraList& operator=(const TCameraList&) = delete;

  int Count() const { return static_cast<int>(cameras_.size()); }
  TCamera* GetCamera(int index) const;
  // First camera whose name equals the text exactly, else -1.
  int IndexOf(const std::string& name) const;
  int IndexOfCamera(const TCamera* camera) const;
  // Appends and takes ownership.
  TCamera* Add(std::unique_ptr<TCamera> camera);
  // A new camera (created with this list's settings) appended.
  TCamera* AddNew();
  void Delete(int index);
  void Clear();
  // Swaps two cameras' places.
  void Exchange(int a, int b);

  // Port-state namespace ("TCamera" after construction).
  const std::string& CounterName() const { return counterName_; }
  void SetCounterName(const std::string& name);
  // Folder that relative error, time-out and ring image files refer to (the current
  // directory at creation) and the default export file lives in.
  std::string BaseFolder;
  // Folder that driver files are stored relative to (the program's folder).
  std::string DriverFolder;
  TCameraCalibratorClass CalibratorClass;

  // Handed to every camera created afterwards.
  TCamera::TCameraEvent OnGrabDone;
  TCamera::TCameraEvent OnExposed;
  TCamera::TCameraEvent OnOpenChanged;
  TCamera::TCameraErrorEvent OnError;
  TCamera::TCameraCmdEvent OnDriverCommand;
  TGetTagValue OnGetTagValue;
  std::function<bool(QWidget* dialog, std::string& tag)> OnBrowseTag;
  std::function<void(TCameraList*)> OnResetAll;

  // The cameras still on the old handler get the new one.
  void SetOnError(TCamera::TCameraErrorEvent handler);
  void SetOnOpenChanged(TCamera::TCameraEvent handler);

  // Every camera's SetOpen(open && OpenOnReset).
  void SetOpen(bool open);
  int OpenCount() const;
  void FlushAll();
  void ResetAll();
  // Only for an empty list: a camera named after its driver's first camera, else null.
  TCamera* AddDefaultCamera();
  // "<position>.Calibration" for a camera of the list, else empty.
  std::string CalibrationSection(const TCamera* camera) const;
  std::string UniqueUndefinedName() const;
  static bool StartsWithUndefined(const std::string& name);

  void ReadConfig(IXInifile& ini, const std::string& section);
  void WriteConfig(IXInifile& ini, const std::string& section);
  // "Cameras.vrk" in BaseFolder.
  std::string DefaultExportFile() const;
  // The export document "Cameras" with the list in its section "Cameras"; false on failure.
  bool ExportToFile(const std::string& file);
  // Reads the list from such a document; a missing or unreadable file empties the list.
  bool ImportFromFile(const std::string& file);

 private:
  std::vector<std::unique_ptr<TCamera>> cameras_;
  std::string counterName_ = "TCamera";
};

}  // namespace zyl
