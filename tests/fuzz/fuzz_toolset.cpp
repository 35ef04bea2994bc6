// A tool-set file as the tool list loads it (LoadFromFile: the store's reader, the section
// order, tool classes, settings, references, guards, scripts, nested tool boxes, variants):
// it loads or fails with a message, never throws; what loaded saves, and the saved set
// loads to the same tools in the same order.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/VrkXXInifile.h"
#include "tests/checker/TestTools.h"
#include "tools/data/DataToolsRegistration.h"

using namespace zyl;

namespace {

struct THooked {
  TVrkXXInifile store{"Vrk"};
  TChecker list;
  std::vector<std::string> messages;
  THooked() {
    list.OnGetConfigStore = [this](TChecker&, IXInifile*& st, std::string& sec) {
      st = &store;
      sec = "Tools";
    };
    auto note = [this](auto, const std::string& t) { messages.push_back(t); };
    list.OnWarning = note;
    list.OnError = note;
    list.OnInfo = note;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (int i = 0; i < list.Count(); ++i) n.push_back(list.GetTool(i)->GetName());
    return n;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testtools::RegisterTestTools();
  RegisterDataTools();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zylfuzz::ScratchFile in(".set.vrk");
  zylfuzz::WriteFile(in.path, data, size);
  THooked first;
  if (!first.list.LoadFromFile(in.path, "Tools")) {
    FUZZ_CHECK(!first.messages.empty(), "a failed load says so");
    return 0;
  }
  std::string text;
  first.list.SaveToText(text);
  THooked second;
  second.store.SetSectionXml("Tools", text);
  FUZZ_CHECK(second.list.LoadTools(second.store, "Tools"), "a saved set loads");
  FUZZ_CHECK(second.Names() == first.Names(), "a saved set loads the same tools in the same order");
  return 0;
}
