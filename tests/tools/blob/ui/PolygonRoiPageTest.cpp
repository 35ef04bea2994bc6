/*
 * Runs the same set of widget tests against the polygon page in the configuration frame of each
 * tool class named at the end. Data starts in the tool, reaches the widgets through
 * ToolToControls, is changed there by text, keys or mouse clicks, and returns through
 * ValidateControls followed by ControlsToTool. The system clipboard is the second way in: changing
 * it while the "Add polygon" sheet shows can fill the number edits and draw a preview item on the
 * tool's overlay. Because the clipboard outlives a case, it is emptied before and after each one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ArrBinding.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/PolygonBlobTool.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/PolygonRoiPage.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

// Writing is more than a store: an open page reacts to the clipboard change, so a call can alter
// the number edits and the overlay before the next line of the test runs.
void Clip(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }
std::string Clip() { return QGuiApplication::clipboard()->text().toStdString(); }
double Num(const QLineEdit* e) { return e->text().toDouble(); }
// Clicks a radio button on its indicator (a stretched button takes no click beyond its text).
void ClickRadio(QRadioButton* rb) { QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(6, rb->height() / 2)); }

// Every polygon-list tool's frame carries the page; each case opens one.
class PolygonRoiPageTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Registration has to come first, since the tool is created by class name and the frame factory
  // is looked up for that tool. A failed assertion here makes gtest skip the test body, so the
  // cases can use the pointers without checking them again.
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    // The class name comes from the test parameter. A class that is not a TPolygonBlobTool gives
    // null in the cast and stops at the next assertion.
    tool = dynamic_cast<TPolygonBlobTool*>(list.AddTool(0, GetParam(), "P"));
    ASSERT_TRUE(tool);
    auto factory = CheckerClassList().FindConfigFrameFor(*tool);
    ASSERT_TRUE(factory);
    // The factory gets no parent widget, so the unique_ptr is the frame's sole owner.
    frame.reset(qobject_cast<TCustomCheckerToolConfig*>(factory(*tool, nullptr)));
    ASSERT_TRUE(frame);
    frame->ToolToControls(*tool);
    frame->show();
    page = frame->findChild<TPolygonRoiPage*>("PolygonRoiPage");
    ASSERT_TRUE(page);
    pcROI = W<QTabWidget>("pcROI");
    editor = W<TStrArrEdit4>("StrArrEdit");
    ASSERT_TRUE(pcROI && editor);
    // findChild returns null for an unknown object name. Checking these names once lets the cases
    // dereference the lookups directly, and the streamed name tells which widget is absent.
    for (const char* n : {"eX", "eY", "edX", "edY", "eA", "eR"}) ASSERT_TRUE(W<QLineEdit>(n)) << n;
    ASSERT_TRUE(W<QRadioButton>("rbRectangle") && W<QRadioButton>("rbCircle"));
    ASSERT_TRUE(W<QPushButton>("bAddPolygon") && W<QPushButton>("bCopyPolygon"));
    Clip("");
  }
  void TearDown() override {
    // The frame goes before the clipboard is emptied, so no page is left to react to that change,
    // and while the tool it was built for still exists.
    frame.reset();
    Clip("");
  }
  template <class T>
  T* W(const char* name) const {
    // Searches the frame's whole widget tree by object name and type, so a widget is found on
    // whichever sheet it sits.
    return frame->findChild<T*>(name);
  }
  QLineEdit* E(const char* name) const { return W<QLineEdit>(name); }
  // Two levels of tabs have to be switched: the frame's setup page first, then the sheet inside
  // pcROI. Cases that expect a preview from the clipboard call this beforehand.
  void ShowAddPage() {
    frame->PageControl()->setCurrentWidget(frame->findChild<QWidget*>("tsSetup"));
    pcROI->setCurrentWidget(W<QWidget>("tsAdd"));
  }
  // Null stands for no preview, whether the overlay, the item or the expected item type is absent.
  // Call it again after each clipboard change, since the item is removed when the clipboard is
  // emptied.
  const TOverlayPolygon* Preview() const {
    TOverlay* o = tool->Overlay();
    return o ? dynamic_cast<const TOverlayPolygon*>(o->FindItem(TPolygonRoiPage::kPreviewItem)) : nullptr;
  }
  void SetNumbers(const char* x, const char* y, const char* dx, const char* dy, const char* a, const char* r) {
    E("eX")->setText(x), E("eY")->setText(y), E("edX")->setText(dx);
    E("edY")->setText(dy), E("eA")->setText(a), E("eR")->setText(r);
  }

  // Declared before the frame, so that the frame is destroyed first even without TearDown: members
  // go in reverse order.
  TChecker list;
  TPolygonBlobTool* tool = nullptr;
  std::unique_ptr<TCustomCheckerToolConfig> frame;
  TPolygonRoiPage* page = nullptr;
  QTabWidget* pcROI = nullptr;
  TStrArrEdit4* editor = nullptr;
};

TEST_P(PolygonRoiPageTest, FirstFillShowsPolygonsAndCaptionsAreTheDefinedOnes) {
  EXPECT_EQ(pcROI->currentWidget(), W<QWidget>("tsROIPolys"));
  EXPECT_EQ(pcROI->tabText(0), "Polygons");
  EXPECT_EQ(pcROI->tabText(1), "Add polygon");
  // Blob3 captions its button "Add polygon"
  const std::string cls = GetParam();
  EXPECT_EQ(W<QPushButton>("bAddPolygon")->text(), cls == "TBlob3" ? "Add polygon" : "Add");
  EXPECT_TRUE(W<QRadioButton>("rbRectangle")->isChecked());
  // a second fill keeps the sheet the user chose (MultiIntensity shows "Polygons" on every fill)
  pcROI->setCurrentIndex(1);
  frame->ToolToControls(*tool);
  EXPECT_EQ(pcROI->currentIndex(), cls == "TMultiIntensity" ? 0 : 1);
}

TEST_P(PolygonRoiPageTest, SettingsRoundTripThroughTheFrame) {
  tool->Polygons.SetPolygonsText("[(1;1)(1;9)(9;9)(9;1)][(20;20)(20;30)(30;25)]");
  tool->GridString = "[(3;4)(0;0)(50;60)(1;2)]";
  // All six values differ and one is negative, so swapped edits or a lost sign would show. Index 1
  // belongs to eY, hence the -7.25 expected there.
  const float numbers[6] = {12.5f, -7.25f, 30, 40, 15, 8};
  for (int i = 0; i < 6; ++i) tool->DlgNumbers[i] = numbers[i];
  frame->ToolToControls(*tool);
  EXPECT_EQ(editor->Polygons().Count(), 2);
  EXPECT_EQ(editor->GridText, tool->GridString);
  EXPECT_DOUBLE_EQ(Num(E("eY")), -7.25);
  // The text is read back from the tool instead of reusing the literal, so the comparison does not
  // depend on how the list formats its numbers.
  const std::string polygons = tool->Polygons.GetPolygonsText();

  // Emptying the tool proves that the values checked below come from the controls and are not what
  // the tool still held.
  tool->Polygons.Clear();
  tool->GridString.clear();
  for (float& n : tool->DlgNumbers) n = 0;
  frame->ValidateControls();
  frame->ControlsToTool();
  EXPECT_EQ(tool->Polygons.GetPolygonsText(), polygons);
  EXPECT_EQ(tool->GridString, "[(3;4)(0;0)(50;60)(1;2)]");
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(tool->DlgNumbers[i], numbers[i]) << i;

  // a number edit without a number is refused before anything is written
  E("eR")->setText("abc");
  EXPECT_ANY_THROW(frame->ValidateControls());
}

TEST_P(PolygonRoiPageTest, PolygonEditorWritesOneDecimal) {
  // The editor shows and stores one decimal: 1.26 appears as 1.3 and 1 as 1.0. The same rounding
  // applies to typed text, where 2.04 becomes 2.0, 3.96 becomes 4.0, and the halves 30.15 and
  // 25.55 are expected to go up to 30.2 and 25.6.
  tool->Polygons.SetPolygonsText("[(1.26;1)(1;9)(9;9)]");
  frame->ToolToControls(*tool);
  EXPECT_EQ(editor->Decimals(), 1);
  auto* memo = W<QPlainTextEdit>("mSingleVec");
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->toPlainText(), "[(1.3;1.0)(1.0;9.0)(9.0;9.0)]");
  // Selecting everything makes the typed keys replace the text; otherwise they would be inserted
  // into the polygon already shown.
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, "[(2.04;3.96)(2;30.15)(25.55;30)]");
  frame->ValidateControls();
  frame->ControlsToTool();
  const XYfArr p = tool->Polygons.GetPoints(0);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_FLOAT_EQ(p[0].x, 2.0f);
  EXPECT_FLOAT_EQ(p[0].y, 4.0f);
  EXPECT_FLOAT_EQ(p[1].y, 30.2f);
  EXPECT_FLOAT_EQ(p[2].x, 25.6f);
  frame->ToolToControls(*tool);
  EXPECT_EQ(memo->toPlainText(), "[(2.0;4.0)(2.0;30.2)(25.6;30.0)]");
}

TEST_P(PolygonRoiPageTest, RadioButtonsEnableTheirEdits) {
  // The rectangle is checked from the start, so the circle is clicked first to get a real change.
  // eX and eY serve both shapes and stay enabled; eR belongs to the circle alone, and edX, edY and
  // eA to the rectangle.
  ClickRadio(W<QRadioButton>("rbCircle"));
  ASSERT_TRUE(W<QRadioButton>("rbCircle")->isChecked());
  for (const char* n : {"eX", "eY", "eR"}) EXPECT_TRUE(E(n)->isEnabled()) << n;
  for (const char* n : {"edX", "edY", "eA"}) EXPECT_FALSE(E(n)->isEnabled()) << n;
  ClickRadio(W<QRadioButton>("rbRectangle"));
  for (const char* n : {"eX", "eY", "edX", "edY", "eA"}) EXPECT_TRUE(E(n)->isEnabled()) << n;
  EXPECT_FALSE(E("eR")->isEnabled());
}

TEST_P(PolygonRoiPageTest, TurnedRectangleFromTheClipboardFillsPreviewsAndAdds) {
  ASSERT_NE(tool->Overlay(), nullptr);
  ShowAddPage();
  // Centre (50;40), sizes 20 and 10, angle 30. Only corner coordinates go to the clipboard, so the
  // page has to recover these five numbers from the four points.
  const XYfArr corners = RotatedRectanglePolygon(50, 40, 20, 10, 30);
  Clip(XYfArrToStr(corners, 1, 7));  // the clipboard change runs the preview
  EXPECT_NEAR(Num(E("eX")), 50, 1e-3);
  EXPECT_NEAR(Num(E("eY")), 40, 1e-3);
  EXPECT_NEAR(Num(E("edX")), 20, 1e-3);
  EXPECT_NEAR(Num(E("edY")), 10, 1e-3);
  EXPECT_NEAR(Num(E("eA")), 30, 1e-3);
  const TOverlayPolygon* p = Preview();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->closed);
  EXPECT_EQ(p->edgeStyle, 2);
  EXPECT_EQ(p->edgeColor, 0xFF0000u);
  ASSERT_EQ(p->vertices.size(), 4u);
  // no reference: the preview lies on the copied corners as a set
  for (const XYf& c : corners) {
    // The start value exceeds any distance here, so the first vertex replaces it. A corner passes
    // when its nearest vertex lies within 2e-3, whatever vertex the preview starts from.
    double best = 1e9;
    for (const auto& v : p->vertices) best = std::min(best, static_cast<double>(std::hypot(v.point.x - c.x, v.point.y - c.y)));
    EXPECT_LT(best, 2e-3);
  }

  // The new polygon is appended, so the old count is also its index.
  const int before = editor->Polygons().Count();
  QTest::mouseClick(W<QPushButton>("bAddPolygon"), Qt::LeftButton);
  ASSERT_EQ(editor->Polygons().Count(), before + 1);
  EXPECT_EQ(Clip(), "");
  float cx, cy, sx, sy, angle;
  const XYfArr added = editor->Polygons().GetPoints(before);
  ASSERT_TRUE(PolygonToRotatedRectangle(added, cx, cy, sx, sy, angle));
  EXPECT_NEAR(cx, 50, 1e-2);
  EXPECT_NEAR(cy, 40, 1e-2);
  EXPECT_NEAR(sx, 20, 1e-2);
  EXPECT_NEAR(sy, 10, 1e-2);
  EXPECT_NEAR(angle, 30, 1e-2);
  EXPECT_FALSE(Preview());  // the emptied clipboard removed the preview
  // The click changed the editor's list; this call brings it into the tool.
  frame->ControlsToTool();
  EXPECT_EQ(tool->Polygons.Count(), before + 1);
}

TEST_P(PolygonRoiPageTest, CircleNeedsExactlyTwoPoints) {
  ShowAddPage();
  ClickRadio(W<QRadioButton>("rbCircle"));
  // The start numbers all differ, so the rows with refused text can show that x, y and r stayed at
  // 1, 2 and 6.
  SetNumbers("1", "2", "3", "4", "5", "6");
  struct TCase {
    const char* clip;
    bool preview;
    double x, y, r;
  } const cases[] = {
      {"[(10;10)(20;10)(20;20)]", false, 1, 2, 6},
      {"no points here", false, 1, 2, 6},
      {"[(10;10)(16;18)]", true, 10, 10, 10},
      {"{(-5;3)(-5;10)}", true, -5, 3, 7},
  };
  // The refused rows have to run first, because an accepted row overwrites the start numbers. The
  // first point is the centre and the distance to the second is the radius: (10;10) to (16;18) is
  // 6 and 8 apart, so r is 10. Square and curly brackets are both accepted.
  for (const TCase& c : cases) {
    Clip(c.clip);
    EXPECT_EQ(Preview() != nullptr, c.preview) << c.clip;
    EXPECT_NEAR(Num(E("eX")), c.x, 1e-3) << c.clip;
    EXPECT_NEAR(Num(E("eY")), c.y, 1e-3) << c.clip;
    EXPECT_NEAR(Num(E("eR")), c.r, 1e-3) << c.clip;
  }
  ASSERT_TRUE(Preview());
  EXPECT_EQ(Preview()->vertices.size(), 100u);
  // switching to "Polygons" removes the preview
  pcROI->setCurrentWidget(W<QWidget>("tsROIPolys"));
  EXPECT_FALSE(Preview());

  // "Add" appends the 100-corner circle of the edits
  pcROI->setCurrentWidget(W<QWidget>("tsAdd"));
  SetNumbers("30", "40", "0", "0", "0", "12");
  QTest::mouseClick(W<QPushButton>("bAddPolygon"), Qt::LeftButton);
  ASSERT_EQ(editor->Polygons().Count(), 1);
  const XYfArr circle = editor->Polygons().GetPoints(0);
  ASSERT_EQ(circle.size(), 100u);
  EXPECT_NEAR(circle[0].x, 42, 1e-3);  // the first corner at (1, 0) · r
  EXPECT_NEAR(circle[0].y, 40, 1e-3);
  // The tolerance is far below 0.1, so the added corners must not be rounded to the one decimal
  // that the editor writes in its text.
  for (const XYf& q : circle) EXPECT_NEAR(std::hypot(q.x - 30, q.y - 40), 12, 1e-3);
}

TEST_P(PolygonRoiPageTest, CopyPutsTheShapeOnTheClipboard) {
  // The rectangle is selected by default, so the first copy uses five numbers and leaves out the
  // radius 5. After the switch, the second copy uses just the centre (10;20) and that radius.
  SetNumbers("10", "20", "8", "4", "90", "5");
  QTest::mouseClick(W<QPushButton>("bCopyPolygon"), Qt::LeftButton);
  const std::string rect = Clip();
  EXPECT_EQ(rect.front(), '[');
  float cx, cy, sx, sy, angle;
  ASSERT_TRUE(PolygonToRotatedRectangle(StrToXYfArr(rect), cx, cy, sx, sy, angle)) << rect;
  EXPECT_NEAR(cx, 10, 1e-3);
  EXPECT_NEAR(cy, 20, 1e-3);
  EXPECT_NEAR(sx, 8, 1e-3);
  EXPECT_NEAR(sy, 4, 1e-3);
  EXPECT_NEAR(angle, 90, 1e-3);

  ClickRadio(W<QRadioButton>("rbCircle"));
  QTest::mouseClick(W<QPushButton>("bCopyPolygon"), Qt::LeftButton);
  // The circle is copied as its centre and a point one radius further along y, 20 + 5 = 25. This
  // is the same two-point form that the page reads back as a circle.
  EXPECT_EQ(Clip(), XYfArrToStr(XYfArr{{10, 20}, {10, 25}}, 0, 5));
  EXPECT_EQ(Clip().front(), '{');
}

TEST_P(PolygonRoiPageTest, FileButtonsWorkOnTheEditorsList) {
  // Collects the messages that the checks below read, so it has to exist before a button is
  // clicked.
  TScopedPrompt prompt;
  QTemporaryDir dir;
  list.BasePath = dir.path().toStdString();  // names are taken inside the configuration's folder
  const QString name = "polygons.txt";
  // A null list empties the editor, so the two additions below must give a count of exactly 2.
  editor->SetPolygons(nullptr);
  ShowAddPage();
  SetNumbers("10", "10", "6", "4", "0", "3");
  QTest::mouseClick(W<QPushButton>("bAddPolygon"), Qt::LeftButton);
  ClickRadio(W<QRadioButton>("rbCircle"));
  QTest::mouseClick(W<QPushButton>("bAddPolygon"), Qt::LeftButton);
  ASSERT_EQ(editor->Polygons().Count(), 2);
  const std::string text = editor->Polygons().GetPolygonsText();

  E("eFilename")->setText(name);
  QTest::mouseClick(W<QPushButton>("bSave"), Qt::LeftButton);  // saves what the editor shows
  // Emptied between saving and loading, so the polygons compared next can only come from the file.
  editor->SetPolygons(nullptr);
  QTest::mouseClick(W<QPushButton>("bLoad"), Qt::LeftButton);
  EXPECT_EQ(editor->Polygons().GetPolygonsText(), text);
  // No ControlsToTool ran in between: loading has to reach the tool's list as well as the
  // editor's.
  EXPECT_EQ(tool->Polygons.GetPolygonsText(), text);
  EXPECT_TRUE(prompt->Messages().empty());
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(name)));

  // An empty file name makes the load fail. No message had been recorded up to here, so the single
  // one expected comes from this click.
  E("eFilename")->setText("");
  QTest::mouseClick(W<QPushButton>("bLoad"), Qt::LeftButton);
  ASSERT_EQ(prompt->Messages().size(), 1u);
  EXPECT_TRUE(prompt->Messages()[0].contains("Error reading file: "));
  EXPECT_EQ(editor->Polygons().Count(), 2);  // the list stays
}

// The polygons' axes: every polygon's while the "Polygons" sheet shows, else the first's only.
TEST_P(PolygonRoiPageTest, EveryPolygonHasItsAxesWhileThePolygonsSheetShows) {
  if (std::string(GetParam()) == "TMultiIntensity") GTEST_SKIP() << "draws no polygon axes";
  tool->Polygons.SetPolygonsText("[(5;5)(5;25)(25;25)(25;5)][(30;30)(30;50)(50;50)(50;30)][(5;35)(5;55)(25;45)]");
  frame->ToolToControls(*tool);
  cv::Mat img(60, 60, CV_8U, cv::Scalar(0));
  void* image = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
  // Takes the image out of the state's chain, so that it lasts through all the Execute calls; the
  // test then has to delete it itself at the end.
  kravik::_unchainArr(GlobalArrState, image);
  // Clears the overlay before running the tool, since items of an earlier run would be counted
  // too. The rfind with position 0 is a starts-with test on the item name.
  auto axesDrawn = [&] {
    TOverlay* o = tool->Overlay();
    o->Clear();
    tool->Execute(image);
    std::vector<std::string> names;
    for (int i = 0; i < o->GetCount(); ++i)
      if (o->GetItem(i)->name.rfind("CenterAxes.", 0) == 0) names.push_back(o->GetItem(i)->name);
    return names;
  };
  const std::vector<std::string> all{"CenterAxes.1", "CenterAxes.2", "CenterAxes.3"}, first{"CenterAxes.1"};
  QTabBar* pages = frame->PageControl()->tabBar();
  // The index is looked up because the page order is the frame's own business. Any other page will
  // do as the opposite case: index 1 if the setup page is first, else index 0.
  const int setup = frame->PageControl()->indexOf(W<QWidget>("tsSetup"));
  frame->PageControl()->setCurrentIndex(setup == 0 ? 1 : 0);
  EXPECT_EQ(axesDrawn(), first);
  QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(setup).center());
  ASSERT_EQ(pcROI->currentWidget(), W<QWidget>("tsROIPolys"));
  EXPECT_EQ(axesDrawn(), all);
  QTabBar* sheets = pcROI->tabBar();
  QTest::mouseClick(sheets, Qt::LeftButton, {}, sheets->tabRect(1).center());
  ASSERT_EQ(pcROI->currentWidget(), W<QWidget>("tsAdd"));
  EXPECT_EQ(axesDrawn(), first);
  QTest::mouseClick(sheets, Qt::LeftButton, {}, sheets->tabRect(0).center());
  EXPECT_EQ(axesDrawn(), all);
  // another page of the frame, and no frame at all: the first only
  QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(setup == 0 ? 1 : 0).center());
  EXPECT_EQ(axesDrawn(), first);
  // The tool outlives its frame and has to return to the first polygon's axes. TearDown resets the
  // pointer again, which does nothing on an empty unique_ptr.
  frame.reset();
  EXPECT_EQ(axesDrawn(), first);
  kravik::_delArr(GlobalArrState, image);
}

// Each name becomes GetParam() of a full run of the cases. TBlob3 differs in its button caption;
// TMultiIntensity differs in the sheet shown after a refill and skips the axes case. A class added
// here must be registered by RegisterBlobTools and derive from TPolygonBlobTool.
INSTANTIATE_TEST_SUITE_P(Frames, PolygonRoiPageTest,
                         ::testing::Values("TBlob2", "TBlob3", "TMultiBlob", "TMultiIntensity"));

}  // namespace
}  // namespace zyl
