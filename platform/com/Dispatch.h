// Late-bound calls: IDispatch with members by dispatch id and by name, and a table that
// implements it from getters, setters and methods.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

namespace zyl::com {

// Member table of a dispatch implementation.  Handlers may throw: Invoke turns every
// exception into DISP_E_EXCEPTION (a type mismatch into DISP_E_TYPEMISMATCH) with the
// message as error information, so nothing leaves the call.
class TDispatchTable {
 public:
  using TGetter = std::function<TVariant()>;
  using TSetter = std::function<void(const TVariant&)>;
  using TMethod = std::function<TVariant(const TDispArgs&)>;

  void AddProperty(DISPID id, std::string name, TGetter get, TSetter set = {});
  void AddMethod(DISPID id, std::string name, int argCount, TMethod method);

  HRESULT GetIDsOfNames(const std::vector<std::string>& names, std::vector<DISPID>& ids) const;
  HRESULT Invoke(DISPID id, uint16_t flags, const TDispArgs& args, TVariant* result) const;

  struct TMember {
    DISPID Id;
    std::string Name;
    TGetter Get;
    TSetter Set;
    TMethod Method;
    int ArgCount = 0;
  };
  const std::vector<TMember>& Members() const { return members_; }

 private:
  const TMember* Find(DISPID id) const;
  std::vector<TMember> members_;
};

// Calls a dispatch member by name (for clients that do not know the ids).
HRESULT InvokeByName(IDispatch* target, std::string_view name, uint16_t flags, const TDispArgs& args,
                     TVariant* result);

}  // namespace zyl::com
