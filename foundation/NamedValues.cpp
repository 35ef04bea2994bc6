// Named values: comparisons and the value items.
#include "foundation/NamedValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"


namespace zyl {

// ---- comparisons -------------------------------------------------------------------------

bool SameValueNaN(double a, double b) {
  // Two NaNs count as the same value, so setting NaN over NaN is no change.
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb;
  // The tolerance is relative to the smaller magnitude but at least 1e-12. Around 1000000 it is
  // 1e-6, so a difference of 0.0000005 still counts as the same.
  const double tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= tol;
}

bool SameSingleNaN(float a, float b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb;
  return a == b;
}

bool IsNanXYf(const XYf& p) { return std::isnan(p.x) || std::isnan(p.y); }

namespace {

// Changes between two arrays, element by element.
bool SameElem(float a, float b) { return SameSingleNaN(a, b); }
// Points compare with plain ==, so a NaN coordinate makes a point differ even from itself, unlike
// a single float above.
bool SameElem(const XYf& a, const XYf& b) { return a.x == b.x && a.y == b.y; }
bool SameElem(const XYZf& a, const XYZf& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// Calls itself for arrays of arrays, so the lengths must match at every level. The float overload
// has to stand above this template: argument-dependent lookup finds nothing for a float, so a
// later one would be missed.
template <typename T>
bool SameElem(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameElem(a[i], b[i])) return false;
  return true;
}

// Display formats are bounded so that a wild precision cannot ask for a huge text.
constexpr int kMaxDecimals = 30;

// Any negative precision is passed on as −1 and larger ones are capped: −7 gives −1, 50 gives 30.
std::string FormatValue(double v, int32_t precision) {
  return NumberToText(v, precision < 0 ? -1 : std::min<int32_t>(precision, kMaxDecimals));
}

// A tuple with nothing in it ("()", blanks allowed) stands for an empty array.
bool IsEmptyTuple(const std::string& text) {
  std::string s;
  // Drops blanks and control characters, so "( )" and a text of blanks alone both count as empty.
  // The cast keeps bytes above 127 from being negative and dropped too.
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') s += c;
  return s.empty() || s == "()";
}

}  // namespace

// ---- TVectorItem -------------------------------------------------------------------------

TVectorItem::TVectorItem(TVectorDescriptor* owner, std::string name, std::string caption,
                         std::string unit, int32_t precision)
    : owner_(owner),
      name_(std::move(name)),
      caption_(std::move(caption)),
      unit_(std::move(unit)),
      precision_(precision) {}

TVectorItem::~TVectorItem() = default;

// A value within the tolerance of SameValueNaN is not stored either, so the old one stays exactly
// as it was.
void TVectorItem::SetValueNotifying(double x) {
  if (SameValueNaN(value_->value, x)) return;
  value_->value = x;
  Changed();
}

std::string TVectorItem::GetFullName() const {
  return owner_ ? JoinDotted({std::string_view(owner_->Name()), std::string_view(name_)}) : name_;
}

std::string TVectorItem::GetFullCaption() const {
  return owner_ ? JoinDotted({std::string_view(owner_->Name()), std::string_view(caption_)})
                : caption_;
}

std::string TVectorItem::GetAsText() const { return FormatValue(value_->value, precision_); }

void TVectorItem::SetAsText(const std::string& text) {
  double v = 0.0;
  // Text that cannot be converted sets the value to 0 and raises no EConvertError to the caller.
  try {
    v = StrToFloatAnySeparator(text);
  } catch (const EConvertError&) {
    v = 0.0;
  }
  SetValue(v);
}

// ---- TTextVectorItem ---------------------------------------------------------------------

std::string TTextVectorItem::GetAsText() const { return text_; }

// Even an unchanged text marks the item as assigned. Without a handler the text is just stored;
// with one, Changed runs only for a different text, and after storing it, so the handler reads the
// new one.
void TTextVectorItem::SetAsText(const std::string& text) {
  SetAssigned(true);
  if (!OnChange) {
    text_ = text;
    return;
  }
  if (text_ == text) return;
  text_ = text;
  Changed();
}

// The qualified name picks this class's SetAsText even where a derived class has its own. Clearing
// also marks the item as assigned and can notify.
void TTextVectorItem::ClearContent() { TTextVectorItem::SetAsText(std::string()); }

// ---- array items -------------------------------------------------------------------------

template <typename Arr>
void TArrVectorItemT<Arr>::SetValues(Arr values) {
  SetAssigned(true);
  // Must come before the move, while the old values are still there to compare. Without a handler
  // the element-by-element comparison is skipped.
  const bool changed = OnChange && !SameElem(values_, values);
  values_ = std::move(values);
  if (changed) Changed();
}

// The template's SetValues is defined in a source file, so other sources can link only against the
// array types instantiated here; a new type needs its own line.
template class TArrVectorItemT<floatArr>;
template class TArrVectorItemT<XYfArr>;
template class TArrVectorItemT<XYZfArr>;
template class TArrVectorItemT<floatArrArr>;
template class TArrVectorItemT<XYfArrArr>;
template class TArrVectorItemT<XYZfArrArr>;

std::string TFloatArrVectorItem::GetAsText() const {
  return FloatArrToTuple(Values(), Precision());
}
// Blank text and "()" give an empty array without reaching the parser; the point arrays below do
// the same.
void TFloatArrVectorItem::SetAsText(const std::string& text) {
  SetValues(IsEmptyTuple(text) ? floatArr() : StrToFloatArr(TupleToList(text, 2)));
}

std::string TXYfArrVectorItem::GetAsText() const { return XYfArrToTuple(Values(), Precision()); }
void TXYfArrVectorItem::SetAsText(const std::string& text) {
  SetValues(IsEmptyTuple(text) ? XYfArr() : StrToXYfArr(TupleToList(text, 2)));
}

std::string TXYZfArrVectorItem::GetAsText() const {
  return XYZfArrToTuple(Values(), Precision());
}
void TXYZfArrVectorItem::SetAsText(const std::string& text) {
  SetValues(IsEmptyTuple(text) ? XYZfArr() : StrToXYZfArr(TupleToList(text, 2)));
}

std::string TFloatArrArrVectorItem::GetAsText() const {
  return FloatArrArrToTuple(Values(), Precision());
}
// Nested arrays have no such check: the text goes to the parser as it is, empty or not.
void TFloatArrArrVectorItem::SetAsText(const std::string& text) {
  SetValues(StrToFloatArrArr(text));
}

std::string TXYfArrArrVectorItem::GetAsText() const {
  return XYfArrArrToTuple(Values(), Precision());
}
void TXYfArrArrVectorItem::SetAsText(const std::string& text) { SetValues(StrToXYfArrArr(text)); }

std::string TXYZfArrArrVectorItem::GetAsText() const {
  return XYZfArrArrToTuple(Values(), Precision());
}
void TXYZfArrArrVectorItem::SetAsText(const std::string& text) {
  SetValues(StrToXYZfArrArr(text));
}

}  // namespace zyl
