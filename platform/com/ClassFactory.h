// Class factories and the four entry points every in-process server library exports.
#pragma once

#include "platform/com/ComBase.h"

class QWidget;

namespace zyl::com {

class IClassFactory : public IUnknown {
 public:
  static const IID& Iid();
  // `outer` must be null (no aggregation).
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, IUnknown** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;
};

// The embedding face of a visual control: the host asks for the control's widget and
// places it in its own window.  The widget belongs to the control, which deletes it when
// the control goes unless the host deleted it first.
class IWidgetEmbedding : public IUnknown {
 public:
  static const IID& Iid();
  // Creates the widget on first use, parented to `parent` (which may be null).
  virtual HRESULT GetWidget(QWidget* parent, QWidget** widget) = 0;
};

// The exported entry points, with C linkage:
//   HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, IUnknown** out);
//   HRESULT DllCanUnloadNow();       // S_OK when no object or lock is alive
//   HRESULT DllRegisterServer();     // writes the library's classes into the registry file
//   HRESULT DllUnregisterServer();
using TDllGetClassObject = HRESULT (*)(const CLSID*, const IID*, IUnknown**);
using TDllCanUnloadNow = HRESULT (*)();
using TDllRegisterServer = HRESULT (*)();
using TDllUnregisterServer = HRESULT (*)();

}  // namespace zyl::com
