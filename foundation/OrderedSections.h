// Child sections in a stored order: an index section keeps each child's position.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XInifile.h"

namespace zyl {

// A list of names that sorts by the positions stored in an index section.
class TIndexedStringList {
 public:
  TIndexedStringList(IXInifile& ini, std::string indexPath)
      : ini_(&ini), indexPath_(std::move(indexPath)) {}
  std::vector<std::string> Strings;
  // Orders by stored position; a name without one sorts as Count - 1, which is written back.
  void Sort();

 private:
  IXInifile* ini_;
  std::string indexPath_;
};

// The container's child sections ordered by their positions in the index section.
void ReadIndexedSections(IXInifile& ini, std::string_view container, std::string_view indexPath,
                         std::vector<std::string>& list);
// Stores every name's position; removes index keys of names no longer listed.
void WriteSectionIndex(IXInifile& ini, std::string_view indexPath,
                       const std::vector<std::string>& list);
// Erase children / keys whose names (ignoring case) are not in keep; answer the count.
int DeleteUnlistedSections(IXInifile& ini, std::string_view container,
                           const std::vector<std::string>& keep);
int DeleteUnlistedKeys(IXInifile& ini, std::string_view section,
                       const std::vector<std::string>& keep);

// Column widths kept as one text key "w0;w1;..."; widths is the view's current widths,
// updated (each at least minWidth) only when the stored list has one entry per column.
void ReadColumnWidths(IXInifile& ini, std::string_view section, std::string_view key,
                      int minWidth, std::vector<int>& widths);
void WriteColumnWidths(IXInifile& ini, std::string_view section, std::string_view key,
                       const std::vector<int>& widths);

// Bit (bit modulo 32) of value; flags packed with the first flag in bit 0.
bool BitIsSet(int32_t value, int bit);
int32_t PackBits(std::initializer_list<bool> flags);
int32_t PackBits(const std::vector<bool>& flags);

}  // namespace zyl
