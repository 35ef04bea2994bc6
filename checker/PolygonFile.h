#pragma once

#include <cstddef>
#include <string>

namespace zyl {

class TXPolygonList;

// The most bytes a polygon file may hold.
constexpr size_t kMaxPolygonFileBytes = size_t(16) << 20;

// The text of the polygon file at `path` up to its first zero byte: only a regular file of at
// most kMaxPolygonFileBytes is read (a pipe or device of that name is never waited on);
// otherwise std::runtime_error naming `fileName`.
std::string ReadPolygonFile(const std::string& path, const std::string& fileName);

// The list from a polygon file's text; a malformed text keeps the list and raises
// std::runtime_error naming `fileName`.
void SetPolygonsFromFile(TXPolygonList& list, const std::string& text, const std::string& fileName);

// The error text for a malformed points text handed to a polygon command, empty for a
// well-formed one (PolygonTextError).
std::string PolygonCommandError(const std::string& value);

}  // namespace zyl
