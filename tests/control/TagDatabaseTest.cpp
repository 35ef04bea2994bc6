/*
 * Checks reading and writing configuration values through dotted tag names, and the base class
 * that answers through hooks alone. The fixture builds a fresh document with known keys before
 * each test, opens a database on it and collects the reported error texts. Tests compare the
 * returned value as well as that list, which keeps growing within a test until it is cleared.
 */
#include <gtest/gtest.h>

#include "control/TagDatabase.h"
#include "foundation/XVrk2.h"

using namespace zyl;

namespace {

class TTagDB : public ::testing::Test {
 protected:
  // Declared before db, so it is destroyed after the database that was built on it.
  TXVrk2 doc{std::string_view("Vrk")};
  std::unique_ptr<TVrk2TagDB> db;
  std::vector<std::string> errors;
  void SetUp() override {
    IVrk2& v = doc.Vrk();
    // The keys cover every type the tests read back, plus a nested section and an empty section
    // path for a key at the root.
    v.WriteBool("Tool1", "Active", false);
    v.WriteInteger("Tool1.Sub", "Count", 4);
    v.WriteFloat("Tool1", "Gain", 1.5);
    v.WriteText("Tool1", "Label", "abc");
    v.WriteInteger("", "Top", 11);
    v.WriteBinary("Tool1", "Blob", {1, 2});
    db = std::make_unique<TVrk2TagDB>(0, doc);
    db->OnError = [this](TTagDatabase*, const std::string& t) { errors.push_back(t); };
  }
};

}  // namespace

TEST_F(TTagDB, NamesSplitIntoDatabaseSectionPathAndKey) {
  std::string s, k;
  // The first part must match the database name in any case, the last part is the key, and what
  // lies between is the section path, empty for "vrk.Top".
  ASSERT_TRUE(db->SplitTag("VRK.Tool1.Sub.Count", s, k));
  EXPECT_EQ(s, "Tool1.Sub");
  EXPECT_EQ(k, "Count");
  ASSERT_TRUE(db->SplitTag("vrk.Top", s, k));
  EXPECT_EQ(s, "");
  EXPECT_EQ(k, "Top");
  // Refused are a foreign database name, a name without a key, and "Vrkx", which merely begins
  // with the right name.
  EXPECT_FALSE(db->SplitTag("Other.Tool1.Gain", s, k));
  EXPECT_FALSE(db->SplitTag("Vrk", s, k));
  EXPECT_FALSE(db->SplitTag("Vrkx.Top", s, k));
  EXPECT_TRUE(db->Exists("vRk.tool1.gain"));
  EXPECT_TRUE(db->Exists("Vrk.Top"));
  EXPECT_FALSE(db->Exists("Vrk.Tool1.Missing"));
}

TEST_F(TTagDB, ValuesComeBackInTheirStoredType) {
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Active"), TScriptVariant(false));
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Sub.Count"), TScriptVariant(int64_t{4}));
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Gain"), TScriptVariant(1.5));
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Label"), TScriptVariant(std::string("abc")));
  EXPECT_EQ(db->GetValue("Vrk.Top"), TScriptVariant(int64_t{11}));
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Missing"), TScriptVariant(int64_t{0}));
  // Must run before the blob is read: a missing key gives integer 0 silently, while a binary key
  // gives the same 0 but reports an error.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Blob"), TScriptVariant(int64_t{0}));
  EXPECT_EQ(errors, std::vector<std::string>{"Invalid property type"});
}

TEST_F(TTagDB, SettingConvertsByTheKeysType) {
  // Rows run in order on one database, so the writes to Active really switch it on, off and on
  // again. The key's stored type decides the result: "2,6" written to the integer Count accepts
  // the comma as decimal sign and rounds to 3, and integer 2 written to Gain reads back as 2.0.
  struct TCase {
    const char* tag;
    TScriptVariant value;
    TScriptVariant expected;
  } cases[] = {
      {"Vrk.Tool1.Active", std::string("1"), true},
      {"Vrk.Tool1.Active", std::string("0"), false},
      {"Vrk.Tool1.Active", true, true},
      {"Vrk.Tool1.Sub.Count", std::string("2,6"), int64_t{3}},
      {"Vrk.Tool1.Sub.Count", true, int64_t{1}},
      {"Vrk.Tool1.Gain", std::string("0.25"), 0.25},
      {"Vrk.Tool1.Gain", int64_t{2}, 2.0},
      {"Vrk.Tool1.Label", std::string("new"), std::string("new")},
      {"Vrk.Tool1.Label", int64_t{5}, std::string("5")},
  };
  for (const auto& c : cases) {
    db->SetValue(c.tag, c.value);
    EXPECT_EQ(db->GetValue(c.tag), c.expected) << c.tag;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TTagDB, FailedSetsReportWhatWentWrong) {
  db->SetValue("Vrk.Tool1.Missing", int64_t{1});
  EXPECT_EQ(errors, std::vector<std::string>{"Database Vrk: Undefined parameter name Vrk.Tool1.Missing"});
  errors.clear();
  db->SetValue("Vrk.Tool1.Gain", std::string("many"));
  // Text that can't be converted gives two reports, the conversion error first and then the
  // general one, and the old value 1.5 stays.
  EXPECT_EQ(errors, (std::vector<std::string>{"Invalid property type",
                                              "Database Vrk: Undefined parameter name Vrk.Tool1.Gain"}));
  EXPECT_EQ(db->GetValue("Vrk.Tool1.Gain"), TScriptVariant(1.5));
}

TEST(TagDatabaseBase, HooksDecideAndMissingOnesAnswerDefaults) {
  TTagDatabase db(0, "Base");
  EXPECT_FALSE(db.Exists("x"));
  EXPECT_EQ(db.GetValue("x"), TScriptVariant(int64_t{0}));
  db.SetValue("x", int64_t{1});  // no hook: nothing happens
  // The names from this hook are enough for Exists to answer. The match is exact here, so "B"
  // isn't found, unlike in the database above.
  db.OnNames = [](std::vector<std::string>& n) { n = {"a", "b"}; };
  EXPECT_TRUE(db.Exists("b"));
  EXPECT_FALSE(db.Exists("B"));
}
