#include "control/VersionInfo.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/AsciiCase.h"
#include "foundation/StrUtils.h"

namespace zyl {

const char* const TVersionInfo::kStandardStrings[11] = {
    "CompanyName",      "FileDescription", "FileVersion", "InternalName", "LegalCopyright", "OriginalFilename",
    "ProductName",      "ProductVersion",  "Comments",    "PrivateBuild", "SpecialBuild"};
const char* const TVersionInfo::kCustomStrings[4] = {"Date", "Project", "WebAddress", "EMail"};
// Debug, information inferred, patched, pre-release, private build, special build.
const uint32_t TVersionInfo::kFileFlags[6] = {0x1, 0x10, 0x4, 0x2, 0x8, 0x20};

namespace {

void ParseVersion(const std::string& text, uint16_t (&parts)[4]) {
  std::vector<std::string> fields;
  std::stringstream ss(text);
  std::string f;
  int i = 0;
  while (std::getline(ss, f, '.') && i < 4) {
    int32_t v = 0;
    TryStrToInt(f, v);
    parts[i++] = static_cast<uint16_t>(v);
  }
}

template <class Ehdr, class Shdr>
std::string ReadSection(std::ifstream& in, const char* name) {
  Ehdr eh;
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) return {};
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shstrndx >= eh.e_shnum) return {};
  std::vector<Shdr> sections(eh.e_shnum);
  in.seekg(static_cast<std::streamoff>(eh.e_shoff));
  if (!in.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(sizeof(Shdr) * eh.e_shnum)))
    return {};
  const Shdr& strtab = sections[eh.e_shstrndx];
  if (strtab.sh_size > (1u << 24)) return {};
  std::string names(strtab.sh_size, '\0');
  in.seekg(static_cast<std::streamoff>(strtab.sh_offset));
  if (!in.read(names.data(), static_cast<std::streamsize>(names.size()))) return {};
  for (const Shdr& s : sections) {
    if (s.sh_name >= names.size() || std::strcmp(names.c_str() + s.sh_name, name) != 0) continue;
    if (s.sh_type == SHT_NOBITS || s.sh_size == 0 || s.sh_size > (1u << 20)) return {};
    std::string data(s.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(s.sh_offset));
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return {};
    data.resize(std::strlen(data.c_str()));
    return data;
  }
  return {};
}

}  // namespace

std::string TVersionInfo::ReadBlock(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return {};
  unsigned char ident[EI_NIDENT];
  if (!in.read(reinterpret_cast<char*>(ident), EI_NIDENT)) return {};
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
  if (ident[EI_CLASS] == ELFCLASS64) return ReadSection<Elf64_Ehdr, Elf64_Shdr>(in, ".zyl_version");
  if (ident[EI_CLASS] == ELFCLASS32) return ReadSection<Elf32_Ehdr, Elf32_Shdr>(in, ".zyl_version");
  return {};
}

TVersionInfo::TVersionInfo(const std::string& fileName) : fileName_(fileName) { Parse(ReadBlock(fileName)); }

TVersionInfo TVersionInfo::FromBlock(const std::string& block) {
  TVersionInfo v;
  v.Parse(block);
  return v;
}

void TVersionInfo::Parse(const std::string& block) {
  size_ = block.size();
  if (!size_) return;
  std::stringstream ss(block);
  std::string line;
  while (std::getline(ss, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = TrimText(line.substr(0, eq));
    std::string value = line.substr(eq + 1);
    if (key == "FileVersion") {
      ParseVersion(value, fileVersion_);
    } else if (key == "ProductVersion") {
      ParseVersion(value, productVersion_);
    } else if (key == "FileFlags") {
      fileFlags_ = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
    } else if (key == "Translation") {
      std::stringstream ts(value);
      std::string entry;
      while (ts >> entry) {
        if (entry.size() != 8) continue;
        unsigned long v = std::strtoul(entry.c_str(), nullptr, 16);
        translations_.emplace_back(static_cast<int>(v >> 16), static_cast<int>(v & 0xFFFF));
      }
    } else if (!key.empty() && key[0] == '\\') {
      strings_[UpperCase(key)] = value;
    }
  }
}

int TVersionInfo::FileVersionPart(int part) const {
  return HasInfo() && part >= 0 && part < 4 ? fileVersion_[part] : 0;
}

int TVersionInfo::ProductVersionPart(int part) const {
  return HasInfo() && part >= 0 && part < 4 ? productVersion_[part] : 0;
}

int TVersionInfo::GetLocaleID(int index) const {
  if (index < 0 || index >= TranslationCount()) throw std::out_of_range("TVersionInfo.GetLocaleID - index overflow");
  return HasInfo() ? translations_[static_cast<size_t>(index)].first : 0;
}

bool TVersionInfo::HasLanguage(int language) const {
  for (const auto& t : translations_)
    if (t.first == language) return true;
  return false;
}

int TVersionInfo::GetCharset(int language) const {
  int cp = 0;
  for (const auto& t : translations_)
    if (t.first == language) cp = t.second;
  return cp;
}

std::string TVersionInfo::GetString(const char* key, int language) const {
  if (!HasLanguage(language)) return {};
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\", static_cast<unsigned>(language),
                static_cast<unsigned>(GetCharset(language)));
  auto it = strings_.find(UpperCase(std::string(path) + key));
  return it == strings_.end() ? std::string() : it->second;
}

std::string TVersionInfo::GetStandardString(int index, int language) const {
  if (index < 0 || index >= 11) return {};
  return GetString(kStandardStrings[index], language);
}

std::string TVersionInfo::GetCustomString(int index, int language) const {
  if (index < 0 || index >= 4) return {};
  return GetString(kCustomStrings[index], language);
}

bool TVersionInfo::GetFileFlag(int index) const {
  if (!HasInfo() || index < 0 || index >= 6) return false;
  return (fileFlags_ & kFileFlags[index]) != 0;
}

}  // namespace zyl
