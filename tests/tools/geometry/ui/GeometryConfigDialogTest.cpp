// The frames inside the tool configuration dialog: made through the frame factory, applied
// with the dialog's own button, and a bad entry refused with the dialog's message.
#include <QPushButton>
#include <QTabWidget>

#include "GeometryFrameFixture.h"
#include "checker/DynVar.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PointFromLines.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace zyl::geotest {
namespace {

// Opens the real configuration dialog on a tool and supplies the apply handler that the dialog
// calls, so a click on its button goes through the frame, into the tool and on to a run in the
// test's list.
class GeometryConfigDialogTest : public GeometryFrameFixture {
 protected:
  std::unique_ptr<TCheckerToolConfigDlg> OpenDialog(TCustomCheckerTool& t) {
    auto dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, t);
    // The handler captures the fixture and the dialog refers to the tool, so the dialog must go
    // first. The tests hold it in a local that ends with the test body.
    dlg->OnApply = [this](TCheckerToolConfigDlg&, TCustomCheckerTool& tool, bool execute) {
      if (execute) list.ExecuteTool(tool, image, true);
    };
    dlg->show();
    return dlg;
  }
};

TEST_F(GeometryConfigDialogTest, ApplyRunsWhatTheFrameSet) {
  src->L1 = {{0, 0}, {1, 0}};
  // L2 is y = x + 5 and meets L1, the x axis, at (-5, 0). The directions differ by 45°, so the
  // obtuse angle is 180 - 45 = 135.
  src->L2 = {{0, 5}, {1, 1}};
  list.ExecuteTool(*src, image, true);
  auto* pf = Add<TPointFromLines>("TPointFromLines", "PF");
  auto dlg = OpenDialog(*pf);
  ASSERT_EQ(dlg->Frame()->objectName(), "TPointFromLinesConfig");
  EXPECT_EQ(dlg->Frame()->PageControl()->currentWidget()->objectName(), "tsSetup");  // opens on Setup
  // An ASSERT in this lambda leaves just the lambda; the test itself goes on with the next choice.
  auto choose = [&](const char* combo, const QString& text) {
    QComboBox* c = test::FindIn<QComboBox>(dlg->Frame(), combo);
    ASSERT_TRUE(c);
    test::ChooseIn(c, text);
    ASSERT_EQ(c->currentText(), text);
  };
  // The tool comes before its line, because choosing the tool is what fills the line combo.
  choose("cbTool1", "Src");
  choose("cbLine1", "L1");
  choose("cbTool2", "Src");
  choose("cbLine2", "L2");
  QTest::mouseClick(dlg->bApply, Qt::LeftButton);
  EXPECT_EQ(pf->Line1.Name, "L1");
  EXPECT_EQ(pf->Line2.Name, "L2");
  EXPECT_TRUE(Near(Point(*pf, "Point"), {-5, 0}));
  EXPECT_NEAR(Float(*pf, "VectorAngle"), 45, 1e-3);
  EXPECT_NEAR(Float(*pf, "AcuteAngle"), 45, 1e-3);
  EXPECT_NEAR(Float(*pf, "ObtuseAngle"), 135, 1e-3);
}

TEST_F(GeometryConfigDialogTest, BadNumberIsRefusedAndNothingIsWritten) {
  auto* nl = Add<TNormalLine>("TNormalLine", "NL");
  nl->LengthValue->Constant = 3;
  auto dlg = OpenDialog(*nl);
  auto* start = test::FindIn<QLineEdit>(dlg->Frame(), "eStart");
  auto* length = test::FindIn<QLineEdit>(dlg->Frame(), "eLength");
  auto* mid = test::FindIn<QRadioButton>(dlg->Frame(), "rbMidNormal");
  ASSERT_TRUE(start && length && mid);
  test::ClickOn(mid);
  test::TypeInto(length, "8");
  // Length and start type hold good entries at this point, so the checks below show that one bad
  // edit holds back the others as well.
  test::TypeInto(start, "1.2.3");
  TScopedPrompt prompt;
  prompt->Answers = {mrOk};
  QTest::mouseClick(dlg->bApply, Qt::LeftButton);
  ASSERT_FALSE(prompt->Messages().isEmpty());
  EXPECT_TRUE(prompt->LastMessage().startsWith("Configuration Error !")) << prompt->LastMessage().toStdString();
  EXPECT_FLOAT_EQ(nl->LengthValue->Constant, 3);  // untouched
  EXPECT_EQ(nl->Type, 0);
  // Just the bad edit is replaced. The 8 and the radio choice are still in the frame, so this
  // apply writes all three, with the comma read as a decimal point.
  test::TypeInto(start, "-0,5");
  QTest::mouseClick(dlg->bApply, Qt::LeftButton);
  EXPECT_FLOAT_EQ(nl->LengthValue->Constant, 8);
  EXPECT_FLOAT_EQ(nl->Start->Constant, -0.5f);
  EXPECT_EQ(nl->Type, 1);
}

}  // namespace
}  // namespace zyl::geotest
