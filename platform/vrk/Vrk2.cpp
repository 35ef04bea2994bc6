// The property-bag store over its own tree; XML through VrkXml.cpp.
#include "platform/vrk/Vrk2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/files/SafeFiles.h"
#include "platform/vrk/VrkTree.h"

namespace zyl {

namespace vrkdetail {

std::string LowerName(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Lower(c);
  return r;
}

// FNV-1a over the lower-cased bytes, with the unsigned product wrapping. Case must be folded here
// as SameName folds it, or an indexed search would miss names that the linear search finds.
uint32_t NameHash(std::string_view s) noexcept {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(Lower(c))) * 16777619u;
  return h;
}

namespace {

constexpr size_t kIndexFrom = 12;  // below this many entries a linear search is quicker

const std::string& NameOf(const std::unique_ptr<Section>& k) { return k->name; }
const std::string& NameOf(const Prop& p) { return p.name; }

// Linear probing. The slot count must be a power of two for the mask to work, and at least one
// slot must be free or the loop would not end; IndexInsert sees to both. An entry carries its hash
// in the upper 32 bits, so it can be placed again without looking at the name.
void IndexPut(NameIndex& ix, uint64_t entry) {
  const size_t mask = ix.slots.size() - 1;
  size_t i = static_cast<size_t>(entry >> 32) & mask;
  while (ix.slots[i]) i = (i + 1) & mask;
  ix.slots[i] = entry;
}

// Records position pos under hash h, doubling the table past half full.
void IndexInsert(NameIndex& ix, uint32_t h, size_t pos) {
  // Growth keeps at least half the slots empty: with 64 slots the 33rd entry moves the table to
  // 128. The old entries are put in again because their place depends on the mask.
  if ((ix.count + 1) * 2 > ix.slots.size()) {
    std::vector<uint64_t> old(std::max<size_t>(64, ix.slots.size() * 2), 0);
    old.swap(ix.slots);
    for (uint64_t e : old)
      if (e) IndexPut(ix, e);
  }
  // The low half holds the position plus one, so an entry is never 0, the value that marks an
  // empty slot.
  IndexPut(ix, (static_cast<uint64_t>(h) << 32) | (pos + 1));
  ++ix.count;
}

template <class Vec>
void IndexBuild(NameIndex& ix, const Vec& v) {
  // Sized up front so that no insert below has to grow the table: 12 entries need 26 slots and get
  // 64, 40 need 82 and get 128.
  size_t size = 64;
  while (size < v.size() * 2 + 2) size *= 2;
  ix.slots.assign(size, 0);
  ix.count = 0;
  for (size_t i = 0; i < v.size(); ++i) IndexInsert(ix, NameHash(NameOf(v[i])), i);
  ix.ok = true;
}

// Position of name n (hash h) in v, or v.size().
template <class Vec>
size_t IndexFind(const NameIndex& ix, const Vec& v, std::string_view n, uint32_t h) {
  const size_t mask = ix.slots.size() - 1;
  for (size_t i = h & mask; ix.slots[i]; i = (i + 1) & mask) {
    const uint64_t e = ix.slots[i];
    // The stored hash rejects most other names without touching the vector; the name is still
    // compared below because different names can share a hash.
    if (static_cast<uint32_t>(e >> 32) != h) continue;
    const size_t pos = static_cast<size_t>(static_cast<uint32_t>(e)) - 1;
    if (SameName(NameOf(v[pos]), n)) return pos;
  }
  return v.size();
}

// Gives the position of n, or v.size() when it is missing. Short vectors are scanned and h is left
// unset; from kIndexFrom entries on, the index is built if it is not current and h receives the
// hash of n. Callers may use h only when the index is ok afterwards.
template <class Vec>
size_t Locate(NameIndex& ix, Vec& v, std::string_view n, uint32_t& h) {
  if (v.size() < kIndexFrom) {
    for (size_t i = 0; i < v.size(); ++i)
      if (SameName(NameOf(v[i]), n)) return i;
    return v.size();
  }
  if (!ix.ok) IndexBuild(ix, v);
  h = NameHash(n);
  return IndexFind(ix, v, n, h);
}

}  // namespace

Section* Section::FindKid(std::string_view n) {
  uint32_t h;
  size_t i = Locate(kidIndex_, kids, n, h);
  return i < kids.size() ? kids[i].get() : nullptr;
}

// The pointer leads into the props vector, so adding or removing a property of this section can
// invalidate it. Pointers from FindKid last longer, since each kid is a separate heap object.
Prop* Section::FindProp(std::string_view n) {
  uint32_t h;
  size_t i = Locate(propIndex_, props, n, h);
  return i < props.size() ? &props[i] : nullptr;
}

// Does not look for an existing kid of that name; callers that need unique names must search first
// or use TryAddKid. The index entry is made before the push, while kids.size() is still the
// position the new kid will take.
Section& Section::AddKid(std::string name) {
  auto k = std::make_unique<Section>();
  k->name = std::move(name);
  if (kidIndex_.ok) IndexInsert(kidIndex_, NameHash(k->name), kids.size());
  kids.push_back(std::move(k));
  return *kids.back();
}

Prop& Section::AddProp(std::string name) {
  if (propIndex_.ok) IndexInsert(propIndex_, NameHash(name), props.size());
  props.emplace_back();
  props.back().name = std::move(name);
  return props.back();
}

Section* Section::TryAddKid(std::string_view n) {
  // Stays 0 when Locate scans a short vector. That does no harm: an index is built only at
  // kIndexFrom entries or more and each removal drops it, so a section below that size has none to
  // insert into.
  uint32_t h = 0;
  if (Locate(kidIndex_, kids, n, h) < kids.size()) return nullptr;
  auto k = std::make_unique<Section>();
  k->name = std::string(n);
  if (kidIndex_.ok) IndexInsert(kidIndex_, h, kids.size());
  kids.push_back(std::move(k));
  return kids.back().get();
}

Prop* Section::TryAddProp(std::string_view n) {
  uint32_t h = 0;
  if (Locate(propIndex_, props, n, h) < props.size()) return nullptr;
  if (propIndex_.ok) IndexInsert(propIndex_, h, props.size());
  props.emplace_back(n);
  return &props.back();
}

void Section::RemoveKid(std::string_view n) {
  for (size_t i = 0; i < kids.size(); ++i)
    if (SameName(kids[i]->name, n)) {
      kids.erase(kids.begin() + static_cast<ptrdiff_t>(i));
      // Erasing shifts the positions of all later kids, which the index would still hold as
      // before. It is marked stale here and rebuilt by the next lookup that needs it.
      kidIndex_.ok = false;
      return;
    }
}

void Section::RemoveProp(std::string_view n) {
  for (size_t i = 0; i < props.size(); ++i)
    if (SameName(props[i].name, n)) {
      props.erase(props.begin() + static_cast<ptrdiff_t>(i));
      propIndex_.ok = false;
      return;
    }
}

// Kids must be renamed through here once they are in the tree: the index holds the hash of the old
// name, so changing kid.name alone would leave the section unfindable under its new one. No check
// for a clash is made.
void Section::RenameKid(Section& kid, std::string newName) {
  kid.name = std::move(newName);
  kidIndex_.ok = false;
}

// Deep copy by recursion, one call per section. The indexes are not copied, as the clone can build
// its own when a lookup asks for them.
std::unique_ptr<Section> Section::Clone() const {
  auto c = std::make_unique<Section>();
  c->name = name;
  c->props = props;
  c->kids.reserve(kids.size());
  for (const auto& k : kids) c->kids.push_back(k->Clone());
  return c;
}

}  // namespace vrkdetail

namespace {

using vrkdetail::Prop;
using vrkdetail::Section;

[[noreturn]] void Fail(const std::string& msg) { throw EVrkError(msg); }

std::string Where(std::string_view section, std::string_view key) {
  std::string r(section);
  r += '.';
  r.append(key);
  return r;
}

const char* TypeWord(int32_t type) {
  switch (type) {
    case vrkBool: return "Boolean";
    case vrkInteger: return "Integer";
    case vrkFloat: return "Float";
    case vrkText: return "Text";
    default: return "Binary";
  }
}

[[noreturn]] void NotConvertible(const Prop& p, int32_t want, std::string_view section) {
  Fail("Property " + Where(section, p.name) + " of type " + TypeWord(p.type) +
       " has no " + TypeWord(want) + " value");
}

std::string_view TrimText(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// Takes the whole trimmed text or nothing: " +12 " gives 12, while "12x" and "2.5" fail because
// parsing stops before the end. The plus sign is removed by hand since from_chars does not accept
// one. After a failure out may already hold the leading digits, so it must not be used.
bool TextToInt(std::string_view v, int32_t& out) {
  v = TrimText(v);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Same whole-text rule as TextToInt. from_chars ignores the locale, so the decimal separator is a
// point on every system.
bool TextToDouble(std::string_view v, double& out) {
  v = TrimText(v);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 becomes "0.1". The longest such text fits well within the buffer.
std::string DoubleText(double d) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

bool AsBool(const Prop& p, std::string_view section) {
  switch (p.type) {
    case vrkBool:
    case vrkInteger: return p.i != 0;
    case vrkFloat: return p.d != 0;
    case vrkText: {
      int32_t x;
      // Numbers are tried before the words, so "0" is false and "-3" is true; text that is neither
      // a number nor one of the two words ends in NotConvertible.
      if (TextToInt(p.s, x)) return x != 0;
      if (vrkdetail::SameName(TrimText(p.s), "true")) return true;
      if (vrkdetail::SameName(TrimText(p.s), "false")) return false;
      break;
    }
  }
  NotConvertible(p, vrkBool, section);
}

int32_t AsInt(const Prop& p, std::string_view section) {
  switch (p.type) {
    case vrkBool:
    case vrkInteger: return static_cast<int32_t>(p.i);
    case vrkFloat:
      // The range is tested on the rounded value, since casting a double that does not fit is
      // undefined. In the default rounding mode ties go to the even number: 2.5 gives 2, 3.5 gives
      // 4, and 2147483647.5 rounds out of range and is refused.
      if (std::isfinite(p.d) && std::nearbyint(p.d) >= INT32_MIN && std::nearbyint(p.d) <= INT32_MAX)
        return static_cast<int32_t>(std::nearbyint(p.d));
      break;
    case vrkText: {
      int32_t x;
      if (TextToInt(p.s, x)) return x;
      break;
    }
  }
  NotConvertible(p, vrkInteger, section);
}

double AsDouble(const Prop& p, std::string_view section) {
  switch (p.type) {
    case vrkBool:
    case vrkInteger: return static_cast<double>(p.i);
    case vrkFloat: return p.d;
    case vrkText: {
      double x;
      if (TextToDouble(p.s, x)) return x;
      break;
    }
  }
  NotConvertible(p, vrkFloat, section);
}

// Booleans come out as "1" or "0", not as words, which AsBool reads back correctly. Binary values
// have no text form and fail.
std::string AsText(const Prop& p, std::string_view section) {
  switch (p.type) {
    case vrkBool:
    case vrkInteger: return std::to_string(p.i);
    case vrkFloat: return DoubleText(p.d);
    case vrkText: return p.s;
  }
  NotConvertible(p, vrkText, section);
}

// Bytes are kept in the string member s. Unlike the other conversions this one accepts no other
// type, so a text property is not handed out as its raw characters.
TVrkBytes AsBytes(const Prop& p, std::string_view section) {
  if (p.type != vrkBinary) NotConvertible(p, vrkBinary, section);
  return TVrkBytes(p.s.begin(), p.s.end());
}

// Names are written as XML attributes: NUL and what is not UTF-8 could not be read back as
// written, and two such names could come back as one.
bool WritableName(std::string_view name) {
  return name.find('\0') == std::string_view::npos && vrkdetail::IsValidUtf8(name);
}

// A dot separates the levels of a path, so a section with one in its name could not be reached by
// any path. Keys are passed apart from the path, which is why CheckKey lets dots through.
void CheckSectionName(std::string_view name) {
  if (name.empty() || name.find('.') != std::string_view::npos || !WritableName(name))
    Fail("Invalid section name \"" + std::string(name) + "\"");
}

void CheckKey(std::string_view key) {
  if (key.empty()) Fail("Empty property name");
  if (!WritableName(key)) Fail("Invalid property name \"" + std::string(key) + "\"");
}

// Levels of a dotted path (empty fields skipped, as Find does).
int PathDepth(std::string_view path) {
  int d = 0;
  size_t i = 0;
  // The bound includes path.size() so that an empty last field is stepped over like any other.
  // "a..b" counts 2 levels, and the empty path, which is the root, counts 0.
  while (i <= path.size()) {
    size_t j = path.find('.', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) ++d;
    i = j + 1;
  }
  return d;
}

// Levels of sections below s.
int TreeDepth(const Section& s) {
  int d = 0;
  for (const auto& k : s.kids) d = std::max(d, 1 + TreeDepth(*k));
  return d;
}

void CheckDepth(int depth) {
  if (depth > vrkdetail::kMaxSectionDepth) Fail("Sections nested too deeply");
}

// Only the first size bytes of data are set; the buffer is usually larger and its rest is
// uninitialised.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};

// Reads until read returns 0, so a file that grows after fstat, or reports size 0, is still read
// to its end. A 100-byte file gets 101 bytes of room: the first read may fill 100 and the next
// finds the end without enlarging the buffer.
FileBytes ReadWholeFile(const std::string& fileName) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open " + fileName + ": " + std::strerror(errno));
  struct stat st;
  // Read straight into the buffer; one byte more than the size shows the end at once.
  size_t cap = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
  FileBytes f{std::make_unique_for_overwrite<char[]>(cap), 0};
  while (true) {
    if (f.size == cap) {
      auto bigger = std::make_unique_for_overwrite<char[]>(cap * 2);
      std::memcpy(bigger.get(), f.data.get(), f.size);
      f.data = std::move(bigger);
      cap *= 2;
    }
    ssize_t r = ::read(fd, f.data.get() + f.size, cap - f.size);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // Kept before close, which may change errno.
      int err = errno;
      ::close(fd);
      Fail("Cannot read " + fileName + ": " + std::strerror(err));
    }
    if (r == 0) break;
    f.size += static_cast<size_t>(r);
  }
  ::close(fd);
  return f;
}

// Through the safe write: beside the target, never through a link, renamed over it.
void SaveFileWhole(const std::string& fileName, const std::string& data) {
  std::string why;
  if (!zyl::WriteFileAtomic(fileName, data, &why)) Fail(why);
}

// Holds one tree and reaches it by path in three ways: Find returns null for a missing level, Need
// throws, and Force creates it. Add, Get and Set go through Need, Read and Delete through Find,
// Write through Force. Private helpers return references into the tree, which must be used before
// the next change to the same section.
class TVrk2Store final : public IVrk2 {
 public:
  TVrk2Store() : root_(std::make_unique<Section>()) { root_->name = "XVrk2"; }

  std::string PathSeparator() override { return "."; }
  std::string GetName() override { return root_->name; }
  void SetName(std::string_view name) override { root_->name = name; }
  void Clear() override {
    auto r = std::make_unique<Section>();
    r->name = root_->name;
    root_ = std::move(r);
  }
  void SetStateFlag(int32_t flag) override { state_ = flag; }

  void AddSection(std::string_view parent, std::string_view name) override {
    Section& p = Need(parent);
    CheckSectionName(name);
    // The new section lies one level below its parent, so adding to "a.b" checks depth 3.
    CheckDepth(PathDepth(parent) + 1);
    if (p.FindKid(name)) Fail("Section exists: " + Where(parent, name));
    p.AddKid(std::string(name));
  }
  void RenameSection(std::string_view parent, std::string_view oldName,
                     std::string_view newName) override {
    Section& p = Need(parent);
    Section* k = p.FindKid(oldName);
    if (!k) Fail("Section not found: " + Where(parent, oldName));
    CheckSectionName(newName);
    Section* other = p.FindKid(newName);
    // Finding the section itself is no clash, which allows a change of case only, such as "abc" to
    // "ABC".
    if (other && other != k) Fail("Section exists: " + Where(parent, newName));
    p.RenameKid(*k, std::string(newName));
  }
  void DeleteSection(std::string_view parent, std::string_view name) override {
    // The section goes with its whole subtree, as each section owns its kids.
    if (Section* p = Find(parent)) p->RemoveKid(name);
  }
  int32_t SectionExists(std::string_view parent, std::string_view name) override {
    Section* p = Find(parent);
    return p && p->FindKid(name) ? 1 : 0;
  }

  void AddBool(std::string_view s, std::string_view k, bool v) override {
    NewProp(s, k, vrkBool).i = v ? 1 : 0;
  }
  bool GetBool(std::string_view s, std::string_view k) override { return AsBool(NeedProp(s, k), s); }
  void AddInteger(std::string_view s, std::string_view k, int32_t v) override {
    NewProp(s, k, vrkInteger).i = v;
  }
  int32_t GetInteger(std::string_view s, std::string_view k) override {
    return AsInt(NeedProp(s, k), s);
  }
  void SetInteger(std::string_view s, std::string_view k, int32_t v) override {
    Prop& p = NeedProp(s, k);
    // The property must exist but may have another type; Assign turns it into an integer and
    // discards the old value.
    Assign(p, vrkInteger).i = v;
  }
  void AddFloat(std::string_view s, std::string_view k, double v) override {
    NewProp(s, k, vrkFloat).d = v;
  }
  double GetFloat(std::string_view s, std::string_view k) override {
    return AsDouble(NeedProp(s, k), s);
  }
  void AddBinary(std::string_view s, std::string_view k, const TVrkBytes& v) override {
    NewProp(s, k, vrkBinary).s.assign(v.begin(), v.end());
  }
  void AddText(std::string_view s, std::string_view k, std::string_view v) override {
    NewProp(s, k, vrkText).s = v;
  }
  std::string GetText(std::string_view s, std::string_view k) override {
    return AsText(NeedProp(s, k), s);
  }
  void SetText(std::string_view s, std::string_view k, std::string_view v) override {
    Prop& p = NeedProp(s, k);
    Assign(p, vrkText).s = v;
  }
  void DeleteProperty(std::string_view s, std::string_view k) override {
    if (Section* sec = Find(s)) sec->RemoveProp(k);
  }
  int32_t PropertyExists(std::string_view s, std::string_view k) override {
    Section* sec = Find(s);
    return sec && sec->FindProp(k) ? 1 : 0;
  }
  int32_t PropertyType(std::string_view s, std::string_view k) override {
    return NeedProp(s, k).type;
  }

  std::string GetXml() override { return vrkdetail::WriteXml(*root_, root_->name, false); }
  void SetXml(std::string_view xml) override {
    // The assignment happens only after ReadXml has returned, so text it refuses with an exception
    // leaves the current tree in place.
    root_ = vrkdetail::ReadXml(xml, vrkdetail::XmlSource::Utf8Text);
  }
  std::string GetSectionXml(std::string_view parent, std::string_view name) override {
    Section* k = Need(parent).FindKid(name);
    if (!k) Fail("Section not found: " + Where(parent, name));
    return vrkdetail::WriteXml(*k, k->name, false);
  }
  // The text is parsed into a separate tree and checked before AddKid, so a refused insert leaves
  // the parent as it was. The contents are then moved, not copied, into the new section.
  void InsertXml(std::string_view parent, std::string_view xml) override {
    Section& p = Need(parent);
    auto s = vrkdetail::ReadXml(xml, vrkdetail::XmlSource::Utf8Text);
    CheckSectionName(s->name);
    // Counts down to the deepest section of the result: under "a.b", a text whose root has one
    // level of kids reaches 2 + 1 + 1 = 4.
    CheckDepth(PathDepth(parent) + 1 + TreeDepth(*s));
    if (p.FindKid(s->name)) Fail("Section exists: " + Where(parent, s->name));
    Section& k = p.AddKid(s->name);
    k.props = std::move(s->props);
    k.kids = std::move(s->kids);
  }
  void LoadFromFile(const std::string& fileName) override {
    FileBytes f = ReadWholeFile(fileName);
    // An exception from reading or parsing comes before the assignment, so root_ still holds the
    // previous tree. The buffer in f lives until the call is over.
    root_ = vrkdetail::ReadXmlBuffer(f.data.get(), f.size, vrkdetail::XmlSource::File, &f.data);
  }
  void SaveToFile(const std::string& fileName) override {
    SaveFileWhole(fileName, vrkdetail::WriteXml(*root_, root_->name, true));
  }

  // Lookup sets found before the value is converted, so when the conversion throws, found is
  // already true. The false returned for a missing property can be told from a stored false only
  // by found.
  bool ReadBool(std::string_view s, std::string_view k, bool& found) override {
    const Prop* p = Lookup(s, k, found);
    return p ? AsBool(*p, s) : false;
  }
  void WriteBool(std::string_view s, std::string_view k, bool v) override {
    // ForceProp returns the existing property or a new one, and Assign then gives it the type, so
    // earlier type and value do not matter. The other Write methods work the same way.
    Assign(ForceProp(s, k), vrkBool).i = v ? 1 : 0;
  }
  int32_t ReadInteger(std::string_view s, std::string_view k, bool& found) override {
    const Prop* p = Lookup(s, k, found);
    return p ? AsInt(*p, s) : 0;
  }
  void WriteInteger(std::string_view s, std::string_view k, int32_t v) override {
    Assign(ForceProp(s, k), vrkInteger).i = v;
  }
  double ReadFloat(std::string_view s, std::string_view k, bool& found) override {
    const Prop* p = Lookup(s, k, found);
    return p ? AsDouble(*p, s) : 0.0;
  }
  void WriteFloat(std::string_view s, std::string_view k, double v) override {
    Assign(ForceProp(s, k), vrkFloat).d = v;
  }
  std::string ReadText(std::string_view s, std::string_view k, bool& found) override {
    const Prop* p = Lookup(s, k, found);
    return p ? AsText(*p, s) : std::string();
  }
  void WriteText(std::string_view s, std::string_view k, std::string_view v) override {
    Assign(ForceProp(s, k), vrkText).s = v;
  }
  TVrkBytes ReadBinary(std::string_view s, std::string_view k, bool& found) override {
    const Prop* p = Lookup(s, k, found);
    return p ? AsBytes(*p, s) : TVrkBytes();
  }
  void WriteBinary(std::string_view s, std::string_view k, const TVrkBytes& v) override {
    Assign(ForceProp(s, k), vrkBinary).s.assign(v.begin(), v.end());
  }

  // Returns copies of the names, so a caller may add or delete sections while going through the
  // list.
  std::vector<std::string> SectionNames(std::string_view section) override {
    std::vector<std::string> r;
    if (Section* s = Find(section)) {
      r.reserve(s->kids.size());
      for (const auto& k : s->kids) r.push_back(k->name);
    }
    return r;
  }
  std::vector<std::string> PropertyNames(std::string_view section) override {
    std::vector<std::string> r;
    if (Section* s = Find(section)) {
      r.reserve(s->props.size());
      for (const auto& p : s->props) r.push_back(p.name);
    }
    return r;
  }
  TVrkBytes BinaryPropertyValue(std::string_view s, std::string_view k) override {
    return AsBytes(NeedProp(s, k), s);
  }

 private:
  // Walks a dotted path (empty fields skipped: ".a" is "a"); nullptr when a level is missing.
  Section* Find(std::string_view path) {
    Section* s = root_.get();
    size_t i = 0;
    while (s && i <= path.size()) {
      size_t j = path.find('.', i);
      if (j == std::string_view::npos) j = path.size();
      // Once a level is missing s is null and the loop ends; the remaining fields are not looked
      // at. An empty path never gets here and yields the root.
      if (j > i) s = s->FindKid(path.substr(i, j - i));
      i = j + 1;
    }
    return s;
  }
  Section& Need(std::string_view path) {
    Section* s = Find(path);
    if (!s) Fail("Section not found: " + std::string(path));
    return *s;
  }
  // Returns the section at path, creating the levels that are missing. Levels that exist under
  // another case are reused and keep their stored name. Checking the path as one string covers its
  // fields too, since cutting valid UTF-8 at a dot leaves valid pieces.
  Section& Force(std::string_view path) {
    // Checked whole before any level is made, so a refused path adds nothing.
    if (!WritableName(path)) Fail("Invalid section name \"" + std::string(path) + "\"");
    CheckDepth(PathDepth(path));
    Section* s = root_.get();
    size_t i = 0;
    while (i <= path.size()) {
      size_t j = path.find('.', i);
      if (j == std::string_view::npos) j = path.size();
      if (j > i) {
        std::string_view f = path.substr(i, j - i);
        Section* k = s->FindKid(f);
        s = k ? k : &s->AddKid(std::string(f));
      }
      i = j + 1;
    }
    return *s;
  }
  Prop& NeedProp(std::string_view s, std::string_view k) {
    Prop* p = Need(s).FindProp(k);
    if (!p) Fail("Property not found: " + Where(s, k));
    return *p;
  }
  Prop& NewProp(std::string_view s, std::string_view k, int32_t type) {
    Section& sec = Need(s);
    // The checks come before AddProp, which does not look for duplicates itself.
    CheckKey(k);
    if (sec.FindProp(k)) Fail("Property exists: " + Where(s, k));
    Prop& p = sec.AddProp(std::string(k));
    p.type = type;
    return p;
  }
  Prop& ForceProp(std::string_view s, std::string_view k) {
    // Must come before Force: a bad key would otherwise throw only after the missing sections had
    // been created.
    CheckKey(k);
    Section& sec = Force(s);
    if (Prop* p = sec.FindProp(k)) return *p;
    return sec.AddProp(std::string(k));
  }
  // On a change of type the value fields are reset, so nothing of the old value stays behind: a
  // text "abc" written as integer 7 ends with s empty, d = 0 and i = 7. With the same type the old
  // value remains until the caller overwrites it.
  static Prop& Assign(Prop& p, int32_t type) {
    if (p.type != type) {
      p.type = type;
      p.i = 0;
      p.d = 0;
      p.s.clear();
    }
    return p;
  }
  // The lookup that does not throw, behind the Read methods; a missing section and a missing
  // property both give null and found = false.
  const Prop* Lookup(std::string_view s, std::string_view k, bool& found) {
    Section* sec = Find(s);
    const Prop* p = sec ? sec->FindProp(k) : nullptr;
    found = p != nullptr;
    return p;
  }

  // Used without a null check throughout the class, so whatever replaces it must be a real
  // section. Replacing it ends every Section and Prop pointer taken from the old tree.
  std::unique_ptr<Section> root_;
  int32_t state_ = 0;
};

}  // namespace

std::unique_ptr<IVrk2> CreateVrk2() { return std::make_unique<TVrk2Store>(); }

}  // namespace zyl
