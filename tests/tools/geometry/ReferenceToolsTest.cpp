// Reference tools that change the incoming system, and later tools measuring in it.
#include "GeometryFixture.h"

#include "checker/DynVar.h"
#include "foundation/ZylCmd.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/ModifyReference.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MoveReference.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/ScaleReference.h"

namespace zyl::geotest {

namespace {
// Where a point of the tool's new frame lies in its incoming frame (incoming = pixels).
XYf NewToIncoming(const TCustomCheckerTool& t, XYf q) {
  // ChildSystem maps incoming coordinates to the new frame, so the way back needs its inverse. The
  // third coordinate 1 makes the translation part of the matrix take effect.
  return HomToXYf(XYZfMulM33f({q.x, q.y, 1}, InvertMatrix33(t.ChildSystem)));
}
// The forward direction, from pixels into the tool's own frame; it works on a matrix without an
// inverse too, which the zero scale test relies on.
XYf PixToOwn(const TCustomCheckerTool& t, XYf p) { return TransformXYf(p, t.ChildSystem); }
}  // namespace

// The tests set a reference tool's parameters, run the list and check the frame either through its
// matrix or through a later tool that measures in it. Parameters are also set by text commands
// and, for TModifyReference, by pointers to earlier tools.
class ReferenceToolsTest : public GeometryFixture {
 protected:
  // Parses the text and passes the command to the tool. The result tells whether the tool accepted
  // it, and answer receives the reply of a GET.
  bool Cmd(TCustomCheckerTool& t, const std::string& text, std::string& answer) {
    TZylCmd cmd(text);
    return t.ExecuteCmd(cmd, answer);
  }
};

TEST_F(ReferenceToolsTest, DefaultsPassTheIncomingSystem) {
  auto* cr = Add<TChangeReference>("TChangeReference", "CR");
  auto* mr = Add<TMoveReference>("TMoveReference", "MR");
  auto* sr = Add<TScaleReference>("TScaleReference", "SR");
  auto* mo = Add<TModifyReference>("TModifyReference", "MO");
  mr->SetResultReference(nullptr);
  Run();
  // The element type is spelled out because the four pointers have different classes and no common
  // type could be deduced.
  for (TCustomCheckerTool* t : std::initializer_list<TCustomCheckerTool*>{cr, mr, sr, mo}) {
    SCOPED_TRACE(t->GetName());
    EXPECT_TRUE(t->ReferenceValid);
    EXPECT_TRUE(IsIdentity(t->ChildSystem));
  }
  EXPECT_TRUE(Near(Point(*mr, "Origo"), {0, 0}));
  EXPECT_NEAR(Float(*mr, "Rotation"), 0, 1e-6);
  EXPECT_TRUE(Near(Point(*sr, "PixelSize"), {1, 1}));
}

TEST_F(ReferenceToolsTest, ChangeReferenceTable) {
  auto* cr = Add<TChangeReference>("TChangeReference", "CR");
  // Scaling by 2 about (10, 10) leaves that point in place and takes (11, 10) to (12, 10). In the
  // centred row the image centre (8, 8) is used in place of center, so a half turn takes (0, 0) to
  // (16, 16).
  struct Case {
    bool useCenter, centered;
    XYf center, translation;
    float rotation, scale;
    XYf q, expected;  // a point of the new frame and where it lies in the incoming one
  } cases[] = {
      {false, false, {0, 0}, {0, 0}, 90, 1, {1, 0}, {0, 1}},
      {true, false, {10, 10}, {0, 0}, 0, 2, {11, 10}, {12, 10}},
      {true, false, {10, 10}, {0, 0}, 0, 2, {10, 10}, {10, 10}},
      {false, false, {0, 0}, {3, -4}, 0, 1, {0, 0}, {3, -4}},
      {true, true, {0, 0}, {0, 0}, 180, 1, {0, 0}, {16, 16}},  // about the centre of the 16×16 image
  };
  for (const Case& c : cases) {
    cr->UseCenter->Constant = c.useCenter;
    cr->Centered->Constant = c.centered;
    cr->Center->X->Constant = c.center.x;
    cr->Center->Y->Constant = c.center.y;
    cr->Translation->X->Constant = c.translation.x;
    cr->Translation->Y->Constant = c.translation.y;
    cr->Rotation->Constant = c.rotation;
    cr->Scale->Constant = c.scale;
    Run();
    ASSERT_TRUE(cr->ReferenceValid);
    EXPECT_TRUE(Near(NewToIncoming(*cr, c.q), c.expected, 1e-4));
  }
}

TEST_F(ReferenceToolsTest, ZeroScaleGivesFailureTextsDownstream) {
  auto* cr = Add<TChangeReference>("TChangeReference", "CR");
  cr->UseCenter->Constant = false;
  cr->Scale->Constant = 0;
  auto* lfp = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  // The line tool works in the collapsed frame, where P1 and P2 both become (0, 0). It then
  // refuses them as coincident points, so the zero scale shows up as its failure and not as one of
  // the reference tool.
  lfp->SetReference(cr);
  lfp->SetResultReference(cr);
  lfp->Point1 = PointRef("P1");
  lfp->Point2 = PointRef("P2");
  src->P1 = {1, 2};
  src->P2 = {7, 9};
  Run();
  EXPECT_TRUE(cr->ReferenceValid);  // every image point maps to (0, 0)
  EXPECT_TRUE(Near(PixToOwn(*cr, {5, 6}), {0, 0}));
  for (float v : cr->ChildSystem.m) EXPECT_TRUE(std::isfinite(v));
  EXPECT_FALSE(lfp->ReferenceValid);
  EXPECT_EQ(Status(*lfp), "Invalid input parameter");
  ExpectNoNaN(*lfp);
}

TEST_F(ReferenceToolsTest, ChangeReferenceCommands) {
  auto* cr = Add<TChangeReference>("TChangeReference", "CR");
  std::string answer;
  // The first point becomes the translation, and the direction to the second one gives the
  // rotation: from (2, 3) to (2, 13) is 90 degrees.
  EXPECT_TRUE(Cmd(*cr, "SET;OBJECT=ROI;VALUE=[(2;3)(2;13)]", answer));
  EXPECT_FLOAT_EQ(cr->Translation->X->Constant, 2);
  EXPECT_FLOAT_EQ(cr->Translation->Y->Constant, 3);
  EXPECT_NEAR(cr->Rotation->Constant, 90, 1e-4);
  EXPECT_TRUE(Cmd(*cr, "SET;OBJECT=ROI;VALUE=[(5;6)]", answer));
  EXPECT_FLOAT_EQ(cr->Translation->X->Constant, 5);
  EXPECT_NEAR(cr->Rotation->Constant, 90, 1e-4);  // a point keeps the rotation
  EXPECT_TRUE(Cmd(*cr, "GET;OBJECT=ROI", answer));
  EXPECT_NE(answer.find("(5;6)(5;7)"), std::string::npos) << answer;  // one unit along the columns
  bool pressed = false;
  cr->OnPasteRoi = [&] { pressed = true; };
  // While the configuration frame is open, SET calls the callback and leaves the stored constants
  // alone. The command still succeeds, but X stays 5 and does not become 1.
  cr->ConfigFrameOpen = true;
  EXPECT_TRUE(Cmd(*cr, "SET;OBJECT=ROI;VALUE=[(1;1)]", answer));
  EXPECT_TRUE(pressed);
  EXPECT_FLOAT_EQ(cr->Translation->X->Constant, 5);
}

TEST_F(ReferenceToolsTest, MoveReferenceTable) {
  auto* mr = Add<TMoveReference>("TMoveReference", "MR");
  mr->SetResultReference(nullptr);
  mr->Origo->X->Constant = 5;
  // The value is multiplied by A before use, so 5 * 2 puts the origin at x = 10, while the result
  // Origo still reads the plain 5.
  mr->OrigoA->X->Constant = 2;
  Run();
  ASSERT_TRUE(mr->ReferenceValid);
  EXPECT_TRUE(Near(Origin(*mr), {10, 0}));
  EXPECT_TRUE(Near(Point(*mr, "Origo"), {5, 0}));  // the value before A and B
  mr->OrigoA->X->Constant = 1;
  mr->Rotation->Constant = 30;
  mr->RotationA->Constant = 2;
  mr->RotationB->Constant = 30;  // 90 published
  Run();
  // The applied rotation is 30 * 2 + 30 = 90 degrees, and the origin is back at (5, 0) with factor
  // 1. One unit along the new x axis therefore lies at (5, 1), while the result Rotation still
  // reads 30.
  EXPECT_TRUE(Near(NewToIncoming(*mr, {1, 0}), {5, 1}, 1e-4));
  EXPECT_NEAR(Float(*mr, "Rotation"), 30, 1e-4);
}

TEST_F(ReferenceToolsTest, MoveReferenceRefusesInvalidLink) {
  auto* mr = Add<TMoveReference>("TMoveReference", "MR");
  mr->Origo->X->SetLinkedItem(list.FindResultItem("Src.N"));
  // The link itself resolves, but its source has no valid value. The tool has to refuse it and
  // pass the incoming system on.
  src->Valid = false;
  Run();
  EXPECT_FALSE(mr->ReferenceValid);
  EXPECT_EQ(Status(*mr), "Invalid input parameter");
  EXPECT_TRUE(IsIdentity(mr->ChildSystem));
}

TEST_F(ReferenceToolsTest, MoveReferenceCenterCommands) {
  auto* mr = Add<TMoveReference>("TMoveReference", "MR");
  std::string answer;
  // The value holds the origin and then the angle, and GET answers in the same form, so an answer
  // can be sent back as a SET value.
  EXPECT_TRUE(Cmd(*mr, "SET;OBJECT=CENTER;VALUE=((4,5),45)", answer));
  EXPECT_FLOAT_EQ(mr->Origo->X->Constant, 4);
  EXPECT_FLOAT_EQ(mr->Origo->Y->Constant, 5);
  EXPECT_FLOAT_EQ(mr->Rotation->Constant, 45);
  EXPECT_TRUE(Cmd(*mr, "GET;OBJECT=CENTER", answer));
  EXPECT_EQ(answer, "((4,5),45)");
}

TEST_F(ReferenceToolsTest, ScaleReferenceTable) {
  auto* sr = Add<TScaleReference>("TScaleReference", "SR");
  auto* pd = Add<TPointDistanceTool>("TPointDistanceTool", "PD");
  pd->SetReference(sr);
  pd->Point1 = PointRef("P1");
  pd->Point2 = PointRef("P2");
  src->P1 = {0, 0};
  src->P2 = {40, 0};
  // The scale is the number of pixels per unit: 20 gives a pixel size of 1 / 20 = 0.05, and 40
  // pixels measure as 2.
  sr->ScaleValue->X->Constant = 20;
  sr->ScaleValue->Y->Constant = 20;
  Run();
  ASSERT_TRUE(sr->ReferenceValid);
  EXPECT_TRUE(Near(Point(*sr, "PixelSize"), {0.05f, 0.05f}));
  EXPECT_NEAR(Float(*pd, "Distance"), 2, 1e-4);  // pixel coordinates divided by 20
  EXPECT_EQ(CountItems(*sr, "axes"), 1);
  // One zero component is enough to drop the whole scaling, although Y is still 20. The tool stays
  // valid and passes the incoming system, but PixelSize has no valid value.
  sr->ScaleValue->X->Constant = 0;
  Run();
  EXPECT_TRUE(sr->ReferenceValid);
  EXPECT_TRUE(IsIdentity(sr->ChildSystem));
  bool valid = true;
  Point(*sr, "PixelSize", &valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(CountItems(*sr, "axes"), 1);  // the incoming system's axes
}

TEST_F(ReferenceToolsTest, ModifyReferenceSteps) {
  auto* a = Add<TMoveReference>("TMoveReference", "A");
  a->Origo->X->Constant = 1;
  auto* b = Add<TMoveReference>("TMoveReference", "B");
  b->Origo->X->Constant = 4;
  b->Origo->Y->Constant = 2;
  auto* base = Add<TMoveReference>("TMoveReference", "Base");
  base->Origo->Y->Constant = 10;
  auto* mo = Add<TModifyReference>("TModifyReference", "MO");
  // The step from A at (1, 0) to B at (4, 2) is (3, 2). Applied to the base origin (0, 10), it
  // gives (3, 12).
  mo->SetReference(base);
  mo->FromTool = a;
  mo->ToTool = b;
  EXPECT_TRUE(mo->DependsOn(a));
  Run();
  ASSERT_TRUE(mo->ReferenceValid);
  EXPECT_TRUE(Near(Origin(*mo), {3, 12}));  // moved by the step from A's origin to B's
  // With the same tool at both ends the step is zero, so the base system has to come out
  // unchanged.
  mo->ToTool = a;
  Run();
  EXPECT_TRUE(SameM33f(mo->ChildSystem, base->ChildSystem, 1e-6));

  // Stored by name; a name of no earlier tool reads as none.
  mo->ToTool = b;
  std::string xml = Save();
  EXPECT_NE(xml.find("FromSefsys"), std::string::npos);
  Load(xml);
  auto* mo2 = dynamic_cast<TModifyReference*>(list.FindTool("MO"));
  ASSERT_NE(mo2, nullptr);
  // After loading, the stored names have to lead to the tools of the loaded list, so the pointers
  // are compared with a fresh lookup and not with a and b.
  EXPECT_EQ(mo2->FromTool, list.FindTool("A"));
  EXPECT_EQ(mo2->ToTool, list.FindTool("B"));
  const size_t at = xml.find(">B<");
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, 3, ">MO<");  // itself: not an earlier tool
  Load(xml);
  mo2 = dynamic_cast<TModifyReference*>(list.FindTool("MO"));
  EXPECT_EQ(mo2->ToTool, nullptr);
  // Deleting a tool has to clear the pointer to it in the tools that remain, otherwise the next
  // run would use a deleted tool.
  list.DeleteTool(list.IndexOfTool("A"));
  EXPECT_EQ(mo2->FromTool, nullptr);
}

}  // namespace zyl::geotest
