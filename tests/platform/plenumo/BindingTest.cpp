// The binding: the linked entry points make a tool's view available; dropping the binding,
// or an entry point, makes it unavailable for that view's life; a library that also offers
// a state setter gives no entry point.
#include <gtest/gtest.h>

#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {
namespace {

struct Rebind {
  ~Rebind() { plenumo::Bind(); }
};

void SetState(kravik::ArrState) {}

TEST(PlenumoBindingTest, AvailabilityFollowsTheBindingAtCreation) {
  Rebind restore;
  EXPECT_TRUE(TPlenumoCApi().IsAvailable());
  plenumo::TPlenumoEntries e = plenumo::LinkedEntries();
  e.SetArrState = &SetState;
  plenumo::BindEntries(e);
  TPlenumoCApi setter;
  EXPECT_FALSE(setter.IsAvailable());
  EXPECT_EQ(setter.FitCylinder_7, nullptr);
  e.SetArrState = nullptr;
  e.CalculateNormals = nullptr;  // not needed by every tool
  plenumo::BindEntries(e);
  TPlenumoCApi noNormals;
  EXPECT_TRUE(noNormals.IsAvailable());
  EXPECT_EQ(noNormals.CalculateNormals, nullptr);
  e.icp = nullptr;
  plenumo::BindEntries(e);
  EXPECT_FALSE(TPlenumoCApi().IsAvailable());
  TPlenumoCApi before;  // taken while bound
  plenumo::Unbind();
  TPlenumoCApi after;
  EXPECT_FALSE(after.IsAvailable());
  EXPECT_EQ(after.FitSphere, nullptr);
  plenumo::Bind();
  EXPECT_FALSE(after.IsAvailable());  // for its life
  EXPECT_TRUE(TPlenumoCApi().IsAvailable());
}

}  // namespace
}  // namespace zyl
