// The scene-view script type on the real main frame, with a view in 3D mode (under Xvfb).
#include <gtest/gtest.h>

#include <QScrollBar>

#include "../ScriptUiControlsTestSupport.h"
#include "control/ui/ScriptImageViewer3D.h"
#include "foundation/TextForms.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/SceneView.h"

using namespace zyl;
using namespace zyl::scripttest;

namespace {

// Tests the script type for 3D scenes against a real scene view. SetUp switches the first view,
// "Cloud", to 3D mode and leaves "Flat" as it is, so both the working and the undefined viewer can
// be tried. Scripts reach the scene as `s`, while the tests read its camera, scroll bars and
// objects directly. The drawing colours are static and therefore shared by viewer objects and by
// successive tests.
class TScriptViewer3D : public TScriptUiFrame {
 protected:
  TSceneView* scene = nullptr;
  void SetUp() override {
    TScriptUiFrame::SetUp();
    AddCamera({"Cloud", "Flat"});
    TOverlayImageWidget& image = *frame->ImageView()->GetView(0)->OverlayImage();
    UseSceneViewFor3D(image);
    image.Set3DMode(true);
    scene = SceneViewOf(image);
    ASSERT_NE(scene, nullptr);
    // Reset for every test, because an earlier one may have changed these statics. The lowest byte
    // is red, so 0x0000FF is red and 0xFFFF00 is aqua.
    TPySceneView::LineColor = 0x0000FF;
    TPySceneView::PointColor = 0xFFFF00;
    ASSERT_TRUE(Exec("s = GetImageViewer3D('Cloud')"));
  }
  // Keeps the order of the scene's list, so new objects of a kind are expected at the end. The
  // pointers are borrowed from the scene and should be fetched again after a script changes it.
  std::vector<TSVObject*> Of(TSVObject::TKind kind) {
    std::vector<TSVObject*> out;
    for (TSVObject* o : scene->Objects())
      if (o->Kind == kind) out.push_back(o);
    return out;
  }
};

}  // namespace

TEST_F(TScriptViewer3D, TheCameraIsMovedAsTheScrollBarsWouldMoveIt) {
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<SceneView at 0x[0-9a-f]+>', repr(s)))"), "True");
  EXPECT_EQ(Eval("(s.lineColor, s.pointColor)"), "('clRed', 'clAqua')");
  // The angles pass through scroll bars with whole steps: 30.4 becomes 30, and 20.6 becomes -21
  // because the horizontal bar runs the other way. The centre, radius and focal length keep their
  // exact values.
  ASSERT_TRUE(Exec("s.alpha = 30.4\ns.beta = 20.6\ns.centerX = 1.5\ns.centerY = -2\ns.centerZ = 3\n"
                   "s.radius = 250\ns.focalLength = 35"));
  EXPECT_EQ(scene->sbVert->value(), 30);
  EXPECT_EQ(scene->sbHoriz->value(), -21);
  // The angles read back are those the scroll positions give.
  EXPECT_EQ(Eval(FormatInvariant("s.alpha == %.17g", scene->GetAlpha())), "True");
  EXPECT_EQ(Eval(FormatInvariant("s.beta == %.17g", scene->GetBeta())), "True");
  EXPECT_GT(scene->GetAlpha(), 29);
  EXPECT_LT(scene->GetBeta(), 22);
  EXPECT_EQ(Eval("(s.centerX, s.centerY, s.centerZ, s.radius, s.focalLength)"), "(1.5, -2.0, 3.0, 250.0, 35.0)");
  EXPECT_DOUBLE_EQ(scene->GetRadius(), 250);
  ASSERT_TRUE(Exec("s.lineColor = 'lime'\ns.pointColor = '$00FF8000'"));
  // A new viewer object sees the changed colour because it is shared. A colour without a name is
  // read back in its "$" form.
  EXPECT_EQ(Eval("(s.lineColor, s.pointColor, GetImageViewer3D('Cloud').lineColor)"), "('clLime', '$00FF8000', 'clLime')");
  // An unknown colour name is not an error but falls back to yellow, whereas a number is refused
  // below.
  ASSERT_TRUE(Exec("s.lineColor = 'nocolour'"));
  EXPECT_EQ(Eval("s.lineColor"), "'clYellow'");
  for (const char* stmt : {"s.alpha = 'up'", "s.lineColor = 3", "s.tilt = 1"}) {
    const std::string attr = std::string(stmt).substr(2, std::string(stmt).find(' ') - 2);
    EXPECT_EQ(StmtError(stmt), "AttributeError: Unknown attribute \"" + attr + "\"") << stmt;
  }
}

TEST_F(TScriptViewer3D, PolygonsAndPointsAreAddedInTheScriptsGroups) {
  EXPECT_EQ(Eval("s.addPolygon(((0, 0, 0), (1, 0, 0)))"), "True");
  // The second argument closes the outline by repeating the first point, so three corners give
  // four points.
  EXPECT_EQ(Eval("s.addPolygon(((0, 0, 0), (1, 0, 0), (1, 1, 0)), 1)"), "True");
  auto lines = Of(TSVObject::TKind::Lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->PointCount(), 2);
  EXPECT_EQ(lines[1]->PointCount(), 4);  // closed back to its first point
  EXPECT_EQ(lines[0]->Hint, "t.PyPolygon");
  EXPECT_EQ(lines[0]->Color, QColor(255, 0, 0));
  // A text: each bracket list a polyline, "[" closed.
  EXPECT_EQ(Eval("s.addPolygon('[(0,0,0),(1,0,0),(1,1,0)] ((0,0,1),(1,0,1))')"), "True");
  lines = Of(TSVObject::TKind::Lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2]->PointCount(), 4);
  EXPECT_EQ(lines[3]->PointCount(), 2);
  // Nothing readable adds nothing.
  EXPECT_EQ(Eval("(s.addPolygon(()), s.addPolygon(((1, 2),)), s.addPolygon(5))"), "(False, False, False)");
  EXPECT_EQ(Of(TSVObject::TKind::Lines).size(), 4u);
  // The three points form one object, not three.
  EXPECT_EQ(Eval("s.addPoints(((0, 0, 0), (1, 1, 1), (2, 2, 2)))"), "True");
  auto points = Of(TSVObject::TKind::Points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]->PointCount(), 3);
  EXPECT_EQ(points[0]->Hint, "t.PyPoints");
  EXPECT_EQ(points[0]->Color, QColor(0, 255, 255));
  EXPECT_EQ(points[0]->Name, "Pnts1");
  EXPECT_EQ(Error("s.addPolygon()"), "TypeError: addPolygon(plg)() takes at least 1 argument (0 given)");
}

TEST_F(TScriptViewer3D, DeleteAllStartsTheNumberingAgain) {
  // The first call adds one object and the text adds two, one per bracket list, so the last is
  // number 3.
  ASSERT_TRUE(Exec("s.addPoints(((0, 0, 0),))\ns.addPoints('[(1,1,1),(2,2,2)] ((3,3,3))')"));
  ASSERT_EQ(Of(TSVObject::TKind::Points).size(), 3u);
  EXPECT_EQ(Of(TSVObject::TKind::Points)[2]->Name, "Pnts3");
  EXPECT_EQ(Eval("s.deleteAll()"), "True");
  EXPECT_TRUE(scene->Objects().empty());
  ASSERT_TRUE(Exec("s.addPoints(((0, 0, 0),))"));
  EXPECT_EQ(Of(TSVObject::TKind::Points)[0]->Name, "Pnts1");
}

TEST_F(TScriptViewer3D, AViewWithoutASceneIsAnUndefinedViewer) {
  // Neither call raises, although one view has no scene and the other does not exist. The error
  // comes when the viewer is used.
  ASSERT_TRUE(Exec("flat = GetImageViewer3D('Flat')\nnone = GetImageViewer3D('Nope')"));
  for (const char* expr : {"flat.alpha", "none.radius", "flat.addPoints(((0, 0, 0),))", "none.addPolygon(())"})
    EXPECT_EQ(Error(expr), "Exception: Undefined Viewer") << expr;
  // As with the other view types, a failed assignment is reported as an unknown attribute, and
  // deleteAll() answers False instead of raising.
  EXPECT_EQ(StmtError("flat.alpha = 1"), "AttributeError: Unknown attribute \"alpha\"");
  EXPECT_EQ(Eval("flat.deleteAll()"), "False");
  // The image view offers a 2D viewer only for a view without a scene.
  EXPECT_EQ(Eval("(GetImageView().getImageViewer('Cloud'), type(GetImageView().getImageViewer('Flat')).__name__)"),
            "(None, 'ImageViewer2D')");
}
