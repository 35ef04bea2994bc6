// Command strings: any text parses; every key is found again; the written text parses to
// the same name and parameters.
#include "FuzzSupport.h"
#include "foundation/StrUtils.h"
#include "foundation/ZylCmd.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int errors = 0;
  // Parse errors are allowed and just counted; the run stops when a report comes without a
  // message.
  TZylCmd cmd(text, [&](TZylCmd*, const std::string& msg) {
    ++errors;
    FUZZ_CHECK(!msg.empty(), "an error has a message");
  });
  FUZZ_CHECK(cmd.Keys().size() == cmd.Values().size(), "a value per key");
  for (int i = 0; i < cmd.GetCount(); ++i) {
    const std::string key = cmd.Keys()[static_cast<size_t>(i)];
    // Asks for some index, not for i, so a key that occurs twice passes whichever of its positions
    // is returned.
    FUZZ_CHECK(cmd.IndexOfKey(key) != -1, "every key is found");
    (void)cmd.GetIntDef(key, 7);
    (void)cmd.GetFloat(key);
    (void)cmd.GetParam(i);
  }
  // Parsing and the lookups above may already have reported errors, so the count is taken here:
  // with 3 parameters, indexes -1 and 3 must then add exactly two.
  const int before = errors;
  FUZZ_CHECK(cmd.GetParam(-1).empty() && cmd.GetParam(cmd.GetCount()).empty(), "bad indexes give nothing");
  FUZZ_CHECK(errors == before + 2, "bad indexes are reported");
  TZylCmd again(cmd.GetText());
  FUZZ_CHECK(again.GetCount() == cmd.GetCount(), "the written text parses to as many parameters");
  FUZZ_CHECK(again.Name() == cmd.Name() && again.Keys() == cmd.Keys() && again.Values() == cmd.Values(),
             "the written text parses to the same name and parameters");
  TTokenSplitter split(text, ';', "(\"[", ")\"]");
  (void)split.size();
  return 0;
}
