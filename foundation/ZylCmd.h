// Command strings: a command name followed by key=value parameters separated by ";", e.g.
// SetRoi;X=10;Y=(1;2).  Quotes and brackets keep a value's semicolons and equals signs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

// A list of texts split at a separator; a group opened by a character of `open` lasts to
// the character at the same position in `close` (groups do not nest) and may hold
// separators.  An XML character reference outside a group ("&lt;", "&#59;") is kept whole, so
// an escaped text keeps its semicolons.  Leading and repeated separators give no fields; a
// separator that ends the text gives one empty last field.
class TTokenSplitter : public std::vector<std::string> {
 public:
  TTokenSplitter(char separator, std::string open, std::string close);
  TTokenSplitter(std::string_view text, char separator, std::string open, std::string close);

  // Replaces the content by the fields of `text`.
  void Split(std::string_view text);

  char Separator() const { return sep_; }

 private:
  char sep_;
  std::string open_;
  std::string close_;
};

class TZylCmd {
 public:
  using TErrorEvent = std::function<void(TZylCmd* sender, const std::string& msg)>;

  // Parses `text` at once; malformed fields are reported through `onError` and dropped.
  explicit TZylCmd(std::string_view text, TErrorEvent onError = {});

  const std::string& Name() const { return name_; }
  // The name equals `text` without regard to case.
  bool IsCommand(std::string_view text) const;

  int GetCount() const { return static_cast<int>(keys_.size()); }
  // key=value at `index`; a bad index reports an error and gives "".
  std::string GetParam(int index);
  // Splits `text` at "=" as in parsing; a text that does not split into two becomes the key
  // with an empty value.
  void SetParam(int index, std::string_view text);
  void Delete(int index);

  // First parameter whose key equals `key` without regard to case, else -1.
  int IndexOfKey(std::string_view key) const;
  bool HasKey(std::string_view key) const { return IndexOfKey(key) != -1; }
  std::string GetValue(std::string_view key) const;
  bool ValueEquals(std::string_view key, std::string_view text) const;
  // Decimal integer value; 0 (or the default) when missing or not an integer.
  int GetInt(std::string_view key) const { return GetIntDef(key, 0); }
  int GetIntDef(std::string_view key, int def) const;
  // The value as a number, "." or "," as decimal separator; 0 when missing or invalid.
  float GetFloat(std::string_view key) const;
  // Name, then ";key=value" for every parameter; reads back to the same name and parameters
  // (a value a ";" would end in a character reference is closed by "==").
  std::string GetText() const;

  const std::vector<std::string>& Keys() const { return keys_; }
  const std::vector<std::string>& Values() const { return values_; }

  TErrorEvent OnError;

 private:
  void Parse(std::string_view text);
  bool CheckIndex(int index);
  void Error(const std::string& msg);

  std::string name_;
  std::vector<std::string> keys_;
  std::vector<std::string> values_;
};

}  // namespace zyl
