// Script user-interface control types on the real main frame: controls made, laid out and
// freed by scripts, driven by real mouse and key events, and read back by scripts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ScriptUiControlsTestSupport.h"
#include "control/ui/ScriptUiControls.h"

using namespace zyl;
using namespace zyl::scripttest;

namespace {

// Drives the script control types from both sides: Python creates and changes controls, and the
// tests look up the real Qt widgets by object name to compare or operate them. Most tests begin
// with MakePanel(), which leaves the frame as `f` and a new panel as `p` in the script module for
// the statements that follow. Eval compares the Python repr of a value, so texts come back in
// quotes, while Error and StmtError return the exception text of an expression or a statement.
// Script objects resolve their control when used, so they can outlive it and then raise.
class TScriptUiControls : public TScriptUiFrame {
 protected:
  // A panel made by the script on the frame, as `p`.
  QFrame* MakePanel() {
    // Returns null if the script fails, which callers must assert. Text() gives the name without
    // the quotes of a repr, so it can serve as the Qt object name.
    if (!Exec("f = GetControl('')\np = f.addControl('Panel', 30, 40)")) return nullptr;
    return Root().findChild<QFrame*>(QString::fromStdString(Text("p.name")));
  }
  // Carries out deletions posted by deleteLater. A plain processEvents() leaves those posted at
  // the same loop level pending.
  void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace

TEST_F(TScriptUiControls, TheFrameAndItsControlsAreFoundByTheirPaths) {
  EXPECT_EQ(Eval("GetControl('').assigned()"), "True");
  EXPECT_EQ(Eval("GetControl('').name"), "'ImgView'");
  EXPECT_EQ(Eval("GetControl('pages.imageview.PC').type"), "'PageControl'");
  // Paths are matched without regard to case, but the typed getters also demand the right class.
  EXPECT_EQ(Eval("GetPageControl('Pages.ImageView.pc').assigned()"), "True");
  // A path of another class, or of nothing, does not resolve.
  EXPECT_EQ(Eval("GetButton('Pages.ImageView.pc').assigned()"), "False");
  EXPECT_EQ(Error("GetButton('Pages.ImageView.pc').caption"), "Exception: Unknown control: Pages.ImageView.pc");
  // The global getter hands out an object even for a path that leads nowhere; the error comes with
  // the first use. assigned() is the way to ask without raising.
  EXPECT_EQ(Error("GetControl('Nowhere').name"), "Exception: Unknown control: Nowhere");
  EXPECT_EQ(StmtError("GetControl('Nowhere').left = 1"), "Exception: Unknown control: Nowhere");
  EXPECT_EQ(Error("GetControl('Nowhere').update()"), "Exception: Unknown control: Nowhere");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<Control Pages at 0x[0-9a-f]+>', repr(GetControl('Pages'))))"), "True");
  EXPECT_EQ(Eval("GetControl('Pages').getControl('imageview').name"), "'ImageView'");
  // Unlike the global getter, the method of a control answers a miss with None.
  EXPECT_EQ(Eval("GetControl('Pages').getControl('Nope')"), "None");
  EXPECT_EQ(Eval("GetControl('Pages.ImageView').parent.name"), "'Pages'");
  EXPECT_EQ(Eval("GetControl('').parent"), "None");
  // The Misc page is a panel with its groups.
  EXPECT_EQ(Eval("GetPanel('Pages.PanelMisc').name"), "'PanelMisc'");
  EXPECT_EQ(Eval("GetGroupBox('Pages.PanelMisc.GroupBoxOptions').caption"), "'Options'");
}

TEST_F(TScriptUiControls, AddedControlsAreNumberedPlacedAndOwnedByTheirControl) {
  QFrame* panel = MakePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget(), &Root());
  EXPECT_EQ(Eval("(p.name, p.type, p.left, p.top)"), "('Panel1', 'Panel', 30, 40)");
  ASSERT_TRUE(Exec("b1 = p.addControl('Button', 10, 20)\nb2 = p.addControl('Button', 10, 20)\nl = p.addControl('Label')"));
  // Numbers run separately for each type, so the label is Label1 although two buttons came before
  // it. Without a position a control is placed at 8, 8.
  EXPECT_EQ(Eval("(b1.name, b2.name, b2.left, b2.top, l.name, l.left, l.top)"), "('Button1', 'Button2', 10, 20, 'Label1', 8, 8)");
  auto* b2 = panel->findChild<QPushButton*>("Button2");
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->geometry().topLeft(), QPoint(10, 20));
  // The script never asked for the button to be shown; addControl has to do it, because Qt leaves
  // a child hidden when it is added to a parent that is already visible.
  EXPECT_TRUE(b2->isVisible());
  EXPECT_EQ(Eval("(p.controlCount, p.controls)"), "(3, (('Button', 'Button1'), ('Button', 'Button2'), ('Label', 'Label1')))");
  EXPECT_EQ(Eval("b1.parent.name"), "'Panel1'");
  // The internal name carries the path through the owners, so only its end is compared.
  EXPECT_EQ(Eval("b1.iname.endswith('Panel1.Button1')"), "True");
  // Only a page control takes tab sheets; unknown and form types make nothing.
  for (const char* type : {"TabSheet", "Frame", "label", "Form", "Dialog"})
    EXPECT_EQ(Eval(std::string("p.addControl('") + type + "')"), "None") << type;
  EXPECT_EQ(Eval("p.controlCount"), "3");
  EXPECT_EQ(Error("p.addControl()"), "TypeError: addControl(name,<left,top>)() takes at least 1 argument (0 given)");
}

TEST_F(TScriptUiControls, LayoutAttributesTakeTheirRangesAndMoveTheControl) {
  QFrame* panel = MakePanel();
  ASSERT_NE(panel, nullptr);
  // The rows build on each other and must keep their order. The panel starts at left 30, top 40:
  // right = 100 keeps the left edge and gives width 70, bottom = 141 gives height 101, and left =
  // 5 keeps the width, so right becomes 75. Alignments out of range are ignored, while visible = 2
  // counts as true and reads back as 1.
  const struct {
    const char* stmt;
    const char* expr;
    const char* value;
  } cases[] = {
      {"p.width = 100", "p.size", "(100, 41)"},
      {"p.right = 100", "(p.left, p.width, p.right)", "(30, 70, 100)"},
      {"p.bottom = 141", "(p.height, p.bottomRight)", "(101, (100, 141))"},
      {"p.left = 5", "(p.topLeft, p.right)", "((5, 40), 75)"},
      {"p.anchors = 5", "p.anchors", "5"},
      {"p.align = 7", "p.align", "0"},
      {"p.align = -1", "p.align", "0"},
      {"p.visible = 0", "p.visible", "0"},
      {"p.visible = 2", "p.visible", "1"},
      {"p.enabled = 0", "p.enabled", "0"},
      {"p.clientWidth = 50", "p.clientWidth", "50"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Exec(c.stmt)) << c.stmt;
    EXPECT_EQ(Eval(c.expr), c.value) << c.stmt;
  }
  EXPECT_FALSE(panel->isEnabled());
  // Aligned to the client area: the control fills its parent.
  ASSERT_TRUE(Exec("p.align = 5"));
  // Alignment takes over the whole geometry, so the position and size set by the rows above no
  // longer count.
  EXPECT_EQ(panel->geometry(), Root().contentsRect());
  EXPECT_EQ(Eval("p.align"), "5");
  EXPECT_EQ(StmtError("p.width = 'wide'"), "TypeError: 'str' object cannot be interpreted as an integer");
  EXPECT_EQ(StmtError("p.name = 'X'"), "AttributeError: Unknown attribute \"name\"");
  EXPECT_EQ(Error("p.nothing"), "AttributeError: Unknown attribute \"nothing\"");
}

// A resize of the parent moves or stretches anchored controls and places aligned ones again.
TEST_F(TScriptUiControls, AnchoredAndAlignedControlsFollowTheirParent) {
  QFrame* panel = MakePanel();
  ASSERT_NE(panel, nullptr);
  // The anchors are bits: 1 and 2 together hold left and top, 4 the right edge and 8 the bottom.
  // They are set while the panel is 300 by 200, which is the size the later moves are measured
  // from.
  ASSERT_TRUE(Exec("p.width = 300\np.height = 200\n"
                   "def button(x, y, anchors):\n"
                   "  b = p.addControl('Button', x, y)\n  b.width = 50\n  b.height = 30\n"
                   "  if anchors is not None: b.anchors = anchors\n  return b\n"
                   "s = button(10, 20, 1 | 2 | 4)\nr = button(100, 20, 4 | 8)\nc = button(200, 100, 0)\n"
                   "k = button(0, 150, None)\n"
                   "a = p.addControl('Panel')\na.align = 1"));
  // The panel grows by 40 in width and 60 in height.
  ASSERT_TRUE(Exec("p.width = 340\np.height = 260"));
  QCoreApplication::processEvents();
  // Held at left and right, the button takes up the growth: 50 + 40 = 90 wide.
  EXPECT_EQ(Eval("(s.left, s.top, s.width, s.height)"), "(10, 20, 90, 30)");
  // Held at right and bottom, it moves by the full growth and keeps its size: 100 + 40 and 20 +
  // 60.
  EXPECT_EQ(Eval("(r.left, r.top, r.width, r.height)"), "(140, 80, 50, 30)");
  // With no anchor it moves by half the growth: 200 + 20 and 100 + 30.
  EXPECT_EQ(Eval("(c.left, c.top)"), "(220, 130)");
  EXPECT_EQ(Eval("(k.left, k.top, k.width)"), "(0, 150, 50)");  // left and top: stays
  EXPECT_EQ(Eval("a.width"), Eval("p.clientWidth"));  // aligned to the top: as wide as the panel
}

TEST_F(TScriptUiControls, ScriptsReadWhatTheUserDidWithTheirControls) {
  ASSERT_NE(MakePanel(), nullptr);
  ASSERT_TRUE(Exec("c = p.addControl('CheckBox', 10, 10)\ne = p.addControl('Edit', 10, 40)\n"
                   "r = p.addControl('RadioButton', 10, 70)\nc.caption = 'Ready'"));
  auto* box = Root().findChild<QCheckBox*>("CheckBox1");
  auto* edit = Root().findChild<QLineEdit*>("Edit1");
  ASSERT_TRUE(box && edit);
  EXPECT_EQ(box->text(), "Ready");
  EXPECT_EQ(Eval("c.checked"), "0");
  // Aims at the box itself near the left edge. The centre of a wide check box can lie beyond its
  // text, where a click does nothing.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_EQ(Eval("c.checked"), "1");
  // Emptied first, so the text read back consists of the typed keys alone.
  edit->clear();
  QTest::keyClicks(edit, "typed");
  EXPECT_EQ(Eval("e.text"), "'typed'");
  ASSERT_TRUE(Exec("e.text = 'set'\nr.checked = 1"));
  EXPECT_EQ(edit->text(), "set");
  // No caption was set for the radio button, so it shows its own name.
  EXPECT_EQ(Eval("(r.checked, r.caption)"), "(1, 'RadioButton1')");
  EXPECT_EQ(Eval("c.handle != 0"), "True");
}

TEST_F(TScriptUiControls, CaptionsColoursAndFontsOfLabelsAndPanels) {
  ASSERT_NE(MakePanel(), nullptr);
  // The font object is live: changes to `fo` reach the label without being assigned back. The last
  // statement sets a bevel out of range, which is ignored, so bevelOuter still reads 1 below.
  ASSERT_TRUE(Exec("l = p.addControl('Label')\nl.caption = 'Result'\nl.color = 'clRed'\n"
                   "fo = l.font\nfo.bold = 1\nfo.size = 14\nfo.color = '$00FF0000'\n"
                   "p.caption = 'Box'\np.bevelOuter = 1\np.bevelWidth = 3\np.borderWidth = 4\np.bevelOuter = 9"));
  auto* label = Root().findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Result");
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->font().pointSize(), 14);
  // In a "$" colour the bytes stand for blue, green and red from high to low, so $00FF0000 is
  // blue, and it is read back by its name.
  EXPECT_EQ(Eval("(l.caption, l.color, fo.bold, fo.italic, fo.size, fo.color)"),
            "('Result', 'clRed', 1, 0, 14, 'clBlue')");
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<Font at 0x[0-9a-f]+>', repr(fo)))"), "True");
  EXPECT_EQ(Eval("(p.caption, p.bevelOuter, p.bevelWidth, p.borderWidth, p.bevelInner, p.borderStyle)"),
            "('Box', 1, 3, 4, 0, 0)");
  auto* panel = Root().findChild<QFrame*>("Panel1");
  EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(panel->lineWidth(), 3);
  // A font outlives nothing: its control freed, it raises.
  delete label;
  EXPECT_EQ(Error("fo.size"), "Exception: Unknown control: Label1");
}

TEST_F(TScriptUiControls, ListAndComboBoxesTakeItemsAndSelections) {
  ASSERT_NE(MakePanel(), nullptr);
  // Items may come as a list or a tuple and are read back as a list. Style 5 is out of range and
  // leaves style 2 in force, which is a box without text entry.
  ASSERT_TRUE(Exec("lb = p.addControl('ListBox')\nlb.items = ['one', 'two', 'three']\n"
                   "cb = p.addControl('ComboBox')\ncb.items = ('red', 'green')\ncb.style = 2\ncb.style = 5"));
  auto* list = Root().findChild<QListWidget*>("ListBox1");
  auto* combo = Root().findChild<QComboBox*>("ComboBox1");
  ASSERT_TRUE(list && combo);
  EXPECT_EQ(Eval("(lb.items, lb.selText)"), "(['one', 'two', 'three'], '')");
  // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not to
  // the list widget.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(Eval("lb.selText"), "'three'");
  ASSERT_TRUE(Exec("lb.selText = 'one'"));
  EXPECT_EQ(list->currentRow(), 0);
  // A text that is not among the items keeps the present selection instead of clearing it.
  ASSERT_TRUE(Exec("lb.selText = 'missing'"));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Eval("(cb.items, cb.style)"), "(['red', 'green'], 2)");
  EXPECT_FALSE(combo->isEditable());
  ASSERT_TRUE(Exec("cb.selText = 'green'"));
  EXPECT_EQ(combo->currentText(), "green");
  // A Python string is itself a sequence of texts, so it has to be refused explicitly or it would
  // become one item per letter.
  EXPECT_EQ(StmtError("lb.items = 'one'"), "TypeError: ListBox.items: a list of texts is expected");
  EXPECT_EQ(StmtError("lb.items = [1]"), "TypeError: ListBox.items() argument 1 must be str, not int");
}

TEST_F(TScriptUiControls, PageControlsTakeTabSheets) {
  ASSERT_NE(MakePanel(), nullptr);
  ASSERT_TRUE(Exec("pc = p.addControl('PageControl')\nt1 = pc.addControl('TabSheet')\nt2 = pc.addControl('TabSheet')\n"
                   "t2.caption = 'Second'"));
  auto* tabs = Root().findChild<QTabWidget*>("PageControl1");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  // Pages are listed as pairs of name and caption. A sheet without a caption of its own uses its
  // name for both.
  EXPECT_EQ(Eval("(pc.pageCount, pc.pages, pc.activePage, pc.activePageIndex)"),
            "(2, (('TabSheet1', 'TabSheet1'), ('TabSheet2', 'Second')), 'TabSheet1', 0)");
  ASSERT_TRUE(Exec("pc.activePage = 'Second'"));
  EXPECT_EQ(tabs->currentIndex(), 1);
  // Index 2 is one past the last page and is ignored, so page 0 stays active.
  ASSERT_TRUE(Exec("pc.activePageIndex = 0\npc.activePageIndex = 2"));
  EXPECT_EQ(tabs->currentIndex(), 0);
  // A page is found by its name in any case or by its caption.
  EXPECT_EQ(Eval("(pc.getPage('tabsheet2').caption, pc.getPage('Second').pageIndex, pc.getPage('Third'))"),
            "('Second', 1, None)");
  EXPECT_EQ(Eval("(t1.type, t1.tabVisible)"), "('TabSheet', True)");
  // Hiding a tab keeps its page in the control, so index 0 still means the same sheet.
  ASSERT_TRUE(Exec("t1.tabVisible = 0"));
  EXPECT_FALSE(tabs->isTabVisible(0));
  EXPECT_EQ(Eval("t1.tabVisible"), "False");
  // A tab sheet takes controls of its own.
  ASSERT_TRUE(Exec("b = t2.addControl('Button')"));
  EXPECT_EQ(Eval("b.parent.name"), "'TabSheet2'");
  EXPECT_EQ(Eval("GetControl('Panel1.PageControl1.TabSheet2.Button1').name"), "'Button1'");
}

TEST_F(TScriptUiControls, OnlyScriptMadeControlsAreDeletedAndFreedControlsAreReported) {
  QFrame* panel = MakePanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Exec("b = p.addControl('Button')\ng = p.addControl('GroupBox')\ninner = g.addControl('Edit')"));
  // Taken after four creations: the panel, the button, the group box and the edit. The test frees
  // these four by different ways, which explains the "made - 4" at the end.
  const int made = ScriptCreatedControlCount();
  // A QPointer turns null when its widget is destroyed, so it can be tested afterwards where a
  // plain pointer could not.
  QPointer<QPushButton> button = panel->findChild<QPushButton*>("Button1");
  EXPECT_EQ(Eval("p.deleteControl('Button1')"), "True");
  // The second call must already fail, although posted deletions have not been flushed yet.
  EXPECT_EQ(Eval("p.deleteControl('Button1')"), "False");
  FlushDeletes();
  EXPECT_TRUE(button.isNull());
  EXPECT_EQ(Error("b.caption"), "Exception: Unknown control: Panel1.Button1");
  EXPECT_EQ(Eval("b.assigned()"), "False");
  // Controls of the frame stay.
  EXPECT_EQ(Eval("f.deleteControl('Pages')"), "False");
  EXPECT_NE(Root().findChild<QWidget*>("Pages"), nullptr);
  // Freed with their owner: the group box takes its edit with it.
  delete panel;
  EXPECT_EQ(ScriptCreatedControlCount(), made - 4);
  // The object remembers its full path, so the message can still name a control whose owners are
  // gone too.
  EXPECT_EQ(Error("inner.text"), "Exception: Unknown control: Panel1.GroupBox1.Edit1");
  EXPECT_EQ(Error("p.name"), "Exception: Unknown control: Panel1");
}
