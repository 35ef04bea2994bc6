// A toolbox passes changes of its inner list on to the outer list, except those made quietly.
#include "ToolboxFixture.h"

#include "tools/external/ExternalPoint.h"

namespace zyl::toolboxtest {
namespace {

using ToolBoxQuiet = ToolboxFixture;

TEST_F(ToolBoxQuiet, QuietInnerChangesAreNotPassedOnButStillTracked) {
  TToolBox* box = AddBox(list, "Box");
  int changed = 0;
  auto link = list.OnToolChanged.Connect([&](int) { ++changed; });
  Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "Loud");
  EXPECT_EQ(changed, 1);

  TExternalPoint* p = nullptr;
  {
    TChecker::TQuietScope quiet(box->InnerList(), true);
    EXPECT_FALSE(box->InnerList().Announcing());
    p = Add<TExternalPoint>(box->InnerList(), "TExternalPoint", "P");
    box->SetChildReference(p);
    box->SetVisReference(2, p);
    box->InnerList().DeleteTool(box->InnerList().IndexOf(p));
  }
  EXPECT_TRUE(box->InnerList().Announcing());
  EXPECT_EQ(changed, 1);
  // The toolbox still forgot the tool that went.
  EXPECT_EQ(box->ChildReference(), nullptr);
  EXPECT_EQ(box->VisReferenceKind(), 1);
  EXPECT_EQ(box->InnerList().Count(), 1);

  box->InnerList().DeleteTool(0);
  EXPECT_EQ(changed, 2);
}

}  // namespace
}  // namespace zyl::toolboxtest
