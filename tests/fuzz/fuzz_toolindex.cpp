// The order index of a tool-set section ("[:XIndex]" beside the tool sections): any section
// text that reads gives every child once, and the order written back reads back the same.
#include <algorithm>

#include "FuzzSupport.h"
#include "foundation/AsciiCase.h"
#include "foundation/OrderedSections.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;

namespace {

// The index section is itself a child of the set (made when the order is first written).
std::vector<std::string> WithoutIndex(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& n) { return SameText(n, "[:XIndex]"); });
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TVrkXXInifile ini("Vrk");
  try {
    ini.SetSectionXml("Set", text);
  } catch (const std::exception&) {
    return 0;
  }
  std::vector<std::string> children;
  ini.ReadSections("Set", children);
  std::vector<std::string> list;
  ReadIndexedSections(ini, "Set", "Set.[:XIndex]", list);
  std::vector<std::string> a = children, b = list;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  FUZZ_CHECK(a == b, "the ordered list holds every child section once");
  WriteSectionIndex(ini, "Set.[:XIndex]", list);
  std::vector<std::string> again;
  ReadIndexedSections(ini, "Set", "Set.[:XIndex]", again);
  FUZZ_CHECK(WithoutIndex(again) == WithoutIndex(list), "a written order reads back the same");
  std::vector<std::string> keep(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
  DeleteUnlistedSections(ini, "Set", keep);
  std::vector<std::string> left;
  ini.ReadSections("Set", left);
  FUZZ_CHECK(left.size() == keep.size(), "unlisted sections go");
  return 0;
}
