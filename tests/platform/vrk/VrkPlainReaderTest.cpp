// The one-pass reader of plain documents against the full reader: for every text, written by
// the store or mutated from one, both give the same document or the same error, and the plain
// reader takes the store's own documents.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/vrk/Vrk2.h"
#include "platform/vrk/VrkTree.h"

namespace {

using namespace zyl;
using namespace zyl::vrkdetail;

// The document read, written back as text, or "error: <text>".
std::string Outcome(const std::string& text, XmlSource source, bool plain) {
  // The error text becomes part of the result, so two readers that both refuse a text still differ
  // here if their messages differ. An exception of another type is not caught and fails the test.
  try {
    return WriteXml(*ReadXml(text, source, plain), "R", false);
  } catch (const EVrkError& e) {
    return std::string("error: ") + e.what();
  }
}

// Both tests build on this text, so it gathers what a writer must escape or keep exact: markup
// characters, two- to four-byte UTF-8, mixed line ends, blank and empty values, and a fraction
// with no finite decimal form.
std::string StoreDocument() {
  auto v = CreateVrk2();
  v->SetName("Doc");
  v->WriteText("Tools.Edge", "Caption", "a<b>&\"c' \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  v->WriteText("Tools.Edge", "Lines", "x = 1\r\nprint(x)\n\tdone\r");
  v->WriteText("Tools.Edge", "Blank", "   ");
  v->WriteText("Tools.Edge", "Empty", "");
  v->WriteInteger("Tools.Edge", "Count", -2147483647);
  v->WriteFloat("Tools.Edge", "Gain", 1.0 / 3.0);
  v->WriteBool("Tools.Edge", "On", true);
  v->WriteBinary("Tools.Edge", "Raw", TVrkBytes{0, 1, 0xFE, 0xFF});
  v->AddSection("Tools", "Empty section");
  v->WriteInteger("Tools.Other \xC3\x9F", "K", 3);
  return v->GetXml();
}

TEST(VrkPlainReader, TakesTheStoresOwnDocumentsAndAgreesWithTheFullReader) {
  const std::string doc = StoreDocument();
  // Null means the plain reader did not take the text. Equal outcomes alone would not show that it
  // had taken this one.
  ASSERT_NE(ReadPlainXml(doc), nullptr);
  EXPECT_EQ(Outcome(doc, XmlSource::File, true), Outcome(doc, XmlSource::File, false));
  // The last text needs its length spelled out, because a string built from the literal alone
  // would stop at the NUL: 16 bytes of VRK tag, 15 of Text tag, 3 of value and 13 of closing tags
  // make 47.
  const std::string texts[] = {
      "<VRK name=\"a\"><Text name=\"t\">  </Text><Text name=\"u\">\t\r\n x \r</Text></VRK>",
      "<VRK name='s'><Section name='a' /><Text name=\"q\" >v</Text ></VRK >",
      "<?xml version=\"1.0\"?>\n<VRK name=\"d\">\r\n  <Bool name=\"b\"> 1 </Bool>\r\n</VRK>\r\n",
      "<VRK name=\"&#13;&#10;&#9;\"><Section name=\" a \"><Text name=\"&lt;&amp;\">&#1;&#x1F600;&#xFFFF;</Text></Section></VRK>",
      "<VRK name=\"c\"><Text name=\"t\">a<![CDATA[<&>]]>b<!-- x -->c</Text></VRK>",
      "<VRK name=\"e\"><Section name=\"\xC3\xA9\"/><Section name=\"\xC3\x89\"/></VRK>",
      "<VRK name=\"z\"><Text name=\"t\">a&#0;b</Text></VRK>",
      "<VRK name=\"dup\"><Text name=\"t\">1</Text><Text name=\"T\">2</Text></VRK>",
      "<VRK name=\"i\"><Integer name=\"i\">12x</Integer></VRK>",
      "<VRK name=\"x\"><Text name=\"t\">&unknown;</Text></VRK>",
      "<VRK name=\"n\"><Section name=\"a.b\"/></VRK>",
      "<VRK name=\"m\"><Text name=\"t\">a</Integer></VRK>",
      "<VRK name=\"w\">text<Text name=\"t\"/></VRK>",
      "<VRK name=\"o\"><Text name=\"t\" other=\"1\">a</Text></VRK>",
      "<VRK name=\"r\"></VRK><VRK name=\"r2\"/>",
      "<VRK name=\"b\"><Binary name=\"b\">0g</Binary></VRK>",
      "<VRK name=\"h\"><Text name=\"t\">&#xD800;</Text></VRK>",
      std::string("<VRK name=\"nul\"><Text name=\"t\">a\0b</Text></VRK>", 47),
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(Outcome(t, XmlSource::Utf8Text, true), Outcome(t, XmlSource::Utf8Text, false));
    EXPECT_EQ(Outcome(t, XmlSource::File, true), Outcome(t, XmlSource::File, false));
  }
}

// Cut, flipped, duplicated and inserted pieces of a store document: the two readers agree on
// every one, and the plain reader still takes a good share of them.
TEST(VrkPlainReader, MutatedDocumentsReadTheSameEitherWay) {
  const std::string doc = StoreDocument();
  // The fixed seed repeats the same edits on each run of a build, so the case number in a failure
  // can be reproduced.
  std::mt19937 rng(31);
  // An edit can leave t empty, and below(0) then gives 0 instead of dividing by zero.
  auto below = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  const char* tokens[] = {"<", ">", "/>", "\"", "'", "&", "&amp;", "&#x41;", "&#65", ";", "\r", "\n", "\t",
                          " ", "<!--", "]]>", "<Section name=\"s\">", "</Section>", "<Text name=\"t\">", "\xC3"};
  int plain = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string t = doc;
    for (int k = 0, n = 1 + static_cast<int>(below(3)); k < n; ++k) {
      // p may equal t.size(), which lets an insert append. An erase there removes nothing, and the
      // bit flip below wraps p to 0 to stay inside the string.
      const size_t p = below(t.size() + 1);
      switch (below(4)) {
        case 0: t.erase(p, 1 + below(16)); break;
        case 1:
          if (!t.empty()) t[p % t.size()] ^= static_cast<char>(1 << below(8));
          break;
        case 2: t.insert(p, t.substr(below(t.size()), 1 + below(60))); break;
        default: t.insert(p, tokens[below(sizeof tokens / sizeof *tokens)]); break;
      }
    }
    const std::string a = Outcome(t, XmlSource::File, true), b = Outcome(t, XmlSource::File, false);
    ASSERT_EQ(a, b) << "case " << i << "\n" << t;
    plain += ReadPlainXml(t) != nullptr;
  }
  // Three thousand cases must yield more than 150 plain reads, over 5 percent; otherwise the
  // comparisons could agree while hardly testing the plain reader.
  EXPECT_GT(plain, 150);
}

}  // namespace
