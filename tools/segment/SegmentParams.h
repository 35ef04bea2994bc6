// The settings of the segment tools as dynamic parameters created from a table of keys, and
// read back by key.  The table order is the order in which the tool's parameter list reads
// and writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "checker/DynVar.h"

namespace zyl {

class TCustomCheckerTool;

namespace segment {

// One setting: its key, kind ('f' scalar, 'i' integer, 'b' logic, 's' text, 'p' point stored
// as "<key>.X" and "<key>.Y"), default (the point's x; Def2 its y), whether it can be linked
// to a result, and a text default.
struct TParamDef {
  const char* Key;
  char Kind;
  double Def;
  bool Link;
  const char* Text = nullptr;
  double Def2 = 0;
};

class TKeyedParams {
 public:
  // Creates the parameters of the table on the tool, in table order.
  void Add(TCustomCheckerTool& tool, const TParamDef* defs, size_t count);
  template <size_t N>
  void Add(TCustomCheckerTool& tool, const TParamDef (&defs)[N]) {
    Add(tool, defs, N);
  }

  // The parameter of a key ("PickSize.X" for a point's part); none for an unknown key.
  TDynVar* Find(std::string_view key) const;
  // The parameter of a key of the table; std::logic_error for any other.
  TDynVar& At(std::string_view key) const;
  // Current values (a linked one gives the linked result): a scalar, an integer (a linked
  // scalar truncated), a logic value and a text.
  float F(std::string_view key) const;
  int32_t I(std::string_view key) const;
  bool B(std::string_view key) const;
  std::string S(std::string_view key) const;
  // The constant, the link dropped; false for a key of another kind.
  bool Set(std::string_view key, double value);
  bool SetText(std::string_view key, const std::string& value);

 private:
  std::map<std::string, TDynVar*, std::less<>> params_;  // not owned: the tool's list owns them
};

}  // namespace segment
}  // namespace zyl
