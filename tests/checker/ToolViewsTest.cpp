/*
 * Checks how a tool reaches its image view, bitmap and scene view, and how an action container
 * answers indices outside its range. A tool holds no view itself: the list's event maps an index
 * to a view, and a separately set provider maps that view to a scene. Both hooks return null when
 * they have nothing to give, and the tests follow that null through the chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ToolViews.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/DebugPrint.h"
#include "foundation/XBitmap.h"
#include "views/OverlayImage.h"
#include "TestTools.h"

namespace zyl {
namespace {

using namespace testtools;

class TNoScene : public IToolSceneView {
 public:
  int AddPoints(const std::string&, const void*, TItemColor, bool) override { return 0; }
  int AddPolyline(const std::string&, const void*, bool, TItemColor, bool) override { return 0; }
  void RemoveObject(int) override {}
  bool GetObjectVisible(int) const override { return false; }
  void SetObjectVisible(int, bool) override {}
  std::weak_ptr<const void> LifeToken() const override { return life; }
  std::shared_ptr<const void> life = std::make_shared<int>(0);
};

TEST(ToolViewsTest, ViewsComeFromTheListsImageViewEvent) {
  RegisterTestTools();
  TChecker list;
  auto* tool = list.AddTool(0, "TShapeTool", "T");
  ASSERT_NE(tool, nullptr);
  // With no handler on the list, the lookup must give null rather than call an empty function.
  EXPECT_EQ(GetToolImageView(*tool, 0), nullptr);  // no event
  EXPECT_EQ(GetImageBitmap(*tool), nullptr);

  TBitmap bmp(4, 3, pf24bit);
  TOverlayImage views[2]{TOverlayImage(&bmp), TOverlayImage(nullptr)};
  list.OnGetOverlayImage = [&](TChecker&, int i) -> TOverlayImage* {
    return i >= 0 && i < 2 ? &views[i] : nullptr;
  };
  EXPECT_EQ(GetToolImageView(*tool, 1), &views[1]);
  EXPECT_EQ(GetToolImageView(*tool, 2), nullptr);
  // The calls without an index argument take the view number from ImageIndex.
  tool->ImageIndex = 0;
  EXPECT_EQ(GetOverlayImage(*tool), &views[0]);
  EXPECT_EQ(GetImageBitmap(*tool), &bmp);
  tool->ImageIndex = 1;
  EXPECT_EQ(GetImageBitmap(*tool), nullptr);  // a view without a bitmap

  EXPECT_EQ(GetToolSceneView(*tool, 0), nullptr);  // no provider
  TNoScene scene;
  // The provider sees only the view pointer, so index 1 fails here, while index 5 fails earlier
  // because the handler returns no view.
  SetToolSceneViewProvider([&](TOverlayImage* v) -> IToolSceneView* {
    return v == &views[0] ? &scene : nullptr;
  });
  EXPECT_EQ(GetToolSceneView(*tool, 0), &scene);
  EXPECT_EQ(GetToolSceneView(*tool, 1), nullptr);
  EXPECT_EQ(GetToolSceneView(*tool, 5), nullptr);
  // The provider is not tied to the list and captures locals by reference, so it is removed before
  // they go.
  SetToolSceneViewProvider(nullptr);
}

TEST(ToolViewsTest, GetActionByIndexAndWrongIndicesOnTheConsole) {
  std::vector<TToolAction> actions{{"Set ROI", "SET;OBJECT=ROI;SOURCE=CLIPBOARD", 1, "Ctrl+Z"},
                                   {"Other", "RESET", 0, ""}};
  TActionContainer c(actions);
  std::string console;
  ConsoleSink old = SetConsoleSink([&](const std::string& t) { console += t; });
  ASSERT_NE(c.GetAction(1), nullptr);
  EXPECT_EQ(c.GetAction(1)->Caption, "Other");
  EXPECT_EQ(console, "");
  EXPECT_EQ(c.GetAction(2), nullptr);
  EXPECT_EQ(c.GetAction(-1), nullptr);
  // The old sink returns before console, which the lambda captures by reference, leaves scope.
  SetConsoleSink(old);
  EXPECT_NE(console.find("TActionContainer.GetAction[2]"), std::string::npos);
  EXPECT_NE(console.find("TActionContainer.GetAction[-1]"), std::string::npos);
}

}  // namespace
}  // namespace zyl
