/*
 * Turns the value held by a TVariant into the type a caller asks for, or throws EVariantError.
 * Each conversion switches on the index of the active alternative in value_, so the case numbers
 * follow the order of the types in the variant's declaration and must change with it. Numeric text
 * goes through one locale-independent parser, and an empty value yields false, zero, an empty text
 * or list, or a null reference instead of an error.
 */
#include "platform/com/Variant.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/com/Dispatch.h"

namespace zyl::com {

namespace {

[[noreturn]] void Mismatch(const char* target) {
  throw EVariantError(std::string("Type mismatch: value does not convert to ") + target);
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Reads a whole text as a number, "." or "," as decimal separator, whatever the locale.
bool TextToDouble(const std::string& text, double& value) {
  std::string t = Trimmed(text);
  if (t.empty()) return false;
  for (char& c : t)
    if (c == ',') c = '.';
  // Every comma becomes a point, so "1,5" reads as 1.5 and "1,234" as 1.234; "1,234.5" fails
  // because parsing stops at the second point.
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars accepts a leading minus but no plus, so the plus is skipped here.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, value);
  // Requiring the parse to reach the end rejects trailing characters such as "12px"; a number out
  // of double's range fails through ec.
  return r.ec == std::errc() && r.ptr == e;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char x = a[n], y = b[n];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  // Rejects a longer text that merely starts with b, such as "trueish" against "true".
  return n == a.size();
}

std::string DoubleToText(double v) {
  char buf[64];
  // Gives the shortest digits that read back as the same double; no terminator is written, so the
  // text is built from r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

TVarType TVariant::Type() const {
  switch (value_.index()) {
    case 1: return VT_BOOL;
    case 2: return VT_I4;
    case 3: return VT_R8;
    case 4: return VT_BSTR;
    case 5: return VT_ARRAY_BSTR;
    case 6: return VT_DISPATCH;
    default: return VT_EMPTY;
  }
}

bool TVariant::ToBool() const {
  switch (value_.index()) {
    case 0: return false;
    case 1: return std::get<bool>(value_);
    case 2: return std::get<int32_t>(value_) != 0;
    case 3: return std::get<double>(value_) != 0.0;
    case 4: {
      const auto& s = std::get<std::string>(value_);
      std::string t = Trimmed(s);
      if (EqualsNoCase(t, "true")) return true;
      if (EqualsNoCase(t, "false")) return false;
      double d;
      if (TextToDouble(t, d)) return d != 0.0;
      Mismatch("Boolean");
    }
    default: Mismatch("Boolean");
  }
}

int32_t TVariant::ToInt() const {
  switch (value_.index()) {
    case 0: return 0;
    case 1: return std::get<bool>(value_) ? -1 : 0;
    case 2: return std::get<int32_t>(value_);
    case 3: {
      double d = std::get<double>(value_);
      // Checked before rounding, so the cast cannot overflow; 2147483647.4 is refused although it
      // would round into range.
      if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) Mismatch("integer");
      return static_cast<int32_t>(std::llround(d));
    }
    case 4: {
      double d;
      if (!TextToDouble(std::get<std::string>(value_), d)) Mismatch("integer");
      // Goes through the double case for the same range check and rounding: "2,5" gives 3, "-2.5"
      // gives -3.
      return TVariant(d).ToInt();
    }
    default: Mismatch("integer");
  }
}

double TVariant::ToDouble() const {
  switch (value_.index()) {
    case 0: return 0.0;
    case 1: return std::get<bool>(value_) ? -1.0 : 0.0;
    case 2: return std::get<int32_t>(value_);
    case 3: return std::get<double>(value_);
    case 4: {
      double d;
      if (!TextToDouble(std::get<std::string>(value_), d)) Mismatch("double");
      return d;
    }
    default: Mismatch("double");
  }
}

std::string TVariant::ToText() const {
  switch (value_.index()) {
    case 0: return {};
    case 1: return std::get<bool>(value_) ? "True" : "False";
    case 2: return std::to_string(std::get<int32_t>(value_));
    case 3: return DoubleToText(std::get<double>(value_));
    case 4: return std::get<std::string>(value_);
    default: Mismatch("text");
  }
}

TVariant::TTexts TVariant::ToTexts() const {
  if (value_.index() == 5) return std::get<TTexts>(value_);
  if (value_.index() == 0) return {};
  if (value_.index() == 6) Mismatch("array of texts");
  // A single value becomes a list of one text, so 7 gives {"7"}.
  return {ToText()};
}

ComPtr<IDispatch> TVariant::ToDispatch() const {
  if (value_.index() == 6) return std::get<ComPtr<IDispatch>>(value_);
  if (value_.index() == 0) return nullptr;
  Mismatch("dispatch");
}

}  // namespace zyl::com
