// The store's XML from memory: a text reads whole or fails leaving the document as it was;
// a read document writes a text and a file that both read back to the same document; the
// one-pass reader of plain documents and the full reader give the same document or error.
#include "FuzzSupport.h"
#include "platform/vrk/Vrk2.h"
#include "platform/vrk/VrkTree.h"

using namespace zyl;

namespace {

std::unique_ptr<IVrk2> Base() {
  auto v = CreateVrk2();
  v->SetName("Fuzz");
  v->WriteText("Tools.Edge", "Caption", "a<b>&\"c\" \xC3\xA9\xE2\x82\xAC");
  v->WriteInteger("Other", "Count", 3);
  return v;
}

// The document read, as text, or "error: <text>".
std::string Outcome(std::string_view text, vrkdetail::XmlSource source, bool plain) {
  try {
    return vrkdetail::WriteXml(*vrkdetail::ReadXml(text, source, plain), "R", false);
  } catch (const EVrkError& e) {
    return std::string("error: ") + e.what();
  }
}

void CheckRoundTrip(IVrk2& v) {
  static zylfuzz::ScratchFile file(".vrk");
  const std::string xml = v.GetXml();
  auto text = CreateVrk2();
  try {
    text->SetXml(xml);
  } catch (const EVrkError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    FUZZ_CHECK(false, "the written text reads back");
  }
  FUZZ_CHECK(text->GetXml() == xml, "the written text reads back to the same document");
  v.SaveToFile(file.path);
  auto loaded = CreateVrk2();
  try {
    loaded->LoadFromFile(file.path);
  } catch (const EVrkError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    FUZZ_CHECK(false, "the saved file loads");
  }
  FUZZ_CHECK(loaded->GetXml() == xml, "the saved file loads to the same document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto source : {vrkdetail::XmlSource::Utf8Text, vrkdetail::XmlSource::File})
    FUZZ_CHECK(Outcome(text, source, true) == Outcome(text, source, false),
               "the plain and the full reader agree");
  auto v = Base();
  const std::string before = v->GetXml();
  try {
    v->SetXml(text);
    CheckRoundTrip(*v);
  } catch (const EVrkError&) {
    FUZZ_CHECK(v->GetXml() == before, "a refused text leaves the document as it was");
  }
  auto w = Base();
  try {
    w->InsertXml("Tools", text);
    CheckRoundTrip(*w);
  } catch (const EVrkError&) {
    FUZZ_CHECK(w->GetXml() == before, "a refused insert leaves the document as it was");
  }
  return 0;
}
