// Inner tree of the property-bag store and its XML form (not part of the public interface).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zyl::vrkdetail {

// Inline: the loader calls these for every name it reads.
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}
std::string LowerName(std::string_view s);

// Deeper section trees are refused: reading, writing and freeing them recurse.
constexpr int kMaxSectionDepth = 1000;

// Length of the longest prefix of s that is well-formed UTF-8 (s.size() when all of it is).
size_t ValidUtf8Prefix(std::string_view s) noexcept;
inline bool IsValidUtf8(std::string_view s) noexcept { return ValidUtf8Prefix(s) == s.size(); }

struct Prop {
  Prop() = default;
  explicit Prop(std::string_view n) : name(n) {}

  std::string name;
  int32_t type = 0;
  int64_t i = 0;    // Boolean, Integer
  double d = 0;     // Float
  std::string s;    // Text (UTF-8), Binary (raw bytes)
};

// Hash of a name without regard to ASCII case.
uint32_t NameHash(std::string_view s) noexcept;

// Open-addressed positions of a section's kids or props by name hash, built on the first
// lookup in a larger section and kept up to date as entries are added.
struct NameIndex {
  std::vector<uint64_t> slots;  // (hash << 32) | (position + 1); 0 = free; size a power of 2
  uint32_t count = 0;
  bool ok = false;
};

struct Section {
  std::string name;
  std::vector<Prop> props;
  std::vector<std::unique_ptr<Section>> kids;

  Section* FindKid(std::string_view n);
  Prop* FindProp(std::string_view n);
  Section& AddKid(std::string name);
  Prop& AddProp(std::string name);
  // Add the entry unless one of that name exists; nullptr then.
  Section* TryAddKid(std::string_view n);
  Prop* TryAddProp(std::string_view n);
  void RemoveKid(std::string_view n);
  void RemoveProp(std::string_view n);
  void RenameKid(Section& kid, std::string newName);
  std::unique_ptr<Section> Clone() const;

 private:
  // Dropped when names go or change.
  NameIndex kidIndex_, propIndex_;
};

// XML text of a section as a document whose root is <VRK name="rootName">. latin1 writes
// ISO-8859-1 bytes (other characters as numeric references), else UTF-8.
std::string WriteXml(const Section& s, std::string_view rootName, bool latin1);

enum class XmlSource { Utf8Text, File };
// Parses a text into a section; the root's name attribute goes to s.name. Throws EVrkError.
// A file is decoded by its byte-order mark or the encoding its declaration names.
// A document of the plain shape the store writes is read in one pass without a DOM; plain
// false always takes the full reader (the same result; for comparing the two).
std::unique_ptr<Section> ReadXml(std::string_view text, XmlSource source, bool plain = true);
// The plain reader alone over UTF-8 text: null when the text is not of the plain shape.
std::unique_ptr<Section> ReadPlainXml(std::string_view utf8);
// The same over a buffer that is parsed in place (and so changed). When the text is recoded
// to UTF-8 first, owner (the buffer's owner, if given) is freed as soon as it is not needed.
std::unique_ptr<Section> ReadXmlBuffer(char* text, size_t size, XmlSource source,
                                       std::unique_ptr<char[]>* owner = nullptr, bool plain = true);

}  // namespace zyl::vrkdetail
