// A tool action that changes the tool while its frame is open ("Set ROI" from the clipboard)
// reaches the frame: the frame shows the new settings and asks its dialog to apply.
#include <QLineEdit>
#include <gtest/gtest.h>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolClipboard.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/Signal.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"

namespace zyl {
namespace {

// A region of points set through the command protocol.
class TRoiFrameTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TRoiFrameTool"; }
  bool Execute(void*) override { return true; }
  bool ExecuteCmd(TZylCmd& cmd, std::string&) override {
    bool closed = false;
    return GetSetRoiPoints(cmd, roi, closed);
  }
  XYfArr roi;
};

// Shows the region in an edit and writes it back, as region frames do.
class TRoiFrame : public TCustomCheckerToolConfig {
 public:
  TRoiFrame() { eRoi = new QLineEdit(this); }
  void ToolToControls(TCustomCheckerTool& tool) override {
    TCustomCheckerToolConfig::ToolToControls(tool);
    ++shows;
    eRoi->setText(QString::fromStdString(XYfArrToStr(static_cast<TRoiFrameTool&>(tool).roi, lkParen, 5)));
  }
  void ControlsToTool() override {
    TCustomCheckerToolConfig::ControlsToTool();
    static_cast<TRoiFrameTool*>(Tool())->roi = StrToXYfArr(eRoi->text().toStdString());
  }
  QLineEdit* eRoi;
  int shows = 0;
};

const TToolAction* SetRoiAction(TVisualCheckerTool& tool) {
  for (const auto& a : tool.Actions())
    if (a.Caption == "Set ROI") return &a;
  return nullptr;
}

struct ConfigFrameActionTest : ::testing::Test {
  TChecker list;
  TRoiFrameTool* a = nullptr;
  TRoiFrameTool* b = nullptr;
  std::vector<int> listChanges;
  TConnection conn;
  void SetUp() override {
    a = static_cast<TRoiFrameTool*>(list.InsertTool(0, CreateCheckerTool<TRoiFrameTool>(list, "A")));
    b = static_cast<TRoiFrameTool*>(list.InsertTool(1, CreateCheckerTool<TRoiFrameTool>(list, "B")));
    ASSERT_TRUE(a && b);
    a->roi = {{0, 0}, {9, 9}};
    conn = list.OnToolChanged.Connect([this](int i) { listChanges.push_back(i); });
  }
  void TearDown() override { ClipboardText().SetText(""); }
};

}  // namespace

TEST_F(ConfigFrameActionTest, SetRoiWhileTheFrameIsOpenShowsAndAppliesTheNewRegion) {
  auto frame = std::make_unique<TRoiFrame>();
  int applies = 0;
  // What the configuration dialog does on the frame's change: write the controls back.
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, [&](TCustomCheckerToolConfig* f) {
    ++applies;
    f->ControlsToTool();
  });
  frame->ToolToControls(*a);
  ASSERT_EQ(frame->eRoi->text(), "((0;0)(9;9))");

  const TToolAction* setRoi = SetRoiAction(*a);
  ASSERT_NE(setRoi, nullptr);
  ClipboardText().SetText("((1;2)(3;4)(5;6))");
  ASSERT_TRUE(a->ExecuteAction(*setRoi));
  EXPECT_EQ(applies, 1);
  EXPECT_EQ(frame->shows, 2);
  // The apply wrote the pasted region back, not the one the frame showed before.
  ASSERT_EQ(a->roi.size(), 3u);
  EXPECT_FLOAT_EQ(a->roi[2].x, 5);
  EXPECT_FLOAT_EQ(a->roi[2].y, 6);
  EXPECT_EQ(frame->eRoi->text(), "((1;2)(3;4)(5;6))");
  EXPECT_TRUE(listChanges.empty());  // the frame's dialog announces it, not the action

  // Bound to another tool, the first one's actions go back to the list.
  frame->ToolToControls(*b);
  EXPECT_FALSE(static_cast<bool>(a->OnConfigFrameChanged));
  ClipboardText().SetText("((7;7)(8;8))");
  ASSERT_TRUE(a->ExecuteAction(*setRoi));
  EXPECT_EQ(applies, 1);
  EXPECT_EQ(listChanges, (std::vector<int>{0}));

  // A frame that goes leaves no hook behind.
  ASSERT_TRUE(static_cast<bool>(b->OnConfigFrameChanged));
  frame.reset();
  EXPECT_FALSE(static_cast<bool>(b->OnConfigFrameChanged));
  EXPECT_FALSE(b->ConfigFrameOpen);
  ClipboardText().SetText("((1;1)(2;2))");
  ASSERT_TRUE(b->ExecuteAction(*SetRoiAction(*b)));
  EXPECT_EQ(listChanges, (std::vector<int>{0, 1}));
}

}  // namespace zyl
