#include "foundation/ZylCmd.h"

#include <charconv>
#include <cctype>
#include <clocale>
#include <cmath>

#include "foundation/AsciiCase.h"
#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"

namespace zyl {

namespace {
const char kOpen[] = "\"'({[<";
const char kClose[] = "\"')}]>";

// The length of the XML character reference at text[i] ("&lt;", "&#60;", "&#x3C;" …, its ";"
// included), 0 when none starts there: an escaped text keeps its semicolons.
size_t EntityLength(std::string_view text, size_t i) {
  if (text[i] != '&') return 0;
  static const std::string_view named[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
  for (std::string_view e : named)
    if (text.compare(i, e.size(), e) == 0) return e.size();
  size_t k = i + 1;
  if (k >= text.size() || text[k] != '#') return 0;
  ++k;
  const bool hex = k < text.size() && (text[k] == 'x' || text[k] == 'X');
  if (hex) ++k;
  const size_t digits = k;
  while (k < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[k])) != 0
                                 : std::isdigit(static_cast<unsigned char>(text[k])) != 0))
    ++k;
  if (k == digits || k - digits > 8 || k >= text.size() || text[k] != ';') return 0;
  return k + 1 - i;
}

// Whether `text` ends with a whole character reference.
bool EndsWithEntity(std::string_view text) {
  const size_t amp = text.rfind('&');
  return amp != std::string_view::npos && EntityLength(text, amp) == text.size() - amp;
}
}  // namespace

TTokenSplitter::TTokenSplitter(char separator, std::string open, std::string close)
    : sep_(separator), open_(std::move(open)), close_(std::move(close)) {}

TTokenSplitter::TTokenSplitter(std::string_view text, char separator, std::string open, std::string close)
    : TTokenSplitter(separator, std::move(open), std::move(close)) {
  Split(text);
}

void TTokenSplitter::Split(std::string_view text) {
  clear();
  const size_t n = text.size();
  size_t i = 0;
  for (;;) {
    while (i < n && text[i] == sep_) ++i;
    if (i >= n) return;
    size_t start = i;
    char closing = 0;
    bool inGroup = false;
    bool atSep = false;
    for (; i < n; ++i) {
      char c = text[i];
      if (inGroup) {
        if (c == closing) inGroup = false;
        continue;
      }
      if (c == sep_) {
        atSep = true;
        break;
      }
      if (const size_t e = EntityLength(text, i)) {
        i += e - 1;
        continue;
      }
      size_t k = open_.find(c);
      if (k != std::string::npos && k < close_.size()) {
        inGroup = true;
        closing = close_[k];
      }
    }
    emplace_back(text.substr(start, i - start));
    if (atSep && i == n - 1) {
      emplace_back();
      return;
    }
    if (atSep) ++i;
  }
}

TZylCmd::TZylCmd(std::string_view text, TErrorEvent onError) : OnError(std::move(onError)) { Parse(text); }

void TZylCmd::Error(const std::string& msg) {
  if (OnError) OnError(this, msg);
}

void TZylCmd::Parse(std::string_view text) {
  keys_.clear();
  values_.clear();
  std::string_view t = text;
  // Trailing separators go; the ";" of a closing character reference stays.
  while (!t.empty() && t.back() == ';' && !EndsWithEntity(t)) t.remove_suffix(1);
  TTokenSplitter fields(t, ';', kOpen, kClose);
  TTokenSplitter parts('=', kOpen, kClose);
  for (size_t i = 0; i < fields.size(); ++i) {
    parts.Split(fields[i]);
    if (parts.size() == 2) {
      keys_.push_back(parts[0]);
      values_.push_back(parts[1]);
    } else if (i == 0) {
      name_ = fields[i];
    } else {
      Error(FormatInvariant("%s: bad format \"%s\"", "TZylCmd", std::string(text).c_str()));
    }
  }
}

bool TZylCmd::IsCommand(std::string_view text) const { return SameText(name_, text); }

bool TZylCmd::CheckIndex(int index) {
  if (index >= 0 && index < GetCount()) return true;
  Error(FormatInvariant("%s: index out of range (%d)", "TZylCmd", index));
  return false;
}

std::string TZylCmd::GetParam(int index) {
  if (!CheckIndex(index)) return {};
  return keys_[static_cast<size_t>(index)] + "=" + values_[static_cast<size_t>(index)];
}

void TZylCmd::SetParam(int index, std::string_view text) {
  if (!CheckIndex(index)) return;
  TTokenSplitter parts(text, '=', kOpen, kClose);
  if (parts.size() == 2) {
    keys_[static_cast<size_t>(index)] = parts[0];
    values_[static_cast<size_t>(index)] = parts[1];
  } else {
    keys_[static_cast<size_t>(index)] = std::string(text);
    values_[static_cast<size_t>(index)].clear();
  }
}

void TZylCmd::Delete(int index) {
  if (!CheckIndex(index)) return;
  keys_.erase(keys_.begin() + index);
  values_.erase(values_.begin() + index);
}

int TZylCmd::IndexOfKey(std::string_view key) const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (SameText(keys_[i], key)) return static_cast<int>(i);
  return -1;
}

std::string TZylCmd::GetValue(std::string_view key) const {
  int i = IndexOfKey(key);
  return i < 0 ? std::string() : values_[static_cast<size_t>(i)];
}

bool TZylCmd::ValueEquals(std::string_view key, std::string_view text) const {
  return SameText(GetValue(key), text);
}

int TZylCmd::GetIntDef(std::string_view key, int def) const {
  int i = IndexOfKey(key);
  if (i < 0) return def;
  int32_t v = 0;
  return TryStrToInt(values_[static_cast<size_t>(i)], v) ? v : def;
}

float TZylCmd::GetFloat(std::string_view key) const {
  int i = IndexOfKey(key);
  if (i < 0) return 0.0f;
  return static_cast<float>(NumberOrDefault(values_[static_cast<size_t>(i)], 0.0));
}

std::string TZylCmd::GetText() const {
  std::string r = name_;
  for (size_t i = 0; i < keys_.size(); ++i) {
    r += ';';
    r += keys_[i];
    r += '=';
    r += values_[i];
    // A value the next ";" would turn into a character reference ("&lt" + ";") is closed by
    // "==", which parsing drops: the text reads back to the same parameters.
    if (i + 1 < keys_.size() && EndsWithEntity(values_[i] + ';')) r += "==";
  }
  return r;
}

}  // namespace zyl
