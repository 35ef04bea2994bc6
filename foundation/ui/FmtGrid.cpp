/*
 * Shows a table held by its owner: a cell's text is fetched through the owner's callbacks when it
 * is needed, and no text is kept here. Grid coordinates count the header row and column while
 * model coordinates do not, so code crossing between them adds or subtracts 1. A delegate paints
 * the body cells, a header view the headers and an event filter the corner, which has no model
 * index. An edit runs from the view's editor through the model into SetRange, which calls the
 * owner for the cells, selects the range and repaints.
 */
#include "foundation/ui/FmtGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "foundation/ui/Prompt.h"

namespace zyl {

// Model rows and columns are grid rows and columns less the header row and column.
class TFmtGridModel : public QAbstractTableModel {
 public:
  explicit TFmtGridModel(TFmtGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  // rows_ counts the header row, so 9 grid rows give 8 model rows. A valid parent gets 0, as the
  // cells of a table have no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_ - 1; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_ - 1; }

  // The editor gets its text through the edit role. An exception of the callback ends here as an
  // empty value, so that it does not travel through Qt's own code.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole)) return {};
    QString text;
    try {
      if (grid_->CellText(index.column() + 1, index.row() + 1, text)) return text;
    } catch (...) {
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    QString text;
    try {
      const bool ok = o == Qt::Horizontal ? grid_->CellText(section + 1, 0, text) : grid_->CellText(0, section + 1, text);
      if (ok) return text;
    } catch (...) {
    }
    return QString();
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // QAbstractItemView::edit() passes over the edit triggers but still asks for this flag, so the
    // flag is what keeps a read-only grid from opening an editor through EditCell.
    if (grid_->Editable()) f |= Qt::ItemIsEditable;
    return f;
  }

  // Treats the text of a finished editor as a range of one cell, so errors, selection and
  // repainting are handled by SetRange. The result is true even when the owner refused the text,
  // as SetRange has caught the exception by then.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !grid_->OnSetCellText) return false;
    const int c = index.column() + 1, r = index.row() + 1;
    grid_->SetRange(QRect(QPoint(c, r), QPoint(c, r)), value.toString());
    return true;
  }

  void SetCounts(int cols, int rows) {
    // The counts change between the two reset calls, because the view drops its indexes and
    // selection with the reset. At least 1 is kept for the header, so the model's counts do not
    // fall below 0.
    beginResetModel();
    cols_ = std::max(1, cols);
    rows_ = std::max(1, rows);
    endResetModel();
  }
  void Changed() {
    // Without body cells index(0, 0) would be invalid, so a grid of headers alone sends no
    // dataChanged.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
  }

  int cols_ = 9, rows_ = 9;

 private:
  TFmtGrid* grid_;
};

namespace {

// The owner's flags (single line, vertically centred, left-aligned unless it says otherwise) and
// text of a cell; false when it shows none.  A failing callback shows "error" on the diagonal
// only, which no header cell lies on.
bool OwnerCellText(TFmtGrid* grid, int col, int row, int& flags, QString& text) {
  flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  try {
    if (grid->OnCellFormat) grid->OnCellFormat(grid, col, row, flags);
    return grid->OnGetCellText && grid->OnGetCellText(grid, col, row, text);
  } catch (...) {
    text = row == col ? QStringLiteral("error") : QString();
    return row == col;
  }
}

// Draws a cell's text 3 pixels inside its rectangle with the owner's flags.
class TFmtGridDelegate : public QStyledItemDelegate {
 public:
  TFmtGridDelegate(TFmtGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The style is left to draw background, selection and focus; the text is drawn below with the
    // owner's flags, which the style does not know.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    const int col = index.column() + 1, row = index.row() + 1;
    int flags = 0;
    QString text;
    if (!OwnerCellText(grid_, col, row, flags, text)) return;
    p->save();
    p->setPen(opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(opt.rect.adjusted(3, 3, -3, -3), flags, text);
    p->restore();
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // The edited cell alone becomes the selection.
    grid_->SetSelection(QRect(QPoint(index.column() + 1, index.row() + 1), QSize(1, 1)));
    QStyledItemDelegate::setEditorData(editor, index);
  }

 private:
  TFmtGrid* grid_;
};

// Header cells (row 0, column 0) drawn like the other cells: 3 pixels inside, with the
// owner's flags (single line, vertically centred, left-aligned unless it says otherwise).
class TFmtGridHeader : public QHeaderView {
 public:
  TFmtGridHeader(Qt::Orientation o, TFmtGrid* grid) : QHeaderView(o, grid), grid_(grid) {}

 protected:
  void paintSection(QPainter* p, const QRect& rect, int section) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = section;
    opt.text.clear();
    style()->drawControl(QStyle::CE_Header, &opt, p, this);
    const int col = orientation() == Qt::Horizontal ? section + 1 : 0;
    const int row = orientation() == Qt::Horizontal ? 0 : section + 1;
    int flags = 0;
    QString text;
    if (!OwnerCellText(grid_, col, row, flags, text) || text.isEmpty()) return;
    p->save();
    p->setClipRect(rect);  // the style's section drawing leaves no clip to draw in
    p->setPen(opt.palette.color(QPalette::ButtonText));
    p->drawText(rect.adjusted(3, 3, -3, -3), flags, text);
    p->restore();
  }

 private:
  TFmtGrid* grid_;
};

// Paints the grid's corner (column 0, row 0) as a header section with the owner's text.
class TCornerPainter : public QObject {
 public:
  TCornerPainter(TFmtGrid* grid) : QObject(grid), grid_(grid) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Other events go on to the button, so it still reacts to clicks. A paint ends here with true,
    // or the button's own painting would follow and cover the text.
    if (event->type() != QEvent::Paint) return false;
    auto* button = static_cast<QWidget*>(watched);
    QString text;
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    bool show = false;
    try {
      if (grid_->OnCellFormat) grid_->OnCellFormat(grid_, 0, 0, flags);
      show = grid_->OnGetCellText && grid_->OnGetCellText(grid_, 0, 0, text);
    } catch (...) {
      // The corner lies on the diagonal: a failing callback shows "error" there.
      show = true;
      text = QStringLiteral("error");
    }
    QPainter p(button);
    QStyleOptionHeader opt;
    opt.initFrom(button);
    opt.rect = button->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.orientation = Qt::Horizontal;
    button->style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, button);
    if (show && !text.isEmpty()) {
      p.setPen(opt.palette.color(QPalette::ButtonText));
      p.drawText(opt.rect.adjusted(3, 3, -3, -3), flags, text);
    }
    return true;
  }

 private:
  TFmtGrid* grid_;
};

}  // namespace

TFmtGrid::TFmtGrid(QWidget* parent) : QFrame(parent) {
  setObjectName("TFmtGrid");
  Grid = new QTableView(this);
  Grid->setObjectName("Grid");
  model_ = new TFmtGridModel(this);
  Grid->setModel(model_);
  Grid->setItemDelegate(new TFmtGridDelegate(this));
  // With one contiguous block selected, the bounding rectangle that Selection() builds holds no
  // unselected cell.
  Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setShowGrid(true);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The headers are replaced before they are set up, as settings made on the default ones would be
  // lost with them. A plain QHeaderView starts without clickable sections, unlike the table's own,
  // so that is turned on below.
  Grid->setHorizontalHeader(new TFmtGridHeader(Qt::Horizontal, this));
  Grid->setVerticalHeader(new TFmtGridHeader(Qt::Vertical, this));
  Grid->horizontalHeader()->setSectionsClickable(true);
  Grid->verticalHeader()->setSectionsClickable(true);
  Grid->horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
  Grid->horizontalHeader()->setMinimumSectionSize(8);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  Grid->horizontalHeader()->setFixedHeight(DefaultRowHeight);
  Grid->horizontalHeader()->setHighlightSections(false);
  Grid->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
  Grid->verticalHeader()->setMinimumSectionSize(8);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->verticalHeader()->setFixedWidth(DefaultColWidth);
  Grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Grid->verticalHeader()->setHighlightSections(false);
  Grid->setCornerButtonEnabled(true);
  // QTableView makes this button itself and has no accessor for it, so it is looked up as a child.
  // Refresh also allows for a null result.
  CornerButton = Grid->findChild<QAbstractButton*>();
  if (CornerButton) {
    CornerButton->setObjectName("CornerCell");
    CornerButton->installEventFilter(new TCornerPainter(this));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Grid);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  auto add = [this](const char* name, const QString& caption, void (TFmtGrid::*slot)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    addAction(a);
    PopupMenu->addAction(a);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  aEdit = add("aEdit", "Edit", &TFmtGrid::EditCell);
  aSetSelectionValues = add("aSetSelectionValues", "Set selection values", &TFmtGrid::SetSelectionValues);
  aSetColumnValues = add("aSetColumnValues", "Set column values", &TFmtGrid::SetColumnValues);
  aSetRowValues = add("aSetRowValues", "Set row values", &TFmtGrid::SetRowValues);
  PopupMenu->addSeparator();
  aCopy = add("aCopy", "Copy", &TFmtGrid::CopyCell);
  aPaste = add("aPaste", "Paste", &TFmtGrid::PasteCells);

  connect(Grid, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
    UpdateActions();
    // The position is in viewport coordinates. The qualified name is needed because the member
    // PopupMenu hides the function.
    zyl::PopupMenu(*PopupMenu, Grid->viewport()->mapToGlobal(pos));
  });
  // These connections belong to the selection model that setModel made; setting another model
  // would leave them behind, and the actions would no longer follow the selection.
  connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
  connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
  UpdateActions();
}

TFmtGrid::~TFmtGrid() = default;

int TFmtGrid::ColCount() const { return model_->cols_; }
int TFmtGrid::RowCount() const { return model_->rows_; }
// A model reset clears the selection without sending selection signals, so the actions are
// refreshed by hand.
void TFmtGrid::SetColCount(int n) { model_->SetCounts(n, model_->rows_); UpdateActions(); }
void TFmtGrid::SetRowCount(int n) { model_->SetCounts(model_->cols_, n); UpdateActions(); }

void TFmtGrid::SetEditable(bool flag) {
  editable_ = flag;
  Grid->setEditTriggers(flag ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
  UpdateActions();
}

bool TFmtGrid::CellText(int col, int row, QString& text) {
  return OnGetCellText && OnGetCellText(this, col, row, text);
}

// Falls back to the current cell when nothing is selected, and to a null rectangle when there is
// none. Model rows 0 to 2 in column 1 give left 2, top 1, right 2, bottom 3.
QRect TFmtGrid::Selection() const {
  const auto ranges = Grid->selectionModel()->selection();
  if (ranges.isEmpty()) {
    const QPoint c = CurrentCell();
    return HasCurrentCell() ? QRect(c, c) : QRect();
  }
  int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
  for (const QItemSelectionRange& s : ranges) {
    l = std::min(l, s.left() + 1);
    t = std::min(t, s.top() + 1);
    r = std::max(r, s.right() + 1);
    b = std::max(b, s.bottom() + 1);
  }
  return QRect(QPoint(l, t), QPoint(r, b));
}

void TFmtGrid::SetSelection(const QRect& r) {
  auto* sm = Grid->selectionModel();
  if (r.isEmpty() || r.left() < 1 || r.top() < 1) {
    sm->clearSelection();
    return;
  }
  const QModelIndex tl = model_->index(r.top() - 1, r.left() - 1);
  // The far corner is cut to the last body cell: with 9 rows a bottom of 20 becomes grid row 8,
  // which is model row 7.
  const QModelIndex br = model_->index(std::min(r.bottom(), RowCount() - 1) - 1, std::min(r.right(), ColCount() - 1) - 1);
  sm->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
}

QPoint TFmtGrid::CurrentCell() const {
  const QModelIndex i = Grid->currentIndex();
  return i.isValid() ? QPoint(i.column() + 1, i.row() + 1) : QPoint(0, 0);
}

void TFmtGrid::SetCurrentCell(int col, int row) {
  Grid->setCurrentIndex(model_->index(row - 1, col - 1));
}

bool TFmtGrid::HasCurrentCell() const { return Grid->currentIndex().isValid(); }

// Both edges are inclusive: columns 2 to 4 and rows 1 to 2 make 3 * 2 = 6 cells. A lone current
// cell counts as 1 through Selection().
int TFmtGrid::SelectedCellCount() const {
  const QRect r = Selection();
  if (r.isNull() || r.width() <= 0) return 0;
  return (r.right() - r.left() + 1) * (r.bottom() - r.top() + 1);
}

void TFmtGrid::UpdateActions() {
  const int n = SelectedCellCount();
  const QPoint c = CurrentCell();
  aEdit->setEnabled(editable_ && n == 1);
  aSetSelectionValues->setEnabled(editable_ && n > 1);
  aSetColumnValues->setEnabled(editable_ && c.x() > 0);
  aSetRowValues->setEnabled(editable_ && c.y() > 0);
  aCopy->setEnabled(n == 1);
  aPaste->setEnabled(editable_ && n >= 1);
}

// Cells set before a refusal keep the new text: when the second of three is refused, the first
// stays changed and the third is not tried. Without a setter the range is merely selected.
void TFmtGrid::SetRange(const QRect& r, const QString& text) {
  if (OnSetCellText) {
    try {
      for (int c = r.left(); c <= r.right(); ++c)
        for (int row = r.top(); row <= r.bottom(); ++row) OnSetCellText(this, c, row, text);
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()), this);
    } catch (...) {
      ShowError(QString("The value \"%1\" cannot be set").arg(text), this);
    }
  }
  // Selecting a range that is already selected sends no signal. Clearing first makes
  // selectionChanged fire, and so UpdateActions run, in that case too.
  SetSelection(QRect());
  SetSelection(r);
  Refresh();
}

// Announcing a change of the whole table makes the view ask for the visible cells again. The
// corner is outside the model and needs its own update.
void TFmtGrid::Refresh() {
  model_->Changed();
  if (CornerButton) CornerButton->update();
}

void TFmtGrid::EditCell() {
  if (HasCurrentCell()) Grid->edit(Grid->currentIndex());
}

// The current cell's text is offered as the starting value and the answer goes into the whole
// selection. A missing callback or current cell, or a cancelled prompt, ends the command before a
// cell is set.
void TFmtGrid::SetSelectionValues() {
  const QPoint c = CurrentCell();
  QString text;
  if (!editable_ || c.x() < 1 || c.y() < 1 || !OnGetCellText || !OnSetCellText || !CellText(c.x(), c.y(), text)) return;
  if (!ZylPrompt().InputQuery(aSetSelectionValues->text(), "Value", text, this)) return;
  SetRange(Selection(), text);
}

void TFmtGrid::SetColumnValues() {
  const QPoint c = CurrentCell();
  QString text, header;
  // The prompt names the column by its header, so a column whose header callback returns false is
  // not set.
  if (!editable_ || c.x() < 1 || c.y() < 1 || !OnGetCellText || !OnSetCellText || !CellText(c.x(), c.y(), text) ||
      !CellText(c.x(), 0, header))
    return;
  if (!ZylPrompt().InputQuery(aSetColumnValues->text(), QString("%1 %2").arg("Column", header), text, this)) return;
  // The header in row 0 is left out: with 9 rows this sets rows 1 to 8.
  SetRange(QRect(QPoint(c.x(), 1), QPoint(c.x(), RowCount() - 1)), text);
}

void TFmtGrid::SetRowValues() {
  const QPoint c = CurrentCell();
  QString text, header;
  if (!editable_ || c.x() < 1 || c.y() < 1 || !OnGetCellText || !OnSetCellText || !CellText(c.x(), c.y(), text) ||
      !CellText(0, c.y(), header))
    return;
  if (!ZylPrompt().InputQuery(aSetRowValues->text(), QString("%1 %2").arg("Row", header), text, this)) return;
  SetRange(QRect(QPoint(1, c.y()), QPoint(ColCount() - 1, c.y())), text);
}

void TFmtGrid::CopyCell() {
  const QPoint c = CurrentCell();
  QString text;
  if (!OnGetCellText || c.x() < 1 || c.y() < 1 || !CellText(c.x(), c.y(), text)) return;
  QGuiApplication::clipboard()->setText(text);
}

void TFmtGrid::PasteCells() {
  const QPoint c = CurrentCell();
  if (!OnSetCellText || c.x() < 1 || c.y() < 1) return;
  // The clipboard text goes whole into each selected cell; tabs and line breaks in it do not
  // spread it over neighbours.
  SetRange(Selection(), QGuiApplication::clipboard()->text());
}

// ---- TGridForm ----

QSize TGridForm::ClientSizeFor(int rowCount, int colCount) {
  // The window is sized for 2 to 11 rows and columns, whatever the counts. For 9 columns the width
  // is 2 + 10 * 1 + 9 * 64 = 588, and for 9 rows the height is 2 + 10 * 1 + 9 * 18 = 174.
  const int c = std::clamp(colCount, 2, 11), r = std::clamp(rowCount, 2, 11);
  const int border = 1;
  return QSize(2 * border + (c + 1) * TFmtGrid::GridLineWidth + c * TFmtGrid::DefaultColWidth,
               2 * border + (r + 1) * TFmtGrid::GridLineWidth + r * TFmtGrid::DefaultRowHeight);
}

TGridForm::TGridForm(QWidget* owner, int rowCount, int colCount)
    : QDialog(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("TGridForm");
  setWindowTitle("Grid");
  if (owner && owner->window()) setFont(owner->window()->font());
  GridFrame = new TFmtGrid(this);
  // The grid gets the full counts; the limits of ClientSizeFor concern the window's size alone,
  // and further cells are reached by scrolling.
  GridFrame->SetRowCount(rowCount);
  GridFrame->SetColCount(colCount);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GridFrame);
  resize(ClientSizeFor(rowCount, colCount));
  if (owner && owner->window()) {
    const QRect o = owner->window()->geometry();
    // rect() must already have its final size here, so this comes after resize.
    move(o.center() - rect().center());
  }
}

}  // namespace zyl
