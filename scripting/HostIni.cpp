/*
 * Reads and changes single keys of an ".ini" file by going through its lines, with nothing cached
 * between calls. Both functions load the whole file through ReadLines and sort lines with
 * SectionHeader and KeyLine. Writing changes or inserts one line and then replaces the file in one
 * step.
 */
#include "scripting/HostIni.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/AsciiCase.h"
#include "foundation/OutsideInput.h"
#include "foundation/StrUtils.h"
#include "scripting/ZylPythonEngine.h"

namespace zyl {
namespace {

std::vector<std::string> ReadLines(const std::string& file, bool& exists) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  exists = static_cast<bool>(in);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool SectionHeader(const std::string& line, std::string& name) {
  std::string t = TrimText(line);
  // The bracket must be the last character after trimming: "[ Main ]" gives "Main", but "[Main] ;
  // note" is no header.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = TrimText(t.substr(1, t.size() - 2));
  return true;
}

bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". A line whose key part is
  // empty or starts with ';' is not a key.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = TrimText(line.substr(0, eq));
  value = TrimText(line.substr(eq + 1));
  return !key.empty() && key[0] != ';';
}

}  // namespace

bool IniReadString(const std::string& file, const std::string& section, const std::string& key,
                   std::string& value) {
  bool exists = false;
  std::vector<std::string> lines = ReadLines(file, exists);
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string name, k, v;
    if (SectionHeader(line, name)) {
      inSection = SameText(name, section);
    } else if (inSection && KeyLine(line, k, v) && SameText(k, key)) {
      value = v;
      return true;
    }
  }
  return false;
}

void IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  bool exists = false;
  std::vector<std::string> lines = ReadLines(file, exists);
  bool inSection = false, done = false;
  size_t sectionEnd = std::string::npos;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name, k, v;
    if (SectionHeader(lines[i], name)) {
      // The search ends with the first section of that name. A key added there is also the first
      // one that IniReadString meets.
      if (inSection) break;
      inSection = SameText(name, section);
      if (inSection) sectionEnd = i + 1;
    } else if (inSection) {
      if (KeyLine(lines[i], k, v) && SameText(k, key)) {
        // Keeps the key's spelling from the file but drops the spaces around '=': "Width = 5"
        // becomes "Width=7".
        lines[i] = k + "=" + value;
        done = true;
      } else if (!TrimText(lines[i]).empty()) {
        // Marks the place after the last non-blank line, so a new key goes in before the blank
        // lines that separate it from the next section.
        sectionEnd = i + 1;
      }
    }
  }
  if (!done) {
    if (sectionEnd == std::string::npos) {
      if (!lines.empty() && !TrimText(lines.back()).empty()) lines.push_back("");
      lines.push_back("[" + section + "]");
      lines.push_back(key + "=" + value);
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + "=" + value);
    }
  }
  std::ostringstream text;
  for (const std::string& l : lines) text << l << '\n';
  // a failed write keeps the settings as they were
  if (!WriteFileAtomic(file, text.str())) throw EIniWriteError("Cannot write the settings file " + file);
}

}  // namespace zyl
