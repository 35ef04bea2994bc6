#include "cameras/CameraList.h"

#include <utility>

#include <filesystem>

#include "cameras/GrabDriver.h"
#include "cameras/StateCounter.h"
#include "foundation/Paths.h"
#include "foundation/SectionPath.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {

namespace {
bool SameHandler(const void* a, const void* b) { return a == b; }
}  // namespace

TCameraList::TCameraList() : DriverFolder(ProgramFolder()) {
  std::error_code ec;
  BaseFolder = IncludeTrailingPathDelimiter(std::filesystem::current_path(ec).string());
}

TCameraList::~TCameraList() { Clear(); }

TCamera* TCameraList::GetCamera(int index) const {
  return index >= 0 && index < Count() ? cameras_[static_cast<size_t>(index)].get() : nullptr;
}

int TCameraList::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (cameras_[static_cast<size_t>(i)]->GetName() == name) return i;
  return -1;
}

int TCameraList::IndexOfCamera(const TCamera* camera) const {
  for (int i = 0; i < Count(); ++i)
    if (cameras_[static_cast<size_t>(i)].get() == camera) return i;
  return -1;
}

TCamera* TCameraList::Add(std::unique_ptr<TCamera> camera) {
  cameras_.push_back(std::move(camera));
  return cameras_.back().get();
}

TCamera* TCameraList::AddNew() { return Add(std::make_unique<TCamera>(this)); }

void TCameraList::Exchange(int a, int b) {
  if (a >= 0 && b >= 0 && a < Count() && b < Count()) std::swap(cameras_[static_cast<size_t>(a)], cameras_[static_cast<size_t>(b)]);
}

void TCameraList::Delete(int index) {
  if (index >= 0 && index < Count()) cameras_.erase(cameras_.begin() + index);
}

void TCameraList::Clear() {
  while (!cameras_.empty()) cameras_.pop_back();
}

void TCameraList::SetCounterName(const std::string& name) {
  if (name == counterName_) return;
  counterName_ = name;
  for (auto& c : cameras_) c->SetStateNamespace(name);
}

// std::function has no equality; a camera is "still on the old handler" when its handler
// holds the same target as the list's.
void TCameraList::SetOnError(TCamera::TCameraErrorEvent handler) {
  using Fn = void (*)(TCamera*, const std::string&);
  for (auto& c : cameras_) {
    bool same = !c->OnError && !OnError;
    if (!same && c->OnError && OnError) {
      const Fn* a = c->OnError.target<Fn>();
      const Fn* b = OnError.target<Fn>();
      same = (a && b) ? SameHandler(reinterpret_cast<const void*>(*a), reinterpret_cast<const void*>(*b))
                      : c->OnError.target_type() == OnError.target_type();
    }
    if (same) c->OnError = handler;
  }
  OnError = std::move(handler);
}

void TCameraList::SetOnOpenChanged(TCamera::TCameraEvent handler) {
  using Fn = void (*)(TCamera*);
  for (auto& c : cameras_) {
    bool same = !c->OnOpenChanged && !OnOpenChanged;
    if (!same && c->OnOpenChanged && OnOpenChanged) {
      const Fn* a = c->OnOpenChanged.target<Fn>();
      const Fn* b = OnOpenChanged.target<Fn>();
      same = (a && b) ? SameHandler(reinterpret_cast<const void*>(*a), reinterpret_cast<const void*>(*b))
                      : c->OnOpenChanged.target_type() == OnOpenChanged.target_type();
    }
    if (same) c->OnOpenChanged = handler;
  }
  OnOpenChanged = std::move(handler);
}

void TCameraList::SetOpen(bool open) {
  for (auto& c : cameras_) c->SetOpen(open && c->OpenOnReset);
}

int TCameraList::OpenCount() const { return TStateCounter::CountOpen(counterName_); }

void TCameraList::FlushAll() {
  for (auto& c : cameras_) c->Flush();
}

void TCameraList::ResetAll() {
  if (OnResetAll) OnResetAll(this);
}

TCamera* TCameraList::AddDefaultCamera() {
  if (!cameras_.empty()) return nullptr;
  auto cam = std::make_unique<TCamera>(this);
  std::vector<std::string> names = cam->Driver()->CameraNames();
  if (!names.empty()) cam->SetName(names.front());
  return Add(std::move(cam));
}

std::string TCameraList::CalibrationSection(const TCamera* camera) const {
  int i = IndexOfCamera(camera);
  return i < 0 ? std::string() : JoinSectionPath({std::to_string(i), "Calibration"});
}

std::string TCameraList::UniqueUndefinedName() const {
  std::string name = kUndefinedCameraName;
  for (int i = 1; IndexOf(name) >= 0; ++i) name = kUndefinedCameraName + std::to_string(i);
  return name;
}

bool TCameraList::StartsWithUndefined(const std::string& name) {
  return name.rfind(kUndefinedCameraName, 0) == 0;
}

void TCameraList::WriteConfig(IXInifile& ini, const std::string& section) {
  ini.WriteInteger(section, "NoOfCameras", Count());
  for (int i = 0; i < Count(); ++i)
    cameras_[static_cast<size_t>(i)]->WriteConfig(ini, JoinSectionPath({section, std::to_string(i)}));
}

void TCameraList::ReadConfig(IXInifile& ini, const std::string& section) {
  Clear();
  const int n = ini.ReadInteger(section, "NoOfCameras", 0);
  for (int i = 0; i < n; ++i) {
    TCamera* cam = AddNew();
    cam->ReadConfig(ini, JoinSectionPath({section, std::to_string(i)}));
  }
}

std::string TCameraList::DefaultExportFile() const { return PathJoin(BaseFolder, "Cameras.vrk"); }

bool TCameraList::ExportToFile(const std::string& file) {
  try {
    TVrkXXInifile doc("Cameras");
    WriteConfig(doc, "Cameras");
    return doc.SaveToFile(file);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCameraList::ImportFromFile(const std::string& file) {
  try {
    TVrkXXInifile doc("Cameras");
    doc.LoadFromFile(file);
    ReadConfig(doc, "Cameras");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zyl
