#include "checker/CheckerUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/AsciiCase.h"
#include "foundation/SectionPath.h"
#include "foundation/StrUtils.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {

namespace {

int StrictInt(const std::string& s) {
  int32_t v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

}  // namespace

std::vector<int> ParseIndexNumbers(const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (!(c >= '0' && c <= '9') && c != '-') c = ' ';
  std::vector<int> out;
  if (t.empty()) return out;
  // Split at single blanks: every blank ends a field.
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t b = t.find(' ', start);
    fields.push_back(t.substr(start, b == std::string::npos ? std::string::npos : b - start));
    if (b == std::string::npos) break;
    start = b + 1;
  }
  // A text of blanks only lists nothing.
  if (t.find_first_not_of(' ') == std::string::npos) return out;
  for (const std::string& f : fields) {
    size_t dash = f.find('-');
    if (dash == std::string::npos) {
      out.push_back(StrictInt(f));
      continue;
    }
    std::string a = f.substr(0, dash), b = f.substr(dash + 1);
    if (a.empty() || b.empty()) continue;
    int x = StrictInt(a), y = StrictInt(b);
    if (x > y) std::swap(x, y);
    for (int i = x; i <= y; ++i) out.push_back(i);
  }
  return out;
}

void* ParseIndexList(kravik::ArrState state, const std::string& text) {
  std::vector<int> n = ParseIndexNumbers(text);
  if (n.empty()) return nullptr;
  void* v = NewVecAlign(state, ElementTypeTable[ti_int32], static_cast<int>(n.size()));
  if (!v) return nullptr;
  std::memcpy(v, n.data(), n.size() * sizeof(int32_t));
  SetVecLength(v, static_cast<int>(n.size()));
  return v;
}

std::vector<bool> ExcludeMask(int count, const std::vector<int>& indices) {
  std::vector<bool> m(static_cast<size_t>(std::max(count, 0)), true);
  for (int i : indices)
    if (i >= 0 && i < count) m[i] = false;
  return m;
}

std::vector<int> SortPointIndicesXY(const std::vector<XYf>& points, float tolerance) {
  std::vector<int> idx(points.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  if (points.size() < 2) return idx;
  auto byX = [&](int a, int b) { return points[a].x < points[b].x; };
  std::make_heap(idx.begin(), idx.end(), byX);
  std::sort_heap(idx.begin(), idx.end(), byX);
  size_t i = 0;
  while (i < idx.size()) {
    size_t j = i + 1;
    while (j < idx.size() && std::fabs(points[idx[j]].x - points[idx[i]].x) < tolerance) ++j;
    std::stable_sort(idx.begin() + i, idx.begin() + j,
                     [&](int a, int b) { return points[a].y < points[b].y; });
    i = j;
  }
  return idx;
}

void* SortPointIndicesXY(kravik::ArrState state, const std::vector<XYf>& points, float tolerance) {
  std::vector<int> idx = SortPointIndicesXY(points, tolerance);
  void* v = NewVecAlign(state, ElementTypeTable[ti_int32], static_cast<int>(idx.size()));
  if (!v) return nullptr;
  if (!idx.empty()) std::memcpy(v, idx.data(), idx.size() * sizeof(int32_t));
  SetVecLength(v, static_cast<int>(idx.size()));
  return v;
}

int CountToolsInGroup(TChecker& list, std::string_view group) {
  int n = 0;
  for (int i = 0; i < list.Count(); ++i) n += SameText(list.GetTool(i)->Group(), group);
  return n;
}

std::vector<int> ToolIndicesOfGroups(TChecker& list, const std::vector<std::string>& groups) {
  std::vector<int> out;
  for (const std::string& g : groups)
    for (int i = 0; i < list.Count(); ++i)
      if (SameText(list.GetTool(i)->Group(), g)) out.push_back(i);
  std::sort(out.begin(), out.end());
  return out;
}

bool IsTranslationOnly(const M33f& m) {
  return m.m[0] == 1 && m.m[1] == 0 && m.m[2] == 0 && m.m[3] == 0 && m.m[4] == 1 &&
         m.m[5] == 0 && m.m[8] == 1;
}

bool IsIntegerTranslation(const M33f& m) {
  return IsTranslationOnly(m) && m.m[6] == std::trunc(m.m[6]) && m.m[7] == std::trunc(m.m[7]);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool GetCheckerStore(TChecker& list, TVrkXXInifile*& store, std::string& section) {
  store = nullptr;
  section.clear();
  if (!list.OnGetConfigStore) return false;
  IXInifile* ini = nullptr;
  list.OnGetConfigStore(list, ini, section);
  store = ini ? dynamic_cast<TVrkXXInifile*>(ini) : nullptr;
  return store != nullptr;
}

bool GetToolStore(TCustomCheckerTool& tool, TVrkXXInifile*& store, std::string& section) {
  bool ok = GetCheckerStore(tool.Checker(), store, section);
  section = JoinSectionPath({section, tool.GetName()});
  return ok;
}

bool ToolSupportsTemplates(const TCustomCheckerTool* tool) {
  return tool && tool->SupportsTemplates();
}

}  // namespace zyl
