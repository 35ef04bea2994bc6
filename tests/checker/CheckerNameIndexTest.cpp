// The tool list's name index against a plain scan, through appends, inserts, deletes, moves
// and renames, inside and outside updates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

int Scan(const TChecker& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetTool(i)->GetName() == name) return i;
  return -1;
}

// Every name ever used, present or not, answers as a scan does.
void ExpectIndexMatchesScan(TChecker& list, const std::vector<std::string>& names) {
  for (const std::string& n : names) ASSERT_EQ(list.IndexOfTool(n), Scan(list, n)) << n;
}

enum class Op { Append, InsertFront, Delete, Move, Rename, SetName, Begin, End };

}  // namespace

TEST(CheckerNameIndex, AnswersAsAScanThroughEveryEdit) {
  RegisterTestTools();
  TChecker list;
  std::vector<std::string> names;
  unsigned seed = 17;
  int serial = 0;
  const Op ops[] = {Op::Append, Op::Append, Op::Append, Op::InsertFront, Op::Append, Op::Begin,
                    Op::Append, Op::Rename, Op::InsertFront, Op::Delete, Op::Append, Op::Move,
                    Op::End,    Op::Rename, Op::Delete,      Op::Move,   Op::Append, Op::Begin,
                    Op::Begin,  Op::Append, Op::End,         Op::Delete, Op::Rename, Op::End,
                    Op::SetName, Op::Append, Op::Begin,      Op::SetName, Op::Move,  Op::End};
  for (int round = 0; round < 6; ++round)
    for (Op op : ops) {
      seed = seed * 1103515245u + 12345u;
      const int pick = list.Count() > 0 ? static_cast<int>((seed >> 16) % static_cast<unsigned>(list.Count())) : 0;
      const std::string fresh = "T" + std::to_string(serial++);
      switch (op) {
        case Op::Append:
          ASSERT_NE(list.AddTool(list.Count(), "TValueTool", fresh), nullptr);
          names.push_back(fresh);
          break;
        case Op::InsertFront:
          ASSERT_NE(list.AddTool(0, "TValueTool", fresh), nullptr);
          names.push_back(fresh);
          break;
        case Op::Delete:
          if (list.Count() > 0) list.DeleteTool(pick);
          break;
        case Op::Move:
          if (list.Count() > 1) list.MoveTool(pick, list.Count() - 1 - pick);
          break;
        case Op::Rename:
          if (list.Count() > 0) {
            ASSERT_TRUE(list.RenameTool(*list.GetTool(pick), fresh));
            names.push_back(fresh);
          }
          break;
        case Op::SetName:  // behind the list's back
          if (list.Count() > 0) {
            list.GetTool(pick)->SetName(fresh);
            names.push_back(fresh);
          }
          break;
        case Op::Begin:
          list.BeginUpdate();
          break;
        case Op::End:
          list.EndUpdate();
          break;
      }
      ExpectIndexMatchesScan(list, names);
      // A used name is refused in and out of updates.
      if (list.Count() > 0) {
        EXPECT_EQ(list.AddTool(0, "TValueTool", list.GetTool(list.Count() / 2)->GetName()), nullptr);
      }
    }
  while (list.UpdateCount() > 0) list.EndUpdate();
  ExpectIndexMatchesScan(list, names);
}

// Inside one update a renamed tool is found by its new name, not by its old one (the store
// part of a rename looks tools up while the update is open).
TEST(CheckerNameIndex, RenameInsideAnUpdateIsSeenAtOnce) {
  RegisterTestTools();
  TChecker list;
  for (const char* n : {"A", "B", "C"}) list.AddTool(list.Count(), "TValueTool", n);
  list.BeginUpdate();
  ASSERT_EQ(list.IndexOfTool("B"), 1);
  ASSERT_TRUE(list.RenameTool(*list.GetTool(1), "Bee"));
  EXPECT_EQ(list.IndexOfTool("Bee"), 1);
  EXPECT_EQ(list.IndexOfTool("B"), -1);
  EXPECT_FALSE(list.RenameTool(*list.GetTool(0), "Bee"));
  list.EndUpdate();
  EXPECT_EQ(list.IndexOfTool("Bee"), 1);
}

// A tool renamed on its own (SetName, as loading and templates do) is found by its new name at
// once, its old name is free, and the new one is taken.
TEST(CheckerNameIndex, SetNameIsSeenAtOnce) {
  RegisterTestTools();
  TChecker list;
  for (const char* n : {"A", "B", "C"}) list.AddTool(list.Count(), "TValueTool", n);
  for (bool inUpdate : {false, true}) {
    if (inUpdate) list.BeginUpdate();
    ASSERT_NE(list.FindTool("B"), nullptr);  // the index holds "B"
    list.GetTool(1)->SetName(inUpdate ? "Bu" : "Bee");
    EXPECT_EQ(list.FindTool(inUpdate ? "Bu" : "Bee"), list.GetTool(1));
    EXPECT_EQ(list.FindTool("B"), nullptr);
    EXPECT_EQ(list.AddTool(0, "TValueTool", inUpdate ? "Bu" : "Bee"), nullptr);
    list.GetTool(1)->SetName("B");
    if (inUpdate) list.EndUpdate();
    EXPECT_EQ(list.IndexOfTool("B"), 1);
  }
}
