// Multi-camera triangulation: points seen by synthetic cameras come back where they are and
// where OpenCV's triangulation puts them, the pairing by number and by search, the limits,
// the texts published for scripts and shown on screen, the mean-point mode, the stored
// configuration, and the failures.
#include <regex>

#include "MultiCameraFixture.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/Locate3D.h"

namespace zyl::geo3dtest {
namespace {

// Tests append to cams and pts in step, so the same index in both means the same camera and its
// point source. The usual order is AddCameras, See, AddLocate, Run, because AddLocate links
// exactly the cameras that are in the vectors when it is called.
class Locate3DTest : public MultiCameraFixture {
 protected:
  // Cameras around the origin, 500 away, on image indices 0 … 3.
  void AddCameras(int n) {
    // One row per camera and only four rows, so n must not exceed 4. The first camera has no turn,
    // and tests that rebuild cameras by hand repeat these rows.
    const XYZf angles[4] = {{0, 0, 0}, {0, 30, 0}, {25, 0, 0}, {-20, -30, 10}};
    for (int i = 0; i < n; ++i) {
      cams.push_back(AddCamera("Cam" + std::to_string(i + 1), angles[i], {0, 0, 500}, i));
      pts.push_back(Add<TPoints2DSource>("Pts" + std::to_string(i + 1)));
    }
  }
  // Camera c sees the world points as Q1, Q2, … (with noise of that size).
  void See(int c, const std::vector<XYZf>& world, double noise = 0) {
    // The last argument is 7 for the first camera and 8 for the second, so the cameras do not
    // share one noise pattern. The same pixels then go to both the numbered items Q and the list
    // Centers, which lets a test use pairing by number or by search.
    const std::vector<XYf> q = Project(*cams[c], world, noise, 7 + c);
    for (size_t i = 0; i < q.size(); ++i) pts[c]->Q[i] = q[i];
    pts[c]->Centers = q;
  }
  // Links every Q item of every camera but activates only the first given number of points, so a
  // test can switch others on or off later without linking again. With 0 no numbered point is
  // active, as the search through the Centers lists needs it.
  TLocate3D* AddLocate(int points) {
    auto* t = Add<TLocate3D>("Locate");
    for (size_t c = 0; c < cams.size(); ++c) {
      t->Cameras[c] = cams[c];
      for (int n = 0; n < TLocate3D::kPoints; ++n)
        t->PointRefs[c][n] = list.FindPointItem(pts[c]->GetName(), "Q" + std::to_string(n + 1), false);
      t->PointsTools[c] = pts[c];
      t->PointsArrays[c] = TLocate3D::CentreArrayOf(pts[c]);
    }
    for (int n = 0; n < TLocate3D::kPoints; ++n) t->Active[n]->Constant = n < points;
    // Comes after the cameras are assigned, because the tool's Reference is taken from them; with
    // the default image index the tests expect the first camera.
    t->UpdateOwnReference();
    return t;
  }
  // Returns the text even when the item is marked invalid; a caller that cares passes a pointer to
  // receive the flag.
  static std::string Text(TCustomCheckerTool& t, const std::string& name, bool* valid = nullptr) {
    std::string s;
    bool v = false;
    t.GetStringValue(name, s, v);
    if (valid) *valid = v;
    return s;
  }
  // Collects the texts of overlay items with exactly this name, in overlay order. Without an
  // overlay the result is empty, which differs from a single item with an empty text.
  std::vector<std::string> Texts(TVisualCheckerTool& t, const std::string& name) {
    std::vector<std::string> out;
    TOverlay* o = t.Overlay();
    for (int i = 0; o && i < o->GetCount(); ++i)
      if (auto* x = dynamic_cast<TOverlayText*>(o->GetItem(i)); x && x->name == name) out.push_back(x->text);
    return out;
  }
  std::vector<TSource3D*> cams;
  std::vector<TPoints2DSource*> pts;
  const std::vector<XYZf> world{{10, -20, 5}, {-30, 15, -10}, {25, 30, 20}};
};

TEST_F(Locate3DTest, TwoCamerasAgreeWithOpenCvTriangulation) {
  // With 0.3 px of noise the result may lie 1.5 from the truth but only 0.1 from OpenCV: both
  // methods get the same disturbed pixels, so they must agree far better with each other than with
  // the real point.
  struct Case {
    double noise, toTruth, toOpenCv;
  } cases[] = {{0, 0.01, 0.01}, {0.3, 1.5, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noise);
    // Each case starts from an empty list, so the stored pointers are dropped too and Src is
    // created again. Otherwise AddCameras would append behind the old entries and cams[0] would
    // still mean the previous case's camera.
    list.Clear();
    cams.clear();
    pts.clear();
    src = Add<TSource3D>("Src");
    AddCameras(2);
    See(0, world, c.noise);
    See(1, world, c.noise);
    TLocate3D* t = AddLocate(3);
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_EQ(t->Reference(), cams[0]);
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      bool valid = false;
      const XYZf p = Point(*t, "Point" + n, &valid);
      EXPECT_TRUE(valid);
      EXPECT_TRUE(Near3(p, world[i], c.toTruth));
      const XYZf cv = TriangulateCv(*cams[0], *cams[1], pts[0]->Q[i], pts[1]->Q[i]);
      EXPECT_TRUE(Near3(p, cv, c.toOpenCv));
      if (c.noise > 0)
        std::printf("noise %.1f px, point %d: ours − OpenCV %.4f, ours − truth %.4f\n", c.noise, i + 1,
                    DistXYZf(p, cv), DistXYZf(p, world[i]));
      EXPECT_EQ(Float(*t, "CamerasUsed" + n), 2);
      // Camera numbers start at 1, and a comma follows each one, also the last.
      EXPECT_EQ(Text(*t, "CamerasInUse" + n), "(1,2,)");
      EXPECT_EQ(Float(*t, "Accepted" + n), 1);
    }
    EXPECT_EQ(Float(*t, "ActivePoints"), 3);
    EXPECT_EQ(Float(*t, "AcceptedPoints"), 3);
    EXPECT_EQ(CountItems(*t, "IncomingPoint"), 3);
    EXPECT_EQ(CountItems(*t, "AcceptedPointMax"), 3);
    ExpectCleanResults(*t);
  }
}

TEST_F(Locate3DTest, PointsMissingInSomeCamerasComeFromTheLargestSubsetThatSeesThem) {
  AddCameras(4);
  for (int c = 0; c < 4; ++c) See(c, world);
  pts[1]->Valid[1] = false;  // point 2 not in camera 2
  pts[1]->Valid[2] = false;  // point 3 only in cameras 1 and 3
  pts[3]->Valid[2] = false;
  TLocate3D* t = AddLocate(3);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "CamerasUsed1"), 4);
  EXPECT_EQ(Text(*t, "CamerasInUse1"), "(1,2,3,4,)");
  EXPECT_EQ(Float(*t, "CamerasUsed2"), 3);
  EXPECT_EQ(Text(*t, "CamerasInUse2"), "(1,3,4,)");
  EXPECT_EQ(Text(*t, "CamerasInUse3"), "(1,3,)");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near3(Point(*t, "Point" + std::to_string(i + 1)), world[i], 0.01));
  // The markers by camera count: all four, one fewer, two fewer.
  EXPECT_EQ(CountItems(*t, "AcceptedPointMax"), 1);
  EXPECT_EQ(CountItems(*t, "AcceptedPointMax-1"), 1);
  EXPECT_EQ(CountItems(*t, "AcceptedPointMax-2"), 1);
  // "AllResults" in exactly its form, entry by entry.
  const std::regex entry(
      R"(\{"ok":1,"index":(\d),"cameracount":(\d),"cameralist":\(([\d,]+)\),"indexlist":\(([\d,]+)\),"point":\((-?\d+\.\d{4}),(-?\d+\.\d{4}),(-?\d+\.\d{4})\),"deviation":(\d+\.\d{5})\},)");
  const std::string all = Text(*t, "AllResults");
  ASSERT_EQ(all.front(), '(');
  ASSERT_EQ(all.back(), ')');
  // Takes off the outer parentheses, so that what remains is only entries, each ending in its own
  // comma.
  std::string rest = all.substr(1, all.size() - 2);
  // For each point, the cameras that see it and then its number in each of their lists. Point 2 is
  // hidden from camera 2, so cameras 1, 3 and 4 all contribute their item 2.
  const char* lists[3][2] = {{"1,2,3,4,", "1,1,1,1,"}, {"1,3,4,", "2,2,2,"}, {"1,3,", "3,3,"}};
  for (int i = 0; i < 3; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rest, m, entry)) << rest;
    // regex_search would also find an entry further on; position 0 proves that nothing stands
    // before it.
    EXPECT_EQ(m.position(0), 0);
    EXPECT_EQ(m[1], std::to_string(i + 1));
    EXPECT_EQ(m[3], lists[i][0]);
    EXPECT_EQ(m[4], lists[i][1]);
    EXPECT_NEAR(std::stod(m[5]), world[i].x, 0.01);
    EXPECT_NEAR(std::stod(m[7]), world[i].z, 0.01);
    // The match holds iterators into rest, so its groups must be read before this assignment. The
    // next entry then stands at the front, and after three rounds nothing may be left.
    rest = m.suffix();
  }
  EXPECT_EQ(rest, "");
}

TEST_F(Locate3DTest, DescriptionAndEntryShowTheNumberCoordinatesAndDeviation) {
  AddCameras(2);
  const XYZf truth{12, 4.5, 101.25};
  // Each view line passes 0.04 beside the point along the lines' common normal: 0.08 apart.
  const Lin3f r1 = PixToChildRay3D(*cams[0], GlobalArrState, Project(*cams[0], {truth})[0]);
  const Lin3f r2 = PixToChildRay3D(*cams[1], GlobalArrState, Project(*cams[1], {truth})[0]);
  // The common normal is perpendicular to both view lines. Moving one line by +0.04 and the other
  // by −0.04 along it leaves the middle between them at the true point, so position and deviation
  // can be checked separately.
  const XYZf n = UnitXYZf(CrossXYZf(r1.d, r2.d));
  pts[0]->Q[2] = Project(*cams[0], {AddXYZf(truth, ScaleXYZf(n, 0.04f))})[0];
  pts[1]->Q[2] = Project(*cams[1], {AddXYZf(truth, ScaleXYZf(n, -0.04f))})[0];
  TLocate3D* t = AddLocate(3);
  // Only point 3 stays active, which shows that texts and entries carry the point's own number and
  // not its place among the active ones: index 3 while ActivePoints is 1.
  t->Active[0]->Constant = t->Active[1]->Constant = false;
  t->DevPercent->Constant = 100;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  // The description follows the user's locale.
  EXPECT_EQ(Texts(*t, "OKDescriptionMax"),
            std::vector<std::string>{FormatLocal("3: (%.2f,%.2f,%.2f) %.2f", 12.0, 4.5, 101.25, 0.08)});
  const XYZf p = Point(*t, "Point3");
  EXPECT_TRUE(Near3(p, truth, 0.002));
  EXPECT_NEAR(Float(*t, "Deviation3"), 0.08, 1e-4);
  // The expected entry is built from the published values and not from truth, since four and five
  // decimals would show differences that the tolerances above allow. Its form is the invariant
  // one, whatever the locale used on screen.
  EXPECT_EQ(Text(*t, "AllResults"),
            FormatInvariant("({\"ok\":1,\"index\":3,\"cameracount\":2,\"cameralist\":(1,2,),\"indexlist\":(3,3,),"
                            "\"point\":(%.4f,%.4f,%.4f),\"deviation\":%.5f},)",
                            p.x, p.y, p.z, Float(*t, "Deviation3")));
  EXPECT_EQ(Float(*t, "ActivePoints"), 1);
  // The description's parts by their flags.
  struct Flags {
    bool number, coordinates, deviation;
    const char* text;
  } flags[] = {{true, false, false, "3 "},
               {false, true, false, "(%.2f,%.2f,%.2f) "},
               {true, false, true, "3: %.2f"},
               {false, false, false, ""}};
  for (const Flags& f : flags) {
    t->IncludeNumber->Constant = f.number;
    t->IncludeCoordinates->Constant = f.coordinates;
    t->IncludeDeviation->Constant = f.deviation;
    Run(*t);
    // The 3 is literal in the flag texts, so only coordinates or the deviation need arguments. The
    // number is followed by a colon when the deviation comes after it, and by a space when it
    // stands alone.
    const std::string expected =
        f.coordinates ? FormatLocal(f.text, 12.0, 4.5, 101.25) : f.deviation ? FormatLocal(f.text, 0.08) : f.text;
    // With all flags off, one empty string is expected, not an empty vector: the text item is
    // still there.
    EXPECT_EQ(Texts(*t, "OKDescriptionMax"), std::vector<std::string>{expected});
  }
}

TEST_F(Locate3DTest, ParallelPairsAreLeftOutOfTheMeans) {
  // Cameras 1 and 2 on one axis: their lines through the origin are parallel.
  cams.push_back(AddCamera("Cam1", {0, 0, 0}, {0, 0, 500}, 0));
  cams.push_back(AddCamera("Cam2", {0, 0, 0}, {0, 0, 800}, 1));
  cams.push_back(AddCamera("Cam3", {0, 35, 0}, {0, 0, 500}, 2));
  for (int c = 0; c < 3; ++c) pts.push_back(Add<TPoints2DSource>("Pts" + std::to_string(c + 1)));
  // The origin lies on the axis shared by cameras 1 and 2, so their two lines coincide in
  // direction and give no crossing. The point must come from pairs 1-3 and 2-3, while CamerasUsed
  // still counts all three.
  for (int c = 0; c < 3; ++c) See(c, {{0, 0, 0}});
  TLocate3D* t = AddLocate(1);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "CamerasUsed1"), 3);
  EXPECT_TRUE(Near3(Point(*t, "Point1"), {0, 0, 0}, 0.01));
  EXPECT_NEAR(Float(*t, "Deviation1"), 0, 0.01);
}

TEST_F(Locate3DTest, LimitsRejectOrDropPoints) {
  // A point that is not located is missing from AllResults altogether; one that is located but not
  // accepted is listed, yet invalid. The lines are 0.2 apart at z = 5, so an ignore value of 0.1
  // or a MinZ of 10 drops the point, while a maximum deviation of 0.15 or a minimum of 3 cameras
  // only rejects it.
  struct Case {
    const char* name;
    std::function<void(TLocate3D&)> set;
    bool located, accepted;
  } cases[] = {
      {"none", [](TLocate3D&) {}, true, true},
      {"ignore value below the distance", [](TLocate3D& t) { t.ActiveIgnoreValue->Constant = true; t.IgnoreValue->Constant = 0.1f; }, false, false},
      {"ignore value above it", [](TLocate3D& t) { t.ActiveIgnoreValue->Constant = true; t.IgnoreValue->Constant = 0.3f; }, true, true},
      {"max deviation below", [](TLocate3D& t) { t.ActiveMaxDeviation->Constant = true; t.MaxDeviation->Constant = 0.15f; }, true, false},
      {"min cameras 3", [](TLocate3D& t) { t.ActiveMinCameras->Constant = true; }, true, false},
      {"z range outside", [](TLocate3D& t) { t.ActiveZRange->Constant = true; t.MinZ->Constant = 10; }, false, false},
  };
  AddCameras(2);
  const XYZf truth{5, 5, 5};
  const Lin3f r1 = PixToChildRay3D(*cams[0], GlobalArrState, Project(*cams[0], {truth})[0]);
  const Lin3f r2 = PixToChildRay3D(*cams[1], GlobalArrState, Project(*cams[1], {truth})[0]);
  const XYZf n = UnitXYZf(CrossXYZf(r1.d, r2.d));
  pts[0]->Q[0] = Project(*cams[0], {AddXYZf(truth, ScaleXYZf(n, 0.1f))})[0];  // lines 0.2 apart
  pts[1]->Q[0] = Project(*cams[1], {AddXYZf(truth, ScaleXYZf(n, -0.1f))})[0];
  // The pixels are kept as copies because the loop empties the list and makes new point sources
  // for each case.
  const XYf q0 = pts[0]->Q[0], q1 = pts[1]->Q[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    src = Add<TSource3D>("Src");
    // The same poses and image indices as the first two cameras of AddCameras, so the saved pixels
    // still describe the same view lines. Assigning in place keeps both vectors at two entries.
    cams[0] = AddCamera("Cam1", {0, 0, 0}, {0, 0, 500}, 0);
    cams[1] = AddCamera("Cam2", {0, 30, 0}, {0, 0, 500}, 1);
    pts[0] = Add<TPoints2DSource>("Pts1");
    pts[1] = Add<TPoints2DSource>("Pts2");
    pts[0]->Q[0] = q0;
    pts[1]->Q[0] = q1;
    TLocate3D* t = AddLocate(1);
    t->DevPercent->Constant = 100;
    c.set(*t);
    Run();
    EXPECT_EQ(t->ReferenceValid, c.accepted) << Status(*t);
    // An empty result list is written as "()", not as an empty text.
    EXPECT_EQ(Text(*t, "AllResults") != "()", c.located) << Text(*t, "AllResults");
    if (c.located) {
      EXPECT_EQ(Float(*t, "Accepted1"), c.accepted ? 1 : 0);
      bool valid = false;
      EXPECT_TRUE(Near3(Point(*t, "Point1", &valid), truth, 0.01));
      // A rejected point keeps its coordinates for the reader; only the valid flag tells it from
      // an accepted one.
      EXPECT_EQ(valid, c.accepted);
      EXPECT_NEAR(Float(*t, "Deviation1", &valid), 0.2, 0.002);  // the line distance
      EXPECT_EQ(CountItems(*t, "FailedPoint"), c.accepted ? 0 : 1);
      EXPECT_EQ(CountItems(*t, "FailDescription"), c.accepted ? 0 : 1);
    } else {
      EXPECT_EQ(Float(*t, "AcceptedPoints"), 0);
    }
  }
}

TEST_F(Locate3DTest, IgnoreRatioDropsAMismatchedCameraAndKeepsThePair) {
  AddCameras(3);
  for (int c = 0; c < 3; ++c) See(c, {world[0]});
  // Three pixels move camera 3's line off the point, while cameras 1 and 2 still meet exactly. The
  // expected result is therefore that pair alone, at the undisturbed position.
  pts[2]->Q[0].x += 3;  // camera 3 disagrees
  TLocate3D* t = AddLocate(1);
  t->ActiveIgnoreRatio->Constant = true;
  t->IgnoreRatio->Constant = 0;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "CamerasUsed1"), 2);
  EXPECT_EQ(Text(*t, "CamerasInUse1"), "(1,2,)");
  EXPECT_TRUE(Near3(Point(*t, "Point1"), world[0], 0.01));
}

TEST_F(Locate3DTest, AutomaticMatchingPairsShuffledListsOfDifferentLengths) {
  AddCameras(3);
  for (int c = 0; c < 3; ++c) See(c, world);
  // Camera 2 lists its points backwards and sees one more that no other camera sees.
  std::reverse(pts[1]->Centers.begin(), pts[1]->Centers.end());
  pts[1]->Centers.push_back({100, 100});
  // The lists now run 1, 2, 3 in camera 1, then 3, 2, 1 and the extra one in camera 2, and 2, 3, 1
  // in camera 3. Pairing by position would mix different points.
  std::rotate(pts[2]->Centers.begin(), pts[2]->Centers.begin() + 1, pts[2]->Centers.end());
  TLocate3D* t = AddLocate(0);
  t->ActivePointsTool->Constant = true;
  t->AutoMatch->Constant = true;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  // Four is the length of camera 2's list; its extra point counts as active but finds no partner,
  // so three are accepted.
  EXPECT_EQ(Float(*t, "ActivePoints"), 4);
  EXPECT_EQ(Float(*t, "AcceptedPoints"), 3);
  EXPECT_EQ(Text(*t, "ToolsUsed"), "(\"Pts1\",\"Pts2\",\"Pts3\",)");
  std::vector<XYZf> found;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(Float(*t, "CamerasUsed" + std::to_string(n)), 3);
    found.push_back(Point(*t, "Point" + std::to_string(n)));
  }
  // The search may number the points in any order, so each world point is looked for among all the
  // results.
  for (const XYZf& w : world)
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](XYZf p) { return Near3(p, w, 0.01); }));
  // A camera whose list has no valid value does not count.
  pts[1]->CentersValid = pts[2]->CentersValid = false;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Too few active cameras");
}

TEST_F(Locate3DTest, SamePointsGiveTheirMeanAndSpread) {
  AddCameras(2);
  const std::vector<XYZf> near{{10, 10, 10}, {10.4f, 10, 10}, {10, 10.2f, 10}};
  See(0, near);
  See(1, near);
  TLocate3D* t = AddLocate(3);
  t->SamePoints->Constant = true;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  // The mean is about (10.133, 10.067, 10). The second point lies farthest from it, at about
  // 0.275, against 0.149 and 0.189 for the others, and that largest distance is the expected
  // Spread.
  const XYZf mean{10.4f / 3 + 20.0f / 3, 10.2f / 3 + 20.0f / 3, 10};
  EXPECT_TRUE(Near3(Point(*t, "MeanPoint"), mean, 0.01));
  EXPECT_NEAR(Float(*t, "Spread"), DistXYZf(near[1], mean), 0.01);
  EXPECT_EQ(CountItems(*t, "AcceptedPointMax"), 1);
  // In this mode the text is empty and not "()", as no entries are written for single points.
  EXPECT_EQ(Text(*t, "AllResults", nullptr), "");
  t->ActiveMaxDeviationSame->Constant = true;
  // 0.1 is below the spread of about 0.275, so the mean is now rejected and marked as failed.
  t->MaxDeviationSame->Constant = 0.1f;
  Run(*t);
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(CountItems(*t, "FailedPoint"), 1);
  EXPECT_EQ(CountItems(*t, "FailDescription"), 1);
}

TEST_F(Locate3DTest, FailuresNameTheirCause) {
  AddCameras(2);
  See(0, world);
  See(1, world);
  TLocate3D* t = AddLocate(1);
  t->Cameras[1] = nullptr;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Too few active cameras");
  // Each fault is undone before the next one is set, so that every status has a single cause. Here
  // the second camera returns, and image index 5 matches neither camera, as they use 0 and 1.
  t->Cameras[1] = cams[1];
  t->ImageIndex = 5;
  Run(*t);
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Bad configuration: incorrect image index");
  t->ImageIndex = 0;
  // The link alone is enough to fail: the test does not switch ActiveMaxDeviation on.
  t->MaxDeviation->SetLinkedItem(list.FindResultItem("Src.N"));
  src->Valid = false;
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
}

TEST_F(Locate3DTest, StoredConfigurationKeepsCamerasPointsAndTheOwnCamera) {
  AddCameras(3);
  for (int c = 0; c < 3; ++c) See(c, world);
  TLocate3D* t = AddLocate(2);
  t->ImageIndex = 1;
  // AddLocate has already set the Reference for the default image index, so it must be updated
  // again after the index changes.
  t->UpdateOwnReference();
  EXPECT_EQ(t->Reference(), cams[1]);
  t->AutoMatch->Constant = true;
  const std::string xml = Save();
  EXPECT_NE(xml.find("Cam2Tool2"), std::string::npos);
  EXPECT_EQ(xml.find("Cam2Tool3"), std::string::npos);  // inactive numbers are not written
  Load(xml);
  // The test cameras keep their poses only in memory.
  const XYZf angles[3] = {{0, 0, 0}, {0, 30, 0}, {25, 0, 0}};
  for (int c = 0; c < 3; ++c) {
    // Loading builds the tools anew, so cameras and point sources are looked up by name again
    // instead of using the earlier pointers.
    cams[c] = dynamic_cast<TSource3D*>(list.FindTool("Cam" + std::to_string(c + 1)));
    cams[c]->Pose = PoseOf(angles[c], {0, 0, 500});
    pts[c] = dynamic_cast<TPoints2DSource*>(list.FindTool("Pts" + std::to_string(c + 1)));
    // Projects through the camera, so the pose has to be restored first.
    See(c, world);
  }
  auto* u = dynamic_cast<TLocate3D*>(list.FindTool("Locate"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Reference(), list.FindTool("Cam2"));
  EXPECT_TRUE(u->AutoMatch->Value());
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(u->Cameras[c], list.FindTool("Cam" + std::to_string(c + 1)));
    EXPECT_EQ(u->PointRefs[c][1].Name, "Q2");
    // Point 3 was inactive when saved, so its link was not written and comes back empty, although
    // AddLocate had set it.
    EXPECT_EQ(u->PointRefs[c][2].Tool, nullptr);
    EXPECT_EQ(u->PointsArrays[c].Name, "Centers");
  }
  EXPECT_EQ(u->Cameras[3], nullptr);
  EXPECT_TRUE(u->DependsOn(list.FindTool("Pts1")));
  EXPECT_TRUE(u->DependsOn(list.FindTool("Cam3")));
  Run();
  EXPECT_TRUE(u->ReferenceValid) << Status(*u);
  // Saving must not change the configuration: two saves in a row give the same text.
  EXPECT_EQ(Save(), Save());
}

}  // namespace
}  // namespace zyl::geo3dtest
