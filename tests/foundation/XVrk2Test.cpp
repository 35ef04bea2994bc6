/*
 * Tests TXVrk2, which adds section copying, XML replacement, error events and file handling to an
 * IVrk2 store. It also defines the store that fails on demand, which the Inifile tests use through
 * MakeFailingVrk. Much of the checking concerns what survives a failure: the old content must
 * stay, no temporary section may be left over, and the error must come out in the expected way.
 * That way differs by method: SetSectionXml throws, SetXml calls OnError, and LoadFromFile only
 * answers false.
 */
#include "foundation/XVrk2.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace zyl::vrktest {

// A store that forwards to a real one and fails the operations a predicate picks
// (called with the operation's name and its first two text arguments).
using FailWhen = std::function<bool(std::string_view op, std::string_view a, std::string_view b)>;

// Checked operations ask the predicate before they forward, so an injected failure leaves the real
// store untouched. Existence tests, name lists, the Get calls for single values and the binary
// calls skip the predicate, which lets a test inspect the content while failures are switched on.
class FailingVrk final : public IVrk2 {
 public:
  FailingVrk(FailWhen when) : real_(CreateVrk2()), when_(std::move(when)) {}

  std::string PathSeparator() override { return real_->PathSeparator(); }
  std::string GetName() override { return real_->GetName(); }
  void SetName(std::string_view n) override { real_->SetName(n); }
  void Clear() override { Check("Clear"); real_->Clear(); }
  void SetStateFlag(int32_t f) override { real_->SetStateFlag(f); }
  void AddSection(std::string_view p, std::string_view n) override { Check("AddSection", p, n); real_->AddSection(p, n); }
  void RenameSection(std::string_view p, std::string_view o, std::string_view n) override {
    // Passes the old and the new name; the parent path is not shown to the predicate.
    Check("RenameSection", o, n);
    real_->RenameSection(p, o, n);
  }
  void DeleteSection(std::string_view p, std::string_view n) override { Check("DeleteSection", p, n); real_->DeleteSection(p, n); }
  int32_t SectionExists(std::string_view p, std::string_view n) override { return real_->SectionExists(p, n); }
  void AddBool(std::string_view s, std::string_view k, bool v) override { Check("AddBool", s, k); real_->AddBool(s, k, v); }
  bool GetBool(std::string_view s, std::string_view k) override { return real_->GetBool(s, k); }
  void AddInteger(std::string_view s, std::string_view k, int32_t v) override { Check("AddInteger", s, k); real_->AddInteger(s, k, v); }
  int32_t GetInteger(std::string_view s, std::string_view k) override { return real_->GetInteger(s, k); }
  void SetInteger(std::string_view s, std::string_view k, int32_t v) override { Check("SetInteger", s, k); real_->SetInteger(s, k, v); }
  void AddFloat(std::string_view s, std::string_view k, double v) override { Check("AddFloat", s, k); real_->AddFloat(s, k, v); }
  double GetFloat(std::string_view s, std::string_view k) override { return real_->GetFloat(s, k); }
  void AddBinary(std::string_view s, std::string_view k, const TVrkBytes& v) override { real_->AddBinary(s, k, v); }
  void AddText(std::string_view s, std::string_view k, std::string_view v) override { Check("AddText", s, k); real_->AddText(s, k, v); }
  std::string GetText(std::string_view s, std::string_view k) override { return real_->GetText(s, k); }
  void SetText(std::string_view s, std::string_view k, std::string_view v) override { Check("SetText", s, k); real_->SetText(s, k, v); }
  void DeleteProperty(std::string_view s, std::string_view k) override { Check("DeleteProperty", s, k); real_->DeleteProperty(s, k); }
  int32_t PropertyExists(std::string_view s, std::string_view k) override { return real_->PropertyExists(s, k); }
  int32_t PropertyType(std::string_view s, std::string_view k) override { return real_->PropertyType(s, k); }
  std::string GetXml() override { return real_->GetXml(); }
  void SetXml(std::string_view x) override { Check("SetXml"); real_->SetXml(x); }
  std::string GetSectionXml(std::string_view p, std::string_view n) override { Check("GetSectionXml", p, n); return real_->GetSectionXml(p, n); }
  // Only the parent path is passed on, so the predicate sees an empty second argument.
  void InsertXml(std::string_view p, std::string_view x) override { Check("InsertXml", p); real_->InsertXml(p, x); }
  void LoadFromFile(const std::string& f) override { Check("LoadFromFile", f); real_->LoadFromFile(f); }
  void SaveToFile(const std::string& f) override { Check("SaveToFile", f); real_->SaveToFile(f); }
  bool ReadBool(std::string_view s, std::string_view k, bool& f) override { Check("ReadBool", s, k); return real_->ReadBool(s, k, f); }
  void WriteBool(std::string_view s, std::string_view k, bool v) override { Check("WriteBool", s, k); real_->WriteBool(s, k, v); }
  int32_t ReadInteger(std::string_view s, std::string_view k, bool& f) override { Check("ReadInteger", s, k); return real_->ReadInteger(s, k, f); }
  void WriteInteger(std::string_view s, std::string_view k, int32_t v) override { Check("WriteInteger", s, k); real_->WriteInteger(s, k, v); }
  double ReadFloat(std::string_view s, std::string_view k, bool& f) override { Check("ReadFloat", s, k); return real_->ReadFloat(s, k, f); }
  void WriteFloat(std::string_view s, std::string_view k, double v) override { Check("WriteFloat", s, k); real_->WriteFloat(s, k, v); }
  std::string ReadText(std::string_view s, std::string_view k, bool& f) override { Check("ReadText", s, k); return real_->ReadText(s, k, f); }
  void WriteText(std::string_view s, std::string_view k, std::string_view v) override { Check("WriteText", s, k); real_->WriteText(s, k, v); }
  TVrkBytes ReadBinary(std::string_view s, std::string_view k, bool& f) override { return real_->ReadBinary(s, k, f); }
  void WriteBinary(std::string_view s, std::string_view k, const TVrkBytes& v) override { real_->WriteBinary(s, k, v); }
  std::vector<std::string> SectionNames(std::string_view s) override { return real_->SectionNames(s); }
  std::vector<std::string> PropertyNames(std::string_view s) override { return real_->PropertyNames(s); }
  TVrkBytes BinaryPropertyValue(std::string_view s, std::string_view k) override { return real_->BinaryPropertyValue(s, k); }

 private:
  // Asks the predicate once per checked operation, so a predicate may keep a count of its calls.
  // An empty predicate means that nothing fails; without the first test, calling it would throw
  // std::bad_function_call.
  void Check(std::string_view op, std::string_view a = {}, std::string_view b = {}) {
    if (when_ && when_(op, a, b)) throw EVrkError("injected failure in " + std::string(op));
  }
  std::unique_ptr<IVrk2> real_;
  FailWhen when_;
};

// The caller owns the store. Whatever the predicate captures by reference must live at least as
// long.
std::unique_ptr<IVrk2> MakeFailingVrk(FailWhen when) {
  return std::make_unique<FailingVrk>(std::move(when));
}

}  // namespace zyl::vrktest

namespace {

using namespace zyl;
namespace fs = std::filesystem;

// Records messages and also checks that the sender is the document attached to. The handler refers
// to both objects, so neither may go away while errors can still be raised.
struct Events {
  std::vector<std::string> msgs;
  void Attach(TXVrk2& d) {
    d.OnError = [this, &d](TXVrk2* sender, const std::string& m) {
      EXPECT_EQ(sender, &d);
      msgs.push_back(m);
    };
  }
};

// The split is at the last dot: a..b gives the parent a. with its dot, and the name b. A path
// without a dot has an empty parent, just like one with a single leading dot.
TEST(XVrk2Paths, SplitSectionPath) {
  struct {
    const char* path;
    const char* parent;
    const char* name;
  } cases[] = {
      {"a.b.c", "a.b", "c"}, {"abc", "", "abc"}, {".abc", "", "abc"},
      {"a.", "a", ""},       {"", "", ""},       {"a..b", "a.", "b"},
  };
  for (const auto& c : cases) {
    auto [p, n] = TXVrk2::SplitSectionPath(c.path);
    EXPECT_EQ(p, c.parent) << c.path;
    EXPECT_EQ(n, c.name) << c.path;
    EXPECT_EQ(TXVrk2::ParentPath(c.path), c.parent);
  }
}

TEST(XVrk2Document, CreationNameAndHeader) {
  TXVrk2 d;
  EXPECT_EQ(d.GetName(), "XVrk2");
  EXPECT_EQ(d.Header(), "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>");
  TXVrk2 n("-");
  // An empty document still has its root element, and lines end in CR LF, the last one included.
  EXPECT_EQ(n.GetXml(),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n<VRK name=\"-\">\r\n</VRK>\r\n");
}

// Only the start of the text counts: the bare declaration passes without any root element after
// it. A leading blank, a shorter declaration, a lower-case tag and a cut-off tag are all refused.
TEST(XVrk2Document, HeaderCheck) {
  TXVrk2 d;
  struct {
    std::string text;
    bool valid;
  } cases[] = {
      {d.GetXml(), true},
      {"<VRK name=\"x\"></VRK>", true},
      {"<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>", true},
      {" <VRK name=\"x\"></VRK>", false},
      {"<?xml version=\"1.0\"?><VRK name=\"x\"/>", false},
      {"<vrk name=\"x\"/>", false},
      {"<VRK", false},
  };
  for (const auto& c : cases) EXPECT_EQ(d.IsValidXmlHeader(c.text), c.valid) << c.text;
  // Gives back the declaration that the text starts with, or nothing if the text begins at the
  // root element.
  EXPECT_EQ(d.HeaderPrefix(d.GetXml()), d.Header());
  EXPECT_EQ(d.HeaderPrefix("<VRK name=\"x\"/>"), "");
}

TEST(XVrk2Document, TempNamesAndForceSection) {
  TXVrk2 d;
  EXPECT_EQ(d.GetTempSectionName(""), "_tmp");
  // Creates all missing levels of the path, not just the last one.
  d.ForceSection("a.b.c");
  d.ForceSection("A.B.d");  // existing levels are found whatever their case
  EXPECT_EQ(d.Vrk().SectionNames(""), std::vector<std::string>{"a"});
  EXPECT_EQ(d.Vrk().SectionNames("a.b"), (std::vector<std::string>{"c", "d"}));
  // The empty path stands for the root, so there is nothing to create and no error.
  d.ForceSection("");
  d.ForceSection("a._tmp");
  d.ForceSection("a._tmp1");
  // The first free name is taken: _tmp and _tmp1 are in use, which leaves _tmp2.
  EXPECT_EQ(d.GetTempSectionName("a"), "_tmp2");
}

// Q already has a child X, the same name as the source P.X. A copy to Q.Y that put the source into
// Q under its own name would collide with that child.
class XVrk2Copy : public ::testing::Test {
 protected:
  void SetUp() override {
    events.Attach(d);
    IVrk2& v = d.Vrk();
    v.WriteInteger("P.X", "Source", 1);
    v.WriteText("P.X.Deep", "T", "deep");
    v.WriteInteger("Q.X", "Other", 2);
    v.WriteInteger("Q.Y", "Old", 3);
  }
  TXVrk2 d;
  Events events;
};

TEST_F(XVrk2Copy, ReplacesTheDestinationAndKeepsItsNeighbours) {
  ASSERT_TRUE(d.CopySection("P.X", "Q.Y"));
  IVrk2& v = d.Vrk();
  EXPECT_EQ(v.GetInteger("Q.Y", "Source"), 1);
  EXPECT_EQ(v.GetText("Q.Y.Deep", "T"), "deep");
  EXPECT_EQ(v.PropertyExists("Q.Y", "Old"), 0);  // replaced, not merged
  EXPECT_EQ(v.GetInteger("Q.X", "Other"), 2);    // same-named child of Q untouched
  EXPECT_EQ(v.PropertyExists("Q.X", "Source"), 0);
  EXPECT_EQ(v.GetInteger("P.X", "Source"), 1);
  // Shows at once that the order is kept and that no temporary section stays behind.
  EXPECT_EQ(v.SectionNames("Q"), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(events.msgs.empty());
}

// The last part of the destination path supplies the new name, so the copy is called x although
// the source is X.
TEST_F(XVrk2Copy, CreatesMissingParentsAndKeepsTheDestinationsCase) {
  ASSERT_TRUE(d.CopySection("P.X", "New.Levels.x"));
  EXPECT_EQ(d.Vrk().SectionNames("New.Levels"), std::vector<std::string>{"x"});
  EXPECT_EQ(d.Vrk().GetInteger("new.levels.X", "Source"), 1);
}

// The paths differ only in case and so mean one section. A refusal answers false without an error
// event, and comparing the whole XML proves that nothing was created on the way.
TEST_F(XVrk2Copy, RefusesSamePathAndMissingSource) {
  std::string before = d.GetXml();
  EXPECT_FALSE(d.CopySection("P.X", "p.x"));
  EXPECT_FALSE(d.CopySection("P.Nope", "Q.Z"));
  EXPECT_EQ(d.GetXml(), before);
  EXPECT_TRUE(events.msgs.empty());
}

TEST_F(XVrk2Copy, OntoItsOwnAncestorOrDescendant) {
  // The source lies inside the section it replaces, so its content must be secured before the old
  // P goes away.
  ASSERT_TRUE(d.CopySection("P.X", "P"));
  EXPECT_EQ(d.Vrk().GetInteger("P", "Source"), 1);
  EXPECT_EQ(d.Vrk().GetText("P.Deep", "T"), "deep");
  EXPECT_EQ(d.Vrk().SectionExists("P", "X"), 0);
  // The reverse case: the destination lies inside the source. The copy must be of Q as it was
  // before Inner existed, otherwise it would contain itself.
  ASSERT_TRUE(d.CopySection("Q", "Q.Y.Inner"));
  EXPECT_EQ(d.Vrk().GetInteger("Q.Y.Inner.X", "Other"), 2);
  EXPECT_EQ(d.Vrk().GetInteger("Q.Y", "Old"), 3);
  EXPECT_EQ(d.Vrk().SectionExists("Q.Y.Inner.Y", "Inner"), 0);
}

TEST(XVrk2CopyFailure, LosesNothingWhereverItFails) {
  // Each step of the copy fails once in turn; the destination must survive every time.
  const char* ops[] = {"GetSectionXml", "InsertXml", "RenameSection"};
  for (const char* op : ops) {
    for (int which = 0; which < 2; ++which) {
      // Starts at zero for each round, as each round has a new document.
      int renames = 0;
      TXVrk2 d(vrktest::MakeFailingVrk([&](std::string_view o, std::string_view, std::string_view) {
        if (o != op) return false;
        // Other operations fail on each call, so the value of which makes a difference only for
        // renames: 0 fails the first and 1 the second. Any later rename goes through, which leaves
        // room for undoing the first.
        return o != "RenameSection" || renames++ == which;
      }));
      Events events;
      events.Attach(d);
      // The setup passes because WriteInteger is not among the operations made to fail.
      d.Vrk().WriteInteger("P.X", "Source", 1);
      d.Vrk().WriteInteger("Q.Y", "Old", 3);
      d.Vrk().WriteInteger("Q.Z", "Sibling", 4);
      EXPECT_FALSE(d.CopySection("P.X", "Q.Y")) << op << which;
      EXPECT_EQ(d.Vrk().GetInteger("Q.Y", "Old"), 3) << op << which;
      EXPECT_EQ(d.Vrk().PropertyExists("Q.Y", "Source"), 0) << op << which;
      EXPECT_EQ(d.Vrk().SectionNames("Q"), (std::vector<std::string>{"Y", "Z"})) << op << which;
      // Exactly one message per failed copy, naming both paths, whichever step went wrong.
      EXPECT_EQ(events.msgs, std::vector<std::string>{"Error copying P.X to Q.Y"}) << op << which;
    }
  }
}

TEST(XVrk2SectionXml, GetAndSet) {
  TXVrk2 d("Doc");
  d.Vrk().WriteInteger("A.B", "X", 1);
  d.Vrk().WriteInteger("A.C", "Y", 2);
  // The empty path means the whole document, while an unknown section gives an empty text and no
  // error.
  EXPECT_EQ(d.GetSectionXml(""), d.GetXml());
  EXPECT_EQ(d.GetSectionXml("A.Nope"), "");
  std::string b = d.GetSectionXml("A.B");
  ASSERT_FALSE(b.empty());

  // Onto another path: the path names the section, whatever the text's root says.
  d.SetSectionXml("Z.Copy", b);
  EXPECT_EQ(d.Vrk().SectionNames("Z"), std::vector<std::string>{"Copy"});
  EXPECT_EQ(d.Vrk().GetInteger("Z.Copy", "X"), 1);
  // Replacing an existing section drops its old content.
  d.SetSectionXml("A.C", b);
  EXPECT_EQ(d.Vrk().PropertyExists("A.C", "Y"), 0);
  EXPECT_EQ(d.Vrk().GetInteger("A.C", "X"), 1);
  // An empty text leaves an empty section.
  d.SetSectionXml("A.C", "");
  EXPECT_EQ(d.Vrk().SectionExists("A", "C"), 1);
  EXPECT_TRUE(d.Vrk().PropertyNames("A.C").empty());
  // An empty text also creates the section, with its parent, if the path does not exist yet.
  d.SetSectionXml("New.Empty", "");
  EXPECT_EQ(d.Vrk().SectionExists("New", "Empty"), 1);

  // The empty path replaces everything but keeps the document's name.
  d.SetSectionXml("", "<VRK name=\"Other\"><Integer name=\"R\">5</Integer></VRK>");
  EXPECT_EQ(d.GetName(), "Doc");
  EXPECT_EQ(d.Vrk().GetInteger("", "R"), 5);
  // The sections made above are gone: the content was replaced, not merged.
  EXPECT_TRUE(d.Vrk().SectionNames("").empty());
}

TEST(XVrk2SectionXml, BadTextsChangeNothing) {
  TXVrk2 d("Doc");
  Events events;
  events.Attach(d);
  d.Vrk().WriteInteger("A", "X", 1);
  std::string before = d.GetXml();
  // Caught by hand to compare the message, since EXPECT_THROW looks only at the type.
  try {
    d.SetSectionXml("A", " <VRK name=\"A\"/>");
    FAIL() << "accepted a bad header";
  } catch (const EVrkError& e) {
    EXPECT_STREQ(e.what(), "Invalid VRKXML header");
  }
  // This header is valid, so the failure comes later, from a value that is no integer. The old
  // section must still be intact by then.
  EXPECT_THROW(d.SetSectionXml("A", "<VRK name=\"A\"><Integer name=\"X\">no</Integer></VRK>"), EVrkError);
  EXPECT_EQ(d.GetXml(), before);
  // The exception already tells the caller, so the event must not report the same error again.
  EXPECT_TRUE(events.msgs.empty());
}

TEST(XVrk2SetXml, EmptyClearsAndErrorsGoToTheEvent) {
  TXVrk2 d("Doc");
  Events events;
  events.Attach(d);
  d.Vrk().WriteInteger("A", "X", 1);
  d.SetXml("<VRK name=\"A\"><Section name=\"unclosed\"></VRK>");
  // The message carries the name of the document, not the name in the rejected text.
  EXPECT_EQ(events.msgs, std::vector<std::string>{"VrkXml error for Doc"});
  EXPECT_EQ(d.Vrk().GetInteger("A", "X"), 1);
  d.SetXml("");
  EXPECT_TRUE(d.Vrk().SectionNames("").empty());
  TXVrk2 silent;
  // Without a handler the error is swallowed; SetXml does not fall back on throwing.
  EXPECT_NO_THROW(silent.SetXml("garbage"));
}

// Gives each test a directory of its own, named after the process and the test, so tests running
// side by side cannot disturb each other.
class XVrk2Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("xvrk2-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* n) const { return (dir_ / n).string(); }
  static std::string Read(const std::string& p) {
    // Binary mode keeps line ends as they are, so the text can be compared byte for byte.
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// A file that does not exist counts as success, and it replaces the content: the section written
// before the load is gone.
TEST_F(XVrk2Files, MissingFileIsAnEmptyDocument) {
  TXVrk2 d;
  d.Vrk().WriteInteger("A", "X", 1);
  EXPECT_TRUE(d.LoadFromFile(Path("none.vrk")));
  EXPECT_TRUE(d.Vrk().SectionNames("").empty());
  EXPECT_TRUE(d.Vrk().PropertyNames("A").empty());
}

// The three texts fail in different ways: sections left open, a foreign declaration and root, and
// a fraction where an integer is required.
TEST_F(XVrk2Files, BadFilesAnswerFalseAndStayOnDisk) {
  const char* texts[] = {
      "<VRK name=\"d\"><Section name=\"a\">",
      "<?xml version=\"1.0\"?><Settings><A/></Settings>",
      "<VRK name=\"d\"><Integer name=\"i\">1.5</Integer></VRK>",
  };
  for (const char* t : texts) {
    {
      // The braces close the stream, so the text has reached the file before it is loaded.
      std::ofstream f(Path("bad.vrk"), std::ios::binary);
      f << t;
    }
    TXVrk2 d;
    Events events;
    events.Attach(d);
    d.Vrk().WriteInteger("A", "X", 1);
    EXPECT_FALSE(d.LoadFromFile(Path("bad.vrk"))) << t;
    // A failed load keeps the content held in memory, unlike a missing file, which empties it.
    EXPECT_EQ(d.Vrk().GetInteger("A", "X"), 1);
    EXPECT_TRUE(events.msgs.empty());
    EXPECT_EQ(Read(Path("bad.vrk")), t);
  }
}

TEST_F(XVrk2Files, SaveAndLoad) {
  TXVrk2 d("Cfg");
  d.Vrk().WriteFloat("A", "F", 0.1);
  ASSERT_TRUE(d.SaveToFile(Path("c.vrk")));
  TXVrk2 e;
  ASSERT_TRUE(e.LoadFromFile(Path("c.vrk")));
  // The name comes from the file and replaces the default one.
  EXPECT_EQ(e.GetName(), "Cfg");
  EXPECT_EQ(e.Vrk().GetFloat("A", "F"), 0.1);
  // The parent directory does not exist; saving answers false instead of throwing.
  EXPECT_FALSE(d.SaveToFile(Path("no/such/dir.vrk")));
}

}  // namespace
