#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QScreen>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QtCharts/QLineSeries>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/tools/template/ui/GroupColumns.h"
#include "tests/tools/template/ui/TemplateFinder3FrameFixture.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "toolui/SampleDlg.h"

namespace zyl {
namespace {

using test::BitmapOf;
using test::SquareScene;
using test::Texture;

class TemplateFinder3ConfigTest : public test::TemplateFinder3FrameFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TemplateFinder3FrameFixture::SetUp());
    TTF3Template& t = tool->AddTemplate("first");
    t.Center = {10, 12};
    test::SetPicture(t, Texture(20, 24, 1));
    t.Stats.TotalBest = 3;
    StoreTemplates();
    Open();
  }
  // the frame's tool buttons first: the polygon editor inside has buttons of the same names
  void Click(const char* name) {
    if (auto* b = frame->findChild<QToolButton*>(name))
      test::ClickOn(b);
    else
      TFrameTester::Click(name);
  }
};

TEST_F(TemplateFinder3ConfigTest, PagesSizeTheirFieldsToNumbersAndNameTheResamplingPanels) {
  frame->resize(900, 700);
  frame->show();
  QApplication::processEvents();
  // Number fields as wide as a number; the two ROI buttons side by side, alike.
  const int number = Find<QLineEdit>("eCenterX")->fontMetrics().horizontalAdvance("-000000.000") + 16;
  for (const char* name : {"eCenterX", "eDX", "eMatchThreshold", "ePolygonWeight"})
    EXPECT_LE(Find<QLineEdit>(name)->width(), number) << name;
  auto* paste = Find<QPushButton>("bPasteROI");
  auto* copy = Find<QPushButton>("bCopyROI");
  EXPECT_LT(copy->width(), 2 * std::max(paste->width(), copy->sizeHint().width()));
  // The page asks for the room of its content, not for a few lines.
  auto* setup = Find<QWidget>("tsSetup");
  auto* scroll = setup->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  const QSize screen = scroll->screen()->availableGeometry().size() * 3 / 4;
  EXPECT_EQ(scroll->sizeHint().height(), std::min(screen.height(), scroll->widget()->sizeHint().height() + 2 * scroll->frameWidth()));
  // The resampling page's panels say what they show.
  EXPECT_EQ(Find<QLabel>("sbZoomPanel0")->text(), "Picture");
  EXPECT_EQ(Find<QLabel>("sbZoomPanel3")->text(), "Selection");
  EXPECT_EQ(Find<QLabel>("sbRatioPanel0")->text(), "Ratio");
  EXPECT_TRUE(Find<QLabel>("sbZoomPanel2")->isHidden());
}

// The Advanced page is a plain stack of groups (the dialog lays it out to fit the screen), its
// groups' fields starting at one x.
TEST_F(TemplateFinder3ConfigTest, AdvancedPageWithoutScrollingAndAlignedFields) {
  for (QWidget* p = Find<QWidget>("eRematchPercent"); p && p != frame.get(); p = p->parentWidget())
    EXPECT_FALSE(qobject_cast<QScrollArea*>(p)) << p->objectName().toStdString();
  test::ExpectFieldsStartAtOneX(frame.get(), {"eRematchPercent", "eMinAngle", "eAngleStep"});
}

// The Polygon match and Constraints pages lay their groups in two columns: at the dialog's size
// every control shows without scrolling.
TEST_F(TemplateFinder3ConfigTest, PolygonMatchAndConstraintsPagesDoNotScroll) {
  Open(QSize(940, 860));  // as the dialog opens it
  for (const char* page : {"tsPolygonMatch", "tsConstraints"}) {
    auto* sheet = Find<QWidget>(page);
    for (QWidget* p = sheet; p && p != frame.get(); p = p->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
        tabs->setCurrentWidget(p);
    QApplication::processEvents();
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr) << page;
    ASSERT_TRUE(scroll->isVisible()) << page;
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << page;
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << page;
  }
}

// The Tracelines page reads as one table across its two columns, and the groups stacked in a
// column of the Setup page put their fields and browse buttons at the same places.
TEST_F(TemplateFinder3ConfigTest, PagesOfGroupsReadAsTables) {
  Open(QSize(940, 860));  // as the dialog opens it (the bare frame squeezes its pages)
  test::ExpectGroupColumnsAlign(frame.get(), {"eTraceLines", "eStepLength", "eTraceStart", "eSmoothBase", "ePThreshold",
                                              "eEdgeThreshold", "eSelection", "ePolygonNumber", "ePPMinMatch"});
  auto middle = [&](const char* name) {
    QWidget* w = Find<QWidget>(name);
    return w->mapTo(frame.get(), QPoint(0, w->height() / 2)).y();
  };
  EXPECT_EQ(middle("cbUseTraceLineCount"), middle("rbMiddle"));
  EXPECT_EQ(middle("eTraceLines"), middle("rbEdges"));
  test::ExpectGroupColumnsAlign(frame.get(), {"eCenterX", "eDY", "ePolygonWeight"});
  test::ExpectGroupColumnsAlign(frame.get(), {"eMatchThreshold", "eRawPercent", "eMinStdRatio", "eLimitAdditional"});
}

TEST_F(TemplateFinder3ConfigTest, KeysRoundTripThroughTheControls) {
  EXPECT_EQ(Find<QComboBox>("cbNThreads")->currentText(), "Auto");
  EXPECT_EQ(Find<QLineEdit>("eMatchThreshold")->text(), "100");
  EXPECT_TRUE(Find<QRadioButton>("rbSortScore")->isChecked());
  // a table of controls and the keys they set
  Type("eMatchThreshold", "150");
  Click("cbEnableRotate");
  Type("eMinAngle", "-90,5");
  Click("rbSortY");
  Click("rbRawThreshold");
  Type("eRawThreshold", "70");
  Find<QComboBox>("cbNThreads")->setCurrentIndex(16);
  Find<QComboBox>("cbEdgeSelect")->setCurrentIndex(3);
  Click("cbNamesResult");
  Type("eNamesSeparator", ";");
  frame->ControlsToTool();
  EXPECT_FLOAT_EQ(tool->F("Threshold"), 150);
  EXPECT_FLOAT_EQ(tool->F("MinAngle"), -90.5f);
  EXPECT_TRUE(tool->B("EnableRotate"));
  EXPECT_EQ(tool->I("SortOrder"), 2);
  EXPECT_EQ(tool->I("RawType"), 1);
  EXPECT_FLOAT_EQ(tool->F("RawThreshold"), 70);
  EXPECT_EQ(tool->I("NThreads"), 16);
  EXPECT_EQ(tool->I("EdgeSelect"), 3);
  EXPECT_EQ(tool->S("NamesSeparator"), ";");
  // the template and its statistics survived the apply
  ASSERT_EQ(tool->Templates.size(), 1u);
  EXPECT_EQ(tool->Templates[0].Name, "first");
  EXPECT_EQ(tool->Templates[0].Stats.TotalBest, 3u);
  EXPECT_FLOAT_EQ(tool->Templates[0].Center.y, 12);
  // the step limits are hidden and switched off from version 1 on
  EXPECT_FALSE(Find<QCheckBox>("cbMaxDDXActive")->isVisible());
  EXPECT_FALSE(tool->B("MaxDDXActive"));
}

TEST_F(TemplateFinder3ConfigTest, EnablingRules) {
  QCheckBox* rotate = Find<QCheckBox>("cbEnableRotate");
  EXPECT_FALSE(Find<QLineEdit>("eAngleStep")->isEnabled());
  QTest::mouseClick(rotate, Qt::LeftButton);
  EXPECT_TRUE(Find<QLineEdit>("eAngleStep")->isEnabled());
  // the factor is typed only without automatic settings
  EXPECT_FALSE(Find<QLineEdit>("eDecimateFactor")->isEnabled());
  Click("cbAutoDecimate");
  EXPECT_TRUE(Find<QLineEdit>("eDecimateFactor")->isEnabled());
  // skew/perspective needs translation, rotation and scale (on their clicks)
  Click("cbIncludeScale");
  EXPECT_TRUE(Find<QCheckBox>("cbIncludeAll")->isEnabled());
  Click("cbIncludeAll");
  Click("cbIncludeRot");
  EXPECT_FALSE(Find<QCheckBox>("cbIncludeAll")->isChecked());
  // the whole picture disables the search area and shows no size without a picture
  Click("cbWholePicture");
  EXPECT_FALSE(Find<QLineEdit>("eCenterX")->isEnabled());
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "? x ?");
  Click("cbWholePicture");
  Type("eDX", "200");
  Type("eResamplePercent", "50");
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "100 x 50");
}

// Filling the frame runs no click rule: a stored "Skew/perspective" survives opening and
// applying although "Scale" is off.
TEST_F(TemplateFinder3ConfigTest, FillingKeepsSkewPerspective) {
  tool->SetParam("IncludeScale", 0);
  tool->SetParam("IncludeAll", 1);
  Open();
  EXPECT_TRUE(Find<QCheckBox>("cbIncludeAll")->isChecked());
  Apply();
  EXPECT_TRUE(tool->B("IncludeAll"));
}

// Labels follow their fields; the edge threshold is the minimum with percent thresholds.
TEST_F(TemplateFinder3ConfigTest, LabelsFollowTheirFields) {
  for (int k = 0; k < 2; ++k) {
    Click("cbAutoDecimate");
    EXPECT_EQ(Find<QLabel>("lDecimateFactor")->isEnabled(), Find<QLineEdit>("eDecimateFactor")->isEnabled());
    Click("cbUseTraceLineCount");
    EXPECT_EQ(Find<QLabel>("lTraceLines")->isEnabled(), Find<QLineEdit>("eTraceLines")->isEnabled());
    EXPECT_EQ(Find<QLabel>("lStepLength")->isEnabled(), Find<QLineEdit>("eStepLength")->isEnabled());
  }
  EXPECT_EQ(Text("lEdgeThreshold"), "Threshold");
  Click("cbPThresholdActive");
  EXPECT_EQ(Text("lEdgeThreshold"), "Min threshold");
  Click("cbPThresholdActive");
  EXPECT_EQ(Text("lEdgeThreshold"), "Threshold");
}

// The pixel size reads a linked extent's current value.
TEST_F(TemplateFinder3ConfigTest, PixelSizeReadsALinkedExtent) {
  auto* src = dynamic_cast<TTemplateFinder3*>(list.AddTool(0, "TTemplateFinder3", "Src"));
  ASSERT_TRUE(src);
  src->SetFloatValue("MaxScore", 300);
  Open();
  Type("eDY", "100");
  Type("eResamplePercent", "50");
  Type("eDX", "Src.Best score");
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "150 x 50");
}

// The paste command pastes the search area unless the "Templates" page shows.
TEST_F(TemplateFinder3ConfigTest, PasteCommandFollowsThePageShowing) {
  const cv::Mat scene = Texture(60, 80, 5);
  void* image = kravik::matToArr(GlobalArrState, scene, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, image);
  tool->SetParam("WholePicture", 1);
  tool->Reset();
  tool->Execute(image);
  kravik::_delArr(GlobalArrState, image);
  tool->CopyRoiPoints({{10, 20}, {10, 44}, {29, 44}, {29, 20}}, 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Find<QToolButton>("bPasteTemplate")->isEnabled());
  ShowPage("eCenterX");
  const QString before = Text("eCenterX");
  std::string answer;
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=[(10;20)(10;44)(29;44)(29;20)]");
  EXPECT_TRUE(tool->ExecuteCmd(cmd, answer));
  EXPECT_NE(Text("eCenterX"), before);
  EXPECT_EQ(frame->Slots()[0].Bitmap->Width(), 24);  // the template stays
  ShowPage("bPasteTemplate");
  tool->CopyRoiPoints({{10, 20}, {10, 44}, {29, 44}, {29, 20}}, 1);  // the area's paste took the last
  QCoreApplication::processEvents();
  ASSERT_TRUE(Find<QToolButton>("bPasteTemplate")->isEnabled());
  TZylCmd again("SET;OBJECT=ROI;VALUE=[(10;20)(10;44)(29;44)(29;20)]");
  EXPECT_TRUE(tool->ExecuteCmd(again, answer));
  EXPECT_EQ(frame->Slots()[0].Bitmap->Width(), 25);
}

TEST_F(TemplateFinder3ConfigTest, TypedCentreMovesTheViewsCentreAndAHalfTypedAreaShowsNoSize) {
  Type("eTemplateCenterX", "12.5");
  Type("eTemplateCenterY", "");
  EXPECT_FLOAT_EQ(frame->PaintBox->Center().x, 12.5f);
  EXPECT_FLOAT_EQ(frame->PaintBox->Center().y, 0.f);
  Type("eTemplateCenterY", "7,25");  // a decimal comma, as every number edit reads it
  EXPECT_FLOAT_EQ(frame->PaintBox->Center().y, 7.25f);
  Type("eDY", "100");
  Type("eResamplePercent", "50");
  Type("eDX", "300");
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "150 x 50");
  Type("eDX", "3e");  // not a number: no size
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "? x ?");
}

TEST_F(TemplateFinder3ConfigTest, TemplatesAddDeleteNameAndAutomaticFactor) {
  QTabBar* tabs = Find<QTabBar>("tcTemplates");
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "first");
  EXPECT_EQ(Find<QLabel>("lWidth")->text(), "24");
  // 20 × 24: the automatic factor 2
  frame->AutoDecimateFactor();
  EXPECT_EQ(Find<QLineEdit>("eDecimateFactor")->text(), "2");
  // an invalid name is refused with the box, the name stays
  TScopedPrompt prompt;
  Type("eTemplateName", "a&b");
  Click("bAdd");
  ASSERT_EQ(prompt->Messages().size(), 1u);
  EXPECT_TRUE(prompt->Messages()[0].contains("Invalid name \"a&&b\"")) << prompt->Messages()[0].toStdString();
  EXPECT_EQ(tabs->count(), 1);
  Type("eTemplateName", "good");
  Click("bAdd");
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(frame->Slots()[0].Name, "good");
  EXPECT_FALSE(Find<QLineEdit>("eTemplateName")->text().size());
  // deleting both leaves no tab and a disabled editor
  Click("bDelete");
  Click("bDelete");
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_FALSE(Find<QToolButton>("bDelete")->isEnabled());
  EXPECT_EQ(Find<QLabel>("lMasked")->text(), "0/0");
  frame->ControlsToTool();
  EXPECT_TRUE(tool->Templates.empty());
}

// "View partial only" shows the clip box alone and locks the zoom; a template stored with it
// opens zoomed.
TEST_F(TemplateFinder3ConfigTest, ViewPartialOnlyZoomsTheMaskViewToTheClipBox) {
  tool->Templates[0].Clip = {{4, 6}, {14, 18}};
  StoreTemplates();
  Open();
  TMaskImage* view = frame->PaintBox;
  auto whole = [&] {
    const Box2f r = view->GetRegion();
    return r.max.x - r.min.x >= 19.9f && r.max.y - r.min.y >= 23.9f;
  };
  ASSERT_TRUE(whole());
  EXPECT_FALSE(Find<QCheckBox>("cbClipZoom")->isEnabled());
  Click("cbClipActive");
  ASSERT_TRUE(Find<QCheckBox>("cbClipZoom")->isEnabled());
  const Box2i c = view->ClipBox();
  ASSERT_EQ(c.max.x, 14);
  Click("cbClipZoom");
  Box2f r = view->GetRegion();
  EXPECT_FLOAT_EQ(r.min.x, c.min.x - 0.5f);
  EXPECT_FLOAT_EQ(r.max.y, c.max.y - 0.5f);
  Click("cbClipZoom");
  EXPECT_TRUE(whole());
  // stored with both switches, the template opens zoomed to its clip box
  Click("cbClipZoom");
  Apply();
  ASSERT_TRUE(tool->Templates[0].ClipZoom);
  Open();
  r = frame->PaintBox->GetRegion();
  EXPECT_FLOAT_EQ(r.min.x, tool->Templates[0].Clip.min.x - 0.5f);
  EXPECT_FLOAT_EQ(r.max.x, tool->Templates[0].Clip.max.x - 0.5f);
  // unchecking "Use partial template" unchecks the zoom and shows the whole template
  Click("cbClipActive");
  EXPECT_FALSE(Find<QCheckBox>("cbClipZoom")->isChecked());
  EXPECT_TRUE(frame->PaintBox->GetRegion().max.x - frame->PaintBox->GetRegion().min.x >= 19.9f);
}

TEST_F(TemplateFinder3ConfigTest, SquarePasteAndBadSubThresholdChangeNothing) {
  // a 40 wide, 60 high bitmap pasted square: 10 masked columns on each side
  Click("sbSquarePaste");
  ASSERT_TRUE(CopyBitmapToClipboard(*BitmapOf(Texture(60, 40, 2))));
  QCoreApplication::processEvents();
  ASSERT_TRUE(Find<QToolButton>("bPasteTemplate")->isEnabled());
  Click("bPasteTemplate");
  const TTemplateFinder3Config::TSlot& s = frame->Slots()[0];
  ASSERT_EQ(s.Bitmap->Width(), 60);
  ASSERT_EQ(s.Bitmap->Height(), 60);
  EXPECT_EQ(s.Mask->ScanLine(30)[9], 0);
  EXPECT_EQ(s.Mask->ScanLine(30)[10], 255);
  EXPECT_EQ(s.Mask->ScanLine(30)[50], 0);
  EXPECT_EQ(Find<QLabel>("lMasked")->text(), "1200/3600");
  // a sub threshold that is no number: the apply fails and the tool keeps its template
  Click("cbSubActive");
  Type("eSubThreshold", "lots");
  EXPECT_THROW(frame->ControlsToTool(), std::exception);
  ASSERT_EQ(tool->Templates.size(), 1u);
  EXPECT_EQ(MatrCols(tool->Templates[0].Image.Get()), 24);
  Type("eSubThreshold", "120");
  frame->ControlsToTool();
  EXPECT_EQ(MatrCols(tool->Templates[0].Image.Get()), 60);
  EXPECT_TRUE(tool->Templates[0].SubActive);
  EXPECT_FLOAT_EQ(tool->Templates[0].SubThreshold, 120);
}

TEST_F(TemplateFinder3ConfigTest, PasteCutsARectangleOutOfTheResampledPicture) {
  const cv::Mat scene = Texture(60, 80, 5);
  void* image = kravik::matToArr(GlobalArrState, scene, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, image);
  tool->SetParam("WholePicture", 1);
  tool->Reset();
  tool->Execute(image);
  ASSERT_TRUE(tool->ResampledPicture());
  // a rectangle of rows 10 … 29 and columns 20 … 44 (the far edges are pixel centres)
  tool->CopyRoiPoints({{10, 20}, {10, 44}, {29, 44}, {29, 20}}, 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Find<QToolButton>("bPasteTemplate")->isEnabled());
  Click("bPasteTemplate");
  const TTemplateFinder3Config::TSlot& s = frame->Slots()[0];
  ASSERT_EQ(s.Bitmap->Height(), 20);
  ASSERT_EQ(s.Bitmap->Width(), 25);
  for (int r = 0; r < 20; r += 7)
    for (int c = 0; c < 25; c += 6) EXPECT_EQ(s.Bitmap->ScanLine(r)[c], scene.at<uint8_t>(10 + r, 20 + c));
  // a rectangle reaching beyond the picture is not cut
  tool->CopyRoiPoints({{50, 70}, {50, 90}, {70, 90}, {70, 70}}, 1);
  QCoreApplication::processEvents();
  Box2i box;
  EXPECT_FALSE(frame->ClipboardRectangle(box));
  kravik::_delArr(GlobalArrState, image);
}

TEST_F(TemplateFinder3ConfigTest, StatisticsListAndReset) {
  QTreeWidget* list = Find<QTreeWidget>("lvStatistics");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(5), "3 (0%)");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "All");
  // a row's check mark is the template's Active: the row's text and both Active boxes follow
  EXPECT_EQ(list->topLevelItem(0)->text(2), "Yes");
  list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(frame->Slots()[0].Active);
  EXPECT_EQ(list->topLevelItem(0)->text(2), "No");
  EXPECT_FALSE(Find<QCheckBox>("cbTemplateActive")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbTemplateActive2")->isChecked());
  list->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(list->topLevelItem(0)->text(2), "Yes");
  EXPECT_TRUE(Find<QCheckBox>("cbTemplateActive2")->isChecked());
  Click("bResetStatistics");
  EXPECT_EQ(tool->Templates[0].Stats.TotalBest, 0u);
  EXPECT_EQ(list->topLevelItem(0)->text(5), "0 (0%)");
}

// "Show trace line popup" shows the frame's samples dialog; runs of the tool fill it with the
// best match's trace-line profiles while the frame is open, and no longer once it is closed.
TEST_F(TemplateFinder3ConfigTest, TraceLinePopupShowsTheBestMatchProfiles) {
  frame.reset();
  TTF3Template& t = tool->Templates[0];
  t.Center = {24.5f, 24.5f};
  test::SetPicture(t, SquareScene(50, 50, 10, 10));
  t.PolygonFit = true;
  t.Polygons->SetPoints(t.Polygons->Add(), {{9.5f, 24.5f}, {9.5f, 39.5f}, {39.5f, 39.5f}, {39.5f, 9.5f}, {9.5f, 9.5f}});
  StoreTemplates();
  for (auto [key, value] : std::initializer_list<std::pair<const char*, double>>{
           {"WholePicture", 1}, {"Decimate", 0}, {"ClosedPolygons", 1}, {"UseTraceLineCount", 1}, {"TraceLines", 16},
           {"TraceStart", -4}, {"TraceStop", 4}, {"TraceStep", 0.1}, {"EdgeThreshold", 2}, {"SmoothBase", 11},
           {"SmoothCount", 2}, {"AngleStartActive", 1}, {"EdgeMatchCount", 3}, {"Threshold", 150}})
    ASSERT_TRUE(tool->SetParam(key, value)) << key;
  Open();
  auto* dlg = qobject_cast<TSampleDlg*>(frame->SampleDlg());
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->windowTitle(), "Trace line samples");
  EXPECT_FALSE(dlg->isVisible());
  Find<QTabWidget>("pcTemplates")->setCurrentWidget(Find<QWidget>("tsTracelines"));
  Click("rbEdges");
  frame->ControlsToTool();
  EXPECT_EQ(tool->I("SampleMode"), 1);
  Click("bShowTrace");
  EXPECT_TRUE(dlg->isVisible());

  cv::Mat scene = SquareScene(90, 100, 30.25, 40.5);
  void* img = kravik::matToArr(GlobalArrState, scene, kravik::t::uint8);
  ASSERT_TRUE(tool->Execute(img));
  EXPECT_EQ(dlg->windowTitle(), "Best match trace line samples, polygon 1");
  for (const char* title : {"First trace line", "Middle trace line", "Last trace line"}) {
    QLineSeries* s = dlg->FindSeries(title);
    ASSERT_TRUE(s) << title;
    ASSERT_EQ(s->count(), 60) << title;  // the smoothed, differentiated profile
    double strongest = 0;
    for (int i = 0; i < s->count(); ++i) strongest = std::max(strongest, std::fabs(s->at(i).y()));
    EXPECT_GT(strongest, 2 * 2) << title;  // an edge well over the threshold of 2
  }
  // a second run replaces the series
  ASSERT_TRUE(tool->Execute(img));
  int profiles = 0;
  for (QLineSeries* s : dlg->Series()) profiles += s->name().endsWith("trace line") ? 1 : 0;
  EXPECT_EQ(profiles, 3);

  frame.reset();
  EXPECT_EQ(tool->SampleChart, nullptr);
  EXPECT_TRUE(tool->Execute(img));
  kravik::_delArr(GlobalArrState, img);
}

}  // namespace
}  // namespace zyl
