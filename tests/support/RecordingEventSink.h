// A host's sink of IZYLImageEvents for tests: records each event as "<dispatch id>" or
// "<dispatch id> <first text>", and fails the handlers of the events it is told to.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "control/ZylOstrelTypeLib.h"
#include "platform/com/Dispatch.h"

namespace zyl::test {

class TRecordingEventSink final : public com::IDispatch {
 public:
  std::vector<std::string> Got;
  std::vector<com::DISPID> FailOn;  // these events' handlers answer a failure
  bool SkipChange = false;          // OnChange is not recorded

  com::HRESULT QueryInterface(const com::IID& iid, com::IUnknown** out) override {
    *out = nullptr;
    if (!(iid == com::IUnknown::Iid() || iid == com::IDispatch::Iid() || iid == ostrel::DIID_IZYLImageEvents()))
      return com::E_NOINTERFACE;
    *out = this;
    AddRef();
    return com::S_OK;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override { return refs_.Drop(); }  // lives on the test's stack
  com::HRESULT GetIDsOfNames(const std::vector<std::string>&, std::vector<com::DISPID>&) override {
    return com::E_NOTIMPL;
  }
  com::HRESULT Invoke(com::DISPID id, uint16_t, const com::TDispArgs& a, com::TVariant*) override {
    if (SkipChange && id == ostrel::DISPID_OnChange) return com::S_OK;
    Got.push_back(std::to_string(id) + (a.empty() ? "" : " " + a[0].ToText()));
    if (std::find(FailOn.begin(), FailOn.end(), id) != FailOn.end())
      return com::ReportError(com::E_FAIL, "host handler failed");
    return com::S_OK;
  }

 private:
  com::TRefCount refs_;
};

}  // namespace zyl::test
