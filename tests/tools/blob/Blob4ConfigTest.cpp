// Blob4's settings, results, items and actions, its stored configuration, and its commands,
// local settings, polygon files and clipboard wizard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/ToolClipboard.h"
#include "foundation/ArrBitmap.h"
#include "foundation/BitmapList.h"
#include "foundation/NamedValues.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VrkXXInifile.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/blob/Blob4Fixture.h"

namespace zyl {
namespace {

namespace fs = std::filesystem;

// Checks Blob4 apart from its measuring: the keys it stores, what it makes of older sections, its
// text commands, the LOCALS document, polygon files and the clipboard wizard. Tests start from the
// tool b that the fixture adds to list, write settings through Constant and read the effective
// ones through Value(). Configurations travel as documents: WriteConfig or a GET command produces
// one, and ReadConfig or SetObjectText applies it to the same or another tool. Polygons is the
// state most tests share between their steps, so counts expected late in a test depend on the
// steps before them.
class Blob4Config : public test::Blob4Fixture {
 protected:
  // The base adds B4 before the handlers are set, so messages from registration and from adding
  // the tool are not recorded.
  void SetUp() override {
    Blob4Fixture::SetUp();
    list.OnError = [this](TReportSender*, const std::string& text) { errors.push_back(text); };
    // Warnings land in the same vector, so a test that expects exactly one entry also proves that
    // no warning came with it.
    list.OnWarning = list.OnError;
  }
  // The tool's section as a stored document.
  std::string Stored() {
    TVrkXXInifile doc("Tools");
    b->WriteConfig(doc, "T");
    return doc.GetXml();
  }
  std::vector<std::string> errors;
};

TEST_F(Blob4Config, RegisteredAsAnAdvancedTool) {
  EXPECT_EQ(CheckerClassList().GetId("TBlob4"), 87);
  EXPECT_EQ(CheckerClassList().GetGroup("TBlob4"), 5);
  EXPECT_EQ(CheckerClassList().ConfigFrameClassOf("TBlob4"), "TBlob4Config");
  EXPECT_EQ(ToolTypeName("TBlob4"), "Blob4");
  EXPECT_TRUE(b->SupportsTemplates());
}

TEST_F(Blob4Config, SettingsAreStoredUnderTheirKeysInOrder) {
  TVrkXXInifile doc("Tools");
  b->WriteConfig(doc, "T");
  struct Key {
    const char* section;
    const char* key;
    const char* text;  // the stored text
  } keys[] = {
      {"T.Threshold", "Min", "128"},       {"T.Threshold", "MinParam", ""},
      {"T", "PercentileVI", ""},           {"T.ContourArea", "MinVI", ""},
      {"T.HoleCount", "Min", "1"},         {"T", "SmoothFactorParam", ""},
      {"T", "MorphParam", ""},             {"T.DlgNumbers", "eR", "50"},
      {"T", "GridString", "[(2;2)(0;0)(100;100)(-10;-10)]"},
      {"T", "WMorph2", "e2"},              {"T", "ROIString", ""},
      {"T.FeatureClassify", "Active", "1"}, {"T.BorderBlobs", "ActiveBorderBlobs", "0"},
  };
  for (const Key& k : keys) {
    // Several of these texts are empty, so the key's existence is tested apart from its text;
    // reading alone could not tell an empty value from a default of "".
    ASSERT_TRUE(doc.ValueExists(k.section, k.key)) << k.section << "." << k.key;
    EXPECT_EQ(doc.ReadString(k.section, k.key, "?"), k.text) << k.section << "." << k.key;
  }
  // the root keys in the order of the settings, then the lists
  std::vector<std::string> names;
  doc.ReadSection("T", names);
  // A key that is not stored gets the position names.size(), past all others, so the comparison
  // that has it on the left fails.
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  const char* order[] = {"LocalSearchArea", "WholePicture", "ThresholdType", "Bimodal", "Tops", "ClusterType",
                         "ProximityActive", "ShowIndex", "SortOrder", "ReadFileAtStartup", "WSelected",
                         "PolygonList", "ROIString", "FeatureXML"};
  // Only the relative order counts; other keys may stand between two neighbours of this list.
  for (size_t k = 0; k + 1 < std::size(order); ++k) EXPECT_LT(at(order[k]), at(order[k + 1])) << order[k];
  // FeatureXML is last and never on the left of a comparison above, so its absence would go
  // unnoticed without this check.
  EXPECT_FALSE(doc.ReadString("T", "FeatureXML", "").empty());
}

TEST_F(Blob4Config, OlderConfigurationsAndTheOldSearchAreaText) {
  TBlob4* fresh = dynamic_cast<TBlob4*>(list.AddTool(1, "TBlob4", "New"));
  // A new tool starts with 1, 1 and true. The section read below holds none of these keys, which
  // separates the defaults of a new tool from those of an older configuration.
  EXPECT_EQ(fresh->BoundingBoxMode->Value(), 1);
  EXPECT_EQ(fresh->CenterDefinition->Value(), 1);
  EXPECT_TRUE(fresh->MaxInclusive->Value());
  TVrkXXInifile doc("Tools");
  doc.WriteString("Old", "ROIString", "[(0;0)(0;10)(10;10)][(20;20)(20;30)(30;30)(30;20)]");
  // Moved away from 1 first, so that the 1 expected after ReadConfig can only come from the
  // reading.
  fresh->BoundingBoxMode->Constant = 0;
  fresh->CenterDefinition->Constant = 0;
  fresh->ReadConfig(doc, "Old");
  EXPECT_EQ(fresh->BoundingBoxMode->Value(), 1);
  EXPECT_EQ(fresh->CenterDefinition->Value(), 1);
  // Here the two defaults differ: a new tool has true, while a section without the key reads as
  // false.
  EXPECT_FALSE(fresh->MaxInclusive->Value());
  // Each bracket group of the old text becomes a polygon of its own, here one of three points and
  // one of four.
  ASSERT_EQ(fresh->Polygons.Count(), 2);
  // written back: the old text empty, the list in its document
  fresh->WriteConfig(doc, "Old");
  // The default "?" shows that the key is written with an empty text and not left out.
  EXPECT_EQ(doc.ReadString("Old", "ROIString", "?"), "");
  TBlob4* again = dynamic_cast<TBlob4*>(list.AddTool(2, "TBlob4", "Again"));
  again->ReadConfig(doc, "Old");
  EXPECT_EQ(again->Polygons.GetPolygonsText(), fresh->Polygons.GetPolygonsText());
}

// Gives each setting a value that depends on its position, saves the whole tool list, loads it
// into a second one and compares key=text lists, so two settings stored under swapped keys show up
// as well.
TEST_F(Blob4Config, EverySettingTheClassifierAndThePolygonsSurviveSaveAndLoad) {
  int k = 0;
  for (auto& v : b->DynamicValues()) {
    ++k;
    // With k = 1 a float becomes 1.25, an int 8 and a string "d1"; bools have only two values and
    // are inverted.
    if (auto* f = dynamic_cast<TDynFloat*>(v.get())) f->Constant = 0.25f + static_cast<float>(k);
    if (auto* i = dynamic_cast<TDynInt*>(v.get())) i->Constant = 7 + k;
    if (auto* s = dynamic_cast<TDynString*>(v.get())) s->Constant = "d" + std::to_string(k);
    if (auto* bo = dynamic_cast<TDynBool*>(v.get())) bo->Constant = !bo->Constant;
  }
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(1;2)(3;4)(5;7)]");
  b->Features().AddClass("A")->AddReference(std::vector<float>(TBlob4::kFeatureCount, 2.0f), "001");
  // Has to follow the loop, which inverts bools and overwrites texts, and to precede the snapshot.
  // If it were on, loading would try to read the file that Pathfile names.
  b->ReadFileAtStartup->Constant = false;  // no file to read
  std::vector<std::string> before;
  for (auto& v : b->DynamicValues()) before.push_back(v->ValueKey() + "=" + v->ToText());
  const std::string xml = test::SaveToolsXml(list);
  TChecker other;
  test::LoadToolsXml(other, xml);
  auto* c = dynamic_cast<TBlob4*>(other.FindTool("B4"));
  ASSERT_TRUE(c);
  std::vector<std::string> after;
  for (auto& v : c->DynamicValues()) after.push_back(v->ValueKey() + "=" + v->ToText());
  EXPECT_EQ(after, before);
  EXPECT_EQ(c->Polygons.GetPolygonsText(), b->Polygons.GetPolygonsText());
  ASSERT_EQ(c->Features().Count(), 1);
  EXPECT_EQ(c->Features().GetClass(0)->Name, "A");
  // Pins the number of settings. The loops above cover just what DynamicValues() lists, so a
  // setting added to or dropped from it has to be acknowledged here.
  EXPECT_EQ(b->DynamicValues().size(), 213u);
}

TEST_F(Blob4Config, ResultsItemsActionsAndFeatures) {
  const TVectorItem* cd = b->Results().FindItem("CenterDistance[3]");
  ASSERT_TRUE(cd);
  EXPECT_EQ(cd->Caption(), "CenterDistance[3]");
  const TVectorItem* ca = b->Results().FindItem("ContourArea[3]");
  ASSERT_TRUE(ca);
  EXPECT_EQ(ca->Caption(), "Contour area[3]");
  // Indexed results run from 1 to 32: number 32 is found, 33 is not.
  EXPECT_TRUE(b->Results().FindItem("Clustered[32]"));
  EXPECT_FALSE(b->Results().FindItem("Contour[33]"));
  EXPECT_EQ(b->OverlayItemColor("ConvexHull"), 0x00A5FFu);
  EXPECT_FALSE(b->OverlayItemVisible("BoundingBox"));
  EXPECT_TRUE(b->OverlayItemVisible("Contour"));
  // Returns the first action with this caption, or nullptr, so a missing action has to be caught
  // before it is dereferenced.
  auto action = [&](const std::string& caption) -> const TToolAction* {
    for (const TToolAction& a : b->Actions())
      if (a.Caption == caption) return &a;
    return nullptr;
  };
  ASSERT_TRUE(action("Clear polygon 10"));
  // The shortcut has a single digit, so polygon 10 takes the 0.
  EXPECT_EQ(action("Clear polygon 10")->ShortCut, "Ctrl+Shift+0");
  EXPECT_EQ(action("Set polygon 3")->Command, "SET;OBJECT=ROI;NUMBER=3;SOURCE=CLIPBOARD");
  ASSERT_TRUE(action("Select blob around clipboard point"));
  EXPECT_EQ(action("Select blob around clipboard point")->Command, "ClipboardWizard");
  EXPECT_EQ(action("Select blob around clipboard point")->Flags, 0);
  TFeatureList& f = b->Features();
  ASSERT_EQ(f.FeatureCount(), 20);
  EXPECT_EQ(f.ListTypeName(), "TBlob4");
  EXPECT_EQ(f.GetFeatureName(3), "Hole area");
  EXPECT_EQ(f.GetFeatureName(11), "Center.x");
  EXPECT_EQ(f.GetFeatureFuncType(10), ffCubeRoot);
  // The square root of an area grows in proportion to a length, which suits the hole area.
  EXPECT_EQ(f.GetFeatureFuncType(3), ffSquareRoot);
  EXPECT_TRUE(f.GetFeatureActive(10));
  EXPECT_FALSE(f.GetFeatureActive(11));
}

TEST_F(Blob4Config, ResultFollowsFailIfNoneUnlessThePassFails) {
  cv::Mat empty = cv::Mat::zeros(40, 40, CV_8U);
  // An image without blobs is a good result with a count of 0 as long as FailIfNone is off; the
  // same image fails once it is on.
  EXPECT_TRUE(Run(empty));
  EXPECT_EQ(R("Count"), 0);
  b->FailIfNone->Constant = true;
  EXPECT_FALSE(Run(empty));
  // an exception of the pass fails the tool whatever FailIfNone says
  b->FailIfNone->Constant = false;
  b->ActiveInterpolation->Constant = true;
  // Too large a value for this image: the pass throws, and Execute turns that into a false result
  // and a reported error, so nothing reaches the caller as an exception.
  b->Interpolation->Constant = 500;
  EXPECT_FALSE(Run(empty));
  // back() on an empty vector is undefined, hence the fatal check first.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("EXCEPTION: Interpolated image too large"), std::string::npos) << errors.back();
}

TEST_F(Blob4Config, PolygonCommands) {
  using test::RunCmd;
  std::string answer;
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(0;0)(0;10)(10;10)(10;0)]");
  b->Polygons.Add();
  // NUMBER counts from 1 and the list from 0. Setting number 5 in a list of two adds polygons
  // until five exist and fills index 4; those between stay without points.
  ASSERT_TRUE(RunCmd(*b, "SET;OBJECT=ROI;NUMBER=5;VALUE=[(1;1)(1;9)(9;5)]"));
  ASSERT_EQ(b->Polygons.Count(), 5);
  EXPECT_EQ(b->Polygons.GetPoints(4).size(), 3u);
  EXPECT_TRUE(RunCmd(*b, "GET;OBJECT=COUNT", &answer));
  EXPECT_EQ(answer, "5");
  // Cleared so that the size check below counts the messages of the next command alone.
  errors.clear();
  // 0 is a number but below the first polygon, so it is out of range; "x" below is no number at
  // all and gets a different message.
  EXPECT_FALSE(RunCmd(*b, "GET;OBJECT=ROI;NUMBER=0", &answer));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("ERROR: ExecuteCmd index \"0\" out of range"), std::string::npos);
  EXPECT_FALSE(RunCmd(*b, "GET;OBJECT=ROI;NUMBER=x", &answer));
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"x\" not valid"), std::string::npos);
  // a number that would append polygons without end is refused
  EXPECT_FALSE(RunCmd(*b, "SET;OBJECT=ROI;NUMBER=2000000000;VALUE=[(1;1)]"));
  EXPECT_EQ(b->Polygons.Count(), 5);
  EXPECT_TRUE(RunCmd(*b, "GET;OBJECT=TUPLE;NUMBER=5", &answer));
  EXPECT_EQ(answer.front(), '(');
  // CLEAR empties the polygon but keeps its place, so the list still has five and the ADD below
  // lands at index 5.
  EXPECT_TRUE(RunCmd(*b, "CLEAR;OBJECT=ROI;NUMBER=5"));
  EXPECT_TRUE(b->Polygons.GetPoints(4).empty());
  // ADD accepts the braces form too; the polygon can be read back in brackets whichever form it
  // came in.
  EXPECT_TRUE(RunCmd(*b, "ADD;OBJECT=ROI;VALUE={(2;2)(2;8)(8;8)}"));
  EXPECT_EQ(b->Polygons.GetPolygonTextAs(5, 1).front(), '[');
  EXPECT_TRUE(RunCmd(*b, "SET;OBJECT=CENTER;VALUE=((50,60),0)"));
  EXPECT_TRUE(RunCmd(*b, "GET;OBJECT=CENTER", &answer));
  // rfind with position 0 tests for a prefix: the point has to match, while the form of the angle
  // after it is left open.
  EXPECT_EQ(answer.rfind("((50,60),", 0), 0u) << answer;
  // DELETEALL takes no key; with one it goes to the framework, which knows no such command
  EXPECT_FALSE(RunCmd(*b, "DELETEALL;OBJECT=ROI"));
  // Five polygons plus the one from ADD; the refused command removed none.
  EXPECT_EQ(b->Polygons.Count(), 6);
  EXPECT_TRUE(RunCmd(*b, "DELETEALL"));
  EXPECT_EQ(b->Polygons.Count(), 0);
}

TEST_F(Blob4Config, BlobContourCommandAnswersWhatTheLastRunReported) {
  cv::Mat img = cv::Mat::zeros(40, 40, CV_8U);
  img(cv::Rect(5, 5, 4, 4)).setTo(255);
  std::string answer;
  ASSERT_TRUE(Run(img));
  // The run found the blob, but no outline is reported while ContourStrings is off. Switching it
  // on takes effect with the next run, hence the second Run.
  EXPECT_FALSE(test::RunCmd(*b, "GET;OBJECT=BLOBCONTOUR;NUMBER=1", &answer));
  b->ContourStrings->Constant = true;
  // Without it the outline has a point at every pixel edge, 2 * (4 + 4) = 16 for this square.
  b->ContourSimplify->Constant = true;
  ASSERT_TRUE(Run(img));
  ASSERT_TRUE(test::RunCmd(*b, "GET;OBJECT=BLOBCONTOUR;NUMBER=1", &answer));
  // the value's text as it reads by name: simplified to the square's four corners
  std::string byName;
  bool valid = false;
  XYfArr contour;
  ASSERT_TRUE(b->GetXYArrayValue("Contour[1]", contour, valid));
  EXPECT_EQ(contour.size(), 4u);
  EXPECT_EQ(answer, XYfArrToTuple(contour, 2));
  EXPECT_EQ(answer.front(), '(') << answer;
}

TEST_F(Blob4Config, LocalSettingsKeepLinksTheyDoNotChange) {
  using test::RunCmd;
  auto* c = dynamic_cast<TBlob4*>(list.AddTool(1, "TBlob4", "C"));
  ASSERT_TRUE(c);
  c->LocalSearchArea->Constant = true;
  c->ROIMorph->Constant = "e1";
  // The link takes precedence over the constant "e1", which is how the checks below can tell a
  // linked value from a set one.
  c->ROIMorph->SetLinkedItem(list.FindResultItem("B4.Count"));
  ASSERT_TRUE(c->ROIMorph->LinkedItem());
  b->SetFloatValue("Count", 2);
  // the linked value goes out …
  std::string locals;
  ASSERT_TRUE(RunCmd(*c, "GET;OBJECT=LOCALS", &locals));
  TVrkXXInifile doc("LOCALS");
  doc.SetXml(locals);
  EXPECT_EQ(doc.ReadString("", "ROIMorph", "?"), c->ROIMorph->Value());
  EXPECT_NE(c->ROIMorph->Value(), "e1");
  // … and a document without the key, or with the same value, keeps the link
  TVrkXXInifile none("LOCALS");
  // LocalSearchArea has to stay on in this document: with it off the other settings are not
  // applied, and the replacement further down would have no effect.
  none.WriteBool("", "LocalSearchArea", true);
  ASSERT_TRUE(c->SetObjectText("LOCALS", none.GetXml()));
  EXPECT_TRUE(c->ROIMorph->LinkedItem());
  // The comparison is with the effective value, not the constant: locals carries the text of the
  // linked count, which differs from "e1", and the link still holds.
  ASSERT_TRUE(c->SetObjectText("LOCALS", locals));
  EXPECT_TRUE(c->ROIMorph->LinkedItem());
  // a new text replaces the link
  none.WriteString("", "ROIMorph", "d2");
  ASSERT_TRUE(c->SetObjectText("LOCALS", none.GetXml()));
  EXPECT_FALSE(c->ROIMorph->LinkedItem());
  EXPECT_EQ(c->ROIMorph->Value(), "d2");
}

TEST_F(Blob4Config, LocalSettingsRoundTripAndRefuseWhatTheyMayNotSet) {
  using test::RunCmd;
  b->LocalSearchArea->Constant = true;
  b->WholePicture->Constant = true;
  b->Pathfile->Constant = "polygons/a.txt";
  b->ROIMorph->Constant = "e1";
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(0;0)(0;10)(10;10)]");
  std::string locals;
  ASSERT_TRUE(RunCmd(*b, "GET;OBJECT=LOCALS", &locals));
  auto* c = dynamic_cast<TBlob4*>(list.AddTool(1, "TBlob4", "C"));
  // as the template and storage code pass it
  ASSERT_TRUE(c->SetObjectText("LOCALS", locals)) << locals;
  std::string answer;
  EXPECT_TRUE(c->LocalSearchArea->Value());
  EXPECT_TRUE(c->WholePicture->Value());
  EXPECT_EQ(c->Pathfile->Value(), "polygons/a.txt");
  EXPECT_EQ(c->ROIMorph->Value(), "e1");
  EXPECT_EQ(c->Polygons.GetPolygonsText(), b->Polygons.GetPolygonsText());
  std::string back;
  ASSERT_TRUE(RunCmd(*c, "GET;OBJECT=LOCALS", &back));
  // The copy has to export the identical text, which also covers local settings not compared one
  // by one above.
  EXPECT_EQ(back, locals);
  // a document that is not the local settings, or that leaves the configuration's folder,
  // is refused and changes nothing
  for (const std::string& bad : {std::string("<notxml"), std::string("<?xml version=\"1.0\"?><Other/>"),
                                 [&] {
                                   std::string t = locals;
                                   const size_t p = t.find("polygons/a.txt");
                                   // Both paths have 14 characters, so the document stays well
                                   // formed and only the path is at fault. Had the path not been
                                   // found, replace would throw at npos instead of passing an
                                   // unchanged document. The lambda returns a copy, since its
                                   // deduced type drops the reference that replace gives.
                                   return t.replace(p, 14, "../../etc/pass");
                                 }()}) {
    errors.clear();
    EXPECT_FALSE(c->SetObjectText("LOCALS", bad)) << bad;
    ASSERT_EQ(errors.size(), 1u) << bad;
    EXPECT_NE(errors[0].find("LOCALS not set"), std::string::npos);
    // Path and polygon from the first, accepted document are still there after each refusal.
    EXPECT_EQ(c->Pathfile->Value(), "polygons/a.txt");
    EXPECT_EQ(c->Polygons.Count(), 1);
  }
  // the list stored as a text, as other writers keep it
  {
    TVrkXXInifile text("LOCALS");
    text.WriteBool("", "LocalSearchArea", true);
    TXPolygonList two;
    two.SetPolygonsText("[(0;0)(0;4)(4;4)][(9;9)(9;12)(12;12)]");
    text.WriteString("", "PolygonList", two.SaveToText());
    std::string why;
    // Called directly to have the reason in why, which is printed if the call fails.
    ASSERT_TRUE(c->SetLocals(text.GetXml(), why)) << why;
    // The list is replaced, not extended: one polygon before, two after, not three.
    EXPECT_EQ(c->Polygons.Count(), 2);
  }
  // with LocalSearchArea off only that changes
  TVrkXXInifile doc("LOCALS");
  doc.WriteBool("", "LocalSearchArea", false);
  doc.WriteBool("", "WholePicture", false);
  ASSERT_TRUE(c->SetObjectText("LOCALS", doc.GetXml()));
  EXPECT_FALSE(c->LocalSearchArea->Value());
  // Still true from the first document: the text document above had no such key, and the false in
  // this one is ignored.
  EXPECT_TRUE(c->WholePicture->Value());
}

TEST_F(Blob4Config, PolygonFilesStayInsideTheConfigurationFolder) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("blob4_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  // Relative polygon file names are resolved against this folder.
  list.BasePath = dir.string();
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(0;0)(0;10)(10;10)]");
  b->Polygons.SetPolygonText(b->Polygons.Add(), "[(20;20)(20;30)(30;30)(30;20)]");
  const std::string text = b->Polygons.GetPolygonsText();
  ASSERT_TRUE(b->SavePolygonFile("sub/p.txt"));
  b->Polygons.Clear();
  ASSERT_TRUE(b->LoadPolygonFile("sub/p.txt"));
  EXPECT_EQ(b->Polygons.GetPolygonsText(), text);
  // An empty name is answered with false, while a path outside the folder or a missing file
  // throws.
  EXPECT_FALSE(b->LoadPolygonFile(""));
  EXPECT_THROW(b->LoadPolygonFile("../outside.txt"), std::runtime_error);
  EXPECT_THROW(b->SavePolygonFile("/tmp/outside.txt"), std::runtime_error);
  EXPECT_THROW(b->LoadPolygonFile("missing.txt"), std::runtime_error);
  // the text ends at a zero byte
  {
    std::ofstream f(dir / "zero.txt", std::ios::binary);
    // The zero is streamed as a character of its own, because a literal containing it would be
    // written only up to that point.
    f << "[(0;0)(0;5)(5;5)]" << '\0' << "[(9;9)(9;19)(19;19)]";
  }
  ASSERT_TRUE(b->LoadPolygonFile("zero.txt"));
  // Only the polygon before the zero byte counts, and it replaces the two loaded earlier.
  EXPECT_EQ(b->Polygons.Count(), 1);
  // read when the settings are read; a file that cannot be read is reported, the load goes on
  b->ReadFileAtStartup->Constant = true;
  b->Pathfile->Constant = "sub/p.txt";
  TVrkXXInifile doc("Tools");
  b->WriteConfig(doc, "T");
  b->Polygons.Clear();
  b->ReadConfig(doc, "T");
  // The section itself stores the single polygon from zero.txt, yet two come back: the file read
  // at startup wins over the stored list.
  EXPECT_EQ(b->Polygons.GetPolygonsText(), text);
  b->Pathfile->Constant = "gone.txt";
  b->WriteConfig(doc, "T");
  errors.clear();
  b->ReadConfig(doc, "T");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Error reading file: gone.txt"), std::string::npos);
  // With the file missing, the list stored in the section stays in force.
  EXPECT_EQ(b->Polygons.GetPolygonsText(), text);
  fs::remove_all(dir);
}

TEST_F(Blob4Config, ClipboardWizardOutlinesTheBlobUnderThePoint) {
  cv::Mat img = cv::Mat::zeros(60, 60, CV_8U);
  img(cv::Rect(10, 20, 20, 10)).setTo(200);  // rows 20 … 29, columns 10 … 29
  img(cv::Rect(40, 40, 8, 8)).setTo(200);
  TBitmapList bitmaps;
  auto bmp = std::make_unique<TArrBitmap>("img");
  void* a = kravik::matToArr(GlobalArrState, img, kravik::t::uint8);
  kravik::_unchainArr(GlobalArrState, a);
  // The array goes to the bitmap and not into images, so TearDown does not delete it.
  bmp->SetArr(a);
  bitmaps.Add(std::move(bmp));
  TImageCache cache(&bitmaps);
  cache.SetCount(bitmaps.Count());
  list.SetImageCache(&cache);
  // The point is (row;column): row 25, column 15 lies in the first blob, while row 15, column 25
  // would miss it.
  ClipboardText().SetText("{(25;15)}");
  EXPECT_TRUE(test::RunCmd(*b, "ClipboardWizard"));
  // cache is local and list outlives it, so the pointer is taken back before the test ends.
  list.SetImageCache(nullptr);
  // the stored set 1: 100 … 256 dilated twice
  ASSERT_GE(b->AutoselectPolygon.size(), 4u);
  float r0 = 1e9, r1 = -1e9, c0 = 1e9, c1 = -1e9;
  for (const XYf& p : b->AutoselectPolygon) r0 = std::min(r0, p.x), r1 = std::max(r1, p.x), c0 = std::min(c0, p.y), c1 = std::max(c1, p.y);
  // Outlines run along pixel edges: rows 20 to 29 span 19.5 to 29.5, and two dilations of one
  // pixel give 17.5 to 31.5. Columns 10 to 29 become 7.5 to 31.5 in the same way.
  EXPECT_FLOAT_EQ(r0, 17.5f);
  EXPECT_FLOAT_EQ(r1, 31.5f);
  EXPECT_FLOAT_EQ(c0, 7.5f);
  EXPECT_FLOAT_EQ(c1, 31.5f);
  // the outline is on the clipboard, in braces
  const std::string clip = ClipboardText().GetText();
  EXPECT_EQ(clip.front(), '{');
  int kind = -1;
  // Reading the clipboard text back has to give as many points as the tool holds.
  EXPECT_EQ(StrToXYfArrWithKind(clip, 0, kind).size(), b->AutoselectPolygon.size());
  // no blob under the point: nothing changes
  ClipboardText().SetText("{(2;2)}");
  list.SetImageCache(&cache);
  const XYfArr before = b->AutoselectPolygon;
  EXPECT_FALSE(b->SelectBlobAtClipboardPoint());
  list.SetImageCache(nullptr);
  EXPECT_EQ(b->AutoselectPolygon.size(), before.size());
}

}  // namespace
}  // namespace zyl
