// The frames' own behaviour: radio settings and their enabling rules, the angle's kinds of
// input, the external line's two forms, the transfer buttons, clipboard paste and copy, the
// pages that are settings, the results that follow an edit, the point tables' buttons and
// import action, and settings made in a frame that run, save and load.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "Geometry3DFrameFixture.h"
#include "checker/DynVar.h"
#include "foundation/TextForms.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/geometry3d/Angle3D.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "tools/geometry3d/GlobalPosition3D.h"
#include "tools/geometry3d/MoveReference3D.h"
#include "tools/geometry3d/PlaneFit3D.h"
#include "tools/geometry3d/PlanePlaneIntersect3D.h"
#include "tools/geometry3d/Point2DFrom3D.h"
#include "tools/geometry3d/Point3DFrom2D.h"
#include "tools/geometry3d/PointOnLine3D.h"
#include "tools/geometry3d/ReferenceDiff3D.h"
#include "tools/geometry3d/ReferenceFromPoints3D.h"
#include "tools/geometry3d/ReferenceOnPlane3D.h"
#include "tools/geometry3d/ExternalCoordinates3D.h"

namespace zyl::geo3dtest {
namespace {

using test::ClickOn;

class Geometry3DFrameBehaviourTest : public Geometry3DFrameFixture {};

TEST_F(Geometry3DFrameBehaviourTest, RadioSettingsRoundTrip) {
  struct Case {
    const char* tool;
    std::vector<const char*> radios;
    std::function<int(TCustomCheckerTool&)> value;
  } cases[] = {
      {"TPointOnLine3D", {"rbRelative", "rbReference"}, [](TCustomCheckerTool& t) { return static_cast<TPointOnLine3D&>(t).Unit->Constant; }},
      {"TPlanePlaneIntersect3D", {"rbConstraintX", "rbConstraintY", "rbConstraintZ"},
       [](TCustomCheckerTool& t) { return static_cast<TPlanePlaneIntersect3D&>(t).Constraint->Constant; }},
      {"TReferenceFromPoints3D", {"rbFirstActive", "rbFirstAccepted", "rbExplicit"},
       [](TCustomCheckerTool& t) { return static_cast<TReferenceFromPoints3D&>(t).OriginSelect->Constant; }},
      {"TReferenceOnPlane3D", {"rbRefOriginNearest", "rbRefOriginX", "rbRefOriginY", "rbRefOriginZ"},
       [](TCustomCheckerTool& t) { return static_cast<TReferenceOnPlane3D&>(t).RefToolOrigin->Constant; }},
      {"TReferenceOnPlane3D", {"rbLineStart", "rbLineEnd", "rbLineMeet"},
       [](TCustomCheckerTool& t) { return static_cast<TReferenceOnPlane3D&>(t).LineOrigin->Constant; }},
      {"TGlobalPosition3D", {"rbTranslateRotate", "rbRotateTranslate"},
       [](TCustomCheckerTool& t) { return static_cast<TGlobalPosition3D&>(t).TransformOrder->Constant; }},
      {"TMoveReference3D", {"rbXYZ", "rbZYX"},  // XYZ is 0, ZYX 1, whichever comes first
       [](TCustomCheckerTool& t) { return static_cast<TMoveReference3D&>(t).RotationOrder->Constant; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    TCustomCheckerTool* t = AddAndOpen(c.tool, std::string("T") + std::to_string(list.Count()));
    for (int i = static_cast<int>(c.radios.size()) - 1; i >= 0; --i) {
      ShowPage(c.radios[i]);
      Click<QRadioButton>(c.radios[i]);
      Reopen();
      EXPECT_EQ(c.value(*t), i);
      EXPECT_TRUE(Find<QRadioButton>(c.radios[i])->isChecked());
    }
  }
}

TEST_F(Geometry3DFrameBehaviourTest, AngleInputsAreLinesOrVectors) {
  auto* a = static_cast<TAngle3D*>(AddAndOpen("TAngle3D", "A"));
  ASSERT_TRUE(Choose("cbTool1", "Src"));
  EXPECT_EQ(Items("cbLineVector1"), (QStringList{"L1", "L2"}));
  EXPECT_FALSE(Enabled("eOriginX"));
  // A vector: the point results, and with both vectors the origin is in use.
  Click<QRadioButton>("rbVector1");
  EXPECT_TRUE(Items("cbLineVector1").contains("P3"));
  EXPECT_FALSE(Enabled("eOriginX"));
  Click<QRadioButton>("rbVector2");
  EXPECT_TRUE(Enabled("eOriginX"));
  EXPECT_TRUE(Enabled("bBrowseOriginZ"));
  ASSERT_TRUE(Choose("cbLineVector1", "P3"));
  ASSERT_TRUE(Choose("cbTool2", "Src"));
  ASSERT_TRUE(Choose("cbLineVector2", "P2"));
  Click("cbReverse2");
  Reopen();
  EXPECT_EQ(a->InputType1->Constant, 1);
  EXPECT_EQ(a->InputType2->Constant, 1);
  EXPECT_EQ(a->Input1.Name, "P3");
  EXPECT_EQ(a->Input2.Name, "P2");
  EXPECT_TRUE(a->Reverse2->Constant);
  EXPECT_TRUE(Enabled("eOriginY"));
  // Stored as point links now, and read back so.
  Load(Save());
  a = dynamic_cast<TAngle3D*>(list.FindTool("A"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Input1.Name, "P3");
  EXPECT_GE(a->Input1.Index, 0);
  Run();
  EXPECT_TRUE(a->ReferenceValid) << Status(*a);
  EXPECT_NEAR(Float(*a, "VectorAngle"), 90, 1e-4);  // (0, 1, 0) against −(1, 0, 0)
}

TEST_F(Geometry3DFrameBehaviourTest, Point2DFrom3DSourcePanels) {
  auto* t = static_cast<TPoint2DFrom3D*>(AddAndOpen("TPoint2DFrom3D", "P2"));
  EXPECT_TRUE(Enabled("e3DPointX"));
  EXPECT_FALSE(Enabled("cbTool"));
  Click<QRadioButton>("rbUseToolResult");
  EXPECT_FALSE(Enabled("e3DPointX"));
  EXPECT_TRUE(Enabled("cbTool"));
  Reopen();
  EXPECT_EQ(t->Source->Constant, 1);
  EXPECT_TRUE(Enabled("cbPoint"));
}

TEST_F(Geometry3DFrameBehaviourTest, ReferenceFromPointsEnablingAndSlots) {
  auto* t = static_cast<TReferenceFromPoints3D*>(AddAndOpen("TReferenceFromPoints3D", "RP"));
  EXPECT_FALSE(Enabled("eMaxFitRMS"));
  Click("cbActiveMaxFitRMS");
  EXPECT_TRUE(Enabled("eMaxFitRMS"));
  EXPECT_TRUE(Enabled("bBrowseMaxFitRMS"));
  EXPECT_FALSE(Enabled("eFirstX"));
  Click<QRadioButton>("rbExplicit");
  EXPECT_TRUE(Enabled("eFirstX"));
  EXPECT_TRUE(Enabled("bBrowseSecondZ"));
  Click<QRadioButton>("rbFirstActive");
  EXPECT_FALSE(Enabled("eSecondZ"));
  // Slot 5 comes into use with its box, slot 1 goes out.
  ShowPage("cbActive5");
  EXPECT_FALSE(Enabled("cbTool5"));
  Click("cbActive5");
  EXPECT_TRUE(Enabled("cbTool5"));
  ASSERT_TRUE(Choose("cbTool5", "Src"));
  ASSERT_TRUE(Choose("cbPoint5", "P4"));
  Click("cbActive1");
  EXPECT_FALSE(Enabled("cbPoint1"));
  Reopen();
  EXPECT_TRUE(t->Active[4]->Constant);
  EXPECT_FALSE(t->Active[0]->Constant);
  EXPECT_EQ(t->Points[4].Name, "P4");
  EXPECT_TRUE(t->ActiveMaxFitRMS->Constant);
  EXPECT_EQ(Text("cbPoint5"), "P4");
}

TEST_F(Geometry3DFrameBehaviourTest, ExternalLineShowsDirectionOrEndPoint) {
  auto* l = static_cast<TExternalLine3D*>(AddAndOpen("TExternalLine3D", "EL"));
  l->InitialValue = {{1, 2, 3}, {1, 0, 0}};
  OpenFrame(*l);
  EXPECT_EQ(Text("LabelInitVX"), "Initial v.x value");
  EXPECT_EQ(Text("eVX"), "1");
  auto* mode = Find<TRadioGroup>("rgMode");
  ClickOn(mode->Button(1));
  EXPECT_EQ(Text("eVX"), "2");  // q = p + v
  EXPECT_EQ(Text("eVY"), "2");
  EXPECT_EQ(Text("eVZ"), "3");
  EXPECT_EQ(Text("LabelInitVZ"), "Initial q.z value");
  // An end point typed in this form is stored as the direction.
  Type("eVY", "6");
  Reopen();
  EXPECT_EQ(l->LineMode, 1);
  EXPECT_TRUE(Near3(l->InitialValue.d, {1, 4, 0}));
  EXPECT_EQ(Text("eVY"), "6");  // shown again as the end point
  ClickOn(Find<TRadioGroup>("rgMode")->Button(0));
  EXPECT_EQ(Text("eVY"), "4");
  // The transfer buttons: the edits to the results, and back in the vector form.
  Click("bTransferToResults");
  EXPECT_TRUE(Near3(l->Value().d, {1, 4, 0}));
  l->SetValue({{0, 0, 1}, {0, 0, 5}});
  Click("bTransferToInitial");
  EXPECT_EQ(Text("ePZ"), "1");
  EXPECT_EQ(Text("eVZ"), "5");
  EXPECT_EQ(Find<TRadioGroup>("rgMode")->ItemIndex(), 0);
}

TEST_F(Geometry3DFrameBehaviourTest, ExternalPointTransfersAndSwitches) {
  auto* p = static_cast<TExternalPoint3D*>(AddAndOpen("TExternalPoint3D", "EP"));
  Type("eInitX", "1,5");
  Type("eInitZ", "-2");
  Click("bTransferToResults");
  EXPECT_TRUE(Near3(p->Value(), {1.5f, 0, -2}));
  p->SetValue({7, 8, 9});
  Click("bTransferToInitial");
  EXPECT_EQ(Text("eInitY"), "8");
  Click("cbPersistant");
  Click("cbInitValueOnReset");
  Reopen();
  EXPECT_FALSE(p->Persistant);
  EXPECT_TRUE(p->InitValueOnReset);
  EXPECT_TRUE(Near3(p->InitialValue, {7, 8, 9}));
}

TEST_F(Geometry3DFrameBehaviourTest, Point3DFrom2DPastesAndCopiesTheRoiPoint) {
  auto* t = static_cast<TPoint3DFrom2D*>(AddAndOpen("TPoint3DFrom2D", "P3"));
  ASSERT_TRUE(Choose("cb2DReference", "Src"));
  QGuiApplication::clipboard()->setText("{(12.25;-3.5)}");
  Click("bPasteROI");
  EXPECT_EQ(Text("ePointX"), "12.25");
  EXPECT_EQ(Text("ePointY"), "-3.5");
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());  // cleared after the paste
  // While the frame is open a "SET" ROI command presses the paste button.
  QGuiApplication::clipboard()->setText("{(4;5)}");
  ASSERT_TRUE(test::RunCmd(*t, "SET;OBJECT=ROI;VALUE={(1;1)}"));
  EXPECT_EQ(Text("ePointX"), "4");
  Click("bCopyROI");
  EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
  Reopen();
  EXPECT_EQ(t->Reference2D, src);
  EXPECT_FLOAT_EQ(t->Point->X->Constant, 4);
  frame.reset();
  EXPECT_FALSE(t->OnFramePasteRoi);
}

TEST_F(Geometry3DFrameBehaviourTest, PagesThatAreSettings) {
  auto* o = static_cast<TReferenceOnPlane3D*>(AddAndOpen("TReferenceOnPlane3D", "RO"));
  auto* pc = Find<QTabWidget>("pcProjectee");
  pc->setCurrentIndex(2);
  EXPECT_FALSE(pc->tabIcon(2).isNull());
  EXPECT_TRUE(pc->tabIcon(0).isNull());
  Reopen();
  EXPECT_EQ(o->ItemType->Constant, 2);
  EXPECT_EQ(Find<QTabWidget>("pcProjectee")->currentIndex(), 2);
  auto* m = static_cast<TMoveReference3D*>(AddAndOpen("TMoveReference3D", "MR"));
  Find<QTabWidget>("pcMoveType")->setCurrentIndex(2);
  Type("eAngleA", "45");
  Reopen();
  EXPECT_EQ(m->MoveType->Constant, 2);
  EXPECT_FLOAT_EQ(m->AxisA->W->Constant, 45);
  // The quaternion's edits are w, x, y, z.
  Find<QTabWidget>("pcMoveType")->setCurrentIndex(3);
  Type("eQuatReal", "0,5");
  Type("eQuatK", "0,25");
  Reopen();
  EXPECT_EQ(m->MoveType->Constant, 3);
  EXPECT_FLOAT_EQ(m->Quaternion->W->Constant, 0.5f);
  EXPECT_FLOAT_EQ(m->Quaternion->Z->Constant, 0.25f);
  EXPECT_EQ(Text("eQuatReal"), "0.5");
}

// The moved reference's pages put their fields and browse buttons under the axis size's, on
// every page.
TEST_F(Geometry3DFrameBehaviourTest, MoveReferencePagesKeepTheAxisColumn) {
  AddAndOpen("TMoveReference3D", "MR");
  auto* tabs = Find<QTabWidget>("pcMoveType");
  ASSERT_TRUE(tabs);
  const char* firsts[4] = {"cbGlobalPosition", "eTranslationX", "eAxisAX", "eQuatReal"};
  const char* browses[4] = {"", "bBrowseTranslationX", "bBrowseAxisAX", "bBrowseQuatReal"};
  for (int i = 0; i < tabs->count(); ++i) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    for (int k = 0; k < 6; ++k) QApplication::processEvents();  // the page settles under the axis group
    test::ExpectFieldsStartAtOneX(frame.get(), {"eAxisX", firsts[i]});
    if (i > 0) test::ExpectFieldsStartAtOneX(frame.get(), {"bBrowseAxisX", browses[i]});
  }
  test::ExpectFieldsStartAtOneX(frame.get(), {"eAxisX", "eTranslationQX", "eQuatK"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"bBrowseAxisX", "bBrowseTranslationQX", "bBrowseQuatK"});
}

TEST_F(Geometry3DFrameBehaviourTest, ToolChoices) {
  auto* gp = Add<TGlobalPosition3D>("GP");
  auto* m = static_cast<TMoveReference3D*>(AddAndOpen("TMoveReference3D", "MR"));
  EXPECT_EQ(Items("cbGlobalPosition"), (QStringList{"<None>", "GP"}));
  ASSERT_TRUE(Choose("cbGlobalPosition", "GP"));
  Reopen();
  EXPECT_EQ(m->GlobalPosition, gp);
  ASSERT_TRUE(Choose("cbGlobalPosition", "<None>"));
  Apply();
  EXPECT_EQ(m->GlobalPosition, nullptr);
  auto* d = static_cast<TReferenceDiff3D*>(AddAndOpen("TReferenceDiff3D", "RD"));
  EXPECT_EQ(Items("cbOrigReference").first(), "<None>");
  EXPECT_TRUE(Items("cbOrigReference").contains("MR"));
  ASSERT_TRUE(Choose("cbOrigReference", "MR"));
  Reopen();
  EXPECT_EQ(d->ToReference, m);
  auto* o = static_cast<TReferenceOnPlane3D*>(AddAndOpen("TReferenceOnPlane3D", "RO"));
  ShowPage("cbRefTool");
  EXPECT_EQ(Items("cbRefTool").first(), "MR");  // the nearest 3D reference first
  EXPECT_FALSE(Items("cbRefTool").contains("<None>"));
  EXPECT_FALSE(Items("cbRefTool").contains("GP"));  // no 3D reference
  ASSERT_TRUE(Choose("cbRefTool", "Src"));
  Reopen();
  EXPECT_EQ(o->RefTool, src);
}

TEST_F(Geometry3DFrameBehaviourTest, GlobalPositionResultsFollowTheEdits) {
  auto* gp = static_cast<TGlobalPosition3D*>(AddAndOpen("TGlobalPosition3D", "GP"));
  Type("eTranslationY", "12");
  Type("eRotationZ", "90");
  Click<QRadioButton>("rbZYX");
  Apply();
  EXPECT_TRUE(Near3(Point(*gp, "Translation"), {0, 12, 0}));
  EXPECT_TRUE(Near3(Point(*gp, "Rotation"), {0, 0, 90}));
  EXPECT_EQ(Float(*gp, "RotationOrder"), 1);
}

TEST_F(Geometry3DFrameBehaviourTest, PlaneFitEnablingRules) {
  AddAndOpen("TPlaneFit3D", "PF");
  // the constraint groups' fields start at one x
  test::ExpectFieldsStartAtOneX(frame.get(), {"eMaxFitRMS", "eMinFitPts", "eMaxOriginDist", "ePointX", "eMaxAngleDeviation"});
  // and so do the Setup page's, with their browse buttons
  test::ExpectFieldsStartAtOneX(frame.get(), {"eCenterX", "eAngleZ", "eDecimation", "eContrastMin", "eMaxTries", "eRMSFactor"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"bBrowseCenterX", "bBrowseAngleZ", "bBrowseDecimation", "bBrowseContrastMin",
                                              "bBrowseMaxTries", "bBrowseRMSFactor"});
  struct Case {
    const char* box;
    std::vector<const char*> controls;
  } cases[] = {
      {"cbActiveContrast", {"eContrastMin", "eContrastMax", "bBrowseContrastMax"}},
      {"cbActiveMaxFitRMS", {"eMaxFitRMS", "bBrowseMaxFitRMS"}},
      {"cbActiveMinFitPct", {"eMinFitPct"}},
      {"cbActiveMinFitPts", {"eMinFitPts"}},
      {"cbActiveMaxOriginDist", {"eMaxOriginDist"}},
      {"cbActiveMinOriginDist", {"eMinOriginDist"}},
      {"cbActiveMinPointDist", {"eMinPointDist", "ePointX", "bBrowsePointZ"}},
      {"cbActiveMaxPointDist", {"eMaxPointDist", "ePointY"}},
      {"cbActiveDirection", {"eMaxAngleDeviation", "eDirectionX", "eDirectionZ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ShowPage(c.box);
    for (const char* w : c.controls) EXPECT_FALSE(Enabled(w)) << w;
    Click(c.box);
    for (const char* w : c.controls) EXPECT_TRUE(Enabled(w)) << w;
    Click(c.box);
    for (const char* w : c.controls) EXPECT_FALSE(Enabled(w)) << w;
  }
  ShowPage("cbRANSACType");
  EXPECT_FALSE(Enabled("eRMSFactor"));
  ASSERT_TRUE(Choose("cbRANSACType", "Use combination (0=Count, 100=RMS)"));
  EXPECT_TRUE(Enabled("eRMSFactor"));
  Reopen();
  EXPECT_EQ(static_cast<TPlaneFit3D*>(frame->Tool())->RANSACType->Constant, 2);
  EXPECT_TRUE(Enabled("eRMSFactor"));
}

// The point tables' coordinate edits are equally wide and stand in columns: the third is not
// stretched by the copy and paste buttons under it.
TEST_F(Geometry3DFrameBehaviourTest, PointTableEditsAreEquallyWide) {
  for (const char* cls : {"TExternalReference3D", "TExternalCoordinates3D"}) {
    SCOPED_TRACE(cls);
    AddAndOpen(cls, cls);
    frame->resize(1000, 760);
    const bool camera = std::string(cls) == "TExternalReference3D";
    const char* names[2][3] = {{"e3Dx1", "e3Dy1", "e3Dz1"}, {"eLocX1", "eLocY1", "eLocZ1"}};
    const char* below[2][3] = {{"e2Dx1", "e2Dy1", nullptr}, {"eExtX1", "eExtY1", "eExtZ1"}};
    const auto& row = names[camera ? 0 : 1];
    ShowPage(row[0]);
    QApplication::processEvents();
    const int width = Find<QWidget>(row[0])->width();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Find<QWidget>(row[k])->width(), width) << row[k];
      if (const char* b = below[camera ? 0 : 1][k]) {
        EXPECT_EQ(Find<QWidget>(b)->width(), width) << b;
        EXPECT_EQ(Find<QWidget>(b)->x(), Find<QWidget>(row[k])->x()) << b;
      }
    }
  }
}

// The camera table: pairs typed in, the activity buttons, the import action, the marked
// pair, copy and paste, and the camera computed when applied.
TEST_F(Geometry3DFrameBehaviourTest, ButtonsReadingAnEditWithoutANumberShowTheConversionError) {
  struct {
    const char* toolClass;
    const char* active;  // a check box that lets the edit take input, or none
    const char* edit;
    const char* button;  // a push button, or none for the mode radio group
  } cases[] = {
      {"TExternalPoint3D", nullptr, "eInitY", "bTransferToResults"},
      {"TExternalLine3D", nullptr, "ePZ", "bTransferToResults"},
      {"TExternalLine3D", nullptr, "eVX", nullptr},
      {"TExternalReference3D", "cbActive1", "e2Dy1", "bCopyPoint1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.toolClass) + " " + c.edit);
    AddAndOpen(c.toolClass, "T" + std::to_string(++n));
    TScopedPrompt prompt;
    QGuiApplication::clipboard()->setText("kept");
    ShowPage(c.edit);
    if (c.active) Click(c.active);
    Type(c.edit, "abc");
    if (c.button)
      Click(c.button);
    else
      ClickOn(Find<TRadioGroup>("rgMode")->Button(1));
    ASSERT_EQ(prompt->Messages().size(), 1);
    EXPECT_TRUE(prompt->LastMessage().contains("'abc'")) << prompt->LastMessage().toStdString();
    EXPECT_EQ(Text(c.edit), "abc");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
  }
}

TEST_F(Geometry3DFrameBehaviourTest, CameraTable) {
  src->Q = {321.5f, 17.25f};
  auto* cam = static_cast<TExternalReference3D*>(AddAndOpen("TExternalReference3D", "Cam"));
  // A camera at (0, 0, 500) looking along z with f = 500 and centre (320, 240).
  const XYZf world[8] = {{0, 0, 0}, {100, 0, 20}, {0, 100, -20}, {100, 100, 0}, {-50, 30, 40}, {60, -80, 10},
                         {-90, -40, -30}, {20, 70, 50}};
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i + 1);
    if (i == 6) ShowPage("e3Dx7");
    Click(("cbActive" + n).c_str());  // an inactive pair's edits take nothing
    Type(("e3Dx" + n).c_str(), QString::number(world[i].x));
    Type(("e3Dy" + n).c_str(), QString::number(world[i].y));
    Type(("e3Dz" + n).c_str(), QString::number(world[i].z));
    const float s = 500 / (500 + world[i].z);
    Type(("e2Dx" + n).c_str(), QString::number(320 + world[i].x * s, 'f', 3));
    Type(("e2Dy" + n).c_str(), QString::number(240 + world[i].y * s + (i == 3 ? 6 : 0), 'f', 3));
  }
  Apply();
  ASSERT_TRUE(cam->ReferenceValid || cam->Compute(false)) << Status(*cam);
  EXPECT_EQ(cam->GetResultFloat("Number of points"), 8);
  EXPECT_EQ(StrToXYZfArr(cam->Points3D->Constant).size(), 18u);  // always 18 entries
  // The pair made to deviate is marked.
  ShowPage("lMaxDeviation4");
  EXPECT_TRUE(Find<QLabel>("lMaxDeviation4")->isVisible());
  EXPECT_FALSE(Find<QLabel>("lMaxDeviation1")->isVisible());
  // A camera computed again in an execution (its global position moved) marks its own pair.
  {
    auto* gp = static_cast<TGlobalPosition3D*>(list.AddTool(0, "TGlobalPosition3D", "GP"));
    cam->GlobalPosition = gp;
    XYfArr q = StrToXYfArr(cam->Points2D->Constant);
    q[3].y -= 6;  // pair 4 back in place
    q[5].x += 9;  // pair 6 off instead
    cam->Points2D->Constant = XYfArrToStr(q, lkParen, 7);
    gp->Translation->X->Constant = 1;
    Run(*gp);
    Run(*cam);
    ASSERT_TRUE(cam->ReferenceValid) << Status(*cam);
    // The fit spreads pair 6's error; whichever pair deviates most now is the one marked.
    ASSERT_GE(cam->MaxDeviationSlot, 0);
    ASSERT_NE(cam->MaxDeviationSlot, 3);
    const std::string marked = "lMaxDeviation" + std::to_string(cam->MaxDeviationSlot + 1);
    ShowPage(marked.c_str());
    EXPECT_TRUE(Find<QLabel>(marked.c_str())->isVisible());
    EXPECT_TRUE(Find<QLabel>("lMaxDeviation4")->isHidden());
    cam->GlobalPosition = nullptr;
  }
  // The page buttons switch the pairs' boxes, which switch their edits.
  ShowPage("bInactivePoints1");
  Click("bInactivePoints1");
  EXPECT_FALSE(Find<QCheckBox>("cbActive2")->isChecked());
  EXPECT_FALSE(Enabled("e2Dx2"));
  Click("bActivePoints1");
  EXPECT_TRUE(Enabled("e2Dx2"));
  // Copy and paste a 2D point through the clipboard.
  Click("bCopyPoint2");
  EXPECT_EQ(StrToXYfArr(QGuiApplication::clipboard()->text().toStdString()).size(), 1u);
  QGuiApplication::clipboard()->setText("{(11;22)}");
  Click("bPastePoint3");
  EXPECT_EQ(Text("e2Dx3"), "11");
  EXPECT_EQ(Text("e2Dy3"), "22");
  // The import action is in use while an import of its page is active; it fills the edits.
  QAction* import = frame->findChild<QAction*>("aImportPoints1");
  ASSERT_TRUE(import);
  EXPECT_FALSE(import->isEnabled());
  ShowPage("cbImportActive5");
  Click("cbImportActive5");
  EXPECT_TRUE(import->isEnabled());
  ASSERT_TRUE(Choose("cbImportTool5", "Src"));
  ASSERT_TRUE(Choose("cbImportResult5", "Q"));
  Run(*src);
  Click("bImportFromImports1");
  EXPECT_EQ(Text("e2Dx5"), "321.5");
  EXPECT_EQ(Text("e2Dy5"), "17.25");
  Reopen();
  EXPECT_TRUE(cam->ImportActive[4]);
  EXPECT_EQ(cam->Imports[4].Name, "Q");
  // The command's page import runs the open frame's action.
  Type("e2Dx5", "0");
  ASSERT_TRUE(test::RunCmd(*cam, "IMPORT;PAGE=1"));
  EXPECT_EQ(Text("e2Dx5"), "321.5");
}

TEST_F(Geometry3DFrameBehaviourTest, CoordinatesTable) {
  auto* ec = static_cast<TExternalCoordinates3D*>(AddAndOpen("TExternalCoordinates3D", "EC"));
  const XYZf local[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    Click(("cbActive" + n).c_str());
    Type(("eLocX" + n).c_str(), QString::number(local[i].x));
    Type(("eLocY" + n).c_str(), QString::number(local[i].y));
    Type(("eLocZ" + n).c_str(), QString::number(local[i].z));
    Type(("eExtX" + n).c_str(), QString::number(local[i].x + 10));
    Type(("eExtY" + n).c_str(), QString::number(local[i].y));
    Type(("eExtZ" + n).c_str(), QString::number(local[i].z));
  }
  Apply();  // slots 5 … 18 stay inactive
  ASSERT_TRUE(ec->TransformValid) << Status(*ec);
  EXPECT_TRUE(Near3(geo3d::PoseOrigin(ec->Transform), {10, 0, 0}, 1e-4));
  // The import writes the linked 3D point into the External edits and leaves "Active".
  src->P[1] = {5, 6, 7};
  Run(*src);
  ShowPage("cbImportActive6");
  Click("cbImportActive6");
  ASSERT_TRUE(Choose("cbImportTool6", "Src"));
  ASSERT_TRUE(Choose("cbImportResult6", "P2"));
  Click("bImportFromImports1");
  EXPECT_EQ(Text("eExtZ6"), "7");
  EXPECT_FALSE(Find<QCheckBox>("cbActive6")->isChecked());
}

}  // namespace
}  // namespace zyl::geo3dtest
