/*
 * Drives the feature list editor, its statistics grid and the reference selection dialog through
 * simulated clicks and keys, then compares the list behind them with what the controls show.
 * Weights and limits stay in the controls until ControlsToList runs, while edits of classes,
 * references and feature details reach the list at once. The fixture binds one editor to a small
 * list of two classes and counts its change events. Modal dialogs are answered by a scripted
 * prompt, whose inputs, answers or handler must be set before the command that opens the dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QRegularExpression>

#include <cmath>

#include "checker/FeatureList.h"
#include "checker/ui/FeatureEdit.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"

namespace zyl {
namespace {

// A missing child is reported by name but null is still returned, because the ASSERT macros cannot
// be used in a function that returns a value.
template <class T>
T* Find(QObject& w, const QString& name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

// A click on a disabled button would be ignored without a word, so the state is checked first and
// the failure names the button.
void Click(QWidget& w, const QString& name) {
  auto* b = Find<QPushButton>(w, name);
  ASSERT_TRUE(b->isEnabled()) << name.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// Clears the edit and types key by key, so the edit sees user input; setText would not emit
// textEdited.
void Type(QWidget& w, const QString& name, const QString& text) {
  auto* e = Find<QLineEdit>(w, name);
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// Clicks a check box or radio button on its indicator.
void Tick(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  // Six pixels from the left at half height hits the indicator. The middle of a wide box may be
  // empty space that does not react.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Item views take mouse input on their viewport, and visualItemRect is given in the same
// coordinates.
void ClickRow(QTreeWidget* tree, int row) {
  QTreeWidgetItem* item = tree->topLevelItem(row);
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// A list of three features with two classes.
std::unique_ptr<TFeatureList> MakeList() {
  auto list = std::make_unique<TFeatureList>("LineFinder2", std::vector<std::string>{"Length", "Angle", "Gradient"});
  TFeatureClass* a = list->AddClass("Short");
  // Values stand in the order of the feature names: Length 10, Angle 0, Gradient 50.
  a->AddReference({10, 0, 50}, "001");
  a->AddReference({20, 0, 70}, "002");
  TFeatureClass* b = list->AddClass("Long");
  // "001" appears in both classes, as reference names need to be unique only within their class.
  b->AddReference({100, 90, 60}, "001");
  return list;
}

class FeatureEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clipboard is shared by all tests and decides whether pasting is enabled, so each test
    // starts with an empty one.
    QGuiApplication::clipboard()->clear();
    list = MakeList();
    edit.ListTypeName = "LineFinder2";
    // The handlers count events instead of checking them, so a test can compare the numbers before
    // and after a step.
    edit.OnFeatureListChanged = [this](TFeatureEdit*) { ++listChanged; };
    edit.OnReferencesChanged = [this](TFeatureEdit*) { ++refsChanged; };
    edit.resize(800, 420);
    edit.SetFeatureList(list.get());
    edit.show();
    classes = Find<QTreeWidget>(edit, "lvClasses");
    refs = Find<QTreeWidget>(edit, "lvReferences");
  }
  QAction* Action(const char* name) { return Find<QAction>(edit, name); }

  // Declared before the editor on purpose: members are destroyed in reverse order, so the editor
  // goes first and never holds a pointer to a deleted list.
  std::unique_ptr<TFeatureList> list;
  TFeatureEdit edit;
  QTreeWidget* classes = nullptr;
  QTreeWidget* refs = nullptr;
  int listChanged = 0, refsChanged = 0;
};

TEST_F(FeatureEditTest, ShowsClassesReferencesAndPerFeatureControls) {
  ASSERT_EQ(classes->topLevelItemCount(), 2);
  EXPECT_EQ(classes->topLevelItem(0)->text(0), "Short");
  EXPECT_EQ(classes->headerItem()->text(1), "Vis");
  // One column for the reference name and one for each of the three features.
  ASSERT_EQ(refs->columnCount(), 4);
  EXPECT_EQ(refs->headerItem()->text(2), "Angle");
  ASSERT_EQ(refs->topLevelItemCount(), 2);
  EXPECT_EQ(refs->topLevelItem(1)->text(1), "20.000");
  ClickRow(classes, 1);
  ASSERT_EQ(refs->topLevelItemCount(), 1);
  EXPECT_EQ(refs->topLevelItem(0)->text(2), "90.000");
  // columns as wide as their names and values: all four seen whole, without scrolling
  test::ExpectColumnsShowTheirText(refs);
  QApplication::processEvents();
  EXPECT_EQ(refs->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(Find<QCheckBox>(edit, "cbFeature1")->text(), "Angle");
  // The button's letter tells the kind of feature: "F" here, "S" once a static value has been set.
  EXPECT_EQ(Find<QPushButton>(edit, "bFeature2")->text(), "F");
  EXPECT_EQ(Find<QPushButton>(edit, "bSetWeight")->toolTip(), "Calculate all weights");
  // a second list is not bound
  TFeatureList other("Other", {"X"});
  edit.SetFeatureList(&other);
  EXPECT_EQ(edit.FeatureList(), list.get());
  // Three boxes, not one: the refused list with its single feature did not rebuild the controls
  // either.
  EXPECT_EQ(edit.findChildren<QCheckBox*>(QRegularExpression("^cbFeature")).size(), 3);
}

TEST_F(FeatureEditTest, AutomaticWeightsFollowTheWeighting) {
  // auto is on by default: 1/(max-min) over Length 10,20,100 = 1/90; Angle 0,0,90 = 1/90;
  // Gradient 50,70,60 = 1/20
  EXPECT_EQ(Find<QLineEdit>(edit, "eWeight0")->text(), "0.01111");
  EXPECT_EQ(Find<QLineEdit>(edit, "eWeight2")->text(), "0.05000");
  // While the weights are automatic, the edits and the calculate button are locked, so nothing
  // typed can compete with the computed values.
  EXPECT_FALSE(Find<QLineEdit>(edit, "eWeight0")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(edit, "bSetWeight")->isEnabled());
  // the list's weights change only when ControlsToList runs
  EXPECT_FLOAT_EQ(list->GetFeatureWeight(0), 1.0f);
  // showing the list again keeps the automatic weights, not stale stored ones
  list->SetFeatureWeight(0, 7);
  // The stored 7 would appear as "7.00000" if the list's weight were taken over; the computed 1/90
  // is shown instead.
  edit.ListToControls();
  EXPECT_EQ(Find<QLineEdit>(edit, "eWeight0")->text(), "0.01111");
  auto* mode = Find<QComboBox>(edit, "cbSelectedWeight");
  mode->setCurrentIndex(1);  // 1/Std
  EXPECT_EQ(Find<QLineEdit>(edit, "eWeight2")->text().toStdString(),
            FormatInvariant("%.5f", 1.0 / list->FeatureStd(2)));
  mode->setCurrentIndex(3);
  // Mode 3 gives a plain weight of 1, whatever the references hold.
  EXPECT_EQ(Find<QLineEdit>(edit, "eWeight0")->text(), "1.00000");
  edit.ControlsToList();
  EXPECT_EQ(list->SelectedWeight, 3);
  // The apply writes the shown weight over the 7 stored above.
  EXPECT_FLOAT_EQ(list->GetFeatureWeight(0), 1.0f);
}

TEST_F(FeatureEditTest, EqualReferencesGiveWeightOneAndManualWeightsAreKept) {
  TFeatureList same("LineFinder2", {"A", "B"});
  same.AddClass("C")->AddReference({5, 1}, "001");
  same.GetClass(0)->AddReference({5, 3}, "002");
  TFeatureEdit e;
  e.SetFeatureList(&same);
  // Feature A is 5 in both references, so its range is 0 and 1/range cannot be formed; the weight
  // falls back to 1. Feature B runs from 1 to 3, which gives 1/2.
  EXPECT_EQ(Find<QLineEdit>(e, "eWeight0")->text(), "1.00000");
  EXPECT_EQ(Find<QLineEdit>(e, "eWeight1")->text(), "0.50000");
  // Turning the automatic mode off unlocks the edits and keeps typed weights from being computed
  // over.
  Tick(Find<QCheckBox>(e, "cbAutoWeight"));
  ASSERT_TRUE(Find<QLineEdit>(e, "eWeight0")->isEnabled());
  Type(e, "eWeight0", "2,5");
  e.ControlsToList();
  EXPECT_FLOAT_EQ(same.GetFeatureWeight(0), 2.5f);
  EXPECT_FALSE(same.AutoWeight);
  Type(e, "eWeight1", "x");
  // The unreadable second weight makes the whole apply throw, and the first weight must still be
  // 2.5 afterwards.
  EXPECT_THROW(e.ControlsToList(), EConvertError);
  EXPECT_FLOAT_EQ(same.GetFeatureWeight(0), 2.5f);
}

TEST_F(FeatureEditTest, LimitsAndConstraintsRoundTrip) {
  auto* constraints = Find<QCheckBox>(edit, "cbConstraintsActive");
  auto* only = Find<QCheckBox>(edit, "cbActiveClassesOnly");
  EXPECT_TRUE(constraints->isChecked());
  EXPECT_TRUE(only->isEnabled());
  Tick(constraints);
  EXPECT_FALSE(only->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(edit, "eMaxDistance")->isEnabled());
  // The distance edit depends on its own box alone: it becomes enabled here although the
  // constraints were just switched off.
  Tick(Find<QCheckBox>(edit, "cbMaxDistanceActive"));
  ASSERT_TRUE(Find<QLineEdit>(edit, "eMaxDistance")->isEnabled());
  Type(edit, "eMaxDistance", "12.25");
  // Features start active, so one click switches feature 1 off and leaves its neighbours as they
  // are.
  Tick(Find<QCheckBox>(edit, "cbFeature1"));
  edit.ControlsToList();
  EXPECT_FALSE(list->ConstraintsActive);
  EXPECT_TRUE(list->MaxDistanceActive);
  EXPECT_FLOAT_EQ(list->MaxDistance, 12.25f);
  EXPECT_FALSE(list->GetFeatureActive(1));
  EXPECT_TRUE(list->GetFeatureActive(0));
  // The other direction: values set in the list reach the controls, and their enabled state, only
  // through ListToControls.
  list->MinSeparation = 33;
  list->MinSeparationActive = true;
  edit.ListToControls();
  EXPECT_EQ(Find<QLineEdit>(edit, "eMinSeparation")->text(), "33.000");
  EXPECT_TRUE(Find<QLineEdit>(edit, "eMinSeparation")->isEnabled());
}

TEST_F(FeatureEditTest, ClassNamesAreChecked) {
  struct Case {
    const char* name;
    bool taken;
  } cases[] = {{"Dirt", true},  {"a.b", false}, {"   ", false}, {"Short", false}, {"x,y", false},
               {"p;q", false},  {"m-n", false}, {"it's", false}, {"\"q\"", false}, {" Spot ", true}};
  for (const Case& c : cases) {
    // A new prompt for each case, so messages of earlier names are not counted again.
    TScopedPrompt p;
    p->Inputs = {QString(c.name)};
    const int before = list->Count();
    QTest::mouseClick(edit.findChild<QToolBar*>("tbClasses")->widgetForAction(Action("aAddClass")), Qt::LeftButton);
    if (c.taken) {
      EXPECT_EQ(list->Count(), before + 1) << c.name;
      EXPECT_TRUE(p->Messages().isEmpty()) << c.name;
      EXPECT_EQ(edit.SelectedClass(), list->GetClass(list->Count() - 1)) << c.name;
    } else {
      EXPECT_EQ(list->Count(), before) << c.name;
      ASSERT_EQ(p->Messages().size(), 1) << c.name;
      EXPECT_EQ(p->LastMessage(),
                QString("Invalid or duplicate name \"%1\" (may not contain \".,;-')").arg(c.name));
    }
  }
  // Spaces around a name are cut off before it is stored. Index 3 follows from the accepted names:
  // Short, Long, Dirt, Spot.
  EXPECT_EQ(list->GetClass(3)->Name, "Spot");
  // renaming to a name of another class is refused, to its own name accepted
  ClickRow(classes, 0);
  TScopedPrompt p;
  // One input per rename: "Long" belongs to the other class and is refused, "Short" is the class's
  // own name and passes, "Tiny" is free. That makes exactly one message for three calls.
  p->Inputs = {QString("Long"), QString("Short"), QString("Tiny")};
  edit.RenameClass();
  EXPECT_EQ(p->LastMessage(), "Invalid or duplicate name \"Long\" (may not contain \".,;-')");
  edit.RenameClass();
  edit.RenameClass();
  EXPECT_EQ(list->GetClass(0)->Name, "Tiny");
  EXPECT_EQ(p->Records[0].Text, "Name");
  EXPECT_EQ(p->Messages().size(), 1);
}

TEST_F(FeatureEditTest, DeleteClassMovesTheSelectionAndAsksFirst) {
  TScopedPrompt p;
  p->Inputs = {QString("Third")};
  edit.AddClass();
  ASSERT_EQ(classes->topLevelItemCount(), 3);
  // One answer for each of the three deletions. The first is refused, so the class is still there
  // for the second call.
  p->Answers = {mrNo, mrYes, mrYes};
  ClickRow(classes, 1);
  edit.DeleteClass();
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(p->LastMessage(), "Delete class \"Long\"");
  edit.DeleteClass();
  ASSERT_EQ(list->Count(), 2);
  // The selection stays at the same position, where "Third" has moved up. When the last class
  // goes, there is none at that position and the selection falls back to the one before, "Short".
  EXPECT_EQ(edit.SelectedClass()->Name, "Third");
  edit.DeleteClass();
  EXPECT_EQ(edit.SelectedClass()->Name, "Short");
  EXPECT_GE(refsChanged, 2);
  p->Answers = {mrYes};
  edit.DeleteAllClasses();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(p->LastMessage(), "Delete all classes");
  EXPECT_FALSE(Action("aDeleteClass")->isEnabled());
}

TEST_F(FeatureEditTest, IncludedFollowsTheCheckBox) {
  QTreeWidgetItem* item = classes->topLevelItem(1);
  const QRect r = classes->visualItemRect(item);
  // the check box sits at the left of the first column
  const int before = refsChanged;
  // Set through the item instead of a click; the tree reports the change in the same way, and the
  // editor writes it into the class.
  item->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(list->GetClass(1)->Included);
  EXPECT_GT(refsChanged, before);
  (void)r;
}

TEST_F(FeatureEditTest, AddReferenceNamesTheFirstFreeNumber) {
  TFeatureClass* c = list->AddClass("Gap");
  c->AddReference({1, 1, 1}, "002");
  // "002" is taken, so the three calls get the free numbers 001, 003 and 004. They are appended in
  // the order of the calls and not sorted in, which leaves "002" at index 0.
  for (int i = 0; i < 3; ++i) edit.AddReference("Gap", {float(i), 2, 3});
  ASSERT_EQ(c->Count(), 4);
  EXPECT_EQ(c->GetReference(1)->Name, "001");
  EXPECT_EQ(c->GetReference(2)->Name, "003");
  EXPECT_EQ(c->GetReference(3)->Name, "004");
  EXPECT_EQ(edit.SelectedClass(), c);
  EXPECT_EQ(refs->topLevelItemCount(), 4);
  EXPECT_EQ(refsChanged, 3);
  // An unknown class name is ignored: no class is created and no event is sent.
  edit.AddReference("Nobody", {1, 2, 3});
  EXPECT_EQ(refsChanged, 3);
}

TEST_F(FeatureEditTest, AddReferenceAsksTheHost) {
  std::vector<std::string> names;
  std::string selected;
  bool can = false;
  EXPECT_FALSE(Action("aAddReference")->isEnabled());
  // The flag is captured by reference, so the host's answer can be changed between two clicks
  // without setting the handler again.
  edit.OnCanGetReferences = [&](TFeatureEdit*) { return can; };
  edit.OnGetReferences = [&](TFeatureEdit*, const std::vector<std::string>& n, const std::string& s) {
    names = n;
    selected = s;
  };
  ClickRow(classes, 1);
  auto* button = edit.findChild<QToolBar*>("tbClasses")->widgetForAction(Action("aAddReference"));
  // The command stays enabled while the host's answer is no. The host is asked at the click, and
  // the first click therefore ends without a request for references.
  ASSERT_TRUE(Action("aAddReference")->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(names.empty());
  can = true;
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(names, (std::vector<std::string>{"Short", "Long"}));
  EXPECT_EQ(selected, "Long");
}

TEST_F(FeatureEditTest, EditRenameEnableAndDeleteReferences) {
  ClickRow(refs, 1);
  ASSERT_EQ(edit.SelectedReference()->Name, "002");
  TScopedPrompt p;
  // The handler works on the dialog without running its loop and passes on the result that the OK
  // click has set.
  p->OnExec = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Edit reference \"002\"");
    EXPECT_EQ(Find<QLabel>(d, "lItem2")->text(), "Gradient");
    EXPECT_EQ(Find<QLineEdit>(d, "eValue0")->text(), "20.000");
    Type(static_cast<QWidget&>(d), "eValue1", "4,5");
    Click(d, "bOK");
    return d.result();
  };
  edit.EditReference();
  EXPECT_FLOAT_EQ(list->GetClass(0)->GetReference(1)->Values[1], 4.5f);
  EXPECT_EQ(refs->topLevelItem(1)->text(2), "4.500");
  // a bad value keeps the dialog open with a message
  p->OnExec = [](QDialog& d) {
    Type(static_cast<QWidget&>(d), "eValue0", "abc");
    Click(d, "bOK");
    EXPECT_TRUE(d.isVisible());
    // OK has refused the text, so the handler has to end the dialog itself, as a cancel would. The
    // old value of 20 must still be in the reference.
    return int(QDialog::Rejected);
  };
  edit.EditReference();
  EXPECT_EQ(p->Messages().size(), 1);
  EXPECT_FLOAT_EQ(list->GetClass(0)->GetReference(1)->Values[0], 20.0f);

  p->Inputs = {QString("001"), QString("x7")};
  edit.RenameReference();
  EXPECT_EQ(p->LastMessage(), "Invalid or duplicate name \"001\" (may not contain \".,;-')");
  edit.RenameReference();
  EXPECT_EQ(list->GetClass(0)->GetReference(1)->Name, "x7");
  // Renaming rebuilds what is shown, yet the same reference must remain selected for the commands
  // that follow.
  EXPECT_EQ(edit.SelectedReference()->Name, "x7");

  ASSERT_TRUE(Action("aEnabled")->isChecked());
  Action("aEnabled")->trigger();
  EXPECT_FALSE(list->GetClass(0)->GetReference(1)->Enabled);
  EXPECT_FALSE(Action("aEnabled")->isChecked());

  p->Answers = {mrYes};
  edit.DeleteReference();
  EXPECT_EQ(p->LastMessage(), "Delete reference \"x7\"");
  ASSERT_EQ(list->GetClass(0)->Count(), 1);
  // The last row was deleted, so the selection moves to the one before it.
  EXPECT_EQ(edit.SelectedReference()->Name, "001");
  p->Answers = {mrYes};
  edit.DeleteAllReferences();
  EXPECT_EQ(p->LastMessage(), "Delete all references for \"Short\"");
  // Only the selected class is emptied; both classes remain in the list.
  EXPECT_EQ(list->GetClass(0)->Count(), 0);
  EXPECT_EQ(list->Count(), 2);
}

// OK in the details dialog writes static value and function into the list without ControlsToList,
// and the main editor then updates its button, image and automatic weight.
TEST_F(FeatureEditTest, FeatureDetailsGoStraightIntoTheList) {
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    EXPECT_EQ(Find<QLabel>(d, "lFeatureName")->text(), "Gradient");
    auto* value = Find<QLineEdit>(d, "eStaticValue");
    EXPECT_FALSE(value->isEnabled());
    Tick(Find<QCheckBox>(d, "cbStatic"));
    EXPECT_TRUE(value->isEnabled());
    Type(static_cast<QWidget&>(d), "eStaticValue", "7.5");
    // Button 1 is the square root. Automatic weights use the function's result, so Gradient's
    // range becomes 8.367 - 7.071 = 1.296 and its weight about 0.772.
    Tick(Find<TRadioGroup>(d, "rgFunction")->Button(1));
    Click(d, "bOK");
    return d.result();
  };
  const int before = listChanged;
  Click(edit, "bFeature2");
  EXPECT_EQ(edit.FeatureButtonIndex(), 2);
  EXPECT_TRUE(list->GetFeatureStatic(2));
  EXPECT_FLOAT_EQ(list->GetFeatureValue(2), 7.5f);
  EXPECT_EQ(list->GetFeatureFuncType(2), ffSquareRoot);
  auto* b = Find<QPushButton>(edit, "bFeature2");
  EXPECT_EQ(b->text(), "S");
  EXPECT_EQ(b->toolTip(), "Static value: 7.50000");
  EXPECT_EQ(Find<TFuncImage>(edit, "iFunc2")->Func(), 1);
  EXPECT_GT(listChanged, before);
  // square root weights: range of sqrt(50..70)
  EXPECT_EQ(Find<QLineEdit>(edit, "eWeight2")->text().toStdString(),
            FormatInvariant("%.5f", 1.0 / (std::sqrt(70.0f) - std::sqrt(50.0f))));
  // a value that is no number reads as 0
  p->OnExec = [](QDialog& d) {
    Type(static_cast<QWidget&>(d), "eStaticValue", "--");
    Click(d, "bOK");
    return d.result();
  };
  Click(edit, "bFeature2");
  EXPECT_FLOAT_EQ(list->GetFeatureValue(2), 0.0f);
}

TEST_F(FeatureEditTest, DisplayColorAndHiding) {
  ClickRow(classes, 0);
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 0, 0));
    return int(QDialog::Accepted);
  };
  edit.SetDisplayColor();
  // Red sits in the lowest byte, so the stored number is 0x0000FF for QColor(255, 0, 0), the
  // reverse of the usual web notation.
  EXPECT_EQ(list->GetClass(0)->DisplayColor, 0x0000FFu);
  EXPECT_FALSE(classes->topLevelItem(0)->icon(1).isNull());
  EXPECT_TRUE(classes->topLevelItem(1)->icon(1).isNull());
  edit.ClearDisplayColor();
  EXPECT_EQ(list->GetClass(0)->DisplayColor, kNoDisplayColor);
  // Hiding takes away the column and the command together, so no colour can be set that would not
  // be seen.
  edit.HideDisplayColor();
  EXPECT_TRUE(classes->isColumnHidden(1));
  EXPECT_FALSE(Action("aSetDisplayColor")->isVisible());
}

TEST_F(FeatureEditTest, CopyAndPasteClassesChecksTheListType) {
  edit.CopyAllClasses();
  EXPECT_TRUE(Action("aPasteClasses")->isEnabled());
  // Kept so that the same text can be put back after the plain text has replaced it.
  const QString copied = QGuiApplication::clipboard()->text();
  // another editor of the same kind takes them
  TFeatureList target("LineFinder2", {"Length", "Angle", "Gradient"});
  TFeatureEdit other;
  other.ListTypeName = "LineFinder2";
  other.SetFeatureList(&target);
  // This editor was created after the copy, so it must look at the clipboard when it is set up and
  // not rely on a change event alone.
  ASSERT_TRUE(Find<QAction>(other, "aPasteClasses")->isEnabled());
  Find<QAction>(other, "aPasteClasses")->trigger();
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.GetClass(1)->GetReference(0)->Values[1], 90.0f);
  // an editor of another tool kind stays disabled
  TFeatureList blobs("Blob4", {"Length", "Angle", "Gradient"});
  TFeatureEdit blobEdit;
  blobEdit.ListTypeName = "Blob4";
  blobEdit.SetFeatureList(&blobs);
  EXPECT_FALSE(Find<QAction>(blobEdit, "aPasteClasses")->isEnabled());
  // Called past the disabled command: the method checks the list type itself, and the list of the
  // other kind stays empty.
  blobEdit.PasteClasses();
  EXPECT_EQ(blobs.Count(), 0);
  // a clipboard change updates the command: plain text disables pasting
  QGuiApplication::clipboard()->setText("hello");
  // Gives a clipboard notification that arrives through the event loop the chance to reach the
  // editor before the check.
  QCoreApplication::processEvents();
  EXPECT_FALSE(Find<QAction>(other, "aPasteClasses")->isEnabled());
  QGuiApplication::clipboard()->setText(copied);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Find<QAction>(other, "aPasteClasses")->isEnabled());
}

TEST(FeatureStatisticsTest, ShowsOneRowPerFeature) {
  auto list = MakeList();
  // The figures are taken after the function is applied: Length runs from 10 to 100, so its
  // squares run from 100 to 10000.
  list->SetFeatureFuncType(0, ffSquare);
  TFeatureStatistics stats;
  stats.SetFeatureList(list.get());
  auto* grid = Find<QTableWidget>(stats, "sgStatistics");
  ASSERT_EQ(grid->rowCount(), 3);
  ASSERT_EQ(grid->columnCount(), 6);
  EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), "Std");
  EXPECT_EQ(grid->item(0, 0)->text(), "Length");
  EXPECT_EQ(grid->item(0, 1)->text(), "Square");
  EXPECT_EQ(grid->item(0, 2)->text(), "100.00");
  EXPECT_EQ(grid->item(0, 3)->text(), "10000.00");
  EXPECT_EQ(grid->item(2, 4)->text(), "60.00");
  // Gradient 50, 70, 60: std = sqrt(3*11400 - 180^2)/3
  EXPECT_EQ(grid->item(2, 5)->text(), "8.16");
  list->GetClass(0)->AddReference({0, 0, 0}, "003");
  // The grid is filled again on request; the added zeros pull Gradient's minimum from 50 down to
  // 0.
  stats.UpdateList();
  EXPECT_EQ(grid->item(2, 2)->text(), "0.00");
}

TEST(SelectReferenceDlgTest, ShowsOptionsPicksObjectsAndAddsThem) {
  TSelectReferenceDlg dlg;
  std::vector<int> modes, selected;
  std::vector<std::pair<std::string, int>> added;
  int count = 20;
  dlg.OnShowOpts = [&](TSelectReferenceDlg*, int m) { modes.push_back(m); };
  dlg.OnGetCount = [&](TSelectReferenceDlg*) { return count; };
  dlg.OnSelectObject = [&](TSelectReferenceDlg*, int n) { selected.push_back(n); };
  dlg.SetClassNames({"Short", "Long"});
  dlg.SelectClass("Long");
  EXPECT_FALSE(Find<QPushButton>(dlg, "bOK")->isEnabled());  // no set-reference handler yet
  dlg.OnSetReference = [&](TSelectReferenceDlg*, const std::string& c, int i) { added.emplace_back(c, i); };
  // Showing the dialog starts the first round: it reports mode 0, asks for the count, fills the
  // group and selects the first object. The handlers have to be set before this.
  dlg.show();
  EXPECT_EQ(modes, std::vector<int>{0});
  EXPECT_TRUE(Find<QRadioButton>(dlg, "rbShowAll")->isChecked());
  auto* select = Find<TRadioGroup>(dlg, "rgSelect");
  ASSERT_EQ(select->Count(), 20);
  EXPECT_EQ(select->Columns(), 3);
  EXPECT_EQ(select->ItemIndex(), 0);
  // The selection handler counts objects from 1, so item 0 is reported as 1.
  EXPECT_EQ(selected, std::vector<int>{1});
  count = 5;
  Tick(Find<QRadioButton>(dlg, "rbShowUnclassified"));
  EXPECT_EQ(modes.back(), 2);
  // Changing the filter asks for the count again. Twenty objects needed three columns, five fit
  // into one.
  ASSERT_EQ(select->Count(), 5);
  EXPECT_EQ(select->Columns(), 1);
  Tick(select->Button(3));
  EXPECT_EQ(selected.back(), 4);
  Click(dlg, "bAdd");
  ASSERT_EQ(added.size(), 1u);
  // Unlike the selection handler, this one gets the index from 0: the same fourth button was
  // reported as 4 above and is added as 3.
  EXPECT_EQ(added[0], (std::pair<std::string, int>{"Long", 3}));
  EXPECT_TRUE(dlg.isVisible());
  // After the first addition there is nothing left to confirm or cancel, so the two buttons give
  // way to Close and the dialog stays open for more.
  EXPECT_FALSE(Find<QPushButton>(dlg, "bOK")->isVisible());
  EXPECT_FALSE(Find<QPushButton>(dlg, "bCancel")->isVisible());
  EXPECT_TRUE(Find<QPushButton>(dlg, "bClose")->isVisible());
  count = 0;
  Tick(Find<QRadioButton>(dlg, "rbShowClassified"));
  EXPECT_EQ(select->Count(), 0);
  // With no objects there is nothing selected, so adding must be blocked.
  EXPECT_FALSE(Find<QPushButton>(dlg, "bAdd")->isEnabled());
  Click(dlg, "bClose");
  EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace zyl
