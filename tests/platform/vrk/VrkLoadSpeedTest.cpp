// The reader's quick paths: element kinds by tag, values split by CDATA, names in large
// sections.
#include <gtest/gtest.h>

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
