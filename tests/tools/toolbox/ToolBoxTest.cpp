/*
 * Exercises a toolbox, a tool with a tool list of its own, through the outer list that holds it.
 * Inner tools work in the system placed by the toolbox's origin and rotation; their values come
 * out as results named by aliases, and scalars set on those results go back in. Import tools work
 * the other way and let an inner list use tools of the enclosing one. Aliases become readable
 * results through BuildExports or BuildParameters, so these calls follow the alias changes. Tests
 * that load or switch variants fetch their tools by name again before going on.
 */
#include "ToolboxFixture.h"
#include "checker/DynVar.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"
#include "tools/external/ExternalDictionary.h"
#include "tools/external/ExternalPoint.h"
#include "tools/toolbox/DataImport.h"
#include "tools/toolbox/ParameterAlias.h"
#include "tools/toolbox/ToolImport.h"

namespace zyl::toolboxtest {
namespace {

using ToolBox = ToolboxFixture;

TEST(ParameterAliases, SaveKeepsOrderAndErasesDeleted) {
  TVrkXXInifile store("T");
  TParameterAliasList a(false);
  // B goes in before A, so the order checks below would fail if the items came back sorted by
  // name.
  a.Add("B", 0, "T1.Value");
  a.Add("A", 3, "");
  a.Save(store, "T.Exports");
  TParameterAliasList b(false);
  b.Load(store, "T.Exports");
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.GetAlias(0)->Name, "B");
  // The target text is split at the dot: "T1.Value" gives tool T1 and parameter Value. An empty
  // text counts as not mapped.
  EXPECT_EQ(b.GetAlias(0)->MappedToolName(), "T1");
  EXPECT_EQ(b.GetAlias(0)->MappedParamName(), "Value");
  EXPECT_EQ(b.GetAlias(1)->Name, "A");
  EXPECT_FALSE(b.GetAlias(1)->IsMapped());
  EXPECT_EQ(b.GetAlias(1)->Type, 3);
  b.Delete(1);
  // Deleting changes the list in memory; this save takes A out of the store. Both its item section
  // and its index entry must go.
  b.Save(store, "T.Exports");
  EXPECT_FALSE(store.SectionExists("T.Exports.Items.A"));
  EXPECT_FALSE(store.ValueExists("T.Exports.[:XIndex]", "A"));
  // An unreadable type reads as Scalar.
  store.WriteString("T.Exports.Items.B", "Type", "x");
  TParameterAliasList c(false);
  c.Load(store, "T.Exports");
  EXPECT_EQ(c.GetAlias(0)->Type, 0);
}

// The inner list takes the outer list's permission for threaded tools at creation.
TEST_F(ToolBox, InnerListTakesThreadPermission) {
  for (const bool allowed : {false, true}) {
    list.ThreadingAllowed = allowed;
    TToolBox* box = AddBox(list, allowed ? "On" : "Off");
    EXPECT_EQ(box->InnerList().ThreadingAllowed, allowed);
  }
}

TEST_F(ToolBox, EmptyToolboxFails) {
  TToolBox* box = AddBox(list, "Box");
  EXPECT_FALSE(list.ExecuteTool(*box, nullptr, true));
}

// With rotation 90 and origin (10, 20) the inner point (1, 0) lies at (10, 21).
TEST_F(ToolBox, InnerToolsWorkInThePlacedSystem) {
  struct Case {
    float x, y, angle;
    XYf inner, outer;
  } cases[] = {{10, 20, 90, {1, 0}, {10, 21}}, {0, 0, 0, {3, 4}, {3, 4}}, {5, 5, 180, {1, 2}, {4, 3}}};
  // Each inner point is turned first and then moved by the origin. In the last case (1, 2) turned
  // by 180 degrees is (-1, -2), and adding (5, 5) gives (4, 3).
  for (const Case& c : cases) {
    list.Clear();
    TToolBox* box = AddBox(list, "Box");
    box->Origo->X->Constant = c.x;
    box->Origo->Y->Constant = c.y;
    box->Rotation->Z->Constant = c.angle;
    auto* p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
    p->SetValue(c.inner);
    EXPECT_TRUE(RunAll());
    // The point's own system has its origin at the point's value, so {0, 0} there is c.inner in
    // the toolbox's system.
    EXPECT_TRUE(Near(FromOwn(*p, {0, 0}), c.outer)) << c.angle;
    // The toolbox's own system is the placed one without a child reference.
    EXPECT_TRUE(Near(FromOwn(*box, c.inner), c.outer)) << c.angle;
  }
}

TEST_F(ToolBox, ExportsTravelBothWaysForScalarsOnly) {
  TToolBox* box = AddBox(list, "Box");
  auto* sc = Add<TExternalScalar>(box->InnerList(), "TExternalScalar", "Sc");
  auto* p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
  sc->SetValue(3);
  p->SetValue({4, 5});
  box->Exports().Add("S", 0, "Sc.Value");
  box->Exports().Add("Pt", 1, "P.Value");
  // Mapped to nothing, yet it still takes its place among the results, which the order check at
  // the end relies on.
  box->Exports().Add("Pass", 4, "");
  // Without this the toolbox has no results S and Pt to read or set.
  box->BuildExports();
  EXPECT_TRUE(RunAll());
  EXPECT_EQ(Float(*box, "S"), 3);
  XYf q{};
  bool v = false;
  ASSERT_TRUE(box->GetPointValue("Pt", q, v));
  EXPECT_TRUE(Near(q, {4, 5}));  // no result reference: unchanged
  // What a script does: set the exported values.
  box->SetFloatValue("S", 8);
  // The value reaches the inner tool at once, with no run in between.
  EXPECT_EQ(sc->Value(), 8);
  box->SetPointValue("Pt", {9, 9});
  // A point goes outwards only: setting the exported one leaves the inner tool at (4, 5).
  EXPECT_TRUE(Near(p->Value(), {4, 5}));
  // Results follow the alias order.
  EXPECT_LT(box->Results().IndexOf("S"), box->Results().IndexOf("Pass"));
}

TEST_F(ToolBox, RenamingKeepsAliasesDeletingChildDropsOutgoingSystem) {
  TToolBox* box = AddBox(list, "Box");
  box->Origo->X->Constant = 2;
  auto* p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
  p->SetValue({10, 0});
  box->Exports().Add("Pt", 1, "P.Value");
  box->SetChildReference(p);
  box->SetVisReference(2, p);
  EXPECT_TRUE(RunAll());
  // The child sits at 10 in a system whose origin is at 2, hence 12.
  EXPECT_TRUE(Near(FromOwn(*box, {0, 0}), {12, 0}));  // outgoing = the child's system
  ASSERT_TRUE(box->InnerList().RenameTool(*p, "Q"));
  // The alias text is rewritten with the new name, so the mapping survives the rename.
  EXPECT_EQ(box->Exports().GetAlias(0)->Param, "Q.Value");
  box->InnerList().DeleteTool(0);
  EXPECT_EQ(box->ChildReference(), nullptr);
  // Kind 2 named the deleted tool, so the setting falls back to 1.
  EXPECT_EQ(box->VisReferenceKind(), 1);
  // An empty toolbox fails, so it needs some tool again before it can run.
  Add<TExternalScalar>(box->InnerList(), "TExternalScalar", "Sc");
  EXPECT_TRUE(RunAll());
  // With the child gone the outgoing system is the placed one, at the toolbox's own origin.
  EXPECT_TRUE(Near(FromOwn(*box, {0, 0}), {2, 0}));
}

TEST_F(ToolBox, RoiAndCenterCommands) {
  TToolBox* box = AddBox(list, "Box");
  EXPECT_TRUE(Cmd(*box, "SET;OBJECT=ROI;VALUE=((10;10)(10;20))"));
  EXPECT_FLOAT_EQ(box->Origo->X->Constant, 10);
  EXPECT_FLOAT_EQ(box->Origo->Y->Constant, 10);
  // The first point becomes the origin and the direction to the second the angle: from (10, 10) to
  // (10, 20) is straight along Y, so 90 degrees.
  EXPECT_NEAR(box->Rotation->Z->Constant, 90, 1e-4);
  std::string answer;
  EXPECT_TRUE(Cmd(*box, "GET;OBJECT=ROI", &answer));
  // The answer has the form of origin and angle, the same that SET takes for CENTER, not the two
  // points given before.
  EXPECT_EQ(answer, "((10,10),90)");
  EXPECT_TRUE(Cmd(*box, "SET;OBJECT=CENTER;VALUE=((1,2),3)"));
  EXPECT_FLOAT_EQ(box->Origo->Y->Constant, 2);
  EXPECT_FALSE(Cmd(*box, "SET;OBJECT=ROI;VALUE=nothing"));
}

TEST_F(ToolBox, StoredFormKeepsSettingsAndVisReference) {
  TToolBox* box = AddBox(list, "Box");
  box->Origo->X->Constant = 7;
  box->Rotation->Z->Constant = 30;
  box->ResetExported = true;
  box->ColumnWidths = {20, 40};
  auto* p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
  (void)p;
  // Kind 2 refers to a particular inner tool, which the store keeps by name, as the check on "P"
  // shows.
  box->SetVisReference(2, box->InnerList().FindTool("P"));
  box->Exports().Add("Pt", 1, "P.Value");
  Save();
  std::string sec;
  // The section path is taken once and used again after the load, as the toolbox keeps its name
  // and place.
  list.ToolSectionPath(store, "Tools", sec, box);
  EXPECT_EQ(store.ReadString(sec, "VisReference", ""), "P");
  Load();
  auto* b = dynamic_cast<TToolBox*>(list.FindTool("Box"));
  ASSERT_NE(b, nullptr);
  EXPECT_FLOAT_EQ(b->Origo->X->Constant, 7);
  EXPECT_FLOAT_EQ(b->Rotation->Z->Constant, 30);
  EXPECT_TRUE(b->ResetExported);
  EXPECT_EQ(b->ColumnWidths, (std::vector<int>{20, 40}));
  EXPECT_EQ(b->VisReferenceKind(), 2);
  ASSERT_EQ(b->Exports().Count(), 1);
  // An unknown vis reference text reads back as "Outgoing".
  store.WriteString(sec, "VisReference", "Whatever");
  Load();
  b = dynamic_cast<TToolBox*>(list.FindTool("Box"));
  EXPECT_EQ(b->VisReferenceKind(), 1);
}

// A toolbox inside a toolbox: saved, loaded, run; values exported through both alias lists
// and set back down; a data import reaching the enclosing list; variants switching inside.
TEST_F(ToolBox, NestedToolboxesSaveLoadRunAndPassValuesBothWays) {
  auto* src = Add<TExternalScalar>(list, "TExternalScalar", "Src");
  src->SetValue(11);
  TToolBox* outerBox = AddBox(list, "Outer");
  TToolBox* innerBox = AddBox(outerBox->InnerList(), "Inner");
  auto* sc = Add<TExternalScalar>(innerBox->InnerList(), "TExternalScalar", "Sc");
  sc->SetValue(5);
  innerBox->Exports().Add("V", 0, "Sc.Value");
  // The inner exports are built first, because W of the outer toolbox maps to the result V that
  // this call makes.
  innerBox->BuildExports();
  outerBox->Exports().Add("W", 0, "Inner.V");
  outerBox->BuildExports();
  auto* imp = Add<TDataImport>(outerBox->InnerList(), "TDataImport", "Imp");
  // Src is not in the import's own list; the name is looked up in the list that holds the Outer
  // toolbox.
  imp->Imports().Add("FromSrc", 0, "Src.Value");
  imp->BuildParameters();
  Save();
  Load();
  auto* ob = dynamic_cast<TToolBox*>(list.FindTool("Outer"));
  ASSERT_NE(ob, nullptr);
  auto* ib = dynamic_cast<TToolBox*>(ob->InnerList().FindTool("Inner"));
  ASSERT_NE(ib, nullptr);
  auto* sc2 = dynamic_cast<TExternalScalar*>(ib->InnerList().FindTool("Sc"));
  ASSERT_NE(sc2, nullptr);
  EXPECT_TRUE(RunAll());
  // The scalar's 5 came back from the store and passed through V to W.
  EXPECT_EQ(Float(*ob, "W"), 5);
  auto* imp2 = dynamic_cast<TDataImport*>(ob->InnerList().FindTool("Imp"));
  ASSERT_NE(imp2, nullptr);
  EXPECT_EQ(Float(*imp2, "FromSrc"), 11);
  // Down through both toolboxes, and out through the import.
  ob->SetFloatValue("W", 42);
  EXPECT_EQ(Float(*ib, "V"), 42);
  // W passes 42 to V and V passes it to Sc, all without a run.
  EXPECT_EQ(sc2->Value(), 42);
  imp2->SetFloatValue("FromSrc", 12);
  EXPECT_EQ(Float(*list.FindTool("Src"), "Value"), 12);
  EXPECT_NE(sc2->GetFullName().find("Outer.Inner.Sc"), std::string::npos);
}

TEST_F(ToolBox, VariantsSwitchInsideAToolbox) {
  TToolBox* box = AddBox(list, "Box");
  auto* dict = Add<TExternalDictionary>(box->InnerList(), "TExternalDictionary", "Dict");
  // The dictionary's value selects the variant whose settings the tools bound to it use.
  dict->SetStringValue("Dictionary", "{'A':1,'B':2}");
  dict->SetStringValue("Value", "A");
  auto* x = Add<TExternalScalar>(box->InnerList(), "TExternalScalar", "X");
  x->SetConfigVariant(dict);
  x->InitialValue = 5;
  Save();
  dict->SetStringValue("Value", "B");  // A's settings are stored, B has none yet
  // The inner tools may be replaced by a switch, so x and dict are fetched by name after it
  // instead of using the old pointers.
  x = dynamic_cast<TExternalScalar*>(box->InnerList().FindTool("X"));
  ASSERT_NE(x, nullptr);
  x->InitialValue = 7;
  dict = dynamic_cast<TExternalDictionary*>(box->InnerList().FindTool("Dict"));
  dict->SetStringValue("Value", "A");
  x = dynamic_cast<TExternalScalar*>(box->InnerList().FindTool("X"));
  ASSERT_NE(x, nullptr);
  // The 7 was set while B was selected and so belongs to B; A still has its 5.
  EXPECT_EQ(x->InitialValue, 5);
  dict = dynamic_cast<TExternalDictionary*>(box->InnerList().FindTool("Dict"));
  dict->SetStringValue("Value", "B");
  x = dynamic_cast<TExternalScalar*>(box->InnerList().FindTool("X"));
  // Leaving B stored its 7, though no Save was called after the change.
  EXPECT_EQ(x->InitialValue, 7);
}

TEST_F(ToolBox, ResetClearsExportsOnlyWhenAsked) {
  TToolBox* box = AddBox(list, "Box");
  auto* sc = Add<TExternalScalar>(box->InnerList(), "TExternalScalar", "Sc");
  sc->SetValue(3);
  box->Exports().Add("S", 0, "Sc.Value");
  box->BuildExports();
  EXPECT_TRUE(RunAll());
  list.ResetAll();
  bool valid = false;
  // ResetExported is off here, so the exported 3 stays and remains valid through the reset.
  EXPECT_EQ(Float(*box, "S", &valid), 3);
  EXPECT_TRUE(valid);
  box->ResetExported = true;
  list.ResetAll();
  // Only the validity matters here; the number returned is ignored.
  Float(*box, "S", &valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(sc->Value(), 3);  // clearing writes nothing back
}

TEST_F(ToolBox, ToolImportStandsInForAnOuterTool) {
  auto* src = Add<TExternalScalar>(list, "TExternalScalar", "Src");
  src->SetValue(4);
  TToolBox* box = AddBox(list, "Box");
  auto* ti = Add<TToolImport>(box->InnerList(), "TToolImport", "Src");
  // The import finds its source by its own name, as no other name was set.
  EXPECT_EQ(ti->ImportedTool(), src);
  EXPECT_TRUE(RunAll());
  EXPECT_EQ(Float(*ti, "Value"), 4);
  ti->SetFloatValue("Value", 6);
  // Setting the import's value writes to the outer tool directly.
  EXPECT_EQ(src->Value(), 6);
  EXPECT_FALSE(Cmd(*ti, "SET;OBJECT=CENTER;VALUE=((1,2),3)"));
  // Naming the enclosing toolbox imports nothing (it would stand in for itself).
  ti->SetImportedName("Box");
  EXPECT_EQ(ti->ImportedTool(), nullptr);
  EXPECT_FALSE(ti->Execute(nullptr));
  // Outside a toolbox there is nothing to import.
  auto* top = Add<TToolImport>(list, "TToolImport", "Top");
  top->SetImportedName("Src");
  EXPECT_EQ(top->ImportedTool(), nullptr);
  auto* di = Add<TDataImport>(list, "TDataImport", "Di");
  // A data import with no aliases fails.
  EXPECT_FALSE(di->Execute(nullptr));
  di->Imports().Add("X", 0, "Src.Value");
  di->BuildParameters();
  // With an alias it succeeds even though the alias finds no source; the failure shows in the
  // result's validity. Src does exist, but in the import's own list and not in an enclosing one.
  EXPECT_TRUE(di->Execute(nullptr));
  // Starts as true so that the check below proves Float has cleared it.
  bool valid = true;
  Float(*di, "X", &valid);
  EXPECT_FALSE(valid);
}

}  // namespace
}  // namespace zyl::toolboxtest
