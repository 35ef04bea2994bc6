#include "control/ZYLImage.h"

#include <atomic>
#include <exception>
#include <stdexcept>

namespace zyl {

using namespace com;
using namespace ostrel;

namespace {

std::atomic<int> liveControls{0};

const char* const kHelpPath = "UsersGuide\\Service\\Advanced\\Central\\Tessarin Plugins\\Ostrel";

template <class F>
HRESULT Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return ReportError(E_FAIL, e.what());
  } catch (...) {
    return ReportError(E_UNEXPECTED, "Unknown failure in the control");
  }
}

}  // namespace

TZYLImage::TZYLImage(std::unique_ptr<IZYLImageFrame> frame)
    : frame_(std::move(frame)), events_(static_cast<IDispatch*>(this), DIID_IZYLImageEvents()) {
  ++liveControls;
  BuildTable();
  // Initialisation: an empty configuration with nothing hooked yet, so nothing fires.
  frame_->SetConfigFile("");
  frame_->SetHelpPath(kHelpPath);
  HookFrame();
}

TZYLImage::~TZYLImage() {
  events_.UnadviseAll();
  frame_->OnChanged = nullptr;
  frame_->OnInfo = nullptr;
  frame_->OnError = nullptr;
  frame_->OnCommand = nullptr;
  frame_->OnActivate = nullptr;
  frame_.reset();
  --liveControls;
}

int TZYLImage::LiveCount() { return liveControls.load(); }

void TZYLImage::HookFrame() {
  frame_->OnChanged = [this] { FireOnChange(); };
  frame_->OnInfo = [this](const std::string& t) { FireOnInfo(t); };
  frame_->OnError = [this](const std::string& t) { FireOnError(t); };
  frame_->OnCommand = [this](const std::string& t) { FireOnCommand(t); };
  frame_->OnActivate = [this] { FireOnActivate(); };
}

void TZYLImage::BuildTable() {
  IZYLImageFrame* f = frame_.get();
  table_.AddProperty(DISPID_Visible, "Visible", [f] { return TVariant(f->GetVisible()); },
                     [f](const TVariant& v) { f->SetVisible(v.ToBool()); });
  table_.AddProperty(DISPID_AxBorderStyle, "AxBorderStyle", [f] { return TVariant(int32_t{f->GetBorderStyle()}); },
                     [f](const TVariant& v) {
                       int32_t s = v.ToInt();
                       if (s < afbNone || s > afbRaised) throw std::invalid_argument("Invalid border style");
                       f->SetBorderStyle(s);
                     });
  table_.AddProperty(DISPID_Active, "Active", [f] { return TVariant(f->GetActive()); });
  table_.AddProperty(DISPID_Enabled, "Enabled", [f] { return TVariant(f->GetEnabled()); },
                     [f](const TVariant& v) { f->SetEnabled(v.ToBool()); });
  table_.AddMethod(DISPID_Snapshot, "Snapshot", 0, [f](const TDispArgs&) {
    f->Snapshot();
    return TVariant();
  });
  table_.AddProperty(DISPID_LiveVideo, "LiveVideo", [f] { return TVariant(f->GetLiveVideo()); },
                     [f](const TVariant& v) { f->SetLiveVideo(v.ToBool()); });
  table_.AddProperty(DISPID_ConfigFile, "ConfigFile", [f] { return TVariant(f->GetConfigFile()); },
                     [this, f](const TVariant& v) {
                       // The load itself fires no OnChange to the host.
                       std::string name = v.ToText();
                       f->OnChanged = nullptr;
                       try {
                         f->SetConfigFile(name);
                       } catch (...) {
                         f->OnChanged = [this] { FireOnChange(); };
                         throw;
                       }
                       f->OnChanged = [this] { FireOnChange(); };
                     });
  table_.AddMethod(DISPID_ExecuteCmd, "ExecuteCmd", 2, [f](const TDispArgs& a) {
    f->ExecuteCmd(a[0].ToText(), a[1].ToText());
    return TVariant();
  });
  table_.AddProperty(DISPID_TabMask, "TabMask", [f] { return TVariant(int32_t{f->GetTabMask()}); },
                     [f](const TVariant& v) { f->SetTabMask(v.ToInt()); });
}

HRESULT TZYLImage::QueryInterface(const IID& iid, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IUnknown::Iid() || iid == IDispatch::Iid() || iid == IID_IZYLImage())
    *out = static_cast<IDispatch*>(this);
  else if (iid == IConnectionPointContainer::Iid())
    *out = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IWidgetEmbedding::Iid())
    *out = static_cast<IWidgetEmbedding*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

uint32_t TZYLImage::AddRef() { return refs_.Add(); }

uint32_t TZYLImage::Release() {
  uint32_t n = refs_.Drop();
  if (n == 0) delete this;
  return n;
}

HRESULT TZYLImage::GetIDsOfNames(const std::vector<std::string>& names, std::vector<DISPID>& ids) {
  return Guarded([&] { return table_.GetIDsOfNames(names, ids); });
}

HRESULT TZYLImage::Invoke(DISPID id, uint16_t flags, const TDispArgs& args, TVariant* result) {
  // Keep the control alive when a handler of an event it fires releases the last reference.
  ComPtr<IDispatch> self = ComPtr<IDispatch>::Share(this);
  ClearErrorInfo();
  return Guarded([&] { return table_.Invoke(id, flags, args, result); });
}

HRESULT TZYLImage::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!(iid == DIID_IZYLImageEvents())) return CONNECT_E_NOCONNECTION;
  *point = &events_;
  events_.AddRef();
  return S_OK;
}

HRESULT TZYLImage::GetWidget(QWidget* parent, QWidget** widget) {
  if (!widget) return E_POINTER;
  return Guarded([&] {
    *widget = frame_->Widget(parent);
    return *widget ? S_OK : ReportError(E_NOTIMPL, "The control runs without a user interface");
  });
}

void TZYLImage::Fire(DISPID id, const TDispArgs& args) {
  std::string failure;
  events_.Fire(id, args, &failure);
  // A handler that fails makes the operation that fired the event fail.
  if (!failure.empty()) throw std::runtime_error(failure);
}

void TZYLImage::FireOnActivate() { Fire(DISPID_OnActivate, {}); }
void TZYLImage::FireOnChange() { Fire(DISPID_OnChange, {}); }
void TZYLImage::FireOnInfo(const std::string& text) { Fire(DISPID_OnInfo, {TVariant(text)}); }
void TZYLImage::FireOnError(const std::string& text) { Fire(DISPID_OnError, {TVariant(text)}); }
void TZYLImage::FireOnCommand(const std::string& text) { Fire(DISPID_OnCommand, {TVariant(text)}); }

}  // namespace zyl
