/*
 * Tests a grid that asks its owner for cell texts and hands edits back through callbacks. The
 * first tests trigger the actions with scripted prompt answers and look at the owner's table; the
 * later ones show the grid, grab it as an image and look for drawn pixels. Grid coordinates are
 * (column, row) and count the header row and column, while the model below takes (row, column)
 * without headers, so cell (1, 1) is model index (0, 0).
 */
#include "foundation/ui/FmtGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ScriptedPrompt.h"

using namespace zyl;

namespace {

// A table of numbers owned outside the grid; texts that are not numbers are refused.
struct TTable {
  std::map<std::pair<int, int>, double> cells;
  // Records accepted writes in call order, which the map cannot show.
  std::vector<std::pair<int, int>> setOrder;

  void Bind(TFmtGrid& g) {
    g.OnGetCellText = [this](TFmtGrid*, int c, int r, QString& t) {
      // Row 0 is tested first, so the corner reads "C0". A cell never written is created by the
      // lookup and reads "0".
      if (r == 0) t = QString("C%1").arg(c);
      else if (c == 0) t = QString("R%1").arg(r);
      else t = QString::number(cells[{c, r}]);
      return true;
    };
    g.OnSetCellText = [this](TFmtGrid*, int c, int r, const QString& t) {
      // The conversion comes first so that a refused text leaves both setOrder and cells
      // untouched.
      const double v = StrToFloatLocal(t);  // raises on a text that is no number
      setOrder.emplace_back(c, r);
      cells[{c, r}] = v;
    };
  }
};

}  // namespace

TEST(FmtGrid, ActionsFollowEditabilityAndSelection) {
  TFmtGrid g;
  TTable t;
  t.Bind(g);
  EXPECT_EQ(g.ColCount(), 9);
  EXPECT_EQ(g.RowCount(), 9);
  g.SetCurrentCell(2, 3);
  g.SetSelection(QRect(QPoint(2, 3), QSize(1, 1)));
  EXPECT_EQ(g.SelectedCellCount(), 1);
  // With editing off, only Copy can be enabled.
  for (QAction* a : {g.aEdit, g.aSetSelectionValues, g.aSetColumnValues, g.aSetRowValues, g.aPaste})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_TRUE(g.aCopy->isEnabled());
  g.SetEditable(true);
  EXPECT_TRUE(g.aEdit->isEnabled());
  // One selected cell allows Edit and Copy, several allow setting the selection; column and row
  // values go by the current cell instead.
  EXPECT_FALSE(g.aSetSelectionValues->isEnabled());
  EXPECT_TRUE(g.aSetColumnValues->isEnabled());
  EXPECT_TRUE(g.aPaste->isEnabled());
  // QRect from two points includes both corners: columns 1 to 3 by rows 1 to 3, nine cells.
  g.SetSelection(QRect(QPoint(1, 1), QPoint(3, 3)));
  EXPECT_EQ(g.SelectedCellCount(), 9);
  EXPECT_FALSE(g.aEdit->isEnabled());
  EXPECT_TRUE(g.aSetSelectionValues->isEnabled());
  EXPECT_FALSE(g.aCopy->isEnabled());
  const QStringList captions = [&] {
    QStringList c;
    for (QAction* a : g.PopupMenu->actions()) c << (a->isSeparator() ? "-" : a->text());
    return c;
  }();
  EXPECT_EQ(captions, (QStringList{"Edit", "Set selection values", "Set column values", "Set row values", "-",
                                   "Copy", "Paste"}));
}

TEST(FmtGrid, SetSelectionColumnAndRowValues) {
  TFmtGrid g;
  g.SetRowCount(6);
  TTable t;
  t.Bind(g);
  g.SetEditable(true);
  TScopedPrompt p;
  g.SetCurrentCell(1, 1);
  g.SetSelection(QRect(QPoint(1, 1), QPoint(3, 3)));
  // One scripted answer serves the whole selection, as the user is asked once and not per cell.
  p->Inputs = {QString("2.5")};
  g.aSetSelectionValues->trigger();
  ASSERT_EQ(t.setOrder.size(), 9u);
  // Column by column, top to bottom in each.
  EXPECT_EQ(t.setOrder[0], (std::pair<int, int>{1, 1}));
  EXPECT_EQ(t.setOrder[1], (std::pair<int, int>{1, 2}));
  // Index 2 is (1, 3), the end of column 1, so index 3 starts column 2 at its top.
  EXPECT_EQ(t.setOrder[3], (std::pair<int, int>{2, 1}));
  EXPECT_EQ(t.cells[(std::pair<int, int>{3, 3})], 2.5);
  EXPECT_EQ(p->Records.back().Text, "Value");
  EXPECT_EQ(g.Selection(), QRect(QPoint(1, 1), QPoint(3, 3)));

  t.setOrder.clear();
  g.SetCurrentCell(2, 4);
  p->Inputs = {QString("7")};
  g.aSetColumnValues->trigger();
  // The prompt names the column by its header text, which TTable gives as "C2".
  EXPECT_EQ(p->Records.back().Text, "Column C2");
  ASSERT_EQ(t.setOrder.size(), 5u);  // rows 1 to 5 of column 2
  EXPECT_EQ(t.setOrder.front(), (std::pair<int, int>{2, 1}));
  EXPECT_EQ(t.setOrder.back(), (std::pair<int, int>{2, 5}));

  t.setOrder.clear();
  p->Inputs = {QString("1")};
  // The current cell is still (2, 4), so this fills row 4.
  g.aSetRowValues->trigger();
  EXPECT_EQ(p->Records.back().Text, "Row R4");
  ASSERT_EQ(t.setOrder.size(), 8u);  // columns 1 to 8 of row 4
  EXPECT_EQ(t.setOrder.back(), (std::pair<int, int>{8, 4}));

  t.setOrder.clear();
  // An empty optional stands for Cancel, which differs from confirming an empty text.
  p->Inputs = {std::nullopt};  // cancelled
  g.aSetRowValues->trigger();
  EXPECT_TRUE(t.setOrder.empty());
}

TEST(FmtGrid, TextWhereANumberIsExpectedIsToldAndChangesNothing) {
  TFmtGrid g;
  TTable t;
  t.Bind(g);
  g.SetEditable(true);
  // Written straight into the table, past the callback, so setOrder stays empty.
  t.cells[{2, 2}] = 4;
  g.SetCurrentCell(2, 2);
  g.SetSelection(QRect(QPoint(2, 2), QPoint(3, 3)));
  TScopedPrompt p;
  p->Inputs = {QString("abc")};
  g.aSetSelectionValues->trigger();
  EXPECT_TRUE(t.setOrder.empty());
  EXPECT_EQ(t.cells[(std::pair<int, int>{2, 2})], 4);
  // Four cells are selected but one message appears: the first refusal ends the run.
  ASSERT_EQ(p->Messages().size(), 1);
  EXPECT_EQ(p->LastMessage(), "'abc' is not a valid floating point value");
}

TEST(FmtGrid, InPlaceEditCopyAndPaste) {
  TFmtGrid g;
  TTable t;
  t.Bind(g);
  // The grid needs a size and has to be shown for visualRect and the mouse events below to hit a
  // real cell.
  g.resize(600, 250);
  g.show();
  t.cells[{1, 1}] = 1.5;
  g.SetCurrentCell(1, 1);
  g.SetSelection(QRect(QPoint(1, 1), QSize(1, 1)));
  g.aCopy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1.5");
  // A double click edits only when editable.
  const QRect cell = g.Grid->visualRect(g.Grid->model()->index(0, 0));
  QTest::mouseDClick(g.Grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(g.Grid->findChild<QLineEdit*>(), nullptr);
  g.SetEditable(true);
  QTest::mouseClick(g.Grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(g.Grid->viewport(), Qt::LeftButton, {}, cell.center());
  auto* editor = g.Grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "1.5");
  // Typing has to replace the old text; otherwise the digits would be added to "1.5".
  editor->selectAll();
  QTest::keyClicks(editor, "8.25");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits in a queued call
  EXPECT_EQ(t.cells[(std::pair<int, int>{1, 1})], 8.25);

  QGuiApplication::clipboard()->setText("3");
  g.SetCurrentCell(4, 4);
  // A single value on the clipboard fills every selected cell, here columns 4 and 5 of row 4.
  g.SetSelection(QRect(QPoint(4, 4), QPoint(5, 4)));
  g.aPaste->trigger();
  EXPECT_EQ(t.cells[(std::pair<int, int>{4, 4})], 3);
  EXPECT_EQ(t.cells[(std::pair<int, int>{5, 4})], 3);
}

TEST(GridForm, SizedForAtMostElevenRowsAndColumns) {
  TGridForm f(nullptr, 20, 4);
  EXPECT_EQ(f.windowTitle(), "Grid");
  EXPECT_EQ(f.GridFrame->RowCount(), 20);
  EXPECT_EQ(f.GridFrame->ColCount(), 4);
  // The grid keeps its 20 rows, but the window is sized for 11.
  EXPECT_EQ(f.size(), TGridForm::ClientSizeFor(11, 4));
  // n rows or columns have n + 1 lines of one pixel: 5 for the 4 columns, 12 for the 11 rows, plus
  // 2 for the frame in each direction.
  EXPECT_EQ(TGridForm::ClientSizeFor(11, 4),
            QSize(2 + 5 * 1 + 4 * TFmtGrid::DefaultColWidth, 2 + 12 * 1 + 11 * TFmtGrid::DefaultRowHeight));
  // Fewer than two rows or columns are sized as two.
  EXPECT_EQ(TGridForm::ClientSizeFor(1, 1), TGridForm::ClientSizeFor(2, 2));
}

TEST(FmtGrid, FailingCallbackDrawsErrorOnTheDiagonalOnly) {
  TFmtGrid g;
  g.SetColCount(4);
  g.SetRowCount(4);
  g.OnGetCellText = [](TFmtGrid*, int c, int r, QString& t) {
    // All nine data cells fail, yet only those with equal column and row may show it.
    if (r > 0 && c > 0) throw std::runtime_error("cell fault");
    t = "h";
    return true;
  };
  g.resize(400, 200);
  g.show();
  QCoreApplication::processEvents();
  // The lookups below use widget coordinates as image pixels, which holds at a device pixel ratio
  // of 1.
  const QImage shot = g.Grid->viewport()->grab().toImage();
  auto inked = [&](int col, int row) {
    // Takes grid coordinates, hence the - 1 and the swapped order. The 4 pixels cut off on each
    // side keep cell borders from counting as ink.
    const QRect r = g.Grid->visualRect(g.Grid->model()->index(row - 1, col - 1)).adjusted(4, 4, -4, -4);
    // The lower right pixel serves as background, on the assumption that the text does not reach
    // it.
    const QRgb bg = shot.pixel(r.right(), r.bottom());
    for (int y = r.top(); y < r.bottom(); ++y)
      for (int x = r.left(); x < r.right(); ++x)
        if (shot.pixel(x, y) != bg) return true;
    return false;
  };
  EXPECT_TRUE(inked(1, 1));
  EXPECT_TRUE(inked(2, 2));
  EXPECT_FALSE(inked(2, 1));
  EXPECT_FALSE(inked(1, 3));
}

TEST(FmtGrid, CornerCellShowsTheTextOfColumnZeroRowZero) {
  // The corner is drawn from the owner's (0, 0) cell: a text inks it, no text leaves the bare
  // header section, and a failing callback there shows "error" (the corner is on the diagonal).
  auto corner = [](int mode, int& asks) {
    TFmtGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.OnGetCellText = [&, mode](TFmtGrid*, int c, int r, QString& t) {
      if (c == 0 && r == 0) {
        // Counting the calls proves that the corner really asked its owner, even where nothing is
        // drawn.
        ++asks;
        if (mode == 2) throw std::runtime_error("corner fault");
        if (mode == 1) return false;
        t = "Class";
        return true;
      }
      t = "x";
      return true;
    };
    g.resize(300, 120);
    g.show();
    QCoreApplication::processEvents();
    EXPECT_NE(g.CornerButton, nullptr);
    // ASSERT_NE cannot be used in a lambda that returns a value; the null image stops the test at
    // the ASSERT_FALSE below.
    if (!g.CornerButton) return QImage();
    EXPECT_EQ(g.CornerButton->objectName(), "CornerCell");
    return g.CornerButton->grab().toImage();
  };
  int asksText = 0, asksNone = 0, asksThrow = 0;
  const QImage text = corner(0, asksText), none = corner(1, asksNone), thrown = corner(2, asksThrow);
  EXPECT_GT(asksText, 0);
  EXPECT_GT(asksNone, 0);
  EXPECT_GT(asksThrow, 0);
  ASSERT_FALSE(none.isNull());
  EXPECT_NE(text, none);
  EXPECT_NE(thrown, none);
  // The error must differ from the owner's text too, not merely from an empty corner.
  EXPECT_NE(thrown, text);
  // Without a text the corner is a plain header section: every column looks alike.
  for (int x = 1; x + 1 < none.width(); ++x)
    for (int y = 0; y < none.height(); ++y) ASSERT_EQ(none.pixel(x, y), none.pixel(1, y)) << x << "," << y;
}

TEST(FmtGrid, HeaderCellsGoThroughTheOwnersFormatThreePixelsInside) {
  TFmtGrid g;
  g.SetColCount(3);
  g.SetRowCount(3);
  g.OnGetCellText = [](TFmtGrid*, int, int, QString& t) {
    t = "WW";
    return true;
  };
  // The row headers right-aligned, the column headers as the grid draws them (left).
  g.OnCellFormat = [](TFmtGrid*, int c, int r, int& flags) {
    // Only the horizontal bits are exchanged; the vertical alignment and other flags stay as the
    // grid passed them.
    if (c == 0 && r > 0) flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
  };
  g.resize(400, 200);
  g.show();
  QCoreApplication::processEvents();
  // The first and last inked pixel columns of a header section.
  auto inkedSpan = [](QHeaderView* h, int section) {
    const QImage shot = h->viewport()->grab().toImage();
    const int pos = h->sectionViewportPosition(section), size = h->sectionSize(section);
    const QRect r = h->orientation() == Qt::Horizontal ? QRect(pos, 0, size, h->height()) : QRect(0, pos, h->width(), size);
    // Text is drawn in the (dark) button text colour; section lines are lighter.
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top() + 2; y < r.bottom() - 2; ++y)
        if (qGray(shot.pixel(x, y)) < 140) {
          if (first < 0) first = x - r.left();
          last = x - r.left();
          break;
        }
    return std::make_pair(first, r.width() - 1 - last);
  };
  const auto column = inkedSpan(g.Grid->horizontalHeader(), 0);
  ASSERT_GE(column.first, 0);
  EXPECT_GE(column.first, 3);
  EXPECT_LE(column.first, 6);  // left-aligned, 3 pixels in
  const auto row = inkedSpan(g.Grid->verticalHeader(), 0);
  // The right margin means something only if ink was found, so this is checked first; with none it
  // would equal the section width.
  ASSERT_GE(row.first, 0);
  EXPECT_GE(row.second, 3);
  EXPECT_LE(row.second, 6);  // right-aligned by the owner, 3 pixels in
}
