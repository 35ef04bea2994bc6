/*
 * Checks file and library names that come from outside, writes files through a memory buffer, and
 * converts texts to and from Python string literals. The path helpers normalise separators first,
 * then test the name, and set the resulting path only on success; a refusal leaves its reason in
 * why. PyStringLiteral and ReadPyStringLiteral are counterparts, with the reader accepting more
 * escapes than the writer produces. No state is kept between calls.
 */
#include "foundation/OutsideInput.h"

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "foundation/Paths.h"

namespace fs = std::filesystem;

namespace zyl {

namespace {

bool Refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// Lexical normal form without symbolic links resolved, then with those that exist resolved.
fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

bool IsInside(const fs::path& folder, const fs::path& p) {
  // Whole components are compared, not characters, so "/a/bc" does not count as inside "/a/b". A
  // path equal to the folder does count.
  auto f = folder.begin(), q = p.begin();
  for (; f != folder.end(); ++f, ++q) {
    if (f->empty()) continue;  // a trailing separator
    if (q == p.end() || *f != *q) return false;
  }
  return true;
}

}  // namespace

bool ResolveInsideFolder(std::string_view folder, std::string_view name, std::string& path, std::string* why) {
  const std::string n = NativePath(name);
  if (n.empty()) return Refuse(why, "Empty file name");
  // The system's file calls end a name at a zero byte, so the name opened would differ from the
  // name checked.
  if (n.find('\0') != std::string::npos) return Refuse(why, "Bad file name");
  fs::path rel(n);
  if (rel.is_absolute()) return Refuse(why, "Absolute path not allowed: " + n);
  std::error_code ec;
  fs::path base = folder.empty() ? fs::current_path(ec) : fs::path(NativePath(folder));
  if (base.is_relative()) base = fs::absolute(base, ec);
  // The base is resolved as well, because the folder may itself be reached through a link;
  // comparing a resolved file with an unresolved base would refuse valid names.
  const fs::path baseC = Canonical(base);
  const fs::path joined = (base / rel).lexically_normal();
  // The first test is purely textual: in "/cfg", the name "a/../b" becomes "/cfg/b" and passes,
  // while "../b" becomes "/b" and is refused. The second test repeats it with links resolved.
  if (!IsInside(base.lexically_normal(), joined)) return Refuse(why, "Path outside the configuration folder: " + n);
  const fs::path joinedC = Canonical(joined);
  if (!IsInside(baseC, joinedC)) return Refuse(why, "Path outside the configuration folder: " + n);
  // The answer is the textual path, with its links left unresolved.
  path = joined.string();
  return true;
}

bool WriteFileAtomic(const std::string& fileName, const std::function<bool(std::ostream&)>& writer,
                     std::string* why) {
  // The writer fills memory first, so a writer that fails or throws a std::exception ends the call
  // before the file is touched.
  std::ostringstream out;
  bool ok = false;
  try {
    ok = writer(out);
  } catch (const std::exception& e) {
    return Refuse(why, "Cannot write " + fileName + ": " + e.what());
  }
  if (!ok || !out) return Refuse(why, "Cannot write " + fileName);
  return WriteFileAtomic(fileName, out.view(), why);
}

bool ResolveLibraryPath(std::string_view baseFolder, std::string_view name, std::string& path, std::string* why) {
  const std::string n = NativePath(name);
  if (n.empty()) return Refuse(why, "Empty library name");
  fs::path p(n);
  if (p.is_relative()) p = fs::path(NativePath(baseFolder)) / p;
  p = p.lexically_normal();
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return Refuse(why, "Library not found: " + p.string());
  std::string reason;
  // Tested after the file is known to exist, on the same normalised path that is handed back.
  if (WritableByOthers(p.string(), &reason)) return Refuse(why, "Library refused: " + reason);
  path = p.string();
  return true;
}

std::string PyStringLiteral(std::string_view text, char preferred) {
  const char other = preferred == '"' ? '\'' : '"';
  if (preferred != '"') preferred = '\'';
  const bool hasPreferred = text.find(preferred) != std::string_view::npos;
  const bool hasOther = text.find(other) != std::string_view::npos;
  // The other quote is taken only when it saves escaping: it's is written as "it's", but a text
  // holding both kinds keeps the preferred quote and escapes it inside.
  const char quote = hasPreferred && !hasOther ? other : preferred;
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  auto byteEscape = [&](unsigned v) {
    out += "\\x";
    out += hex[(v >> 4) & 15];
    out += hex[v & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\\') out += "\\\\";
      else if (c == static_cast<unsigned char>(quote)) { out += '\\'; out += quote; }
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c < 0x20 || c == 0x7f) byteEscape(c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    // one UTF-8 sequence, checked
    // lead bytes C2-DF, E0-EF, F0-F4; C0, C1 and F5-FF never start a character
    const size_t len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    uint32_t cp = len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
    bool valid = len != 0 && i + len <= text.size();
    for (size_t k = 1; valid && k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xc0) != 0x80) valid = false;
      cp = (cp << 6) | (d & 0x3f);
    }
    // Refuses longer encodings than needed (E0 80 80 would give 0), the surrogates D800 to DFFF,
    // and values above 10FFFF. Two-byte forms need no such test, since their lead bytes start at
    // C2.
    if (valid && ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff))))
      valid = false;
    if (!valid) {
      // Only the one byte is escaped and reading resumes at the next, so C3 followed by "a" gives
      // \xc3a and the letter is kept.
      byteEscape(c);
      ++i;
      continue;
    }
    // At this point cp is at least 80 hex, so this covers the C1 controls, the no-break space and
    // the soft hyphen, which Python's repr also escapes. Two hex digits are enough for them.
    if (cp <= 0xa0 || cp == 0xad) {
      byteEscape(cp);
    } else if (cp == 0x2028 || cp == 0x2029) {
      out += cp == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  out += quote;
  return out;
}

std::string PyStringTuple(const std::vector<std::string>& items, char quote) {
  std::string out = "(";
  for (const std::string& s : items) {
    out += PyStringLiteral(s, quote);
    // Python needs the comma after a single item: ('a',) is a tuple, but ('a') is just a string.
    out += ',';
  }
  out += ')';
  return out;
}

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  // The lead byte carries the length and the top bits, and each following byte carries six more:
  // 20AC becomes E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// `digits` hexadecimal digits at text[at]; false when there are fewer.
bool HexAt(std::string_view text, size_t at, int digits, uint32_t& value) {
  if (at + static_cast<size_t>(digits) > text.size()) return false;
  value = 0;
  for (int k = 0; k < digits; ++k) {
    const char c = text[at + static_cast<size_t>(k)];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    // Eight digits fill the 32 bits exactly, so the longest escape cannot overflow.
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

}  // namespace

bool ReadPyStringLiteral(std::string_view text, size_t& pos, std::string& out) {
  out.clear();
  // Without an opening quote pos stays where it was, though out has already been cleared.
  if (pos >= text.size() || (text[pos] != '\'' && text[pos] != '"')) return false;
  const char q = text[pos++];
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == q) {
      // Tested before the closing case, so 'it''s' reads as it's, and a literal directly followed
      // by the same quote does not end there.
      if (pos + 1 < text.size() && text[pos + 1] == q) {
        out += q;
        pos += 2;
        continue;
      }
      ++pos;
      return true;
    }
    // A backslash as the very last character has nothing to escape and is copied; the loop then
    // ends without a closing quote.
    if (c != '\\' || pos + 1 >= text.size()) {
      out += c;
      ++pos;
      continue;
    }
    const char e = text[pos + 1];
    uint32_t cp = 0;
    // Counts the characters consumed, starting with the backslash and the letter after it: \x41
    // uses 2 + 2 = 4.
    size_t used = 2;
    switch (e) {
      case '\\': case '\'': case '"': out += e; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\n': break;  // a continued line
      case 'x': case 'u': case 'U': {
        const int digits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
        if (HexAt(text, pos + 2, digits, cp) && cp <= 0x10ffff) {
          AppendUtf8(out, cp);
          used += static_cast<size_t>(digits);
        } else {
          // Only the backslash is consumed, so the letter after it is read as ordinary text in the
          // next round.
          out += '\\';
          used = 1;
        }
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // Restarts at the first digit and takes up to three: \101 gives 1 * 64 + 0 * 8 + 1 = 65,
          // the letter A.
          used = 1;
          while (used < 4 && pos + used < text.size() && text[pos + used] >= '0' && text[pos + used] <= '7')
            cp = cp * 8 + static_cast<uint32_t>(text[pos + used++] - '0');
          AppendUtf8(out, cp);
        } else {
          out += '\\';
          used = 1;
        }
    }
    pos += used;
  }
  return false;
}

}  // namespace zyl
