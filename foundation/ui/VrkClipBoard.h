// A property-bag document that mirrors the clipboard's text: it reloads only after the
// clipboard changed, writes itself as text, and tests whether the clipboard holds content of
// the expected kind (required sections, required keys of a required type).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XVrk2.h"

namespace zyl {

class TVrkClipBoard : public TXVrk2 {
 public:
  TVrkClipBoard();
  ~TVrkClipBoard() override;

  // True when the clipboard may hold something else than the document.
  bool Stale() const { return stale_; }
  void ClipboardChanged() { stale_ = true; }

  // Reloads from the clipboard when stale: a text with an accepted XML header is taken whole,
  // anything else clears the document.
  void ReadClipboard();
  void WriteClipboard();

  std::string PathPrefix;
  // Prefix, the store's separator and the path; the path alone without prefix.
  std::string FullPath(const std::string& path);
  bool HasRequiredSections();
  bool HasRequiredTypes();
  virtual bool IsValidContent();

  void SetRequiredSections(std::vector<std::string> paths) { sections_ = std::move(paths); }
  // (key path "section.key", type code: 1 Boolean, 2 integer, 3 double, 5 text).
  void SetRequiredTypes(std::vector<std::pair<std::string, int32_t>> keys) { types_ = std::move(keys); }

 private:
  bool stale_ = true;
  std::vector<std::string> sections_;
  std::vector<std::pair<std::string, int32_t>> types_;
};

}  // namespace zyl
