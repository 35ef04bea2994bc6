// XML form of the store: writer, reader and the encodings of files.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "platform/vrk/Vrk2.h"
#include "platform/vrk/VrkTree.h"

namespace zyl::vrkdetail {

namespace {

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n";

void AppendRef(std::string& out, uint32_t cp) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, cp);
  out += "&#";
  out.append(buf, r.ptr);
  out += ';';
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; a malformed byte stands for itself (as ISO-8859-1).
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) { ++i; return b; }
  uint32_t cp = b & (0x3F >> (len - 1));
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) { ++i; return b; }
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return b;
  }
  i += len;
  return cp;
}

void AppendEscaped(std::string& out, std::string_view s, bool attr, bool latin1) {
  size_t i = 0, n = s.size();
  while (i < n) {
    size_t start = i;
    while (i < n) {  // plain run
      auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80 || c < 0x20 || c == '&' || c == '<' || c == '>' || (attr && c == '"')) break;
      ++i;
    }
    out.append(s.data() + start, i - start);
    if (i >= n) break;
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': if (attr) AppendRef(out, c); else out += '\n'; break;
        case '\t': if (attr) AppendRef(out, c); else out += '\t'; break;
        default: AppendRef(out, c); break;  // CR and other controls survive as references
      }
      continue;
    }
    uint32_t cp = NextCodePoint(s, i);
    if (!latin1) AppendUtf8(out, cp);
    else if (cp <= 0xFF) out += static_cast<char>(cp);
    else AppendRef(out, cp);
  }
}

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

const char* TagOf(int32_t type) {
  switch (type) {
    case vrkBool: return "Bool";
    case vrkInteger: return "Integer";
    case vrkFloat: return "Float";
    case vrkText: return "Text";
    default: return "Binary";
  }
}

void WriteContent(std::string& out, const Section& s, int depth, bool latin1) {
  char buf[40];
  for (const Prop& p : s.props) {
    const char* tag = TagOf(p.type);
    Indent(out, depth);
    out += '<';
    out += tag;
    out += " name=\"";
    AppendEscaped(out, p.name, true, latin1);
    out += "\">";
    switch (p.type) {
      case vrkBool: out += p.i ? '1' : '0'; break;
      case vrkInteger: {
        auto r = std::to_chars(buf, buf + sizeof buf, p.i);
        out.append(buf, r.ptr);
        break;
      }
      case vrkFloat: {
        auto r = std::to_chars(buf, buf + sizeof buf, p.d);
        out.append(buf, r.ptr);
        break;
      }
      case vrkText:
        // XML has no way to write U+0000 (a reference to it is not well-formed and comes
        // back cut short), so such a text is refused rather than saved damaged.
        if (p.s.find('\0') != std::string::npos)
          throw EVrkError("Text \"" + p.name + "\" in section \"" + s.name +
                          "\" holds a NUL character, which a file cannot hold");
        AppendEscaped(out, p.s, false, latin1);
        break;
      default: {
        static const char hex[] = "0123456789ABCDEF";
        for (unsigned char b : p.s) {
          out += hex[b >> 4];
          out += hex[b & 15];
        }
      }
    }
    out += "</";
    out += tag;
    out += ">\r\n";
  }
  for (const auto& k : s.kids) {
    Indent(out, depth);
    out += "<Section name=\"";
    AppendEscaped(out, k->name, true, latin1);
    if (k->props.empty() && k->kids.empty()) {
      out += "\"/>\r\n";
      continue;
    }
    out += "\">\r\n";
    WriteContent(out, *k, depth + 1, latin1);
    Indent(out, depth);
    out += "</Section>\r\n";
  }
}

[[noreturn]] void Fail(const std::string& msg) { throw EVrkError(msg); }

bool ValidName(std::string_view n) { return !n.empty() && n.find('.') == std::string_view::npos; }

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view v) {
  while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
  return v;
}

int64_t ParseInt(std::string_view t, const char* where) {
  std::string_view v = Trim(t);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  int64_t x = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), x);
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || x < INT32_MIN ||
      x > INT32_MAX)
    Fail(std::string("Invalid integer value of ") + where);
  return x;
}

double ParseFloat(std::string_view t, const char* where) {
  std::string_view v = Trim(t);
  double x = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), x);
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size())
    Fail(std::string("Invalid float value of ") + where);
  return x;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr int32_t kSectionTag = -1;

// Whether the NUL-terminated t is exactly the literal.
template <size_t N>
inline bool Is(const char* t, const char (&lit)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (t[i] != lit[i]) return false;
  return true;
}

// The element's kind: kSectionTag, a property type, or 0 for an unknown tag.
inline int32_t TagType(const char* tag) {
  switch (tag[0]) {
    case 'S': return Is(tag + 1, "ection") ? kSectionTag : 0;
    case 'B':
      if (Is(tag + 1, "ool")) return vrkBool;
      return Is(tag + 1, "inary") ? vrkBinary : 0;
    case 'I': return Is(tag + 1, "nteger") ? vrkInteger : 0;
    case 'F': return Is(tag + 1, "loat") ? vrkFloat : 0;
    case 'T': return Is(tag + 1, "ext") ? vrkText : 0;
    default: return 0;
  }
}

// Character references can spell what is not UTF-8 (surrogates, code points past U+10FFFF).
void CheckReferenced(std::string_view v, const std::string& section) {
  if (!IsValidUtf8(v)) Fail("Invalid character reference in section " + section);
}

// An element child of a section, taken in one walk over the children.
struct Child {
  pugi::xml_node node;
  const char* tag;
};

// checkRefs: the document holds character references, so names and texts are checked.
// stack holds the children of every open level (one walk of pugixml's list per section).
void ReadContent(pugi::xml_node el, Section& s, bool checkRefs, std::vector<Child>& stack, int depth = 0) {
  if (depth > kMaxSectionDepth) Fail("Sections nested too deeply in section " + s.name);
  const size_t base = stack.size();
  size_t nKids = 0;
  for (pugi::xml_node n = el.first_child(); n; n = n.next_sibling()) {
    const pugi::xml_node_type nt = n.type();
    if (nt == pugi::node_element) {
      const char* tag = n.name();
      nKids += tag[0] == 'S';
      stack.push_back({n, tag});
    } else if (nt == pugi::node_pcdata || nt == pugi::node_cdata) {
      for (const char* c = n.value(); *c; ++c)
        if (!IsSpace(*c)) Fail("Unexpected text in section " + s.name);
    }
  }
  // Sized up front: no regrowth while reading.
  s.kids.reserve(s.kids.size() + nKids);
  s.props.reserve(s.props.size() + (stack.size() - base - nKids));
  for (size_t ci = base; ci < stack.size(); ++ci) {
    const pugi::xml_node n = stack[ci].node;
    const char* tag = stack[ci].tag;
    pugi::xml_attribute na = n.attribute("name");
    const char* name = na.value();
    if (!na) Fail(std::string("Element <") + tag + "> without a name in section " + s.name);
    const int32_t type = TagType(tag);
    const std::string_view nameView(name);
    if (checkRefs) CheckReferenced(nameView, s.name);
    if (type == kSectionTag) {
      if (!ValidName(nameView)) Fail(std::string("Invalid section name \"") + name + "\"");
      Section* k = s.TryAddKid(nameView);
      if (!k) Fail(std::string("Duplicate section \"") + name + "\"");
      ReadContent(n, *k, checkRefs, stack, depth + 1);
      continue;
    }
    if (type == 0) Fail(std::string("Unknown element <") + tag + "> in section " + s.name);
    if (nameView.empty()) Fail("Empty property name in section " + s.name);
    Prop* added = s.TryAddProp(nameView);
    if (!added) Fail(std::string("Duplicate property \"") + name + "\"");
    std::string joined;  // text split by CDATA sections
    const char* value = "";
    if (pugi::xml_node c = n.first_child()) {
      if (c.type() == pugi::node_element) Fail(std::string("Unexpected element in property ") + name);
      value = c.value();
      if (pugi::xml_node c2 = c.next_sibling()) {
        joined = value;
        for (; c2; c2 = c2.next_sibling()) {
          if (c2.type() == pugi::node_element)
            Fail(std::string("Unexpected element in property ") + name);
          joined += c2.value();
        }
        value = joined.c_str();
      }
    }
    Prop& p = *added;
    p.type = type;
    switch (type) {
      case vrkBool: p.i = ParseInt(value, name) != 0; break;
      case vrkInteger: p.i = ParseInt(value, name); break;
      case vrkFloat: p.d = ParseFloat(value, name); break;
      case vrkText:
        if (joined.empty()) p.s = std::string(value);
        else p.s = std::move(joined);
        if (checkRefs) CheckReferenced(p.s, s.name);
        break;
      default: {
        std::string_view h = Trim(value);
        if (h.size() % 2) Fail(std::string("Invalid binary value of ") + name);
        p.s.resize(h.size() / 2);
        for (size_t k = 0; k < p.s.size(); ++k) {
          int a = HexDigit(h[2 * k]), b = HexDigit(h[2 * k + 1]);
          if (a < 0 || b < 0) Fail(std::string("Invalid binary value of ") + name);
          p.s[k] = static_cast<char>(a * 16 + b);
        }
      }
    }
  }
  stack.resize(base);
}

// ---- plain documents -------------------------------------------------------------------------
// The documents this store writes keep to a plain shape: a declaration, elements with one
// name attribute, texts with the predefined entities and character references, white space
// between elements.  Such a document is read straight into the tree, without a DOM.
// Anything else (a comment, CDATA, another instruction or a DOCTYPE, other attributes, raw
// line ends or tabs in attributes, any error) makes the plain reader
// give up, and the full reader takes the whole document: what loads and every error text
// stay the same.
class TPlainReader {
 public:
  TPlainReader(const char* b, size_t n) : p_(b), e_(b + n) {}

  std::unique_ptr<Section> Read() {
    try {
      return ReadDocument();
    } catch (const EVrkError&) {
      return nullptr;  // the full reader gives the error
    }
  }

 private:
  std::unique_ptr<Section> ReadDocument() {
    SkipSpace();
    if (Starts("<?xml")) {
      const char* q = Find("?>");
      if (!q) return nullptr;
      p_ = q + 2;
      SkipSpace();
    }
    if (!Starts("<VRK")) return nullptr;
    p_ += 4;
    auto root = std::make_unique<Section>();
    bool closed = false;
    std::string buf;
    std::string_view name;
    if (!NameAttribute(buf, name, closed)) return nullptr;
    root->name = name;
    if (!closed) {
      if (!Content(*root, 0) || !EndTag("VRK")) return nullptr;
    }
    SkipSpace();
    if (p_ != e_) return nullptr;
    return root;
  }

  void SkipSpace() {
    while (p_ < e_ && IsSpace(*p_)) ++p_;
  }
  bool Starts(std::string_view s) const {
    return static_cast<size_t>(e_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
  }
  const char* Find(std::string_view s) const {
    std::string_view rest(p_, static_cast<size_t>(e_ - p_));
    const size_t at = rest.find(s);
    return at == std::string_view::npos ? nullptr : p_ + at;
  }

  // Appends raw text; in element text a line end (CR LF or CR) becomes LF, as XML reads it.
  static void AppendRaw(std::string& out, const char* b, const char* e, bool eol) {
    if (!eol || !std::memchr(b, '\r', static_cast<size_t>(e - b))) {
      out.append(b, e);
      return;
    }
    for (const char* p = b; p < e; ++p) {
      if (*p != '\r') {
        out += *p;
        continue;
      }
      out += '\n';
      if (p + 1 < e && p[1] == '\n') ++p;
    }
  }

  // Text between b and e with its references resolved; false for anything unusual.
  static bool Decode(const char* b, const char* e, std::string& out, bool eol = false) {
    const char* amp = static_cast<const char*>(std::memchr(b, '&', static_cast<size_t>(e - b)));
    out.clear();
    if (!amp) {
      AppendRaw(out, b, e, eol);
      return true;
    }
    AppendRaw(out, b, amp, eol);
    const char* p = amp;
    while (p < e) {
      if (*p != '&') {
        const char* next = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(e - p)));
        if (!next) next = e;
        AppendRaw(out, p, next, eol);
        p = next;
        continue;
      }
      const char* semi = static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(std::min<ptrdiff_t>(e - p, 12))));
      if (!semi) return false;
      const std::string_view ref(p + 1, static_cast<size_t>(semi - p - 1));
      if (ref == "lt") out += '<';
      else if (ref == "gt") out += '>';
      else if (ref == "amp") out += '&';
      else if (ref == "quot") out += '"';
      else if (ref == "apos") out += '\'';
      else if (ref.size() >= 2 && ref[0] == '#') {
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7) return false;
        uint32_t cp = 0;
        for (char c : digits) {
          const int v = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
          if (v < 0) return false;
          cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        }
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        AppendUtf8(out, cp);
      } else {
        return false;
      }
      p = semi + 1;
    }
    return true;
  }

  // ` name="..."` then `>` or `/>` (closed); false for other attributes or forms. The name
  // is a view into the text, or into buf when it held references.
  bool NameAttribute(std::string& buf, std::string_view& name, bool& closed) {
    if (p_ >= e_ || !IsSpace(*p_)) return false;
    SkipSpace();
    if (!Starts("name")) return false;
    p_ += 4;
    SkipSpace();
    if (p_ >= e_ || *p_ != '=') return false;
    ++p_;
    SkipSpace();
    if (p_ >= e_ || (*p_ != '"' && *p_ != '\'')) return false;
    const char quote = *p_++;
    const char* b = p_;
    bool refs = false;
    while (p_ < e_ && *p_ != quote) {
      const char c = *p_;
      if (c == '<' || c == '\t' || c == '\n' || c == '\r') return false;
      refs |= c == '&';
      ++p_;
    }
    if (p_ >= e_) return false;
    if (refs) {
      if (!Decode(b, p_, buf)) return false;
      name = buf;
    } else {
      name = std::string_view(b, static_cast<size_t>(p_ - b));
    }
    ++p_;
    SkipSpace();
    if (Starts("/>")) {
      p_ += 2;
      closed = true;
      return true;
    }
    if (p_ < e_ && *p_ == '>') {
      ++p_;
      closed = false;
      return true;
    }
    return false;
  }

  // `</tag>`, white space allowed before `>`.
  bool EndTag(std::string_view tag) {
    if (!Starts("</")) return false;
    p_ += 2;
    if (!Starts(tag)) return false;
    p_ += tag.size();
    SkipSpace();
    if (p_ >= e_ || *p_ != '>') return false;
    ++p_;
    return true;
  }

  static int32_t Kind(std::string_view tag) {
    if (tag == "Section") return kSectionTag;
    if (tag == "Text") return vrkText;
    if (tag == "Integer") return vrkInteger;
    if (tag == "Float") return vrkFloat;
    if (tag == "Bool") return vrkBool;
    if (tag == "Binary") return vrkBinary;
    return 0;
  }

  // The children of a section up to (not including) its end tag.
  bool Content(Section& s, int depth) {
    if (depth > kMaxSectionDepth) return false;
    std::string nameBuf, value;
    std::string_view name;
    while (true) {
      SkipSpace();
      if (p_ >= e_ || *p_ != '<' || e_ - p_ < 2) return false;
      if (p_[1] == '/') return true;
      const char* t = ++p_;
      while (p_ < e_ && ((*p_ >= 'A' && *p_ <= 'Z') || (*p_ >= 'a' && *p_ <= 'z'))) ++p_;
      const std::string_view tag(t, static_cast<size_t>(p_ - t));
      const int32_t type = Kind(tag);
      if (type == 0) return false;
      bool closed = false;
      if (!NameAttribute(nameBuf, name, closed)) return false;
      if (type == kSectionTag) {
        if (!ValidName(name)) return false;
        Section* k = s.TryAddKid(name);
        if (!k) return false;
        if (!closed && (!Content(*k, depth + 1) || !EndTag("Section"))) return false;
        propHint_ = k->props.size();
        continue;
      }
      if (name.empty()) return false;
      // Sibling sections mostly hold alike properties: the last one's count sizes the next.
      if (s.props.empty()) s.props.reserve(std::max<size_t>(propHint_, 4));
      Prop* prop = s.TryAddProp(name);
      if (!prop) return false;
      // The raw text up to the next tag; plain when it holds no reference and no CR.
      std::string_view raw;
      bool plainText = true;
      if (!closed) {
        const char* q = p_;
        while (q < e_ && *q != '<') {
          if (*q == '&' || *q == '\r') plainText = false;
          ++q;
        }
        if (q >= e_) return false;
        raw = std::string_view(p_, static_cast<size_t>(q - p_));
        p_ = q;
        if (!EndTag(tag)) return false;
      }
      if (!plainText) {
        if (!Decode(raw.data(), raw.data() + raw.size(), value, true)) return false;
        raw = value;
      }
      Prop& p = *prop;
      p.type = type;
      switch (type) {
        // A bad number leaves the document to the full reader, which names it.
        case vrkBool: p.i = ParseInt(raw, "") != 0; break;
        case vrkInteger: p.i = ParseInt(raw, ""); break;
        case vrkFloat: p.d = ParseFloat(raw, ""); break;
        case vrkText: p.s.assign(raw); break;
        default: {
          std::string_view h = Trim(raw);
          if (h.size() % 2) return false;
          p.s.resize(h.size() / 2);
          for (size_t k = 0; k < p.s.size(); ++k) {
            const int a = HexDigit(h[2 * k]), b2 = HexDigit(h[2 * k + 1]);
            if (a < 0 || b2 < 0) return false;
            p.s[k] = static_cast<char>(a * 16 + b2);
          }
        }
      }
    }
  }

  size_t propHint_ = 0;
  const char* p_;
  const char* const e_;
};

// Windows-1252 characters 0x80..0x9F; 0 where the code page leaves a hole.
const uint16_t kCp1252[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                              0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Length of the run of ASCII bytes at p (before e), eight bytes at a time.
size_t AsciiRun(const char* p, const char* e) {
  const char* q = p;
  while (e - q >= 8) {
    uint64_t w;
    std::memcpy(&w, q, 8);
    if (w & 0x8080808080808080ull) break;
    q += 8;
  }
  while (q < e && static_cast<unsigned char>(*q) < 0x80) ++q;
  return static_cast<size_t>(q - p);
}

// Recodes a single-byte text to UTF-8 into out, ASCII runs copied whole; false (out
// untouched) when the text is all ASCII and so already UTF-8.
template <class CodeOf>
bool SingleByteToUtf8(std::string_view in, std::string& out, CodeOf codeOf) {
  const char* p = in.data();
  const char* e = p + in.size();
  size_t run = AsciiRun(p, e);
  if (run == in.size()) return false;
  out.clear();
  out.reserve(in.size() + (in.size() - run) / 2 + 16);
  out.append(p, run);
  p += run;
  while (p < e) {
    while (p < e && static_cast<unsigned char>(*p) >= 0x80)
      AppendUtf8(out, codeOf(static_cast<unsigned char>(*p++)));
    run = AsciiRun(p, e);
    out.append(p, run);
    p += run;
  }
  return true;
}

bool Latin1ToUtf8(std::string_view in, std::string& out) {
  return SingleByteToUtf8(in, out, [](unsigned char c) { return static_cast<uint32_t>(c); });
}

bool Cp1252ToUtf8(std::string_view in, std::string& out) {
  return SingleByteToUtf8(in, out, [](unsigned char c) {
    return c < 0xA0 && kCp1252[c - 0x80] ? static_cast<uint32_t>(kCp1252[c - 0x80]) : c;
  });
}

// The encoding named by the XML declaration, lower-cased; empty when none is named.
std::string DeclaredEncoding(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return {};
  size_t end = text.find("?>");
  std::string_view decl = text.substr(0, end);
  size_t p = decl.find("encoding");
  if (p == std::string_view::npos) return {};
  p = decl.find_first_of("\"'", p);
  if (p == std::string_view::npos) return {};
  size_t q = decl.find(decl[p], p + 1);
  if (q == std::string_view::npos) return {};
  return LowerName(decl.substr(p + 1, q - p - 1));
}

// Whether a character reference in the text may stand for what UTF-8 cannot hold (a
// surrogate, a code point past U+10FFFF, or digits too many to tell).
bool HasSuspectReference(std::string_view t) {
  for (size_t i = t.find("&#"); i != std::string_view::npos; i = t.find("&#", i + 2)) {
    size_t k = i + 2;
    const bool hex = k < t.size() && t[k] == 'x';
    if (hex) ++k;
    uint32_t cp = 0;
    int digits = 0;
    for (; k < t.size() && digits <= 8; ++k, ++digits) {
      const char c = t[k];
      int v = c >= '0' && c <= '9' ? c - '0' : -1;
      if (hex && v < 0) v = HexDigit(c);
      if (v < 0) break;
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    }
    if (digits > 7 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return true;
  }
  return false;
}

}  // namespace

size_t ValidUtf8Prefix(std::string_view text) noexcept {
  const char* const b = text.data();
  const char* const e = b + text.size();
  const char* p = b;
  while (true) {
    p += AsciiRun(p, e);
    if (p == e) return text.size();
    const auto c0 = static_cast<unsigned char>(*p);
    auto at = [&](ptrdiff_t k) { return p + k < e ? static_cast<unsigned char>(p[k]) : 0u; };
    auto cont = [](unsigned c) { return (c & 0xC0) == 0x80; };
    int len = 0;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
      len = cont(at(1)) ? 2 : 0;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
      const unsigned c1 = at(1);
      const bool ok1 = c0 == 0xE0 ? (c1 >= 0xA0 && c1 <= 0xBF) : c0 == 0xED ? (c1 >= 0x80 && c1 <= 0x9F) : cont(c1);
      len = ok1 && cont(at(2)) ? 3 : 0;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
      const unsigned c1 = at(1);
      const bool ok1 = c0 == 0xF0 ? (c1 >= 0x90 && c1 <= 0xBF) : c0 == 0xF4 ? (c1 >= 0x80 && c1 <= 0x8F) : cont(c1);
      len = ok1 && cont(at(2)) && cont(at(3)) ? 4 : 0;
    }
    if (len == 0) return static_cast<size_t>(p - b);
    p += len;
  }
}

std::string WriteXml(const Section& s, std::string_view rootName, bool latin1) {
  std::string out;
  out.reserve(256);
  out += kDecl;
  out += "<VRK name=\"";
  AppendEscaped(out, rootName, true, latin1);
  out += "\">\r\n";
  WriteContent(out, s, 1, latin1);
  out += "</VRK>\r\n";
  return out;
}

std::unique_ptr<Section> ReadPlainXml(std::string_view utf8) {
  if (utf8.find('\0') != std::string_view::npos || !IsValidUtf8(utf8)) return nullptr;
  return TPlainReader(utf8.data(), utf8.size()).Read();
}

std::unique_ptr<Section> ReadXml(std::string_view text, XmlSource source, bool plain) {
  std::string copy(text);
  return ReadXmlBuffer(copy.data(), copy.size(), source, nullptr, plain);
}

std::unique_ptr<Section> ReadXmlBuffer(char* data, size_t size, XmlSource source,
                                       std::unique_ptr<char[]>* owner, bool plain) {
  pugi::xml_encoding enc = pugi::encoding_utf8;
  std::string converted;  // single-byte encodings recoded to UTF-8
  bool checkUtf8 = true;  // bytes taken as UTF-8 are checked, recoded ones are UTF-8 already
  bool declared = true;   // a file without an encoding declaration must be UTF-8
  size_t skipped = 0;     // bytes of a UTF-8 byte-order mark
  if (source == XmlSource::File) {
    std::string_view text(data, size);
    auto u = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    if (u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
      data += 3;
      size -= 3;
      skipped = 3;
    } else if ((u(0) == 0xFF && u(1) == 0xFE) || (u(0) == 0xFE && u(1) == 0xFF) ||
               (u(0) == 0 && u(1) == 0 && u(2) == 0xFE && u(3) == 0xFF)) {
      enc = pugi::encoding_auto;  // UTF-16/32 by their byte-order marks
      checkUtf8 = false;
    } else if (u(0) == '<' && u(1) == 0 && u(2) == 0 && u(3) == 0) {
      enc = pugi::encoding_utf32_le;  // no mark: the bytes of "<" show the encoding
      checkUtf8 = false;
    } else if (u(0) == 0 && u(1) == 0 && u(2) == 0 && u(3) == '<') {
      enc = pugi::encoding_utf32_be;
      checkUtf8 = false;
    } else if (u(0) == '<' && u(1) == 0) {
      enc = pugi::encoding_utf16_le;
      checkUtf8 = false;
    } else if (u(0) == 0 && u(1) == '<') {
      enc = pugi::encoding_utf16_be;
      checkUtf8 = false;
    } else {
      std::string e = DeclaredEncoding(text);
      bool recoded = false;
      declared = !e.empty();
      if (e.empty() || e == "utf-8" || e == "utf8" || e == "us-ascii" || e == "ascii") {
        enc = pugi::encoding_utf8;
      } else if (e == "iso-8859-1" || e == "iso8859-1" || e == "iso_8859-1" || e == "latin1" ||
                 e == "latin-1" || e == "l1") {
        recoded = Latin1ToUtf8(text, converted);
        checkUtf8 = false;
      } else if (e == "windows-1252" || e == "cp1252") {
        recoded = Cp1252ToUtf8(text, converted);
        checkUtf8 = false;
      } else if (e.starts_with("utf-16") || e.starts_with("utf-32") || e == "ucs-2" || e == "ucs-4") {
        Fail("Document declares encoding \"" + e + "\" but is not written in it");
      } else {
        Fail("Unsupported encoding \"" + e + "\"");
      }
      if (recoded) {
        data = converted.data();
        size = converted.size();
        if (owner) owner->reset();  // the file's bytes are not read again
      }
    }
  }
  if (checkUtf8) {
    const size_t good = ValidUtf8Prefix(std::string_view(data, size));
    if (good != size)
      Fail("Invalid UTF-8 at offset " + std::to_string(good + skipped) +
           (declared ? std::string() : ": a document that declares no encoding must be UTF-8"));
  }
  // A NUL byte ends a value for the full reader; the plain one leaves such a text to it.
  if (plain && enc == pugi::encoding_utf8 && !std::memchr(data, 0, size))
    if (auto s = TPlainReader(data, size).Read()) return s;
  // Character references (and lone surrogates of UTF-16) may spell what is not UTF-8;
  // names and texts are checked then.
  const bool checkRefs = enc != pugi::encoding_utf8 || HasSuspectReference(std::string_view(data, size));
  // Parsed in place: the document's names and values point into text.
  pugi::xml_document doc;
  unsigned opts = pugi::parse_default | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result r =
      doc.load_buffer_inplace(data, size, opts, enc);
  if (!r)
    Fail(std::string("XML error at offset ") + std::to_string(r.offset) + ": " + r.description());
  pugi::xml_node root;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) {
      if (root) Fail("More than one root element");
      root = n;
    } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      Fail("Text outside the root element");
    }
  }
  if (!root || std::strcmp(root.name(), "VRK") != 0) Fail("Not a VRK document");
  auto s = std::make_unique<Section>();
  s->name = root.attribute("name").value();
  if (checkRefs) CheckReferenced(s->name, s->name);
  std::vector<Child> stack;
  stack.reserve(64);
  ReadContent(root, *s, checkRefs, stack);
  return s;
}

}  // namespace zyl::vrkdetail
