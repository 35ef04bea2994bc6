// Dynamic parameters: tool settings that are constants or links to a named result of an
// earlier tool in the same list.  Links are non-owning; the tool list drops them when the
// linked result goes away.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ArrBinding.h"

namespace zyl {

class IXInifile;
class TChecker;
class TCustomCheckerTool;
class TVectorItem;

// Appends the dotted head parts of `key` to `section` (a key starting with "." stays whole).
void SplitConfigPath(std::string& section, std::string& key);

class TDynVar {
 public:
  enum Kind : uint8_t { kFloat, kInt, kString, kBool };

  TDynVar(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey, Kind kind);
  virtual ~TDynVar() = default;

  Kind GetKind() const { return kind_; }
  const std::string& ValueKey() const { return valueKey_; }
  const std::string& LinkKey() const { return linkKey_; }
  bool Linkable() const { return !linkKey_.empty() && kind_ != kBool; }
  TCustomCheckerTool* OwnerTool() const { return owner_; }
  // The list in which links resolve (the owner's list, or a toolbox's inner list).
  TChecker* Checker() const { return checker_; }
  void SetChecker(TChecker* checker) { checker_ = checker; }

  TVectorItem* LinkedItem() const { return linked_; }
  // Links to the item (none unlinks); refused (unlinked) for a parameter that cannot link.
  void SetLinkedItem(TVectorItem* item);
  bool IsLinkedTo(const TCustomCheckerTool* tool) const;

  // Bound edit control of a configuration frame (opaque to the engine).
  void* BoundEdit = nullptr;

  // Storage names of linked items; constants in the command number form.
  virtual std::string ToText() const = 0;
  // Links when the text is a result storage name; else parses the constant with the
  // invariant parser, leaving it unchanged when the text does not parse.
  void FromText(const std::string& text);
  virtual void Read(IXInifile& store, const std::string& section) = 0;
  virtual void Write(IXInifile& store, const std::string& section) const = 0;

 protected:
  virtual bool ParseConstant(const std::string& text) = 0;
  void ReadLink(IXInifile& store, const std::string& section);
  void WriteLink(IXInifile& store, const std::string& section) const;

  TCustomCheckerTool* owner_;
  TChecker* checker_;
  std::string valueKey_;
  std::string linkKey_;
  Kind kind_;
  TVectorItem* linked_ = nullptr;
};

class TDynFloat : public TDynVar {
 public:
  TDynFloat(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey, float def);
  float Value() const;
  float Constant = 0;
  std::string ToText() const override;
  void Read(IXInifile& store, const std::string& section) override;
  void Write(IXInifile& store, const std::string& section) const override;

 protected:
  bool ParseConstant(const std::string& text) override;
};

class TDynInt : public TDynVar {
 public:
  TDynInt(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey, int32_t def);
  int32_t Value() const;  // a linked value truncated toward zero
  int32_t Constant = 0;
  std::string ToText() const override;
  void Read(IXInifile& store, const std::string& section) override;
  void Write(IXInifile& store, const std::string& section) const override;

 protected:
  bool ParseConstant(const std::string& text) override;
};

class TDynString : public TDynVar {
 public:
  TDynString(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey,
             std::string def);
  std::string Value() const;  // a linked item's text form
  std::string Constant;
  std::string ToText() const override;
  void Read(IXInifile& store, const std::string& section) override;
  void Write(IXInifile& store, const std::string& section) const override;

 protected:
  bool ParseConstant(const std::string& text) override;
};

// Never linked: only the value key is read and written.
class TDynBool : public TDynVar {
 public:
  TDynBool(TCustomCheckerTool* owner, std::string valueKey, std::string linkKey, bool def);
  bool Value() const { return Constant; }
  bool Constant = false;
  std::string ToText() const override;
  void Read(IXInifile& store, const std::string& section) override;
  void Write(IXInifile& store, const std::string& section) const override;

 protected:
  bool ParseConstant(const std::string& text) override;
};

// Compounds: components are simple parameters entered one by one in the tool's list; the
// compound only points at them (the tool owns both).
struct TDynXYf {
  TDynFloat* X;
  TDynFloat* Y;
  XYf Value() const;
};
struct TDynXYZf {
  TDynFloat* X;
  TDynFloat* Y;
  TDynFloat* Z;
  XYZf Value() const;
  XYf ValueXY() const;
};
struct TDynXYZWf {
  TDynFloat* X;
  TDynFloat* Y;
  TDynFloat* Z;
  TDynFloat* W;
  XYZWf Value() const;
  XYZf ValueXYZ() const;
};
struct TDynXYi {
  TDynInt* X;
  TDynInt* Y;
  XYi Value() const;
};

// Text form of a parameter (commands) and its parse.
inline std::string DynVarToText(const TDynVar& v) { return v.ToText(); }
inline void TextToDynVar(TDynVar& v, const std::string& text) { v.FromText(text); }

}  // namespace zyl
