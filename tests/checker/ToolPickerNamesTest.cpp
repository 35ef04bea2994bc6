// Result names between their storage form (item names) and display form (captions), and the
// entry of the value-name picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "foundation/NamedValues.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// Results of every compound kind whose names and captions differ.
class TNamedShapes : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TNamedShapes"; }
  void DefineItems() override {
    AddFloatResult("Area", "Blob area", 1, "px");
    AddPointResult("Pos", "Position", 2, "mm");
    AddPoint3DResult("Pos", "Spatial position", 2, "mm");
    AddLineResult("Edge", "Edge line", 2, "mm");
    AddLine3DResult("Axis", "Axis line", 2, "mm");
    AddCircleResult("Hole", "Hole circle", 2, "mm");
    AddSphere3DResult("Ball", "Ball sphere", 2, "mm");
    AddPlane3DResult("Top", "Top plane", 2, "");
    AddTextResult("Code", "Read code");
  }
  bool Execute(void*) override { return true; }
};

template <class T>
T* Insert(TChecker& list, const std::string& name) {
  return static_cast<T*>(list.InsertTool(list.Count(), CreateCheckerTool<T>(list, name)));
}

}  // namespace

TEST(ToolPickerNames, TranslateByValueTypeBothWays) {
  TChecker list;
  auto* t = Insert<TNamedShapes>(list, "S");
  ASSERT_NE(t, nullptr);
  struct TCase {
    int type;
    const char* stored;
    const char* shown;
  };
  const TCase cases[] = {
      {vtScalar, "Area", "Blob area"},          {vtLogic, "Area", "Blob area"},
      {vtPoint, "Pos", "Position"},             {vtPoint3D, "Pos", "Spatial position"},
      {vtLine, "Edge", "Edge line"},            {vtLine3D, "Axis", "Axis line"},
      {vtCircle, "Hole", "Hole circle"},        {vtSphere3D, "Ball", "Ball sphere"},
      {vtPlane3D, "Top", "Top plane"},          {vtText, "Code", "Read code"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TranslateValueName(*t, c.stored, c.type, true), c.shown) << c.type;
    EXPECT_EQ(TranslateValueName(*t, c.shown, c.type, false), c.stored) << c.type;
    // A name of the other form, or of nothing, comes back unchanged.
    EXPECT_EQ(TranslateValueName(*t, c.shown, c.type, true), c.shown) << c.type;
    EXPECT_EQ(TranslateValueName(*t, "Nothing", c.type, false), "Nothing") << c.type;
  }
  // The kind decides which list is searched: a point's base name is no scalar item.
  EXPECT_EQ(TranslateValueName(*t, "Pos", vtScalar, true), "Pos");
  EXPECT_EQ(TranslateScalarName(*t, "Pos_x", true), "Position.x");
  EXPECT_EQ(TranslateValueName(*t, "Area", 16, true), "Area");  // beyond the types
  EXPECT_EQ(TranslatePointName(*t, "Pos", true, false), "Position");
  EXPECT_EQ(TranslatePointName(*t, "Pos", true, true), "Spatial position");
}

TEST(ToolPickerNames, ToolItemNamesKeepTheToolPart) {
  TChecker list;
  Insert<TNamedShapes>(list, "Shapes");
  EXPECT_EQ(TranslateToolItemName(list, "Shapes.Hole", vtCircle, true), "Shapes.Hole circle");
  EXPECT_EQ(TranslateToolItemName(list, "Shapes.Top plane", vtPlane3D, false), "Shapes.Top");
  // Names with more full stops split at the first one.
  EXPECT_EQ(TranslateToolItemName(list, "Shapes.No.Such", vtScalar, true), "Shapes.No.Such");
  for (const char* unchanged : {"Other.Area", "Area", ".Area", ""})
    EXPECT_EQ(TranslateToolItemName(list, unchanged, vtScalar, true), unchanged);
}

TEST(ToolPickerNames, CompoundResultListsOfOneTool) {
  TChecker list;
  auto* t = Insert<TNamedShapes>(list, "S");
  TTextList names, captions;
  ListToolPointResults(*t, names, false, false);
  ListToolPointResults(*t, captions, true, true);
  // The tool's own compound lists, in declaration order (points include the points of lines
  // and the centres of circles).
  EXPECT_EQ(names, (TTextList{"Pos", "Edge_p", "Edge_v", "Hole"}));
  EXPECT_EQ(captions.front(), "Spatial position");
  EXPECT_EQ(captions.size(), t->ListPointItems(true).size());
  names.clear();
  ListToolLineResults(*t, names, true, false);
  EXPECT_EQ(names, (TTextList{"Edge line"}));
  names.clear();
  ListToolTextResults(*t, names, false);
  EXPECT_EQ(names, (TTextList{"Code", "StatusText"}));
}

TEST(ToolPickerNames, ResolvePickerEntry) {
  RegisterTestTools();
  TChecker list;
  ASSERT_TRUE(list.AddTool(0, "TValueTool", "A"));
  auto* s = Insert<TNamedShapes>(list, "S");
  ASSERT_TRUE(list.AddTool(2, "TValueTool", "C"));

  // A tool's name: that tool, and every tool's name in list order.
  TTextList texts{"kept"};
  EXPECT_EQ(ResolvePickerEntry(list, "S", "whatever", texts), s);
  EXPECT_EQ(texts, (TTextList{"kept", "A", "S", "C"}));

  // The word names a result by storage name, else by display name: its tool's results.
  for (const char* word : {"S.Area", "S.Blob area"}) {
    texts.clear();
    EXPECT_EQ(ResolvePickerEntry(list, "S.Ar", word, texts), s) << word;
    ASSERT_FALSE(texts.empty()) << word;
    EXPECT_EQ(texts.front(), "S.Area") << word;
    EXPECT_EQ(texts.size(), static_cast<size_t>(s->Results().Count())) << word;
  }

  // The word equal to the name, or naming nothing: none, nothing appended.
  struct TCase {
    const char* name;
    const char* word;
  };
  for (const TCase& c : {TCase{"S.Area", "S.Area"}, TCase{"x", "S.Nothing"}, TCase{"x", "Nobody.Area"},
                         TCase{"", ""}}) {
    texts.clear();
    EXPECT_EQ(ResolvePickerEntry(list, c.name, c.word, texts), nullptr) << c.name << "/" << c.word;
    EXPECT_TRUE(texts.empty()) << c.name << "/" << c.word;
  }
}
