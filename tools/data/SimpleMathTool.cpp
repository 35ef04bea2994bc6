/*
 * Computes one number from two operands, each a constant or a linked number result, with an
 * operator and two optional follow-up steps. Execute checks that the tools owning linked operands
 * are valid and passes the numbers to Compute, which returns false where the arithmetic has no
 * finite real answer. In that case Undef replaces the result if UseUndef is set; otherwise the
 * tool becomes invalid. The links are unowned pointers, set by name and cleared in ForgetItems.
 */
#include "tools/data/SimpleMathTool.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "foundation/NamedValues.h"
#include "foundation/XInifile.h"

namespace zyl {

namespace {

// Step 2 is kept under a key of its own: "Step2" carries step 1's code in stored tool sets.
constexpr const char* kStep2Key = "PostStep2";

bool OwnerValid(const TVectorItem* item) {
  const TCustomCheckerTool* t = TCustomCheckerTool::ToolOfItem(item);
  return t && t->ReferenceValid;
}

// Operands link only to number results; texts and arrays carry no number to compute with.
TVectorItem* NumberItem(TVectorItem* item) {
  return dynamic_cast<TTextVectorItem*>(item) ? nullptr : item;
}

}  // namespace

void TSimpleMathTool::DefineItems() {
  ParamA = ParamB = nullptr;
  ValueA = ValueB = 0;
  Operator = opAdd;
  Step1 = s1None;
  Step2 = s2None;
  AbsOperator = AbsStep1 = AbsStep2 = UseUndef = false;
  Undef = 0;
  AddFloatResult("Value", "Value", 0, "");
}

// On failure the link is null and Execute uses ValueA, so the return value is what tells the
// caller that the name was not accepted.
bool TSimpleMathTool::LinkA(const std::string& fullName) {
  ParamA = fullName.empty() ? nullptr : NumberItem(Checker().FindResultItem(fullName));
  return ParamA != nullptr;
}

bool TSimpleMathTool::LinkB(const std::string& fullName) {
  ParamB = fullName.empty() ? nullptr : NumberItem(Checker().FindResultItem(fullName));
  return ParamB != nullptr;
}

// Works in the order operator, step 1, step 2, each with its own absolute value. Subtracting 10
// from 1 with AbsOperator, s1Sqrt and s2Round gives -9, 9, 3 and 3; without AbsOperator the root
// is refused. The result argument is written only on success.
bool TSimpleMathTool::Compute(double a, double b, double& result) const {
  double r;
  switch (Operator) {
    case opAdd: r = a + b; break;
    case opSub: r = a - b; break;
    case opMul: r = a * b; break;
    case opDiv:
      if (b == 0) return false;
      r = a / b;
      break;
    case opPercent:
      if (b == 0) return false;
      // Gives a as a percentage of b: 30 and 120 yield 25.
      r = a * 100 / b;
      break;
    case opPower:
      // A negative base has a real power only for whole exponents: -8 to the power 2 is 64, but to
      // the power 0.5 it is refused.
      if (a < 0 && b != std::trunc(b)) return false;
      // Zero to a negative power would be a division by zero.
      if (a == 0 && b < 0) return false;
      r = std::pow(a, b);
      break;
    case opMin: r = a < b ? a : b; break;
    case opMax: r = a > b ? a : b; break;
    default: r = 0; break;
  }
  // Stops overflow and NaN here, since a NaN would slip through the sign tests of step 1.
  if (!std::isfinite(r)) return false;
  if (AbsOperator) r = std::fabs(r);
  switch (Step1) {
    case s1Square: r = r * r; break;
    case s1Sqrt:
      if (r < 0) return false;
      r = std::sqrt(r);
      break;
    case s1Log10:
    case s1Log20:
      if (r <= 0) return false;
      // An r of 100 gives 20 with s1Log10 and 40 with s1Log20.
      r = (Step1 == s1Log10 ? 10 : 20) * std::log10(r);
      break;
    default: break;
  }
  // Needed again because squaring can overflow, as with 1e200. Step 2 only rounds or splits a
  // finite number, so no such test follows it.
  if (!std::isfinite(r)) return false;
  if (AbsStep1) r = std::fabs(r);
  // All three keep the sign: -2.75 becomes -3 when rounded, -0.75 as the fraction and -2 as the
  // whole part.
  switch (Step2) {
    case s2Round: r = std::nearbyint(r); break;  // default rounding: halves to even
    case s2Frac: r = r - std::trunc(r); break;
    case s2Int: r = std::trunc(r); break;
    default: break;
  }
  if (AbsStep2) r = std::fabs(r);
  result = r;
  return true;
}

bool TSimpleMathTool::Execute(void*) {
  // An operand without a link cannot be undefined, because its constant is used.
  bool inputs = (!ParamA || OwnerValid(ParamA)) && (!ParamB || OwnerValid(ParamB));
  double r = 0;
  if (inputs && Compute(ParamA ? ParamA->Value() : ValueA, ParamB ? ParamB->Value() : ValueB, r)) {
    SetResultFloat("Value", r);
    ReferenceValid = true;
  } else if (UseUndef) {
    SetResultFloat("Value", Undef);
    // The tool counts as valid here, so tools that test ReferenceValid accept Undef like a
    // computed number.
    ReferenceValid = true;
  } else {
    // "Value" is not written on this path; the flag alone tells that this run produced no number.
    ReferenceValid = false;
  }
  return ReferenceValid;
}

bool TSimpleMathTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TCustomCheckerTool::DependsOn(tool)) return true;
  return tool && ((ParamA && ToolOfItem(ParamA) == tool) || (ParamB && ToolOfItem(ParamB) == tool));
}

// An operand whose item goes away falls back to ValueA or ValueB, so the tool can go on computing
// with the constant.
void TSimpleMathTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TCustomCheckerTool::ForgetItems(items);
  for (const TVectorItem* it : items) {
    if (ParamA == it) ParamA = nullptr;
    if (ParamB == it) ParamB = nullptr;
  }
}

void TSimpleMathTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  SetReference(nullptr);
  std::string paramA = store.ReadString(section, "ParameterA", "Value");
  std::string paramB = store.ReadString(section, "ParameterB", "Value");
  std::string toolA = store.ReadString(section, "ToolA", "Value");
  std::string toolB = store.ReadString(section, "ToolB", "Value");
  ValueA = store.ReadFloat(section, "ValueA", ValueA);
  ValueB = store.ReadFloat(section, "ValueB", ValueB);
  Operator = store.ReadInteger(section, "Operator", Operator);
  Step1 = store.ReadInteger(section, "Step1", Step1);
  // Step 1 may be stored under either key; "Step2" wins when both exist, and the value just read
  // is the fallback.
  Step1 = store.ReadInteger(section, "Step2", Step1);
  // Without this key, Step2 keeps the value it already had.
  if (store.ValueExists(section, kStep2Key)) Step2 = store.ReadInteger(section, kStep2Key, Step2);
  AbsOperator = store.ReadBool(section, "AbsOperator", AbsOperator);
  AbsStep1 = store.ReadBool(section, "AbsStep1", AbsStep1);
  AbsStep2 = store.ReadBool(section, "AbsStep2", AbsStep2);
  UseUndef = store.ReadBool(section, "UseUndef", UseUndef);
  Undef = store.ReadFloat(section, "Undef", Undef);
  auto link = [this](const std::string& tool, const std::string& param) -> TVectorItem* {
    // An empty tool or result name means that the operand is a constant.
    if (tool.empty() || param.empty()) return nullptr;
    return NumberItem(Checker().FindResultItem(tool + "." + param));
  };
  ParamA = link(toolA, paramA);
  ParamB = link(toolB, paramB);
}

void TSimpleMathTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  store.WriteFloat(section, "ValueA", ValueA);
  store.WriteFloat(section, "ValueB", ValueB);
  // An unlinked operand is stored with empty names, which ReadConfig turns back into a constant
  // operand.
  auto owner = [](const TVectorItem* it) {
    const TCustomCheckerTool* t = ToolOfItem(it);
    return t ? t->GetName() : std::string();
  };
  store.WriteString(section, "ParameterA", ParamA ? ParamA->Name() : std::string());
  store.WriteString(section, "ToolA", owner(ParamA));
  store.WriteString(section, "ParameterB", ParamB ? ParamB->Name() : std::string());
  store.WriteString(section, "ToolB", owner(ParamB));
  store.WriteInteger(section, "Operator", Operator);
  store.WriteInteger(section, "Step1", Step1);
  // Step 1 goes under both keys because reading lets this one override "Step1"; storing step 2
  // here would replace step 1 at the next read.
  store.WriteInteger(section, "Step2", Step1);
  store.WriteInteger(section, kStep2Key, Step2);
  store.WriteBool(section, "AbsOperator", AbsOperator);
  store.WriteBool(section, "AbsStep1", AbsStep1);
  store.WriteBool(section, "AbsStep2", AbsStep2);
  store.WriteBool(section, "UseUndef", UseUndef);
  store.WriteFloat(section, "Undef", Undef);
}

}  // namespace zyl
