/*
 * Implements tool settings that hold a constant and, for the kinds that can link, may take their
 * value from a named result item instead. Value() checks the link at each call and falls back to
 * Constant, so nothing has to be refreshed when a link is set or dropped. Command text and stored
 * entries both resolve names through the checker, so an item must already be findable there when
 * the setting is read. Constant is kept and stored beside the link, so dropping the link brings
 * the old constant back.
 */
#include "checker/DynVar.h"

#include "checker/RoiCommands.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/NamedValues.h"
#include "foundation/XInifile.h"

namespace zyl {

// Moves the dotted head of the key into the section, one part per pass: section "Tool" with key
// "Roi.Size.X" ends as section "Tool.Roi.Size" and key "X". The dot > 0 test stops at a leading
// dot, so key "a..b" leaves ".b". Both arguments change in place, which is why the callers below
// pass copies.
void SplitConfigPath(std::string& section, std::string& key) {
  size_t dot;
  while ((dot = key.find('.')) != std::string::npos && dot > 0) {
    if (!section.empty()) section += '.';
    section += key.substr(0, dot);
    key.erase(0, dot + 1);
  }
}

namespace {

// Invariant parse: "." as decimal separator, the whole text must be a number.
bool ParseInvariantDouble(const std::string& text, double& v) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  // Requiring the parse to reach the end rejects "12mm" and "1,5", which from_chars alone would
  // take as 12 and 1.
  return r.ec == std::errc() && r.ptr == e;
}

bool ParseInvariantInt(const std::string& text, int32_t& v) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

}  // namespace

// Without an owner there is no checker, and names cannot resolve until SetChecker supplies one.
TDynVar::TDynVar(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey, Kind kind)
    : owner_(owner),
      checker_(owner ? &owner->Checker() : nullptr),
      valueKey_(std::move(valueKey)),
      linkKey_(std::move(linkKey)),
      kind_(kind) {}

void TDynVar::SetLinkedItem(TVectorItem* item) { linked_ = Linkable() ? item : nullptr; }

bool TDynVar::IsLinkedTo(const TCustomCheckerTool* tool) const {
  return linked_ && tool && TCustomCheckerTool::ToolOfItem(linked_) == tool;
}

// A result name wins over a constant, so a string setting whose text equals such a name becomes a
// link. Otherwise the link is dropped before parsing, even if the parse then fails: a linked float
// with Constant 2.5 that is given "abc" ends up unlinked with the value 2.5.
void TDynVar::FromText(const std::string& text) {
  if (Linkable() && checker_) {
    if (TVectorItem* it = checker_->FindResultItem(text)) {
      linked_ = it;
      return;
    }
  }
  linked_ = nullptr;
  ParseConstant(text);
}

// An empty or unresolvable name unlinks, so a link from before the read does not linger.
void TDynVar::ReadLink(IXInifile& store, const std::string& section) {
  if (!Linkable()) return;
  std::string s = section, k = linkKey_;
  SplitConfigPath(s, k);
  std::string name = store.ReadString(s, k, "");
  linked_ = (checker_ && !name.empty()) ? checker_->FindResultItem(name) : nullptr;
}

// The empty name written for an unlinked setting replaces a name stored earlier, which would
// otherwise link again at the next read.
void TDynVar::WriteLink(IXInifile& store, const std::string& section) const {
  if (!Linkable()) return;
  std::string s = section, k = linkKey_;
  SplitConfigPath(s, k);
  store.WriteString(s, k, linked_ ? linked_->GetFullName() : std::string());
}

// ---- float ------------------------------------------------------------------------------

TDynFloat::TDynFloat(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey,
                     float def)
    : TDynVar(owner, std::move(valueKey), std::move(linkKey), kFloat), Constant(def) {}

float TDynFloat::Value() const {
  return linked_ ? static_cast<float>(linked_->Value()) : Constant;
}

std::string TDynFloat::ToText() const {
  if (linked_) return linked_->GetFullName();
  // the number form of every centre and region reply
  return FormatCmdFloat(static_cast<double>(Constant));
}

bool TDynFloat::ParseConstant(const std::string& text) {
  // A local takes the result because from_chars may already have stored a number when trailing
  // text makes the parse fail.
  double v;
  if (!ParseInvariantDouble(text, v)) return false;
  Constant = static_cast<float>(v);
  return true;
}

void TDynFloat::Read(IXInifile& store, const std::string& section) {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  Constant = static_cast<float>(store.ReadFloat(s, k, Constant));
  ReadLink(store, section);
}

void TDynFloat::Write(IXInifile& store, const std::string& section) const {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  store.WriteFloat(s, k, Constant);
  WriteLink(store, section);
}

// ---- int --------------------------------------------------------------------------------

TDynInt::TDynInt(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey,
                 int32_t def)
    : TDynVar(owner, std::move(valueKey), std::move(linkKey), kInt), Constant(def) {}

// Narrows in steps that keep the final cast defined: 2.9 gives 2, -2.9 gives -2, and 3e9 gives
// INT32_MAX.
int32_t TDynInt::Value() const {
  if (!linked_) return Constant;
  double v = std::trunc(linked_->Value());
  // NaN must be caught before the range tests: it compares false with both limits and would reach
  // the cast.
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return INT32_MAX;
  if (v < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string TDynInt::ToText() const {
  return linked_ ? linked_->GetFullName() : std::to_string(Constant);
}

bool TDynInt::ParseConstant(const std::string& text) {
  int32_t v;
  if (!ParseInvariantInt(text, v)) return false;
  Constant = v;
  return true;
}

void TDynInt::Read(IXInifile& store, const std::string& section) {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  Constant = store.ReadInteger(s, k, Constant);
  ReadLink(store, section);
}

void TDynInt::Write(IXInifile& store, const std::string& section) const {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  store.WriteInteger(s, k, Constant);
  WriteLink(store, section);
}

// ---- string -------------------------------------------------------------------------------

TDynString::TDynString(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey,
                       std::string def)
    : TDynVar(owner, std::move(valueKey), std::move(linkKey), kString), Constant(std::move(def)) {}

std::string TDynString::Value() const { return linked_ ? linked_->GetAsText() : Constant; }

// Gives the item's name and not its content, so that FromText can find the same item again.
std::string TDynString::ToText() const { return linked_ ? linked_->GetFullName() : Constant; }

bool TDynString::ParseConstant(const std::string& text) {
  Constant = text;
  return true;
}

void TDynString::Read(IXInifile& store, const std::string& section) {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  Constant = store.ReadString(s, k, Constant);
  ReadLink(store, section);
}

void TDynString::Write(IXInifile& store, const std::string& section) const {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  store.WriteString(s, k, Constant);
  WriteLink(store, section);
}

// ---- bool ---------------------------------------------------------------------------------

TDynBool::TDynBool(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey, bool def)
    : TDynVar(owner, std::move(valueKey), std::move(linkKey), kBool), Constant(def) {}

std::string TDynBool::ToText() const { return Constant ? "1" : "0"; }

// Takes integers only, matching the "1" and "0" of ToText: "2" counts as true, while "true" is
// refused and leaves Constant unchanged.
bool TDynBool::ParseConstant(const std::string& text) {
  int32_t v;
  if (!ParseInvariantInt(text, v)) return false;
  Constant = v != 0;
  return true;
}

void TDynBool::Read(IXInifile& store, const std::string& section) {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  Constant = store.ReadBool(s, k, Constant);
}

void TDynBool::Write(IXInifile& store, const std::string& section) const {
  std::string s = section, k = valueKey_;
  SplitConfigPath(s, k);
  store.WriteBool(s, k, Constant);
}

// ---- compounds ----------------------------------------------------------------------------

XYf TDynXYf::Value() const { return {X->Value(), Y->Value()}; }
// Each component resolves its own link, so a compound can mix constants and linked values. The
// component pointers are used unchecked and must be set before any of these calls.
XYZf TDynXYZf::Value() const { return {X->Value(), Y->Value(), Z->Value()}; }
XYf TDynXYZf::ValueXY() const { return {X->Value(), Y->Value()}; }
XYZWf TDynXYZWf::Value() const { return {X->Value(), Y->Value(), Z->Value(), W->Value()}; }
XYZf TDynXYZWf::ValueXYZ() const { return {X->Value(), Y->Value(), Z->Value()}; }
XYi TDynXYi::Value() const { return {X->Value(), Y->Value()}; }

}  // namespace zyl
