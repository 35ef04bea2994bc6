/*
 * Drives the polygon trace and match dialogs with simulated mouse and key input and checks the
 * record text they hand back. A test first stores its actions in prompt->OnExec and then calls
 * EditCustomTrace or EditCustomMatch; the handler acts on the dialog and returns its result code.
 * Records travel as text and are parsed back to floats for comparison. Several tests rest on one
 * rule: settings equal to the tool's defaults come back as empty text, while one differing entry
 * yields a full record.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "checker/PolygonList.h"
#include "foundation/TextForms.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "checker/ui/CustomTraceDlg.h"
#include "checker/ui/PolygonListEdit.h"

namespace zyl {
namespace {

// A tool's default trace settings: step length in pixels, threshold mode off.
floatArr DefaultTrace() { return {4, 0, 0, 10, 5, 1, -10, 10, 1, 3, 1, 1, 1, 0, 50, 20, 0, 0, 0, 0, 150}; }
std::string Text(const floatArr& v) { return PolygonFloatsToText(v); }

template <class T>
T* Find(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

void Click(QWidget& w, const char* name) { QTest::mouseClick(Find<QAbstractButton>(w, name), Qt::LeftButton); }

// The old text is selected first so that the typed keys replace it: eStepLength goes from 5 to
// 7.5, not to 57.5.
void Type(QWidget& w, const char* name, const QString& text) {
  auto* e = Find<QLineEdit>(w, name);
  e->selectAll();
  QTest::keyClicks(e, text);
}

// Steps through the box with arrow keys, so going from 0 to 3 takes three Down presses. The index
// must belong to an existing entry, as the loops end only when it is reached.
void Choose(QWidget& w, const char* name, int index) {
  auto* c = Find<QComboBox>(w, name);
  c->setFocus();
  while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
  while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
}

// Reads the mark of a setting: 0 while its value equals the default, 1 once it differs. d has to
// be one of the two dialog classes tried here.
int Mark(QDialog& d, const char* name) {
  if (auto* t = qobject_cast<TCustomTraceDlg4*>(&d)) return t->MarkOf(name);
  return qobject_cast<TCustomMatchDlg4*>(&d)->MarkOf(name);
}

class CustomTraceDlgTest : public ::testing::Test {
 protected:
  // Runs EditCustomTrace with `drive` acting on the shown dialog, closed with `button`.
  std::string Run(const std::string& current, const std::string& defaults, int options,
                  std::function<void(QDialog&)> drive, const char* button = "bOK") {
    // drive and button are captured by copy because the handler stays stored in prompt after Run
    // has returned.
    prompt->OnExec = [&, drive, button](QDialog& d) {
      drive(d);
      Click(d, button);
      return d.result();
    };
    // The seed text shows whether the call wrote the result at all: a test expecting empty text
    // fails if it is left alone.
    std::string result = "untouched";
    EditCustomTrace(&frame, current, defaults, result, options);
    return result;
  }

  TScopedPrompt prompt;
  QWidget frame;
};

// Without a record the edits show the defaults: entry 4 is the step length 5 and entry 6 the trace
// start -10.
TEST_F(CustomTraceDlgTest, NoRecordShowsTheDefaultsAndOkKeepsNone) {
  const std::string result = Run("", Text(DefaultTrace()), 0, [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Polygon properties");
    EXPECT_EQ(Find<QLineEdit>(d, "eStepLength")->text(), "5");
    EXPECT_EQ(Find<QLineEdit>(d, "eTraceStart")->text(), "-10");
    EXPECT_TRUE(Find<QRadioButton>(d, "rbPixels")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>(d, "eTraceLines")->isEnabled());  // step length mode
    EXPECT_FALSE(Find<QLineEdit>(d, "eMaxThreshold")->isEnabled());
    EXPECT_EQ(Mark(d, "iEdgeSelect"), 0);
  });
  EXPECT_EQ(result, "");
}

TEST_F(CustomTraceDlgTest, ChangingOnlyTheEdgeChoiceGivesAFullRecord) {
  const std::string result = Run("", Text(DefaultTrace()), 0, [](QDialog& d) {
    Choose(d, "cbEdgeSelect", 3);
    EXPECT_EQ(Mark(d, "iEdgeSelect"), 1);
    EXPECT_EQ(Mark(d, "iPolarity"), 0);
  });
  // One changed entry is enough to write out all 21, so the expected record is the defaults with
  // entry 18 replaced by 3.
  floatArr expected = DefaultTrace();
  expected[18] = 3;
  EXPECT_EQ(StrToFloatArr(result, 0), expected);
}

// With the percent threshold hidden, its entries 13 and 14 come back as the defaults 0 and 50,
// although the record passed in had 1 and 70.
TEST_F(CustomTraceDlgTest, HiddenPercentThresholdKeepsTheDefaultEntries) {
  floatArr current = DefaultTrace();
  current[13] = 1;
  current[14] = 70;
  // This entry is not hidden and must survive as 2. It also keeps the record different from the
  // defaults, which would otherwise come back as empty text with no entries to check.
  current[18] = 2;
  const std::string result = Run(Text(current), Text(DefaultTrace()), kHidePercentThreshold, [](QDialog& d) {
    EXPECT_FALSE(Find<QCheckBox>(d, "cbPThresholdActive")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(d, "ePThreshold")->isVisible());
  });
  const floatArr v = StrToFloatArr(result, 0);
  ASSERT_EQ(v.size(), 21u);
  EXPECT_EQ(v[13], 0);
  EXPECT_EQ(v[14], 50);
  EXPECT_EQ(v[18], 2);
}

TEST_F(CustomTraceDlgTest, DefaultWithoutUnitChoiceClearsTheRadios) {
  floatArr defaults = DefaultTrace();
  // -1 stands for no unit choice: neither radio is checked or enabled, and the -1 must be written
  // back unchanged.
  defaults[5] = -1;
  const std::string result = Run("", Text(defaults), 0, [](QDialog& d) {
    for (const char* name : {"rbPixels", "rbRefCoord"}) {
      EXPECT_FALSE(Find<QRadioButton>(d, name)->isChecked()) << name;
      EXPECT_FALSE(Find<QRadioButton>(d, name)->isEnabled()) << name;
    }
    Type(d, "eStepLength", "7.5");
  });
  const floatArr v = StrToFloatArr(result, 0);
  ASSERT_EQ(v.size(), 21u);
  EXPECT_EQ(v[5], -1);
  EXPECT_EQ(v[4], 7.5f);
}

TEST_F(CustomTraceDlgTest, LettersInANumberEditAreStoredAsZero) {
  const std::string result = Run("", Text(DefaultTrace()), 0, [](QDialog& d) { Type(d, "eStepLength", "abc"); });
  EXPECT_EQ(StrToFloatArr(result, 0)[4], 0);
}

TEST_F(CustomTraceDlgTest, CancelReturnsTheOldText) {
  EXPECT_EQ(Run("", Text(DefaultTrace()), 0, [](QDialog& d) { Choose(d, "cbEdgeMode", 1); }, "bCancel"), "");
  floatArr current = DefaultTrace();
  current[1] = 1;
  EXPECT_EQ(Run(Text(current), Text(DefaultTrace()), 0, [](QDialog& d) { Choose(d, "cbEdgeMode", 1); }, "bCancel"),
            Text(current));
}

TEST_F(CustomTraceDlgTest, HandlersAndSetDefault) {
  floatArr current = DefaultTrace();
  current[1] = 1;
  current[9] = 7;
  const std::string result = Run(Text(current), Text(DefaultTrace()), kHideMaxThreshold | kThreeEdgeChoices,
                                 [](QDialog& d) {
    EXPECT_EQ(Find<QComboBox>(d, "cbEdgeSelect")->count(), 3);
    EXPECT_FALSE(Find<QCheckBox>(d, "cbMaxThresholdActive")->isVisible());
    EXPECT_EQ(Mark(d, "iClosedPolygons"), 1);
    EXPECT_EQ(Mark(d, "iTraceWidth"), 1);
    // The percent threshold turns the edge threshold into its minimum.
    auto* threshold = Find<QCheckBox>(d, "cbPThresholdActive");
    // A check box reacts only to clicks on its indicator and label, and its centre may lie beyond
    // them, so the click goes near the left edge.
    QTest::mouseClick(threshold, Qt::LeftButton, {}, QPoint(5, threshold->height() / 2));
    EXPECT_TRUE(Find<QLineEdit>(d, "ePThreshold")->isEnabled());
    EXPECT_TRUE(d.findChild<QLabel*>() != nullptr);
    bool minLabel = false;
    for (QLabel* l : d.findChildren<QLabel*>()) minLabel = minLabel || l->text() == "Min threshold";
    EXPECT_TRUE(minLabel);
    EXPECT_EQ(Mark(d, "iPThreshold"), 1);
    // Trace line count switches the count on and the step length off.
    auto* count = Find<QCheckBox>(d, "cbUseTraceLineCount");
    QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(5, count->height() / 2));
    EXPECT_TRUE(Find<QLineEdit>(d, "eTraceLines")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(d, "eStepLength")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(d, "rbPixels")->isEnabled());
    Click(d, "bSetDefault");
    EXPECT_EQ(Mark(d, "iClosedPolygons"), 0);
    EXPECT_EQ(Mark(d, "iPThreshold"), 0);
  });
  // The call began with a record of its own, but after bSetDefault nothing differs from the
  // defaults, so OK gives empty text.
  EXPECT_EQ(result, "");
}

// Both dialogs open centred on the frame's parent as it lies on the screen, also when that
// parent is a page deep inside a window.
TEST(CustomTraceDlgPlacement, CentredOnTheFramesParentOnTheScreen) {
  TScopedPrompt prompt;
  QWidget window;
  window.setGeometry(300, 200, 900, 700);
  auto* page = new QWidget(&window);
  page->setGeometry(100, 50, 500, 400);
  auto* frame = new QWidget(page);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Worked out after the window is exposed, as its final position is known only then. At the
  // requested position the page starts at (400, 250), giving a centre of (649, 449); coordinates
  // taken relative to the window would give (349, 249).
  const QPoint expected = QRect(page->mapToGlobal(QPoint(0, 0)), page->size()).center();
  // Checks inside the handler would pass silently if it never ran, so the count proves that both
  // dialogs appeared.
  int shown = 0;
  prompt->OnExec = [&](QDialog& d) {
    ++shown;
    // (the dialog may settle a few pixels wider once shown)
    const QPoint c = d.geometry().center();
    EXPECT_LE(std::abs(c.x() - expected.x()), 5) << d.objectName().toStdString();
    EXPECT_LE(std::abs(c.y() - expected.y()), 5) << d.objectName().toStdString();
    return int(QDialog::Rejected);
  };
  std::string result;
  EditCustomTrace(frame, "", Text(DefaultTrace()), result, 0);
  EditCustomMatch(frame, "", Text({4, 0, 60, 0}), result);
  EXPECT_EQ(shown, 2);
}

TEST_F(CustomTraceDlgTest, MatchDialogRecord) {
  const std::string defaults = Text({4, 0, 60, 0});
  prompt->OnExec = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Polygon match properties");
    EXPECT_FALSE(Find<QLineEdit>(d, "eMinMatch")->isEnabled());
    auto* box = Find<QCheckBox>(d, "cbMinMatchActive");
    // The box comes before the typing because the edit is disabled, and ignores keys, until it is
    // checked.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    Type(d, "eMinMatch", "75");
    EXPECT_EQ(Mark(d, "iMinMatch"), 1);
    EXPECT_EQ(Mark(d, "iExcludeFromMatch"), 0);
    Click(d, "bOK");
    return d.result();
  };
  std::string result;
  EditCustomMatch(&frame, "", defaults, result);
  EXPECT_EQ(StrToFloatArr(result, 0), (floatArr{4, 1, 75, 0}));

  prompt->OnExec = [](QDialog& d) {
    Click(d, "bOK");
    return d.result();
  };
  // result still holds the record from above, so empty text proves that it was overwritten.
  EditCustomMatch(&frame, "", defaults, result);
  EXPECT_EQ(result, "");
}

// The editor's double-click opens the trace dialog through the host's handler.
TEST_F(CustomTraceDlgTest, EditorRecordsThroughTheDialog) {
  TStrArrEdit4 edit;
  edit.resize(500, 400);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  const std::string defaults = Text(DefaultTrace());
  // The editor passes in the polygon's old record text and takes the new one from now; the options
  // argument is left at its default.
  edit.OnCustomTrace = [&](TStrArrEdit4* sender, const std::string& old, std::string& now) {
    EditCustomTrace(sender, old, defaults, now);
  };
  TXPolygonList list;
  list.SetPolygonText(list.Add(), "((0;0)(10;0)(10;10))");
  edit.SetPolygons(&list);
  prompt->OnExec = [](QDialog& d) {
    auto* closed = Find<QCheckBox>(d, "cbClosedPolygons");
    QTest::mouseClick(closed, Qt::LeftButton, {}, QPoint(5, closed->height() / 2));
    Click(d, "bOK");
    return d.result();
  };
  auto* items = Find<QListWidget>(edit, "clbVecNum");
  const QPoint at = items->visualItemRect(items->item(0)).center();
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(prompt->Records.size(), 1u);
  ASSERT_EQ(edit.Polygons().GetCustomTrace(0).size(), 21u);
  EXPECT_EQ(edit.Polygons().GetCustomTrace(0)[1], 1);
  // Entry 1 of the trace record, set by the closed check box, also decides the list kind of the
  // polygon's text. The T in the item text marks a polygon with its own trace.
  EXPECT_EQ(GetListKind(edit.Polygons().Item(0).Text), 1);
  EXPECT_EQ(items->item(0)->text(), "1 T");
}

}  // namespace
}  // namespace zyl
