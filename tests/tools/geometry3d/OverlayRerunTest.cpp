// A 3D tool run again draws and publishes exactly what a new tool of the same settings does:
// its overlay takes the items of the last run again, and whatever those carried (other
// points, colours, visibility, names, texts, edits in the view) must not show.
#include <cstring>
#include <functional>

#include "Geometry3DFixture.h"
#include "tests/support/OverlayDump.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "tools/geometry3d/MovePoint3D.h"
#include "tools/geometry3d/NearestPointOnLine3D.h"
#include "tools/geometry3d/PointOnLine3D.h"

namespace zyl::geo3dtest {
namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Every overlay item of a tool, every field, floats as bits.
std::string OverlayText(TVisualCheckerTool& t) {
  TOverlay* o = t.Overlay();
  if (!o) return "no overlay";
  // (the overlay's own pen is what the next adder takes, carried from run to run: no picture)
  return o->name + ":" + test::OverlayItemsText(*o);
}

// Every result: name, assigned, value bits; the status and the tool's own pose.
std::string ResultText(TCustomCheckerTool& t) {
  std::string s = t.GetName() + " " + std::to_string(t.ReferenceValid) + " '" + test::StatusText(t) + "'";
  for (float v : t.ChildReference3D.m) s += " " + std::to_string(Bits(v));
  const TVectorDescriptor& r = t.Results();
  for (int i = 0; i < r.Count(); ++i) {
    const TVectorItem* it = r.GetItem(i);
    if (it == t.AnalyzeTimeItem()) continue;
    s += "\n" + it->Name() + " " + std::to_string(it->Assigned()) + " " + std::to_string(Bits(it->Value()));
  }
  // a result written by name where none is found goes into the locals
  const TVectorDescriptor& locals = t.Locals();
  for (int i = 0; i < locals.Count(); ++i) {
    const TVectorItem* it = locals.GetItem(i);
    s += "\nlocal " + it->Name() + " " + std::to_string(it->Assigned()) + " " + std::to_string(Bits(it->Value()));
  }
  return s;
}

class OverlayRerunTest : public Geometry3DFixture {
 protected:
  // The source (a camera at a turned pose), a line from two of its points, a point on it, that
  // point moved, the foot of another point on the line and the line between the last two;
  // references both to the source and along the chain.
  static void Build(TChecker& l) {
    auto* s = dynamic_cast<TSource3D*>(l.FindTool("Src"));
    if (!s) s = dynamic_cast<TSource3D*>(l.AddTool(0, TSource3D::ToolClassName, "Src"));
    s->P[0] = {0, 0, 50}, s->P[1] = {10, 3, 60}, s->P[2] = {-5, 8, 55};
    s->Pose = PoseOf({10, -20, 5}, {3, -4, 20});
    auto p = [&](const char* tool, const char* item) { return l.FindPointItem(tool, item, true); };
    auto* line = dynamic_cast<TLineFromPoints3D*>(l.AddTool(l.Count(), "TLineFromPoints3D", "L"));
    line->Point1 = p("Src", "P1"), line->Point2 = p("Src", "P2");
    line->SetReference(s);
    auto* on = dynamic_cast<TPointOnLine3D*>(l.AddTool(l.Count(), "TPointOnLine3D", "O"));
    on->Line = l.FindLineItem("L", "Line", true);
    on->Position->Constant = 0.3f;
    on->SetReference(s);
    auto* moved = dynamic_cast<TMovePoint3D*>(l.AddTool(l.Count(), "TMovePoint3D", "M"));
    moved->Point = p("O", "Point");
    moved->Translation->X->Constant = 1, moved->Translation->Z->Constant = -2;
    moved->SetReference(line);
    auto* foot = dynamic_cast<TNearestPointOnLine3D*>(l.AddTool(l.Count(), "TNearestPointOnLine3D", "N"));
    foot->Point = p("Src", "P3");
    foot->Line = on->Line;
    foot->SetReference(s);
    auto* last = dynamic_cast<TLineFromPoints3D*>(l.AddTool(l.Count(), "TLineFromPoints3D", "K"));
    last->Point1 = p("M", "Point"), last->Point2 = p("N", "Point");
    last->SetReference(moved);
  }
  static void ShowChildAxes(TGeometry3DTool& t, bool on) {
    for (const char* n : {"ChildAxis3D.X", "ChildAxis3D.Y", "ChildAxis3D.Z"}) t.OverlayItems().SetItemVisible(n, on);
  }
  void RunAll(TChecker& l) {
    for (int i = 0; i < l.Count(); ++i) l.ExecuteTool(*l.GetTool(i), image, true);
  }
  static std::string Picture(TChecker& l) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) {
      TCustomCheckerTool& t = *l.GetTool(i);
      s += ResultText(t) + "\n";
      if (auto* v = dynamic_cast<TVisualCheckerTool*>(&t)) s += OverlayText(*v) + "\n";
    }
    return s;
  }
  // What a view or a script may do to the drawn items between runs.
  static void Scribble(TChecker& l) {
    for (int i = 0; i < l.Count(); ++i) {
      auto* v = dynamic_cast<TVisualCheckerTool*>(l.GetTool(i));
      TOverlay* o = v ? v->Overlay() : nullptr;
      for (int k = 0; o && k < o->GetCount(); ++k) {
        TOverlayItem* it = o->GetItem(k);
        it->name += ".scribbled over by a long name";
        it->SetVisible(!it->GetVisible());
        it->selectable = false;
        it->editMode = 3;
        if (auto* p = dynamic_cast<TOverlayPolygon*>(it)) {
          p->closed = !p->closed, p->edgeStyle = 2, p->edgeColor = 0x1234, p->edgeWidth = 7;
          p->vertices.push_back(p->vertices.empty() ? TVertex{} : p->vertices.back());
          for (TVertex& w : p->vertices) w.style = 20, w.color = 1, w.size = 9, w.point.x += 3, w.stop = 2;
        } else if (auto* x = dynamic_cast<TOverlayText*>(it)) {
          x->text = "changed", x->font = "Courier", x->textSize = 30, x->textColor = 2, x->textStyle = 0;
        }
      }
    }
  }
};

TEST_F(OverlayRerunTest, ARunAfterAChangeDrawsWhatANewToolDraws) {
  auto tool = [](TChecker& l, const char* n) { return dynamic_cast<TGeometry3DTool*>(l.FindTool(n)); };
  auto source = [](TChecker& l) { return dynamic_cast<TSource3D*>(l.FindTool("Src")); };
  const struct {
    const char* what;
    std::function<void(TChecker&)> change;
  } cases[] = {
      {"nothing", [](TChecker&) {}},
      {"axis items shown",
       [&](TChecker& l) {
         ShowChildAxes(*tool(l, "L"), true);
         tool(l, "L")->OverlayItems().SetItemVisible("ReferenceAxis3D.Y", true);
         tool(l, "M")->OverlayItems().SetItemVisible("ChildAxes", true);
         tool(l, "K")->OverlayItems().SetItemVisible("ResultAxes", true);
       }},
      {"colours and a hidden item",
       [&](TChecker& l) {
         tool(l, "L")->OverlayItems().SetItemColor("ChildAxis3D.X", 0x123456);
         tool(l, "L")->OverlayItems().SetItemColor("Point1", 0x654321);
         tool(l, "O")->OverlayItems().SetItemVisible("Point", false);
         tool(l, "N")->SetDefaultOverlayColor(0x00AA00);
       }},
      {"settings",
       [&](TChecker& l) {
         tool(l, "L")->AxisLength->X->Constant = 12;
         dynamic_cast<TPointOnLine3D*>(tool(l, "O"))->Position->Constant = -2;
         source(l)->Pose = IdentityPoseM43f;
       }},
      {"tool hidden", [&](TChecker& l) { tool(l, "L")->Visible = false; }},
      {"invalid source values", [&](TChecker& l) { source(l)->Valid = false; }},
      {"failing source", [&](TChecker& l) { source(l)->Runs = false; }},
      {"a linked result removed",
       [&](TChecker& l) {
         TSource3D& s = *source(l);
         s.DeleteResultItems(s.Results().IndexOf("P3_x"), 3);
       }},
      {"a published result renamed",
       [&](TChecker& l) { tool(l, "O")->Results().GetItem(tool(l, "O")->Results().IndexOf("Point_y"))->SetName("Py"); }},
      {"a tool renamed", [&](TChecker& l) { l.RenameTool(*tool(l, "M"), "Moved"); }},
      // the tools' own results changed under the positions their writes found before
      {"a frame result renamed",
       [&](TChecker& l) {
         TVectorDescriptor& r = tool(l, "L")->Results();
         r.GetItem(r.IndexOf("YAxis_p_y"))->SetName("Yp");
         tool(l, "K")->Results().GetItem(tool(l, "K")->Results().IndexOf("Line_v_z"))->SetName("Lz");
       }},
      {"frame results removed",
       [&](TChecker& l) {
         TGeometry3DTool& t = *tool(l, "M");
         t.DeleteResultItems(t.Results().IndexOf("XYplane_x"), 4);
         t.DeleteResultItems(t.Results().IndexOf("Point_x"), 3);
       }},
      {"a result inserted before them",
       [&](TChecker& l) {
         tool(l, "O")->AddFloatResult("Extra", "Extra", 2, "", true);
         tool(l, "L")->AddPoint3DResult("Extra", "Extra", 2, "", true);
       }},
      {"results moved",
       [&](TChecker& l) {
         TVectorDescriptor& r = tool(l, "N")->Results();
         r.Move(r.IndexOf("ZAxis_p_x"), 0);
         r.Move(r.IndexOf("XAxis_p_x"), r.Count() - 1);
       }},
      {"names swapped in an update",
       [&](TChecker& l) {
         TVectorDescriptor& r = tool(l, "K")->Results();
         r.BeginUpdate();
         const int x = r.IndexOf("XAxis_p_x"), z = r.IndexOf("ZAxis_p_x");
         r.GetItem(x)->SetName("ZAxis_p_x");
         r.GetItem(z)->SetName("XAxis_p_x");
         r.EndUpdate();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TChecker again;
    Hook(again);
    Build(again);
    // Runs that leave other items behind: a full drawing, one scribbled over, none.
    ShowChildAxes(*tool(again, "L"), true);
    RunAll(again);
    Scribble(again);
    source(again)->Runs = false;
    RunAll(again);
    source(again)->Runs = true;
    ShowChildAxes(*tool(again, "L"), false);
    RunAll(again);
    Scribble(again);
    // As a host clears its views' overlays before an inspection (a tool that does not run
    // keeps its drawing otherwise).
    for (int i = 0; i < again.Count(); ++i)
      if (auto* v = dynamic_cast<TVisualCheckerTool*>(again.GetTool(i)); v && v->Overlay()) v->Overlay()->Clear();
    c.change(again);
    RunAll(again);

    TChecker fresh;
    Hook(fresh);
    Build(fresh);
    c.change(fresh);
    RunAll(fresh);
    const std::string a = Picture(again), b = Picture(fresh);
    EXPECT_EQ(a, b);
    if (std::string(c.what) == "nothing") {
      EXPECT_NE(a.find("ChildAxis3D.X"), std::string::npos);
    }
    if (std::string(c.what) == "axis items shown") {
      int shown = 0;
      TOverlay* o = tool(again, "L")->Overlay();
      for (int i = 0; i < o->GetCount(); ++i)
        if (o->GetItem(i)->name.rfind("ChildAxis3D.", 0) == 0) {
          EXPECT_TRUE(o->GetItem(i)->GetVisible()) << o->GetItem(i)->name;
          ++shown;
        }
      EXPECT_EQ(shown, 6);  // a marker and a label per axis
    }
  }
}

}  // namespace
}  // namespace zyl::geo3dtest
