/*
 * Keeps an ordered list of uniquely named scripts and moves it to and from a configuration
 * document. The three public insert methods go through Insert, which refuses a name that
 * FindScript already finds, so lookups by name have one answer. Loading resets the list first and
 * then fills it by name in the stored order; saving writes one section per script and then the
 * index that loading starts from.
 */
#include "scripting/ScriptList.h"

#include <algorithm>

#include "foundation/AsciiCase.h"
#include "foundation/OrderedSections.h"
#include "foundation/SectionPath.h"
#include "foundation/StrUtils.h"
#include "foundation/XInifile.h"

namespace zyl {

std::string TScript::Text() const {
  std::string r;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i) r += '\n';
    r += Lines[i];
  }
  return r;
}

// For a function f with parameter a and default text "%pass", the text becomes a line feed and "
// pass". Splitting gives an empty line and "  pass", the empty one is dropped, and "def f(a):"
// goes in front. A block gets no header and its indent is a bare line feed.
std::vector<std::string> TScript::StartingLines(bool toolScriptMode) const {
  bool function = ScriptType != stBlock;
  std::string indent = function ? "\n  " : "\n";
  std::string text;
  for (char c : DefaultText) {
    if (c == '#')
      text += indent + "#";
    else if (c == '%')
      text += indent;
    else
      text += c;
  }
  std::vector<std::string> lines;
  size_t pos = 0;
  while (true) {
    size_t e = text.find('\n', pos);
    lines.push_back(text.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
    if (e == std::string::npos) break;
    pos = e + 1;
  }
  if (!lines.empty() && lines.front().find_first_not_of(' ') == std::string::npos) lines.erase(lines.begin());
  if (function) {
    std::string header;
    if (!toolScriptMode)
      header = "def " + Name + "(" + Params + "):";
    else
      header = Params.empty() ? "def " + Name + "(self):" : "def " + Name + "(self," + Params + "):";
    lines.insert(lines.begin(), header);
  }
  return lines;
}

int TScriptList::IndexOf(const TScript* s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == s) return static_cast<int>(i);
  return -1;
}

TScript* TScriptList::FindScript(const std::string& name) const {
  for (auto& s : items_)
    if (SameText(s->Name, name)) return s.get();
  return nullptr;
}

// Makes new TScript objects, so later edits in one list do not show in the other. A null other
// leaves the list empty and OwnerObject as it was.
void TScriptList::CopyFrom(const TScriptList* other) {
  items_.clear();
  if (!other) return;
  OwnerObject = other->OwnerObject;
  for (auto& s : other->items_) items_.push_back(std::make_unique<TScript>(*s));
}

TScript* TScriptList::Insert(int index, const std::string& name, int type, const std::string& defaultText,
                             const std::string& params) {
  if (FindScript(name)) return nullptr;
  auto s = std::make_unique<TScript>(this);
  s->Name = name;
  s->ScriptType = type;
  s->DefaultText = defaultText;
  s->Params = params;
  // Any index is accepted: a negative one inserts in front, one past the end appends.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, std::move(s));
  // The list owns each script through its own unique_ptr, so this pointer survives later inserts
  // and exchanges and ends only when the script is removed.
  return items_[static_cast<size_t>(index)].get();
}

TScript* TScriptList::InsertBlock(int index, const std::string& name, const std::string& defaultText) {
  return Insert(index, name, TScript::stBlock, defaultText, "");
}

TScript* TScriptList::InsertFunction(int index, const std::string& name, const std::string& defaultText,
                                     const std::string& params) {
  return Insert(index, name, TScript::stPredefined, defaultText, params);
}

TScript* TScriptList::InsertUserFunction(int index, const std::string& name, const std::string& defaultText,
                                         const std::string& params) {
  return Insert(index, name, TScript::stUserFunction, defaultText, params);
}

void TScriptList::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TScriptList::Exchange(int a, int b) {
  if (a >= 0 && b >= 0 && a < Count() && b < Count()) std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

int TScriptList::ActiveCount() const {
  int n = 0;
  for (auto& s : items_)
    if (s->IsActive() && !s->Lines.empty()) ++n;
  return n;
}

void TScriptList::LoadFromConfig(IXInifile& ini, const std::string& base) {
  // Runs backwards because Delete moves the later items down. User functions go altogether, since
  // the document brings them back; blocks and predefined functions stay and lose only their lines.
  for (int i = Count() - 1; i >= 0; --i) {
    if (items_[static_cast<size_t>(i)]->ScriptType == TScript::stUserFunction)
      Delete(i);
    else
      items_[static_cast<size_t>(i)]->Lines.clear();
  }
  std::string container = JoinSectionPath({base, "Script"});
  std::vector<std::string> names;
  ReadIndexedSections(ini, container, JoinSectionPath({base, "XIndex"}), names);
  for (size_t i = 0; i < names.size(); ++i) {
    TScript* s = FindScript(names[i]);
    // A stored name that the list lacks can only come back as a user function, at its stored
    // position or at the end if the list is shorter.
    if (!s) s = InsertUserFunction(static_cast<int>(i), names[i], "", "");
    if (!s) continue;
    std::string section = JoinSectionPath({base, "Script", names[i]});
    s->Lines = FromCommaText(ini.ReadString(section, "Script", ""));
    // The script's current state is the default, so a section without an Active entry leaves it
    // unchanged.
    if (!ini.ReadBool(section, "Active", s->IsActive())) s->ScriptState = TScript::ssInactive;
  }
}

void TScriptList::SaveToConfig(IXInifile& ini, const std::string& base) const {
  std::vector<std::string> noted;
  for (auto& s : items_) {
    // An empty user function is still written, because LoadFromConfig deletes user functions and
    // recreates them from the stored names. Other types stay in the list through a load, so their
    // empty scripts need no section.
    if (s->ScriptType != TScript::stUserFunction && s->Lines.empty()) continue;
    std::string section = JoinSectionPath({base, "Script", s->Name});
    ini.WriteInteger(section, "ScriptType", s->ScriptType);
    ini.WriteString(section, "Script", ToCommaText(s->Lines));
    ini.WriteBool(section, "Active", s->IsActive());
    noted.push_back(s->Name);
  }
  // Both calls need the complete list of names, so they follow the loop. Its order is the list's
  // order.
  WriteSectionIndex(ini, JoinSectionPath({base, "XIndex"}), noted);
  DeleteUnlistedSections(ini, JoinSectionPath({base, "Script"}), noted);
}

}  // namespace zyl
