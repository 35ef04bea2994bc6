// A minimal in-process server for the COM layer's tests: one class whose dispatch object
// has a read/write "Value" (id 1) and a method "Fail" (id 2) that throws.
#include <atomic>
#include <stdexcept>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/Dispatch.h"

using namespace zyl::com;

namespace {

// Serves one COM class from inside a module. DllGetClassObject hands out a factory, the factory
// creates objects, and an object passes its IDispatch calls on to a dispatch table filled in its
// constructor. Factories and objects are reference counted and delete themselves when their last
// reference goes. An atomic count of live objects, raised by the constructor and lowered by the
// destructor, decides what DllCanUnloadNow answers. Registration uses the same class id that
// DllGetClassObject compares against.
const CLSID& TestClsid() {
  static const CLSID id = MakeGuid("{5A0C7E21-4B3D-4E8F-9A61-2C7D8E9F0A1B}");
  return id;
}

std::atomic<int> objects{0};

class TObject final : public IDispatch {
 public:
  TObject() {
    ++objects;
    // The handlers capture this, which stays valid because the table is a member of the same
    // object. A written value goes through ToInt, so only an integer is kept.
    table_.AddProperty(1, "Value", [this] { return TVariant(value_); }, [this](const TVariant& v) { value_ = v.ToInt(); });
    table_.AddMethod(2, "Fail", 0, [](const TDispArgs&) -> TVariant { throw std::runtime_error("failed on purpose"); });
  }
  HRESULT QueryInterface(const IID& iid, IUnknown** out) override {
    *out = nullptr;
    if (!(iid == IUnknown::Iid() || iid == IDispatch::Iid())) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override {
    uint32_t n = refs_.Drop();
    if (!n) delete this;
    return n;
  }
  HRESULT GetIDsOfNames(const std::vector<std::string>& n, std::vector<DISPID>& ids) override {
    return table_.GetIDsOfNames(n, ids);
  }
  HRESULT Invoke(DISPID id, uint16_t f, const TDispArgs& a, TVariant* r) override { return table_.Invoke(id, f, a, r); }

 private:
  // Private, so that outside code cannot delete the object and has to go through Release.
  ~TObject() override { --objects; }
  TRefCount refs_;
  TDispatchTable table_;
  int32_t value_ = 7;
};

class TFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, IUnknown** out) override {
    *out = nullptr;
    if (!(iid == IUnknown::Iid() || iid == IClassFactory::Iid())) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return refs_.Add(); }
  uint32_t Release() override {
    uint32_t n = refs_.Drop();
    if (!n) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, IUnknown** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* o = new TObject;
    HRESULT hr = o->QueryInterface(iid, out);
    // Gives up the creation reference. After a successful query the caller's reference keeps the
    // object alive; after E_NOINTERFACE this call deletes it.
    o->Release();
    return hr;
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  ~TFactory() override = default;
  TRefCount refs_;
};

}  // namespace

extern "C" HRESULT DllCanUnloadNow() { return objects.load() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, IUnknown** out) {
  *out = nullptr;
  if (!(*clsid == TestClsid())) return CLASS_E_CLASSNOTAVAILABLE;
  auto* f = new TFactory;
  HRESULT hr = f->QueryInterface(*iid, out);
  f->Release();
  return hr;
}

extern "C" HRESULT DllRegisterServer() {
  // The address of a function in this module tells ModuleFileName which file to register.
  std::string file = ModuleFileName(reinterpret_cast<void (*)()>(&DllCanUnloadNow));
  return RegisterClass({TestClsid(), file, "ZylTest.Object", "Test object"}) ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() { return UnregisterClass(TestClsid()) ? S_OK : SELFREG_E_CLASS; }
