// Dotted section paths of configuration documents.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

// The non-empty parts joined with "."; empty when all parts are empty.
inline std::string JoinSectionPath(std::initializer_list<std::string_view> parts) {
  std::string r;
  for (std::string_view p : parts) {
    if (p.empty()) continue;
    if (!r.empty()) r += '.';
    r.append(p);
  }
  return r;
}

inline std::string JoinSectionPath(const std::vector<std::string>& parts) {
  std::string r;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!r.empty()) r += '.';
    r += p;
  }
  return r;
}

}  // namespace zyl
