// Tools on the clipboard: a property-bag document rooted "Tools" in the tool-set format
// (one section per tool, "[:XIndex]" with the copied order and, when only some tools were
// copied, their former indices in "[:XIndex].Origin"; "CfgVer" 4), copied from and pasted
// into a tool list.  The clipboard itself is process-wide text behind a small interface that
// the user interface fills with the system clipboard; headless it is kept in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/VrkXXInifile.h"

namespace zyl {

class TChecker;

// The process-wide clipboard text.
class IClipboardText {
 public:
  virtual ~IClipboardText() = default;
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
};

// The clipboard in use (the in-memory one unless another was installed).
IClipboardText& ClipboardText();
// Installs a clipboard (not owned; it must outlive its use); null returns to the in-memory one.
void SetClipboardText(IClipboardText* clipboard);

class TCheckerClipboard {
 public:
  explicit TCheckerClipboard(TChecker* list = nullptr);
  virtual ~TCheckerClipboard() = default;
  TCheckerClipboard(const TCheckerClipboard&) = delete;
  TCheckerClipboard& operator=(const TCheckerClipboard&) = delete;

  // The list copied from and pasted into (set by the owning view).
  TChecker* Checker = nullptr;
  // The document that mirrors the clipboard text.
  TVrkXXInifile& Document() { return doc_; }

  // Document ← clipboard text (an empty document when the text is no property-bag text).
  void ReadClipboard();
  // Clipboard text ← document.
  void WriteClipboard();

  // ---- reading ----
  // Tool sections in stored order, rearranged by the positions of "[:XIndex]".
  void GetToolNames(std::vector<std::string>& names);
  void GetToolClassNames(std::vector<std::string>& names);
  int ToolCount();
  // By the order of GetToolNames; empty (or -1) for an index outside.
  std::string ToolName(int index);
  std::string ToolClassName(int index);
  std::string ToolGroup(int index);
  std::string ToolText(int index);
  // The tool's former index in its list; -1 when not recorded.
  int ToolOrigin(int index);
  // Reads the clipboard; true when it holds at least one tool section and every one has the
  // typed required keys.
  virtual bool IsValidContent();

  // ---- writing ----
  // Rewrites "[:XIndex]" (and "Origin" when not all of the list's tools are named).
  void WriteOrder(const std::vector<std::string>& names);
  // The document ← the list's tools at the indices, in that order; answers the count.
  int CopyTools(const std::vector<int>& indices);
  int CopyToClipboard(const std::vector<int>& indices);
  bool SaveToFile(const std::vector<int>& indices, const std::string& fileName);
  // A missing file gives an empty document; false only when the load raised.
  bool LoadFromFile(const std::string& fileName);
  // False, nothing changed, when the index is outside, the name is not a valid tool name or
  // another clipboard tool has it (compared without regard to case).
  bool RenameTool(int index, const std::string& newName);
  void DeleteTool(int index);

  // ---- pasting ----
  // Valid content, no more selected tools than clipboard tools, and each selected tool of
  // the class of the clipboard tool at its position.
  bool CanPasteOnto(const std::vector<int>& selected);
  // Loads the clipboard tools onto the selected tools (one clipboard tool onto all of them);
  // keepReferences keeps each target's reference, image reference and image index.  Errors
  // of a tool's load pass to the caller, the document restored first.
  void PasteOnto(const std::vector<int>& selected, bool keepReferences);
  // Pastes the selected clipboard tools (clipboard indices) as tools of their own at the
  // position; same-named tools of another class are replaced (replaced := true), of the same
  // class only take the settings.  Always true.
  bool PasteTools(int position, const std::vector<int>& selection, bool& replaced);

 private:
  bool HasRequiredKeys(const std::string& section);
  TVrkXXInifile doc_{"Tools"};
};

}  // namespace zyl
