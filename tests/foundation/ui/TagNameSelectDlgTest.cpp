/*
 * Checks the quoting and variant-to-text helpers, then drives the tag name dialog as a user would.
 * Names go in through SetTagNames, a click or a Select call changes the object, the value list
 * follows it, and GetTagName joins the two selections back into one name. The quote and prefix
 * choices sit in a static Options() that outlives a dialog, so the tests that work with names call
 * ResetOptions before building one. The last test measures where the window opens for each
 * position kind.
 */
#include "foundation/ui/TagNameSelectDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/ui/ScriptedPrompt.h"

using namespace zyl;

namespace {

QStringList Texts(const QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

// Without this, a Prefixed or Quote value set by one test would still hold for dialogs built by
// the next test in the same process.
void ResetOptions() { TTagNameSelectDlg::Options() = TTagNameSelectDlg::TOptions(); }

// The point is in viewport coordinates, so clicks that use it must go to l->viewport(), not to the
// list itself.
QPoint RowCentre(QListWidget* l, int row) { return l->visualItemRect(l->item(row)).center(); }

}  // namespace

TEST(QuoteHelpers, Table) {
  EXPECT_TRUE(IsQuoted("'a'"));
  EXPECT_TRUE(IsQuoted("\"\""));
  // A lone quote is its own first and last character, so matching ends are not enough: the length
  // counts too.
  EXPECT_FALSE(IsQuoted("'"));
  EXPECT_FALSE(IsQuoted("'a\""));
  EXPECT_FALSE(IsQuoted("`a`"));
  EXPECT_EQ(QuoteCharOf("\"x\""), QChar('"'));
  EXPECT_EQ(QuoteCharOf("x"), QChar('\''));
  // Blanks inside the quotes are trimmed as well.
  EXPECT_EQ(Unquote("' Blob1.Area '"), "Blob1.Area");
  EXPECT_EQ(Unquote("plain"), "plain");
  EXPECT_EQ(QuoteText("a.b", '"'), "\"a.b\"");
  EXPECT_EQ(VariantToText(QVariant()), "Empty");
  EXPECT_EQ(VariantToText(QVariant::fromValue(nullptr)), "");
  EXPECT_EQ(VariantToText(QVariant(int(-5))), "-5");
  // Only the low 32 bits are kept: 4294967296 + 7 gives 7.
  EXPECT_EQ(VariantToText(QVariant(qlonglong(1) << 32 | 7)), "7");
  // Above 2147483647, so this value must not pass through a signed int.
  EXPECT_EQ(VariantToText(QVariant(uint(4000000000u))), "4000000000");
  EXPECT_EQ(VariantToText(QVariant(2.5)), "2.5");
  EXPECT_EQ(VariantToText(QVariant(true)), "true");
  EXPECT_EQ(VariantToText(QVariant(QByteArray("abc"))), "abc");
  EXPECT_EQ(VariantToText(QVariant(QString("text"))), "text");
  EXPECT_TRUE(VariantToText(QVariant(QPoint(1, 2))).startsWith("Undefined varType ("));
}

TEST(TagNameSelectDlg, ObjectsValuesAndNoObjectEntry) {
  ResetOptions();
  TTagNameSelectDlg d;
  EXPECT_EQ(d.windowTitle(), "Select.....");
  EXPECT_FALSE(d.bOK->isEnabled());
  EXPECT_EQ(d.cbSorted->toolTip(), "sort parameters");
  // Objects appear once, in order of first appearance. "Gain" has no dot and yields kNoObject;
  // "blob1.Other" adds no second object, as that check ignores case.
  d.SetTagNames({"Blob1.Count", "Blob1.Area", "Gain", "Edge2.Pos.x", "blob1.Other"});
  EXPECT_EQ(Texts(d.lbNames), (QStringList{"Blob1", TTagNameSelectDlg::kNoObject, "Edge2"}));
  EXPECT_FALSE(d.lbNames->isHidden());
  EXPECT_EQ(d.SelectedObject(), "Blob1");
  // Values of an object by its exact prefix; the first value selected.
  EXPECT_EQ(Texts(d.lbParams), (QStringList{"Count", "Area"}));
  EXPECT_EQ(d.SelectedValue(), "Count");
  EXPECT_TRUE(d.bOK->isEnabled());
  d.show();
  QTest::mouseClick(d.lbNames->viewport(), Qt::LeftButton, {}, RowCentre(d.lbNames, 1));
  EXPECT_EQ(Texts(d.lbParams), (QStringList{"Gain"}));
  EXPECT_EQ(d.GetTagName(), "Gain");
  QTest::mouseClick(d.lbNames->viewport(), Qt::LeftButton, {}, RowCentre(d.lbNames, 2));
  // The name is split at its first dot, so the value here is "Pos.x".
  EXPECT_EQ(d.GetTagName(), "Edge2.Pos.x");
  // Sorting keeps the selection.
  QTest::mouseClick(d.cbSorted, Qt::LeftButton);
  EXPECT_EQ(Texts(d.lbNames), (QStringList{TTagNameSelectDlg::kNoObject, "Blob1", "Edge2"}));
  EXPECT_EQ(d.SelectedObject(), "Edge2");
  // Finding an object ignores case, and its values come sorted because the box is still checked.
  d.SelectObject("BLOB1");
  EXPECT_EQ(Texts(d.lbParams), (QStringList{"Area", "Count"}));
}

TEST(TagNameSelectDlg, DotlessListHidesTheObjects) {
  ResetOptions();
  TTagNameSelectDlg d;
  const int before = d.width();
  d.SetTagNames({"Gain", "Offset"});
  EXPECT_TRUE(d.lbNames->isHidden());
  EXPECT_LT(d.width(), before);
  d.SetTagName("Offset");
  EXPECT_EQ(d.GetTagName(), "Offset");
}

TEST(TagNameSelectDlg, QuotedPrefixedNames) {
  ResetOptions();
  TTagNameSelectDlg d;
  d.SetTagNames({"Blob1.Count", "Blob1.Area", "a.b.c", "Gain"});
  d.SetPrefixOptionsVisible(true);
  // A quoted name switches quoting on, locks the check box and stores its quote character in the
  // shared options.
  d.SetTagName("'Blob1.Area'");
  EXPECT_TRUE(d.cbQuoted->isChecked());
  EXPECT_FALSE(d.cbQuoted->isEnabled());
  EXPECT_EQ(TTagNameSelectDlg::Options().Quote, QChar('\''));
  EXPECT_EQ(d.SelectedObject(), "Blob1");
  EXPECT_EQ(d.SelectedValue(), "Area");
  EXPECT_EQ(d.GetTagName(), "'Blob1.Area'");
  d.show();
  QTest::mouseClick(d.cbPrefixed, Qt::LeftButton);
  EXPECT_FALSE(TTagNameSelectDlg::Options().Prefixed);  // remembered for later dialogs
  EXPECT_EQ(d.GetTagName(), "'Area'");
  d.SetPrefixOptionsVisible(false);
  EXPECT_EQ(d.GetTagName(), "Blob1.Area");  // hidden options: always object.value, unquoted
  d.SetTagName("a.b.c");
  EXPECT_EQ(d.SelectedObject(), "a");
  EXPECT_EQ(d.SelectedValue(), "b.c");
  d.SetTagName("  ");
  EXPECT_EQ(d.SelectedObject(), "a");  // empty name keeps the selection
  TTagNameSelectDlg later;
  EXPECT_FALSE(later.cbPrefixed->isChecked());
  // Prefixed was cleared above and would otherwise carry over.
  ResetOptions();
}

TEST(TagNameSelectDlg, PreviewAndDoubleClick) {
  ResetOptions();
  TTagNameSelectDlg d;
  EXPECT_TRUE(d.StatusBar->isHidden());
  d.SetTagNames({"Blob1.Count", "Blob1.Area", "Bad.Value"});
  // Setting the callback fills the preview at once for the selected Blob1.Count.
  d.SetPreviewCallback([](TTagNameSelectDlg*, const QString& name, QVariant& v) {
    // The dialog has to absorb this exception and show an empty value.
    if (name == "Bad.Value") throw std::runtime_error("no value");
    if (name == "Blob1.Count") v = 3;
    else v = 12.5;
    return true;
  });
  EXPECT_FALSE(d.StatusBar->isHidden());
  EXPECT_EQ(d.PanelCaption->text(), "Value");
  EXPECT_EQ(d.PanelValue->text(), "3");
  d.SelectValue("area");
  EXPECT_EQ(d.PanelValue->text(), "12.5");
  d.SelectObject("Bad");
  EXPECT_EQ(d.PanelValue->text(), "");
  // Blob1 has two values, so row 1 exists for the clicks below; Bad has only one.
  d.SelectObject("Blob1");
  TScopedPrompt p;
  p->OnExec = [](QDialog& dlg) {
    auto* l = dlg.findChild<QListWidget*>("lbParams");
    const QPoint at = RowCentre(l, 1);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
    // The double click accepts the dialog, which makes its result Accepted.
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    return dlg.result();
  };
  EXPECT_EQ(ExecDialog(d), QDialog::Accepted);
  EXPECT_EQ(d.GetTagName(), "Blob1.Area");
}

TEST(TagNameSelectDlg, OpensWhereThePositionKindSays) {
  // An owner form and a main window at different places: each kind centres the dialog on its
  // own reference; the numbered kinds map as callers pass them (7 = the owner's form).
  QWidget owner;
  owner.setGeometry(40, 30, 300, 200);
  owner.show();
  QMainWindow main;
  main.setGeometry(420, 300, 260, 180);
  main.show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct TCase {
    TFormPosition kind;
    QPoint centre;
  };
  EXPECT_EQ(FormPositionOf(7), TFormPosition::OwnerFormCenter);
  EXPECT_EQ(FormPositionOf(4), TFormPosition::ScreenCenter);
  // An unknown number falls back to Designed.
  EXPECT_EQ(FormPositionOf(99), TFormPosition::Designed);
  for (const TCase& tc : {TCase{TFormPosition::OwnerFormCenter, owner.frameGeometry().center()},
                          TCase{TFormPosition::MainFormCenter, main.frameGeometry().center()},
                          TCase{TFormPosition::ScreenCenter, screen.center()}}) {
    TTagNameSelectDlg d(&owner, tc.kind);
    d.SetTagNames({"Blob1.Area", "Gain"});
    // Sized before show, so that the centring works with the final size.
    d.resize(200, 150);
    d.show();
    QCoreApplication::processEvents();
    const QPoint c = d.frameGeometry().center();
    // QRect::center() rounds: x from 40 to 339 gives 189, so exact equality would be too strict.
    EXPECT_LE(std::abs(c.x() - tc.centre.x()), 2) << int(tc.kind);
    EXPECT_LE(std::abs(c.y() - tc.centre.y()), 2) << int(tc.kind);
    d.hide();
  }
  // Designed leaves the placement alone: a dialog moved before its show stays there.
  TTagNameSelectDlg d(&owner, TFormPosition::Designed);
  d.resize(200, 150);
  d.move(500, 20);
  d.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(d.pos(), QPoint(500, 20));
}
