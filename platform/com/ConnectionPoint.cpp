#include "platform/com/ConnectionPoint.h"

namespace zyl::com {

const IID& IConnectionPoint::Iid() {
  static const IID iid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  return iid;
}

const IID& IConnectionPointContainer::Iid() {
  static const IID iid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  return iid;
}

TConnectionPoint::TConnectionPoint(IUnknown* owner, const IID& eventIid, size_t maxSinks)
    : owner_(owner), eventIid_(eventIid), maxSinks_(maxSinks) {}

TConnectionPoint::~TConnectionPoint() = default;

HRESULT TConnectionPoint::QueryInterface(const IID& iid, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IConnectionPoint::Iid() || iid == IUnknown::Iid()) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT TConnectionPoint::GetConnectionInterface(IID& iid) {
  iid = eventIid_;
  return S_OK;
}

HRESULT TConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  if (maxSinks_ && sinks_.size() >= maxSinks_) return CONNECT_E_ADVISELIMIT;
  IUnknown* unk = nullptr;
  ComPtr<IDispatch> disp;
  if (SUCCEEDED(sink->QueryInterface(eventIid_, &unk)) && unk) {
    // An event interface is a dispatch interface: its sub-object is an IDispatch.
    disp = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(unk));
  } else if (FAILED(QueryInterfaceAs(sink, disp))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  *cookie = nextCookie_++;
  sinks_.push_back({*cookie, std::move(disp)});
  return S_OK;
}

HRESULT TConnectionPoint::Unadvise(uint32_t cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->Cookie == cookie) {
      ComPtr<IDispatch> keep = std::move(it->Sink);
      sinks_.erase(it);
      return S_OK;  // `keep` releases after the list no longer holds it
    }
  }
  return CONNECT_E_NOCONNECTION;
}

int TConnectionPoint::Fire(DISPID id, const TDispArgs& args, std::string* failure) {
  // A sink may unadvise itself or others from its handler: fire over a copy.
  std::vector<TSink> copy = sinks_;
  if (failure) failure->clear();
  int reached = 0;
  for (auto& s : copy) {
    TVariant ignored;
    HRESULT hr = E_FAIL;
    try {
      hr = s.Sink->Invoke(id, DISPATCH_METHOD, args, &ignored);
    } catch (...) {
      hr = E_UNEXPECTED;  // a sink that throws breaks the rules; keep the server alive
    }
    if (SUCCEEDED(hr)) {
      ++reached;
      continue;
    }
    std::string message;
    if (!GetErrorInfo(message) || message.empty()) message = HResultText(hr);
    if (failure && failure->empty()) *failure = message;
  }
  return reached;
}

void TConnectionPoint::UnadviseAll() {
  std::vector<TSink> old;
  old.swap(sinks_);
}

}  // namespace zyl::com
