// The store's files in any encoding: a file loads whole or fails leaving the document as it
// was; a loaded document saves a file that loads to the same document.
#include "FuzzSupport.h"
#include "platform/vrk/Vrk2.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zylfuzz::ScratchFile in(".in.vrk"), out(".out.vrk");
  zylfuzz::WriteFile(in.path, data, size);
  auto v = CreateVrk2();
  v->WriteInteger("Kept", "Value", 1);
  const std::string before = v->GetXml();
  try {
    v->LoadFromFile(in.path);
  } catch (const EVrkError&) {
    FUZZ_CHECK(v->GetXml() == before, "a refused file leaves the document as it was");
    return 0;
  }
  const std::string xml = v->GetXml();
  v->SaveToFile(out.path);
  auto again = CreateVrk2();
  try {
    again->LoadFromFile(out.path);
  } catch (const EVrkError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    FUZZ_CHECK(false, "the saved file loads");
  }
  FUZZ_CHECK(again->GetXml() == xml, "the saved file loads to the same document");
  return 0;
}
