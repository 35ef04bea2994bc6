// Object matching against a point database: a model seen at a known pose is recognised with
// its pick point and angles, two instances both, the point count and RMS rules, the order of
// the results, the tool's own reference, and databases that are not plain literals or would
// make the search explode.
#include <filesystem>

#include "Geometry3DFixture.h"
#include "foundation/TextForms.h"
#include "scripting/ZylPythonEngine.h"
#include "tools/geometry3d/Combine3D.h"

namespace zyl::geo3dtest {
namespace {

// Publishes the texts "Db" and "Pos".
class TTextSource : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TGeo3DTestTexts";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    AddTextResult("Db", "Db", "");
    AddTextResult("Pos", "Pos", "");
  }
  bool Execute(void*) override {
    // The flags let a test publish a text as invalid while the other stays usable.
    SetStringValue("Db", Db, DbValid);
    SetStringValue("Pos", Pos, PosValid);
    return true;
  }
  std::string Db, Pos;
  bool DbValid = true, PosValid = true;
};

// A bracket of three points 40, 25 and 47.17 apart, picked 5 above its first point.
const char* const kBracket =
    "{'PNT_cnt':3,'Product_ID':1790,'Product_Name':'bracket','Pickup_X':0.0,'Pickup_Y':0.0,'Pickup_Z':5.0,"
    "'Pickup_x':0.0,'Pickup_y':0.0,'Pickup_z':0.0,'Class_1':'hole','PNT_1_x':0.0,'PNT_1_y':0.0,'PNT_1_z':0.0,"
    "'Class_2':'hole','PNT_2_x':40.0,'PNT_2_y':0.0,'PNT_2_z':0.0,'Class_3':'pin','PNT_3_x':0.0,'PNT_3_y':25.0,"
    "'PNT_3_z':0.0}";

class Combine3DTest : public Geometry3DFixture {
 protected:
  void SetUp() override {
    Geometry3DFixture::SetUp();
    static const bool once = RegisterCheckerTool(9953, ToolClassOf<TTextSource>(), 0);
    (void)once;
    texts = Add<TTextSource>("Texts");
    // The database is a list of object literals, here with a single one.
    texts->Db = std::string("[") + kBracket + "]";
  }
  TCombine3D* AddCombine() {
    auto* t = Add<TCombine3D>("Combine");
    t->Database = list.FindTextItem("Texts", "Db");
    t->Positions = list.FindTextItem("Texts", "Pos");
    return t;
  }
  // The bracket's points turned by `degrees` about z and moved to `at`, as detections.
  static std::string Seen(float degrees, XYZf at, const char* score = "0.9") {
    const M43f pose = PoseOf({0, 0, degrees}, at);
    // The same points and classes as in kBracket, in the same order; a change in one needs the
    // other.
    const XYZf model[3] = {{0, 0, 0}, {40, 0, 0}, {0, 25, 0}};
    const char* cls[3] = {"hole", "hole", "pin"};
    std::string s;
    for (int i = 0; i < 3; ++i) {
      const XYZf p = TransformXYZfM43f(model[i], pose);
      // Four decimals round each coordinate by at most 0.00005, well under the tolerances of the
      // tests.
      s += FormatInvariant("{'point':(%.4f,%.4f,%.4f),'class':'%s','score':%s},", p.x, p.y, p.z, cls[i], score);
    }
    return s;
  }
  // Drops the validity flag, so a test can also read the "()" of a run that found nothing.
  static std::string Text(TCustomCheckerTool& t, const std::string& name) {
    std::string s;
    bool v = false;
    t.GetStringValue(name, s, v);
    return s;
  }
  TTextSource* texts = nullptr;
};

TEST_F(Combine3DTest, ABracketIsRecognisedWithItsPickPointAndAngles) {
  // The bracket stands at z = 20 and is picked 5 above its first point, which gives the pick point
  // (1790, 50, 25) expected below.
  texts->Pos = "[" + Seen(30, {1790, 50, 20}) + "]";
  TCombine3D* t = AddCombine();
  struct Case {
    int minPoints;
    bool found;
    const char* all;
    double combinations;
  } cases[] = {
      {3, true, "({\"id\":1790,\"pickpoint\":(1790.00,50.00,25.00),\"angles\":(0.00,0.00,30.00),\"points\":3,\"rms\":0.00},)",
       3 * 3 * 2},
      {4, false, "()", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minPoints);
    // Four is more than the three points the model has, so the search has nothing to try and
    // counts 0 combinations.
    t->MinPointCount->Constant = c.minPoints;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.found) << Status(*t);
    EXPECT_EQ(Text(*t, "AllResults"), c.all);
    EXPECT_EQ(Float(*t, "ResultCount"), c.found ? 1 : 0);
    EXPECT_EQ(Float(*t, "CandidateCount"), c.found ? 1 : 0);
    EXPECT_EQ(Float(*t, "CombinationsCount"), c.combinations);
    EXPECT_EQ(Float(*t, "ObjectCount"), 1);
    EXPECT_EQ(Float(*t, "PointCount"), 3);
  }
  // The own reference is the pick pose: its origin is the pick point, its x axis turned 30°.
  t->MinPointCount->Constant = 3;
  // The last case ended without a match, so the tool has to run again before its own reference can
  // be read.
  Run();
  EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {1790, 50, 25}, 1e-3));
  // Subtracting the mapped origin removes the translation and leaves the direction of the x axis,
  // (0.866, 0.5, 0) for 30 degrees.
  const XYZf x = SubXYZf(FromOwn(*t, {1, 0, 0}), FromOwn(*t, {0, 0, 0}));
  EXPECT_TRUE(Near3(x, {std::cos(0.5235988f), std::sin(0.5235988f), 0}, 1e-4));
}

TEST_F(Combine3DTest, TwoInstancesAreBothFoundAndSorted) {
  // The second instance has both the higher position and the better score, so both sort types must
  // put it first.
  texts->Pos = "[" + Seen(0, {0, 0, 10}, "0.5") + Seen(90, {200, 0, 30}) + "]";
  TCombine3D* t = AddCombine();
  t->SetReference(src);  // its camera shows the detections
  t->MinPointCount->Constant = 3;
  struct Case {
    int sort;
    bool inv;
    // The pick height of the expected first result: 30 + 5 = 35 for the instance at x = 200, 10 +
    // 5 = 15 for the one at x = 0. It also tells the checks below which x to expect.
    float firstZ;
  } cases[] = {{0, false, 35}, {0, true, 15}, {1, false, 35}, {1, true, 15}};
  for (const Case& c : cases) {
    t->SortType->Constant = c.sort;
    t->InvSort->Constant = c.inv;
    Run();
    ASSERT_TRUE(t->ReferenceValid);
    EXPECT_EQ(Float(*t, "ResultCount"), 2);
    const std::string all = Text(*t, "AllResults");
    // Position 2 is right after the opening "({", so the match has to be the first entry and not
    // merely somewhere in the text.
    EXPECT_EQ(all.find(FormatInvariant("\"id\":1790,\"pickpoint\":(%.2f", c.firstZ == 35 ? 200.0 : 0.0)), 2u) << all;
    EXPECT_TRUE(Near3(FromOwn(*t, {0, 0, 0}), {c.firstZ == 35 ? 200.f : 0.f, 0, c.firstZ}, 1e-3));
  }
  // Drawn into the image: a mark and the description beside each matched point.
  EXPECT_EQ(CountItems(*t, "IdentifiedMark"), 6);
  EXPECT_EQ(CountItems(*t, "Description"), 6);  // beside each matched position
}

TEST_F(Combine3DTest, TolerancesAndClassesDecideWhatMatches) {
  struct Case {
    const char* name;
    std::string positions;
    // One object literal, put into a list by the loop. The third case changes the count from 3 to
    // 4, which keeps the length, so the insertion place computed from kBracket is still just
    // before the closing brace.
    std::string model;
    // At 0.1 the pair 40.4 apart still passes the distance test, as 12 · 0.1 · 40 = 48 ≥ 32.16. It
    // is the fit of all three points that fails, leaving an RMS of about 0.18.
    float maxRms;
    int points;  // of the recognised object, 0 none
  } cases[] = {
      // 40.4 apart where the model says 40: 12 · 1 · 40 = 480 ≥ |1632.16 − 1600|.
      {"within the tolerance",
       "[{'point':(0,0,0),'class':'hole','score':1},{'point':(40.4,0,0),'class':'hole','score':1},"
       "{'point':(0,25,0),'class':'pin','score':1}]",
       kBracket, 1, 3},
      {"beyond the RMS",
       "[{'point':(0,0,0),'class':'hole','score':1},{'point':(40.4,0,0),'class':'hole','score':1},"
       "{'point':(0,25,0),'class':'pin','score':1}]",
       kBracket, 0.1f, 0},
      {"a class no detection has stays unmatched",
       "[" + Seen(0, {0, 0, 0}) + "]",
       std::string(kBracket).replace(std::string(kBracket).find("'PNT_cnt':3"), 11, "'PNT_cnt':4") .insert(std::string(kBracket).size() - 1,
                                     ",'Class_4':'slot','PNT_4_x':9.0,'PNT_4_y':9.0,'PNT_4_z':0.0"),
       1, 3},
      {"wrong classes", "[{'point':(0,0,0),'class':'pin','score':1},{'point':(40,0,0),'class':'pin','score':1},"
                        "{'point':(0,25,0),'class':'hole','score':1}]",
       kBracket, 1, 0},
  };
  TCombine3D* t = AddCombine();
  // All three points must match. In the case with wrong classes at most one hole and one pin can
  // find a partner, which is not enough.
  t->MinPointCount->Constant = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    texts->Pos = c.positions;
    texts->Db = "[" + c.model + "]";
    t->MaxRMS->Constant = c.maxRms;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.points > 0) << Status(*t);
    if (c.points > 0) {
      EXPECT_NE(Text(*t, "AllResults").find(FormatInvariant("\"points\":%d", c.points)), std::string::npos);
    }
    // Finding no object is an ordinary outcome and must not be reported as an error.
    test::ExpectNoFaults(errors);
  }
}

TEST_F(Combine3DTest, InvalidTextsFailSilently) {
  texts->Pos = "[" + Seen(0, {0, 0, 0}) + "]";
  TCombine3D* t = AddCombine();
  t->MinPointCount->Constant = 3;
  texts->PosValid = false;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  // Starts as true, so the false expected below has to come from the call.
  bool valid = true;
  Float(*t, "PointCount", &valid);
  EXPECT_FALSE(valid);
  texts->PosValid = true;
  texts->DbValid = false;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  // The positions are read on their own: their count is published although the database is
  // invalid.
  EXPECT_EQ(Float(*t, "PointCount"), 3);
  Float(*t, "ObjectCount", &valid);
  EXPECT_FALSE(valid);
  EXPECT_TRUE(errors.empty());
}

TEST_F(Combine3DTest, TextsThatAreNoPlainLiteralsAreRefused) {
  // A file that the first case would create if its text were run as code. Its absence at the end
  // shows the text was only read.
  const std::string marker = (std::filesystem::temp_directory_path() / "zyl_combine3d_ran").string();
  // Removed beforehand, or a file left by an earlier run would fail the test.
  std::filesystem::remove(marker);
  texts->Pos = "[" + Seen(0, {0, 0, 0}) + "]";
  TCombine3D* t = AddCombine();
  t->MinPointCount->Constant = 3;
  struct Case {
    std::string db;
    // A part of the expected message, which differs by the stage that refuses the text.
    // float('nan') is a call and no literal, whereas 1e999 is a literal that Python reads as
    // infinity, so it fails only at the check for finite numbers.
    const char* error;
  } cases[] = {
      {"__import__('os').system('touch " + marker + "')", "EXCEPTION"},
      {"[(lambda: 1)()]", "EXCEPTION"},
      {"[{'PNT_cnt':3}]", "KeyError"},
      {"[{'PNT_cnt':100000000,'Product_ID':1}]", "PNT_cnt"},
      {"[" + std::string(kBracket).replace(std::string(kBracket).find("'PNT_1_x':0.0"), 13, "'PNT_1_x':float('nan')") + "]", "EXCEPTION"},
      {"[" + std::string(kBracket).replace(std::string(kBracket).find("'PNT_1_x':0.0"), 13, "'PNT_1_x':1e999") + "]", "finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    texts->Db = c.db;
    errors.clear();
    Run();
    EXPECT_FALSE(t->ReferenceValid);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
  errors.clear();
  EXPECT_FALSE(std::filesystem::exists(marker));
  // Nothing is left in the interpreter's main namespace.
  EXPECT_EQ(GetPythonEngine().EvalString("[n for n in globals() if n.startswith('COMBINE_3D')]"), "[]");
}

TEST_F(Combine3DTest, ASearchThatWouldExplodeStopsWithAnError) {
  // Ten model points of one class and forty detections of it, any distance allowed.
  std::string model = "{'PNT_cnt':10,'Product_ID':1,'Product_Name':'x','Pickup_X':0,'Pickup_Y':0,'Pickup_Z':0,"
                      "'Pickup_x':0,'Pickup_y':0,'Pickup_z':0";
  // The keys count from 1 up to PNT_cnt. The model's closing brace is added after the loop.
  for (int k = 1; k <= 10; ++k)
    model += FormatInvariant(",'Class_%d':'a','PNT_%d_x':%d,'PNT_%d_y':0,'PNT_%d_z':0", k, k, k, k, k);
  texts->Db = "[" + model + "}]";
  std::string pos = "[";
  // The x values differ, so no two detections coincide, and y = 7i mod 13 keeps them off a single
  // line.
  for (int i = 0; i < 40; ++i) pos += FormatInvariant("{'point':(%d,%d,0),'class':'a','score':1},", i, i * 7 % 13);
  texts->Pos = pos + "]";
  TCombine3D* t = AddCombine();
  // The distance test then allows at least 12 · 1000 · 1 = 12000, while squared distances here
  // reach at most 39² + 12² = 1665. Every pair fits and nothing cuts the search short.
  t->MaxRMS->Constant = 1000;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("too many steps"), std::string::npos) << errors[0];
  errors.clear();
}

// The bound holds for the whole search: 32 models of 18 points of one class, each small
// enough alone (about 38,000 steps against 200 detections no pair of which fits), stop the
// search together with the same error.
TEST_F(Combine3DTest, TheStepBoundHoldsOverAllModels) {
  std::string db = "[";
  for (int id = 1; id <= 32; ++id) {
    db += FormatInvariant("{'PNT_cnt':18,'Product_ID':%d,'Product_Name':'x','Pickup_X':0,'Pickup_Y':0,'Pickup_Z':0,"
                          "'Pickup_x':0,'Pickup_y':0,'Pickup_z':0", id);
    for (int k = 1; k <= 18; ++k)
      db += FormatInvariant(",'Class_%d':'a','PNT_%d_x':%d,'PNT_%d_y':0,'PNT_%d_z':0", k, k, k, k, k);
    db += "},";
  }
  texts->Db = db + "]";
  std::string pos = "[";
  // Detections are at least 1000 apart and model points at most 17, so with the small RMS below no
  // pair fits and each model costs only its pair tests.
  for (int i = 0; i < 200; ++i) pos += FormatInvariant("{'point':(%d,0,0),'class':'a','score':1},", 1000 * i);
  texts->Pos = pos + "]";
  TCombine3D* t = AddCombine();
  t->MaxRMS->Constant = 0.01f;
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  // One error for the whole search and not one per model.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("too many steps"), std::string::npos) << errors[0];
  errors.clear();
  // One such model alone is searched to its end.
  texts->Db = "[" + db.substr(1, db.find("},") + 1) + "]";
  Run();
  EXPECT_TRUE(errors.empty());
  // Zero candidates without an error means the search reached its end and was not stopped.
  EXPECT_EQ(t->GetResultFloat("CandidateCount"), 0);
  errors.clear();
}

TEST_F(Combine3DTest, StoredConfigurationKeepsTheTextsAndSettings) {
  TCombine3D* t = AddCombine();
  t->MinPointCount->Constant = 3;
  t->MaxRMS->Constant = 0.5f;
  t->SortType->Constant = 1;
  t->InvSort->Constant = true;
  t->Quick->Constant = false;
  // `t` belongs to the list before loading, so the tool is fetched again by name.
  Load(Save());
  auto* u = dynamic_cast<TCombine3D*>(list.FindTool("Combine"));
  ASSERT_NE(u, nullptr);
  // The links are stored by item name and must lead back to "Texts", on which the loaded tool
  // depends.
  EXPECT_EQ(u->Database.Name, "Db");
  EXPECT_EQ(u->Positions.Name, "Pos");
  EXPECT_EQ(u->MinPointCount->Value(), 3);
  EXPECT_EQ(u->MaxRMS->Value(), 0.5f);
  EXPECT_EQ(u->SortType->Value(), 1);
  EXPECT_TRUE(u->InvSort->Value());
  EXPECT_FALSE(u->Quick->Value());
  EXPECT_TRUE(u->DependsOn(list.FindTool("Texts")));
}

}  // namespace
}  // namespace zyl::geo3dtest
