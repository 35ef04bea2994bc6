// A small reader and writer of the host program's ".ini" settings file: "[Section]" lines
// and "Key=Value" lines; sections and keys compared without regard to case.
#pragma once

#include <string>

namespace zyl {

// False when the file, section or key is missing.
bool IniReadString(const std::string& file, const std::string& section, const std::string& key,
                   std::string& value);
// Sets the key, keeping every other line; raises EIniWriteError when the file cannot be
// written.
void IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace zyl
