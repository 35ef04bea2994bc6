/*
 * Asks the user for values, files, folders and texts. The simple questions go through ZylPrompt,
 * so a replaced prompt answers them too; they write to the caller's variable or field only on a
 * confirmed answer, and false means the old value still stands. The file and folder questions also
 * put the process's current directory back. The dialog classes build their widgets in code and
 * connect OK and Cancel to accept and reject, with getters and setters that work directly on the
 * widgets.
 */
#include "foundation/ui/SharedDialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/TextForms.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"

namespace zyl {

// ---- input queries ----

bool InputInteger(const QString& title, const QString& prompt, int32_t& value, QWidget* parent) {
  QString text = QString::number(value);
  const bool ok = ZylPrompt().InputQuery(title, prompt, text, parent);
  try {
    // Conversion runs before the look at ok, but the outcome is the same: a cancel and a text that
    // is no int32 both return false with value untouched.
    const int32_t v = StrToInt32(text);
    if (!ok) return false;
    value = v;
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool InputFloatValue(const QString& title, const QString& prompt, double& value, QWidget* parent) {
  // 15 digits show 0.1 as 0.1, where 17 would show 0.10000000000000001; in return, confirming 1/3
  // unedited gives 0.333333333333333. FormatLocal and StrToFloatLocal have to agree on the decimal
  // separator, so change them together.
  QString text = QString::fromStdString(FormatLocal("%.15g", value));
  const bool ok = ZylPrompt().InputQuery(title, prompt, text, parent);
  try {
    const double v = StrToFloatLocal(text);
    if (!ok) return false;
    value = v;
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool ConfirmYesNoCancel(const QString& text, const QString& question, bool& answer, QWidget* parent) {
  // The incoming answer picks the default button, so true makes Yes the preset one.
  const int r = ZylPrompt().MessageDlgDefault(text + "\r\r" + question, TMsgDlgType::mtConfirmation,
                                              mbYesNoCancel, answer ? mbYes : mbNo, parent);
  if (r == mrYes) answer = true;
  else if (r == mrNo) answer = false;
  else return false;
  return true;
}

// ---- current directory ----

TCurrentDirKeeper::TCurrentDirKeeper() {
  std::error_code ec;
  // On failure the path stays empty, which tells the destructor to restore nothing.
  saved_ = std::filesystem::current_path(ec);
}

TCurrentDirKeeper::~TCurrentDirKeeper() {
  if (saved_.empty()) return;
  std::error_code ec;
  // The error_code form does not throw, which a destructor must not do; if the directory was
  // deleted meanwhile, the current one stays.
  std::filesystem::current_path(saved_, ec);
}

bool TOpenDialogEx::Execute(QWidget* parent) {
  // Lives until the return, so the directory comes back on both ways out, after a choice and after
  // a cancel.
  TCurrentDirKeeper keep;
  // The last chosen file wins over InitialDir, so a second Execute starts where the first one
  // ended.
  const QString f = ZylPrompt().OpenFileName(Title, FileName.isEmpty() ? InitialDir : FileName, Filter, parent);
  if (f.isEmpty()) return false;
  FileName = f;
  return true;
}

bool TSaveDialogEx::Execute(QWidget* parent) {
  TCurrentDirKeeper keep;
  const QString f = ZylPrompt().SaveFileName(Title, FileName.isEmpty() ? InitialDir : FileName, Filter, parent);
  if (f.isEmpty()) return false;
  FileName = f;
  return true;
}

QString PictureFilter() {
  QStringList patterns;
  // Formats such as bmp and png become "*.bmp *.png". The list comes from the image plug-ins
  // present at run time, so it can differ between installations.
  for (const QByteArray& f : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(f);
  return QString("All pictures (%1);;Bitmaps (*.bmp);;JPEG images (*.jpg *.jpeg);;All files (*)")
      .arg(patterns.join(' '));
}

TOpenPictureDialogEx::TOpenPictureDialogEx() { Filter = PictureFilter(); }
TSavePictureDialogEx::TSavePictureDialogEx() { Filter = PictureFilter(); }

bool TOpenPictureDialogEx::Execute(QWidget* parent) {
  TCurrentDirKeeper keep;
  const QString f = ZylPrompt().OpenPictureName(Title, FileName.isEmpty() ? InitialDir : FileName, Filter, parent);
  if (f.isEmpty()) return false;
  FileName = f;
  return true;
}

bool TSavePictureDialogEx::Execute(QWidget* parent) {
  TCurrentDirKeeper keep;
  const QString f = ZylPrompt().SavePictureName(Title, FileName.isEmpty() ? InitialDir : FileName, Filter, parent);
  if (f.isEmpty()) return false;
  FileName = f;
  return true;
}

bool BrowseForDirectory(const QString& title, QString& folder, QWidget* parent) {
  TCurrentDirKeeper keep;
  // A folder that is empty or does not exist gives an empty start, which leaves the starting place
  // to the prompt.
  const QString start = QFileInfo(folder).isDir() ? folder : QString();
  const QString f = ZylPrompt().DirectoryName(title, start, parent);
  if (f.isEmpty()) return false;
  folder = f;
  return true;
}

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// The dialog then follows its layout's size hint and cannot be resized by hand. The layout must be
// set before this call.
void FixedBorder(QDialog* d) { d->layout()->setSizeConstraint(QLayout::SetFixedSize); }

// The dialogs that open centred on the screen, whatever window owns them: placed at their
// first show only, so a position the user gives later stays.
void CentreOnScreenOnce(QDialog* d, bool& placed) {
  if (placed) return;
  placed = true;
  PlaceForm(d, TFormPosition::ScreenCenter);
}

}  // namespace

// ---- TTextEditBrowseDlg ----

TTextEditBrowseDlg::TTextEditBrowseDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TTextEditBrowseDlg");
  setWindowTitle("Edit");
  eText = new QLineEdit(this);
  eText->setObjectName("eText");
  eText->setMinimumWidth(280);
  bBrowse = new QToolButton(this);
  bBrowse->setObjectName("bBrowse");
  bBrowse->setText("...");
  bOK = MakeButton(this, "bOK", "OK");
  bCancel = MakeButton(this, "bCancel", "Cancel");
  bOK->setDefault(true);
  auto* grid = new QGridLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(eText, 1);
  row->addWidget(bBrowse);
  grid->addLayout(row, 0, 0, 1, 3);
  // The spare width goes to column 0, which is empty in the button row, so both buttons sit at the
  // right.
  grid->setColumnStretch(0, 1);
  grid->addWidget(bOK, 1, 1);
  grid->addWidget(bCancel, 1, 2);
  FixedBorder(this);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(eText, &QLineEdit::textChanged, this, [this] { Validate(); });
  connect(bBrowse, &QToolButton::clicked, this, [this] {
    if (!browse_) return;
    QString text = eText->text();
    // The handler works on a copy, which is written back only when it returns true; setText then
    // emits textChanged, so a browsed text is validated like a typed one.
    if (browse_(this, text)) eText->setText(text);
  });
  SetBrowseHandler(nullptr);
}

void TTextEditBrowseDlg::showEvent(QShowEvent* event) {
  CentreOnScreenOnce(this, placed_);
  QDialog::showEvent(event);
}

// A null handler disables the browse button; the constructor starts out that way.
void TTextEditBrowseDlg::SetBrowseHandler(TBrowseHandler handler) {
  browse_ = std::move(handler);
  bBrowse->setEnabled(static_cast<bool>(browse_));
}

QString TTextEditBrowseDlg::GetEditText() const { return eText->text(); }
void TTextEditBrowseDlg::SetEditText(const QString& text) { eText->setText(text); }

void TTextEditBrowseDlg::SetValidateHandler(TValidateHandler handler) {
  validate_ = std::move(handler);
  // A text set before the handler has not been checked by it yet, so OK is brought up to date at
  // once.
  Validate();
}

void TTextEditBrowseDlg::Validate() {
  if (validate_) bOK->setEnabled(validate_(this, eText->text()));
}

// ---- TCheckListboxDlg ----

TCheckListboxDlg::TCheckListboxDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TCheckListboxDlg");
  setWindowTitle("Dialog");
  lb = new QListWidget(this);
  lb->setObjectName("lb");
  lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lb->setContextMenuPolicy(Qt::CustomContextMenu);
  bOK = MakeButton(this, "bOK", "OK");
  bCancel = MakeButton(this, "bCancel", "Cancel");
  bOK->setDefault(true);
  auto* h = new QHBoxLayout(this);
  h->addWidget(lb, 1);
  auto* v = new QVBoxLayout;
  v->addWidget(bOK);
  v->addWidget(bCancel);
  v->addStretch(1);
  h->addLayout(v);
  pmList = new QMenu(this);
  pmList->setObjectName("pmList");
  auto add = [this](const char* name, const QString& caption) {
    auto* a = pmList->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  aCheck = add("aCheck", "Check");
  aUncheck = add("aUncheck", "Uncheck");
  pmList->addSeparator();
  aCheckAll = add("aCheckAll", "Check all");
  aUncheckAll = add("aUncheckAll", "Uncheck all");
  connect(aCheck, &QAction::triggered, this, [this] { SetSelected(true); });
  connect(aUncheck, &QAction::triggered, this, [this] { SetSelected(false); });
  connect(aCheckAll, &QAction::triggered, this, [this] { SetAll(true); });
  connect(aUncheckAll, &QAction::triggered, this, [this] { SetAll(false); });
  connect(lb, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    UpdateActions();
    PopupMenu(*pmList, lb->viewport()->mapToGlobal(pos));
  });
  connect(lb, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(300, 260);
  UpdateActions();
}

void TCheckListboxDlg::SetItems(const QStringList& items) {
  lb->clear();
  for (const QString& t : items) {
    auto* it = new QListWidgetItem(t, lb);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    // A row shows a check box only once it has a check state, so unchecked is set explicitly.
    it->setCheckState(Qt::Unchecked);
  }
  // A new row count need not emit a selection signal, so the actions are updated by hand.
  UpdateActions();
}

QStringList TCheckListboxDlg::Items() const {
  QStringList out;
  for (int i = 0; i < lb->count(); ++i) out << lb->item(i)->text();
  return out;
}

bool TCheckListboxDlg::ItemState(int i) const {
  const auto* it = lb->item(i);
  // item() gives null for a number outside the list, which counts as unchecked.
  return it && it->checkState() == Qt::Checked;
}

void TCheckListboxDlg::SetItemState(int i, bool checked) {
  if (auto* it = lb->item(i)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TCheckListboxDlg::CountWithState(bool checked) const {
  int n = 0;
  // The comparison adds 1 per match: with 2 of 5 rows checked, true gives 2 and false gives 3.
  for (int i = 0; i < lb->count(); ++i) n += ItemState(i) == checked;
  return n;
}

// Check and Uncheck need a selection, the other two only a filled list, so an empty list disables
// all four.
void TCheckListboxDlg::UpdateActions() {
  const bool selected = !lb->selectedItems().isEmpty();
  aCheck->setEnabled(selected);
  aUncheck->setEnabled(selected);
  aCheckAll->setEnabled(lb->count() > 0);
  aUncheckAll->setEnabled(lb->count() > 0);
}

void TCheckListboxDlg::SetSelected(bool checked) {
  for (auto* it : lb->selectedItems()) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListboxDlg::SetAll(bool checked) {
  for (int i = 0; i < lb->count(); ++i) SetItemState(i, checked);
}

// ---- TSimpleReplaceDlg ----

TSimpleReplaceDlg::TSimpleReplaceDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TSimpleReplaceDlg");
  setWindowTitle("Text substitute");
  auto* frame = new QFrame(this);
  frame->setObjectName("Frame");
  frame->setFrameShape(QFrame::StyledPanel);
  eFindText = new QLineEdit(frame);
  eFindText->setObjectName("eFindText");
  eReplaceText = new QLineEdit(frame);
  eReplaceText->setObjectName("eReplaceText");
  eFindText->setMinimumWidth(240);
  auto* form = new QFormLayout(frame);
  auto* l1 = new QLabel("Replace", frame);
  l1->setBuddy(eFindText);
  auto* l2 = new QLabel("widt", frame);
  l2->setBuddy(eReplaceText);
  form->addRow(l1, eFindText);
  form->addRow(l2, eReplaceText);
  bOK = MakeButton(this, "bOK", "OK");
  bCancel = MakeButton(this, "bCancel", "Cancel");
  bOK->setDefault(true);
  auto* h = new QHBoxLayout(this);
  h->addWidget(frame, 1);
  auto* v = new QVBoxLayout;
  v->addWidget(bOK);
  v->addWidget(bCancel);
  v->addStretch(1);
  h->addLayout(v);
  FixedBorder(this);
  // Only the text to look for is required; an empty replacement leaves OK enabled.
  connect(eFindText, &QLineEdit::textChanged, this, [this](const QString& t) { bOK->setEnabled(!t.isEmpty()); });
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The field starts empty without emitting textChanged, so the first state is set by hand.
  bOK->setEnabled(false);
}

void TSimpleReplaceDlg::showEvent(QShowEvent* event) {
  CentreOnScreenOnce(this, placed_);
  QDialog::showEvent(event);
}

QString TSimpleReplaceDlg::GetFindText() const { return eFindText->text(); }
void TSimpleReplaceDlg::SetFindText(const QString& text) { eFindText->setText(text); }
QString TSimpleReplaceDlg::GetReplaceText() const { return eReplaceText->text(); }
void TSimpleReplaceDlg::SetReplaceText(const QString& text) { eReplaceText->setText(text); }

// ---- TVrkEdit, TVrkEditDlg ----

TVrkEdit::TVrkEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("VrkEdit");
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f("monospace");
  // Where no font of that name is installed, the hint makes Qt look for another fixed-width one.
  f.setStyleHint(QFont::Monospace);
  setFont(f);
}

TVrkEditDlg::TVrkEditDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TVrkEditDlg");
  setWindowTitle("VRK Editor");
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  VrkEdit = new TVrkEdit(panel);
  auto* pl = new QVBoxLayout(panel);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(VrkEdit);
  bOK = MakeButton(this, "bOK", "OK");
  bCancel = MakeButton(this, "bCancel", "Cancel");
  // Enter typed in the editor starts a new line there and does not reach the default button; it
  // can press OK only when the focus is outside the editor.
  bOK->setDefault(true);
  auto* h = new QHBoxLayout(this);
  h->addWidget(panel, 1);
  auto* v = new QVBoxLayout;
  v->addWidget(bOK);
  v->addWidget(bCancel);
  v->addStretch(1);
  h->addLayout(v);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A starting size only: this dialog can be resized, and the editor's panel takes the extra
  // width.
  resize(560, 420);
}

void TVrkEditDlg::showEvent(QShowEvent* event) {
  CentreOnScreenOnce(this, placed_);
  QDialog::showEvent(event);
}

QString TVrkEditDlg::GetText() const { return VrkEdit->property("VrkXml").toString(); }
void TVrkEditDlg::SetText(const QString& text) { VrkEdit->setProperty("VrkXml", text); }

}  // namespace zyl
