#include "control/ScriptCamera.h"

#include <charconv>
#include <cstdio>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "checker/CustomCheckerTool.h"
#include "control/ImgViewCore.h"
#include "control/ScriptServices.h"
#include "foundation/StrUtils.h"
#include "scripting/ScriptPyConvert.h"
#include "tools/calib/CameraCalibrator.h"

namespace zyl {

TCamera* FindScriptCamera(TCameraList& cameras, const std::string& name) {
  const int i = cameras.IndexOf(name);
  if (i >= 0) return cameras.GetCamera(i);
  int pos = -1;
  const char* end = name.data() + name.size();
  auto [p, ec] = std::from_chars(name.data(), end, pos);
  if (name.empty() || ec != std::errc() || p != end) return nullptr;
  return pos >= 0 && pos < cameras.Count() ? cameras.GetCamera(pos) : nullptr;
}

namespace {

std::string Repr(const std::string& head, const void* p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " at 0x%zX>", reinterpret_cast<size_t>(p));
  return head + buf;
}

TCamera& FindCamera(const TPyCamera& self) { return RequireScriptObject<TCamera>(self, "Undefined Camera: %s"); }

TCameraList& FindCameraList(const TPyCameraList& self) {
  if (TCameraList* l = ResolveScriptObject<TCameraList>(self, std::string())) return *l;
  ThrowScriptError("Undefined CameraList");
}

TCamera& FindCalibratorCamera(const TPyCameraCalibrator& self) {
  return RequireScriptObject<TCamera>(self, "Undefined Calibrator: %s");
}

int IntArg(const TZylPythonProxy& self, const std::string& attr, py::handle value) {
  int v = 0;
  if (!ParseIntAttribute(self, attr, value, v)) throw py::error_already_set();
  return v;
}

std::string TextArg(const TZylPythonProxy& self, const std::string& attr, py::handle value) {
  std::string v;
  if (!ParseStringAttribute(self, attr, value, v)) throw py::error_already_set();
  return v;
}

py::object CameraObject(const TZylPythonProxy& from, const std::string& name) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType("Camera") : nullptr;
  if (!t) return py::none();
  return py::cast(new TPyCamera(t->weak_from_this(), name), py::return_value_policy::take_ownership);
}

py::object ReadCamera(TCamera& cam, const std::string& name) {
  if (name == "name") return py::str(cam.GetName());
  if (name == "index") return py::int_(cam.List() ? cam.List()->IndexOfCamera(&cam) : -1);
  if (name == "grabber") return py::int_(cam.Grabber);
  if (name == "port") return py::int_(cam.Port);
  if (name == "driver") return py::str(cam.DriverFileName());
  if (name == "width") return py::int_(cam.ImageWidth());
  if (name == "height") return py::int_(cam.ImageHeight());
  if (name == "open") return py::int_(cam.IsOpen() ? 1 : 0);
  if (name == "hwtrigger") return py::int_(cam.HWTrigger ? 1 : 0);
  if (name == "calibrated") return py::int_(cam.CalibrationActive() ? 1 : 0);
  if (name == "pitch") {
    TPitch pitch;
    if (cam.CalibrationActive()) cam.GetPitch(pitch);
    return py::make_tuple(pitch.X, pitch.Y, pitch.Unit);
  }
  if (name == "errorColor") return py::int_(cam.ErrorColor.GetValue() & 0xFF);
  if (name == "errorFile") return py::str(cam.ErrorFilename);
  if (name == "timeoutDelay") return py::int_(cam.Delay.GetValue());
  if (name == "timeoutColor") return py::int_(cam.TimeoutColor.GetValue() & 0xFF);
  if (name == "timeoutFile") return py::str(cam.TimeoutFilename);
  if (name == "fifoColor" || name == "fifoFile") {
    int color = 0;
    std::string file;
    cam.WithBitmapFifo([&](TBitmapFifo& f) {
      color = f.Color.GetValue() & 0xFF;
      file = f.Filename;
    });
    return name == "fifoColor" ? py::object(py::int_(color)) : py::object(py::str(file));
  }
  ThrowUnknownAttribute(name);
}

void WriteCamera(const TPyCamera& self, TCamera& cam, const std::string& name, py::handle value) {
  if (name == "open") {
    const bool on = IntArg(self, name, value) != 0;
    cam.SetOpen(on);
    if (cam.IsOpen() != on)
      ThrowScriptError("Camera " + cam.GetName() + (on ? ": the port could not be opened" : ": the port could not be closed"));
  } else if (name == "hwtrigger") {
    const bool on = IntArg(self, name, value) != 0;
    if (on != cam.HWTrigger) {
      cam.SetOpen(false);
      cam.SetHWTrigger(on);
      cam.SetOpen(true);
    }
  } else if (name == "errorColor") {
    cam.ErrorColor.Value = IntArg(self, name, value) & 0xFF;
  } else if (name == "timeoutColor") {
    cam.TimeoutColor.Value = IntArg(self, name, value) & 0xFF;
  } else if (name == "fifoColor") {
    const int v = IntArg(self, name, value) & 0xFF;
    cam.WithBitmapFifo([v](TBitmapFifo& f) { f.Color.Value = v; });
  } else if (name == "errorFile") {
    cam.ErrorFilename = TextArg(self, name, value);
  } else if (name == "timeoutFile") {
    cam.TimeoutFilename = TextArg(self, name, value);
  } else if (name == "fifoFile") {
    const std::string file = TextArg(self, name, value);
    cam.WithBitmapFifo([&file](TBitmapFifo& f) { f.Filename = file; });
  } else {
    ThrowUnknownAttribute(name);
  }
}

const char* TextParse(py::args args, const char* format) {
  const char* text = "";
  if (!PyArg_ParseTuple(args.ptr(), format, &text)) throw py::error_already_set();
  return text;
}

void DefineCamera(py::class_<TPyCamera, TZylPythonProxy>& cls) {
  cls.def(
         "getPropertyRange",
         [](TPyCamera& self, py::args args) -> py::object {
           const std::string name = TextParse(args, "s:Camera.getGroperty(name)");
           int32_t low = 0, high = 0;
           if (!FindCamera(self).GetPropertyRange(name, low, high)) return py::none();
           return py::make_tuple(low, high);
         },
         "getPropertyRange(name)")
      .def(
          "getProperty",
          [](TPyCamera& self, py::args args) -> py::object {
            const std::string name = TextParse(args, "s:Camera.getGroperty(name)");
            int32_t v = 0;
            if (!FindCamera(self).GetProperty(name, v)) return py::none();
            return py::int_(v);
          },
          "getProperty(name)")
      .def(
          "setProperty",
          [](TPyCamera& self, py::args args) {
            const char* name = "";
            int v = 0;
            if (!PyArg_ParseTuple(args.ptr(), "si:Camera.getProperty(name,value)", &name, &v))
              throw py::error_already_set();
            return FindCamera(self).SetProperty(name, v) ? 1 : 0;
          },
          "setProperty(name,value)")
      .def(
          "flush",
          [](TPyCamera& self) {
            FindCamera(self).Flush();
            return true;
          },
          "flush()")
      .def(
          "executeCmd",
          [](TPyCamera& self, py::args args) {
            const char *cmd = "", *params = "";
            if (!PyArg_ParseTuple(args.ptr(), "ss:Camera.executeCmd(cmd,params)", &cmd, &params))
              throw py::error_already_set();
            std::string reply;
            if (!FindCamera(self).ExecCmd(cmd, params, reply)) return std::string("<error>");
            return reply;
          },
          "executeCmd(cmd,params)")
      .def("__repr__", [](TPyCamera& self) { return Repr("<Camera " + self.ObjectName(), &self); })
      .def("__getattr__",
           [](TPyCamera& self, const std::string& name) -> py::object { return ReadCamera(FindCamera(self), name); })
      .def("__setattr__", [](TPyCamera& self, const std::string& name, py::object value) {
        WriteCamera(self, FindCamera(self), name, value);
      });
}

std::string BrowseDrivers() {
  std::vector<std::string> names;
  for (const auto& d : GetGrabDrivers()) {
    if (!d || !d->IsDriver()) continue;
    for (auto& n : d->CameraNames()) names.push_back(n);
  }
  return ToCommaText(names);
}

void DefineCameraList(py::class_<TPyCameraList, TZylPythonProxy>& cls) {
  cls.def(
         "setOpen",
         [](TPyCameraList& self, py::args args) {
           int on = 0;
           if (!PyArg_ParseTuple(args.ptr(), "i:CameraList.setOpen(value)", &on)) throw py::error_already_set();
           TCameraList& list = FindCameraList(self);
           list.SetOpen(on != 0);
           if (on == 0) return 1;
           return list.OpenCount() == list.Count() ? 1 : 0;
         },
         "setOpen(value)")
      .def(
          "reset",
          [](TPyCameraList& self) {
            FindCameraList(self).ResetAll();
            return 1;
          },
          "reset()")
      .def(
          "getCamera",
          [](TPyCameraList& self, py::args args) -> py::object {
            int index = 0;
            if (!PyArg_ParseTuple(args.ptr(), "i:CameraList.getCamera(index)", &index)) throw py::error_already_set();
            TCameraList& list = FindCameraList(self);
            if (index < 0 || index >= list.Count()) return py::none();
            return CameraObject(self, list.GetCamera(index)->GetName());
          },
          "getCamera(index)")
      .def(
          "flush",
          [](TPyCameraList& self) {
            FindCameraList(self).FlushAll();
            return true;
          },
          "flush()")
      .def(
          "browse",
          [](TPyCameraList& self) {
            FindCameraList(self);
            return BrowseDrivers();
          },
          "browse()")
      .def("__repr__", [](TPyCameraList& self) { return Repr("<CameraList", &self); })
      .def("__getattr__",
           [](TPyCameraList& self, const std::string& name) -> py::object {
             TCameraList& list = FindCameraList(self);
             if (name == "count") return py::int_(list.Count());
             if (name == "openCount") return py::int_(list.OpenCount());
             ThrowUnknownAttribute(name);
           })
      .def("__setattr__", [](TPyCameraList& self, const std::string& name, py::object) {
        FindCameraList(self);
        ThrowUnknownAttribute(name);
      });
}

py::object CalibrationToolObject(const TZylPythonProxy& from, const std::string& tool, const std::string& camera) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType("CameraCalibrationTool") : nullptr;
  if (!t) return py::none();
  return py::cast(new TPyCameraCalibrationTool(t->weak_from_this(), tool, camera),
                  py::return_value_policy::take_ownership);
}

py::object ReadCalibrator(TPyCameraCalibrator& self, const std::string& name) {
  TCamera& cam = FindCalibratorCamera(self);
  auto* cal = dynamic_cast<TCameraCalibrator*>(cam.Calibrator());
  if (!cal) return py::none();
  if (name == "camera") return py::str(cam.GetName());
  if (name == "active") return py::bool_(cal->Active);
  if (cal->Tools().FindTool(name)) return CalibrationToolObject(self, name, cam.GetName());
  ThrowUnknownAttribute(name);
}

void WriteCalibrator(TPyCameraCalibrator& self, const std::string& name, py::handle value) {
  TCamera& cam = FindCalibratorCamera(self);
  if (name != "active") ThrowUnknownAttribute(name);
  const bool on = IntArg(self, name, value) != 0;
  auto* cal = dynamic_cast<TCameraCalibrator*>(cam.Calibrator());
  if (!cal) ThrowScriptError("Camera " + cam.GetName() + " has no calibrator");
  cal->Active = on;
}

void DefineCalibrator(py::class_<TPyCameraCalibrator, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyCameraCalibrator& self) { return Repr("<CameraCalibrator " + self.ObjectName(), &self); })
      .def("__getattr__", &ReadCalibrator)
      .def("__setattr__", [](TPyCameraCalibrator& self, const std::string& name, py::object value) {
        WriteCalibrator(self, name, value);
      });
}

}  // namespace

void RegisterCameraTypes(TZylPythonModule& module) {
  module.RegisterType("Camera", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyCamera>(type, DefineCamera);
    AddNameFactory<TPyCamera>(type, "s:GetCamera(name)");
  });
  module.RegisterType("Cameras", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyCameraList>(type, DefineCameraList);
    AddNameFactory<TPyCameraList>(type, ":GetCameras");
  });
  module.RegisterType("CameraCalibrator", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyCameraCalibrator>(type, DefineCalibrator);
    AddNameFactory<TPyCameraCalibrator>(type, "s:GetCameraCalibrator(name)");
  });
  module.RegisterType("CameraCalibrationTool", "Get", [](TZylPythonType& type) {
    // Derives from the Tool class: every member of Tool works on the calibrator's tool.
    if (!py::detail::get_type_info(typeid(TPyTool))) return;
    BindDerivedType<TPyCameraCalibrationTool, TPyTool>(type, [](auto&) {});
    AddNameFactory<TPyCameraCalibrationTool>(type, "s:GetCameraCalibrationTool");
  });
}

void AddCameraObjects(TImgViewCore& frame, TScriptObjectTable& objects) {
  objects.AddClass<TPyCameraCalibrationTool>([&frame](TZylPythonProxy& proxy, const std::string& name) -> std::any {
    auto& p = dynamic_cast<TPyCameraCalibrationTool&>(proxy);
    const int i = frame.Cameras().IndexOf(p.CameraName);
    if (i < 0) return {};
    auto* cal = dynamic_cast<TCameraCalibrator*>(frame.Cameras().GetCamera(i)->Calibrator());
    if (!cal) return {};
    if (TCustomCheckerTool* tool = cal->Tools().FindTool(name)) return tool;
    return {};
  });
  objects.AddClass<TPyCamera>([&frame](TZylPythonProxy&, const std::string& name) -> std::any {
    if (TCamera* c = FindScriptCamera(frame.Cameras(), name)) return c;
    return {};
  });
  objects.AddClass<TPyCustomCameraCalibrator>([&frame](TZylPythonProxy&, const std::string& name) -> std::any {
    if (TCamera* c = FindScriptCamera(frame.Cameras(), name)) return c;
    return {};
  });
  objects.AddClass<TPyCameraList>([&frame](TZylPythonProxy&, const std::string&) -> std::any { return &frame.Cameras(); });
}

}  // namespace zyl
