/*
 * Gives Python scripts functions that draw on image overlays in the coordinates of named reference
 * systems. Each function parses its arguments, maps points to pixels with ObjToPix, adds a named
 * item to the current overlay and refreshes it; missing overlays, unknown styles and NaN
 * coordinates give 0 instead of an exception. The functions hold a shared cell with the drawing
 * object's address, not the object, so they can outlive it. The current overlay comes from a push,
 * from DrawAt or from a lookup through OnFindOverlay.
 */
#include "scripting/PythonDraw.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "foundation/AsciiCase.h"
#include "foundation/LinesPlanes.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

using Self = std::shared_ptr<TPythonDraw*>;

// The destructor clears the shared cell, so a script that still calls a registered function gets a
// script error instead of reaching a destroyed object.
TPythonDraw& Live(const Self& self) {
  if (!*self) ThrowScriptError("Drawing object is gone");
  return **self;
}

bool AnyNaN(std::initializer_list<double> values) {
  for (double v : values)
    if (std::isnan(v)) return true;
  return false;
}

// Keeps an array and, for an "arr" vector, every array below it.
void KeepTree(ArrState state, void* a) {
  if (!IsArray(a)) return;
  // Every level has to be kept separately, because SetCalib loads the tree inside an ArrScope and
  // uses it after that scope has ended.
  _keepArr(state, a);
  if (IsVectorArray(a) && ArrElemType(a) == t::arr)
    for (int i = 0; i < VecLength(a); ++i) KeepTree(state, vecData<void*>(a)[i]);
}

// Pen style for lines, rectangles, circles and polygons; kept on the overlay.
void SetDrawStyle(TOverlay& o, int style, TOverlayColor color, int width) {
  o.SetVertexStyle(0, color, width);
  o.SetPen(style, color, width);
}

struct TextArgs {
  const char* col = "";
  int size = -11;
  const char* font = "";
  const char* back = "";
  int style = 0;
};

int DrawTextAt(TPythonDraw& d, XYf P, const char* txt, const TextArgs& a) {
  TOverlay* o = d.CurrentOverlay();
  if (!o) return 0;
  // An empty argument selects the default, which lets a script skip it and still give later ones.
  // The back colour falls back to the text colour, not to a fixed one.
  const std::string col = *a.col ? a.col : "Yellow";
  const std::string font = *a.font ? a.font : "Tahoma";
  const std::string back = *a.back ? a.back : col;
  o->font = font;
  o->textSize = a.size;
  o->textColor = TextToColor(col);
  // Only the four lowest bits count, so style 17 acts like 1.
  o->textStyle = static_cast<uint8_t>(a.style & 15);
  // The name is worked out before the item is added, so the new item cannot count itself.
  const std::string name = TPythonDraw::UniqueItemName(*o, "text");
  TOverlayText* t = o->AddText(P, txt);
  t->textBackColor = TextToColor(back);
  t->name = name;
  o->Refresh();
  return 1;
}

int DrawMarkerAt(TPythonDraw& d, XYf P, const char* col, int size, int style) {
  TOverlay* o = d.CurrentOverlay();
  uint8_t kind = 0;
  // An unknown style ends the call with 0 and leaves the overlay untouched.
  if (!o || !TryIntToVertexStyle(style, kind)) return 0;
  const std::string name = TPythonDraw::UniqueItemName(*o, "marker");
  o->AddMarker(P, kind, TextToColor(col), size)->name = name;
  o->Refresh();
  return 1;
}

int DrawLineExAt(TPythonDraw& d, XYf P1, XYf P2, const char* col, int width, int style) {
  TOverlay* o = d.CurrentOverlay();
  uint8_t pen = 0;
  if (!o || !TryIntToEdgeStyle(style, pen)) return 0;
  // Sets the pen on the overlay itself, before the item is added; the setting stays there after
  // the call.
  SetDrawStyle(*o, pen, TextToColor(col), width);
  const std::string name = TPythonDraw::UniqueItemName(*o, "lineEx");
  const XYf pts[2] = {P1, P2};
  o->AddPolygon(pts, 2)->name = name;
  o->Refresh();
  return 1;
}

void Def(TZylPythonModule& m, const Self& self, const char* name, const std::string& doc,
         std::function<py::object(TPythonDraw&, py::args&)> body) {
  // The lambda copies the shared cell and asks Live at each call, because the drawing object may
  // go away between registration and use.
  AddModuleFunction(
      m, name, [self, body](py::args args) -> py::object { return body(Live(self), args); }, doc);
}

// Expects a local named args. Arguments after '|' leave their variables untouched when the script
// omits them, so each variable must hold its default beforehand. The name after ':' appears in
// Python's error messages, and a failed parse passes that error on.
#define ZYL_PARSE(...) \
  if (!PyArg_ParseTuple(args.ptr(), __VA_ARGS__)) throw py::error_already_set()

// The drawing functions of reference systems and calibration.
void RegisterReferenceFunctions(TZylPythonModule& m, const Self& self) {
  Def(m, self, "SetCalib", "Set calibration file for image/overlay", [](TPythonDraw& d, py::args& args) {
    const char* file = "";
    ZYL_PARSE("s:SetCalib(filename)", &file);
    return py::int_(d.SetCalib(file));
  });
  Def(m, self, "SetReference", "Set reference matrix for image/overlay", [](TPythonDraw& d, py::args& args) {
    const char* name = "";
    M33f M{};
    float* e = M.m;
    // The format takes three tuples of three numbers and fills the matrix storage in order, e to e
    // + 8. 'f' writes a float, so these pointers must not become doubles without changing the
    // format.
    ZYL_PARSE("s((fff)(fff)(fff)):SetReference(name,matrix)", &name, e, e + 1, e + 2, e + 3, e + 4, e + 5, e + 6,
              e + 7, e + 8);
    d.SetReference(name, M);
    return py::int_(1);
  });
  Def(m, self, "RefToPix", "RefToPix in %s", [](TPythonDraw& d, py::args& args) -> py::object {
    const char* ref = "";
    double x = 0, y = 0;
    ZYL_PARSE("sdd:RefToPix(ref,x,y)", &ref, &x, &y);
    return FloatPointToPy(d.ObjToPix(ref, XYf{float(x), float(y)}));
  });
  Def(m, self, "PixToRef", "PixToRef in %s", [](TPythonDraw& d, py::args& args) -> py::object {
    const char* ref = "";
    double x = 0, y = 0;
    ZYL_PARSE("sdd:PixToRef(ref,x,y)", &ref, &x, &y);
    return FloatPointToPy(d.PixToObj(ref, XYf{float(x), float(y)}));
  });
}

// The drawing functions of the current overlay.
void RegisterOverlayFunctions(TZylPythonModule& m, const Self& self) {
  Def(m, self, "ClearOverlay", "ClearOverlay in %s", [](TPythonDraw& d, py::args& args) {
    ZYL_PARSE(":ClearOverlay");
    TOverlay* o = d.CurrentOverlay();
    if (!o) return py::int_(0);
    o->Clear();
    o->Refresh();
    return py::int_(1);
  });
  Def(m, self, "DrawAt", "DrawAt in %s", [](TPythonDraw& d, py::args& args) -> py::object {
    const char* image = "";
    ZYL_PARSE("s:DrawAt(image)", &image);
    // Returns the previous image name, so a script can switch images and later go back with
    // DrawAt(previous).
    return py::str(d.DrawAt(image));
  });
}

// The drawing functions of markers, lines, rectangles and circles.
void RegisterShapeFunctions(TZylPythonModule& m, const Self& self) {
  Def(m, self, "DrawMarker", "DrawMarker in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x = 0, y = 0;
    int size = 3, style = 1;
    ZYL_PARSE("sdd|sii:DrawMarker(ref,x,y[,col,size,style])", &ref, &x, &y, &col, &size, &style);
    if (AnyNaN({x, y})) return py::int_(0);
    return py::int_(DrawMarkerAt(d, d.ObjToPix(ref, XYf{float(x), float(y)}), col, size, style));
  });
  Def(m, self, "DrawMarker3D", "DrawMarker3D in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x = 0, y = 0, z = 0;
    int size = 3, style = 1;
    ZYL_PARSE("sddd|sii:DrawMarker3D(ref,x,y,z[,col,size,style])", &ref, &x, &y, &z, &col, &size, &style);
    if (AnyNaN({x, y, z})) return py::int_(0);
    return py::int_(DrawMarkerAt(d, d.Point3DToPix(ref, XYZf{float(x), float(y), float(z)}), col, size, style));
  });
  Def(m, self, "DrawLine", "DrawLine in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x = 0, y = 0, u = 0, v = 0;
    int width = 1, style = 7;
    ZYL_PARSE("sdddd|sii:DrawLine(ref,x,y,u,v[,col,width,style])", &ref, &x, &y, &u, &v, &col, &width, &style);
    TOverlay* o = d.CurrentOverlay();
    uint8_t kind = 0;
    if (!o || !TryIntToVertexStyle(style, kind) || AnyNaN({x, y, u, v})) return py::int_(0);
    const XYf P1 = d.ObjToPix(ref, XYf{float(x), float(y)});
    // u and v are a direction, not a second point: x=10, y=20, u=5, v=0 runs through (10,20) and
    // (15,20). Both points are mapped to pixels before the line is built, so the line follows the
    // reference's rotation and the calibration.
    const XYf P2 = d.ObjToPix(ref, XYf{float(x + u), float(y + v)});
    const std::string name = TPythonDraw::UniqueItemName(*o, "line");
    o->AddLineMarker(Lin2fFromPoints(P1, P2), kind, 0, 1, TextToColor(col), width)->name = name;
    o->Refresh();
    return py::int_(1);
  });
  Def(m, self, "DrawLineEx", "DrawLineEx in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 1, style = 0;
    ZYL_PARSE("sdddd|sii:DrawLineEx(ref,x1,y1,x2,y2[,col,width,style])", &ref, &x1, &y1, &x2, &y2, &col, &width,
              &style);
    if (AnyNaN({x1, y1, x2, y2})) return py::int_(0);
    return py::int_(DrawLineExAt(d, d.ObjToPix(ref, XYf{float(x1), float(y1)}),
                                 d.ObjToPix(ref, XYf{float(x2), float(y2)}), col, width, style));
  });
  Def(m, self, "DrawLineEx3D", "DrawLineEx3D in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    int width = 1, style = 0;
    ZYL_PARSE("sdddddd|sii:DrawLineEx3D(ref,x1,y1,z1,x2,y2,z2[,col,width,style])", &ref, &x1, &y1, &z1, &x2, &y2,
              &z2, &col, &width, &style);
    if (AnyNaN({x1, y1, z1, x2, y2, z2})) return py::int_(0);
    return py::int_(DrawLineExAt(d, d.Point3DToPix(ref, XYZf{float(x1), float(y1), float(z1)}),
                                 d.Point3DToPix(ref, XYZf{float(x2), float(y2), float(z2)}), col, width, style));
  });
  Def(m, self, "DrawRect", "DrawRect in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x = 0, y = 0, w = 0, h = 0;
    int width = 1, style = 0;
    ZYL_PARSE("sdddd|sii:DrawRect(ref,x,y,w,h[,col,width,style])", &ref, &x, &y, &w, &h, &col, &width, &style);
    TOverlay* o = d.CurrentOverlay();
    uint8_t pen = 0;
    if (!o || !TryIntToEdgeStyle(style, pen) || AnyNaN({x, y, w, h})) return py::int_(0);
    SetDrawStyle(*o, pen, TextToColor(col), width);
    // Each corner is mapped on its own, so a rotated reference gives a rotated rectangle. With
    // x=10, y=20, w=30, h=5 the corners are (10,20), (40,20), (40,25) and (10,25), in order around
    // the outline.
    const XYf pts[4] = {d.ObjToPix(ref, XYf{float(x), float(y)}), d.ObjToPix(ref, XYf{float(x + w), float(y)}),
                        d.ObjToPix(ref, XYf{float(x + w), float(y + h)}), d.ObjToPix(ref, XYf{float(x), float(y + h)})};
    const std::string name = TPythonDraw::UniqueItemName(*o, "rect");
    o->AddPolygon(pts, 4)->name = name;
    o->Refresh();
    return py::int_(1);
  });
  Def(m, self, "DrawCircle", "DrawCircle in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    double x = 0, y = 0, r = 0;
    int width = 1, style = 0;
    ZYL_PARSE("sddd|sii:DrawCircle(ref,x,y,r[,col,width,style])", &ref, &x, &y, &r, &col, &width, &style);
    TOverlay* o = d.CurrentOverlay();
    uint8_t pen = 0;
    // The radius must be above zero; zero and negative values give 0 without drawing.
    if (!o || !TryIntToEdgeStyle(style, pen) || AnyNaN({x, y, r}) || !(r > 0)) return py::int_(0);
    SetDrawStyle(*o, pen, TextToColor(col), width);
    std::vector<XYf> pts;
    // The unit circle points are scaled and moved in reference coordinates and mapped afterwards,
    // so the shape follows the reference and may end up as an ellipse in pixels.
    for (XYf u : UnitCirclePoints(50)) pts.push_back(d.ObjToPix(ref, XYf{float(x + r * u.x), float(y + r * u.y)}));
    const std::string name = TPythonDraw::UniqueItemName(*o, "circle");
    o->AddPolygon(pts)->name = name;
    o->Refresh();
    return py::int_(1);
  });
}

// The drawing functions of texts and polygons.
void RegisterTextFunctions(TZylPythonModule& m, const Self& self) {
  Def(m, self, "DrawText", "DrawText in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *txt = "";
    double x = 0, y = 0;
    TextArgs a;
    ZYL_PARSE("sdds|sissi:DrawText(ref,x,y,txt[,col,size,font,backCol,style])", &ref, &x, &y, &txt, &a.col, &a.size,
              &a.font, &a.back, &a.style);
    if (AnyNaN({x, y})) return py::int_(0);
    return py::int_(DrawTextAt(d, d.ObjToPix(ref, XYf{float(x), float(y)}), txt, a));
  });
  Def(m, self, "DrawText3D", "DrawText3D in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *txt = "";
    double x = 0, y = 0, z = 0;
    TextArgs a;
    ZYL_PARSE("sddds|sissi:DrawText3D(ref,x,y,z,txt[,col,size,font,backCol,style])", &ref, &x, &y, &z, &txt, &a.col,
              &a.size, &a.font, &a.back, &a.style);
    if (AnyNaN({x, y, z})) return py::int_(0);
    return py::int_(DrawTextAt(d, d.Point3DToPix(ref, XYZf{float(x), float(y), float(z)}), txt, a));
  });
  Def(m, self, "DrawPolygon", "DrawPolygon in %s", [](TPythonDraw& d, py::args& args) {
    const char *ref = "", *col = "Yellow";
    PyObject* pol = nullptr;
    // closed is the last optional argument; left out, it stays 0 and the polygon is marked as
    // open.
    int width = 1, style = 0, closed = 0;
    ZYL_PARSE("sO|siii:DrawPolygon(ref,pol,[col,width,style])", &ref, &pol, &col, &width, &style, &closed);
    // Only a non-empty tuple is accepted; a list gives 0 without an error.
    if (!PyTuple_Check(pol) || PyTuple_GET_SIZE(pol) < 1) return py::int_(0);
    std::vector<XYf> pts;
    bool failed = false;
    std::optional<py::error_already_set> firstError;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(pol); ++i) {
      PyObject* e = PyTuple_GET_ITEM(pol, i);
      double x = 0, y = 0;
      // The tuple check comes first because PyArg_ParseTuple may only be given a tuple.
      bool ok = PyTuple_Check(e) && PyArg_ParseTuple(e, "dd", &x, &y);
      if (!ok) {
        // A failed tuple check sets no Python error, while a failed parse has already set its own.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "DrawPolygon: point must be a pair of numbers");
        // The constructor takes over the current Python error. Only the first one is stored; later
        // ones are just cleared, so the next point starts without a pending error.
        if (!failed) firstError.emplace();
        PyErr_Clear();
        failed = true;
        // Parsing may have filled x before failing on y, so both are reset. The polygon is still
        // drawn with (0,0) in the bad place: ((1,2), "a", (3,4)) draws three points, and the
        // stored error is raised afterwards.
        x = y = 0;
      }
      pts.push_back(XYf{float(x), float(y)});
    }
    int result = 0;
    try {
      TOverlay* o = d.CurrentOverlay();
      uint8_t pen = 0;
      if (o && TryIntToEdgeStyle(style, pen)) {
        SetDrawStyle(*o, pen, TextToColor(col), width);
        const std::string name = TPythonDraw::UniqueItemName(*o, "polygon");
        TOverlayPolygon* p = o->AddPolygon(d.ObjArrayToPix(ref, pts));
        p->name = name;
        p->closed = closed != 0;
        o->Refresh();
        result = 1;
      }
    } catch (const py::error_already_set&) {
      // error_already_set is also a std::exception, so without this earlier handler a Python error
      // would be turned into the result 0.
      throw;
    } catch (const std::exception&) {
      result = 0;
    }
    // Raised only after the drawing attempt, so the script sees the error even though the polygon
    // may already be on the overlay.
    if (failed) throw *firstError;
    return py::int_(result);
  });
}

void RegisterDrawFunctions(TZylPythonModule& m, const Self& self) {
  RegisterReferenceFunctions(m, self);
  RegisterOverlayFunctions(m, self);
  RegisterShapeFunctions(m, self);
  RegisterTextFunctions(m, self);
}

}  // namespace

// ---- TPythonDraw -----------------------------------------------------------------------------

TPythonDraw::TPythonDraw(TZylPythonModule* module) : module_(module), self_(std::make_shared<TPythonDraw*>(this)) {
  // Runs last because registering needs both module_ and the shared cell.
  Register();
}

// Clears the shared cell first, so the registered functions stop reaching this object, and then
// releases the calibration arrays.
TPythonDraw::~TPythonDraw() {
  *self_ = nullptr;
  SetCalibration(nullptr);
}

// With the module already initialised, the functions are added at once, under the interpreter
// lock. Otherwise an initializer adds them later; it holds only the shared cell, so this object
// may be gone by then and the functions will simply raise through Live.
void TPythonDraw::Register() {
  if (!module_) return;
  Self self = self_;
  if (module_->Initialized()) {
    py::gil_scoped_acquire gil;
    RegisterDrawFunctions(*module_, self);
  } else {
    module_->AddInitializer([self](TZylPythonModule& m) { RegisterDrawFunctions(m, self); });
  }
}

void TPythonDraw::PushOverlay(TOverlay* overlay) {
  // Stores the overlay's life token as a weak pointer beside the raw one, so the stack does not
  // keep an overlay alive. A null overlay may be pushed; CurrentOverlay then looks one up by image
  // name.
  OverlayRef r{overlay, overlay ? overlay->LifeToken() : std::weak_ptr<const void>()};
  stack_.push_back(r);
  current_ = r;
}

void TPythonDraw::PopOverlay() {
  if (!stack_.empty()) stack_.pop_back();
  // Goes back to the overlay pushed before. A choice made by DrawAt since then is lost, because
  // DrawAt changes current_ but not the stack. Popping an empty stack just leaves no current
  // overlay.
  current_ = stack_.empty() ? OverlayRef{} : stack_.back();
}

TOverlay* TPythonDraw::CurrentOverlay() {
  if (TOverlay* o = current_.get()) return o;
  // The overlay found here is not stored in current_, so the lookup is repeated at each call until
  // PushOverlay or DrawAt sets one.
  TOverlay* o = OnFindOverlay ? OnFindOverlay(*this, drawAtImage_, "PythonDraw") : nullptr;
  if (!o && module_) module_->DoWarning("DrawAt: " + drawAtImage_ + " not found");
  return o;
}

std::string TPythonDraw::DrawAt(const std::string& image) {
  std::string previous = drawAtImage_;
  if (!OnFindOverlay) return previous;
  // Set before the lookup, so if the image has no overlay yet, later calls to CurrentOverlay keep
  // looking for it by this name.
  drawAtImage_ = image;
  TOverlay* o = OnFindOverlay(*this, image, "PythonDraw");
  current_ = OverlayRef{o, o ? o->LifeToken() : std::weak_ptr<const void>()};
  if (!CurrentOverlay() && module_) module_->DoError("DrawAt: " + image + " not found");
  return previous;
}

// names_ and matrices_ run in parallel, so an index found in one is used in the other. An unknown
// name gives the identity matrix, which leaves coordinates unchanged, and a warning unless the
// name is empty.
M33f TPythonDraw::GetReference(const std::string& name) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) return matrices_[i];
  if (!name.empty() && module_) module_->DoWarning("Draw... " + name + " not found");
  return IdentityM33f;
}

void TPythonDraw::SetReference(const std::string& name, const M33f& matrix) {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) {
      matrices_[i] = matrix;
      return;
    }
  names_.push_back(name);
  matrices_.push_back(matrix);
}

// Takes ownership of the new array tree and deletes the old one. Passing the same pointer again
// deletes nothing, and null just drops the calibration.
void TPythonDraw::SetCalibration(void* calibration) {
  if (calibration_ && calibration_ != calibration && GlobalArrState) _delArrTree(GlobalArrState, calibration_);
  calibration_ = calibration;
}

int TPythonDraw::SetCalib(const std::string& fileName) {
  void* loaded = nullptr;
  std::error_code ec;
  // The error code overload reports a bad path as false instead of throwing.
  if (!fileName.empty() && GlobalArrState && std::filesystem::is_regular_file(fileName, ec)) {
    ArrScope scope(GlobalArrState);
    loaded = LoadArr(GlobalArrState, fileName);
    if (IsArray(loaded))
      KeepTree(GlobalArrState, loaded);
    else
      loaded = nullptr;
  }
  // The old calibration is replaced even when loading failed, so a bad file leaves none. An empty
  // name is the way to clear it and counts as success.
  SetCalibration(loaded);
  return (fileName.empty() || loaded) ? 1 : 0;
}

std::string TPythonDraw::UniqueItemName(const TOverlay& overlay, const std::string& base) {
  int n = 0;
  // Counts the items whose name starts with the base, so two items named "text..." make the next
  // one "text[3]". Longer names with the same start count as well: "line[1]" and "lineEx[1]" lead
  // to "line[3]".
  for (int i = 0; i < overlay.GetCount(); ++i)
    if (overlay.GetItem(i)->name.compare(0, base.size(), base) == 0) ++n;
  return base + "[" + std::to_string(n + 1) + "]";
}

XYf TPythonDraw::PixToObj(const std::string& refName, XYf p) {
  const M33f M = GetReference(refName);
  return pascal__pixToObj2f(GlobalArrState, calibration_, p, M);
}

XYf TPythonDraw::ObjToPix(const std::string& refName, XYf p) {
  const M33f M = GetReference(refName);
  if (calibration_) return pascal__objToPix2f(GlobalArrState, calibration_, p, M);
  // Without a calibration the reference matrix alone is used, and it leads from pixels to the
  // reference, so the way back needs its inverse. If it shifts x by +5, the reference point
  // (15,20) lies at pixel (10,20).
  return TransformXYf(p, InvertMatrix33(M));
}

XYf TPythonDraw::Point3DToPix(const std::string& refName, XYZf p) { return ObjToPix(refName, XYf{p.x, p.y}); }

std::vector<XYf> TPythonDraw::ObjArrayToPix(const std::string& refName, const std::vector<XYf>& points) {
  std::vector<XYf> out;
  out.reserve(points.size());
  // The reference is looked up again for each point, so an unknown name warns once per point.
  for (XYf p : points) out.push_back(ObjToPix(refName, p));
  return out;
}

}  // namespace zyl
