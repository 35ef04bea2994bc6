/*
 * Handles paths, file searches, path lists and the program's help file. Most path functions first
 * turn backslashes into "/" and then work on text alone, while FindFile, ListFiles and FileDate
 * ask the file system. Help calls share one HelpState: the file is set, its topics are read at the
 * first lookup and cached, and a registered viewer shows them. The COM server lookup is a callback
 * with its own mutex. Callbacks and viewer methods run with these locks released.
 */
#include "foundation/Paths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sys/stat.h>

#include "foundation/AsciiCase.h"

namespace fs = std::filesystem;

namespace zyl {

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  // Anything that exists and is not a folder counts, devices and pipes included.
  return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool HasDrive(std::string_view p) {
  return p.size() >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

// Length of the part of a normalised path that cannot be removed: "/", "X:", "X:/" or
// "//server/share".
size_t RootLength(std::string_view p) {
  // "C:/a" gives 3, "C:a" gives 2, and "//srv/share/x" gives 11, the length of "//srv/share".
  if (HasDrive(p)) return p.size() > 2 && p[2] == '/' ? 3 : 2;
  if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
    size_t server = p.find('/', 2);
    if (server == std::string_view::npos) return p.size();
    size_t share = p.find('/', server + 1);
    return share == std::string_view::npos ? p.size() : share;
  }
  return !p.empty() && p[0] == '/' ? 1 : 0;
}

std::string FolderUp(std::string b) {
  // The root is never cut: "/a/b/" gives "/a", "/a" gives "/", and "/" stays "/". A relative "a"
  // has no root and gives an empty text.
  size_t root = RootLength(b);
  while (b.size() > root && b.back() == '/') b.pop_back();
  if (b.size() <= root) return b;
  size_t p = b.rfind('/');
  if (p == std::string::npos || p < root) return b.substr(0, root);
  return b.substr(0, std::max(p, root));
}

std::vector<std::string> SplitParts(std::string_view p) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    // Empty parts from leading, doubled or trailing separators are dropped.
    if (j > i) r.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

std::string ReplaceAllOnce(std::string s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so it ends even when to contains from. from must
  // not be empty, or the search would match at every position without end.
  size_t p = 0;
  while ((p = s.find(from, p)) != std::string::npos) {
    s.replace(p, from.size(), to);
    p += to.size();
  }
  return s;
}

std::string TidyPathList(std::string s, char sep) {
  const char dbl[2] = {sep, sep};
  s = ReplaceAllOnce(std::move(s), std::string_view(dbl, 2), std::string_view(&sep, 1));
  // Removes the separator left over when the last entry was taken out or a folder was put before
  // an empty list.
  if (!s.empty() && s.back() == sep) s.pop_back();
  return s;
}

// ---- compiled help directory ----

uint32_t U32(const std::string& b, size_t at) {
  // Reading past the end gives 0 instead of failing, so callers test the buffer size where that
  // difference matters. Bytes are taken lowest first, whatever the machine's order.
  if (at + 4 > b.size()) return 0;
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint64_t U64(const std::string& b, size_t at) { return U32(b, at) | static_cast<uint64_t>(U32(b, at + 4)) << 32; }

// Variable-length integer of the directory: 7 bits a byte, high bit set on all but the last.
bool EncInt(const std::string& b, size_t& pos, size_t end, uint64_t& v) {
  v = 0;
  // Each byte shifts the earlier ones up by seven bits: 81 01 gives 1 * 128 + 1 = 129. Ten bytes
  // are enough for 64 bits, so a longer run is treated as damaged.
  for (int i = 0; i < 10; ++i) {
    if (pos >= end) return false;
    unsigned char c = static_cast<unsigned char>(b[pos++]);
    v = (v << 7) | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

// Adds a page of the help storage: its last part holds ".htm" after its first character.
void AddTopic(std::string name, std::vector<std::string>& out) {
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  // Names ending in "/" are folders, and those starting with "::" are the storage's own internal
  // streams.
  if (name.empty() || name.back() == '/' || name.rfind("::", 0) == 0) return;
  size_t slash = name.rfind('/');
  std::string_view leaf = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (leaf.size() > 1 && leaf.find(".htm", 1) != std::string_view::npos) out.push_back(std::move(name));
}

// Collects topic names from a compiled help file: the file header gives the place and size of the
// directory, the directory header gives the chunk layout, and listing chunks hold the names.
// Damaged data ends the reading early, and the topics found so far are kept.
void ReadChmTopics(const std::string& file, std::vector<std::string>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string head(0x60, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // The header must reach the end of the directory length field: 0x50 plus 8 bytes is 0x58.
  if (in.gcount() < 0x58 || head.compare(0, 4, "ITSF") != 0) return;
  uint64_t dirOffset = U64(head, 0x48);
  uint64_t dirLength = U64(head, 0x50);
  constexpr uint64_t kMaxDirectory = 64u << 20;
  // The length comes from the file, so it is bounded before memory is allocated for it.
  if (dirLength < 0x54 || dirLength > kMaxDirectory) return;
  std::string dir(static_cast<size_t>(dirLength), '\0');
  in.seekg(static_cast<std::streamoff>(dirOffset));
  in.read(dir.data(), static_cast<std::streamsize>(dir.size()));
  // Cut to the bytes actually read, because the checks below rely on dir.size() as the end of real
  // data.
  dir.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (dir.size() < 0x54 || dir.compare(0, 4, "ITSP") != 0) return;
  uint32_t headerLen = U32(dir, 0x08);
  uint32_t chunkSize = U32(dir, 0x10);
  uint32_t chunks = U32(dir, 0x2C);
  // A chunk size of at least 0x14 keeps the subtraction below from wrapping and makes each round
  // move forward.
  if (chunkSize < 0x14 || headerLen > dir.size()) return;
  for (uint32_t c = 0; c < chunks; ++c) {
    size_t base = headerLen + static_cast<size_t>(c) * chunkSize;
    // Also ends the loop when the chunk count claims more than the directory holds.
    if (base + chunkSize > dir.size()) return;
    // Only listing chunks carry entries; others, such as index chunks, are passed over.
    if (dir.compare(base, 4, "PMGL") != 0) continue;
    uint32_t freeSpace = U32(dir, base + 4);
    // Guarantees that end does not fall before the first entry at base + 0x14.
    if (freeSpace > chunkSize - 0x14) continue;
    size_t end = base + chunkSize - freeSpace;
    size_t pos = base + 0x14;
    while (pos < end) {
      uint64_t len = 0, section = 0, offset = 0, length = 0;
      // A name reaching past the used area spoils the rest of this chunk, but the next chunk is
      // still read.
      if (!EncInt(dir, pos, end, len) || len > end - pos) break;
      std::string name = dir.substr(pos, static_cast<size_t>(len));
      pos += static_cast<size_t>(len);
      // These three values are not used, but they must be read to arrive at the next entry.
      if (!EncInt(dir, pos, end, section) || !EncInt(dir, pos, end, offset) || !EncInt(dir, pos, end, length)) break;
      if (!name.empty()) AddTopic(std::move(name), out);
    }
  }
}

void ReadFolderTopics(const std::string& folder, std::vector<std::string>& out) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  // An error in stepping ends the walk, and the topics collected until then remain.
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    // Stored relative to the help folder and with "/", the form that HelpTopicPath builds, so the
    // two can be compared.
    AddTopic(fs::relative(it->path(), folder, ec).generic_string(), out);
  }
  std::sort(out.begin(), out.end());
}

// Everything about help that calls share; lock guards the other fields. Empty topics means not
// read yet, which differs from a list that was read and has no entries. opened tells whether the
// current viewer has shown a topic and so needs closing when it is replaced.
struct HelpState {
  std::mutex lock;
  std::string file;
  std::optional<std::vector<std::string>> topics;
  IHelpViewer* viewer = nullptr;
  bool opened = false;
  HelpState() {
    std::string exe = ProgramFileName();
    // Until SetHelpFile is called, the help file is the program's own name with the extension
    // .chm.
    if (!exe.empty()) file = fs::path(exe).replace_extension(".chm").string();
  }
};

HelpState& Help() {
  // Built at first use, which C++ guarantees to happen once even with several threads.
  static HelpState h;
  return h;
}

std::mutex gComLock;
TComServerLookup gComLookup;

}  // namespace

std::string GetEnvVar(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

std::string ProgramFileName() {
  std::error_code ec;
  // Linux keeps a link to the running program here; if it cannot be read, the answer is empty and
  // ProgramFolder is empty too.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string ProgramFolder() {
  std::string exe = ProgramFileName();
  if (exe.empty()) return {};
  return IncludeTrailingPathDelimiter(fs::path(exe).parent_path().string());
}

bool FindFile(std::string_view fileName, std::string& fullName) {
  if (fileName.empty()) return false;
  std::string name = NativePath(fileName);
  std::error_code ec;
  // The places are tried in order: the current folder, the program's folder, then each PATH entry.
  // The first hit wins, and fullName is left alone when there is none.
  std::string candidate = fs::absolute(name, ec).lexically_normal().string();
  if (!ec && IsFile(candidate)) {
    fullName = candidate;
    return true;
  }
  std::string folder = ProgramFolder();
  if (!folder.empty() && IsFile(folder + name)) {
    fullName = folder + name;
    return true;
  }
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view list(path);
  size_t i = 0;
  while (i <= list.size()) {
    size_t j = list.find(kProcessPathListSeparator, i);
    if (j == std::string_view::npos) j = list.size();
    std::string c = IncludeTrailingPathDelimiter(list.substr(i, j - i)) + name;
    if (IsFile(c)) {
      fullName = c;
      return true;
    }
    i = j + 1;
  }
  return false;
}

void SetComServerLookup(TComServerLookup lookup) {
  std::lock_guard<std::mutex> g(gComLock);
  gComLookup = std::move(lookup);
}

bool GetComServerPath(std::string_view classId, std::string& fileName) {
  TComServerLookup lookup;
  {
    std::lock_guard<std::mutex> g(gComLock);
    // A copy is called after the lock is released, so the callback may itself call
    // SetComServerLookup without blocking.
    lookup = gComLookup;
  }
  if (!lookup) return false;
  std::string id(classId);
  if (id.empty()) return false;
  // The callback gets the id in braces, whether or not the caller wrote them.
  if (id.front() != '{') id = "{" + id + "}";
  std::string file;
  if (!lookup(id, file)) return false;
  // Set even when the file turns out to be missing, so the caller can name the registered path
  // although the answer is false.
  fileName = file;
  return IsFile(file);
}

bool GetComServerPath(std::string_view classId) {
  std::string file;
  return GetComServerPath(classId, file);
}

int ListFiles(const std::string& folder, std::vector<std::string>& list, bool fullPaths, bool includeHidden,
              bool includeSystem) {
  std::string dir = NativePath(folder);
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (it->is_directory(e2)) continue;
    std::string name = it->path().filename().string();
    if (name.empty()) continue;
    if (name[0] == '.' && !includeHidden) continue;
    // Whatever is not a regular file, such as a socket or device, counts as a system entry here.
    if (!it->is_regular_file(e2) && !includeSystem) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  // Only the new names are sorted; entries already in list stay in front, and the returned count
  // includes them.
  for (std::string& n : names) list.push_back(fullPaths ? PathJoin(dir, n) : std::move(n));
  return static_cast<int>(list.size());
}

// Modification time in local time as days since 30 December 1899 with the time of day as fraction:
// noon on 1 January 1900 is 2.5. A missing file gives 0.
double FileDate(const std::string& fileName) {
  struct stat st {};
  if (fileName.empty() || ::stat(NativePath(fileName).c_str(), &st) != 0) return 0.0;
  std::tm tm{};
  time_t t = st.st_mtim.tv_sec;
  if (!localtime_r(&t, &tm)) return 0.0;
  // Days from the civil date (proleptic Gregorian), counted from 30 December 1899.
  auto daysFromCivil = [](int64_t y, int64_t m, int64_t d) {
    // Starting the year in March puts the leap day at its end, so the day formula needs no leap
    // case: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  int64_t days = daysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) - daysFromCivil(1899, 12, 30);
  double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + st.st_mtim.tv_nsec / 1e9;
  return static_cast<double>(days) + secs / 86400.0;
}

std::string NativePath(std::string_view path) {
  std::string r(path);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string r(path);
  if (r.empty() || !IsPathDelimiter(r.back())) r += '/';
  return r;
}

std::string ExpandRelativePath(std::string_view baseFolder, std::string_view fileName) {
  if (fileName.empty()) return {};
  std::string name = NativePath(fileName);
  std::string base = NativePath(baseFolder);
  // Names with a drive or a leading "/" do not depend on the base and come back with only their
  // separators changed.
  if (HasDrive(name) || name[0] == '/' || base.empty()) return name;
  if (name.find('/') == std::string::npos) return IncludeTrailingPathDelimiter(base) + name;
  std::string_view rest(name);
  for (;;) {
    if (rest.substr(0, 2) == "./") {
      rest.remove_prefix(2);
    } else if (rest.substr(0, 3) == "../") {
      rest.remove_prefix(3);
      // Each leading "../" takes one folder off the base: "/a/b" with "../c.txt" gives "/a/c.txt".
      // Such steps further inside the name are left as they are.
      base = FolderUp(base);
    } else {
      break;
    }
  }
  // Adding a delimiter to an empty base would turn the relative rest into an absolute path.
  if (base.empty()) return std::string(rest);
  return IncludeTrailingPathDelimiter(base) + std::string(rest);
}

std::string MakeRelativePath(std::string_view baseFolder, std::string_view fileName) {
  if (fileName.empty()) return {};
  std::string name = NativePath(fileName);
  std::string base = IncludeTrailingPathDelimiter(NativePath(baseFolder));
  size_t nameRoot = RootLength(name);
  size_t baseRoot = RootLength(base);
  std::string_view nr = std::string_view(name).substr(0, nameRoot);
  std::string_view br = std::string_view(base).substr(0, baseRoot);
  auto stripDot = [](std::string s) {
    while (s.rfind("./", 0) == 0) s.erase(0, 2);
    return s;
  };
  if (nameRoot == 0 && !HasDrive(name)) return stripDot(name);  // already relative
  auto rootKey = [](std::string_view r) {
    std::string k(r);
    while (!k.empty() && k.back() == '/') k.pop_back();
    return k;
  };
  // No relative path leads from one drive or share to another, so the name is returned whole.
  // Trailing slashes are ignored, so "C:" and "C:/" match.
  if (!SameText(rootKey(nr), rootKey(br))) return name;
  std::vector<std::string> bp = SplitParts(std::string_view(base).substr(baseRoot));
  std::vector<std::string> np = SplitParts(std::string_view(name).substr(nameRoot));
  if (np.empty()) return name;
  size_t common = 0;
  while (common < bp.size() && common + 1 < np.size() && SameText(bp[common], np[common])) ++common;
  std::string r;
  // One step up for each base folder that is not shared: from "/a/b" to "/a/c/d.txt" only "a" is
  // common, giving "../c/d.txt".
  for (size_t i = common; i < bp.size(); ++i) r += "../";
  for (size_t i = common; i < np.size(); ++i) {
    r += np[i];
    if (i + 1 < np.size()) r += '/';
  }
  return stripDot(r);
}

std::string PathJoin(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return IncludeTrailingPathDelimiter(folder) + std::string(name);
}

namespace {
template <class It>
std::string JoinParts(It b, It e) {
  std::string r;
  for (It i = b; i != e; ++i) {
    std::string_view p(*i);
    // The first part is taken as it stands, while later empty parts are skipped and add no
    // delimiter.
    if (i == b) {
      r.assign(p);
    } else if (!p.empty()) {
      r = IncludeTrailingPathDelimiter(r) + std::string(p);
    }
  }
  return r;
}
}  // namespace

std::string JoinPathParts(const std::vector<std::string>& parts) { return JoinParts(parts.begin(), parts.end()); }

std::string JoinPathParts(std::initializer_list<std::string_view> parts) {
  return JoinParts(parts.begin(), parts.end());
}

std::string AddToPathList(std::string_view folder, std::string_view list, char sep) {
  std::string key = UpperCase(folder) + sep;
  std::string hay = UpperCase(list) + sep;
  std::string r(list);
  // A new folder goes to the front, where it is searched first; one already found keeps its place.
  if (hay.find(key) == std::string::npos) r = std::string(folder) + sep + r;
  return TidyPathList(std::move(r), sep);
}

std::string RemoveFromPathList(std::string_view folder, std::string_view list, char sep) {
  std::string key = UpperCase(folder) + sep;
  std::string hay = UpperCase(list) + sep;
  std::string r(list);
  size_t p = hay.find(key);
  if (p != std::string::npos) {
    // The separator behind the entry stays, and tidying merges it: taking b from "a;b;c" leaves
    // "a;;c", then "a;c". Positions found in hay are applied to list, so UpperCase must keep the
    // length.
    size_t after = std::min(p + folder.size(), list.size());
    r = std::string(list.substr(0, p)) + std::string(list.substr(after));
    // An empty entry of the process PATH means the current directory: leave none behind.
    if (sep == kProcessPathListSeparator && !r.empty() && r.front() == sep) r.erase(0, 1);
  }
  return TidyPathList(std::move(r), sep);
}

// ---- help ----

void SetHelpViewer(IHelpViewer* viewer) {
  HelpState& h = Help();
  IHelpViewer* old = nullptr;
  bool opened = false;
  {
    std::lock_guard<std::mutex> g(h.lock);
    // Setting the same viewer again changes nothing and closes nothing. The pointer is only
    // borrowed: a viewer must be replaced here, for instance by null, before it is destroyed.
    if (h.viewer == viewer) return;
    old = h.viewer;
    opened = h.opened;
    h.viewer = viewer;
    h.opened = false;
  }
  // Called outside the lock, so the old viewer may use the help functions while closing.
  if (old && opened) old->CloseAll();
}

void SetHelpFile(const std::string& fileName) {
  HelpState& h = Help();
  std::string full;
  if (!fileName.empty()) {
    std::error_code ec;
    full = fs::absolute(NativePath(fileName), ec).lexically_normal().string();
  }
  std::lock_guard<std::mutex> g(h.lock);
  h.file = full;
  // The cached topics belong to the previous file; the next lookup reads the new one.
  h.topics.reset();
}

std::string GetHelpFile() {
  HelpState& h = Help();
  std::lock_guard<std::mutex> g(h.lock);
  return h.file;
}

std::string HelpTopicPath(std::string_view folder, std::string_view topic) {
  std::string t = std::string(topic) + ".htm";
  if (folder.empty()) return t;
  return IncludeTrailingPathDelimiter(NativePath(folder)) + t;
}

std::vector<std::string> ReadHelpTopics(const std::string& helpFile) {
  std::vector<std::string> r;
  std::error_code ec;
  if (helpFile.empty() || !fs::exists(helpFile, ec)) return r;
  if (fs::is_directory(helpFile, ec))
    ReadFolderTopics(helpFile, r);
  else
    ReadChmTopics(helpFile, r);
  return r;
}

bool HelpTopicExists(std::string_view folder, std::string_view topic) {
  HelpState& h = Help();
  std::string wanted = NativePath(HelpTopicPath(folder, topic));
  std::lock_guard<std::mutex> g(h.lock);
  // Read once and kept, even when empty, so later changes to the help file go unnoticed until
  // SetHelpFile is called.
  if (!h.topics) h.topics = ReadHelpTopics(h.file);
  return std::any_of(h.topics->begin(), h.topics->end(), [&](const std::string& t) { return SameText(t, wanted); });
}

bool HelpTopicExistsIn(const std::vector<std::string>& folderParts, std::string_view topic) {
  return HelpTopicExists(JoinPathParts(folderParts), topic);
}

bool ShowHelpTopic(std::string_view folder, std::string_view topic) {
  HelpState& h = Help();
  IHelpViewer* viewer;
  std::string file;
  {
    std::lock_guard<std::mutex> g(h.lock);
    viewer = h.viewer;
    file = h.file;
  }
  if (!viewer) return false;
  // The topic as the help file spells it: topics match without regard to case, file names
  // of a help folder do not.
  std::string path = HelpTopicPath(folder, topic);
  {
    std::lock_guard<std::mutex> g(h.lock);
    if (!h.topics) h.topics = ReadHelpTopics(h.file);
    const std::string wanted = NativePath(path);
    for (const std::string& t : *h.topics)
      if (SameText(t, wanted)) {
        // With no match the path stays as built from folder and topic, and the viewer is still
        // asked to show it.
        path = t;
        break;
      }
  }
  bool shown = viewer->ShowTopic(file, path);
  if (shown) {
    std::lock_guard<std::mutex> g(h.lock);
    // The viewer may have been replaced during the call, and its successor must not be marked as
    // having opened anything.
    if (h.viewer == viewer) h.opened = true;
  }
  return shown;
}

bool ShowHelpTopicIn(const std::vector<std::string>& folderParts, std::string_view topic) {
  return ShowHelpTopic(JoinPathParts(folderParts), topic);
}

}  // namespace zyl
