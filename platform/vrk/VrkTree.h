// Inner tree of the property-bag store and its XML form (not part of the public interface).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

struct Prop {
  std::string name;
  int32_t type = 0;
  int64_t i = 0;    // Boolean, Integer
  double d = 0;     // Float
  std::string s;    // Text (UTF-8), Binary (raw bytes)
};

// Hash and equality of names without regard to ASCII case.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept;
};
struct NameEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameName(a, b); }
};

struct Section {
  std::string name;
  std::vector<Prop> props;
  std::vector<std::unique_ptr<Section>> kids;

  Section* FindKid(std::string_view n);
  Prop* FindProp(std::string_view n);
  Section& AddKid(std::string name);
  Prop& AddProp(std::string name);
  void RemoveKid(std::string_view n);
  void RemoveProp(std::string_view n);
  void RenameKid(Section& kid, std::string newName);
  std::unique_ptr<Section> Clone() const;

 private:
  // Name indices, built on demand for larger sections; dropped when names go or change.
  // Kid names live in their own heap nodes, so the index can view them.
  std::unordered_map<std::string_view, size_t, NameHash, NameEq> kidIndex_;
  std::unordered_map<std::string, size_t, NameHash, NameEq> propIndex_;
  bool kidIndexOk_ = false, propIndexOk_ = false;
};

// XML text of a section as a document whose root is <VRK name="rootName">. latin1 writes
// ISO-8859-1 bytes (other characters as numeric references), else UTF-8.
std::string WriteXml(const Section& s, std::string_view rootName, bool latin1);

enum class XmlSource { Utf8Text, File };
// Parses a text into a section; the root's name attribute goes to s.name. Throws EVrkError.
// A file is decoded by its byte-order mark or the encoding its declaration names.
std::unique_ptr<Section> ReadXml(std::string_view text, XmlSource source);

}  // namespace zyl::vrkdetail
