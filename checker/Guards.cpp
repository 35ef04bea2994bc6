/*
 * Decides whether a guarded tool runs, from an item's number or from a script's answer. SetText
 * binds the text to a result item or keeps it as an expression, and the rest follows from that
 * choice. A set object_ means the item counts and expression_ is empty, while a null one means
 * expression_ holds the text, so the readers need only test object_.
 */
#include "checker/Guards.h"

#include <cmath>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/AsciiCase.h"
#include "foundation/NamedValues.h"

namespace zyl {

TGuard::TGuard(TCustomCheckerTool* owner, TEvaluateEvent evaluate, TVectorItem* object)
    : owner_(owner), evaluate_(std::move(evaluate)), object_(object) {}

bool TGuard::Evaluate() {
  bool value = false;
  if (evaluate_ && evaluate_(this, value)) return value;
  return false;
}

TToolGuard::TToolGuard(TCustomCheckerTool* owner, const std::string& text)
    : TGuard(owner, {}, nullptr) {
  SetText(text);
}

TChecker& TToolGuard::Checker() const { return owner_->Checker(); }

void TToolGuard::SetText(const std::string& text) {
  TChecker& list = Checker();
  TVectorItem* obj = nullptr;
  bool byTool = false;
  if (TCustomCheckerTool* t = list.FindTool(text)) {
    obj = t->Results().FindItem("Value");
    byTool = obj != nullptr;
  }
  if (!obj) obj = list.FindResultItem(text);
  // A tool's "Value" that fails this order test is not looked up again as a result name; the text
  // becomes an expression.
  if (obj && !owner_->IsResultBefore(obj)) obj = nullptr;
  object_ = obj;
  if (obj) {
    kind_ = byTool ? kTool : kItem;
    expression_.clear();
  } else {
    kind_ = kExpression;
    expression_ = text;
  }
}

std::string TToolGuard::GetText() const {
  if (object_) {
    if (kind_ == kTool) return TCustomCheckerTool::ToolOfItem(object_)->GetName();
    return object_->GetFullName();
  }
  return expression_;
}

std::string TToolGuard::GetCaption() const {
  if (object_) {
    if (kind_ == kTool) return TCustomCheckerTool::ToolOfItem(object_)->GetName();
    return object_->GetFullCaption();
  }
  return expression_;
}

TCustomCheckerTool* TToolGuard::Tool() const {
  return object_ ? TCustomCheckerTool::ToolOfItem(object_) : nullptr;
}

void TToolGuard::ForgetItem(const TVectorItem* item) {
  if (!object_ || object_ != item) return;
  // Keep what the user wrote; it now names nothing and evaluates as an expression.
  expression_ = GetText();
  // Cleared only after GetText has run, because the name is still read through the item.
  object_ = nullptr;
  kind_ = kExpression;
}

bool TToolGuard::Evaluate() {
  try {
    if (object_) {
      double v = object_->Value();
      // NaN compares unequal to 0, so it needs its own test: 0.5 and -1 let the tool run, 0 and
      // NaN do not.
      return !std::isnan(v) && v != 0;
    }
    IToolScriptHost* host = Checker().ScriptHost;
    if (!host) return false;
    return SameText(host->EvalString("Guard", expression_), "True");
  } catch (...) {
    return false;
  }
}

}  // namespace zyl
