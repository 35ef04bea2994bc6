// The script types "Bitmap" (a bitmap a script owns, or the bitmap a view shows, reached by
// the name of its camera image and looked up on every use) and "Clipboard" (the system
// clipboard's text).
#pragma once

#include <memory>
#include <string>

#include "foundation/XBitmap.h"
#include "scripting/ZylPythonModule.h"

namespace zyl {

class TImgViewCore;
class TScriptObjectTable;

class TPyBitmap : public TZylPythonProxy {
 public:
  // With a name: the view bitmap of that camera image; without: a new empty bitmap of its own.
  TPyBitmap(std::weak_ptr<TZylPythonType> type, std::string name);
  // Owns `own` (a free-standing bitmap).
  TPyBitmap(std::weak_ptr<TZylPythonType> type, std::unique_ptr<TXBitmap> own);
  ~TPyBitmap() override;

  // The own bitmap, null for a view bitmap.
  TXBitmap* Own() const { return own_.get(); }
  // The own bitmap when present, else the view bitmap found for the name now; null when
  // there is none.  Valid for the current access only.
  virtual TBitmap* GetBitmap() const;

 private:
  std::unique_ptr<TXBitmap> own_;
};

class TPyClipboard : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

// A new Bitmap object of the module's "Bitmap" type for the view bitmap of that name, or a
// new reference to None when the type is not registered (a new reference either way).
PyObject* NamedBitmapObject(TZylPythonModule& module, const std::string& name);
// A new Bitmap object owning a copy of `bitmap` (an empty one for null), or None.
PyObject* CloneBitmapObject(TZylPythonModule& module, const TBitmap* bitmap);

// The view bitmap of a camera image name: the bitmap the view at the position of that
// camera image (compared without regard to case) shows; null when none.
TXBitmap* FindViewBitmap(TImgViewCore& frame, const std::string& cameraImageName);

// Registers "Clipboard" (GetClipboard) and "Bitmap" (GetBitmap); the frame registers them
// apart, in its type order.  The Bitmap entry of the object table answers FindViewBitmap.
void RegisterClipboardType(TZylPythonModule& module);
void RegisterBitmapType(TImgViewCore& frame, TZylPythonModule& module, TScriptObjectTable& objects);

}  // namespace zyl
