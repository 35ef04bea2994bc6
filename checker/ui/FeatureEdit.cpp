/*
 * Edits a TFeatureList in place: its classes, the references of each class, the feature weights
 * and the classification limits. TFeatureEdit binds to one list; weights and limits travel through
 * ListToControls and ControlsToList, while class, reference and feature detail commands change the
 * list at once. A class change rebuilds the class tree, then the reference tree, then refreshes
 * commands and automatic weights, with refreshing_ silencing the trees' own signals meanwhile.
 * Tree rows stand at the same index as the list's classes and references, which is how a selected
 * row is turned back into an object. The reference picker knows no list and reaches its host only
 * through callbacks.
 */
#include "checker/ui/FeatureEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/VrkClipBoard.h"

namespace zyl {

namespace {

// Keeps trailing zeros: 0.5 with 3 decimals gives "0.500".
QString Fmt(double v, int decimals) { return QString::fromStdString(FormatInvariant("%.*f", decimals, v)); }

// The error is raised again with the whole text as typed, although only the trimmed text is
// parsed.
float ReadFloat(const QLineEdit* e) {
  try {
    return static_cast<float>(StrToFloatAnySeparator(e->text().trimmed().toStdString()));
  } catch (const EConvertError&) {
    throw EConvertError("'" + e->text().toStdString() + "' is not a valid floating point value");
  }
}

QLineEdit* NewEdit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128 and blue
// 255.
QColor ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// The inverse of ToQColor. Alpha is dropped, so the top byte of the result is zero.
uint32_t FromQColor(const QColor& c) {
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// A black-framed box filled with the colour; none for no display colour.
QIcon ColorBox(uint32_t color) {
  if (color == kNoDisplayColor) return {};
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(ToQColor(color));
  // A one-pixel outline reaches one pixel beyond the given size, so 13 by 13 fills the 14 by 14
  // picture exactly.
  p.drawRect(0, 0, 13, 13);
  return QIcon(pm);
}

// The characters listed here must match the ones ValidName rejects.
const char* const kInvalidName = "Invalid or duplicate name \"%1\" (may not contain \".,;-')";

}  // namespace

// The position in this table is the function type. The radio group of TFeatureDetailsDlg lists the
// same captions in the same order, so both must be changed together. A type outside 0 to 4 reads
// as "None".
QString FeatureFuncName(int type) {
  static const char* const names[] = {"None", "Square root", "Cube root", "Square", "Cube"};
  return type >= 0 && type < 5 ? names[type] : names[0];
}

// ---- the transform picture ----

TFuncImage::TFuncImage(QWidget* parent) : QWidget(parent) { setFixedSize(21, 21); }

void TFuncImage::SetFunc(int func) {
  func_ = func;
  setToolTip(FeatureFuncName(func));
  update();
}

// Draws the transform over inputs 0 to 1 as 17 points joined by lines, so the picture comes from
// the same function that is applied to features.
void TFuncImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().base());
  p.setPen(palette().mid().color());
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QPainterPath path;
  const double w = width() - 5, h = height() - 5;
  for (int i = 0; i <= 16; ++i) {
    const double t = i / 16.0;
    const double y = ApplyFeatureFunc(static_cast<uint8_t>(func_), static_cast<float>(t));
    // The y axis is flipped because widget coordinates grow downwards. In the 21 pixel widget w
    // and h are 16, so input 0.5 with result 0.25 lands at x = 2 + 8 = 10 and y = 2 + 0.75 * 16 =
    // 14.
    const QPointF pt(2 + t * w, 2 + (1 - y) * h);
    if (i == 0) path.moveTo(pt);
    else path.lineTo(pt);
  }
  p.setPen(QPen(palette().text().color(), 1.3));
  p.drawPath(path);
}

// ---- feature details ----

TFeatureDetailsDlg::TFeatureDetailsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FeatureDetailsDlg");
  setWindowTitle("Feature details");
  auto* l = new QVBoxLayout(this);
  lFeatureName_ = new QLabel(this);
  lFeatureName_->setObjectName("lFeatureName");
  QFont f = lFeatureName_->font();
  f.setBold(true);
  lFeatureName_->setFont(f);
  l->addWidget(lFeatureName_);
  // The chosen index is returned as the function type, so the order of these captions is fixed.
  rgFunction_ = new TRadioGroup("Function", {"None", "Square root", "Cube root", "Square", "Cube"}, this);
  rgFunction_->setObjectName("rgFunction");
  l->addWidget(rgFunction_);
  auto* row = new QHBoxLayout;
  cbStatic_ = new QCheckBox("Static", this);
  cbStatic_->setObjectName("cbStatic");
  eStaticValue_ = NewEdit(this, "eStaticValue");
  row->addWidget(cbStatic_);
  row->addWidget(eStaticValue_);
  l->addLayout(row);
  // Plain OK and Cancel, as in every other dialog (standard buttons would carry icons).
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("bOK");
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("bCancel");
  l->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(cbStatic_, &QCheckBox::toggled, eStaticValue_, &QWidget::setEnabled);
  // A new check box is unchecked and sends no toggled signal for that, so the matching disabled
  // state is set by hand.
  eStaticValue_->setEnabled(false);
}

void TFeatureDetailsDlg::SetFeatureName(const QString& name) { lFeatureName_->setText(name); }
QString TFeatureDetailsDlg::FeatureName() const { return lFeatureName_->text(); }
// An unknown type selects "None" instead of leaving the group without a choice.
void TFeatureDetailsDlg::SetFuncType(int type) { rgFunction_->SetItemIndex(type >= 0 && type < 5 ? type : 0); }
// A group with nothing selected has a negative index, which counts as type 0.
int TFeatureDetailsDlg::FuncType() const { return std::max(0, rgFunction_->ItemIndex()); }
void TFeatureDetailsDlg::SetStatic(bool on) {
  cbStatic_->setChecked(on);
  // The toggled signal comes only when the state changes, so the edit is set here as well for a
  // call that repeats the current state.
  eStaticValue_->setEnabled(on);
}
bool TFeatureDetailsDlg::Static() const { return cbStatic_->isChecked(); }
void TFeatureDetailsDlg::SetStaticValue(float v) { eStaticValue_->setText(Fmt(v, 5)); }
// Text that is no number counts as 0, so the caller needs no handling for conversion errors.
float TFeatureDetailsDlg::StaticValue() const {
  try {
    return ReadFloat(eStaticValue_);
  } catch (const EConvertError&) {
    return 0;
  }
}

// ---- one reference ----

TEditReferenceDlg::TEditReferenceDlg(QWidget* owner, const std::vector<float>& values,
                                     const std::vector<std::string>& featureNames, const std::string& referenceName)
    : QDialog(owner) {
  setObjectName("EditReferenceDlg");
  setWindowTitle(QString("Edit reference \"%1\"").arg(QString::fromStdString(referenceName)));
  auto* l = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(3);
  l->addLayout(grid);
  // The feature names decide the number of rows. Missing values show as zero and surplus ones are
  // left out: three names with the values 1 and 2 give "1.000", "2.000" and "0.000".
  for (size_t i = 0; i < featureNames.size(); ++i) {
    auto* label = new QLabel(QString::fromStdString(featureNames[i]), this);
    label->setObjectName(QString("lItem%1").arg(i));
    QLineEdit* e = NewEdit(this, QString("eValue%1").arg(i));
    e->setText(Fmt(i < values.size() ? values[i] : 0.0f, 3));
    grid->addWidget(label, int(i), 0);
    grid->addWidget(e, int(i), 1);
    edits_.push_back(e);
  }
  // Plain OK and Cancel, as in every other dialog (standard buttons would carry icons).
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("bOK");
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("bCancel");
  l->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Throws EConvertError for text that is no number, and std::out_of_range for an index without an
// edit.
float TEditReferenceDlg::GetValue(int i) const { return ReadFloat(edits_.at(static_cast<size_t>(i))); }

// Tests every edit before closing. The first bad one is reported and gets the focus, and the
// dialog stays open, so after an accepted dialog the values can be read back.
void TEditReferenceDlg::accept() {
  for (QLineEdit* e : edits_) {
    try {
      ReadFloat(e);
    } catch (const EConvertError& err) {
      ShowError(QString::fromStdString(err.what()), this);
      e->setFocus();
      return;
    }
  }
  QDialog::accept();
}

// ---- references from found objects ----

void RunReferenceDialog(QWidget* parent, TFeatureEdit& edit, const std::vector<std::string>& classNames,
                        const std::string& selected, const TReferenceDialogHooks& hooks) {
  // The host's hooks may switch these two boxes while the dialog is open, as
  // ApplyReferenceShowOption does, so their states are remembered here and put back afterwards.
  const bool constraints = edit.cbConstraintsActive->isChecked();
  const bool activeOnly = edit.cbActiveClassesOnly->isChecked();
  TSelectReferenceDlg dlg(parent);
  // The callbacks capture the hooks by reference, which holds because the dialog lives only within
  // this call. A hook that is not set is skipped, and a missing Count means no objects.
  dlg.OnSelectObject = [&hooks](TSelectReferenceDlg*, int number) {
    if (hooks.ShowObject) hooks.ShowObject(number);
  };
  dlg.OnShowOpts = [&hooks](TSelectReferenceDlg*, int mode) {
    if (hooks.ShowOptions) hooks.ShowOptions(mode);
  };
  dlg.OnGetCount = [&hooks](TSelectReferenceDlg*) { return hooks.Count ? hooks.Count() : 0; };
  dlg.OnSetReference = [&hooks](TSelectReferenceDlg*, const std::string& name, int index) {
    if (hooks.SetReference) hooks.SetReference(name, index);
  };
  dlg.SetClassNames(classNames);
  dlg.SelectClass(selected);
  ExecDialog(dlg);
  // Reached after OK, Cancel and Close alike, so browsing objects leaves the two settings as they
  // were before.
  edit.cbConstraintsActive->setChecked(constraints);
  edit.cbActiveClassesOnly->setChecked(activeOnly);
}

// Mode 0 is "Show all", which needs the constraints off; modes 1 and 2 need them on to tell
// classified objects from unclassified ones. The active-classes filter is cleared in all modes.
// RunReferenceDialog restores both boxes later.
void ApplyReferenceShowOption(TFeatureEdit& edit, int mode) {
  edit.cbConstraintsActive->setChecked(mode != 0);
  edit.cbActiveClassesOnly->setChecked(false);
}

TSelectReferenceDlg::TSelectReferenceDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SelectReferenceDlg");
  setWindowTitle("Add references");
  auto* l = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Class", this));
  cbClass_ = new QComboBox(this);
  cbClass_->setObjectName("cbClass");
  top->addWidget(cbClass_, 1);
  l->addLayout(top);
  auto* show = new QGroupBox("Show", this);
  show->setObjectName("gbShow");
  auto* sl = new QVBoxLayout(show);
  const char* names[] = {"rbShowAll", "rbShowClassified", "rbShowUnclassified"};
  const char* captions[] = {"Show all", "Show classified", "Show unclassified"};
  for (int i = 0; i < 3; ++i) {
    rbShow_[i] = new QRadioButton(captions[i], show);
    rbShow_[i]->setObjectName(names[i]);
    rbShow_[i]->setProperty("Tag", i);
    sl->addWidget(rbShow_[i]);
    // Uses clicked and not toggled: ShowOptsClick checks the button itself, and setChecked sends
    // no clicked signal, so the handler does not call itself again.
    connect(rbShow_[i], &QRadioButton::clicked, this, [this, i] { ShowOptsClick(i); });
  }
  l->addWidget(show);
  rgSelect_ = new TRadioGroup("Select", {}, this);
  rgSelect_->setObjectName("rgSelect");
  l->addWidget(rgSelect_, 1);
  connect(rgSelect_, &TRadioGroup::Clicked, this, [this](int i) {
    // The host counts objects from 1, while the radio index starts at 0.
    if (OnSelectObject) OnSelectObject(this, i + 1);
    UpdateButtons();
  });
  auto* row = new QHBoxLayout;
  row->addStretch();
  bOK_ = new QPushButton("OK", this);
  bOK_->setObjectName("bOK");
  bAdd_ = new QPushButton("Add", this);
  bAdd_->setObjectName("bAdd");
  bCancel_ = new QPushButton("Cancel", this);
  bCancel_->setObjectName("bCancel");
  bClose_ = new QPushButton("Close", this);
  bClose_->setObjectName("bClose");
  // Close stays hidden until the first Add; see SetReference.
  bClose_->hide();
  for (QPushButton* b : {bOK_, bAdd_, bCancel_, bClose_}) {
    // Keeps the Enter key from triggering one of these buttons by default.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  l->addLayout(row);
  // OK and Add hand over the same reference; they differ only in whether the dialog closes.
  connect(bOK_, &QPushButton::clicked, this, [this] { SetReference(true); });
  connect(bAdd_, &QPushButton::clicked, this, [this] { SetReference(false); });
  connect(bCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(bClose_, &QPushButton::clicked, this, &QDialog::accept);
  UpdateButtons();
  resize(300, 360);
}

void TSelectReferenceDlg::SetClassNames(const std::vector<std::string>& names) {
  cbClass_->clear();
  for (const std::string& n : names) cbClass_->addItem(QString::fromStdString(n));
}

// The match is exact and case-sensitive. An unknown name leaves the current choice alone.
void TSelectReferenceDlg::SelectClass(const std::string& name) {
  const int i = cbClass_->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) cbClass_->setCurrentIndex(i);
}

// Each showing starts again with "Show all", which also fills the object list. The callbacks must
// therefore be set before the dialog is shown.
void TSelectReferenceDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ShowOptsClick(0);
}

void TSelectReferenceDlg::ShowOptsClick(int mode) {
  if (mode < 0 || mode > 2) return;
  rbShow_[mode]->setChecked(true);
  // The host hears of the mode before it is asked for the count, because the mode may change which
  // objects there are.
  if (OnShowOpts) OnShowOpts(this, mode);
  // A missing callback or a negative count is treated as an empty list.
  const int count = OnGetCount ? std::max(0, OnGetCount(this)) : 0;
  QStringList items;
  for (int i = 1; i <= count; ++i) items << QString::number(i);
  rgSelect_->SetItems(items);
  // Puts at most 8 objects in a column: 8 give 7 / 8 + 1 = 1 column, 9 give 2, and 20 give 19 / 8
  // + 1 = 3.
  rgSelect_->SetColumns(count > 0 ? (count - 1) / 8 + 1 : 1);
  // The first object is selected and reported at once, so the host shows the object that the list
  // marks.
  if (count > 0) {
    rgSelect_->SetItemIndex(0);
    if (OnSelectObject) OnSelectObject(this, 1);
  }
  UpdateButtons();
}

// A reference can be handed over only with a receiver and a selected object, so this must run
// after each change of the object list or the selection.
void TSelectReferenceDlg::UpdateButtons() {
  const bool on = OnSetReference && rgSelect_->ItemIndex() >= 0;
  bOK_->setEnabled(on);
  bAdd_->setEnabled(on);
}

void TSelectReferenceDlg::SetReference(bool close) {
  const int index = rgSelect_->ItemIndex();
  if (!OnSetReference || index < 0) return;
  // This callback gets the index counted from 0, unlike OnSelectObject, which gets a number
  // counted from 1.
  OnSetReference(this, cbClass_->currentText().toStdString(), index);
  if (close) {
    accept();
  } else {
    // After one reference has been added there is nothing left to cancel, so Close replaces OK and
    // Cancel while Add stays available.
    bOK_->hide();
    bCancel_->hide();
    bClose_->show();
  }
}

// ---- statistics ----

TFeatureStatistics::TFeatureStatistics(QWidget* parent) : QWidget(parent) {
  setObjectName("FeatureStatistics");
  grid_ = new QTableWidget(0, 6, this);
  grid_->setObjectName("sgStatistics");
  grid_->setHorizontalHeaderLabels({"Feature", "Function", "Min", "Max", "Mean", "Std"});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Set after the general mode so that it overrides it: the name column takes the spare width and
  // the others fit their contents.
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(grid_);
}

// The list is kept by pointer and read again on each UpdateList, so it must outlive its use here.
// Null empties the table.
void TFeatureStatistics::SetFeatureList(TFeatureList* list) {
  list_ = list;
  UpdateList();
}

// Nothing here watches the list, so the owner has to call this after the features or references
// change.
void TFeatureStatistics::UpdateList() {
  const int n = list_ ? list_->FeatureCount() : 0;
  grid_->setRowCount(n);
  for (int k = 0; k < n; ++k) {
    const QString cells[] = {QString::fromStdString(list_->GetFeatureName(k)),
                             FeatureFuncName(list_->GetFeatureFuncType(k)),
                             Fmt(list_->FeatureMin(k), 2),
                             Fmt(list_->FeatureMax(k), 2),
                             Fmt(list_->FeatureMean(k), 2),
                             Fmt(list_->FeatureStd(k), 2)};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one it replaces, so repeated updates
      // do not pile up items.
      grid_->setItem(k, c, item);
    }
  }
}

// ---- the class and reference editor ----

QAction* TFeatureEdit::AddAction(const char* name, const QString& caption, void (TFeatureEdit::*run)()) {
  // Creates a command that runs the given member function. The action is a child of the editor,
  // which deletes it and outlives the captured this.
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
  return a;
}

TFeatureEdit::TFeatureEdit(QWidget* parent) : QWidget(parent), clip_(std::make_unique<TVrkClipBoard>()) {
  setObjectName("FeatureEdit");
  // The commands are created before the toolbar and the menus, which share the same action
  // objects. One setEnabled in UpdateCommands therefore acts wherever the command appears.
  aAddClass_ = AddAction("aAddClass", "Add class", &TFeatureEdit::AddClass);
  aRenameClass_ = AddAction("aRenameClass", "Rename class", &TFeatureEdit::RenameClass);
  aDeleteClass_ = AddAction("aDeleteClass", "Delete class", &TFeatureEdit::DeleteClass);
  aDeleteAllClasses_ = AddAction("aDeleteAllClasses", "Delete all classes", &TFeatureEdit::DeleteAllClasses);
  aSetDisplayColor_ = AddAction("aSetDisplayColor", "Set display color", &TFeatureEdit::SetDisplayColor);
  aClearDisplayColor_ = AddAction("aClearDisplayColor", "Clear display color", &TFeatureEdit::ClearDisplayColor);
  aCopyClasses_ = AddAction("aCopyClasses", "Copy all classes", &TFeatureEdit::CopyAllClasses);
  aPasteClasses_ = AddAction("aPasteClasses", "Paste (replace all classes)", &TFeatureEdit::PasteClasses);
  aAddReference_ = AddAction("aAddReference", "Add reference", &TFeatureEdit::GetReferences);
  aEditReference_ = AddAction("aEditReference", "Edit reference", &TFeatureEdit::EditReference);
  aRenameReference_ = AddAction("aRenameReference", "Rename reference", &TFeatureEdit::RenameReference);
  aDeleteReference_ = AddAction("aDeleteReference", "Delete reference", &TFeatureEdit::DeleteReference);
  aDeleteAllReferences_ =
      AddAction("aDeleteAllReferences", "Delete all references", &TFeatureEdit::DeleteAllReferences);
  aEnabled_ = AddAction("aEnabled", "Enabled", &TFeatureEdit::ToggleEnabled);
  // Qt flips the check mark before it sends triggered. ToggleEnabled changes the reference itself,
  // and UpdateCommands then sets the mark from the reference again.
  aEnabled_->setCheckable(true);
  QStyle* st = style();
  aAddClass_->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
  aDeleteClass_->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
  aAddReference_->setIcon(st->standardIcon(QStyle::SP_FileIcon));
  aDeleteReference_->setIcon(st->standardIcon(QStyle::SP_DialogDiscardButton));

  // the class list beside the weights and limits, the reference list (one column per
  // feature) below both, as wide as the frame
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* columns = new QHBoxLayout;
  rows->addLayout(columns);
  auto* left = new QVBoxLayout;
  columns->addLayout(left, 1);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("tbClasses");
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (QAction* a : {aAddClass_, aDeleteClass_, aAddReference_, aDeleteReference_}) toolBar_->addAction(a);
  left->addWidget(toolBar_);
  lvClasses_ = new QTreeWidget(this);
  lvClasses_->setObjectName("lvClasses");
  lvClasses_->setHeaderLabels({"Name", "Vis"});
  lvClasses_->setRootIsDecorated(false);
  // Makes Qt send customContextMenuRequested, which is connected further down.
  lvClasses_->setContextMenuPolicy(Qt::CustomContextMenu);
  lvClasses_->header()->setStretchLastSection(false);
  lvClasses_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvClasses_->setColumnWidth(1, 32);
  lvClasses_->setMinimumWidth(160);  // "Name" and "Vis" whole
  left->addWidget(lvClasses_, 1);
  lvReferences_ = new QTreeWidget(this);
  lvReferences_->setObjectName("lvReferences");
  lvReferences_->setHeaderLabels({"Name"});
  lvReferences_->setRootIsDecorated(false);
  lvReferences_->setContextMenuPolicy(Qt::CustomContextMenu);
  // it takes the height the page leaves and makes the page no higher
  lvReferences_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  lvReferences_->setMinimumHeight(64);
  rows->addWidget(lvReferences_, 1);

  auto* right = new QVBoxLayout;
  columns->addLayout(right);
  gbWeights_ = new QGroupBox("Weights", this);
  gbWeights_->setObjectName("gbWeights");
  auto* wl = new QGridLayout(gbWeights_);
  wl->setVerticalSpacing(3);
  cbSelectedWeight_ = new QComboBox(gbWeights_);
  cbSelectedWeight_->setObjectName("cbSelectedWeight");
  // CalcWeights takes the index in this list as its mode, and the list stores it as
  // SelectedWeight, so the order must not change.
  cbSelectedWeight_->addItems({"1/(max-min)", "1/Std", "1/(3*Std)", "1"});
  cbAutoWeight_ = new QCheckBox("Automatic weight calculation", gbWeights_);
  cbAutoWeight_->setObjectName("cbAutoWeight");
  bSetWeight_ = new QPushButton("A", gbWeights_);
  bSetWeight_->setObjectName("bSetWeight");
  bSetWeight_->setToolTip("Calculate all weights");
  bSetWeight_->setFixedWidth(24);
  auto* top = new QHBoxLayout;
  top->addWidget(cbSelectedWeight_);
  top->addWidget(cbAutoWeight_);
  top->addWidget(bSetWeight_);
  top->addStretch();
  // Row 0 spans all eight columns; SetFeatureList later fills the rows below with two blocks of
  // four columns.
  wl->addLayout(top, 0, 0, 1, 8);
  right->addWidget(gbWeights_);

  auto* gbLimits = new QGroupBox("Classification limits", this);
  gbLimits->setObjectName("gbLimits");
  auto* ll = new QGridLayout(gbLimits);
  // Builds one limit row and returns its widgets through the reference parameters. A toggle runs
  // EnableControls, which touches widgets created further down, so no box may be checked while the
  // constructor is still at work.
  auto limit = [&](int row, const char* boxName, const QString& caption, const char* editName, QCheckBox*& box,
                   QLineEdit*& edit) {
    box = new QCheckBox(caption, gbLimits);
    box->setObjectName(boxName);
    edit = NewEdit(gbLimits, editName);
    edit->setMaximumWidth(80);
    ll->addWidget(box, row, 0);
    ll->addWidget(edit, row, 1);
    connect(box, &QCheckBox::toggled, this, [this] { EnableControls(); });
  };
  limit(0, "cbMaxDistanceActive", "Max distance", "eMaxDistance", cbMaxDistanceActive_, eMaxDistance_);
  limit(1, "cbMinDistanceActive", "Min distance", "eMinDistance", cbMinDistanceActive_, eMinDistance_);
  limit(2, "cbMinSeparationActive", "Min separation (dB)", "eMinSeparation", cbMinSeparationActive_,
        eMinSeparation_);
  ll->setColumnStretch(2, 1);
  right->addWidget(gbLimits);
  cbConstraintsActive = new QCheckBox("Classification constraints active", this);
  cbConstraintsActive->setObjectName("cbConstraintsActive");
  cbActiveClassesOnly = new QCheckBox("Only objects in active classes", this);
  cbActiveClassesOnly->setObjectName("cbActiveClassesOnly");
  right->addWidget(cbConstraintsActive);
  right->addWidget(cbActiveClassesOnly);
  right->addStretch();

  pmClasses_ = new QMenu(this);
  pmClasses_->setObjectName("pmClasses");
  for (QAction* a : {aAddClass_, aRenameClass_, aDeleteClass_, aDeleteAllClasses_}) pmClasses_->addAction(a);
  pmClasses_->addSeparator();
  pmClasses_->addAction(aSetDisplayColor_);
  pmClasses_->addAction(aClearDisplayColor_);
  pmClasses_->addSeparator();
  pmClasses_->addAction(aCopyClasses_);
  pmClasses_->addAction(aPasteClasses_);
  pmReferences_ = new QMenu(this);
  pmReferences_->setObjectName("pmReferences");
  for (QAction* a : {aAddReference_, aEditReference_, aRenameReference_, aDeleteReference_, aDeleteAllReferences_})
    pmReferences_->addAction(a);
  pmReferences_->addSeparator();
  pmReferences_->addAction(aEnabled_);

  connect(lvClasses_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The commands are refreshed just before the menu opens, since the list or the clipboard may
    // have changed without the editor noticing.
    UpdateCommands();
    // The position is given in viewport coordinates, so it is mapped through the viewport and not
    // the tree, whose header would shift the menu.
    PopupMenu(*pmClasses_, lvClasses_->viewport()->mapToGlobal(p));
  });
  connect(lvReferences_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    UpdateCommands();
    PopupMenu(*pmReferences_, lvReferences_->viewport()->mapToGlobal(p));
  });
  connect(lvClasses_, &QTreeWidget::currentItemChanged, this, [this] {
    // Rebuilding the tree also moves its current item. Without this test every rebuild would start
    // further rebuilds of the reference list.
    if (!refreshing_) RefreshReferences();
  });
  connect(lvReferences_, &QTreeWidget::currentItemChanged, this, [this] {
    if (!refreshing_) UpdateCommands();
  });
  connect(lvClasses_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // The signal also comes for changes made by code, such as filling the tree. Column 0 carries
    // the check box for Included; column 1 only shows the colour.
    if (refreshing_ || column != 0) return;
    // The row number is used as the class index, so the tree must not be sorted or filtered.
    if (TFeatureClass* c = list_ ? list_->GetClass(lvClasses_->indexOfTopLevelItem(item)) : nullptr)
    {
      c->Included = item->checkState(0) == Qt::Checked;
      if (OnReferencesChanged) OnReferencesChanged(this);
    }
  });
  connect(lvClasses_, &QTreeWidget::itemDoubleClicked, this, [this] {
    // Hiding the colour commands must turn off this shortcut too.
    if (!hideColor_) SetDisplayColor();
  });
  connect(lvReferences_, &QTreeWidget::itemDoubleClicked, this, [this] { EditReference(); });
  connect(cbConstraintsActive, &QCheckBox::toggled, this, [this] { EnableControls(); });
  // Switching automatic weights on locks the edits and overwrites them. Switching it off keeps the
  // last calculated weights as a start for manual entry.
  connect(cbAutoWeight_, &QCheckBox::toggled, this, [this](bool on) {
    EnableControls();
    if (on) CalcWeights();
  });
  connect(cbSelectedWeight_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    // In manual mode a new formula waits for the "A" button, so typed weights are not overwritten.
    if (cbAutoWeight_->isChecked()) CalcWeights();
  });
  connect(bSetWeight_, &QPushButton::clicked, this, [this] { CalcWeights(); });
  // Keeps the Paste command in step when the clipboard changes elsewhere.
  if (QClipboard* clip = QGuiApplication::clipboard())
    connect(clip, &QClipboard::dataChanged, this, [this] { UpdateCommands(); });
  // No list is bound yet, so these set the starting state: list commands off, and edits following
  // their boxes.
  EnableControls();
  UpdateCommands();
}

TFeatureEdit::~TFeatureEdit() = default;

void TFeatureEdit::SetFeatureList(TFeatureList* list) {
  // Binds once: a null list or a second call is ignored, because the rows for the features are
  // created only here. The list is kept by pointer and has to stay alive while the editor uses it.
  if (list_ || !list) return;
  list_ = list;
  const int n = list->FeatureCount();
  QStringList headers{"Name"};
  for (int k = 0; k < n; ++k) headers << QString::fromStdString(list->GetFeatureName(k));
  lvReferences_->setHeaderLabels(headers);
  FitReferenceColumns();
  auto* wl = static_cast<QGridLayout*>(gbWeights_->layout());
  // The features fill two blocks side by side, the left one taking the odd feature. With n = 5
  // half is 3, so features 0 to 2 use rows 1 to 3 from column 0, and features 3 and 4 use rows 1
  // and 2 from column 4.
  const int half = (n + 1) / 2;
  for (int k = 0; k < n; ++k) {
    const int row = 1 + (k < half ? k : k - half), col = k < half ? 0 : 4;
    auto* box = new QCheckBox(QString::fromStdString(list->GetFeatureName(k)), gbWeights_);
    box->setObjectName(QString("cbFeature%1").arg(k));
    box->setMinimumWidth(96);
    auto* icon = new TFuncImage(gbWeights_);
    icon->setObjectName(QString("iFunc%1").arg(k));
    QLineEdit* weight = NewEdit(gbWeights_, QString("eWeight%1").arg(k));
    weight->setFixedWidth(64);
    auto* button = new QPushButton(gbWeights_);
    button->setObjectName(QString("bFeature%1").arg(k));
    button->setFixedSize(18, 21);
    button->setAutoDefault(false);
    wl->addWidget(box, row, col);
    wl->addWidget(icon, row, col + 1);
    wl->addWidget(weight, row, col + 2);
    wl->addWidget(button, row, col + 3);
    connect(button, &QPushButton::pressed, this, [this, k] { featureIndex_ = k; });
    connect(button, &QPushButton::clicked, this, [this, k] { FeatureDetails(k); });
    checkBoxes_.push_back(box);
    icons_.push_back(icon);
    weightEdits_.push_back(weight);
    buttons_.push_back(button);
    icon->SetFunc(list->GetFeatureFuncType(k));
    UpdateFeatureButton(k);
  }
  // Comes after the loop because ListToControls indexes the four widget vectors by feature and
  // needs them complete.
  ListToControls();
  RefreshClasses();
}

// Shows "S" in bold with the value as a tool tip for a static feature, else a plain "F". The tool
// tip and the bold font are reset too, since the same button is updated again after each change.
void TFeatureEdit::UpdateFeatureButton(int k) {
  QPushButton* b = buttons_[static_cast<size_t>(k)];
  QFont f = b->font();
  if (list_->GetFeatureStatic(k)) {
    b->setText("S");
    f.setBold(true);
    b->setToolTip("Static value: " + Fmt(list_->GetFeatureValue(k), 5));
  } else {
    b->setText("F");
    f.setBold(false);
    b->setToolTip({});
  }
  b->setFont(f);
}

void TFeatureEdit::ListToControls() {
  if (!list_) return;
  cbConstraintsActive->setChecked(list_->ConstraintsActive);
  cbActiveClassesOnly->setChecked(list_->ActiveClassesOnly);
  cbMaxDistanceActive_->setChecked(list_->MaxDistanceActive);
  cbMinDistanceActive_->setChecked(list_->MinDistanceActive);
  cbMinSeparationActive_->setChecked(list_->MinSeparationActive);
  eMaxDistance_->setText(Fmt(list_->MaxDistance, 3));
  eMinDistance_->setText(Fmt(list_->MinDistance, 3));
  eMinSeparation_->setText(Fmt(list_->MinSeparation, 3));
  {
    // With signals on, setting the first box could start CalcWeights before the formula is set and
    // before the stored weights are shown. EnableControls is called below to make up for the
    // missed signal.
    const QSignalBlocker b1(cbAutoWeight_), b2(cbSelectedWeight_);
    cbAutoWeight_->setChecked(list_->AutoWeight);
    // The box has four entries; a stored number outside 0 to 3 is moved to the nearest one.
    cbSelectedWeight_->setCurrentIndex(std::clamp(list_->SelectedWeight, 0, 3));
  }
  for (int k = 0; k < list_->FeatureCount(); ++k) {
    checkBoxes_[static_cast<size_t>(k)]->setChecked(list_->GetFeatureActive(k));
    icons_[static_cast<size_t>(k)]->SetFunc(list_->GetFeatureFuncType(k));
    weightEdits_[static_cast<size_t>(k)]->setText(Fmt(list_->GetFeatureWeight(k), 5));
    UpdateFeatureButton(k);
  }
  // Runs after all boxes are set, since the enabled state of the edits follows from them.
  EnableControls();
  // automatic weights always show what the references give now
  if (cbAutoWeight_->isChecked()) CalcWeights();
}

void TFeatureEdit::ControlsToList() {
  if (!list_) return;
  // read every number first, so a bad edit changes nothing
  const float maxD = ReadFloat(eMaxDistance_), minD = ReadFloat(eMinDistance_), minS = ReadFloat(eMinSeparation_);
  std::vector<float> weights;
  // Disabled edits are read as well, so even an unused limit must hold a valid number.
  for (QLineEdit* e : weightEdits_) weights.push_back(ReadFloat(e));
  list_->ConstraintsActive = cbConstraintsActive->isChecked();
  list_->ActiveClassesOnly = cbActiveClassesOnly->isChecked();
  list_->MaxDistanceActive = cbMaxDistanceActive_->isChecked();
  list_->MinDistanceActive = cbMinDistanceActive_->isChecked();
  list_->MinSeparationActive = cbMinSeparationActive_->isChecked();
  list_->MaxDistance = maxD;
  list_->MinDistance = minD;
  list_->MinSeparation = minS;
  list_->AutoWeight = cbAutoWeight_->isChecked();
  list_->SelectedWeight = cbSelectedWeight_->currentIndex();
  for (int k = 0; k < list_->FeatureCount(); ++k) {
    list_->SetFeatureActive(k, checkBoxes_[static_cast<size_t>(k)]->isChecked());
    // The picture is the control that holds the function type; FeatureDetails updates it together
    // with the list.
    list_->SetFeatureFuncType(k, static_cast<uint8_t>(icons_[static_cast<size_t>(k)]->Func()));
    list_->SetFeatureWeight(k, weights[static_cast<size_t>(k)]);
  }
}

// A trial run of ControlsToList: it reads the same edits and throws EConvertError at the first bad
// one, but writes nothing.
void TFeatureEdit::CheckControls() const {
  for (const QLineEdit* e : {eMaxDistance_, eMinDistance_, eMinSeparation_}) ReadFloat(e);
  for (const QLineEdit* e : weightEdits_) ReadFloat(e);
}

// Derives every enabled state from the check boxes, so it can be called at any time and in any
// order. Disabling only blocks typing; the texts stay and are still stored.
void TFeatureEdit::EnableControls() {
  cbActiveClassesOnly->setEnabled(cbConstraintsActive->isChecked());
  eMaxDistance_->setEnabled(cbMaxDistanceActive_->isChecked());
  eMinDistance_->setEnabled(cbMinDistanceActive_->isChecked());
  eMinSeparation_->setEnabled(cbMinSeparationActive_->isChecked());
  const bool manual = !cbAutoWeight_->isChecked();
  bSetWeight_->setEnabled(manual);
  for (QLineEdit* e : weightEdits_) e->setEnabled(manual);
}

// Writes the weights into the edits only. The list receives them with the next ControlsToList.
void TFeatureEdit::CalcWeights() {
  if (!list_) return;
  const int mode = cbSelectedWeight_->currentIndex();
  for (int k = 0; k < list_->FeatureCount(); ++k) {
    double w = 1;
    const double range = list_->FeatureRange(k), sd = list_->FeatureStd(k);
    // A range of 4 gives 1 / 4 = 0.25. A deviation of 0.5 gives 2 in mode 1 and 1 / 1.5 = 0.66667
    // in mode 2. A feature without spread gets weight 1, which avoids a division by zero, and mode
    // 3 keeps the starting value 1.
    if (mode == 0) w = range != 0 ? 1 / range : 1;
    else if (mode == 1) w = sd != 0 ? 1 / sd : 1;
    else if (mode == 2) w = sd != 0 ? 1 / (3 * sd) : 1;
    weightEdits_[static_cast<size_t>(k)]->setText(Fmt(w, 5));
  }
}

// Valid only while the rows match the list. After a class is removed or inserted, clear the
// current item or rebuild the tree before relying on this.
TFeatureClass* TFeatureEdit::SelectedClass() const {
  QTreeWidgetItem* item = lvClasses_->currentItem();
  return item && list_ ? list_->GetClass(lvClasses_->indexOfTopLevelItem(item)) : nullptr;
}

TFeatureReference* TFeatureEdit::SelectedReference() const {
  QTreeWidgetItem* item = lvReferences_->currentItem();
  // The rows belong to shownClass_, which can differ from the selected class for a moment: the
  // class selection moves before the reference list is rebuilt. The loop compares addresses only,
  // so a deleted class is never dereferenced.
  if (!item || !list_ || !shownClass_) return nullptr;
  for (int i = 0; i < list_->Count(); ++i)  // the shown class may be gone already
    if (list_->GetClass(i) == shownClass_) return shownClass_->GetReference(lvReferences_->indexOfTopLevelItem(item));
  return nullptr;
}

void TFeatureEdit::RefreshClasses() {
  // Kept as an address to find the same class again after the rebuild, even if its name or row has
  // changed.
  TFeatureClass* keep = SelectedClass();
  {
    // Clearing and filling the tree sends selection and item signals; the flag keeps their
    // handlers from writing to the list or rebuilding the references halfway.
    refreshing_ = true;
    lvClasses_->clear();
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; list_ && i < list_->Count(); ++i) {
      TFeatureClass* c = list_->GetClass(i);
      auto* item = new QTreeWidgetItem(lvClasses_, {QString::fromStdString(c->Name)});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, c->Included ? Qt::Checked : Qt::Unchecked);
      item->setIcon(1, ColorBox(c->DisplayColor));
      if (c == keep) current = item;
    }
    // If the former class is gone the first row is taken. For an empty tree this is null, which
    // simply means no selection.
    if (!current) current = lvClasses_->topLevelItem(0);
    lvClasses_->setCurrentItem(current);
    refreshing_ = false;
  }
  // The selection signal was silenced above, so the references are rebuilt once here, after the
  // flag is cleared.
  RefreshReferences();
}

void TFeatureEdit::RefreshReferences() {
  // Must be read before the tree is cleared and before shownClass_ changes, as it depends on both.
  // After a switch to another class it matches no row, and the first reference is selected.
  TFeatureReference* keep = SelectedReference();
  refreshing_ = true;
  lvReferences_->clear();
  QTreeWidgetItem* current = nullptr;
  shownClass_ = SelectedClass();
  if (TFeatureClass* c = shownClass_) {
    const QIcon on = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon off = style()->standardIcon(QStyle::SP_DialogCancelButton);
    for (int j = 0; j < c->Count(); ++j) {
      TFeatureReference* r = c->GetReference(j);
      // One cell for the name, then one for each value, in the order of the headers that
      // SetFeatureList made.
      QStringList cells{QString::fromStdString(r->Name)};
      for (float v : r->Values) cells << Fmt(v, 3);
      auto* item = new QTreeWidgetItem(lvReferences_, cells);
      item->setIcon(0, r->Enabled ? on : off);
      if (r == keep) current = item;
    }
  }
  if (!current) current = lvReferences_->topLevelItem(0);
  lvReferences_->setCurrentItem(current);
  FitReferenceColumns();
  refreshing_ = false;
  // Runs with the flag cleared and the tree complete, because the commands depend on the selected
  // reference.
  AfterListChange();
}

void TFeatureEdit::FitReferenceColumns() {
  // Each column as wide as its name and values, so that as many as can be are seen whole.
  for (int c = 0; c < lvReferences_->columnCount(); ++c) lvReferences_->resizeColumnToContents(c);
  // Runs after each column has its natural width, so it starts from those widths.
  FitColumnsToContents(lvReferences_);
}

// The common end of every rebuild. It also runs when the user merely selects another class, so
// OnFeatureListChanged does not prove that the list has changed.
void TFeatureEdit::AfterListChange() {
  UpdateCommands();
  if (cbAutoWeight_->isChecked()) CalcWeights();
  if (OnFeatureListChanged) OnFeatureListChanged(this);
}

void TFeatureEdit::ReferencesChanged() {
  // The trees are rebuilt before the host is told, so a host that looks at the editor from its
  // callback sees the new state.
  RefreshReferences();
  if (OnReferencesChanged) OnReferencesChanged(this);
}

// True only if the clipboard holds data marked with this editor's own ListTypeName, so classes of
// another kind of list are refused. Existence and type are tested before the text is read. Any
// exception on the way counts as nothing to paste.
bool TFeatureEdit::CanPaste() {
  try {
    clip_->ClipboardChanged();  // the clipboard's own signal may come before the monitor's
    // Loads the clipboard into clip_, from which PasteClasses then takes the XML.
    clip_->ReadClipboard();
    IVrk2& v = clip_->Vrk();
    return v.PropertyExists("", "ListTypeName") && v.PropertyType("", "ListTypeName") == 5 &&
           v.GetText("", "ListTypeName") == ListTypeName;
  } catch (const std::exception&) {
    return false;
  }
}

void TFeatureEdit::UpdateCommands() {
  const bool bound = list_ != nullptr;
  TFeatureClass* c = SelectedClass();
  TFeatureReference* r = SelectedReference();
  aAddClass_->setEnabled(bound);
  aRenameClass_->setEnabled(c);
  aDeleteClass_->setEnabled(c);
  aDeleteAllClasses_->setEnabled(bound && list_->Count() > 0);
  aSetDisplayColor_->setEnabled(c);
  aClearDisplayColor_->setEnabled(c);
  aCopyClasses_->setEnabled(bound);
  aPasteClasses_->setEnabled(bound && CanPaste());
  // Without a receiver for the request the command would have no effect, so it stays disabled.
  aAddReference_->setEnabled(c && OnGetReferences);
  aEditReference_->setEnabled(r);
  aRenameReference_->setEnabled(r);
  aDeleteReference_->setEnabled(r);
  aDeleteAllReferences_->setEnabled(c && c->Count() > 0);
  aEnabled_->setEnabled(r);
  // setChecked sends toggled but not triggered, so showing the state does not run ToggleEnabled.
  aEnabled_->setChecked(r && r->Enabled);
}

bool TFeatureEdit::ValidName(const QString& name, const TFeatureClass* exceptClass,
                             const TFeatureReference* exceptReference, bool classes) const {
  // The trimmed text is tested, so callers must store the trimmed text as well. "Part 1" passes,
  // while "Part-1" is refused for its hyphen.
  const QString t = name.trimmed();
  if (t.isEmpty()) return false;
  for (QChar ch : QStringLiteral(".,;-'\""))
    if (t.contains(ch)) return false;
  const std::string s = t.toStdString();
  if (classes) {
    const int i = list_->IndexOfClass(s);
    // The excepted object may keep its own name, so confirming a rename without a change is
    // accepted. Class names are compared across the whole list, which must be bound.
    return i < 0 || list_->GetClass(i) == exceptClass;
  }
  // Reference names need to be unique only within the selected class; two classes may both have a
  // "001".
  TFeatureClass* c = SelectedClass();
  const int i = c ? c->IndexOfReference(s) : -1;
  return i < 0 || c->GetReference(i) == exceptReference;
}

void TFeatureEdit::AddClass() {
  if (!list_) return;
  QString name;
  if (!ZylPrompt().InputQuery("Add class", "Name", name, this)) return;
  if (!ValidName(name, nullptr, nullptr, true)) {
    ShowError(QString(kInvalidName).arg(name), this);
    return;
  }
  TFeatureClass* c = list_->AddClass(name.trimmed().toStdString());
  // The rebuild keeps the former selection, so the new class is looked up by address and selected
  // afterwards. That selection signal then shows its reference list.
  RefreshClasses();
  for (int i = 0; i < lvClasses_->topLevelItemCount(); ++i)
    if (list_->GetClass(i) == c)
      lvClasses_->setCurrentItem(lvClasses_->topLevelItem(i));
}

// A refused name is shown and changes nothing.
bool TFeatureEdit::AskNewName(std::string& current, const TFeatureClass* exceptClass,
                              const TFeatureReference* exceptReference, bool isClass) {
  QString name = QString::fromStdString(current);
  if (!ZylPrompt().InputQuery(QString("Rename \"%1\" to:").arg(name), "Name", name, this)) return false;
  if (!ValidName(name, exceptClass, exceptReference, isClass)) {
    ShowError(QString(kInvalidName).arg(name), this);
    return false;
  }
  // The argument refers directly to the stored name, so this line performs the rename. It is
  // reached only after the name has been accepted.
  current = name.trimmed().toStdString();
  return true;
}

void TFeatureEdit::RenameClass() {
  TFeatureClass* c = SelectedClass();
  if (!c) return;
  // The name is already changed here; the rebuild shows it and finds the class again by its
  // address.
  if (AskNewName(c->Name, c, nullptr, true)) RefreshClasses();
}

void TFeatureEdit::DeleteClass() {
  TFeatureClass* c = SelectedClass();
  if (!c) return;
  if (!AskYesNo(QString("Delete class \"%1\"").arg(QString::fromStdString(c->Name)), this)) return;
  // Taken before the deletion, since the class may not be touched afterwards.
  const int index = list_->IndexOfClass(c->Name);
  list_->DeleteClass(index);
  refreshing_ = true;
  // The old rows are still shown, so the current row would now point at the class that moved up:
  // after deleting class 1 of 0 to 2, row 1 would mean the former class 2. Without a current item
  // RefreshClasses has nothing wrong to keep.
  lvClasses_->setCurrentItem(nullptr);
  refreshing_ = false;
  RefreshClasses();
  const int n = lvClasses_->topLevelItemCount();
  // Selects the class that took the deleted one's place, or the new last one: with three classes,
  // deleting index 2 leaves n = 2 and selects row 1.
  if (n > 0) lvClasses_->setCurrentItem(lvClasses_->topLevelItem(std::min(index, n - 1)));
  if (OnReferencesChanged) OnReferencesChanged(this);
}

void TFeatureEdit::DeleteAllClasses() {
  if (!list_ || list_->Count() == 0) return;
  if (!AskYesNo("Delete all classes", this)) return;
  list_->ClearClasses();
  RefreshClasses();
  // Comes last, when the editor already shows the empty list.
  if (OnReferencesChanged) OnReferencesChanged(this);
}

void TFeatureEdit::SetDisplayColor() {
  TFeatureClass* c = SelectedClass();
  if (!c) return;
  QColorDialog dlg(this);
  dlg.setObjectName("ColorDialog");
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  // A class without a colour leaves the dialog at its own starting colour.
  if (c->DisplayColor != kNoDisplayColor) dlg.setCurrentColor(ToQColor(c->DisplayColor));
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  c->DisplayColor = FromQColor(dlg.currentColor());
  RefreshClasses();
  if (OnReferencesChanged) OnReferencesChanged(this);
}

void TFeatureEdit::ClearDisplayColor() {
  TFeatureClass* c = SelectedClass();
  if (!c) return;
  // ColorBox turns this value into an empty icon, so the colour box disappears with the rebuild.
  c->DisplayColor = kNoDisplayColor;
  RefreshClasses();
  if (OnReferencesChanged) OnReferencesChanged(this);
}

// Removes every way to the colour: both commands, the column, and through the flag the double
// click. Nothing here turns it back on.
void TFeatureEdit::HideDisplayColor() {
  hideColor_ = true;
  aSetDisplayColor_->setVisible(false);
  aClearDisplayColor_->setVisible(false);
  lvClasses_->setColumnHidden(1, true);
}

void TFeatureEdit::CopyAllClasses() {
  if (!list_) return;
  const std::string xml = list_->SaveToXML();
  // With nothing to copy, the clipboard keeps its present contents.
  if (xml.empty()) return;
  clip_->SetXml(xml);
  clip_->WriteClipboard();
  // Lets Paste follow the new clipboard contents at once.
  UpdateCommands();
}

void TFeatureEdit::PasteClasses() {
  // CanPaste is more than a test here: it also reads the current clipboard into clip_, so it must
  // come before GetXml.
  if (!list_ || !CanPaste()) return;
  std::string error;
  if (!list_->LoadFromXML(clip_->GetXml(), &error)) {
    ShowError(QString::fromStdString(error), this);
    return;
  }
  // The pasted data may bring other settings than the controls show, so these are loaded again
  // before the trees.
  ListToControls();
  RefreshClasses();
  if (OnReferencesChanged) OnReferencesChanged(this);
}

void TFeatureEdit::GetReferences() {
  TFeatureClass* c = SelectedClass();
  if (!c || !OnGetReferences) return;
  // The host must agree first; a missing OnCanGetReferences counts as a refusal.
  if (!OnCanGetReferences || !OnCanGetReferences(this)) return;
  std::vector<std::string> names;
  for (int i = 0; i < list_->Count(); ++i) names.push_back(list_->GetClass(i)->Name);
  // Hands over class names instead of objects; AddReference accepts a name in return and looks the
  // class up again.
  OnGetReferences(this, names, c->Name);
}

void TFeatureEdit::AddReference(const std::string& className, const std::vector<float>& values) {
  if (!list_) return;
  const int ci = list_->IndexOfClass(className);
  // An unknown class name is ignored without a message.
  if (ci < 0) return;
  TFeatureClass* c = list_->GetClass(ci);
  std::string name;
  // Takes the lowest free number of three digits or more. With "001" and "003" present the new
  // reference becomes "002", so gaps left by deletions are filled again.
  for (int n = 1;; ++n) {
    name = FormatInvariant("%3.3d", n);
    if (c->IndexOfReference(name) < 0) break;
  }
  c->AddReference(values, name);
  refreshing_ = true;
  // If the host has inserted classes, the old rows no longer match the list, so the current item
  // is dropped before RefreshClasses can read a wrong class from it.
  lvClasses_->setCurrentItem(nullptr);
  refreshing_ = false;
  RefreshClasses();  // shows the class when the host added it behind the editor's back
  // The class that got the reference is selected silently, because ReferencesChanged rebuilds the
  // reference list just below and one rebuild is enough.
  refreshing_ = true;
  for (int i = 0; i < lvClasses_->topLevelItemCount(); ++i)
    if (list_->GetClass(i) == c)
      lvClasses_->setCurrentItem(lvClasses_->topLevelItem(i));
  refreshing_ = false;
  ReferencesChanged();
}

void TFeatureEdit::EditReference() {
  TFeatureReference* r = SelectedReference();
  if (!r) return;
  std::vector<std::string> names;
  for (int k = 0; k < list_->FeatureCount(); ++k) names.push_back(list_->GetFeatureName(k));
  TEditReferenceDlg dlg(this, r->Values, names, r->Name);
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  try {
    std::vector<float> values;
    for (int i = 0; i < dlg.Count(); ++i) values.push_back(dlg.GetValue(i));
    // The values are collected in a separate vector first, so a conversion error leaves the
    // reference as it was. Afterwards it has exactly one value for each feature.
    r->Values = values;
  } catch (const EConvertError& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  ReferencesChanged();
}

void TFeatureEdit::RenameReference() {
  TFeatureReference* r = SelectedReference();
  if (!r) return;
  // Passing the reference itself as the exception lets it keep its name, and the last argument
  // limits the comparison to the selected class.
  if (AskNewName(r->Name, nullptr, r, false)) ReferencesChanged();
}

void TFeatureEdit::DeleteReference() {
  TFeatureReference* r = SelectedReference();
  if (!r) return;
  if (!AskYesNo(QString("Delete reference \"%1\"").arg(QString::fromStdString(r->Name)), this)) return;
  // Both the class and the index come from the reference, so they are read before it is deleted.
  TFeatureClass* c = r->Owner();
  c->DeleteReference(c->IndexOfReference(r->Name));
  refreshing_ = true;
  // As in DeleteClass, the old row would now stand for the next reference. With no current item
  // the rebuild selects the first one.
  lvReferences_->setCurrentItem(nullptr);
  refreshing_ = false;
  ReferencesChanged();
}

// Deletes from the end, so each index is valid when it is used. One rebuild and one notice to the
// host follow for the whole batch.
void TFeatureEdit::DeleteAllReferences() {
  TFeatureClass* c = SelectedClass();
  if (!c || c->Count() == 0) return;
  if (!AskYesNo(QString("Delete all references for \"%1\"").arg(QString::fromStdString(c->Name)), this)) return;
  while (c->Count() > 0) c->DeleteReference(c->Count() - 1);
  ReferencesChanged();
}

void TFeatureEdit::ToggleEnabled() {
  TFeatureReference* r = SelectedReference();
  if (!r) return;
  // The reference's own flag is flipped, whatever the menu mark shows; the rebuild then updates
  // the row icon and the mark.
  r->Enabled = !r->Enabled;
  ReferencesChanged();
}

void TFeatureEdit::FeatureDetails(int k) {
  if (!list_ || k < 0 || k >= list_->FeatureCount()) return;
  featureIndex_ = k;
  TFeatureDetailsDlg dlg(this);
  dlg.SetFeatureName(QString::fromStdString(list_->GetFeatureName(k)));
  dlg.SetFuncType(list_->GetFeatureFuncType(k));
  dlg.SetStatic(list_->GetFeatureStatic(k));
  dlg.SetStaticValue(list_->GetFeatureValue(k));
  if (ExecDialog(dlg) != QDialog::Accepted) return;
  // An accepted dialog writes straight to the list, unlike weights and limits, which wait for
  // ControlsToList. The cast loses nothing, as the dialog offers only the types 0 to 4.
  list_->SetFeatureFuncType(k, static_cast<uint8_t>(dlg.FuncType()));
  list_->SetFeatureStatic(k, dlg.Static());
  list_->SetFeatureValue(k, dlg.StaticValue());
  icons_[static_cast<size_t>(k)]->SetFunc(dlg.FuncType());
  UpdateFeatureButton(k);
  // Weights are calculated from the list's range and deviation, so this has to follow the changes
  // above.
  if (cbAutoWeight_->isChecked()) CalcWeights();
  // No tree is rebuilt here, so AfterListChange does not run and the host is told directly.
  if (OnFeatureListChanged) OnFeatureListChanged(this);
}

}  // namespace zyl
