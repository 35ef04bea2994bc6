// Scripts drawing through the drawing object and reaching overlays through the overlay
// script types, with images, overlays and items found by name on every access.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cameras/CameraImage.h"
#include "scripting/ArrayExtension.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"
#include "views/ArrOverlay.h"
#include "cameras/CameraImageSource.h"
#include "views/OverlayImage.h"
#include "scripting/PythonDraw.h"
#include "scripting/ScriptOverlayTypes.h"

namespace zyl {
namespace {

// A control's script side in small: two image views, their script overlay lists, a
// drawing object whose overlay lookup follows the main frame's rule, and the module.
class ScriptViewsFixture : public ::testing::Test {
 protected:
  // The views are named before Sync, and the module exists before the drawing object that is built
  // on it. The handlers capture this, so they rely on the fixture outliving their use.
  void SetUp() override {
    cam1.Name = "Cam1";
    cam2.Name = "Cam2";
    lists.Sync({"Cam1", "Cam2"}, {&cam1, &cam2});
    module = GetPythonEngine().AppendModule("ViewsScripts");
    ASSERT_NE(module, nullptr);
    LoadArrayExtension();
    RegisterOverlayTypes(*module);
    draw = std::make_unique<TPythonDraw>(module);
    // Only the three overlay types are served. The name passed in is that of the image, and an
    // unknown image answers false, which scripts see as an "Undefined ..." exception.
    module->OnGetObject = [this](TZylPythonProxy& sender, const std::string& name, std::any& obj) {
      const std::string t = sender.TypeName();
      if (t != "OverlayMgr" && t != "Overlay" && t != "OverlayItem") return false;
      TScriptOverlayList* l = lists.Find(name);
      if (!l) return false;
      // std::any records the exact type TScriptOverlayList*, so whoever reads it must cast to that
      // same pointer type.
      obj = l;
      return true;
    };
    // Stands in for the main frame's lookup: an overlay that does not exist yet is created on
    // demand, so the first drawing call makes "PythonDraw" appear. Setting noViews makes each
    // lookup fail.
    draw->OnFindOverlay = [this](TPythonDraw&, const std::string& image, const std::string& overlay) -> TOverlay* {
      if (noViews) return nullptr;
      // Any name other than Cam2, even an unknown one, falls back to the first view.
      TOverlayImage* view = image == cam2.Name ? &cam2 : &cam1;
      if (TOverlay* o = view->FindOverlay(overlay)) return o;
      auto o = std::make_shared<TOverlay>(overlay);  // kept by the view
      view->AddOverlay(o);
      // The raw pointer outlives the local shared_ptr because the view shares ownership; it is
      // valid until the view drops the overlay.
      return o.get();
    };
    module->OnGetImage = [this](TZylPythonModule&, const std::string& name, void*& image, bool& copy) {
      auto it = arrays.find(name);
      if (it == arrays.end()) return false;
      image = it->second;
      copy = true;
      return true;
    };
    // Three channels are kept apart: errors holds Python exceptions, warnings and errorMsgs hold
    // messages from calls that did not raise.
    module->OnScriptError = [this](TZylPythonModule&, int, const std::string&, const std::string& msg) {
      errors.push_back(msg);
    };
    module->OnWarning = [this](TZylPythonModule&, const std::string& msg) { warnings.push_back(msg); };
    module->OnError = [this](TZylPythonModule&, const std::string& msg) { errorMsgs.push_back(msg); };
    scope = std::make_unique<ArrScope>(GlobalArrState);
  }
  // The drawing object was built on the module, so it goes first. GoogleTest calls TearDown even
  // when an assertion stopped SetUp, hence the check for a null module.
  void TearDown() override {
    draw.reset();
    if (module) GetPythonEngine().RemoveModule(module, true);
    scope.reset();
  }

  // A failed evaluation gives an empty string, the same as a script result of ''. Tests that
  // expect "" need another check to tell the two apart.
  std::string Eval(const std::string& expr) {
    std::string r;
    module->EvalString("Test", expr, r);
    return r;
  }
  bool Exec(const std::string& text) { return module->ExecString("Test", text); }
  // The error message of a statement that must fail.
  std::string Raises(const std::string& text) {
    // Old errors are dropped first, so the message returned belongs to this statement.
    errors.clear();
    EXPECT_FALSE(Exec(text)) << text;
    return errors.empty() ? std::string() : errors.back();
  }
  TOverlay& PythonDraw(TOverlayImage& view) {
    TOverlay* o = view.FindOverlay("PythonDraw");
    EXPECT_NE(o, nullptr);
    return *o;
  }
  // Gives nullptr both when no item has the name and when the item is of another kind.
  template <class T>
  T* Item(TOverlay& o, const std::string& name) {
    return dynamic_cast<T*>(o.FindItem(name));
  }

  // Members are destroyed in reverse order, so the views declared here outlive the lists that were
  // given pointers to them.
  TOverlayImage cam1, cam2;
  TOverlaysList lists;
  TZylPythonModule* module = nullptr;
  std::unique_ptr<TPythonDraw> draw;
  std::unique_ptr<ArrScope> scope;
  std::map<std::string, void*> arrays;
  bool noViews = false;
  std::vector<std::string> errors, warnings, errorMsgs;
};

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// ---- drawing object ---------------------------------------------------------------------------

TEST_F(ScriptViewsFixture, TPythonDrawMarkerDefaultsAndUniqueNames) {
  EXPECT_EQ(Eval("DrawMarker('', 10, 20)"), "1");
  TOverlay& o = PythonDraw(cam1);
  auto* m = Item<TOverlayPolygon>(o, "marker[1]");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices.size(), 1u);
  EXPECT_EQ(m->vertices[0].style, 1);
  EXPECT_EQ(m->vertices[0].size, 3);
  // Red is the lowest byte: clRed is 0xFF and clBlue is 0xFF0000, so this default of red plus
  // green is yellow.
  EXPECT_EQ(m->vertices[0].color, 0xFFFFu);
  EXPECT_FLOAT_EQ(m->vertices[0].point.x, 10);
  EXPECT_FLOAT_EQ(m->vertices[0].point.y, 20);
  // Size comes before style in the arguments. Style 24 is the highest accepted; the next test has
  // 25 refused.
  EXPECT_EQ(Eval("DrawMarker('', 1, 2, 'clRed', 5, 24)"), "1");
  auto* m2 = Item<TOverlayPolygon>(o, "marker[2]");
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->vertices[0].color, 0xFFu);
  EXPECT_EQ(m2->vertices[0].style, 24);

  EXPECT_EQ(Eval("ClearOverlay()"), "1");
  // Clearing removes the items but keeps the overlay itself, so the reference o stays usable.
  EXPECT_EQ(o.GetCount(), 0);
  // lineEx has to be drawn first, since its name also counts towards the numbering of "line" and
  // pushes the next item to 2.
  EXPECT_EQ(Eval("DrawLineEx('', 0, 0, 5, 5)"), "1");
  EXPECT_EQ(Eval("DrawLine('', 0, 0, 5, 5)"), "1");
  EXPECT_NE(o.FindItem("lineEx[1]"), nullptr);
  auto* line = Item<TOverlayPolygon>(o, "line[2]");  // lineEx[1] begins with "line"
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->vertices[0].style, 7);
  EXPECT_FLOAT_EQ(line->vertices[0].direction.y, 5);
  EXPECT_EQ(line->vertices[0].stop, 1);
}

TEST_F(ScriptViewsFixture, TPythonDrawRefusesBadStylesRadiiAndNaN) {
  // Values out of range answer 0 and raise nothing, so a script has to look at the result. Polygon
  // points must come as a tuple: the list of two points is refused here, while the same points in
  // a tuple are drawn in a later test.
  const std::pair<const char*, const char*> cases[] = {
      {"DrawCircle('', 5, 5, 0)", "0"},
      {"DrawCircle('', 5, 5, -2)", "0"},
      {"DrawMarker('', 1, 1, 'Red', 3, 25)", "0"},
      {"DrawLine('', 1, 1, 2, 2, 'Red', 1, -1)", "0"},
      {"DrawRect('', 1, 1, 2, 2, 'Red', 1, 9)", "0"},
      {"DrawLineEx('', float('nan'), 1, 2, 2)", "0"},
      {"DrawMarker3D('', 1, 2, float('nan'))", "0"},
      {"DrawLineEx3D('', 1, 2, float('nan'), 3, 4, 5)", "0"},
      {"DrawPolygon('', [(1, 2), (3, 4)])", "0"},
      {"DrawPolygon('', ())", "0"},
  };
  for (auto [expr, expected] : cases) EXPECT_EQ(Eval(expr), expected) << expr;
  TOverlay* o = cam1.FindOverlay("PythonDraw");
  // Either outcome is fine: the refusal may come before the overlay is looked up, so "PythonDraw"
  // need not exist.
  EXPECT_TRUE(!o || o->GetCount() == 0);
  EXPECT_TRUE(errors.empty());
  // The value of z has no effect, yet a NaN there still refuses the call, as the table above
  // shows.
  EXPECT_EQ(Eval("DrawMarker3D('', 1, 2, 99)"), "1");  // z is ignored
  EXPECT_FLOAT_EQ(Item<TOverlayPolygon>(PythonDraw(cam1), "marker[1]")->vertices[0].point.y, 2);
}

TEST_F(ScriptViewsFixture, TPythonDrawShapesUnderAReferenceSystem) {
  EXPECT_EQ(Eval("DrawCircle('', 5, 5, 2, 'Green', 2, 1)"), "1");
  TOverlay& o = PythonDraw(cam1);
  auto* c = Item<TOverlayPolygon>(o, "circle[1]");
  ASSERT_NE(c, nullptr);
  // A circle is stored as a closed polygon of 50 points, not as a shape of its own.
  EXPECT_EQ(c->vertices.size(), 50u);
  EXPECT_TRUE(c->closed);
  EXPECT_EQ(c->edgeStyle, 1);
  EXPECT_EQ(c->edgeWidth, 2);
  EXPECT_EQ(c->vertices[0].style, 0);  // setting the style clears the vertex marker
  // The first point lies to the right of the centre: 5 + 2 = 7.
  EXPECT_FLOAT_EQ(c->vertices[0].point.x, 7);

  // The reference maps pixels to reference coordinates by a quarter turn plus a shift.
  EXPECT_EQ(Eval("SetReference('Rot', ((0, 1, 0), (-1, 0, 0), (10, 0, 1)))"), "1");
  EXPECT_EQ(Eval("SetReference('rot', ((0, 1, 0), (-1, 0, 0), (0, 0, 1)))"), "1");
  // 'Rot' and 'rot' are the same reference, so the second call replaced the first matrix and its
  // shift of 10 is gone.
  EXPECT_EQ(draw->ReferenceCount(), 1);
  EXPECT_EQ(Eval("DrawRect('ROT', 0, 0, 4, 2)"), "1");
  auto* r = Item<TOverlayPolygon>(o, "rect[1]");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->vertices.size(), 4u);
  // p·M = (−p.y, p.x), so the reference point (x, y) lies at pixel (y, −x).
  const float expected[4][2] = {{0, 0}, {0, -4}, {2, -4}, {2, 0}};
  // The corners run (0, 0), (4, 0), (4, 2), (0, 2) in reference coordinates. The third, for
  // example, lands at pixel (2, -4).
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r->vertices[i].point.x, expected[i][0], 1e-5) << i;
    EXPECT_NEAR(r->vertices[i].point.y, expected[i][1], 1e-5) << i;
  }
  EXPECT_EQ(Eval("RefToPix('', 1.5, 2.5)"), "(1.5, 2.5)");
  // Pixel (1, 2) gives (-2, 1). With the first matrix the shift would have made it (8, 1).
  EXPECT_EQ(Eval("PixToRef('rot', 1, 2)"), "(-2.0, 1.0)");
  // An unknown reference only warns, and the coordinates pass through unchanged.
  EXPECT_EQ(Eval("RefToPix('Unknown', 1, 2)"), "(1.0, 2.0)");
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "Error in Test Draw... Unknown not found");
}

TEST_F(ScriptViewsFixture, TPythonDrawTextsAndPolygons) {
  EXPECT_EQ(Eval("DrawText('', 3, 4, 'hello', 'clRed')"), "1");
  TOverlay& o = PythonDraw(cam1);
  auto* t = Item<TOverlayText>(o, "text[1]");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "hello");
  EXPECT_EQ(t->textColor, 0xFFu);
  // Without a background argument the text colour is used for both.
  EXPECT_EQ(t->textBackColor, 0xFFu);
  EXPECT_EQ(t->font, "Tahoma");
  EXPECT_EQ(t->textSize, -11);
  EXPECT_EQ(Eval("DrawText('', 3, 4, 'x', '', 12, 'Mono', 'clBlue', 3)"), "1");
  auto* t2 = Item<TOverlayText>(o, "text[2]");
  EXPECT_EQ(t2->textColor, 0xFFFFu);
  EXPECT_EQ(t2->textBackColor, 0xFF0000u);
  EXPECT_EQ(t2->textStyle, 3);
  EXPECT_EQ(t2->font, "Mono");
  // Nine arguments are the most DrawText takes; this call has ten.
  EXPECT_TRUE(Contains(Raises("DrawText('', 1, 2, 't', 'c', 1, 'f', 'b', 0, 9)"), "TypeError"));
  // A value of the wrong type raises, unlike a number out of range, which answers 0.
  EXPECT_TRUE(Contains(Raises("DrawMarker('', 'a', 2)"), "TypeError"));

  // The last argument closes the outline; the call below leaves it out and gets an open one.
  EXPECT_EQ(Eval("DrawPolygon('', ((1, 2), (3, 4), (5, 0)), 'Red', 1, 0, 1)"), "1");
  auto* closedPoly = Item<TOverlayPolygon>(o, "polygon[1]");
  ASSERT_NE(closedPoly, nullptr);
  EXPECT_TRUE(closedPoly->closed);
  EXPECT_EQ(closedPoly->vertices.size(), 3u);
  EXPECT_EQ(Eval("DrawPolygon('', ((1, 2), (3, 4)))"), "1");
  EXPECT_FALSE(Item<TOverlayPolygon>(o, "polygon[2]")->closed);
  // A bad point stands as (0, 0) and the call raises the argument error.
  EXPECT_TRUE(Contains(Raises("DrawPolygon('', ((1, 2), 'ab', (3, 4)))"), "TypeError"));
  // The polygon was added before the error was raised, so a failed call can still leave an item
  // behind.
  auto* bad = Item<TOverlayPolygon>(o, "polygon[3]");
  ASSERT_NE(bad, nullptr);
  EXPECT_FLOAT_EQ(bad->vertices[1].point.x, 0);
}

TEST_F(ScriptViewsFixture, TPythonDrawAtCalibrationAndMissingOverlay) {
  // DrawAt answers the image that was set before. No image was set yet, so the answer is empty,
  // and the item count on Cam2 below confirms that the switch took place.
  EXPECT_EQ(Eval("DrawAt('Cam2')"), "");
  EXPECT_EQ(Eval("DrawMarker('', 1, 1)"), "1");
  EXPECT_EQ(PythonDraw(cam2).GetCount(), 1);
  EXPECT_EQ(Eval("DrawAt('Cam1')"), "Cam2");
  EXPECT_EQ(draw->DrawAtImage(), "Cam1");

  EXPECT_EQ(Eval("SetCalib('')"), "1");
  // A file that cannot be loaded answers 0 instead of raising, and no calibration is set.
  EXPECT_EQ(Eval("SetCalib('/nonexistent/calibration.arr')"), "0");
  EXPECT_EQ(draw->Calibration(), nullptr);

  // The drawing overlay freed behind the object's back is not used again.
  cam1.ClearOverlays();
  // The view has freed the overlay used so far. Drawing has to go through OnFindOverlay again,
  // which creates a new one, and this marker is its only item.
  EXPECT_EQ(Eval("DrawMarker('', 1, 1)"), "1");
  EXPECT_EQ(PythonDraw(cam1).GetCount(), 1);

  noViews = true;
  // The old overlay has to go as well, or drawing could carry on with it without asking the
  // handler.
  cam1.ClearOverlays();
  warnings.clear();
  EXPECT_EQ(Eval("DrawMarker('', 1, 1)"), "0");
  ASSERT_EQ(warnings.size(), 1u);
  // A missing overlay is a warning when a shape is drawn, but goes to the error channel when
  // DrawAt names the image itself.
  EXPECT_EQ(warnings[0], "Error in Test DrawAt: Cam1 not found");
  EXPECT_EQ(Eval("DrawAt('Nowhere')"), "Cam1");
  ASSERT_FALSE(errorMsgs.empty());
  EXPECT_EQ(errorMsgs.back(), "Error in Test DrawAt: Nowhere not found");

  // Pushed overlays take precedence while they live.
  TOverlay tool("Tool");
  draw->PushOverlay(&tool);
  // This works although noViews is still set, because a pushed overlay needs no lookup. After the
  // pop the same call fails again.
  EXPECT_EQ(Eval("DrawMarker('', 1, 1)"), "1");
  EXPECT_EQ(tool.GetCount(), 1);
  draw->PopOverlay();
  EXPECT_EQ(Eval("DrawMarker('', 1, 1)"), "0");
}

TEST_F(ScriptViewsFixture, TPythonDrawFunctionsOutlivingTheObjectRaise) {
  // The new name keeps the Python function alive in __main__ after the C++ object behind it is
  // destroyed.
  ASSERT_TRUE(Exec("KeptDraw = DrawMarker"));
  draw.reset();
  EXPECT_TRUE(Contains(Raises("KeptDraw('', 1, 1)"), "Drawing object is gone"));
}

// ---- overlay script types ------------------------------------------------------------------

TEST_F(ScriptViewsFixture, TPyOverlayMgrAddsGetsAndDeletes) {
  // Making a manager for an unknown image succeeds; the image is looked up only when a method is
  // called.
  EXPECT_EQ(Raises("GetOverlayMgr('X').addOverlay('A')"), "Exception: Undefined image: X");
  ASSERT_TRUE(Exec("m = GetOverlayMgr('Cam1')\na = m.addOverlay('A')"));
  EXPECT_TRUE(Contains(Eval("repr(a)"), "<Overlay Cam1.A at 0x"));
  // A name already in use answers None and leaves the existing overlay as it is.
  EXPECT_EQ(Eval("m.addOverlay('A')"), "None");
  EXPECT_EQ(cam1.OverlayCount(), 1);
  TOverlay* a = cam1.FindOverlay("A");
  ASSERT_NE(dynamic_cast<TArrOverlay*>(a), nullptr);
  EXPECT_FALSE(cam1.OwnsOverlay(a));  // the script list's, shown by the view
  ASSERT_NE(lists.Find("Cam1"), nullptr);
  EXPECT_EQ(lists.Find("Cam1")->IndexOf(a), 0);
  EXPECT_EQ(Eval("m.getOverlay('Missing')"), "None");
  EXPECT_EQ(Eval("m.name"), "Cam1");
  EXPECT_TRUE(Contains(Raises("m.colour"), "AttributeError: Unknown attribute \"colour\""));
  EXPECT_TRUE(Contains(Raises("m.addOverlay(3)"), "TypeError"));

  // A tool's overlay is reachable but not deletable; a plain overlay is found but unusable.
  TArrOverlay tool("Tool");
  TOverlay plain("Plain");
  // These overlays live on the stack and are passed as raw pointers, so the view shows them
  // without owning them.
  cam1.AddOverlay(&tool);
  cam1.AddOverlay(&plain);
  ASSERT_TRUE(Exec("t = m.getOverlay('Tool')\nt.edgeWidth = 4\np = m.getOverlay('Plain')"));
  EXPECT_EQ(tool.edgeWidth, 4);
  // Deletion covers only overlays in the script list, so the tool's overlay stays and the answer
  // is 0.
  EXPECT_EQ(Eval("m.deleteOverlay('Tool')"), "0");
  EXPECT_EQ(cam1.FindOverlay("Tool"), &tool);
  EXPECT_EQ(Raises("p.visible"), "Exception: Undefined Overlay: Cam1.Plain");

  EXPECT_EQ(Eval("m.deleteOverlay('A')"), "1");
  EXPECT_EQ(cam1.FindOverlay("A"), nullptr);
  ASSERT_TRUE(Exec("m.addOverlay('B')\nm.addOverlay('C')"));
  EXPECT_EQ(Eval("m.deleteOverlays()"), "1");
  EXPECT_EQ(cam1.OverlayCount(), 2);  // only the tool's and the plain overlay stay
  EXPECT_EQ(lists.Find("Cam1")->Count(), 0);
  // The view is a fixture member and outlives this function, so both overlays must be taken out
  // before they go out of scope.
  cam1.RemoveOverlay(&tool);
  cam1.RemoveOverlay(&plain);
}

TEST_F(ScriptViewsFixture, TPyOverlayObjectsHoldNamesNotPointers) {
  ASSERT_TRUE(Exec("m = GetOverlayMgr('Cam1')\no = m.addOverlay('S')\n"
                   "DrawAt('Cam1')\n"));
  TOverlay* s = cam1.FindOverlay("S");
  ASSERT_NE(s, nullptr);
  // Items are given names here because scripts reach them by image, overlay and item name.
  s->AddMarker({1, 1}, 1, 0xFF, 5)->name = "mk";
  s->AddText({1, 1}, "t")->name = "tx";
  ASSERT_TRUE(Exec("i = GetOverlayItem('Cam1', 'S', 'mk')\ntx = GetOverlayItem('Cam1', 'S', 'tx')"));
  EXPECT_EQ(Eval("i.vertexSize"), "5");
  EXPECT_EQ(Eval("o.visible"), "1");

  EXPECT_EQ(Eval("m.deleteOverlay('S')"), "1");
  // The script object still exists, but the name lookup behind each access now fails. The message
  // spells out the path that was searched.
  EXPECT_EQ(Raises("o.visible"), "Exception: Undefined Overlay: Cam1.S");
  EXPECT_EQ(Raises("i.vertexSize"), "Exception: Undefined OverlayItem: Cam1.S.mk");
  EXPECT_EQ(Raises("o.clear()"), "Exception: Undefined Overlay: Cam1.S");
  // A new overlay of the same name makes the old object work again.
  ASSERT_TRUE(Exec("m.addOverlay('S')"));
  EXPECT_EQ(Eval("o.visible"), "1");

  // The image view rebuilt: its list is gone; the manager's name still answers.
  lists.Sync({"Cam2"}, {&cam2});
  // Only the script list for Cam1 was dropped; the view cam1 itself still exists. Access depends
  // on the list, while the name is held by the manager.
  EXPECT_EQ(Raises("m.getOverlay('S')"), "Exception: Undefined image: Cam1");
  EXPECT_EQ(Raises("o.visible"), "Exception: Undefined Overlay: Cam1.S");
  EXPECT_EQ(Eval("m.name"), "Cam1");
}

TEST_F(ScriptViewsFixture, TPyOverlayAttributes) {
  ASSERT_TRUE(Exec("o = GetOverlayMgr('Cam1').addOverlay('S')"));
  TOverlay& s = *cam1.FindOverlay("S");
  const std::pair<const char*, const char*> reads[] = {
      {"o.name", "S"},           {"o.penMode", "4"},        {"o.edgeStyle", "0"},   {"o.edgeColor", "clGreen"},
      {"o.edgeWidth", "1"},      {"o.vertexStyle", "1"},    {"o.vertexColor", "clRed"},
      {"o.vertexSize", "3"},     {"o.textColor", "clYellow"}, {"o.textBackColor", "clYellow"},
      {"o.textSize", "9"},       {"o.textStyle", "0"},      {"o.font", "Helvetica"}, {"o.visible", "1"},
  };
  for (auto [expr, expected] : reads) EXPECT_EQ(Eval(expr), expected) << expr;

  ASSERT_TRUE(Exec("o.penMode = 16\no.edgeStyle = 9\no.vertexStyle = 25\no.edgeColor = '$00123456'\n"
                   "o.vertexColor = 'Blue'\no.textStyle = 31\no.font = 'Mono'\no.visible = 0"));
  // Numbers out of range are ignored without an error: 16, 9 and 25 leave the defaults 4, 0 and 1.
  EXPECT_EQ(s.penMode, 4);
  EXPECT_EQ(s.edgeStyle, 0);
  EXPECT_EQ(s.vertexStyle, 1);
  EXPECT_EQ(s.edgeColor, 0x123456u);
  EXPECT_EQ(Eval("o.edgeColor"), "$00123456");
  EXPECT_EQ(s.vertexColor, 0xFF0000u);
  // textStyle behaves differently: 31 is not ignored but stored as 15.
  EXPECT_EQ(s.textStyle, 15);
  EXPECT_EQ(s.font, "Mono");
  EXPECT_FALSE(s.Visible());
  // On an overlay this attribute can be read but not set; on a text item, further down, it can be
  // set.
  EXPECT_TRUE(Contains(Raises("o.textBackColor = 'Red'"), "AttributeError: Unknown attribute \"textBackColor\""));
  EXPECT_TRUE(Contains(Raises("o.name = 'x'"), "AttributeError"));
  EXPECT_TRUE(Contains(Raises("o.penMode = 'x'"), "TypeError"));

  s.AddMarker({1, 1}, 1, 0xFF, 5)->name = "mk";
  s.AddText({1, 1}, "t")->name = "tx";
  ASSERT_TRUE(Exec("i = GetOverlayItem('Cam1', 'S', 'mk')\ntx = GetOverlayItem('Cam1', 'S', 'tx')\n"
                   "i.vertexStyle = 21\ni.vertexColor = 'clLime'\ni.closed = 1\ni.visible = 0\n"
                   "tx.textBackColor = 'Red'\ntx.textStyle = 2"));
  auto* mk = Item<TOverlayPolygon>(s, "mk");
  // An item's vertex attributes are written to its vertices, not to the overlay's defaults.
  EXPECT_EQ(mk->vertices[0].style, 21);
  EXPECT_EQ(mk->vertices[0].color, 0xFF00u);
  EXPECT_TRUE(mk->closed);
  EXPECT_FALSE(mk->GetVisible());
  // Items answer a Python bool here, while the overlay's own visible answers 0 or 1.
  EXPECT_EQ(Eval("i.visible"), "False");
  EXPECT_EQ(Item<TOverlayText>(s, "tx")->textBackColor, 0xFFu);
  EXPECT_EQ(Eval("tx.textStyle"), "2");
  // Which attributes exist depends on the kind of item: a polygon has no text colour, and a text
  // has no vertex size.
  EXPECT_TRUE(Contains(Raises("i.textColor"), "AttributeError: Unknown attribute \"textColor\""));
  EXPECT_TRUE(Contains(Raises("tx.vertexSize = 2"), "AttributeError"));
  EXPECT_TRUE(Contains(Eval("repr(tx)"), "<OverlayItem Cam1.S.tx at 0x"));
}

TEST_F(ScriptViewsFixture, TPyOverlayAddMakesItemsFromArrays) {
  ArrState st = GlobalArrState;
  void* p = NewXYfVecTagged(st, {{1, 1}, {2, 5}}, "P");
  void* q = NewLin2fVecTagged(st, {{{0, 0}, {1, 1}}}, "Q");
  // R holds P and Q, so adding it makes one item for each, named by the path: R.P and R.Q.
  void* r = NewArrVec(st, {p, q});
  OwnTagArr(st, r, "R");
  arrays["R"] = r;
  arrays["Boxes"] = NewTaggedVec(st, t::Box2f, 3, "B");
  arrays["Pix"] = NewXYiVecTagged(st, {{0, 0}, {0, 3}}, "px");
  arrays["Ints"] = NewIntVecTagged(st, {1, 2}, "ints");
  ASSERT_TRUE(Exec("o = GetOverlayMgr('Cam1').addOverlay('S')"));
  TOverlay& s = *cam1.FindOverlay("S");
  // Hidden on purpose, to show that add makes the overlay visible again.
  s.SetVisible(false);

  // When several items are made, add answers the last one, here R.Q.
  EXPECT_TRUE(Contains(Eval("repr(o.add(GetImageMatr('R')))"), "<OverlayItem Cam1.S.R.Q at"));
  EXPECT_TRUE(s.Visible());
  auto* rp = Item<TOverlayPolygon>(s, "R.P");
  auto* rq = Item<TOverlayPolygon>(s, "R.Q");
  ASSERT_NE(rp, nullptr);
  ASSERT_NE(rq, nullptr);
  EXPECT_FALSE(rp->closed);
  EXPECT_EQ(rp->vertices.size(), 2u);
  EXPECT_EQ(rq->vertices[0].style, 15);
  EXPECT_EQ(rq->vertices[0].stop, 1);

  EXPECT_TRUE(Contains(Eval("repr(o.add(GetImageMatr('Boxes')))"), "Cam1.S.B at"));
  int boxes = 0;
  // The three boxes become three items with the same name, so a lookup by name could not count
  // them.
  for (int i = 0; i < s.GetCount(); ++i)
    if (s.GetItem(i)->name == "B") {
      ++boxes;
      EXPECT_TRUE(static_cast<TOverlayPolygon*>(s.GetItem(i))->closed);
    }
  EXPECT_EQ(boxes, 3);
  EXPECT_TRUE(Contains(Eval("repr(o.add(GetImageMatr('Pix')))"), "Cam1.S.px at"));
  // Integer pixel positions are shifted by half a pixel: y = 3 becomes 2.5.
  EXPECT_FLOAT_EQ(Item<TOverlayPolygon>(s, "px")->vertices[1].point.y, 2.5f);
  const int before = s.GetCount();
  // Arrays without a drawable shape and plain Python lists answer None and leave the overlay
  // unchanged.
  EXPECT_EQ(Eval("o.add(GetImageMatr('Ints'))"), "None");
  EXPECT_EQ(Eval("o.add([1, 2])"), "None");
  EXPECT_EQ(s.GetCount(), before);
  EXPECT_EQ(Eval("o.clear()"), "1");
  EXPECT_EQ(s.GetCount(), 0);
}

TEST(TCameraImageSourceTest, NamesAndCountFollowTheImageList) {
  TCameraImageList images(nullptr);
  images.MaxCount = 12;
  // The source works on the list it is given, so images inserted later show up without a refresh.
  // The list is declared first and therefore outlives it.
  TCameraImageSource source(&images);
  EXPECT_EQ(source.GetCount(), 0);
  EXPECT_EQ(source.IndexOfName("Top"), -1);
  images.InsertImage(0)->Name = "Top";
  images.InsertImage(1)->Name = "Side";
  EXPECT_EQ(source.GetCount(), 2);
  EXPECT_EQ(source.GetName(1), "Side");
  EXPECT_EQ(source.IndexOfName("Side"), 1);
  // Image names are matched with case, unlike the reference names of the drawing object.
  EXPECT_EQ(source.IndexOfName("side"), -1);
}

}  // namespace
}  // namespace zyl
