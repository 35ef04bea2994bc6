#include "control/ScriptCameraImage.h"

#include <cstdio>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "control/ImgViewCore.h"
#include "control/ScriptServices.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"

namespace zyl {
namespace {

std::string Repr(const std::string& head, const void* p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " at 0x%zX>", reinterpret_cast<size_t>(p));
  return head + buf;
}

TCameraImage& FindImage(const TPyCameraImage& self) {
  return RequireScriptObject<TCameraImage>(self, "Undefined CameraImage: %s");
}

TCameraImageList& FindList(const TZylPythonProxy& self) {
  if (TCameraImageList* l = ResolveScriptObject<TCameraImageList>(self, std::string())) return *l;
  ThrowScriptError("Undefined CameraImageList");
}

// A CameraImage object of the module's type for the stored name.
py::object ImageObject(const TZylPythonProxy& from, const std::string& name) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType("CameraImage") : nullptr;
  if (!t) return py::none();
  return py::cast(new TPyCameraImage(t->weak_from_this(), name), py::return_value_policy::take_ownership);
}

// Attribute parsers whose failure is the "Unknown attribute" error of the name.
int IntValue(const TZylPythonProxy& self, const std::string& attr, py::handle value) {
  int v = 0;
  if (!ParseIntAttribute(self, attr, value, v)) {
    PyErr_Clear();
    ThrowUnknownAttribute(attr);
  }
  return v;
}

std::string TextValue(const TZylPythonProxy& self, const std::string& attr, py::handle value) {
  std::string v;
  if (!ParseStringAttribute(self, attr, value, v)) {
    PyErr_Clear();
    ThrowUnknownAttribute(attr);
  }
  return v;
}

// The camera list an image chooses its camera from: its present camera's list, else the
// list of its image list (an image without a camera can still be given one).
TCameraList* CameraListOf(const TCameraImage& image) {
  if (image.Camera && image.Camera->List()) return image.Camera->List();
  return image.List() ? image.List()->Cameras() : nullptr;
}

py::object ReadImage(TCameraImage& img, const std::string& name) {
  if (name == "name") return py::str(img.Name);
  if (name == "active") return py::int_(img.Active ? 1 : 0);
  if (name == "camera") return py::str(img.Camera ? img.Camera->GetName() : std::string());
  if (name == "cameraNo") {
    TCameraList* cams = CameraListOf(img);
    return py::int_(img.Camera && cams ? cams->IndexOfCamera(img.Camera) : -1);
  }
  if (name == "rotation") return py::int_(img.Rotation);
  if (name == "simulation") return py::int_(img.FileMode ? 1 : 0);
  if (name == "path") return py::str(img.Path);
  if (name == "filter") return py::str(img.Filter);
  if (name == "fileRotation") return py::int_(img.FileRotation);
  if (name == "filename") return py::str(img.FileName);
  if (name == "grabDuration") return py::int_(img.GrabDuration);
  ThrowUnknownAttribute(name);
}

void WriteImage(const TPyCameraImage& self, TCameraImage& img, const std::string& name, py::handle value) {
  if (name == "active") {
    img.Active = IntValue(self, name, value) != 0;
  } else if (name == "camera") {
    const std::string cam = TextValue(self, name, value);
    if (TCameraList* cams = CameraListOf(img)) {
      const int i = cams->IndexOf(cam);
      if (i >= 0) img.Camera = cams->GetCamera(i);
    }
  } else if (name == "cameraNo") {
    const int i = IntValue(self, name, value);
    TCameraList* cams = CameraListOf(img);
    if (cams && i >= 0 && i < cams->Count()) img.Camera = cams->GetCamera(i);
  } else if (name == "rotation") {
    const int v = IntValue(self, name, value);
    if (v >= 0 && v <= 5) img.Rotation = v;
  } else if (name == "simulation") {
    img.FileMode = IntValue(self, name, value) != 0;
  } else if (name == "path") {
    img.Path = TextValue(self, name, value);
  } else if (name == "filter") {
    img.Filter = TextValue(self, name, value);
  } else if (name == "fileRotation") {
    const int v = IntValue(self, name, value);
    if (v >= 0 && v <= 5) img.FileRotation = v;
  } else {
    ThrowUnknownAttribute(name);
  }
}

py::object ReadList(TCameraImageList& list, const std::string& name) {
  if (name == "count") return py::int_(list.Count());
  if (name == "simulation") return py::int_(list.FileMode ? 1 : 0);
  if (name == "defaultPath") return py::str(list.FileRoot);
  if (name == "grabDuration") return py::int_(list.TotalGrabDuration());
  ThrowUnknownAttribute(name);
}

void WriteList(const TPyCameraImageList& self, TCameraImageList& list, const std::string& name, py::handle value) {
  if (name == "simulation") {
    list.FileMode = IntValue(self, name, value) != 0;
  } else if (name == "path") {
    const std::string path = TextValue(self, name, value);
    for (int i = 0; i < list.Count(); ++i) list.GetImage(i)->Path = path;
  } else {
    ThrowUnknownAttribute(name);
  }
}

// Runs a write and then the change handler, also when the write failed.
template <class Write>
void WriteAndNotify(TZylPythonProxy& self, const std::any& obj, Write write) {
  try {
    write();
  } catch (...) {
    self.NotifyObjectChanged(obj);
    throw;
  }
  self.NotifyObjectChanged(obj);
}

void DefineImage(py::class_<TPyCameraImage, TZylPythonProxy>& cls) {
  cls.def(
         "resetFilename",
         [](TPyCameraImage& self) {
           FindImage(self).FileName.clear();
           return true;
         },
         "resetFilename()")
      .def("__repr__", [](TPyCameraImage& self) { return Repr("<CameraImage " + self.ObjectName(), &self); })
      .def("__getattr__",
           [](TPyCameraImage& self, const std::string& name) -> py::object { return ReadImage(FindImage(self), name); })
      .def("__setattr__", [](TPyCameraImage& self, const std::string& name, py::object value) {
        TCameraImage& img = FindImage(self);
        WriteAndNotify(self, std::any(&img), [&] { WriteImage(self, img, name, value); });
      });
}

void DefineList(py::class_<TPyCameraImageList, TZylPythonProxy>& cls) {
  cls.def(
         "get",
         [](TPyCameraImageList& self, py::args args) -> py::object {
           int index = 0;
           if (!PyArg_ParseTuple(args.ptr(), "i:get(index)", &index)) throw py::error_already_set();
           TCameraImageList& list = FindList(self);
           if (index < 0 || index >= list.Count()) return py::none();
           return ImageObject(self, list.GetImage(index)->Name);
         },
         "get(index)")
      .def(
          "getCameraImage",
          [](TPyCameraImageList& self, py::args args) -> py::object {
            const char* name = "";
            if (!PyArg_ParseTuple(args.ptr(), "s:getCameraImage(name)", &name)) throw py::error_already_set();
            TCameraImage* img = FindList(self).FindByName(name);
            if (!img) return py::none();
            return ImageObject(self, img->Name);
          },
          "getCameraImage(name)")
      .def(
          "resetFilenames",
          [](TPyCameraImageList& self) {
            TCameraImageList& list = FindList(self);
            for (int i = 0; i < list.Count(); ++i) list.GetImage(i)->FileName.clear();
            return true;
          },
          "resetFilenames()")
      .def("__repr__", [](TPyCameraImageList& self) { return Repr("<CameraImageList", &self); })
      .def("__getattr__",
           [](TPyCameraImageList& self, const std::string& name) -> py::object { return ReadList(FindList(self), name); })
      .def("__setattr__", [](TPyCameraImageList& self, const std::string& name, py::object value) {
        TCameraImageList& list = FindList(self);
        WriteAndNotify(self, std::any(&list), [&] { WriteList(self, list, name, value); });
      });
}

}  // namespace

void RegisterCameraImageTypes(TImgViewCore& frame, TZylPythonModule& module, TScriptObjectTable& objects,
                              std::function<void()> changed) {
  auto onChange = [changed](TZylPythonProxy&, const std::any&) {
    if (changed) changed();
  };
  module
      .RegisterType("CameraImage", "Get",
                    [](TZylPythonType& type) {
                      BindProxyType<TPyCameraImage>(type, DefineImage);
                      AddNameFactory<TPyCameraImage>(type, "s:GetCameraImage(name)");
                    })
      .OnObjectChanged = onChange;
  module
      .RegisterType("CameraImages", "Get",
                    [](TZylPythonType& type) {
                      BindProxyType<TPyCameraImageList>(type, DefineList);
                      AddNameFactory<TPyCameraImageList>(type, ":GetCameraImages");
                    })
      .OnObjectChanged = onChange;
  objects.AddClass<TPyCameraImage>([&frame](TZylPythonProxy&, const std::string& name) -> std::any {
    if (TCameraImage* img = frame.CameraImages().FindByName(name)) return img;
    return {};
  });
  objects.AddClass<TPyCameraImageList>(
      [&frame](TZylPythonProxy&, const std::string&) -> std::any { return &frame.CameraImages(); });
}

}  // namespace zyl
