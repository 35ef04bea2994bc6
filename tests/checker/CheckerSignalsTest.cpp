// The tool list's row notifications: a mirror that follows only the signals stays equal to
// the list through every kind of edit.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// Keeps a second list of names that is changed by the signal handlers alone; comparing it with
// Names() after an edit shows whether the signals told the whole story. The connections are
// declared after the list and are therefore destroyed before it.
class CheckerSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTools();
    conns.push_back(list.OnToolsAdded.Connect([this](int index, int count) {
      log.push_back("add " + std::to_string(index) + " " + std::to_string(count));
      // The tools are already in the list when the signal arrives, so their names can be read at
      // the new indices. Going upwards keeps each insert position right.
      for (int k = 0; k < count; ++k)
        mirror.insert(mirror.begin() + index + k, list.GetTool(index + k)->GetName());
    }));
    conns.push_back(list.OnToolsDeleted.Connect([this](int index, int count) {
      log.push_back("del " + std::to_string(index) + " " + std::to_string(count));
      mirror.erase(mirror.begin() + index, mirror.begin() + index + count);
    }));
    // The target index counts after the row was taken out, hence erase first and insert second.
    // With A B C, a move from 0 to 2 gives B C A.
    conns.push_back(list.OnToolsMoved.Connect([this](int from, int to, int count) {
      log.push_back("move " + std::to_string(from) + " " + std::to_string(to));
      ASSERT_EQ(count, 1);
      std::string n = mirror[from];
      mirror.erase(mirror.begin() + from);
      mirror.insert(mirror.begin() + to, n);
    }));
    // Arrives after the rename: the list answers the new name while the mirror still holds the old
    // one.
    conns.push_back(list.OnToolRenamed.Connect([this](int index, const std::string& old) {
      log.push_back("rename " + std::to_string(index) + " " + old);
      EXPECT_EQ(mirror[index], old);
      mirror[index] = list.GetTool(index)->GetName();
    }));
    // A reset carries no rows, so the mirror is read anew. That needs a finished list, which is
    // why no update may be open here.
    conns.push_back(list.OnListReset.Connect([this] {
      log.push_back("reset");
      EXPECT_EQ(list.UpdateCount(), 0);
      mirror = Names();
    }));
    conns.push_back(list.OnToolChanged.Connect([this](int index) { changed.push_back(index); }));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (int i = 0; i < list.Count(); ++i) n.push_back(list.GetTool(i)->GetName());
    return n;
  }
  // A negative position appends. The assertion leaves just this helper, not the calling test.
  void Add(const char* name, int at = -1) {
    ASSERT_TRUE(list.AddTool(at < 0 ? list.Count() : at, "TValueTool", name));
  }

  TChecker list;
  std::vector<TConnection> conns;
  std::vector<std::string> mirror, log;
  std::vector<int> changed;
};

}  // namespace

TEST_F(CheckerSignalsTest, EveryEditIsFollowedRowByRow) {
  Add("A");
  Add("B");
  Add("C");
  Add("D", 0);
  EXPECT_EQ(mirror, Names());
  // The block is reported as single-row moves, each with a count of 1, and its last row ends at
  // index 3.
  ASSERT_TRUE(list.MoveTools({0, 1}, 3));  // D A B C -> B C D A
  EXPECT_EQ(mirror, Names());
  ASSERT_TRUE(list.RenameTool(*list.FindTool("C"), "Cee"));
  EXPECT_EQ(mirror, Names());
  // From B Cee D A this takes out D and then B. Deleting row 0 first would shift D to index 1, and
  // the old index 2 would hit A.
  ASSERT_TRUE(list.DeleteTools({0, 2}));
  EXPECT_EQ(mirror, Names());
  EXPECT_EQ(log.back(), "del 0 1");  // later indices go first, each with its index of then
  EXPECT_EQ(log[log.size() - 2], "del 2 1");
  list.MoveTool(1, 0);
  EXPECT_EQ(mirror, Names());
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST_F(CheckerSignalsTest, LoadAndClearResetInsteadOfAddingRows) {
  Add("A");
  Add("B");
  TVrkXXInifile store("Vrk");
  list.SaveTools(store, "Tools");
  int listChanged = 0;
  TConnection c = list.OnChanged.Connect([&](TChecker&) { ++listChanged; });
  log.clear();
  ASSERT_TRUE(list.LoadTools(store, "Tools"));
  // Neither the removal of the old rows nor the arrival of the loaded ones is reported singly.
  EXPECT_EQ(log, std::vector<std::string>{"reset"});
  EXPECT_EQ(mirror, Names());
  EXPECT_EQ(listChanged, 0);  // silenced while loading
  EXPECT_FALSE(list.OnToolsAdded.Blocked());
  list.Clear();
  EXPECT_EQ(log.back(), "reset");
  EXPECT_TRUE(mirror.empty());
}

TEST_F(CheckerSignalsTest, ARenameThatThrowsLeavesTheUpdateBracketClosed) {
  Add("A");
  Add("B");
  list.OnGetConfigStore = [](TChecker&, IXInifile*&, std::string&) {
    throw std::runtime_error("store gone");
  };
  EXPECT_THROW(list.RenameTool(*list.GetTool(0), "Alpha"), std::runtime_error);
  EXPECT_EQ(list.UpdateCount(), 0);
  // The name index follows again: lookups by the new name and edits keep working.
  EXPECT_EQ(list.IndexOfTool(list.GetTool(0)->GetName()), 0);
  list.OnGetConfigStore = nullptr;
  Add("C");
  // Just the size is compared, so the test does not depend on which name the failed rename left on
  // the first tool.
  EXPECT_EQ(mirror.size(), 3u);
}

TEST_F(CheckerSignalsTest, ExecutionTellsEachRunToolAsChanged) {
  Add("A");
  Add("B");
  Add("C");
  // The fixture attaches no image cache, so the tools are set to run without an image.
  for (int i = 0; i < list.Count(); ++i) list.GetTool(i)->ImageIndex = -1;
  list.GetTool(1)->SetActive(false);
  changed.clear();
  list.ExecuteAll(-2);
  EXPECT_EQ(changed, (std::vector<int>{0, 1, 2}));  // the inactive one changed its state too
  list.NotifyToolChanged(*list.GetTool(2));
  EXPECT_EQ(changed.back(), 2);
  {
    // Notifications sent while the blocker lives are dropped, not held back: three from the run
    // and one direct call make four.
    TSignalBlocker quiet(list.OnToolChanged);
    list.NotifyToolChanged(*list.GetTool(0));
  }
  EXPECT_EQ(changed.size(), 4u);
}
