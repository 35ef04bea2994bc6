/*
 * Converts class and interface identifiers to and from text, keeps one pending error message per
 * thread and names result codes. GuidFromString parses with ReadHex and Expect, which share a
 * running position, and MakeGuid turns its failure into an exception. An error message is set on
 * the failing thread and must be fetched on that same thread; fetching removes it.
 */
#include "platform/com/ComBase.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace zyl::com {

namespace {

// The optional tells "no message" apart from an empty message.
thread_local std::optional<std::string> tlsErrorInfo;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly `digits` digits and moves pos past them; "1F" gives 1 · 16 + 15 = 31. On failure
// pos stays at the offending character. More than 16 digits would overflow the value.
bool ReadHex(std::string_view text, size_t& pos, int digits, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i, ++pos) {
    if (pos >= text.size()) return false;
    int d = HexDigit(text[pos]);
    if (d < 0) return false;
    value = value * 16 + static_cast<uint64_t>(d);
  }
  return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

const IID& IUnknown::Iid() {
  // Built on the first call and shared afterwards; C++ guarantees a single initialization even
  // with several threads.
  static const IID iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  return iid;
}

std::string GuidToString(const GUID& g) {
  // The text takes 38 characters and the terminating zero.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

bool GuidFromString(std::string_view text, GUID& guid) {
  // Braces must come as a pair or not at all. Upper and lower case digits are both accepted, while
  // GuidToString writes upper case.
  bool braced = !text.empty() && text.front() == '{';
  if (braced) {
    if (text.size() != 38 || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  size_t pos = 0;
  uint64_t v = 0;
  // Parsed into a local, so the caller's guid is unchanged unless the whole text is valid.
  GUID g;
  if (!ReadHex(text, pos, 8, v)) return false;
  g.Data1 = static_cast<uint32_t>(v);
  if (!Expect(text, pos, '-') || !ReadHex(text, pos, 4, v)) return false;
  g.Data2 = static_cast<uint16_t>(v);
  if (!Expect(text, pos, '-') || !ReadHex(text, pos, 4, v)) return false;
  g.Data3 = static_cast<uint16_t>(v);
  if (!Expect(text, pos, '-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The last dash stands after the first two of the eight bytes. The fields and dashes add up to
    // exactly 36 characters, so the length check above already rules out trailing text.
    if (i == 2 && !Expect(text, pos, '-')) return false;
    if (!ReadHex(text, pos, 2, v)) return false;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  guid = g;
  return true;
}

GUID MakeGuid(std::string_view text) {
  GUID g;
  // Meant for identifiers that must be valid; text that may be wrong goes through GuidFromString,
  // which answers false instead.
  if (!GuidFromString(text, g)) throw std::invalid_argument("Invalid class identifier: " + std::string(text));
  return g;
}

void SetErrorInfo(std::string_view message) { tlsErrorInfo = std::string(message); }

bool GetErrorInfo(std::string& message) {
  if (!tlsErrorInfo) return false;
  message = std::move(*tlsErrorInfo);
  // Moving the string out leaves the optional engaged, so without the reset a second call would
  // report a message again.
  tlsErrorInfo.reset();
  return true;
}

void ClearErrorInfo() { tlsErrorInfo.reset(); }

// Lets a method record its message and return the code in one statement.
HRESULT ReportError(HRESULT code, std::string_view message) {
  SetErrorInfo(message);
  return code;
}

std::string HResultText(HRESULT hr) {
  struct Name {
    HRESULT code;
    const char* text;
  };
  static const Name names[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {E_FAIL, "E_FAIL"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
      {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
      {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
      {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
      {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
      {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
      {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
      {CONNECT_E_NOCONNECTION, "CONNECT_E_NOCONNECTION"},
      {CONNECT_E_ADVISELIMIT, "CONNECT_E_ADVISELIMIT"},
      {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT"},
  };
  for (const auto& n : names)
    if (n.code == hr) return n.text;
  char buf[16];
  // The unsigned cast prints the bit pattern of negative codes: −1 becomes 0xFFFFFFFF.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(hr));
  return buf;
}

}  // namespace zyl::com
