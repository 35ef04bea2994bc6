// Blob4's configuration frame driven by real events: every control against its setting, the
// enable rules, the polygon page, the autoselect of clicked blobs and the teaching of classes
// from the blobs found.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/ToolClipboard.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FeatureEdit.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "foundation/TextForms.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tests/support/ToolChecks.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/blob/ui/Blob4Config.h"
#include "tools/blob/ui/PolygonRoiPage.h"

namespace zyl {
namespace {

class Blob4ConfigTest : public ::testing::Test, public test::TFrameTester<TBlob4Config> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    ASSERT_TRUE(RegisterBlobToolFrames());
    tool = dynamic_cast<TBlob4*>(list.AddTool(0, "TBlob4", "B4"));
    ASSERT_TRUE(tool);
    OpenFrame(*tool, QSize(1180, 760));
  }
  void TearDown() override {
    frame.reset();
    list.SetImageCache(nullptr);
    for (void* m : arrays) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& img) {
    void* a = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    arrays.push_back(a);
    return a;
  }
  bool Checked(const char* name) { return Find<QAbstractButton>(name)->isChecked(); }
  bool Enabled(const char* name) { return Find<QWidget>(name)->isEnabled(); }

  TChecker list;
  TBlob4* tool = nullptr;
  std::vector<void*> arrays;
};

// The check box of every logic setting that is not a limit group's.
const std::map<std::string, std::string> kBoxes = {
    {"LocalSearchArea", "cbLocalSearchArea"},
    {"WholePicture", "cbWholePicture"},
    {"Threshold.Invert", "cbInvertThreshold"},
    {"MaxInclusive", "cbMaxInclusive"},
    {"Bimodal", "cbBimodal"},
    {"Tops", "cbTops"},
    {"ActiveMaxBlobTime", "cbActiveMaxBlobTime"},
    {"ClusterBlobs", "cbClusterBlobs"},
    {"ActiveMaxClusterTime", "cbActiveMaxClusterTime"},
    {"ClusterByCenter", "cbClusterByCenter"},
    {"EliminateByCenter", "cbEliminateByCenter"},
    {"ProximityActive", "cbActiveProximity"},
    {"FeatureClassify.Active", "cbActiveFeatureClassify"},
    {"BorderBlobs.ActiveBorderBlobs", "cbActiveBorderBlobs"},
    {"CFeatureClassify.Active", "cbActiveCFeatureClassify"},
    {"ShowIndex", "cbShowIndex"},
    {"ShowName", "cbShowName"},
    {"ShowDistance", "cbShowDistance"},
    {"ShowSeparation", "cbShowSeparation"},
    {"RotateChildRef", "cbRotateChildRef"},
    {"ActiveBlobAngle", "cbActiveBlobAngle"},
    {"ActiveDecimation", "cbActiveDecimation"},
    {"ActiveInterpolation", "cbActiveInterpolation"},
    {"IntensityCalc", "cbIntensityCalc"},
    {"ActiveLimitVisCount", "cbLimitVisCount"},
    {"ActiveAdditional", "cbAdditional"},
    {"ActiveLimitAdditional", "cbActiveLimitAdditional"},
    {"AscendingContourArea", "cbAscendingContourArea"},
    {"AscendingX", "cbAscendingX"},
    {"AscendingY", "cbAscendingY"},
    {"ActiveSmallHoleFilter", "cbActiveSmallHoleFilter"},
    {"ActiveLargeHoleFilter", "cbActiveLargeHoleFilter"},
    {"ActiveNoiseFilter", "cbActiveNoiseFilter"},
    {"AllCentersString", "cbAllCentersString"},
    {"ContourStrings", "cbContourStrings"},
    {"ConvexHullStrings", "cbConvexHullStrings"},
    {"BoundingBoxStrings", "cbBoundingBoxStrings"},
    {"ContourSimplify", "cbContourSimplify"},
    {"ReadFileAtStartup", "cbReadFileAtStartup"},
    {"ActiveSobel", "cbSobel"},
    {"FailIfNone", "cbFailIfNone"},
    {"AutoSelect", "cbAutoSelect"},
};
// Integer settings shown by radio buttons: the button of each value.
const std::map<std::string, std::vector<std::string>> kRadios = {
    {"ThresholdType", {"rbSpecify", "rbAutoDark", "rbAutoBright", "rbPercentileDark", "rbPercentileBright", "rbPercentileRange"}},
    {"SortOrder", {"rbSortContourArea", "rbSortX", "rbSortY", "rbSortXY", "rbSortYX"}},
    {"BoundingBoxMode", {"rbBoundingBoxMin", "rbBoundingBoxAxes"}},
    {"CenterDefinition", {"rbCenterBBox", "rbCenterCOG"}},
    {"ClusterType", {"rbClustertReplace", "rbClusterAdd"}},
    {"ProximityKeep", {"rbProximityKeepLargest", "rbProximityKeepSmallest"}},
    {"DominantDef", {"rbDominantArea", "rbDominantCount"}},
};

// The control name of a limit group's setting ("ContourArea.ActiveMin" → cbActiveMinContourArea).
std::string LimitControl(const std::string& key) {
  const size_t dot = key.find('.');
  const std::string group = key.substr(0, dot), part = key.substr(dot + 1);
  if (part == "ActiveMin" || part == "ActiveMax") return "cb" + part + group;
  if (part == "Invert") return "cbInvert" + group;
  return "e" + part + group;
}

TEST_F(Blob4ConfigTest, EverySettingHasItsControlAndRoundTrips) {
  // every setting a value of its own, shown by the frame …
  int k = 0;
  std::map<std::string, std::string> shown;
  for (auto& v : tool->DynamicValues()) {
    ++k;
    const std::string key = v->ValueKey();
    if (auto* b = dynamic_cast<TDynBool*>(v.get())) b->Constant = k % 2 == 0;
    if (auto* f = dynamic_cast<TDynFloat*>(v.get())) f->Constant = 0.5f + static_cast<float>(k);
    if (auto* s = dynamic_cast<TDynString*>(v.get())) s->Constant = "d" + std::to_string(k);
    if (auto* i = dynamic_cast<TDynInt*>(v.get())) i->Constant = kRadios.count(key) ? 1 : k;
  }
  tool->WSelected->Constant = 1;
  // the two settings the enable rules would change when the frame shows them
  tool->ActiveSobel->Constant = false;
  tool->ConvexHullStrings->Constant = false;
  frame->ToolToControls(*tool);
  int edits = 0, boxes = 0, radios = 0;
  for (auto& v : tool->DynamicValues()) {
    const std::string key = v->ValueKey();
    SCOPED_TRACE(key);
    if (auto* b = dynamic_cast<TDynBool*>(v.get())) {
      const bool limit = key.find('.') != std::string::npos && !kBoxes.count(key);
      const std::string name = limit ? LimitControl(key) : kBoxes.at(key);
      EXPECT_EQ(Checked(name.c_str()), b->Constant) << name;
      ++boxes;
    } else if (kRadios.count(key)) {
      EXPECT_TRUE(Checked(kRadios.at(key)[1].c_str()));
      ++radios;
    } else if (key == "WSelected") {
      EXPECT_EQ(Find<QTabWidget>("pcWSelect")->currentIndex(), 1);
    } else if (key.rfind("DlgNumbers.", 0) == 0 || key == "GridString") {
      // the "Add polygon" page and the polygon editor, below
    } else {
      auto* edit = static_cast<QLineEdit*>(v->BoundEdit);
      ASSERT_TRUE(edit) << "no edit";
      EXPECT_EQ(edit->text().toStdString(), v->ToText()) << edit->objectName().toStdString();
      if (key.find('.') != std::string::npos && key.rfind("Threshold.", 0) != 0) {
        EXPECT_EQ(edit->objectName().toStdString(), LimitControl(key));
      }
      ++edits;
    }
  }
  EXPECT_EQ(boxes, 114);
  EXPECT_EQ(radios, 7);
  EXPECT_EQ(edits, 84);
  EXPECT_EQ(Text("eR"), QString::number(tool->DlgNumbers[5]->Constant));
  // … and stored back unchanged
  std::vector<std::string> before;
  for (auto& v : tool->DynamicValues()) before.push_back(v->ValueKey() + "=" + v->ToText());
  Apply();
  std::vector<std::string> after;
  for (auto& v : tool->DynamicValues()) after.push_back(v->ValueKey() + "=" + v->ToText());
  EXPECT_EQ(after, before);
}

TEST_F(Blob4ConfigTest, ShowingAndApplyingKeepsWhatTheRulesWouldChange) {
  // the Sobel rule chooses "Specify" and unticks decimation, the bounding-box rule unticks the
  // convex hull: the controls filled after them show the stored values again
  tool->ActiveSobel->Constant = true;
  tool->ThresholdType->Constant = 3;
  tool->ActiveDecimation->Constant = true;
  tool->BoundingBoxMode->Constant = 1;
  tool->ConvexHullStrings->Constant = true;
  frame->ToolToControls(*tool);
  EXPECT_TRUE(Checked("rbPercentileDark"));
  EXPECT_FALSE(Enabled("rbPercentileDark"));
  EXPECT_TRUE(Enabled("ePercentile"));
  EXPECT_FALSE(Enabled("eMinThreshold"));
  EXPECT_TRUE(Checked("cbActiveDecimation"));
  EXPECT_FALSE(Enabled("cbActiveDecimation"));
  EXPECT_TRUE(Checked("cbConvexHullStrings"));
  EXPECT_FALSE(Enabled("cbConvexHullStrings"));
  std::vector<std::string> before;
  for (auto& v : tool->DynamicValues()) before.push_back(v->ValueKey() + "=" + v->ToText());
  Apply();
  std::vector<std::string> after;
  for (auto& v : tool->DynamicValues()) after.push_back(v->ValueKey() + "=" + v->ToText());
  EXPECT_EQ(after, before);
  // a click on the box itself still runs the rule
  ShowPage("cbSobel");
  Click<QCheckBox>("cbSobel");
  Click<QCheckBox>("cbSobel");
  EXPECT_TRUE(Checked("rbSpecify"));
  EXPECT_FALSE(Checked("cbActiveDecimation"));
}

TEST_F(Blob4ConfigTest, TypedValuesAndClicksReachTheTool) {
  ShowPage("eMinThreshold");
  Type("eMinThreshold", "42.5");
  Click("rbAutoBright");
  ShowPage("eMaxContourArea");
  Click("cbActiveMaxContourArea");
  Type("eMaxContourArea", "777");
  Click("cbInvertContourArea");
  ShowPage("rbSortYX");
  Click("rbSortYX");
  Type("eDistThreshold", "12");
  Click("cbIntensityCalc");
  ShowPage("rbProximityKeepSmallest");
  Click("cbActiveProximity");
  Click("rbProximityKeepSmallest");
  ShowPage("pcWSelect");
  Click("cbAutoSelect");
  Find<QTabWidget>("pcWSelect")->setCurrentIndex(1);
  Type("eWMorph2", "e3d1");
  Apply();
  EXPECT_FLOAT_EQ(tool->ThresholdMin->Constant, 42.5f);
  EXPECT_EQ(tool->ThresholdType->Value(), 2);
  EXPECT_TRUE(tool->Limits[TBlob4::lgContourArea].ActiveMax->Value());
  EXPECT_DOUBLE_EQ(tool->Limits[TBlob4::lgContourArea].MaxValue(), 777);
  EXPECT_TRUE(tool->Limits[TBlob4::lgContourArea].Invert->Value());
  EXPECT_EQ(tool->SortOrder->Value(), 4);
  EXPECT_FLOAT_EQ(tool->DistThreshold->Constant, 12);
  EXPECT_FALSE(tool->IntensityCalc->Value());
  EXPECT_TRUE(tool->ProximityActive->Value());
  EXPECT_EQ(tool->ProximityKeep->Value(), 1);
  EXPECT_TRUE(tool->AutoSelect->Value());
  EXPECT_EQ(tool->WSelected->Value(), 1);
  EXPECT_EQ(tool->WMorph[1]->Value(), "e3d1");
  // a text that is no number is refused before anything is written
  Type("eDistThreshold", "twelve");
  EXPECT_THROW(frame->ValidateControls(), std::exception);
}

TEST_F(Blob4ConfigTest, ThresholdTypeAndSobelRules) {
  ShowPage("rbPercentileRange");
  Click("rbPercentileRange");
  EXPECT_TRUE(Enabled("ePercentileLow"));
  EXPECT_TRUE(Enabled("cbTops"));
  EXPECT_FALSE(Enabled("eMinThreshold"));
  // with the box unticked only the box of the multipass is enabled
  EXPECT_FALSE(Enabled("eMaxTops"));
  EXPECT_FALSE(Enabled("eHyst"));
  Click("cbTops");
  EXPECT_TRUE(Enabled("eMaxTops"));
  EXPECT_TRUE(Enabled("bBrowseMaxTops"));
  EXPECT_TRUE(Enabled("eExpand"));
  Click("rbPercentileDark");
  EXPECT_FALSE(Enabled("cbTops"));
  EXPECT_FALSE(Enabled("eMaxTops"));
  EXPECT_TRUE(Enabled("ePercentile"));
  EXPECT_TRUE(Enabled("eOffset"));
  EXPECT_FALSE(Enabled("cbBimodal"));
  Click("rbPercentileRange");
  // Sobel chooses "Specify" and allows no other type, no decimation and no interpolation
  ShowPage("cbActiveDecimation");
  Click("cbActiveDecimation");
  ShowPage("cbSobel");
  Click("cbSobel");
  EXPECT_TRUE(Checked("rbSpecify"));
  for (const char* n : {"rbAutoDark", "rbAutoBright", "rbPercentileDark", "rbPercentileBright", "rbPercentileRange",
                        "cbActiveDecimation", "cbActiveInterpolation"})
    EXPECT_FALSE(Enabled(n)) << n;
  EXPECT_FALSE(Checked("cbActiveDecimation"));
  EXPECT_FALSE(Enabled("eDecimation"));
  Click("cbSobel");
  EXPECT_TRUE(Enabled("rbPercentileRange"));
  EXPECT_TRUE(Checked("rbSpecify"));
}

TEST_F(Blob4ConfigTest, OptionBoxesSwitchTheirControls) {
  ShowPage("cbActiveDecimation");
  Click("cbActiveDecimation");
  EXPECT_TRUE(Enabled("eDecimation"));
  Click("cbActiveInterpolation");
  EXPECT_FALSE(Checked("cbActiveDecimation"));
  EXPECT_FALSE(Enabled("eDecimation"));
  EXPECT_TRUE(Enabled("eInterpolation"));
  // the blob axes allow no hull strings; the unticked box is stored
  Click("rbBoundingBoxMin");
  Click("cbConvexHullStrings");
  EXPECT_TRUE(Checked("cbConvexHullStrings"));
  Click("rbBoundingBoxAxes");
  EXPECT_FALSE(Checked("cbConvexHullStrings"));
  EXPECT_FALSE(Enabled("cbConvexHullStrings"));
  Apply();
  EXPECT_FALSE(tool->ConvexHullStrings->Value());
  EXPECT_EQ(tool->BoundingBoxMode->Value(), 1);
  // strings and their simplification
  EXPECT_FALSE(Enabled("cbContourSimplify"));
  Click("cbContourStrings");
  EXPECT_TRUE(Enabled("cbContourSimplify"));
  EXPECT_FALSE(Enabled("eContourTolerance"));
  Click("cbContourSimplify");
  EXPECT_TRUE(Enabled("eContourTolerance"));
  // clustering: the group follows its box, the time edit both boxes
  EXPECT_FALSE(Enabled("eClusterDistance"));
  Click("cbClusterBlobs");
  EXPECT_TRUE(Enabled("eClusterDistance"));
  EXPECT_TRUE(Enabled("rbClusterAdd"));
  EXPECT_FALSE(Enabled("eMaxClusterTime"));
  Click("cbActiveMaxClusterTime");
  EXPECT_TRUE(Enabled("eMaxClusterTime"));
  Click("cbActiveNoiseFilter");
  EXPECT_TRUE(Enabled("ePixelStd"));
  ShowPage("cbAdditional");
  EXPECT_FALSE(Enabled("cbActiveLimitAdditional"));
  Click("cbAdditional");
  Click("cbActiveLimitAdditional");
  EXPECT_TRUE(Enabled("eLimitAdditional"));
  Click("cbAdditional");
  EXPECT_FALSE(Enabled("eLimitAdditional"));
  EXPECT_FALSE(Enabled("eWMinThreshold1"));
  Click("cbAutoSelect");
  EXPECT_TRUE(Enabled("eWMinThreshold1"));
}

// The edits of the limit groups stacked in one column of a constraints sheet start at one x,
// whatever their captions; eMorph's caption stands in the label column beside it.
TEST_F(Blob4ConfigTest, ConstraintEditsAlignAndMorphHasItsLabelBeside) {
  for (const char* sheet : {"tsConstraints1", "tsConstraints2", "tsClusterConstraints"}) {
    ShowPage(sheet);
    QApplication::processEvents();
    QWidget* s = Find<QWidget>(sheet);
    std::map<int, std::vector<int>> editsByColumn;  // group x → its edits' x
    for (QLineEdit* e : s->findChildren<QLineEdit*>()) {
      if (!e->objectName().startsWith("eMin") && !e->objectName().startsWith("eMax")) continue;
      editsByColumn[e->parentWidget()->mapTo(s, QPoint(0, 0)).x()].push_back(e->mapTo(s, QPoint(0, 0)).x());
    }
    EXPECT_FALSE(editsByColumn.empty()) << sheet;
    // the proximity group below the first column puts its edit under that column's
    if (auto* prox = s->findChild<QLineEdit*>("eProximity"))
      editsByColumn[prox->parentWidget()->mapTo(s, QPoint(0, 0)).x()].push_back(prox->mapTo(s, QPoint(0, 0)).x());
    for (const auto& [x, edits] : editsByColumn)
      EXPECT_EQ(*std::min_element(edits.begin(), edits.end()), *std::max_element(edits.begin(), edits.end()))
          << sheet << " column at " << x;
  }
  auto* morph = Find<QLineEdit>("eMorph");
  auto* label = Find<QWidget>("lMorph");
  auto* grid = qobject_cast<QGridLayout*>(morph->parentWidget()->layout());
  ASSERT_TRUE(grid);
  int er, ec, lr, lc, rs, cs;
  grid->getItemPosition(grid->indexOf(morph), &er, &ec, &rs, &cs);
  grid->getItemPosition(grid->indexOf(label), &lr, &lc, &rs, &cs);
  EXPECT_EQ(lr, er);
  EXPECT_LT(lc, ec);
}

// The Advanced page's three columns each put their groups' fields at one x.
TEST_F(Blob4ConfigTest, AdvancedFieldsStartAtOneXPerColumn) {
  test::ExpectFieldsStartAtOneX(frame.get(), {"eMorph", "eSmoothFactor", "eSmallHoleFilterArea", "eLargeHoleFilterArea", "eBlobAngle"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eContourTolerance", "ePixelStd"});
  test::ExpectFieldsStartAtOneX(frame.get(),
                                {"eDecimation", "eInterpolation", "eClusterDistance", "eMaxClusterTime", "eMaxBlobTime"});
}

TEST_F(Blob4ConfigTest, ConstraintsTemporarilyDisabled) {
  // the four boxes show one state; the tool then applies no limit
  ShowPage("cbDisable3");
  Click("cbDisable3");
  for (const char* n : {"cbDisable1", "cbDisable2", "cbDisable3", "cbDisable4"}) EXPECT_TRUE(Checked(n)) << n;
  cv::Mat img = cv::Mat::zeros(40, 40, CV_8U);
  img(cv::Rect(5, 5, 4, 4)).setTo(255);
  tool->WholePicture->Constant = true;
  tool->ThresholdMin->Constant = 128;
  tool->Limits[TBlob4::lgContourArea].ActiveMin->Constant = true;
  static_cast<TDynFloat*>(tool->Limits[TBlob4::lgContourArea].Min)->Constant = 100;
  ASSERT_TRUE(tool->Execute(Image(img)));
  EXPECT_EQ(tool->GetResultFloat("Count"), 1);
  Click("cbDisable1");
  ASSERT_TRUE(tool->Execute(Image(img)));
  EXPECT_EQ(tool->GetResultFloat("Count"), 0);
  // a frame made anew shows them unticked
  Click("cbDisable1");
  Reopen();
  for (const char* n : {"cbDisable1", "cbDisable2", "cbDisable3", "cbDisable4"}) EXPECT_FALSE(Checked(n)) << n;
}

TEST_F(Blob4ConfigTest, PolygonPageAndItsCommands) {
  tool->Polygons.SetPolygonText(tool->Polygons.Add(), "[(0;0)(0;10)(10;10)(10;0)]");
  frame->ToolToControls(*tool);
  ShowPage("tsAdd");
  EXPECT_EQ(Text("bAddPolygon"), "Add polygon");
  Type("eX", "50");
  Type("eY", "60");
  Type("edX", "20");
  Type("edY", "10");
  Click("bAddPolygon");
  Apply();
  ASSERT_EQ(tool->Polygons.Count(), 2);
  // the first polygon as it was, the new one the rectangle of the numbers
  EXPECT_TRUE(SameXYfArr(tool->Polygons.GetPoints(0), XYfArr{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  EXPECT_TRUE(SameXYfArr(tool->Polygons.GetPoints(1), XYfArr{{40, 55}, {60, 55}, {60, 65}, {40, 65}}));
  EXPECT_FLOAT_EQ(tool->DlgNumbers[0]->Constant, 50);
  // the command adds from the page too
  ASSERT_TRUE(test::RunCmd(*tool, "ADDPOLYGON"));
  Apply();
  EXPECT_EQ(tool->Polygons.Count(), 3);
  // on the "Polygons" sheet a region set from the clipboard goes to the active polygon
  ShowPage("tsROIPolys");
  ASSERT_TRUE(frame->PolygonsPageShowing());
  ClipboardText().SetText("{(1;1)(1;5)(5;5)(5;1)}");
  EXPECT_TRUE(test::RunCmd(*tool, "SET;OBJECT=ROI;NUMBER=2;VALUE={(1;1)(1;5)(5;5)(5;1)}"));
  // commands that change the list show it again
  EXPECT_TRUE(test::RunCmd(*tool, "DELETEALL"));
  EXPECT_EQ(Find<TStrArrEdit4>("StrArrEdit")->Polygons().Count(), 0);
  // loading without a file name
  TScopedPrompt p;
  ShowPage("bLoad");
  SetText("eFilename", "");
  Click("bLoad");
  EXPECT_EQ(p->LastMessage(), "Error reading file: ");
  // the template panel shows only for an instance of a template
  EXPECT_FALSE(Find<QWidget>("pLocalSearchArea")->isVisible());
}

TEST_F(Blob4ConfigTest, ClickInTheImageSelectsTheBlobUnderIt) {
  cv::Mat img = cv::Mat::zeros(60, 60, CV_8U);
  img(cv::Rect(10, 20, 20, 10)).setTo(200);
  TBitmapList bitmaps;
  auto bmp = std::make_unique<TArrBitmap>("img");
  bmp->SetArr(Image(img));
  arrays.pop_back();  // the bitmap owns it
  bitmaps.Add(std::move(bmp));
  TImageCache cache(&bitmaps);
  cache.SetCount(bitmaps.Count());
  list.SetImageCache(&cache);
  ShowPage("cbAutoSelect");
  Click("cbAutoSelect");
  Find<QTabWidget>("pcWSelect")->setCurrentIndex(1);
  Type("eWMinThreshold2", "150");
  Type("eWMaxThreshold2", "256");
  Type("eWMorph2", "");
  ASSERT_TRUE(frame->PolygonsPageShowing());
  // a click in the image puts a point on the clipboard
  ClipboardText().SetText("{(25;15)}");
  frame->RoiPage->Preview();
  // the rectangle's corners and the outline's last point, one step before its first
  ASSERT_EQ(tool->AutoselectPolygon.size(), 5u);
  // the outline reaches the clipboard once the event is done
  EXPECT_EQ(ClipboardText().GetText(), "{(25;15)}");
  QApplication::processEvents();
  const std::string outline = ClipboardText().GetText();
  int kind = -1;
  const XYfArr points = StrToXYfArrWithKind(outline, 0, kind);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_TRUE(SameXYfArr(points, tool->AutoselectPolygon));
  // the outline itself on the clipboard does not start the wizard again
  tool->AutoselectPolygon = points;
  frame->RoiPage->Preview();
  EXPECT_EQ(ClipboardText().GetText(), outline);
  list.SetImageCache(nullptr);
}

TEST_F(Blob4ConfigTest, ClassesTaughtFromTheBlobsFound) {
  // squares, discs and rings (with a hole of known area), each drawn twice
  cv::Mat img = cv::Mat::zeros(200, 320, CV_8U);
  for (int k = 0; k < 2; ++k) {
    img(cv::Rect(20 + 150 * k, 20, 24, 24)).setTo(220);
    cv::circle(img, {50 + 150 * k, 100}, 16, 220, cv::FILLED);
    img(cv::Rect(20 + 150 * k, 140, 30, 30)).setTo(220);
    img(cv::Rect(30 + 150 * k, 150, 10, 10)).setTo(0);
  }
  void* image = Image(img);
  tool->WholePicture->Constant = true;
  tool->ThresholdMin->Constant = 128;
  frame->ToolToControls(*tool);
  // the dialog applies and runs on every change
  QObject::connect(frame.get(), &TCustomCheckerToolConfig::OnChange, frame.get(), [&] {
    frame->ControlsToTool();
    tool->Reset();
    tool->Execute(image);
  });
  ASSERT_TRUE(tool->Execute(image));
  ASSERT_EQ(tool->GetResultFloat("Count"), 6);
  auto* edit = Find<TFeatureEdit>("FeatureEdit");
  ShowPage("FeatureEdit");
  auto* addRef = edit->findChild<QAction*>("aAddReference");
  QWidget* button = edit->findChild<QToolBar*>("tbClasses")->widgetForAction(addRef);
  ASSERT_TRUE(button);
  // blob i: the first square, disc or ring by its place
  auto blobAt = [&](double row, double col) {
    for (int i = 1; i <= 6; ++i) {
      XYf c{0, 0};
      bool valid = false;
      tool->GetPointValue("Center[" + std::to_string(i) + "]", c, valid);
      if (std::hypot(c.x - row, c.y - col) < 2) return i;
    }
    return 0;
  };
  const std::vector<std::pair<std::string, int>> shapes = {
      {"Square", blobAt(31.5, 31.5)}, {"Disc", blobAt(100, 50)}, {"Ring", blobAt(154.5, 34.5)}};
  for (const auto& [name, blob] : shapes) {
    ASSERT_GT(blob, 0) << name;
    TScopedPrompt p;
    p->Inputs = {QString::fromStdString(name)};
    edit->findChild<QAction*>("aAddClass")->trigger();
    p->OnExec = [&, b = blob](QDialog& d) {
      EXPECT_EQ(d.objectName(), "SelectReferenceDlg");
      auto* select = d.findChild<TRadioGroup*>("rgSelect");
      EXPECT_EQ(select->Count(), 6);
      test::ClickOn(select->Button(b - 1));
      // the chosen blob is drawn thick
      EXPECT_EQ(dynamic_cast<TOverlayPolygon*>(tool->Overlay()->FindItem("AllContours." + std::to_string(b)))->edgeWidth, 5);
      QTest::mouseClick(d.findChild<QPushButton*>("bOK"), Qt::LeftButton);
      return d.result();
    };
    QTest::mouseClick(button, Qt::LeftButton);
  }
  ASSERT_EQ(tool->Features().Count(), 3);
  // the ring's reference holds its hole's area
  const TFeatureClass* ring = tool->Features().GetClass(2);
  ASSERT_EQ(ring->Count(), 1);
  EXPECT_FLOAT_EQ(ring->GetReference(0)->Values[3], 100);
  EXPECT_FLOAT_EQ(ring->GetReference(0)->Values[2], 1);
  // every blob gets the class of its shape
  Apply();
  tool->Reset();
  ASSERT_TRUE(tool->Execute(image));
  ASSERT_EQ(tool->GetResultFloat("Count"), 6);
  std::map<std::string, double> totals;
  for (int i = 1; i <= 6; ++i) {
    std::string cls;
    bool valid = false;
    tool->GetStringValue("Classification[" + std::to_string(i) + "]", cls, valid);
    const double area = tool->GetResultFloat("ContourArea[" + std::to_string(i) + "]");
    const double holes = tool->GetResultFloat("HoleCount[" + std::to_string(i) + "]");
    EXPECT_EQ(cls, holes > 0 ? "Ring" : area == 24 * 24 ? "Square" : "Disc") << i;
    totals[cls] += tool->GetResultFloat("BlobArea[" + std::to_string(i) + "]");
  }
  // the dominant class: the largest total blob area
  std::string dominant;
  bool valid = false;
  tool->GetStringValue("DominantClass", dominant, valid);
  const auto largest = std::max_element(totals.begin(), totals.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(dominant, largest->first);
  EXPECT_DOUBLE_EQ(tool->GetResultFloat("DominantValue"), largest->second);
}

TEST_F(Blob4ConfigTest, ReferenceDialogShowsTheRejectedBlobsWhileOpen) {
  cv::Mat img = cv::Mat::zeros(40, 40, CV_8U);
  img(cv::Rect(5, 5, 4, 4)).setTo(255);
  void* image = Image(img);
  tool->WholePicture->Constant = true;
  tool->ThresholdMin->Constant = 128;
  ASSERT_TRUE(tool->Execute(image));
  auto* edit = Find<TFeatureEdit>("FeatureEdit");
  ShowPage("FeatureEdit");
  TScopedPrompt p;
  p->Inputs = {QString("A")};
  edit->findChild<QAction*>("aAddClass")->trigger();
  bool rejectedOnly = false, constraints = false;
  p->OnExec = [&](QDialog& d) {
    test::ClickOn(d.findChild<QRadioButton*>("rbShowUnclassified"));
    rejectedOnly = tool->ShowRejectedOnly;
    constraints = edit->cbConstraintsActive->isChecked();
    QTest::mouseClick(d.findChild<QPushButton*>("bClose"), Qt::LeftButton);
    return d.result();
  };
  edit->cbConstraintsActive->setChecked(false);
  QTest::mouseClick(edit->findChild<QToolBar*>("tbClasses")->widgetForAction(edit->findChild<QAction*>("aAddReference")),
                    Qt::LeftButton);
  EXPECT_TRUE(rejectedOnly);
  EXPECT_TRUE(constraints);
  EXPECT_FALSE(tool->ShowRejectedOnly);
  EXPECT_FALSE(edit->cbConstraintsActive->isChecked());
}

}  // namespace
}  // namespace zyl
