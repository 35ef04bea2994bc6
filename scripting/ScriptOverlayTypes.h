// The script types "OverlayMgr", "Overlay" and "OverlayItem" (factories GetOverlayMgr,
// GetOverlay, GetOverlayItem).  Their objects hold names only; on every access the
// module's OnGetObject must answer the TScriptOverlayList* of the image named by the
// object's image name (an empty answer makes the access raise "Undefined image: ...").
#pragma once

namespace zyl {

class TZylPythonModule;

// Registers the three types; call before the module is initialised.
void RegisterOverlayTypes(TZylPythonModule& module);

}  // namespace zyl
