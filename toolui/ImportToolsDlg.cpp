/*
 * Two dialogs present the tools held in a clipboard object, one tree row per tool. The import
 * dialog matches each clipboard name against the tool list, marks conflicts and previews the index
 * each tool would have; it imports nothing itself, since OK just accepts and the ticks are read
 * through TickedIndexes. The content dialog renames, deletes or edits entries in its own clipboard
 * object and calls WriteClipboard on OK. In both, a row number is also the clipboard index, so
 * rows must keep clipboard order. In both, updating_ mutes the itemChanged handler while code
 * changes items.
 */
#include "toolui/ImportToolsDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"

namespace zyl {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Draws a filled disc with a short white text on it. The pixmap is filled with transparency first
// because a new QPixmap holds undefined pixels, which would show around the disc. The font size is
// in pixels so that the text fits the 16-pixel square whatever the screen resolution.
QIcon MarkIcon(QColor color, const char* text) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color);
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, 14, 14);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
  return QIcon(pm);
}

// Picture for a conflict number set by Update: 0 the tool now stands before its origin index, 1
// after it, 2 another type, 3 another type and index. Anything else, such as -1 for no conflict,
// gives a null icon.
QIcon ConflictPicture(int icon) {
  switch (icon) {
    case 0: return MarkIcon(QColor(230, 160, 0), "↑");
    case 1: return MarkIcon(QColor(230, 160, 0), "↓");
    case 2: return MarkIcon(QColor(200, 0, 0), "T");
    case 3: return MarkIcon(QColor(200, 0, 0), "!");
    default: return {};
  }
}
}  // namespace

// ---- Import tools ----

TImportToolsDlg::TImportToolsDlg(QWidget* owner, int insertIndex, TCheckerClipboard& clipboard,
                                 std::function<void()> onHelp)
    : QDialog(owner), OnHelp(std::move(onHelp)), clipboard_(clipboard), insert_(insertIndex) {
  setObjectName("TImportToolsDlg");
  setWindowTitle("Import tools");
  resize(629, 332);
  // Widgets are made without a parent; they get one when their layouts join the root layout that
  // is built on the dialog.
  lv_ = new QTreeWidget;
  lv_->setObjectName("lv");
  lv_->setRootIsDecorated(false);
  lv_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv_->setHeaderLabels({"Action", "Index", "Name", "Group", "Type"});
  const int widths[] = {100, 65, 125, 125, 125};
  for (int c = 0; c < 5; ++c) lv_->setColumnWidth(c, widths[c]);
  lv_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);

  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
  };
  QPushButton* bOK = button("bOK", "OK");
  bOK->setDefault(true);
  QPushButton* bCancel = button("bCancel", "Cancel");
  QPushButton* bSelectAll = button("bSelectAll", "Select All");
  QPushButton* bUnselectAll = button("bUnselectAll", "Unselect All");
  bSelect_ = button("bSelect", "Select");
  bUnselect_ = button("bUnselect", "Unselect");
  bSelect_->setEnabled(false);
  bUnselect_->setEnabled(false);
  bHelp_ = button("bHelp", "Help");
  // Without a help handler the button stays hidden instead of doing nothing when clicked.
  bHelp_->setVisible(OnHelp != nullptr);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bSelectAll, &QPushButton::clicked, this, [this] { SetCheck(true, false); });
  connect(bUnselectAll, &QPushButton::clicked, this, [this] { SetCheck(false, false); });
  connect(bSelect_, &QPushButton::clicked, this, [this] { SetCheck(true, true); });
  connect(bUnselect_, &QPushButton::clicked, this, [this] { SetCheck(false, true); });
  connect(bHelp_, &QPushButton::clicked, this, [this] {
    if (OnHelp) OnHelp();
  });
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {bOK, bCancel, bSelectAll, bUnselectAll, bSelect_, bUnselect_, bHelp_})
    side->addWidget(b);
  side->addStretch();

  auto* bar = new QHBoxLayout;
  const char* names[] = {"SBarSelected", "SBarSelectedCount", "SBarTotal", "SBarTotalCount",
                         "SBarMessage"};
  for (int i = 0; i < 5; ++i) {
    panels_[i] = new QLabel;
    panels_[i]->setObjectName(names[i]);
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    // Only the message panel stretches; the captions and counts keep their natural width.
    bar->addWidget(panels_[i], i == 4 ? 1 : 0);
  }
  panels_[0]->setText("Selected");
  panels_[2]->setText("Total");

  auto* body = new QHBoxLayout;
  body->addWidget(lv_, 1);
  body->addLayout(side);
  auto* root = new QVBoxLayout(this);
  root->addLayout(body, 1);
  root->addLayout(bar);

  // Reacts to a tick changed by the user or by SetChecked. A tick can shift the planned index of
  // later rows, so the whole index column is worked out again.
  connect(lv_, &QTreeWidget::itemChanged, this, [this] {
    if (updating_) return;
    UpdateIndexes();
    UpdateStatus();
  });
  connect(lv_, &QTreeWidget::itemSelectionChanged, this, [this] { lvSelectItem(); });
  Update();
}

// Rebuilds the rows from the clipboard. tools_, origins_ and icons_ are filled in step with the
// rows and indexed by row number, so the four must change together. tools_ holds plain pointers to
// tools found in the list: after the list drops a tool, call this again before using the rows.
void TImportToolsDlg::Update() {
  updating_ = true;
  lv_->clear();
  tools_.clear();
  origins_.clear();
  icons_.clear();
  std::vector<std::string> names, classes;
  clipboard_.GetToolNames(names);
  clipboard_.GetToolClassNames(classes);
  TChecker* list = clipboard_.Checker;
  for (size_t i = 0; i < names.size(); ++i) {
    // The two operands make the conditional yield a temporary string, which the reference keeps
    // alive to the end of this pass. A missing class name counts as empty.
    const std::string& cls = i < classes.size() ? classes[i] : std::string();
    TCustomCheckerTool* t = list ? list->FindTool(names[i]) : nullptr;
    int origin = clipboard_.ToolOrigin(static_cast<int>(i));
    // A negative origin means none is known; the row number then stands in for it.
    if (origin < 0) origin = static_cast<int>(i);
    int icon = -1;
    auto* item = new QTreeWidgetItem(lv_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A tool whose name the list already has starts unticked, so overwriting takes a deliberate
    // tick; new names start ticked.
    item->setCheckState(0, t ? Qt::Unchecked : Qt::Checked);
    if (t) {
      // Compares the tool's present index with its origin. With origin 2 and present index 5 the
      // same class gives 1, another class gives 3; with both at 5 the results are -1 and 2.
      int p = list->IndexOf(t);
      bool sameClass = t->ClassName() == cls;
      if (!sameClass)
        icon = origin != p ? 3 : 2;
      else if (p > origin)
        icon = 1;
      else if (p < origin)
        icon = 0;
      item->setText(0, "Overwrite");
      item->setIcon(0, ConflictPicture(icon));
    } else {
      item->setText(0, "Add");
    }
    item->setText(2, Q(names[i]));
    item->setText(3, Q(clipboard_.ToolGroup(static_cast<int>(i))));
    item->setText(4, Q(ToolTypeName(cls)));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    tools_.push_back(t);
    origins_.push_back(origin);
    icons_.push_back(icon);
  }
  // Runs after the loop because it reads tools_ for each row, and before the columns are fitted so
  // that the index texts count towards the width.
  UpdateIndexes();
  // Columns widen where the font would cut a text (a check box, a mark and "Overwrite").
  FitColumnsToContents(lv_);
  updating_ = false;
  UpdateStatus();
}

// Fills the Index column with 1-based numbers: plain for a tool already in the list, in brackets
// for a ticked new one, a dash for an unticked new one. New tools follow the row before them. With
// insert_ 3 and the rows new, existing at index 5, new, the texts are (4), 6, (7).
void TImportToolsDlg::UpdateIndexes() {
  // Update calls this with the flag already set, so the former value is restored at the end rather
  // than false. The flag is needed because setText emits itemChanged, whose handler would call
  // this method again.
  bool was = updating_;
  updating_ = true;
  int next = insert_, planned = 0;
  TChecker* list = clipboard_.Checker;
  for (int r = 0; r < lv_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = lv_->topLevelItem(r);
    if (TCustomCheckerTool* t = tools_[r]) {
      int p = list ? list->IndexOf(t) : 0;
      item->setText(1, QString::number(p + 1));
      next = p + 1;
      // An existing tool in front of the insert position must not pull new ones there; they go on
      // after those already planned. With insert_ 3, one planned and an existing tool at index 0,
      // next becomes 4 and the following new tool shows (5).
      if (next < insert_) next = insert_ + planned;
    } else if (item->checkState(0) == Qt::Checked) {
      item->setText(1, QString("(%1)").arg(next + 1));
      ++next;
      ++planned;
    } else {
      item->setText(1, "-");
    }
  }
  updating_ = was;
}

void TImportToolsDlg::UpdateStatus() {
  panels_[1]->setText(QString::number(CheckedCount()));
  panels_[3]->setText(QString::number(lv_->topLevelItemCount()));
}

int TImportToolsDlg::CheckedCount() const {
  int n = 0;
  for (int r = 0; r < lv_->topLevelItemCount(); ++r) n += IsChecked(r) ? 1 : 0;
  return n;
}

bool TImportToolsDlg::IsChecked(int row) const {
  QTreeWidgetItem* item = lv_->topLevelItem(row);
  return item && item->checkState(0) == Qt::Checked;
}

// Leaves updating_ alone, so a real change reaches the itemChanged handler, which refreshes
// indexes and counts. A row out of range is ignored.
void TImportToolsDlg::SetChecked(int row, bool on) {
  if (QTreeWidgetItem* item = lv_->topLevelItem(row))
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Clipboard indexes of the ticked tools, in ascending order.
std::vector<int> TImportToolsDlg::TickedIndexes() const {
  std::vector<int> out;
  for (int r = 0; r < lv_->topLevelItemCount(); ++r)
    if (IsChecked(r)) out.push_back(r);
  return out;
}

int TImportToolsDlg::ConflictIcon(int row) const {
  return row >= 0 && row < static_cast<int>(icons_.size()) ? icons_[row] : -1;
}

// Ticks or unticks all rows or just the selected ones. The handler is muted during the loop, so
// indexes and counts are worked out once at the end instead of once per row.
void TImportToolsDlg::SetCheck(bool on, bool selectedOnly) {
  updating_ = true;
  for (int r = 0; r < lv_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = lv_->topLevelItem(r);
    if (!selectedOnly || item->isSelected()) item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
  updating_ = false;
  UpdateIndexes();
  UpdateStatus();
}

// Centred on the screen at its first show; where the user moves it later it stays.
void TImportToolsDlg::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    PlaceForm(this, TFormPosition::ScreenCenter);
  }
  QDialog::showEvent(event);
}

QString TImportToolsDlg::Message() const { return panels_[4]->text(); }

// Explains the conflict when exactly one row is selected; with none or several the message is
// blank. The cases are the numbers stored by Update, and the origin is shown 1-based like the
// Index column.
void TImportToolsDlg::lvSelectItem() {
  QList<QTreeWidgetItem*> sel = lv_->selectedItems();
  bSelect_->setEnabled(!sel.isEmpty());
  bUnselect_->setEnabled(!sel.isEmpty());
  QString msg;
  if (sel.size() == 1) {
    int r = lv_->indexOfTopLevelItem(sel.front());
    QString name = sel.front()->text(2);
    if (TCustomCheckerTool* t = tools_[r]) {
      QString oldType = Q(ToolTypeName(t->ClassName()));
      switch (icons_[r]) {
        case 0:
        case 1:
          msg = QString("Index mismatch, origin index of \"%1\" was %2").arg(name).arg(origins_[r] + 1);
          break;
        case 2:
          msg = QString("Type mismatch, \"%1\" of type \"%2\" will be replaced by \"%3\"")
                    .arg(name, oldType, sel.front()->text(4));
          break;
        case 3:
          msg = QString("Type and index mismatch, \"%1\" of type \"%2\" will be replaced by \"%3\"")
                    .arg(name, oldType, sel.front()->text(4));
          break;
        default:
          msg = QString("No conflict, \"%1\" will be updated").arg(name);
      }
    } else {
      msg = QString("No conflict, \"%1\" will be added").arg(name);
    }
  }
  panels_[4]->setText(msg);
}

// ---- Clipboard content ----

TCheckerClipbrdEditorDlg::TCheckerClipbrdEditorDlg(QWidget* owner, TChecker* list)
    : QDialog(owner), clipboard_(list) {
  setObjectName("TCheckerClipbrdEditorDlg");
  setWindowTitle("Clipboard content");
  resize(408, 258);
  clipboard_.Checker = list;
  lv_ = new QTreeWidget;
  lv_->setObjectName("lv");
  lv_->setRootIsDecorated(false);
  lv_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lv_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Editing in place starts with the platform's edit key or the Rename button, not with a double
  // click.
  lv_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  lv_->setHeaderLabels({"Name", "Tool"});
  lv_->setColumnWidth(0, 150);
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
  };
  QPushButton* bOK = button("bOK", "OK");
  QPushButton* bCancel = button("bCancel", "Cancel");
  bRename_ = button("bRename", "Rename");
  bRename_->setToolTip("rename selected tools");
  bDelete_ = button("bDelete", "Delete");
  QPushButton* bEditor = button("bEditor", "Editor");
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {bOK, bCancel, bRename_, bDelete_, bEditor}) side->addWidget(b);
  side->addStretch();
  auto* root = new QHBoxLayout(this);
  root->addWidget(lv_, 1);
  root->addLayout(side);
  connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bRename_, &QPushButton::clicked, this, [this] { bRenameClick(); });
  connect(bDelete_, &QPushButton::clicked, this, [this] { bDeleteClick(); });
  connect(bEditor, &QPushButton::clicked, this, [this] { bEditorClick(); });
  connect(lv_, &QTreeWidget::itemSelectionChanged, this, [this] {
    bool any = !lv_->selectedItems().isEmpty();
    bRename_->setEnabled(any);
    bDelete_->setEnabled(any);
  });
  // The end of an edit in place arrives here. The cell already shows the new text, while the
  // clipboard still has the old name until RenameEntry passes it on.
  connect(lv_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (updating_ || column != 0) return;
    RenameEntry(lv_->indexOfTopLevelItem(item), item->text(0));
  });
  clipboard_.ReadClipboard();
  FillList();
}

void TCheckerClipbrdEditorDlg::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    PlaceForm(this, TFormPosition::ScreenCenter);
  }
  QDialog::showEvent(event);
}

// Marks a row: 0 a name new to the list, 1 a name the list already has, 2 a refused rename. The
// number indexes both tables unchecked, so it must be 0 to 2. It is also stored in the item, where
// RowIcon reads it back.
void TCheckerClipbrdEditorDlg::SetRowIcon(QTreeWidgetItem* item, int icon) {
  static const QColor colors[] = {QColor(0, 160, 0), QColor(230, 160, 0), QColor(200, 0, 0)};
  static const char* texts[] = {"+", "=", "!"};
  item->setIcon(0, MarkIcon(colors[icon], texts[icon]));
  item->setData(0, Qt::UserRole, icon);
}

int TCheckerClipbrdEditorDlg::RowIcon(int row) const {
  QTreeWidgetItem* item = lv_->topLevelItem(row);
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TCheckerClipbrdEditorDlg::FillList() {
  updating_ = true;
  lv_->clear();
  std::vector<std::string> names, classes;
  clipboard_.GetToolNames(names);
  clipboard_.GetToolClassNames(classes);
  for (size_t i = 0; i < names.size(); ++i) {
    auto* item = new QTreeWidgetItem(lv_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setText(0, Q(names[i]));
    item->setText(1, Q(ToolTypeName(i < classes.size() ? classes[i] : std::string())));
    SetRowIcon(item, clipboard_.Checker && clipboard_.Checker->FindTool(names[i]) ? 1 : 0);
  }
  updating_ = false;
  // Set here because the first fill brings no selection change that would disable the buttons.
  bRename_->setEnabled(false);
  bDelete_->setEnabled(false);
}

// Renames a clipboard entry and brings its row into line. If RenameTool refuses, the cell returns
// to the name the clipboard still holds and gets the red mark.
void TCheckerClipbrdEditorDlg::RenameEntry(int row, const QString& name) {
  QTreeWidgetItem* item = lv_->topLevelItem(row);
  if (!item) return;
  std::string n = name.toStdString();
  // An unchanged name ends here, so a red mark from an earlier refusal stays until a rename
  // succeeds or the list is refilled.
  if (clipboard_.ToolName(row) == n) return;
  updating_ = true;
  if (clipboard_.RenameTool(row, n)) {
    item->setText(0, name);
    SetRowIcon(item, clipboard_.Checker && clipboard_.Checker->FindTool(n) ? 1 : 0);
  } else {
    item->setText(0, Q(clipboard_.ToolName(row)));
    SetRowIcon(item, 2);
  }
  updating_ = false;
}

// One selected row is edited in place and reaches RenameEntry through itemChanged. For several, a
// find and replace dialog is asked once and applied to each selected name.
void TCheckerClipbrdEditorDlg::bRenameClick() {
  QList<QTreeWidgetItem*> sel = lv_->selectedItems();
  if (sel.size() == 1) {
    lv_->editItem(sel.front(), 0);
    return;
  }
  if (sel.isEmpty()) return;
  TSimpleReplaceDlg dlg(this);
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  QString find = dlg.GetFindText(), repl = dlg.GetReplaceText();
  // An empty search text would match at position 0 and put the replacement in front of each
  // selected name.
  if (find.isEmpty()) return;
  for (int r = 0; r < lv_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = lv_->topLevelItem(r);
    if (!item->isSelected()) continue;
    QString text = item->text(0);
    int at = text.indexOf(find, 0, Qt::CaseSensitive);
    if (at < 0) continue;
    // Replaces the first match only: Blob to Edge turns Blob1Blob into Edge1Blob.
    text.replace(at, find.size(), repl);
    RenameEntry(r, text);
  }
}

void TCheckerClipbrdEditorDlg::bDeleteClick() {
  // Goes from the bottom up, since a deletion moves the later rows: with rows 1 and 3 selected,
  // removing 1 first would turn 3 into 2. Deleting the item also takes it out of the tree, which
  // keeps rows and clipboard indexes equal.
  for (int r = lv_->topLevelItemCount() - 1; r >= 0; --r) {
    QTreeWidgetItem* item = lv_->topLevelItem(r);
    if (!item->isSelected()) continue;
    clipboard_.DeleteTool(r);
    delete item;
  }
}

// Offers the clipboard document as XML text. Once accepted, the text may hold other tools or
// names, so the rows are rebuilt, which also drops the selection and any red marks.
void TCheckerClipbrdEditorDlg::bEditorClick() {
  TVrkEditDlg dlg(this);
  dlg.SetText(QString::fromStdString(clipboard_.Document().GetXml()));
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  clipboard_.Document().SetXml(dlg.GetText().toStdString());
  FillList();
}

// The one place that calls WriteClipboard; Cancel closes the dialog without it.
void TCheckerClipbrdEditorDlg::bOKClick() {
  clipboard_.WriteClipboard();
  accept();
}

}  // namespace zyl
