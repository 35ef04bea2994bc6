// Outside input, one helper each: paths from configurations, commands and scripts; files the
// program writes; libraries it loads; texts that scripts read back.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/SafeFiles.h"

namespace zyl {

// A file name from a configuration, a command or a script, resolved against `folder` (the
// configuration's folder).  Refused (false, with the reason in `why`) when it is empty, absolute,
// or when "..", or a symbolic link on the way, takes it outside the folder.  The file itself need
// not exist.
bool ResolveInsideFolder(std::string_view folder, std::string_view name, std::string& path,
                         std::string* why = nullptr);

// WriteFileAtomic(fileName, data, why) and WritableByOthers(path, why): platform/files/SafeFiles.h.

// WriteFileAtomic with a writer: a false answer or a failed stream abandons the write.
bool WriteFileAtomic(const std::string& fileName, const std::function<bool(std::ostream&)>& writer,
                     std::string* why = nullptr);

// A library to load: a relative name is taken against `baseFolder` (the program's folder); an
// absolute name is kept.  Refused when the file is missing or WritableByOthers.
bool ResolveLibraryPath(std::string_view baseFolder, std::string_view name, std::string& path,
                        std::string* why = nullptr);

// A text as Python's repr() writes a str: single quotes unless the text holds a single quote and
// no double quote; backslash, quote and control characters escaped; other UTF-8 kept.  Bytes that
// are not valid UTF-8 are written as \xNN escapes.  ast.literal_eval gives the text back.
// `quote` '"' prefers double quotes the same way (for answers whose plain form is "name").
std::string PyStringLiteral(std::string_view text, char quote = '\'');

// "('a','b',)" — each item a PyStringLiteral followed by a comma; "()" when empty.
std::string PyStringTuple(const std::vector<std::string>& items, char quote = '\'');

// Reads the quoted string that starts at text[pos] (a ' or a "): backslash escapes as Python
// reads them (an unknown escape keeps its backslash), and a doubled quote as one quote (the
// older form of quoted texts).  Code points are written as UTF-8.  `pos` moves past the
// closing quote, or to the end when there is none (then false).
bool ReadPyStringLiteral(std::string_view text, size_t& pos, std::string& out);

}  // namespace zyl
