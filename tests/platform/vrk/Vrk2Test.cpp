/*
 * Exercises a tree of named sections and typed properties that is written to and read from XML,
 * both as in-memory text and as files. Fixture tests work in a private directory. Most build a
 * document through the write and add calls, then read it back from a second document, from the raw
 * file bytes or from the listing calls. Others hand it broken input and check that an EVrkError
 * leaves the earlier content in place. The last test needs no files and checks the limit on
 * section depth.
 */
#include "platform/vrk/Vrk2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using namespace zyl;
namespace fs = std::filesystem;

// Exact text of a document without content, compared byte for byte with both GetXml and the saved
// file. The CR LF pairs are part of the expectation, and the name is the one the test sets first,
// as a new document starts out with another.
const std::string kEmpty =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n"
    "<VRK name=\"-\">\r\n"
    "</VRK>\r\n";

// Gives each test its own scratch directory. The process id and the test name in the path keep
// tests apart when several processes run them at once.
class Vrk2Store : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vrk2store-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left if it died before TearDown.
    // Tests that count directory entries depend on an empty start.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // Binary mode keeps CR LF pairs and single bytes as they are on disk. A file that can't be
  // opened yields an empty string, not an error.
  static std::string ReadFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The stream closes when the function returns, so the data is complete on disk before a
  // following load opens the file.
  static void WriteFile(const std::string& p, const std::string& data) {
    std::ofstream f(p, std::ios::binary);
    f << data;
  }
  fs::path dir_;
};

TEST_F(Vrk2Store, EmptyDocumentIsTheThreeLineForm) {
  auto v = CreateVrk2();
  EXPECT_EQ(v->GetName(), "XVrk2");
  v->SetName("-");
  EXPECT_EQ(v->GetXml(), kEmpty);
  v->SaveToFile(Path("e.vrk"));
  EXPECT_EQ(ReadFile(Path("e.vrk")), kEmpty);
}

TEST_F(Vrk2Store, TypedValuesRoundTripThroughAFile) {
  // Values that break careless formatting: fractions with no exact decimal form, negative zero,
  // the smallest denormal, the largest finite number and infinity. NaN is written separately
  // because it never compares equal to itself.
  const double doubles[] = {0.1,
                            1.0 / 3.0,
                            -0.0,
                            1e-300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            -123456789.125,
                            std::numeric_limits<double>::infinity()};
  // Texts that XML would alter if written plainly: outer blanks, markup characters, and carriage
  // returns, which a parser otherwise turns into line feeds. The blank after \x1F is needed, since
  // the e of "end" is a hex digit and would be taken into the escape.
  const std::string texts[] = {"",
                               "  padded\t ",
                               "<&>\"'",
                               "line1\r\nline2\nline3\r",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               "ctl\x01\x1F end"};
  TVrkBytes bytes;
  // One of each byte value, 0 to 255, so a binary value can't pass if zero bytes or high bytes are
  // lost.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));

  auto v = CreateVrk2();
  v->SetName("Doc \xC3\xA4<\"");
  v->WriteBool("A", "B1", true);
  v->WriteBool("A", "B0", false);
  v->WriteInteger("A", "IMin", std::numeric_limits<int32_t>::min());
  v->WriteInteger("A", "IMax", std::numeric_limits<int32_t>::max());
  for (size_t i = 0; i < std::size(doubles); ++i) v->WriteFloat("A.D", "d" + std::to_string(i), doubles[i]);
  v->WriteFloat("A.D", "nan", std::numeric_limits<double>::quiet_NaN());
  for (size_t i = 0; i < std::size(texts); ++i) v->WriteText("A.T", "t" + std::to_string(i), texts[i]);
  v->WriteBinary("A", "Bin", bytes);
  v->WriteBinary("A", "Empty", {});
  v->AddSection("", "[:XIndex]");
  // Zeta is added before alpha so that the listing after loading tells creation order from sorted
  // order.
  v->AddSection("", "Zeta");
  v->AddSection("", "alpha");
  v->SaveToFile(Path("t.vrk"));

  auto w = CreateVrk2();
  w->LoadFromFile(Path("t.vrk"));
  EXPECT_EQ(w->GetName(), "Doc \xC3\xA4<\"");
  EXPECT_EQ(w->SectionNames(""), (std::vector<std::string>{"A", "[:XIndex]", "Zeta", "alpha"}));
  // Properties come back in the order written, and the subsections D and T are listed only by
  // SectionNames.
  EXPECT_EQ(w->PropertyNames("A"),
            (std::vector<std::string>{"B1", "B0", "IMin", "IMax", "Bin", "Empty"}));
  EXPECT_EQ(w->SectionNames("A"), (std::vector<std::string>{"D", "T"}));
  EXPECT_EQ(w->PropertyType("A", "B1"), vrkBool);
  EXPECT_TRUE(w->GetBool("A", "B1"));
  EXPECT_FALSE(w->GetBool("A", "B0"));
  EXPECT_EQ(w->PropertyType("A", "IMin"), vrkInteger);
  EXPECT_EQ(w->GetInteger("A", "IMin"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(w->GetInteger("A", "IMax"), std::numeric_limits<int32_t>::max());
  for (size_t i = 0; i < std::size(doubles); ++i) {
    std::string k = "d" + std::to_string(i);
    EXPECT_EQ(w->PropertyType("A.D", k), vrkFloat);
    double d = w->GetFloat("A.D", k);
    // Compares the bits, because == would accept 0.0 where -0.0 was written.
    EXPECT_EQ(std::memcmp(&d, &doubles[i], sizeof d), 0) << k << " = " << doubles[i];
  }
  EXPECT_TRUE(std::isnan(w->GetFloat("A.D", "nan")));
  for (size_t i = 0; i < std::size(texts); ++i) {
    std::string k = "t" + std::to_string(i);
    EXPECT_EQ(w->PropertyType("A.T", k), vrkText);
    EXPECT_EQ(w->GetText("A.T", k), texts[i]) << k;
  }
  EXPECT_EQ(w->PropertyType("A", "Bin"), vrkBinary);
  EXPECT_EQ(w->BinaryPropertyValue("A", "Bin"), bytes);
  EXPECT_TRUE(w->BinaryPropertyValue("A", "Empty").empty());
  // A document read back writes the same text again.
  EXPECT_EQ(w->GetXml(), v->GetXml());
}

TEST_F(Vrk2Store, FilesAreIso88591WithReferencesAndCrLf) {
  auto v = CreateVrk2();
  v->WriteText("S", "K", "\xC3\xA4\xE2\x82\xAC");  // a-umlaut, euro sign
  v->SaveToFile(Path("l.vrk"));
  std::string raw = ReadFile(Path("l.vrk"));
  // The umlaut has a Latin-1 byte, E4, and is stored as such. The euro sign, U+20AC or 8364 in
  // decimal, has none and becomes a numeric reference.
  EXPECT_NE(raw.find("\xE4&#8364;"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("\xC3\xA4"), std::string::npos);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\n') {
      // The test of i comes first so that a line feed at the very start of the file doesn't read
      // before the string.
      ASSERT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  // In memory the XML text stays UTF-8.
  EXPECT_NE(v->GetXml().find("\xC3\xA4\xE2\x82\xAC"), std::string::npos);
}

TEST_F(Vrk2Store, FilesLoadInTheirDeclaredEncoding) {
  // Each case holds the raw file bytes and the UTF-8 text expected from them. With neither a
  // declaration nor an encoding named, the bytes are read as UTF-8. The windows-1252 case uses
  // byte 80, the euro sign there but a control character in ISO-8859-1, so treating the two
  // encodings as one would fail.
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><VRK name=\"d\"><Text name=\"k\">\xE4</Text></VRK>",
       "\xC3\xA4"},
      {"utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VRK name=\"d\"><Text name=\"k\">\xC3\xA4\xE2\x82\xAC</Text></VRK>",
       "\xC3\xA4\xE2\x82\xAC"},
      {"utf8 bom", "\xEF\xBB\xBF<?xml version=\"1.0\"?><VRK name=\"d\"><Text name=\"k\">\xC3\xA4</Text></VRK>",
       "\xC3\xA4"},
      {"no declaration", "<VRK name=\"d\"><Text name=\"k\">\xC3\xA4</Text></VRK>", "\xC3\xA4"},
      {"cp1252", "<?xml version='1.0' encoding='windows-1252'?><VRK name=\"d\"><Text name=\"k\">\x80\xE4</Text></VRK>",
       "\xE2\x82\xAC\xC3\xA4"},
      {"reference", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><VRK name=\"d\"><Text name=\"k\">&#8364;</Text></VRK>",
       "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("enc.vrk"), c.bytes);
    auto v = CreateVrk2();
    ASSERT_NO_THROW(v->LoadFromFile(Path("enc.vrk"))) << c.name;
    EXPECT_EQ(v->GetText("", "k"), c.expected) << c.name;
  }
}

TEST_F(Vrk2Store, BadFilesFailAndChangeNothing) {
  // Each text must be refused as a whole, even where only one value in it is wrong. The number
  // 4294967296 is 2 to the power 32 and would become 0 if cut to 32 bits. The keys k and K clash
  // because names ignore case.
  const char* bad[] = {
      "<VRK name=\"d\"><Section name=\"a\"></VRK>",                            // not well-formed
      "<?xml version=\"1.0\"?><CONFIG name=\"d\"></CONFIG>",                     // foreign root
      "<VRK name=\"d\"></VRK><VRK name=\"e\"></VRK>",                             // two roots
      "<VRK name=\"d\"><Integer name=\"i\">abc</Integer></VRK>",                  // not a number
      "<VRK name=\"d\"><Integer name=\"i\">4294967296</Integer></VRK>",           // out of range
      "<VRK name=\"d\"><Float name=\"f\">1,5</Float></VRK>",                      // not a number
      "<VRK name=\"d\"><Binary name=\"b\">ABC</Binary></VRK>",                    // odd hex
      "<VRK name=\"d\"><Widget name=\"w\"/></VRK>",                               // unknown element
      "<VRK name=\"d\"><Section name=\"a.b\"/></VRK>",                            // dotted name
      "<VRK name=\"d\"><Text name=\"k\">a<Section name=\"s\"/></Text></VRK>",     // element in a value
      "<VRK name=\"d\"><Text name=\"k\">1</Text><Text name=\"K\">2</Text></VRK>", // duplicate key
      "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?><VRK name=\"d\"></VRK>",    // unknown encoding
      "",
  };
  for (const char* text : bad) {
    WriteFile(Path("bad.vrk"), text);
    auto v = CreateVrk2();
    // A marker value: a reader that cleared or filled the document before finding the error would
    // lose it or leave other content beside it.
    v->WriteInteger("Keep", "X", 7);
    EXPECT_THROW(v->LoadFromFile(Path("bad.vrk")), EVrkError) << text;
    // In memory a text is UTF-8 whatever it declares, so only the file names the encoding.
    if (std::string(text).find("EBCDIC") == std::string::npos) {
      EXPECT_THROW(v->SetXml(text), EVrkError) << text;
    }
    EXPECT_EQ(v->GetInteger("Keep", "X"), 7) << text;
    // A failed load must not touch the file either.
    EXPECT_EQ(ReadFile(Path("bad.vrk")), text);
  }
  auto v = CreateVrk2();
  EXPECT_THROW(v->LoadFromFile(Path("missing.vrk")), EVrkError);
}

TEST_F(Vrk2Store, SaveReplacesAtomicallyAndLeavesNoTemporaries) {
  auto v = CreateVrk2();
  v->WriteInteger("S", "K", 1);
  const std::string target = Path("c.vrk");
  v->SaveToFile(target);
  ::chmod(target.c_str(), 0640);
  v->WriteInteger("S", "K", 2);
  // This save meets an existing file whose mode was set to 0640. Under the common umask 022 a
  // newly made file would get 0644, so the mode check below shows that the old permissions are
  // carried over.
  v->SaveToFile(target);
  auto w = CreateVrk2();
  w->LoadFromFile(target);
  EXPECT_EQ(w->GetInteger("S", "K"), 2);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions of the replaced file kept

  // A target that cannot be replaced: the save fails and cleans up after itself.
  fs::create_directories(dir_ / "d.vrk" / "inner");
  // The target is a directory that isn't empty, which a file can't replace. The next save fails
  // earlier, as its parent directory doesn't exist.
  EXPECT_THROW(v->SaveToFile(Path("d.vrk")), EVrkError);
  EXPECT_THROW(v->SaveToFile(Path("nodir/x.vrk")), EVrkError);
  // The iterator doesn't descend, so "inner" isn't counted, while a temporary file left beside the
  // target by any of the saves would raise the count.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);  // c.vrk and d.vrk only
  EXPECT_TRUE(fs::is_directory(dir_ / "d.vrk" / "inner"));
}

// A new file takes the user's umask; a link of the target's name is replaced, never written
// through.
TEST_F(Vrk2Store, SaveMakesNewFilesByTheUmaskAndReplacesALink) {
  auto v = CreateVrk2();
  v->WriteInteger("S", "K", 1);
  // The umask belongs to the whole process, so it is restored right after the save, before any
  // assertion can leave the test. With 077 the usual 0666 for a new file becomes 0600.
  const mode_t old = ::umask(077);
  v->SaveToFile(Path("private.vrk"));
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(Path("private.vrk").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  { std::ofstream(Path("victim")) << "outside"; }
  fs::create_symlink(Path("victim"), Path("link.vrk"));
  // Opening the link for writing would overwrite "victim". The checks below show that its text is
  // unchanged and that the link's name now belongs to an ordinary file.
  v->SaveToFile(Path("link.vrk"));
  std::ifstream in(Path("victim"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "outside");
  EXPECT_FALSE(fs::is_symlink(Path("link.vrk")));
}

// Add calls need an existing parent and an unused name, while Get, Set and Rename need an existing
// target. Deleting something absent is no error. The closing checks show that the failed calls
// added nothing.
TEST_F(Vrk2Store, OperationsFailOnWrongState) {
  auto v = CreateVrk2();
  v->AddSection("", "Main");
  v->AddInteger("Main", "I", 5);
  EXPECT_THROW(v->AddSection("", "MAIN"), EVrkError);    // names ignore case
  EXPECT_THROW(v->AddSection("Nope", "X"), EVrkError);   // parent missing
  EXPECT_THROW(v->AddSection("", "a.b"), EVrkError);
  EXPECT_THROW(v->AddSection("", ""), EVrkError);
  EXPECT_THROW(v->AddInteger("Main", "i", 6), EVrkError);
  EXPECT_THROW(v->AddText("Nope", "k", "t"), EVrkError);
  EXPECT_THROW(v->GetInteger("Main", "J"), EVrkError);
  EXPECT_THROW(v->SetText("Main", "J", "x"), EVrkError);
  EXPECT_THROW(v->PropertyType("Main", "J"), EVrkError);
  EXPECT_THROW(v->RenameSection("", "Nope", "X"), EVrkError);
  EXPECT_THROW(v->GetSectionXml("", "Nope"), EVrkError);
  EXPECT_THROW(v->WriteInteger("Main", "", 1), EVrkError);
  EXPECT_NO_THROW(v->DeleteSection("", "Nope"));
  EXPECT_NO_THROW(v->DeleteProperty("Nope", "k"));
  // Still 5, so the refused AddInteger for "i" didn't overwrite "I".
  EXPECT_EQ(v->GetInteger("main", "i"), 5);
  EXPECT_EQ(v->SectionNames(""), std::vector<std::string>{"Main"});
  EXPECT_EQ(v->PropertyNames("Main"), std::vector<std::string>{"I"});
}

// Read calls convert between types and report a missing property through found, where Get calls
// throw. A value that is present but can't be converted still throws.
TEST_F(Vrk2Store, ReadsConvertOrFail) {
  auto v = CreateVrk2();
  v->WriteText("S", "num", " 12 ");
  v->WriteText("S", "word", "abc");
  v->WriteText("S", "yes", "True");
  v->WriteFloat("S", "f", 2.5);
  v->WriteInteger("S", "two", 2);
  bool found = false;
  EXPECT_EQ(v->ReadInteger("S", "num", found), 12);
  EXPECT_TRUE(found);
  EXPECT_DOUBLE_EQ(v->ReadFloat("S", "num", found), 12.0);
  EXPECT_THROW(v->ReadInteger("S", "word", found), EVrkError);
  EXPECT_THROW(v->ReadFloat("S", "word", found), EVrkError);
  EXPECT_THROW(v->ReadBool("S", "word", found), EVrkError);
  EXPECT_THROW(v->ReadBinary("S", "word", found), EVrkError);
  EXPECT_TRUE(v->ReadBool("S", "yes", found));
  EXPECT_TRUE(v->ReadBool("S", "two", found));
  EXPECT_EQ(v->ReadInteger("S", "f", found), 2);  // nearest, halves to even
  EXPECT_EQ(v->ReadText("S", "f", found), "2.5");
  // found is true from the reads before, so the call must reset it. The returned value isn't
  // checked, as it means nothing here.
  v->ReadInteger("S", "missing", found);
  EXPECT_FALSE(found);
  v->ReadInteger("No.Such", "k", found);
  EXPECT_FALSE(found);
  // Reading from a missing path must not create its sections, unlike writing to one.
  EXPECT_EQ(v->SectionExists("No", "Such"), 0);
  // A write replaces a property of another type, keeping its place.
  v->WriteInteger("S", "word", 3);
  EXPECT_EQ(v->PropertyType("S", "word"), vrkInteger);
  EXPECT_EQ(v->PropertyNames("S")[1], "word");
  // Writes create missing levels; leading full stops name the root.
  v->WriteInteger(".P.Q", "X", 1);
  EXPECT_EQ(v->SectionExists("P", "Q"), 1);
  EXPECT_EQ(v->GetInteger("P.Q", "X"), 1);
}

// Puts 100 sections and 100 properties under one parent, so that any lookup by name has to stay in
// step with the list of children as entries are renamed and removed.
TEST_F(Vrk2Store, ManyChildrenStayFindableAfterRenamesAndDeletes) {
  auto v = CreateVrk2();
  for (int i = 0; i < 100; ++i) {
    v->AddSection("", "Sec" + std::to_string(i));
    v->WriteInteger("", "Key" + std::to_string(i), i);
  }
  EXPECT_EQ(v->SectionExists("", "SEC42"), 1);
  v->DeleteSection("", "sec10");
  v->RenameSection("", "Sec42", "Renamed");
  v->DeleteProperty("", "key5");
  EXPECT_EQ(v->SectionExists("", "Sec10"), 0);
  EXPECT_EQ(v->SectionExists("", "Sec42"), 0);
  EXPECT_EQ(v->SectionExists("", "renamed"), 1);
  EXPECT_EQ(v->SectionExists("", "Sec99"), 1);
  EXPECT_EQ(v->PropertyExists("", "Key5"), 0);
  EXPECT_EQ(v->GetInteger("", "KEY99"), 99);
  // sec2 matches the existing Sec2 when case is ignored. The rename after it also matches an
  // existing name, but that is the section itself, so it is allowed.
  EXPECT_THROW(v->RenameSection("", "Sec1", "sec2"), EVrkError);
  v->RenameSection("", "Sec1", "SEC1");  // a change of case only
  // The renamed section keeps its place, second after Sec0.
  EXPECT_EQ(v->SectionNames("")[1], "SEC1");
  // 100 sections less the deleted Sec10; renames and the deleted property don't change the count.
  EXPECT_EQ(v->SectionNames("").size(), 99u);
}

TEST_F(Vrk2Store, SectionXmlInsertsUnderTheRootsName) {
  auto v = CreateVrk2();
  v->WriteInteger("A.B", "X", 1);
  v->WriteText("A.B.C", "T", "t");
  std::string xml = v->GetSectionXml("A", "B");
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
  // exported section's name has become the name of the root.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n<VRK name=\"B\">\r\n", 0), 0u);
  v->AddSection("", "Q");
  v->InsertXml("Q", xml);
  // The root's name, B, became a new section under Q, which is why the second insert of the same
  // text fails.
  EXPECT_EQ(v->GetInteger("Q.B", "X"), 1);
  EXPECT_EQ(v->GetText("Q.B.C", "T"), "t");
  EXPECT_THROW(v->InsertXml("Q", xml), EVrkError);  // exists now
  EXPECT_THROW(v->InsertXml("Missing", xml), EVrkError);
  EXPECT_THROW(v->InsertXml("Q", "<VRK name=\"\"></VRK>"), EVrkError);
}

}  // namespace

namespace {

// Builds well-formed text with one section inside another, so depth 2 gives s holding s below the
// root. As each level has a single child, no names clash and only the depth can be the reason for
// a refusal.
std::string NestedSections(int depth) {
  std::string xml = "<VRK name=\"D\">";
  for (int i = 0; i < depth; ++i) xml += "<Section name=\"s\">";
  for (int i = 0; i < depth; ++i) xml += "</Section>";
  return xml + "</VRK>";
}

}  // namespace

// A document of absurdly deep sections fails like any bad document instead of running the
// reader out of stack; ordinary depths still read.
TEST(Vrk2Nesting, DeepSectionTreesFailCleanly) {
  auto v = zyl::CreateVrk2();
  v->WriteInteger("a", "k", 1);
  const std::string before = v->GetXml();
  EXPECT_THROW(v->SetXml(NestedSections(200000)), zyl::EVrkError);
  EXPECT_THROW(v->InsertXml("a", NestedSections(200000)), zyl::EVrkError);
  // Covers both refused calls at once: neither replaced the document nor left a partly inserted
  // section under "a".
  EXPECT_EQ(v->GetXml(), before);
  EXPECT_NO_THROW(v->SetXml(NestedSections(200)));
  // The path names the third level, which holds exactly one child, the fourth.
  EXPECT_EQ(v->SectionNames("s.s.s").size(), 1u);
}
