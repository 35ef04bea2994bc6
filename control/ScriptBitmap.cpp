/*
 * Gives scripts bitmap objects and access to the clipboard's text. A bitmap object either owns its
 * pixels or carries just a name, which is resolved through the object table to the view's bitmap
 * at each access. Attribute reads and writes are routed through ReadBitmap and WriteBitmap; reads
 * and saving work on both kinds, while writes and loading need an owned bitmap. The Register
 * functions bind the types and install the script factories, and the two functions returning
 * PyObject pointers let C++ code make the same objects.
 */
#include "control/ScriptBitmap.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "cameras/CameraImage.h"
#include "checker/ToolClipboard.h"
#include "control/ImgViewCore.h"
#include "control/ScriptServices.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"

namespace zyl {

TPyBitmap::TPyBitmap(std::weak_ptr<TZylPythonType> type, std::string name)
    : TZylPythonProxy(std::move(type), std::move(name)) {}

// The empty name is not used for lookup, because GetBitmap returns the owned bitmap before it asks
// the object table.
TPyBitmap::TPyBitmap(std::weak_ptr<TZylPythonType> type, std::unique_ptr<TXBitmap> own)
    : TZylPythonProxy(std::move(type), std::string()), own_(std::move(own)) {}

TPyBitmap::~TPyBitmap() = default;

// Nothing is cached for a named object, so a rebuilt view list or a replaced image is picked up at
// the next access. TXBitmap is tried first because that is the pointer type the table entry
// registered below stores.
TBitmap* TPyBitmap::GetBitmap() const {
  if (own_) return own_.get();
  const std::any obj = FindObject();
  if (TXBitmap* b = ScriptObjectAs<TXBitmap>(obj)) return b;
  return ScriptObjectAs<TBitmap>(obj);
}

TXBitmap* FindViewBitmap(TImgViewCore& frame, const std::string& cameraImageName) {
  const int i = frame.CameraImages().IndexOf(cameraImageName);
  // Views are matched to camera images by position, and the two lists may differ in length: with 2
  // views, a camera image at index 2 yields null instead of an out-of-range exception from View.
  if (i < 0 || i >= frame.ViewCount()) return nullptr;
  return frame.View(i).Bitmap.get();
}

namespace {

std::string Repr(const char* kind, const void* p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "<%s at 0x%zX>", kind, reinterpret_cast<size_t>(p));
  return buf;
}

py::object NewBitmapObject(TZylPythonType& type, std::unique_ptr<TXBitmap> own, const std::string& name) {
  TPyBitmap* p = own ? new TPyBitmap(type.weak_from_this(), std::move(own)) : new TPyBitmap(type.weak_from_this(), name);
  // Python takes over the raw pointer and deletes the proxy, with any bitmap it owns, when the
  // last reference goes.
  return py::cast(p, py::return_value_policy::take_ownership);
}

py::object CloneOf(TZylPythonModule& module, const TBitmap* bitmap) {
  TZylPythonType* type = module.FindType("Bitmap");
  if (!type) return py::none();
  // The copy is made even for a null source, so the result is always an owning, writable object
  // and never a named one.
  auto copy = std::make_unique<TXBitmap>();
  if (bitmap) copy->Assign(*bitmap);
  return NewBitmapObject(*type, std::move(copy), std::string());
}

// The value as an integer; anything else is the attribute's "Unknown attribute" error.
int IntOrUnknown(py::handle value, const std::string& attr) {
  // Floats and strings are refused, but True passes as 1, since Python's bool is a subclass of
  // int.
  if (!PyLong_Check(value.ptr())) ThrowUnknownAttribute(attr);
  const long v = PyLong_AsLong(value.ptr());
  // A return of -1 is ambiguous: it is either the value -1 or a failed conversion, and only the
  // pending Python error tells them apart. That error is cleared so the attribute error replaces
  // it.
  if (v == -1 && PyErr_Occurred()) {
    PyErr_Clear();
    ThrowUnknownAttribute(attr);
  }
  // Where long has 64 bits, 2**40 converts without error, so this check keeps it from being cut
  // down to 0 by the cast.
  if (v < INT32_MIN || v > INT32_MAX) ThrowUnknownAttribute(attr);
  return static_cast<int>(v);
}

py::object MatrOf(const TBitmap& bitmap) {
  ArrScope scope(GlobalArrState);
  void* a = BitmapToArray(GlobalArrState, &bitmap);
  if (!a) return py::none();  // a format the conversion does not take
  return PyArrFromArr(a);     // the object owns its own copy
}

// The target is assigned only after the value has become a complete bitmap, so a refused value
// leaves the old pixels in place.
void SetMatr(TXBitmap& own, py::handle value) {
  ArrScope scope(GlobalArrState);
  void* a = nullptr;
  try {
    a = PyArrAsArr(value);
  } catch (py::error_already_set&) {
    a = nullptr;
  }
  if (!a || !IsArray(a)) ThrowUnknownAttribute("matr");
  std::unique_ptr<TBitmap> made = ArrayToBitmap(a);
  if (!made) ThrowUnknownAttribute("matr");
  own.Assign(*made);
}

// Installed as __getattribute__, so it sees every attribute read, methods included.
// Double-underscore names go straight to Python's generic lookup, which keeps things like
// __class__ working even when no bitmap is found.
py::object ReadBitmap(py::object self, py::str pyName) {
  const std::string name = pyName;
  if (name.size() > 1 && name[0] == '_' && name[1] == '_') {
    PyObject* r = PyObject_GenericGetAttr(self.ptr(), pyName.ptr());
    if (!r) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(r);
  }
  TPyBitmap& b = self.cast<TPyBitmap&>();
  TBitmap* bm = b.GetBitmap();
  if (!bm) return py::none();  // nothing to show: every member reads None
  if (name == "width") return py::int_(bm->Width());
  if (name == "height") return py::int_(bm->Height());
  if (name == "pixelFormat") return py::int_(static_cast<int>(bm->PixelFormat()));
  if (name == "handle") return py::int_(reinterpret_cast<uintptr_t>(bm));
  if (name == "matr") return MatrOf(*bm);
  PyObject* r = PyObject_GenericGetAttr(self.ptr(), pyName.ptr());
  if (r) return py::reinterpret_steal<py::object>(r);
  // Only a missing attribute is turned into the script's own error; other exceptions raised by the
  // lookup pass through unchanged.
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
  PyErr_Clear();
  ThrowUnknownAttribute(name);
}

// The name is checked before ownership, so a misspelt attribute is reported as unknown even on a
// view's bitmap. "handle" can be read but is not accepted here.
void WriteBitmap(TPyBitmap& self, const std::string& name, py::handle value) {
  const bool known = name == "width" || name == "height" || name == "pixelFormat" || name == "matr";
  if (!known) ThrowUnknownAttribute(name);
  TXBitmap* own = self.Own();
  if (!own) ThrowScriptError("Bitmap " + self.ObjectName() + " is shown by a view: \"" + name + "\" cannot be written");
  try {
    if (name == "matr") {
      SetMatr(*own, value);
      return;
    }
    const int v = IntOrUnknown(value, name);
    // The range is checked while the format is still an integer, so no value outside pfDevice to
    // pfCustom is cast to the enum.
    if (name == "width") own->SetWidth(v);
    else if (name == "height") own->SetHeight(v);
    else if (v >= pfDevice && v <= pfCustom) own->SetPixelFormat(static_cast<TPixelFormat>(v));
    else ThrowScriptError("Invalid pixel format: " + std::to_string(v));
  } catch (const EBitmapError& e) {
    ThrowScriptError(e.what());  // a size the bitmap refuses
  }
}

// Answers false for a view's bitmap, a missing file or a failed load; the script gets no exception
// for these.
bool LoadOwn(TPyBitmap& self, const std::string& file) {
  TXBitmap* own = self.Own();
  if (!own) return false;
  std::error_code ec;
  // The overload with an error code reports a failed file query through its result instead of
  // throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  try {
    own->LoadFromFile(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveBitmap(TPyBitmap& self, const std::string& file) {
  TBitmap* bm = self.GetBitmap();
  if (!bm) return false;
  try {
    bm->SaveToFile(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The text after the colon in the format is the function name Python puts in its argument errors.
// The parsed pointer belongs to the argument object, so the text is returned as a copy.
std::string FileArg(py::args args, const char* format) {
  const char* file = "";
  if (!PyArg_ParseTuple(args.ptr(), format, &file)) throw py::error_already_set();
  return file;
}

void DefineBitmap(py::class_<TPyBitmap, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyBitmap& self) { return Repr("Image", &self); })
      .def(
          "clone",
          [](TPyBitmap& self) -> py::object {
            TZylPythonModule* m = self.Module();
            if (!m) return py::none();
            return CloneOf(*m, self.GetBitmap());
          },
          "clone()")
      .def(
          "load", [](TPyBitmap& self, py::args args) { return LoadOwn(self, FileArg(args, "s:load")); }, "load()")
      .def(
          "save", [](TPyBitmap& self, py::args args) { return SaveBitmap(self, FileArg(args, "s:save")); }, "save()")
      .def("__getattribute__", &ReadBitmap)
      .def("__setattr__",
           [](TPyBitmap& self, const std::string& name, py::object value) { WriteBitmap(self, name, value); });
}

void DefineClipboard(py::class_<TPyClipboard, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyClipboard& self) { return Repr("Clipboard", &self); })
      .def(
          "clear",
          [](TPyClipboard&) {
            ClipboardText().SetText(std::string());
            return 1;
          },
          "clear()")
      .def("__getattr__",
           [](TPyClipboard&, const std::string& name) -> py::object {
             if (name == "text") return py::str(ClipboardText().GetText());
             ThrowUnknownAttribute(name);
           })
      .def("__setattr__", [](TPyClipboard& self, const std::string& name, py::object value) {
        if (name != "text") ThrowUnknownAttribute(name);
        std::string text;
        // A false result is taken to mean that a Python error is pending, which is then passed on.
        if (!ParseStringAttribute(self, name, value, text)) throw py::error_already_set();
        ClipboardText().SetText(text);
      });
}

}  // namespace

PyObject* NamedBitmapObject(TZylPythonModule& module, const std::string& name) {
  // The lock must be held before any Python object is touched, None included; release() then hands
  // the reference to the caller.
  py::gil_scoped_acquire gil;
  TZylPythonType* type = module.FindType("Bitmap");
  if (!type) return py::none().release().ptr();
  return NewBitmapObject(*type, nullptr, name).release().ptr();
}

PyObject* CloneBitmapObject(TZylPythonModule& module, const TBitmap* bitmap) {
  py::gil_scoped_acquire gil;
  return CloneOf(module, bitmap).release().ptr();
}

void RegisterClipboardType(TZylPythonModule& module) {
  module.RegisterType("Clipboard", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyClipboard>(type, DefineClipboard);
    AddNameFactory<TPyClipboard>(type, ":GetClipboard");
  });
}

void RegisterBitmapType(TImgViewCore& frame, TZylPythonModule& module, TScriptObjectTable& objects) {
  module.RegisterType("Bitmap", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyBitmap>(type, DefineBitmap);
    // The factory function holds the type weakly, so it does not keep the type alive; once the
    // type is gone, the call answers None.
    std::weak_ptr<TZylPythonType> weak = type.weak_from_this();
    AddModuleFunction(
        type.Module(), type.FactoryName(),
        [weak](py::args args) -> py::object {
          // Null marks an omitted argument: GetBitmap() makes an empty owned bitmap, while
          // GetBitmap("") makes a named object.
          const char* name = nullptr;
          if (!PyArg_ParseTuple(args.ptr(), "|s:GetBitmap([name])", &name)) throw py::error_already_set();
          auto t = weak.lock();
          if (!t) return py::none();
          if (name) return NewBitmapObject(*t, nullptr, name);
          return NewBitmapObject(*t, std::make_unique<TXBitmap>(), std::string());
        },
        "Creates a new instance of type Bitmap");
  });
  // The entry keeps a reference to the frame, so the frame must outlive every lookup made through
  // the table. An empty result means no view bitmap was found.
  objects.AddClass<TPyBitmap>([&frame](TZylPythonProxy&, const std::string& name) -> std::any {
    if (TXBitmap* b = FindViewBitmap(frame, name)) return b;
    return {};
  });
}

}  // namespace zyl
