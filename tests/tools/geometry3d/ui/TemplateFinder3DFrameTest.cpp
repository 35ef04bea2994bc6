#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/PolygonList.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/template/ui/GroupColumns.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/TemplateFinder3D.h"
#include "tools/geometry3d/ui/TemplateFinder3DConfig.h"
#include "tools/template/ui/MaskImage.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

class TemplateFinder3DFrameTest : public ::testing::Test, public test::TFrameTester<TTemplateFinder3DConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterGeometry3DTools());
    ASSERT_TRUE(RegisterTemplateFinder3DFrame());
    tool = dynamic_cast<TTemplateFinder3D*>(list.AddTool(0, "TTemplateFinder3D", "TF3D"));
    ASSERT_TRUE(tool);
  }
  void TearDown() override {
    frame.reset();
    for (void* a : images) kravik::_delArr(GlobalArrState, a);
  }
  void Open() { OpenFrame(*tool, TTemplateFinder3D::ConfigFrameClass); }
  void AddTemplate(const cv::Mat& picture, const std::string& name) {
    TTF3DTemplate& t = tool->AddTemplate(name);
    t.Center = {(picture.rows - 1) / 2.0f, (picture.cols - 1) / 2.0f};
    test::SetPicture(t, picture);
    tool->StoreTemplates();
    tool->LoadTemplates(false);
  }
  // the frame's tool buttons first: the polygon editor has buttons of the same names
  void Click(const char* name) {
    if (auto* b = frame->findChild<QToolButton*>(name))
      test::ClickOn(b);
    else
      TFrameTester::Click(name);
  }
  bool Run(const cv::Mat& scene) {
    images.push_back(tscene::Arr(scene));
    tool->Reset();
    return tool->Execute(images.back());
  }
  TChecker list;
  TTemplateFinder3D* tool = nullptr;
  std::vector<void*> images;
};

TEST_F(TemplateFinder3DFrameTest, WithoutTemplatesTheEditorIsEmptyAndDisabled) {
  Open();
  EXPECT_EQ(Find<QTabBar>("tcTemplates")->count(), 0);
  EXPECT_FALSE(Find<QToolButton>("bDelete")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("bOpen")->isEnabled());
  auto* pages = Find<QTabWidget>("pcTemplates");
  EXPECT_FALSE(pages->isTabEnabled(pages->indexOf(Find<QWidget>("tsPolygons"))));
  struct {
    const char* label;
    const char* text;
  } labels[] = {{"lHeight", "0"}, {"lWidth", "0"}, {"lMasked", "0/0"}, {"lDate", "-"}, {"lPixelSize", "100 x 100"}};
  for (const auto& l : labels) EXPECT_EQ(Find<QLabel>(l.label)->text(), l.text) << l.label;
  EXPECT_EQ(Find<QTreeWidget>("lvStatistics")->topLevelItemCount(), 1);  // the "All" row
  // the edge modes offered, the percent threshold among them
  auto* mode = Find<QComboBox>("cbEdgeMode");
  ASSERT_EQ(mode->count(), 3);
  EXPECT_EQ(mode->itemText(2), "Percent threshold");
}

// The Results page shows every result name whole; the unit column is only as wide as it needs.
TEST_F(TemplateFinder3DFrameTest, ResultsPageFitsTheNames) {
  Open();
  auto* list = Find<QTreeWidget>("lvParameters");
  ASSERT_GT(list->topLevelItemCount(), 0);
  int widest = 0;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(row->text(0)) + (row->icon(0).isNull() ? 0 : 16));
  }
  EXPECT_GE(list->columnWidth(0), widest);
  EXPECT_LT(list->columnWidth(2), 75);
}

// The rotation steps about X and Y take no result link; those about Z do.
TEST_F(TemplateFinder3DFrameTest, OnlyTheZRotationStepsHaveBrowseButtons) {
  Open();
  for (const char* axis : {"X", "Y"})
    for (const char* part : {"Min", "Max", "Step"}) {
      EXPECT_TRUE(frame->findChild<QLineEdit*>(QString("e%1Angle%2").arg(part, axis))) << part << axis;
      EXPECT_FALSE(frame->findChild<QPushButton*>(QString("bBrowse%1Angle%2").arg(part, axis))) << part << axis;
    }
  for (const char* part : {"Min", "Max", "Step"})
    EXPECT_TRUE(frame->findChild<QPushButton*>(QString("bBrowse%1AngleZ").arg(part))) << part;
}

// "Setup", which edits the search area, is the page that previews the clipboard's region.
TEST_F(TemplateFinder3DFrameTest, SetupIsTheRegionPage) {
  Open();
  ASSERT_TRUE(frame->RoiSheet());
  EXPECT_EQ(frame->RoiSheet()->objectName(), "tsSetup");
}

// The Advanced page is laid out without a scroll bar; the fields of the trace line groups stacked
// in one column start at one x.
TEST_F(TemplateFinder3DFrameTest, AdvancedPageWithoutScrollingAndAlignedTraceLineFields) {
  Open();
  for (QWidget* p = Find<QWidget>("eRematchPercent"); p && p != frame.get(); p = p->parentWidget())
    EXPECT_FALSE(qobject_cast<QScrollArea*>(p)) << p->objectName().toStdString();
  test::ExpectFieldsStartAtOneX(frame.get(), {"eSmoothBase", "ePolygonNumber"});  // one column's groups
}

// The two columns of the Tracelines page read as one table: their rows at one height, and the
// edits and browse buttons of every group at the same places in it.
TEST_F(TemplateFinder3DFrameTest, TracelinesColumnsAlignAcross) {
  Open();
  test::ShowPagesOf(Find<QWidget>("eTraceStart"));
  QApplication::processEvents();
  auto at = [&](const char* name) { return Find<QWidget>(name)->mapTo(frame.get(), QPoint(0, 0)); };
  auto inGroup = [&](const char* name) {
    QWidget* w = Find<QWidget>(name);
    return w->mapTo(w->parentWidget(), QPoint(0, 0)).x();
  };
  // left: a switch, "Count", "Start point"; right: "Smooth base", "Smooth counter", "Threshold"
  EXPECT_EQ(at("cbUseTraceLineCount").y() + Find<QWidget>("cbUseTraceLineCount")->height() / 2,
            at("eSmoothBase").y() + Find<QWidget>("eSmoothBase")->height() / 2);
  EXPECT_EQ(at("eTraceLines").y(), at("eSmoothCount").y());
  EXPECT_EQ(at("eTraceStart").y(), at("eEdgeThreshold").y());
  for (const char* e : {"eSmoothBase", "ePolygonNumber"}) EXPECT_EQ(inGroup(e), inGroup("eTraceStart")) << e;
  for (const char* b : {"bBrowseSmoothBase", "bBrowseDifferentiation", "bBrowsePolygonNumber"})
    EXPECT_EQ(inGroup(b), inGroup("bBrowseTraceStart")) << b;
}

// The groups stacked in a column of the Polygon match, Constraints and Setup pages put their
// fields and browse buttons at the same places, with no gap between the two.
TEST_F(TemplateFinder3DFrameTest, PagesOfGroupsReadAsTables) {
  Open();
  const std::vector<std::vector<const char*>> columns = {
      {"eEdgeMatchCount", "eKeepPercent", "eFinalFitDist", "eStopPercent", "eStopOnFit"},
      {"eMinPercent", "eMaxDDist", "eMaxDAngleZ", "eMaxDZ"},
      {"eMaxCount", "eMinDist", "eMinIntens", "eMaxIntens"},
      {"eMinSTD", "eMaxSTD", "eMinCenterX", "eMaxCenterZ"},
      {"ePolygonWeight", "eMatchThreshold", "eRawPercent", "eMinStdRatio"}};
  for (const auto& fields : columns) {
    SCOPED_TRACE(fields[0]);
    test::ExpectGroupColumnsAlign(frame.get(), fields);
  }
}

TEST_F(TemplateFinder3DFrameTest, SettingsRoundTripThroughTheControls) {
  Open();
  EXPECT_EQ(Find<QLineEdit>("eMatchThreshold")->text(), "100");
  EXPECT_TRUE(Find<QRadioButton>("rbSortScore")->isChecked());
  Type("eMatchThreshold", "150");
  Click("cbRotateXActive");
  Type("eMinAngleX", "-12,5");
  Type("eStepAngleX", "2.5");
  Click("cbZActive");
  Type("eMaxZ", "40");
  Click("rbSortZ");
  Click("rbUsePitch");
  Type("eResamplePitch", "0.5");
  Choose("cbEdgeMode", "Percent threshold");
  Choose("cbEdgeMatchType", "Translation, rotation, perspective");
  Click("cbMaxDAngleYActive");
  Type("eMaxDAngleY", "7");
  Click("cbMinCenterZActive");
  Type("eMinCenterZ", "-3");
  Click("cbNamesResult");
  Type("eNamesSeparator", ";");
  Apply();
  struct {
    const char* key;
    double value;
  } expected[] = {{"Threshold", 150},   {"RotateXActive", 1}, {"MinAngleX", -12.5}, {"StepAngleX", 2.5},
                  {"ZActive", 1},       {"MaxZ", 40},         {"SortOrder", 3},     {"UsePitch", 1},
                  {"ResamplePitch", 0.5}, {"EdgeMode", 2},    {"EdgeMatchType", 3}, {"MaxDAngleYActive", 1},
                  {"MaxDAngleY", 7},    {"MinCenterZActive", 1}, {"MinCenterZ", -3}, {"NamesResult", 1}};
  for (const auto& e : expected) EXPECT_FLOAT_EQ(tool->F(e.key), static_cast<float>(e.value)) << e.key;
  EXPECT_EQ(tool->S("NamesSeparator"), ";");
  // and back into a frame opened again
  Reopen();
  EXPECT_EQ(Find<QLineEdit>("eMinAngleX")->text(), "-12.5");
  EXPECT_TRUE(Find<QRadioButton>("rbSortZ")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("rbSortScore")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbEdgeMode")->currentIndex(), 2);
}

TEST_F(TemplateFinder3DFrameTest, EnablingRules) {
  Open();
  struct {
    const char* sw;
    const char* control;
    bool onAfterClick;
  } rules[] = {{"cbRotateYActive", "eMaxAngleY", true},     {"cbZActive", "eStepZ", true},
               {"cbAutoDecimate", "eDecimateFactor", true}, {"cbMinStdRatioActive", "eMinStdRatio", false},
               {"cbUseTraceLineCount", "eStepLength", false}, {"cbKeepPercentDynamic", "eKeepPercent", false},
               {"cbMaxDZActive", "eMaxDZ", true},           {"cbAngleStartActive", "eAngleStart", true},
               {"cbWholePicture", "eCenterX", false},       {"cbFinalFitActive", "eFinalFitDist", false},
               {"cbWholePicture", "bPasteROI", true}};
  for (const auto& r : rules) {
    EXPECT_EQ(Find<QWidget>(r.control)->isEnabled(), !r.onAfterClick) << r.control;
    Click(r.sw);
    EXPECT_EQ(Find<QWidget>(r.control)->isEnabled(), r.onAfterClick) << r.control;
  }
  // the pose step heads stay in use while any axis steps (Y and Z step here); "Run full
  // rematch" never waits
  Click("cbZActive");
  Click("cbRotateXActive");
  Click("cbRotateYActive");
  EXPECT_TRUE(Find<QLabel>("lPoseStep")->isEnabled());
  Click("cbRotateXActive");
  for (const char* head : {"lPoseMin", "lPoseMax", "lPoseStep"}) EXPECT_FALSE(Find<QLabel>(head)->isEnabled()) << head;
  Click("cbDecimate");
  EXPECT_FALSE(Find<QWidget>("eRematchPercent")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("cbRunRematch")->isEnabled());
  // skew/perspective only with translation, rotation and scale
  EXPECT_FALSE(Find<QCheckBox>("cbIncludeAll")->isEnabled());
  Click("cbIncludeScale");
  ASSERT_TRUE(Find<QCheckBox>("cbIncludeAll")->isEnabled());
  Click("cbIncludeAll");
  Click("cbIncludeRot");
  EXPECT_FALSE(Find<QCheckBox>("cbIncludeAll")->isChecked());
  // the percent threshold renames the threshold
  EXPECT_EQ(Find<QLabel>("lEdgeThreshold")->text(), "Threshold");
  Click("cbPThresholdActive");
  EXPECT_EQ(Find<QLabel>("lEdgeThreshold")->text(), "Min threshold");
}

TEST_F(TemplateFinder3DFrameTest, TemplateFieldsNamesAndTabs) {
  AddTemplate(test::Texture(25, 60, 1), "first");
  AddTemplate(test::Texture(30, 30, 2), "second");
  tool->Templates[0].Clip = {{2, 5}, {20, 50}};
  Open();
  QTabBar* tabs = Find<QTabBar>("tcTemplates");
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(Find<QLabel>("lHeight")->text(), "25");
  EXPECT_EQ(Find<QLabel>("lWidth")->text(), "60");
  // 25 × 60: the automatic factor 2 (a half goes to the even neighbour)
  frame->AutoDecimateFactor();
  EXPECT_EQ(Find<QLineEdit>("eDecimateFactor")->text(), "2");
  // the partial view zooms to the clip box and back
  EXPECT_FALSE(Find<QCheckBox>("cbClipZoom")->isEnabled());
  Click("cbClipActive");
  ASSERT_TRUE(Find<QCheckBox>("cbClipZoom")->isEnabled());
  const int depth = frame->PaintBox->ZoomDepth();
  Click("cbClipZoom");
  EXPECT_EQ(frame->PaintBox->ZoomDepth(), depth + 1);
  Click("cbClipZoom");
  EXPECT_EQ(frame->PaintBox->ZoomDepth(), depth);
  Click("cbClipActive");
  Type("eAngleX", "5");
  Type("eAngleZ", "-30.5");
  Type("eTemplateZ", "12");
  // an invalid name keeps the tab where it is
  TScopedPrompt prompt;
  Type("eTemplateName", "a<b");
  tabs->setCurrentIndex(1);
  ASSERT_EQ(prompt->Messages().size(), 1u);
  EXPECT_TRUE(prompt->Messages()[0].contains("Invalid name \"a<b\"")) << prompt->Messages()[0].toStdString();
  EXPECT_EQ(tabs->currentIndex(), 0);
  // so does an angle that is no number, and the template keeps what it had
  Type("eTemplateName", "plate");
  Type("eAngleY", "1,2,3");
  tabs->setCurrentIndex(1);
  ASSERT_EQ(prompt->Messages().size(), 2u);
  EXPECT_TRUE(prompt->Messages()[1].contains("Invalid number \"1,2,3\"")) << prompt->Messages()[1].toStdString();
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(frame->Slots()[0].Name, "first");
  EXPECT_FLOAT_EQ(frame->Slots()[0].AngleX, 0);
  Type("eAngleY", "");
  tabs->setCurrentIndex(1);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "second");
  // the polygon tabs follow
  EXPECT_EQ(Find<QTabBar>("tcPolygons")->currentIndex(), 1);
  Apply();
  ASSERT_EQ(tool->Templates.size(), 2u);
  EXPECT_EQ(tool->Templates[0].Name, "plate");
  EXPECT_FLOAT_EQ(tool->Templates[0].AngleX, 5);
  EXPECT_FLOAT_EQ(tool->Templates[0].AngleZ, -30.5f);
  EXPECT_FLOAT_EQ(tool->Templates[0].TemplateZ, 12);
  // deleting the last selects the new last one
  Click("bDelete");
  EXPECT_EQ(tabs->count(), 1);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "plate");
  Click("bDelete");
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_EQ(Find<QLabel>("lMasked")->text(), "0/0");
}

TEST_F(TemplateFinder3DFrameTest, TeachingOnAScenePastesSearchesAndCounts) {
  // a scene with a textured plate; the plate's picture is on the clipboard
  const cv::Mat plate = tscene::Texture(40, 48, 21, 2.0);
  cv::Mat scene = tscene::Background(160, 200, 4, 10);
  tscene::Paste(scene, plate, 70, 90);
  ASSERT_TRUE(CopyBitmapToClipboard(*test::BitmapOf(plate)));
  tool->SetParam("WholePicture", 1);
  Open();
  Click("bAdd");  // a new template takes the clipboard's picture
  ASSERT_EQ(frame->Slots().size(), 1u);
  EXPECT_EQ(Find<QLabel>("lHeight")->text(), "40");
  EXPECT_NE(Find<QLabel>("lDate")->text(), "-");
  Type("eTemplateName", "plate");
  Type("eTemplateCenterX", "19.5");
  Type("eTemplateCenterY", "23.5");
  Apply();
  ASSERT_EQ(tool->Templates.size(), 1u);
  ASSERT_TRUE(Run(scene));
  XYZf c{0, 0, 0};
  bool valid = false;
  tool->GetPoint3DValue("MatchCenter[1]", c, valid);
  EXPECT_NEAR(c.x, 70 + 19.5, 0.5);
  EXPECT_NEAR(c.y, 90 + 23.5, 0.5);
  // the tool's run shows in the statistics of the open frame
  QTreeWidget* stats = Find<QTreeWidget>("lvStatistics");
  ASSERT_EQ(stats->topLevelItemCount(), 2);
  EXPECT_EQ(stats->topLevelItem(0)->text(1), "plate");
  EXPECT_EQ(stats->topLevelItem(0)->text(3), "1");
  EXPECT_EQ(stats->topLevelItem(0)->text(5), "1 (100%)");
  EXPECT_EQ(Find<QLabel>("lInspectionCount")->text(), "1");
  // unchecking a row makes the template inactive
  stats->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(Find<QCheckBox>("cbTemplateActive")->isChecked());
  Click("bResetStatistics");
  EXPECT_EQ(Find<QLabel>("lInspectionCount")->text(), "0");
  EXPECT_EQ(tool->InspectionCount, 0u);
  // the resampled picture of the run
  Click("bAcquireResampled");
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "160 x 200");
  EXPECT_EQ(frame->sbRatio.at(1)->text(), "1.0 : 1");
  Click("cbWholePicture");  // off: the search area's size at the percent
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "100 x 100");
  Click("rbUsePitch");
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "? x ?");
}

// "New Template" with a rectangle drawn over the last resampled picture cuts that rectangle
// into the new template.
TEST_F(TemplateFinder3DFrameTest, NewTemplateCutsTheRectangleOutOfTheResampledPicture) {
  QGuiApplication::clipboard()->clear();
  const cv::Mat scene = tscene::Texture(60, 80, 7, 2.0);
  tool->SetParam("WholePicture", 1);
  ASSERT_FALSE(Run(scene));  // no template yet; the picture is kept
  ASSERT_TRUE(tool->ResampledPicture());
  Open();
  tool->CopyRoiPoints({{10, 20}, {10, 44}, {29, 44}, {29, 20}}, 1);
  QCoreApplication::processEvents();
  Click("bAdd");
  ASSERT_EQ(frame->Slots().size(), 1u);
  EXPECT_EQ(Find<QLabel>("lHeight")->text(), "20");
  EXPECT_EQ(Find<QLabel>("lWidth")->text(), "25");
  EXPECT_NE(Find<QLabel>("lDate")->text(), "-");
}

TEST_F(TemplateFinder3DFrameTest, TypedCentreTakesADecimalCommaAndAHalfTypedAreaKeepsTheSize) {
  Open();
  Click("bAdd");
  ASSERT_EQ(frame->Slots().size(), 1u);
  Type("eTemplateCenterX", "12,5");
  Type("eTemplateCenterY", "7.25");
  EXPECT_FLOAT_EQ(frame->PaintBox->Center().x, 12.5f);
  EXPECT_FLOAT_EQ(frame->PaintBox->Center().y, 7.25f);
  Type("eDY", "100");
  Type("eResamplePercent", "50");
  Type("eDX", "300");
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "150 x 50");
  Type("eDX", "3e");  // "3" is a number, "3e" not yet: the size of "3" stays
  EXPECT_EQ(Find<QLabel>("lPixelSize")->text(), "1 x 50");
}

TEST_F(TemplateFinder3DFrameTest, SquarePastePadsTheShorterSideWithMaskedMeanGrey) {
  Open();
  Click("sbSquarePaste");
  struct {
    int rows, cols;
    const char* masked;
  } cases[] = {{30, 50, "1000/2500"}, {50, 31, "950/2500"}, {40, 40, "0/1600"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(CopyBitmapToClipboard(*test::BitmapOf(test::Texture(c.rows, c.cols, 5))));
    Click("bAdd");
    const int side = std::max(c.rows, c.cols);
    EXPECT_EQ(Find<QLabel>("lHeight")->text(), QString::number(side)) << c.rows << " x " << c.cols;
    EXPECT_EQ(Find<QLabel>("lWidth")->text(), QString::number(side)) << c.rows << " x " << c.cols;
    EXPECT_EQ(Find<QLabel>("lMasked")->text(), c.masked) << c.rows << " x " << c.cols;
  }
  Apply();
  ASSERT_EQ(tool->Templates.size(), 3u);
  // 50 rows and 31 columns: 9 columns before the picture, 10 after it
  const cv::Mat mask = tscene::MatOf(tool->Templates[1].Mask.Get());
  EXPECT_EQ(mask.at<uint8_t>(10, 8), 0);
  EXPECT_NE(mask.at<uint8_t>(10, 9), 0);
  EXPECT_NE(mask.at<uint8_t>(10, 39), 0);
  EXPECT_EQ(mask.at<uint8_t>(10, 40), 0);
}

TEST_F(TemplateFinder3DFrameTest, TheTemplateFileIsChosenRelativeToTheConfiguration) {
  list.BasePath = "/data/cells";
  Open();
  TScopedPrompt prompt;
  prompt->FileNames.push_back("/data/cells/templates/plates.vrk");
  Click("bBrowseTemplateFile");
  EXPECT_EQ(Find<QLineEdit>("eTemplateFile")->text(), "templates/plates.vrk");
  prompt->FileNames.push_back("");  // cancelled: the name stays
  Click("bBrowseTemplateFile");
  EXPECT_EQ(Find<QLineEdit>("eTemplateFile")->text(), "templates/plates.vrk");
  Apply();
  EXPECT_EQ(tool->S("TemplateFile"), "templates/plates.vrk");
}

TEST_F(TemplateFinder3DFrameTest, AddEdgesTurnsTheTemplatesOutlineIntoPolygons) {
  cv::Mat t(50, 60, CV_8U, cv::Scalar(40));
  cv::rectangle(t, cv::Rect(15, 10, 30, 28), cv::Scalar(210), cv::FILLED);
  AddTemplate(t, "box");
  Open();
  ShowPage("tsPolygons");
  Click("bAddEdges");
  auto* edit = Find<TStrArrEdit4>("StrArrEdit");
  ASSERT_GE(edit->Polygons().Count(), 1);
  const XYfArr pts = edit->Polygons().GetPoints(0);
  ASSERT_GT(pts.size(), 20u);
  for (const XYf& p : pts) {
    // on the rectangle's border (rows 10 … 37, columns 15 … 44), within a pixel and a half
    const double dr = std::min(std::fabs(p.x - 9.5), std::fabs(p.x - 37.5));
    const double dc = std::min(std::fabs(p.y - 14.5), std::fabs(p.y - 44.5));
    EXPECT_LE(std::min(dr, dc), 1.5) << p.x << ", " << p.y;
  }
  // Drawn open, green, with vertex markers of kind 4.
  TOverlay* drawn = frame->PolygonView->FindOverlay("Polygon");
  ASSERT_TRUE(drawn);
  bool found = false;
  for (int i = 0; i < drawn->GetCount(); ++i)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(drawn->GetItem(i)); p && p->name == "Polygons.1") {
      found = true;
      EXPECT_FALSE(p->closed);
      ASSERT_FALSE(p->vertices.empty());
      EXPECT_EQ(p->vertices[0].style, 4);
    }
  EXPECT_TRUE(found);
  Click("cbPolygonFit");
  Apply();
  EXPECT_TRUE(tool->Templates[0].PolygonFit);
  EXPECT_EQ(tool->Templates[0].Polygons->Count(), edit->Polygons().Count());
}

}  // namespace
}  // namespace zyl
