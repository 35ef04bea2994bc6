/*
 * Holds a tool's settings as typed dynamic variables that are looked up by key. AddKeys creates
 * one variable per table row and maps its key to it; the getters and setters find the variable and
 * hand it to the Keyed functions, which check its kind before casting. An unknown key arrives
 * there as null, so a misspelt key reads as 0, false or empty text and raises no error.
 */
#include "tools/template/KeyedSettings.h"

#include <cmath>

#include "checker/CustomCheckerTool.h"
#include "checker/DynVar.h"

namespace zyl {

float KeyedFloat(TDynVar* v) {
  if (!v) return 0;
  switch (v->GetKind()) {
    case TDynVar::kFloat: return static_cast<TDynFloat*>(v)->Value();
    case TDynVar::kInt: return static_cast<float>(static_cast<TDynInt*>(v)->Value());
    case TDynVar::kBool: return static_cast<TDynBool*>(v)->Value() ? 1.0f : 0.0f;
    default: return 0;
  }
}

// Kinds are not converted: an integer parameter holding 1 still reads as false.
bool KeyedBool(TDynVar* v) { return v && v->GetKind() == TDynVar::kBool && static_cast<TDynBool*>(v)->Value(); }

std::string KeyedText(TDynVar* v) {
  return v && v->GetKind() == TDynVar::kString ? static_cast<TDynString*>(v)->Value() : std::string();
}

bool SetKeyedValue(TDynVar* v, double value) {
  if (!v) return false;
  v->SetLinkedItem(nullptr);
  switch (v->GetKind()) {
    case TDynVar::kFloat: static_cast<TDynFloat*>(v)->Constant = static_cast<float>(value); break;
    // The cast drops the fraction, 3.9 becoming 3, and the value has to fit 32 bits.
    case TDynVar::kInt: static_cast<TDynInt*>(v)->Constant = static_cast<int32_t>(value); break;
    case TDynVar::kBool: static_cast<TDynBool*>(v)->Constant = value != 0; break;
    default: return false;
  }
  return true;
}

bool SetKeyedText(TDynVar* v, const std::string& value) {
  // The kind is tested before the link is dropped, so a refused call changes nothing.
  if (!v || v->GetKind() != TDynVar::kString) return false;
  v->SetLinkedItem(nullptr);
  static_cast<TDynString*>(v)->Constant = value;
  return true;
}

void TKeyedSettings::AddKeys(TCustomCheckerTool& tool, const TKeyDef* keys, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TKeyDef& k = keys[i];
    TDynVar* v = nullptr;
    switch (k.Kind) {
      case 'f': v = tool.AddDynFloat(k.Key, k.Link, static_cast<float>(k.Def)); break;
      case 'i': v = tool.AddDynInt(static_cast<int32_t>(k.Def), k.Key, k.Link); break;
      case 'b': v = tool.AddDynBool(k.Def != 0, k.Key); break;
      // Any other kind letter makes a text, and a missing default becomes an empty one.
      default: v = tool.AddDynString(k.Text ? k.Text : "", k.Key, k.Link); break;
    }
    // If a key is entered twice, the map finds the later variable.
    params_[k.Key] = v;
  }
}

TDynVar* TKeyedSettings::Param(const std::string& key) const {
  auto it = params_.find(key);
  return it == params_.end() ? nullptr : it->second;
}

float TKeyedSettings::F(const std::string& key) const { return KeyedFloat(Param(key)); }

int32_t TKeyedSettings::I(const std::string& key) const {
  TDynVar* v = Param(key);
  // Read directly because a float cannot hold every large integer: 16777217 would come back as
  // 16777216.
  if (v && v->GetKind() == TDynVar::kInt) return static_cast<TDynInt*>(v)->Value();
  const float f = F(key);
  // Truncates toward zero, so -2.7 gives -2. NaN, infinity and magnitudes from 2e9 up give 0,
  // which keeps the cast in range.
  return std::isfinite(f) && std::fabs(f) < 2e9f ? static_cast<int32_t>(std::trunc(f)) : 0;
}

bool TKeyedSettings::B(const std::string& key) const { return KeyedBool(Param(key)); }

std::string TKeyedSettings::S(const std::string& key) const { return KeyedText(Param(key)); }

bool TKeyedSettings::SetParam(const std::string& key, double value) { return SetKeyedValue(Param(key), value); }

bool TKeyedSettings::SetText(const std::string& key, const std::string& value) {
  return SetKeyedText(Param(key), value);
}

}  // namespace zyl
