/*
 * Moves tools between a tool list and the process-wide clipboard text through one property-bag
 * document, doc_, which the reading, editing and pasting methods share. Copying fills the document
 * from the list's tools and then hands its XML to the clipboard; ReadClipboard goes the other way.
 * The order of the tools lives in an index section beside the tool sections, so an edit that
 * renames or removes a tool rewrites that section too. The name queries, PasteOnto and PasteTools
 * work on the document as it stands, so ReadClipboard, IsValidContent or LoadFromFile has to fill
 * it first.
 */
#include "checker/ToolClipboard.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/AsciiCase.h"
#include "foundation/SectionPath.h"
#include "platform/vrk/Vrk2.h"

namespace zyl {

namespace {

constexpr const char* kIndex = "[:XIndex]";
constexpr const char* kOrigin = "[:XIndex].Origin";
constexpr const char* kNone = "<None>";

class TMemoryClipboard : public IClipboardText {
 public:
  std::string GetText() override {
    std::lock_guard<std::mutex> g(mutex_);
    // The copy is made under the lock, so a SetText on another thread cannot change the string
    // while the caller reads it.
    return text_;
  }
  void SetText(const std::string& text) override {
    std::lock_guard<std::mutex> g(mutex_);
    text_ = text;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

TMemoryClipboard gMemoryClipboard;
// Never null: SetClipboardText turns null back into the in-memory object, so ClipboardText can
// dereference it unchecked.
IClipboardText* gClipboard = &gMemoryClipboard;

struct TRequiredKey {
  const char* key;
  int32_t type;
};
// Both presence and stored type count: a section whose "ImageIndex" was stored as text fails the
// test in HasRequiredKeys.
constexpr TRequiredKey kRequired[] = {
    {"Tool", vrkText},       {"Reference", vrkText},  {"Description", vrkText},
    {"ImageIndex", vrkInteger}, {"ColorPlane", vrkInteger}, {"Active", vrkBool},
    {"Guard", vrkText},      {"InvGuard", vrkBool},
};

// A name the tool list could hold (and a section name that stays one level).
bool PlainToolName(const std::string& name) {
  // Dots separate nested sections, as in kOrigin, so a tool named "A.B" would address a section B
  // inside A. Excluding brackets and colons also keeps a name from matching kIndex.
  return !name.empty() && name.find_first_of(".,;:=<>{}[]()\"'") == std::string::npos;
}

}  // namespace

IClipboardText& ClipboardText() { return *gClipboard; }

void SetClipboardText(IClipboardText* clipboard) {
  gClipboard = clipboard ? clipboard : &gMemoryClipboard;
}

TCheckerClipboard::TCheckerClipboard(TChecker* list) : Checker(list) {}

// ---- the clipboard --------------------------------------------------------------------------

void TCheckerClipboard::ReadClipboard() {
  std::string text = ClipboardText().GetText();
  // Text with a good header but an unusable body ends like text that is no document at all: a
  // std::exception is swallowed and control falls through to the reset, which also discards what
  // an interrupted SetXml left behind.
  try {
    if (!text.empty() && doc_.IsValidXmlHeader(text)) {
      doc_.SetXml(text);
      return;
    }
  } catch (const std::exception&) {
  }
  doc_.SetXml("");
  doc_.SetName("Tools");
}

void TCheckerClipboard::WriteClipboard() { ClipboardText().SetText(doc_.GetXml()); }

// ---- reading --------------------------------------------------------------------------------

void TCheckerClipboard::GetToolNames(std::vector<std::string>& names) {
  std::vector<std::string> all;
  doc_.ReadSections("", all);
  names.clear();
  // The index is a top-level section like the tools, so it has to be filtered out here or it would
  // count as a tool.
  for (auto& n : all)
    if (!SameText(n, kIndex)) names.push_back(n);
  if (!doc_.SectionExists(kIndex) || names.empty()) return;
  std::vector<std::string> keys;
  doc_.ReadSection(kIndex, keys);
  const int last = static_cast<int>(names.size()) - 1;
  for (const std::string& key : keys) {
    // A position without a readable number becomes -1 and is skipped; one past the end is clamped,
    // so 9 among three tools means slot 2.
    int p = std::min(doc_.ReadInteger(kIndex, key, -1), last);
    if (p < 0) continue;
    for (int i = 0; i <= last; ++i)
      if (SameText(names[i], key)) {
        // Each swap puts one name into its final slot. Stored A, B, C with C=0, A=1, B=2, read in
        // that key order, goes to C, B, A, then to C, A, B, and B already fits. When two keys
        // claim one slot, the one read later gets it.
        if (i != p) std::swap(names[i], names[p]);
        break;
      }
  }
}

void TCheckerClipboard::GetToolClassNames(std::vector<std::string>& names) {
  std::vector<std::string> tools;
  GetToolNames(tools);
  names.clear();
  // A tool without a "Tool" value adds an empty string instead of being left out, because
  // CanPasteOnto and PasteTools index this list in parallel with the names.
  for (auto& n : tools)
    names.push_back(doc_.ValueExists(n, "Tool") ? doc_.ReadString(n, "Tool", "") : "");
}

int TCheckerClipboard::ToolCount() {
  std::vector<std::string> names;
  GetToolNames(names);
  return static_cast<int>(names.size());
}

std::string TCheckerClipboard::ToolName(int index) {
  std::vector<std::string> names;
  GetToolNames(names);
  return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

std::string TCheckerClipboard::ToolClassName(int index) {
  std::string name = ToolName(index);
  return !name.empty() && doc_.ValueExists(name, "Tool") ? doc_.ReadString(name, "Tool", "") : "";
}

std::string TCheckerClipboard::ToolGroup(int index) {
  std::string name = ToolName(index);
  return !name.empty() && doc_.ValueExists(name, "Group") ? doc_.ReadString(name, "Group", "")
                                                          : "";
}

std::string TCheckerClipboard::ToolText(int index) {
  std::string name = ToolName(index);
  return name.empty() ? std::string() : doc_.GetSectionXml(name);
}

int TCheckerClipboard::ToolOrigin(int index) {
  std::string name = ToolName(index);
  // A copy of the complete list writes no origin section, so -1 is an ordinary answer here and not
  // a sign of damage.
  if (name.empty() || !doc_.SectionExists(kOrigin) || !doc_.ValueExists(kOrigin, name)) return -1;
  return doc_.ReadInteger(kOrigin, name, -1);
}

bool TCheckerClipboard::HasRequiredKeys(const std::string& section) {
  IVrk2& vrk = doc_.Vrk();
  for (const TRequiredKey& r : kRequired) {
    if (vrk.PropertyExists(section, r.key) == 0) return false;
    if (vrk.PropertyType(section, r.key) != r.type) return false;
  }
  return true;
}

bool TCheckerClipboard::IsValidContent() {
  // This replaces the document, so edits from RenameTool or DeleteTool are lost unless
  // WriteClipboard ran before.
  ReadClipboard();
  std::vector<std::string> names;
  GetToolNames(names);
  if (names.empty()) return false;
  for (auto& n : names)
    if (!HasRequiredKeys(n)) return false;
  return true;
}

// ---- writing --------------------------------------------------------------------------------

void TCheckerClipboard::WriteOrder(const std::vector<std::string>& names) {
  // Starting from an erased section drops the keys of tools that were renamed or deleted since the
  // last write.
  doc_.EraseSection(kIndex);
  doc_.ForceSection(kIndex);
  for (size_t i = 0; i < names.size(); ++i)
    doc_.WriteInteger(kIndex, names[i], static_cast<int>(i));
  // Only the counts are compared: copying 3 of 5 tools records their former indices, copying all 5
  // does not.
  if (Checker && static_cast<int>(names.size()) != Checker->Count()) {
    doc_.ForceSection(kOrigin);
    for (const std::string& n : names) doc_.WriteInteger(kOrigin, n, Checker->IndexOfTool(n));
  }
}

int TCheckerClipboard::CopyTools(const std::vector<int>& indices) {
  doc_.SetXml("");
  doc_.SetName("Tools");
  std::vector<std::string> names;
  if (Checker)
    for (int i : indices) {
      // Indices outside the list are skipped silently, so the returned count can be lower than the
      // number requested.
      if (i < 0 || i >= Checker->Count()) continue;
      TCustomCheckerTool* tool = Checker->GetTool(i);
      doc_.SetSectionXml(tool->GetName(), tool->GetConfigText());
      names.push_back(tool->GetName());
    }
  WriteOrder(names);
  doc_.WriteInteger("", "CfgVer", 4);
  return static_cast<int>(names.size());
}

int TCheckerClipboard::CopyToClipboard(const std::vector<int>& indices) {
  int n = CopyTools(indices);
  WriteClipboard();
  return n;
}

bool TCheckerClipboard::SaveToFile(const std::vector<int>& indices, const std::string& fileName) {
  CopyTools(indices);
  return doc_.SaveToFile(fileName);
}

bool TCheckerClipboard::LoadFromFile(const std::string& fileName) {
  try {
    // Emptying the document first keeps the previous tools from surviving when the file is
    // missing.
    doc_.SetXml("");
    doc_.SetName("Tools");
    doc_.LoadFromFile(fileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCheckerClipboard::RenameTool(int index, const std::string& newName) {
  std::vector<std::string> names;
  GetToolNames(names);
  if (index < 0 || index >= static_cast<int>(names.size()) || !PlainToolName(newName))
    return false;
  // The tool itself is among the names compared, so a change of letter case alone, such as "edge"
  // to "Edge", is refused as well.
  for (auto& n : names)
    if (SameText(n, newName)) return false;
  doc_.Vrk().RenameSection("", names[index], newName);
  names[index] = newName;
  WriteOrder(names);
  return true;
}

void TCheckerClipboard::DeleteTool(int index) {
  std::vector<std::string> names;
  GetToolNames(names);
  if (index < 0 || index >= static_cast<int>(names.size())) return;
  doc_.EraseSection(names[index]);
  names.erase(names.begin() + index);
  WriteOrder(names);
}

// ---- pasting --------------------------------------------------------------------------------

bool TCheckerClipboard::CanPasteOnto(const std::vector<int>& selected) {
  // IsValidContent comes last because it reloads the document; the class names fetched next
  // therefore belong to the current clipboard.
  if (!Checker || selected.empty() || !IsValidContent()) return false;
  std::vector<std::string> classes;
  GetToolClassNames(classes);
  if (selected.size() > classes.size()) return false;
  for (size_t k = 0; k < selected.size(); ++k) {
    int i = selected[k];
    if (i < 0 || i >= Checker->Count()) return false;
    if (Checker->GetTool(i)->ClassName() != classes[k]) return false;
  }
  return true;
}

void TCheckerClipboard::PasteOnto(const std::vector<int>& selected, bool keepReferences) {
  if (!Checker) return;
  std::vector<std::string> names;
  GetToolNames(names);
  if (names.empty()) return;
  size_t pos = 0;
  for (int i : selected) {
    if (i < 0 || i >= Checker->Count()) continue;
    TCustomCheckerTool* tool = Checker->GetTool(i);
    // With three clipboard tools and five targets, pos runs 0, 1, 2, 3, 4 and the last two targets
    // also get the third tool. A target index outside the list uses up no clipboard tool, since
    // pos is not advanced for it.
    const std::string& sec = names[std::min(pos, names.size() - 1)];
    if (!keepReferences) {
      tool->SetConfigText(doc_.GetSectionXml(sec));
    } else {
      // The clipboard's own values, put back after the paste.
      struct Saved {
        const char* key;
        bool exists;
        std::string text;
        int32_t number;
      };
      Saved saved[3] = {{"Reference", false, {}, 0}, {"ImageRef", false, {}, 0},
                        {"ImageIndex", false, {}, 0}};
      for (Saved& s : saved) {
        s.exists = doc_.ValueExists(sec, s.key);
        if (!s.exists) continue;
        if (std::string(s.key) == "ImageIndex")
          s.number = doc_.ReadInteger(sec, s.key, 0);
        else
          s.text = doc_.ReadString(sec, s.key, "");
      }
      // A key that was absent must be deleted, not written empty, because the writes below created
      // it. Without the restore, the next target loading the same section would start from this
      // target's references.
      auto restore = [&] {
        for (Saved& s : saved) {
          if (!s.exists)
            doc_.DeleteKey(sec, s.key);
          else if (std::string(s.key) == "ImageIndex")
            doc_.WriteInteger(sec, s.key, s.number);
          else
            doc_.WriteString(sec, s.key, s.text);
        }
      };
      // The section stores the image reference by the name of the tool that owns the item, so the
      // owner is looked up first.
      TCustomCheckerTool* imageOwner = TCustomCheckerTool::ToolOfItem(tool->ImageRef());
      doc_.WriteString(sec, "Reference", tool->Reference() ? tool->Reference()->GetName() : kNone);
      doc_.WriteString(sec, "ImageRef", imageOwner ? imageOwner->GetName() : "");
      doc_.WriteInteger(sec, "ImageIndex", tool->ImageIndex);
      try {
        tool->SetConfigText(doc_.GetSectionXml(sec));
      } catch (...) {
        restore();
        throw;
      }
      restore();
    }
    if (names.size() > 1) ++pos;
  }
}

bool TCheckerClipboard::PasteTools(int position, const std::vector<int>& selection,
                                   bool& replaced) {
  replaced = false;
  if (!Checker) return true;
  TChecker& list = *Checker;
  std::vector<std::string> names, classes;
  GetToolNames(names);
  GetToolClassNames(classes);

  {
    // Destroyed after `update`, since locals die in reverse order, so whatever closing the update
    // emits on OnChanged is muted too. Listeners get the single Emit behind the block.
    TSignalBlocker quiet(list.OnChanged);
    TCheckerUpdate update(list);
    // Kept as a tool and not as an index, because every insertion before it shifts the indices.
    TCustomCheckerTool* anchor =
        position >= 0 && position < list.Count() ? list.GetTool(position) : nullptr;
    TCustomCheckerTool* prev = anchor && position > 0 ? list.GetTool(position - 1) : nullptr;
    const int n = static_cast<int>(names.size());
    for (int k = 0; k < n; ++k) {
      // The loop follows clipboard order, whatever the order of `selection`.
      if (std::find(selection.begin(), selection.end(), k) == selection.end()) continue;
      const std::string& name = names[k];
      TCustomCheckerTool* tool = list.FindTool(name);
      if (tool && tool->ClassName() != classes[k]) {
        replaced = true;
        // The index is taken before the deletion, so the new tool lands in the slot of the old
        // one.
        int at = list.IndexOf(tool);
        list.DeleteTool(at);
        tool = list.AddTool(at, classes[k], name);
      } else if (!tool) {
        // Pasting A and B before Y into X, Y: A goes to 1, Y moves to 2, and B goes to 2, giving
        // X, A, B, Y.
        int pos = anchor ? list.IndexOf(anchor) : list.Count();
        if (prev && pos <= list.IndexOf(prev)) pos = list.IndexOf(prev) + 1;
        // The nearest earlier clipboard tool already in the list, selected or not, pushes the
        // position behind itself.
        for (int j = k - 1; j >= 0; --j)
          if (TCustomCheckerTool* e = list.FindTool(names[j])) {
            if (pos <= list.IndexOf(e)) pos = list.IndexOf(e) + 1;
            break;
          }
        // The nearest later one pulls the position in front of itself and wins a conflict because
        // it is tested last. With A, B, C on the clipboard and C, A in the list, B goes before C.
        for (int j = k + 1; j < n; ++j)
          if (TCustomCheckerTool* l = list.FindTool(names[j])) {
            if (list.IndexOf(l) < pos) pos = list.IndexOf(l);
            break;
          }
        if (pos < 0) pos = list.Count();
        tool = list.AddTool(pos, classes[k], name);
      }
      if (!tool) continue;  // refused and reported by the list
      tool->SetConfigText(doc_.GetSectionXml(name));
      list.NotifyToolChanged(*tool);
      prev = tool;
    }
  }
  list.OnChanged.Emit(list);
  return true;
}

}  // namespace zyl
