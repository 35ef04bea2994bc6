/*
 * Drives TExternalData through the shared fixture: items are built from a type number, a name and
 * an initial text, then read back through the getter that fits the type. Further tests save and
 * load the tool, reset it, let one item place the system it provides, make an update fail, and
 * replace the whole item list. The tool keeps overlay items beside its data items, and the last
 * tests check that both lists stay in step. After a load the tests look the tool up again by name
 * instead of using the earlier pointer.
 */
#include <memory>
#include <stdexcept>

#include "ExternalFixture.h"
#include "foundation/TextForms.h"
#include "tools/external/ExternalData.h"

namespace zyl::externaltest {
namespace {

using DataTool = ExternalFixture;

// The type number decides which getter answers: 0 scalar, 1 point, 2 line, 3 string, 7 circle, 8
// sphere. Item B of type 4 is only added here, not read back.
TEST_F(DataTool, ItemTextsOfEveryTypeBecomeResults) {
  auto* d = Add<TExternalData>("D");
  // A decimal comma is accepted: the text "2,5" reads back as 2.5.
  ASSERT_TRUE(d->AddItem(Item(0, "S", "2,5"), true));
  ASSERT_TRUE(d->AddItem(Item(1, "P", "(3;4)"), true));
  ASSERT_TRUE(d->AddItem(Item(2, "L", "{(10;20)(5;0)}"), true));
  ASSERT_TRUE(d->AddItem(Item(2, "L1", "{(10;20)}"), true));
  ASSERT_TRUE(d->AddItem(Item(2, "L3", "{(1;2)(3;4)(5;6)}"), true));
  ASSERT_TRUE(d->AddItem(Item(3, "T", "hello"), true));
  ASSERT_TRUE(d->AddItem(Item(4, "B", "1"), true));
  ASSERT_TRUE(d->AddItem(Item(7, "C", "(1;2)(3)"), true));
  ASSERT_TRUE(d->AddItem(Item(8, "S3", "(1;2;3)(4)"), true));
  bool v = false;
  double s = 0;
  EXPECT_TRUE(d->GetFloatValue("S", s, v));
  EXPECT_DOUBLE_EQ(s, 2.5);
  XYf p{};
  EXPECT_TRUE(d->GetPointValue("P", p, v));
  EXPECT_TRUE(Near(p, {3, 4}));
  Lin2f l{};
  EXPECT_TRUE(d->GetLineValue("L", l, v));
  EXPECT_TRUE(Near(l.p, {10, 20}));
  // The second pair of a line text is its direction, not its end point: (10;20) plus (5;0) ends at
  // (15, 20).
  EXPECT_TRUE(Near({l.p.x + l.d.x, l.p.y + l.d.y}, {15, 20}));
  // A line text needs exactly two pairs. One or three are still accepted by AddItem and the getter
  // succeeds, but the line is all zero. As l still holds the line read before, the zeros show that
  // the getter really writes it.
  for (const char* zero : {"L1", "L3"}) {
    EXPECT_TRUE(d->GetLineValue(zero, l, v));
    EXPECT_TRUE(Near(l.p, {0, 0}) && Near(l.d, {0, 0})) << zero;
  }
  std::string t;
  EXPECT_TRUE(d->GetStringValue("T", t, v));
  EXPECT_EQ(t, "hello");
  Cir2f c{};
  EXPECT_TRUE(d->GetCircleValue("C", c, v));
  EXPECT_FLOAT_EQ(c.r, 3);
  Cir3f c3{};
  EXPECT_TRUE(d->GetSphere3DValue("S3", c3, v));
  EXPECT_FLOAT_EQ(c3.r, 4);
  // Names: not twice, not with separators.
  EXPECT_FALSE(d->AddItem(Item(0, "S", "1"), true));
  for (const char* bad : {"", "a.b", "a,b", "a:b", "a(b", "a'b"}) EXPECT_FALSE(d->AddItem(Item(0, bad, "1"), true)) << bad;
  // The tool list's rule: a hyphen is no separator.
  EXPECT_TRUE(d->AddItem(Item(0, "Left-Edge", "1"), true));
  // A scalar text that is no number raises the conversion error.
  EXPECT_ANY_THROW(d->SetItemValue(d->Items().Item(0), "abc"));
}

TEST_F(DataTool, PersistanceDecidesWhatLoadingRestores) {
  for (bool persistant : {true, false}) {
    list.Clear();
    auto* d = Add<TExternalData>("D");
    d->Persistant = persistant;
    ASSERT_TRUE(d->AddItem(Item(0, "S", "1"), true));
    ASSERT_TRUE(d->AddItem(Item(1, "P", "(1;1)"), true));
    // The current values now differ from the initial texts (42 against 1, (7, 8) against (1, 1)),
    // so the loaded value tells which of the two was restored.
    d->SetFloatValue("S", 42);
    d->SetPointValue("P", {7, 8});
    Load(Save());
    auto* e = dynamic_cast<TExternalData*>(list.FindTool("D"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Items().Count(), 2);
    double s = 0;
    XYf p{};
    bool v = false;
    EXPECT_TRUE(e->GetFloatValue("S", s, v));
    EXPECT_TRUE(v);
    EXPECT_DOUBLE_EQ(s, persistant ? 42 : 1);
    EXPECT_TRUE(e->GetPointValue("P", p, v));
    EXPECT_TRUE(Near(p, persistant ? XYf{7, 8} : XYf{1, 1}));
  }
}

TEST_F(DataTool, StoredOrderAndResetToInitialValues) {
  auto* d = Add<TExternalData>("D");
  // The insertion order differs from the alphabetical one (Alpha, Mid, Zeta), so a store that
  // sorted its entries by name would fail the checks below.
  for (const char* n : {"Zeta", "Alpha", "Mid"}) ASSERT_TRUE(d->AddItem(Item(7, n, "(1;1)(2)"), true));
  // Set before saving and not again on the loaded tool, so the reset below depends on what loading
  // restores.
  d->InitValueOnReset = true;
  Load(Save());
  auto* e = dynamic_cast<TExternalData*>(list.FindTool("D"));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Items().Count(), 3);
  EXPECT_EQ(e->Items().Item(0).Name, "Zeta");
  EXPECT_EQ(e->Items().Item(1).Name, "Alpha");
  EXPECT_EQ(e->Items().Item(2).Name, "Mid");
  e->SetCircleValue("Alpha", {9, 9, 9});
  list.ResetAll();
  Cir2f c{};
  bool v = false;
  EXPECT_TRUE(e->GetCircleValue("Alpha", c, v));
  EXPECT_FLOAT_EQ(c.r, 2);
}

// ChildRef names the item that places the tool's own system; xAxisPoint is where the own point (1,
// 0) lands. A line also turns the system, but its length does not scale it: direction (0;2) sends
// (1, 0) to (4, 6), not (4, 7). A zero direction gives no angle, so the system is only moved.
TEST_F(DataTool, ReferenceItemPlacesProvidedSystem) {
  struct Case {
    int type;
    const char* text;
    XYf origin, xAxisPoint;
  } cases[] = {
      {1, "(4;5)", {4, 5}, {5, 5}},
      {2, "{(4;5)(0;2)}", {4, 5}, {4, 6}},
      {2, "{(4;5)(0;0)}", {4, 5}, {5, 5}},
      {7, "(4;5)(3)", {4, 5}, {5, 5}},  // circle: centre, no rotation
  };
  for (const Case& c : cases) {
    list.Clear();
    auto* d = Add<TExternalData>("D");
    ASSERT_TRUE(d->AddItem(Item(c.type, "R", c.text), true));
    d->ChildRef = "R";
    EXPECT_TRUE(Run(*d));
    EXPECT_TRUE(Near(Origin(*d), c.origin)) << c.text;
    EXPECT_TRUE(Near(FromOwn(*d, {1, 0}), c.xAxisPoint)) << c.text;
    EXPECT_EQ(CountItems(*d, "R"), 1) << c.text;
  }
}

// A failed update is reported, not only answered false.
class TFailingData : public TExternalData {
 public:
  static constexpr const char* ToolClassName = "TFailingDataTest";
  using TExternalData::TExternalData;
  std::string ClassName() const override { return ToolClassName; }
  // Makes the update throw while Execute is running.
  M33f GetReferenceSystem() override { throw std::runtime_error("no incoming system"); }
};

TEST_F(DataTool, FailedUpdateIsReported) {
  // The list creates tools by class name, so the class has to be registered before Add. The static
  // keeps a repeated run of the test in the same process from registering it twice.
  static const bool once = RegisterCheckerTool(9951, ToolClassOf<TFailingData>(), 1);
  (void)once;
  auto* d = Add<TFailingData>("D");
  ASSERT_TRUE(d->AddItem(Item(1, "P", "(1;1)"), true));
  d->ChildRef = "P";
  // Execute is called directly, not through the list's ExecuteTool, so the false answer comes from
  // the tool itself and the exception must not leave it.
  EXPECT_FALSE(d->Execute(image));
  EXPECT_TRUE(HasError("no incoming system"));
}


TEST_F(DataTool, RebuiltItemsDropTheOverlayItemsOfRemovedItems) {
  auto* d = Add<TExternalData>("D");
  ASSERT_TRUE(d->AddItem(Item(1, "P", "(3;4)"), true));
  ASSERT_TRUE(d->AddItem(Item(2, "L", "{(1;2)(3;4)}"), true));
  ASSERT_TRUE(d->AddItem(Item(7, "C", "(1;2)(3)"), true));
  ASSERT_NE(d->OverlayItems().FindDeclared("L"), nullptr);
  // The colour serves as a marker: an overlay item declared anew would not carry it.
  d->OverlayItems().SetItemColor("C", 0x123456);
  std::vector<std::unique_ptr<TExternalDataItem>> kept;
  // New objects in another order, with L left out. Overlay settings therefore have to follow the
  // item's name, not its address or position.
  kept.push_back(Item(7, "C", "(1;2)(3)"));
  kept.push_back(Item(1, "P", "(3;4)"));
  d->SetItems(std::move(kept));
  EXPECT_EQ(d->OverlayItems().FindDeclared("L"), nullptr);
  ASSERT_NE(d->OverlayItems().FindDeclared("P"), nullptr);
  ASSERT_NE(d->OverlayItems().FindDeclared("C"), nullptr);
  EXPECT_EQ(d->OverlayItems().FindDeclared("C")->Color, 0x123456u);  // kept items keep their settings
  EXPECT_EQ(d->OverlayItems().Count(), 2);
  d->SetItems({});
  EXPECT_EQ(d->OverlayItems().Count(), 0);
}

TEST_F(DataTool, ReadingTheConfigurationAgainClearsTheOverlayItemsWithTheItems) {
  auto* d = Add<TExternalData>("D");
  ASSERT_TRUE(d->AddItem(Item(1, "P", "(3;4)"), true));
  TVrkXXInifile store("Tools");
  // Only P is in the stored configuration; L is added afterwards and must be gone once it is read
  // again.
  d->WriteConfig(store, "Tools.D");
  ASSERT_TRUE(d->AddItem(Item(2, "L", "{(1;2)(3;4)}"), true));
  ASSERT_NE(d->OverlayItems().FindDeclared("L"), nullptr);
  d->ReadConfig(store, "Tools.D");
  EXPECT_EQ(d->Items().Count(), 1);
  EXPECT_EQ(d->OverlayItems().FindDeclared("L"), nullptr);
  EXPECT_NE(d->OverlayItems().FindDeclared("P"), nullptr);
  EXPECT_EQ(d->OverlayItems().Count(), 1);
}

}  // namespace
}  // namespace zyl::externaltest
