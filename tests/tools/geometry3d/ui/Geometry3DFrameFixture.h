// The 3D tool list fixture with a tool's frame opened on it, driven by real events.
#pragma once

#include <ostream>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tests/support/FrameTester.h"
#include "tools/geometry3d/Geometry3DFixture.h"
#include "tools/geometry3d/ui/Geometry3DToolFrames.h"

// Readable QString failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zyl::geo3dtest {

class Geometry3DFrameFixture : public Geometry3DFixture, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    ASSERT_TRUE(RegisterGeometry3DToolFrames());
  }
  void TearDown() override {
    frame.reset();
    Geometry3DFixture::TearDown();
  }
  // Adds the tool after the source and opens its frame.
  TCustomCheckerTool* AddAndOpen(const char* cls, const std::string& name = "Tool") {
    TCustomCheckerTool* t = list.AddTool(list.Count(), cls, name);
    EXPECT_TRUE(t) << cls;
    if (t) OpenFrame(*t);
    return t;
  }
  bool Enabled(const char* name) {
    QWidget* w = Find<QWidget>(name);
    return w && w->isEnabled();
  }
};

}  // namespace zyl::geo3dtest
