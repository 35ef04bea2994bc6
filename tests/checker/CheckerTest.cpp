/*
 * Exercises the tool list as its callers use it: adding, ordering, renaming and deleting tools,
 * and reading their results by name. Tools refer to one another through references, guards, linked
 * parameters, image references and variants, and those links decide which deletes and moves the
 * list allows. The tests therefore build a few linked tools, try an edit that would break a link,
 * then one that respects it. Later cases follow results through lookup, typed reading and reset.
 * RegisterTestTools must run before tools are added, since AddTool finds classes by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/Guards.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// Gives each test a fresh list and collects the texts the list reports, so a refusal can be
// checked by its message as well as by its result.
class CheckerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTools();
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
  }
  TCustomCheckerTool* Add(const char* cls, const char* name) {
    return list.AddTool(list.Count(), cls, name);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (int i = 0; i < list.Count(); ++i) n.push_back(list.GetTool(i)->GetName());
    return n;
  }
  TChecker list;
  std::vector<std::string> errors, warnings;
};

}  // namespace

TEST_F(CheckerListTest, AddToolRefusesUnknownClassInvalidAndDuplicateNames) {
  ASSERT_TRUE(Add("TValueTool", "A"));
  EXPECT_FALSE(Add("TValueTool", "A"));
  EXPECT_FALSE(Add("TNoSuchTool", "B"));
  EXPECT_FALSE(Add("TValueTool", "B.x"));
  EXPECT_FALSE(Add("TValueTool", ""));
  // Each of the four refusals reports exactly one error. A duplicate name and an unknown class
  // share one wording, as the next two lines show.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Duplicate or unknown tool name A of type TValueTool");
  EXPECT_EQ(errors[1], "Duplicate or unknown tool name B of type TNoSuchTool");
  // Names compare exactly: another case is a different tool; reserved words are the
  // New Tool dialog's concern, not the list's.
  EXPECT_TRUE(Add("TValueTool", "a"));
  EXPECT_TRUE(Add("TValueTool", "camera"));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOfTool("a"), 1);
}

TEST_F(CheckerListTest, InsertAtIndexAndNameIndexDuringAndAfterUpdate) {
  Add("TValueTool", "A");
  Add("TValueTool", "C");
  list.AddTool(1, "TValueTool", "B");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  list.BeginUpdate();
  list.AddTool(0, "TValueTool", "Z");
  // Z A B C becomes Z C A B. The lookups below run while the update is still open, so the name
  // index may not wait for EndUpdate.
  list.MoveTool(3, 1);
  EXPECT_EQ(list.IndexOfTool("Z"), 0);
  EXPECT_EQ(list.IndexOfTool("C"), 1);
  list.EndUpdate();
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.IndexOfTool(list.GetTool(i)->GetName()), i);
  EXPECT_EQ(list.IndexOfTool("Q"), -1);
  // A rename behind the list's back: the stale hit is detected and the index rebuilt.
  std::string old = list.GetTool(2)->GetName();
  list.GetTool(2)->SetName("Renamed");
  EXPECT_EQ(list.IndexOfTool(old), -1);
  EXPECT_EQ(list.IndexOfTool("Renamed"), 2);
}

// A delete is judged on the whole set: Ref alone is refused because User would be left behind,
// while both together leave no dependent. A refused call removes nothing.
TEST_F(CheckerListTest, DeleteRefusedWhileALaterToolDependsAllowedTogether) {
  auto* ref = Add("TRefTool", "Ref");
  auto* user = Add("TShapeTool", "User");
  Add("TValueTool", "Other");
  user->SetReference(ref);
  EXPECT_FALSE(list.CanDeleteTools({0}));
  EXPECT_FALSE(list.DeleteTools({0}));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.DeleteTools({0, 1}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Other"}));
}

// Five tools are tied to others by four different kinds of link, and each one has to block the
// delete of its target.
TEST_F(CheckerListTest, EveryKindOfLinkCountsAsDependency) {
  auto* v = Add("TValueTool", "V");
  auto* shape = Add("TShapeTool", "S");
  auto* variant = Add("TVariantTool", "Var");
  auto* dyn = Add("TDynTool", "D");
  auto* guarded = Add("TShapeTool", "G");
  auto* imaged = Add("TShapeTool", "I");
  auto* varied = Add("TShapeTool", "W");
  auto* d = static_cast<TDynTool*>(dyn);
  // Linking a parameter to a result ties D to S, the tool that owns the result, so index 1 can't
  // be deleted alone.
  d->Threshold->FromText("S.Score");
  // A guard text may name a tool without naming one of its results.
  guarded->SetGuardText("V");
  imaged->SetImageRef(imaged->FindImageRef("V"));
  varied->SetConfigVariant(variant);
  EXPECT_TRUE(dyn->DependsOn(shape));
  EXPECT_TRUE(guarded->DependsOn(v));
  EXPECT_TRUE(imaged->DependsOn(v));
  EXPECT_TRUE(varied->DependsOn(variant));
  EXPECT_FALSE(dyn->DependsOn(v));
  EXPECT_FALSE(list.CanDeleteTools({0}));
  EXPECT_FALSE(list.CanDeleteTools({1}));
  EXPECT_FALSE(list.CanDeleteTools({2}));
  // D uses S, but no tool uses D. A dependency blocks the delete of the tool used, not of its
  // user.
  EXPECT_TRUE(list.CanDeleteTools({3}));
}

TEST_F(CheckerListTest, MoveRulesAndMoveLimit) {
  auto* a = Add("TRefTool", "A");
  Add("TValueTool", "B");
  auto* c = Add("TShapeTool", "C");
  Add("TValueTool", "D");
  c->SetReference(a);
  // C may move up to B's place but not above A, which it depends on.
  EXPECT_FALSE(list.CanMoveTools({2}, 0));
  // The limit is the row that can't be reached, not the last free one: A at 0 stops C, so C may go
  // up to 1.
  EXPECT_EQ(list.MoveLimit({2}, true), 0);
  EXPECT_TRUE(list.MoveTools({2}, 1));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B", "D"}));
  // A may not move below C, which depends on it.
  EXPECT_FALSE(list.CanMoveTools({0}, 2));
  // C sits directly below A, so the limit 1 leaves A no room to move down.
  EXPECT_EQ(list.MoveLimit({0}, false), 1);
  // Moving both keeps their order and is allowed.
  EXPECT_TRUE(list.MoveTools({0, 1}, 3));
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "D", "A", "C"}));
  EXPECT_TRUE(list.MoveTools({2, 3}, 0));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B", "D"}));
  // The target has to be an existing row: with four tools, 4 is already past the end.
  EXPECT_FALSE(list.CanMoveTools({1}, 4));
  EXPECT_FALSE(list.CanMoveTools({1}, -1));
  // With nothing in the way upwards, the limit is one before the first row, so row 0 can be
  // reached.
  EXPECT_EQ(list.MoveLimit({3}, true), -1);
}

// A rename has to carry along all that is tied to the name: parameter link, guard text, the name
// of the result list and the stored section. Refused names must leave the tool alone and send no
// signal.
TEST_F(CheckerListTest, RenameRefusesBadNamesAndKeepsLinksAndStoredSection) {
  auto* a = Add("TShapeTool", "A");
  auto* b = Add("TDynTool", "B");
  auto* g = Add("TShapeTool", "G");
  auto* d = static_cast<TDynTool*>(b);
  d->Threshold->FromText("A.Score");
  g->SetGuardText("A.Score");
  g->SetReference(a);
  int renamed = 0;
  TConnection onRenamed = list.OnToolRenamed.Connect([&](int index, const std::string& old) {
    ++renamed;
    EXPECT_EQ(list.GetTool(index), a);
    EXPECT_EQ(old, "A");
  });
  TVrkXXInifile store("Tools");
  store.WriteInteger("A", "ImageIndex", 3);
  // The list asks for the store through this callback; here it gets the local store with the
  // section of tool A in it.
  list.OnGetConfigStore = [&](TChecker&, IXInifile*& s, std::string& section) {
    s = &store;
    section.clear();
  };
  EXPECT_FALSE(list.RenameTool(*a, "B"));
  EXPECT_FALSE(list.RenameTool(*a, "A;1"));
  EXPECT_EQ(renamed, 0);
  ASSERT_TRUE(list.RenameTool(*a, "Alpha"));
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(list.FindTool("Alpha"), a);
  EXPECT_EQ(list.FindTool("A"), nullptr);
  EXPECT_EQ(d->Threshold->ToText(), "Alpha.Score");
  EXPECT_EQ(g->GetGuardText(), "Alpha.Score");
  EXPECT_EQ(a->Results().Name(), "Alpha");
  // The section is moved, not copied: the value 3 is found under the new name and the old section
  // is gone.
  EXPECT_FALSE(store.SectionExists("A"));
  EXPECT_EQ(store.ReadInteger("Alpha", "ImageIndex", 0), 3);
}

TEST_F(CheckerListTest, DeletingOrClearingNeverLeavesDanglingLinks) {
  auto* a = Add("TRefTool", "A");
  auto* b = Add("TDynTool", "B");
  auto* d = static_cast<TDynTool*>(b);
  d->Threshold->FromText("A.Angle");
  d->SetReference(a);
  d->SetGuardText("A.Angle");
  ASSERT_TRUE(d->DependsOn(a));
  // The list refuses; forcing the single delete still clears every link.
  list.DeleteTool(0);
  EXPECT_EQ(d->Reference(), nullptr);
  EXPECT_EQ(d->ResultReference(), nullptr);
  EXPECT_EQ(d->Threshold->LinkedItem(), nullptr);
  EXPECT_EQ(d->Guard()->Item(), nullptr);
  // The text outlives the item it named. The guard is thus still set but can't be resolved, and
  // such a guard does not pass.
  EXPECT_EQ(d->GetGuardText(), "A.Angle");
  // With its link gone, the parameter reads its own value again.
  EXPECT_FLOAT_EQ(d->Threshold->Value(), 0.5f);
  EXPECT_FALSE(d->GuardPasses());
}

// Each result has a storage name, Center_x, and a display name, Centre.x. Each lookup accepts its
// own kind, and a text without a tool and result part finds nothing.
TEST_F(CheckerListTest, ResultLookupByStorageAndDisplayName) {
  auto* s = Add("TShapeTool", "S");
  EXPECT_EQ(list.FindResultItem("S.Center_x"), s->Results().FindItem("Center_x"));
  EXPECT_EQ(list.FindResultItemByCaption("S.Centre.x"), s->Results().FindItem("Center_x"));
  EXPECT_EQ(list.FindResultItem("S.Centre.x"), nullptr);
  EXPECT_EQ(list.FindResultItem("Nothing"), nullptr);
  s->SetFloatValue("Score", 4.5);
  EXPECT_DOUBLE_EQ(list.GetResult("S", "Score"), 4.5);
  EXPECT_DOUBLE_EQ(list.GetItemValue(s->Results().FindItem("Score")), 4.5);
  // The lookup by name returns null for a missing result, but GetResult throws, with the tool and
  // attribute in the message.
  try {
    list.GetResult("S", "Nope");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TChecker.GetResults - undefined attribute S.Nope");
  }
  EXPECT_THROW(list.GetResult("X", "Score"), std::runtime_error);
  EXPECT_EQ(TChecker::ToolOfItem(s->Results().FindItem("Score")), s);
}

TEST_F(CheckerListTest, TypedReferencesMatchWholeRunsAndCheckValidity) {
  auto* s = Add("TShapeTool", "S");
  // A decoy whose name ends in Center: the search below must match from the start of the name, and
  // "enter" must match neither point.
  s->AddPointResult("XCenter", "XCenter", 2, "");
  auto p = list.FindPointItem("S", "Center", false);
  EXPECT_EQ(p.Tool, s);
  EXPECT_EQ(p.Index, s->Results().IndexOf("Center_x"));
  EXPECT_EQ(list.FindPointItem("S", "enter", false).Index, -1);
  EXPECT_EQ(list.FindPointItem("T", "Center", false).Index, -1);
  EXPECT_EQ(list.FindLineItem("S", "Edge", false).Index, s->Results().IndexOf("Edge_p_x"));
  // The first point of a line can be addressed as a point too; both references start at the same
  // item.
  EXPECT_EQ(list.FindPointItem("S", "Edge_p", false).Index, s->Results().IndexOf("Edge_p_x"));
  XYf pt;
  // A reference can be found before the tool has produced a value, but reading it fails until the
  // value is set.
  EXPECT_FALSE(list.GetPointItemValue(p, pt));
  s->SetPointValue("Center", {3, 4});
  ASSERT_TRUE(list.GetPointItemValue(p, pt));
  EXPECT_FLOAT_EQ(pt.x, 3);
  EXPECT_FLOAT_EQ(pt.y, 4);
  auto plane = list.FindPlaneItem("S", "Plane");
  ASSERT_GE(plane.Index, 0);
  s->SetPlane3DValue("Plane", {0, 0, 1, 2});
  // One unassigned component out of four is enough to make the whole plane unreadable.
  s->Results().GetItem(plane.Index + 3)->SetAssigned(false);
  XYZWf pl;
  EXPECT_FALSE(list.GetPlaneItemValue(plane, pl));
  auto text = list.FindTextItem("S", "Code");
  s->SetStringValue("Code", "AB12");
  std::string code;
  EXPECT_TRUE(list.GetTextItemValue(text, code));
  EXPECT_EQ(code, "AB12");
  // The name exists, but Score is a number, so a text lookup refuses it.
  EXPECT_EQ(list.FindTextItem("S", "Score").Index, -1);
  // A reference to a tool that has left the list reads as invalid.
  list.DeleteTool(0);
  // The reference is the test's own copy and still names the deleted tool, so the list has to
  // notice that the tool is no longer a member.
  EXPECT_FALSE(list.GetPointItemValue(p, pt));
}

TEST_F(CheckerListTest, ResetAllAndAfterInspectReachEveryTool) {
  auto* a = Add("TValueTool", "A");
  auto* b = Add("TValueTool", "B");
  int resets = 0, after = 0;
  for (auto* t : {a, b}) {
    t->OnInspectionReset = [&](TChecker* sender) {
      EXPECT_EQ(sender, &list);
      ++resets;
    };
    t->OnAfterInspect = [&](void*) { ++after; };
    t->SetFloatValue("Value", 1);
    // Puts both tools into a state that a reset visibly has to undo.
    t->SetState(toolstate::Executed);
  }
  // An inactive tool still gets both callbacks, hence the counts of 2, but its state after the
  // reset is Inactive and not Unknown.
  b->SetActive(false);
  list.ResetAll();
  list.FireAfterInspect();
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(a->State(), toolstate::Unknown);
  EXPECT_EQ(b->State(), toolstate::Inactive);
  EXPECT_FALSE(a->Results().FindItem("Value")->Assigned());
}
