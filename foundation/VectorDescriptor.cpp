// The descriptor as a list: insertion, lookup by name and class, assignment flags,
// clearing and display settings.
#include "foundation/NamedValues.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"

namespace zyl {

// ---- TVectorDescriptor: list -------------------------------------------------------------

std::string TVectorDescriptor::LengthWord = "Length";
std::string TVectorDescriptor::AngleWord = "Angle";

TVectorDescriptor::TVectorDescriptor() { Restamp(); }

TVectorDescriptor::TVectorDescriptor(TDescriptorOwner* owner, std::string name)
    : owner_(owner), name_(std::move(name)) {
  Restamp();
}

// Clear gives each item its record back before values_ goes, so an item's destructor does not read
// through a stale pointer.
TVectorDescriptor::~TVectorDescriptor() { Clear(); }

// A valid position satisfies 0 <= position < limit. Callers pass Count() for an existing item and
// Count() + 1 where the place just past the end is allowed, as in Insert.
void TVectorDescriptor::CheckPosition(int position, int limit) const {
  if (position < 0 || position >= limit)
    throw std::out_of_range("List index out of bounds (" + std::to_string(position) + ")");
}

TVectorItem* TVectorDescriptor::GetItem(int position) const {
  CheckPosition(position, Count());
  return items_[position].get();
}

// A listed item reads its value through value_, a pointer into values_. If the array has moved
// since before was taken, all those pointers are stale and the whole list is repointed; otherwise
// only the items at from and after it need it.
void TVectorDescriptor::Repoint(size_t from, const TItemValue* before) {
  if (values_.data() != before) from = 0;
  for (size_t i = from; i < items_.size(); ++i) items_[i]->value_ = &values_[i];
}

// Copies the record into the item's own storage and points value_ there, so the item keeps its
// value and flags outside the list. It must run while the slot in values_ still exists, before any
// erase or clear.
void TVectorDescriptor::TakeBack(TVectorItem& item, const TItemValue& v) {
  item.own_ = v;
  item.value_ = &item.own_;
}

int TVectorDescriptor::Add(std::unique_ptr<TVectorItem> item) {
  if (!item) throw std::invalid_argument("TVectorDescriptor: no item");
  TVectorItem* p = item.get();
  // With the room reserved, the push_back on items_ below cannot fail, so a failed allocation
  // leaves both lists at their old length.
  items_.reserve(items_.size() + 1);  // (the two lists grow together or not at all)
  const TItemValue* before = values_.data();
  values_.push_back(*p->value_);
  items_.push_back(std::move(item));
  Repoint(items_.size() - 1, before);
  const int pos = Count() - 1;
  // During an update the index is left alone; EndUpdate rebuilds it once.
  if (updateCount_ == 0) index_.Add(p->Name(), pos);
  Restamp();
  return pos;
}

void TVectorDescriptor::Insert(int position, std::unique_ptr<TVectorItem> item) {
  if (!item) throw std::invalid_argument("TVectorDescriptor: no item");
  CheckPosition(position, Count() + 1);
  items_.reserve(items_.size() + 1);
  const TItemValue* before = values_.data();
  values_.insert(values_.begin() + position, *item->value_);
  items_.insert(items_.begin() + position, std::move(item));
  Repoint(static_cast<size_t>(position), before);
  Restamp();
  // Later items have changed position, so the index cannot simply be extended as in Add.
  if (updateCount_ == 0) RebuildIndex();
}

void TVectorDescriptor::Delete(int position) { Extract(position).reset(); }

// Ownership passes to the caller. The index is not updated here; IndexOf rebuilds it when the
// counts differ or the name at the found position does not match.
std::unique_ptr<TVectorItem> TVectorDescriptor::Extract(int position) {
  CheckPosition(position, Count());
  std::unique_ptr<TVectorItem> item = std::move(items_[position]);
  TakeBack(*item, values_[position]);
  items_.erase(items_.begin() + position);
  values_.erase(values_.begin() + position);
  // Erasing does not reallocate, so the current address is passed and only the items that moved
  // down are repointed.
  Repoint(static_cast<size_t>(position), values_.data());
  Restamp();
  return item;
}

void TVectorDescriptor::Move(int from, int to) {
  CheckPosition(from, Count());
  CheckPosition(to, Count());
  if (from == to) return;
  // Both lists get the same rotation, which keeps item i and record i together. Moving 1 to 3
  // turns A B C D into A C D B; moving 3 to 1 gives A D B C.
  const auto rotate = [&](auto& v) {
    if (from < to)
      std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
      std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
  };
  rotate(items_);
  rotate(values_);
  Repoint(static_cast<size_t>(std::min(from, to)), values_.data());
  Restamp();
  if (updateCount_ == 0) RebuildIndex();
}

void TVectorDescriptor::Clear() {
  if (items_.empty() && index_.Count() == 0) return;  // nothing to forget
  index_.Clear();
  Restamp();
  // Emptied before the items go, so an item's destructor never sees a half-cleared list.
  for (size_t i = 0; i < items_.size(); ++i) TakeBack(*items_[i], values_[i]);
  std::vector<std::unique_ptr<TVectorItem>> items;
  items.swap(items_);
  values_.clear();
}

// Updates nest: only the call that brings the count back to 0 rebuilds the index, and a call with
// no update open is ignored.
void TVectorDescriptor::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) RebuildIndex();
}

void TVectorDescriptor::RebuildIndex() const {
  Restamp();
  index_.Clear();
  for (int i = 0; i < Count(); ++i)
    if (items_[i]) index_.Add(items_[i]->Name(), i);
}

// ---- lookups -----------------------------------------------------------------------------

int TVectorDescriptor::IndexOf(std::string_view name) const {
  // The index is not maintained during an update, so the items are scanned in order and the first
  // match wins.
  if (updateCount_ > 0) {
    for (int i = 0; i < Count(); ++i)
      if (items_[i] && items_[i]->Name() == name) return i;
    return -1;
  }
  if (index_.Count() != Count()) RebuildIndex();
  int i = index_.Find(name);
  if (i < 0) return -1;
  // An item may have been renamed since the index was built, so the hit is checked against the
  // item itself before it is used.
  if (i < Count() && items_[i] && items_[i]->Name() == name) return i;
  RebuildIndex();
  return index_.Find(name);
}

TVectorItem* TVectorDescriptor::FindItem(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 ? items_[i].get() : nullptr;
}

TVectorItem* TVectorDescriptor::FindByCaption(std::string_view caption) const {
  for (const auto& item : items_)
    if (item && item->Caption() == caption) return item.get();
  return nullptr;
}

// An unknown name reads as 0.0, just like a stored 0; FindItem or IndexOf can tell the two apart.
double TVectorDescriptor::GetValue(std::string_view name) const {
  const TVectorItem* item = FindItem(name);
  return item ? item->Value() : 0.0;
}

void TVectorDescriptor::SetValue(std::string_view name, double x) {
  if (TVectorItem* item = FindItem(name)) item->SetValue(x);
}

// The class is tested only after the lookup by name, so a name held by an item of another class
// gives -1. Classes derived from Item are accepted.
template <typename Item>
int TVectorDescriptor::IndexOfClass(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 && dynamic_cast<Item*>(items_[i].get()) ? i : -1;
}

int TVectorDescriptor::IndexOfScalar(std::string_view name) const {
  const int i = IndexOf(name);
  return i >= 0 && !dynamic_cast<TTextVectorItem*>(items_[i].get()) ? i : -1;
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

// A range that does not fit gives false: with 5 values, position 3 and n = 3 would end at 6. For a
// valid position, n = 0 gives true.
bool TVectorDescriptor::AllAssigned(int position, int n) const {
  if (position < 0 || n < 0 || position >= Count() || position + n > Count()) return false;
  for (int i = position; i < position + n; ++i)
    if (!values_[i].assigned) return false;
  return true;
}

// The whole range is checked before the first flag is written, so a refused call changes nothing.
bool TVectorDescriptor::SetAssigned(int position, int n, bool flag) {
  if (position < 0 || n < 0 || position >= Count() || position + n > Count()) return false;
  for (int i = position; i < position + n; ++i) values_[i].assigned = flag;
  return true;
}

// ---- clearing and display settings ---------------------------------------------------------

void TVectorDescriptor::Prefetch(int stage) const {
  if (values_.empty()) return;
  if (stage == 0) {
    __builtin_prefetch(values_.data());
    return;
  }
  // the records of the first items, a line at a time
  const size_t n = std::min<size_t>(values_.size(), 64);
  // Steps by the number of records in 64 bytes; a 16-byte record would give a step of 4. A record
  // must not grow beyond 64 bytes, or the step becomes 0 and the loop does not end.
  for (size_t i = 0; i < n; i += 64 / sizeof(TItemValue)) __builtin_prefetch(&values_[i], 1);
}

namespace {
// holdsContent || handled, in one read of the two bytes
bool HoldsOrHandled(const TItemValue& v) {
  // The two flags must stay adjacent in the record, because the copy below takes both bytes at
  // once.
  static_assert(offsetof(TItemValue, handled) == offsetof(TItemValue, holdsContent) + 1);
  uint16_t both;
  std::memcpy(&both, reinterpret_cast<const char*>(&v) + offsetof(TItemValue, holdsContent), sizeof both);
  return both != 0;
}
}  // namespace

void TVectorDescriptor::ClearItems() {
  // taken first: whatever a change handler below writes or changes counts against it
  clearedNonFinite_ = NonFiniteValueCount();
  clearedStamp_ = stamp_;
  cleared_ = true;
  for (TItemValue *v = values_.data(), *end = v + values_.size(); v != end; ++v) {
    if (HoldsOrHandled(*v)) [[unlikely]] {
      // ClearValue can lead to a reallocation of values_, so the index is kept and both pointers
      // are formed again from it.
      const size_t i = static_cast<size_t>(v - values_.data());
      items_[i]->ClearValue();
      // (as a handler left the list)
      v = values_.data() + i;
      end = values_.data() + values_.size();
    } else {
      v->value = 0.0;
      v->assigned = false;
    }
  }
}

// False does not prove that a non-finite value exists: a changed stamp_ is enough, and adding,
// moving or removing items or rebuilding the index all call Restamp.
bool TVectorDescriptor::AllFiniteSinceClear() const {
  return cleared_ && clearedStamp_ == stamp_ && clearedNonFinite_ == NonFiniteValueCount();
}

void TVectorDescriptor::LoadParameters(IXInifile& ini, const std::string& base) {
  for (const auto& item : items_) {
    if (!item) continue;
    const std::string section = JoinDotted({std::string_view(base), std::string_view("Parameters"), std::string_view(item->Name())});
    // Reading a missing key can store the default, as TVrkXInifile does. In sparse mode the key is
    // therefore tested first, which leaves both the file and the item's setting as they were.
    if (!SparseParameters || ini.ValueExists(section, "Precision"))
      item->SetPrecision(ini.ReadInteger(section, "Precision", item->Precision()));
    if (!SparseParameters || ini.ValueExists(section, "MeasurementUnit"))
      item->SetMeasurementUnit(ini.ReadString(section, "MeasurementUnit", item->MeasurementUnit()));
  }
}

void TVectorDescriptor::SaveParameters(IXInifile& ini, const std::string& base) const {
  for (const auto& item : items_) {
    if (!item) continue;
    const std::string section = JoinDotted({std::string_view(base), std::string_view("Parameters"), std::string_view(item->Name())});
    // Sparse mode leaves out a precision of 0 and an empty unit, the counterpart of the existence
    // tests in LoadParameters.
    if (!SparseParameters || item->Precision() != 0)
      ini.WriteInteger(section, "Precision", item->Precision());
    if (!SparseParameters || !item->MeasurementUnit().empty())
      ini.WriteString(section, "MeasurementUnit", item->MeasurementUnit());
  }
}

}  // namespace zyl
