// Mutated property-bag documents through every way in (XML text, inserted sections, files,
// section texts): either the document reads and writes back, or an error leaves it as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Mutator.h"
#include "foundation/XVrk2.h"
#include "platform/vrk/Vrk2.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// Builds the starting document of the trials: a bool, an integer, a float, texts, bytes, an empty
// text and a nested section. The same calls run each time, so a snapshot taken from one copy can
// be compared with another.
std::unique_ptr<IVrk2> FullDocument() {
  auto v = CreateVrk2();
  v->SetName("Fuzz");
  v->WriteBool("Tools.Edge", "Enabled", true);
  // Written as a subtraction because 2147483648 does not fit an int; the result is the lowest
  // 32-bit value.
  v->WriteInteger("Tools.Edge", "Count", -2147483647 - 1);
  // Far below the range of a float, so a detour through single precision would turn it into zero.
  v->WriteFloat("Tools.Edge", "Gain", 1.0e-300);
  // Holds the characters that markup must escape, UTF-8 sequences of two and three bytes, and the
  // end mark of a CDATA section.
  v->WriteText("Tools.Edge", "Caption", "a<b>&\"c\" \xC3\xA9\xE2\x82\xAC ]]>");
  v->WriteBinary("Tools.Blob", "Data", TVrkBytes{0, 1, 0x7F, 0x80, 0xFF});
  v->WriteText("Other", "Empty", "");
  v->AddSection("Tools.Edge", "Deeper");
  return v;
}

// After a successful read the document must write itself out and read back the same.
void CheckReadable(IVrk2& v) {
  // The first written text is the yardstick, not the mutated input, which may be spelled
  // differently and still be readable. ASSERT returns from this helper alone, so after a failure
  // the caller's loop goes on.
  std::string xml = v.GetXml();
  auto again = CreateVrk2();
  ASSERT_NO_THROW(again->SetXml(xml)) << xml;
  ASSERT_EQ(again->GetXml(), xml);
}

// The process number in the folder name keeps test programs running side by side out of each
// other's files.
struct VrkFuzz : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("zyl_fuzz_vrk_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(VrkFuzz, MutatedXmlTexts) {
  auto source = FullDocument();
  const std::string seeds[] = {source->GetXml(), source->GetSectionXml("Tools", "Edge")};
  fuzz::Mutator mut(4242);
  for (const std::string& seed : seeds) {
    for (int i = 0; i < 1200; ++i) {
      const std::string text = i % 2 ? mut.Text(seed) : mut.Binary(seed);
      auto v = FullDocument();
      const std::string before = v->GetXml();
      bool ok = true;
      // EVrkError is the one accepted refusal; any other exception leaves the test body and fails
      // it.
      try {
        v->SetXml(text);
      } catch (const EVrkError&) {
        ok = false;
      }
      if (ok) {
        CheckReadable(*v);
      } else {
        ASSERT_EQ(v->GetXml(), before) << "failed SetXml changed the document";
      }
      ok = true;
      // A new copy is needed because a successful SetXml has already replaced the contents of v.
      // The snapshot in before still fits, since both copies start equal.
      auto w = FullDocument();
      try {
        w->InsertXml("Other", text);
      } catch (const EVrkError&) {
        ok = false;
      }
      if (ok) {
        CheckReadable(*w);
      } else {
        ASSERT_EQ(w->GetXml(), before) << "failed InsertXml changed the document";
      }
    }
  }
}

TEST_F(VrkFuzz, MutatedFiles) {
  auto source = FullDocument();
  const std::string file = (dir / "doc.vrk").string();
  source->SaveToFile(file);
  std::ifstream in(file, std::ios::binary);
  const std::string seed((std::istreambuf_iterator<char>(in)), {});
  in.close();
  fuzz::Mutator mut(4343);
  for (int i = 0; i < 1200; ++i) {
    std::string bytes = i % 2 ? mut.Text(seed) : mut.Binary(seed);
    // Trials 0, 100, 200 and so on get the UTF-8 mark, trials 50, 150 and so on the UTF-16
    // little-endian one.
    if (i % 50 == 0) bytes = (i % 100 ? "\xFF\xFE" : "\xEF\xBB\xBF") + bytes;  // byte-order marks
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // LoadFromFile opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    auto v = FullDocument();
    const std::string before = v->GetXml();
    try {
      v->LoadFromFile(file);
    } catch (const EVrkError&) {
      ASSERT_EQ(v->GetXml(), before) << "failed load changed the document";
      continue;
    }
    CheckReadable(*v);
  }
}

TEST_F(VrkFuzz, MutatedSectionTexts) {
  auto source = FullDocument();
  const std::string seed = source->GetSectionXml("Tools", "Edge");
  fuzz::Mutator mut(4444);
  for (int i = 0; i < 800; ++i) {
    const std::string text = mut.Text(seed);
    TXVrk2 doc(FullDocument());
    const std::string before = doc.GetXml();
    try {
      // Trials 0, 3, 6 and so on aim at a section the document does not have, so a refused text
      // must not leave an empty New.Sub behind.
      doc.SetSectionXml(i % 3 ? "Tools.Edge" : "New.Sub", text);
    } catch (const EVrkError&) {
      ASSERT_EQ(doc.GetXml(), before) << "failed section text changed the document";
      continue;
    }
    CheckReadable(doc.Vrk());
  }
}

// Sections nested far deeper than any document needs: an error, not a stack overflow.
TEST_F(VrkFuzz, DeepNesting) {
  // Reading and refusing are both accepted at each depth; a crash or a foreign exception is what
  // fails. The largest text is about 5.6 million characters.
  for (int depth : {100, 5000, 200000}) {
    std::string xml = "<VRK name=\"D\">";
    for (int i = 0; i < depth; ++i) xml += "<Section name=\"s\">";
    for (int i = 0; i < depth; ++i) xml += "</Section>";
    xml += "</VRK>";
    auto v = CreateVrk2();
    try {
      v->SetXml(xml);
    } catch (const EVrkError&) {
      continue;
    }
    CheckReadable(*v);
  }
}
