/*
 * Builds a dialog for arranging images in a layout and exposes its settings through plain getters
 * and setters. The widgets are the only store: the lists hold the image names in order, and the
 * getters read the controls afresh on every call. The caller fills the dialog through the setters
 * and reads the getters back afterwards. Changes by the user or a setter lead to UpdateControls,
 * which recomputes what is enabled, the matrix warning and whether OK can be pressed. A flag given
 * at construction decides whether the image selection can be edited or only the remaining options.
 */
#include "views/ui/OverviewSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zyl {

namespace {

// A tree widget used as a flat, one-column list: without root decoration no expander space is
// drawn. Single selection matters because adding, removing and moving work on the one current
// item.
QTreeWidget* MakeList(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QTreeWidget(parent);
  l->setObjectName(name);
  l->setColumnCount(1);
  l->setHeaderLabels({caption});
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setMinimumSize(130, 150);
  return l;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, const QString& hint, bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  c->setToolTip(hint);
  c->setChecked(checked);
  return c;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// A text that is an integer, else 0.
int IntOf(const QLineEdit* e, bool* ok = nullptr) {
  bool good = false;
  // An empty field fails toInt and gives 0, the same value as a typed "0"; callers that must tell
  // the two apart pass ok.
  const int v = e->text().trimmed().toInt(&good);
  if (ok) *ok = good;
  return good ? v : 0;
}

// The texts from top to bottom, so for lvSelected the result carries the order the user made with
// Up and Down.
QStringList Captions(const QTreeWidget* l) {
  QStringList out;
  for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(0);
  return out;
}

void Fill(QTreeWidget* l, const QStringList& items) {
  // clear() deletes the old items; each new item is appended and owned by the list through its
  // parent argument. Duplicates in the input are kept.
  l->clear();
  for (const QString& s : items) new QTreeWidgetItem(l, QStringList{s});
}

}  // namespace

// The order matters: all widgets exist before the signals are connected, because UpdateControls
// touches controls from several groups, and the defaults are set last. The widgets belong to the
// dialog through their Qt parents and are deleted with it.
TOverviewSetupDlg::TOverviewSetupDlg(QWidget* owner, bool showCustomPanel, bool isOverview)
    : QDialog(owner), isOverview_(isOverview) {
  setObjectName("TOverviewSetupDlg");
  setWindowTitle("Layout setup");

  // Images
  gbImages = new QGroupBox("Images", this);
  gbImages->setObjectName("gbImages");
  lvAvailable = MakeList(gbImages, "lvAvailable", "Source");
  lvSelected = MakeList(gbImages, "lvSelected", "Show");
  bAdd = MakeButton(gbImages, "bAdd", "Add");
  bRemove = MakeButton(gbImages, "bRemove", "Remove");
  bUp = MakeButton(gbImages, "bUp", "Up");
  bDown = MakeButton(gbImages, "bDown", "Down");
  cbAutoAdd = MakeCheck(gbImages, "cbAutoAdd", "Automatic add new images", QString(), false);
  auto* mid = new QVBoxLayout;
  mid->addStretch(1);
  mid->addWidget(bAdd);
  mid->addWidget(bRemove);
  mid->addSpacing(8);
  mid->addWidget(bUp);
  mid->addWidget(bDown);
  mid->addStretch(1);
  auto* gi = new QGridLayout(gbImages);
  gi->addWidget(lvAvailable, 0, 0);
  gi->addLayout(mid, 0, 1);
  gi->addWidget(lvSelected, 0, 2);
  gi->addWidget(cbAutoAdd, 1, 0, 1, 3);

  // Options
  gbOptions = new QGroupBox("Options", this);
  gbOptions->setObjectName("gbOptions");
  cbLayout = new QComboBox(gbOptions);
  cbLayout->setObjectName("cbLayout");
  // Layout codes are used directly as indexes of this box, so the order of the entries must match
  // the lo constants.
  cbLayout->addItems({"Vertical sequence", "Horizontal sequence", "Vertical matrix", "Horizontal matrix", "Custom matrix"});
  lbRows = new QLabel("Rows", gbOptions);
  lbRows->setObjectName("lbRows");
  eRows = new QLineEdit(gbOptions);
  eRows->setObjectName("eRows");
  lbCols = new QLabel("Columns", gbOptions);
  lbCols->setObjectName("lbCols");
  eCols = new QLineEdit(gbOptions);
  eCols->setObjectName("eCols");
  for (QLineEdit* e : {eRows, eCols}) {
    // The validator limits typing, but an empty field remains possible and setText goes past it,
    // so readers still go through IntOf.
    e->setValidator(new QIntValidator(0, 999, e));
    e->setMaximumWidth(60);
  }
  lbRows->setBuddy(eRows);
  lbCols->setBuddy(eCols);
  cbShowCaptions = MakeCheck(gbOptions, "cbShowCaptions", "Show captions", "show individual images caption", true);
  cbShowStatusbars = MakeCheck(gbOptions, "cbShowStatusbars", "Show statusbars", "show individual images statusbar", true);
  cbShowPath = MakeCheck(gbOptions, "cbShowPath", "Show full image path", "show full path of filenames in statusbar", false);
  cbAutoAlign = MakeCheck(gbOptions, "cbAutoAlign", "Auto alignment (W/H)",
                          "automatic alignment horizontal/vertical due to window width and height", true);
  cbServiceLayout = MakeCheck(gbOptions, "cbServiceLayout", "Service layout", "show layout when in servicemode only", false);
  auto* go = new QGridLayout(gbOptions);
  go->addWidget(cbLayout, 0, 0, 1, 4);
  go->addWidget(lbRows, 1, 0);
  go->addWidget(eRows, 1, 1);
  go->addWidget(lbCols, 1, 2);
  go->addWidget(eCols, 1, 3);
  go->addWidget(cbShowCaptions, 2, 0, 1, 4);
  go->addWidget(cbShowStatusbars, 3, 0, 1, 4);
  go->addWidget(cbShowPath, 4, 0, 1, 4);
  go->addWidget(cbAutoAlign, 5, 0, 1, 4);
  go->addWidget(cbServiceLayout, 6, 0, 1, 4);
  // The empty row below the check boxes takes the spare height and keeps the controls together at
  // the top.
  go->setRowStretch(7, 1);

  // Name
  gbName = new QGroupBox("Name", this);
  gbName->setObjectName("gbName");
  eOverview = new QLineEdit(gbName);
  eOverview->setObjectName("eOverview");
  (new QVBoxLayout(gbName))->addWidget(eOverview);

  // Custom panel
  gbPanel = new QGroupBox("Custom panel", this);
  gbPanel->setObjectName("gbPanel");
  cbPanelAlign = new QComboBox(gbPanel);
  cbPanelAlign->setObjectName("cbPanelAlign");
  cbPanelAlign->addItems({"Left", "Top", "Right", "Bottom"});
  // Adding entries to an empty combo box selects the first one; −1 undoes that, so no alignment
  // shows until SetPanelAlign or the user picks one. PanelAlign reports 2 meanwhile.
  cbPanelAlign->setCurrentIndex(-1);
  ePanelSize = new QLineEdit("85", gbPanel);
  ePanelSize->setObjectName("ePanelSize");
  ePanelSize->setValidator(new QIntValidator(0, 9999, ePanelSize));
  cbPanelMode = new QComboBox(gbPanel);
  cbPanelMode->setObjectName("cbPanelMode");
  cbPanelMode->addItems({"Disabled", "Only in image mode", "Only in normal mode", "Always"});
  auto* gp = new QFormLayout(gbPanel);
  gp->addRow("Alignment", cbPanelAlign);
  gp->addRow("Size", ePanelSize);
  gp->addRow("Mode", cbPanelMode);

  lbMatrixError = new QLabel("Defined matrix is too small due to selected images", this);
  lbMatrixError->setObjectName("lbMatrixError");
  lbMatrixError->setStyleSheet("color: #b00000");
  bOK = MakeButton(this, "bOK", "OK");
  bOK->setDefault(true);
  bCancel = MakeButton(this, "bCancel", "Cancel");
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(bOK);
  buttons->addWidget(bCancel);
  buttons->addStretch(1);

  auto* grid = new QGridLayout(this);
  if (isOverview_) {
    grid->addWidget(gbImages, 0, 0);
    grid->addWidget(gbName, 1, 0);
    grid->addWidget(gbOptions, 0, 1);
    grid->addWidget(gbPanel, 1, 1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->addWidget(lbMatrixError, 2, 0, 1, 3);
  } else {
    // Without the image lists the dialog is one column narrower.
    gbImages->hide();
    grid->addWidget(gbOptions, 0, 0);
    grid->addWidget(gbPanel, 1, 0);
    grid->addWidget(gbName, 2, 0);
    grid->addLayout(buttons, 0, 1, 3, 1);
    grid->addWidget(lbMatrixError, 3, 0, 1, 2);
  }
  // The dialog keeps to the size its layout asks for: it resizes itself when the matrix warning or
  // the panel group appears or goes, and the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(cbLayout, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  connect(eRows, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(eCols, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(eOverview, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(cbAutoAdd, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(lvAvailable, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
  connect(lvSelected, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
  // A double click does not pass through the buttons, so AddImage and RemoveImage check for
  // themselves whether the action is allowed.
  connect(lvAvailable, &QTreeWidget::itemDoubleClicked, this, [this] { AddImage(); });
  connect(lvSelected, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveImage(); });
  connect(bAdd, &QPushButton::clicked, this, [this] { AddImage(); });
  connect(bRemove, &QPushButton::clicked, this, [this] { RemoveImage(); });
  connect(bUp, &QPushButton::clicked, this, [this] { MoveImage(-1); });
  connect(bDown, &QPushButton::clicked, this, [this] { MoveImage(1); });
  // OK accepts without a further check; the conditions on the input lie in the enabled state
  // UpdateControls gives this button.
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Setters that change a connected control already run UpdateControls, but setting a value that
  // is already there emits no signal; the explicit call at the end makes the first state certain.
  SetName(QString());
  SetAutoAdd(false);
  SetLayout(loVerticalMatrix);
  SetRows(1);
  SetCols(2);
  SetPanelMode(0);
  gbPanel->setVisible(showCustomPanel);
  UpdateControls();
}

QString TOverviewSetupDlg::Name() const { return eOverview->text(); }
void TOverviewSetupDlg::SetName(const QString& name) { eOverview->setText(name); }
QStringList TOverviewSetupDlg::AvailableImages() const { return Captions(lvAvailable); }
void TOverviewSetupDlg::SetAvailableImages(const QStringList& images) { Fill(lvAvailable, images); }
QStringList TOverviewSetupDlg::SelectedImages() const { return Captions(lvSelected); }
void TOverviewSetupDlg::SetSelectedImages(const QStringList& images) {
  Fill(lvSelected, images);
  // Filling a list without a selection emits no connected signal, yet the number of shown images
  // decides the warning and the OK button.
  UpdateControls();
}
bool TOverviewSetupDlg::AutoAdd() const { return cbAutoAdd->isChecked(); }
void TOverviewSetupDlg::SetAutoAdd(bool flag) { cbAutoAdd->setChecked(flag); }
int TOverviewSetupDlg::Layout() const { return cbLayout->currentIndex(); }
void TOverviewSetupDlg::SetLayout(int layout) { cbLayout->setCurrentIndex(layout); }
// An unreadable number comes back as 0. OK is held back for that only with the custom matrix, so
// with other layouts a caller can receive 0.
int TOverviewSetupDlg::Rows() const { return IntOf(eRows); }
void TOverviewSetupDlg::SetRows(int rows) { eRows->setText(QString::number(rows)); }
int TOverviewSetupDlg::Cols() const { return IntOf(eCols); }
void TOverviewSetupDlg::SetCols(int cols) { eCols->setText(QString::number(cols)); }
bool TOverviewSetupDlg::AutoAlign() const { return cbAutoAlign->isChecked(); }
void TOverviewSetupDlg::SetAutoAlign(bool flag) { cbAutoAlign->setChecked(flag); }
bool TOverviewSetupDlg::ShowCaptions() const { return cbShowCaptions->isChecked(); }
void TOverviewSetupDlg::SetShowCaptions(bool flag) { cbShowCaptions->setChecked(flag); }
bool TOverviewSetupDlg::ShowStatusbars() const { return cbShowStatusbars->isChecked(); }
void TOverviewSetupDlg::SetShowStatusbars(bool flag) { cbShowStatusbars->setChecked(flag); }
bool TOverviewSetupDlg::ShowPath() const { return cbShowPath->isChecked(); }
void TOverviewSetupDlg::SetShowPath(bool flag) { cbShowPath->setChecked(flag); }
bool TOverviewSetupDlg::ServiceLayout() const { return cbServiceLayout->isChecked(); }
void TOverviewSetupDlg::SetServiceLayout(bool flag) { cbServiceLayout->setChecked(flag); }
int TOverviewSetupDlg::PanelMode() const { return cbPanelMode->currentIndex(); }
void TOverviewSetupDlg::SetPanelMode(int mode) { cbPanelMode->setCurrentIndex(mode); }

// Translates the box's order into the alignment codes, which run differently: index 0 (Left) is
// code 3, index 2 (Right) is code 4.
int TOverviewSetupDlg::PanelAlign() const {
  switch (cbPanelAlign->currentIndex()) {
    case 0: return 3;  // Left
    case 1: return 1;  // Top
    case 2: return 4;  // Right
    default: return 2;  // Bottom, or none chosen
  }
}

// The inverse of PanelAlign: code 4 selects index 2, which reads back as 4. Any code other than 1,
// 3 and 4 selects Bottom and reads back as 2.
void TOverviewSetupDlg::SetPanelAlign(int code) {
  switch (code) {
    case 1: cbPanelAlign->setCurrentIndex(1); break;
    case 3: cbPanelAlign->setCurrentIndex(0); break;
    case 4: cbPanelAlign->setCurrentIndex(2); break;
    default: cbPanelAlign->setCurrentIndex(3); break;
  }
}

// An empty field gives 0; the size has no influence on the OK button.
int TOverviewSetupDlg::PanelSize() const { return IntOf(ePanelSize); }
void TOverviewSetupDlg::SetPanelSize(int size) { ePanelSize->setText(QString::number(size)); }

// Derives every dependent state anew from the current contents, so it may be called at any time
// and in any order. Code that changes the lists must call it when no connected signal reports the
// change.
void TOverviewSetupDlg::UpdateControls() {
  const bool custom = Layout() == loCustomMatrix;
  cbLayout->setEnabled(isOverview_);
  eOverview->setEnabled(isOverview_);
  for (QWidget* w : {static_cast<QWidget*>(lbRows), static_cast<QWidget*>(lbCols), static_cast<QWidget*>(eRows),
                     static_cast<QWidget*>(eCols)})
    w->setEnabled(custom);
  bool rowsOk = false, colsOk = false;
  const int rows = IntOf(eRows, &rowsOk), cols = IntOf(eCols, &colsOk);
  const int shown = lvSelected->topLevelItemCount();
  // One row by two columns with three images gives 2 < 3 and shows the warning. An unreadable
  // number counts as 0, so a single image is then enough. The warning alone does not disable OK.
  lbMatrixError->setVisible(custom && rows * cols < shown);
  // Disabling leaves the check mark as it is, so AutoAlign() still returns the last setting under
  // a custom matrix.
  cbAutoAlign->setEnabled(isOverview_ && !custom);

  QTreeWidgetItem* source = lvAvailable->currentItem();
  // The current item can be unselected, for example after a Ctrl+click, so both are tested before
  // the buttons act on it.
  const bool sourceSelected = source && source->isSelected();
  // Names are compared by text, so an image already in the show list cannot be added twice.
  bAdd->setEnabled(isOverview_ && sourceSelected && AvailableImages().contains(source->text(0)) &&
                   !SelectedImages().contains(source->text(0)));
  QTreeWidgetItem* show = lvSelected->currentItem();
  const bool showSelected = show && show->isSelected();
  const int index = showSelected ? lvSelected->indexOfTopLevelItem(show) : -1;
  bRemove->setEnabled(isOverview_ && showSelected);
  // With three images shown, index 0 allows only Down, index 2 only Up, and index 1 both.
  bUp->setEnabled(isOverview_ && showSelected && index > 0);
  bDown->setEnabled(isOverview_ && showSelected && index < shown - 1);
  // The matrix needs both numbers; a custom matrix with an unreadable one cannot be taken.
  const bool matrixReadable = !custom || (rowsOk && colsOk);
  // The name and image conditions also hold when the dialog is not for an overview. There the user
  // can edit neither, so the caller must supply both through SetName and SetSelectedImages.
  bOK->setEnabled(!Name().isEmpty() && shown >= 1 && matrixReadable);
}

void TOverviewSetupDlg::AddImage() {
  // The button's state stands for all conditions at once, including that a current item exists,
  // which the next line relies on. UpdateControls then disables the button for the name just
  // added.
  if (!bAdd->isEnabled()) return;
  new QTreeWidgetItem(lvSelected, QStringList{lvAvailable->currentItem()->text(0)});
  UpdateControls();
}

void TOverviewSetupDlg::RemoveImage() {
  if (!isOverview_) return;
  QTreeWidgetItem* show = lvSelected->currentItem();
  if (!show || !show->isSelected()) return;
  // Deleting the item also takes it out of the list.
  delete show;
  UpdateControls();
}

void TOverviewSetupDlg::MoveImage(int delta) {
  QTreeWidgetItem* show = lvSelected->currentItem();
  if (!show) return;
  const int from = lvSelected->indexOfTopLevelItem(show);
  const int to = from + delta;
  if (to < 0 || to >= lvSelected->topLevelItemCount()) return;
  // Taking the item hands its ownership over without deleting it, and the insertion gives it back.
  // The target index fits both directions: moving A down in A, B, C leaves B, C, and inserting at
  // 1 gives B, A, C.
  QTreeWidgetItem* item = lvSelected->takeTopLevelItem(from);
  lvSelected->insertTopLevelItem(to, item);
  // Taking the item out loses its selection. Restoring it lets the user press Up or Down
  // repeatedly on the same image.
  lvSelected->setCurrentItem(item);
  item->setSelected(true);
  lvSelected->setFocus();
  lvSelected->scrollToItem(item);
  UpdateControls();
}

}  // namespace zyl
