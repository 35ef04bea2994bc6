/*
 * Keeps a list of named entries in step with three text results, Value, ID and Dictionary, and
 * reports a change of the chosen name to the checker. Writes to these results come back through
 * ResultChanged, which looks the text up, corrects the results and updates the indices. While
 * Value or ID is handled, the other one's handler is detached, so the two do not trigger each
 * other. When the entries are replaced, descriptions, images and both indices are carried over by
 * name, not by position. DefineItems must run first: until the results exist, Attach finds nothing
 * to hook.
 */
#include "tools/external/ExternalDictionary.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "checker/Checker.h"
#include "foundation/AsciiCase.h"
#include "foundation/BitmapSections.h"
#include "foundation/NamedValues.h"
#include "foundation/OutsideInput.h"
#include "foundation/StrUtils.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The index just past the quoted string starting at `at`; the text's length when it is not closed.
size_t QuotedEnd(const std::string& s, size_t at) {
  // The decoded text is thrown away; the literal is read only to move pos past its closing quote.
  std::string ignored;
  size_t pos = at;
  ReadPyStringLiteral(s, pos, ignored);
  return pos;
}

// A text starting with a quote: the quoted string (Python escapes, or doubled quotes as older
// texts have them); others as they are.
std::string Unquote(const std::string& s) {
  if (s.empty() || !IsQuote(s[0])) return s;
  std::string out;
  size_t pos = 0;
  ReadPyStringLiteral(s, pos, out);
  return out;
}

// A number as Python reads one: digits, at most one decimal point, no leading zero before
// further digits of a whole number.
bool IsPythonNumber(const std::string& s) {
  const size_t dot = s.find('.');
  // A lone "." or a second point is refused here, while "5." and ".5" pass. A sign fails the digit
  // test below.
  if (s.empty() || s == "." || (dot != std::string::npos && s.find('.', dot + 1) != std::string::npos)) return false;
  for (char c : s)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return dot != std::string::npos || s.size() == 1 || s[0] != '0';
}

}  // namespace

std::string DictionaryToText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "{";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ",";
    // names and IDs as Python literals, so that a script's ast.literal_eval gives them back
    out += PyStringLiteral(entries[i].first);
    out += ":";
    const std::string& id = entries[i].second;
    // Both tests must hold for an ID to stay bare. "007" and "-3" fail the second one and are
    // written as quoted strings, so the leading zeros come back unchanged.
    const bool bare = IsNumeric(id) && IsPythonNumber(id);
    out += bare ? id : PyStringLiteral(id);
  }
  return out + "}";
}

std::vector<std::pair<std::string, std::string>> ParseDictionaryText(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  // "{}" is shorter than three characters and gives an empty list, and so does a text without the
  // outer braces.
  if (text.size() < 3 || text.front() != '{' || text.back() != '}') return out;
  std::string rest = Trim(text.substr(1, text.size() - 2));
  while (!rest.empty()) {
    // A name or an ID that starts with a quote is read whole: its "," and ":" do not split.
    const size_t skip = IsQuote(rest[0]) ? QuotedEnd(rest, 0) : 0;
    // With 'a,b':1,'c':'x:y' the name ends at 5, so the colon is found at 5 and the comma at 7,
    // and the part is 'a,b':1. In the next round the quoted ID moves dFrom to the end, no comma is
    // found and the rest is the last entry.
    const size_t c = rest.find(':', skip);
    size_t dFrom = skip;
    if (c != std::string::npos && c + 1 < rest.size() && IsQuote(rest[c + 1]))
      dFrom = std::max(dFrom, QuotedEnd(rest, c + 1));
    const size_t d = rest.find(',', dFrom);
    const std::string part = (d == std::string::npos || d == 0) ? rest : rest.substr(0, d);
    if (c != std::string::npos && c > 0) {
      // The colon was searched in the whole rest and may lie past the comma, so its position is
      // capped at the part's length.
      const std::string name = part.substr(0, std::min(c, part.size()));
      const std::string id = c + 1 < part.size() ? part.substr(c + 1) : std::string();
      // Repeated names are not merged here; a later look-up by name returns the first of them.
      out.emplace_back(Trim(Unquote(name)), Trim(Unquote(id)));
    }
    if (d == std::string::npos) break;
    rest = Trim(rest.substr(d + 1));
  }
  return out;
}

int TDictionary::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i).Name == name) return i;
  return -1;
}

int TDictionary::IndexOfID(const std::string& id) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i).ID == id) return i;
  return -1;
}

void TDictionary::Parse(const std::string& text) {
  std::vector<std::unique_ptr<TDictionaryItem>> next;
  for (auto& [name, id] : ParseDictionaryText(text)) {
    auto item = std::make_unique<TDictionaryItem>();
    item->Name = name;
    item->ID = id;
    // The look-up runs on the old entries, which stay in place until the new list is complete.
    const int old = IndexOfName(name);
    if (old >= 0) {
      item->Description = Item(old).Description;
      if (Item(old).Image) {
        // The image is copied, not moved, because the text may hold the same name twice and each
        // new entry then needs its own bitmap.
        item->Image = std::make_unique<TBitmap>();
        item->Image->Assign(*Item(old).Image);
      }
    }
    next.push_back(std::move(item));
  }
  items_ = std::move(next);
}

std::string TDictionary::ToText() const {
  std::vector<std::pair<std::string, std::string>> e;
  for (int i = 0; i < Count(); ++i) e.emplace_back(Item(i).Name, Item(i).ID);
  return DictionaryToText(e);
}

void TExternalDictionary::DefineItems() {
  Switching = false;
  KeepResults = true;
  ProvidedReferenceKinds = {};
  NeededReferenceKinds = {};
  // Entries, indices and the remembered name are reset before the handlers are attached below.
  dict_.Clear();
  default_ = current_ = previous_ = 0;
  previousName_.clear();
  for (const char* n : {"Value", "ID", "Dictionary"}) {
    AddTextResult(n, n);
    Attach(n, true);
  }
}

TTextVectorItem* TExternalDictionary::Item(const char* name) const {
  const int i = Results().IndexOf(name);
  // Null when the result is missing or is not a text; Attach then does nothing.
  return i < 0 ? nullptr : dynamic_cast<TTextVectorItem*>(Results().GetItem(i));
}

void TExternalDictionary::Attach(const char* name, bool on) {
  if (TTextVectorItem* it = Item(name)) {
    if (on)
      it->OnChange = [this](TVectorItem* sender) { ResultChanged(sender); };
    else
      it->OnChange = nullptr;
  }
}

TExternalDictionary::TPasteBitmap& TExternalDictionary::OnPasteBitmap() {
  // One hook for the whole process, returned by reference so that it can be set. It starts empty
  // and must be tested before it is called.
  static TPasteBitmap hook;
  return hook;
}

TExternalDictionary::TCopyBitmap& TExternalDictionary::OnCopyBitmap() {
  static TCopyBitmap hook;
  return hook;
}

std::string TExternalDictionary::VariantName(int index) const {
  // The range check also covers an empty dictionary, where the indices are 0 but no entry exists.
  return index >= 0 && index < dict_.Count() ? dict_.Item(index).Name : std::string();
}

std::string TExternalDictionary::CurrentVariant() const { return VariantName(current_); }
std::string TExternalDictionary::DefaultVariant() const { return VariantName(default_); }

bool TExternalDictionary::SetDefaultIndex(int index) {
  // An empty dictionary refuses every index, 0 included.
  if (index < 0 || index >= dict_.Count()) {
    ReportConfigError(GetName() + ": dictionary index " + std::to_string(index) + " refused");
    return false;
  }
  default_ = index;
  return true;
}

void TExternalDictionary::SetIndices(int defaultIndex, int currentIndex) {
  default_ = defaultIndex >= 0 && defaultIndex < dict_.Count() ? defaultIndex : 0;
  current_ = currentIndex >= 0 && currentIndex < dict_.Count() ? currentIndex : 0;
}

void TExternalDictionary::SelectByName(const std::string& name) {
  if (dict_.IndexOfName(name) >= 0) SetStringValue("Value", name, true);
}

void TExternalDictionary::PublishDictionary() { SetStringValue("Dictionary", dict_.ToText(), true); }

void TExternalDictionary::ResultChanged(TVectorItem* item) {
  if (!item) return;
  const std::string text = item->GetAsText();
  if (item->Name() == "Dictionary") {
    // The names are taken before Parse, because afterwards the old indices may point to other
    // entries. A name that is gone falls back to index 0.
    const std::string def = DefaultVariant(), cur = CurrentVariant();
    dict_.Parse(text);
    // Writes the text back in its standard form, so {a:1} becomes {'a':1}.
    SetStringValue("Dictionary", dict_.ToText(), true);
    const int d = dict_.IndexOfName(def), c = dict_.IndexOfName(cur);
    default_ = d < 0 ? 0 : d;
    current_ = c < 0 ? 0 : c;
  } else if (item->Name() == "Value") {
    // Without this, the write to ID below would enter the ID branch while Value is still being
    // handled.
    Attach("ID", false);
    try {
      const int i = dict_.IndexOfName(text);
      if (dict_.Count() == 0) {
        SetStringValue("Value", "", true);
      } else if (i < 0) {
        // An unknown name is not accepted; Value goes back to the current entry's name.
        SetStringValue("Value", CurrentVariant(), true);
      } else {
        SetStringValue("ID", dict_.Item(i).ID, true);
        current_ = i;
        // The previous entry is remembered by name, so a shorter dictionary cannot turn the
        // previous index into a wrong or missing entry.
        const std::string old = previousName_;
        previous_ = current_;
        previousName_ = CurrentVariant();
        // With A current, setting Value to B first moves current_ and previousName_ to B and then
        // passes "A" as the old variant, so CurrentVariant already gives the new name during the
        // call. No switch is reported for the first selection or for the same name.
        if (!old.empty() && old != previousName_) Checker().SwitchVariant(*this, old);
      }
    } catch (...) {
      // The handler is put back before the exception goes on; otherwise later changes of ID would
      // be ignored.
      Attach("ID", true);
      throw;
    }
    Attach("ID", true);
  } else if (item->Name() == "ID") {
    Attach("Value", false);
    try {
      // An unknown ID is replaced by the current entry's ID, and in an empty dictionary by an
      // empty text.
      const int i = dict_.IndexOfID(text);
      if (dict_.Count() == 0)
        SetStringValue("ID", "", true);
      else if (i < 0)
        SetStringValue("ID", current_ < dict_.Count() ? dict_.Item(current_).ID : std::string(), true);
      else
        SetStringValue("Value", dict_.Item(i).Name, true);
    } catch (...) {
      Attach("Value", true);
      throw;
    }
    Attach("Value", true);
  }
  Refresh();
}

void TExternalDictionary::ReadConfig(IXInifile& store, const std::string& section) {
  TConfigVariantTool::ReadConfig(store, section);
  // Cleared first, so that Parse cannot carry over descriptions and images from the previous
  // configuration.
  dict_.Clear();
  dict_.Parse(store.ReadString(section, "Dictionary", "{}"));
  const int last = dict_.Count() - 1;
  auto readIndex = [&](const char* key, int current) {
    int v = store.ReadInteger(section, key, current);
    if (v < 0) {
      // A negative index names no entry: refused, never used as an index.
      ReportConfigError(GetName() + ": \"" + key + "\" index " + std::to_string(v) + " refused");
      v = 0;
    }
    // With three entries a stored 7 becomes 2. With none, last is -1 and the outer max lifts the
    // result to 0.
    return std::max(0, std::min(v, last));
  };
  default_ = readIndex("Default", default_);
  current_ = readIndex("Current", current_);
  for (int i = 0; i < dict_.Count(); ++i) {
    TDictionaryItem& e = dict_.Item(i);
    const std::string s = section + "." + e.Name;
    e.Description = store.ReadString(s, "Description", "");
    const std::string hex = store.ReadString(s, "Image", "");
    e.Image.reset();
    if (!hex.empty()) {
      try {
        e.Image = HexTextToBitmap(hex);
      } catch (const std::exception& ex) {
        // An unreadable image is reported and leaves its entry without one; the remaining entries
        // are still read.
        ReportConfigError(GetName() + "." + e.Name + ": " + ex.what());
      }
    }
  }
  // The handler is attached here and may parse this text again; what was just read into the
  // entries survives by name.
  SetStringValue("Dictionary", dict_.ToText(), true);
  if (dict_.Count() > 0) {
    SelectByName(CurrentVariant());
    // ID is also written directly, with its handler off so that the write is not treated as a new
    // ID choice.
    Attach("ID", false);
    SetStringValue("ID", dict_.Item(current_).ID, true);
    Attach("ID", true);
  }
  previous_ = current_;
  // The loaded entry becomes the starting point, so the next change of Value names it as the old
  // variant.
  previousName_ = CurrentVariant();
}

void TExternalDictionary::WriteConfig(IXInifile& store, const std::string& section) {
  TConfigVariantTool::WriteConfig(store, section);
  store.WriteString(section, "Dictionary", dict_.ToText());
  store.WriteInteger(section, "Default", default_);
  store.WriteInteger(section, "Current", current_);
  for (int i = 0; i < dict_.Count(); ++i) {
    const TDictionaryItem& e = dict_.Item(i);
    const std::string s = section + "." + e.Name;
    store.WriteString(s, "Description", e.Description);
    // An entry without an image writes an empty text, which replaces a stored one and reads back
    // as no image.
    store.WriteString(s, "Image", e.Image && !e.Image->Empty() ? BitmapToHexText(*e.Image) : std::string());
  }
}

// An image file named by a command lies in the configuration's folder.
bool TExternalDictionary::ResolveImagePath(const std::string& name, std::string& path) {
  std::string why;
  if (ResolveInsideFolder(Checker().BasePath, name, path, &why)) return true;
  ReportError(GetName() + ": image file \"" + name + "\" refused: " + why);
  return false;
}

bool TExternalDictionary::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  const int n = cmd.GetCount();
  bool result = false;
  // Commands with OBJECT and NAME are settled here, even when they fail; only the others go to the
  // base class.
  if ((n == 2 || n == 3) && cmd.HasKey("OBJECT") && cmd.HasKey("NAME")) {
    answer.clear();
    const int i = dict_.IndexOfName(cmd.GetValue("NAME"));
    const std::string object = cmd.GetValue("OBJECT");
    const bool isImage = SameText(object, "IMAGE"), isDesc = SameText(object, "DESCRIPTION");
    if (i >= 0 && (isImage || isDesc)) {
      TDictionaryItem& e = dict_.Item(i);
      if (cmd.IsCommand("SET") && cmd.HasKey("VALUE")) {
        const std::string value = cmd.GetValue("VALUE");
        if (isDesc) {
          e.Description = value;
          result = true;
        } else {
          // Loaded into a local first, so a failed or empty load leaves the entry's old image in
          // place.
          std::unique_ptr<TBitmap> bmp;
          try {
            // The word is tested before any path is resolved, so it never names a file. Without a
            // hook the command answers false.
            if (SameText(value, "CLIPBOARD")) {
              if (OnPasteBitmap()) bmp = OnPasteBitmap()();
            } else if (std::string path; ResolveImagePath(value, path) && std::filesystem::is_regular_file(path)) {
              bmp = std::make_unique<TBitmap>();
              bmp->LoadFromFile(path);
            }
          } catch (const std::exception& ex) {
            ReportError(GetName() + ": " + ex.what());
            bmp.reset();
          }
          if (bmp && !bmp->Empty()) {
            e.Image = std::move(bmp);
            result = true;
          }
        }
      } else if (cmd.IsCommand("GET") && isImage && e.Image && cmd.HasKey("FILENAME")) {
        // The image goes to the file or the clipboard; the answer text stays empty.
        const std::string file = cmd.GetValue("FILENAME");
        try {
          if (SameText(file, "CLIPBOARD"))
            result = OnCopyBitmap() && OnCopyBitmap()(*e.Image);
          else if (std::string path; ResolveImagePath(file, path)) {
            e.Image->SaveToFile(path);
            result = true;
          }
        } catch (const std::exception& ex) {
          ReportError(GetName() + ": " + ex.what());
          result = false;
        }
      } else if (cmd.IsCommand("GET") && isDesc) {
        answer = e.Description;
        result = true;
      }
    }
  } else {
    result = TConfigVariantTool::ExecuteCmd(cmd, answer);
  }
  // The frame is refreshed after failed commands and those of the base class too.
  Refresh();
  return result;
}

bool TExternalDictionary::Execute(void*) {
  // The image is not used; the tool succeeds as soon as the dictionary has an entry.
  ReferenceValid = dict_.Count() > 0;
  return ReferenceValid;
}

}  // namespace zyl
