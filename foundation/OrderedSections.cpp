/*
 * Keeps child sections of an ini store in a chosen order and holds small view state, such as
 * column widths and flags, in compact form. Reading lists a container's sections, looks up each
 * name's position in the index section and sorts by it; writing stores the list positions and then
 * removes index keys that are no longer listed. Names are compared through SameText when pruning.
 */
#include "foundation/OrderedSections.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "foundation/AsciiCase.h"

namespace zyl {

void TIndexedStringList::Sort() {
  const int32_t last = static_cast<int32_t>(Strings.size()) - 1;
  std::unordered_map<std::string, int32_t> pos;
  pos.reserve(Strings.size());
  // Positions are looked up before the sort, so the comparisons touch only the map and not the ini
  // object.
  for (const std::string& n : Strings) pos.emplace(n, ini_->ReadInteger(indexPath_, n, last));
  // Stability decides ties: of four names, one without a position gets 3, and if another has 3
  // stored, the two stay in the order they were read.
  std::stable_sort(Strings.begin(), Strings.end(), [&](const std::string& a, const std::string& b) {
    return pos[a] < pos[b];
  });
}

void ReadIndexedSections(IXInifile& ini, std::string_view container, std::string_view indexPath,
                         std::vector<std::string>& list) {
  TIndexedStringList sorted(ini, std::string(indexPath));
  ini.ReadSections(container, sorted.Strings);
  sorted.Sort();
  list = std::move(sorted.Strings);
}

void WriteSectionIndex(IXInifile& ini, std::string_view indexPath,
                       const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    ini.WriteInteger(indexPath, list[i], static_cast<int32_t>(i));
  DeleteUnlistedKeys(ini, indexPath, list);
}

namespace {
std::vector<std::string> Unlisted(std::vector<std::string> names,
                                  const std::vector<std::string>& keep) {
  std::erase_if(names, [&](const std::string& n) {
    return std::any_of(keep.begin(), keep.end(), [&](const std::string& k) { return SameText(n, k); });
  });
  return names;
}
}  // namespace

int DeleteUnlistedSections(IXInifile& ini, std::string_view container,
                           const std::vector<std::string>& keep) {
  std::vector<std::string> names;
  ini.ReadSections(container, names);
  names = Unlisted(std::move(names), keep);
  // The names were collected beforehand, so erasing does not disturb a listing in progress. A
  // child "a" of container "x" is erased as "x.a", and with an empty container as plain "a".
  for (const std::string& n : names)
    ini.EraseSection(container.empty() ? n : std::string(container) + "." + n);
  return static_cast<int>(names.size());
}

int DeleteUnlistedKeys(IXInifile& ini, std::string_view section,
                       const std::vector<std::string>& keep) {
  std::vector<std::string> names;
  ini.ReadSection(section, names);
  names = Unlisted(std::move(names), keep);
  for (const std::string& n : names) ini.DeleteKey(section, n);
  return static_cast<int>(names.size());
}

namespace {
std::string JoinWidths(const std::vector<int>& widths) {
  std::string r;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i) r += ';';
    r += std::to_string(widths[i]);
  }
  return r;
}

bool SplitWidths(std::string_view t, std::vector<int>& out) {
  // An empty text is a valid list of no widths. On failure out may hold the entries before the bad
  // one, so callers must not use it.
  out.clear();
  if (t.empty()) return true;
  size_t i = 0;
  while (true) {
    size_t j = t.find(';', i);
    std::string_view f = t.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    int v = 0;
    auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    // The whole field must be a number: "12px" fails on the leftover text, and "10;;20" or a
    // trailing ";" fails on the empty field.
    if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size()) return false;
    out.push_back(v);
    if (j == std::string_view::npos) return true;
    i = j + 1;
  }
}
}  // namespace

void ReadColumnWidths(IXInifile& ini, std::string_view section, std::string_view key,
                      int minWidth, std::vector<int>& widths) {
  // The current widths serve as the default, so with no stored value they are parsed back and
  // still raised to minWidth.
  std::string text = ini.ReadString(section, key, JoinWidths(widths));
  std::vector<int> stored;
  if (!SplitWidths(text, stored) || stored.size() != widths.size()) return;
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(stored[i], minWidth);
}

void WriteColumnWidths(IXInifile& ini, std::string_view section, std::string_view key,
                       const std::vector<int>& widths) {
  ini.WriteString(section, key, JoinWidths(widths));
}

bool BitIsSet(int32_t value, int bit) {
  // The unsigned conversion keeps the shift within 0 to 31: bit 33 tests bit 1, and bit -1 tests
  // bit 31.
  return (static_cast<uint32_t>(value) >> (static_cast<unsigned>(bit) % 32u)) & 1u;
}

namespace {
template <class It>
int32_t Pack(It first, It last) {
  // Going from last to first leaves the first flag in bit 0: {true, false, true} gives 5. With
  // more than 32 flags the later ones are shifted out and the first 32 remain.
  uint32_t r = 0;
  while (last != first) {
    --last;
    r = (r << 1) | (*last ? 1u : 0u);
  }
  return static_cast<int32_t>(r);
}
}  // namespace

int32_t PackBits(std::initializer_list<bool> flags) { return Pack(flags.begin(), flags.end()); }

int32_t PackBits(const std::vector<bool>& flags) { return Pack(flags.begin(), flags.end()); }

}  // namespace zyl
