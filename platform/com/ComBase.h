// The core of our COM-style layer: class and interface identities, result codes with
// per-thread error information, reference-counted interfaces and a smart pointer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace zyl::com {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  bool operator==(const GUID&) const = default;
};
using IID = GUID;
using CLSID = GUID;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string GuidToString(const GUID& guid);
// Reads the braced form (braces optional, either case); false for any other text.
bool GuidFromString(std::string_view text, GUID& guid);
// For constants; raises std::invalid_argument on a malformed text.
GUID MakeGuid(std::string_view text);

using HRESULT = int32_t;
constexpr HRESULT Hr(uint32_t code) { return static_cast<HRESULT>(code); }
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = Hr(0x80004001);
constexpr HRESULT E_NOINTERFACE = Hr(0x80004002);
constexpr HRESULT E_POINTER = Hr(0x80004003);
constexpr HRESULT E_FAIL = Hr(0x80004005);
constexpr HRESULT E_UNEXPECTED = Hr(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = Hr(0x8007000E);
constexpr HRESULT E_INVALIDARG = Hr(0x80070057);
constexpr HRESULT E_ACCESSDENIED = Hr(0x80070005);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = Hr(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = Hr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = Hr(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = Hr(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = Hr(0x8002000E);
constexpr HRESULT CLASS_E_NOAGGREGATION = Hr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = Hr(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = Hr(0x80040154);
constexpr HRESULT CONNECT_E_NOCONNECTION = Hr(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = Hr(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = Hr(0x80040202);
constexpr HRESULT SELFREG_E_CLASS = Hr(0x80040201);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The calling thread's error information: the message of the last failure a server
// reported.  GetErrorInfo hands it over once (and clears it); false when there is none.
void SetErrorInfo(std::string_view message);
bool GetErrorInfo(std::string& message);
void ClearErrorInfo();
// Records the message and answers the code: `return ReportError(E_FAIL, "...")`.
HRESULT ReportError(HRESULT code, std::string_view message);
// A readable text for a code ("E_FAIL", or "0x80040154" when unnamed).
std::string HResultText(HRESULT hr);

// Interfaces derive from IUnknown and declare their identity as `static const IID& Iid()`.
// QueryInterface hands out an added reference to the IUnknown base of the asked
// interface's sub-object; QueryInterfaceAs below casts it back.
class IUnknown {
 public:
  static const IID& Iid();
  virtual HRESULT QueryInterface(const IID& iid, IUnknown** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// An owning interface reference: one reference, released when it goes.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adopts a reference the caller already holds.
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static ComPtr Share(T* p) {
    if (p) p->AddRef();
    return Attach(p);
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }
  void Reset() {
    if (p_) {
      T* p = p_;
      p_ = nullptr;
      p->Release();
    }
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference over to the caller.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  bool operator==(const ComPtr& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

// QueryInterface for T::Iid(), answered as a typed reference.
template <class T>
HRESULT QueryInterfaceAs(IUnknown* object, ComPtr<T>& out) {
  out.Reset();
  if (!object) return E_POINTER;
  IUnknown* unk = nullptr;
  HRESULT hr = object->QueryInterface(T::Iid(), &unk);
  if (FAILED(hr)) return hr;
  if (!unk) return E_NOINTERFACE;
  out = ComPtr<T>::Attach(static_cast<T*>(unk));
  return S_OK;
}

// A reference count for implementations: delete on the last Release.
class TRefCount {
 public:
  uint32_t Add() { return ++count_; }
  uint32_t Drop() { return --count_; }
  uint32_t Value() const { return count_; }

 private:
  std::atomic<uint32_t> count_{1};
};

}  // namespace zyl::com
