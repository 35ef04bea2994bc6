/*
 * Checks that limits entered in the multi-blob frame arrive in the right bounds of the tool and
 * show up again in a second frame. One table ties each control-name suffix to an index in the
 * tool's Constraints or Conditions; it drives both the filling and the comparison. Controls are
 * mostly found by object name, so renaming one breaks these tests at run time, not at compile
 * time.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/MultiBlob.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/MultiBlobConfig.h"

namespace zyl {
namespace {

class MultiBlobConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    tool = dynamic_cast<TMultiBlob*>(list.AddTool(0, "TMultiBlob", "MB"));
    ASSERT_TRUE(tool);
    auto factory = CheckerClassList().FindConfigFrame(TMultiBlob::ConfigFrameClass);
    ASSERT_TRUE(factory);
    // A frame of another class makes the cast null, which the next assertion catches before the
    // frame is used.
    frame.reset(qobject_cast<TMultiBlobConfig*>(factory(*tool, nullptr)));
    ASSERT_TRUE(frame);
    frame->ToolToControls(*tool);
  }
  // Ticks and fills the limit controls named prefix + "ActiveMin" + suffix and so on.
  void Fill(const QString& prefix, const QString& suffix, const char* min, const char* max, bool invert) {
    // Names are put together from the parts: "Cond" and "HoleCount" give cbCondActiveMinHoleCount
    // and eCondMinHoleCount, an empty prefix gives cbActiveMinHoleCount and eMinHoleCount.
    // findChild returns null when no control has that name and type, and the assertion below then
    // prints the parts.
    auto* amin = frame->findChild<QCheckBox*>("cb" + prefix + "ActiveMin" + suffix);
    auto* amax = frame->findChild<QCheckBox*>("cb" + prefix + "ActiveMax" + suffix);
    auto* emin = frame->findChild<QLineEdit*>("e" + prefix + "Min" + suffix);
    auto* emax = frame->findChild<QLineEdit*>("e" + prefix + "Max" + suffix);
    ASSERT_TRUE(amin && amax && emin && emax) << (prefix + suffix).toStdString();
    amin->setChecked(true);
    amax->setChecked(true);
    emin->setText(min);
    emax->setText(max);
    auto* inv = frame->findChild<QCheckBox*>("cb" + prefix + "Invert" + suffix);
    // An empty prefix means a constraint; the invert argument has no effect there.
    if (prefix.isEmpty()) {
      EXPECT_EQ(inv, nullptr) << "constraints have no invert box: " << suffix.toStdString();
    } else {
      ASSERT_TRUE(inv) << suffix.toStdString();
      inv->setChecked(invert);
    }
  }
  TChecker list;
  TMultiBlob* tool = nullptr;
  std::unique_ptr<TMultiBlobConfig> frame;
};

TEST_F(MultiBlobConfigTest, ConstraintsConditionsAndContrastRoundTrip) {
  using M = TMultiBlob;
  // The texts go into the edits and the doubles are what the tool must hold afterwards. The
  // condition flag picks the array that index refers to; it is needed because suffixes such as
  // BlobArea and HoleCount occur in both.
  struct TCase {
    bool condition;
    int index;
    const char* suffix;
    const char* min;
    const char* max;
    double minValue, maxValue;
  };
  // No two rows have the same pair of limits, so bounds stored under another row's index do not go
  // unnoticed.
  const TCase cases[] = {
      {false, M::ctContourArea, "ContourArea", "5.5", "500", 5.5, 500},
      {false, M::ctBlobArea, "BlobArea", "4", "400", 4, 400},
      {false, M::ctHoleCount, "HoleCount", "1", "3", 1, 3},
      {false, M::ctHoleArea, "HoleArea", "0.5", "20", 0.5, 20},
      {false, M::ctCircularity, "Circularity", "0.7", "1", 0.7, 1},
      {false, M::ctIntensity, "Intensity", "90", "250", 90, 250},
      {true, M::cdBlobCount, "BlobCount", "1", "2", 1, 2},
      {true, M::cdHoleCount, "HoleCount", "0", "4", 0, 4},
      {true, M::cdIgnoredHoleCount, "IgnoredHoleCount", "2", "5", 2, 5},
      {true, M::cdBlobArea, "BlobArea", "10", "99.5", 10, 99.5},
      {true, M::cdBlobCoverage, "BlobCoverage", "20", "80", 20, 80},
  };
  // The parity of the index decides the invert box: even ticks it, odd clears it. Neighbouring
  // conditions thus differ, and a shift by one index shows.
  for (const TCase& c : cases) Fill(c.condition ? "Cond" : "", c.suffix, c.min, c.max, c.index % 2 == 0);
  // Contrast is a member of its own outside both arrays, so it is filled and checked apart from
  // the table.
  Fill("Cond", "Contrast", "15", "120", true);
  frame->eCondLoContrastPercentile->setText("10");
  frame->eCondHiContrastPercentile->setText("90");
  frame->cbContainedAsHoles->setChecked(true);
  frame->cbAsPercentile->setChecked(true);
  frame->cbInvertThreshold->setChecked(true);
  frame->eMinThreshold->setText("5");
  frame->eMaxThreshold->setText("95");
  frame->ValidateControls();
  frame->ControlsToTool();
  for (const TCase& c : cases) {
    const TMultiBlob::TBounds& b = c.condition ? tool->Conditions[c.index] : tool->Constraints[c.index];
    EXPECT_TRUE(b.ActiveMin && b.ActiveMax) << c.suffix;
    // A tolerance is used because limits such as 0.7 have no exact binary form.
    EXPECT_NEAR(b.Min, c.minValue, 1e-6) << c.suffix;
    EXPECT_NEAR(b.Max, c.maxValue, 1e-6) << c.suffix;
    if (c.condition) {
      EXPECT_EQ(b.Invert, c.index % 2 == 0) << c.suffix;
    }
  }
  EXPECT_TRUE(tool->Contrast.ActiveMin && tool->Contrast.Invert);
  EXPECT_DOUBLE_EQ(tool->Contrast.Max, 120);
  EXPECT_EQ(tool->ContrastLow, 10);
  EXPECT_EQ(tool->ContrastHigh, 90);
  EXPECT_TRUE(tool->ContainedAsHoles);
  EXPECT_TRUE(tool->AsPercentile);
  EXPECT_TRUE(tool->InvertThreshold);
  EXPECT_FLOAT_EQ(tool->ThresholdMax, 95);

  TMultiBlobConfig again;
  again.ToolToControls(*tool);
  // 99.5 and 0.5 are exact in binary, so plain equality holds here.
  EXPECT_EQ(again.findChild<QLineEdit*>("eCondMaxBlobArea")->text().toDouble(), 99.5);
  EXPECT_EQ(again.findChild<QLineEdit*>("eMinHoleArea")->text().toDouble(), 0.5);
  EXPECT_EQ(again.eCondHiContrastPercentile->text(), "90");
  EXPECT_TRUE(again.findChild<QCheckBox*>("cbCondInvertContrast")->isChecked());

  // the counts take whole numbers only
  for (const char* e : {"eMinHoleCount", "eCondMaxBlobCount", "eCondMinIgnoredHoleCount"}) {
    frame->findChild<QLineEdit*>(e)->setText("2.5");
    EXPECT_ANY_THROW(frame->ValidateControls()) << e;
    // Putting a whole number back leaves the next edit as the only bad one, so each throw belongs
    // to the edit named in its message.
    frame->findChild<QLineEdit*>(e)->setText("2");
  }
  // With all three counts whole again validation passes, so the fractions alone caused the throws.
  frame->ValidateControls();
}

}  // namespace
}  // namespace zyl
