#include "foundation/NamedValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"

namespace zyl {

// ---- comparisons -------------------------------------------------------------------------

bool SameValueNaN(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb;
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
bool SameElem(const XYf& a, const XYf& b) { return a.x == b.x && a.y == b.y; }
bool SameElem(const XYZf& a, const XYZf& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
template <typename T>
bool SameElem(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameElem(a[i], b[i])) return false;
  return true;
}

// Display formats are bounded so that a wild precision cannot ask for a huge text.
constexpr int kMaxDecimals = 30;

std::string FormatValue(double v, int32_t precision) {
  char buf[512];
  if (precision < 0)
    std::snprintf(buf, sizeof buf, "%.15g", v);
  else
    std::snprintf(buf, sizeof buf, "%.*f", std::min<int32_t>(precision, kMaxDecimals), v);
  return buf;
}

// A tuple with nothing in it ("()", blanks allowed) stands for an empty array.
bool IsEmptyTuple(const std::string& text) {
  std::string s;
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') s += c;
  return s.empty() || s == "()";
}

const char* const kPointSfx[] = {"_x", "_y"};
const char* const kPoint3DSfx[] = {"_x", "_y", "_z"};
const char* const kCircleSfx[] = {"_x", "_y", "_r"};
const char* const kSphereSfx[] = {"_x", "_y", "_z", "_r"};
const char* const kPlaneSfx[] = {"_x", "_y", "_z", "_w"};
const char* const kLineSfx[] = {"_p_x", "_p_y", "_v_x", "_v_y"};
const char* const kLine3DSfx[] = {"_p_x", "_p_y", "_p_z", "_v_x", "_v_y", "_v_z"};
const char* const kLineExSfx[] = {"_p_x", "_p_y", "_v_x", "_v_y",
                                  "_q_x", "_q_y", "_Length", "_Angle"};
const char* const kLine3DExSfx[] = {"_p_x", "_p_y", "_p_z", "_v_x", "_v_y",
                                    "_v_z", "_q_x", "_q_y", "_q_z", "_Length"};
template <size_t N>
constexpr int Len(const char* const (&)[N]) {
  return static_cast<int>(N);
}

// The caption ending of a name suffix: "_p_x" gives ".p.x".
std::string CaptionEnding(const char* suffix) {
  std::string s(suffix);
  std::replace(s.begin(), s.end(), '_', '.');
  return s;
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

void TVectorItem::SetValue(double x) {
  assigned_ = true;
  if (!OnChange) {
    value_ = x;
    return;
  }
  if (SameValueNaN(value_, x)) return;
  value_ = x;
  Changed();
}

std::string TVectorItem::GetFullName() const {
  return owner_ ? JoinDotted({std::string_view(owner_->Name()), std::string_view(name_)}) : name_;
}

std::string TVectorItem::GetFullCaption() const {
  return owner_ ? JoinDotted({std::string_view(owner_->Name()), std::string_view(caption_)})
                : caption_;
}

std::string TVectorItem::GetAsText() const { return FormatValue(value_, precision_); }

void TVectorItem::SetAsText(const std::string& text) {
  double v = 0.0;
  try {
    v = StrToFloatAnySeparator(text);
  } catch (const EConvertError&) {
    v = 0.0;
  }
  SetValue(v);
}

// ---- TTextVectorItem ---------------------------------------------------------------------

std::string TTextVectorItem::GetAsText() const { return text_; }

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

void TTextVectorItem::ClearContent() { TTextVectorItem::SetAsText(std::string()); }

// ---- array items -------------------------------------------------------------------------

template <typename Arr>
void TArrVectorItemT<Arr>::SetValues(Arr values) {
  SetAssigned(true);
  const bool changed = OnChange && !SameElem(values_, values);
  values_ = std::move(values);
  if (changed) Changed();
}

template class TArrVectorItemT<floatArr>;
template class TArrVectorItemT<XYfArr>;
template class TArrVectorItemT<XYZfArr>;
template class TArrVectorItemT<floatArrArr>;
template class TArrVectorItemT<XYfArrArr>;
template class TArrVectorItemT<XYZfArrArr>;

std::string TFloatArrVectorItem::GetAsText() const {
  return FloatArrToTuple(Values(), Precision());
}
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

// ---- TVectorDescriptor: list -------------------------------------------------------------

std::string TVectorDescriptor::LengthWord = "Length";
std::string TVectorDescriptor::AngleWord = "Angle";

TVectorDescriptor::TVectorDescriptor(bool ownsItems) : ownsItems_(ownsItems) {}

TVectorDescriptor::TVectorDescriptor(void* owner, bool ownsItems, std::string name)
    : owner_(owner), ownsItems_(ownsItems), name_(std::move(name)) {}

TVectorDescriptor::~TVectorDescriptor() { Clear(); }

void TVectorDescriptor::CheckPosition(int position, int limit) const {
  if (position < 0 || position >= limit)
    throw std::out_of_range("List index out of bounds (" + std::to_string(position) + ")");
}

TVectorItem* TVectorDescriptor::GetItem(int position) const {
  CheckPosition(position, Count());
  return items_[position];
}

int TVectorDescriptor::Add(TVectorItem* item) {
  if (!item) throw std::invalid_argument("TVectorDescriptor: no item");
  std::unique_ptr<TVectorItem> guard(ownsItems_ ? item : nullptr);
  items_.push_back(item);
  guard.release();
  const int pos = Count() - 1;
  if (updateCount_ == 0 && item) index_.Add(item->Name(), pos);
  return pos;
}

void TVectorDescriptor::Insert(int position, TVectorItem* item) {
  if (!item) throw std::invalid_argument("TVectorDescriptor: no item");
  std::unique_ptr<TVectorItem> guard(ownsItems_ ? item : nullptr);
  CheckPosition(position, Count() + 1);
  items_.insert(items_.begin() + position, item);
  guard.release();
  if (updateCount_ == 0) RebuildIndex();
}

void TVectorDescriptor::Delete(int position) {
  TVectorItem* item = Extract(position);
  if (ownsItems_) delete item;
}

TVectorItem* TVectorDescriptor::Extract(int position) {
  CheckPosition(position, Count());
  TVectorItem* item = items_[position];
  items_.erase(items_.begin() + position);
  return item;
}

void TVectorDescriptor::Move(int from, int to) {
  CheckPosition(from, Count());
  CheckPosition(to, Count());
  if (from == to) return;
  TVectorItem* item = items_[from];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
  if (updateCount_ == 0) RebuildIndex();
}

void TVectorDescriptor::Clear() {
  index_.Clear();
  std::vector<TVectorItem*> items;
  items.swap(items_);
  if (ownsItems_)
    for (TVectorItem* item : items) delete item;
}

void TVectorDescriptor::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) RebuildIndex();
}

void TVectorDescriptor::RebuildIndex() const {
  index_.Clear();
  for (int i = 0; i < Count(); ++i)
    if (items_[i]) index_.Add(items_[i]->Name(), i);
}

// ---- lookups -----------------------------------------------------------------------------

int TVectorDescriptor::IndexOf(std::string_view name) const {
  if (updateCount_ > 0) {
    for (int i = 0; i < Count(); ++i)
      if (items_[i] && items_[i]->Name() == name) return i;
    return -1;
  }
  if (index_.Count() != Count()) RebuildIndex();
  int i = index_.Find(name);
  if (i < 0) return -1;
  if (i < Count() && items_[i] && items_[i]->Name() == name) return i;
  RebuildIndex();
  return index_.Find(name);
}

TVectorItem* TVectorDescriptor::FindItem(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 ? items_[i] : nullptr;
}

TVectorItem* TVectorDescriptor::FindByCaption(std::string_view caption) const {
  for (TVectorItem* item : items_)
    if (item && item->Caption() == caption) return item;
  return nullptr;
}

double TVectorDescriptor::GetValue(std::string_view name) const {
  const TVectorItem* item = FindItem(name);
  return item ? item->Value() : 0.0;
}

void TVectorDescriptor::SetValue(std::string_view name, double x) {
  if (TVectorItem* item = FindItem(name)) item->SetValue(x);
}

template <typename Item>
int TVectorDescriptor::IndexOfClass(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 && dynamic_cast<Item*>(items_[i]) ? i : -1;
}

int TVectorDescriptor::IndexOfScalar(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 && !dynamic_cast<TTextVectorItem*>(items_[i]) ? i : -1;
}
int TVectorDescriptor::IndexOfText(std::string_view name) const {
  return IndexOfClass<TTextVectorItem>(name);
}
int TVectorDescriptor::IndexOfFloatArr(std::string_view name) const {
  return IndexOfClass<TFloatArrVectorItem>(name);
}
int TVectorDescriptor::IndexOfXYfArr(std::string_view name) const {
  return IndexOfClass<TXYfArrVectorItem>(name);
}
int TVectorDescriptor::IndexOfXYZfArr(std::string_view name) const {
  return IndexOfClass<TXYZfArrVectorItem>(name);
}
int TVectorDescriptor::IndexOfFloatArrArr(std::string_view name) const {
  return IndexOfClass<TFloatArrArrVectorItem>(name);
}
int TVectorDescriptor::IndexOfXYfArrArr(std::string_view name) const {
  return IndexOfClass<TXYfArrArrVectorItem>(name);
}
int TVectorDescriptor::IndexOfXYZfArrArr(std::string_view name) const {
  return IndexOfClass<TXYZfArrArrVectorItem>(name);
}

int TVectorDescriptor::IndexOfRun(std::string_view base, const char* const* suffixes,
                                  int n) const {
  std::string name(base);
  const size_t baseLen = name.size();
  name += suffixes[0];
  const int first = IndexOf(name);
  if (first < 0 || first + n > Count()) return -1;
  for (int k = 1; k < n; ++k) {
    name.resize(baseLen);
    name += suffixes[k];
    const TVectorItem* item = items_[first + k];
    if (!item || item->Name() != name) return -1;
  }
  return first;
}

int TVectorDescriptor::IndexOfPoint(std::string_view name) const {
  return IndexOfRun(name, kPointSfx, Len(kPointSfx));
}
int TVectorDescriptor::IndexOfLine(std::string_view name) const {
  return IndexOfRun(name, kLineSfx, Len(kLineSfx));
}
int TVectorDescriptor::IndexOfLineEx(std::string_view name) const {
  return IndexOfRun(name, kLineExSfx, Len(kLineExSfx));
}
int TVectorDescriptor::IndexOfPoint3D(std::string_view name) const {
  return IndexOfRun(name, kPoint3DSfx, Len(kPoint3DSfx));
}
int TVectorDescriptor::IndexOfLine3D(std::string_view name) const {
  return IndexOfRun(name, kLine3DSfx, Len(kLine3DSfx));
}
int TVectorDescriptor::IndexOfLine3DEx(std::string_view name) const {
  return IndexOfRun(name, kLine3DExSfx, Len(kLine3DExSfx));
}
int TVectorDescriptor::IndexOfCircle(std::string_view name) const {
  return IndexOfRun(name, kCircleSfx, Len(kCircleSfx));
}
int TVectorDescriptor::IndexOfSphere(std::string_view name) const {
  return IndexOfRun(name, kSphereSfx, Len(kSphereSfx));
}
int TVectorDescriptor::IndexOfPlane(std::string_view name) const {
  return IndexOfRun(name, kPlaneSfx, Len(kPlaneSfx));
}

int TVectorDescriptor::IndexOfKind(std::string_view name, int kind) const {
  switch (kind) {
    case vtScalar:
    case vtLogic: return IndexOfScalar(name);
    case vtPoint: return IndexOfPoint(name);
    case vtLine: return IndexOfLine(name);
    case vtText: return IndexOfText(name);
    case vtPoint3D: return IndexOfPoint3D(name);
    case vtLine3D: return IndexOfLine3D(name);
    case vtCircle: return IndexOfCircle(name);
    case vtSphere3D: return IndexOfSphere(name);
    case vtPlane3D: return IndexOfPlane(name);
    case vtPolygon: return IndexOfFloatArr(name);
    case vtPolygon2D: return IndexOfXYfArr(name);
    case vtPolygon3D: return IndexOfXYZfArr(name);
    default: return -1;
  }
}

bool TVectorDescriptor::AllAssigned(int position, int n) const {
  if (position < 0 || n < 0 || position >= Count() || position + n > Count()) return false;
  for (int i = position; i < position + n; ++i)
    if (!items_[i] || !items_[i]->Assigned()) return false;
  return true;
}

bool TVectorDescriptor::SetAssigned(int position, int n, bool flag) {
  if (position < 0 || n < 0 || position >= Count() || position + n > Count()) return false;
  for (int i = position; i < position + n; ++i)
    if (items_[i]) items_[i]->SetAssigned(flag);
  return true;
}

// ---- definitions -------------------------------------------------------------------------

TVectorItem* TVectorDescriptor::InsertScalar(int position, const std::string& name,
                                             const std::string& caption,
                                             const std::string& unit, int32_t precision) {
  auto item = std::make_unique<TVectorItem>(this, name, caption, unit, precision);
  TVectorItem* p = item.get();
  Insert(position, item.release());
  return p;
}

TVectorItem* TVectorDescriptor::InsertScalarPlain(int position, const std::string& name,
                                                  const std::string& caption) {
  return InsertScalar(position, name, caption, std::string(), 0);
}

TTextVectorItem* TVectorDescriptor::InsertText(int position, const std::string& name,
                                               const std::string& caption) {
  auto item = std::make_unique<TTextVectorItem>(this, name, caption, std::string(), -1);
  TTextVectorItem* p = item.get();
  Insert(position, item.release());
  return p;
}

TVectorItem* TVectorDescriptor::InsertRun(int position, const std::string& name,
                                          const std::string& caption, const std::string& unit,
                                          int32_t precision, const char* const* suffixes,
                                          int n) {
  CheckPosition(position, Count() + 1);
  BeginUpdate();
  TVectorItem* first = nullptr;
  try {
    for (int k = 0; k < n; ++k) {
      const std::string sfx = suffixes[k];
      std::string cap;
      std::string itemUnit = unit;
      int32_t itemPrecision = precision;
      if (sfx == "_Length") {
        cap = caption + "." + LengthWord;
      } else if (sfx == "_Angle") {
        cap = caption + "." + AngleWord;
        itemUnit.clear();
        itemPrecision = 1;
      } else {
        cap = caption + CaptionEnding(suffixes[k]);
      }
      TVectorItem* item = InsertScalar(position + k, name + sfx, cap, itemUnit, itemPrecision);
      if (!first) first = item;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return first;
}

TVectorItem* TVectorDescriptor::InsertPoint(int position, const std::string& name,
                                            const std::string& caption, const std::string& unit,
                                            int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kPointSfx, Len(kPointSfx));
}
TVectorItem* TVectorDescriptor::InsertPoint3D(int position, const std::string& name,
                                              const std::string& caption,
                                              const std::string& unit, int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kPoint3DSfx, Len(kPoint3DSfx));
}
TVectorItem* TVectorDescriptor::InsertCircle(int position, const std::string& name,
                                             const std::string& caption,
                                             const std::string& unit, int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kCircleSfx, Len(kCircleSfx));
}
TVectorItem* TVectorDescriptor::InsertSphere(int position, const std::string& name,
                                             const std::string& caption,
                                             const std::string& unit, int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kSphereSfx, Len(kSphereSfx));
}
TVectorItem* TVectorDescriptor::InsertPlane(int position, const std::string& name,
                                            const std::string& caption, const std::string& unit,
                                            int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kPlaneSfx, Len(kPlaneSfx));
}
TVectorItem* TVectorDescriptor::InsertLine(int position, const std::string& name,
                                           const std::string& caption, const std::string& unit,
                                           int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kLineSfx, Len(kLineSfx));
}
TVectorItem* TVectorDescriptor::InsertLine3D(int position, const std::string& name,
                                             const std::string& caption,
                                             const std::string& unit, int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kLine3DSfx, Len(kLine3DSfx));
}
TVectorItem* TVectorDescriptor::InsertLineEx(int position, const std::string& name,
                                             const std::string& caption,
                                             const std::string& unit, int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kLineExSfx, Len(kLineExSfx));
}
TVectorItem* TVectorDescriptor::InsertLine3DEx(int position, const std::string& name,
                                               const std::string& caption,
                                               const std::string& unit, int32_t precision) {
  return InsertRun(position, name, caption, unit, precision, kLine3DExSfx, Len(kLine3DExSfx));
}

namespace {
template <typename Item>
Item* InsertArrayItem(TVectorDescriptor& d, int position, const std::string& name,
                      const std::string& caption, const std::string& unit, int32_t precision) {
  auto item = std::make_unique<Item>(&d, name, caption, unit, precision);
  Item* p = item.get();
  d.Insert(position, item.release());
  return p;
}
}  // namespace

TFloatArrVectorItem* TVectorDescriptor::InsertFloatArray(int position, const std::string& name,
                                                         const std::string& caption,
                                                         const std::string& unit,
                                                         int32_t precision) {
  return InsertArrayItem<TFloatArrVectorItem>(*this, position, name, caption, unit, precision);
}
TXYfArrVectorItem* TVectorDescriptor::InsertXYfArray(int position, const std::string& name,
                                                     const std::string& caption,
                                                     const std::string& unit,
                                                     int32_t precision) {
  return InsertArrayItem<TXYfArrVectorItem>(*this, position, name, caption, unit, precision);
}
TXYfCenterArrVectorItem* TVectorDescriptor::InsertXYfCenterArray(int position,
                                                                 const std::string& name,
                                                                 const std::string& caption,
                                                                 const std::string& unit,
                                                                 int32_t precision) {
  return InsertArrayItem<TXYfCenterArrVectorItem>(*this, position, name, caption, unit,
                                                  precision);
}
TXYZfArrVectorItem* TVectorDescriptor::InsertXYZfArray(int position, const std::string& name,
                                                       const std::string& caption,
                                                       const std::string& unit,
                                                       int32_t precision) {
  return InsertArrayItem<TXYZfArrVectorItem>(*this, position, name, caption, unit, precision);
}
TFloatArrArrVectorItem* TVectorDescriptor::InsertFloatArrArray(int position,
                                                               const std::string& name,
                                                               const std::string& caption,
                                                               const std::string& unit,
                                                               int32_t precision) {
  return InsertArrayItem<TFloatArrArrVectorItem>(*this, position, name, caption, unit,
                                                 precision);
}
TXYfArrArrVectorItem* TVectorDescriptor::InsertXYfArrArray(int position, const std::string& name,
                                                           const std::string& caption,
                                                           const std::string& unit,
                                                           int32_t precision) {
  return InsertArrayItem<TXYfArrArrVectorItem>(*this, position, name, caption, unit, precision);
}
TXYZfArrArrVectorItem* TVectorDescriptor::InsertXYZfArrArray(int position,
                                                             const std::string& name,
                                                             const std::string& caption,
                                                             const std::string& unit,
                                                             int32_t precision) {
  return InsertArrayItem<TXYZfArrArrVectorItem>(*this, position, name, caption, unit,
                                                precision);
}

// ---- typed reads -------------------------------------------------------------------------

namespace {
// Reads n consecutive components from position as singles; assigned over all of them.
bool ReadRun(const TVectorDescriptor& d, int position, float* out, int n, bool& assigned) {
  assigned = false;
  if (position < 0) return false;
  for (int k = 0; k < n; ++k) out[k] = static_cast<float>(d.GetItem(position + k)->Value());
  assigned = d.AllAssigned(position, n);
  return true;
}
}  // namespace

bool TVectorDescriptor::GetScalar(std::string_view name, double& value, bool& assigned) const {
  assigned = false;
  const int i = IndexOfScalar(name);
  if (i < 0) return false;
  value = items_[i]->Value();
  assigned = items_[i]->Assigned();
  return true;
}

bool TVectorDescriptor::GetBool(std::string_view name, bool& value, bool& assigned) const {
  double v = 0.0;
  if (!GetScalar(name, v, assigned)) return false;
  value = v != 0.0;
  return true;
}

bool TVectorDescriptor::GetText(std::string_view name, std::string& value,
                                bool& assigned) const {
  assigned = false;
  const int i = IndexOfText(name);
  if (i < 0) return false;
  value = items_[i]->GetAsText();
  assigned = items_[i]->Assigned();
  return true;
}

bool TVectorDescriptor::GetPoint(std::string_view name, XYf& value, bool& assigned) const {
  float v[2] = {};
  if (!ReadRun(*this, IndexOfPoint(name), v, 2, assigned)) return false;
  value = XYf{v[0], v[1]};
  return true;
}

bool TVectorDescriptor::GetPoint3D(std::string_view name, XYZf& value, bool& assigned) const {
  float v[3] = {};
  if (!ReadRun(*this, IndexOfPoint3D(name), v, 3, assigned)) return false;
  value = XYZf{v[0], v[1], v[2]};
  return true;
}

bool TVectorDescriptor::GetPlane(std::string_view name, XYZWf& value, bool& assigned) const {
  float v[4] = {};
  if (!ReadRun(*this, IndexOfPlane(name), v, 4, assigned)) return false;
  value = XYZWf{v[0], v[1], v[2], v[3]};
  return true;
}

bool TVectorDescriptor::GetCircle(std::string_view name, Cir2f& value, bool& assigned) const {
  float v[3] = {};
  if (!ReadRun(*this, IndexOfCircle(name), v, 3, assigned)) return false;
  value = Cir2f{v[0], v[1], v[2]};
  return true;
}

bool TVectorDescriptor::GetSphere(std::string_view name, Cir3f& value, bool& assigned) const {
  float v[4] = {};
  if (!ReadRun(*this, IndexOfSphere(name), v, 4, assigned)) return false;
  value = Cir3f{v[0], v[1], v[2], v[3]};
  return true;
}

bool TVectorDescriptor::GetLine(std::string_view name, Lin2f& value, bool& assigned) const {
  float v[4] = {};
  if (!ReadRun(*this, IndexOfLine(name), v, 4, assigned)) return false;
  value = Lin2f{{v[0], v[1]}, {v[2], v[3]}};
  return true;
}

bool TVectorDescriptor::GetLine3D(std::string_view name, Lin3f& value, bool& assigned) const {
  float v[6] = {};
  if (!ReadRun(*this, IndexOfLine3D(name), v, 6, assigned)) return false;
  value = Lin3f{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
  return true;
}

bool TVectorDescriptor::GetLineEx(std::string_view name, Lin2f& line, XYf& end, double& length,
                                  double& angle, bool& assigned) const {
  float v[6] = {};
  const int i = IndexOfLineEx(name);
  if (!ReadRun(*this, i, v, 6, assigned)) return false;
  line = Lin2f{{v[0], v[1]}, {v[2], v[3]}};
  end = XYf{v[4], v[5]};
  length = items_[i + 6]->Value();
  angle = items_[i + 7]->Value();
  assigned = AllAssigned(i, 8);
  return true;
}

bool TVectorDescriptor::GetXYfArr(std::string_view name, XYfArr& value, bool& assigned) const {
  assigned = false;
  const int i = IndexOfXYfArr(name);
  if (i < 0) return false;
  value = static_cast<const TXYfArrVectorItem*>(items_[i])->Values();
  assigned = items_[i]->Assigned();
  return true;
}

// ---- typed writes ------------------------------------------------------------------------

bool TVectorDescriptor::SetScalar(std::string_view name, double x, bool assigned) {
  TVectorItem* item = FindItem(name);
  if (!item) return false;
  item->SetValue(x);
  item->SetAssigned(assigned);
  return true;
}

bool TVectorDescriptor::SetBool(std::string_view name, bool b, bool assigned) {
  return SetScalar(name, b ? 1.0 : 0.0, assigned);
}

bool TVectorDescriptor::SetText(std::string_view name, const std::string& text, bool assigned) {
  const int i = IndexOfText(name);
  if (i < 0) return false;
  items_[i]->SetAsText(text);
  items_[i]->SetAssigned(assigned);
  return true;
}

bool TVectorDescriptor::SetRun(int position, const float* values, int n, bool assigned) {
  if (position < 0) return false;
  for (int k = 0; k < n; ++k) items_[position + k]->SetValue(values[k]);
  if (!assigned) SetAssigned(position, n, false);
  return true;
}

bool TVectorDescriptor::SetPoint(std::string_view name, const XYf& p, bool assigned) {
  const float v[] = {p.x, p.y};
  return SetRun(IndexOfPoint(name), v, 2, assigned);
}
bool TVectorDescriptor::SetPoint3D(std::string_view name, const XYZf& p, bool assigned) {
  const float v[] = {p.x, p.y, p.z};
  return SetRun(IndexOfPoint3D(name), v, 3, assigned);
}
bool TVectorDescriptor::SetPlane(std::string_view name, const XYZWf& p, bool assigned) {
  const float v[] = {p.x, p.y, p.z, p.w};
  return SetRun(IndexOfPlane(name), v, 4, assigned);
}
bool TVectorDescriptor::SetCircle(std::string_view name, const Cir2f& c, bool assigned) {
  const float v[] = {c.x, c.y, c.r};
  return SetRun(IndexOfCircle(name), v, 3, assigned);
}
bool TVectorDescriptor::SetSphere(std::string_view name, const Cir3f& s, bool assigned) {
  const float v[] = {s.x, s.y, s.z, s.r};
  return SetRun(IndexOfSphere(name), v, 4, assigned);
}
bool TVectorDescriptor::SetLine(std::string_view name, const Lin2f& l, bool assigned) {
  const float v[] = {l.p.x, l.p.y, l.d.x, l.d.y};
  return SetRun(IndexOfLine(name), v, 4, assigned);
}
bool TVectorDescriptor::SetLine3D(std::string_view name, const Lin3f& l, bool assigned) {
  const float v[] = {l.p.x, l.p.y, l.p.z, l.d.x, l.d.y, l.d.z};
  return SetRun(IndexOfLine3D(name), v, 6, assigned);
}

bool TVectorDescriptor::SetLineEx(std::string_view name, const Lin2f& l, bool assigned) {
  const float length = std::sqrt(l.d.x * l.d.x + l.d.y * l.d.y);
  const float angle = std::atan2(l.d.y, l.d.x) * (180.0f / std::numbers::pi_v<float>);
  const float v[] = {l.p.x, l.p.y, l.d.x, l.d.y, l.p.x + l.d.x, l.p.y + l.d.y, length, angle};
  return SetRun(IndexOfLineEx(name), v, 8, assigned);
}

bool TVectorDescriptor::SetLine3DEx(std::string_view name, const Lin3f& l, bool assigned) {
  const float length = std::sqrt(l.d.x * l.d.x + l.d.y * l.d.y + l.d.z * l.d.z);
  const float v[] = {l.p.x, l.p.y, l.p.z, l.d.x, l.d.y, l.d.z,
                     l.p.x + l.d.x, l.p.y + l.d.y, l.p.z + l.d.z, length};
  return SetRun(IndexOfLine3DEx(name), v, 10, assigned);
}

template <typename Item>
bool TVectorDescriptor::SetArr(std::string_view name, typename Item::ArrayType values,
                               bool assigned) {
  auto* item = dynamic_cast<Item*>(FindItem(name));
  if (!item) return false;
  item->SetValues(std::move(values));
  item->SetAssigned(assigned);
  return true;
}

bool TVectorDescriptor::SetFloatArr(std::string_view name, floatArr values, bool assigned) {
  return SetArr<TFloatArrVectorItem>(name, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYfArr(std::string_view name, XYfArr values, bool assigned) {
  return SetArr<TXYfArrVectorItem>(name, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYZfArr(std::string_view name, XYZfArr values, bool assigned) {
  return SetArr<TXYZfArrVectorItem>(name, std::move(values), assigned);
}
bool TVectorDescriptor::SetFloatArrArr(std::string_view name, floatArrArr values,
                                       bool assigned) {
  return SetArr<TFloatArrArrVectorItem>(name, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYfArrArr(std::string_view name, XYfArrArr values, bool assigned) {
  return SetArr<TXYfArrArrVectorItem>(name, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYZfArrArr(std::string_view name, XYZfArrArr values,
                                      bool assigned) {
  return SetArr<TXYZfArrArrVectorItem>(name, std::move(values), assigned);
}

// ---- clearing and display settings ---------------------------------------------------------

void TVectorDescriptor::ClearItems() {
  for (TVectorItem* item : items_) {
    if (!item) continue;
    item->SetValue(0.0);
    item->ClearContent();
    item->SetAssigned(false);
  }
}

void TVectorDescriptor::LoadParameters(IXInifile& ini, const std::string& base) {
  for (TVectorItem* item : items_) {
    if (!item) continue;
    const std::string section = JoinDotted({std::string_view(base), std::string_view("Parameters"), std::string_view(item->Name())});
    if (!SparseParameters || ini.ValueExists(section, "Precision"))
      item->SetPrecision(ini.ReadInteger(section, "Precision", item->Precision()));
    if (!SparseParameters || ini.ValueExists(section, "MeasurementUnit"))
      item->SetMeasurementUnit(ini.ReadString(section, "MeasurementUnit", item->MeasurementUnit()));
  }
}

void TVectorDescriptor::SaveParameters(IXInifile& ini, const std::string& base) const {
  for (const TVectorItem* item : items_) {
    if (!item) continue;
    const std::string section = JoinDotted({std::string_view(base), std::string_view("Parameters"), std::string_view(item->Name())});
    if (!SparseParameters || item->Precision() != 0)
      ini.WriteInteger(section, "Precision", item->Precision());
    if (!SparseParameters || !item->MeasurementUnit().empty())
      ini.WriteString(section, "MeasurementUnit", item->MeasurementUnit());
  }
}

}  // namespace zyl
