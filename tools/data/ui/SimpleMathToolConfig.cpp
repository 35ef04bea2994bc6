/*
 * Shows and applies the settings of a simple math tool. Each operand is one text field with two
 * meanings: the caption of a result, which links the operand to it, or a number. ToolToControls
 * writes that text, ValidateControls checks that it can be understood, and ControlsToTool resolves
 * it again into a link or a constant. The choices in the radio groups are exchanged with the tool
 * as plain indexes.
 */
#include "tools/data/ui/SimpleMathToolConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ui/EditValues.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/RadioGroup.h"
#include "tools/data/SimpleMathTool.h"

namespace zyl {

TSimpleMathToolConfig::TSimpleMathToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TSimpleMathToolConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QGridLayout(page);
  gbParameters = new QGroupBox("Parameters", page);
  gbParameters->setObjectName("gbParameters");
  auto* pg = new QGridLayout(gbParameters);
  // Builds one operand row. The edit and button are handed back through references to the members,
  // which must be set before the connections at the end of the constructor use them.
  auto operand = [this, pg](const char* label, const char* edit, const char* button, int row,
                            QLineEdit*& e, QPushButton*& b) {
    e = new QLineEdit(gbParameters);
    e->setObjectName(edit);
    b = new QPushButton("...", gbParameters);
    b->setObjectName(button);
    b->setFixedWidth(28);
    pg->addWidget(new QLabel(label, gbParameters), row, 0);
    pg->addWidget(e, row, 1);
    pg->addWidget(b, row, 2);
  };
  operand("A", "eA", "bBrowseA", 0, eA, bBrowseA);
  operand("B", "eB", "bBrowseB", 1, eB, bBrowseB);
  pg->setColumnStretch(1, 1);
  lay->addWidget(gbParameters, 0, 0, 1, 3);

  // Stacks a radio group and its "Abs" box in one cell; adding the group to the layout moves it
  // from the page into `box`.
  auto column = [page](TRadioGroup* group, QCheckBox*& abs, const char* absName) {
    auto* box = new QWidget(page);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(group);
    abs = new QCheckBox("Abs", box);
    abs->setObjectName(absName);
    v->addWidget(abs);
    v->addStretch();
    return box;
  };
  // The position of an entry in these three groups is the number stored in the tool, so reordering
  // or inserting entries changes the meaning of existing settings. Operator 4, for example, is "%
  // (A*100/B)", and Step1 2 is "Square Root".
  rgOperator = new TRadioGroup("Operator",
                               {"+ (A+B)", "- (A-B)", "* (A*B)", "/ (A/B)", "% (A*100/B)",
                                "^ (A^B)", "Min", "Max"},
                               page);
  rgOperator->setObjectName("rgOperator");
  rgStep1 = new TRadioGroup("Postprocessing Step 1",
                            {"None", "Square", "Square Root", "Log * 10", "Log * 20"}, page);
  rgStep1->setObjectName("rgStep1");
  rgStep2 = new TRadioGroup("Postprocessing Step 2", {"None", "Round", "Frac", "Int"}, page);
  rgStep2->setObjectName("rgStep2");
  lay->addWidget(column(rgOperator, cbAbsOperator, "cbAbsOperator"), 1, 0);
  lay->addWidget(column(rgStep1, cbAbsStep1, "cbAbsStep1"), 1, 1);
  lay->addWidget(column(rgStep2, cbAbsStep2, "cbAbsStep2"), 1, 2);

  gbValidation = new QGroupBox("Validation", page);
  gbValidation->setObjectName("gbValidation");
  auto* vg = new QHBoxLayout(gbValidation);
  cbUseUndef = new QCheckBox("Value when undefined", gbValidation);
  cbUseUndef->setObjectName("cbUseUndef");
  eUndef = new QLineEdit(gbValidation);
  eUndef->setObjectName("eUndef");
  vg->addWidget(cbUseUndef);
  vg->addWidget(eUndef, 1);
  lay->addWidget(gbValidation, 2, 0, 1, 3);
  lay->setRowStretch(3, 1);

  connect(bBrowseA, &QPushButton::clicked, this, [this] { BrowseClick(eA); });
  connect(bBrowseB, &QPushButton::clicked, this, [this] { BrowseClick(eB); });
}

void TSimpleMathToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TSimpleMathTool&>(tool);
  // A link takes precedence over the constant, so ValueA is shown only while ParamA is null.
  eA->setText(t.ParamA ? ToQ(t.ParamA->GetFullCaption()) : FloatText(t.ValueA, 3));
  eB->setText(t.ParamB ? ToQ(t.ParamB->GetFullCaption()) : FloatText(t.ValueB, 3));
  rgOperator->SetItemIndex(t.Operator);
  rgStep1->SetItemIndex(t.Step1);
  rgStep2->SetItemIndex(t.Step2);
  cbAbsOperator->setChecked(t.AbsOperator);
  cbAbsStep1->setChecked(t.AbsStep1);
  cbAbsStep2->setChecked(t.AbsStep2);
  cbUseUndef->setChecked(t.UseUndef);
  eUndef->setText(FloatText(t.Undef, 3));
}

// Accepts the text if it names a result. Otherwise it is converted and the number discarded, so
// the call matters only for how TextToFloat rejects text. Tool() is used unchecked;
// ValidateControls tests it first.
void TSimpleMathToolConfig::CheckOperand(QLineEdit* edit) const {
  if (!Tool()->Checker().FindResultItemByCaption(ToStd(edit->text().trimmed())))
    (void)TextToFloat(edit->text());
}

void TSimpleMathToolConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (!Tool()) return;
  CheckOperand(eA);
  // The undefined value is converted below even when its box is unchecked, because ControlsToTool
  // converts it in either case.
  CheckOperand(eB);
  (void)TextToFloat(eUndef->text());
}

void TSimpleMathToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TSimpleMathTool*>(Tool());
  if (!t) return;
  // Resolves one operand's text. A link leaves the old constant in `value` untouched, while a
  // constant clears the link.
  auto operand = [t](QLineEdit* e, TVectorItem*& param, double& value) {
    TVectorItem* item = t->Checker().FindResultItemByCaption(ToStd(e->text().trimmed()));
    // Only results of earlier tools may be linked.
    if (item && t->IsResultBefore(item)) {
      param = item;
    } else {
      // The link has to go, or ToolToControls would show its caption in place of the number.
      param = nullptr;
      value = TextToFloat(e->text());
    }
  };
  operand(eA, t->ParamA, t->ValueA);
  operand(eB, t->ParamB, t->ValueB);
  t->Operator = rgOperator->ItemIndex();
  t->Step1 = rgStep1->ItemIndex();
  t->Step2 = rgStep2->ItemIndex();
  t->AbsOperator = cbAbsOperator->isChecked();
  t->AbsStep1 = cbAbsStep1->isChecked();
  t->AbsStep2 = cbAbsStep2->isChecked();
  t->UseUndef = cbUseUndef->isChecked();
  // Stored whether or not UseUndef is set, so the number survives switching the option off.
  t->Undef = TextToFloat(eUndef->text());
}

void TSimpleMathToolConfig::BrowseClick(QLineEdit* edit) { BrowseValueEdit(edit); }

}  // namespace zyl
