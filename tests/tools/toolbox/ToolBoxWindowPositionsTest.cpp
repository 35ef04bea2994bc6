// Tools inside toolboxes keep their window positions in the toolbox's section: the inner
// list's settings-store request answers "<outer>.<toolbox>.ToolBox", also in nested toolboxes.
#include "ToolboxFixture.h"

#include "tools/external/ExternalPoint.h"

namespace zyl::toolboxtest {
namespace {

// Holds one tool a single toolbox deep and another two deep, so that the section paths are checked
// both directly and through nesting. The pointers are those made by Build; after a Load they must
// be found again by name.
class ToolBoxPositions : public ToolboxFixture {
 protected:
  // Box{P}, Outer{Inner{Q}}.
  void Build() {
    TToolBox* box = AddBox(list, "Box");
    p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
    outer = AddBox(list, "Outer");
    inner = AddBox(outer->InnerList(), "Inner");
    q = Add<TExternalPoint>(inner->InnerList(), "TExternalPoint", "Q");
  }
  // Asks a list for its settings store just as the list's handler offers it. Both answers start
  // empty, so a list without a handler, or one whose handler finds nothing, gives a null store and
  // "".
  static std::string Request(TChecker& l, IXInifile** storeOut = nullptr) {
    IXInifile* s = nullptr;
    std::string section;
    if (l.OnGetConfigStore) l.OnGetConfigStore(l, s, section);
    if (storeOut) *storeOut = s;
    return section;
  }

  TExternalPoint* p = nullptr;
  TExternalPoint* q = nullptr;
  TToolBox* outer = nullptr;
  TToolBox* inner = nullptr;
};

TEST_F(ToolBoxPositions, InnerListsAnswerTheToolboxSection) {
  Build();
  IXInifile* s = nullptr;
  EXPECT_EQ(Request(p->Checker(), &s), "Tools.Box.ToolBox");
  EXPECT_EQ(s, &store);
  // Each level extends the answer of the list above: Outer makes "Tools.Outer.ToolBox" and Inner
  // adds ".Inner.ToolBox".
  EXPECT_EQ(Request(q->Checker(), &s), "Tools.Outer.ToolBox.Inner.ToolBox");
  EXPECT_EQ(s, &store);
  // Without a store above, none below either.
  list.OnGetConfigStore = nullptr;
  // The request climbs to the top list each time it is made, so removing the handler there takes
  // effect at once.
  EXPECT_EQ(Request(q->Checker(), &s), "");
  EXPECT_EQ(s, nullptr);
}

TEST_F(ToolBoxPositions, InnerPositionsAreStoredUnderTheToolboxAndComeBack) {
  Build();
  struct Case {
    const char* tool;
    const char* section;
  } cases[] = {{"P", "Tools.Box.ToolBox.P"}, {"Q", "Tools.Outer.ToolBox.Inner.ToolBox.Q"}};
  // The arguments are left, top, width and height. P and Q get different numbers, so positions
  // stored under the wrong tool would show.
  p->ConfigPositions.Store("1920x1080", 10, 20, 640, 480);
  p->ResultPositions.Store("1280x1024", 1, 2, 0, 0);
  q->ConfigPositions.Store("1920x1080", 11, 21, 641, 481);
  q->ResultPositions.Store("1280x1024", 3, 4, 0, 0);
  Save();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::string base = c.section;
    // The default -1 marks a missing entry, which no stored position here could be mistaken for.
    EXPECT_EQ(store.ReadInteger(base + ".GUI.Config.1920x1080", "W", -1), c.tool[0] == 'P' ? 640 : 641);
    EXPECT_EQ(store.ReadInteger(base + ".GUI.Results.1280x1024", "T", -1), c.tool[0] == 'P' ? 2 : 4);
  }

  Load();
  auto* box = dynamic_cast<TToolBox*>(list.FindTool("Box"));
  outer = dynamic_cast<TToolBox*>(list.FindTool("Outer"));
  ASSERT_TRUE(box && outer);
  // Found through the newly loaded outer toolbox, since the old inner pointer belongs to the tools
  // before Load.
  inner = dynamic_cast<TToolBox*>(outer->InnerList().FindTool("Inner"));
  ASSERT_TRUE(inner);
  TCustomCheckerTool* lp = box->InnerList().FindTool("P");
  TCustomCheckerTool* lq = inner->InnerList().FindTool("Q");
  ASSERT_TRUE(lp && lq);
  ASSERT_NE(lp->ConfigPositions.Find("1920x1080"), nullptr);
  EXPECT_EQ(lp->ConfigPositions.Find("1920x1080")->Height, 480);
  ASSERT_NE(lq->ConfigPositions.Find("1920x1080"), nullptr);
  EXPECT_EQ(lq->ConfigPositions.Find("1920x1080")->Left, 11);
  ASSERT_NE(lq->ResultPositions.Find("1280x1024"), nullptr);
  EXPECT_EQ(lq->ResultPositions.Find("1280x1024")->Top, 4);

  // The tool's stored text is found through the request: a position changed in the store
  // comes back into the nested tool.
  store.WriteInteger("Tools.Outer.ToolBox.Inner.ToolBox.Q.GUI.Config.1920x1080", "W", 800);
  // The tool's own text is set again unchanged, so the new width can come only from the store: 641
  // becomes 800.
  lq->SetConfigText(lq->GetConfigText());
  EXPECT_EQ(lq->ConfigPositions.Find("1920x1080")->Width, 800);
}

TEST_F(ToolBoxPositions, RenamedNestedToolTakesItsStoredPositionsAlong) {
  Build();
  q->ConfigPositions.Store("1920x1080", 5, 6, 700, 500);
  // The rename moves what is stored, so the positions must be in the store first.
  Save();
  ASSERT_TRUE(inner->InnerList().RenameTool(*q, "R"));
  EXPECT_EQ(store.ReadInteger("Tools.Outer.ToolBox.Inner.ToolBox.R.GUI.Config.1920x1080", "W", -1), 700);
  // The old section is gone and R has the width of 700 without another Save: the section is moved,
  // not copied.
  EXPECT_FALSE(store.SectionExists("Tools.Outer.ToolBox.Inner.ToolBox.Q"));
}

}  // namespace
}  // namespace zyl::toolboxtest
