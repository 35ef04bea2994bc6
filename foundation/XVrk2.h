// Configuration document over the property-bag store: dotted section paths, creation of
// missing levels, section copies, XML import/export of single sections, file load/save.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/vrk/Vrk2.h"

namespace zyl {

class TXVrk2 {
 public:
  using TErrorEvent = std::function<void(TXVrk2* Sender, const std::string& Msg)>;

  TXVrk2();                                    // named "XVrk2"
  explicit TXVrk2(std::string_view name);      // CreateNamed
  explicit TXVrk2(std::unique_ptr<IVrk2> store);  // over a given store
  virtual ~TXVrk2();
  TXVrk2(const TXVrk2&) = delete;
  TXVrk2& operator=(const TXVrk2&) = delete;

  // "a.b.c" -> ("a.b", "c"); "abc" -> ("", "abc"); ".abc" -> ("", "abc"); "a." -> ("a", "").
  static std::pair<std::string, std::string> SplitSectionPath(std::string_view path);
  static std::string ParentPath(std::string_view path);

  IVrk2& Vrk() { return *store_; }  // the store, for direct property operations

  // First of "_tmp", "_tmp1", "_tmp2", ... that is not a child of parent.
  std::string GetTempSectionName(std::string_view parent);
  void ForceSection(std::string_view path);  // creates every missing level
  // Copies a section with its sub-tree onto dst, replacing it; false when the paths are the
  // same (ignoring case), the source is missing, or the copy fails ("Error copying %s to %s").
  // The new content is built before the old destination goes, so a failure loses nothing.
  bool CopySection(std::string_view src, std::string_view dst);

  // A missing file loads as an empty document. False on any failure (no event).
  bool LoadFromFile(const std::string& fileName);
  bool SaveToFile(const std::string& fileName);

  const std::string& Header() const { return header_; }
  std::string HeaderPrefix(std::string_view text) const;
  bool IsValidXmlHeader(std::string_view text) const;

  std::string GetSectionXml(std::string_view path);  // empty path: the whole document
  // Replaces one section by an XML text (empty text: an empty section). Throws EVrkError
  // "Invalid VRKXML header" for a text of another form.
  void SetSectionXml(std::string_view path, std::string_view text);
  std::string GetXml();
  void SetXml(std::string_view text);  // empty clears; store errors go to OnError
  std::string GetName();
  void SetName(std::string_view name);

  TErrorEvent OnError;

 protected:
  void ReportError(const std::string& msg);

 private:
  std::unique_ptr<IVrk2> store_;
  std::string header_;
};

}  // namespace zyl
