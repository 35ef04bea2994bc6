/*
 * Builds the modeless "New Tool" dialog and turns its widgets into the answers an opener reads
 * through getters while OnAdd runs. The constructor creates the widgets, fills the lists from the
 * class registry and the tool list, copies defaults from the insert tool or the owning toolbox,
 * and only then connects most signals. From there on nearly every change ends in UpdateControls,
 * the one place that decides what is enabled and whether the input is acceptable. Nothing here
 * creates the new tool: OK and Add call OnAdd, and OnClosed reports the end of the dialog.
 * References to other tools are held as names in the widgets and looked up again when asked for.
 */
#include "toolui/CheckerToolDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ToolPickers.h"
#include "checker/ToolTemplates.h"
#include "checker/VisualCheckerTool.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/AsciiCase.h"
#include "foundation/NumberFormat.h"
#include "foundation/Paths.h"
#include "toolui/ToolTemplateView.h"

namespace zyl {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
const char* const kNone = "<None>";

// The class icons: 0 a 2D tool, 1 a 3D tool.
QIcon ClassIcon(int index) {
  // The icons are cached for the life of the program and drawn on first use, because a QPixmap
  // needs a running GUI application. An index other than 1 falls into slot 0, so the array cannot
  // be overrun.
  static QIcon icons[2];
  QIcon& icon = icons[index == 1 ? 1 : 0];
  if (icon.isNull()) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(index == 1 ? QColor(150, 60, 170) : QColor(40, 110, 190));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, index == 1 ? "3D" : "2D");
    // Painting has to end before the pixmap is handed to QIcon, since a pixmap should not be
    // copied while a painter is still active on it.
    p.end();
    icon = QIcon(pm);
  }
  return icon;
}

// Refills a combo and selects the text in keep again if it is still offered; otherwise row 0 is
// chosen. Row 0 is the "<None>" entry, which is why the getters treat an index of 0 or less as no
// choice.
void FillCombo(QComboBox* combo, const TTextList& texts, const QString& keep) {
  combo->clear();
  combo->addItem(kNone);
  for (const std::string& t : texts) combo->addItem(Q(t));
  int i = combo->findText(keep);
  combo->setCurrentIndex(i >= 0 ? i : 0);
}
}  // namespace

TCheckerToolDlg::TCheckerToolDlg(QWidget* owner, TCustomCheckerTool* insertTool, TChecker& list,
                                 TCheckerClassList& registry)
    : QDialog(owner), list_(list), registry_(registry) {
  setObjectName("TCheckerToolDlg");
  setWindowTitle("New Tool");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setModal(false);
  resize(481, 593);

  auto* form = new QFormLayout;
  eToolName_ = new QLineEdit;
  eToolName_->setObjectName("eToolName");
  LabelDuplicate_ = new QLabel("Duplicate name");
  LabelDuplicate_->setObjectName("LabelDuplicate");
  LabelDuplicate_->setStyleSheet("color: red");
  LabelDuplicate_->hide();
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(eToolName_);
  nameRow->addWidget(LabelDuplicate_);
  form->addRow("Name", nameRow);

  eImageIndex_ = new QLineEdit;
  eImageIndex_->setObjectName("eImageIndex");
  bImageIndex_ = new QPushButton("...");
  bImageIndex_->setObjectName("bImageIndex");
  bImageIndex_->setFixedWidth(28);
  cbInheritImageIndex_ = new QCheckBox("Inherited");
  cbInheritImageIndex_->setObjectName("cbInheritImageIndex");
  cbInheritImageIndex_->setToolTip("inherit image index from toolbox");
  auto* imageRow = new QHBoxLayout;
  imageRow->addWidget(eImageIndex_);
  imageRow->addWidget(bImageIndex_);
  imageRow->addWidget(cbInheritImageIndex_);
  form->addRow("Image index", imageRow);

  cbColorPlane_ = new QComboBox;
  cbColorPlane_->setObjectName("cbColorPlane");
  cbInheritColorPlane_ = new QCheckBox("Inherited");
  cbInheritColorPlane_->setObjectName("cbInheritColorPlane");
  cbInheritColorPlane_->setToolTip("inherit color plane from toolbox");
  auto* planeRow = new QHBoxLayout;
  planeRow->addWidget(cbColorPlane_, 1);
  planeRow->addWidget(cbInheritColorPlane_);
  form->addRow("Color images", planeRow);

  cbGuard_ = new QComboBox;
  cbGuard_->setObjectName("cbGuard");
  cbGuard_->setMaxVisibleItems(26);
  cbInvGuard_ = new QCheckBox("Inverted");
  cbInvGuard_->setObjectName("cbInvGuard");
  cbInvGuard_->setToolTip("invert the guard result");
  auto* guardRow = new QHBoxLayout;
  guardRow->addWidget(cbGuard_, 1);
  guardRow->addWidget(cbInvGuard_);
  form->addRow("Guard", guardRow);

  cbReference_ = new QComboBox;
  cbReference_->setObjectName("cbReference");
  form->addRow("Reference", cbReference_);
  cbConfigVariant_ = new QComboBox;
  cbConfigVariant_->setObjectName("cbConfigVariant");
  form->addRow("Variant", cbConfigVariant_);

  pc_ = new QTabWidget;
  pc_->setObjectName("pc");
  auto* tsTools = new QWidget;
  tsTools->setObjectName("tsTools");
  auto* toolsLayout = new QHBoxLayout(tsTools);
  lvGroup_ = new QTreeWidget;
  lvGroup_->setObjectName("lvGroup");
  lvGroup_->setHeaderLabels({"Category"});
  lvGroup_->setRootIsDecorated(false);
  lvGroup_->setMaximumWidth(150);
  lvTool_ = new QTreeWidget;
  lvTool_->setObjectName("lvTool");
  lvTool_->setHeaderLabels({"Tool", "ID"});
  lvTool_->setRootIsDecorated(false);
  lvTool_->setColumnWidth(0, 165);
  lvTool_->headerItem()->setTextAlignment(1, Qt::AlignRight);
  lvTool_->header()->setSectionsClickable(true);
  toolsLayout->addWidget(lvGroup_);
  toolsLayout->addWidget(lvTool_, 1);
  pc_->addTab(tsTools, "Tools");
  auto* tsTemplates = new QWidget;
  tsTemplates->setObjectName("tsTemplates");
  auto* templLayout = new QVBoxLayout(tsTemplates);
  templates_ = new TToolTemplateView;
  templLayout->addWidget(templates_);
  // The tab order matters: Tools is page 0 and Templates page 1, and SelectedClassName,
  // SelectedTemplate, UpdateControls and SetPageIndex compare with the literal 1.
  pc_->addTab(tsTemplates, "Templates");

  cbCenterPoints_ = new QCheckBox("Clipboard as center points");
  cbCenterPoints_->setObjectName("cbCenterPoints");
  cbCenterPoints_->setToolTip("creates multiple tools using clipboard points as tool centerpoints");
  cbAttachTemplate_ = new QCheckBox("Attach template");
  cbAttachTemplate_->setObjectName("cbAttachTemplate");
  cbAttachTemplate_->setToolTip("attaches to or copies template");
  LabelAngle_ = new QLabel("Angle");
  LabelAngle_->setObjectName("LabelAngle");
  cbAngle_ = new QComboBox;
  cbAngle_->setObjectName("cbAngle");
  cbAngle_->setEditable(true);
  cbAngle_->setToolTip("template angle difference");
  cbAngle_->addItems({"-180", "-90", "-45", "0", "+45", "+90", "+180"});
  cbAngle_->setCurrentText("0");
  auto* optRow = new QHBoxLayout;
  optRow->addWidget(cbCenterPoints_);
  optRow->addWidget(cbAttachTemplate_);
  optRow->addStretch();
  optRow->addWidget(LabelAngle_);
  optRow->addWidget(cbAngle_);

  bAdd_ = new QPushButton("&Add");
  bAdd_->setObjectName("bAdd");
  bOK_ = new QPushButton("OK");
  bOK_->setObjectName("bOK");
  bOK_->setDefault(true);
  bCancel_ = new QPushButton("&Close");
  bCancel_->setObjectName("bCancel");
  bHelp_ = new QPushButton("&Help");
  bHelp_->setObjectName("bHelp");
  bHelp_->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {bAdd_, bOK_, bCancel_, bHelp_}) buttons->addWidget(b);
  SBar_ = new QStatusBar;
  SBar_->setObjectName("SBar");
  SBar_->setSizeGripEnabled(false);

  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(pc_, 1);
  root->addLayout(optRow);
  root->addLayout(buttons);
  root->addWidget(SBar_);

  // 1. groups with classes, then "All".
  for (int g = 0; g <= 9; ++g) {
    // Empty groups get no row, so a row number is not a group number; the group travels in
    // UserRole. With classes only in groups 0 and 3, the rows are 0 and 1, and "All" becomes row
    // 2.
    if (registry_.CountInGroup(static_cast<TToolGroup>(g)) == 0) continue;
    auto* item = new QTreeWidgetItem(lvGroup_, {Q(ToolGroupCaption(static_cast<TToolGroup>(g)))});
    item->setData(0, Qt::UserRole, g);
  }
  auto* all = new QTreeWidgetItem(lvGroup_, {"All"});
  // The value -1 makes FillClasses skip the group filter. "All" must stay the last row, because
  // SelectClass finds it by taking the last one.
  all->setData(0, Qt::UserRole, -1);
  // 2. colour planes.
  for (int p = 0; p < 4; ++p) cbColorPlane_->addItem(Q(ColorPlaneCaption(static_cast<TColorPlane>(p))));
  // 3.
  SetInsertTool(insertTool);
  // 4.
  TCustomToolBox* box = list_.OwnerToolBox();
  // Without an owning toolbox there is nothing to inherit from, so both boxes stay disabled and
  // unticked unless the insert tool brings its own ticks below.
  cbInheritImageIndex_->setEnabled(box != nullptr);
  cbInheritColorPlane_->setEnabled(box != nullptr);
  // 5., 6.
  if (insertTool) {
    // A referenced image is shown by its tool's name, a plain index counted from 1: index 4
    // appears as "5", and ImageIndex takes the 1 off again.
    if (TVectorItem* ref = insertTool->ImageRef(); ref && TChecker::ToolOfItem(ref))
      eImageIndex_->setText(Q(TChecker::ToolOfItem(ref)->GetName()));
    else
      eImageIndex_->setText(QString::number(insertTool->GetImageIndex() + 1));
    cbColorPlane_->setCurrentIndex(std::clamp<int>(insertTool->GetColorPlane(), 0, 3));
    // This lookup works only after SetInsertTool has filled the combo. A guard that is not among
    // the candidates falls back to "<None>".
    int g = cbGuard_->findText(Q(insertTool->GetGuardCaption()));
    cbGuard_->setCurrentIndex(g >= 0 ? g : 0);
    cbInvGuard_->setChecked(insertTool->InvGuard);
    cbInheritImageIndex_->setChecked(insertTool->InheritImageIndex);
    cbInheritColorPlane_->setChecked(insertTool->InheritColorPlane);
  } else if (box) {
    TCustomCheckerTool* boxTool = box;
    eImageIndex_->setText(QString::number(boxTool->GetImageIndex() + 1));
    cbColorPlane_->setCurrentIndex(std::clamp<int>(boxTool->GetColorPlane(), 0, 3));
    // With no insert tool but a toolbox, the new tool starts out inheriting both settings; the
    // toolbox's own values are still shown in the disabled fields.
    cbInheritImageIndex_->setChecked(true);
    cbInheritColorPlane_->setChecked(true);
    cbGuard_->setCurrentIndex(0);
  } else {
    eImageIndex_->setText("1");
    cbColorPlane_->setCurrentIndex(0);
    cbGuard_->setCurrentIndex(0);
  }
  // 7., 8.
  connect(lvGroup_, &QTreeWidget::currentItemChanged, this, [this] { FillClasses(); });
  // on the selection, not the current row: a click moves the current row before it selects
  connect(lvTool_, &QTreeWidget::itemSelectionChanged, this, [this] { lvToolSelectItem(); });
  connect(lvTool_->header(), &QHeaderView::sectionClicked, this,
          [this](int c) { lvToolColumnClick(c); });
  connect(lvTool_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (bOK_->isEnabled()) bOKClick();
  });
  // The group connection is already in place, so this first selection runs FillClasses and fills
  // the tool list. Row 0 exists even for an empty registry, because "All" is added
  // unconditionally.
  lvGroup_->setCurrentItem(lvGroup_->topLevelItem(0));
  templates_->SetChecker(&list_);
  templates_->OnSelectTemplate = [this](TToolTemplateView& v, TToolTemplate* t) {
    // Attaching is dropped as soon as a template is picked that the view does not report as local.
    if (t && cbAttachTemplate_->isChecked() && !v.IsLocal(t)) cbAttachTemplate_->setChecked(false);
    UpdateControls();
  };
  templates_->OnOpenTemplate = [this](TToolTemplateView&, TToolTemplate*) {
    if (bOK_->isEnabled()) bOKClick();
  };
  pc_->setCurrentIndex(0);

  // These are connected after the initial values are set, so filling the fields does not run
  // UpdateControls for each one; the call at the end of the constructor covers them together.
  connect(eToolName_, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(eImageIndex_, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
  connect(cbInheritImageIndex_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(cbInheritColorPlane_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(cbCenterPoints_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(cbAttachTemplate_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(pc_, &QTabWidget::currentChanged, this, [this] { UpdateControls(); });
  connect(bAdd_, &QPushButton::clicked, this, [this] { bAddClick(); });
  connect(bOK_, &QPushButton::clicked, this, [this] { bOKClick(); });
  connect(bCancel_, &QPushButton::clicked, this, [this] { close(); });
  connect(bImageIndex_, &QPushButton::clicked, this, [this] { bImageIndexClick(); });
  connect(bHelp_, &QPushButton::clicked, this, [this] { bHelpClick(); });
  UpdateControls();
}

// Sets the tool at which the new one is to go in and rebuilds the three combos that depend on the
// position. It can run again later: choices that are still on offer survive.
void TCheckerToolDlg::SetInsertTool(TCustomCheckerTool* tool) {
  insertTool_ = tool;
  // The texts must be read before FillCombo clears the combos.
  QString variant = cbConfigVariant_->currentText(), reference = cbReference_->currentText(),
          guard = cbGuard_->currentText();
  TCustomCheckerTool* next = nullptr;
  if (tool) {
    int i = list_.IndexOf(tool);
    // next is the tool right behind the insert tool and bounds the three candidate lists. In a
    // list of five, an insert tool at index 2 gives index 3; one at index 4, one not in the list,
    // or no insert tool gives null.
    if (i >= 0 && i + 1 < list_.Count()) next = list_.GetTool(i + 1);
  }
  TTextList texts;
  ListConfigVariantTools(list_, texts, next);
  FillCombo(cbConfigVariant_, texts, variant);
  texts.clear();
  ListReferenceTools(list_, texts, 1, next);
  FillCombo(cbReference_, texts, reference);
  texts.clear();
  ListGuardCandidates(list_, texts, next);
  FillCombo(cbGuard_, texts, guard);
  UpdateControls();
}

std::string TCheckerToolDlg::ToolName() const { return S(eToolName_->text()); }
void TCheckerToolDlg::SetToolName(const std::string& name) { eToolName_->setText(Q(name)); }

// The answer depends on the visible page: the class of the selected template on Templates, the
// selected row's class on Tools. It is empty when nothing is chosen, which callers use as the test
// for a selection.
std::string TCheckerToolDlg::SelectedClassName() const {
  if (pc_->currentIndex() == 1) {
    TToolTemplate* t = SelectedTemplate();
    return t && t->ToolClass() ? t->ToolClass()->ClassName : std::string();
  }
  QTreeWidgetItem* item = lvTool_->currentItem();
  // A tree can have a current row that is not selected, for example in the middle of a click, and
  // such a row does not count as a choice.
  if (!item || !item->isSelected()) return {};
  TCheckerToolClass cls = registry_.GetClass(item->data(0, Qt::UserRole).toInt());
  return cls ? cls->ClassName : std::string();
}

// Null on the Tools page, so a template picked earlier has no effect once the user has switched
// back.
TToolTemplate* TCheckerToolDlg::SelectedTemplate() const {
  return pc_->currentIndex() == 1 ? templates_->SelectedTemplate() : nullptr;
}

// Reads the image field as a tool name first; only when this gives null do ImageIndex and
// UpdateControls read it as a number. A tool without a value item cannot serve as a reference and
// also gives null.
TCustomCheckerTool* TCheckerToolDlg::ImageTool() const {
  std::string text = S(eImageIndex_->text().trimmed());
  if (text.empty()) return nullptr;
  TCustomCheckerTool* t = list_.FindTool(text);
  return t && ToolValueItem(t) ? t : nullptr;
}

TVectorItem* TCheckerToolDlg::ImageReference() const {
  TCustomCheckerTool* t = ImageTool();
  return t ? ToolValueItem(t) : nullptr;
}

int TCheckerToolDlg::ImageIndex() const {
  if (TVectorItem* ref = ImageReference()) {
    double v = list_.GetItemValue(ref);
    // Rounds to the nearest integer with halves away from zero, as the cast only cuts off: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3. Unlike typed numbers, a referenced
    // value is used without subtracting 1.
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
  }
  bool ok = false;
  int n = eImageIndex_->text().trimmed().toInt(&ok);
  // Typed numbers count from 1, so "3" gives 2 and "0" gives -1. Text that is neither a tool nor a
  // number gives 0.
  return ok ? n - 1 : 0;
}

int TCheckerToolDlg::ColorPlane() const {
  return ColorPlaneByCaption(S(cbColorPlane_->currentText()));
}
std::string TCheckerToolDlg::GuardText() const {
  return cbGuard_->currentIndex() <= 0 ? std::string() : S(cbGuard_->currentText());
}
bool TCheckerToolDlg::InvGuard() const { return cbInvGuard_->isChecked(); }
// Looked up by name on each call, so no tool pointer is kept between selecting and reading.
TCustomCheckerTool* TCheckerToolDlg::ReferenceTool() const {
  return cbReference_->currentIndex() <= 0 ? nullptr
                                           : list_.FindTool(S(cbReference_->currentText()));
}
TCustomCheckerTool* TCheckerToolDlg::ConfigVariantTool() const {
  return cbConfigVariant_->currentIndex() <= 0
             ? nullptr
             : list_.FindTool(S(cbConfigVariant_->currentText()));
}
bool TCheckerToolDlg::InheritImageIndex() const { return cbInheritImageIndex_->isChecked(); }
bool TCheckerToolDlg::InheritColorPlane() const { return cbInheritColorPlane_->isChecked(); }
bool TCheckerToolDlg::UseCenterPoints() const { return cbCenterPoints_->isChecked(); }
bool TCheckerToolDlg::AttachTemplate() const { return cbAttachTemplate_->isChecked(); }
// The combo is editable, so free text can arrive here; 0.0 is passed as the fallback.
double TCheckerToolDlg::TemplateAngle() const {
  return NumberOrDefault(S(cbAngle_->currentText().trimmed()), 0.0);
}
int TCheckerToolDlg::PageIndex() const { return pc_->currentIndex(); }
void TCheckerToolDlg::SetPageIndex(int page) { pc_->setCurrentIndex(page == 1 ? 1 : 0); }

// Switches to "All" first, so that the class is found whatever group was shown before, and leaves
// that group selected even when it returns false. The Tools page is not brought to the front here.
bool TCheckerToolDlg::SelectClass(const std::string& className) {
  if (lvGroup_->topLevelItemCount() > 0)
    lvGroup_->setCurrentItem(lvGroup_->topLevelItem(lvGroup_->topLevelItemCount() - 1));
  for (int i = 0; i < lvTool_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvTool_->topLevelItem(i);
    TCheckerToolClass cls = registry_.GetClass(item->data(0, Qt::UserRole).toInt());
    if (cls && SameText(cls->ClassName, className)) {
      lvTool_->setCurrentItem(item);
      item->setSelected(true);
      return true;
    }
  }
  return false;
}

// Rebuilds the tool list for the current group and sort order. Clearing it drops the selection, so
// on the Tools page OK stays disabled until a tool is picked again.
void TCheckerToolDlg::FillClasses() {
  lvTool_->clear();
  QTreeWidgetItem* g = lvGroup_->currentItem();
  if (g) {
    int group = g->data(0, Qt::UserRole).toInt();
    std::vector<int> rows;
    for (int i = 0; i < registry_.Count(); ++i)
      if (group < 0 || registry_.GroupAt(i) == group) rows.push_back(i);
    auto caption = [&](int i) { return Q(ToolTypeName(registry_.GetClass(i)->ClassName)); };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      int c = sortColumn_ == 1 ? (registry_.IdAt(a) < registry_.IdAt(b)   ? -1
                                  : registry_.IdAt(a) > registry_.IdAt(b) ? 1
                                                                          : 0)
                               : caption(a).compare(caption(b), Qt::CaseInsensitive);
      // Descending order tests c > 0 instead of negating the ascending test, because equal rows
      // must compare false both ways for a valid sort. Being stable, the sort leaves equal rows in
      // registry order.
      return sortAscending_ ? c < 0 : c > 0;
    });
    for (int i : rows) {
      auto* item = new QTreeWidgetItem(lvTool_, {caption(i), QString::number(registry_.IdAt(i))});
      // Stores the registry index, not the row, so SelectedClassName and SelectClass find the
      // right class under any sorting or filter.
      item->setData(0, Qt::UserRole, i);
      item->setIcon(0, ClassIcon(registry_.GetClass(i)->Is3DTool ? 1 : 0));
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  SBar_->showMessage(QString("%1 %2").arg("No of tools").arg(lvTool_->topLevelItemCount()));
  UpdateControls();
}

// A click on the current sort column reverses the order; a click on the other one sorts by it,
// ascending.
void TCheckerToolDlg::lvToolColumnClick(int column) {
  if (column == sortColumn_)
    sortAscending_ = !sortAscending_;
  else {
    sortColumn_ = column;
    sortAscending_ = true;
  }
  FillClasses();
}

void TCheckerToolDlg::lvToolSelectItem() {
  std::string cls = SelectedClassName();
  if (!cls.empty()) {
    // Keeps the plane in step with the class: one that uses colour images gets plane 0. Another
    // class changes the plane only if it stands at 0, taking the insert tool's plane if that tool
    // does not use colour images either, otherwise 3. So with such an insert tool on plane 2, the
    // combo goes from 0 to 2, while a plane of 1 chosen by hand stays.
    if (registry_.UsesColorImage(cls))
      cbColorPlane_->setCurrentIndex(0);
    else if (cbColorPlane_->currentIndex() == 0) {
      if (insertTool_ && !registry_.UsesColorImage(insertTool_->ClassName()))
        cbColorPlane_->setCurrentIndex(std::clamp<int>(insertTool_->GetColorPlane(), 0, 3));
      else
        cbColorPlane_->setCurrentIndex(3);
    }
  }
  UpdateControls();
}

void TCheckerToolDlg::UpdateControls() {
  // Without the OK button the dialog is not built far enough for the checks below.
  if (!bOK_) return;
  std::string name = ToolName();
  // From here ok can only go from true to false: each later check runs only while it still holds,
  // or clears it.
  bool ok = list_.CheckToolName(name);  // the tool list's rule: "-" is allowed
  bool templates = pc_->currentIndex() == 1;
  if (ok) ok = templates ? SelectedTemplate() != nullptr : !SelectedClassName().empty();
  TCheckerToolClass cls = registry_.FindClass(SelectedClassName());
  bool visual = false;
  if (cls && cls->Create) {
    // The class's kind is read off a probe instance of a scratch list, once per class.
    static std::map<TCheckerToolClass, bool> visualClasses;
    // The map is static and so shared by all instances of the dialog; a class is probed the first
    // time it is selected.
    auto it = visualClasses.find(cls);
    if (it == visualClasses.end()) {
      TChecker scratch;
      // The probe is made on the scratch list, so list_ stays untouched. It is declared after
      // scratch and therefore destroyed first, while its list still exists.
      std::unique_ptr<TCustomCheckerTool> probe = cls->Create(scratch, "Probe");
      it = visualClasses.emplace(cls, dynamic_cast<TVisualCheckerTool*>(probe.get()) != nullptr)
               .first;
    }
    visual = it->second;
  }
  cbReference_->setEnabled(visual);
  eImageIndex_->setEnabled(!cbInheritImageIndex_->isChecked());
  bImageIndex_->setEnabled(!cbInheritImageIndex_->isChecked());
  cbColorPlane_->setEnabled(!cbInheritColorPlane_->isChecked());
  LabelAngle_->setEnabled(templates);
  cbAngle_->setEnabled(templates);
  bool supports = cls && cls->SupportsTemplates;
  cbAttachTemplate_->setEnabled(templates && supports);
  // Unticking emits toggled and re-enters UpdateControls. The inner pass finds the box unticked
  // and does not come here again, so the recursion ends after one level.
  if (cbAttachTemplate_->isChecked() && cls && !supports) cbAttachTemplate_->setChecked(false);
  if (ok) ok = !IsReservedToolName(name);
  bool duplicate = false;
  // The scan runs whatever ok says, so the label also appears while something else is still
  // missing.
  for (int i = 0; i < list_.Count() && !duplicate; ++i)
    duplicate = SameText(list_.GetTool(i)->GetName(), name);
  LabelDuplicate_->setVisible(duplicate);
  if (duplicate) ok = false;
  // A tool name in the image field needs no number. Otherwise the text must be an integer of 0 or
  // more: "0" and "7" pass, "-1" and an unknown name do not.
  if (ok && !ImageTool()) {
    bool isInt = false;
    int n = eImageIndex_->text().trimmed().toInt(&isInt);
    ok = isInt && n >= 0;
  }
  bOK_->setEnabled(ok);
  // Add also needs a handler, while OK works without one and then just closes. Setting OnAdd does
  // not refresh the button by itself; it counts from the next UpdateControls.
  bAdd_->setEnabled(ok && OnAdd != nullptr);
  bHelp_->setEnabled(cls && HelpTopicExistsIn({"Tools", ToolGroupOfClass(cls->ClassName)},
                                               ToolTypeName(cls->ClassName)));
}

void TCheckerToolDlg::bHelpClick() {
  TCheckerToolClass cls = registry_.FindClass(SelectedClassName());
  if (cls) ShowHelpTopicIn({"Tools", ToolGroupOfClass(cls->ClassName)}, ToolTypeName(cls->ClassName));
}

// Adds and keeps the dialog open for the next tool. The name is cleared only after OnAdd, which
// reads it through ToolName; a changed name text runs UpdateControls again.
void TCheckerToolDlg::bAddClick() {
  if (!bAdd_->isEnabled()) return;
  if (OnAdd) OnAdd(*this);
  eToolName_->clear();
  eToolName_->setFocus();
}

// OnAdd must come before close, as closing fires OnClosed and the opener may then drop the dialog.
// The enabled test repeats the validation result for calls that do not come from a click.
void TCheckerToolDlg::bOKClick() {
  if (!bOK_->isEnabled()) return;
  if (OnAdd) OnAdd(*this);
  close();
}

void TCheckerToolDlg::bImageIndexClick() {
  // ref goes in as the present reference and comes back as the chosen one. Only the tool's name is
  // written to the field, from which ImageTool finds it again.
  TVectorItem* ref = ImageReference();
  if (SelectImageReference(this, list_, insertTool_, ref) && ref)
    if (TCustomCheckerTool* t = TChecker::ToolOfItem(ref)) eImageIndex_->setText(Q(t->GetName()));
}

void TCheckerToolDlg::closeEvent(QCloseEvent* event) {
  // For a visible dialog the base class calls reject and thereby done, so OnClosed has usually
  // fired before this returns. The member is read afterwards, so an OnClosed handler must not
  // delete the dialog directly; deleteLater is suitable.
  QDialog::closeEvent(event);
  if (!closedFired_ && OnClosed) {
    closedFired_ = true;
    OnClosed(*this);
  }
}

// Reached by Escape and other ways that end a dialog without a close event. The flag shared with
// closeEvent is set before the call, so OnClosed fires once even if the handler closes the dialog
// again.
void TCheckerToolDlg::done(int result) {
  QDialog::done(result);
  if (!closedFired_ && OnClosed) {
    closedFired_ = true;
    OnClosed(*this);
  }
}

}  // namespace zyl
