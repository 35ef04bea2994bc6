/*
 * Checks the automatic line fit on drawn pictures, then drives the polygons page of the template
 * frame with mouse clicks, key presses and clipboard changes. The fit tests call the routine
 * directly with settings built by hand. The page tests share a tool with two templates, of which
 * only the first has polygons, stored before the frame opens because the frame fills itself from
 * the tool. From there an edit goes through the polygon editor to the slot and overlay of the
 * template showing, and reaches the tool with ControlsToTool. Points are (row; column) throughout,
 * so x is the row and y the column.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/PolygonList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/tools/template/ui/TemplateFinder3FrameFixture.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/PolylineAutoFit.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

// A dark picture with a bright band from row `edge` on: a step at a known sub-pixel row
// (the pixel at row r covers r − 0.5 … r + 0.5).
cv::Mat StepImage(int rows, int cols, double edge) {
  cv::Mat m(rows, cols, CV_8U);
  for (int r = 0; r < rows; ++r) {
    // The share of the pixel that lies past the edge. With edge 20.3, row 19 gives 0 and the value
    // 40, row 20 gives 0.2 and 72, and row 21 is clamped to 1 and gives 200.
    const double cover = std::clamp(r + 0.5 - edge, 0.0, 1.0);
    for (int c = 0; c < cols; ++c) m.at<uint8_t>(r, c) = static_cast<uint8_t>(std::lround(40 + 160 * cover));
  }
  return m;
}

using test::BitmapOf;

// Counts the items whose names start with the prefix: rfind from position 0 can match only at the
// start. The dot in "Polygons." belongs to the prefix, so just names of the form "Polygons.1"
// count.
int CountItems(const TOverlay& o, const std::string& prefix) {
  int n = 0;
  for (int i = 0; i < o.GetCount(); ++i)
    if (o.GetItem(i)->name.rfind(prefix, 0) == 0) ++n;
  return n;
}

// The view must already hold this overlay, since the pointer is dereferenced unchecked. The result
// is the view's own overlay, not a copy, so deleting an item through it changes what the view
// shows.
TOverlay& PolygonOverlay(TTemplateFinder3Config& f) { return *f.PolygonView->FindOverlay("Polygon"); }

// ---- the auto fit routine on drawn steps ----

struct FitCase {
  const char* name;
  // The row of the step, handed to StepImage and compared with the x of the fitted points.
  double edge;
  float lineRow;  // where the drawn line lies
  // In the cases below 0 accepts an edge of either direction, while 1 and 2 each accept one.
  int polarity;
  bool found;
};

// Runs each case on its own picture. A trace reaches 6 rows to both sides of the drawn line: from
// row 17 it covers 11 to 23 and meets the edge at 20.3, but from row 12 it ends at 18, far from
// the edge at 35.
TEST(TemplateFinder3AutoFit, SnapsALineToTheNearestEdge) {
  const FitCase cases[] = {
      {"below the edge", 20.3, 17, 0, true},
      {"above the edge", 20.3, 23.5f, 0, true},
      // drawn left to right, the lines trace upwards: from the bright band into the dark
      {"light to dark", 15.7, 13, 1, true},
      {"wrong polarity finds nothing", 15.7, 13, 2, false},
      {"edge out of reach", 35.0, 12, 0, false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArrScope scope(GlobalArrState);
    void* image = kravik::matToArr(GlobalArrState, StepImage(48, 50, c.edge), kravik::t::uint8);
    TPolylineFitSettings s;
    s.StepLength = 4, s.TraceStart = -6, s.TraceStop = 6, s.TraceStep = 0.5f, s.EdgeThreshold = 20;
    s.Polarity = c.polarity;
    std::vector<Lin2f> lines;
    XYfArr edges;
    const XYfArr fit = AutoFitPolyline(GlobalArrState, image, {{c.lineRow, 6}, {c.lineRow, 44}}, s, &lines, &edges);
    // Checked before the branch on the expected result: finding no edge is a normal outcome and
    // must not leave an error either.
    EXPECT_EQ(kravik::_errStr(GlobalArrState), nullptr);
    if (!c.found) {
      EXPECT_TRUE(fit.empty());
      continue;
    }
    // a straight edge leaves the two end points only
    ASSERT_EQ(fit.size(), 2u);
    for (const XYf& p : fit) EXPECT_NEAR(p.x, c.edge, 0.25);
    // The fit moves the line across its direction but keeps its extent and order: the first point
    // still belongs to column 6, the last to column 44.
    EXPECT_NEAR(fit.front().y, 6, 0.5);
    EXPECT_NEAR(fit.back().y, 44, 0.5);
    // the second pass runs on the first one's points: lines cross the edge, one point each
    EXPECT_EQ(lines.size(), static_cast<size_t>(std::floor(38.0 / 4)) + 1);
    // The drawn line is 38 columns long and has a trace every 4: floor(9.5) + 1 = 10 lines, and so
    // 10 edge points.
    EXPECT_EQ(edges.size(), lines.size());
  }
}

TEST(TemplateFinder3AutoFit, FollowsACornerAndRejectsBadInput) {
  ArrScope scope(GlobalArrState);
  // a bright square from (12, 12) to (36, 36): an L drawn 2 pixels inside its top-left corner
  cv::Mat m(48, 48, CV_8U, cv::Scalar(30));
  // The rectangle fills pixels 12 to 36 in both directions. Pixel 12 begins at 11.5, which is
  // where the edge lies.
  cv::rectangle(m, cv::Rect(12, 12, 25, 25), cv::Scalar(220), cv::FILLED);
  // Softens the steps as a real picture would. The blur is symmetric, so a straight side keeps its
  // position.
  cv::GaussianBlur(m, m, {0, 0}, 0.8);
  void* image = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
  TPolylineFitSettings s;
  // The drawn L lies 2.5 pixels from the edge at 11.5, well within a reach of 5.
  s.StepLength = 2, s.TraceStart = -5, s.TraceStop = 5, s.TraceStep = 0.5f, s.EdgeThreshold = 20;
  const XYfArr fit = AutoFitPolyline(GlobalArrState, image, {{32, 14}, {14, 14}, {14, 32}}, s);
  // Two points would mean that the corner was cut off, as a straight line needs no more than its
  // ends.
  ASSERT_GE(fit.size(), 3u);
  // every fitted point lies on the square's left or top side (edge at 11.5)
  for (const XYf& p : fit) EXPECT_LT(std::min(std::fabs(p.x - 11.5f), std::fabs(p.y - 11.5f)), 0.6) << p.x << "," << p.y;
  // From here on each call has one unusable input: a single point, no picture, a step length of 0,
  // and a trace that starts where it stops. All of them give an empty result.
  EXPECT_TRUE(AutoFitPolyline(GlobalArrState, image, {{20, 20}}, s).empty());
  EXPECT_TRUE(AutoFitPolyline(GlobalArrState, nullptr, {{20, 20}, {20, 30}}, s).empty());
  s.StepLength = 0;
  EXPECT_TRUE(AutoFitPolyline(GlobalArrState, image, {{20, 20}, {20, 30}}, s).empty());
  // The step length is made valid again first, so that the empty trace range alone causes the
  // refusal.
  s.StepLength = 2, s.TraceStart = s.TraceStop = 3;
  EXPECT_TRUE(AutoFitPolyline(GlobalArrState, image, {{20, 20}, {20, 30}}, s).empty());
  // The error state is shared by all calls above, so one check covers every refusal.
  EXPECT_EQ(kravik::_errStr(GlobalArrState), nullptr);
}

// Pins the positions of the values in a custom trace record. The page's default trace text uses
// the same layout, so moving a value here must be matched there.
TEST(TemplateFinder3AutoFit, CustomTraceRecordSetsTheEdgeSettings) {
  TPolylineFitSettings base;
  // The record does not set the step length; it has to come through from the base settings.
  base.StepLength = 7;
  floatArr r(21, 0);
  r[8] = 0.25f, r[9] = 3, r[10] = 2, r[11] = 4, r[12] = 2, r[13] = 1, r[14] = 30, r[15] = 12, r[16] = 2, r[17] = 1;
  // Position 19 switches the upper threshold on and position 20 holds its value.
  r[19] = 1, r[20] = 90;
  const TPolylineFitSettings s = AutoFitFromCustomTrace(base, r);
  EXPECT_FLOAT_EQ(s.StepLength, 7);
  EXPECT_FLOAT_EQ(s.TraceStep, 0.25f);
  EXPECT_EQ(s.TraceWidth, 3);
  EXPECT_EQ(s.SmoothBase, 2);
  EXPECT_EQ(s.SmoothCount, 4);
  EXPECT_EQ(s.Differentiation, 2);
  EXPECT_TRUE(s.PThresholdActive);
  EXPECT_FLOAT_EQ(s.PThreshold, 30);
  EXPECT_FLOAT_EQ(s.EdgeThreshold, 12);
  EXPECT_EQ(s.Polarity, 2);
  EXPECT_EQ(s.EdgeMode, 1);
  EXPECT_TRUE(s.MaxThresholdActive);
  EXPECT_FLOAT_EQ(s.MaxThreshold, 90);
  // A record of two values is too short to hold a trace step, so the base's stays.
  EXPECT_FLOAT_EQ(AutoFitFromCustomTrace(base, {4, 1}).TraceStep, base.TraceStep);
}

// ---- the polygons page by real events ----

class TemplateFinder3PolygonsTest : public test::TemplateFinder3FrameFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TemplateFinder3FrameFixture::SetUp());
    for (int k = 0; k < 2; ++k) {
      // The reference is used in this round only and fetched anew for the next template, so it
      // need not outlive another AddTemplate.
      TTF3Template& t = tool->AddTemplate(k ? "second" : "first");
      test::SetPicture(t, StepImage(40, 50, 20.3));
      if (k == 0) {
        // A rectangle of rows 2 to 12 and columns 2 to 22. Later tests rely on its four points,
        // its centre at (7; 12), and on the next polygon having only two points.
        t.Polygons->SetPolygonText(t.Polygons->Add(), "{(2;2)(2;22)(12;22)(12;2)}");
        t.Polygons->SetPolygonText(t.Polygons->Add(), "{(30;30)(30;40)}");
        t.FromPolygon = 0;
      }
    }
    // Must come before Open: the frame shows what the tool has stored and read back.
    StoreTemplates();
    Open(QSize(900, 700));
    ASSERT_TRUE(frame);
    // the Templates page, its Polygons sub-page
    frame->PageControl()->setCurrentWidget(Find<QWidget>("tsTemplates"));
    auto* pc = Find<QTabWidget>("pcTemplates");
    pc->setCurrentWidget(Find<QWidget>("tsPolygons"));
  }
  // scrolled into view first: the click lands where the user would see the button
  void ClickButton(QAbstractButton* b) {
    // Walks up through every ancestor instead of stopping at the first scroll area, because areas
    // can be nested and each has to bring the button into view.
    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(b);
    test::ClickOn(b);
  }
  // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not to
  // the list itself. The index must be that of an existing row.
  void SelectPolygon(int i) {
    auto* l = Find<QListWidget>("clbVecNum", frame->PolygonEdit);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
  }

  // A member, so it is in place before SetUp opens the frame and stays for the whole test. It
  // records message boxes and answers dialogs through OnExec.
  TScopedPrompt prompt;
};

TEST_F(TemplateFinder3PolygonsTest, ShowsTheTemplatesPolygonsAndFollowsTheTabs) {
  EXPECT_FALSE(frame->PolygonView->IsEmpty());
  EXPECT_EQ(frame->PolygonView->Bitmap()->Width(), 50);
  TOverlay& o = PolygonOverlay(*frame);
  EXPECT_EQ(CountItems(o, "Polygons."), 2);
  ASSERT_TRUE(o.FindItem("Polygons.1"));
  auto* p1 = dynamic_cast<TOverlayPolygon*>(o.FindItem("Polygons.1"));
  EXPECT_FALSE(p1->closed);
  EXPECT_EQ(p1->edgeColor, 0x00FF00u);
  auto* from = Find<QComboBox>("cbFromPolygon");
  ASSERT_EQ(from->count(), 2);
  // The combo shows numbers counted from 1, while its index and FromPolygon count from 0.
  EXPECT_EQ(from->itemText(1), "2");
  // the polygons tab bar drives the template tabs, both ways
  auto* tp = Find<QTabBar>("tcPolygons");
  auto* tt = Find<QTabBar>("tcTemplates");
  ASSERT_EQ(tp->count(), 2);
  QTest::mouseClick(tp, Qt::LeftButton, {}, tp->tabRect(1).center());
  EXPECT_EQ(tt->currentIndex(), 1);
  // The second template has no polygons, so the editor, the overlay and the combo must all be
  // emptied and keep nothing of the first.
  EXPECT_EQ(frame->PolygonEdit->Polygons().Count(), 0);
  EXPECT_EQ(CountItems(PolygonOverlay(*frame), "Polygons."), 0);
  EXPECT_EQ(Find<QComboBox>("cbFromPolygon")->count(), 0);
  QTest::mouseClick(tt, Qt::LeftButton, {}, tt->tabRect(0).center());
  EXPECT_EQ(tp->currentIndex(), 0);
  EXPECT_EQ(frame->PolygonEdit->Polygons().Count(), 2);
  // "Template active" mirrors "Active"
  auto* a2 = Find<QCheckBox>("cbTemplateActive2");
  EXPECT_TRUE(a2->isChecked());
  ClickButton(a2);
  EXPECT_FALSE(Find<QCheckBox>("cbTemplateActive")->isChecked());
  EXPECT_FALSE(frame->Slots()[0].Active);
  // an invalid name refuses the change from the polygons tabs too
  frame->findChild<QLineEdit*>("eTemplateName")->setText("a<b");
  QTest::mouseClick(tp, Qt::LeftButton, {}, tp->tabRect(1).center());
  EXPECT_EQ(tt->currentIndex(), 0);
  EXPECT_EQ(tp->currentIndex(), 0);
  // Just one message, although two tab bars have to agree again: putting the clicked bar back must
  // not trigger the name check a second time.
  EXPECT_EQ(prompt->Messages().size(), 1u);
}

TEST_F(TemplateFinder3PolygonsTest, EditedPolygonsReachTheToolOnApply) {
  ClickButton(Find<QPushButton>("bNew", frame->PolygonEdit));
  auto* memo = Find<QPlainTextEdit>("mSingleVec", frame->PolygonEdit);
  // The focus matters: the text is committed when the memo loses it.
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, "{(5;5)(5;15)(15;15)}");
  SelectPolygon(0);  // leaving the memo commits it
  ASSERT_EQ(frame->PolygonEdit->Polygons().Count(), 3);
  EXPECT_EQ(CountItems(PolygonOverlay(*frame), "Polygons."), 3);
  EXPECT_EQ(Find<QComboBox>("cbFromPolygon")->count(), 3);
  Find<QComboBox>("cbFromPolygon")->setCurrentIndex(2);
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 2u);
  const TXPolygonList& pl = *tool->Templates[0].Polygons;
  ASSERT_EQ(pl.Count(), 3);
  // Finds the typed polygon by its three points, since the others have four and two. The test thus
  // does not depend on where a new polygon is inserted.
  int typed = -1;
  for (int i = 0; i < pl.Count(); ++i)
    if (pl.GetPoints(i).size() == 3) typed = i;
  ASSERT_GE(typed, 0);
  EXPECT_FLOAT_EQ(pl.GetPoints(typed)[2].x, 15);
  EXPECT_EQ(tool->Templates[0].FromPolygon, 2);
  // The edits belong to the template that was showing; the other one must stay empty.
  EXPECT_EQ(tool->Templates[1].Polygons->Count(), 0);
  // and back into a new frame
  frame->ToolToControls(*tool);
  EXPECT_EQ(frame->PolygonEdit->Polygons().Count(), 3);
  EXPECT_EQ(Find<QComboBox>("cbFromPolygon")->currentIndex(), 2);
}

TEST_F(TemplateFinder3PolygonsTest, HighlightAndClosedPolygons) {
  auto* hl = Find<QCheckBox>("cbHighlight", frame->PolygonEdit);
  SelectPolygon(0);
  // A click toggles the box, so it is made only when the box is off.
  if (!hl->isChecked()) ClickButton(hl);
  auto* h = dynamic_cast<TOverlayPolygon*>(PolygonOverlay(*frame).FindItem("Highlight"));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->edgeColor, 0x0000FFu);
  EXPECT_EQ(h->vertices.size(), 4u);
  EXPECT_FALSE(h->closed);
  // closed polygons: texts in square brackets, the highlight closed
  ClickButton(Find<QCheckBox>("cbClosedPolygons"));
  EXPECT_EQ(GetListKind(frame->PolygonEdit->Polygons().GetPolygonTextAs(0, 0)), lkBracket);
  SelectPolygon(1);
  // Fetched again after the change, as the earlier pointer may belong to an item that was
  // replaced.
  h = dynamic_cast<TOverlayPolygon*>(PolygonOverlay(*frame).FindItem("Highlight"));
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->closed);
  EXPECT_EQ(h->vertices.size(), 2u);
  ClickButton(hl);
  EXPECT_FALSE(PolygonOverlay(*frame).FindItem("Highlight"));
}

TEST_F(TemplateFinder3PolygonsTest, CustomTraceAndMatchStartFromTheToolsSettings) {
  tool->SetParam("TraceStep", 0.5);
  tool->SetParam("EdgeThreshold", 17);
  tool->SetParam("PPMinMatch", 65);
  // Set in the control alone, whereas the three values above are set on the tool. The default text
  // has to combine both sources.
  Find<QComboBox>("cbPolarity")->setCurrentIndex(2);
  const std::string def = frame->DefaultTraceText();
  const floatArr v = StrToFloatArr(def, 0);
  ASSERT_EQ(v.size(), 21u);
  EXPECT_EQ(v[0], 4);
  EXPECT_EQ(v[5], -1);
  EXPECT_FLOAT_EQ(v[8], 0.5f);
  EXPECT_FLOAT_EQ(v[15], 17);
  EXPECT_EQ(v[16], 2);  // the frame's combo, not the stored key
  const floatArr m = StrToFloatArr(frame->DefaultMatchText(), 0);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_FLOAT_EQ(m[2], 65);

  SelectPolygon(0);
  std::string seenDefault;
  // Has to be set before the click, because the dialog is run and answered within it.
  prompt->OnExec = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), "CustomTraceDlg4");
    auto* e = d.findChild<QLineEdit*>("eEdgeThreshold");
    EXPECT_TRUE(e);
    if (e) e->setText("33");
    return QDialog::Accepted;
  };
  ClickButton(Find<QPushButton>("bCustomTrace", frame->PolygonEdit));
  floatArr rec = frame->PolygonEdit->Polygons().GetCustomTrace(0);
  ASSERT_EQ(rec.size(), 21u);
  EXPECT_FLOAT_EQ(rec[15], 33);
  // Only the edited threshold differs; the rest of the record is filled from the default, here the
  // step of 0.5.
  EXPECT_FLOAT_EQ(rec[8], 0.5f);
  // accepted unchanged: equal to the default, so no record
  prompt->OnExec = [](QDialog&) { return QDialog::Accepted; };
  SelectPolygon(1);
  ClickButton(Find<QPushButton>("bCustomMatch", frame->PolygonEdit));
  EXPECT_TRUE(frame->PolygonEdit->Polygons().GetCustomMatch(1).empty());
  // the record reaches the template on apply
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Templates[0].Polygons->GetCustomTrace(0)[15], 33);
}

TEST_F(TemplateFinder3PolygonsTest, CenterOfGravityOfTheChosenPolygon) {
  auto* from = Find<QComboBox>("cbFromPolygon");
  from->setCurrentIndex(0);
  ClickButton(Find<QPushButton>("bGetCenterOfGravity"));
  // The middle of rows 2 to 12 is 7 and that of columns 2 to 22 is 12.
  EXPECT_EQ(Find<QLineEdit>("eTemplateCenterX")->text().toDouble(), 7);
  EXPECT_EQ(Find<QLineEdit>("eTemplateCenterY")->text().toDouble(), 12);
  EXPECT_FLOAT_EQ(Find<TMaskImage>("PaintBox")->Center().x, 7);
  EXPECT_FLOAT_EQ(Find<TMaskImage>("PaintBox")->Center().y, 12);
  // a two-point polygon has none: the centre stays
  from->setCurrentIndex(1);
  ClickButton(Find<QPushButton>("bGetCenterOfGravity"));
  EXPECT_EQ(Find<QLineEdit>("eTemplateCenterX")->text().toDouble(), 7);
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->Templates[0].Center.x, 7);
  // The chosen polygon is stored even though it gave no centre; the centre from polygon 0 stays
  // beside it.
  EXPECT_EQ(tool->Templates[0].FromPolygon, 1);
}

TEST_F(TemplateFinder3PolygonsTest, AutoFitSnapsTheDrawnLineOnce) {
  // Searches direct children only, so that a button of the same name deeper in the panel is not
  // picked.
  QPushButton* def = Find<QWidget>("pnPolygons")->findChild<QPushButton*>("bDefaultTrace", Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(def);
  EXPECT_FALSE(def->isEnabled());
  ClickButton(Find<QCheckBox>("cbAutoFit"));
  ASSERT_TRUE(def->isEnabled());
  Find<QLineEdit>("eStepLength")->setText("4");
  Find<QLineEdit>("eTraceStart")->setText("-6");
  Find<QLineEdit>("eTraceStop")->setText("6");
  // Copies the trace fields of the tool's settings into the separate fields of the automatic fit.
  ClickButton(def);
  EXPECT_EQ(Find<QLineEdit>("eWStepLength")->text(), "4");
  EXPECT_EQ(Find<QLineEdit>("eWTraceStop")->text(), "6");
  tool->SetParam("TraceStep", 0.5);
  tool->SetParam("EdgeThreshold", 20);
  tool->SetParam("Polarity", 0);
  // a line drawn 3 pixels above the edge at row 20.3
  frame->PolygonView->SetClipboardText("{(17;5)(17;45)}");
  // Clipboard changes arrive as events, and the fit itself writes to the clipboard, so one round
  // may not be enough.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  XYfArr pts;
  int kind = -1;
  ASSERT_TRUE(frame->PolygonView->ReadClipboardPolygon(pts, kind));
  ASSERT_EQ(pts.size(), 2u);
  // Still in braces: the fit keeps the line open.
  EXPECT_EQ(kind, lkBrace);
  EXPECT_NEAR(pts[0].x, 20.3, 0.25);
  EXPECT_NEAR(pts[1].x, 20.3, 0.25);
  EXPECT_EQ(frame->LastAutoFit().size(), 2u);
  TOverlay& o = PolygonOverlay(*frame);
  // 40 columns with a trace every 4 give 40 / 4 + 1 = 11 lines, with one edge point each.
  EXPECT_EQ(CountItems(o, "tracelines"), 11);
  EXPECT_EQ(CountItems(o, "edgepoints"), 11);
  // the fitted polygon on the clipboard is not fitted again
  const std::string text = frame->PolygonView->GetClipboardText();
  // Removed as a marker: a second fit would draw the trace lines again.
  o.DeleteItem("tracelines");
  frame->ClipboardChanged();
  EXPECT_EQ(CountItems(o, "tracelines"), 0);
  EXPECT_EQ(frame->PolygonView->GetClipboardText(), text);
  // a line near no edge leaves the clipboard as drawn
  frame->PolygonView->SetClipboardText("{(4;5)(4;45)}");
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // From row 4 a trace reaches row 10 at most, short of the edge at 20.3.
  EXPECT_EQ(frame->PolygonView->GetClipboardText(), "{(4;5)(4;45)}");
  // the editor takes the fitted line
  frame->PolygonView->SetClipboardText(text);
  QCoreApplication::processEvents();
  ClickButton(Find<QPushButton>("bPasteNew", frame->PolygonEdit));
  const TXPolygonList& pl = frame->PolygonEdit->Polygons();
  ASSERT_EQ(pl.Count(), 3);
  // The stored two-point polygon lies at row 30, so only the pasted line can match row 20.3.
  int fitted = 0;
  for (int i = 0; i < pl.Count(); ++i)
    if (pl.GetPoints(i).size() == 2 && std::fabs(pl.GetPoints(i)[0].x - 20.3) < 0.25) ++fitted;
  EXPECT_EQ(fitted, 1);
}

TEST_F(TemplateFinder3PolygonsTest, PastingANewPictureDropsThePolygons) {
  auto* pc = Find<QTabWidget>("pcTemplates");
  pc->setCurrentWidget(Find<QWidget>("tsTemplateSheet"));
  ASSERT_TRUE(CopyBitmapToClipboard(*BitmapOf(StepImage(30, 30, 10))));
  QCoreApplication::processEvents();
  // Switched on beforehand to show that the paste resets it along with the polygons.
  Find<QCheckBox>("cbPolygonFit")->setChecked(true);
  ASSERT_TRUE(Find<QToolButton>("bPasteTemplate")->isEnabled());
  ClickButton(Find<QToolButton>("bPasteTemplate"));
  EXPECT_EQ(frame->Slots()[0].Bitmap->Width(), 30);
  EXPECT_TRUE(frame->Slots()[0].Polygons.empty());
  EXPECT_FALSE(frame->Slots()[0].PolygonFit);
  EXPECT_EQ(frame->PolygonEdit->Polygons().Count(), 0);
  EXPECT_EQ(frame->PolygonView->Bitmap()->Width(), 30);
  // with no template left the polygons sheet is disabled
  ClickButton(Find<QToolButton>("bDelete"));
  ClickButton(Find<QToolButton>("bDelete"));
  EXPECT_TRUE(frame->Slots().empty());
  EXPECT_FALSE(pc->isTabEnabled(pc->indexOf(Find<QWidget>("tsPolygons"))));
  EXPECT_TRUE(frame->PolygonView->IsEmpty());
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->count(), 0);
}

TEST_F(TemplateFinder3PolygonsTest, RectanglePreviewInTheToolsImage) {
  auto* pc = Find<QTabWidget>("pcTemplates");
  pc->setCurrentWidget(Find<QWidget>("tsTemplateSheet"));
  // Clears what an earlier test may have left, as a rectangle on the clipboard would draw a
  // preview too.
  QGuiApplication::clipboard()->clear();
  ArrScope scope(GlobalArrState);
  void* image = kravik::matToArr(GlobalArrState, StepImage(60, 80, 30), kravik::t::uint8);
  tool->SetParam("WholePicture", 1);
  tool->Reset();
  tool->Execute(image);
  ASSERT_TRUE(tool->ResampledPicture());
  struct Case {
    const char* name;
    XYfArr rect;
    bool inside;
  };
  const Case cases[] = {
      {"inside the picture", {{10, 20}, {10, 44}, {29, 44}, {29, 20}}, true},
      {"beyond the picture", {{50, 70}, {50, 90}, {70, 90}, {70, 70}}, false},
  };
  // The picture has 60 rows and 80 columns, so the second rectangle, up to row 70 and column 90,
  // leaves it on both sides. It is still previewed, but in the other colour and with pasting
  // disabled.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool->CopyRoiPoints(c.rect, 1);
    QCoreApplication::processEvents();
    auto* r = dynamic_cast<TOverlayPolygon*>(tool->Overlay()->FindItem("TemplateRect"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->closed);
    EXPECT_EQ(r->edgeColor, c.inside ? 0x00FF00u : 0x0000FFu);
    ASSERT_EQ(r->vertices.size(), 4u);
    EXPECT_EQ(Find<QToolButton>("bPasteTemplate")->isEnabled(), c.inside);
  }
  // the polygons sheet shows no preview
  pc->setCurrentWidget(Find<QWidget>("tsPolygons"));
  EXPECT_FALSE(tool->Overlay()->FindItem("TemplateRect"));
}

TEST_F(TemplateFinder3PolygonsTest, ResampledPictureRegionBecomesATemplate) {
  auto* pc = Find<QTabWidget>("pcTemplates");
  pc->setCurrentWidget(Find<QWidget>("tsResampling"));
  auto* zoom1 = Find<QLabel>("sbZoomPanel1");
  auto* zoom4 = Find<QLabel>("sbZoomPanel4");
  // nothing acquired yet
  ClickButton(Find<QPushButton>("bAcquireResampled"));
  // Without a picture from the tool the button does nothing: the view stays empty and the size
  // label blank.
  EXPECT_TRUE(frame->ResampledImage->IsEmpty());
  EXPECT_EQ(zoom1->text(), "");
  ArrScope scope(GlobalArrState);
  cv::Mat scene(60, 80, CV_8U);
  // Random pixels, so that a cut shifted by a row or column shows up in the comparison at the end.
  // The upper bound is exclusive, giving values 0 to 255.
  cv::randu(scene, 0, 256);
  void* image = kravik::matToArr(GlobalArrState, scene, kravik::t::uint8);
  tool->SetParam("WholePicture", 1);
  tool->Reset();
  tool->Execute(image);
  ASSERT_TRUE(tool->ResampledPicture());
  // Created after the fruitless click above, so it counts the successful one alone.
  QSignalSpy changed(frame.get(), &TCustomCheckerToolConfig::OnChange);
  ClickButton(Find<QPushButton>("bAcquireResampled"));
  EXPECT_EQ(changed.count(), 1);
  ASSERT_FALSE(frame->ResampledImage->IsEmpty());
  EXPECT_EQ(frame->ResampledImage->Bitmap()->Width(), 80);
  EXPECT_EQ(zoom1->text(), "60x80");
  // With no region marked, the selection is the whole picture.
  EXPECT_EQ(zoom4->text(), "60x80");
  EXPECT_EQ(Find<QLabel>("sbRatioPanel1")->text(), QString::asprintf("%.1f : 1", tool->ResampleRatio));
  // a region marked: rows 10 … 29, columns 20 … 44
  frame->ResampledImage->ZoomTo({{10, 20}, {30, 45}});
  // The far corner of the box is exclusive: 30 − 10 = 20 rows and 45 − 20 = 25 columns.
  EXPECT_EQ(zoom4->text(), "20x25");
  ClickButton(Find<QPushButton>("bCopySelection"));
  QCoreApplication::processEvents();
  pc->setCurrentWidget(Find<QWidget>("tsTemplateSheet"));
  ASSERT_TRUE(Find<QToolButton>("bPasteTemplate")->isEnabled());
  ClickButton(Find<QToolButton>("bPasteTemplate"));
  const TTemplateFinder3Config::TSlot& s = frame->Slots()[0];
  ASSERT_EQ(s.Bitmap->Height(), 20);
  ASSERT_EQ(s.Bitmap->Width(), 25);
  // Samples every sixth row and seventh column; template pixel (0, 0) must be scene pixel (10,
  // 20).
  for (int r = 0; r < 20; r += 6)
    for (int c = 0; c < 25; c += 7) EXPECT_EQ(s.Bitmap->ScanLine(r)[c], scene.at<uint8_t>(10 + r, 20 + c));
}

}  // namespace
}  // namespace zyl
