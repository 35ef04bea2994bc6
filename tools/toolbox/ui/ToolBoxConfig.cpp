/*
 * Edits a toolbox: its inner tool list, exported results, placement, result visualisation and
 * overlay colours. ToolToControls fills the controls from the box and installs callbacks through
 * which the box reaches this frame; ControlsToTool writes the controls back and then has the box
 * rebuild what depends on them. The inner list's ShowToolbox flag is forced on while the frame is
 * open, with the real setting kept in showToolbox_, and Unhook restores it and removes the
 * callbacks. The clipboard handlers work on the edit fields, so a pasted value reaches the box
 * only with the next ControlsToTool.
 */
#include "tools/toolbox/ui/ToolBoxConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "checker/ToolPickers.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/ToolListViewFactory.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/NamedValues.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "tools/toolbox/ToolBox.h"
#include "tools/toolbox/ui/ParameterAliasView.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace frameui;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// Finds the button by the naming rule of AddDynEdit: the edit "eOrigoX" has the sibling
// "eOrigoXBrowse". Renaming either object breaks the lookup.
QToolButton* BrowseOf(QLineEdit* e) { return e->parentWidget()->findChild<QToolButton*>(e->objectName() + "Browse"); }
}  // namespace

TToolBoxConfig::TToolBoxConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TToolBoxConfig");
  tsToolbox = AddPage("tsToolbox", "Toolbox");
  // The factory can return null; a label then takes the view's place, and later uses of view_ have
  // to check it first.
  view_ = CreateToolListView(tsToolbox);
  auto* tl = new QVBoxLayout(tsToolbox);
  if (view_)
    tl->addWidget(view_->Widget());
  else
    tl->addWidget(new QLabel("No tool list view available", tsToolbox));

  QWidget* setup = AddPage("tsSetup", "Setup");
  pcSetup = new QTabWidget(setup);
  pcSetup->setObjectName("pcSetup");
  (new QVBoxLayout(setup))->addWidget(pcSetup);

  tsExports = new QWidget(pcSetup);
  tsExports->setObjectName("tsExports");
  pcSetup->addTab(tsExports, "Exports");
  auto* ex = new QVBoxLayout(tsExports);
  auto* gbExports = new QGroupBox("Exported results", tsExports);
  gbExports->setObjectName("gbExports");
  auto* exl = new QVBoxLayout(gbExports);
  ParameterAliasView = new TParameterAliasView(gbExports);
  exl->addWidget(ParameterAliasView, 1);
  cbResetExported = new QCheckBox("Reset values before execution", gbExports);
  cbResetExported->setObjectName("cbResetExported");
  exl->addWidget(cbResetExported);
  ex->addWidget(gbExports);

  tsPlacement = new QWidget(pcSetup);
  tsPlacement->setObjectName("tsPlacement");
  pcSetup->addTab(tsPlacement, "Placement");
  auto* pl = new QVBoxLayout(tsPlacement);
  gbReferences = new QGroupBox("References", tsPlacement);
  gbReferences->setObjectName("gbReferences");
  auto* rg = new QGridLayout(gbReferences);
  cbReference = new QComboBox(gbReferences);
  cbReference->setObjectName("cbReference");
  cbOutReference = new QComboBox(gbReferences);
  cbOutReference->setObjectName("cbOutReference");
  rg->addWidget(new QLabel("Incoming", gbReferences), 0, 0);
  rg->addWidget(cbReference, 0, 1);
  rg->addWidget(new QLabel("Outgoing", gbReferences), 1, 0);
  rg->addWidget(cbOutReference, 1, 1);
  rg->setColumnStretch(1, 1);
  pl->addWidget(gbReferences);
  gbReferenceSystem = new QGroupBox("Toolbox reference system (incoming reference transform)", tsPlacement);
  gbReferenceSystem->setObjectName("gbReferenceSystem");
  // The grid must be installed before the first AddDynEdit, which casts the group's layout to a
  // grid and adds to it.
  new QGridLayout(gbReferenceSystem);
  eOrigoX = AddDynEdit(gbReferenceSystem, "eOrigoX", "X origin", 0, 0);
  eOrigoY = AddDynEdit(gbReferenceSystem, "eOrigoY", "Y origin", 1, 0);
  eOrigoZ = AddDynEdit(gbReferenceSystem, "eOrigoZ", "Z origin", 2, 0);
  eRotationX = AddDynEdit(gbReferenceSystem, "eRotationX", "X rotation", 0, 3);
  eRotationY = AddDynEdit(gbReferenceSystem, "eRotationY", "Y rotation", 1, 3);
  eRotationZ = AddDynEdit(gbReferenceSystem, "eRotationZ", "Z rotation", 2, 3);
  bPasteROI = Button(gbReferenceSystem, "bPasteROI", "Paste Origo from Clipboard");
  bCopyROI = Button(gbReferenceSystem, "bCopyROI", "Copy Origo to Clipboard");
  auto* sg = static_cast<QGridLayout*>(gbReferenceSystem->layout());
  sg->addWidget(bPasteROI, 3, 0, 1, 3);
  sg->addWidget(bCopyROI, 3, 3, 1, 3);
  pl->addWidget(gbReferenceSystem);
  pl->addStretch();

  tsSetupVisualisation = new QWidget(pcSetup);
  tsSetupVisualisation->setObjectName("tsSetupVisualisation");
  pcSetup->addTab(tsSetupVisualisation, "Visualisation");
  auto* vl = new QVBoxLayout(tsSetupVisualisation);
  auto* gbToolbox = new QGroupBox("Toolbox", tsSetupVisualisation);
  gbToolbox->setObjectName("gbToolbox");
  cbShowToolbox = new QCheckBox("Show toolbox graphics", gbToolbox);
  cbShowToolbox->setObjectName("cbShowToolbox");
  (new QVBoxLayout(gbToolbox))->addWidget(cbShowToolbox);
  vl->addWidget(gbToolbox);
  auto* gbAxis = new QGroupBox("3D axis visualisation", tsSetupVisualisation);
  gbAxis->setObjectName("gbAxis");
  new QGridLayout(gbAxis);
  eAxisX = AddDynEdit(gbAxis, "eAxisX", "X axis length", 0, 0);
  eAxisY = AddDynEdit(gbAxis, "eAxisY", "Y axis length", 0, 3);
  eAxisZ = AddDynEdit(gbAxis, "eAxisZ", "Z axis length", 0, 6);
  vl->addWidget(gbAxis);
  auto* gbResult = new QGroupBox("Result visualisation", tsSetupVisualisation);
  gbResult->setObjectName("gbResult");
  auto* rl = new QGridLayout(gbResult);
  cbVisLocation = new QComboBox(gbResult);
  cbVisLocation->setObjectName("cbVisLocation");
  rl->addWidget(new QLabel("Visualisation reference", gbResult), 0, 0);
  rl->addWidget(cbVisLocation, 0, 1, 1, 8);
  ePass = AddDynEdit(gbResult, "ePass", "State [ Pass/Error ]", 1, 0);
  ePassDesc = AddDynEdit(gbResult, "ePassDesc", "Pass description", 2, 0);
  eErrDesc = AddDynEdit(gbResult, "eErrDesc", "Error description", 3, 0);
  eVisOffsetX = AddDynEdit(gbResult, "eVisOffsetX", "X offset", 4, 0);
  eVisOffsetY = AddDynEdit(gbResult, "eVisOffsetY", "Y offset", 4, 3);
  eVisOffsetZ = AddDynEdit(gbResult, "eVisOffsetZ", "Z offset", 4, 6);
  bPasteVisOffset = Button(gbResult, "bPasteVisOffset", "Paste Offset from Clipboard");
  bCopyVisOffset = Button(gbResult, "bCopyVisOffset", "Copy Offset to Clipboard");
  rl->addWidget(bPasteVisOffset, 5, 0, 1, 4);
  rl->addWidget(bCopyVisOffset, 5, 4, 1, 5);
  vl->addWidget(gbResult);
  vl->addStretch();
  pcSetup->setCurrentWidget(tsExports);

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  // Unlike the copy handler, the paste handler catches nothing itself, so the button wraps it to
  // show a failure to the user.
  connect(bPasteVisOffset, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { bPasteVisOffsetClick(); }); });
  connect(bCopyVisOffset, &QPushButton::clicked, this, [this] { bCopyVisOffsetClick(); });
}

TToolBoxConfig::~TToolBoxConfig() { Unhook(); }

// Undoes what ToolToControls set on the box. The callbacks capture this frame and would dangle
// once it is destroyed, so a callback added there needs its reset here.
void TToolBoxConfig::Unhook() {
  TToolBox* box = Box();
  if (!box) return;
  // Ends the forced display: the inner list gets the value it had at opening or the one last
  // applied from the check box.
  box->InnerList().ShowToolbox = showToolbox_;
  box->FrameOpen = false;
  box->FrameExecuteCmd = nullptr;
  box->FrameSelectedTool = nullptr;
  box->FrameRefresh = nullptr;
  box->FrameBrowseValue = nullptr;
  box->FrameEditTool = nullptr;
  if (view_) {
    // The hook goes first, so that detaching the list is not reported to the box as a change of
    // its inner tools.
    view_->OnViewChanged = nullptr;
    view_->SetChecker(nullptr);
  }
}

// Gives null when there is no tool or it is not a toolbox. The callbacks call this each time they
// run instead of keeping a pointer to the box.
TToolBox* TToolBoxConfig::Box() const { return dynamic_cast<TToolBox*>(Tool()); }

// Takes three grid columns: caption, edit and browse button. Fields side by side therefore start
// at columns 0, 3 and 6.
QLineEdit* TToolBoxConfig::AddDynEdit(QWidget* group, const char* name, const QString& caption, int row, int column) {
  auto* g = static_cast<QGridLayout*>(group->layout());
  auto* e = new QLineEdit(group);
  e->setObjectName(name);
  auto* b = new QToolButton(group);
  b->setObjectName(QString(name) + "Browse");
  b->setText("...");
  g->addWidget(new QLabel(caption, group), row, column);
  g->addWidget(e, row, column + 1);
  g->addWidget(b, row, column + 2);
  return e;
}

void TToolBoxConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& box = static_cast<TToolBox&>(tool);
  TToolBoxChecker& inner = box.InnerList();
  // Read only on the first call. This method later sets ShowToolbox to true, so a second read
  // would take the forced value for the user's setting.
  if (!remembered_) {
    showToolbox_ = inner.ShowToolbox;
    remembered_ = true;
  }
  if (view_) {
    view_->SetChecker(&inner);
    view_->OnViewChanged = [this] {
      if (TToolBox* b = Box()) b->InnerListChanged();
    };
  }
  FillReferenceCombo(tool, 1, cbReference);
  {
    // Refilling the list moves the current index; the blocker keeps those changes from being
    // signalled as user choices until the scope ends.
    QSignalBlocker block(cbOutReference);
    cbOutReference->clear();
    cbOutReference->addItem(kIncomingEntry);
    TTextList names;
    ListReferenceTools(inner, names, 1, nullptr);
    for (const std::string& n : names) cbOutReference->addItem(Q(n));
    const TCustomCheckerTool* child = box.ChildReference();
    // Entry 0 stands for the incoming reference and is used when there is no child reference, and
    // also when findText returns -1 because the tool is not among the names offered.
    const int at = child ? cbOutReference->findText(Q(child->GetName())) : 0;
    cbOutReference->setCurrentIndex(at < 0 ? 0 : at);
  }
  DynXYZfToEdits(eOrigoX, BrowseOf(eOrigoX), eOrigoY, BrowseOf(eOrigoY), eOrigoZ, BrowseOf(eOrigoZ), *box.Origo, 3);
  DynXYZfToEdits(eRotationX, BrowseOf(eRotationX), eRotationY, BrowseOf(eRotationY), eRotationZ, BrowseOf(eRotationZ),
                 *box.Rotation, 3);
  cbResetExported->setChecked(box.ResetExported);
  // Accepts a parameter only if it splits into tool and item, the tool exists in the inner list,
  // and its results hold the item with the requested type. The right name with another type is
  // rejected.
  ParameterAliasView->OnValidate = [this](const std::string& param, int type) {
    TToolBox* b = Box();
    std::string toolName, item;
    if (!b || !SplitItemName(param, toolName, item)) return false;
    TCustomCheckerTool* t = b->InnerList().FindTool(toolName);
    return t && t->Results().IndexOfKind(item, type) >= 0;
  };
  // Direction 1 passes true to the translation, any other value false. Without a box the name
  // comes back unchanged.
  ParameterAliasView->OnTranslate = [this](const std::string& param, int type, int direction) {
    TToolBox* b = Box();
    return b ? TranslateToolItemName(b->InnerList(), param, type, direction == 1) : param;
  };
  ParameterAliasView->OnAdded = [this](const std::string&) {
    if (TToolBox* b = Box()) b->Results().Changed = true;
  };
  ParameterAliasView->OnDeleted = ParameterAliasView->OnAdded;
  ParameterAliasView->OnMoved = [this](const std::string&, int) {
    if (TToolBox* b = Box()) b->Results().Changed = true;
  };
  // The result itself is renamed only if no result of that type already has the new name, which
  // avoids two equal entries. The results are marked as changed in both cases.
  ParameterAliasView->OnRenamed = [this](const std::string& oldName, int type, const std::string& newName) {
    TToolBox* b = Box();
    if (!b) return;
    if (b->Results().IndexOfKind(newName, type) < 0) b->RenameResult(oldName, oldName, newName, newName, type);
    b->Results().Changed = true;
  };
  ParameterAliasView->OnDefaults = [this] { AddDefaultAliases(); };
  ParameterAliasView->SetToolList(&inner);
  // Binding the list makes the rows, so the hooks and the tool list are set before it.
  ParameterAliasView->SetAliasList(&box.Exports());
  // Shows the remembered setting, as the flag on the inner list may already be the forced one.
  cbShowToolbox->setChecked(showToolbox_);
  DynIntToEdit(ePass, BrowseOf(ePass), *box.Pass);
  DynStringToEdit(ePassDesc, BrowseOf(ePassDesc), *box.PassDescription);
  DynStringToEdit(eErrDesc, BrowseOf(eErrDesc), *box.ErrorDescription);
  DynXYZfToEdits(eVisOffsetX, BrowseOf(eVisOffsetX), eVisOffsetY, BrowseOf(eVisOffsetY), eVisOffsetZ,
                 BrowseOf(eVisOffsetZ), *box.VisOffset, 3);
  DynXYZfToEdits(eAxisX, BrowseOf(eAxisX), eAxisY, BrowseOf(eAxisY), eAxisZ, BrowseOf(eAxisZ), *box.AxisLength, 3);
  cbVisLocation->clear();
  // The index encodes the reference kind: 0 is "<Origo>", 1 is "<Outgoing>", and 2 upwards are
  // inner tools. With tools A and B, B has index 3. ControlsToTool and both offset handlers rely
  // on this order.
  cbVisLocation->addItem("<Origo>");
  cbVisLocation->addItem("<Outgoing>");
  {
    TTextList names;
    ListReferenceTools(inner, names, 1, nullptr);
    for (const std::string& n : names) cbVisLocation->addItem(Q(n));
  }
  int vis = box.VisReferenceKind() == 0 ? 0 : 1;
  // A tool reference is found by name, and a name no longer listed falls back to entry 0. Kind 2
  // without a tool keeps index 1 from the line above.
  if (box.VisReferenceKind() == 2 && box.VisReferenceTool()) vis = cbVisLocation->findText(Q(box.VisReferenceTool()->GetName()));
  cbVisLocation->setCurrentIndex(vis < 0 ? 0 : vis);
  OverlayColorSelector->SetItems(&box.OverlayItems());
  OverlayColorSelector->SetShowGraphics(box.Visible);
  inner.ShowToolbox = true;
  box.FrameOpen = true;
  // Carries the user's setting to the box while the inner list's own flag is held at true.
  box.FrameShowToolbox = showToolbox_;
  if (box.Template()) {
    MarkTemplated(gbReferences);
    MarkTemplated(gbReferenceSystem);
  }
  QTreeView* lv = view_ ? view_->ListView() : nullptr;
  // Stored widths are used only if there is one for each present column, so a changed column set
  // ignores them. Widths below 15 are raised, for example 4 to 15, so no column becomes too narrow
  // to grab.
  if (lv && lv->header() && static_cast<int>(box.ColumnWidths.size()) == lv->header()->count())
    for (int i = 0; i < lv->header()->count(); ++i) lv->setColumnWidth(i, std::max(15, box.ColumnWidths[i]));
  // Stored widths that cut a text grow to it, and the list opens wide enough for every column.
  if (lv) lv->setMinimumWidth(std::min(FitColumnsToContents(lv), 820));
  box.FrameExecuteCmd = [this](TZylCmd& cmd, std::string& answer) { return ExecuteFrameCmd(cmd, answer); };
  // A selection counts only while the toolbox page is in front; on the other pages the box gets
  // null.
  box.FrameSelectedTool = [this]() -> TCustomCheckerTool* {
    return view_ && PageControl()->currentWidget() == tsToolbox ? view_->SelectedTool() : nullptr;
  };
  box.FrameRefresh = [this] {
    if (view_) view_->RefreshList();
  };
  box.FrameBrowseValue = [this](std::string& text) { return BrowseToolBoxValue(text); };
  // Brings the list page forward and selects the tool, but opens an editor only if no dialog is
  // open yet. The result tells whether a dialog is open afterwards, not whether this call opened
  // it.
  box.FrameEditTool = [this](TCustomCheckerTool& t) {
    if (!view_) return false;
    PageControl()->setCurrentWidget(tsToolbox);
    view_->SelectTool(&t);
    if (!view_->IsDialogOpen()) view_->EditTool(t);
    return view_->IsDialogOpen();
  };
}

// Offers the box's own results as "TOOLBOX.name" and those of the inner tools as "tool.name". The
// text is replaced only when the dialog is accepted with a name chosen; on every other path it
// stays as passed and the result is false.
bool TToolBoxConfig::BrowseToolBoxValue(std::string& text) {
  auto* box = dynamic_cast<TToolBox*>(Tool());
  if (!box) return false;
  QStringList names;
  const TVectorDescriptor& own = box->Results();
  for (int i = 0; i < own.Count(); ++i) names << Q("TOOLBOX." + own.GetItem(i)->Name());
  TChecker& inner = box->InnerList();
  for (int t = 0; t < inner.Count(); ++t) {
    TCustomCheckerTool* tool = inner.GetTool(t);
    const TVectorDescriptor& r = tool->Results();
    for (int i = 0; i < r.Count(); ++i) names << Q(tool->GetName() + "." + r.GetItem(i)->Name());
  }
  TTagNameSelectDlg dlg(this, TFormPosition::OwnerFormCenter);
  dlg.setWindowTitle("Select.....");
  dlg.SetPrefixOptionsVisible(true);
  dlg.SetTagNames(names);
  dlg.SetTagName(Q(text));
  if (ExecDialog(dlg) != QDialog::Accepted) return false;
  const QString picked = dlg.GetTagName();
  if (picked.isEmpty()) return false;
  text = picked.toStdString();
  return true;
}

void TToolBoxConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  // The numbers are discarded; the calls serve only to let a text that cannot be converted fail
  // here, before ControlsToTool starts changing the box. Only the origin and rotation fields are
  // tested.
  for (QLineEdit* e : {eOrigoX, eOrigoY, eOrigoZ, eRotationX, eRotationY, eRotationZ}) (void)TextToFloat(e->text());
}

// Copies the controls first and rebuilds at the end, because the reference systems depend on the
// origin, rotation and references, and the exports on the alias list. A new setting belongs before
// those closing calls.
void TToolBoxConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TToolBox* box = Box();
  if (!box) return;
  ApplyReferenceCombo(*box, cbReference);
  // Entry 0, or no selection, clears the child reference; the others are looked up by their
  // displayed name.
  box->SetChildReference(cbOutReference->currentIndex() <= 0 ? nullptr
                                                             : box->InnerList().FindTool(S(cbOutReference->currentText())));
  EditsToDynXYZf(eOrigoX, BrowseOf(eOrigoX), eOrigoY, BrowseOf(eOrigoY), eOrigoZ, BrowseOf(eOrigoZ), *box->Origo);
  EditsToDynXYZf(eRotationX, BrowseOf(eRotationX), eRotationY, BrowseOf(eRotationY), eRotationZ, BrowseOf(eRotationZ),
                 *box->Rotation);
  box->ResetExported = cbResetExported->isChecked();
  if (view_) view_->RefreshList();
  // Writes the alias rows back into the box's export list, which has to happen before BuildExports
  // further down.
  ParameterAliasView->RebuildList();
  showToolbox_ = cbShowToolbox->isChecked();
  box->FrameShowToolbox = showToolbox_;
  EditToDynInt(ePass, BrowseOf(ePass), *box->Pass);
  EditToDynString(ePassDesc, BrowseOf(ePassDesc), *box->PassDescription);
  EditToDynString(eErrDesc, BrowseOf(eErrDesc), *box->ErrorDescription);
  EditsToDynXYZf(eVisOffsetX, BrowseOf(eVisOffsetX), eVisOffsetY, BrowseOf(eVisOffsetY), eVisOffsetZ,
                 BrowseOf(eVisOffsetZ), *box->VisOffset);
  EditsToDynXYZf(eAxisX, BrowseOf(eAxisX), eAxisY, BrowseOf(eAxisY), eAxisZ, BrowseOf(eAxisZ), *box->AxisLength);
  const int vis = cbVisLocation->currentIndex();
  // Maps the index back to the kind: 0 or -1 gives 0, 1 gives 1, and anything higher gives 2 with
  // the tool of that name. Index 3 thus becomes kind 2 with the second listed tool.
  box->SetVisReference(vis <= 0 ? 0 : vis == 1 ? 1 : 2,
                       vis > 1 ? box->InnerList().FindTool(S(cbVisLocation->currentText())) : nullptr);
  box->Visible = OverlayColorSelector->GetShowGraphics();
  // Without a list view the widths stay empty, and ToolToControls then finds no matching count and
  // leaves the columns alone.
  box->ColumnWidths.clear();
  if (QTreeView* lv = view_ ? view_->ListView() : nullptr; lv && lv->header())
    for (int i = 0; i < lv->header()->count(); ++i) box->ColumnWidths.push_back(lv->columnWidth(i));
  box->UpdateReferenceSystems();
  box->BuildExports();
  box->ImportAliases();
  // Comes last, so that the parameter list is filled after the exports and imported aliases are up
  // to date.
  FillParameterList();
}

void TToolBoxConfig::Update() {
  TCustomCheckerToolConfig::Update();
  if (view_) view_->Update();
}

// Routes a command by the page in front. Outside Setup it goes to the selected inner tool, and
// true means it was passed on, whatever the tool answered. On Setup only SET and GET with OBJECT
// equal to ROI are taken, and only on the Placement and Visualisation tabs; everything else
// returns false.
bool TToolBoxConfig::ExecuteFrameCmd(TZylCmd& cmd, std::string& answer) {
  if (PageControl()->currentWidget() != findChild<QWidget*>("tsSetup")) {
    TCustomCheckerTool* t = view_ ? view_->SelectedTool() : nullptr;
    if (!t) return false;
    t->ExecuteCmd(cmd, answer);
    return true;
  }
  const bool set = cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "ROI");
  const bool get = cmd.IsCommand("GET") && cmd.ValueEquals("OBJECT", "ROI");
  if (!set && !get) return false;
  if (pcSetup->currentWidget() == tsPlacement) {
    set ? bPasteROIClick() : bCopyROIClick();
    return true;
  }
  if (pcSetup->currentWidget() == tsSetupVisualisation) {
    // Called without the button's error wrapper, so a failing paste throws to the sender of the
    // command instead of opening a message.
    set ? bPasteVisOffsetClick() : bCopyVisOffsetClick();
    return true;
  }
  return false;
}

// Only the X and Y origin and the Z rotation take part in the exchange; the remaining placement
// fields keep their text.
void TToolBoxConfig::bPasteROIClick() { PasteOriginROI(eOrigoX, eOrigoY, eRotationZ, true); }

void TToolBoxConfig::bCopyROIClick() { CopyOriginROI(eOrigoX, eOrigoY, eRotationZ); }

// Turns one copied point into an offset from the chosen visualisation reference. The choice is
// read from the combo box, so one not yet applied already counts. The Z offset is left alone.
void TToolBoxConfig::bPasteVisOffsetClick() {
  TToolBox* box = Box();
  if (!box) return;
  const int vis = cbVisLocation->currentIndex();
  const int kind = vis <= 0 ? 0 : vis == 1 ? 1 : 2;
  int listKind = 0;
  XYfArr pts;
  // An offset needs exactly one point; with none or several the fields stay unchanged.
  if (!box->PasteRoiPoints(listKind, pts) || pts.size() != 1) return;
  XYf off{};
  // Relative to the origin, the offset is a plain difference: a point at x 120 with an X origin of
  // 100 gives 20. The origin comes from the edit fields, while the other branch uses the state
  // held in box->ArrState.
  if (kind == 0) {
    off = {pts[0].x - static_cast<float>(TextToFloat(eOrigoX->text())),
           pts[0].y - static_cast<float>(TextToFloat(eOrigoY->text()))};
  } else {
    TCustomCheckerTool* target = kind == 2 ? box->InnerList().FindTool(S(cbVisLocation->currentText())) : box;
    if (!target) return;
    // The point goes from the box's local system to pixels and from there into the target's child
    // system, since pixels are common to both. For "<Outgoing>" the target is the box itself.
    off = PixToChildPoint(*target, box->ArrState, LocalToPixPoint(*box, box->ArrState, pts[0]));
  }
  eVisOffsetX->setText(FloatText(off.x, 3));
  eVisOffsetY->setText(FloatText(off.y, 3));
  // Reached only after the fields were set, so the copied point is used up by a successful paste.
  QApplication::clipboard()->clear();
}

// The reverse of the paste: it rebuilds the point from reference and offset, so an X origin of 100
// and an offset of 20 give 120. Changing the conversion in one handler means changing the other,
// or a copy followed by a paste no longer returns the same offset.
void TToolBoxConfig::bCopyVisOffsetClick() {
  TToolBox* box = Box();
  if (!box) return;
  try {
    const int vis = cbVisLocation->currentIndex();
    const XYf off{static_cast<float>(TextToFloat(eVisOffsetX->text())), static_cast<float>(TextToFloat(eVisOffsetY->text()))};
    XYf p{};
    if (vis <= 0) {
      p = {static_cast<float>(TextToFloat(eOrigoX->text())) + off.x, static_cast<float>(TextToFloat(eOrigoY->text())) + off.y};
    } else {
      TCustomCheckerTool* target = vis == 1 ? box : box->InnerList().FindTool(S(cbVisLocation->currentText()));
      if (!target) return;
      // Runs the paste conversion backwards: child system to pixels, then pixels to the box's
      // local system.
      p = PixToLocalPoint(*box, box->ArrState, ChildToPixPoint(*target, box->ArrState, off));
    }
    box->CopyRoiPoints({p}, 2);
  } catch (const std::exception&) {
    // A copy that fails leaves the clipboard as it was.
  }
}

// Adds the two standard rows where they are missing, so repeated use makes no duplicates. Only the
// exact name is compared, not the type: an existing "Pass" row of another type also prevents the
// default. The rows enter the export list when ControlsToTool rebuilds it.
void TToolBoxConfig::AddDefaultAliases() {
  TToolBox* box = Box();
  if (!box) return;
  bool pass = false, desc = false;
  for (int i = 0; i < ParameterAliasView->RowCount(); ++i) {
    const QString name = ParameterAliasView->lvAliases->topLevelItem(i)->text(0);
    pass = pass || name == "Pass";
    desc = desc || name == "Description";
  }
  if (!pass) ParameterAliasView->AddRow("Pass", 4, "");
  if (!desc) ParameterAliasView->AddRow("Description", 3, "");
  // Set even when both rows were already there.
  box->Results().Changed = true;
}

}  // namespace zyl
