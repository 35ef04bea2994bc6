// Outgoing (event) interfaces: a container finds the connection point of an event
// interface, a client advises its sink there and gets a cookie to unadvise with.
#pragma once

#include <vector>

#include "platform/com/Dispatch.h"

namespace zyl::com {

class IConnectionPoint : public IUnknown {
 public:
  static const IID& Iid();
  virtual HRESULT GetConnectionInterface(IID& iid) = 0;
  // The sink must answer the event interface or IDispatch.  Cookies start at 1.
  virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IUnknown {
 public:
  static const IID& Iid();
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;
};

// A connection point for one dispatch event interface.  It lives inside its container
// and forwards its references to it (`owner`).  Firing is synchronous, on the caller's
// thread, to each sink in advise order; a sink's failure does not stop the others.
class TConnectionPoint final : public IConnectionPoint {
 public:
  TConnectionPoint(IUnknown* owner, const IID& eventIid, size_t maxSinks = 0);
  ~TConnectionPoint() override;

  HRESULT QueryInterface(const IID& iid, IUnknown** out) override;
  uint32_t AddRef() override { return owner_->AddRef(); }
  uint32_t Release() override { return owner_->Release(); }
  HRESULT GetConnectionInterface(IID& iid) override;
  HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;

  bool HasSinks() const { return !sinks_.empty(); }
  // Invokes the event on every sink; answers the number of sinks reached.  When a sink
  // fails and `failure` is given, it receives the first failing sink's message (its error
  // information, else the result's text).
  int Fire(DISPID id, const TDispArgs& args = {}, std::string* failure = nullptr);
  // Drops every sink (when the container goes).
  void UnadviseAll();

 private:
  struct TSink {
    uint32_t Cookie;
    ComPtr<IDispatch> Sink;
  };
  IUnknown* owner_;
  IID eventIid_;
  size_t maxSinks_;
  uint32_t nextCookie_ = 1;
  std::vector<TSink> sinks_;
};

}  // namespace zyl::com
