/*
 * Connects the controls of a configuration frame to a TLineFinder2. The base frame builds the
 * common pages, and the hooks overridden here add this tool's own controls, then load, check and
 * store them. Teaching starts in the feature editor, which opens a reference dialog; the dialog's
 * hooks highlight a line, report how many there are and turn the chosen one into a reference of a
 * class. Settings reach the tool when they are stored, except ShowUnclassified, which the dialog
 * changes at once.
 */
#include "tools/edge/ui/LineFinder2Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FeatureEdit.h"
#include "foundation/ui/Prompt.h"
#include "tools/edge/LineFinder2.h"

namespace zyl {

using namespace edgeui;

// BuildPages is called from this constructor's body, where virtual calls already reach the
// overrides below. It has to come before the connections, because the hooks create the check boxes
// and the FeatureEdit that are connected here.
TLineFinder2Config::TLineFinder2Config(QWidget* parent) : TLineFinderFrame(parent) {
  setObjectName("TLineFinder2Config");
  BuildPages({"cbDualComb", "Use perpendicular trace lines", "Sort results by", "cbSort", "cbInvSort",
              "cbShowPerpTrace", "Show perpendicular trace lines"});
  // The base frame keeps these four controls under neutral names. The aliases point to the same
  // widgets and let LoadOwn and StoreOwn use this tool's names.
  cbDualComb = combOption_;
  cbSort = order_;
  cbInvSort = invOrder_;
  cbShowPerpTrace = sampleOption_;
  connect(cMaxCountActive, &QCheckBox::clicked, this, [this] { EnableGroupClick(); });
  connect(cbVal0Active, &QCheckBox::clicked, this, [this] { cbVal0ActiveClick(); });
  connect(cbAdditional, &QCheckBox::clicked, this, [this] { cbAdditionalClick(); });
  connect(cbActiveLimitAdditional, &QCheckBox::clicked, this, [this] { cbActiveLimitAdditionalClick(); });
  FeatureEdit->OnCanGetReferences = [this](TFeatureEdit*) { return FeatureEditCanGetReferences(); };
  FeatureEdit->OnGetReferences = [this](TFeatureEdit*, const std::vector<std::string>& names,
                                        const std::string& selected) { FeatureEditGetReferences(names, selected); };
  FeatureEdit->OnReferencesChanged = [this](TFeatureEdit*) { Changed(); };
  FeatureEdit->OnFeatureListChanged = [this](TFeatureEdit*) { FeatureEditFeatureListChanged(); };
}

void TLineFinder2Config::BuildAdvancedRight(QWidget* adv, QVBoxLayout* ar) {
  QGroupBox* gbAdditional = Group(adv, "gbAdditional", "Additional results (non-browseable)");
  auto* xl = new QGridLayout(gbAdditional);
  cbAdditional = Check(gbAdditional, "cbAdditional", "Additional results");
  cbActiveLimitAdditional = Check(gbAdditional, "cbActiveLimitAdditional", "Max");
  eLimitAdditional = DynEdit(gbAdditional, "eLimitAdditional", [](TLineFinder2& t) { return t.LimitAdditional; });
  xl->addWidget(cbAdditional, 0, 0, 1, 2);
  xl->addWidget(cbActiveLimitAdditional, 1, 0);
  // The edit sits in a row widget of its own, so that parent goes into the grid and not the bare
  // edit.
  xl->addWidget(eLimitAdditional->parentWidget(), 1, 1);
  ar->addWidget(gbAdditional);
}

// The classic constraints are the first tab of the page; the classifier's tabs follow.
QWidget* TLineFinder2Config::ConstraintsHost(QWidget* page) {
  // BuildAfterConstraints adds its tabs to pcConstraints, so this hook has to run first. The inner
  // page is returned, which puts the classic constraints on the first tab.
  pcConstraints = new QTabWidget(page);
  pcConstraints->setObjectName("pcConstraints");
  (new QVBoxLayout(page))->addWidget(pcConstraints);
  QWidget* cons = new QWidget(pcConstraints);
  cons->setObjectName("tsClassic");
  pcConstraints->addTab(cons, "Classic");
  return cons;
}

void TLineFinder2Config::BuildConstraintsLeft(QWidget* cons, QVBoxLayout* cl) {
  // A count has just an upper limit: the null name and getter leave out the Min edit, and noMin
  // merely fills the reference parameter.
  QLineEdit* noMin = nullptr;
  cl->addWidget(MinMax(cons, "gbMaxCount", "Max number of lines", cMaxCountActive, "cMaxCountActive", noMin, nullptr,
                       nullptr, eMaxCount, "eMaxCount", [](TLineFinder2& t) { return t.MaxCount; }));
  groupChecks_.push_back(cMaxCountActive);
}

void TLineFinder2Config::BuildConstraintsRight(QWidget* cons, QVBoxLayout* cr) {
  cr->addWidget(MinMax(cons, "gbVal0", "Intensity value for edges (only if mode=peaks on setup page)", cbVal0Active,
                       "cbVal0Active", eVal0Min, "eVal0Min", [](TLineFinder2& t) { return t.Val0Min; }, eVal0Max,
                       "eVal0Max", [](TLineFinder2& t) { return t.Val0Max; }));
}

void TLineFinder2Config::BuildAfterConstraints() {
  QWidget* classPage = new QWidget(pcConstraints);
  classPage->setObjectName("tsFeatureClassification");
  pcConstraints->addTab(classPage, "Feature classification");
  auto* fcl = new QVBoxLayout(classPage);
  FeatureEdit = new TFeatureEdit(classPage);
  fcl->addWidget(FeatureEdit, 1);
  QGroupBox* gbDescription = Group(classPage, "gbDescription", "Include in description");
  auto* dl = new QHBoxLayout(gbDescription);
  cbShowIndex = Check(gbDescription, "cbShowIndex", "Index");
  cbShowName = Check(gbDescription, "cbShowName", "Name");
  cbShowDistance = Check(gbDescription, "cbShowDistance", "Distance");
  cbShowSeparation = Check(gbDescription, "cbShowSeparation", "Separation");
  for (QCheckBox* c : {cbShowIndex, cbShowName, cbShowDistance, cbShowSeparation}) dl->addWidget(c);
  dl->addStretch();
  fcl->addWidget(gbDescription);
  QWidget* statsPage = new QWidget(pcConstraints);
  statsPage->setObjectName("tsFeatureStatistics");
  pcConstraints->addTab(statsPage, "Feature statistics");
  FeatureStatistics = new TFeatureStatistics(statsPage);
  (new QVBoxLayout(statsPage))->addWidget(FeatureStatistics);
}

void TLineFinder2Config::cbVal0ActiveClick() { EnableSiblings(cbVal0Active); }

// Two conditions are chained: with Additional off and Max ticked, the Max box is greyed but keeps
// its tick, and the limit edit is disabled. Ticking Additional again enables both.
void TLineFinder2Config::cbAdditionalClick() {
  cbActiveLimitAdditional->setEnabled(cbAdditional->isChecked());
  cbActiveLimitAdditionalClick();
}

void TLineFinder2Config::cbActiveLimitAdditionalClick() {
  EnableRow(eLimitAdditional, cbAdditional->isChecked() && cbActiveLimitAdditional->isChecked());
}

// ---- teaching the classifier from the lines found ----

bool TLineFinder2Config::FeatureEditCanGetReferences() {
  // LineCount is a float result, so it is rounded before the test: 0.4 counts as no line, 0.6 as
  // one. With no TLineFinder2 the cast gives null and teaching is refused.
  auto* t = dynamic_cast<TLineFinder2*>(Tool());
  return t && std::lround(t->GetResultFloat("LineCount")) > 0;
}

void TLineFinder2Config::FeatureEditGetReferences(const std::vector<std::string>& classNames,
                                                  const std::string& selected) {
  auto* t = dynamic_cast<TLineFinder2*>(Tool());
  if (!t) return;
  TReferenceDialogHooks hooks;
  hooks.ShowObject = [t](int number) { t->HighlightLine(number); };
  hooks.ShowOptions = [this](int option) { SelectDlgShowOpts(option); };
  hooks.Count = [this] { return SelectDlgGetCount(); };
  hooks.SetReference = [this](const std::string& name, int index) { SelectDlgSetReference(name, index); };
  RunReferenceDialog(this, *FeatureEdit, classNames, selected, hooks);
  // SelectDlgShowOpts may have left ShowUnclassified on, so it is cleared once the dialog returns.
  // Tool() is asked again because the answer may have changed in the meantime.
  if (auto* still = dynamic_cast<TLineFinder2*>(Tool())) still->ShowUnclassified = false;
  Changed();
}

bool TLineFinder2Config::SelectDlgShowOpts(int option) {
  ApplyReferenceShowOption(*FeatureEdit, option);
  if (auto* t = dynamic_cast<TLineFinder2*>(Tool())) t->ShowUnclassified = option == 2;
  Changed();
  return true;
}

int TLineFinder2Config::SelectDlgGetCount() {
  auto* t = dynamic_cast<TLineFinder2*>(Tool());
  if (!t) return 0;
  return std::clamp(static_cast<int>(std::lround(t->GetResultFloat("LineCount"))), 0, TLineFinder2::MaxIndexed);
}

void TLineFinder2Config::SelectDlgSetReference(const std::string& className, int index) {
  auto* t = dynamic_cast<TLineFinder2*>(Tool());
  TLineFinder2::TFeatures f;
  // the features the classifier measured the line with (incoming system), so that a line
  // taught from itself classifies at distance 0
  if (!t || !t->LineFeatures(index + 1, f)) return;
  FeatureEdit->AddReference(className, std::vector<float>(f.begin(), f.end()));
}

void TLineFinder2Config::FeatureEditFeatureListChanged() { FeatureStatistics->UpdateList(); }

// The editor and the statistics receive the address of the same list inside the tool, so it has to
// stay valid while they use it. The list is set before ListToControls shows it.
void TLineFinder2Config::LoadFirst(TLineFinder2& t) {
  FeatureEdit->ListTypeName = t.ClassName();
  FeatureEdit->SetFeatureList(&t.Features());
  FeatureEdit->ListToControls();
  FeatureStatistics->SetFeatureList(&t.Features());
  DynBoolToCheckBox(cbShowIndex, *t.ShowIndex);
  DynBoolToCheckBox(cbShowName, *t.ShowName);
  DynBoolToCheckBox(cbShowDistance, *t.ShowDistance);
  DynBoolToCheckBox(cbShowSeparation, *t.ShowSeparation);
  pcConstraints->setCurrentIndex(0);
}

// The limit edits are absent here and in StoreOwn because they were given a getter for their
// variable when they were built.
void TLineFinder2Config::LoadOwn(TLineFinder2& t) {
  DynBoolToCheckBox(cbDualComb, *t.DualComb);
  // An index outside the list would leave the combo box without a selection, so a SortBy of 9
  // shows entry 5, and storing then writes 5.
  cbSort->setCurrentIndex(std::clamp(t.SortBy->Value(), 0, 5));
  DynBoolToCheckBox(cbInvSort, *t.InvSort);
  DynBoolToCheckBox(cbShowPerpTrace, *t.ShowPerpTrace);
  DynBoolToCheckBox(cbAdditional, *t.ActiveAdditional);
  DynBoolToCheckBox(cbActiveLimitAdditional, *t.ActiveLimitAdditional);
  DynBoolToCheckBox(cMaxCountActive, *t.MaxCountActive);
  DynBoolToCheckBox(cbVal0Active, *t.Val0Active);
}

// cbAdditionalClick goes on to the limit's handler itself, so the limit needs no call of its own
// here.
void TLineFinder2Config::EnableOwn() {
  cbVal0ActiveClick();
  cbAdditionalClick();
}

void TLineFinder2Config::ValidateOwn(TLineFinder2&) { FeatureEdit->CheckControls(); }

void TLineFinder2Config::StoreFirst(TLineFinder2&) { FeatureEdit->ControlsToList(); }

void TLineFinder2Config::StoreOwn(TLineFinder2& t) {
  CheckBoxToDynBool(cbDualComb, *t.DualComb);
  t.SortBy->Constant = cbSort->currentIndex();
  CheckBoxToDynBool(cbInvSort, *t.InvSort);
  CheckBoxToDynBool(cbShowPerpTrace, *t.ShowPerpTrace);
  CheckBoxToDynBool(cbAdditional, *t.ActiveAdditional);
  CheckBoxToDynBool(cbActiveLimitAdditional, *t.ActiveLimitAdditional);
  CheckBoxToDynBool(cMaxCountActive, *t.MaxCountActive);
  CheckBoxToDynBool(cbVal0Active, *t.Val0Active);
  CheckBoxToDynBool(cbShowIndex, *t.ShowIndex);
  CheckBoxToDynBool(cbShowName, *t.ShowName);
  CheckBoxToDynBool(cbShowDistance, *t.ShowDistance);
  CheckBoxToDynBool(cbShowSeparation, *t.ShowSeparation);
}

namespace {
// The initializer runs during static initialization; the lambda returns a bool just so that the
// registration can be written as the value of a constant.
const bool registered = [] {
  RegisterConfigFrameOf<TLineFinder2Config>(TLineFinder2::ConfigFrameClass);
  return true;
}();
}

}  // namespace zyl
