// Dynamic parameters in edits: constants, links by display name, the browse button, and a
// link that survives renaming its source tool.
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameFixture.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/TagNameSelectDlg.h"

namespace zyl::uitest {

TEST_F(FrameFixture, DynFloatShowsConstantOrLinkAndTakesBoth) {
  QLineEdit edit;
  // Three decimals turn 0.12345 into "0.123". The edit thus holds rounded text, not the full
  // constant.
  dyn->Threshold->Constant = 0.12345f;
  DynFloatToEdit(&edit, nullptr, *dyn->Threshold, 3);
  EXPECT_EQ(edit.text(), "0.123");
  // Text that names a result becomes a link to the result item itself. Text that is a number
  // becomes the constant and drops the link, with a comma accepted as decimal sign: "2,5" gives
  // 2.5.
  edit.setText("Shape.Score");
  EditToDynFloat(&edit, nullptr, *dyn->Threshold);
  EXPECT_EQ(dyn->Threshold->LinkedItem(), shape->Results().FindItem("Score"));
  DynFloatToEdit(&edit, nullptr, *dyn->Threshold, 3);
  EXPECT_EQ(edit.text(), "Shape.Score");
  edit.setText("2,5");
  EditToDynFloat(&edit, nullptr, *dyn->Threshold);
  EXPECT_EQ(dyn->Threshold->LinkedItem(), nullptr);
  EXPECT_FLOAT_EQ(dyn->Threshold->Constant, 2.5f);
}

TEST_F(FrameFixture, DynXYZWfEditsShowAndTakeEachComponent) {
  TDynXYZWf* q = dyn->AddDynXYZWf({1.5f, 2.25f, 3, 4}, "Quat", true);
  QLineEdit x, y, z, w;
  DynXYZWfToEdits(&x, nullptr, &y, nullptr, &z, nullptr, &w, nullptr, *q, 1);
  // One decimal at most and no trailing zeros: 3 stays "3". 2.25 lies exactly between two
  // candidates and goes to the even digit, "2.2".
  EXPECT_EQ(QStringList({x.text(), y.text(), z.text(), w.text()}), QStringList({"1.5", "2.2", "3", "4"}));
  w.setText("Shape.Score");
  z.setText("-7,5");
  EditsToDynXYZWf(&x, nullptr, &y, nullptr, &z, nullptr, &w, nullptr, *q);
  EXPECT_EQ(q->W->LinkedItem(), shape->Results().FindItem("Score"));
  EXPECT_FLOAT_EQ(q->Z->Constant, -7.5f);
  EXPECT_FLOAT_EQ(q->X->Constant, 1.5f);
}

TEST_F(FrameFixture, DynEditRefusesTextThatIsNeitherNameNorNumber) {
  QLineEdit edit("Nope.Nothing");
  // The check alone already throws, so a frame can refuse the text before it writes anything. The
  // integer edit refuses the same text while it is being applied.
  EXPECT_THROW(CheckDynFloatEdit(&edit, *dyn->Threshold), EConvertError);
  EXPECT_THROW(EditToDynInt(&edit, nullptr, *dyn->Count), EConvertError);
  edit.setText("7");
  EditToDynInt(&edit, nullptr, *dyn->Count);
  EXPECT_EQ(dyn->Count->Constant, 7);
}

TEST_F(FrameFixture, LinkSurvivesRenameOfTheSourceTool) {
  QLineEdit edit("Shape.Score");
  EditToDynFloat(&edit, nullptr, *dyn->Threshold);
  // The link holds the result item and not the typed text. After the rename the edit shows
  // "Gauge.Score", and applying that text finds the same item again.
  ASSERT_TRUE(list.RenameTool(*shape, "Gauge"));
  DynFloatToEdit(&edit, nullptr, *dyn->Threshold, 3);
  EXPECT_EQ(edit.text(), "Gauge.Score");
  EditToDynFloat(&edit, nullptr, *dyn->Threshold);
  EXPECT_EQ(dyn->Threshold->LinkedItem(), shape->Results().FindItem("Score"));
}

TEST_F(FrameFixture, BrowseClickWithoutOpenFrameDoesNothing) {
  QLineEdit edit;
  QPushButton browse;
  // Passing the button connects it to the edit. The fixture's frame exists but was never bound to
  // this tool, so the click finds no open frame and no picker appears.
  DynFloatToEdit(&edit, &browse, *dyn->Threshold, 3);
  TScopedPrompt p;
  QTest::mouseClick(&browse, Qt::LeftButton);
  EXPECT_TRUE(p->Records.empty());
}

TEST_F(FrameFixture, BrowseClickOpensThePickerOfTheOpenFrame) {
  frame->ToolToControls(*dyn);
  QLineEdit edit;
  QPushButton browse;
  DynFloatToEdit(&edit, &browse, *dyn->Threshold, 3);
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    auto& pick = dynamic_cast<TTagNameSelectDlg&>(d);
    pick.SelectObject("A");
    pick.SelectValue("Value");
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(&browse, Qt::LeftButton);
  EXPECT_EQ(edit.text(), "A.Value");
  // The picker only fills in the text; the link is made when the edit is applied.
  EditToDynFloat(&edit, &browse, *dyn->Threshold);
  EXPECT_EQ(dyn->Threshold->LinkedItem(), a->Results().FindItem("Value"));
}

TEST_F(FrameFixture, DynStringTakesAnyOtherTextAsConstant) {
  QLineEdit edit("some label");
  // A string parameter has no invalid text: what names no result is kept as the constant, where
  // the number edits would throw.
  EditToDynString(&edit, nullptr, *dyn->Label);
  EXPECT_EQ(dyn->Label->Constant, "some label");
  EXPECT_EQ(dyn->Label->LinkedItem(), nullptr);
}

}  // namespace zyl::uitest
