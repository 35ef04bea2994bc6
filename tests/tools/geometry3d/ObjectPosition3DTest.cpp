// Multi-camera object position: drawn cameras look at a textured plateau and at a bright
// disc; the height scan finds the plateau's height (its scores against OpenCV's normalised
// correlation of the same ROI images), the correlation and the blob searches put the object
// where it was drawn, the camera rejection, the template choice and the limits behave as
// set, the texts and stored configuration round-trip, and the failures carry their texts.
#include <opencv2/imgproc.hpp>

#include "Geometry3DFixture.h"
#include "ObjectScene.h"
#include "checker/RoiCommands.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/ObjectPosition3D.h"

namespace zyl::geo3dtest {
namespace {

class ObjectPosition3DTest : public Geometry3DFixture {
 protected:
  // n cameras around the scene, the tool on image 0; the object's centre given in 3D.
  TObjectPosition3D* Cameras(int n, const TScene& s) {
    scene = s;
    AddDrawnCameras(list, images, cache, scene, n, cams);
    const TV3 at = s.Object();
    auto* t = Add<TObjectPosition3D>("ObjPos");
    for (int i = 0; i < n; ++i) t->Cameras[i] = cams[i];
    t->UpdateOwnReference();
    t->Coord2D->Constant = false;
    t->Center->X->Constant = static_cast<float>(at.x);
    t->Center->Y->Constant = static_cast<float>(at.y);
    t->Center->Z->Constant = static_cast<float>(at.z);
    t->Size->X->Constant = 10;
    t->Size->Y->Constant = 10;
    t->SearchSize->X->Constant = 20;
    t->SearchSize->Y->Constant = 20;
    t->MinMatch->Constant = 50;
    return t;
  }
  bool RunAll() {
    bool ok = false;
    for (int i = 0; i < list.Count(); ++i) ok = list.ExecuteTool(*list.GetTool(i), image, true);
    return ok;
  }
  static std::string Text(TCustomCheckerTool& t, const std::string& name) {
    std::string s;
    bool v = false;
    t.GetStringValue(name, s, v);
    return s;
  }
  static std::vector<std::string> Texts(TVisualCheckerTool& t, const std::string& name) {
    std::vector<std::string> out;
    TOverlay* o = t.Overlay();
    for (int i = 0; o && i < o->GetCount(); ++i)
      if (auto* x = dynamic_cast<TOverlayText*>(o->GetItem(i)); x && x->name == name) out.push_back(x->text);
    return out;
  }
  TScene scene;
  TDrawnCamera* cams[4] = {};
};

// OpenCV's score of two equal-sized images: 255 · (normalised correlation)², 0 when negative.
int CvScore(const geo3d::TRoiPicture& a, const geo3d::TRoiPicture& b) {
  const cv::Mat ma(a.Rows, a.Cols, CV_8U, const_cast<uint8_t*>(a.Pixels.data()));
  const cv::Mat mb(b.Rows, b.Cols, CV_8U, const_cast<uint8_t*>(b.Pixels.data()));
  cv::Mat r;
  cv::matchTemplate(ma, mb(cv::Rect(0, 0, a.Cols, a.Rows)), r, cv::TM_CCOEFF_NORMED);
  const double c = r.at<float>(0, 0);
  return c > 0 ? static_cast<int>(std::lround(255 * c * c)) : 0;
}

TEST_F(ObjectPosition3DTest, HeightScanFindsThePlateauAndScoresAsOpenCvDoes) {
  TObjectPosition3D* t = Cameras(2, TScene{});
  t->SearchZ->Constant = true;
  t->NomZ->Constant = 25;
  t->RangeZ->Constant = 30;
  t->StepZ->Constant = 1;
  t->CollectDiagnostics = true;
  ASSERT_TRUE(RunAll()) << Status(*t);
  const XYZf p = Point(*t, "Position");
  EXPECT_NEAR(p.z, 30, 0.5);
  EXPECT_NEAR(p.x, 5, 0.5);
  EXPECT_NEAR(p.y, -4, 0.5);
  EXPECT_EQ(Float(*t, "CamerasUsed"), 2);
  EXPECT_EQ(Text(*t, "CamerasInUse"), "(1,2,)");
  EXPECT_EQ(Float(*t, "TemplateCamera"), 1);
  EXPECT_GE(Float(*t, "Match2"), 200);
  EXPECT_EQ(Float(*t, "Match1"), 0);
  // One point per height, 10 … 40; the best where the plateau is.
  const auto& curve = t->Diagnostics.MatchCurve;
  ASSERT_EQ(curve.size(), 31u);
  EXPECT_FLOAT_EQ(curve.front().x, 10);
  EXPECT_FLOAT_EQ(curve.back().x, 40);
  const auto best = std::max_element(curve.begin(), curve.end(), [](XYf a, XYf b) { return a.y < b.y; });
  EXPECT_NEAR(best->x, 30, 1);
  EXPECT_GT(best->y, 200);
  // The ROI images kept for the best height score as OpenCV scores them.
  const geo3d::TRoiPicture& a = t->Diagnostics.ZSearch[0];
  const geo3d::TRoiPicture& b = t->Diagnostics.ZSearch[1];
  ASSERT_FALSE(a.Empty());
  ASSERT_FALSE(b.Empty());
  EXPECT_NEAR(best->y, CvScore(a, b), 1);
  ExpectCleanResults(*t);
}

TEST_F(ObjectPosition3DTest, CorrelationFindsTheObjectFromAnOffCentreStart) {
  struct Case {
    const char* name;
    int cameras;
    bool twoPass;
    int templateCam;
  };
  for (const Case& c : {Case{"two cameras", 2, false, 1}, Case{"three cameras, two passes", 3, true, 1},
                        Case{"four cameras, every template", 4, false, 0}}) {
    SCOPED_TRACE(c.name);
    list.Clear();
    images.Clear();
    TObjectPosition3D* t = Cameras(c.cameras, TScene{});
    // The template camera's line through a point 2 off the plateau's centre, at its height.
    t->Center->X->Constant = 7;
    t->Center->Y->Constant = -3;
    t->Decimate2->Constant = c.twoPass;
    t->TemplateCam->Constant = c.templateCam;
    ASSERT_TRUE(RunAll()) << Status(*t);
    const XYZf p = Point(*t, "Position");
    EXPECT_NEAR(p.z, 30, 0.5);
    // On camera 1's line through (7, −3, 30) when camera 1 is the template.
    if (c.templateCam == 1) {
      EXPECT_NEAR(p.x, 7, 0.3);
      EXPECT_NEAR(p.y, -3, 0.3);
    }
    EXPECT_EQ(Float(*t, "CamerasUsed"), c.cameras);
    EXPECT_LT(Float(*t, "Deviation"), 0.5);
    ExpectCleanResults(*t);
  }
}

TEST_F(ObjectPosition3DTest, BlobSearchPutsTheDiscWhereItWasDrawn) {
  TScene s;
  s.Disc = true;
  TObjectPosition3D* t = Cameras(3, s);
  t->SearchType->Constant = 1;
  t->MinThreshold->Constant = 128;
  t->Center->X->Constant = -5;
  t->Center->Y->Constant = 7;
  ASSERT_TRUE(RunAll()) << Status(*t);
  const XYZf p = Point(*t, "Position");
  EXPECT_NEAR(p.x, -6, 0.25);
  EXPECT_NEAR(p.y, 8, 0.25);
  EXPECT_NEAR(p.z, 10, 0.25);
  EXPECT_EQ(Text(*t, "CamerasInUse"), "(1,2,3,)");
  // OpenCV's triangulation of where cameras 1 and 2 show the disc's centre agrees.
  const auto proj = [](const TDrawnCamera& c) {
    const TV3 rows[3] = {c.X, c.Y, c.Z};
    cv::Matx34d P;
    for (int i = 0; i < 3; ++i) {
      P(i, 0) = rows[i].x, P(i, 1) = rows[i].y, P(i, 2) = rows[i].z;
      P(i, 3) = -rows[i].Dot(c.C);
    }
    return cv::Matx33d(1000, 0, 150, 0, 1000, 150, 0, 0, 1) * P;
  };
  const XYf a = cams[0]->Pixel(s.DiscAt), b = cams[1]->Pixel(s.DiscAt);
  cv::Mat X;
  cv::triangulatePoints(cv::Mat(proj(*cams[0])), cv::Mat(proj(*cams[1])), cv::Mat(cv::Matx21d(a.x, a.y)),
                        cv::Mat(cv::Matx21d(b.x, b.y)), X);
  X /= X.at<double>(3);
  EXPECT_NEAR(p.x, X.at<double>(0), 0.25);
  EXPECT_NEAR(p.z, X.at<double>(2), 0.25);
  EXPECT_EQ(CountItems(*t, "Blob"), 1);
  EXPECT_EQ(CountItems(*t, "AcceptedPoint"), 1);

  // Automatic thresholds publish theirs; "Single blob only" drops a camera that sees two.
  t->ThresholdType->Constant = 2;
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_GT(Float(*t, "Threshold1"), 40);
  EXPECT_LT(Float(*t, "Threshold1"), 230);
  EXPECT_NEAR(Point(*t, "Position").z, 10, 0.25);
}

TEST_F(ObjectPosition3DTest, BlobChoiceAmongTwoDiscs) {
  TScene s;
  s.Disc = s.SecondDisc = true;
  TObjectPosition3D* t = Cameras(2, s);
  t->SearchType->Constant = 1;
  t->MinThreshold->Constant = 128;
  t->CollectDiagnostics = true;
  // The largest is the first disc; both are drawn into the camera's picture, the chosen green.
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_NEAR(Point(*t, "Position").x, -6, 0.25);
  const auto& blobs = t->Diagnostics.Template[0].Blobs;
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[0].Color + blobs[1].Color, geo3d::kLime + 0x0000FF);
  // The size range leaves only the small one.
  t->ActiveBlobSize->Constant = true;
  t->MinBlobSize->Constant = 5;
  t->MaxBlobSize->Constant = 150;
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_NEAR(Point(*t, "Position").x, 1, 0.3);
  t->ActiveBlobSize->Constant = false;
  // "Single blob only" drops a camera that sees two, and then too few are left.
  t->BlobSelect->Constant = 3;
  EXPECT_FALSE(RunAll());
  t->SearchSize->X->Constant = 8;
  t->SearchSize->Y->Constant = 8;
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_NEAR(Point(*t, "Position").x, -6, 0.3);
}

TEST_F(ObjectPosition3DTest, AMisplacedCameraIsDroppedByTheLimits) {
  TScene sc;
  sc.Disc = true;
  TObjectPosition3D* t = Cameras(3, sc);
  t->SearchType->Constant = 1;
  t->MinThreshold->Constant = 128;
  // Camera 3 believes itself 1.5 units from where it drew its image: its line misses the disc.
  cams[2]->Pose.m[9] += 1.5f;
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_EQ(Float(*t, "CamerasUsed"), 3);
  const double spoilt = Float(*t, "Deviation");
  struct Case {
    const char* name;
    bool ratio, value;
    float limit;
    int used;
    const char* list;
  };
  for (const Case& c : {Case{"ratio 10 dB", true, false, 0, 2, "(1,2,)"}, Case{"value 0.3", false, true, 0.3f, 2, "(1,2,)"},
                        Case{"value 5", false, true, 5, 3, "(1,2,3,)"}}) {
    SCOPED_TRACE(c.name);
    t->ActiveIgnoreRatio->Constant = c.ratio;
    t->ActiveIgnoreValue->Constant = c.value;
    t->IgnoreValue->Constant = c.limit;
    ASSERT_TRUE(RunAll()) << Status(*t);
    EXPECT_EQ(Float(*t, "CamerasUsed"), c.used);
    EXPECT_EQ(Text(*t, "CamerasInUse"), c.list);
    if (c.used == 2) {
      // The two good cameras alone put the disc where it is.
      const XYZf p = Point(*t, "Position");
      EXPECT_NEAR(p.x, -6, 0.25);
      EXPECT_NEAR(p.y, 8, 0.25);
      EXPECT_NEAR(p.z, 10, 0.25);
      EXPECT_LT(Float(*t, "Deviation"), spoilt);
    }
  }
  // Every camera as the template in turn: the candidate with the better deviation per cube of
  // cameras wins.
  t->ActiveIgnoreValue->Constant = false;
  t->SearchType->Constant = 0;
  t->TemplateCam->Constant = 0;
  t->MinMatch->Constant = 0;
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_GE(Float(*t, "TemplateCamera"), 1);
}

TEST_F(ObjectPosition3DTest, ASearchAreaOfTheTemplatesSizeHasOneOffset) {
  TObjectPosition3D* t = Cameras(2, TScene{});
  t->SearchSize->X->Constant = t->Size->X->Constant;
  t->SearchSize->Y->Constant = t->Size->Y->Constant;
  t->MinMatch->Constant = 0;
  ASSERT_TRUE(RunAll()) << Status(*t);
  // Both points are their ROI centres: the lines meet at the given centre.
  const XYZf p = Point(*t, "Position");
  EXPECT_NEAR(p.x, 5, 0.3);
  EXPECT_NEAR(p.y, -4, 0.3);
  EXPECT_NEAR(p.z, 30, 0.3);
  // A search area smaller than the template scores nothing.
  t->SearchSize->X->Constant = 4;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "Too small Z search area height or width");
}

TEST_F(ObjectPosition3DTest, LimitsRejectAndFail) {
  TObjectPosition3D* t = Cameras(2, TScene{});
  t->ActiveMaxDeviation->Constant = true;
  t->MaxDeviation->Constant = 0.0001f;
  t->Center->X->Constant = 7;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(CountItems(*t, "FailedPoint"), 1);
  EXPECT_EQ(Texts(*t, "FailDescription").size(), 1u);
  t->ActiveMaxDeviation->Constant = false;
  // Three cameras are required of two.
  t->ActiveMinCameras->Constant = true;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "");
  t->ActiveMinCameras->Constant = false;
  // A score nobody reaches.
  t->MinMatch->Constant = 256;
  EXPECT_FALSE(RunAll());
}

TEST_F(ObjectPosition3DTest, DescriptionShowsMatchPositionAndDeviationInTheUsersLocale) {
  TObjectPosition3D* t = Cameras(2, TScene{});
  t->IncludeMatch->Constant = true;
  ASSERT_TRUE(RunAll()) << Status(*t);
  const XYZf p = Point(*t, "Position");
  const std::string want = "Match:[0," + std::to_string(static_cast<int>(Float(*t, "Match2"))) + "] " +
                           FormatLocal("Pos:(%.2f,%.2f,%.2f) ", p.x, p.y, p.z) +
                           FormatLocal("Dev:%.2f ", Float(*t, "Deviation"));
  EXPECT_EQ(Texts(*t, "OKDescription"), std::vector<std::string>{want});
  t->IncludeMatch->Constant = false;
  t->IncludeCoordinates->Constant = false;
  ASSERT_TRUE(RunAll());
  EXPECT_EQ(Texts(*t, "OKDescription"), std::vector<std::string>{FormatLocal("Dev:%.2f ", Float(*t, "Deviation"))});
}

TEST_F(ObjectPosition3DTest, FailuresCarryTheirTexts) {
  TObjectPosition3D* t = Cameras(3, TScene{});
  // Camera 2 fails this run: it is left out, and cameras 1 and 3 still find the plateau.
  cams[1]->Runs = false;
  ASSERT_TRUE(RunAll()) << Status(*t);
  EXPECT_EQ(Text(*t, "CamerasInUse"), "(1,3,)");
  cams[1]->Runs = true;

  t->TemplateCam->Constant = 4;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "Invalide template camera");
  t->TemplateCam->Constant = 1;

  t->Cameras[1] = t->Cameras[2] = nullptr;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "Too few active cameras");
  t->Cameras[1] = cams[1];

  // An object beyond every image: nothing to compare, and no fault.
  t->Center->X->Constant = 2000;
  EXPECT_FALSE(RunAll());
  t->SearchZ->Constant = true;
  EXPECT_FALSE(RunAll());
  t->SearchZ->Constant = false;
  t->Center->X->Constant = 5;
  ASSERT_TRUE(RunAll()) << Status(*t);

  t->ImageIndex = 3;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "Image index confusion - no template camera for z search, or no drawRef");
  t->ImageIndex = 0;

  // Settings that would hang the scan or size nothing.
  t->SearchZ->Constant = true;
  for (float step : {0.f, -1.f, 1e-6f}) {
    t->StepZ->Constant = step;
    EXPECT_FALSE(RunAll());
    EXPECT_EQ(Status(*t), "Invalid input parameter");
  }
  t->StepZ->Constant = 10;
  t->PixSize->Constant = 0;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  t->PixSize->Constant = 1;

  // A view line parallel to the plane of the height.
  t->SearchZ->Constant = false;
  t->Coord2D->Constant = true;
  t->Center->X->Constant = 1e9f;
  t->Center->Y->Constant = 0;
  cams[0]->Pose = PoseOf({90, 0, 0}, {0, 0, 300});
  EXPECT_FALSE(RunAll());

  list.SetImageCache(nullptr);
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "No images assigned");
  // The Reference is the camera on the tool's image after every run, failed ones too.
  EXPECT_EQ(t->Reference(), cams[0]);
}

TEST_F(ObjectPosition3DTest, HeightScanRules) {
  // The heights tried.
  EXPECT_EQ(TObjectPosition3D::ScanHeights(75, 0, 10), std::vector<float>{75});
  EXPECT_EQ(TObjectPosition3D::ScanHeights(75, 20, 10), (std::vector<float>{65, 75, 85}));
  EXPECT_EQ(TObjectPosition3D::ScanHeights(0, 1, 0.3f).size(), 4u);
  EXPECT_TRUE(TObjectPosition3D::ScanHeights(0, 10, 0).empty());
  EXPECT_TRUE(TObjectPosition3D::ScanHeights(0, 1e9f, 1).empty());

  // Too few counting cameras at every height: the tool fails without a message.
  TObjectPosition3D* t = Cameras(2, TScene{});
  t->SearchZ->Constant = true;
  t->NomZ->Constant = 30;
  t->RangeZ->Constant = 4;
  t->StepZ->Constant = 1;
  t->ActiveMinCameras->Constant = true;
  t->MinCameras->Constant = 3;
  EXPECT_FALSE(RunAll());
  EXPECT_EQ(Status(*t), "");
  // Height blobs: no camera sees a blob of 0 … 5 on the texture, so none counts.
  t->ActiveMinCameras->Constant = false;
  t->ActiveHeightBlob->Constant = true;
  t->HeightMinThreshold->Constant = 0;
  t->HeightMaxThreshold->Constant = 5;
  t->CollectDiagnostics = true;
  ASSERT_TRUE(RunAll()) << Status(*t);
  for (XYf m : t->Diagnostics.MatchCurve) EXPECT_EQ(m.y, 0);
  // Every height scores 0: the lowest, 28, wins, and its ROI images are the ones kept.
  const geo3d::TRoiPicture kept = t->Diagnostics.ZSearch[1];
  t->NomZ->Constant = 28;
  t->RangeZ->Constant = 0;
  ASSERT_TRUE(RunAll()) << Status(*t);
  ASSERT_EQ(t->Diagnostics.MatchCurve.size(), 1u);
  ASSERT_FALSE(kept.Empty());
  EXPECT_EQ(t->Diagnostics.ZSearch[1].Pixels, kept.Pixels);
  t->NomZ->Constant = 30;
  ASSERT_TRUE(RunAll());
  EXPECT_NE(t->Diagnostics.ZSearch[1].Pixels, kept.Pixels);
}

TEST_F(ObjectPosition3DTest, StoredSettingsAndCommands) {
  TObjectPosition3D* t = Cameras(3, TScene{});
  t->SearchType->Constant = 1;
  t->Morph->Constant = "e1d1";
  t->Cameras[1] = nullptr;
  const M43f poses[3] = {cams[0]->Pose, cams[1]->Pose, cams[2]->Pose};
  const std::string xml = Save();
  EXPECT_NE(xml.find("<Text name=\"3DRef2\">None</Text>"), std::string::npos);
  Load(xml);
  auto* u = dynamic_cast<TObjectPosition3D*>(list.FindTool("ObjPos"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->SearchType->Value(), 1);
  EXPECT_EQ(u->Morph->Value(), "e1d1");
  EXPECT_EQ(u->Cameras[0], list.FindTool("Cam1"));
  EXPECT_EQ(u->Cameras[1], nullptr);
  EXPECT_EQ(u->Cameras[2], list.FindTool("Cam3"));
  EXPECT_EQ(u->Reference(), list.FindTool("Cam1"));
  EXPECT_TRUE(u->DependsOn(list.FindTool("Cam3")));

  // An older range MinZ … MaxZ becomes NomZ and RangeZ.
  std::string old = xml;
  for (const char* k : {"<Float name=\"NomZ\">75</Float>", "<Float name=\"RangeZ\">150</Float>"}) {
    const size_t at = old.find(k);
    ASSERT_NE(at, std::string::npos) << k;
    old.erase(at, std::string(k).size());
  }
  const size_t at = old.find("<Text name=\"NomZVI\">");
  old.insert(at, "<Float name=\"MinZ\">20</Float><Float name=\"MaxZ\">60</Float><Text name=\"MinZVI\"></Text>");
  Load(old);
  u = dynamic_cast<TObjectPosition3D*>(list.FindTool("ObjPos"));
  ASSERT_NE(u, nullptr);
  EXPECT_FLOAT_EQ(u->NomZ->Value(), 40);
  EXPECT_FLOAT_EQ(u->RangeZ->Value(), 40);
  EXPECT_EQ(Save().find("MinZ"), std::string::npos);

  // A SET of one point: 2D coordinates as they are; 3D ones where the line meets Center Z.
  // The cameras' poses are the test's, not stored.
  for (int i = 0; i < 3; ++i)
    dynamic_cast<TDrawnCamera*>(list.FindTool("Cam" + std::to_string(i + 1)))->Pose = poses[i];
  u->Coord2D->Constant = true;
  EXPECT_TRUE(test::RunCmd(*u, "SET;OBJECT=ROI;VALUE={(12.5;-3)}"));
  EXPECT_FLOAT_EQ(u->Center->X->Value(), 12.5f);
  EXPECT_FLOAT_EQ(u->Center->Y->Value(), -3);
  RunAll();
  u->Coord2D->Constant = false;
  u->Center->Z->Constant = 30;
  EXPECT_TRUE(test::RunCmd(*u, "SET;OBJECT=ROI;VALUE={(12.5;-3)}"));
  XYf want{};
  ASSERT_TRUE(u->ViewLineAtZ({12.5f, -3}, 30, want));
  EXPECT_FLOAT_EQ(u->Center->X->Value(), want.x);
  EXPECT_FLOAT_EQ(u->Center->Y->Value(), want.y);
}

}  // namespace
}  // namespace zyl::geo3dtest
