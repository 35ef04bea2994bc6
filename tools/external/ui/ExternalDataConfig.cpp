/*
 * Edits a list of named, typed initial values as rows of a tree and moves them to and from the
 * tool's results. The rows are a working copy: adding, editing, deleting, moving and pasting
 * change them and call MarkModified, and ControlsToTool rebuilds the tool's items from them when
 * modified_ is set. ToolToControls goes the other way and clears the flag. A rename is the
 * exception, as it reaches the tool at once. While the frame is open the tool holds a callback
 * into it, which the destructor removes.
 */
#include "tools/external/ui/ExternalDataConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "checker/CheckerClassList.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Prompt.h"
#include "tools/external/ExternalData.h"
#include "tools/external/ui/ExternalValueChecks.h"

namespace zyl {

namespace {

// Both conversions use UTF-8, so names outside ASCII survive the way from the tool to the frame
// and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// Type code and applied flag travel with the row as data of column 0. The type column shows a
// caption and is never read back.
constexpr int kTypeRole = Qt::UserRole;
constexpr int kIconRole = Qt::UserRole + 1;
// Maps a place in the dialog to a type code: the second button, k = 1, stands for code 3. It holds
// each code from 0 to 8 once, which the dialog relies on to fill rbType completely.
constexpr int kShownOrder[9] = {0, 3, 4, 1, 2, 5, 6, 7, 8};
// The types that the paste and copy commands can turn into points: point, line and circle.
bool IsRoiType(int type) { return type == 1 || type == 2 || type == 7; }

}  // namespace

// ---- "Datatype" ----

TDataTypeDlg::TDataTypeDlg(QWidget* parent, bool editMode, int type, const QString& name) : QDialog(parent) {
  setObjectName("TDataTypeDlg");
  setWindowTitle("Datatype");
  auto* lay = new QVBoxLayout(this);
  auto* gb = new QGroupBox("Parameter", this);
  gb->setObjectName("gbParameter");
  auto* g = new QGridLayout(gb);
  g->addWidget(new QLabel("Name", gb), 0, 0);
  eAlias = new QLineEdit(gb);
  eAlias->setObjectName("eAlias");
  g->addWidget(eAlias, 0, 1, 1, 3);
  g->addWidget(new QLabel("Value", gb), 1, 0);
  eValue = new QLineEdit(gb);
  eValue->setObjectName("eValue");
  g->addWidget(eValue, 1, 1, 1, 3);
  for (int k = 0; k < 9; ++k) {
    // rbType is indexed by code, not by place. For k = 4 the code is 1, and its button goes to
    // grid row 3, column 2.
    const int code = kShownOrder[k];
    rbType[code] = new QRadioButton(Q(ValueTypeCaption(code)), gb);
    rbType[code]->setObjectName(QString("rbType%1").arg(code));
    g->addWidget(rbType[code], 2 + k / 3, 1 + k % 3);
    // Reacts to clicked, which setChecked does not emit, so the preselection below leaves the
    // value alone. A click by the user replaces the value with the default text of the chosen
    // type.
    connect(rbType[code], &QRadioButton::clicked, this, [this, code] { eValue->setText(Q(ExternalDataDefaultText(code))); });
  }
  lay->addWidget(gb);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bOK = new QPushButton("OK", this);
  bOK->setObjectName("bOK");
  bCancel = new QPushButton("Cancel", this);
  bCancel->setObjectName("bCancel");
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  lay->addLayout(buttons);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(eAlias, &QLineEdit::textChanged, this, [this] { bOK->setEnabled(!eAlias->text().trimmed().isEmpty()); });
  // A code that is no known type would index outside rbType, so it becomes 0.
  const int t = IsExternalDataType(type) ? type : 0;
  rbType[t]->setChecked(true);
  eAlias->setText(name.trimmed());
  // An existing entry keeps its type: the other buttons are disabled, and aEditExecute reads back
  // just the name and the value.
  if (editMode)
    for (int k = 0; k < 9; ++k) rbType[k]->setEnabled(k == t);
  eValue->setText(Q(ExternalDataDefaultText(t)));
  // Needed besides the textChanged handler, because setting an empty name on an empty field emits
  // nothing and OK would start enabled.
  bOK->setEnabled(!eAlias->text().trimmed().isEmpty());
}

QString TDataTypeDlg::ItemName() const { return eAlias->text().trimmed(); }
QString TDataTypeDlg::ItemValue() const { return eValue->text().trimmed(); }
int TDataTypeDlg::ItemType() const {
  // The buttons share one parent and exclude each other, so the first checked one is the answer.
  for (int k = 0; k < 9; ++k)
    if (rbType[k]->isChecked()) return k;
  return 0;
}

// ---- frame ----

TExternalDataConfig::TExternalDataConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TExternalDataConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbExternal = new QGroupBox("External data", page);
  gbExternal->setObjectName("gbExternal");
  auto* g = new QGridLayout(gbExternal);
  cbPersistent = externalui::PersistentCheck(gbExternal);
  cbInitValueOnReset = externalui::InitValueOnResetCheck(gbExternal);
  cbTransferPaste = externalui::TransferPasteCheck(gbExternal);
  g->addWidget(cbPersistent, 0, 0, 1, 2);
  g->addWidget(cbInitValueOnReset, 1, 0, 1, 2);
  g->addWidget(cbTransferPaste, 2, 0, 1, 2);
  lvData = new QTreeWidget(gbExternal);
  lvData->setObjectName("lvData");
  lvData->setHeaderLabels({"Name", "Type", "Initial Value"});
  lvData->setRootIsDecorated(false);
  lvData->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvData->setColumnWidth(0, 120);
  lvData->setColumnWidth(1, 70);
  g->addWidget(lvData, 3, 0);
  auto* side = new QVBoxLayout;
  g->addLayout(side, 3, 1);
  pmData = new QMenu(this);
  // An action made here goes into the context menu as well. Buttons and menu then trigger the same
  // action, and its handler is connected once, further down.
  auto action = [&](const char* name, const QString& caption, const QString& hint = {}) {
    QAction* a = frameui::Action(this, name, caption, hint);
    pmData->addAction(a);
    return a;
  };
  auto button = [&](QAction* a, const char* name, const QString& caption, const QString& hint, QLayout* into) {
    auto* b = new QPushButton(caption, gbExternal);
    b->setObjectName(name);
    b->setToolTip(hint.isEmpty() ? a->text() : hint);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // The button copies the enabled state whenever its action changes, so UpdateActions sets the
    // actions and never has to touch a button.
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    into->addWidget(b);
    return b;
  };
  aNew = action("aNew", "New");
  aEdit = action("aEdit", "Edit");
  aUp = action("aUp", "Up");
  aDown = action("aDown", "Down");
  aDelete = action("aDelete", "Delete");
  aTransfer = action("aTransfer", "Transfer to results");
  aTransferBack = action("aTransferBack", "Transfer from results");
  aTransferAll = action("aTransferAll", "Transfer all to results");
  aTransferBackAll = action("aTransferBackAll", "Transfer all from results");
  aCopyROI = action("aCopyROI", "Copy ROI", "copy selected item to clipboard");
  aPasteROI = action("aPasteROI", "Paste ROI", "paste clipboard to selected item");
  // The button name comes from the action name: "aNew" loses its first letter and becomes "bNew".
  // The temporary byte array lives until the end of the full expression, long enough for the call
  // that uses its pointer.
  for (QAction* a : {aNew, aUp, aDown, aEdit, aDelete}) button(a, (QString("b") + a->objectName().mid(1)).toLatin1().constData(), a->text(), {}, side);
  side->addStretch();
  auto* transfers = new QGridLayout;
  transfers->addWidget(new QLabel("All", gbExternal), 0, 0);
  transfers->addWidget(new QLabel("Selected", gbExternal), 1, 0);
  auto* allRow = new QHBoxLayout;
  auto* selRow = new QHBoxLayout;
  auto* roiRow = new QHBoxLayout;
  bTransferAll = button(aTransferAll, "bTransferAll", ">>", "Transfer all initial values to results", allRow);
  bTransferBackAll = button(aTransferBackAll, "bTransferBackAll", "<<", "Transfer all results to initial values", allRow);
  bTransfer = button(aTransfer, "bTransfer", ">>", "Transfer selected initial values to results", selRow);
  bTransferBack = button(aTransferBack, "bTransferBack", "<<", "Transfer results to selected initial values", selRow);
  bPasteROI = button(aPasteROI, "bPasteROI", "Paste", "Paste ROI from Clipboard", roiRow);
  bCopyROI = button(aCopyROI, "bCopyROI", "Copy", "Copy ROI to Clipboard", roiRow);
  transfers->addLayout(allRow, 0, 1);
  transfers->addLayout(selRow, 1, 1);
  transfers->addLayout(roiRow, 0, 2, 2, 1);
  transfers->setColumnStretch(3, 1);
  g->addLayout(transfers, 4, 0, 1, 2);
  lay->addWidget(gbExternal, 1);
  auto* gbReference = new QGroupBox("Reference", page);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  lay->addWidget(gbReference);
  auto* gbChild = new QGroupBox("Outgoing 2D reference based on", page);
  gbChild->setObjectName("gbChildRef");
  cbChildRef = new QComboBox(gbChild);
  cbChildRef->setObjectName("cbChildRef");
  (new QVBoxLayout(gbChild))->addWidget(cbChildRef);
  lay->addWidget(gbChild);
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualization", "Visualization"));

  connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
  connect(aEdit, &QAction::triggered, this, [this] { aEditExecute(); });
  connect(aUp, &QAction::triggered, this, [this] { aUpExecute(); });
  connect(aDown, &QAction::triggered, this, [this] { aDownExecute(); });
  connect(aDelete, &QAction::triggered, this, [this] { aDeleteExecute(); });
  connect(aTransfer, &QAction::triggered, this, [this] { Transfer(false); });
  // The two commands for the whole list ask first, as they overwrite values in rows the user may
  // not have selected.
  connect(aTransferAll, &QAction::triggered, this, [this] {
    if (ZylPrompt().MessageDlg("Transfer all initial values to results?", TMsgDlgType::mtConfirmation,
                               TMsgDlgButtons(mbYes | mbNo), this) == mrYes)
      Transfer(true);
  });
  connect(aTransferBack, &QAction::triggered, this, [this] { TransferBack(false); });
  connect(aTransferBackAll, &QAction::triggered, this, [this] {
    if (ZylPrompt().MessageDlg("Transfer all results to initial values?", TMsgDlgType::mtConfirmation,
                               TMsgDlgButtons(mbYes | mbNo), this) == mrYes)
      TransferBack(true);
  });
  connect(aPasteROI, &QAction::triggered, this, [this] { aPasteROIExecute(); });
  connect(aCopyROI, &QAction::triggered, this, [this] { aCopyROIExecute(); });
  connect(lvData, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(lvData, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { aEditExecute(); });
  lvData->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in coordinates of the viewport, not of the tree with its header, so the
  // viewport has to do the mapping.
  connect(lvData, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ZylPrompt().PopupMenu(*pmData, lvData->viewport()->mapToGlobal(p)); });
  // Sets the starting state of the actions, with nothing selected yet.
  UpdateActions();
}

TExternalDataConfig::~TExternalDataConfig() {
  // The callback captured this frame. Left in place, a later paste command to the tool would call
  // into a destroyed object.
  if (auto* t = dynamic_cast<TExternalData*>(Tool())) t->OnFramePasteRoi = nullptr;
}

// An icon value of 1 marks an entry the tool already holds, 0 one that exists just as a row. The
// row has no parent yet; the caller must insert it into the tree, which then owns it.
QTreeWidgetItem* TExternalDataConfig::MakeRow(const QString& name, int type, const QString& value, int icon) {
  auto* row = new QTreeWidgetItem({name, Q(ValueTypeCaption(type)), value});
  row->setData(0, kTypeRole, type);
  row->setData(0, kIconRole, icon);
  row->setIcon(0, style()->standardIcon(icon == 1 ? QStyle::SP_DialogApplyButton : QStyle::SP_FileDialogNewFolder));
  return row;
}

void TExternalDataConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // Unchecked cast: the frame must be given a TExternalData. The other methods use dynamic_cast
  // because they can also run without a tool.
  auto& t = static_cast<TExternalData&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  cbPersistent->setChecked(t.Persistant);
  cbInitValueOnReset->setChecked(t.InitValueOnReset);
  cbTransferPaste->setChecked(t.TransferPaste);
  lvData->clear();
  for (int i = 0; i < t.Items().Count(); ++i) {
    const TExternalDataItem& it = t.Items().Item(i);
    lvData->addTopLevelItem(MakeRow(Q(it.Name), it.Type, Q(it.InitValue), 1));
  }
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Comes after the rows are built, since the choices are collected from them.
  FillChildRef();
  modified_ = false;
  t.OnFramePasteRoi = [this] { aPasteROIExecute(); };
  UpdateActions();
}

void TExternalDataConfig::FillChildRef() {
  auto* t = dynamic_cast<TExternalData*>(Tool());
  // Rebuilding the list would otherwise send out index changes for selections the user did not
  // make.
  QSignalBlocker block(cbChildRef);
  cbChildRef->clear();
  cbChildRef->addItem("Incoming reference");
  for (int i = 0; i < lvData->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* r = lvData->topLevelItem(i);
    if (IsRoiType(r->data(0, kTypeRole).toInt())) cbChildRef->addItem(r->text(0));
  }
  // An empty ChildRef, or a name that has no ROI row, gives -1 and leaves the box without a
  // selection. ControlsToTool treats that the same as entry 0, the incoming reference.
  const int at = t && !t->ChildRef.empty() ? cbChildRef->findText(Q(t->ChildRef)) : -1;
  cbChildRef->setCurrentIndex(at);
}

void TExternalDataConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalData*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  t->Persistant = cbPersistent->isChecked();
  t->InitValueOnReset = cbInitValueOnReset->isChecked();
  t->TransferPaste = cbTransferPaste->isChecked();
  // Rebuilding the items is skipped for plain setting changes, so the tool keeps its present items
  // when no row was touched.
  if (modified_) {
    std::vector<std::unique_ptr<TExternalDataItem>> items;
    for (int i = 0; i < lvData->topLevelItemCount(); ++i) {
      QTreeWidgetItem* r = lvData->topLevelItem(i);
      auto it = std::make_unique<TExternalDataItem>();
      it->Name = S(r->text(0));
      it->Type = static_cast<uint8_t>(r->data(0, kTypeRole).toInt());
      it->InitValue = S(r->text(2));
      items.push_back(std::move(it));
      // From here on the row counts as applied, and NameAccepted leaves its name to the tool's own
      // check.
      r->setData(0, kIconRole, 1);
      r->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
    }
    t->SetItems(std::move(items));
    // SetItems may have changed what the overlay list and the parameter list show, so both are
    // filled again.
    OverlayColorSelector->SetItems(&t->OverlayItems());
    FillParameterList();
    modified_ = false;
  }
  const QString child = cbChildRef->currentIndex() > 0 ? cbChildRef->currentText() : QString();
  // Must follow SetItems: the name is looked up among the tool's items, and a row added just now
  // is not found there before. A name that is not an item falls back to the empty string.
  t->ChildRef = t->Items().IndexOf(S(child)) >= 0 ? S(child) : std::string();
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

void TExternalDataConfig::MarkModified() {
  modified_ = true;
  FillChildRef();
  UpdateActions();
}

bool TExternalDataConfig::NameAccepted(const QString& name, const QTreeWidgetItem* except) const {
  auto* t = dynamic_cast<TExternalData*>(Tool());
  // Covers the names the tool already knows; the loop below adds the rows it has not seen. The row
  // being edited is passed as except, so it does not clash with itself.
  if (!t || !t->CheckItemName(S(name))) return false;
  // Entries not yet applied are not items of the tool yet.
  for (int i = 0; i < lvData->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* r = lvData->topLevelItem(i);
    if (r != except && r->data(0, kIconRole).toInt() == 0 && r->text(0) == name) return false;
  }
  return true;
}

void TExternalDataConfig::UpdateActions() {
  const auto sel = lvData->selectedItems();
  const bool one = sel.size() == 1;
  // Copy and paste need exactly one row of a point, line or circle type, whereas moving, deleting
  // and transferring work on several.
  const bool roi = one && IsRoiType(sel.first()->data(0, kTypeRole).toInt());
  aNew->setEnabled(Tool() != nullptr);
  aEdit->setEnabled(one);
  for (QAction* a : {aUp, aDown, aDelete, aTransfer, aTransferBack}) a->setEnabled(!sel.isEmpty());
  aPasteROI->setEnabled(roi);
  aCopyROI->setEnabled(roi);
}

void TExternalDataConfig::aNewExecute() {
  const auto sel = lvData->selectedItems();
  // A single selected row suggests the type for the new one, which helps when entering several of
  // a kind.
  const int type = sel.size() == 1 ? sel.first()->data(0, kTypeRole).toInt() : 0;
  TDataTypeDlg dlg(this, false, type, QString());
  if (ZylPrompt().ExecDialog(dlg) != QDialog::Accepted) return;
  const QString name = dlg.ItemName();
  if (!NameAccepted(name, nullptr)) {
    ZylPrompt().MessageDlg("Invalid or duplicate name.", TMsgDlgType::mtWarning, TMsgDlgButtons(mbOK), this);
    return;
  }
  QTreeWidgetItem* row = MakeRow(name, dlg.ItemType(), dlg.ItemValue(), 0);
  // The new row goes directly below a single selected row: with row 2 selected it becomes row 3.
  // With none or several selected it goes to the end.
  const int at = sel.size() == 1 ? lvData->indexOfTopLevelItem(sel.first()) + 1 : lvData->topLevelItemCount();
  lvData->insertTopLevelItem(at, row);
  // The tree allows several selected rows, so the old selection is dropped to make the next
  // command act on the new row alone.
  lvData->clearSelection();
  row->setSelected(true);
  lvData->setCurrentItem(row);
  MarkModified();
}

void TExternalDataConfig::aEditExecute() {
  const auto sel = lvData->selectedItems();
  if (sel.size() != 1) return;
  QTreeWidgetItem* row = sel.first();
  TDataTypeDlg dlg(this, true, row->data(0, kTypeRole).toInt(), row->text(0));
  // Set after construction, because the constructor fills in the default text of the type.
  dlg.eValue->setText(row->text(2));
  if (ZylPrompt().ExecDialog(dlg) != QDialog::Accepted) return;
  row->setText(2, dlg.ItemValue());
  const QString name = dlg.ItemName();
  // The value has been taken over by now, so it stays even if the new name is refused and the row
  // keeps its old one.
  if (name != row->text(0) && NameAccepted(name, row)) {
    if (auto* t = dynamic_cast<TExternalData*>(Tool())) {
      const int type = row->data(0, kTypeRole).toInt();
      // The result is renamed in place rather than left to the later rebuild, which knows just the
      // new names. The row must still show the old name here, as both this call and Find look the
      // entry up by it.
      t->RenameResult(S(row->text(0)), S(row->text(0)), S(name), S(name), type);
      if (TExternalDataItem* it = t->Items().Find(S(row->text(0)))) it->Name = S(name);
    }
    row->setText(0, name);
  }
  MarkModified();
}

void TExternalDataConfig::aDeleteExecute() {
  if (lvData->selectedItems().isEmpty()) return;
  if (ZylPrompt().MessageDlg("Deleting items may cause broken dependencies !\rDelete anyway ?", TMsgDlgType::mtConfirmation,
                             TMsgDlgButtons(mbYes | mbNo), this) != mrYes)
    return;
  // selectedItems returns a list of its own, so the loop is not disturbed as rows vanish. Deleting
  // a row also takes it out of the tree.
  for (QTreeWidgetItem* r : lvData->selectedItems()) delete r;
  MarkModified();
}

void TExternalDataConfig::Move(int delta) {
  const int n = lvData->topLevelItemCount();
  for (int k = 0; k < n; ++k) {
    // Walks in the direction of the move, from the top for up and from the bottom for down. With B
    // and C selected in A, B, C, D, moving up first gives B, A, C, D and then B, C, A, D.
    const int i = delta < 0 ? k : n - 1 - k;
    QTreeWidgetItem* r = lvData->topLevelItem(i);
    const int j = i + delta;
    // A selected neighbour at this point is one that could not move, so a block that has reached
    // the edge stays together instead of swapping its own rows.
    if (!r->isSelected() || j < 0 || j >= n || lvData->topLevelItem(j)->isSelected()) continue;
    lvData->takeTopLevelItem(i);
    lvData->insertTopLevelItem(j, r);
    // Taking a row out of the tree loses its selection. It is restored so that the command can be
    // repeated.
    r->setSelected(true);
  }
  MarkModified();
}

void TExternalDataConfig::aUpExecute() { Move(-1); }
void TExternalDataConfig::aDownExecute() { Move(1); }

QList<QTreeWidgetItem*> TExternalDataConfig::Rows(bool all) const {
  if (!all) return lvData->selectedItems();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < lvData->topLevelItemCount(); ++i) rows.push_back(lvData->topLevelItem(i));
  return rows;
}

void TExternalDataConfig::Transfer(bool all) {
  auto* t = dynamic_cast<TExternalData*>(Tool());
  if (!t) return;
  // Results are written by name and type, so pending row edits are announced through Changed
  // before the values go out.
  if (modified_) Changed();
  for (QTreeWidgetItem* r : Rows(all)) {
    TExternalDataItem it;
    it.Name = S(r->text(0));
    it.Type = static_cast<uint8_t>(r->data(0, kTypeRole).toInt());
    // The try sits inside the loop: a value the tool rejects is reported with its row name, and
    // the remaining rows are still transferred.
    try {
      t->SetItemValue(it, S(r->text(2)));
    } catch (const std::exception& e) {
      ShowError(QString("%1: %2").arg(r->text(0), QString::fromStdString(e.what())), this);
    }
  }
  Update();
}

void TExternalDataConfig::TransferBack(bool all) {
  auto* t = dynamic_cast<TExternalData*>(Tool());
  if (!t) return;
  for (QTreeWidgetItem* r : Rows(all)) {
    TExternalDataItem it;
    it.Name = S(r->text(0));
    it.Type = static_cast<uint8_t>(r->data(0, kTypeRole).toInt());
    std::string text;
    // A row without a result, or whose value cannot be given as text, keeps its initial value.
    if (t->HasItemResult(it) && t->GetItemValueText(it, 5, text)) r->setText(2, Q(text));
  }
}

void TExternalDataConfig::aPasteROIExecute() {
  auto* t = dynamic_cast<TExternalData*>(Tool());
  const auto sel = lvData->selectedItems();
  if (!t || sel.size() != 1) return;
  QTreeWidgetItem* row = sel.first();
  const int type = row->data(0, kTypeRole).toInt();
  int kind = 0;
  XYfArr pts;
  // The number of points together with the row's type decides what is built below; kind is not
  // looked at. A mismatch, such as one point for a line row, leaves both the row and the clipboard
  // alone.
  if (!t->PasteRoiPoints(kind, pts)) return;
  QString text;
  if (type == 1 && pts.size() == 1) {
    text = Q(XYfToStr(pts[0], 5));
  } else if (type == 2 && pts.size() == 2) {
    // The two points are start and end, while the text holds start and direction: (10, 10) and
    // (30, 10) give direction (20, 0).
    text = Q(Lin2fToStr({pts[0], {pts[1].x - pts[0].x, pts[1].y - pts[0].y}}, 6));
  } else if (type == 7 && pts.size() == 2) {
    // The first point is the centre and the second lies on the circle: (0, 0) and (3, 4) give
    // radius 5.
    const float r = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    text = Q(Cir2fToStr({pts[0].x, pts[0].y, r}, 6));
  } else {
    return;
  }
  row->setText(2, text);
  MarkModified();
  QApplication::clipboard()->clear();
  // The pasted row is the single selected one, so Transfer(false) sends exactly that row. The
  // check box is read directly, so a change not yet applied to the tool already counts.
  if (cbTransferPaste->isChecked()) Transfer(false);
}

void TExternalDataConfig::aCopyROIExecute() {
  auto* t = dynamic_cast<TExternalData*>(Tool());
  const auto sel = lvData->selectedItems();
  if (!t || sel.size() != 1) return;
  const int type = sel.first()->data(0, kTypeRole).toInt();
  // Copies the initial value shown in the row, not the current result.
  const std::string text = S(sel.first()->text(2));
  XYfArr pts;
  if (type == 1) {
    pts = {StrToXYf(text)};
  } else if (type == 2) {
    const Lin2f l = StrToLin2f(text);
    // The end point is start plus direction, which the paste subtracts again: (10, 10) with (20,
    // 0) gives (30, 10).
    pts = {l.p, {l.p.x + l.d.x, l.p.y + l.d.y}};
  } else if (type == 7) {
    const Cir2f c = StrToCir2f(text);
    // The second point lies to the right of the centre at the distance of the radius. Centre (3,
    // 4) with radius 5 gives (8, 4), from which the paste gets 5 back.
    pts = {{c.x, c.y}, {c.x + c.r, c.y}};
  } else {
    return;
  }
  t->CopyRoiPoints(pts, 2);
}

}  // namespace zyl
