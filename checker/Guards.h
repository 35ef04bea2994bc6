// Execution guards: a tool's "Value" result, a result of an earlier tool, or a script
// expression decides whether the guarded tool runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TVectorItem;

class TGuard {
 public:
  // Gives the value; answers whether it could evaluate.
  using TEvaluateEvent = std::function<bool(TGuard* sender, bool& value)>;

  TGuard(TCustomCheckerTool* owner, TEvaluateEvent evaluate, TVectorItem* object);
  virtual ~TGuard() = default;

  virtual std::string GetText() const = 0;
  virtual std::string GetCaption() const { return GetText(); }
  // The event's value when it answers true; false otherwise or without event.
  virtual bool Evaluate();

  TCustomCheckerTool* Owner() const { return owner_; }
  TVectorItem* Item() const { return object_; }

 protected:
  TCustomCheckerTool* owner_;
  TEvaluateEvent evaluate_;
  TVectorItem* object_;  // not owned
};

class TToolGuard : public TGuard {
 public:
  enum Kind : uint8_t { kTool = 0, kItem = 1, kExpression = 2 };

  TToolGuard(TCustomCheckerTool* owner, const std::string& text);

  // Resolves the text in the owner's list: a tool before the owner (its "Value"), else a
  // result storage name of a tool before the owner, else the text as an expression.
  void SetText(const std::string& text);
  std::string GetText() const override;
  std::string GetCaption() const override;
  // Never raises: object value != 0, or the expression evaluated to "True".
  bool Evaluate() override;

  Kind GetKind() const { return kind_; }
  TChecker& Checker() const;
  // The tool owning the guarded item; none for an expression.
  TCustomCheckerTool* Tool() const;
  // Drops the guarded item when it is one of those going away; the text stays as expression.
  void ForgetItem(const TVectorItem* item);

 private:
  Kind kind_ = kExpression;
  std::string expression_;
};

}  // namespace zyl
