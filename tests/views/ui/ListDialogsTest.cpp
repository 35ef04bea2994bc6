/*
 * Drives the list dialogs through Qt's test mouse and keyboard and checks texts, enabled states
 * and resulting lists. The tests use the dialogs' public child widgets, so a click runs the same
 * slots as a user's click, and the outcome is read back through getters such as SelectedImages()
 * or GetItems(). Where a modal run is needed, a TScopedPrompt supplies an OnExec or OnPopup
 * handler, ExecDialog() hands the dialog to it, and the handler's return value becomes the answer.
 * That handler has to be set before ExecDialog() is called.
 */
#include <QFormLayout>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "foundation/ui/ScriptedPrompt.h"
#include "views/ui/ListBoxDlg.h"
#include "views/ui/OverviewSetupDlg.h"

using namespace zyl;

namespace {

// The item rectangle is in viewport coordinates, so the events go to the viewport and not to the
// tree. With twice set, the plain click comes first and the row is already current when the double
// click arrives.
void ClickRow(QTreeWidget* l, int row, bool twice = false) {
  const QPoint at = l->visualItemRect(l->topLevelItem(row)).center();
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
  if (twice) QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST(OverviewSetupDlg, DefaultsAndTexts) {
  // The first flag decides whether the panel group is offered, the second whether the image lists
  // are; other tests here turn each of them off.
  TOverviewSetupDlg d(nullptr, true, true);
  EXPECT_EQ(d.windowTitle(), "Layout setup");
  EXPECT_EQ(d.Name(), "");
  EXPECT_FALSE(d.AutoAdd());
  EXPECT_EQ(d.Layout(), 2);
  EXPECT_EQ(d.Rows(), 1);
  EXPECT_EQ(d.Cols(), 2);
  EXPECT_EQ(d.PanelMode(), 0);
  EXPECT_EQ(d.PanelSize(), 85);
  EXPECT_EQ(d.cbPanelAlign->currentIndex(), -1);
  EXPECT_EQ(d.PanelAlign(), 2);  // none chosen reads as bottom
  EXPECT_TRUE(d.ShowCaptions());
  EXPECT_TRUE(d.ShowStatusbars());
  EXPECT_TRUE(d.AutoAlign());
  EXPECT_FALSE(d.ShowPath());
  EXPECT_EQ(d.cbServiceLayout->toolTip(), "show layout when in servicemode only");
  EXPECT_EQ(d.cbLayout->itemText(4), "Custom matrix");
  EXPECT_EQ(d.cbPanelMode->itemText(1), "Only in image mode");
  EXPECT_FALSE(d.bOK->isEnabled());
  EXPECT_FALSE(d.eRows->isEnabled());  // only for a custom matrix
  struct {
    // Alignment codes and combo box rows are in different orders: code 2 sits in row 3 and reads
    // back as 2. The unknown code 0 falls back to row 3 too, so it also reads back as 2.
    int code, index, back;
  } const aligns[] = {{1, 1, 1}, {2, 3, 2}, {3, 0, 3}, {4, 2, 4}, {0, 3, 2}};
  for (const auto& a : aligns) {
    d.SetPanelAlign(a.code);
    EXPECT_EQ(d.cbPanelAlign->currentIndex(), a.index);
    EXPECT_EQ(d.PanelAlign(), a.back);
  }
}

TEST(OverviewSetupDlg, EveryCustomPanelControlHasItsLabel) {
  TOverviewSetupDlg d(nullptr, true, false);
  auto* form = qobject_cast<QFormLayout*>(d.gbPanel->layout());
  ASSERT_NE(form, nullptr);
  const std::pair<QWidget*, QString> rows[] = {{d.cbPanelAlign, "Alignment"}, {d.ePanelSize, "Size"}, {d.cbPanelMode, "Mode"}};
  for (const auto& [field, caption] : rows) {
    auto* label = qobject_cast<QLabel*>(form->labelForField(field));
    // A field outside the form, or one without a label, gives null here. The assertion ends the
    // test before the text is read from it.
    ASSERT_NE(label, nullptr) << caption.toStdString();
    EXPECT_EQ(label->text(), caption);
  }
}

TEST(OverviewSetupDlg, AddOnceRemoveAndReorder) {
  TOverviewSetupDlg d(nullptr, false, true);
  d.show();
  EXPECT_TRUE(d.gbPanel->isHidden());
  d.SetAvailableImages({"Cam1", "Cam2", "Cam3"});
  d.SetName("Overview1");
  // Rows of the available list stay where they are after an add: Cam1 is still row 0 and Cam3
  // still row 2 once Cam2 has been taken.
  ClickRow(d.lvAvailable, 1);
  EXPECT_TRUE(d.bAdd->isEnabled());
  QTest::mouseClick(d.bAdd, Qt::LeftButton);
  EXPECT_EQ(d.SelectedImages(), QStringList{"Cam2"});
  EXPECT_FALSE(d.bAdd->isEnabled());  // once only
  ClickRow(d.lvAvailable, 0, true);   // a double click adds
  ClickRow(d.lvAvailable, 2);
  QTest::mouseClick(d.bAdd, Qt::LeftButton);
  EXPECT_EQ(d.SelectedImages(), (QStringList{"Cam2", "Cam1", "Cam3"}));
  EXPECT_TRUE(d.bOK->isEnabled());
  ClickRow(d.lvSelected, 0);
  EXPECT_FALSE(d.bUp->isEnabled());
  QTest::mouseClick(d.bDown, Qt::LeftButton);
  EXPECT_EQ(d.SelectedImages(), (QStringList{"Cam1", "Cam2", "Cam3"}));
  // The moved row stays current. The next click on bDown therefore moves Cam2 again, to the end,
  // and bRemove then takes out Cam2.
  EXPECT_EQ(d.lvSelected->currentItem()->text(0), "Cam2");
  QTest::mouseClick(d.bDown, Qt::LeftButton);
  EXPECT_FALSE(d.bDown->isEnabled());
  QTest::mouseClick(d.bRemove, Qt::LeftButton);
  EXPECT_EQ(d.SelectedImages(), (QStringList{"Cam1", "Cam3"}));
  d.eOverview->clear();
  EXPECT_FALSE(d.bOK->isEnabled());
}

TEST(OverviewSetupDlg, CustomMatrixTooSmall) {
  TOverviewSetupDlg d(nullptr, true, true);
  // isVisible() is true only when the parents are shown as well, so the checks on the error label
  // need the dialog on screen.
  d.show();
  d.SetName("All");
  d.SetSelectedImages({"a", "b", "c", "d", "e"});
  EXPECT_FALSE(d.lbMatrixError->isVisible());
  d.cbLayout->setCurrentIndex(TOverviewSetupDlg::loCustomMatrix);
  EXPECT_TRUE(d.eRows->isEnabled());
  EXPECT_FALSE(d.cbAutoAlign->isEnabled());
  // Typed characters are added to the text already there, so the default is cleared first.
  d.eRows->clear();
  QTest::keyClicks(d.eRows, "2");
  d.eCols->clear();
  QTest::keyClicks(d.eCols, "2");
  // Five images do not fit 2 x 2 = 4 cells. The message is a warning only, and OK stays enabled.
  EXPECT_TRUE(d.lbMatrixError->isVisible());
  EXPECT_EQ(d.lbMatrixError->text(), "Defined matrix is too small due to selected images");
  EXPECT_TRUE(d.bOK->isEnabled());
  QTest::keyClicks(d.eCols, "x");  // refused by the edit
  EXPECT_EQ(d.Cols(), 2);
  d.eCols->clear();  // no number: cannot be taken
  EXPECT_FALSE(d.bOK->isEnabled());
  // 2 x 3 = 6 cells hold the five images, so the warning goes away.
  QTest::keyClicks(d.eCols, "3");
  EXPECT_FALSE(d.lbMatrixError->isVisible());
  EXPECT_EQ(d.Rows() * d.Cols(), 6);
}

TEST(OverviewSetupDlg, SingleImageEntry) {
  TOverviewSetupDlg wide(nullptr, true, true);
  TOverviewSetupDlg d(nullptr, true, false);
  // The name edit is disabled for a single image, so the name that OK requires has to come from
  // SetName().
  d.SetName("Cam1");
  d.SetSelectedImages({"Cam1"});
  wide.show();
  d.show();
  EXPECT_TRUE(d.gbImages->isHidden());
  EXPECT_LT(d.width(), wide.width());
  EXPECT_FALSE(d.cbLayout->isEnabled());
  EXPECT_FALSE(d.eOverview->isEnabled());
  EXPECT_FALSE(d.cbAutoAlign->isEnabled());
  EXPECT_TRUE(d.bOK->isEnabled());
  TScopedPrompt p;
  // Stands in for the user during the modal run: the button is found by its object name, and
  // result() passes on what the click set.
  p->OnExec = [](QDialog& dlg) {
    QTest::mouseClick(dlg.findChild<QPushButton*>("bOK"), Qt::LeftButton);
    return dlg.result();
  };
  EXPECT_EQ(ExecDialog(d), QDialog::Accepted);
}

TEST(ListBoxDlg, PickOneItem) {
  TListBoxDlg d(nullptr, true);
  EXPECT_EQ(d.windowTitle(), "List");
  // isHidden() tells whether the widget itself was hidden, which also works before the dialog is
  // shown.
  EXPECT_TRUE(d.sbUp->isHidden());
  d.SetItems({"Blob1", "Edge1", "Gauge1"});
  EXPECT_FALSE(d.bOK->isEnabled());
  EXPECT_EQ(d.GetSelected(), "");
  d.SetSelected("EDGE1");  // letter case ignored
  EXPECT_EQ(d.GetSelected(), "Edge1");
  EXPECT_TRUE(d.bOK->isEnabled());
  // A text that matches no item leaves the earlier selection in place.
  d.SetSelected("nothing");
  EXPECT_EQ(d.GetSelected(), "Edge1");
  EXPECT_EQ(d.GetItems(), (QStringList{"Blob1", "Edge1", "Gauge1"}));
  TScopedPrompt p;
  p->OnExec = [](QDialog& dlg) {
    auto* l = dlg.findChild<QListWidget*>("lb");
    const QPoint at = l->visualItemRect(l->item(2)).center();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
    // A double click on an item closes the dialog as OK does, without touching the button.
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    return dlg.result();
  };
  EXPECT_EQ(ExecDialog(d), 1);  // OK answers the modal result 1
  EXPECT_EQ(d.GetSelected(), "Gauge1");
}

TEST(ListBoxDlg, WithoutButtonsEscapeCancelsAndMenuNeedsMultiSelect) {
  TListBoxDlg wide(nullptr, true);
  TListBoxDlg d(nullptr, false);
  EXPECT_LT(d.width(), wide.width());
  d.SetItems({"a", "b", "c"});
  TScopedPrompt p;
  int popups = 0;
  p->OnPopup = [&](QMenu& m) {
    ++popups;
    QAction* a = m.findChild<QAction*>("aSelectAll");
    a->trigger();
    return a;
  };
  // Emitting the signal directly avoids depending on how a platform turns a right click into a
  // menu request.
  emit d.lb->customContextMenuRequested(QPoint(1, 1));
  EXPECT_EQ(popups, 0);
  d.SetMultiSelect(true);
  emit d.lb->customContextMenuRequested(QPoint(1, 1));
  EXPECT_EQ(popups, 1);
  // Triggering the menu's entry from the popup handler selects all three items.
  EXPECT_EQ(d.lb->selectedItems().size(), 3);
  p->OnExec = [](QDialog& dlg) {
    QTest::keyClick(&dlg, Qt::Key_Escape);
    return dlg.result();
  };
  EXPECT_EQ(ExecDialog(d), QDialog::Rejected);
}

TEST(ArrangeListDlg, MovesWithinTheEnds) {
  TArrangeListDlg d;
  d.show();
  EXPECT_FALSE(d.sbUp->isHidden());
  d.SetItems({"one", "two", "three"});
  d.SetSelected("one");
  EXPECT_FALSE(d.sbUp->isEnabled());
  // The buttons follow the position of the selected item: "one" is first, so it can go down but
  // not up. After two moves down it is last and the states are reversed.
  EXPECT_TRUE(d.sbDown->isEnabled());
  QTest::mouseClick(d.sbDown, Qt::LeftButton);
  EXPECT_EQ(d.GetItems(), (QStringList{"two", "one", "three"}));
  EXPECT_EQ(d.GetSelected(), "one");
  QTest::mouseClick(d.sbDown, Qt::LeftButton);
  EXPECT_EQ(d.GetItems(), (QStringList{"two", "three", "one"}));
  EXPECT_FALSE(d.sbDown->isEnabled());
  QTest::mouseClick(d.sbDown, Qt::LeftButton);  // disabled: nothing moves
  EXPECT_EQ(d.GetItems().back(), "one");
  QTest::mouseClick(d.sbUp, Qt::LeftButton);
  EXPECT_EQ(d.GetItems(), (QStringList{"two", "one", "three"}));
}
