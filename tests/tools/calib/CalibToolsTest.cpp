/*
 * Tests three calibration tools that are created by class name in a TChecker: one holding a
 * dot-grid calibration, one fitting a coordinate system to point pairs, and one resampling an
 * image region. Tools are set up through fields, an ini object or commands, then Execute is called
 * and its return value, results and ChildSystem are checked. The fixture gathers the checker's
 * errors, warnings and infos in one list that Said searches. Calibrations come from synthetic
 * scenes whose true dot positions are known, so fitted coordinates can be compared with numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikPack.h"
#include "tests/tools/calib/CalibFixture.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"

namespace zyl {
namespace {

class CalibToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCalibTools());
    // One handler serves errors, warnings and infos, so Said finds a text without telling how
    // severe it was.
    auto keep = [this](void*, const std::string& text) { messages.push_back(text); };
    list.OnError = keep;
    list.OnWarning = keep;
    list.OnInfo = keep;
  }
  // Looks for a part of any message gathered so far. A test that loops over cases has to clear the
  // list, or a text from an earlier case would still match.
  bool Said(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  TChecker list;
  std::vector<std::string> messages;
};

// ---- TCalibrator ----

TEST_F(CalibToolsTest, CalibratorOriginsAndPixelSize) {
  auto* cal = dynamic_cast<TCalibrator*>(list.AddTool(0, "TCalibrator", "Cal"));
  ASSERT_TRUE(cal);
  EXPECT_TRUE(cal->IsCalibrationTool());
  EXPECT_TRUE(cal->ProvidedReferenceKinds.Kind2D);
  // Without calibration: not valid, the system stays.
  const M33f before = cal->ChildSystem;
  EXPECT_FALSE(cal->Execute(nullptr));
  EXPECT_EQ(std::memcmp(&before, &cal->ChildSystem, sizeof(M33f)), 0);

  const dotgrid::Scene sc = calibtest::GridScene();
  // The tool takes over the tree, so the test does not free it.
  cal->SetCalibrationTree(calibtest::FitScene(GlobalArrState, sc));
  ASSERT_TRUE(cal->CalibrationTree());
  // Copied by value, so the comparison stays independent of what later runs do. With the default
  // origin the tool has to pass on exactly this matrix.
  const M33f pin = *kravik::vecData<M33f>(kravik::_calibChild(cal->CalibrationTree(), "pinCal"));
  ASSERT_TRUE(cal->Execute(nullptr));
  EXPECT_EQ(std::memcmp(&pin, &cal->ChildSystem, sizeof(M33f)), 0);
  double px, py, tx, ty;
  bool valid;
  cal->GetFloatValue("PixelSize_x", px, valid);
  cal->GetFloatValue("PixelSize_y", py, valid);
  // The pixel size along x is the length of the matrix's first row, in units per pixel; the second
  // row gives y.
  EXPECT_NEAR(px, std::hypot(pin.m[0], pin.m[1]), 1e-6);
  EXPECT_NEAR(py, std::hypot(pin.m[3], pin.m[4]), 1e-6);
  // Origin 0: the top-left dot maps to (0, 0).
  sc.truth(0, 0, tx, ty);
  XYf o = PixToChildPoint(*cal, GlobalArrState, XYf{float(tx), float(ty)});
  EXPECT_NEAR(o.x, 0, 0.02);
  EXPECT_NEAR(o.y, 0, 0.02);
  // Origin 2 with ImageSize (480, 640): the image centre.
  cal->OriginType = 2;
  cal->ImageSize = XYi{480, 640};
  ASSERT_TRUE(cal->Execute(nullptr));
  // Half of 480 and half of 640; x runs along the rows of the image and y along the columns.
  o = PixToChildPoint(*cal, GlobalArrState, XYf{240, 320});
  EXPECT_NEAR(o.x, 0, 1e-3);
  EXPECT_NEAR(o.y, 0, 1e-3);
  // Origin 3 with rotation by the grid angle.
  cal->OriginType = 3;
  // tx and ty still hold the top-left dot, so the origin given in pixels is that dot.
  cal->SpecOrigin = XYf{float(tx), float(ty)};
  cal->ZeroAngle = true;
  cal->DAngle = 0.5f;
  ASSERT_TRUE(cal->Execute(nullptr));
  sc.truth(0, 10, tx, ty);  // one column step along y
  o = PixToChildPoint(*cal, GlobalArrState, XYf{float(tx), float(ty)});
  // Rotation leaves the distance between neighbouring dots at 10. The angle below is measured from
  // the y axis, hence x as the first argument of atan2.
  EXPECT_NEAR(std::hypot(o.x, o.y), 10, 0.02);
  EXPECT_NEAR(std::atan2(o.x, o.y), 0.5, 0.01);  // rotated by −DAngle
}

TEST_F(CalibToolsTest, CalibratorSettingsKeepTheCalibrationAndImage) {
  auto* a = dynamic_cast<TCalibrator*>(list.AddTool(0, "TCalibrator", "A"));
  const dotgrid::Scene sc = calibtest::GridScene(120, 160);
  a->SetCalibrationTree(calibtest::FitScene(GlobalArrState, calibtest::GridScene()));
  // The image is drawn from a smaller scene than the one calibrated, so the picture and the
  // calibration are stored and checked as separate data.
  a->CalibrationImage().Assign(*calibtest::SceneBitmap(sc));
  a->Rows = 7, a->Cols = 9, a->Unit = "mm", a->Morphology = "ed", a->OriginType = 2, a->DAngle = 0.25f;
  a->SpecOrigin = XYf{1.5f, 2.5f};
  TVrkXXInifile ini("Tools");
  a->WriteConfig(ini, "A");
  EXPECT_EQ(ini.ReadInteger("A", "CfgVer", 0), 2);
  auto* b = dynamic_cast<TCalibrator*>(list.AddTool(1, "TCalibrator", "B"));
  // A second tool reads the section written by the first, so nothing can survive just because it
  // was still in memory.
  b->ReadConfig(ini, "A");
  ASSERT_TRUE(b->CalibrationTree());
  // Packing flattens the whole tree into one byte array, so a single memcmp covers the nested
  // parts too. The lengths are asserted first because memcmp would otherwise read past the shorter
  // array. Both packed arrays belong to the test.
  void* pa = kravik::_packArr(GlobalArrState, a->CalibrationTree());
  void* pb = kravik::_packArr(GlobalArrState, b->CalibrationTree());
  ASSERT_EQ(kravik::vecLen(pa), kravik::vecLen(pb));
  EXPECT_EQ(std::memcmp(pa, pb, static_cast<size_t>(kravik::vecLen(pa))), 0);
  kravik::_delArr(GlobalArrState, pa);
  kravik::_delArr(GlobalArrState, pb);
  EXPECT_TRUE(b->CalibrationImage().SamePixels(a->CalibrationImage()));
  EXPECT_EQ(b->Rows, 7);
  EXPECT_EQ(b->Unit, "mm");
  EXPECT_EQ(b->Morphology, "ed");
  EXPECT_EQ(b->OriginType, 2);
  EXPECT_FLOAT_EQ(b->DAngle, 0.25f);
  EXPECT_FLOAT_EQ(b->SpecOrigin.y, 2.5f);
  EXPECT_TRUE(b->Execute(nullptr));
  EXPECT_FALSE(Said("Damaged"));
  // A damaged calibration is refused with a message; the tool is then not valid.
  std::string text = ini.ReadString("A", "CalibBytes", "");
  ASSERT_GT(text.size(), 200u);
  // Replaces 40 characters in the middle by as many others, so the length stays the same and just
  // the content is damaged. The size check above keeps the replaced part well inside the text.
  text.replace(text.size() / 2, 40, std::string(40, 'A'));
  ini.WriteString("A", "CalibBytes", text);
  auto* c = dynamic_cast<TCalibrator*>(list.AddTool(2, "TCalibrator", "C"));
  c->ReadConfig(ini, "A");
  // Either outcome counts as refusal: no tree at all, or a tree that is not a calibration.
  EXPECT_FALSE(c->CalibrationTree() && isCalibration(c->CalibrationTree()));
  EXPECT_TRUE(Said("Damaged calibration data"));
  EXPECT_FALSE(c->Execute(nullptr));
}

TEST_F(CalibToolsTest, CalibratorReadsOlderSettings) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("calibtest_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  list.BasePath = dir.string();
  // ".cal" and ".bmp" files beside a relative name of version 1.
  void* calib = calibtest::FitScene(GlobalArrState, calibtest::GridScene());
  ASSERT_TRUE(SaveArr(GlobalArrState, calib, (dir / "grid.cal").string()));
  // This tree is never handed to a tool, so the test has to free it.
  kravik::_delArrTree(GlobalArrState, calib);
  // Drawn 80 pixels wide, which is how the loaded image is recognised below.
  calibtest::SceneBitmap(calibtest::GridScene(60, 80))->SaveToFile((dir / "grid.bmp").string());
  struct Case {
    int version;  // -1: no key
    std::string file;
    bool calibrated;
    std::vector<std::string> said;
  };
  // Version 1 takes the name relative to BasePath and swaps its extension, so "grid.xyz" leads to
  // grid.cal and grid.bmp, while "other.xyz" finds neither and both names are reported. Version 0
  // is given the full path of the .cal file, and the image beside it is loaded too. With no
  // version key and an empty name nothing is loaded, but the note still appears.
  const Case cases[] = {
      {-1, "", false, {"Note: Calibration data moved to VRK"}},
      {1, "grid.xyz", true, {"Note: Calibration data moved to VRK"}},
      {1, "other.xyz", false, {"Missing geometric calibration file : ", "other.cal", "other.bmp"}},
      {0, (dir / "grid.cal").string(), true, {"Note: Calibration data moved to VRK"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    messages.clear();
    TVrkXXInifile ini("Tools");
    if (c.version >= 0) ini.WriteInteger("T", "CfgVer", c.version);
    ini.WriteString("T", "FileName", c.file);
    ini.WriteFloat("T", "DistVecScale", 3);
    ini.WriteFloat("T", "FitVecScale", 0);
    auto* t = dynamic_cast<TCalibrator*>(list.AddTool(n, "TCalibrator", "T" + std::to_string(n)));
    ++n;
    t->ReadConfig(ini, "T");
    EXPECT_EQ(t->CalibrationTree() != nullptr, c.calibrated);
    if (c.calibrated) {
      EXPECT_EQ(t->CalibrationImage().Width(), 80);
    }
    for (const std::string& s : c.said) EXPECT_TRUE(Said(s)) << s;
    // Reading also removes the old keys from the ini object, as this check and the one on
    // DistVecScale expect.
    EXPECT_FALSE(ini.ValueExists("T", "FileName"));
    // The old scale is not carried over as a number: the stored 3 becomes 100, while 0 stays 0.
    EXPECT_FLOAT_EQ(t->DistScale, 100);
    EXPECT_FLOAT_EQ(t->FitScale, 0);
    EXPECT_FALSE(ini.ValueExists("T", "DistVecScale"));
    EXPECT_FALSE(t->MinDiameterActive);  // missing key: off
    EXPECT_FALSE(t->AutoGrid);
  }
  fs::remove_all(dir);
}

// ---- TExternalReference ----

TEST_F(CalibToolsTest, ExternalReferenceFitsItsPairs) {
  auto* e = dynamic_cast<TExternalReference*>(list.AddTool(0, "TExternalReference", "E"));
  ASSERT_TRUE(e);
  // Defaults: the identity.
  EXPECT_TRUE(e->Execute(nullptr));
  // A new tool already has four active pairs, enough for a fit without any settings.
  EXPECT_EQ(e->GetResultFloat("Count"), 4);
  EXPECT_NEAR(e->GetResultFloat("RMS"), 0, 1e-6);
  EXPECT_NEAR(e->GetResultFloat("PixelSize_x"), 1, 1e-6);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(e->ChildSystem.m[i], IdentityM33f.m[i], 1e-6);
  EXPECT_EQ(e->WorstPair, -1);
  // A known mapping: external = local scaled by 2 and shifted.
  const XYf local[5] = {{0, 0}, {100, 0}, {100, 80}, {0, 80}, {50, 40}};
  // Doubles and shifts each point by (5; -3), so (100;80) becomes (205;157).
  for (int i = 0; i < 5; ++i) {
    e->Pairs[i].Active = true;
    e->Pairs[i].Local = local[i];
    e->Pairs[i].External = XYf{2 * local[i].x + 5, 2 * local[i].y - 3};
  }
  e->Pairs[4].External.x += 1.0f;  // the wrong one
  EXPECT_TRUE(e->Execute(nullptr));
  EXPECT_EQ(e->GetResultFloat("Count"), 5);
  // WorstPair counts from 0 while the result names count from 1, so pair 4 is reported as Dev[5].
  EXPECT_EQ(e->WorstPair, 4);
  EXPECT_NEAR(e->GetResultFloat("MaxDev"), e->GetResultFloat("Dev[5]"), 1e-6);
  EXPECT_GT(e->GetResultFloat("Dev[5]"), e->GetResultFloat("Dev[1]"));
  // The sixth pair is not active and reports a deviation of 0.
  EXPECT_EQ(e->GetResultFloat("Dev[6]"), 0);
  // Four exact pairs: no worst pair even with deviations.
  e->Pairs[4].Active = false;
  EXPECT_TRUE(e->Execute(nullptr));
  // Four pairs are just enough to determine the mapping, so no deviation is left that could single
  // one out; -1 means none.
  EXPECT_EQ(e->WorstPair, -1);
  EXPECT_NEAR(e->GetResultFloat("PixelSize_x"), 2, 1e-4);
  EXPECT_NEAR(e->GetResultFloat("RMS"), 0, 1e-3);
  XYf p = TransformXYf(XYf{30, 20}, e->ChildSystem);
  // 2 · 30 + 5 = 65 and, for y, 2 · 20 - 3 = 37.
  EXPECT_NEAR(p.x, 65, 1e-3);
  EXPECT_NEAR(p.y, 37, 1e-3);
}

TEST_F(CalibToolsTest, ExternalReferenceFailuresLeaveTheIncomingSystem) {
  auto* e = dynamic_cast<TExternalReference*>(list.AddTool(0, "TExternalReference", "E"));
  struct Case {
    const char* name;
    std::vector<XYf> local;
  };
  // None of these sets determines the mapping: the first has too few points, the second has them
  // all on one line, and the third has a repeated point that leaves three distinct ones.
  const Case cases[] = {{"three pairs", {{0, 0}, {1, 0}, {1, 1}}},
                        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                        {"repeated", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs over six pairs, not just those of the case, so that pairs switched on by an earlier
    // case or by default are switched off.
    for (int i = 0; i < 6; ++i) {
      e->Pairs[i].Active = i < static_cast<int>(c.local.size());
      if (e->Pairs[i].Active) e->Pairs[i].Local = c.local[i], e->Pairs[i].External = XYf{c.local[i].x * 3, c.local[i].y};
    }
    EXPECT_FALSE(e->Execute(nullptr));
    // The tool has no reference set, so the incoming system is the identity.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e->ChildSystem.m[i], IdentityM33f.m[i]);
    EXPECT_EQ(e->GetResultFloat("RMS"), 0);
    EXPECT_EQ(e->GetResultFloat("MaxDev"), 0);
    // The count still reports the active pairs although the fit failed.
    EXPECT_EQ(e->GetResultFloat("Count"), static_cast<double>(c.local.size()));
    EXPECT_TRUE(std::isfinite(e->GetResultFloat("PixelSize_x")));
  }
}

TEST_F(CalibToolsTest, ExternalReferenceSettingsLinksAndCommands) {
  auto* src = dynamic_cast<TExternalReference*>(list.AddTool(0, "TExternalReference", "Src"));
  auto* e = dynamic_cast<TExternalReference*>(list.AddTool(1, "TExternalReference", "E"));
  TVrkXXInifile ini("Tools");
  // The older Count key switches on the pairs up to that number, here the fifth and sixth besides
  // the default four, and is removed on reading.
  ini.WriteInteger("E", "Count", 6);
  // Pair numbers in the key names count from 1, so "x2" belongs to Pairs[1]. Its external x is
  // Links[2] and its local y is Links[1]; the latter stays null because no tool is called
  // "Nobody".
  ini.WriteString("E", "ExternalVIDx2", "Src.PixelSize_x");
  ini.WriteString("E", "LocalVIDy2", "Nobody.Value");
  e->ReadConfig(ini, "E");
  EXPECT_TRUE(e->Pairs[4].Active);
  EXPECT_TRUE(e->Pairs[5].Active);
  EXPECT_FALSE(ini.ValueExists("E", "Count"));
  EXPECT_TRUE(e->Pairs[1].Links[2]);
  EXPECT_FALSE(e->Pairs[1].Links[1]);
  EXPECT_TRUE(e->DependsOn(src));
  // A link to a tool that has not run: no fit, count 0.
  EXPECT_FALSE(e->Execute(nullptr));
  EXPECT_EQ(e->GetResultFloat("Count"), 0);
  // The source has to count as executed before its results are usable through the link. With its
  // default pairs it yields the identity, so its pixel size is 1.
  src->SetState(toolstate::Executed);
  src->Execute(nullptr);
  // Leaves the four default pairs active, one of them fed by the link.
  e->Pairs[4].Active = e->Pairs[5].Active = false;
  // A marker value: the run has to overwrite it with the linked result.
  e->Pairs[1].External.x = 7;
  EXPECT_TRUE(e->Execute(nullptr));
  EXPECT_FLOAT_EQ(e->Pairs[1].External.x, 1.0f);  // Src's pixel size
  e->WriteConfig(ini, "E2");
  EXPECT_EQ(ini.ReadString("E2", "ExternalVIDx2", ""), "Src.PixelSize_x");
  // Deleting the source drops the link.
  list.DeleteTool(0);
  EXPECT_FALSE(e->Pairs[1].Links[2]);
  // "IMPORT" with a parameter is not the import command.
  TZylCmd withParam("IMPORT;X=1");
  std::string answer;
  EXPECT_FALSE(e->ExecuteCmd(withParam, answer));
  TZylCmd import("IMPORT");
  EXPECT_TRUE(e->ExecuteCmd(import, answer));
}

// ---- TImageResampler ----

class ResamplerTest : public CalibToolsTest {
 protected:
  // Appends a tool whose name carries its index, so several can live in one list. The handler
  // copies each result into the shared bitmap `out`, which therefore holds the output of the
  // latest successful run, whichever tool made it.
  TImageResampler* Make() {
    auto* r = dynamic_cast<TImageResampler*>(list.AddTool(list.Count(), "TImageResampler", "R" + std::to_string(list.Count())));
    r->OnResampled = [this](TImageResampler&, TBitmap* b) {
      out.Assign(*b);
      return true;
    };
    return r;
  }
  // Row and column enter with different weights, so swapped axes give another value. The matrix is
  // left to the ArrScope that the calling test opens.
  void* Gray(int rows, int cols) {
    void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols, 0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) kravik::matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>((r + 2 * c) & 0xFF);
    return m;
  }
  TBitmap out;
};

TEST_F(ResamplerTest, RegionPitchAndSize) {
  struct Case {
    const char* name;
    XYf pitch;
    int sizeType;
    XYf outSize;
    int height, width;  // of the result
    XYf ratio;
  };
  // The region measures 100 × 100. A pitch of 2 gives 100 / 2 = 50 rows and 0.5 gives 100 / 0.5 =
  // 200 columns. With size type 1 it works the other way round: the requested 50 × 200 leads to
  // the ratios 2 and 0.5, and their mean is 1.25.
  const Case cases[] = {{"pitch 1", {1, 1}, 0, {0, 0}, 100, 100, {1, 1}},
                        {"pitch 2, 0.5", {2, 0.5f}, 0, {0, 0}, 50, 200, {2, 0.5f}},
                        {"out size 50 x 200", {1, 1}, 1, {50, 200}, 50, 200, {2, 0.5f}}};
  ArrScope scope(GlobalArrState);
  void* img = Gray(480, 640);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageResampler* r = Make();
    r->PitchXY->X->Constant = c.pitch.x, r->PitchXY->Y->Constant = c.pitch.y;
    r->SizeType->Constant = c.sizeType;
    r->OutSize->X->Constant = c.outSize.x, r->OutSize->Y->Constant = c.outSize.y;
    ASSERT_TRUE(r->Execute(img));
    EXPECT_EQ(out.Height(), c.height);
    EXPECT_EQ(out.Width(), c.width);
    EXPECT_NEAR(r->GetResultFloat("PixRatio_x"), c.ratio.x, 1e-4);
    EXPECT_NEAR(r->GetResultFloat("PixRatio_y"), c.ratio.y, 1e-4);
    EXPECT_NEAR(r->GetResultFloat("MeanPixRatio"), (c.ratio.x + c.ratio.y) / 2, 1e-4);
  }
  // Pixel (r, c) of the region of centre (100, 100), size 100: source pixel (50 + r, 50 + c).
  TImageResampler* r = Make();
  ASSERT_TRUE(r->Execute(img));
  // The source pixel holds 57 + 2 · 53 = 163. The new tool has default settings, pitch 1, so the
  // value must arrive without interpolation.
  EXPECT_EQ(out.ScanLine(7)[3], kravik::matrRow<uint8_t>(img, 57)[53]);
}

TEST_F(ResamplerTest, UnusableImagesAndOlderSettings) {
  TImageResampler* r = Make();
  ArrScope scope(GlobalArrState);
  // A matrix of floats is refused like a null image: Execute returns false.
  void* f = kravik::_newMatrAlign(GlobalArrState, kravik::t::Float, 50, 50, 0);
  EXPECT_FALSE(r->Execute(f));
  EXPECT_FALSE(r->Execute(nullptr));
  // Size type 2 takes the size from the image named in SizeFrom. No such image exists, so the run
  // fails with a message instead of an exception.
  r->SizeType->Constant = 2;
  r->SizeFrom->Constant = "Nowhere";
  EXPECT_FALSE(r->Execute(Gray(100, 100)));
  EXPECT_TRUE(Said("EXCEPTION: Illegal image referred for size"));
  // Any exception of the output handler is the tool's report, not the caller's.
  TImageResampler* thrower = Make();
  thrower->OnResampled = [](TImageResampler&, TBitmap*) -> bool { throw std::out_of_range("no slot"); };
  // Starts as true, so that the false expected below must come from Execute.
  bool valid = true;
  EXPECT_NO_THROW(valid = thrower->Execute(Gray(300, 300)));
  EXPECT_FALSE(valid);
  EXPECT_TRUE(Said("EXCEPTION: no slot"));
  struct Case {
    float percent;
    XYf pitch;
  };
  // The older percentage turns into a pitch of 100 / percent, so 50 gives 2. Zero has no such
  // quotient and gives pitch 1.
  for (Case c : {Case{50, {2, 2}}, Case{0, {1, 1}}}) {
    TVrkXXInifile ini("Tools");
    ini.WriteFloat("R", "Percent", c.percent);
    TImageResampler* t = Make();
    t->ReadConfig(ini, "R");
    EXPECT_FLOAT_EQ(t->PitchXY->Value().x, c.pitch.x);
    EXPECT_FLOAT_EQ(t->PitchXY->Value().y, c.pitch.y);
    EXPECT_FALSE(ini.ValueExists("R", "Percent"));
  }
  // ROI commands.
  TZylCmd set("SET;OBJECT=ROI;VALUE={(10;20)}");
  std::string answer;
  EXPECT_TRUE(r->ExecuteCmd(set, answer));
  EXPECT_FLOAT_EQ(r->Center->Value().x, 10);
  EXPECT_FLOAT_EQ(r->Center->Value().y, 20);
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

TEST_F(CalibToolsTest, CalibrationReplacedWhileTheToolHasAReference) {
  auto* first = dynamic_cast<TExternalReference*>(list.AddTool(0, "TExternalReference", "First"));
  auto* cal = dynamic_cast<TCalibrator*>(list.AddTool(1, "TCalibrator", "Cal"));
  cal->SetReference(first);
  ASSERT_EQ(cal->Reference(), first);
  void* a = calibtest::FitScene(GlobalArrState, calibtest::GridScene());
  cal->SetCalibrationTree(a);
  // From here on `a` points to freed memory and must not be used. Replacing the calibration must
  // not drop the reference tool set earlier.
  cal->SetCalibrationTree(calibtest::FitScene(GlobalArrState, calibtest::GridScene(300, 400)));  // frees a
  EXPECT_EQ(cal->Reference(), first);
  cal->SetReference(nullptr);
  // With the reference taken away, the tool's own tree has to be the calibration it provides, and
  // the run below shows that this tree is usable.
  EXPECT_EQ(cal->GetCalibration(), cal->CalibrationTree());
  EXPECT_TRUE(cal->Execute(nullptr));
}

}  // namespace
}  // namespace zyl
