// The registration file: class id -> in-process server library ("InprocServer32"), with
// the class's name and ProgID; and creation of objects by class id through it.
//
// The file is "<config>/ZylOstrel/ComRegistry.ini" (config: $XDG_CONFIG_HOME, else
// ~/.config of the user's home, from HOME or the user database; without either there is no
// registry); the variable ZYL_COM_REGISTRY names another file (tests).  One section a
// class: "[CLSID\{...}]" with the keys "InprocServer32", "ProgID" and "Name".  Writes
// take a lock and go through a new temporary file and rename.  A registry file or folder
// that others may write is not used, nor a registered library they may write.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"

namespace zyl::com {

struct TClassEntry {
  CLSID Clsid;
  std::string InprocServer32;
  std::string ProgID;
  std::string Name;
};

// Empty when the user has no home folder.
std::string RegistryFileName();

// Adds or replaces the class's entry; false (with error information) when the file
// cannot be written.
bool RegisterClass(const TClassEntry& entry);
// Removes the entry; true also when there was none.
bool UnregisterClass(const CLSID& clsid);
bool LookupClass(const CLSID& clsid, TClassEntry& entry);
bool ClsidFromProgID(const std::string& progId, CLSID& clsid);
std::vector<TClassEntry> RegisteredClasses();

// The server library's own file, found from an address inside it.
std::string ModuleFileName(void (*addressInModule)());

// Loads the registered library (an absolute path to a regular file that no other user may
// change, nor its folders; anything else is refused), asks its DllGetClassObject for the class factory and creates one object,
// answered as `iid`.  Libraries stay loaded until FreeUnusedLibraries.
HRESULT CreateInstance(const CLSID& clsid, const IID& iid, IUnknown** out);
template <class T>
HRESULT CreateInstanceAs(const CLSID& clsid, ComPtr<T>& out) {
  out.Reset();
  IUnknown* unk = nullptr;
  HRESULT hr = CreateInstance(clsid, T::Iid(), &unk);
  if (SUCCEEDED(hr)) out = ComPtr<T>::Attach(static_cast<T*>(unk));
  return hr;
}
// The class factory of a registered class.
HRESULT GetClassObject(const CLSID& clsid, ComPtr<IClassFactory>& factory);
// Unloads every library loaded by CreateInstance whose DllCanUnloadNow answers S_OK;
// answers how many were unloaded.
int FreeUnusedLibraries();

}  // namespace zyl::com
