// The list fillers of the pickers: only earlier tools, nearest first.
#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/TestTools.h"
#include "checker/ToolPickers.h"
#include "checker/ui/FrameFixture.h"
#include "tools/data/DataToolsRegistration.h"

namespace zyl::uitest {

// An asking tool limits the list to the tools in front of it, in reverse order and without itself:
// C gets B, A. A null asking tool gives the whole list in list order.
TEST(ToolPickers, ToolsBeforeNearestFirstAndWholeListInOrder) {
  TChecker list;
  AddTool<TValueTool>(list, "A");
  AddTool<TValueTool>(list, "B");
  auto* c = AddTool<TValueTool>(list, "C");
  TTextList before, all;
  ListToolsBefore(list, before, c);
  ListToolsBefore(list, all, nullptr);
  EXPECT_EQ(before, (TTextList{"B", "A"}));
  EXPECT_EQ(all, (TTextList{"A", "B", "C"}));
}

TEST(ToolPickers, ResultNamesInBlocksNearestToolFirst) {
  TChecker list;
  auto* a = AddTool<TValueTool>(list, "A");
  a->AddFloatResult("a2", "Second", 1, "");
  AddTool<TRefTool>(list, "B");
  auto* c = AddTool<TValueTool>(list, "C");
  // Names are built from a result's identifier and captions from its display text, so the same
  // result is A.a2 in one list and A.Second in the other.
  TTextList names, captions;
  ListResultNames(list, c, names);
  ListResultCaptions(list, c, captions);
  // Every tool also carries the standard results; B's block comes before A's.
  auto pos = [&](const TTextList& l, const std::string& s) {
    return std::find(l.begin(), l.end(), s) - l.begin();
  };
  // pos answers the list size for an absent entry, so this makes sure B.Angle is present before
  // its position is compared.
  ASSERT_LT(pos(names, "B.Angle"), static_cast<long>(names.size()));
  EXPECT_LT(pos(names, "B.Angle"), pos(names, "A.Value"));
  // Only the tool blocks are reversed; inside a block the results keep their own order, so Value
  // stays ahead of the added a2.
  EXPECT_LT(pos(names, "A.Value"), pos(names, "A.a2"));
  EXPECT_LT(pos(captions, "A.Value"), pos(captions, "A.Second"));
  // The asking tool's own results are not offered to it.
  EXPECT_EQ(std::count(names.begin(), names.end(), "C.Value"), 0);
}

TEST(ToolPickers, GuardCandidatesOfferLogicToolsAndGuardsUsedLater) {
  ASSERT_TRUE(RegisterDataTools());
  TChecker list;
  list.AddTool(0, "TExternalScalar", "Num");
  list.AddTool(1, "TLogicTool", "Ok");
  auto* ask = AddTool<TValueTool>(list, "Ask");
  auto* later = AddTool<TValueTool>(list, "Later");
  // Later stands behind Ask, yet its guard is offered to Ask, listed under its guard caption. Num
  // is read by that guard but is no candidate under its own name.
  later->SetGuardText("Num.Value > 3");
  TTextList g;
  ListGuardCandidates(list, g, ask);
  EXPECT_NE(std::find(g.begin(), g.end(), "Ok"), g.end());
  EXPECT_NE(std::find(g.begin(), g.end(), later->GetGuardCaption()), g.end());
  EXPECT_EQ(std::find(g.begin(), g.end(), "Num"), g.end());
}

namespace {
// Two logic results besides the standard ones.
class TTwoFlagsTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TTwoFlagsTool"; }
  void DefineItems() override {
    AddLogicResult("P", "First");
    AddLogicResult("Q", "Second");
  }
  bool Execute(void*) override { return true; }
};
}  // namespace

// Each logic result is one candidate: with an asking tool every one goes to the top in turn,
// so the nearest tool's last result comes first; without one they follow in list order.
TEST(ToolPickers, GuardCandidatesTakeLogicResultsOneByOne) {
  TChecker list;
  AddTool<TTwoFlagsTool>(list, "F");
  AddTool<TTwoFlagsTool>(list, "G");
  auto* ask = AddTool<TValueTool>(list, "Ask");
  TTextList near, all;
  ListGuardCandidates(list, near, ask);
  // F puts First and then Second on top, giving F.Second, F.First. G does the same above them,
  // which yields G.Second, G.First, F.Second, F.First.
  EXPECT_EQ(near, (TTextList{"G.Second", "G.First", "F.Second", "F.First"}));
  ListGuardCandidates(list, all, nullptr);
  // With no asking tool nothing is left out, so Ask adds its own Value at the end.
  EXPECT_EQ(all, (TTextList{"F.First", "F.Second", "G.First", "G.Second", "Ask.Value"}));
}

TEST(ToolPickers, KindListsStartWithNone) {
  TChecker list;
  AddTool<TValueTool>(list, "A");
  auto* s = AddTool<TShapeTool>(list, "Shape");
  auto* last = AddTool<TValueTool>(list, "Last");
  TTextList none, points;
  // Only A stands before Shape and it has no point result, so the none entry is alone. Seen from
  // Last, Shape is in front and qualifies.
  ListPointResultTools(list, none, s, false);
  ListPointResultTools(list, points, last, false);
  EXPECT_EQ(none, (TTextList{kNoneEntry}));
  EXPECT_EQ(points, (TTextList{kNoneEntry, "Shape"}));
}

TEST(ToolPickers, ReferenceToolsProvideEveryNeededKind) {
  TChecker list;
  AddTool<TRefTool>(list, "R");
  AddTool<TValueTool>(list, "V");
  auto* t = AddTool<TValueTool>(list, "T");
  TTextList r2, r3;
  // R satisfies a need of 1 but not a need of 3, and V satisfies neither. Unlike the point list,
  // this one has no none entry, so it can be empty.
  ListReferenceTools(list, r2, 1, t);
  ListReferenceTools(list, r3, 3, t);
  EXPECT_EQ(r2, (TTextList{"R"}));
  EXPECT_TRUE(r3.empty());
}

// The split is at the first dot, so Blob.Area.x gives Blob and Area.x. A name without a dot, or
// with nothing in front of it, is refused.
TEST(ToolPickers, SplitItemName) {
  std::string t, i;
  EXPECT_TRUE(SplitItemName("Blob.Area.x", t, i));
  EXPECT_EQ(t, "Blob");
  EXPECT_EQ(i, "Area.x");
  EXPECT_FALSE(SplitItemName(".Area", t, i));
  EXPECT_FALSE(SplitItemName("Area", t, i));
}

}  // namespace zyl::uitest

#include <QComboBox>

#include "cameras/CustomImageSource.h"
#include "checker/ImageCache.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/BitmapList.h"

namespace zyl::uitest {

namespace {
// Supplies three images, CamA to CamC, for the indexes 0 to 2.
class TNames : public TCustomImageSource {
 public:
  int GetCount() override { return 3; }
  std::string GetName(int i) override { return std::string("Cam") + char('A' + i); }
};
}  // namespace

TEST(ToolPickers, ImageCombosFollowTheImageSource) {
  TChecker list;
  auto* t = AddTool<TValueTool>(list, "T");
  QComboBox combo;
  FillImageCombo(*t, 1, &combo);
  // The fillers reach the image names through the cache of the list that owns the tool. Without a
  // cache the combo stays empty and a name lookup answers -1.
  EXPECT_EQ(combo.count(), 0);  // no cache
  EXPECT_EQ(ImageIndexOfName(*t, "CamB"), -1);
  TBitmapList images;
  TImageCache cache(&images);
  TNames names;
  cache.ImageSource = &names;
  list.ImageCache = &cache;
  FillImageNameCombo(*t, "CamC", &combo);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(GetComboImageName(&combo), "CamC");
  // An index beyond the three images selects the first one and is not wrapped round, which would
  // have given CamB. The index -1 selects nothing, so the name read back is empty.
  FillImageCombo(*t, 7, &combo);
  EXPECT_EQ(GetComboImageName(&combo), "CamA");
  FillImageCombo(*t, -1, &combo);
  EXPECT_EQ(GetComboImageName(&combo), "");
  // The cache is declared after the list and so is destroyed before it; the pointer is taken back
  // so that the list does not keep the address of a dead cache.
  list.ImageCache = nullptr;
}

}  // namespace zyl::uitest
