// Texts the store reads and writes are UTF-8 on both sides of a file: what it refuses, what
// it reads in other encodings, and that every document it holds saves and reloads unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/vrk/Vrk2.h"

namespace {

using namespace zyl;
namespace fs = std::filesystem;

struct VrkEncoding : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("vrk-encoding-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string File(const std::string& bytes) {
    const std::string p = (dir / "in.vrk").string();
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }
  // The load's error text, or "" when it loaded.
  std::string LoadError(IVrk2& v, const std::string& bytes) {
    try {
      v.LoadFromFile(File(bytes));
    } catch (const EVrkError& e) {
      return e.what();
    }
    return "";
  }
  // Saves and reloads; the reloaded document must equal the saved one.
  void ExpectSaveReloadUnchanged(IVrk2& v) {
    const std::string xml = v.GetXml();
    const std::string p = (dir / "saved.vrk").string();
    v.SaveToFile(p);
    auto again = CreateVrk2();
    ASSERT_NO_THROW(again->LoadFromFile(p));
    EXPECT_EQ(again->GetXml(), xml);
    auto text = CreateVrk2();
    ASSERT_NO_THROW(text->SetXml(xml));
    EXPECT_EQ(text->GetXml(), xml);
  }
};

std::string Utf16(const std::string& latin1, bool bigEndian) {
  std::string s;
  for (char c : latin1) {
    if (bigEndian) s += '\0';
    s += c;
    if (!bigEndian) s += '\0';
  }
  return s;
}

}  // namespace

// Bytes that are not UTF-8 in a document read as UTF-8 are refused, naming where; declared
// single-byte files are read in their encoding.
TEST_F(VrkEncoding, BytesThatAreNotUtf8AreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"undeclared Latin-1", "<VRK name=\"x\"><Text name=\"t\">Gr\xFC\xDF" "e</Text></VRK>",
       "Invalid UTF-8 at offset 31: a document that declares no encoding must be UTF-8"},
      {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VRK name=\"\xE9\"/>", "Invalid UTF-8 at offset 49"},
      {"UTF-8 mark, cut sequence", "\xEF\xBB\xBF<VRK name=\"\xE2\x82\"/>", "Invalid UTF-8 at offset 14"},
      {"encoded surrogate", "<VRK name=\"\xED\xA0\x80\"/>", "Invalid UTF-8 at offset 11: a document that declares no encoding must be UTF-8"},
      {"overlong slash", "<VRK name=\"\xC0\xAF\"/>", "Invalid UTF-8 at offset 11: a document that declares no encoding must be UTF-8"},
      {"past U+10FFFF", "<VRK name=\"\xF4\x90\x80\x80\"/>", "Invalid UTF-8 at offset 11: a document that declares no encoding must be UTF-8"},
      {"surrogate reference", "<VRK name=\"x\"><Text name=\"t\">&#xD800;</Text></VRK>",
       "Invalid character reference in section x"},
      {"reference past U+10FFFF", "<VRK name=\"x\"><Section name=\"&#x110000;\"/></VRK>",
       "Invalid character reference in section x"},
      {"UTF-16 named by a single-byte file", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><VRK name=\"x\"/>",
       "Document declares encoding \"utf-16\" but is not written in it"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><VRK name=\"x\"/>",
       "Unsupported encoding \"koi8-r\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = CreateVrk2();
    v->WriteInteger("Kept", "Value", 1);
    const std::string before = v->GetXml();
    EXPECT_EQ(LoadError(*v, c.bytes), c.error);
    EXPECT_EQ(v->GetXml(), before);
  }
  // The same bytes from memory (always UTF-8) are refused too.
  auto v = CreateVrk2();
  EXPECT_THROW(v->SetXml("<VRK name=\"Gr\xFC\xDF" "e\"/>"), EVrkError);
  EXPECT_THROW(v->InsertXml("", "<VRK name=\"x\"><Text name=\"\xFF\">1</Text></VRK>"), EVrkError);
  EXPECT_TRUE(v->SectionNames("").empty());
}

// The issue's case: two names that a Latin-1 reading of an undeclared file would keep apart
// and a save would write as one.
TEST_F(VrkEncoding, UndeclaredLatin1WithCollidingNamesIsRefused) {
  auto v = CreateVrk2();
  const std::string err = LoadError(*v, "<VRK name=\"L\"><Section name=\"Gr\xFC\xDF" "e\"/>"
                                        "<Section name=\"Gr\xC3\xBC\xC3\x9F" "e\"/></VRK>");
  EXPECT_NE(err.find("Invalid UTF-8"), std::string::npos) << err;
  EXPECT_NE(err.find("declares no encoding"), std::string::npos) << err;
  // Declared, the same bytes are two names that survive a save.
  auto w = CreateVrk2();
  EXPECT_EQ(LoadError(*w, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><VRK name=\"L\"><Section name=\"Gr\xFC\xDF"
                          "e\"/><Section name=\"Stra\xDF" "e\"/></VRK>"),
            "");
  EXPECT_EQ(w->SectionNames(""), (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F" "e", "Stra\xC3\x9F" "e"}));
  ExpectSaveReloadUnchanged(*w);
}

// UTF-16 and UTF-32 documents are read with or without a byte-order mark.
TEST_F(VrkEncoding, Utf16AndUtf32WithoutMarkAreRead) {
  const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><VRK name=\"R\"><Text name=\"t\">\xE9t\xE9</Text></VRK>";
  std::string u32le;
  for (char c : doc) u32le += c, u32le += std::string(3, '\0');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE", Utf16(doc, false)},
      {"UTF-16BE", Utf16(doc, true)},
      {"UTF-16LE with mark", "\xFF\xFE" + Utf16(doc, false)},
      {"UTF-16BE with mark", "\xFE\xFF" + Utf16(doc, true)},
      {"UTF-32LE", u32le},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = CreateVrk2();
    ASSERT_EQ(LoadError(*v, c.bytes), "");
    EXPECT_EQ(v->GetName(), "R");
    EXPECT_EQ(v->GetText("", "t"), "\xC3\xA9t\xC3\xA9");
    ExpectSaveReloadUnchanged(*v);
  }
}

// Names the writer could not write back as they are (NUL, bytes that are not UTF-8), and
// trees deeper than the reader takes, are refused when made, not when the file is read.
TEST_F(VrkEncoding, TheStoreHoldsNothingItCouldNotReadBack) {
  auto v = CreateVrk2();
  EXPECT_THROW(v->WriteInteger("Gr\xFC\xDF" "e", "k", 1), EVrkError);
  EXPECT_THROW(v->WriteInteger("A.B\xFF.C", "k", 1), EVrkError);
  EXPECT_THROW(v->WriteInteger("A", std::string("k\0j", 3), 1), EVrkError);
  EXPECT_THROW(v->AddSection("", std::string("a\0b", 3)), EVrkError);
  EXPECT_THROW(v->AddText("", "\xC3", "x"), EVrkError);
  v->AddSection("", "R");
  EXPECT_THROW(v->RenameSection("", "R", "\xE9"), EVrkError);
  EXPECT_TRUE(v->SectionNames("R").empty());
  EXPECT_EQ(v->SectionNames(""), std::vector<std::string>{"R"});  // nothing made by a refused path

  std::string deepest, tooDeep;
  for (int i = 0; i < 1000; ++i) deepest += (i ? ".s" : "s");
  tooDeep = deepest + ".s";
  EXPECT_THROW(v->WriteInteger(tooDeep, "k", 1), EVrkError);
  EXPECT_THROW(v->AddSection(deepest, "s"), EVrkError);
  v->WriteInteger(deepest, "k", 1);
  std::string inner = "<VRK name=\"s\"><Section name=\"t\"/></VRK>";
  EXPECT_THROW(v->InsertXml(deepest.substr(0, deepest.size() - 2), inner), EVrkError);
  ExpectSaveReloadUnchanged(*v);
}

// Documents of every kind the store accepts save and reload to the same document.
TEST_F(VrkEncoding, AcceptedDocumentsSaveAndReloadUnchanged) {
  const std::string texts[] = {
      "<VRK name=\"a\"><Text name=\"t\">  </Text><Text name=\"u\">\t\r\n x \r</Text></VRK>",
      "<VRK name=\"&#13;&#10;&#9;\"><Section name=\" a \"><Text name=\"&lt;&amp;\">&#1;&#x1F600;&#xFFFF;</Text></Section></VRK>",
      "<VRK name=\"c\"><Text name=\"t\">a<![CDATA[<&>]]>b<!-- x -->c</Text><Binary name=\"b\">00ff</Binary></VRK>",
      "<VRK name=\"n\"><Float name=\"a\">-nan</Float><Float name=\"b\">inf</Float><Float name=\"c\">1e-320</Float>"
      "<Integer name=\"i\">-2147483648</Integer><Bool name=\"q\">7</Bool></VRK>",
      "<VRK name=\"e\"><Section name=\"\xC3\xA9\"/><Section name=\"\xC3\x89\"/><Section name=\"&#xE9;x\"/></VRK>",
      "<VRK name=\"z\"><Text name=\"t\">a&#0;b</Text><Section name=\"&#128;&#159;&#255;&#256;\"/></VRK>",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    auto v = CreateVrk2();
    ASSERT_NO_THROW(v->SetXml(t));
    ExpectSaveReloadUnchanged(*v);
  }
}

// A text holding NUL cannot be written as XML: the save is refused with the property named,
// and the file saved before stays as it was.
TEST_F(VrkEncoding, TextWithNulIsRefusedAtSave) {
  auto v = CreateVrk2();
  v->WriteText("A.B", "Fine", "x");
  const std::string p = (dir / "kept.vrk").string();
  v->SaveToFile(p);
  std::ifstream before(p, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(before)), {});
  v->WriteText("A.B", "Cut", std::string("a\0b", 3));
  bool found = false;
  EXPECT_EQ(v->ReadText("A.B", "Cut", found), std::string("a\0b", 3));  // held as given
  try {
    v->SaveToFile(p);
    ADD_FAILURE() << "saved a NUL";
  } catch (const EVrkError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Cut\" in section \"B\" holds a NUL character"), std::string::npos) << e.what();
  }
  EXPECT_THROW(v->GetXml(), EVrkError);
  std::ifstream after(p, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), saved);
  v->WriteText("A.B", "Cut", "ab");
  EXPECT_NO_THROW(ExpectSaveReloadUnchanged(*v));
}
