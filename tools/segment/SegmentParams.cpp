/*
 * Creates a tool's dynamic parameters from a table and gives typed access to them by key. Add
 * fills the map with pointers to what the tool creates; the getters and setters reach them through
 * At, which turns an unknown key into an exception, and convert according to the parameter's real
 * kind. The pointers are valid only while the tool keeps its parameters.
 */
#include "tools/segment/SegmentParams.h"

#include <cmath>
#include <stdexcept>

#include "checker/CustomCheckerTool.h"

namespace zyl::segment {

void TKeyedParams::Add(TCustomCheckerTool& tool, const TParamDef* defs, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TParamDef& k = defs[i];
    switch (k.Kind) {
      case 'f': params_[k.Key] = tool.AddDynFloat(k.Key, k.Link, static_cast<float>(k.Def)); break;
      case 'i': params_[k.Key] = tool.AddDynInt(static_cast<int32_t>(k.Def), k.Key, k.Link); break;
      case 'b': params_[k.Key] = tool.AddDynBool(k.Def != 0, k.Key); break;
      case 's': params_[k.Key] = tool.AddDynString(k.Text ? k.Text : "", k.Key, k.Link); break;
      case 'p': {
        // A point gets two entries, such as "PickSize.X" and "PickSize.Y", and none under the bare
        // key.
        TDynXYf* p = tool.AddDynXYf({static_cast<float>(k.Def), static_cast<float>(k.Def2)}, k.Key, k.Link);
        params_[std::string(k.Key) + ".X"] = p->X;
        params_[std::string(k.Key) + ".Y"] = p->Y;
        break;
      }
      default: throw std::logic_error(std::string("unknown parameter kind of ") + k.Key);
    }
  }
}

TDynVar* TKeyedParams::Find(std::string_view key) const {
  auto it = params_.find(key);
  return it == params_.end() ? nullptr : it->second;
}

TDynVar& TKeyedParams::At(std::string_view key) const {
  TDynVar* v = Find(key);
  if (!v) throw std::logic_error("no setting \"" + std::string(key) + "\"");
  return *v;
}

float TKeyedParams::F(std::string_view key) const {
  TDynVar& v = At(key);
  switch (v.GetKind()) {
    case TDynVar::kFloat: return static_cast<TDynFloat&>(v).Value();
    case TDynVar::kInt: return static_cast<float>(static_cast<TDynInt&>(v).Value());
    case TDynVar::kBool: return static_cast<TDynBool&>(v).Value() ? 1.0f : 0.0f;
    default: return 0;
  }
}

int32_t TKeyedParams::I(std::string_view key) const {
  TDynVar& v = At(key);
  // Read directly, since a detour through float would turn 16777217 into 16777216.
  if (v.GetKind() == TDynVar::kInt) return static_cast<TDynInt&>(v).Value();
  const float f = F(key);
  // 2.9 gives 2 and -2.9 gives -2; NaN and magnitudes from 2e9 give 0, as casting them could be
  // undefined.
  return std::isfinite(f) && std::fabs(f) < 2e9f ? static_cast<int32_t>(std::trunc(f)) : 0;
}

bool TKeyedParams::B(std::string_view key) const {
  TDynVar& v = At(key);
  if (v.GetKind() == TDynVar::kBool) return static_cast<TDynBool&>(v).Value();
  return F(key) != 0;
}

std::string TKeyedParams::S(std::string_view key) const {
  TDynVar& v = At(key);
  // Numbers are not formatted: any kind but text gives an empty string.
  return v.GetKind() == TDynVar::kString ? static_cast<TDynString&>(v).Value() : std::string();
}

bool TKeyedParams::Set(std::string_view key, double value) {
  TDynVar& v = At(key);
  // Without this the linked result would go on hiding the new constant.
  v.SetLinkedItem(nullptr);
  switch (v.GetKind()) {
    case TDynVar::kFloat: static_cast<TDynFloat&>(v).Constant = static_cast<float>(value); return true;
    case TDynVar::kInt: static_cast<TDynInt&>(v).Constant = static_cast<int32_t>(value); return true;
    case TDynVar::kBool: static_cast<TDynBool&>(v).Constant = value != 0; return true;
    default: return false;
  }
}

bool TKeyedParams::SetText(std::string_view key, const std::string& value) {
  TDynVar& v = At(key);
  // Checked before the link is dropped, so a refused call changes nothing.
  if (v.GetKind() != TDynVar::kString) return false;
  v.SetLinkedItem(nullptr);
  static_cast<TDynString&>(v).Constant = value;
  return true;
}

}  // namespace zyl::segment
