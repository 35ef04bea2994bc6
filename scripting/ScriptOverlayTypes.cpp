/*
 * Gives Python scripts three kinds of object, for an image's overlays, one overlay and one overlay
 * item. Each object holds only names, never a pointer to what it stands for. Each method call or
 * attribute access goes down the chain again, from FindScriptOverlayList to FindArrOverlay to
 * FindOverlayItem, and raises a script error where a step fails. A script may therefore keep an
 * object after its overlay is deleted, and one made again under the same name is found again.
 * RegisterOverlayTypes binds the classes and their factory functions to the module.
 */
#include "scripting/ScriptOverlayTypes.h"

#include <cstdio>

#include "scripting/ArrayExtension.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"
#include "views/ArrOverlay.h"
#include "views/OverlayImage.h"

namespace zyl {

namespace {

std::string Address(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%zx", reinterpret_cast<size_t>(p));
  return buf;
}

// Stands for the overlays of one image. The image name is the proxy's object name, the key that
// FindScriptOverlayList passes to FindObject.
class TPyOverlayMgr : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
  const std::string& ImageName() const { return ObjectName(); }
  std::string Undefined() const { return "Undefined image: " + ImageName(); }
};

class TPyOverlay : public TZylPythonProxy {
 public:
  // The image name goes to the base class as the object name; only the overlay name is kept here.
  TPyOverlay(std::weak_ptr<TZylPythonType> type, std::string image, std::string overlay)
      : TZylPythonProxy(std::move(type), std::move(image)), OverlayName(std::move(overlay)) {}
  const std::string& ImageName() const { return ObjectName(); }
  std::string OverlayName;
  std::string Undefined() const { return "Undefined Overlay: " + ImageName() + "." + OverlayName; }
};

class TPyOverlayItem : public TZylPythonProxy {
 public:
  TPyOverlayItem(std::weak_ptr<TZylPythonType> type, std::string image, std::string overlay, std::string item)
      : TZylPythonProxy(std::move(type), std::move(image)), OverlayName(std::move(overlay)), ItemName(std::move(item)) {}
  const std::string& ImageName() const { return ObjectName(); }
  std::string OverlayName, ItemName;
  // Names the full path whichever step of the lookup failed, so a missing image and a missing item
  // give the same text, such as "Undefined OverlayItem: cam.marks.p1".
  std::string Undefined() const {
    return "Undefined OverlayItem: " + ImageName() + "." + OverlayName + "." + ItemName;
  }
};

// The lookup chain; each step raises `message` (the object's own level) when it fails.
TScriptOverlayList& FindScriptOverlayList(const TZylPythonProxy& proxy, const std::string& message) {
  std::any obj = proxy.FindObject(proxy.ObjectName());
  // The pointer form of any_cast answers null for an empty any or another type instead of
  // throwing. The test below then also covers a null list and a list without an image.
  TScriptOverlayList** list = std::any_cast<TScriptOverlayList*>(&obj);
  if (!list || !*list || !(*list)->Image()) ThrowScriptError(message);
  return **list;
}

TArrOverlay& FindArrOverlay(const TZylPythonProxy& proxy, const std::string& overlayName, const std::string& message) {
  TScriptOverlayList& list = FindScriptOverlayList(proxy, message);
  // The cast gives null both for an unknown name and for an overlay of another class, so both
  // raise the same message.
  auto* o = dynamic_cast<TArrOverlay*>(list.Image()->FindOverlay(overlayName));
  if (!o) ThrowScriptError(message);
  return *o;
}

TOverlayItem& FindOverlayItem(const TPyOverlayItem& proxy) {
  TArrOverlay& o = FindArrOverlay(proxy, proxy.OverlayName, proxy.Undefined());
  TOverlayItem* item = o.FindItem(proxy.ItemName);
  if (!item) ThrowScriptError(proxy.Undefined());
  return *item;
}

// The type name must match one given to RegisterType in RegisterOverlayTypes. A mismatch shows
// only at run time, when a script asks for such an object.
TZylPythonType& TypeOf(const TZylPythonProxy& from, const char* typeName) {
  TZylPythonModule* m = from.Module();
  TZylPythonType* t = m ? m->FindType(typeName) : nullptr;
  if (!t) ThrowScriptError(std::string("Script type ") + typeName + " is not registered");
  return *t;
}

py::object OverlayObject(const TZylPythonProxy& from, const std::string& image, const std::string& overlay) {
  TZylPythonType& t = TypeOf(from, "Overlay");
  // Python owns the new proxy and deletes it with its last reference. That does not touch the
  // overlay, which the proxy knows only by name.
  return py::cast(new TPyOverlay(t.weak_from_this(), image, overlay), py::return_value_policy::take_ownership);
}

py::object ItemObject(const TZylPythonProxy& from, const std::string& image, const std::string& overlay,
                      const std::string& item) {
  TZylPythonType& t = TypeOf(from, "OverlayItem");
  return py::cast(new TPyOverlayItem(t.weak_from_this(), image, overlay, item), py::return_value_policy::take_ownership);
}

std::string TagOf(const void* a) {
  const char* t = arrTag(a);
  // A std::string must not be built from a null pointer, so an array without a tag gives empty
  // text.
  return t ? t : "";
}

// Items for one array under `name`; the last item made, or null.
TOverlayItem* AddArrayItems(TOverlay& o, void* a, const std::string& name) {
  if (!IsVectorArray(a)) return nullptr;
  const TypeDesc type = ArrElemType(a);
  const int n = VecLength(a);
  TOverlayItem* last = nullptr;
  // Points and lines become one polygon item for the whole array, left open so that the last point
  // is not joined to the first. Boxes become one item each. Other element types add nothing and
  // answer null.
  if (type == t::XYf || type == t::XYi || type == t::Lin2f) {
    TOverlayPolygon* p = type == t::XYf   ? AddArrPolygon(o, a)
                         : type == t::XYi ? AddArrPixelPolygon(o, a)
                                          : AddArrLineMarkers(o, a, 0, 1);
    p->closed = false;
    last = p;
  } else if (type == t::Box2i) {
    // Every box gets the same name: an array of three boxes named roi makes three items called
    // roi, and the third is answered. An empty array leaves last null.
    for (int i = 0; i < n; ++i) (last = o.AddPixelBox(vecData<Box2i>(a)[i]))->name = name;
  } else if (type == t::Box2f) {
    for (int i = 0; i < n; ++i) (last = o.AddBox(vecData<Box2f>(a)[i]))->name = name;
  }
  if (last) last->name = name;
  return last;
}

TOverlayItem* AddArrayTree(TOverlay& o, void* a) {
  if (!IsArray(a)) return nullptr;
  const std::string tag = TagOf(a);
  // An array of arrays is opened one level deep. A child that is itself an array of arrays adds
  // nothing, since AddArrayItems handles no such element type.
  if (IsVectorArray(a) && ArrElemType(a) == t::arr) {
    TOverlayItem* last = nullptr;
    for (int i = 0; i < VecLength(a); ++i) {
      void* c = vecData<void*>(a)[i];
      const std::string ctag = IsArray(c) ? TagOf(c) : "";
      // The child's tag is put behind the parent's: cells with a child tagged left gives
      // cells.left, and an untagged child is just cells.
      last = AddArrayItems(o, c, ctag.empty() ? tag : tag + "." + ctag);
    }
    return last;
  }
  return AddArrayItems(o, a, tag);
}

// ---- attribute helpers -----------------------------------------------------------------------

int IntValue(const TZylPythonProxy& self, const std::string& attr, py::handle value) {
  int v = 0;
  // error_already_set takes over the Python error that is pending, so this relies on
  // ParseIntAttribute having set one when it answers false. The caller's assignment then never
  // happens and the old setting stays.
  if (!ParseIntAttribute(self, attr, value, v)) throw py::error_already_set();
  return v;
}

std::string TextValue(const TZylPythonProxy& self, const std::string& attr, py::handle value) {
  std::string v;
  if (!ParseStringAttribute(self, attr, value, v)) throw py::error_already_set();
  return v;
}

// Gives a name such as clRed or the $ form, both of which TextToColor accepts, so a colour read
// from one object can be assigned to another.
py::str ColorText(TOverlayColor c) { return py::str(ColorToScriptText(c)); }

// Overlay attributes: the drawing settings.
py::object ReadOverlay(const TPyOverlay& self, TArrOverlay& o, const std::string& name) {
  // An unknown name falls through to the end, where ThrowUnknownAttribute must not return, as
  // there is no value left to answer.
  if (name == "name") return py::str(self.OverlayName);
  if (name == "visible") return py::int_(o.Visible() ? 1 : 0);
  if (name == "penMode") return py::int_(o.penMode);
  if (name == "edgeStyle") return py::int_(o.edgeStyle);
  if (name == "edgeColor") return ColorText(o.edgeColor);
  if (name == "edgeWidth") return py::int_(o.edgeWidth);
  if (name == "vertexStyle") return py::int_(o.vertexStyle);
  if (name == "vertexColor") return ColorText(o.vertexColor);
  if (name == "vertexSize") return py::int_(o.vertexSize);
  if (name == "textColor" || name == "textBackColor") return ColorText(o.textColor);
  if (name == "textSize") return py::int_(o.textSize);
  if (name == "textStyle") return py::int_(o.textStyle);
  if (name == "font") return py::str(o.font);
  ThrowUnknownAttribute(name);
}

void WriteOverlay(const TPyOverlay& self, TArrOverlay& o, const std::string& name, py::handle value) {
  // Receives the converted number from the TryIntTo functions. When one of them refuses a number,
  // the setting keeps its value and the script sees no error.
  uint8_t b = 0;
  if (name == "visible") {
    o.SetVisible(IntValue(self, name, value) != 0);
  } else if (name == "penMode") {
    if (TryIntToPenMode(IntValue(self, name, value), b)) o.penMode = b;
  } else if (name == "edgeStyle") {
    if (TryIntToEdgeStyle(IntValue(self, name, value), b)) o.edgeStyle = b;
  } else if (name == "edgeColor") {
    // Text that names no colour is no error here; TextToColor turns it into yellow.
    o.edgeColor = TextToColor(TextValue(self, name, value));
  } else if (name == "edgeWidth") {
    o.edgeWidth = IntValue(self, name, value);
  } else if (name == "vertexStyle") {
    if (TryIntToVertexStyle(IntValue(self, name, value), b)) o.vertexStyle = b;
  } else if (name == "vertexColor") {
    o.vertexColor = TextToColor(TextValue(self, name, value));
  } else if (name == "vertexSize") {
    o.vertexSize = IntValue(self, name, value);
  } else if (name == "textColor") {
    o.textColor = TextToColor(TextValue(self, name, value));
  } else if (name == "textSize") {
    o.textSize = IntValue(self, name, value);
  } else if (name == "textStyle") {
    // Keeps the low four bits, so 19 is stored as 3.
    o.textStyle = static_cast<uint8_t>(IntValue(self, name, value) & 15);
  } else if (name == "font") {
    o.font = TextValue(self, name, value);
  } else {
    // The overlay's name ends up here too: it can be read but not assigned.
    ThrowUnknownAttribute(name);
  }
}

py::object ReadItem(const TPyOverlayItem& self, TOverlayItem& item, const std::string& name) {
  if (name == "name") return py::str(item.name);
  if (name == "visible") return py::bool_(item.GetVisible());
  // What follows depends on the item's class, while name and visible above work for any item.
  // Asking a polygon for textColor, or a text for edgeColor, ends as an unknown attribute.
  if (auto* p = dynamic_cast<TOverlayPolygon*>(&item)) {
    if (name == "closed") return py::int_(p->closed ? 1 : 0);
    if (name == "penMode") return py::int_(p->penMode);
    if (name == "edgeStyle") return py::int_(p->edgeStyle);
    if (name == "edgeColor") return ColorText(p->edgeColor);
    if (name == "edgeWidth") return py::int_(p->edgeWidth);
    if (name == "vertexStyle" || name == "vertexSize" || name == "vertexColor") {
      // front() on an empty vector is undefined, so a polygon without vertices answers None.
      if (p->vertices.empty()) return py::none();
      // The first vertex speaks for the whole polygon. That holds after a script has set the
      // attribute, because WriteItem gives all vertices the same value; vertices that differ are
      // not reported.
      const TVertex& v = p->vertices.front();
      if (name == "vertexStyle") return py::int_(v.style);
      if (name == "vertexSize") return py::int_(v.size);
      return ColorText(v.color);
    }
  } else if (auto* t = dynamic_cast<TOverlayText*>(&item)) {
    if (name == "textColor") return ColorText(t->textColor);
    if (name == "textBackColor") return ColorText(t->textBackColor);
    if (name == "textSize") return py::int_(t->textSize);
    if (name == "textStyle") return py::int_(t->textStyle);
    if (name == "font") return py::str(t->font);
  }
  (void)self;
  ThrowUnknownAttribute(name);
}

void WriteItem(const TPyOverlayItem& self, TOverlayItem& item, const std::string& name, py::handle value) {
  uint8_t b = 0;
  if (name == "visible") {
    item.SetVisible(IntValue(self, name, value) != 0);
    return;
  }
  // Each class branch raises for its own unknown names and then returns, so the last line is
  // reached only by items that are neither polygon nor text.
  if (auto* p = dynamic_cast<TOverlayPolygon*>(&item)) {
    if (name == "closed") {
      p->closed = IntValue(self, name, value) != 0;
    } else if (name == "penMode") {
      if (TryIntToPenMode(IntValue(self, name, value), b)) p->penMode = b;
    } else if (name == "edgeStyle") {
      if (TryIntToEdgeStyle(IntValue(self, name, value), b)) p->edgeStyle = b;
    } else if (name == "edgeColor") {
      p->edgeColor = TextToColor(TextValue(self, name, value));
    } else if (name == "edgeWidth") {
      p->edgeWidth = IntValue(self, name, value);
    } else if (name == "vertexStyle") {
      // The value is parsed and checked once before the loop, so a bad one changes no vertex at
      // all. Without vertices the assignment has no effect.
      if (TryIntToVertexStyle(IntValue(self, name, value), b))
        for (TVertex& v : p->vertices) v.style = b;
    } else if (name == "vertexSize") {
      const int s = IntValue(self, name, value);
      for (TVertex& v : p->vertices) v.size = s;
    } else if (name == "vertexColor") {
      const TOverlayColor c = TextToColor(TextValue(self, name, value));
      for (TVertex& v : p->vertices) v.color = c;
    } else {
      ThrowUnknownAttribute(name);
    }
    return;
  }
  if (auto* t = dynamic_cast<TOverlayText*>(&item)) {
    if (name == "textColor") {
      t->textColor = TextToColor(TextValue(self, name, value));
    } else if (name == "textBackColor") {
      t->textBackColor = TextToColor(TextValue(self, name, value));
    } else if (name == "textSize") {
      t->textSize = IntValue(self, name, value);
    } else if (name == "textStyle") {
      t->textStyle = static_cast<uint8_t>(IntValue(self, name, value) & 15);
    } else if (name == "font") {
      t->font = TextValue(self, name, value);
    } else {
      ThrowUnknownAttribute(name);
    }
    return;
  }
  ThrowUnknownAttribute(name);
}

// The pointer answered lies inside the Python string held by args, so it is valid only while args
// lives; the callers copy it into a std::string at once. The part of format after the colon is the
// function name Python shows in its error texts.
const char* ParseName(py::args& args, const char* format) {
  const char* name = "";
  if (!PyArg_ParseTuple(args.ptr(), format, &name)) throw py::error_already_set();
  return name;
}

void DefineOverlayMgr(py::class_<TPyOverlayMgr, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyOverlayMgr& self) { return "<OverlayMgr " + self.ImageName() + " at " + Address(&self) + ">"; })
      .def(
          "addOverlay",
          [](TPyOverlayMgr& self, py::args args) -> py::object {
            TScriptOverlayList& list = FindScriptOverlayList(self, self.Undefined());
            const std::string name = ParseName(args, "s:OverlayMgr.addOverlay");
            TOverlayImage* image = list.Image();
            // Asks the image and not the script list, so a name taken by an overlay that scripts
            // did not add is refused as well, with None and not an error.
            if (image->FindOverlay(name)) return py::none();
            // The list takes ownership and hands back the plain pointer that the image needs,
            // which is why it comes first.
            TArrOverlay* o = list.Add(std::make_unique<TArrOverlay>(name));
            image->AddOverlay(o);
            return OverlayObject(self, self.ImageName(), name);
          },
          "addOverlay(name)")
      .def(
          "getOverlay",
          [](TPyOverlayMgr& self, py::args args) -> py::object {
            TScriptOverlayList& list = FindScriptOverlayList(self, self.Undefined());
            const std::string name = ParseName(args, "s:OverlayMgr.getOverlay");
            if (!list.Image()->FindOverlay(name)) return py::none();
            return OverlayObject(self, self.ImageName(), name);
          },
          "getOverlay(name)")
      .def(
          "deleteOverlay",
          [](TPyOverlayMgr& self, py::args args) {
            TScriptOverlayList& list = FindScriptOverlayList(self, self.Undefined());
            const std::string name = ParseName(args, "s:OverlayMgr.deleteOverlay");
            // Searches only the script list, so an overlay that is on the image but not in this
            // list answers 0 and stays. The return right after Delete matters, as the list has
            // changed and the loop must not go on.
            for (int i = 0; i < list.Count(); ++i)
              if (list.GetItem(i)->name == name) return py::int_(list.Delete(list.GetItem(i)) ? 1 : 0);
            return py::int_(0);
          },
          "deleteOverlay(name)")
      .def(
          "deleteOverlays",
          [](TPyOverlayMgr& self) {
            FindScriptOverlayList(self, self.Undefined()).Clear();
            return py::int_(1);
          },
          "deleteOverlays()")
      .def("__getattr__", [](TPyOverlayMgr& self, const std::string& name) -> py::object {
        // Python calls __getattr__ only after the normal lookup has failed, so the methods defined
        // above never come through here.
        if (name == "name") return py::str(self.ImageName());
        ThrowUnknownAttribute(name);
      });
}

void DefineOverlay(py::class_<TPyOverlay, TZylPythonProxy>& cls) {
  cls.def("__repr__",
          [](TPyOverlay& self) {
            return "<Overlay " + self.ImageName() + "." + self.OverlayName + " at " + Address(&self) + ">";
          })
      .def(
          "add",
          [](TPyOverlay& self, py::args args) -> py::object {
            // Looked up before the arguments are parsed, so a missing overlay is reported first.
            TArrOverlay& o = FindArrOverlay(self, self.OverlayName, self.Undefined());
            PyObject* vec = nullptr;
            if (!PyArg_ParseTuple(args.ptr(), "O:add", &vec)) throw py::error_already_set();
            if (!ArrayExtensionLoaded()) ThrowScriptError("Array extension not loaded");
            // Lives until the function returns, so both the conversion and the reading of the
            // array take place inside it.
            ArrScope scope(GlobalArrState);
            void* a = nullptr;
            try {
              a = PyArrAsArr(vec);
            } catch (py::error_already_set&) {
              a = nullptr;  // not an array: nothing to add
            }
            TOverlayItem* last = AddArrayTree(o, a);
            // Shows the overlay even when nothing was added, so a script that had hidden it sees
            // it come back.
            o.SetVisible(true);
            if (!last) return py::none();
            // The object refers to the last item by name and not by pointer. After an array of
            // boxes, which share one name, it stands for whichever item FindItem gives for that
            // name.
            return ItemObject(self, self.ImageName(), self.OverlayName, last->name);
          },
          "add(Vec)")
      .def(
          "clear",
          [](TPyOverlay& self) {
            TArrOverlay& o = FindArrOverlay(self, self.OverlayName, self.Undefined());
            o.Clear();
            // Comes after Clear so that it works on the emptied overlay.
            o.Refresh();
            return py::int_(1);
          },
          "clear()")
      .def("__getattr__",
           [](TPyOverlay& self, const std::string& name) -> py::object {
             return ReadOverlay(self, FindArrOverlay(self, self.OverlayName, self.Undefined()), name);
           })
      .def("__setattr__", [](TPyOverlay& self, const std::string& name, py::object value) {
        // Unlike __getattr__, __setattr__ is called for every assignment, so a script cannot add
        // attributes of its own; names WriteOverlay does not know raise.
        WriteOverlay(self, FindArrOverlay(self, self.OverlayName, self.Undefined()), name, value);
      });
}

void DefineOverlayItem(py::class_<TPyOverlayItem, TZylPythonProxy>& cls) {
  cls.def("__repr__",
          [](TPyOverlayItem& self) {
            return "<OverlayItem " + self.ImageName() + "." + self.OverlayName + "." + self.ItemName + " at " +
                   Address(&self) + ">";
          })
      .def("__getattr__",
           [](TPyOverlayItem& self, const std::string& name) -> py::object {
             // The item is searched for again at each access, so a loop that reads many attributes
             // pays for the whole lookup each time.
             return ReadItem(self, FindOverlayItem(self), name);
           })
      .def("__setattr__", [](TPyOverlayItem& self, const std::string& name, py::object value) {
        WriteItem(self, FindOverlayItem(self), name, value);
      });
}

}  // namespace

void RegisterOverlayTypes(TZylPythonModule& module) {
  // The type names here are the ones TypeOf asks for; renaming one breaks addOverlay, getOverlay
  // or add when a script calls them.
  module.RegisterType("OverlayMgr", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyOverlayMgr>(type, DefineOverlayMgr);
    AddNameFactory<TPyOverlayMgr>(type, "s:GetOverlayMgr");
  });
  module.RegisterType("Overlay", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyOverlay>(type, DefineOverlay);
    // The factory function holds the type weakly, so the module's function does not keep the type
    // alive.
    std::weak_ptr<TZylPythonType> weak = type.weak_from_this();
    AddModuleFunction(
        type.Module(), type.FactoryName(),
        [weak](py::args args) -> py::object {
          const char *image = "", *overlay = "";
          // Only the arguments are checked. GetOverlay succeeds for names that do not exist, and
          // the error comes at the first use of the object. The strings are copied into the proxy,
          // so they may outlive args.
          if (!PyArg_ParseTuple(args.ptr(), "ss:GetOverlay", &image, &overlay)) throw py::error_already_set();
          return py::cast(new TPyOverlay(weak, image, overlay), py::return_value_policy::take_ownership);
        },
        "Creates a new instance of type Overlay");
  });
  module.RegisterType("OverlayItem", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyOverlayItem>(type, DefineOverlayItem);
    std::weak_ptr<TZylPythonType> weak = type.weak_from_this();
    AddModuleFunction(
        type.Module(), type.FactoryName(),
        [weak](py::args args) -> py::object {
          const char *image = "", *overlay = "", *item = "";
          if (!PyArg_ParseTuple(args.ptr(), "sss:GetOverlayItem", &image, &overlay, &item))
            throw py::error_already_set();
          // As with GetOverlay, no lookup happens here, so a script can hold an item object before
          // the item has been added.
          return py::cast(new TPyOverlayItem(weak, image, overlay, item), py::return_value_policy::take_ownership);
        },
        "Creates a new instance of type OverlayItem");
  });
}

}  // namespace zyl
