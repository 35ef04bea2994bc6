// Python and Qt meet here: pybind11 comes in without Qt's "slots" macro.
#include <QAction>
#include <QTabWidget>

#pragma push_macro("slots")
#undef slots
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"
#pragma pop_macro("slots")

#include <cstdio>

#include "control/ScriptBitmap.h"
#include "control/ScriptServices.h"
#include "control/ui/ScriptImageView.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"

namespace zyl {

// An entry whose IsOverview is false is passed over even when its name matches. If two overviews
// share a name, the first in list order wins.
TOverview* FindOverview(TImageView& view, const std::string& name) {
  const TOverviewList& entries = view.Entries();
  for (int i = 0; i < entries.Count(); ++i)
    if (entries.Get(i)->IsOverview && entries.Get(i)->Name() == name) return entries.Get(i);
  return nullptr;
}

TOverlayImageView* FindOverlayImageView(TImageView& view, const std::string& name) {
  // A negative index means that no view has this caption. It must be tested before GetView, which
  // is given only valid positions.
  const int i = view.IndexOfView(name);
  return i < 0 ? nullptr : view.GetView(i);
}

namespace {

std::string Address(const void* p, bool withPrefix) {
  // The largest 64-bit address needs 16 hex digits, 2 characters of prefix and the closing zero,
  // 19 bytes in all. The address 255 prints as "0xff" with the prefix and as "ff" without it.
  char buf[32];
  std::snprintf(buf, sizeof buf, withPrefix ? "0x%zx" : "%zx", reinterpret_cast<size_t>(p));
  return buf;
}

// The throwing lookup: callers get a reference and need no null test. The resolver that
// AddImageViewObjects adds for TPyImageView ignores the name, so none has to be supplied here.
TImageView& FindImageView(const TZylPythonProxy& self) {
  if (TImageView* v = ResolveScriptObject<TImageView>(self, std::string())) return *v;
  ThrowScriptError("Undefined ImageView");
}

TOverlayImageView* ResolveView(const TPyOverlayImageView& self) { return ResolveScriptObject<TOverlayImageView>(self); }

TOverlayImageView& FindView(const TPyOverlayImageView& self) {
  if (TOverlayImageView* v = ResolveView(self)) return *v;
  ThrowScriptError("Undefined View");
}

// Builds a script object of C++ type P under the script type typeName; the caller must pass a pair
// that belongs together. The result is None when the module or the type is not found or the type
// has no Python class yet, so callers must test for None before they cast it.
template <class P>
py::object NewObject(const TZylPythonProxy& from, const char* typeName, const std::string& name) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType(typeName) : nullptr;
  if (!t || !t->PyType) return py::none();
  // take_ownership hands the new object to Python, which deletes it with its last reference.
  return py::cast(new P(t->weak_from_this(), name), py::return_value_policy::take_ownership);
}

std::string TextArg(py::args args, const char* format) {
  const char* text = "";
  // The format must hold exactly one "s". The parsed pointer refers to memory inside the Python
  // string, so the text is copied into a std::string on return. On failure Python's own error is
  // already set and is passed on.
  if (!PyArg_ParseTuple(args.ptr(), format, &text)) throw py::error_already_set();
  return text;
}

// The integer argument, or false (the error cleared) when it does not parse.
bool IntArgOrFalse(py::args args, const char* format, int& v) {
  if (PyArg_ParseTuple(args.ptr(), format, &v)) return true;
  PyErr_Clear();
  return false;
}

// ---- overlay image view -------------------------------------------------------------------------

py::tuple PointPy(float x, float y) { return py::make_tuple(static_cast<double>(x), static_cast<double>(y)); }

// Turns a centre and a size into corners: centre (100, 50) with size (40, 20) gives (80, 40) to
// (120, 60). Unzoom drops the current zoom, so a caller that derives an argument from the old
// region must read that region before the call.
void ZoomRegion(TOverlayImageWidget& image, XYf center, XYf size) {
  image.Unzoom();
  image.ZoomTo(Box2f{{center.x - size.x / 2, center.y - size.y / 2}, {center.x + size.x / 2, center.y + size.y / 2}});
}

// Python calls __getattr__ only after the normal lookup has failed, so methods such as zoomAt
// never arrive here. The three zoom values come from one reading of the region: (10, 20) to (50,
// 40) has the centre (30, 30) and the size (40, 20).
py::object ReadView(TPyOverlayImageView& self, const std::string& name) {
  TOverlayImageView& v = FindView(self);
  TOverlayImageWidget& image = *v.OverlayImage();
  const Box2f r = image.GetRegion();
  if (name == "showOverlays") return py::bool_(image.ShowOverlays());
  if (name == "zoomRect") return py::make_tuple(PointPy(r.min.x, r.min.y), PointPy(r.max.x, r.max.y));
  if (name == "zoomCenter") return PointPy((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  if (name == "zoomSize") return PointPy(r.max.x - r.min.x, r.max.y - r.min.y);
  if (name == "image") {
    TZylPythonModule* m = self.Module();
    if (!m) return py::none();
    // The bitmap is looked up by the view's caption. reinterpret_steal takes over the returned
    // reference without adding another one.
    return py::reinterpret_steal<py::object>(NamedBitmapObject(*m, v.Caption()));
  }
  ThrowUnknownAttribute(name);
}

// Unlike __getattr__, __setattr__ receives every assignment, so each name must be handled or
// refused here. A view that is gone is reported as an unknown attribute, whereas ReadView raises
// "Undefined View".
void WriteView(TPyOverlayImageView& self, const std::string& name, py::handle value) {
  TOverlayImageView* v = ResolveView(self);
  if (!v) ThrowUnknownAttribute(name);
  TOverlayImageWidget& image = *v->OverlayImage();
  const Box2f r = image.GetRegion();
  // Both values are read before anything changes, so that setting one keeps the other. From the
  // region (0, 0) to (40, 20), zoomCenter = (100, 50) gives (80, 40) to (120, 60), and zoomSize =
  // (20, 10) gives (10, 5) to (30, 15).
  const XYf center{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, size{r.max.x - r.min.x, r.max.y - r.min.y};
  auto fail = [&] {
    // A failed conversion can leave a Python error pending. It is cleared so that the script sees
    // only the unknown-attribute error.
    PyErr_Clear();
    ThrowUnknownAttribute(name);
  };
  if (name == "showOverlays" || name == "zoomLock") {
    // Python's bool is a subclass of int, so True and False pass as well as numbers; a float or a
    // text is refused. Any nonzero integer means on.
    if (!PyLong_Check(value.ptr())) fail();
    const bool on = PyObject_IsTrue(value.ptr()) == 1;
    if (name == "showOverlays") image.SetShowOverlays(on);
    else if (on) image.LockZoom();
    else image.UnlockZoom(false);
  } else if (name == "zoomRect") {
    Box2f box;
    if (!TupleToLin2f(value, box)) fail();
    image.Unzoom();
    image.ZoomTo(box);
  } else if (name == "zoomCenter" || name == "zoomSize") {
    XYf p;
    // The value is checked before the zoom depth, so a malformed tuple raises even when the view
    // is not zoomed and the assignment would have no effect.
    if (!TupleToXYf(value, p)) fail();
    if (image.ZoomDepth() == 0) return;  // only while zoomed
    if (name == "zoomCenter") ZoomRegion(image, p, size);
    else ZoomRegion(image, center, p);
  } else {
    ThrowUnknownAttribute(name);
  }
}

void DefineOverlayImageView(py::class_<TPyOverlayImageView, TPyCustomViewer>& cls) {
  cls.def("__repr__", [](TPyOverlayImageView& self) { return "<" + self.TypeName() + " at " + Address(&self, false) + ">"; })
      .def(
          "zoomAt",
          [](TPyOverlayImageView& self, py::args args) {
            float cx = 0, cy = 0, sx = 0, sy = 0;
            // The format asks for two nested pairs, as in zoomAt((100, 50), (40, 20)); four
            // separate numbers raise a TypeError. The text after the colon is the function name
            // that Python puts into its message.
            if (!PyArg_ParseTuple(args.ptr(), "(ff)(ff):zoomAt(center,size)", &cx, &cy, &sx, &sy))
              throw py::error_already_set();
            ZoomRegion(*FindView(self).OverlayImage(), XYf{cx, cy}, XYf{sx, sy});
            return true;
          },
          "zoomAt(center,size)")
      .def(
          "unzoom",
          [](TPyOverlayImageView& self) {
            TOverlayImageView* v = ResolveView(self);
            // A view that is gone gives False here, while zoomAt raises through FindView.
            if (!v) return false;
            v->OverlayImage()->Unzoom();
            return true;
          },
          "unzoom()")
      .def("__getattr__", &ReadView)
      .def("__setattr__", [](TPyOverlayImageView& self, const std::string& name, py::object v) { WriteView(self, name, v); });
}

// ---- image view ----------------------------------------------------------------------------------

void DefineImageView(py::class_<TPyImageView, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyImageView& self) { return "<ImageView at " + Address(&self, true) + ">"; })
      .def(
          "getCustomPanel",
          [](TPyImageView& self, py::args args) -> py::object {
            const std::string name = TextArg(args, "s:getCustomPanel(name)");
            TOverview* o = FindOverview(FindImageView(self), name);
            std::string path;
            // The panel is addressed by its path below the control root. Without an overview, a
            // custom panel or such a path the script gets None, not an error.
            if (!o || !o->CustomPanel() || !ScriptControlPath(ScriptControlRoot(self), o->CustomPanel(), path))
              return py::none();
            py::object panel = NewObject<TPyImageViewCustomPanel>(self, "ImageViewCustomPanel", path);
            // OverviewName can only be set after construction, because NewObject passes just the
            // path. It makes the resolver in AddImageViewObjects go through the overview and
            // enables "mode"; without it the object acts as a plain panel of its path.
            if (!panel.is_none()) panel.cast<TPyImageViewCustomPanel&>().OverviewName = name;
            return panel;
          },
          "getCustomPanel(name)")
      .def(
          "getImageViewer",
          [](TPyImageView& self, py::args args) -> py::object {
            const std::string name = TextArg(args, "s:getImageViewer(name)");
            TOverlayImageView* v = FindOverlayImageView(FindImageView(self), name);
            // A view in 3D mode gives None here, though getView accepts it in either mode.
            if (!v || v->OverlayImage()->Is3DMode()) return py::none();
            return NewObject<TPyCustomViewer>(self, "ImageViewer2D", name);
          },
          "getImageViewer(name)")
      .def(
          "getView",
          [](TPyImageView& self, py::args args) -> py::object {
            const std::string name = TextArg(args, "s:getView(name)");
            if (!FindOverlayImageView(FindImageView(self), name)) return py::none();
            return NewObject<TPyOverlayImageView>(self, "OverlayImageView", name);
          },
          "getView(name)")
      .def(
          "showImages",
          [](TPyImageView& self, py::args args) {
            int visible = 0;
            TImageView* v = ResolveScriptObject<TImageView>(self, std::string());
            // The arguments are parsed first and a parse error is cleared, so a wrong argument and
            // a missing image view both end in False and no exception.
            if (!IntArgOrFalse(args, "i:showImages(visible)", visible) || !v) return false;
            // The menu entries run as a user's choice would, also while the menu disables them.
            Q_EMIT(visible ? v->miAll : v->miNone)->triggered(false);
            return true;
          },
          "showImages(visible)")
      .def(
          "showOverlays",
          [](TPyImageView& self, py::args args) {
            int visible = 0;
            TImageView* v = ResolveScriptObject<TImageView>(self, std::string());
            if (!IntArgOrFalse(args, "i:showOverlays(visible)", visible) || !v) return false;
            // Sets the flag on each view of the image view, in 2D or 3D mode alike; any nonzero
            // argument shows the overlays.
            for (int i = 0; i < v->GetViewCount(); ++i) v->GetView(i)->OverlayImage()->SetShowOverlays(visible != 0);
            return true;
          },
          "showOverlays(visible)")
      .def("__getattr__",
           [](TPyImageView& self, const std::string& name) -> py::object {
             TImageView& v = FindImageView(self);
             if (name == "mode") return py::int_(v.ImageMode() ? 1 : 0);
             if (name == "pageControl") {
               TZylPythonModule* m = self.Module();
               QWidget* root = ScriptControlRoot(self);
               if (!m || !root) return py::none();
               return py::reinterpret_steal<py::object>(ControlObjectFor(*m, root, v.PageControl()));
             }
             ThrowUnknownAttribute(name);
           })
      .def("__setattr__", [](TPyImageView& self, const std::string& name, py::object) {
        // Called only for its exception: a missing image view is reported as such before the name
        // is refused. No attribute of this type can be set.
        FindImageView(self);
        ThrowUnknownAttribute(name);
      });
}

// ---- custom panel ----------------------------------------------------------------------------------

TOverview* OverviewOf(const TPyImageViewCustomPanel& self) {
  TZylPythonModule* m = self.Module();
  TZylPythonType* t = m ? m->FindType("ImageView") : nullptr;
  if (self.OverviewName.empty() || !t) return nullptr;
  TPyImageView probe(t->weak_from_this(), std::string());
  TImageView* v = ResolveScriptObject<TImageView>(probe, std::string());
  return v ? FindOverview(*v, self.OverviewName) : nullptr;
}

void DefineCustomPanel(py::class_<TPyImageViewCustomPanel, TPyPanel>& cls) {
  cls.def("__getattr__",
          [](py::object self, const std::string& name) -> py::object {
            auto& p = self.cast<TPyImageViewCustomPanel&>();
            if (name == "mode" && !p.OverviewName.empty()) {
              p.Control();  // raises for a panel that is gone
              TOverview* o = OverviewOf(p);
              if (!o) ThrowScriptError("Unknown control: " + p.ObjectName());
              return py::int_(o->PanelMode);
            }
            // This class's __getattr__ hides the one of its base, so other names are forwarded by
            // hand; without this the ordinary control attributes would be lost. The function is
            // taken from the class and not from an object, so self is passed explicitly.
            return py::type::of<TPyControl>().attr("__getattr__")(self, name);
          })
      .def("__setattr__", [](py::object self, const std::string& name, py::object value) {
        auto& p = self.cast<TPyImageViewCustomPanel&>();
        if (name == "mode" && !p.OverviewName.empty()) {
          p.Control();
          TOverview* o = OverviewOf(p);
          if (!o) ThrowScriptError("Unknown control: " + p.ObjectName());
          int mode = 0;
          if (!ParseIntAttribute(p, name, value, mode)) throw py::error_already_set();
          // The range is tested before SetPanelMode, so a refused value such as -1 or 4 leaves the
          // current mode as it was.
          if (mode < 0 || mode > 3) {
            PyErr_Format(PyExc_ValueError, "ImageViewCustomPanel.mode: %d is not 0 to 3", mode);
            throw py::error_already_set();
          }
          o->SetPanelMode(mode);  // asks the image view to lay out again when it shows the overview
          return;
        }
        // Python runs only the most derived __setattr__. All other names, and "mode" on a panel
        // without an overview, must be passed on to the control's version.
        py::type::of<TPyControl>().attr("__setattr__")(self, name, value);
      });
}

}  // namespace

// The resolvers keep the two functions, not their results, and call them on every lookup, so a
// view that has been replaced or closed is noticed. An empty function counts as one that answers
// null.
void AddImageViewObjects(TScriptObjectTable& objects, std::function<TImageView*()> imageView,
                         std::function<QWidget*()> root) {
  // Custom panels: the panel of the recorded overview for the object's own path, else (the
  // root, other paths, an object made without an overview) the control of the path.
  objects.AddClass<TPyImageViewCustomPanel>([imageView, root](TZylPythonProxy& proxy, const std::string& name) -> std::any {
    TImageView* v = imageView ? imageView() : nullptr;
    auto& p = dynamic_cast<TPyImageViewCustomPanel&>(proxy);
    if (p.OverviewName.empty() || name != p.ObjectName()) {
      if (QWidget* w = FindScriptControl(root ? root() : nullptr, name)) return w;
      return {};
    }
    TOverview* o = v ? FindOverview(*v, p.OverviewName) : nullptr;
    // The cast decides which type the std::any holds. An any_cast matches only the exact type, so
    // this branch must store a QWidget* just as the path branch above does.
    if (o && o->CustomPanel()) return static_cast<QWidget*>(o->CustomPanel());
    return {};
  });
  objects.AddClass<TPyImageView>([imageView](TZylPythonProxy&, const std::string&) -> std::any {
    if (TImageView* v = imageView ? imageView() : nullptr) return v;
    // "Not found" is an empty std::any, never one that holds a null pointer.
    return {};
  });
  objects.AddClass<TPyOverlayImageView>([imageView](TZylPythonProxy&, const std::string& name) -> std::any {
    TImageView* v = imageView ? imageView() : nullptr;
    if (TOverlayImageView* ov = v ? FindOverlayImageView(*v, name) : nullptr) return ov;
    return {};
  });
}

void RegisterImageViewTypes(TZylPythonModule& module) {
  module.RegisterType("ImageViewCustomPanel", "Get", [](TZylPythonType& type) {
    BindDerivedType<TPyImageViewCustomPanel, TPyPanel>(type, DefineCustomPanel);
    AddNameFactory<TPyImageViewCustomPanel>(type, "s:Create");
  });
  module.RegisterType("OverlayImageView", "Get", [](TZylPythonType& type) {
    // pybind11 refuses a class whose base it does not know, and it also refuses to register one
    // C++ type twice in a module. The test allows for both, since "OverlayImageView" is registered
    // ahead of "ImageViewer2D".
    if (!py::detail::get_type_info(typeid(TPyCustomViewer))) {
      // "ImageViewer2D" is its base: bound here when it comes first.
      ProxyBaseClass();
      // The options apply until opts leaves this block, so the setting does not spread to classes
      // bound later.
      py::options opts;
      opts.disable_function_signatures();
      py::class_<TPyCustomViewer, TZylPythonProxy>(type.PyModule(), "ImageViewer2D");
    }
    BindDerivedType<TPyOverlayImageView, TPyCustomViewer>(type, DefineOverlayImageView);
    AddNameFactory<TPyOverlayImageView>(type, "s:GetCustomViewer");
  });
  module.RegisterType("ImageViewer2D", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyCustomViewer>(type, [](auto&) {});
    AddNameFactory<TPyCustomViewer>(type, "s:GetCustomViewer");
  });
  module.RegisterType("ImageView", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyImageView>(type, DefineImageView);
    // Nothing stands before the colon, so this factory takes no arguments; the "s" of the other
    // three asks for one text.
    AddNameFactory<TPyImageView>(type, ":GetImageView");
  });
}

}  // namespace zyl
