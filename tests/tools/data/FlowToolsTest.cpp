/*
 * Tests the jump tool, with separators as the tools it jumps over or back to, and the separator
 * itself. The order returned by Run shows the path taken: a backward jump repeats a block, a
 * forward jump leaves one out. The jump count lives on between runs until ResetAll, so the tests
 * decide by their resets whether a limit is used up within one run or over several.
 */
#include <algorithm>

#include "DataToolsFixture.h"
#include "checker/DynVar.h"
#include "foundation/VrkXXInifile.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/Goto.h"
#include "tools/data/Separator.h"

using namespace zyl;
using namespace zyl::datatest;

namespace {

class TGotoTest : public DataToolsFixture {
 protected:
  // Tools T0..T<n-1> (separators) with a goto inserted at `at`.
  TGoto* Build(int n, int at, const std::string& dest, int maxCnt) {
    // n counts the goto as well, and the separators keep their index as name: Build(7, 5, "T2", 3)
    // gives T0 to T4, Goto and T6, with no T5.
    for (int i = 0; i < n; ++i) {
      if (i == at) {
        g = Add<TGoto>("TGoto", "Goto");
        g->Destination->Constant = dest;
        g->MaxCnt->Constant = maxCnt;
      } else {
        Add("TSeparator", "T" + std::to_string(i));
      }
    }
    return g;
  }
  static int Count(const std::vector<std::string>& order, const std::string& name) {
    return static_cast<int>(std::count(order.begin(), order.end(), name));
  }
  TGoto* g = nullptr;
};

}  // namespace

TEST_F(TGotoTest, BackwardJumpLoopsUntilTheLimit) {
  Build(7, 5, "T2", 3);
  list.ResetAll();
  auto order = Run(list);
  // One normal pass plus three jumps makes four runs of the block, the goto included.
  for (const char* t : {"T2", "T3", "T4", "Goto"}) EXPECT_EQ(Count(order, t), 4) << t;
  for (const char* t : {"T0", "T1", "T6"}) EXPECT_EQ(Count(order, t), 1) << t;
  EXPECT_EQ(g->GetResultFloat("Count"), 3);
  EXPECT_TRUE(g->ReferenceValid);
  EXPECT_TRUE(g->DependsOn(list.FindTool("T2")));
  EXPECT_FALSE(g->DependsOn(list.FindTool("T3")));

  // Without a reset the counter stays at the limit: no more jumps.
  order = Run(list);
  EXPECT_EQ(Count(order, "T2"), 1);
  EXPECT_EQ(g->GetResultFloat("Count"), 3);
  list.ResetAll();
  EXPECT_EQ(g->JumpCount(), 0);
  EXPECT_EQ(Count(Run(list), "T2"), 4);
}

TEST_F(TGotoTest, ForwardJumpSkipsUntilTheLimitIsUsedUp) {
  Build(6, 1, "T4", 2);
  // The only reset in this test. Each run then uses one of the two jumps, so the third run finds
  // none left and goes straight through.
  list.ResetAll();
  std::vector<std::string> skip{"T0", "Goto", "T4", "T5"};
  EXPECT_EQ(Run(list), skip);
  EXPECT_EQ(Run(list), skip);
  std::vector<std::string> all{"T0", "Goto", "T2", "T3", "T4", "T5"};
  EXPECT_EQ(Run(list), all);
  EXPECT_EQ(g->GetResultFloat("Count"), 2);
}

TEST_F(TGotoTest, BadDestinationsAreInvalidAndNeverJump) {
  // An empty name, an unknown tool and the goto itself. The goto ends in Error, which Run still
  // lists, so all three tools appear.
  for (const char* dest : {"", "Nowhere", "Goto"}) {
    list.Clear();
    Build(3, 1, dest, 5);
    list.ResetAll();
    EXPECT_EQ(Run(list).size(), 3u) << dest;
    EXPECT_FALSE(g->ReferenceValid) << dest;
    EXPECT_EQ(g->State(), toolstate::Error);
    EXPECT_EQ(g->JumpTarget(), -1);
    EXPECT_EQ(g->GetResultFloat("Count"), 0);
    EXPECT_FALSE(g->StatusTextItem()->GetAsText().empty()) << dest;
  }
}

TEST_F(TGotoTest, ZeroOrNegativeLimitNeverJumps) {
  for (int limit : {0, -4}) {
    list.Clear();
    Build(4, 2, "T0", limit);
    list.ResetAll();
    EXPECT_EQ(Run(list).size(), 4u);
    // A limit that allows no jump is a legal setting and not a configuration error.
    EXPECT_TRUE(g->ReferenceValid);
  }
}

TEST_F(TGotoTest, LoopLimitLinkedToAnExternalScalar) {
  auto* n = Add<TExternalScalar>("TExternalScalar", "N");
  Add("TSeparator", "Body");
  auto* go = Add<TGoto>("TGoto", "Goto");
  go->Destination->Constant = "Body";
  go->MaxCnt->SetLinkedItem(n->Results().FindItem("Value"));
  // 2.9 becomes 2 jumps, so Body runs 1 + 2 = 3 times; rounding would give 4.
  n->SetValue(2.9);  // truncated
  list.ResetAll();
  auto order = Run(list);
  EXPECT_EQ(Count(order, "Body"), 3);
  EXPECT_TRUE(go->DependsOn(n));
}

TEST_F(TGotoTest, SettingsRoundTripAndSelfDestinationIsEmptiedOnRead) {
  Build(4, 3, "T1", 7);
  auto* n = Add<TExternalScalar>("TExternalScalar", "N");
  (void)n;
  std::string xml = Save(list);
  TChecker fresh;
  Load(fresh, xml);
  auto* r = dynamic_cast<TGoto*>(fresh.FindTool("Goto"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Destination->Constant, "T1");
  EXPECT_EQ(r->MaxCnt->Constant, 7);
  EXPECT_EQ(r->MaxCnt->LinkedItem(), nullptr);

  TVrkXXInifile store("Tools");
  g->WriteConfig(store, "G");
  EXPECT_EQ(store.ReadString("G", "Goto", "?"), "T1");
  // An unlinked MaxCnt still writes its link key, as an empty text, whereas the destination has no
  // link key at all.
  EXPECT_EQ(store.ReadString("G", "MaxCntVI", "?"), "");
  EXPECT_FALSE(store.ValueExists("G", "GotoVI"));
  // The tool's own name as destination would be a jump to itself, so reading replaces it with an
  // empty text.
  store.WriteString("G", "Goto", "Goto");
  g->ReadConfig(store, "G");
  EXPECT_EQ(g->Destination->Constant, "");
}

TEST(TSeparatorTest, AlwaysValidWithoutOwnResults) {
  ASSERT_TRUE(RegisterDataTools());
  TChecker list;
  auto* s = list.AddTool(0, "TSeparator", "Sep");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Execute(nullptr));
  EXPECT_TRUE(s->ReferenceValid);
  EXPECT_EQ(s->Results().FindItem("Value"), nullptr);
  EXPECT_EQ(s->Results().Count(), 3);  // only the framework's status items
}
