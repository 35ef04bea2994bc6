/*
 * Keeps a document in step with the clipboard lazily: a change notice only marks it stale, and the
 * next ReadClipboard, which IsValidContent calls before its checks, does the loading.
 */
#include "foundation/ui/VrkClipBoard.h"

#include "foundation/ui/Clipboard.h"

namespace zyl {

namespace {
// Its address is the key, so subscribing and unsubscribing must both pass this same object.
const char kChangedCode = 0;  // identifies the handler below
}

TVrkClipBoard::TVrkClipBoard() {
  SubscribeClipboardChange(this, [this](const void*) { ClipboardChanged(); }, &kChangedCode);
}

TVrkClipBoard::~TVrkClipBoard() { UnsubscribeClipboardChange(this, &kChangedCode); }

void TVrkClipBoard::ReadClipboard() {
  if (!stale_) return;
  try {
    std::string text;
    {
      // Lives only in this block, so clipboard access has ended before the text is parsed.
      TClipboardAccess clip;
      text = clip.Text().toStdString();
    }
    if (IsValidXmlHeader(text)) SetXml(text);
    else SetXml("");
  } catch (const std::exception& e) {
    // Cleared after a failure too, so the same text is not parsed and reported again until the
    // clipboard changes.
    stale_ = false;
    ReportError(e.what());
    return;
  }
  stale_ = false;
}

void TVrkClipBoard::WriteClipboard() {
  TClipboardAccess clip;
  clip.Empty();
  clip.SetText(QString::fromStdString(GetXml()));
}

std::string TVrkClipBoard::FullPath(const std::string& path) {
  if (PathPrefix.empty()) return path;
  return PathPrefix + Vrk().PathSeparator() + path;
}

// True when no sections are required; an exception counts as a missing section.
bool TVrkClipBoard::HasRequiredSections() {
  try {
    for (const std::string& p : sections_) {
      auto [parent, name] = SplitSectionPath(FullPath(p));
      if (Vrk().SectionExists(parent, name) == 0) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TVrkClipBoard::HasRequiredTypes() {
  try {
    for (const auto& [p, type] : types_) {
      auto [section, key] = SplitSectionPath(FullPath(p));
      if (Vrk().PropertyExists(section, key) == 0) return false;
      if (Vrk().PropertyType(section, key) != type) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TVrkClipBoard::IsValidContent() {
  ReadClipboard();
  return HasRequiredSections() && HasRequiredTypes();
}

}  // namespace zyl
