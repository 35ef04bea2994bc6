// The point-cloud tools' frames: their controls, groups and pages, the region pages and
// typed values taken back into the tool, the enabling rules driven by clicks, the map tool
// choice, and the model view of the difference tool drawn from a written STL file.
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/template/ui/GroupColumns.h"
#include "tools/pointcloud/ConnectedComponents3D.h"
#include "tools/pointcloud/CylinderFit3D.h"
#include "tools/pointcloud/Difference3D.h"
#include "tools/pointcloud/ExtractMap3D.h"
#include "tools/pointcloud/ImagePicker3D.h"
#include "tools/pointcloud/PCA3D.h"
#include "tools/pointcloud/SphereFit3D.h"
#include "PointCloudFrameFixture.h"
#include "views/ui/SceneView.h"

namespace zyl::pc3dtest {
namespace {

// Opens the configuration frame of one point-cloud tool after another and drives it with mouse
// clicks and typed text, then compares the widgets with the tool's settings. A typical test runs
// AddAndOpen(), shows the page of a control, clicks or types, calls Apply() to take the controls
// into the tool, and reads the settings through Constant. Reopen() then builds a fresh frame from
// the stored settings, so widget pointers found before it must be looked up again. The layout
// tests let pending events run before they compare positions, because a page that has just been
// shown gets its geometry later.
class PointCloudFramesTest : public PointCloudFrameFixture {};

// One row of the table below: what the frame of the tool class named in Tool must contain. Groups
// and Pages are compared as whole ordered lists, so an added, dropped or moved group or page fails
// the test until its row is changed.
struct TFrameCase {
  const char* Tool;
  // Object names that must exist somewhere in the frame. Their order has no meaning and the list
  // need not be complete, since a control that is not named here causes no failure.
  std::vector<const char*> Controls;
  std::vector<const char*> Groups;  // the setup page's own groups, in order
  std::vector<const char*> Pages;   // pages between "Setup" and "Visualisation"
  // Whether the frame shows its result reference group; false for the tools whose frame hides it.
  bool ResultReference;
};

// Built once on the first call and handed out by reference. Titles are written as the widgets hold
// them, so "(x && y)" is Qt's escape for a single visible ampersand. A new tool frame is covered
// by adding a row here.
const std::vector<TFrameCase>& FrameCases() {
  static const std::vector<TFrameCase> cases = {
      {"TCylinderFit3D",
       {"cb3DReference", "eCenterX", "eAngleZ", "pcROI", "tsBox", "tsCylinder", "eSizeX", "eLength", "eInnerRadius",
        "eOuterRadius", "eSectorStart", "eSectorEnd", "cbMethod", "rbFitOnly", "rbRansacOnly", "rbRansacFit",
        "rbExhaustive", "eRANSACCount", "eDecimations", "eRANSACMinDist", "eRANSACMaxDist", "eCylinderRadius",
        "eRadiusTolerance", "eMaxDist", "eRANSACEpsilon", "cbActiveMaxFitRMS", "cbAcceptMinPoints", "eAcceptMinPoints",
        "cbActiveMinFitPercent", "cbActiveMinRadius", "cbActiveMaxRadius", "cbShowInvalid", "cbMultipass", "eMaxIter",
        "cbActiveMinRMSDelta", "cbActiveMaxRMS", "cbActiveMinPoints", "cbActiveMinPercent", "cbActiveRMSDeteriorate",
        "eDecimation", "cbActiveContrast", "eContrastMin", "eContrastMax"},
       {"3D coordinate system", "ROI", "Fit algorithm"},
       {"Advanced"},
       true},
      {"TSphereFit3D",
       {"tsSphere", "eRadius", "eSphereRadius", "cbMethod", "rbRansacFit", "eDecimations", "cbShowInvalid"},
       {"3D coordinate system", "ROI", "Fit algorithm"},
       {"Advanced"},
       true},
      {"TPCA3D",
       {"cb3DReference", "eCenterY", "pcROI", "tsSphere", "eDecimation", "cbActiveContrast"},
       {"3D coordinate system", "ROI", "Point cloud decimation (x && y)", "Point cloud filter"},
       {},
       true},
      {"TConnectedComponents3D",
       {"pcROI", "cbActiveContrast", "eContrastMin", "eDiffThreshold", "eMinSizeCC", "eMaxSizeCC", "tsAlgorithm"},
       {"3D coordinate system", "ROI", "Contrast filter"},
       {"Algorithm"},
       true},
      {"TDifference3D",
       {"eCenterX", "eAngleZ", "eSTLFile", "bBrowseSTLFile", "cbDestination", "eSubset", "eMaxDiff", "svModel",
        "lSubsetText1", "lSubsetText2"},
       {"3D coordinate system", "Model", "Output image (2D)", "ROI", "Output scaling (saturated)"},
       {"Model view", "Constraints"},
       true},
      {"TImagePicker3D",
       {"pcROIKind", "tsSubset", "tsShape", "eSubset", "pcROI", "eRadius", "eDecimation", "cbActiveContrast",
        "cbDestination", "cbAlignToROI"},
       {"3D coordinate system", "ROI", "Point cloud decimation (x && y)", "Point cloud filter", "Output image"},
       {},
       true},
      {"TExtractMap3D",
       {"eCenterX", "eSizeZ", "cb3DReference", "pcViewLine", "cbTool1", "cbResult1", "rbLineStart", "rbLineMiddle",
        "rbLineEnd", "rbStartToEnd", "rbEndToStart", "eStartX", "eDirZ", "rbParallelX", "rbParallelZ", "rbLookDown",
        "rbLookUp", "cbDestination", "eOutSizeX", "eOutSizeY", "rbNear", "rbFar", "eFilterSizeX", "eFilterSizeY",
        "rbMinCount", "rbMinPercent", "eMinAcceptCount", "eMinAcceptPercent", "cbDynamicFilter", "cbSeparateFilter",
        "eDecimation", "cbActiveContrast"},
       {"ROI", "3D coordinate system", "View line (new z axis)", "Output image", "Output (pixel) values"},
       {"Advanced"},
       false},
      {"TTemplateMatch3D",
       {"cb3DReference", "pcROI", "tsSphere", "eDecimation", "bImport", "bLoad", "bSave", "pcTemplate", "svTemplate",
        "tsImportROI", "pcROI2", "eCenterX2", "eRadius2", "eDecimation2", "cbActiveContrast2", "bCopyROI", "cbTMActive",
        "cbXActive", "eXStart", "eGEnd", "eBStep", "eNoPoints", "cbICPActive", "eMaxIterations", "eMaxLandmarks",
        "eMaxMeanDist", "cbActiveMaxTMDist", "eMaxTMDist", "cbActiveMaxICPErr", "eMaxICPErr"},
       {"3D coordinate system", "ROI", "Point cloud decimation (x && y)", "Point cloud filter"},
       {"Template", "Algorithms", "Constraints"},
       true},
      {"TCreatePointCloud3D",
       {"cb3DRef1", "cb3DRef4", "cbCreate3DImage", "cb3DImage", "rbCoordinates", "rbCoordinatesDeviation", "pcPositions",
        "cbTool", "eGridCenterX", "eGridSizeY", "eGridCountX", "rbToolCam1", "rbToolCam4", "bCopy", "bPaste", "cbNThreads",
        "eSizeX", "eSearchSizeY", "eNomZ", "eRangeZ", "eStepZ", "cbSkipUsed", "cbMinZCorr", "eMinZCorr", "cbStdFilter1",
        "cbActiveHeightBlob", "eHeightMorph", "cbActiveHeightBlobSize", "ePixSize", "cbDecimate1", "eDecimatedSize1",
        "pcSearchType", "eMinMatch", "rbTemplateAuto", "rbTemplateCam4", "rbUseThresholds", "rbAutoBright", "eMorph",
        "rbSingleBlob", "rbBrightest", "cbStretchContrast", "bStretchDefaults", "cbActiveMaxDeviation",
        "cbActiveMinCameras", "eDevPercent", "cbActiveOutliers", "eMinNeighbourCount", "cbCreateTuple", "pcViews",
        "imZSearch1", "imTemplate4", "chMatch", "ePointIndex", "lPointX", "lPointY"},
       {"3D reference tools (one per camera image)", "3D output  image", "Point positions", "Multithreading"},
       {"Z search", "Advanced", "Views"},
       false},
      {"TMaMa3D",
       {"cb3DReference", "eRefPlaneSize", "eSearchPlaneSize", "eDistUncertainty", "eAngleUncertainty", "eStride",
        "eNormalSize", "eEpsilon", "eKillRadius", "eMaxSeconds", "eAxisX", "eCenterX", "eAngleZ", "eSizeY", "eTiltZ",
        "bImport", "bLoad", "bSaveRaw", "bSave", "pcTemplate", "svTemplate", "eRefX", "eSearchZ", "bCopyRef", "bPasteSearch",
        "bPickRef", "bPickSearch", "eNormalAreaSize2", "lPointCount", "cbShowAll", "pcROI2", "eDecimation2",
        "cbActiveMaxMatches", "eMaxMatches", "cbActiveMinQuality", "eMinMatchRatio", "eMaxUnderlapRatio",
        "cbActiveMinPosX", "eMaxAngZ"},
       {"3D coordinate system", "Search parameters", "Axis size", "ROI", "X/Y plane angle for projection"},
       {"Template", "Constraints"},
       true},
      {"TMapTo3D",
       {"cbMapTool", "pcType", "cbPointTool", "cbPointResult", "cbLineTool", "cbLineResult", "cbPolygonTool",
        "cbPolygonResult", "cb3DReference"},
       {"ExtractMap3D tool", "Value to convert", "3D coordinate system"},
       {},
       true},
  };
  return cases;
}

TEST_F(PointCloudFramesTest, EveryFrameHasItsControlsGroupsAndPages) {
  for (const TFrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.Tool);
    // The name takes the list's count before the tool is added, and the list grows by one per
    // pass, so the names differ from row to row.
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    EXPECT_EQ(frame->objectName().toStdString(), std::string(c.Tool) + "Config");
    // The search is recursive and asks for QObject, so a control is found on whichever page it
    // lies and whatever its widget class. A missing one is reported by name and the loop goes on.
    for (const char* name : c.Controls) EXPECT_TRUE(frame->findChild<QObject*>(name)) << name;
    QWidget* setup = Find<QWidget>("tsSetup");
    ASSERT_TRUE(setup);
    EXPECT_EQ(test::GroupTitles(setup), std::vector<std::string>(c.Groups.begin(), c.Groups.end()));
    QTabWidget* pages = frame->PageControl();
    std::vector<std::string> between;
    QWidget* vis = Find<QWidget>("tsVisualisation");
    // Collects the tabs strictly between the two fixed pages: the start skips "Setup" and the end
    // leaves out the visualisation page. TDifference3D gives "Model view" and "Constraints"; a row
    // with empty Pages expects the visualisation page to follow the setup page directly.
    for (int i = pages->indexOf(setup) + 1; i < pages->indexOf(vis); ++i) between.push_back(pages->tabText(i).toStdString());
    EXPECT_EQ(between, std::vector<std::string>(c.Pages.begin(), c.Pages.end()));
    EXPECT_LT(pages->indexOf(vis), pages->indexOf(frame->tsResults));
    EXPECT_TRUE(frame->findChild<TOverlayColorSelector*>("OverlayColorSelector"));
    // isHidden() tells whether the widget itself was hidden, not whether it can be seen now.
    // isVisible() would also be false while the group merely lies on a page that is not shown.
    EXPECT_EQ(!frame->gbResultReference->isHidden(), c.ResultReference);
    test::ExpectBrowseButtonsLabelled(frame.get());
  }
}

// The region's page is its type: chosen by a click on the tab, marked, stored and shown again.
// Groups of number limits on one page start their fields at one x, each a number wide with its
// "..." button beside it; the view line's page control fills its group.
TEST_F(PointCloudFramesTest, LimitGroupsOfAPageShareTheirFieldColumn) {
  // The fields named for a class are those whose left edges must agree although they stand in
  // different groups. The class name serves as the tool's name too.
  const std::vector<std::pair<const char*, std::vector<const char*>>> cases = {
      {"TCylinderFit3D", {"eMaxFitRMS", "eMaxRMS", "eMinPoints"}}, {"TSphereFit3D", {"eMaxFitRMS", "eMaxRMS"}}};
  for (const auto& [cls, fields] : cases) {
    SCOPED_TRACE(cls);
    ASSERT_TRUE(AddAndOpen(cls, cls));
    test::ExpectGroupColumnsAlign(frame.get(), fields);
    for (const char* n : fields)
      if (QWidget* w = Find<QWidget>(n)) {
        // An upper limit in pixels: an edit that its layout stretches across the group fails here
        // even when its left edge is right.
        EXPECT_LE(w->width(), 160) << n;
      }
  }
  ASSERT_TRUE(AddAndOpen("TExtractMap3D", "Extract"));
  ShowPage("pcViewLine");
  // Lets the page that has just been shown be laid out; the geometry read below would otherwise be
  // that of an earlier state.
  QApplication::processEvents();
  QWidget* line = Find<QWidget>("pcViewLine");
  ASSERT_TRUE(line);
  // Both rectangles are in the parent's coordinates, so they compare without mapping. Up to 12
  // pixels may stay free on the right: with the contents ending at 500, the page control must
  // reach at least 488.
  EXPECT_GE(line->geometry().right() + 12, line->parentWidget()->contentsRect().right());
}

// Goes through the tabs of "pcROI" for five tools and checks after each click that the current
// page, the marked tab and the stored ROIType agree. The page index is the stored value, so
// reordering the tabs would change the meaning of saved settings.
TEST_F(PointCloudFramesTest, RegionPageIsTheRegionType) {
  struct Case {
    const char* tool;
    int pages;
    // Reaches the region through the concrete class, so the cast has to match the class named in
    // the same row. The lambdas spell out their reference return type: without it they would
    // return a copy, and the std::function would hand back a reference to a temporary.
    std::function<TRoi3DSettings&(TCustomCheckerTool&)> roi;
  } cases[] = {
      {"TCylinderFit3D", 2, [](TCustomCheckerTool& t) -> TRoi3DSettings& { return static_cast<TCylinderFit3D&>(t).Roi; }},
      {"TSphereFit3D", 3, [](TCustomCheckerTool& t) -> TRoi3DSettings& { return static_cast<TSphereFit3D&>(t).Roi; }},
      {"TPCA3D", 3, [](TCustomCheckerTool& t) -> TRoi3DSettings& { return static_cast<TPCA3D&>(t).Roi; }},
      {"TConnectedComponents3D", 3,
       [](TCustomCheckerTool& t) -> TRoi3DSettings& { return static_cast<TConnectedComponents3D&>(t).Roi; }},
      {"TImagePicker3D", 3, [](TCustomCheckerTool& t) -> TRoi3DSettings& { return static_cast<TImagePicker3D&>(t).Roi; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    TCustomCheckerTool* t = AddAndOpen(c.tool, std::string("T") + std::to_string(list.Count()));
    auto* tabs = Find<QTabWidget>("pcROI");
    // Stops here on a wrong count, because the loop below clicks tabs by index up to this number.
    ASSERT_EQ(tabs->count(), c.pages);
    EXPECT_EQ(tabs->currentIndex(), c.roi(*t).ROIType->Constant);
    ShowPage("pcROI");
    // Runs from the last page to the first, for three pages 2, 1, 0, so the final Apply() of the
    // loop leaves 0 in the tool.
    for (int page = c.pages - 1; page >= 0; --page) {
      // tabRect() is in the tab bar's coordinates, so the click goes to the tab bar and not to the
      // tab widget. A real click takes the user's path through the frame, which setCurrentIndex()
      // would partly skip.
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
      ASSERT_EQ(tabs->currentIndex(), page);
      // Exactly the current tab carries an icon. Checking the others as well catches a mark left
      // behind on the page chosen before.
      for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(!tabs->tabIcon(i).isNull(), i == page) << i;
      Apply();
      EXPECT_EQ(c.roi(*t).ROIType->Constant, page);
    }
    // The tool still holds 0 from the loop and no Apply() follows this click. The 1 read from the
    // tool below must therefore get there through the click or through Reopen().
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    Reopen();
    // Looked up again instead of using tabs, which belongs to the frame from before Reopen().
    EXPECT_EQ(Find<QTabWidget>("pcROI")->currentIndex(), 1);
    EXPECT_EQ(c.roi(*t).ROIType->Constant, 1);
  }
}

// Typed values reach their settings, including a region's, and are shown again.
TEST_F(PointCloudFramesTest, TypedValuesRoundTrip) {
  // One edit, the text typed into it and the setting it must reach. The value is read as double
  // whatever the setting's own type is. Settings held as pairs show which half an edit writes:
  // "eOuterRadius" goes to Radii->Y and "eSectorEnd" to Sector->Y. Both shape fits are read
  // through TShapeFit3D.
  struct Case {
    const char* tool;
    const char* edit;
    const char* text;
    std::function<double(TCustomCheckerTool&)> value;
  } cases[] = {
      {"TCylinderFit3D", "eCenterY", "12.5", [](auto& t) { return static_cast<TShapeFit3D&>(t).Roi.Center->Y->Constant; }},
      {"TCylinderFit3D", "eAngleZ", "-30", [](auto& t) { return static_cast<TShapeFit3D&>(t).Roi.Angle->Z->Constant; }},
      {"TCylinderFit3D", "eOuterRadius", "44", [](auto& t) { return static_cast<TShapeFit3D&>(t).Roi.Radii->Y->Constant; }},
      {"TCylinderFit3D", "eSectorEnd", "270", [](auto& t) { return static_cast<TShapeFit3D&>(t).Roi.Sector->Y->Constant; }},
      {"TCylinderFit3D", "eCylinderRadius", "31.25", [](auto& t) { return static_cast<TShapeFit3D&>(t).NominalRadius->Constant; }},
      {"TCylinderFit3D", "eAcceptMinPoints", "77", [](auto& t) { return static_cast<TShapeFit3D&>(t).AcceptMinPoints->Constant; }},
      {"TCylinderFit3D", "eMinPoints", "6", [](auto& t) { return static_cast<TShapeFit3D&>(t).MinPoints->Constant; }},
      {"TSphereFit3D", "eRadius", "9", [](auto& t) { return static_cast<TShapeFit3D&>(t).Roi.Radius->Constant; }},
      {"TSphereFit3D", "eContrastMax", "250", [](auto& t) { return static_cast<TShapeFit3D&>(t).Roi.MaxContrast->Constant; }},
      {"TPCA3D", "eDecimation", "3", [](auto& t) { return static_cast<TPCA3D&>(t).Roi.Decimation->Constant; }},
      {"TConnectedComponents3D", "eDiffThreshold", "1.5",
       [](auto& t) { return static_cast<TConnectedComponents3D&>(t).DiffThreshold->Constant; }},
      {"TConnectedComponents3D", "eMaxSizeCC", "900",
       [](auto& t) { return static_cast<TConnectedComponents3D&>(t).MaxSizeCC->Constant; }},
      {"TDifference3D", "eMaxDiff", "2.5", [](auto& t) { return static_cast<TDifference3D&>(t).MaxDiff->Constant; }},
      {"TDifference3D", "eAngleY", "15", [](auto& t) { return static_cast<TDifference3D&>(t).Angle->Y->Constant; }},
      {"TDifference3D", "eSubset", "4", [](auto& t) { return static_cast<TDifference3D&>(t).Subset->Constant; }},
      {"TImagePicker3D", "eSubset", "2", [](auto& t) { return static_cast<TImagePicker3D&>(t).Subset->Constant; }},
      {"TExtractMap3D", "eOutSizeY", "320", [](auto& t) { return static_cast<TExtractMap3D&>(t).OutSize->Y->Constant; }},
      {"TExtractMap3D", "eDirZ", "-1", [](auto& t) { return static_cast<TExtractMap3D&>(t).Dir->Z->Constant; }},
      {"TExtractMap3D", "eMinAcceptPercent", "60",
       [](auto& t) { return static_cast<TExtractMap3D&>(t).MinAcceptPercent->Constant; }},
      {"TExtractMap3D", "eMinAcceptCount", "9",
       [](auto& t) { return static_cast<TExtractMap3D&>(t).MinAcceptCount->Constant; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.edit);
    TCustomCheckerTool* t = AddAndOpen(c.tool, std::string("T") + std::to_string(list.Count()));
    ShowPage(c.edit);
    // The clicks are made only while the edit is disabled. A check box toggles, so clicking one
    // that is already on would switch the edit off instead of putting it in use.
    if (!Enabled(c.edit)) {
      // Put it in use first: its check box or radio button.
      if (std::string(c.edit) == "eMinPoints") ClickShown("cbMultipass");  // its stop box is on
      if (std::string(c.edit) == "eAcceptMinPoints") ClickShown("cbAcceptMinPoints");
      if (std::string(c.edit) == "eContrastMax") ClickShown("cbActiveContrast");
      if (std::string(c.edit) == "eMinAcceptCount") ClickShown("rbMinCount");
    }
    // Ends the test if the edit is still disabled, since text typed into it would not arrive and
    // the comparison below would fail for a misleading reason.
    ASSERT_TRUE(Enabled(c.edit));
    // Shown a second time because ClickShown() may have turned to the page of the check box or
    // radio button.
    ShowPage(c.edit);
    Type(c.edit, c.text);
    Apply();
    // The texts in the table are whole numbers or fractions such as 31.25 and 12.5, which binary
    // floating point holds exactly, so the comparison works for settings of lower precision too. A
    // text like 0.1 would not survive being stored as float.
    EXPECT_DOUBLE_EQ(c.value(*t), QString(c.text).toDouble());
    Reopen();
    // Compared as numbers, so the frame is free to format the value differently from the typed
    // text.
    EXPECT_EQ(Text(c.edit).toDouble(), QString(c.text).toDouble());
  }
}

// The run mode puts the fit's controls in use; "Multipass fit" its stop conditions, and each
// check box its edit.
TEST_F(PointCloudFramesTest, ShapeFitEnablingFollowsTheRunMode) {
  auto* t = static_cast<TCylinderFit3D*>(AddAndOpen("TCylinderFit3D", "Cyl"));
  // The flags say which controls a run mode leaves enabled: method is "cbMethod", ransac the
  // RANSAC edits with a browse button, iterations "eDecimations", acceptDistance "eMaxDist" and
  // multipass "cbMultipass". The exhaustive mode alone uses the iterations and alone drops the
  // accept distance; several passes are offered by the two modes that end in a plain fit.
  struct Mode {
    const char* radio;
    bool method, ransac, iterations, acceptDistance, multipass;
  } modes[] = {
      {"rbFitOnly", true, false, false, true, true},
      {"rbRansacOnly", false, true, false, true, false},
      {"rbRansacFit", true, true, false, true, true},
      {"rbExhaustive", true, true, true, false, false},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.radio);
    ClickShown(m.radio);
    EXPECT_EQ(Enabled("cbMethod"), m.method);
    // The browse button is in the list so that an edit and its "..." button are switched together.
    for (const char* e : {"eRANSACCount", "eRANSACMinDist", "eRANSACMaxDist", "eRANSACEpsilon", "bBrowseRANSACCount"})
      EXPECT_EQ(Enabled(e), m.ransac) << e;
    EXPECT_EQ(Enabled("eDecimations"), m.iterations);
    EXPECT_EQ(Enabled("eMaxDist"), m.acceptDistance);
    EXPECT_EQ(Enabled("cbMultipass"), m.multipass);
  }
  // The loop ended on the exhaustive mode, where "cbMultipass" is disabled, so a mode that allows
  // several passes is chosen before the stop conditions are tried.
  ClickShown("rbRansacFit");
  Apply();
  // The stored number is the place of the radio button in the rows above, counted from 0.
  EXPECT_EQ(t->RunMode->Constant, 2);
  // Stop conditions only with several passes.
  EXPECT_FALSE(Enabled("cbActiveMaxRMS"));
  // The stop edits depend on two boxes: "cbMultipass" enables "cbActiveMaxRMS", and "eMaxRMS"
  // needs that box enabled and checked. One click is therefore enough to enable both.
  ClickShown("cbMultipass");
  EXPECT_TRUE(Enabled("cbActiveMaxRMS"));
  EXPECT_TRUE(Enabled("eMaxRMS"));  // checked by default
  ClickShown("cbActiveMaxRMS");
  EXPECT_FALSE(Enabled("eMaxRMS"));
  // These boxes start unchecked and their edits disabled, unlike the stop box above. The first
  // element names std::pair so that the type of the whole list can be deduced.
  for (auto [box, edit] : {std::pair{"cbActiveMaxFitRMS", "eMaxFitRMS"}, {"cbActiveMinRadius", "eMinRadius"},
                           {"cbActiveMaxRadius", "eMaxRadius"}, {"cbActiveMinFitPercent", "eMinFitPercent"}}) {
    EXPECT_FALSE(Enabled(edit)) << edit;
    ClickShown(box);
    EXPECT_TRUE(Enabled(edit)) << edit;
  }
  // The clicks above have so far been judged by the widgets; Apply() brings them into the tool for
  // the checks that follow.
  Apply();
  EXPECT_TRUE(t->Multipass->Constant);
  EXPECT_FALSE(t->ActiveMaxRMS->Constant);
  EXPECT_TRUE(t->ActiveMaxRadius->Constant);
  // The stop and the accept pairs of the point count are two controls over their own settings.
  EXPECT_FALSE(t->AcceptActiveMinPoints->Constant);
  // No click in this test touched either point count box, so true here and false above are the
  // defaults, and applying the frame must not copy one onto the other.
  EXPECT_TRUE(t->ActiveMinPoints->Constant);
  Reopen();
  // The new frame has to work out its enabling from the stored run mode, with no click to trigger
  // it.
  EXPECT_TRUE(Find<QRadioButton>("rbRansacFit")->isChecked());
  EXPECT_FALSE(Enabled("eDecimations"));
}

// Both shape fits use the same object names, so the texts are what tells their frames apart. The
// same controls are read first on the sphere and then on the cylinder, where "lDecimations" reads
// "Iterations".
TEST_F(PointCloudFramesTest, SphereFrameDiffersInItsCaptions) {
  AddAndOpen("TSphereFit3D", "Sph");
  EXPECT_EQ(Items("cbMethod"), (QStringList{"Nelder Mead classic (30)", "Nelder Mead variation (31)"}));
  EXPECT_EQ(Find<QRadioButton>("rbRansacFit")->text(), "RANSAC + fit");
  EXPECT_EQ(Find<QLabel>("lDecimations")->text(), "Decimations");
  EXPECT_EQ(Find<QCheckBox>("cbShowInvalid")->text(), "Visualize invalid sphere");
  EXPECT_EQ(Find<QCheckBox>("cbActiveMaxRMS")->text(), "Stop if RMS less than");
  AddAndOpen("TCylinderFit3D", "Cyl");
  EXPECT_EQ(Items("cbMethod").size(), 6);
  EXPECT_EQ(Find<QRadioButton>("rbRansacFit")->text(), "RANSAC+fit");
  EXPECT_EQ(Find<QLabel>("lDecimations")->text(), "Iterations");
  // The assertion matters because with an entry that cannot be chosen the check of Method below
  // would test whatever was selected before.
  ASSERT_TRUE(Choose("cbMethod", "Conjugate gradients, Polak-Ribiere (21)"));
  Apply();
  // The setting holds 2, not the 21 shown in the caption. The cast fits because AddAndOpen()
  // opened the cylinder last, which makes it the frame's tool.
  EXPECT_EQ(static_cast<TCylinderFit3D*>(frame->Tool())->Method->Constant, 2);
}

// The shape fits' Setup page reads as one table: the region pages' fields and browse buttons
// stand under the region group's position (and angle) columns, and the fit settings' under
// those, on every region page.
TEST_F(PointCloudFramesTest, ShapeFitSetupFieldsStandInTheRegionsColumns) {
  for (const char* cls : {"TCylinderFit3D", "TSphereFit3D"}) {
    SCOPED_TRACE(cls);
    // Both class names begin with T, so the second letter tells them apart: 'C' gives "Cyl", 'S'
    // gives "Sph".
    AddAndOpen(cls, cls[1] == 'C' ? "Cyl" : "Sph");
    test::ExpectGroupColumnsAlign(frame.get(), {"eCenterX", "eCenterZ", "eRANSACCount", "eDecimations", "eMaxDist"});
    auto* tabs = Find<QTabWidget>("pcROI");
    ASSERT_TRUE(tabs);
    // Repeated on each region page because a page brings its own fields, and showing it may shift
    // the columns of the groups around it.
    for (int i = 0; i < tabs->count(); ++i) {
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      // The click changes the page at once but the layout follows by events, so they must run
      // before positions are read.
      QApplication::processEvents();
      const std::string page = tabs->widget(i)->objectName().toStdString();
      // Picks the field that stands in the first column of the page, by the page's object name. A
      // page that is neither the box nor the cylinder is measured by "eRadius".
      const char* first = page == "tsBox" ? "eSizeX" : page == "tsCylinder" ? "eLength" : "eRadius";
      test::ExpectFieldsStartAtOneX(frame.get(), {"eCenterX", first, "eRANSACCount"});
      // first + 1 drops the leading "e", so "eSizeX" becomes "bBrowseSizeX". The pointer from
      // c_str() refers to a temporary string that lives until the end of this statement, so the
      // call must not be split by keeping the pointer in a variable.
      test::ExpectFieldsStartAtOneX(
          frame.get(), {"bBrowseCenterX", (std::string("bBrowse") + (first + 1)).c_str(), "bBrowseRANSACCount"});
      // The sector fields form a second column, which has to stand under the angles; they are
      // measured on the cylinder page only.
      if (page == "tsCylinder") {
        test::ExpectFieldsStartAtOneX(frame.get(), {"eAngleX", "eSectorStart"});
        test::ExpectFieldsStartAtOneX(frame.get(), {"bBrowseAngleX", "bBrowseSectorStart"});
      }
    }
  }
}

// The decimation and contrast groups below a region group keep its columns.
TEST_F(PointCloudFramesTest, GroupsBelowARegionKeepItsColumns) {
  struct {
    const char* Tool;
    std::vector<const char*> Fields;
  } cases[] = {{"TPCA3D", {"eCenterX", "eSizeX", "eDecimation", "eContrastMin"}},
               {"TConnectedComponents3D", {"eCenterX", "eSizeX", "eContrastMin"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tool);
    // Skips the leading T of the class name: "TPCA3D" gives a tool named "PCA3D".
    AddAndOpen(c.Tool, std::string(c.Tool + 1));
    // Brings up the pages that hold "eSizeX", since a field on a page not shown yet may have no
    // settled position to compare.
    test::ShowPagesOf(Find<QWidget>("eSizeX"));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();  // the region page settles under its group
    test::ExpectFieldsStartAtOneX(frame.get(), c.Fields);
    std::vector<std::string> browse;
    // Filled completely before the pointers are taken in the loop after it. Adding to browse can
    // move its strings and would leave earlier c_str() pointers dangling; browse must also outlive
    // names.
    for (const char* f : c.Fields) browse.push_back(std::string("bBrowse") + (f + 1));
    std::vector<const char*> names;
    for (const std::string& b : browse) names.push_back(b.c_str());
    test::ExpectFieldsStartAtOneX(frame.get(), names);
  }
}

// The model difference's Setup groups start their fields at one x, the subset's "..." beside
// its edit.
TEST_F(PointCloudFramesTest, ModelDifferenceSetupFieldsStartAtOneX) {
  AddAndOpen("TDifference3D", "Diff");
  ShowPage("eSubset");
  // only the layouts settle: painting the model view needs a GL display
  for (int k = 0; k < 3; ++k) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // The fields have different parents, so their own x() values cannot be compared; mapping to the
  // frame gives them a common origin.
  const auto x = [this](const char* name) { return Find<QWidget>(name)->mapTo(frame.get(), QPoint(0, 0)).x(); };
  // Guards the equalities below: before any layout has run, the positions could all be 0 and agree
  // without meaning anything.
  ASSERT_GT(x("eCenterX"), 0);
  for (const char* name : {"eSTLFile", "cbDestination", "eSubset", "eMaxDiff"}) EXPECT_EQ(x(name), x("eCenterX")) << name;
  auto* e = Find<QWidget>("eSubset");
  auto* b = Find<QWidget>("bBrowseSubset");
  ASSERT_TRUE(e && b);
  // Limits the gap between the edit's right end and the button. With the edit at 100 and 80 wide,
  // the button may start at 192 at the latest. x() is relative to the parent, so this relies on
  // both standing in the same one.
  EXPECT_LE(b->x() - (e->x() + e->width()), 12);
}

// The height map's view-line pages start their fields under the ROI's.
TEST_F(PointCloudFramesTest, ViewLinePagesKeepTheRegionsColumn) {
  AddAndOpen("TExtractMap3D", "Map");
  auto* tabs = Find<QTabWidget>("pcViewLine");
  ASSERT_TRUE(tabs);
  // The field that opens each of the first two view-line pages, indexed by tab. The third page is
  // not measured.
  const char* firsts[2] = {"cbTool1", "eStartX"};
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    for (int k = 0; k < 3; ++k) QApplication::processEvents();  // the page settles under the region group
    test::ExpectFieldsStartAtOneX(frame.get(), {"eCenterX", firsts[i], "cbDestination"});
  }
}

// The height map's view-line page is its type; the filter's labels and edits follow the
// filter's check boxes and the accept radio buttons.
TEST_F(PointCloudFramesTest, HeightMapViewLineAndFilter) {
  // Follows two chains in one frame: view-line choices through Apply() and Reopen(), then the
  // filter controls, whose labels and enabling must react to clicks before anything is applied.
  auto* t = static_cast<TExtractMap3D*>(AddAndOpen("TExtractMap3D", "Map"));
  auto* tabs = Find<QTabWidget>("pcViewLine");
  EXPECT_EQ(tabs->currentIndex(), 0);
  ShowPage("pcViewLine");
  // The page is chosen away from the default 0, so that a value which is not stored shows up
  // below.
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
  ClickShown("rbParallelY");
  ClickShown("rbLookUp");
  ClickShown("rbFar");
  Apply();
  // The tab index and the place of each radio button in its group are the stored values: the third
  // tab gives 2, and "rbParallelY", the second axis, gives 1.
  EXPECT_EQ(t->ViewLineType->Constant, 2);
  EXPECT_EQ(t->ParallelAxis->Constant, 1);
  EXPECT_EQ(t->ViewDirection->Constant, 1);
  EXPECT_EQ(t->OutputValues->Constant, 1);
  Reopen();
  EXPECT_EQ(Find<QTabWidget>("pcViewLine")->currentIndex(), 2);
  EXPECT_FALSE(Find<QTabWidget>("pcViewLine")->tabIcon(2).isNull());
  EXPECT_TRUE(Find<QRadioButton>("rbParallelY")->isChecked());
  // Dynamic filtering on by default: sizes are maxima; one size without separate filtering.
  ShowPage("eFilterSizeX");
  EXPECT_EQ(Text("lFilterSizeX"), "Size (max)");
  // Without separate filtering one size serves both directions, so the Y edit is disabled and the
  // X label carries no axis.
  EXPECT_FALSE(Enabled("eFilterSizeY"));
  ClickShown("cbSeparateFilter");
  EXPECT_EQ(Text("lFilterSizeX"), "Size-X (max)");
  EXPECT_EQ(Text("lFilterSizeY"), "Size-Y (max)");
  EXPECT_TRUE(Enabled("eFilterSizeY"));
  // The two boxes act on different parts of the label. "cbSeparateFilter" adds the axis and
  // "cbDynamicFilter" the "(max)", so switching the latter off turns "Size-X (max)" into "Size-X".
  ClickShown("cbDynamicFilter");
  EXPECT_EQ(Text("lFilterSizeX"), "Size-X");
  // "AcceptType" 0 (the default) is the percent rule, 1 the count rule.
  EXPECT_TRUE(Find<QRadioButton>("rbMinPercent")->isChecked());
  EXPECT_FALSE(Enabled("eMinAcceptCount"));
  EXPECT_TRUE(Enabled("eMinAcceptPercent"));
  // The count and the percentage exclude each other, so choosing one has to disable the other's
  // edit as well as enable its own.
  ClickShown("rbMinCount");
  EXPECT_TRUE(Enabled("eMinAcceptCount"));
  EXPECT_FALSE(Enabled("eMinAcceptPercent"));
  EXPECT_FALSE(Enabled("eContrastMin"));
  ClickShown("cbActiveContrast");
  EXPECT_TRUE(Enabled("eContrastMin"));
  Apply();
  EXPECT_TRUE(t->SeparateFilter->Constant);
  EXPECT_FALSE(t->DynamicFilter->Constant);
  EXPECT_EQ(t->AcceptType->Constant, 1);
  EXPECT_TRUE(t->ActiveContrast->Constant);
}

// The map tool combo lists "<None>" and the earlier map tools, nearest first; the value's page
// is its type.
TEST_F(PointCloudFramesTest, MapToolChoiceAndValueType) {
  // Two map tools with a tool of another class between them; "Axes" must be left out of the combo.
  list.AddTool(list.Count(), "TExtractMap3D", "MapA");
  list.AddTool(list.Count(), "TPCA3D", "Axes");
  list.AddTool(list.Count(), "TExtractMap3D", "MapB");
  auto* t = static_cast<TMapTo3D*>(AddAndOpen("TMapTo3D", "Back"));
  // Added behind the converter, so it must not be offered as a source. The frame is reopened
  // because the one already open was built before this tool existed.
  list.AddTool(list.Count(), "TExtractMap3D", "Later");
  Reopen();
  EXPECT_EQ(Items("cbMapTool"), (QStringList{"<None>", "MapB", "MapA"}));
  EXPECT_EQ(Text("cbMapTool"), "<None>");
  ASSERT_TRUE(Choose("cbMapTool", "MapA"));
  auto* tabs = Find<QTabWidget>("pcType");
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
  Apply();
  // The setting is a pointer to the tool itself, so it is compared with the object in the list and
  // not by name.
  EXPECT_EQ(t->MapTool, list.FindTool("MapA"));
  EXPECT_EQ(t->Type->Constant, 2);
  Reopen();
  EXPECT_EQ(Text("cbMapTool"), "MapA");
  EXPECT_EQ(Find<QTabWidget>("pcType")->currentIndex(), 2);
  // Going back to "<None>" must clear the pointer; a choice that was merely ignored would leave
  // MapA in place.
  ASSERT_TRUE(Choose("cbMapTool", "<None>"));
  Apply();
  EXPECT_EQ(t->MapTool, nullptr);
}

// The picker's page is its kind; only picking by shape can move the part to the origin.
TEST_F(PointCloudFramesTest, PickerKindAndAlignment) {
  // Visits both pages and checks the alignment box right after each click, then once more in a new
  // frame, where the enabling has to come from the stored kind.
  auto* t = static_cast<TImagePicker3D*>(AddAndOpen("TImagePicker3D", "Pick"));
  auto* kinds = Find<QTabWidget>("pcROIKind");
  ShowPage("pcROIKind");
  QTest::mouseClick(kinds->tabBar(), Qt::LeftButton, {}, kinds->tabBar()->tabRect(0).center());
  EXPECT_FALSE(Enabled("cbAlignToROI"));
  QTest::mouseClick(kinds->tabBar(), Qt::LeftButton, {}, kinds->tabBar()->tabRect(1).center());
  EXPECT_TRUE(Enabled("cbAlignToROI"));
  // Possible only on the second page, since the box is disabled on the first.
  ClickShown("cbAlignToROI");
  Apply();
  // Just the first page has a fixed value here, 0; the second is required to store something else.
  EXPECT_NE(t->ROIKind->Constant, 0);
  EXPECT_TRUE(t->AlignToROI->Constant);
  QTest::mouseClick(kinds->tabBar(), Qt::LeftButton, {}, kinds->tabBar()->tabRect(0).center());
  Apply();
  EXPECT_EQ(t->ROIKind->Constant, 0);
  Reopen();
  EXPECT_EQ(Find<QTabWidget>("pcROIKind")->currentIndex(), 0);
  EXPECT_FALSE(Enabled("cbAlignToROI"));
}

// The destination combo lists the image source's names and stores the chosen one.
TEST_F(PointCloudFramesTest, DestinationImageCombo) {
  // The slot is created before the frames are opened, so that "out" is there when they fill their
  // combos.
  AddSlot("out");
  struct Case {
    const char* tool;
    // Returns the setting itself, so that one loop body can read Destination from three classes
    // that each have their own.
    std::function<TDynString*(TCustomCheckerTool&)> dest;
  } cases[] = {
      {"TDifference3D", [](TCustomCheckerTool& t) { return static_cast<TDifference3D&>(t).Destination; }},
      {"TImagePicker3D", [](TCustomCheckerTool& t) { return static_cast<TImagePicker3D&>(t).Destination; }},
      {"TExtractMap3D", [](TCustomCheckerTool& t) { return static_cast<TExtractMap3D&>(t).Destination; }},
  };
  for (const auto& [tool, dest] : cases) {
    SCOPED_TRACE(tool);
    TCustomCheckerTool* t = AddAndOpen(tool, std::string("T") + std::to_string(list.Count()));
    // Asks for the entry and not for the whole list, since the combo may offer other names too.
    EXPECT_TRUE(Items("cbDestination").contains("out"));
    ShowPage("cbDestination");
    ASSERT_TRUE(Choose("cbDestination", "out"));
    Apply();
    EXPECT_EQ(dest(*t)->Constant, "out");
    Reopen();
    EXPECT_EQ(Text("cbDestination"), "out");
  }
}

// The model view draws the triangles and normals of the STL file the edit names; the browse
// button names a file of the configuration's folder relative to it; the view's setup is kept.
TEST_F(PointCloudFramesTest, DifferenceModelViewFollowsTheStlFile) {
  test::TTempDir dir("pcframes");
  // The folder against which the frame resolves the names typed below; "two.stl" is found through
  // it.
  list.BasePath = dir.str();
  {
    // Two triangles that make up a 10 by 10 square in the plane z = 0, both with the normal +z.
    // The enclosing block ends before the frame is opened, which closes both streams and puts
    // their contents on disk.
    std::ofstream f(dir / "two.stl");
    f << "solid two\n"
         " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n   vertex 0 10 0\n  endloop\n endfacet\n"
         " facet normal 0 0 1\n  outer loop\n   vertex 10 0 0\n   vertex 10 10 0\n   vertex 0 10 0\n  endloop\n endfacet\n"
         "endsolid two\n";
    std::ofstream b(dir / "broken.stl");
    b << "solid broken\n vertex 0 0 0\n vertex 1 0 0\nendsolid\n";
  }
  auto* t = static_cast<TDifference3D*>(AddAndOpen("TDifference3D", "Diff"));
  auto* view = Find<TSceneView>("svModel");
  // Counts the children of a scene object and takes a missing object as 0, so "nothing drawn"
  // reads the same in both forms. view is captured by reference, so the lambda follows it when it
  // is set to the new frame's view further down.
  auto lines = [&](const char* name) {
    TSVObject* g = view->FindSceneObject(name);
    return g ? static_cast<int>(g->Children.size()) : 0;
  };
  EXPECT_EQ(lines("Model"), 0);
  // There is no Apply() before the next checks: changing the edit alone must redraw the view, with
  // one child per triangle and one per normal.
  Type("eSTLFile", "two.stl");
  EXPECT_EQ(lines("Model"), 2);
  EXPECT_EQ(lines("Normals"), 2);
  // The first normal starts at the first triangle's centroid and has unit length along +z.
  TSVObject* n = view->FindSceneObject("Normals")->Children.front().get();
  // Two points of three coordinates each, start and end of the line. The size is asserted first
  // because the checks below index up to 5.
  ASSERT_EQ(n->Positions.size(), 6u);
  // The first triangle has its corners at (0, 0), (10, 0) and (0, 10), so x and y of the centroid
  // are both (0 + 10 + 0) / 3 = 3.33.
  EXPECT_NEAR(n->Positions[0], 10.0 / 3, 1e-4);
  EXPECT_NEAR(n->Positions[1], 10.0 / 3, 1e-4);
  // Positions 2 and 5 are the z values of the start and the end, so their difference is the length
  // along z.
  EXPECT_NEAR(n->Positions[5] - n->Positions[2], 1.0, 1e-5);
  // Two vertices and no complete facet give no model. The triangles drawn before must disappear
  // and not stay beside the name of an unusable file.
  Type("eSTLFile", "broken.stl");
  EXPECT_EQ(lines("Model"), 0);
  Type("eSTLFile", "../outside.stl");
  EXPECT_EQ(lines("Model"), 0);
  {
    TScopedPrompt prompt;
    // Queues the answer for the file dialog as a full path; the edit must then show it shortened
    // to the name relative to BasePath.
    prompt->FileNames.push_back(QString::fromStdString(dir / "two.stl"));
    ShowPage("bBrowseSTLFile");
    Click("bBrowseSTLFile");
    // One record means that the click asked for a file once and put up no further message.
    ASSERT_EQ(prompt->Records.size(), 1u);
  }
  EXPECT_EQ(Text("eSTLFile"), "two.stl");
  EXPECT_EQ(lines("Model"), 2);
  Apply();
  EXPECT_EQ(t->STLFile->Constant, "two.stl");
  EXPECT_FALSE(t->ViewConfigXML->Constant.empty());
  // Changes the view directly, as no control of the frame is used for it. Apply() has to pick up
  // the view's present state along with the edits.
  view->SetBackgroundColor(QColor(10, 20, 30));
  Apply();
  // A copy, so that the comparison after Reopen() shows whether opening a frame alters the stored
  // text.
  const std::string kept = t->ViewConfigXML->Constant;
  Reopen();
  // The old view belonged to the frame before. Setting the same variable also redirects lines() to
  // the new view.
  view = Find<TSceneView>("svModel");
  EXPECT_EQ(view->BackgroundColor(), QColor(10, 20, 30));
  EXPECT_EQ(t->ViewConfigXML->Constant, kept);
  EXPECT_EQ(lines("Model"), 2);  // drawn again from the stored file
}

// The picker's region pages and the groups below them put their fields under the reference's,
// on both kinds of region.
TEST_F(PointCloudFramesTest, PickerRegionFieldsStandInOneColumn) {
  AddAndOpen("TImagePicker3D", "Pick");
  auto* kinds = Find<QTabWidget>("pcROIKind");
  ASSERT_TRUE(kinds);
  ShowPage("pcROIKind");
  // The first field of each kind's page: the subset for tab 0, the region's centre for tab 1.
  const char* firsts[2] = {"eSubset", "eCenterX"};
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(kinds->tabBar(), Qt::LeftButton, {}, kinds->tabBar()->tabRect(i).center());
    for (int k = 0; k < 6; ++k) QApplication::processEvents();  // the pages settle under the reference
    // The reference, the decimation, the filter and the destination stand in groups outside the
    // switched page, so they must keep their column whichever kind is shown.
    test::ExpectFieldsStartAtOneX(frame.get(),
                                  {"cb3DReference", firsts[i], "eDecimation", "eContrastMin", "cbDestination"});
    // the browse buttons beside them stand at one x too
    const QString first = QString(firsts[i]).mid(1);
    std::vector<int> xs;
    for (const QString& b : {"bBrowse" + first, QString("bBrowseDecimation"), QString("bBrowseContrastMin")}) {
      auto* w = Find<QWidget>(b.toStdString().c_str());
      ASSERT_TRUE(w) << b.toStdString();
      // Mapped to the frame because the buttons have different parents.
      xs.push_back(w->mapTo(frame.get(), QPoint(0, 0)).x());
    }
    EXPECT_EQ(xs[0], xs[1]) << firsts[i];
    EXPECT_EQ(xs[1], xs[2]) << firsts[i];
  }
  // the region pages span their group, as far from its right edge as from its left one
  auto* group = Find<QWidget>("gbROI");
  // Distance from the group's left edge to the region pages. The check below allows the right
  // margin to be up to 2 pixels wider: in a group 600 wide with left = 10, the pages must be at
  // least 578 wide.
  const int left = kinds->mapTo(group, QPoint(0, 0)).x();
  EXPECT_LE(group->width() - (left + kinds->width()), left + 2) << kinds->width() << " in " << group->width();
}

}  // namespace
}  // namespace zyl::pc3dtest
