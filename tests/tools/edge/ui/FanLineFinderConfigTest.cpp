/*
 * Tests the settings frame that the radial and the arcial line finder share. Each tool gets a
 * frame from the factory registered under its frame class name; values typed there are applied and
 * compared with the tool's fields. The two frames differ in some controls, which the test checks
 * too.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "tests/support/FrameTester.h"
#include "tools/edge/ArcialLineFinder.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/RadialLineFinder.h"
#include "tools/edge/ui/FanLineFinderConfig.h"

namespace zyl {
namespace {

// Goes through the registered factory instead of constructing the frame, so the registration is
// tested as well. The caller owns the frame, which is already filled from the tool.
std::unique_ptr<TFanLineFinderConfig> Open(TCustomCheckerTool& tool, const char* cls) {
  auto factory = CheckerClassList().FindConfigFrame(cls);
  EXPECT_TRUE(factory);
  std::unique_ptr<TFanLineFinderConfig> f(qobject_cast<TFanLineFinderConfig*>(factory(tool, nullptr)));
  f->ToolToControls(tool);
  return f;
}

void Type(QWidget* frame, const char* name, const QString& text) {
  test::TypeInto(test::FindIn<QLineEdit>(frame, name), text);
}

TEST(FanLineFinderConfig, RadialAndArcialSettingsRoundTrip) {
  ASSERT_TRUE(RegisterEdgeTools());
  TChecker list;
  auto* r = dynamic_cast<TRadialLineFinder*>(list.AddTool(0, "TRadialLineFinder", "R"));
  auto* a = dynamic_cast<TArcialLineFinder*>(list.AddTool(1, "TArcialLineFinder", "A"));
  ASSERT_TRUE(r && a);
  auto fr = Open(*r, TRadialLineFinder::ConfigFrameClass);
  Type(fr.get(), "eCenterX", "12.5");
  Type(fr.get(), "eSectorB", "90");
  // The decimal comma is accepted: 1.5 is expected in the tool.
  Type(fr.get(), "eCombStep", "1,5");
  Type(fr.get(), "eGood", "33");
  Type(fr.get(), "eNormalizeWidth", "5");
  fr->findChild<QComboBox*>("cbPolarity")->setCurrentIndex(2);
  fr->findChild<QComboBox*>("cbMode")->setCurrentIndex(1);
  fr->ValidateControls();
  fr->ControlsToTool();
  EXPECT_FLOAT_EQ(r->Center.x, 12.5f);
  EXPECT_FLOAT_EQ(r->SectorWid, 90);
  EXPECT_FLOAT_EQ(r->CombStep, 1.5f);
  EXPECT_EQ(r->Good, 33);
  EXPECT_EQ(r->NormalizeWidth, 5);
  EXPECT_EQ(r->Polarity, 2);
  EXPECT_EQ(r->EdgeMode, 1);
  EXPECT_TRUE(fr->findChild<QWidget*>("bPasteROI"));
  auto fa = Open(*a, TArcialLineFinder::ConfigFrameClass);
  // The paste button belongs to the radial frame only, although both tools use the same frame
  // type.
  EXPECT_FALSE(fa->findChild<QWidget*>("bPasteROI"));
  ASSERT_TRUE(fa->findChild<QLineEdit*>("eGoodFraction"));
  Type(fa.get(), "eGoodFraction", "45.5");
  Type(fa.get(), "eRangeB", "40");
  fa->ControlsToTool();
  EXPECT_FLOAT_EQ(a->GoodFraction, 45.5f);
  EXPECT_FLOAT_EQ(a->RangeWid, 40);
  Type(fa.get(), "eRangeB", "x");
  // Validation reads the widgets alone, so the unreadable text throws without having been applied.
  EXPECT_THROW(fa->ValidateControls(), std::runtime_error);
}

}  // namespace
}  // namespace zyl
