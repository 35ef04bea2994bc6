// The toolbox family's frames and the alias editor: every defined control, settings ->
// controls -> settings, the frames' own commands, driven with real events.
#include <QAction>
#include <QToolBar>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/EditValues.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "scripting/ui/PythonEditor.h"
#include "tests/support/FrameTester.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "tools/toolbox/DataImport.h"
#include "tools/toolbox/PythonScript.h"
#include "tools/toolbox/ToolBox.h"
#include "tools/toolbox/ToolImport.h"
#include "tools/toolbox/ToolboxToolsRegistration.h"
#include "tools/toolbox/ui/DataImportConfig.h"
#include "tools/toolbox/ui/ParameterAliasView.h"
#include "tools/toolbox/ui/PythonScriptConfig.h"
#include "tools/toolbox/ui/ToolBoxConfig.h"
#include "tools/toolbox/ui/ToolImportConfig.h"
#include "tools/toolbox/ui/ToolboxToolFrames.h"
#include "checker/ui/ToolListViewFactory.h"
#include "toolui/ToolListViewRegistration.h"

namespace zyl {
namespace {

// Opens the setup frames of the toolbox, data import, tool import and Python script tools, works
// them with clicks and typed text, and checks what reaches the tools. Each test starts from an
// outer list holding Src and Box, with Sc and Pt inside Box. Frame settings stay in the controls
// until Apply validates and writes them, while editing, renaming or deleting an alias changes the
// toolbox at once. Modal dialogs are answered through prompt: OnExec plays the user in a dialog,
// Inputs fills the input box, and the messages shown are recorded.
class ToolboxFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterToolboxTools());
    ASSERT_TRUE(RegisterDataTools());
    ASSERT_TRUE(RegisterExternalTools());
    ASSERT_TRUE(RegisterToolboxToolFrames());
    ASSERT_TRUE(RegisterToolListView());
    // These casts are unchecked, so the class name and the pointer type must agree on each line.
    // The order counts too: dialogs below pick a tool by its row, and row 0 is Src in the outer
    // list and Sc in the inner one.
    src = static_cast<TExternalScalar*>(list.AddTool(0, "TExternalScalar", "Src"));
    box = static_cast<TToolBox*>(list.AddTool(1, "TToolBox", "Box"));
    sc = static_cast<TExternalScalar*>(box->InnerList().AddTool(0, "TExternalScalar", "Sc"));
    pt = static_cast<TExternalPoint*>(box->InnerList().AddTool(1, "TExternalPoint", "Pt"));
  }
  template <class F>
  std::unique_ptr<F> FrameFor(TCustomCheckerTool& tool) {
    return test::MakeFrameFor<F>(tool);
  }
  template <class W = QWidget>
  static W* Find(QWidget* f, const char* name) {
    return test::FindIn<W>(f, name);
  }
  static void Click(QWidget* f, const char* name) { test::ClickOn(Find<QPushButton>(f, name)); }
  static void Type(QWidget* f, const char* name, const QString& text) { test::TypeInto(Find<QLineEdit>(f, name), text); }
  static double Num(QWidget* f, const char* name) { return TextToFloat(Find<QLineEdit>(f, name)->text()); }
  // The frame stands here without its dialog and so without an Apply button; the two steps are
  // called by hand, validation before the write.
  static void Apply(TCustomCheckerToolConfig& f) {
    f.ValidateControls();
    f.ControlsToTool();
  }

  TChecker list;
  TExternalScalar* src = nullptr;
  TToolBox* box = nullptr;
  TExternalScalar* sc = nullptr;
  TExternalPoint* pt = nullptr;
  TScopedPrompt prompt;
};

TEST_F(ToolboxFrames, ToolBoxFrameRoundTripsItsSettings) {
  box->Origo->X->Constant = 10;
  box->Origo->Y->Constant = 20;
  box->Rotation->Z->Constant = 45;
  box->ResetExported = true;
  box->Pass->Constant = 0;
  box->PassDescription->Constant = "fine";
  box->ErrorDescription->Constant = "bad";
  box->VisOffset->X->Constant = 3;
  box->AxisLength->Z->Constant = 12;
  box->SetChildReference(pt);
  // Kind 2 goes with a tool, which the location combo then shows by name; kind 0, set further
  // down, takes none.
  box->SetVisReference(2, pt);
  auto f = FrameFor<TToolBoxConfig>(*box);
  for (const char* n : {"CheckerToolView", "ParameterAliasView", "cbResetExported", "cbReference", "cbOutReference",
                        "eOrigoX", "eOrigoY", "eOrigoZ", "eRotationX", "eRotationY", "eRotationZ", "bPasteROI",
                        "bCopyROI", "cbShowToolbox", "eAxisX", "eAxisY", "eAxisZ", "cbVisLocation", "ePass",
                        "ePassDesc", "eErrDesc", "eVisOffsetX", "eVisOffsetY", "eVisOffsetZ", "bPasteVisOffset",
                        "bCopyVisOffset", "OverlayColorSelector", "eOrigoXBrowse"})
    EXPECT_NE(f->findChild<QWidget*>(n), nullptr) << n;
  // The setup pages open on the exports, whatever settings the toolbox holds here.
  EXPECT_EQ(Find<QTabWidget>(f.get(), "pcSetup")->currentWidget(), f->tsExports);
  EXPECT_EQ(f->cbOutReference->currentText(), "Pt");
  EXPECT_EQ(f->cbVisLocation->currentText(), "Pt");
  EXPECT_EQ(f->cbVisLocation->itemText(0), "<Origo>");
  // Changes the toolbox behind the open frame. The controls still hold the values read on opening,
  // so when Apply brings back 10, 45, "fine" and the rest, they can only have come from the
  // controls.
  box->Origo->X->Constant = 0;
  box->Rotation->Z->Constant = 0;
  box->ResetExported = false;
  box->Pass->Constant = 1;
  box->PassDescription->Constant = "";
  box->VisOffset->X->Constant = 0;
  box->AxisLength->Z->Constant = 30;
  box->SetChildReference(nullptr);
  box->SetVisReference(0);
  Apply(*f);
  EXPECT_FLOAT_EQ(box->Origo->X->Constant, 10);
  EXPECT_FLOAT_EQ(box->Origo->Y->Constant, 20);
  EXPECT_FLOAT_EQ(box->Rotation->Z->Constant, 45);
  EXPECT_TRUE(box->ResetExported);
  EXPECT_EQ(box->Pass->Constant, 0);
  EXPECT_EQ(box->PassDescription->Constant, "fine");
  EXPECT_EQ(box->ErrorDescription->Constant, "bad");
  EXPECT_FLOAT_EQ(box->VisOffset->X->Constant, 3);
  EXPECT_FLOAT_EQ(box->AxisLength->Z->Constant, 12);
  // Pt was replaced by null above, so the reference too has travelled through its combo and back.
  EXPECT_EQ(box->ChildReference(), pt);
  EXPECT_EQ(box->VisReferenceKind(), 2);
  EXPECT_EQ(box->VisReferenceTool(), pt);
  // Typed placement reaches the toolbox's system on apply.
  Type(f.get(), "eOrigoX", "5");
  Type(f.get(), "eRotationZ", "90");
  // The first entry means no reference, which leaves the system checked below to the typed origin
  // and rotation alone.
  f->cbOutReference->setCurrentIndex(0);
  Apply(*f);
  EXPECT_EQ(box->ChildReference(), nullptr);
  // The inverse leads from the toolbox's coordinates to the outer ones. Own point (1, 0) turned by
  // 90 degrees is (0, 1), and the origin (5, 20) added gives (5, 21).
  const M33f inv = InvertMatrix33(box->ChildSystem);
  EXPECT_NEAR(TransformXYf({1, 0}, inv).x, 5, 1e-4);
  EXPECT_NEAR(TransformXYf({1, 0}, inv).y, 21, 1e-4);
}

// An open frame forces ShowToolbox on and keeps the stored choice in its check box. The choice
// goes back into the list when the frame is destroyed: the old one without Apply, the new one
// after it.
TEST_F(ToolboxFrames, ShowToolboxIsHeldWhileOpenAndStoredOnlyWhenApplied) {
  box->InnerList().ShowToolbox = false;
  {
    auto f = FrameFor<TToolBoxConfig>(*box);
    EXPECT_TRUE(box->InnerList().ShowToolbox);
    EXPECT_FALSE(f->cbShowToolbox->isChecked());
  }
  EXPECT_FALSE(box->InnerList().ShowToolbox);  // closed without apply
  box->InnerList().ShowToolbox = true;
  {
    auto f = FrameFor<TToolBoxConfig>(*box);
    // The stored true has the box checked, so one click clears it. Apply only notes the false; the
    // list keeps showing true until the frame goes at the end of the block.
    QTest::mouseClick(f->cbShowToolbox, Qt::LeftButton);
    Apply(*f);
    EXPECT_TRUE(box->InnerList().ShowToolbox);
  }
  EXPECT_FALSE(box->InnerList().ShowToolbox);
}

// While its frame is open the toolbox answers commands according to the page shown, so each half
// of the test first brings its page to the front.
TEST_F(ToolboxFrames, CommandsGoToTheSelectedInnerToolOnTheToolboxPage) {
  pt->InitialValue = {7, 8};
  auto f = FrameFor<TToolBoxConfig>(*box);
  f->PageControl()->setCurrentWidget(f->tsToolbox);
  // Selecting in the frame's list also sets the toolbox's SelectedTool, the tool that the command
  // below is passed to.
  f->CheckerToolView()->SelectTool(pt);
  EXPECT_EQ(box->SelectedTool(), pt);
  std::string answer;
  TZylCmd get("GET;OBJECT=ROI");
  EXPECT_TRUE(box->ExecuteCmd(get, answer));
  EXPECT_NE(answer.find("7"), std::string::npos) << answer;  // the point's answer, not the box's centre
  // On "Setup" → "Placement" SET ROI pastes the origin from the clipboard.
  f->PageControl()->setCurrentWidget(f->findChild<QWidget*>("tsSetup"));
  f->pcSetup->setCurrentWidget(f->tsPlacement);
  // The clipboard and the command carry different points on purpose: 30 and 40 in the fields show
  // that the clipboard was read and not the (1;1) of VALUE.
  QApplication::clipboard()->setText("((30;40))");
  TZylCmd set("SET;OBJECT=ROI;VALUE=((1;1))");
  EXPECT_TRUE(box->ExecuteCmd(set, answer));
  EXPECT_NEAR(Num(f.get(), "eOrigoX"), 30, 1e-4);
  EXPECT_NEAR(Num(f.get(), "eOrigoY"), 40, 1e-4);
  // Closing the frame must drop the selection, or later commands would still go to an inner tool.
  f.reset();
  EXPECT_EQ(box->SelectedTool(), nullptr);
}

// With the location on the first entry, "<Origo>", the origin has a part in the conversion. Copy
// and paste have to treat it alike: if only one of them used it, the 2.5 would come back shifted
// by the origin's 10.
TEST_F(ToolboxFrames, OffsetCopiedAndPastedBackWithOrigoIsTheSame) {
  box->Origo->X->Constant = 10;
  box->Origo->Y->Constant = 5;
  box->VisOffset->X->Constant = 2.5f;
  box->VisOffset->Y->Constant = -4;
  auto f = FrameFor<TToolBoxConfig>(*box);
  f->cbVisLocation->setCurrentIndex(0);
  Click(f.get(), "bCopyVisOffset");
  // Zeroes the fields after the copy, so the old numbers can only return through the paste.
  Type(f.get(), "eVisOffsetX", "0");
  Type(f.get(), "eVisOffsetY", "0");
  Click(f.get(), "bPasteVisOffset");
  EXPECT_NEAR(Num(f.get(), "eVisOffsetX"), 2.5, 1e-3);
  EXPECT_NEAR(Num(f.get(), "eVisOffsetY"), -4, 1e-3);
  // Two points are no offset: nothing changes.
  QApplication::clipboard()->setText("((1;1)(2;2))");
  Click(f.get(), "bPasteVisOffset");
  EXPECT_NEAR(Num(f.get(), "eVisOffsetX"), 2.5, 1e-3);
}

TEST_F(ToolboxFrames, OrigoWithoutANumberStopsThePasteOfTheOffsetAndTheCopyOfTheRoiWithItsError) {
  auto f = FrameFor<TToolBoxConfig>(*box);
  f->cbVisLocation->setCurrentIndex(0);
  // Brings the page with the field to the front first, as a user would have to before typing.
  test::ShowPagesOf(Find(f.get(), "eOrigoX"));
  Type(f.get(), "eOrigoX", "abc");
  // The 7 and the clipboard text are markers for "nothing changed". The clipboard holds one valid
  // point, so the origin is the only reason for the paste to stop.
  Type(f.get(), "eVisOffsetX", "7");
  QApplication::clipboard()->setText("{(1;1)}");
  test::ShowPagesOf(Find(f.get(), "bPasteVisOffset"));
  Click(f.get(), "bPasteVisOffset");
  // One message for each refused command: one after the paste, two after the copy.
  ASSERT_EQ(prompt->Messages().size(), 1);
  EXPECT_TRUE(prompt->LastMessage().contains("'abc'")) << prompt->LastMessage().toStdString();
  EXPECT_EQ(Find<QLineEdit>(f.get(), "eVisOffsetX")->text(), "7");
  EXPECT_EQ(QApplication::clipboard()->text(), "{(1;1)}");
  // the origin's copy likewise
  test::ShowPagesOf(Find(f.get(), "bCopyROI"));
  Click(f.get(), "bCopyROI");
  ASSERT_EQ(prompt->Messages().size(), 2);
  EXPECT_TRUE(prompt->LastMessage().contains("'abc'"));
  // A copy that went ahead in spite of the bad origin would have replaced the marker text.
  EXPECT_EQ(QApplication::clipboard()->text(), "{(1;1)}");
}

TEST_F(ToolboxFrames, InnerValuePickerListsToolboxResultsThenInnerResults) {
  // S takes its value from the inner Sc, while Note is of the Text type and has no source.
  // BuildExports then makes results of both, which the picker is expected to list.
  box->Exports().Add("S", 0, "Sc.Value");
  box->Exports().Add("Note", 3, "");
  box->BuildExports();
  std::string text = "Sc.Value";
  {
    auto f = FrameFor<TToolBoxConfig>(*box);
    ASSERT_TRUE(box->InnerList().OnBrowseValue);
    TTagNameSelectDlg::Options().Prefixed = true;
    QStringList shown;
    bool prefixVisible = false;
    QString preselected;
    prompt->OnExec = [&](QDialog& d) {
      auto* dlg = qobject_cast<TTagNameSelectDlg*>(&d);
      // The failure is recorded and the dialog left with Rejected, because the fatal ASSERT macros
      // cannot be used in a function that returns a value.
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return int(QDialog::Rejected);
      // The dialog's state is copied out before anything is clicked and checked after the call, so
      // these are the values it opened with.
      shown = dlg->TagNames();
      prefixVisible = dlg->PrefixOptionsVisible();
      preselected = dlg->GetTagName();
      auto* obj = dlg->lbNames->findItems("TOOLBOX", Qt::MatchExactly).value(0);
      EXPECT_NE(obj, nullptr);
      if (!obj) return int(QDialog::Rejected);
      // Item views take mouse events on their viewport, hence the click at the item's place there.
      // It selects TOOLBOX, whose values are then looked up in the second list.
      QTest::mouseClick(dlg->lbNames->viewport(), Qt::LeftButton, {}, dlg->lbNames->visualItemRect(obj).center());
      auto* val = dlg->lbParams->findItems("S", Qt::MatchExactly).value(0);
      EXPECT_NE(val, nullptr);
      if (val) dlg->lbParams->setCurrentItem(val);
      QTest::mouseClick(dlg->bOK, Qt::LeftButton);
      return dlg->result();
    };
    EXPECT_TRUE(box->InnerList().OnBrowseValue(nullptr, text));
    EXPECT_EQ(text, "TOOLBOX.S");
    EXPECT_TRUE(prefixVisible);
    EXPECT_EQ(preselected, "Sc.Value");
    // The toolbox's own results first, each under "TOOLBOX".
    const int own = box->Results().Count();
    // Needs at least one entry after the toolbox's own, because shown[own] is read below.
    ASSERT_GE(shown.size(), own + 1);
    for (int i = 0; i < own; ++i)
      EXPECT_EQ(shown[i], "TOOLBOX." + QString::fromStdString(box->Results().GetItem(i)->Name()));
    EXPECT_GE(shown.indexOf("TOOLBOX.S"), 0);
    EXPECT_GE(shown.indexOf("TOOLBOX.Note"), 0);
    // Then inner results by name, in list order; nothing of the outer list.
    EXPECT_TRUE(shown[own].startsWith("Sc.")) << shown[own].toStdString();
    const int scAt = shown.indexOf("Sc.Value");
    EXPECT_GE(scAt, own);
    // Remembers the first entry of Pt. Sc stands before Pt in the inner list, so that entry has to
    // follow Sc.Value.
    int firstPt = -1;
    for (int i = 0; i < shown.size(); ++i) {
      EXPECT_FALSE(shown[i].startsWith("Src.")) << shown[i].toStdString();
      if (firstPt < 0 && shown[i].startsWith("Pt.")) firstPt = i;
    }
    EXPECT_GT(firstPt, scAt);
    // The exact total leaves no room for an entry listed twice or taken from elsewhere.
    EXPECT_EQ(shown.size(), own + sc->Results().Count() + pt->Results().Count());
  }
  // Closed frame: the request is not answered.
  prompt->OnExec = [](QDialog&) {
    // The script used before refers to variables of the block that has just ended, so it has to be
    // replaced before another dialog could run it.
    ADD_FAILURE() << "no picker while the frame is closed";
    return int(QDialog::Rejected);
  };
  text = "x";
  // The handler can still be called after the frame is gone; it returns false and leaves the text
  // as it was.
  EXPECT_FALSE(box->InnerList().OnBrowseValue(nullptr, text));
  EXPECT_EQ(text, "x");
}

// Follows one set of aliases through its life: added in the dialog, written by Apply, then edited,
// renamed and deleted directly in the view, and last joined by the default ones.
TEST_F(ToolboxFrames, AliasViewAddsEditsRenamesAndDeletes) {
  auto f = FrameFor<TToolBoxConfig>(*box);
  TParameterAliasView* view = f->ParameterAliasView;
  // Two entries in one opening of the add dialog; the name empties after each.
  prompt->OnExec = [](QDialog& d) {
    // The cast is unchecked and relies on the alias dialog being the only one opened by "New".
    auto* dlg = static_cast<TParameterAliasDlg*>(&d);
    EXPECT_EQ(dlg->bOK->text(), "Add");
    dlg->lvTools->setCurrentRow(0);  // Sc
    EXPECT_GT(dlg->lvParams->count(), 0);
    dlg->lvParams->setCurrentItem(dlg->lvParams->findItems("Value", Qt::MatchExactly).value(0));
    EXPECT_TRUE(dlg->rbMap->isChecked());
    // Picking a parameter to map proposes its own name as the alias; it is overwritten with "S".
    EXPECT_EQ(dlg->eAlias->text(), "Value");
    dlg->eAlias->setText("S");
    // In add mode this button takes the entry and leaves the dialog open, and the emptied name
    // field is the sign that it was accepted.
    QTest::mouseClick(dlg->bOK, Qt::LeftButton);
    EXPECT_TRUE(dlg->eAlias->text().isEmpty());
    dlg->rbLocal->setChecked(true);
    dlg->rbType[3]->setChecked(true);
    dlg->eAlias->setText("Note");
    QTest::mouseClick(dlg->bOK, Qt::LeftButton);
    // The same name again is refused, of the same type and of another (results and stored
    // aliases go by name); another name is accepted.
    dlg->eAlias->setText("Note");
    QTest::mouseClick(dlg->bOK, Qt::LeftButton);
    dlg->rbType[0]->setChecked(true);
    dlg->eAlias->setText("Note");
    QTest::mouseClick(dlg->bOK, Qt::LeftButton);
    dlg->eAlias->setText("Count");
    QTest::mouseClick(dlg->bOK, Qt::LeftButton);
    // Leaving with Rejected does not take back what was added.
    return QDialog::Rejected;
  };
  QTest::mouseClick(Find<QPushButton>(view, "bNew"), Qt::LeftButton);
  // The button was clicked five times: S, Note, Note again, Note as another type, and Count. The
  // second and third Note are refused, which leaves three rows.
  ASSERT_EQ(view->RowCount(), 3);
  EXPECT_EQ(view->lvAliases->topLevelItem(2)->text(0), "Count");
  // A row has icon 0 until its alias is applied and icon 1 afterwards.
  EXPECT_EQ(view->RowIcon(0), 0);
  Apply(*f);
  ASSERT_EQ(box->Exports().Count(), 3);
  // applying again leaves one result per alias
  const int results = box->Results().Count();
  Apply(*f);
  EXPECT_EQ(box->Results().Count(), results);
  // The tool and parameter picked in the two lists are stored joined by a dot.
  EXPECT_EQ(box->Exports().GetAlias(0)->Param, "Sc.Value");
  EXPECT_EQ(view->RowIcon(0), 1);
  // The mapped alias is now also a result of the toolbox, found by its name and its type 0.
  EXPECT_GE(box->Results().IndexOfKind("S", 0), 0);
  // Edit: the type is locked, keeping the name is accepted.
  view->lvAliases->setCurrentItem(view->lvAliases->topLevelItem(0));
  prompt->OnExec = [](QDialog& d) {
    auto* dlg = static_cast<TParameterAliasDlg*>(&d);
    // Alias 0 is of type 0, so only that button stays enabled.
    EXPECT_FALSE(dlg->rbType[3]->isEnabled());
    EXPECT_TRUE(dlg->rbType[0]->isEnabled());
    EXPECT_TRUE(dlg->bOK->isEnabled());
    dlg->eAlias->setText("Size");
    return QDialog::Accepted;
  };
  view->Edit();
  // No Apply in between: an accepted edit is already in the toolbox, unlike an added row, which
  // waits for it.
  EXPECT_EQ(box->Exports().GetAlias(0)->Name, "Size");
  EXPECT_GE(box->Results().IndexOfKind("Size", 0), 0);  // the result followed the rename
  // Rename through the input box; Delete removes the alias at once.
  prompt->Inputs = {QString("Width")};
  view->Rename();
  EXPECT_EQ(box->Exports().GetAlias(0)->Name, "Width");
  // Clears the selection first, so that row 1 is the only one marked when "Delete" is clicked; the
  // rename left row 0 current.
  view->lvAliases->clearSelection();
  view->lvAliases->topLevelItem(1)->setSelected(true);
  QTest::mouseClick(Find<QPushButton>(view, "bDelete"), Qt::LeftButton);
  EXPECT_EQ(box->Exports().Count(), 2);
  EXPECT_EQ(view->RowCount(), 2);
  // Defaults: "Pass" and "Description", once.
  f->AddDefaultAliases();
  f->AddDefaultAliases();
  // Two rows were left and the first call adds two, giving four; the second call finds both names
  // present and adds nothing.
  EXPECT_EQ(view->RowCount(), 4);
}

// The dialog refuses a second alias of the same name, but the export list takes one when filled
// directly. "Delete" then has to act on the row's own alias, since a search for "X" would meet the
// Scalar one first.
TEST_F(ToolboxFrames, DeletingOneOfTwoAliasesOfANameRemovesThatRowsAlias) {
  box->Exports().Add("X", 0, "");
  box->Exports().Add("X", 3, "");
  auto f = FrameFor<TToolBoxConfig>(*box);
  // The frame is given a size and shown so that the rows have real positions for the click below.
  f->resize(900, 600);
  f->show();
  TParameterAliasView* view = f->ParameterAliasView;
  test::ShowPagesOf(view);
  ASSERT_EQ(view->RowCount(), 2);
  // Select the Text row by a click and delete it.
  QTreeWidgetItem* textRow = view->lvAliases->topLevelItem(1);
  const QRect r = view->lvAliases->visualItemRect(textRow);
  QTest::mouseClick(view->lvAliases->viewport(), Qt::LeftButton, {}, r.center());
  // Stops here if the click missed the row, since the deletion would then prove nothing.
  ASSERT_TRUE(textRow->isSelected());
  QTest::mouseClick(Find<QPushButton>(view, "bDelete"), Qt::LeftButton);
  ASSERT_EQ(box->Exports().Count(), 1);
  // Type 0 is the Scalar alias from the first row; the Text alias, type 3, is the one that went.
  EXPECT_EQ(box->Exports().GetAlias(0)->Type, 0);
  ASSERT_EQ(view->RowCount(), 1);
  EXPECT_EQ(view->lvAliases->topLevelItem(0)->text(1), "Scalar");
  // The remaining row still carries the Scalar alias: a rename reaches it.
  view->lvAliases->topLevelItem(0)->setSelected(true);
  prompt->Inputs = {QString("Y")};
  view->Rename();
  EXPECT_EQ(box->Exports().GetAlias(0)->Name, "Y");
}

TEST_F(ToolboxFrames, DataImportFrameImportsOuterValues) {
  src->SetValue(9);
  // An import sits inside the toolbox but offers the tools of the list around it, so row 0 in its
  // dialog is Src and not Sc.
  auto* imp = static_cast<TDataImport*>(box->InnerList().AddTool(2, "TDataImport", "Imp"));
  auto f = FrameFor<TDataImportConfig>(*imp);
  prompt->OnExec = [](QDialog& d) {
    auto* dlg = static_cast<TParameterAliasDlg*>(&d);
    EXPECT_FALSE(dlg->rbLocal->isEnabled());  // imports are always mapped
    dlg->lvTools->setCurrentRow(0);           // Src of the outer list
    dlg->lvParams->setCurrentItem(dlg->lvParams->findItems("Value", Qt::MatchExactly).value(0));
    // Any free alias will do; it becomes the name under which the import offers the value.
    dlg->eAlias->setText("FromSrc");
    QTest::mouseClick(dlg->bOK, Qt::LeftButton);
    return QDialog::Rejected;
  };
  // Returns once the script above has closed the dialog; the new row still needs the Apply that
  // follows.
  f->ParameterAliasView->New();
  Apply(*f);
  double v = 0;
  bool valid = false;
  // The 9 can be read right after Apply, without running either list.
  ASSERT_TRUE(imp->GetFloatValue("FromSrc", v, valid));
  EXPECT_EQ(v, 9);
  EXPECT_EQ(f->ParameterAliasView->RowIcon(0), 1);
}

TEST_F(ToolboxFrames, ToolImportFrameListsOuterToolsAndWarnsOnAnotherClass) {
  // Inserting at 1 moves Box to 2, and "After" then goes behind it. The outer order is Src, Mark,
  // Box, After.
  list.AddTool(1, "TExternalPoint", "Mark");  // before the toolbox
  list.AddTool(3, "TExternalScalar", "After");
  // Bears the same name as the outer Src, and the frame opens with that entry chosen.
  auto* ti = static_cast<TToolImport*>(box->InnerList().AddTool(2, "TToolImport", "Src"));
  auto f = FrameFor<TToolImportConfig>(*ti);
  // Only Src and Mark stand before the toolbox. "After" is left out, and so are the inner tools.
  ASSERT_EQ(f->cbTool->count(), 2);
  EXPECT_EQ(f->cbTool->currentText(), "Src");
  // Asks isHidden and not isVisible: in a frame that was never shown, isVisible is false for each
  // control, whether or not the label was hidden on purpose.
  EXPECT_TRUE(f->LabelWarning->isHidden());
  f->cbTool->setCurrentIndex(f->cbTool->findText("Mark"));
  // The warning comes with the choice, before Apply, and does not keep the other class from being
  // imported.
  EXPECT_FALSE(f->LabelWarning->isHidden());
  Apply(*f);
  EXPECT_EQ(ti->ImportedName(), "Mark");
  XYf p{};
  bool v = false;
  // Accepts the point either as a result of its own or split into coordinates such as Value_x.
  EXPECT_TRUE(ti->Results().IndexOf("Value_x") >= 0 || ti->GetPointValue("Value", p, v));
}

TEST_F(ToolboxFrames, PythonFrameAppliesLinesAndShowsErrors) {
  auto* py = static_cast<TPythonScript*>(box->InnerList().AddTool(2, "TPythonScript", "Py"));
  auto f = FrameFor<TPythonScriptConfig>(*py);
  EXPECT_TRUE(f->Sizeable());
  ASSERT_NE(f->Editor, nullptr);
  // The editor opens with the script's present lines, before anything is changed.
  EXPECT_EQ(f->Editor->LinesStd(), py->Lines());
  f->Editor->SetLines(std::vector<std::string>{"a = 1", "b = a + 1"});
  // Marks the text as edited, as typing would; Apply stores the lines and clears the mark.
  f->Editor->SetModified(true);
  Apply(*f);
  EXPECT_EQ(py->Lines(), (std::vector<std::string>{"a = 1", "b = a + 1"}));
  EXPECT_FALSE(f->Editor->Modified());
  f->ShowError(0, "NameError: name 'b = a + 1' is not defined");
  // The error goes to panel 3 of the status bar, and a double click there shows the same text as a
  // message.
  EXPECT_EQ(f->PanelText(3), "NameError: name 'b = a + 1' is not defined");
  f->SBDblClick();
  EXPECT_EQ(prompt->LastMessage(), "NameError: name 'b = a + 1' is not defined");
}

}  // namespace
TEST_F(ToolboxFrames, PythonFrameShowsEveryButtonOfItsEditorToolBar) {
  auto* py = static_cast<TPythonScript*>(box->InnerList().AddTool(2, "TPythonScript", "Py"));
  auto f = FrameFor<TPythonScriptConfig>(*py);
  QTabWidget* pages = f->PageControl();
  // Finds the page by looking for the one that contains the editor, so the test does not depend on
  // page order.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->widget(i)->isAncestorOf(f->Editor)) pages->setCurrentIndex(i);
  // The smallest size the frame asks for is the tightest case for the tool bar; a wider frame
  // would hide a lack of room.
  f->resize(f->minimumSizeHint());
  f->show();
  // A tool bar sorts its buttons into visible and overflowing ones during layout, so the window
  // has to be on screen and its pending events handled before they are checked.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  QTest::qWait(20);
  auto* bar = f->Editor->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  // Hidden actions and separators have no button to expect and are passed over.
  for (QAction* a : bar->actions())
    if (a->isVisible() && !a->isSeparator()) {
      // A button pushed into the overflow still exists but is not visible, so both are checked.
      QWidget* button = bar->widgetForAction(a);
      EXPECT_TRUE(button && button->isVisible()) << a->objectName().toStdString() << " is behind the overflow";
    }
}

}  // namespace zyl
