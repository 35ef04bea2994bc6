// The reader's quick paths: element kinds by tag, values split by CDATA, names in large
// sections, recoding of files and the name index.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vrk/Vrk2.h"

namespace {

using namespace zyl;

std::string Doc(const std::string& body) { return "<VRK name=\"d\">" + body + "</VRK>"; }

}  // namespace

TEST(VrkLoadReader, TagsAreMatchedWhole) {
  struct Case {
    const char* body;
    int32_t type;  // 0: the text must fail
  };
  const Case cases[] = {
      {"<Bool name=\"k\">1</Bool>", vrkBool},
      {"<Binary name=\"k\">0aFF</Binary>", vrkBinary},
      {"<Integer name=\"k\">-3</Integer>", vrkInteger},
      {"<Float name=\"k\">2.5</Float>", vrkFloat},
      {"<Text name=\"k\">x</Text>", vrkText},
      {"<Boo name=\"k\">1</Boo>", 0},
      {"<Bools name=\"k\">1</Bools>", 0},
      {"<Binar name=\"k\">00</Binar>", 0},
      {"<integer name=\"k\">1</integer>", 0},
      {"<Floats name=\"k\">1</Floats>", 0},
      {"<Tex name=\"k\">x</Tex>", 0},
      {"<Sections name=\"k\"/>", 0},
      {"<Sectio name=\"k\"/>", 0},
      {"<S name=\"k\"/>", 0},
  };
  for (const Case& c : cases) {
    auto v = CreateVrk2();
    if (c.type == 0) {
      EXPECT_THROW(v->SetXml(Doc(c.body)), EVrkError) << c.body;
      continue;
    }
    ASSERT_NO_THROW(v->SetXml(Doc(c.body))) << c.body;
    EXPECT_EQ(v->PropertyType("", "k"), c.type) << c.body;
  }
  auto v = CreateVrk2();
  ASSERT_NO_THROW(v->SetXml(Doc("<Section name=\"s\"><Integer name=\"k\">4</Integer></Section>")));
  EXPECT_EQ(v->GetInteger("s", "k"), 4);
}

TEST(VrkLoadReader, ValuesJoinTheirPartsAndNumbersTrim) {
  auto v = CreateVrk2();
  ASSERT_NO_THROW(v->SetXml(Doc("<Text name=\"a\">ab<![CDATA[<c>]]>de</Text>"
                                "<Text name=\"b\"><![CDATA[x&y]]></Text>"
                                "<Text name=\"c\"></Text>"
                                "<Text name=\"e\"><![CDATA[1]]><![CDATA[2]]>3</Text>"
                                "<Integer name=\"i\">\r\n  12 \t</Integer>"
                                "<Float name=\"f\"> -0.5\n</Float>"
                                "<Bool name=\"t\"> 0 </Bool>"
                                "<Binary name=\"h\">\n 0102ff \n</Binary>")));
  EXPECT_EQ(v->GetText("", "a"), "ab<c>de");
  EXPECT_EQ(v->GetText("", "b"), "x&y");
  EXPECT_EQ(v->GetText("", "c"), "");
  EXPECT_EQ(v->GetText("", "e"), "123");
  EXPECT_EQ(v->GetInteger("", "i"), 12);
  EXPECT_EQ(v->GetFloat("", "f"), -0.5);
  EXPECT_FALSE(v->GetBool("", "t"));
  EXPECT_EQ(v->BinaryPropertyValue("", "h"), (TVrkBytes{1, 2, 0xFF}));
  // Split numbers join before they are read.
  ASSERT_NO_THROW(v->SetXml(Doc("<Integer name=\"i\">1<![CDATA[2]]>3</Integer>")));
  EXPECT_EQ(v->GetInteger("", "i"), 123);
  // Text between elements may only be white space.
  EXPECT_NO_THROW(v->SetXml(Doc(" \r\n\t<Text name=\"a\">x</Text>\r\n ")));
  EXPECT_THROW(v->SetXml(Doc("<Text name=\"a\">x</Text> y")), EVrkError);
  EXPECT_THROW(v->SetXml(Doc("<Integer name=\"i\">1 2</Integer>")), EVrkError);
}

TEST(VrkLoadReader, LargeSectionsFindEveryNameAndRefuseDuplicates) {
  std::string props, kids;
  for (int i = 0; i < 40; ++i) props += "<Integer name=\"Key" + std::to_string(i) + "\">" + std::to_string(i) + "</Integer>";
  for (int i = 0; i < 300; ++i)
    kids += "<Section name=\"Kid" + std::to_string(i) + "\"><Integer name=\"n\">" + std::to_string(i) + "</Integer></Section>";
  auto v = CreateVrk2();
  ASSERT_NO_THROW(v->SetXml(Doc("<Section name=\"S\">" + props + kids + "</Section>")));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(v->GetInteger("S", "KEY" + std::to_string(i)), i);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(v->GetInteger("s.kid" + std::to_string(i), "N"), i);
  EXPECT_EQ(v->PropertyNames("S").size(), 40u);
  EXPECT_EQ(v->SectionNames("S").size(), 300u);
  EXPECT_EQ(v->SectionNames("S")[299], "Kid299");
  // The text written back reads again to the same text.
  const std::string xml = v->GetXml();
  auto w = CreateVrk2();
  ASSERT_NO_THROW(w->SetXml(xml));
  EXPECT_EQ(w->GetXml(), xml);
  // Duplicates differing only in case, found after the indices are in use.
  EXPECT_THROW(v->SetXml(Doc("<Section name=\"S\">" + props + "<Text name=\"key39\">x</Text></Section>")), EVrkError);
  EXPECT_THROW(v->SetXml(Doc("<Section name=\"S\">" + kids + "<Section name=\"KID7\"/></Section>")), EVrkError);
  EXPECT_EQ(v->GetInteger("S", "Key5"), 5);  // a failed load changes nothing
}

namespace {

// Per-byte reference decoders for the single-byte file encodings.
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Latin1Reference(const std::string& s) {
  std::string out;
  for (unsigned char c : s) PutUtf8(out, c);
  return out;
}

std::string Cp1252Reference(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    uint32_t cp = c;
    if (c == 0x80) cp = 0x20AC;
    else if (c == 0x8A) cp = 0x0160;
    else if (c == 0x9F) cp = 0x0178;
    else if (c == 0x93) cp = 0x201C;
    PutUtf8(out, cp);  // 0x81 is a hole and stays U+0081
  }
  return out;
}

std::string TempPath(const char* tag) {
  return (std::filesystem::temp_directory_path() /
          ("vrkload-" + std::to_string(::getpid()) + "-" + tag + ".vrk"))
      .string();
}

std::string LoadText(const std::string& fileBytes, const std::string& key) {
  const std::string path = TempPath("text");
  {
    std::ofstream f(path, std::ios::binary);
    f << fileBytes;
  }
  auto v = CreateVrk2();
  v->LoadFromFile(path);
  std::remove(path.c_str());
  return v->GetText("", key);
}

}  // namespace

// Values whose high bytes sit at every offset around the eight-byte ASCII runs decode as a
// byte-by-byte decoder would; pure ASCII files are taken as they are.
TEST(VrkLoadRecoding, SingleByteFilesMatchAPerByteDecoder) {
  const std::string highs[] = {"\xE4", "\x80\x81\x8A", "\xFF\xE9\xA0", "\x93\x9F"};
  const char* decls[] = {"iso-8859-1", "windows-1252"};
  for (int d = 0; d < 2; ++d) {
    for (const std::string& high : highs) {
      for (size_t pre = 0; pre < 18; pre += 1) {
        std::string value = std::string(pre, 'a') + high + std::string(17 - pre, 'b') + high;
        const std::string file = std::string("<?xml version=\"1.0\" encoding=\"") + decls[d] +
                                 "\"?><VRK name=\"d\"><Text name=\"k\">" + value + "</Text></VRK>";
        const std::string want = d == 0 ? Latin1Reference(value) : Cp1252Reference(value);
        EXPECT_EQ(LoadText(file, "k"), want) << decls[d] << " prefix " << pre;
      }
    }
    // Names, references and CDATA among recoded bytes.
    const std::string file = std::string("<?xml version=\"1.0\" encoding=\"") + decls[d] +
                             "\"?>\r\n<VRK name=\"d\"><Text name=\"n\xE4me\">x&amp;\xE4&#228;&#x20AC;"
                             "<![CDATA[<\xE4&amp;>]]>&lt;\x80</Text></VRK>";
    const std::string e4 = "\xC3\xA4", euro = "\xE2\x82\xAC";
    const std::string last = d == 0 ? "\xC2\x80" : euro;
    EXPECT_EQ(LoadText(file, "N\xC3\xA4ME"), "x&" + e4 + e4 + euro + "<" + e4 + "&amp;><" + last)
        << decls[d];
  }
  // All ASCII: nothing to recode, long or short.
  const std::string ascii(100000, 'q');
  EXPECT_EQ(LoadText("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><VRK name=\"d\"><Text name=\"k\">" +
                         ascii + "</Text></VRK>",
                     "k"),
            ascii);
}

// Byte-order marks: UTF-8 is read after the mark, UTF-16 is recoded by the parser.
TEST(VrkLoadRecoding, ByteOrderMarksChooseTheDecoding) {
  const std::string body = "<VRK name=\"d\"><Text name=\"k\">\xC3\xA4\xE2\x82\xAC x</Text></VRK>";
  EXPECT_EQ(LoadText("\xEF\xBB\xBF" + body, "k"), "\xC3\xA4\xE2\x82\xAC x");
  // The same document in UTF-16LE.
  std::string utf16 = "\xFF\xFE";
  const std::u16string wide = u"<VRK name=\"d\"><Text name=\"k\">\u00E4\u20AC x</Text></VRK>";
  for (char16_t c : wide) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(LoadText(utf16, "k"), "\xC3\xA4\xE2\x82\xAC x");
}

// A large section's name index: found in any case, refused as a duplicate, and right again
// after deletes, renames and additions.
TEST(VrkLoadIndex, LargeSectionsStayConsistentUnderEdits) {
  std::string kids;
  for (int i = 0; i < 2000; ++i)
    kids += "<Section name=\"Tool" + std::to_string(i) + "\"><Integer name=\"n\">" + std::to_string(i) +
            "</Integer></Section>";
  auto v = CreateVrk2();
  ASSERT_NO_THROW(v->SetXml(Doc("<Section name=\"T\">" + kids + "</Section>")));
  EXPECT_EQ(v->SectionExists("t", "TOOL1999"), 1);
  EXPECT_THROW(v->AddSection("T", "tool7"), EVrkError);
  v->DeleteSection("T", "tool7");
  EXPECT_EQ(v->SectionExists("T", "Tool7"), 0);
  EXPECT_EQ(v->GetInteger("T.Tool8", "n"), 8);
  v->RenameSection("T", "TOOL8", "Renamed");
  EXPECT_EQ(v->SectionExists("T", "tool8"), 0);
  EXPECT_EQ(v->GetInteger("T.renamed", "n"), 8);
  v->WriteInteger("T.tool9", "n", -9);  // existing: no new section
  v->WriteInteger("T.Tool7", "n", 77);  // deleted before: added at the end
  EXPECT_EQ(v->SectionNames("T").size(), 2000u);
  EXPECT_EQ(v->SectionNames("T").back(), "Tool7");
  for (int i = 10; i < 2000; i += 97) EXPECT_EQ(v->GetInteger("T.tOOL" + std::to_string(i), "N"), i) << i;
  EXPECT_EQ(v->GetInteger("T.Tool9", "n"), -9);
  EXPECT_EQ(v->GetInteger("T.Tool7", "n"), 77);
}
