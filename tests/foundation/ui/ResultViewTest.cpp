/*
 * Checks the table that lists a descriptor's items by name, value and unit, and the dialog built
 * around it. The tests fill a descriptor, hand it to a view, change items or trigger the view's
 * actions, and read the cells back from its tree. Whether names are localized is one setting
 * shared by all views, so the tests that depend on it first set it to false. Changes to items
 * reach the cells through Update() or through the view's own actions.
 */
#include "foundation/ui/ResultView.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/NamedValues.h"
#include "foundation/NotificationSubscribers.h"
#include "foundation/ui/ScriptedPrompt.h"

using namespace zyl;

namespace {

// Holds one item of each of four kinds; the two arrays get no value. The pointers refer to items
// of d, and views keep working on d, so a TResults is declared before the views and dialogs that
// show it and is destroyed after them.
struct TResults {
  TVectorDescriptor d{nullptr, "Blob1"};
  TVectorItem* area;
  TTextVectorItem* label;
  TFloatArrVectorItem* radii;
  TXYfArrArrVectorItem* contours;
  TResults() {
    area = d.InsertScalar(0, "Area", "Fläche", "mm²", 2);
    label = d.InsertText(1, "Label", "Beschriftung");
    radii = d.InsertFloatArray(2, "Radii", "Radien", "px", 1);
    contours = d.InsertXYfArrArray(3, "Contours", "Konturen", "", 0);
    area->SetValue(12.3456);
    label->SetAsText("ok");
  }
};

QString Cell(const TVectorDescriptorResultView& v, int row, int col) {
  return v.ListView->topLevelItem(row)->text(col);
}

// Reads the image number from the row's data, so that no icon has to be compared.
int Image(const TVectorDescriptorResultView& v, int row) {
  return v.ListView->topLevelItem(row)->data(0, Qt::UserRole + 2).toInt();
}

}  // namespace

TEST(ResultView, ShowsNamesValuesUnitsAndImages) {
  SetLocalizedNames(false);
  TResults r;
  TVectorDescriptorResultView v;
  EXPECT_EQ(v.ListView->headerItem()->text(0), "Parameter");
  EXPECT_EQ(v.ListView->headerItem()->text(1), "Value");
  EXPECT_EQ(v.ListView->headerItem()->text(2), "Unit");
  EXPECT_EQ(v.ListView->header()->sectionSize(0), 120);
  EXPECT_EQ(v.ListView->header()->sectionSize(1), 70);
  EXPECT_EQ(v.ListView->header()->sectionSize(2), 45);
  EXPECT_EQ(v.ListView->topLevelItemCount(), 0);
  v.SetDescriptor(&r.d);
  ASSERT_EQ(v.ListView->topLevelItemCount(), 4);
  EXPECT_EQ(Cell(v, 0, 0), "Area");
  EXPECT_EQ(Cell(v, 0, 1), QString::fromStdString(r.area->GetAsText()));
  // 12.3456 with the precision of 2 given at insertion.
  EXPECT_EQ(Cell(v, 0, 1), "12.35");
  EXPECT_EQ(Cell(v, 0, 2), "mm²");
  EXPECT_EQ(Cell(v, 1, 1), "ok");
  // The number follows the item's kind, and 4 is added while an array has no value: the float
  // array shows 6 here and 2 once it is filled.
  EXPECT_EQ(Image(v, 0), 0);
  EXPECT_EQ(Image(v, 1), 1);
  EXPECT_EQ(Image(v, 2), 2 + 4);  // array, not assigned
  EXPECT_EQ(Image(v, 3), 3 + 4);
  // Masked, because the alignment may carry vertical flags as well.
  EXPECT_EQ(v.ListView->topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
  v.SetDescriptor(nullptr);
  EXPECT_EQ(v.ListView->topLevelItemCount(), 0);
}

TEST(ResultView, TheResultDialogOpensWideEnoughForEveryColumn) {
  SetLocalizedNames(false);
  TResults r;
  r.label->SetAsText("a rather long text that a 70 pixel column would cut");
  r.area->SetMeasurementUnit("mm² per part");
  TVectorDescriptorResultDialog dlg(nullptr, &r.d);
  QTreeWidget* lv = dlg.View->ListView;
  int columns = 0;
  for (int col = 0; col < lv->columnCount(); ++col) {
    // A column needs the wider of its header and its longest cell text. The needs of all columns
    // are added up, since the dialog must have room for them side by side.
    int need = lv->header()->sectionSizeHint(col);
    for (int row = 0; row < lv->topLevelItemCount(); ++row)
      need = std::max(need, lv->fontMetrics().horizontalAdvance(lv->topLevelItem(row)->text(col)));
    // The last column is not checked on its own; its need still counts in the sum compared with
    // the dialog's width.
    if (col + 1 < lv->columnCount()) {
      EXPECT_GE(lv->columnWidth(col), need) << col;
    }
    columns += need;
  }
  EXPECT_GE(dlg.width(), columns);
}

TEST(ResultView, UpdateRefreshesValuesOrRebuilds) {
  SetLocalizedNames(false);
  TResults r;
  TVectorDescriptorResultView v;
  v.SetDescriptor(&r.d);
  v.SelectItem(r.label);
  r.area->SetValue(1.0);
  r.area->SetMeasurementUnit("cm²");  // units stay until a rebuild
  r.radii->SetValues({1.5f, 2.5f});
  // The set of items is unchanged, so the rows stay and only values and images are refreshed.
  v.Update();
  EXPECT_EQ(Cell(v, 0, 1), "1.00");
  EXPECT_EQ(Cell(v, 0, 2), "mm²");
  EXPECT_EQ(Image(v, 2), 2);
  // A new item at the front forces a rebuild: Area moves from row 0 to row 1 and its new unit
  // appears at last.
  r.d.InsertScalar(0, "Count", "Anzahl", "", 0);
  v.Update();
  ASSERT_EQ(v.ListView->topLevelItemCount(), 5);
  EXPECT_EQ(Cell(v, 0, 0), "Count");
  EXPECT_EQ(Cell(v, 1, 2), "cm²");
  // The selection is kept by item and not by row, as the label has moved from row 1 to row 2.
  EXPECT_EQ(v.SelectedItem(), r.label);  // the selection survives the rebuild
}

TEST(ResultView, LocalizedSwitchesEveryView) {
  SetLocalizedNames(false);
  TResults r;
  TVectorDescriptorResultView a, b;
  a.SetDescriptor(&r.d);
  b.SetDescriptor(&r.d);
  int frameCalls = 0, owner = 0;  // a configuration frame following the switch
  SubscribeLocalizedNames(&owner, [&](const void*) { ++frameCalls; });
  // Triggered on one view only; the other view and the subscriber must follow without a call of
  // their own.
  a.aLocalized->trigger();
  EXPECT_TRUE(LocalizedNames());
  EXPECT_TRUE(a.aLocalized->isChecked());
  EXPECT_TRUE(b.aLocalized->isChecked());
  EXPECT_EQ(Cell(a, 0, 0), "Fläche");
  EXPECT_EQ(Cell(b, 1, 0), "Beschriftung");
  EXPECT_EQ(frameCalls, 1);
  b.aLocalized->trigger();
  EXPECT_EQ(Cell(a, 0, 0), "Area");
  EXPECT_FALSE(a.aLocalized->isChecked());
  // The subscriber refers to locals of this test, so it must be gone before they are.
  UnsubscribeLocalizedNames(&owner);
}

TEST(ResultView, PrecisionAndUnitThroughThePrompt) {
  SetLocalizedNames(false);
  TResults r;
  TVectorDescriptorResultView v;
  v.SetDescriptor(&r.d);
  int changes = 0;
  v.OnChange = [&](TVectorDescriptorResultView*) { ++changes; };
  TScopedPrompt p;
  v.aPrecision->trigger();  // nothing selected: no question
  EXPECT_TRUE(p->Records.empty());
  v.SelectItem(r.area);
  // One entry for each trigger that asks: the first three go to the precision, the last to the
  // unit. The trigger without a selection used none, as the queue was still empty then.
  p->Inputs = {QString("2"), QString("4"), QString("x1"), QString("µm²")};
  v.aPrecision->trigger();  // the same value: no change
  EXPECT_EQ(changes, 0);
  v.aPrecision->trigger();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(r.area->Precision(), 4);
  // Four decimals now show the whole 12.3456, and the cell changes without a call to Update().
  EXPECT_EQ(Cell(v, 0, 1), "12.3456");
  v.aPrecision->trigger();  // not an integer: unchanged
  EXPECT_EQ(r.area->Precision(), 4);
  EXPECT_EQ(changes, 1);
  v.aMeasurementUnit->trigger();
  EXPECT_EQ(r.area->MeasurementUnit(), "µm²");
  EXPECT_EQ(Cell(v, 0, 2), "µm²");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(p->Records[0].Text, "Precision");
  EXPECT_EQ(p->Records.back().Text, "Unit");

  // The popup enables Precision and Unit only with a selected row.
  v.ListView->clearSelection();
  // Clearing the selection leaves the current item set, so both are dropped.
  v.ListView->setCurrentItem(nullptr);
  bool precisionEnabled = true;
  p->OnPopup = [&](QMenu& m) {
    precisionEnabled = m.findChild<QAction*>("aPrecision") ? true : v.aPrecision->isEnabled();
    precisionEnabled = v.aPrecision->isEnabled();
    return nullptr;
  };
  // Emitted by hand in place of a right click; OnPopup receives the menu instead of it opening on
  // screen.
  emit v.ListView->customContextMenuRequested(QPoint(1, 1));
  EXPECT_FALSE(precisionEnabled);
}

TEST(ResultDialog, CaptionHeightAndHiddenSettings) {
  TVectorDescriptor d(nullptr, "Blob1");
  d.InsertScalar(0, "A", "A", "", 0);
  d.InsertScalar(1, "B", "B", "", 0);
  d.InsertScalar(2, "C", "C", "", 0);
  TVectorDescriptorResultDialog dlg(nullptr, &d);
  EXPECT_EQ(dlg.windowTitle(), "Results for Blob1");
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
  // The dialog only shows results, so the two actions that would change an item are hidden.
  EXPECT_FALSE(dlg.View->aPrecision->isVisible());
  EXPECT_FALSE(dlg.View->aMeasurementUnit->isVisible());
  const int row = dlg.View->ListView->sizeHintForRow(0);
  ASSERT_GT(row, 0);
  // Three items take five row heights, up to a limit of 200: rows of 18 pixels give 90. The forty
  // items further down run into the limit.
  EXPECT_EQ(dlg.height(), std::min(200, row * 5));

  TVectorDescriptor big(nullptr, "Many");
  for (int i = 0; i < 40; ++i) big.InsertScalar(i, "v" + std::to_string(i), "", "", 0);
  TVectorDescriptorResultDialog tall(nullptr, &big);
  EXPECT_EQ(tall.height(), 200);  // never taller than the view's designed height
  EXPECT_EQ(tall.View->ListView->topLevelItemCount(), 40);
}

// Short texts leave the columns at 120, 70 and 45, and the dialog is as wide as its view. The long
// name in the second descriptor must widen both its column and the dialog.
TEST(ResultDialog, AsWideAsTheViewUnlessATextWouldBeCut) {
  TVectorDescriptor d(nullptr, "Blob1");
  d.InsertScalar(0, "Area", "Area", "px", 0);
  TVectorDescriptorResultDialog dlg(nullptr, &d);
  QTreeWidget* lv = dlg.View->ListView;
  EXPECT_EQ(lv->columnWidth(0), 120);
  EXPECT_EQ(lv->columnWidth(1), 70);
  EXPECT_EQ(lv->columnWidth(2), 45);
  EXPECT_EQ(dlg.width(), dlg.View->width());

  TVectorDescriptor wide(nullptr, "Wide");
  wide.InsertText(0, "AVeryLongResultNameThatDoesNotFitItsColumn", "x");
  TVectorDescriptorResultDialog grown(nullptr, &wide);
  EXPECT_GT(grown.View->ListView->columnWidth(0), 120);  // widened, not cut
  EXPECT_GT(grown.width(), 250);
}
