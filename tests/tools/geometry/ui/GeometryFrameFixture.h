// The geometry tool list fixture with a tool's frame opened on it, driven by real events.
#pragma once

#include <ostream>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tests/support/FrameTester.h"
#include "tools/geometry/GeometryFixture.h"
#include "tools/geometry/ui/GeometryToolFrames.h"

// Readable QString failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zyl::geotest {

class GeometryFrameFixture : public GeometryFixture, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    GeometryFixture::SetUp();
    ASSERT_TRUE(RegisterGeometryToolFrames());
  }
  void TearDown() override {
    frame.reset();
    GeometryFixture::TearDown();
  }

  // Adds the tool after the source and opens its frame.
  TCustomCheckerTool* AddAndOpen(const char* cls, const std::string& name = "Tool") {
    TCustomCheckerTool* t = list.AddTool(list.Count(), cls, name);
    EXPECT_TRUE(t) << cls;
    if (t) Open(*t);
    return t;
  }
  void Open(TCustomCheckerTool& t) { OpenFrame(t); }
};

}  // namespace zyl::geotest
