// Version information of an executable file: fixed version numbers, file flags,
// translations and version strings.  Our programs and libraries carry it as a text block
// in the ELF section ".zyl_version" (ZYL_VERSION_RESOURCE below) with lines
//   FileVersion=1.2.3.4            ProductVersion=1.2.3.4
//   FileFlags=0x2                  Translation=041404E4 040904E4
//   \StringFileInfo\041404E4\FileDescription=...
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zyl {

// Places a version block into the file being built (once per program or library).
#define ZYL_VERSION_RESOURCE(text) \
  __attribute__((used, section(".zyl_version"))) static const char zylVersionResource[] = text

class TVersionInfo {
 public:
  static const char* const kStandardStrings[11];
  static const char* const kCustomStrings[4];
  static const uint32_t kFileFlags[6];

  // Reads the file's block (none when the file is missing or carries none).
  explicit TVersionInfo(const std::string& fileName);
  // Over a block's text (for files read elsewhere).
  static TVersionInfo FromBlock(const std::string& block);

  const std::string& FileName() const { return fileName_; }
  bool HasInfo() const { return size_ > 0; }
  size_t BlockSize() const { return size_; }

  // Part 0 major, 1 minor, 2 release, 3 build; 0 without information.
  int FileVersionPart(int part) const;
  int ProductVersionPart(int part) const;
  int TranslationCount() const { return static_cast<int>(translations_.size()); }
  // Raises std::out_of_range "TVersionInfo.GetLocaleID - index overflow".
  int GetLocaleID(int index) const;
  bool HasLanguage(int language) const;
  // The code page of the last entry with that language; 0 when none.
  int GetCharset(int language) const;
  std::string GetStandardString(int index, int language) const;
  std::string GetCustomString(int index, int language) const;
  bool GetFileFlag(int index) const;

  // The block of an ELF file's ".zyl_version" section; empty when there is none.
  static std::string ReadBlock(const std::string& fileName);

 private:
  TVersionInfo() = default;
  void Parse(const std::string& block);
  std::string GetString(const char* key, int language) const;

  std::string fileName_;
  size_t size_ = 0;
  uint16_t fileVersion_[4] = {};
  uint16_t productVersion_[4] = {};
  uint32_t fileFlags_ = 0;
  std::vector<std::pair<int, int>> translations_;  // language, code page
  std::map<std::string, std::string> strings_;    // "\StringFileInfo\LLLLCCCC\Key"
};

}  // namespace zyl
