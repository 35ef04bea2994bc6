// The point-cloud tool list fixture with a tool's frame opened on it, driven by real events.
#pragma once

#include <ostream>
#include <string>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tests/support/FrameTester.h"
#include "tools/pointcloud/PointCloudFixture.h"
#include "tools/pointcloud/ui/PointCloudToolFrames.h"

// Readable QString failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zyl::pc3dtest {

class PointCloudFrameFixture : public PointCloudFixture, public test::TFrameTester<TCustomCheckerToolConfig> {
 protected:
  void SetUp() override {
    PointCloudFixture::SetUp();
    ASSERT_TRUE(RegisterPointCloudToolFrames());
  }
  void TearDown() override {
    frame.reset();
    PointCloudFixture::TearDown();
  }
  // Adds the tool after the others and opens its frame.
  TCustomCheckerTool* AddAndOpen(const char* cls, const std::string& name = "Tool") {
    TCustomCheckerTool* t = list.AddTool(list.Count(), cls, name);
    EXPECT_TRUE(t) << cls;
    if (t) OpenFrame(*t);
    return t;
  }
  // The frame runs like the configuration dialog: it applies, then the list runs.
  void RunOnChange() {
    QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [this] {
      Apply();
      Run();
    });
  }
  bool Enabled(const char* name) {
    QWidget* w = Find<QWidget>(name);
    return w && w->isEnabled();
  }
  // Shows the page of the control and clicks it.
  void ClickShown(const char* name) {
    ShowPage(name);
    Click(name);
  }
};

}  // namespace zyl::pc3dtest
