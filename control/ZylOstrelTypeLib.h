// The identities of the ZylOstrel type library ("ZylOstrel Library"): class and interface
// ids, dispatch ids of IZYLImage and IZYLImageEvents, and the enumerations.  Hosts include
// this header alone; it holds no code of the control.
#pragma once

#include "platform/com/Dispatch.h"

namespace zyl::ostrel {

inline const com::CLSID& CLSID_ZYLImage() {
  static const com::CLSID id = com::MakeGuid("{BAFDC9ED-863B-46B8-8CE0-4DF879DE3D46}");
  return id;
}
inline const com::IID& IID_IZYLImage() {
  static const com::IID id = com::MakeGuid("{FD041A15-63B5-4568-98CE-ACBCFE6FD260}");
  return id;
}
inline const com::IID& DIID_IZYLImageEvents() {
  static const com::IID id = com::MakeGuid("{918991DB-FAA7-4412-9025-1F6E9DE9C9E2}");
  return id;
}
inline const com::GUID& GUID_TxActiveFormBorderStyle() {
  static const com::GUID id = com::MakeGuid("{7C779BCC-5823-4031-BA93-14B29280A06F}");
  return id;
}
inline const com::GUID& GUID_TTabMask() {
  static const com::GUID id = com::MakeGuid("{9D856D50-8AB1-408E-9147-CBCC631B8C8D}");
  return id;
}
inline const com::CLSID& CLSID_ZYLImagePropertyPage() {
  static const com::CLSID id = com::MakeGuid("{03E05A71-88DB-4DDF-B4DC-1CAC2ADC7EA5}");
  return id;
}

inline constexpr const char* kLibraryName = "ZylOstrel";
inline constexpr const char* kProgID = "ZylOstrel.ZYLImage";

// IZYLImage
enum : com::DISPID {
  DISPID_Visible = 1,
  DISPID_TabMask = 2,
  DISPID_ExecuteCmd = 3,
  DISPID_AxBorderStyle = 4,
  DISPID_ConfigFile = 6,
  DISPID_Active = 9,
  DISPID_Snapshot = 17,
  DISPID_LiveVideo = 18,
  DISPID_Enabled = com::DISPID_ENABLED,
};

// IZYLImageEvents
enum : com::DISPID {
  DISPID_OnActivate = 1,
  DISPID_OnChange = 2,
  DISPID_OnInfo = 3,
  DISPID_OnError = 4,
  DISPID_OnCommand = 5,
};

enum TxActiveFormBorderStyle : int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TTabMask : int32_t { tmImage = 1, tmScripts = 2, tmCamera = 4, tmMisc = 8 };

}  // namespace zyl::ostrel
