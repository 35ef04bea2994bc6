// The tool list view: its rows over the tool list, the commands by action and shortcut, the
// New Tool dialog, the import dialog and the clipboard editor.
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QListWidget>

#include <thread>

#include "ToolUiFixture.h"
#include "checker/CheckerClassList.h"
#include "checker/ToolClipboard.h"
#include "checker/ToolResultDialog.h"
#include "foundation/PositionManager.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SharedDialogs.h"
#include "toolui/CheckerToolDlg.h"
#include "toolui/CheckerToolModel.h"
#include "toolui/CheckerToolView.h"
#include "toolui/ImportToolsDlg.h"

namespace zyl::uitest {
namespace {

// Each test fills the list, calls Bind and then works through actions, keys or dialogs. There is
// no TearDown here: the view goes when the fixture object is destroyed, ahead of the base class's
// members.
class ToolViewTest : public ToolUiFixture {
 protected:
  void SetUp() override {
    ToolUiFixture::SetUp();
    SetClipboardText(nullptr);
    // An empty clipboard at the start keeps tools or points copied in one test out of the next.
    ClipboardText().SetText("");
  }
  void Bind() {
    view = std::make_unique<TCheckerToolView>();
    view->resize(900, 400);
    view->SetChecker(&list);
  }
  // Reads the display text through the model, so rows that are scrolled away or never painted can
  // be checked too.
  QString Cell(int row, int col) {
    return view->Model()->index(row, col).data().toString();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (int i = 0; i < list.Count(); ++i) n.push_back(list.GetTool(i)->GetName());
    return n;
  }
  // Clears first and then adds row by row; an empty list therefore just removes the selection.
  void Select(std::initializer_list<int> rows) {
    view->ListView()->clearSelection();
    for (int r : rows)
      view->ListView()->selectionModel()->select(
          view->Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Null when no action has this object name.
  QAction* A(const char* name) { return view->findChild<QAction*>(name); }
  std::unique_ptr<TCheckerToolView> view;
};

TEST_F(ToolViewTest, NextToolNameNumbersTheFirstFreeName) {
  // "Blob" is taken and so are 1 and 2, which gives Blob3; "Blob1" counts on from its own number
  // to the same result. "Blob9" goes to 10 although 3 is free. "Blob007" counts as 7 and loses its
  // zeros, a name of digits only gets "_1" appended, and a free name is returned as it is.
  for (const char* n : {"Blob", "Blob1", "Blob2", "Blob9", "Blob007", "123"}) Add("TDummyTool", n);
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"Blob", "Blob3"},    {"Blob1", "Blob3"}, {"Blob9", "Blob10"},
               {"Blob007", "Blob8"}, {"123", "123_1"},   {"Free", "Free"}};
  for (auto& c : cases) EXPECT_EQ(NextToolName(list, c.in), c.out) << c.in;
}

TEST_F(ToolViewTest, RowsShowTheColumnsAndFollowTheList) {
  Add("TLogicTool", "A");
  auto* b = Add("TDummyTool", "B");
  b->SetGuardText("A");
  b->InvGuard = true;
  b->ImageIndex = 2;
  b->ColorPlane = 3;
  b->SetGroup("G1");
  Bind();
  auto* m = view->Model();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "T [ms]");
  EXPECT_EQ(Cell(1, 0), "2");
  EXPECT_EQ(Cell(1, 2), "B");
  EXPECT_EQ(Cell(1, 3), "DummyTool");
  // Image and plane share one cell: index 2 is shown counted from 1, and plane 3 appears as its
  // letter I.
  EXPECT_EQ(Cell(1, 4), "3.I");
  EXPECT_TRUE(Cell(1, 6).endsWith(" INV")) << Cell(1, 6).toStdString();
  EXPECT_EQ(Cell(1, 7), "G1");
  // Structural changes arrive row by row.
  Add("TDummyTool", "C");
  // Read without an event round: changes made on the UI thread reach the model at once.
  EXPECT_EQ(m->rowCount(), 3);
  EXPECT_EQ(Cell(2, 2), "C");
  list.MoveTool(2, 0);
  EXPECT_EQ(Cell(0, 2), "C");
  // The position column is counted from the row, so the tool that moved to the front reads "1".
  EXPECT_EQ(Cell(0, 0), "1");
  list.RenameTool(*list.GetTool(0), "C2");
  EXPECT_EQ(Cell(0, 2), "C2");
  list.DeleteTools({0});
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(Cell(0, 2), "A");
}

TEST_F(ToolViewTest, StateImagesOfManualAndInactiveTools) {
  auto* t = Add("TDummyTool", "T");
  Bind();
  struct {
    bool manual;
    TToolState state;
    int image;
  } cases[] = {{false, toolstate::Unknown, 0}, {false, toolstate::Error, 3},
               {true, toolstate::Executed, 7}, {true, toolstate::Inactive, 4},
               {true, toolstate::Guarded, 8}};
  for (auto& c : cases) {
    // A plain field that notifies nobody, so it is set before SetState. The image depends on both
    // values: an executed manual tool gives 7, for example, and a failed one that is not manual
    // gives 3.
    t->ManualExecute = c.manual;
    t->SetState(c.state);
    EXPECT_EQ(view->Model()->index(0, 0).data(TCheckerToolModel::StateImageRole).toInt(), c.image);
  }
}

TEST_F(ToolViewTest, ChangesFromAnotherThreadRefreshOnTheUiThread) {
  Add("TDummyTool", "T");
  Bind();
  int changed = 0;
  // The lambda is connected without a receiver object, so it runs in whichever thread emits
  // dataChanged. Had the model emitted from the worker, the count would already be 1 after the
  // join.
  QObject::connect(view->Model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& a) { changed += a.row() == 0; });
  std::thread worker([&] { list.OnToolChanged.Emit(0); });
  // Joining before the count is read keeps the two threads from touching it at the same time.
  worker.join();
  EXPECT_EQ(changed, 0);  // nothing touched the view from the worker
  // Gives the posted refresh up to three rounds to arrive and stops at the first one that delivers
  // it.
  for (int i = 0; i < 3 && changed == 0; ++i) QCoreApplication::processEvents();
  // Exactly one: a single change in the list leads to a single refresh of its row.
  EXPECT_EQ(changed, 1);
}

TEST_F(ToolViewTest, ActionsCarryTheirNamesCaptionsAndShortcuts) {
  Bind();
  struct {
    const char* name;
    const char* caption;
    const char* key;
  } cases[] = {{"aNew", "New", "Ctrl+N"},       {"aEdit", "Edit", "Ctrl+E"},
               {"aUp", "Up", "Ctrl+U"},          {"aDown", "Down", "Ctrl+D"},
               {"aDelete", "Delete", "Del"},     {"aMove", "Move", "Ctrl+M"},
               {"aUsedBy", "Used by", "Ctrl+B"}, {"aCut", "Cut", "Ctrl+X"},
               {"aCopy", "Copy", "Ctrl+C"},      {"aPasteNew", "New tool", "Ctrl+V"},
               {"aPasteConfigExRef", "Configuration without Reference", "Ctrl+F"},
               {"aOpenResults", "Open result dialog", "Ctrl+R"},
               {"aCloseResults", "Close result dialog", "Shift+R"},
               {"aInsert", "Insert", "Ins"}};
  for (auto& c : cases) {
    QAction* a = A(c.name);
    // Stops the test before the pointer is used and names the action that is missing.
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->text(), c.caption);
    // Compared as key sequences, so the spelling of the shortcut text does not matter.
    EXPECT_EQ(a->shortcut(), QKeySequence(c.key)) << c.name;
  }
  EXPECT_EQ(A("aUsedBy")->toolTip(), "view tool dependencies");
}

TEST_F(ToolViewTest, UpDownAndMoveKeepTheSelectionByShortcut) {
  for (const char* n : {"A", "B", "C"}) Add("TDummyTool", n);
  Bind();
  view->show();
  view->activateWindow();
  // Qt delivers shortcuts only in the active window, so without this wait the key clicks below
  // could be lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  Select({2});
  view->ListView()->setFocus();
  QTest::keyClick(view->ListView(), Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B"}));
  // The selection stays with C and not with row 2, so the Ctrl+D that follows moves the same tool
  // back.
  EXPECT_EQ(view->SelectedTool()->GetName(), "C");
  QTest::keyClick(view->ListView(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  // Positions are entered counting from 1, as the prompt's range [1..3] says: "1" puts C at index
  // 0.
  prompt->Inputs = {QString("1")};
  A("aMove")->trigger();
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(prompt->Records.back().Text.toStdString(), "Insert new index in range [1..3]");
  EXPECT_EQ(view->SelectedTool()->GetName(), "C");
}

// Move asks with the integer box: its texts are integers as the number reader takes them
// (a "$" hexadecimal too); a text that is none changes nothing.
TEST_F(ToolViewTest, MoveReadsItsPositionAsTheIntegerBoxDoes) {
  for (const char* n : {"A", "B", "C"}) Add("TDummyTool", n);
  Bind();
  Select({2});
  // Hexadecimal 1, so C goes to the first place just as with a plain "1".
  prompt->Inputs = {QString("$1")};
  A("aMove")->trigger();
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
  // C is first by now. Reading just the leading 2 would give A, C, B, so the unchanged order shows
  // that the text is refused as a whole.
  prompt->Inputs = {QString("2x")};
  A("aMove")->trigger();
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
}

// A column width the owner keeps is reported once a drag of a divider ends, not at every step
// of it, and when a divider is double-clicked; rebuilding the rows reports nothing.
TEST_F(ToolViewTest, ColumnWidthsAreReportedAtTheEndOfADragAndOnADividerDoubleClick) {
  Add("TDummyTool", "A");
  Bind();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  int changes = 0;
  view->OnViewChanged = [&](TCheckerToolView&) { ++changes; };
  view->RefreshList();
  EXPECT_EQ(changes, 0);
  QHeaderView* header = view->ListView()->header();
  QWidget* port = header->viewport();
  // The last pixel of column 2, which lies within the divider's grip.
  const int divider = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
  const int y = header->height() / 2;
  const int before = header->sectionSize(2);
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(divider, y));
  // Eight steps of 5 pixels. The column already widens during them, yet the owner is told nothing
  // until the button is released.
  for (int dx = 5; dx <= 40; dx += 5) QTest::mouseMove(port, QPoint(divider + dx, y));
  EXPECT_GT(header->sectionSize(2), before);
  EXPECT_EQ(changes, 0);
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(divider + 40, y));
  EXPECT_EQ(changes, 1);
  // Calculated anew because the drag has moved the divider; the old place now lies inside the
  // column.
  const int end = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
  QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(end, y));
  EXPECT_EQ(changes, 2);
}

TEST_F(ToolViewTest, DeleteAsksAndIsRefusedForAToolOthersUse) {
  Add("TLogicTool", "A");
  Add("TDummyTool", "B")->SetGuardText("A");
  Add("TDummyTool", "C");
  Bind();
  Select({0});
  EXPECT_FALSE(A("aDelete")->isEnabled());
  // Called directly, past the disabled action: the command checks for dependent tools itself and
  // does not rely on the button's state.
  view->aDeleteExecute();  // refused: B uses A
  EXPECT_EQ(list.Count(), 3);
  // B uses A but no tool uses B or C, so these two may go together.
  Select({1, 2});
  ASSERT_TRUE(A("aDelete")->isEnabled());
  prompt->Answers = {mrYes};
  A("aDelete")->trigger();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(prompt->Records.back().Text, "Delete 2 Tools ?");
  ASSERT_NE(view->SelectedTool(), nullptr);
  // With the selected rows gone the selection falls on the remaining tool instead of staying
  // empty.
  EXPECT_EQ(view->SelectedTool()->GetName(), "A");
}

// The result windows shown (a tool's dialog is one window, whatever asked for it).
std::vector<QWidget*> ResultWindows() {
  std::vector<QWidget*> v;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "ResultDialog" && w->isVisible()) v.push_back(w);
  return v;
}

TEST_F(ToolViewTest, ResultDialogsAreTheToolsOwnAndGoWithTheTool) {
  Add("TDummyTool", "A");
  Add("TDummyTool", "B");
  Bind();
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  Select({1});
  view->ListView()->setFocus();
  QTest::keyClick(view->ListView(), Qt::Key_R, Qt::ControlModifier);
  // The second Ctrl+R must find the window already open instead of making another.
  QTest::keyClick(view->ListView(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_EQ(ResultWindows().size(), 1u);  // one per tool
  // Turns null when the window is destroyed, which tells more than a window that is merely hidden.
  QPointer<QWidget> shown = ResultWindows().front();
  EXPECT_EQ(shown->windowTitle(), "Results for B");
  EXPECT_EQ(list.GetTool(1)->ResultDialog()->Widget(), shown.data());
  EXPECT_TRUE(A("aCloseResults")->isEnabled());
  // Deleting the tool closes its dialog: nothing is left that reads its results.
  prompt->Answers = {mrYes};
  A("aDelete")->trigger();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(ResultWindows().empty());
  // Runs the remaining tool once more: anything still tied to the deleted tool or its window would
  // be reached here.
  list.ExecuteAll(-2, {});
}

TEST_F(ToolViewTest, CloseResultDialogsClosesEveryToolsDialogAndRemembersItsPlace) {
  Add("TDummyTool", "A");
  Add("TDummyTool", "B");
  Bind();
  Select({0, 1});
  A("aOpenResults")->trigger();
  ASSERT_EQ(ResultWindows().size(), 2u);
  ResultWindows().front()->move(40, 50);
  // Nothing is selected, so the close command is seen to work on all tools and not on a selection.
  Select({});
  A("aCloseResults")->trigger();
  EXPECT_TRUE(ResultWindows().empty());
  EXPECT_EQ(list.GetTool(0)->ResultDialog(), nullptr);
  EXPECT_FALSE(A("aCloseResults")->isEnabled());
  // The order of the top-level windows is not fixed, so the moved one may belong to either tool;
  // the positions of both are therefore added up.
  EXPECT_GE(list.GetTool(0)->ResultPositions.Count() + list.GetTool(1)->ResultPositions.Count(), 2);
}

TEST_F(ToolViewTest, AResultDialogComesBackWhereItWasClosed) {
  TCustomCheckerTool* a = Add("TDummyTool", "A");
  Bind();
  Select({0});
  A("aOpenResults")->trigger();
  ASSERT_EQ(ResultWindows().size(), 1u);
  ResultWindows().front()->move(140, 90);
  // Read back after the move, because the window system may have placed the window slightly
  // differently.
  const QPoint placed = ResultWindows().front()->pos();
  A("aCloseResults")->trigger();
  // The position is kept by the tool under the key of the current resolution, and the next opening
  // takes it from there.
  ASSERT_NE(a->ResultPositions.Find(CurrentResolutionKey(view.get())), nullptr);
  A("aOpenResults")->trigger();
  ASSERT_EQ(ResultWindows().size(), 1u);
  EXPECT_EQ(ResultWindows().front()->pos(), placed);
  // Closed here because ResultWindows looks at the whole application and a window left open would
  // count in a later test.
  a->CloseResults();
}

TEST_F(ToolViewTest, RenameThroughTheCaseOnlyPathAndKeepsTheSelection) {
  Add("TDummyTool", "blob1");
  Add("TDummyTool", "Other");
  Bind();
  Select({0});
  std::vector<std::string> seen;
  auto c = list.OnToolRenamed.Connect(
      [&](int i, const std::string&) { seen.push_back(list.GetTool(i)->GetName()); });
  prompt->Inputs = {QString("Blob1")};
  A("aRename")->trigger();
  // Names are compared without regard to case, so "Blob1" would collide with "blob1" itself. The
  // rename goes through a temporary name, and listeners hear of both steps.
  EXPECT_EQ(seen, (std::vector<std::string>{"BEGINRENAME_blob1_ENDRENAME", "Blob1"}));
  EXPECT_EQ(view->SelectedTool()->GetName(), "Blob1");
  prompt->Inputs = {QString("Other")};  // taken: nothing happens
  A("aRename")->trigger();
  EXPECT_EQ(list.GetTool(0)->GetName(), "Blob1");
}

TEST_F(ToolViewTest, ActivateFollowsTheFirstToolAndUsedByListsDependents) {
  auto* a = Add("TLogicTool", "A");
  auto* b = Add("TDummyTool", "B");
  auto* c = Add("TDummyTool", "C");
  c->SetGuardText("A");
  a->SetActive(false);
  Bind();
  Select({0, 1, 2});
  // The first selected tool decides for all: A is inactive, so the command activates all three
  // instead of switching each one over.
  A("aActivate")->trigger();
  EXPECT_TRUE(a->GetActive() && b->GetActive() && c->GetActive());
  Select({0});
  QStringList listed;
  // Takes the place of the modal dialog and collects its entries. Only C has A in its guard, so B
  // must not appear.
  prompt->OnExec = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "A is used by...");
    for (auto* w : d.findChildren<QListWidget*>())
      for (int i = 0; i < w->count(); ++i) listed << w->item(i)->text();
    return QDialog::Accepted;
  };
  A("aUsedBy")->trigger();
  EXPECT_EQ(listed, QStringList{"C"});
}

TEST_F(ToolViewTest, SetCommandsAskYesNoCancelAboutEverySelectedTool) {
  auto* a = Add("TDummyTool", "A");
  auto* b = Add("TDummyTool", "B");
  // The two tools differ on purpose: the default button then shows whose value is proposed.
  b->ManualExecute = true;
  Bind();
  Select({0, 1});
  prompt->Answers = {mrYes};
  A("aSetManualExecute")->trigger();
  ASSERT_FALSE(prompt->Records.empty());
  const auto& asked = prompt->Records.back();
  EXPECT_EQ(asked.Text, "Set [2]\r\rManual execution");
  EXPECT_EQ(asked.Buttons, mbYesNoCancel);
  // A is not manual yet, so the proposal is No although B is. After the Yes below both are manual,
  // and the second question proposes Yes.
  EXPECT_EQ(asked.DefaultButton, mbNo);  // the first tool's value
  EXPECT_TRUE(a->ManualExecute && b->ManualExecute);
  // Cancel differs from No: it leaves both tools manual, where No would have switched them off.
  prompt->Answers = {mrCancel};
  A("aSetManualExecute")->trigger();
  EXPECT_EQ(prompt->Records.back().DefaultButton, mbYes);
  EXPECT_TRUE(a->ManualExecute && b->ManualExecute);
}

TEST_F(ToolViewTest, CopyThenPasteNewAsksForTheNextFreeName) {
  Add("TDummyTool", "Blob");
  Bind();
  Select({0});
  A("aCopy")->trigger();
  // An empty optional is the prompt being cancelled; nothing may have been added before the name
  // is confirmed.
  prompt->Inputs = {std::nullopt};
  A("aPasteNew")->trigger();
  ASSERT_FALSE(prompt->Records.empty());
  EXPECT_EQ(prompt->Records.back().Text, "Name");
  EXPECT_EQ(list.Count(), 1);  // cancelled
  prompt->Inputs = {QString("Blob1")};
  A("aPasteNew")->trigger();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Blob", "Blob1"}));
  EXPECT_EQ(view->SelectedTool()->GetName(), "Blob1");
}

TEST_F(ToolViewTest, FilterByTypeAndImage) {
  Add("TDummyTool", "D")->ImageIndex = -1;
  Add("TLogicTool", "L");
  Bind();
  auto* filters = view->findChild<QCheckBox*>("cbFilters");
  auto* kind = view->findChild<QComboBox*>("cbViewFilter");
  auto* text = view->findChild<QComboBox*>("cbFilter");
  filters->setChecked(true);
  kind->setCurrentIndex(2);  // Image: item "0" is image index -1
  // QComboBox emits activated only for a user's choice and not for setCurrentIndex, so the signal
  // is raised by hand to make the view switch its filter kind.
  QMetaObject::invokeMethod(kind, "activated", Q_ARG(int, 2));
  text->setCurrentIndex(0);
  EXPECT_EQ(view->Model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 2), "D");
  kind->setCurrentIndex(1);  // Type
  QMetaObject::invokeMethod(kind, "activated", Q_ARG(int, 1));
  text->setCurrentIndex(text->findText("LogicTool"));
  EXPECT_EQ(view->Model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 2), "L");
  // Switching the filters off shows both tools again although the kind and the text are still
  // chosen.
  filters->setChecked(false);
  EXPECT_EQ(view->Model()->rowCount(), 2);
}

// Leaving the filter combo keeps its items and the image filter's item, also without an owner
// listening; typed texts become items only through "+".
TEST_F(ToolViewTest, LeavingTheFilterComboKeepsItsItemsAndEnterAddsNone) {
  Add("TDummyTool", "D");
  Bind();
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  auto* kind = view->findChild<QComboBox*>("cbViewFilter");
  auto* text = view->findChild<QComboBox*>("cbFilter");
  ASSERT_EQ(view->ViewFilter(), 2);  // Image
  // The focus matters here: the view takes over the chosen item when the combo loses it.
  text->setFocus();
  QTest::keyClick(text, Qt::Key_Down);
  QTest::keyClick(text, Qt::Key_Down);
  // Two steps down lead to item 3, so the combo started at item 1.
  EXPECT_EQ(text->currentIndex(), 3);
  view->ListView()->setFocus();
  EXPECT_EQ(view->ImageFilterIndex, 3);
  // Name: a typed text and Enter add no item.
  kind->setFocus();
  QTest::keyClick(kind, Qt::Key_Home);
  ASSERT_EQ(view->ViewFilter(), 0);
  text->setFocus();
  QTest::keyClicks(text, "Blob");
  // An editable QComboBox by default adds the typed text as an item on Return; the count of 0
  // shows that this one does not.
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(text->count(), 0);
  view->ListView()->setFocus();
  EXPECT_TRUE(view->NameFilters.empty());
  // Back on Image the remembered item shows.
  kind->setFocus();
  // From Name at 0 two steps lead to Image at 2, passing Type on the way; the remembered item has
  // to survive that.
  QTest::keyClick(kind, Qt::Key_Down);
  QTest::keyClick(kind, Qt::Key_Down);
  ASSERT_EQ(view->ViewFilter(), 2);
  EXPECT_EQ(text->currentIndex(), 3);
}

// The text filters' combo is sorted without regard to case: "+" puts a new filter in its place.
TEST_F(ToolViewTest, AddedFiltersTakeTheirSortedPlace) {
  Bind();
  auto* kind = view->findChild<QComboBox*>("cbViewFilter");
  auto* text = view->findChild<QComboBox*>("cbFilter");
  auto* add = view->findChild<QToolButton*>("bAddFilter");
  ASSERT_TRUE(kind && text && add);
  kind->setCurrentIndex(0);  // Name
  QMetaObject::invokeMethod(kind, "activated", Q_ARG(int, 0));
  // Added out of order and in mixed case. A sort by character codes would put "Gamma" before
  // "beta".
  for (const char* f : {"beta", "Gamma", "Alpha"}) {
    text->setEditText(f);
    QTest::mouseClick(add, Qt::LeftButton);
  }
  QStringList items;
  for (int i = 0; i < text->count(); ++i) items << text->itemText(i);
  EXPECT_EQ(items, (QStringList{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(view->NameFilters, (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
  // Coming back to the kind shows them in that order too.
  view->NameFilters = {"delta", "Charlie", "bravo"};
  kind->setCurrentIndex(3);
  QMetaObject::invokeMethod(kind, "activated", Q_ARG(int, 3));
  kind->setCurrentIndex(0);
  QMetaObject::invokeMethod(kind, "activated", Q_ARG(int, 0));
  EXPECT_EQ(text->itemText(0), "bravo");
  EXPECT_EQ(text->itemText(1), "Charlie");
  EXPECT_EQ(text->itemText(2), "delta");
}

TEST_F(ToolViewTest, NewToolDialogValidatesAndAddsAfterTheSelection) {
  Add("TDummyTool", "First");
  Add("TDummyTool", "Last");
  Bind();
  Select({0});
  A("aNew")->trigger();
  TCheckerToolDlg* dlg = view->NewToolDialog();
  ASSERT_NE(dlg, nullptr);
  // Deleting is blocked because the dialog's checks and the place for the new tool depend on the
  // list as it is.
  EXPECT_FALSE(A("aDelete")->isEnabled());  // the list is not edited while it is open
  auto* name = dlg->findChild<QLineEdit*>("eToolName");
  auto* image = dlg->findChild<QLineEdit*>("eImageIndex");
  auto* ok = dlg->findChild<QPushButton*>("bOK");
  auto* dup = dlg->findChild<QLabel*>("LabelDuplicate");
  ASSERT_TRUE(dlg->SelectClass("TDummyTool"));
  struct {
    const char* name;
    const char* image;
    bool ok, duplicate;
  } cases[] = {{"New1", "1", true, false},   {"first", "1", false, true},
               {"camera", "1", false, false}, {"New1", "0", true, false},
               {"New1", "-1", false, false}, {"", "1", false, false},
               {"Edge-1", "1", true, false},  {"Edge.1", "1", false, false}};
  for (auto& c : cases) {
    name->setText(c.name);
    image->setText(c.image);
    EXPECT_EQ(ok->isEnabled(), c.ok) << c.name << " " << c.image;
    // isHidden gives the label's own state, whereas isVisible would also depend on whether its
    // parents are shown.
    EXPECT_EQ(!dup->isHidden(), c.duplicate) << c.name;
  }
  name->setText("New1");
  image->setText("3");
  QTest::mouseClick(ok, Qt::LeftButton);
  // The tool is in the list as soon as the click returns, right behind the selected "First"; only
  // the dialog's end needs the event round below.
  EXPECT_EQ(Names(), (std::vector<std::string>{"First", "New1", "Last"}));
  // The dialog counts images from 1 and the tool from 0, so "3" becomes index 2.
  EXPECT_EQ(list.GetTool(1)->ImageIndex, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->NewToolDialog(), nullptr);
  EXPECT_TRUE(A("aNew")->isEnabled());
}

// A guard chosen by a result's display name guards the new tool by that result.
TEST_F(ToolViewTest, NewToolDialogGuardByDisplayNameGuardsByTheResult) {
  TCustomCheckerTool* s1 = Add("TExternalScalar", "S1");
  TVectorItem* value = s1->Results().FindItem("Value");
  ASSERT_TRUE(value);
  // Marks the value as a logic result, the sort that can serve as a guard.
  TCustomCheckerTool::SetLogicResultItem(value, true);
  value->SetCaption("Is good");
  Bind();
  Select({0});
  A("aNew")->trigger();
  TCheckerToolDlg* dlg = view->NewToolDialog();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->SelectClass("TDummyTool"));
  dlg->findChild<QLineEdit*>("eToolName")->setText("New1");
  auto* guard = dlg->findChild<QComboBox*>("cbGuard");
  ASSERT_TRUE(guard);
  const int at = guard->findText("S1.Is good");
  // findText gives -1 for a text it does not find; the first entry would not be the right one
  // either.
  ASSERT_GT(at, 0);
  guard->setCurrentIndex(at);
  QTest::mouseClick(dlg->findChild<QPushButton*>("bOK"), Qt::LeftButton);
  TCustomCheckerTool* t = list.FindTool("New1");
  ASSERT_TRUE(t);
  // The guard is stored with the result's own name; the caption is used only for display, as the
  // next check shows.
  EXPECT_EQ(t->GetGuardText(), "S1.Value");
  EXPECT_EQ(t->GetGuardCaption(), "S1.Is good");
}

TEST_F(ToolViewTest, NewToolDialogImagePickerOffersEveryValueToolWithoutASelection) {
  Add("TExternalScalar", "S1");
  Add("TDummyTool", "D");
  Add("TExternalScalar", "S2");
  Bind();
  A("aNew")->trigger();
  TCheckerToolDlg* dlg = view->NewToolDialog();
  ASSERT_NE(dlg, nullptr);
  QStringList offered;
  prompt->OnExec = [&](QDialog& d) {
    for (auto* w : d.findChildren<QListWidget*>()) {
      for (int i = 0; i < w->count(); ++i) offered << w->item(i)->text();
      // Chooses the last entry, so the edit must receive S2. The first one would not tell a real
      // choice from a default.
      w->setCurrentRow(w->count() - 1);
    }
    return QDialog::Accepted;
  };
  QTest::mouseClick(dlg->findChild<QPushButton*>("bImageIndex"), Qt::LeftButton);
  EXPECT_EQ(offered, (QStringList{"S1", "S2"}));
  // The picker enters the tool's name, so the image field takes names as well as numbers.
  EXPECT_EQ(dlg->findChild<QLineEdit*>("eImageIndex")->text(), "S2");
}

TEST_F(ToolViewTest, NewToolDialogColourPlaneAndInheritedBoxes) {
  Bind();
  TCheckerToolDlg dlg(nullptr, nullptr, list, CheckerClassList());
  auto* plane = dlg.findChild<QComboBox*>("cbColorPlane");
  // With no tool to inherit from the box cannot be used.
  EXPECT_FALSE(dlg.findChild<QCheckBox*>("cbInheritImageIndex")->isEnabled());
  EXPECT_FALSE(dlg.findChild<QCheckBox*>("cbInheritColorPlane")->isChecked());
  ASSERT_TRUE(dlg.SelectClass("TDummyTool"));
  EXPECT_EQ(plane->currentText(), "I - Intensity");
  EXPECT_EQ(dlg.ColorPlane(), 3);
}

TEST_F(ToolViewTest, NewToolDialogTakesAClassClickedAfterTheName) {
  Bind();
  TCheckerToolDlg dlg(nullptr, nullptr, list, CheckerClassList());
  dlg.show();
  auto* ok = dlg.findChild<QPushButton*>("bOK");
  // Real key and mouse events are used instead of SelectClass, so the order of a user's steps is
  // tested: the name first, the class afterwards.
  QTest::keyClicks(dlg.findChild<QLineEdit*>("eToolName"), "Fresh");
  EXPECT_FALSE(ok->isEnabled());  // no class yet
  auto* groups = dlg.findChild<QTreeWidget*>("lvGroup");
  // The last group holds the classes of all groups, so DummyTool is found without knowing its own
  // group.
  QTreeWidgetItem* all = groups->topLevelItem(groups->topLevelItemCount() - 1);
  QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(all).center());
  auto* classes = dlg.findChild<QTreeWidget*>("lvTool");
  const QList<QTreeWidgetItem*> dummy = classes->findItems("DummyTool", Qt::MatchExactly);
  ASSERT_EQ(dummy.size(), 1);
  // The item's rectangle is relative to the visible part of the tree; a click on a row scrolled
  // out of view would miss it.
  classes->scrollToItem(dummy[0]);
  QTest::mouseClick(classes->viewport(), Qt::LeftButton, {}, classes->visualItemRect(dummy[0]).center());
  EXPECT_EQ(dlg.SelectedClassName(), "TDummyTool");
  EXPECT_TRUE(ok->isEnabled());  // the click's selection counts at once
  // "-1" is refused, "0" taken
  auto* image = dlg.findChild<QLineEdit*>("eImageIndex");
  // Selecting the old text first makes the typed keys replace it instead of being added to it.
  image->selectAll();
  QTest::keyClicks(image, "-1");
  EXPECT_FALSE(ok->isEnabled());
  image->selectAll();
  QTest::keyClicks(image, "0");
  EXPECT_TRUE(ok->isEnabled());
}

TEST_F(ToolViewTest, ImportDialogPlansIndexesAndNamesConflicts) {
  // Three new tools into an empty list.
  TChecker source;
  for (const char* n : {"X", "Y", "Z"}) source.AddTool(source.Count(), "TDummyTool", n);
  TCheckerClipboard clip(&source);
  clip.CopyTools({0, 1, 2});
  // The copied tools stay in the clipboard object while its target changes, so the dialog plans
  // them against this list and not the one they came from.
  clip.Checker = &list;
  {
    TImportToolsDlg dlg(nullptr, 0, clip);
    auto* lv = dlg.List();
    auto col = [&] {
      QStringList s;
      for (int r = 0; r < lv->topLevelItemCount(); ++r) s << lv->topLevelItem(r)->text(1);
      return s;
    };
    EXPECT_EQ(col(), (QStringList{"(1)", "(2)", "(3)"}));
    EXPECT_EQ(lv->columnWidth(0), 100);  // Action
    EXPECT_EQ(lv->columnWidth(1), 65);   // Index
    EXPECT_EQ(lv->columnWidth(2), 125);  // Name
    // Leaving out Y closes the gap: it shows "-" and Z moves up from (3) to (2).
    dlg.SetChecked(1, false);
    EXPECT_EQ(col(), (QStringList{"(1)", "-", "(2)"}));
    EXPECT_EQ(dlg.CheckedCount(), 2);
  }
  // Existing tools: same class and place, and another class at another place.
  Add("TDummyTool", "X");
  Add("TDummyTool", "Pad");
  Add("TLogicTool", "Z");
  TImportToolsDlg dlg(nullptr, 3, clip);
  EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), "Overwrite");
  EXPECT_EQ(dlg.ConflictIcon(0), -1);
  // A tool that would be overwritten starts unticked, while the new Y starts ticked.
  EXPECT_FALSE(dlg.IsChecked(0));
  EXPECT_TRUE(dlg.IsChecked(1));
  EXPECT_EQ(dlg.ConflictIcon(2), 2);
  dlg.List()->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(dlg.Message(), "No conflict, \"X\" will be updated");
  // Without this, X would stay selected and the message would not be about Z alone.
  dlg.List()->clearSelection();
  dlg.List()->topLevelItem(2)->setSelected(true);
  EXPECT_EQ(dlg.Message(),
            "Type mismatch, \"Z\" of type \"LogicTool\" will be replaced by \"DummyTool\"");
}

TEST_F(ToolViewTest, ClipboardEditorRenamesByReplaceAndKeepsClipboardOnCancel) {
  Add("TDummyTool", "Blob1");
  Add("TDummyTool", "Blob2");
  Add("TDummyTool", "Edge2");
  TCheckerClipboard clip(&list);
  clip.CopyToClipboard({0, 1, 2});
  // Kept for comparison, so that any change to the clipboard's text is noticed and not just a
  // different number of tools.
  const std::string before = ClipboardText().GetText();
  {
    TCheckerClipbrdEditorDlg dlg(nullptr, &list);
    dlg.findChild<QPushButton*>("bDelete");
    dlg.List()->topLevelItem(0)->setSelected(true);
    // Removes the row in the dialog only; the dialog is then destroyed without OK, so the
    // clipboard must still hold all three tools.
    QTest::mouseClick(dlg.findChild<QPushButton*>("bDelete"), Qt::LeftButton);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 2);
  }  // cancelled
  EXPECT_EQ(ClipboardText().GetText(), before);
  TCheckerClipbrdEditorDlg dlg(nullptr, &list);
  dlg.List()->topLevelItem(0)->setSelected(true);
  dlg.List()->topLevelItem(1)->setSelected(true);
  prompt->OnExec = [](QDialog& d) {
    // Only the replace dialog gets texts; any other dialog that comes up is simply accepted.
    if (auto* r = qobject_cast<TSimpleReplaceDlg*>(&d)) {
      r->SetFindText("Blob");
      r->SetReplaceText("Edge");
    }
    return QDialog::Accepted;
  };
  QTest::mouseClick(dlg.findChild<QPushButton*>("bRename"), Qt::LeftButton);
  EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), "Edge1");
  // Replacing would turn Blob2 into Edge2, which the third tool has, so this row keeps its name
  // and is marked with an icon, while Blob1 becomes Edge1.
  EXPECT_EQ(dlg.List()->topLevelItem(1)->text(0), "Blob2");  // Edge2 is taken
  EXPECT_EQ(dlg.RowIcon(1), 2);
  QTest::mouseClick(dlg.findChild<QPushButton*>("bOK"), Qt::LeftButton);
  // This object still holds the tools as they were copied; the new names are seen only after
  // reading the clipboard that OK has written.
  clip.ReadClipboard();
  EXPECT_EQ(clip.ToolName(0), "Edge1");
}

}  // namespace
}  // namespace zyl::uitest
