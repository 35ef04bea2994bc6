// The frames' own behaviour: radio settings, enabling rules, the external point and item
// kind pickers, the system combos, region copy and paste, and settings made in a frame that
// run, save and load.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "GeometryFrameFixture.h"
#include "checker/DynVar.h"
#include "foundation/ZylCmd.h"
#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/ModifyReference.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"
#include "tools/geometry/MoveReference.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PointLineReference.h"
#include "tools/geometry/PointOnLine.h"

namespace zyl::geotest {
namespace {

class GeometryFrameBehaviourTest : public GeometryFrameFixture {
 protected:
  bool Enabled(const char* name) {
    QWidget* w = Find<QWidget>(name);
    return w && w->isEnabled();
  }
  // The label whose buddy is the edit.
  QLabel* LabelOf(const char* edit) {
    for (QLabel* l : frame->findChildren<QLabel*>())
      if (l->buddy() && l->buddy()->objectName() == edit) return l;
    return nullptr;
  }
  static float Number(const QString& s) { return s.toFloat(); }
};

// Radio buttons carry the stored values as their tags, both ways.
TEST_F(GeometryFrameBehaviourTest, RadioSettingsRoundTrip) {
  auto* cl = static_cast<TCenterLineFromLines*>(AddAndOpen("TCenterLineFromLines", "CL"));
  const char* ends[] = {"rbEnds", "rbFromLine1", "rbFromLine2"};
  for (int i : {2, 0, 1}) {
    Click(ends[i]);
    Reopen();
    EXPECT_EQ(cl->EndType, i);
    EXPECT_TRUE(Find<QRadioButton>(ends[i])->isChecked());
    EXPECT_EQ(Find<QRadioButton>(ends[i])->property("Tag").toInt(), i);
  }
  EXPECT_TRUE(Find<QCheckBox>("cbRelative")->isChecked());
  Click("cbRelative");
  Reopen();
  EXPECT_FALSE(cl->Relative);

  auto* nl = static_cast<TNormalLine*>(AddAndOpen("TNormalLine", "NL"));
  const char* types[] = {"rbStartNormal", "rbMidNormal", "rbEndNormal", "rbExternalPoint"};
  for (int i : {1, 3, 2, 0}) {
    Click(types[i]);
    Reopen();
    EXPECT_EQ(nl->Type, i);
    EXPECT_TRUE(Find<QRadioButton>(types[i])->isChecked());
  }
  Click("cbRelative");
  Reopen();
  EXPECT_FALSE(nl->Relative);
  EXPECT_FALSE(Find<QCheckBox>("cbRelative")->isChecked());

  auto* pl = static_cast<TPointOnLine*>(AddAndOpen("TPointOnLine", "PL"));
  EXPECT_TRUE(Find<QRadioButton>("rbRelative")->isChecked());
  Click("rbReference");
  Reopen();
  EXPECT_EQ(pl->Unit->Constant, 1);
  EXPECT_TRUE(Find<QRadioButton>("rbReference")->isChecked());
  Click("rbRelative");
  Apply();
  EXPECT_EQ(pl->Unit->Constant, 0);
  // Out-of-range stored values show the nearest choice, and a stored "Unit" other than 1 is relative.
  cl->EndType = 7;
  Open(*cl);
  EXPECT_TRUE(Find<QRadioButton>("rbFromLine2")->isChecked());
  pl->Unit->Constant = 4;
  Open(*pl);
  EXPECT_TRUE(Find<QRadioButton>("rbRelative")->isChecked());
}

// The external point's picker is in use only while "Start at external point" is checked.
TEST_F(GeometryFrameBehaviourTest, NormalLineExternalPoint) {
  auto* nl = static_cast<TNormalLine*>(AddAndOpen("TNormalLine", "NL"));
  EXPECT_FALSE(Enabled("cbExternalTool"));
  EXPECT_EQ(Find<QComboBox>("cbExternalTool")->count(), 0);
  Click("rbExternalPoint");
  EXPECT_TRUE(Enabled("cbExternalTool"));
  EXPECT_TRUE(Enabled("cbExternalPoint"));
  ASSERT_TRUE(Choose("cbExternalTool", "Src"));
  ASSERT_TRUE(Choose("cbExternalPoint", "P2"));
  Reopen();
  EXPECT_EQ(nl->Type, 3);
  EXPECT_EQ(nl->ExternalPoint.Tool, src);
  EXPECT_EQ(nl->ExternalPoint.Name, "P2");
  EXPECT_EQ(Find<QComboBox>("cbExternalPoint")->currentText(), "P2");
  // Another start empties the picker and clears the point on apply.
  Click("rbMidNormal");
  EXPECT_FALSE(Enabled("cbExternalTool"));
  EXPECT_EQ(Find<QComboBox>("cbExternalTool")->count(), 0);
  EXPECT_EQ(Find<QComboBox>("cbExternalPoint")->count(), 0);
  // Coming back shows the stored point again while not yet applied.
  Click("rbExternalPoint");
  EXPECT_EQ(Find<QComboBox>("cbExternalPoint")->currentText(), "P2");
  Click("rbEndNormal");
  Apply();
  EXPECT_EQ(nl->Type, 2);
  EXPECT_EQ(nl->ExternalPoint.Tool, nullptr);
}

// "Use rotation/scale center" and "Image center" decide which centre controls are in use.
TEST_F(GeometryFrameBehaviourTest, ChangeReferenceCentreEnabling) {
  auto* cr = static_cast<TChangeReference*>(AddAndOpen("TChangeReference", "CR"));
  struct {
    bool UseCenter, Centered;
    bool CenteredEnabled, CentreEnabled;
  } cases[] = {{true, true, true, false}, {true, false, true, true}, {false, false, false, false},
               {false, true, false, false}};
  auto check = [&](const auto& c) {
    EXPECT_EQ(Find<QCheckBox>("cbUseCenter")->isChecked(), c.UseCenter);
    EXPECT_EQ(Find<QCheckBox>("cbCentered")->isChecked(), c.Centered);
    EXPECT_EQ(Enabled("cbCentered"), c.CenteredEnabled);
    for (const char* n : {"eCenterX", "eCenterY", "bBrowseCenterX", "bBrowseCenterY"})
      EXPECT_EQ(Enabled(n), c.CentreEnabled) << n;
    for (const char* e : {"eCenterX", "eCenterY"}) {
      ASSERT_TRUE(LabelOf(e));
      EXPECT_EQ(LabelOf(e)->isEnabled(), c.CentreEnabled);
    }
  };
  // As stored.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.UseCenter) + std::to_string(c.Centered));
    cr->UseCenter->Constant = c.UseCenter;
    cr->Centered->Constant = c.Centered;
    Open(*cr);
    check(c);
  }
  // As clicked, and taken back.
  cr->UseCenter->Constant = true;
  cr->Centered->Constant = true;
  Open(*cr);
  Click("cbCentered");
  check(cases[1]);
  Click("cbUseCenter");
  check(cases[2]);
  Reopen();
  EXPECT_FALSE(cr->UseCenter->Constant);
  EXPECT_FALSE(cr->Centered->Constant);
  Click("cbUseCenter");
  Click("cbCentered");
  check(cases[0]);
  Apply();
  EXPECT_TRUE(cr->UseCenter->Constant);
  EXPECT_TRUE(cr->Centered->Constant);
}

// Paste takes one point as the translation, two as translation and rotation, and empties
// the clipboard; copy answers a line that pastes back; "SET ROI" with the frame open pastes.
TEST_F(GeometryFrameBehaviourTest, ReferenceRegionCopyAndPaste) {
  const struct {
    const char* Tool;
    const char* X;
    const char* Y;
  } cases[] = {{"TChangeReference", "eTranslationX", "eTranslationY"}, {"TMoveReference", "eOriginX", "eOriginY"}};
  QClipboard* clip = QGuiApplication::clipboard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tool);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    EXPECT_EQ(Find<QPushButton>("bPasteROI")->toolTip(), "Paste ROI from Clipboard");
    EXPECT_EQ(Find<QPushButton>("bCopyROI")->toolTip(), "Copy ROI to Clipboard");
    clip->setText("[(10;20)]");
    Type("eRotation", "33");
    Click("bPasteROI");
    EXPECT_FLOAT_EQ(Number(Text(c.X)), 10);
    EXPECT_FLOAT_EQ(Number(Text(c.Y)), 20);
    EXPECT_FLOAT_EQ(Number(Text("eRotation")), 33);
    EXPECT_TRUE(clip->text().isEmpty());
    clip->setText("[(1;2)(1;12)]");
    Click("bPasteROI");
    EXPECT_FLOAT_EQ(Number(Text(c.X)), 1);
    EXPECT_FLOAT_EQ(Number(Text(c.Y)), 2);
    EXPECT_NEAR(Number(Text("eRotation")), 90, 1e-3);
    // Text that is no region leaves the edits.
    clip->setText("nothing");
    Click("bPasteROI");
    EXPECT_FLOAT_EQ(Number(Text(c.X)), 1);
    // Copy, change, paste back.
    Type(c.X, "7");
    Type(c.Y, "-4");
    Type("eRotation", "30");
    Click("bCopyROI");
    const QString copied = clip->text();
    EXPECT_FALSE(copied.isEmpty());
    Type(c.X, "0");
    Type(c.Y, "0");
    Type("eRotation", "0");
    Click("bPasteROI");
    EXPECT_NEAR(Number(Text(c.X)), 7, 1e-3);
    EXPECT_NEAR(Number(Text(c.Y)), -4, 1e-3);
    EXPECT_NEAR(Number(Text("eRotation")), 30, 1e-2);
    // The tool's "SET ROI" goes through the open frame; the tool waits for apply.
    clip->setText("[(3;4)]");
    TZylCmd cmd("SET;OBJECT=ROI;VALUE=[(8;9)]");
    std::string answer;
    EXPECT_TRUE(t->ExecuteCmd(cmd, answer));
    EXPECT_FLOAT_EQ(Number(Text(c.X)), 3);
    EXPECT_FLOAT_EQ(Number(Text(c.Y)), 4);
    Apply();
    std::string roi;
    TZylCmd get("GET;OBJECT=ROI");
    EXPECT_TRUE(t->ExecuteCmd(get, roi));
    EXPECT_EQ(roi.rfind("{(3;4)(3.866;4.5)}", 0), 0u) << roi;
    frame.reset();
    // Closed frame: the command sets the tool itself.
    TZylCmd set("SET;OBJECT=ROI;VALUE=[(8;9)]");
    EXPECT_TRUE(t->ExecuteCmd(set, answer));
    EXPECT_TRUE(t->ExecuteCmd(get, roi));
    EXPECT_EQ(roi.rfind("{(8;9)(8.866;9.5)}", 0), 0u) << roi;
  }
}

// "From system" and "To system": "<Pixels>" first (none), then earlier tools with a 2D system.
TEST_F(GeometryFrameBehaviourTest, ModifyReferenceSystems) {
  auto* other = list.AddTool(list.Count(), "TChangeReference", "Shift");
  auto* mr = static_cast<TModifyReference*>(AddAndOpen("TModifyReference", "Mod"));
  for (const char* combo : {"cbFromReference", "cbToReference"}) {
    const QStringList items = Items(combo);
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.first(), "<Pixels>");
    EXPECT_TRUE(items.contains("Src"));
    EXPECT_TRUE(items.contains("Shift"));
    EXPECT_FALSE(items.contains("Mod"));
    EXPECT_EQ(Find<QComboBox>(combo)->currentIndex(), 0);
  }
  ASSERT_TRUE(Choose("cbFromReference", "Shift"));
  ASSERT_TRUE(Choose("cbToReference", "Src"));
  Reopen();
  EXPECT_EQ(mr->FromTool, other);
  EXPECT_EQ(mr->ToTool, src);
  EXPECT_EQ(Find<QComboBox>("cbFromReference")->currentText(), "Shift");
  EXPECT_EQ(Find<QComboBox>("cbToReference")->currentText(), "Src");
  ASSERT_TRUE(Choose("cbFromReference", "<Pixels>"));
  Apply();
  EXPECT_EQ(mr->FromTool, nullptr);
  EXPECT_EQ(mr->ToTool, src);
  // A stored tool that went shows the first entry.
  list.DeleteTool(list.IndexOf(other));
  Open(*mr);
  EXPECT_EQ(Find<QComboBox>("cbFromReference")->currentIndex(), 0);
  EXPECT_FALSE(Items("cbFromReference").contains("Shift"));
}

// Each item is a point or a line after its radio buttons; the picker follows them.
TEST_F(GeometryFrameBehaviourTest, PointLineReferenceItemsAndRotation) {
  auto* pl = static_cast<TPointLineReference*>(AddAndOpen("TPointLineReference", "PLR"));
  EXPECT_TRUE(Find<QRadioButton>("rbLine1")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbLine2")->isChecked());
  ASSERT_TRUE(Choose("cbTool1", "Src"));
  EXPECT_EQ(Items("cbItem1"), (QStringList{"L1", "L2"}));
  Click("rbPoint1");
  EXPECT_EQ(Find<QComboBox>("cbTool1")->currentText(), "Src");  // the chosen tool stays
  EXPECT_TRUE(Items("cbItem1").contains("P1"));
  EXPECT_FALSE(Items("cbItem1").contains("L1"));
  ASSERT_TRUE(Choose("cbItem1", "P2"));
  ASSERT_TRUE(Choose("cbTool2", "Src"));
  ASSERT_TRUE(Choose("cbItem2", "L2"));
  // Rotation controls follow "Rotate resulting reference".
  EXPECT_FALSE(Find<QCheckBox>("cbRotate")->isChecked());
  for (const char* n : {"eAngle", "bBrowseAngleVID", "cbRotateResult"}) EXPECT_FALSE(Enabled(n)) << n;
  Click("cbRotate");
  for (const char* n : {"eAngle", "bBrowseAngleVID", "cbRotateResult"}) EXPECT_TRUE(Enabled(n)) << n;
  EXPECT_EQ(Text("eAngle"), "90");
  EXPECT_TRUE(Find<QCheckBox>("cbRotateResult")->isChecked());
  Click("cbRotateResult");
  Type("eAngle", "");  // empty reads as 0
  Reopen();
  EXPECT_FALSE(pl->Line1IsLine);
  EXPECT_TRUE(pl->Line2IsLine);
  EXPECT_EQ(pl->Item1.Tool, src);
  EXPECT_EQ(pl->Item1.Name, "P2");
  EXPECT_EQ(pl->Item2.Name, "L2");
  EXPECT_TRUE(pl->Rotate);
  EXPECT_FALSE(pl->RotateResult);
  EXPECT_FLOAT_EQ(pl->Angle->Constant, 0);
  EXPECT_EQ(pl->Angle->LinkedItem(), nullptr);
  EXPECT_TRUE(Find<QRadioButton>("rbPoint1")->isChecked());
  EXPECT_EQ(Find<QComboBox>("cbItem1")->currentText(), "P2");
  EXPECT_EQ(Find<QComboBox>("cbItem2")->currentText(), "L2");
  // Back to a line: the picker lists lines again and the item is stored as a line.
  Click("rbLine1");
  EXPECT_EQ(Items("cbItem1"), (QStringList{"L1", "L2"}));
  ASSERT_TRUE(Choose("cbItem1", "L1"));
  Apply();
  EXPECT_TRUE(pl->Line1IsLine);
  EXPECT_EQ(pl->Item1.Name, "L1");
}

// Settings made only through frames run with the known answers and survive save and load.
TEST_F(GeometryFrameBehaviourTest, FrameSettingsRunSaveAndLoad) {
  src->P1 = {10, 20};
  src->P2 = {13, 24};
  src->C1 = {0, 0, 5};
  src->C2 = {8, 0, 5};
  src->N = 5;
  TCustomCheckerTool* lp = AddAndOpen("TLineFromPoints", "LP");
  ASSERT_TRUE(Choose("cbTool1", "Src") && Choose("cbPoint1", "P1"));
  ASSERT_TRUE(Choose("cbTool2", "Src") && Choose("cbPoint2", "P2"));
  Apply();
  TCustomCheckerTool* cc = AddAndOpen("TCircleCircleIntersect", "CC");
  ASSERT_TRUE(Choose("cbCircle1Tool", "Src") && Choose("cbCircle1Result", "C1"));
  ASSERT_TRUE(Choose("cbCircle2Tool", "Src") && Choose("cbCircle2Result", "C2"));
  Apply();
  TCustomCheckerTool* mp = AddAndOpen("TMovePoint", "MP");
  ASSERT_TRUE(Choose("cbTool1", "Src") && Choose("cbPoint1", "P1"));
  Type("eTranslationX", "Src.N");
  Type("eTranslationY", "-5");
  ASSERT_TRUE(Choose("cbReference", "CC"));  // axes parallel to pixels, origin at (4, -3)
  ASSERT_TRUE(Choose("cbResultReference", "<Pixels>"));
  Apply();
  TCustomCheckerTool* mpg = AddAndOpen("TMovePolygon", "MPG");
  Type("ePolygon", "[(0;0)(10;0)(10;10)]");
  Type("eTranslationX", "1");
  Type("eTranslationY", "1");
  Apply();
  frame.reset();

  auto check = [&] {
    Run();
    EXPECT_NEAR(Float(*lp, "Length"), 5, 1e-4);
    EXPECT_NEAR(Float(*cc, "Count"), 2, 1e-9);
    EXPECT_TRUE(Near(Point(*cc, "Point1"), {4, -3}));
    // (10, 20) in the system at (4, -3) is (6, 23); moved by (5, -5) gives (11, 18); in pixels (15, 15).
    EXPECT_TRUE(Near(Point(*mp, "Point"), {15, 15}));
    XYfArr poly;
    bool valid = false;
    ASSERT_TRUE(mpg->GetXYArrayValue("Polygon", poly, valid));
    ASSERT_EQ(poly.size(), 3u);
    EXPECT_TRUE(Near(poly[2], {11, 11}));
  };
  check();
  const std::string saved = Save();
  Load(saved);
  lp = list.FindTool("LP"), cc = list.FindTool("CC"), mp = list.FindTool("MP"), mpg = list.FindTool("MPG");
  ASSERT_TRUE(lp && cc && mp && mpg);
  src->P1 = {10, 20};
  src->P2 = {13, 24};
  src->C1 = {0, 0, 5};
  src->C2 = {8, 0, 5};
  src->N = 5;
  check();
  // The loaded tools show what the frames set.
  Open(*mp);
  EXPECT_EQ(Find<QComboBox>("cbPoint1")->currentText(), "P1");
  EXPECT_EQ(Text("eTranslationX"), "Src.N");
  EXPECT_EQ(Text("eTranslationY"), "-5");
  EXPECT_EQ(Find<QComboBox>("cbReference")->currentText(), "CC");
  Open(*mpg);
  EXPECT_EQ(Text("ePolygon"), "[(0;0)(10;0)(10;10)]");
}

}  // namespace
}  // namespace zyl::geotest
