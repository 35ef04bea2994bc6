// ".arr" files of known shape for the readers' tests: records with chosen size words.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace crafted {

template <class T>
void Put(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// One ".arr" record: kind 1 vector (rows = length, cols = capacity) or 2 matrix, no tag.
inline std::string ArrRecord(uint8_t kind, const std::string& type, uint32_t elemSize, uint64_t rows,
                             uint64_t cols, const std::string& payload = {}) {
  std::string s;
  Put<uint8_t>(s, kind);
  Put<uint8_t>(s, static_cast<uint8_t>(type.size()));
  s += type;
  Put<uint32_t>(s, elemSize);
  Put<uint64_t>(s, rows);
  Put<uint64_t>(s, cols);
  Put<uint16_t>(s, 0);
  return s + payload;
}

inline std::string ArrFile(const std::string& record) {
  std::string s("KRVKARR\x1a", 8);
  Put<uint32_t>(s, 1);
  Put<uint32_t>(s, 0);
  return s + record;
}

// An "arr" vector of the given item records.
inline std::string ArrTree(const std::vector<std::string>& items) {
  std::string payload;
  for (const std::string& i : items) payload += i;
  return ArrRecord(1, "arr", sizeof(void*), items.size(), items.size(), payload);
}

}  // namespace crafted
