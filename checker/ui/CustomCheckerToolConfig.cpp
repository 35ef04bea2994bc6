/*
 * Builds the common pages of a tool's configuration frame and carries settings both ways between
 * those controls and one bound tool. ToolToControls binds the tool, hangs the frame's callbacks on
 * it and fills the controls; ValidateControls then parses what can fail, and ControlsToTool writes
 * the values back. Script events are the exception to that cycle: they copy the script list into
 * the tool at once. A static map records which frame edits which tool, and it must stay in step
 * with tool_ on binding, on rebinding, when the tool goes away and in the destructor.
 */
#include "checker/ui/CustomCheckerToolConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ToolSettings.h"
#include "checker/ToolTemplates.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/NotificationSubscribers.h"
#include "foundation/ui/Clipboard.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "checker/ui/SystemClipboardText.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/StrUtils.h"
#include "scripting/ScriptList.h"
#include "scripting/ui/ScriptView.h"

namespace zyl {

namespace {

// A function-local static is built on first use, so no frame depends on the initialization order
// of other globals. The map owns neither side. It holds one frame per tool: binding a second frame
// to the same tool replaces the entry.
std::map<const TCustomCheckerTool*, TCustomCheckerToolConfig*>& OpenFrames() {
  static std::map<const TCustomCheckerTool*, TCustomCheckerToolConfig*> frames;
  return frames;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

// Declared ahead because ToolToControls and the destructor's neighbours above the definitions need
// the copies; all unnamed namespace blocks of a source file are one namespace, so these match the
// definitions further down.
void ToolScriptsToList(const TToolScriptList& from, TScriptList& to);
void ListToToolScripts(const TScriptList& from, TToolScriptList& to);

}  // namespace

// The tool keeps its description as one comma text with an item per line; LinesToCommaText is the
// way back.
QString CommaTextToLines(const std::string& text) {
  QStringList lines;
  for (const auto& l : FromCommaText(text)) lines << ToQ(l);
  return lines.join('\n');
}

// Empty lines at the end are dropped, those in between are kept: "a", "", "b", "", "" is stored as
// the three items "a", "", "b". A text of nothing but line breaks becomes an empty list.
std::string LinesToCommaText(const QString& text) {
  std::vector<std::string> lines;
  for (const QString& l : text.split('\n')) lines.push_back(ToStd(l));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return ToCommaText(lines);
}

// The order matters: pcConfig must exist before the pages are built, and both Build methods must
// have run before a derived constructor calls AddPage, which looks for tsResults. No tool is bound
// yet, so handlers that can run from here on have to cope with a null tool_.
TCustomCheckerToolConfig::TCustomCheckerToolConfig(QWidget* parent)
    : QWidget(parent) {
  InstallSystemClipboardText();
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  pcConfig = new QTabWidget(this);
  pcConfig->setObjectName("pcConfig");
  lay->addWidget(pcConfig);
  BuildGeneral();
  BuildResults();
  pcGeneral->setCurrentIndex(0);
  // The current state is read once here, as the subscription below only serves later changes. The
  // frame itself is the subscription key, and the destructor unsubscribes with the same key.
  aLocalized->setChecked(LocalizedNames());
  SubscribeLocalizedNames(this, [this](const void*) { LocalizationChanged(LocalizedNames()); });
  SubscribeClipboardChange(this, [this](const void*) { ShowPasteRoiPreview(); });
}

TCustomCheckerToolConfig::~TCustomCheckerToolConfig() {
  // The script view goes after this frame, with the child widgets: what it does then (it
  // undefines every script) must not reach the frame or the tool.
  ScriptView->OnDefineScript = nullptr;
  ScriptView->OnUndefineScript = nullptr;
  ScriptView->OnActivateScript = nullptr;
  ScriptView->OnInsertText = nullptr;
  ScriptView->SetOnExecuteScript(nullptr);
  // These callbacks capture the frame, so they must be gone before it is; otherwise a later
  // clipboard or language change would call into a destroyed object.
  UnsubscribeClipboardChange(this);
  UnsubscribeLocalizedNames(this);
  for (auto& c : roiHooks_) disconnect(c);
  // tool_ is null here if no tool was ever bound or if the bound tool went away first, and then
  // there is nothing to detach.
  if (tool_) {
    OpenFrames().erase(tool_);
    tool_->ConfigFrameOpen = false;
    tool_->ConfigFrameHandle = nullptr;
    tool_->OnConfigFrameChanged = nullptr;
    tool_->OnScriptError = nullptr;
    tool_->Unsubscribe(this);
    // A destructor must not let an exception out, since that would end the program, so a failure
    // while removing the preview is swallowed. The hooks on the tool are already cleared by then.
    try {
      DeletePreview();
      if (auto* v = dynamic_cast<TVisualCheckerTool*>(tool_)) v->SampleDialog = nullptr;
    } catch (...) {
    }
  }
}

// The grid in gbGeneral uses column 0 for labels, column 1 for the control and column 2 for its
// companion, such as an "Inherited" box; rows without a companion let the control span both. Only
// the widgets are made here, and their values come from ToolToControls.
void TCustomCheckerToolConfig::BuildGeneral() {
  tsGeneral = new QWidget;
  tsGeneral->setObjectName("tsGeneral");
  pcConfig->addTab(tsGeneral, "General");
  auto* gl = new QVBoxLayout(tsGeneral);
  pcGeneral = new QTabWidget(tsGeneral);
  pcGeneral->setObjectName("pcGeneral");
  gl->addWidget(pcGeneral);

  tsGeneralIdentification = new QWidget;
  tsGeneralIdentification->setObjectName("tsGeneralIdentification");
  pcGeneral->addTab(tsGeneralIdentification, "Identification");
  auto* il = new QVBoxLayout(tsGeneralIdentification);
  gbGeneral = new QGroupBox(tsGeneralIdentification);
  gbGeneral->setObjectName("gbGeneral");
  il->addWidget(gbGeneral);
  il->addStretch();
  auto* g = new QGridLayout(gbGeneral);
  cbActive = new QCheckBox("Active", gbGeneral);
  cbActive->setObjectName("cbActive");
  g->addWidget(cbActive, 0, 1);
  // Uses gbGeneral as the parent, so the group box has to be created before the first call.
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(gbGeneral);
    e->setObjectName(name);
    return e;
  };
  eToolType = edit("eToolType");
  eToolType->setReadOnly(true);
  eToolTemplate = edit("eToolTemplate");
  eToolTemplate->setReadOnly(true);
  eToolName = edit("eToolName");
  eToolName->setReadOnly(true);
  g->addWidget(Label("Tool type", eToolType, gbGeneral), 1, 0);
  g->addWidget(eToolType, 1, 1, 1, 2);
  g->addWidget(Label("Template", eToolTemplate, gbGeneral), 2, 0);
  g->addWidget(eToolTemplate, 2, 1, 1, 2);
  g->addWidget(Label("Name", eToolName, gbGeneral), 3, 0);
  g->addWidget(eToolName, 3, 1, 1, 2);
  cbConfigVariant = new QComboBox(gbGeneral);
  cbConfigVariant->setObjectName("cbConfigVariant");
  g->addWidget(Label("Variant", cbConfigVariant, gbGeneral), 4, 0);
  g->addWidget(cbConfigVariant, 4, 1, 1, 2);
  eImageIndex = edit("eImageIndex");
  bImgIdxBrowse = new QPushButton("...", gbGeneral);
  bImgIdxBrowse->setObjectName("bImgIdxBrowse");
  bImgIdxBrowse->setFixedWidth(28);
  auto* imgRow = new QHBoxLayout;
  imgRow->addWidget(eImageIndex);
  imgRow->addWidget(bImgIdxBrowse);
  cbInheritImageIndex = new QCheckBox("Inherited", gbGeneral);
  cbInheritImageIndex->setObjectName("cbInheritImageIndex");
  cbInheritImageIndex->setToolTip("inherit image index from toolbox");
  g->addWidget(Label("Image index", eImageIndex, gbGeneral), 5, 0);
  g->addLayout(imgRow, 5, 1);
  g->addWidget(cbInheritImageIndex, 5, 2);
  cbColorPlane = new QComboBox(gbGeneral);
  cbColorPlane->setObjectName("cbColorPlane");
  cbInheritColorPlane = new QCheckBox("Inherited", gbGeneral);
  cbInheritColorPlane->setObjectName("cbInheritColorPlane");
  cbInheritColorPlane->setToolTip("inherit color plane from toolbox");
  g->addWidget(Label("Color images", cbColorPlane, gbGeneral), 6, 0);
  g->addWidget(cbColorPlane, 6, 1);
  g->addWidget(cbInheritColorPlane, 6, 2);
  cbGuard = new QComboBox(gbGeneral);
  cbGuard->setObjectName("cbGuard");
  cbGuard->setEditable(true);
  // Typed text stays in the edit field without becoming a list entry. ApplyGuardCombo reads the
  // current text, not the index, so a typed guard counts as much as a picked one.
  cbGuard->setInsertPolicy(QComboBox::NoInsert);
  cbInvGuard = new QCheckBox("Inverted", gbGeneral);
  cbInvGuard->setObjectName("cbInvGuard");
  cbInvGuard->setToolTip("invert the guard result");
  g->addWidget(Label("Guard", cbGuard, gbGeneral), 7, 0);
  g->addWidget(cbGuard, 7, 1);
  g->addWidget(cbInvGuard, 7, 2);
  cbGroup = new QComboBox(gbGeneral);
  cbGroup->setObjectName("cbGroup");
  LabelGroup = Label("Group", cbGroup, gbGeneral);
  LabelGroup->setObjectName("LabelGroup");
  bAddGroup = new QToolButton(gbGeneral);
  bAddGroup->setObjectName("bAddGroup");
  bAddGroup->setText("Add");
  g->addWidget(LabelGroup, 8, 0);
  g->addWidget(cbGroup, 8, 1);
  g->addWidget(bAddGroup, 8, 2);
  cbManualExecute = new QCheckBox("Manual execution", gbGeneral);
  cbManualExecute->setObjectName("cbManualExecute");
  cbThreaded = new QCheckBox("Multicore threaded", gbGeneral);
  cbThreaded->setObjectName("cbThreaded");
  cbThreaded->setToolTip("execute in separate thread");
  g->addWidget(cbManualExecute, 9, 1);
  g->addWidget(cbThreaded, 10, 1);
  // Column 1 alone takes the extra width; labels and companions keep their size.
  g->setColumnStretch(1, 1);

  tsGeneralScripts = new QWidget;
  tsGeneralScripts->setObjectName("tsGeneralScripts");
  pcGeneral->addTab(tsGeneralScripts, "Scripts");
  auto* sl = new QVBoxLayout(tsGeneralScripts);
  ScriptView = new TScriptView(tsGeneralScripts);
  ScriptView->setObjectName("ScriptView");
  ScriptView->ToolScriptMode = true;
  ScriptView->SetShowButtons(false);
  ScriptView->SetShowButtonsActionVisible(false);
  ScriptView->SetCaptionVisible(false);
  // Defining, undefining and activating a script all lead to the same full copy of the list into
  // the tool, without waiting for the dialog to apply.
  ScriptView->OnDefineScript = [this](TScriptView*, const std::string&) { return ScriptsChanged(); };
  ScriptView->OnUndefineScript = [this](TScriptView*, const std::string&) { return ScriptsChanged(); };
  ScriptView->OnActivateScript = [this](TScriptView*, const std::string&) { return ScriptsChanged(); };
  ScriptView->SetOnExecuteScript([this](TScriptView*, const std::string& name, const std::string& params) {
    return RunToolScript(name, params);
  });
  // Returning false means nothing was picked, and value is left untouched. That covers a frame
  // without a tool, a checker without a browse hook, and a browse that reports false.
  ScriptView->OnInsertText = [this](TPythonEditor*, QString& value) {
    if (!tool_ || !tool_->Checker().OnBrowseValue) return false;
    // The browse works on a copy, so whatever it does to the text before reporting false does not
    // reach value.
    std::string text = ToStd(value);
    if (!tool_->Checker().OnBrowseValue(this, text)) return false;
    value = ToQ(text);
    return true;
  };
  sl->addWidget(ScriptView);

  tsGeneralDescription = new QWidget;
  tsGeneralDescription->setObjectName("tsGeneralDescription");
  pcGeneral->addTab(tsGeneralDescription, "Description");
  auto* dl = new QVBoxLayout(tsGeneralDescription);
  mDescription = new QPlainTextEdit(tsGeneralDescription);
  mDescription->setObjectName("mDescription");
  mDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  dl->addWidget(mDescription);

  // clicked fires for the user's clicks but not for setChecked, so filling the controls does not
  // trigger InheritedClick; ToolToControls therefore calls it itself.
  connect(cbInheritImageIndex, &QCheckBox::clicked, this, [this] { InheritedClick(); });
  connect(cbInheritColorPlane, &QCheckBox::clicked, this, [this] { InheritedClick(); });
  connect(bImgIdxBrowse, &QPushButton::clicked, this, [this] { bImgIdxBrowseClick(); });
  connect(bAddGroup, &QToolButton::clicked, this, [this] { bAddGroupClick(); });
}

// Inserting at the index of tsResults pushes that page right, so pages keep the order of the
// calls: adding A and then B gives General, A, B, Results. The page is made without a parent
// because the tab widget takes it over on insertion. It comes without a layout, which the caller
// supplies.
QWidget* TCustomCheckerToolConfig::AddPage(const QString& objectName, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(objectName);
  pcConfig->insertTab(pcConfig->indexOf(tsResults), page, caption);
  return page;
}

// Measuring and balancing happen on the first show only, so BalancedPageWidth must be set before
// then to have an effect.
void TCustomCheckerToolConfig::showEvent(QShowEvent* event) {
  // before the hosting dialog fits itself to the screen (children are shown first)
  if (!shownOnce_) {
    shownOnce_ = true;
    ensurePolished();
    // A hidden page's controls changed since it was laid out (a hidden tab bar's new icons
    // do not reach the layouts): its size is measured anew, so that the dialog opens as large
    // whichever page it opens on.
    for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    if (BalancedPageWidth > 0) frameui::BalancePageHeights(pcConfig, BalancedPageWidth);
  }
  QWidget::showEvent(event);
}

TChecker* TCustomCheckerToolConfig::Checker() const { return tool_ ? &tool_->Checker() : nullptr; }

// A state set on the tool wins; without a tool, or with none set on it, the global state is used.
kravik::ArrState TCustomCheckerToolConfig::ArrState() const {
  return tool_ && tool_->ArrState ? tool_->ArrState : GlobalArrState;
}

// Looks up with find, because operator[] would add a null entry for each tool that is merely asked
// about.
TCustomCheckerToolConfig* TCustomCheckerToolConfig::OpenFrameOf(const TCustomCheckerTool* tool) {
  auto it = OpenFrames().find(tool);
  return it == OpenFrames().end() ? nullptr : it->second;
}

void TCustomCheckerToolConfig::Changed() { emit OnChange(this); }

// ToolToControls is virtual, so a derived frame refreshes its own pages here too, not just the
// common ones.
void TCustomCheckerToolConfig::ToolChangedByAction() {
  if (!tool_) return;
  // The action changed the tool itself (a region from the clipboard): the controls show it
  // first, so that the apply that follows writes the new settings back, not the old ones.
  ToolToControls(*tool_);
  Changed();
}

// Also serves to show the already bound tool again; in that case the release step below is skipped
// and the two hooks stay as they are.
void TCustomCheckerToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  // The old tool is released completely before the new one is bound. Any hook left on it would
  // still point at this frame and act on the wrong tool.
  if (tool_ && tool_ != &tool) {
    OpenFrames().erase(tool_);
    tool_->ConfigFrameOpen = false;
    tool_->ConfigFrameHandle = nullptr;
    tool_->OnConfigFrameChanged = nullptr;
    tool_->OnScriptError = nullptr;
    tool_->Unsubscribe(this);
  }
  // Set on binding only: a re-show from inside the hook must not replace the running hook.
  if (tool_ != &tool) {
    tool.OnConfigFrameChanged = [this] { ToolChangedByAction(); };
    tool.OnScriptError = [this](const std::string& script, const std::string& message, int line) {
      if (ScriptView) ScriptView->ShowScriptError(script, message, line);
    };
  }
  tool_ = &tool;
  OpenFrames()[&tool] = this;
  tool.ConfigFrameOpen = true;
  // The parent is looked up at call time, so the answer stays right when the frame is put into
  // another widget after binding. The value is the address of a QWidget, not a native window id.
  tool.ConfigFrameHandle = [this] {
    QWidget* w = parentWidget() ? parentWidget() : this;
    return reinterpret_cast<uintptr_t>(w);
  };
  // When the tool goes away first, the frame forgets it, and every method that checks tool_ turns
  // into a no-op. The comparison keeps a notice about some other tool from unbinding the current
  // one.
  tool.Subscribe(this, [this](TCustomCheckerTool* gone) {
    if (gone == tool_) {
      OpenFrames().erase(tool_);
      tool_ = nullptr;
    }
  });

  cbActive->setChecked(tool.GetActive());
  cbManualExecute->setChecked(tool.ManualExecute);
  cbThreaded->setChecked(tool.ThreadExecute);
  eToolType->setText(ToQ(ToolTypeName(tool.ClassName())));
  TToolTemplate* tmpl = tool.Template();
  eToolTemplate->setText(tmpl ? ToQ(tmpl->GetName()) : QString(kNoneEntry));
  eToolName->setText(ToQ(tool.GetName()));
  FillGuardCombo(tool, cbGuard);
  FillVariantCombo(tool, cbConfigVariant);
  cbInvGuard->setChecked(tool.InvGuard);
  // One edit field shows two kinds of image source: the name of the tool that owns the referenced
  // item, or a number. Numbers are shown from 1 and stored from 0, so ImageIndex 0 appears as "1".
  // ControlsToTool reverses both.
  if (TVectorItem* ref = tool.ImageRef()) {
    TCustomCheckerTool* owner = TCustomCheckerTool::ToolOfItem(ref);
    eImageIndex->setText(owner ? ToQ(owner->GetName()) : QString());
  } else {
    eImageIndex->setText(QString::number(tool.ImageIndex + 1));
  }
  FillColorPlaneCombo(tool, cbColorPlane);
  cbInheritImageIndex->setChecked(tool.InheritImageIndex);
  cbInheritColorPlane->setChecked(tool.InheritColorPlane);
  FillGroupCombo(tool);
  mDescription->setPlainText(CommaTextToLines(tool.Description));
  ToolScriptsToList(tool.Scripts(), ScriptView->List());
  ScriptView->Update();
  // The tool and its checker must both allow threading. Disabling the box leaves its check mark as
  // set above, and ControlsToTool writes that mark back even then.
  cbThreaded->setEnabled(tool.ThreadingAllowed && tool.Checker().ThreadingAllowed);
  cbInheritImageIndex->setEnabled(tool.IsInToolBox());
  cbInheritColorPlane->setEnabled(tool.IsInToolBox());
  // Derives the enabled state of the image and color controls from the two boxes, so it has to
  // come after they are checked.
  InheritedClick();
  gbResultReference->setVisible(false);
  MarkTemplated(gbGeneral);
  MarkTemplated(gbResultReference);
  FillParameterList();
}

// A checker without a group list hides the whole row; ControlsToTool then leaves the tool's group
// alone.
void TCustomCheckerToolConfig::FillGroupCombo(TCustomCheckerTool& tool) {
  cbGroup->clear();
  auto* groups = tool.Checker().Groups;
  LabelGroup->setVisible(groups != nullptr);
  cbGroup->setVisible(groups != nullptr);
  bAddGroup->setVisible(groups != nullptr);
  if (!groups) return;
  cbGroup->addItem(kUngroupedEntry);
  for (const auto& g : *groups) cbGroup->addItem(ToQ(g));
  const int i = tool.Group().empty() ? -1 : cbGroup->findText(ToQ(tool.Group()));
  // Entry 0 stands for no group, so real groups start at 1: with groups A and B, a tool in B
  // selects index 2. An empty group, or a name not in the list, falls back to entry 0.
  cbGroup->setCurrentIndex(i > 0 ? i : 0);
}

namespace {

// The tool's script list and the script list frame's hold the same records.
void ToolScriptsToList(const TToolScriptList& from, TScriptList& to) {
  to.Clear();
  for (int i = 0; i < from.Count(); ++i) {
    const TToolScript* t = from.GetScript(i);
    TScript* s = nullptr;
    if (t->ScriptType == TScript::stBlock)
      s = to.InsertBlock(to.Count(), t->Name, t->DefaultText);
    else if (t->ScriptType == TScript::stPredefined)
      s = to.InsertFunction(to.Count(), t->Name, t->DefaultText, t->Params);
    else
      s = to.InsertUserFunction(to.Count(), t->Name, t->DefaultText, t->Params);
    if (!s) continue;
    // The insert call was given the default text, so the actual lines and the run state have to be
    // set afterwards.
    s->Lines = t->Lines;
    s->ScriptState = t->RunState;
  }
}

void ListToToolScripts(const TScriptList& from, TToolScriptList& to) {
  // The new list is built aside, because the old one in `to` is still needed for the lookup of
  // first lines below; `to` is replaced only at the end.
  TToolScriptList out;
  for (int i = 0; i < from.Count(); ++i) {
    const TScript* s = from.GetScript(i);
    TToolScript* t = nullptr;
    if (s->ScriptType == TScript::stBlock)
      t = out.InsertBlock(out.Count(), s->Name, s->DefaultText);
    else if (s->ScriptType == TScript::stPredefined)
      t = out.InsertFunction(out.Count(), s->Name, s->DefaultText, s->Params);
    else
      t = out.InsertUserFunction(out.Count(), s->Name, s->DefaultText, s->Params);
    if (!t) continue;
    t->Lines = s->Lines;
    t->RunState = s->ScriptState;
    // The frame's records supply no first line, so it is taken from the tool's earlier script of
    // the same name. A new or renamed script finds no match and keeps the value its insertion gave
    // it.
    if (const TToolScript* old = to.FindScript(s->Name)) t->FirstLine = old->FirstLine;
  }
  to.CopyFrom(&out);
}

}  // namespace

// The script class is unregistered before the list changes and registered again after, so the
// registration never spans two versions of the scripts. The result is true on every path, even
// without a tool.
bool TCustomCheckerToolConfig::ScriptsChanged() {
  if (!tool_) return true;
  tool_->UnregisterScriptClass();
  ListToToolScripts(ScriptView->List(), tool_->Scripts());
  tool_->RegisterScriptClass();
  return true;
}

// The script's answer text is dropped; only success is reported, and a frame without a tool
// reports false.
bool TCustomCheckerToolConfig::RunToolScript(const std::string& name, const std::string& params) {
  std::string answer;
  return tool_ && tool_->RunScript(name, params, answer);
}

// Tries the conversions that ControlsToTool depends on, so that bad input raises before the first
// setting is written. A change to how ControlsToTool reads the image or variant field belongs here
// as well.
void TCustomCheckerToolConfig::ValidateControls() {
  if (!tool_) return;
  // The text is first taken as an image reference, and only if none matches must it be a number.
  // The parsed value is discarded, as the call is made for the exception it raises on bad text.
  if (!tool_->FindImageRef(ToStd(eImageIndex->text()))) (void)TextToInt(eImageIndex->text());
  const QString v = cbConfigVariant->currentText();
  if (!v.isEmpty() && v != kNoneEntry) {
    TCustomCheckerTool* t = tool_->Checker().FindTool(ToStd(v));
    // A name that finds no tool passes this check, and ApplyVariantCombo then sets no variant.
    // Only a tool of another class raises.
    if (t && !dynamic_cast<TConfigVariantTool*>(t)) throw std::runtime_error("Invalid class typecast");
  }
}

void TCustomCheckerToolConfig::ControlsToTool() {
  if (!tool_) return;
  TCustomCheckerTool& tool = *tool_;
  tool.SetActive(cbActive->isChecked());
  tool.ManualExecute = cbManualExecute->isChecked();
  tool.SetThreadExecute(cbThreaded->isChecked());
  // The same order as in ValidateControls: reference first, number second. Without a match
  // SetImageRef receives null, and the number is stored one lower, so "3" becomes ImageIndex 2.
  // With a match ImageIndex is left unchanged.
  TVectorItem* ref = tool.FindImageRef(ToStd(eImageIndex->text()));
  tool.SetImageRef(ref);
  if (!ref) tool.ImageIndex = TextToInt(eImageIndex->text()) - 1;
  tool.ColorPlane = ColorPlaneByCaption(ToStd(cbColorPlane->currentText()));
  ApplyGuardCombo(tool, cbGuard);
  ApplyVariantCombo(tool, cbConfigVariant);
  tool.InvGuard = cbInvGuard->isChecked();
  tool.InheritImageIndex = cbInheritImageIndex->isChecked();
  tool.InheritColorPlane = cbInheritColorPlane->isChecked();
  if (tool.Checker().Groups)
    tool.SetGroup(cbGroup->currentIndex() < 1 ? std::string() : ToStd(cbGroup->currentText()));
  tool.Description = LinesToCommaText(mDescription->toPlainText());
  ListToToolScripts(ScriptView->List(), tool.Scripts());
}

void TCustomCheckerToolConfig::FillColorPlaneCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  combo->clear();
  for (int p = 0; p < 4; ++p) combo->addItem(ToQ(ColorPlaneCaption(static_cast<TColorPlane>(p))));
  // The selection goes by caption, and ControlsToTool turns the caption back into a plane with
  // ColorPlaneByCaption, so the captions must differ from each other.
  combo->setCurrentIndex(combo->findText(ToQ(ColorPlaneCaption(tool.GetColorPlane()))));
}

void TCustomCheckerToolConfig::FillGuardCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  TTextList names;
  ListGuardCandidates(tool.Checker(), names, &tool);
  names.insert(names.begin(), kNoneEntry);
  combo->clear();
  combo->addItems(ToQStringList(names));
  if (tool.HasGuard()) {
    const QString g = ToQ(tool.GetGuardCaption());
    const int i = combo->findText(g);
    // For a guard missing from the candidates this is -1, which clears the selection; the caption
    // is then put in as free text, so applying the frame unchanged does not turn the guard into
    // none. The text must be set after the index, since changing the index rewrites it.
    combo->setCurrentIndex(i);
    if (i < 0) combo->setEditText(g);
  } else {
    combo->setCurrentIndex(0);
  }
}

void TCustomCheckerToolConfig::ApplyGuardCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  const std::string t = ToStd(combo->currentText());
  // The none entry becomes an empty guard text; other entries are translated by GuardTextOfEntry,
  // as the list shows captions.
  tool.SetGuardText(t == kNoneEntry ? std::string() : GuardTextOfEntry(tool, t));
}

void TCustomCheckerToolConfig::FillVariantCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  TTextList names;
  ListConfigVariantTools(tool.Checker(), names, &tool);
  names.insert(names.begin(), kNoneEntry);
  combo->clear();
  combo->addItems(ToQStringList(names));
  const int i =
      tool.ConfigVariant() ? combo->findText(ToQ(tool.ConfigVariant()->GetName())) : -1;
  // No variant, or one that is not listed, selects the none entry at index 0.
  combo->setCurrentIndex(i >= 0 ? i : 0);
}

void TCustomCheckerToolConfig::ApplyVariantCombo(TCustomCheckerTool& tool, QComboBox* combo) {
  const QString v = combo->currentText();
  if (v.isEmpty() || v == kNoneEntry) {
    tool.SetConfigVariant(nullptr);
    return;
  }
  TCustomCheckerTool* t = tool.Checker().FindTool(ToStd(v));
  // Repeats the check of ValidateControls because a derived frame can call this method with a
  // combo of its own.
  if (t && !dynamic_cast<TConfigVariantTool*>(t)) throw std::runtime_error("Invalid class typecast");
  tool.SetConfigVariant(t);
}

// An inherited setting cannot be edited, so its controls are greyed out. Their contents stay and
// are still written by ControlsToTool.
void TCustomCheckerToolConfig::InheritedClick() {
  const bool img = !(cbInheritImageIndex->isChecked());
  eImageIndex->setEnabled(img);
  bImgIdxBrowse->setEnabled(img);
  cbColorPlane->setEnabled(!cbInheritColorPlane->isChecked());
}

void TCustomCheckerToolConfig::bImgIdxBrowseClick() {
  if (!tool_) return;
  TVectorItem* ref = tool_->ImageRef();
  // ref goes in as the current reference and comes back as the choice. Only the edit text changes
  // here; the tool gets the reference when ControlsToTool resolves that name.
  if (SelectImageReference(this, tool_->Checker(), *tool_, ref) && ref) {
    if (TCustomCheckerTool* owner = TCustomCheckerTool::ToolOfItem(ref))
      eImageIndex->setText(ToQ(owner->GetName()));
  }
}

void TCustomCheckerToolConfig::bAddGroupClick() {
  if (!tool_ || !tool_->Checker().Groups) return;
  std::string name;
  if (!AskNewGroupName(*tool_->Checker().Groups, name, this)) return;
  const QString keep = ToQ(name);
  FillGroupCombo(*tool_);
  // Refilling the combo selects the group the tool still has, so the new name must be selected
  // afterwards. The tool itself joins the group only with ControlsToTool.
  cbGroup->setCurrentIndex(cbGroup->findText(keep));
}

void TCustomCheckerToolConfig::MarkTemplated(QWidget* control) {
  if (!tool_ || !tool_->Template() || !control) return;
  // QLabel and QPlainTextEdit derive from QFrame, so they pass this test too; plain widgets, check
  // boxes and combos do not.
  if (!qobject_cast<QGroupBox*>(control) && !qobject_cast<QFrame*>(control)) return;
  // This also stops a second darkening when the same tool is shown again, as marking switches the
  // automatic fill on.
  if (control->autoFillBackground()) return;  // has its own colour already
  QColor c = control->palette().color(QPalette::Window);
  // Each channel drops by 16 and stops at 0: 240, 240, 10 becomes 224, 224, 0.
  c = QColor(std::max(0, c.red() - 16), std::max(0, c.green() - 16), std::max(0, c.blue() - 16));
  QPalette p = control->palette();
  p.setColor(QPalette::Window, c);
  control->setPalette(p);
  // Without the automatic fill the widget would not paint the new window colour as its background.
  control->setAutoFillBackground(true);
  if (OnTemplateMarked) OnTemplateMarked(c);
}

// Needs the bound tool to have its template still; after the template is detached the call returns
// early and the colour stays.
void TCustomCheckerToolConfig::UnmarkTemplated(QWidget* control) {
  if (!tool_ || !tool_->Template() || !control) return;
  if (!qobject_cast<QGroupBox*>(control) && !qobject_cast<QFrame*>(control)) return;
  control->setAutoFillBackground(false);
  // A default palette drops every colour set on the control itself, so it follows its parent
  // again.
  control->setPalette(QPalette());
}

}  // namespace zyl
