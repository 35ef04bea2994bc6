/*
 * Drives the classifier's configuration window through its widgets and checks both what it shows
 * and what it writes to the tool. Two scalar tools supply the measured point, and the fixture runs
 * the classifier once before opening the frame, so there is a result to show. Teaching, renaming
 * and grid edits act on the tool's own model at once, while the limit fields are taken over by
 * Apply. Prompts and dialogs are answered from a script that a test fills before the click that
 * opens them. After a change made behind the frame's back, the tests call Update before they look
 * at the lists.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <tuple>

#include "checker/Checker.h"
#include "foundation/ui/FmtGrid.h"
#include "tests/tools/colour/ui/ColourFrameFixture.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/ui/ClassificationParameterDialog.h"
#include "tools/colour/ui/ClassificationSetupFrame.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"
#include "views/ui/ListBoxDlg.h"

namespace zyl {
namespace {

using test::ClickRow;
using test::ClickTool;
using test::Column;
using test::Current;

// X and Y feed a classifier with classes A (1, 2) and B (10, 20), classified at (1, 2.5).
class ClassifierConfigTest : public ::testing::Test, protected test::TFrameTester<TClassifierConfig> {
 protected:
  // The order matters: the parameters name results of X and Y, and the classes get one value for
  // each parameter, so the tools come first, then the parameters, then the classes. The classifier
  // runs before the frame opens, which gives the status bar and the feature list something to
  // show.
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterDataTools());
    ASSERT_TRUE(RegisterColourToolFrames());
    x = dynamic_cast<TExternalScalar*>(list.AddTool(0, "TExternalScalar", "X"));
    y = dynamic_cast<TExternalScalar*>(list.AddTool(1, "TExternalScalar", "Y"));
    c = dynamic_cast<TClassifier*>(list.AddTool(2, "TClassifier", "C"));
    TClassification& m = c->Model();
    m.AddParameter("x")->SetParameter("X.Value");
    m.AddParameter("y")->SetParameter("Y.Value");
    m.SetupChanged();
    for (auto [cls, a, b] : {std::tuple{"A", 1.0, 2.0}, std::tuple{"B", 10.0, 20.0}}) {
      TClassReference* r = m.AddClass(cls)->NewReference("000");
      // Values follow the order of the parameters, x then y. Convert comes after them, since it
      // works on what has been assigned.
      r->Values = {a, b};
      r->Convert();
    }
    x->SetValue(1), y->SetValue(2.5);
    // The scalars are set by hand and not run, so their state is set too, for the classifier to
    // find them executed.
    x->SetState(toolstate::Executed), y->SetState(toolstate::Executed);
    c->Execute(nullptr);
    OpenFrame(*c, QSize(760, 460));
    ShowPage("tsReferences");
    classes = Find<QTreeWidget>("lvClasses");
    refs = Find<QTreeWidget>("lvReferences");
  }
  // Goes through the open frame, so it must not be called after frame.reset().
  TClassification& Edited() { return *frame->EditedModel(); }
  // Answers what the frame asks: Inputs for text boxes and Answers for confirmations, both taken
  // in order, and OnExec in place of a dialog's own loop.
  TScopedPrompt p;
  TChecker list;
  TExternalScalar *x = nullptr, *y = nullptr;
  TClassifier* c = nullptr;
  // These belong to the open frame and must be looked up again when it is opened anew.
  QTreeWidget *classes = nullptr, *refs = nullptr;
};

TEST_F(ClassifierConfigTest, ListsShowTheModelAndTheBestClass) {
  EXPECT_EQ(Column(classes), (QStringList{"A", "B"}));
  EXPECT_EQ(Column(classes, 1), (QStringList{"0", "0"}));
  EXPECT_EQ(Column(refs), QStringList{"000"});
  test::ExpectColumnsShowTheirText(classes);
  test::ExpectColumnsShowTheirText(refs);
  test::ExpectFramedToolButtons(frame->tsClassification);  // the parameter set-up's bar
  test::ExpectFramedToolButtons(classes->parentWidget());  // the class and reference lists' bar
  // The point (1, 2.5) differs from A (1, 2) by 0.5 in y, and from B (10, 20) by 9 and 17.5.
  EXPECT_EQ(Text("SBarPanel1"), "A.000");
  EXPECT_EQ(Text("SBarPanel3"), "25.000");
  EXPECT_EQ(Text("SBarPanel5"), "34.5");
  // The parameter page has a tree named lv as well, so the search is limited to one page.
  QTreeWidget* features = Find<QTreeWidget>("lv", frame->tsFeatures);
  EXPECT_EQ(Column(features), (QStringList{"Measured", "A.000", "B.000"}));
  // Row 0 is the measured point. Column 1 holds the distance, and the parameters follow from
  // column 2, so column 3 is y.
  EXPECT_EQ(features->topLevelItem(0)->text(3), "2.5");
  EXPECT_EQ(features->headerItem()->text(2), "x");
  EXPECT_EQ(features->topLevelItem(1)->text(1), "25.0");
}

TEST_F(ClassifierConfigTest, TeachRenameDeleteInPlaceAndCancelKeepsIt) {
  ClickRow(classes, 0);
  // The classifier is not run again: teaching takes the current values of the inputs, here (3, 4).
  x->SetValue(3), y->SetValue(4);
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "001"}));
  EXPECT_EQ(Current(refs), "001");
  const TClassReference* r = Edited().FindClass("A")->GetReference(Edited().FindClass("A")->IndexOfReference("001"));
  EXPECT_EQ(r->Values, (TAttributeArr{3, 4}));
  EXPECT_NE(c->FeatureText().find("'001':(3.00,4.00)"), std::string::npos) << c->FeatureText();  // at once
  // renaming a reference to another's name is refused, to its own name does nothing
  p->Inputs = {QString("000"), QString("001"), QString("new")};
  test::PopupEntry(*p, refs, 1, "aRenRef");
  EXPECT_EQ(p->LastMessage(), "Duplicate name \"000\"");
  const int messages = p->Messages().size();
  test::PopupEntry(*p, refs, 1, "aRenRef");
  EXPECT_EQ(p->Messages().size(), messages);
  test::PopupEntry(*p, refs, 1, "aRenRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "new"}));
  // adding a class under a used name gives the invalid-name message
  p->Inputs = {QString("B"), QString("C-1"), QString("Cc")};
  for (int i = 0; i < 3; ++i) ClickTool(frame.get(), "tbAddClass");
  const QStringList msgs = p->Messages();
  EXPECT_EQ(msgs[msgs.size() - 2], "Invalid name \"B\" (may not contain .,;-'\")");
  EXPECT_EQ(msgs.last(), "Invalid name \"C-1\" (may not contain .,;-'\")");
  EXPECT_EQ(Column(classes), (QStringList{"A", "B", "Cc"}));
  EXPECT_EQ(Current(classes), "Cc");
  // the pages edit the tool's model: it has the teaching at once, and closing without applying
  // (Cancel) keeps it
  EXPECT_EQ(frame->EditedModel(), &c->Model());
  EXPECT_EQ(c->Model().Count(), 3);
  EXPECT_EQ(c->Model().FindClass("A")->Count(), 2);
  // Destroying the frame without Apply is the same as Cancel.
  frame.reset();
  EXPECT_EQ(c->Model().Count(), 3);
  EXPECT_EQ(c->Model().FindClass("A")->Count(), 2);
  // again, applied this time
  OpenFrame(*c);
  ShowPage("tsReferences");
  // The earlier pointers died with the first frame.
  classes = Find<QTreeWidget>("lvClasses");
  refs = Find<QTreeWidget>("lvReferences");
  ClickRow(classes, 0);
  ClickTool(frame.get(), "tbAddRef");
  Apply();
  EXPECT_EQ(c->Model().FindClass("A")->Count(), 3);
  // The new reference is 002, although the rename has made 001 free again.
  EXPECT_NE(c->FeatureText().find("'002':(3.00,4.00)"), std::string::npos) << c->FeatureText();
}

TEST_F(ClassifierConfigTest, DeleteMovesTheSelectionAndSetCode) {
  // 7 is accepted as the code of B, while x is no integer and brings up the message.
  p->Inputs = {QString("7"), QString("x")};
  ClickRow(classes, 1);
  test::PopupEntry(*p, classes, 1, "aSetCode");
  EXPECT_EQ(Column(classes, 1), (QStringList{"0", "7"}));
  test::PopupEntry(*p, classes, 1, "aSetCode");
  EXPECT_EQ(p->LastMessage(), "Invalid integer \"x\"");
  // The first deletion is declined and leaves both classes. The second removes B, the third A.
  p->Answers = {mrNo, mrYes, mrYes};
  ClickTool(frame.get(), "tbDelClass");
  EXPECT_EQ(Column(classes), (QStringList{"A", "B"}));
  ClickTool(frame.get(), "tbDelClass");  // the last class: the one before is selected
  EXPECT_EQ(Column(classes), QStringList{"A"});
  EXPECT_EQ(Current(classes), "A");
  ClickTool(frame.get(), "tbDelClass");
  EXPECT_EQ(classes->topLevelItemCount(), 0);
  EXPECT_EQ(refs->topLevelItemCount(), 0);
  // With no class left there is nothing to delete, so the button must be off.
  EXPECT_FALSE(Find<QToolButton>("tbDelClass")->isEnabled());
}

TEST_F(ClassifierConfigTest, GridEditsTakeNumbersWithAFullStopOnly) {
  ClickRow(classes, 0);
  // Stands in for the modal loop of the grid dialog. ASSERT macros return without a value and
  // cannot be used in a lambda that returns an int, hence the check with an early return.
  p->OnExec = [](QDialog& d) {
    auto* form = dynamic_cast<TGridForm*>(&d);
    EXPECT_TRUE(form);
    if (!form) return int(QDialog::Rejected);
    EXPECT_EQ(d.windowTitle(), "A");
    form->GridFrame->SetRange(QRect(1, 1, 1, 1), "2,5");  // a decimal comma: ignored
    form->GridFrame->SetRange(QRect(2, 1, 2, 1), "7.25");
    return int(QDialog::Accepted);
  };
  const QPoint at = refs->visualItemRect(refs->topLevelItem(0)).center();
  // The plain click selects the row before the double click opens its grid.
  QTest::mouseClick(refs->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(refs->viewport(), Qt::LeftButton, {}, at);
  const TClassReference* r = Edited().FindClass("A")->GetReference(0);
  // The first value is still 1 because the text with the comma was dropped. The second took 7.25.
  EXPECT_EQ(r->Values, (TAttributeArr{1, 7.25}));
  EXPECT_EQ(c->Model().FindClass("A")->GetReference(0)->Values, (TAttributeArr{1, 7.25}));  // at once
}

TEST_F(ClassifierConfigTest, ShowAllAndShowBest) {
  c->Model().Setup.MaxDistance.Used = true;
  c->Model().Setup.MaxDistance.ValueText = "100";
  // The limit changes the result at the next run, and the frame shows that after Update.
  c->Execute(nullptr);
  frame->Update();
  QTreeWidget* features = Find<QTreeWidget>("lv", frame->tsFeatures);
  EXPECT_EQ(Column(features), (QStringList{"Measured", "A.000", "B.000"}));
  // Showing all is on at first, so B is listed although it lies beyond the limit of 100. The
  // trigger turns it off, and B goes.
  Find<QAction>("aShowAll")->trigger();
  EXPECT_EQ(Column(features), (QStringList{"Measured", "A.000"}));
  Find<QAction>("aShowDeviation")->trigger();
  // The y column now shows the difference 2.5 - 2 instead of the reference's own value.
  EXPECT_EQ(features->topLevelItem(1)->text(3), "0.5");
  // "Show best" selects the best class after every run
  ClickRow(classes, 1);
  // Switching it on already moves the selection from B to A, without a new run.
  ClickTool(frame.get(), "tbShowBestRef");
  EXPECT_EQ(Current(classes), "A");
  // This is exactly the reference of B, so B becomes the best.
  x->SetValue(10), y->SetValue(20);
  c->Execute(nullptr);
  frame->Update();
  EXPECT_EQ(Current(classes), "B");
  EXPECT_EQ(Text("SBarPanel1"), "B.000");
}

// Equal distances are ordered by the reference's name, not by "class.reference".
TEST_F(ClassifierConfigTest, EqualDistancesSortByReferenceName) {
  // With the measured point (1, 2.5), A.zz at (1, 3) and B.aa at (1, 2) are both 0.5 away, as is
  // A.000.
  for (auto [cls, name, b] : {std::tuple{"A", "zz", 3.0}, std::tuple{"B", "aa", 2.0}}) {
    TClassReference* r = c->Model().FindClass(cls)->NewReference(name);
    r->Values = {1, b};
    r->Convert();
  }
  c->Execute(nullptr);
  frame->Update();
  QTreeWidget* features = Find<QTreeWidget>("lv", frame->tsFeatures);
  ASSERT_EQ(features->topLevelItemCount(), 5);
  EXPECT_EQ(features->topLevelItem(1)->text(1), features->topLevelItem(3)->text(1));
  // By reference name the three equal ones come as 000, aa, zz. By full name A.zz would stand
  // before B.aa.
  EXPECT_EQ(Column(features), (QStringList{"Measured", "A.000", "B.aa", "A.zz", "B.000"}));
}

// With "Show best" on, a reference taught to another class than the best stays selected.
TEST_F(ClassifierConfigTest, AddReferenceSelectsItUnderShowBest) {
  ClickTool(frame.get(), "tbShowBestRef");
  ASSERT_EQ(Current(classes), "A");
  ClickRow(classes, 1);
  // No run follows, so A is still the best when the reference is taught to B. Following the best
  // class would move the selection away from the new reference.
  x->SetValue(100), y->SetValue(100);
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Current(classes), "B");
  EXPECT_EQ(Current(refs), "001");
}

TEST_F(ClassifierConfigTest, ParameterSetupEdits) {
  ShowPage("tsClassification");
  QTreeWidget* lv = Find<QTreeWidget>("lv", frame->tsClassification);
  EXPECT_EQ(Column(lv), (QStringList{"x", "y"}));
  EXPECT_EQ(Column(lv, 1), (QStringList{"X.Value", "Y.Value"}));
  // "Active" on a selection whose first row is disabled enables every selected row
  Edited().Setup.GetParameter(0)->State = psDisabled;
  // The state was changed in the model directly, so the view has to be told before its button is
  // used.
  frame->ClassificatonSetupView->Update();
  lv->selectAll();
  ClickTool(frame->tsClassification, "tbActive");
  EXPECT_EQ(Edited().Setup.GetParameter(0)->State, psValid);
  EXPECT_EQ(Edited().Setup.GetParameter(1)->State, psValid);
  // conversion chosen from the list dialog; "None" clears the flag
  p->OnExec = [](QDialog& d) {
    auto* l = dynamic_cast<TListBoxDlg*>(&d);
    EXPECT_TRUE(l);
    if (!l) return int(QDialog::Rejected);
    l->SetSelected("Square root");
    return int(QDialog::Accepted);
  };
  ClickTool(frame->tsClassification, "tbConversion");
  // Both rows are selected, so checking the second one shows that the choice reaches the whole
  // selection.
  EXPECT_TRUE(Edited().Setup.GetParameter(1)->Convert);
  EXPECT_EQ(lv->topLevelItem(1)->text(5), "Square root");
  p->OnExec = [](QDialog& d) {
    static_cast<TListBoxDlg&>(d).SetSelected("None");
    return int(QDialog::Accepted);
  };
  ClickTool(frame->tsClassification, "tbConversion");
  EXPECT_FALSE(Edited().Setup.GetParameter(1)->Convert);
  // weight by input; a text that is no number leaves the weights
  p->Inputs = {QString("2.5"), QString("abc")};
  ClickTool(frame->tsClassification, "tbParameterWeight");
  EXPECT_EQ(Edited().Setup.GetParameter(0)->ParamWeight, 2.5);
  ClickTool(frame->tsClassification, "tbParameterWeight");
  EXPECT_EQ(Edited().Setup.GetParameter(0)->ParamWeight, 2.5);
  // the parameter dialog: OK only for a free valid name or the unchanged one
  ClickRow(lv, 0);
  p->OnExec = [](QDialog& d) {
    auto* name = d.findChild<QLineEdit*>("eName");
    auto* ok = d.findChild<QPushButton*>("bOK");
    EXPECT_TRUE(ok->isEnabled());  // its own name
    // y is the name of the other parameter, and a-b holds a character that names may not have.
    test::TypeInto(name, "y");
    EXPECT_FALSE(ok->isEnabled());
    test::TypeInto(name, "a-b");
    EXPECT_FALSE(ok->isEnabled());
    test::TypeInto(name, "renamed");
    EXPECT_TRUE(ok->isEnabled());
    auto* stats = d.findChild<QTreeWidget*>("lv");
    EXPECT_EQ(test::Column(stats), (QStringList{"Min", "Max", "Range", "Mean", "Std", "1/(max-min)", "1/Std", "1/(3*Std)"}));
    test::TypeInto(d.findChild<QLineEdit*>("eParameter"), "Nowhere.Value");
    // OK is clicked for its handler to take the fields over. The value returned below stands for
    // the result of the dialog's loop.
    QTest::mouseClick(ok, Qt::LeftButton);
    return int(QDialog::Accepted);
  };
  ClickTool(frame->tsClassification, "tbEdit");
  EXPECT_EQ(Edited().Setup.GetParameter(0)->Name, "renamed");
  EXPECT_EQ(Edited().Setup.GetParameter(0)->Parameter, "Nowhere.Value");
  // No tool is called Nowhere. The dialog accepts the text all the same, and the parameter goes
  // into the error state.
  EXPECT_EQ(Edited().Setup.GetParameter(0)->State, psError);
  // deleting two rows that are not neighbours keeps the remaining values
  Edited().AddParameter("z");
  Edited().SetupChanged();
  frame->ClassificatonSetupView->Update();
  lv->clearSelection();
  lv->topLevelItem(0)->setSelected(true);
  lv->topLevelItem(2)->setSelected(true);
  p->Answers = {mrYes};
  ClickTool(frame->tsClassification, "tbDel");
  ASSERT_EQ(Edited().Setup.Count(), 1);
  // B held 10 and 20 for the first two parameters, so 20 must be left. Once row 0 is removed, z
  // moves from index 2 to 1, and a deletion that kept the old indices would miss it.
  EXPECT_EQ(Edited().FindClass("B")->GetReference(0)->Values, TAttributeArr{20});
  // the constraints reach the tool on apply
  test::ClickOn(Find<QCheckBox>("cbUseMaxDistance"));
  Type("eMaxDistance", "X.Value");
  Apply();
  EXPECT_TRUE(c->Model().Setup.MaxDistance.Used);
  // The limit is kept as text, so it can name a result, as here, or hold a number such as 100.
  EXPECT_EQ(c->Model().Setup.MaxDistance.ValueText, "X.Value");
  EXPECT_EQ(c->Model().Setup.Count(), 1);
}

// Confirms every input box as it was preset, and keeps the preset texts.
class TConfirmingPrompt : public TScriptedPrompt {
 public:
  QStringList Presets;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent) override {
    // The answer of the base class is dropped, as the box is confirmed in any case. This method
    // does not assign value, so with no Inputs queued the handler gets its own preset back.
    TScriptedPrompt::InputQuery(caption, prompt, value, parent);
    Presets << value;
    return true;
  }
};

TEST_F(ClassifierConfigTest, TheWeightInputStartsWithTheWeightAsItIs) {
  ShowPage("tsClassification");
  QTreeWidget* lv = Find<QTreeWidget>("lv", frame->tsClassification);
  // So small a weight would read as 0 if the box showed it with a fixed number of decimals, and
  // confirming would then store that 0.
  Edited().Setup.GetParameter(0)->ParamWeight = 2.5e-20;
  Edited().Setup.GetParameter(1)->ParamWeight = 3;
  frame->ClassificatonSetupView->Update();
  lv->selectAll();
  // The plain pointer is kept because SetZylPrompt takes over ownership and hands back the
  // previous prompt.
  auto* confirming = new TConfirmingPrompt;
  std::unique_ptr<IPrompt> scripted = SetZylPrompt(std::unique_ptr<IPrompt>(confirming));
  ClickTool(frame->tsClassification, "tbParameterWeight");
  // Copied before the scripted prompt is put back, because that call ends the life of the
  // confirming one.
  const QStringList presets = confirming->Presets;
  SetZylPrompt(std::move(scripted));
  // One entry means that a single box was shown for the two selected parameters.
  EXPECT_EQ(presets, QStringList{"2.5e-20"});
  // confirmed unchanged: every selected parameter takes the first one's weight, not 0
  EXPECT_EQ(Edited().Setup.GetParameter(0)->ParamWeight, 2.5e-20);
  EXPECT_EQ(Edited().Setup.GetParameter(1)->ParamWeight, 2.5e-20);
}

// Handlers show a conversion error instead of letting it out.
TEST_F(ClassifierConfigTest, NoButtonLetsAConversionErrorOut) {
  // The helper returns the names of the offending buttons, so a failure lists them.
  EXPECT_EQ(test::ButtonsThatThrowOnEditsThatAreNoNumber(frame.get(), &*p), QStringList{});
}

}  // namespace
}  // namespace zyl
