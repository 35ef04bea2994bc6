/*
 * Edits one logic condition on a copy, item_, which bOKClick replaces only after the limits have
 * been checked, so cancelling leaves it as it was. The tool combo determines the entries of the
 * parameter combo, and the chosen parameter determines through ShowLogicState whether the limit
 * controls are shown. A limit edit holds either the caption of a result or a number, and
 * CheckLimit and bOKClick both try the caption first.
 */
#include "tools/data/ui/LogicParamDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/RadioGroup.h"

namespace zyl {

TLogicParamDlg::TLogicParamDlg(QWidget* owner, TLogicTool& tool, const TLogicItem& item)
    : QDialog(owner), tool_(tool), item_(item) {
  setObjectName("TLogicParamDlg");
  setWindowTitle("Logic Parameter");
  auto* lay = new QVBoxLayout(this);
  gbMeasured = new QGroupBox("Measured value", this);
  gbMeasured->setObjectName("gbMeasured");
  auto* mg = new QGridLayout(gbMeasured);
  cbTool = new QComboBox(gbMeasured);
  cbTool->setObjectName("cbTool");
  cbParameter = new QComboBox(gbMeasured);
  cbParameter->setObjectName("cbParameter");
  mg->addWidget(new QLabel("Tool", gbMeasured), 0, 0);
  mg->addWidget(cbTool, 0, 1);
  mg->addWidget(new QLabel("Parameter", gbMeasured), 1, 0);
  mg->addWidget(cbParameter, 1, 1);
  mg->setColumnStretch(1, 1);
  lay->addWidget(gbMeasured);

  gbConditions = new QGroupBox("Conditions", this);
  gbConditions->setObjectName("gbConditions");
  auto* cg = new QGridLayout(gbConditions);
  // Creates the check box, edit and browse button of one limit and returns them through the
  // reference parameters, so both limits get the same layout.
  auto limit = [this, cg](const char* caption, const char* box, const char* edit,
                          const char* button, int row, QCheckBox*& c, QLineEdit*& e,
                          QPushButton*& b) {
    c = new QCheckBox(caption, gbConditions);
    c->setObjectName(box);
    e = new QLineEdit(gbConditions);
    e->setObjectName(edit);
    b = new QPushButton("...", gbConditions);
    b->setObjectName(button);
    b->setFixedWidth(28);
    cg->addWidget(c, row, 0);
    cg->addWidget(e, row, 1);
    cg->addWidget(b, row, 2);
  };
  limit("Minimum", "cbMin", "eMin", "bBrowseMin", 0, cbMin, eMin, bBrowseMin);
  limit("Maximum", "cbMax", "eMax", "bBrowseMax", 1, cbMax, eMax, bBrowseMax);
  lAutomatic = new QLabel("Logical parameters have automatic conditions", gbConditions);
  lAutomatic->setObjectName("lAutomatic");
  cg->addWidget(lAutomatic, 2, 0, 1, 3);
  cg->setColumnStretch(1, 1);
  lay->addWidget(gbConditions);
  rgUndefined = new TRadioGroup("State when undefined measured values", {"False", "True"}, this);
  rgUndefined->setObjectName("rgUndefined");
  rgUndefined->SetColumns(2);
  lay->addWidget(rgUndefined);
  cbInverted = new QCheckBox("Inverted", this);
  cbInverted->setObjectName("cbInverted");
  lay->addWidget(cbInverted);
  auto* box = new QDialogButtonBox(this);
  // With ActionRole the button box emits no accepted signal for this button, so accepting goes
  // through bOKClick and its check.
  bOK = box->addButton("OK", QDialogButtonBox::ActionRole);
  bOK->setObjectName("bOK");
  bOK->setDefault(true);
  bCancel = box->addButton("Cancel", QDialogButtonBox::RejectRole);
  bCancel->setObjectName("bCancel");
  lay->addWidget(box);

  // Showing the condition.
  TTextList tools;
  // Passing the edited tool as the end limits the choice to the tools before it.
  ListToolsBefore(tool.Checker(), tools, &tool);
  cbTool->addItems(ToQStringList(tools));
  TCustomCheckerTool* owner_tool =
      item.Parameter ? TCustomCheckerTool::ToolOfItem(item.Parameter) : nullptr;
  const int ti = owner_tool ? cbTool->findText(ToQ(owner_tool->GetName())) : -1;
  // Without a linked parameter, or when its tool is not in the list, the first tool is chosen; an
  // empty list gives -1.
  cbTool->setCurrentIndex(ti >= 0 ? ti : (cbTool->count() ? 0 : -1));
  cbToolChange();
  cbMin->setChecked(item.UseMinValue);
  cbMax->setChecked(item.UseMaxValue);
  // A linked limit is shown by its full caption, the text by which bOKClick finds the result
  // again; otherwise the constant is shown.
  eMin->setText(item.MinParam ? ToQ(item.MinParam->GetFullCaption()) : FloatText(item.MinValue, 8));
  eMax->setText(item.MaxParam ? ToQ(item.MaxParam->GetFullCaption()) : FloatText(item.MaxValue, 8));
  rgUndefined->SetItemIndex(item.TrueOnUndef ? 1 : 0);
  cbInverted->setChecked(item.Inverted);
  ShowLogicState();

  // The signals are connected after the controls have been filled, so loading the condition does
  // not run the handlers. That is why cbToolChange and ShowLogicState are called directly above.
  connect(cbTool, &QComboBox::activated, this, [this] { cbToolChange(); });
  connect(cbParameter, &QComboBox::currentIndexChanged, this, [this] { ShowLogicState(); });
  // Typing in a limit checks its box until the box has been clicked once.
  connect(cbMin, &QCheckBox::clicked, this, [this] { minClicked_ = true; });
  // The clicked signal comes from the user and not from setChecked, so the automatic checking
  // below does not set these flags.
  connect(cbMax, &QCheckBox::clicked, this, [this] { maxClicked_ = true; });
  // The textEdited signal is emitted for typing but not for setText, so filling the edit from code
  // leaves the box alone.
  connect(eMin, &QLineEdit::textEdited, this, [this] {
    if (!minClicked_) cbMin->setChecked(true);
  });
  connect(eMax, &QLineEdit::textEdited, this, [this] {
    if (!maxClicked_) cbMax->setChecked(true);
  });
  connect(bBrowseMin, &QPushButton::clicked, this, [this] { BrowseLimit(eMin); });
  connect(bBrowseMax, &QPushButton::clicked, this, [this] { BrowseLimit(eMax); });
  connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
  connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TLogicParamDlg::cbToolChange() {
  cbParameter->clear();
  TCustomCheckerTool* t = tool_.Checker().FindTool(ToStd(cbTool->currentText()));
  if (!t) return;
  TTextList caps;
  ListToolResultCaptions(*t, caps);
  cbParameter->addItems(ToQStringList(caps));
  int i = -1;
  // The stored parameter is looked for only when its own tool is chosen, so an equal caption in
  // another tool is not mistaken for it. Otherwise the first result is selected.
  if (item_.Parameter && TCustomCheckerTool::ToolOfItem(item_.Parameter) == t)
    i = cbParameter->findText(ToQ(item_.Parameter->Caption()));
  cbParameter->setCurrentIndex(i >= 0 ? i : (cbParameter->count() ? 0 : -1));
  // The direct call is needed because the index signal is not yet connected during construction,
  // and is not emitted when the index stays the same.
  ShowLogicState();
}

// Resolves both combos anew on each call instead of keeping a pointer. The result is null when the
// tool name is not found or no parameter is selected.
TVectorItem* TLogicParamDlg::SelectedParameter() const {
  TCustomCheckerTool* t = tool_.Checker().FindTool(ToStd(cbTool->currentText()));
  if (!t || cbParameter->currentIndex() < 0) return nullptr;
  return t->Results().FindByCaption(ToStd(cbParameter->currentText()));
}

bool TLogicParamDlg::SelectedIsLogic() const { return IsLogicItem(SelectedParameter()); }

void TLogicParamDlg::ShowLogicState() {
  const bool logic = SelectedIsLogic();
  lAutomatic->setVisible(logic);
  // The list type is spelled out because the widgets have different pointer types, from which no
  // common element type could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{cbMin, eMin, bBrowseMin, cbMax, eMax, bBrowseMax})
    w->setVisible(!logic);
}

void TLogicParamDlg::BrowseLimit(QLineEdit* edit) {
  TTextList names;
  for (int i = 0; i < tool_.Checker().Count(); ++i) {
    TCustomCheckerTool* t = tool_.Checker().GetTool(i);
    // Only results of tools before the edited one are offered as limits. Logic results are left
    // out, and the full captions are listed because a limit is later looked up by that text.
    if (t == &tool_) break;
    const TVectorDescriptor& r = t->Results();
    for (int k = 0; k < r.Count(); ++k)
      if (!IsLogicItem(r.GetItem(k))) names.push_back(r.GetItem(k)->GetFullCaption());
  }
  if (auto pick = PickTagName("Select.....", ToQStringList(names), edit->text(), this))
    edit->setText(*pick);
}

bool TLogicParamDlg::CheckLimit() {
  // For a logic result the limit edits are hidden and bOKClick ignores their text, so it must not
  // block OK.
  if (SelectedIsLogic()) return true;
  // Both edits are checked even if their boxes are not, because bOKClick reads both texts in any
  // case.
  for (QLineEdit* e : {eMin, eMax}) {
    // A text that names a result needs no parsing; only the rest has to be a number.
    if (tool_.Checker().FindResultItemByCaption(ToStd(e->text().trimmed()))) continue;
    try {
      (void)TextToFloat(e->text());
    } catch (const std::exception&) {
      ShowError(QString("%1 is not a valid number or the parameter is nonexistent").arg(e->text()),
                this);
      e->setFocus();
      return false;
    }
  }
  return true;
}

void TLogicParamDlg::bOKClick() {
  if (!CheckLimit()) return;
  // Starting from the stored condition preserves the fields that this dialog does not set.
  TLogicItem out = item_;
  out.Parameter = SelectedParameter();
  out.Inverted = cbInverted->isChecked();
  out.TrueOnUndef = rgUndefined->ItemIndex() == 1;
  if (SelectedIsLogic()) {
    // A logic result has no limits, so constants and links from an earlier numeric parameter are
    // cleared.
    out.UseMinValue = out.UseMaxValue = false;
    out.MinValue = out.MaxValue = 0;
    out.MinParam = out.MaxParam = nullptr;
  } else {
    out.UseMinValue = cbMin->isChecked();
    out.UseMaxValue = cbMax->isChecked();
    // Sets link to the result with this caption, or to null if there is none, and parses a number
    // only in the second case. If the minimum was 5 and a result's caption is entered, MinParam is
    // set and MinValue stays 5. CheckLimit has already parsed the same text, so an invalid number
    // does not get this far.
    auto take = [this](QLineEdit* e, TVectorItem*& link, double& value) {
      link = tool_.Checker().FindResultItemByCaption(ToStd(e->text().trimmed()));
      if (!link) value = TextToFloat(e->text());
    };
    take(eMin, out.MinParam, out.MinValue);
    take(eMax, out.MaxParam, out.MaxValue);
  }
  // The finished condition is stored in one step before accept() ends the dialog, so item_ is up
  // to date when the caller continues.
  item_ = out;
  accept();
}

}  // namespace zyl
