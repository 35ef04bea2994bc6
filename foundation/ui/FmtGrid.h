// A grid that shows and edits a table whose cells live elsewhere: the owner gives each cell's
// text, its drawing flags and what happens when a cell is set, through three callbacks.  Row
// 0 holds the column headers and column 0 the row headers, as in the owner's numbering.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QRect>

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QTableView;

namespace zyl {

class TFmtGridModel;

class TFmtGrid : public QFrame {
  Q_OBJECT
 public:
  using TGetCellText = std::function<bool(TFmtGrid* sender, int col, int row, QString& text)>;
  using TSetCellText = std::function<void(TFmtGrid* sender, int col, int row, const QString& text)>;
  // Flags are Qt alignment and text flags (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine
  // at first).
  using TCellFormat = std::function<void(TFmtGrid* sender, int col, int row, int& flags)>;

  static constexpr int DefaultColWidth = 64;
  static constexpr int DefaultRowHeight = 18;
  static constexpr int GridLineWidth = 1;

  explicit TFmtGrid(QWidget* parent = nullptr);
  ~TFmtGrid() override;

  TGetCellText OnGetCellText;
  TSetCellText OnSetCellText;
  TCellFormat OnCellFormat;

  // Counts include the header row and column (9 and 9 at first).
  int ColCount() const;
  int RowCount() const;
  void SetColCount(int n);
  void SetRowCount(int n);

  bool Editable() const { return editable_; }
  void SetEditable(bool flag);

  // The selection in grid coordinates (left, top, right, bottom inclusive).
  QRect Selection() const;
  void SetSelection(const QRect& r);
  // The current cell (column, row), (0, 0) when none.
  QPoint CurrentCell() const;
  void SetCurrentCell(int col, int row);
  int SelectedCellCount() const;
  void UpdateActions();
  // Calls OnSetCellText with the text for every cell of the rectangle, column by column; an
  // exception of the callback (a text the owner refuses) is told through the prompt and ends
  // the range.  Then repaints.
  void SetRange(const QRect& r, const QString& text);
  // Re-reads every cell (after the owner changed its table).
  void Refresh();

  // The commands of the actions.
  void EditCell();
  void SetSelectionValues();
  void SetColumnValues();
  void SetRowValues();
  void CopyCell();
  void PasteCells();

  QTableView* Grid;
  // The header corner (column 0, row 0): shows the owner's text for that cell.
  QAbstractButton* CornerButton = nullptr;
  QMenu* PopupMenu;
  QAction* aEdit;
  QAction* aSetSelectionValues;
  QAction* aSetColumnValues;
  QAction* aSetRowValues;
  QAction* aCopy;
  QAction* aPaste;

 private:
  friend class TFmtGridModel;
  bool CellText(int col, int row, QString& text);
  bool HasCurrentCell() const;

  TFmtGridModel* model_;
  bool editable_ = false;
};

// A window hosting one grid sized to its first rows and columns.
class TGridForm : public QDialog {
  Q_OBJECT
 public:
  TGridForm(QWidget* owner, int rowCount, int colCount);
  TFmtGrid* GridFrame;
  // The client size the form was given for rowCount and colCount.
  static QSize ClientSizeFor(int rowCount, int colCount);
};

}  // namespace zyl
