// The value that crosses a dispatch interface: empty, Boolean, 32-bit integer, double,
// text (UTF-8), array of texts, or a dispatch reference.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/ComBase.h"

namespace zyl::com {

class TVariant;

using DISPID = int32_t;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_ENABLED = -514;

enum TDispatchFlags : uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
};

// Arguments in natural order: the first parameter first; a property put passes the new
// value as the only argument.
using TDispArgs = std::vector<TVariant>;

class IDispatch : public IUnknown {
 public:
  static const IID& Iid();
  // One id a name, names compared without regard to ASCII case; DISP_E_UNKNOWNNAME when
  // any name is unknown (its id is then DISPID_UNKNOWN).
  virtual HRESULT GetIDsOfNames(const std::vector<std::string>& names, std::vector<DISPID>& ids) = 0;
  // `result` may be null.  A failure carries its message as error information.
  virtual HRESULT Invoke(DISPID id, uint16_t flags, const TDispArgs& args, TVariant* result) = 0;
};


enum TVarType : uint16_t {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_ARRAY = 0x2000,
  VT_ARRAY_BSTR = VT_ARRAY | VT_BSTR,
};

class TVariant {
 public:
  using TTexts = std::vector<std::string>;

  TVariant() = default;
  TVariant(bool v) : value_(v) {}
  TVariant(int32_t v) : value_(v) {}
  TVariant(double v) : value_(v) {}
  TVariant(std::string v) : value_(std::move(v)) {}
  TVariant(const char* v) : value_(std::string(v)) {}
  TVariant(TTexts v) : value_(std::move(v)) {}
  TVariant(ComPtr<IDispatch> v) : value_(std::move(v)) {}

  TVarType Type() const;
  bool IsEmpty() const { return value_.index() == 0; }

  // Conversions as a dispatch argument is coerced; each raises EVariantError
  // (type mismatch) when the value does not convert.  Texts convert to numbers with "."
  // or "," as decimal separator; Booleans as texts are "True" / "False"; a Boolean from a
  // number is non-zero, from a text "true"/"false" (any case) or a number.
  bool ToBool() const;
  int32_t ToInt() const;
  double ToDouble() const;
  std::string ToText() const;
  TTexts ToTexts() const;
  ComPtr<IDispatch> ToDispatch() const;

  bool operator==(const TVariant& o) const { return value_ == o.value_; }

 private:
  std::variant<std::monostate, bool, int32_t, double, std::string, TTexts, ComPtr<IDispatch>> value_;
};

class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zyl::com
