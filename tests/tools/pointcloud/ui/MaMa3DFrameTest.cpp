// The plane-pair template editor: a template imported by a run of the import region of a
// drawn crease, normalised around the picked points into the bounds the engine gives for the
// same points, taken into the tool on apply; the nearest-point picks, the files (a saved
// normalised template restores its picks), the paste buttons and a template too small to keep.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/TextForms.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "tests/support/FrameTester.h"
#include "tools/pointcloud/MaMa3D.h"
#include "tools/pointcloud/ui/MaMa3DConfig.h"
#include "PointCloudFrameFixture.h"
#include "views/ui/SceneView.h"

namespace zyl::pc3dtest {
namespace {

const double kTan = std::tan(30 * M_PI / 180);

class MaMa3DFrameTest : public PointCloudFrameFixture {
 protected:
  void SetUp() override {
    PointCloudFrameFixture::SetUp();
    // A crease: z = 0 before column 50, rising at 30° after.
    UseOrdered(90, 110, [](int r, int c) { return F(Eigen::Vector3d(c, r, c < 50 ? 0.0 : (c - 50) * kTan)); });
    tool = Add<TMaMa3D>("MaMa");
    OpenFrame(*tool);
    RunOnChange();
  }
  TMaMa3DConfig* Editor() { return static_cast<TMaMa3DConfig*>(frame.get()); }
  void TypePoint(const char* which, XYZf p) {
    ShowPage((std::string("e") + which + "X").c_str());
    Type((std::string("e") + which + "X").c_str(), QString::number(p.x, 'f', 4));
    Type((std::string("e") + which + "Y").c_str(), QString::number(p.y, 'f', 4));
    Type((std::string("e") + which + "Z").c_str(), QString::number(p.z, 'f', 4));
  }
  XYZf EditPoint(const char* which) {
    return {Text((std::string("e") + which + "X").c_str()).toFloat(), Text((std::string("e") + which + "Y").c_str()).toFloat(),
            Text((std::string("e") + which + "Z").c_str()).toFloat()};
  }
  // Imports around the crease with the reference point 8 before it and the search point 8
  // after it (import coordinates: the region is centred on the crease).
  void Import() {
    ShowPage("eCenterX2");
    Type("eCenterX2", "50");
    Type("eCenterY2", "40");
    Type("eSizeX2", "32");
    Type("eSizeY2", "16");
    TypePoint("Ref", {-8, 0, 0});
    TypePoint("Search", {8, 0, float(8 * kTan)});
    ShowPage("bImport");
    Click("bImport");
  }
  TMaMa3D* tool = nullptr;
};

TEST_F(MaMa3DFrameTest, ImportNormaliseAndApply) {
  EXPECT_EQ(frame->PageControl()->currentWidget(), Editor()->tsTemplate);
  EXPECT_EQ(Text("lPointCount"), "No template defined");
  Import();
  EXPECT_FALSE(tool->ImportMode);
  const std::vector<XYZf> raw = pc3d::VecToXYZf(tool->ImportPoints()), rawN = pc3d::VecToXYZf(tool->ImportNormals());
  ASSERT_GT(raw.size(), 300u);
  ASSERT_EQ(Editor()->RawPoints().size(), raw.size());
  ASSERT_TRUE(Editor()->Used());
  // The engine's normalisation of the same points and picks.
  pc3d::TPlanePairTemplate expect;
  ASSERT_TRUE(pc3d::NormalisePlanePairs(raw, rawN, {-8, 0, 0}, {8, 0, float(8 * kTan)}, {}, expect));
  const pc3d::TPlanePairTemplate& got = *Editor()->Used();
  EXPECT_EQ(got.Points.size(), expect.Points.size());
  EXPECT_EQ(got.Reference, expect.Reference);
  EXPECT_EQ(got.Search, expect.Search);
  EXPECT_FLOAT_EQ(got.AlongMin, expect.AlongMin);
  EXPECT_FLOAT_EQ(got.ScalarMax, expect.ScalarMax);
  EXPECT_EQ(Text("lPointCount"), QString("Template: %1 raw points, %2 used points").arg(raw.size()).arg(expect.Points.size()));
  // The edits hold the picked raw points.
  const XYZf ref = EditPoint("Ref");
  EXPECT_NEAR(ref.x, raw[static_cast<size_t>(expect.Reference)].x, 1e-3);
  EXPECT_NEAR(ref.z, raw[static_cast<size_t>(expect.Reference)].z, 1e-3);
  // Normalised: the reference point at the origin with its normal along −x; the angle between
  // the planes is 30°, so cos θ lies within the bounds.
  EXPECT_NEAR(got.Points[0].x, 0, 1e-4);
  EXPECT_NEAR(got.Normals[0].x, -1, 1e-4);
  EXPECT_LE(got.ScalarMin, std::cos(30 * M_PI / 180));
  EXPECT_GE(got.ScalarMax, std::cos(30 * M_PI / 180));
  // The view: raw points hidden, used ones shown, the axes from the reference point.
  ASSERT_TRUE(Editor()->svTemplate->FindSceneObject("GoodPoints"));
  ASSERT_TRUE(Editor()->svTemplate->FindSceneObject("Xaxis"));
  Apply();
  EXPECT_EQ(pc3d::VecToXYZf(tool->TemplateArray(TMaMa3D::kRawPoints)).size(), raw.size());
  EXPECT_EQ(pc3d::VecToXYZf(tool->TemplateArray(TMaMa3D::kUsedPoints)).size(), expect.Points.size());
  EXPECT_FLOAT_EQ(tool->AlongMax->Constant, expect.AlongMax);
  EXPECT_FLOAT_EQ(tool->AcrossScaleMin->Constant, expect.AcrossScaleMin);
  EXPECT_FLOAT_EQ(tool->ScalarUncertainty->Constant, expect.ScalarUncertainty);
  EXPECT_NEAR(tool->RefPlanePoint->X->Constant, ref.x, 1e-3);
  // A new frame starts from the tool's template.
  Reopen();
  ASSERT_TRUE(Editor()->Used());
  EXPECT_EQ(Editor()->Used()->Points.size(), expect.Points.size());
}

TEST_F(MaMa3DFrameTest, PicksFilesAndPaste) {
  Import();
  const std::vector<XYZf>& raw = Editor()->RawPoints();
  ASSERT_GT(raw.size(), 300u);
  // Picking the reference at the search point takes the raw point before it.
  const XYZf search = EditPoint("Search");
  const int b = pc3d::NearestIndex(raw, search);
  TypePoint("Ref", search);
  EXPECT_TRUE(Enabled("bPickRef"));
  Click("bPickRef");
  const XYZf ref = EditPoint("Ref");
  const XYZf before = raw[static_cast<size_t>((raw.size() + b - 1) % raw.size())];
  EXPECT_NEAR(ref.x, before.x, 1e-3);
  EXPECT_NEAR(ref.y, before.y, 1e-3);
  EXPECT_FALSE(Enabled("bPickRef"));
  Type("eRefX", "-8");  // a hand edit puts the button in use again
  EXPECT_TRUE(Enabled("bPickRef"));
  // Copy and paste through the clipboard.
  QGuiApplication::clipboard()->setText("plain text");
  EXPECT_FALSE(Enabled("bPasteSearch"));
  Click("bCopyRef");
  EXPECT_TRUE(IsBracketList(QGuiApplication::clipboard()->text().toStdString()));
  // one point in round brackets
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), XYZfArrToStr({EditPoint("Ref")}, 2, 5));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("(("));
  EXPECT_TRUE(Enabled("bPasteSearch"));
  QGuiApplication::clipboard()->setText("((8;0;4.6188))");
  Click("bPasteSearch");
  EXPECT_NEAR(EditPoint("Search").x, raw[static_cast<size_t>(Editor()->Used()->Search)].x, 1e-3);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  // A normalised file brings its picks back.
  test::TTempDir dir("mamaframe");
  TScopedPrompt prompt;
  prompt->FileNames.push_back(QString::fromStdString(dir / "used"));
  ShowPage("bSave");
  Click("bSave");
  ASSERT_TRUE(std::filesystem::exists(dir / "used.txt"));
  EXPECT_EQ(tool->ImportFileName->Constant, dir / "used.txt");
  // A name without an extension in a folder with a "." gets the default one too.
  const std::string dotted = dir / "v1.2";
  std::filesystem::create_directory(dotted);
  prompt->FileNames.push_back(QString::fromStdString(dotted + "/raw"));
  Click("bSaveRaw");
  EXPECT_TRUE(std::filesystem::exists(dotted + "/raw.txt"));
  EXPECT_EQ(tool->ImportFileName->Constant, dotted + "/raw.txt");
  const size_t used = Editor()->Used()->Points.size();
  TypePoint("Ref", {30, 30, 30});
  prompt->FileNames.push_back(QString::fromStdString(dir / "used.txt"));
  ShowPage("bLoad");
  Click("bLoad");
  EXPECT_EQ(Editor()->RawPoints().size(), used);
  const XYZf back = EditPoint("Ref");
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.z, 0, 1e-3);
  EXPECT_EQ(Editor()->Used()->Reference, 0);
  EXPECT_EQ(Editor()->Used()->Search, 1);
  // A file that gives no template is refused with its message.
  {
    std::ofstream bad(dir / "bad.txt");
    bad << "1 2 3\n";
  }
  prompt->FileNames.push_back(QString::fromStdString(dir / "bad.txt"));
  Click("bLoad");
  EXPECT_EQ(prompt->LastMessage(), "Nonexistent or invalid file");
  EXPECT_EQ(Editor()->RawPoints().size(), used);
  // One point is no template.
  {
    std::ofstream one(dir / "one.txt");
    one << "1 2 3 0 0 1\n";
  }
  prompt->FileNames.push_back(QString::fromStdString(dir / "one.txt"));
  Click("bLoad");
  EXPECT_TRUE(Editor()->RawPoints().empty());
  EXPECT_EQ(Text("lPointCount"), "No template defined");
}

// A template needs more than one point and more than one normal, not a normal per point:
// three points with two normals stay as the raw template (not normalised), and the bounds the
// frame holds are written back with every apply.
TEST_F(MaMa3DFrameTest, RawTemplateWithFewerNormalsAndTheBoundsWrittenBack) {
  auto vec = [](std::vector<XYZf> pts) {
    void* v = NewVecAlign(GlobalArrState, kravik::t::XYZf, static_cast<int>(pts.size()));
    std::copy(pts.begin(), pts.end(), vecData<XYZf>(v));
    return v;
  };
  void* points = vec({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  void* normals = vec({{0, 0, 1}, {0, 0, 1}});
  tool->SetTemplateArray(TMaMa3D::kRawPoints, points);
  tool->SetTemplateArray(TMaMa3D::kRawNormals, normals);
  kravik::_delArr(GlobalArrState, points);
  kravik::_delArr(GlobalArrState, normals);
  tool->ScalarMin->Constant = 0.25f;
  tool->AcrossScaleMax->Constant = 2.5f;
  OpenFrame(*tool);
  EXPECT_EQ(Editor()->RawPoints().size(), 3u);
  EXPECT_EQ(Text("lPointCount"), "Configuration error: no used template points");
  Apply();
  EXPECT_NE(tool->TemplateArray(TMaMa3D::kRawPoints), nullptr);
  EXPECT_FLOAT_EQ(tool->ScalarMin->Constant, 0.25f);
  EXPECT_FLOAT_EQ(tool->AcrossScaleMax->Constant, 2.5f);
}

TEST_F(MaMa3DFrameTest, ConstraintBoxesEnableTheirEdits) {
  for (auto [box, edit] : {std::pair{"cbActiveMaxMatches", "eMaxMatches"}, {"cbActiveMinQuality", "eMinQuality"},
                           {"cbActiveMinPosY", "eMinPosY"}, {"cbActiveMaxAngZ", "eMaxAngZ"}}) {
    SCOPED_TRACE(box);
    ShowPage(box);
    const bool was = Find<QCheckBox>(box)->isChecked();
    EXPECT_EQ(Enabled(edit), was);
    Click(box);
    EXPECT_EQ(Enabled(edit), !was);
  }
  Apply();
  EXPECT_TRUE(tool->ActiveMinPos[1]->Constant);
  EXPECT_TRUE(tool->ActiveMaxAng[2]->Constant);
}

}  // namespace
}  // namespace zyl::pc3dtest
