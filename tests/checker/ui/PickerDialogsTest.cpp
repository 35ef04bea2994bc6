// The picker dialogs, driven through the scripted prompt.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "checker/ui/FrameFixture.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/SharedDialogs.h"

namespace zyl::uitest {

namespace {
// Picks the row with the text and answers OK; records the offered rows.
std::function<int(QDialog&)> Pick(const QString& text, QStringList* offered = nullptr) {
  // The text is copied into the hook but the row list is held by pointer, so it must outlive the
  // hook. Rows are appended, never cleared: running the same hook twice would record them twice.
  return [text, offered](QDialog& d) {
    auto* lb = d.findChild<QListWidget*>("lb");
    if (offered)
      for (int i = 0; i < lb->count(); ++i) *offered << lb->item(i)->text();
    auto found = lb->findItems(text, Qt::MatchExactly);
    // Without an exact match the dialog keeps its own current row and is still accepted, so a
    // misspelt text shows up in the caller's checks, not here.
    if (!found.isEmpty()) lb->setCurrentItem(found.first());
    return int(QDialog::Accepted);
  };
}
}  // namespace

TEST_F(FrameFixture, SelectReferenceToolOffersPixelsAndEarlierReferenceTools) {
  // The list is now A, Shape, Dyn, R, and T follows. Of the four tools before T only R is offered,
  // beside the fixed "<Pixels>" row.
  auto* r = AddTool<TRefTool>(list, "R");
  auto* t = AddTool<TValueTool>(list, "T");
  TCustomCheckerTool* ref = nullptr;
  QStringList offered;
  TScopedPrompt p;
  p->OnExec = Pick("R", &offered);
  ASSERT_TRUE(SelectReferenceTool(nullptr, list, *t, ref, 1));
  EXPECT_EQ(offered, (QStringList{"<Pixels>", "R"}));
  EXPECT_EQ(ref, r);
  // Pixels is a real choice that is reported as true with a null tool. Callers must therefore read
  // the return value, not the pointer, to tell it from a cancelled dialog.
  p->OnExec = Pick("<Pixels>");
  ASSERT_TRUE(SelectReferenceTool(nullptr, list, *t, ref, 1));
  EXPECT_EQ(ref, nullptr);
  p->OnExec = [](QDialog&) { return int(QDialog::Rejected); };
  EXPECT_FALSE(SelectReferenceTool(nullptr, list, *t, ref, 1));
}

TEST_F(FrameFixture, SelectGuardSetsTheToolsGuardText) {
  TScopedPrompt p;
  QStringList offered;
  // Guards are offered as tool name, dot, result name; the fixture's A stands before Dyn, so its
  // Value is among the rows.
  p->OnExec = Pick("A.Value", &offered);
  ASSERT_TRUE(SelectGuard(nullptr, *dyn));
  EXPECT_EQ(offered.first(), "<None>");
  EXPECT_TRUE(dyn->HasGuard());
  p->OnExec = Pick("<None>");
  ASSERT_TRUE(SelectGuard(nullptr, *dyn));
  EXPECT_FALSE(dyn->HasGuard());
  // A result offered by its display name guards by its storage name.
  TVectorItem* score = shape->Results().FindItem("Score");
  // Score is marked as a logic result before the dialog opens, and the caption then changes the
  // offered row from "Shape.Score" to "Shape.Is good".
  TCustomCheckerTool::SetLogicResultItem(score, true);
  score->SetCaption("Is good");
  p->OnExec = Pick("Shape.Is good");
  ASSERT_TRUE(SelectGuard(nullptr, *dyn));
  // The guard keeps the storage name, so the text stays independent of the caption shown to the
  // user.
  EXPECT_EQ(dyn->GetGuardText(), "Shape.Score");
}

TEST_F(FrameFixture, SelectConfigVariantToolOffersNoneFirst) {
  auto* v = AddTool<TVariantTool>(list, "V");
  auto* t = AddTool<TValueTool>(list, "T");
  TCustomCheckerTool* variant = nullptr;
  QStringList offered;
  TScopedPrompt p;
  p->OnExec = Pick("V", &offered);
  ASSERT_TRUE(SelectConfigVariantTool(nullptr, list, *t, variant));
  // V is the only variant tool before T. "<None>" comes first and, like "<Pixels>" above, returns
  // true with a null pointer.
  EXPECT_EQ(offered, (QStringList{"<None>", "V"}));
  EXPECT_EQ(variant, v);
  p->OnExec = Pick("<None>");
  ASSERT_TRUE(SelectConfigVariantTool(nullptr, list, *t, variant));
  EXPECT_EQ(variant, nullptr);
}

TEST_F(FrameFixture, ImageIndexDialogTakesNumbersFromOneAndValueTools) {
  TImageIndexDlg dlg(nullptr, dyn, list);
  EXPECT_EQ(dlg.windowTitle(), "Select Image");
  ASSERT_NE(dlg.findChild<QLabel*>("lText"), nullptr);  // the field says what it takes
  EXPECT_TRUE(dlg.findChild<QLabel*>("lText")->text().startsWith("Image number"));
  EXPECT_EQ(dlg.Edit()->text(), "1");
  dlg.Edit()->setText("3");
  // The user counts images from one and the index from zero, so "3" gives 2. A plain number leaves
  // no reference.
  EXPECT_EQ(dlg.GetImageIndex(), 2);
  EXPECT_EQ(dlg.GetReference(), nullptr);
  dlg.Edit()->setText("A");
  EXPECT_TRUE(dlg.IsValidEntry("A"));
  // With a tool name the index falls back to 0 and the reference carries the tool's "Value"
  // result, so callers need to look at both.
  EXPECT_EQ(dlg.GetImageIndex(), 0);
  EXPECT_EQ(dlg.GetReference(), a->Results().FindItem("Value"));
  EXPECT_FALSE(dlg.IsValidEntry("-1"));
  EXPECT_FALSE(dlg.IsValidEntry("Shape"));  // no "Value" result
  EXPECT_TRUE(dlg.IsValidEntry("0"));
  dlg.Edit()->setText("-1");
  EXPECT_FALSE(dlg.findChild<QPushButton*>("bOK")->isEnabled());
}

// The dialog is the shared edit-with-browse dialog: "..." lists the earlier value tools and
// puts the chosen one into the edit; OK is the default button and follows the entry.
TEST_F(FrameFixture, ImageIndexDialogIsAnEditWithBrowseDialog) {
  TImageIndexDlg dlg(nullptr, dyn, list);
  // Qt's cast checks the real base class through the meta-object, so this fails if the dialog
  // stops deriving from the shared one.
  ASSERT_NE(qobject_cast<TTextEditBrowseDlg*>(&dlg), nullptr);
  auto* browse = dlg.findChild<QToolButton*>("bBrowse");
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->text(), "...");
  EXPECT_TRUE(browse->isEnabled());
  auto* ok = dlg.findChild<QPushButton*>("bOK");
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  TScopedPrompt p;
  QStringList offered;
  p->OnExec = Pick("A", &offered);
  QTest::mouseClick(browse, Qt::LeftButton);
  // Only A is listed: Shape has no "Value" result, and Dyn is the tool being edited, not one
  // before it.
  EXPECT_EQ(offered, (QStringList{"A"}));
  EXPECT_EQ(dlg.Edit()->text(), "A");
  EXPECT_TRUE(ok->isEnabled());
  p->OnExec = [](QDialog&) { return int(QDialog::Rejected); };
  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_EQ(dlg.Edit()->text(), "A");  // cancelled: the text stays
}

TEST_F(FrameFixture, ToolGroupsWithoutAGroupListAskNothing) {
  TScopedPrompt p;
  EXPECT_FALSE(SelectToolGroup(nullptr, *dyn));
  // Starts as true so that the false expected below can only have been written by the call.
  bool accepted = true;
  EXPECT_TRUE(SelectToolGroups(nullptr, list, &accepted).empty());
  EXPECT_FALSE(accepted);
  // No hook is set here; the empty record list shows that neither call opened a dialog or a
  // message.
  EXPECT_TRUE(p->Records.empty());
}

}  // namespace zyl::uitest
