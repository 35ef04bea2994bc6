// Named values: an ordered list of named items (numbers, texts, program-side arrays) with a
// hash index by name.  Points, lines, circles, spheres and planes are runs of consecutive
// scalar items named by a base name and a component suffix ("_x", "_y", "_p_x" ...), so every
// component is also readable by its own name.
#pragma once

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/HashTable.h"
#include "platform/kravik/KravikRecords.h"

namespace zyl {

class IXInifile;
class TVectorDescriptor;
class TVectorItem;

// Value kinds: the layout of a value in a descriptor.
enum TValueType : int32_t {
  vtScalar = 0,
  vtPoint = 1,
  vtLine = 2,
  vtText = 3,
  vtLogic = 4,
  vtPoint3D = 5,
  vtLine3D = 6,
  vtCircle = 7,
  vtSphere3D = 8,
  vtPlane3D = 9,
  vtPolygon = 10,
  vtPolygon2D = 11,
  vtPolygon3D = 12,
  vtPolygonArray = 13,
  vtPolygonArray2D = 14,
  vtPolygonArray3D = 15,
};

// Change detection: both NaN counts as equal, one NaN as different; otherwise equal within
// max(min(|a|, |b|) * 1e-12, 1e-12).
bool SameValueNaN(double a, double b);
// Both NaN equal, one NaN different, otherwise exact equality.
bool SameSingleNaN(float a, float b);
bool IsNanXYf(const XYf& p);

// Any item's rename forgets every descriptor's memoised run lookups.
void NoteVectorItemRenamed();
// Counts the values not finite given to any item anywhere (SetValue calls it).
void NoteNonFiniteValue();
uint64_t NonFiniteValueCount();
namespace detail {
// Raised by NoteVectorItemRenamed.
extern std::atomic<uint64_t> vectorItemRenameEpoch;
}  // namespace detail

// What an item reads and writes on every run.  An item inside a descriptor keeps it in the
// descriptor's array, next to its neighbours' (see TVectorDescriptor); outside one, in itself.
struct TItemValue {
  double value = 0.0;
  uint32_t flags = 0;
  bool assigned = false;
  // the item holds something besides its number (ClearContent does something)
  bool holdsContent = false;
  // OnChange is set
  bool handled = false;
};

// An item's change handler: a std::function whose presence the item's value record knows.
class TItemChangeEvent {
 public:
  using Function = std::function<void(TVectorItem* sender)>;
  explicit TItemChangeEvent(TVectorItem* item) : item_(item) {}
  TItemChangeEvent(const TItemChangeEvent&) = delete;
  TItemChangeEvent& operator=(const TItemChangeEvent&) = delete;
  TItemChangeEvent& operator=(Function f);
  explicit operator bool() const { return static_cast<bool>(f_); }
  void operator()(TVectorItem* sender) const { f_(sender); }

 private:
  TVectorItem* item_;
  Function f_;
};

// One named scalar value; the base of the text and array items.
class TVectorItem {
  // Read and written on every run: first, with the object's type.
  TItemValue* value_ = &own_;

 public:
  using TChangeEvent = TItemChangeEvent::Function;

  // Value 0, not assigned, flags 0, no OnChange.
  TVectorItem(TVectorDescriptor* owner, std::string name, std::string caption,
              std::string unit, int32_t precision);
  virtual ~TVectorItem();
  TVectorItem(const TVectorItem&) = delete;
  TVectorItem& operator=(const TVectorItem&) = delete;

  TVectorDescriptor* Owner() const { return owner_; }

  // Compared exactly.  A rename of an item in a descriptor belongs inside
  // BeginUpdate/EndUpdate of that descriptor.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) {
    name_ = std::move(name);
    NoteVectorItemRenamed();
  }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  const std::string& MeasurementUnit() const { return unit_; }
  void SetMeasurementUnit(std::string unit) { unit_ = std::move(unit); }
  // Decimals for display; negative selects the general format.
  int32_t Precision() const { return precision_; }
  void SetPrecision(int32_t n) { precision_ = n; }

  double Value() const { return value_->value; }
  // Marks the item assigned.  With OnChange set the value is stored and OnChange fired only
  // when it differs (SameValueNaN); without OnChange it is always stored.
  void SetValue(double x) {
    TItemValue& v = *value_;
    v.assigned = true;
    if (!std::isfinite(x)) [[unlikely]]
      NoteNonFiniteValue();
    if (!v.handled) {
      v.value = x;
      return;
    }
    SetValueNotifying(x);
  }

  bool Assigned() const { return value_->assigned; }
  void SetAssigned(bool on) { value_->assigned = on; }
  // Bits owned by the users of the item; never interpreted here.
  uint32_t Flags() const { return value_->flags; }
  void SetFlags(uint32_t flags) { value_->flags = flags; }

  // Owner's name and the item's name joined by "." (the item's name alone without owner name).
  std::string GetFullName() const;
  std::string GetFullCaption() const;

  // The value formatted with "%.15g" (negative precision) or "%.*f", locale decimal separator.
  virtual std::string GetAsText() const;
  // Reads "." or "," as decimal separator; unreadable text stores 0.
  virtual void SetAsText(const std::string& text);

  // Value 0 (through SetValue), what it holds besides emptied, then not assigned: what
  // ClearItems does to each item.
  void ClearValue() {
    TItemValue& v = *value_;
    if (v.handled) [[unlikely]]
      SetValue(0.0);
    else
      v.value = 0.0;
    if (v.holdsContent) ClearContent();
    value_->assigned = false;
  }
  // Empties what the item holds besides its number (used by ClearItems).
  virtual void ClearContent() {}
  // False for an item that holds nothing besides its number (ClearContent does nothing).
  bool HoldsContent() const { return value_->holdsContent; }

  TItemChangeEvent OnChange{this};

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }

 private:
  // SetValue with OnChange set.
  void SetValueNotifying(double x);

  friend class TTextVectorItem;
  friend class TItemChangeEvent;
  friend class TVectorDescriptor;
  TVectorDescriptor* owner_;
  std::string name_;
  std::string caption_;
  std::string unit_;
  int32_t precision_;
  // the value record while the item is in no descriptor
  TItemValue own_;
};

inline TItemChangeEvent& TItemChangeEvent::operator=(Function f) {
  f_ = std::move(f);
  item_->value_->handled = static_cast<bool>(f_);
  return *this;
}

// A named text; also the base of every array item.
class TTextVectorItem : public TVectorItem {
 public:
  TTextVectorItem(TVectorDescriptor* owner, std::string name, std::string caption, std::string unit,
                  int32_t precision)
      : TVectorItem(owner, std::move(name), std::move(caption), std::move(unit), precision) {
    own_.holdsContent = true;
  }

  const std::string& Text() const { return text_; }
  std::string GetAsText() const override;
  // Marks assigned, stores the text; OnChange fires only when the text differs.
  void SetAsText(const std::string& text) override;
  void ClearContent() override;

 private:
  std::string text_;
};

// Common part of the array items: a value-owned array, tuple text in and out.
template <typename Arr>
class TArrVectorItemT : public TTextVectorItem {
 public:
  using TTextVectorItem::TTextVectorItem;
  using ArrayType = Arr;

  const Arr& Values() const { return values_; }
  // Marks assigned and stores the array; with OnChange set, fires it when the length or any
  // element differs (floats by SameSingleNaN, point coordinates exactly).
  void SetValues(Arr values);
  // Empties the array without a callback.
  void ClearContent() override { values_.clear(); }

 private:
  Arr values_;
};

extern template class TArrVectorItemT<floatArr>;
extern template class TArrVectorItemT<XYfArr>;
extern template class TArrVectorItemT<XYZfArr>;
extern template class TArrVectorItemT<floatArrArr>;
extern template class TArrVectorItemT<XYfArrArr>;
extern template class TArrVectorItemT<XYZfArrArr>;

class TFloatArrVectorItem : public TArrVectorItemT<floatArr> {
 public:
  using TArrVectorItemT::TArrVectorItemT;
  std::string GetAsText() const override;
  void SetAsText(const std::string& text) override;
};

class TXYfArrVectorItem : public TArrVectorItemT<XYfArr> {
 public:
  using TArrVectorItemT::TArrVectorItemT;
  std::string GetAsText() const override;
  void SetAsText(const std::string& text) override;
};

// Marks an array of centre points; otherwise a point array.
class TXYfCenterArrVectorItem : public TXYfArrVectorItem {
 public:
  using TXYfArrVectorItem::TXYfArrVectorItem;
};

class TXYZfArrVectorItem : public TArrVectorItemT<XYZfArr> {
 public:
  using TArrVectorItemT::TArrVectorItemT;
  std::string GetAsText() const override;
  void SetAsText(const std::string& text) override;
};

class TFloatArrArrVectorItem : public TArrVectorItemT<floatArrArr> {
 public:
  using TArrVectorItemT::TArrVectorItemT;
  std::string GetAsText() const override;
  void SetAsText(const std::string& text) override;
};

class TXYfArrArrVectorItem : public TArrVectorItemT<XYfArrArr> {
 public:
  using TArrVectorItemT::TArrVectorItemT;
  std::string GetAsText() const override;
  void SetAsText(const std::string& text) override;
};

class TXYZfArrArrVectorItem : public TArrVectorItemT<XYZfArrArr> {
 public:
  using TArrVectorItemT::TArrVectorItemT;
  std::string GetAsText() const override;
  void SetAsText(const std::string& text) override;
};

// What a descriptor's values belong to (a tool, the tag database, an alias list ...); users
// find out which by a checked cast.
class TDescriptorOwner {
 public:
  virtual ~TDescriptorOwner() = default;
};

// An ordered list of named values with a 128-bucket index by name.  Outside an update the
// index holds one entry per item in list order, so the first of equal names wins.
// Lookups may rebuild the index: one thread at a time uses a descriptor.
class TVectorDescriptor {
 public:
  // Owns its items.
  TVectorDescriptor();
  TVectorDescriptor(TDescriptorOwner* owner, std::string name);
  ~TVectorDescriptor();
  TVectorDescriptor(const TVectorDescriptor&) = delete;
  TVectorDescriptor& operator=(const TVectorDescriptor&) = delete;

  // The object the values belong to; none for a free-standing descriptor.
  TDescriptorOwner* Owner() const { return owner_; }
  void SetOwner(TDescriptorOwner* owner) { owner_ = owner; }
  // Prefix of the items' full names.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Display settings are saved only when non-zero or non-empty (true at construction).
  bool SparseParameters = true;
  // Set by users when they add, delete, rename or move items or edit display settings.
  bool Changed = false;

  // ---- list ----
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises std::out_of_range for a position outside the list.
  TVectorItem* GetItem(int position) const;
  // The item at a position known to be inside the list (0 .. Count() - 1), unchecked.
  TVectorItem* ItemAt(int position) const {
    assert(position >= 0 && position < Count());
    return items_[static_cast<size_t>(position)].get();
  }
  // The value record of the item at a position known to be inside the list, unchecked: the
  // descriptor keeps its items' records in one array, in list order.
  const TItemValue& ItemValueAt(int position) const {
    assert(position >= 0 && position < Count());
    return values_[static_cast<size_t>(position)];
  }
  // Appends, taking the item over; gives the position.  A null item raises
  // std::invalid_argument.
  int Add(std::unique_ptr<TVectorItem> item);
  // Inserts at 0..Count (std::out_of_range otherwise, and the item is freed).
  void Insert(int position, std::unique_ptr<TVectorItem> item);
  // Removes and frees the item at the position.
  void Delete(int position);
  // Removes the item at the position and hands it over.
  std::unique_ptr<TVectorItem> Extract(int position);
  // Moves the item at `from` so that it ends up at `to`.
  void Move(int from, int to);
  // Empties the index and the list.
  void Clear();

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // ---- lookups ----
  int IndexOf(std::string_view name) const;
  TVectorItem* FindItem(std::string_view name) const;
  TVectorItem* FindByCaption(std::string_view caption) const;
  double GetValue(std::string_view name) const;
  void SetValue(std::string_view name, double x);

  // What every lookup by name depends on: while the key a descriptor gives stays equal, each
  // lookup answers the position it answered (the key after the lookup, as the run lookups'
  // memo takes it).  During an update, or before a stale index is rebuilt, the key has stamp 0,
  // which no valid key has.
  struct TLookupKey {
    uint64_t stamp = 0, epoch = 0;
    bool Valid() const { return stamp != 0; }
    bool operator==(const TLookupKey&) const = default;
  };
  TLookupKey LookupKey() const {
    if (updateCount_ != 0 || index_.Count() != Count()) return {};
    return {stamp_, detail::vectorItemRenameEpoch.load(std::memory_order_relaxed)};
  }

  // Position of the first item of a value of that kind and base name, or -1.
  int IndexOfKind(std::string_view name, int kind) const;
  int IndexOfScalar(std::string_view name) const;
  int IndexOfText(std::string_view name) const;
  int IndexOfFloatArr(std::string_view name) const;
  int IndexOfXYfArr(std::string_view name) const;
  int IndexOfXYZfArr(std::string_view name) const;
  int IndexOfFloatArrArr(std::string_view name) const;
  int IndexOfXYfArrArr(std::string_view name) const;
  int IndexOfXYZfArrArr(std::string_view name) const;
  int IndexOfPoint(std::string_view name) const;
  int IndexOfLine(std::string_view name) const;
  int IndexOfLineEx(std::string_view name) const;
  int IndexOfPoint3D(std::string_view name) const;
  int IndexOfLine3D(std::string_view name) const;
  int IndexOfLine3DEx(std::string_view name) const;
  int IndexOfCircle(std::string_view name) const;
  int IndexOfSphere(std::string_view name) const;
  int IndexOfPlane(std::string_view name) const;

  // Items position .. position+n-1 exist and are all assigned (true for n = 0 inside the list).
  bool AllAssigned(int position, int n) const;
  // Sets the assigned flags of the range; false (and nothing set) when it is not inside.
  bool SetAssigned(int position, int n, bool flag);

  // ---- definitions (each gives the first inserted item) ----
  TVectorItem* InsertScalar(int position, const std::string& name, const std::string& caption,
                            const std::string& unit, int32_t precision);
  TVectorItem* InsertScalarPlain(int position, const std::string& name,
                                 const std::string& caption);
  TTextVectorItem* InsertText(int position, const std::string& name, const std::string& caption);
  TVectorItem* InsertPoint(int position, const std::string& name, const std::string& caption,
                           const std::string& unit, int32_t precision);
  TVectorItem* InsertPoint3D(int position, const std::string& name, const std::string& caption,
                             const std::string& unit, int32_t precision);
  TVectorItem* InsertCircle(int position, const std::string& name, const std::string& caption,
                            const std::string& unit, int32_t precision);
  TVectorItem* InsertSphere(int position, const std::string& name, const std::string& caption,
                            const std::string& unit, int32_t precision);
  TVectorItem* InsertPlane(int position, const std::string& name, const std::string& caption,
                           const std::string& unit, int32_t precision);
  TVectorItem* InsertLine(int position, const std::string& name, const std::string& caption,
                          const std::string& unit, int32_t precision);
  TVectorItem* InsertLine3D(int position, const std::string& name, const std::string& caption,
                            const std::string& unit, int32_t precision);
  // Line, end point "_q", "_Length" (given unit and precision), "_Angle" (precision 1, no unit).
  TVectorItem* InsertLineEx(int position, const std::string& name, const std::string& caption,
                            const std::string& unit, int32_t precision);
  // 3D line, end point "_q", "_Length".
  TVectorItem* InsertLine3DEx(int position, const std::string& name, const std::string& caption,
                              const std::string& unit, int32_t precision);
  TFloatArrVectorItem* InsertFloatArray(int position, const std::string& name,
                                        const std::string& caption, const std::string& unit,
                                        int32_t precision);
  TXYfArrVectorItem* InsertXYfArray(int position, const std::string& name,
                                    const std::string& caption, const std::string& unit,
                                    int32_t precision);
  TXYfCenterArrVectorItem* InsertXYfCenterArray(int position, const std::string& name,
                                                const std::string& caption,
                                                const std::string& unit, int32_t precision);
  TXYZfArrVectorItem* InsertXYZfArray(int position, const std::string& name,
                                      const std::string& caption, const std::string& unit,
                                      int32_t precision);
  TFloatArrArrVectorItem* InsertFloatArrArray(int position, const std::string& name,
                                              const std::string& caption,
                                              const std::string& unit, int32_t precision);
  TXYfArrArrVectorItem* InsertXYfArrArray(int position, const std::string& name,
                                          const std::string& caption, const std::string& unit,
                                          int32_t precision);
  TXYZfArrArrVectorItem* InsertXYZfArrArray(int position, const std::string& name,
                                            const std::string& caption,
                                            const std::string& unit, int32_t precision);

  // ---- typed reads: found, with assigned false when not found ----
  bool GetScalar(std::string_view name, double& value, bool& assigned) const;
  bool GetBool(std::string_view name, bool& value, bool& assigned) const;
  bool GetText(std::string_view name, std::string& value, bool& assigned) const;
  bool GetPoint(std::string_view name, XYf& value, bool& assigned) const;
  bool GetPoint3D(std::string_view name, XYZf& value, bool& assigned) const;
  bool GetPlane(std::string_view name, XYZWf& value, bool& assigned) const;
  bool GetCircle(std::string_view name, Cir2f& value, bool& assigned) const;
  bool GetSphere(std::string_view name, Cir3f& value, bool& assigned) const;
  bool GetLine(std::string_view name, Lin2f& value, bool& assigned) const;
  bool GetLine3D(std::string_view name, Lin3f& value, bool& assigned) const;
  bool GetLineEx(std::string_view name, Lin2f& line, XYf& end, double& length, double& angle,
                 bool& assigned) const;
  bool GetXYfArr(std::string_view name, XYfArr& value, bool& assigned) const;

  // ---- typed writes: whether anything was stored ----
  bool SetScalar(std::string_view name, double x, bool assigned);
  bool SetBool(std::string_view name, bool b, bool assigned);
  bool SetText(std::string_view name, const std::string& text, bool assigned);
  bool SetPoint(std::string_view name, const XYf& p, bool assigned);
  bool SetPoint3D(std::string_view name, const XYZf& p, bool assigned);
  bool SetPlane(std::string_view name, const XYZWf& p, bool assigned);
  bool SetCircle(std::string_view name, const Cir2f& c, bool assigned);
  bool SetSphere(std::string_view name, const Cir3f& s, bool assigned);
  bool SetLine(std::string_view name, const Lin2f& l, bool assigned);
  bool SetLine3D(std::string_view name, const Lin3f& l, bool assigned);
  // Also the end point p + v, the length |v| and the angle atan2(v.y, v.x) in degrees.
  bool SetLineEx(std::string_view name, const Lin2f& l, bool assigned);
  // Also the end point p + v and the length |v|.
  bool SetLine3DEx(std::string_view name, const Lin3f& l, bool assigned);
  bool SetFloatArr(std::string_view name, floatArr values, bool assigned);
  bool SetXYfArr(std::string_view name, XYfArr values, bool assigned);
  bool SetXYZfArr(std::string_view name, XYZfArr values, bool assigned);
  bool SetFloatArrArr(std::string_view name, floatArrArr values, bool assigned);
  bool SetXYfArrArr(std::string_view name, XYfArrArr values, bool assigned);
  bool SetXYZfArrArr(std::string_view name, XYZfArrArr values, bool assigned);

  // ---- typed writes at the position of the value's first item, as the IndexOf… of its kind
  // gives it (the writes by name above are these at their lookup's position): whether
  // anything was stored; false for a negative position or a value not inside the list, and
  // for an array, an item of another array kind.  A text is stored as SetAsText reads it. ----
  bool SetScalarAt(int position, double x, bool assigned);
  bool SetTextAt(int position, const std::string& text, bool assigned);
  bool SetPointAt(int position, const XYf& p, bool assigned);
  bool SetPoint3DAt(int position, const XYZf& p, bool assigned);
  bool SetPlaneAt(int position, const XYZWf& p, bool assigned);
  bool SetCircleAt(int position, const Cir2f& c, bool assigned);
  bool SetSphereAt(int position, const Cir3f& s, bool assigned);
  bool SetLineAt(int position, const Lin2f& l, bool assigned);
  bool SetLine3DAt(int position, const Lin3f& l, bool assigned);
  bool SetLineExAt(int position, const Lin2f& l, bool assigned);
  bool SetLine3DExAt(int position, const Lin3f& l, bool assigned);
  bool SetFloatArrAt(int position, floatArr values, bool assigned);
  bool SetXYfArrAt(int position, XYfArr values, bool assigned);
  bool SetXYZfArrAt(int position, XYZfArr values, bool assigned);
  bool SetFloatArrArrAt(int position, floatArrArr values, bool assigned);
  bool SetXYfArrArrAt(int position, XYfArrArr values, bool assigned);
  bool SetXYZfArrArrAt(int position, XYZfArrArr values, bool assigned);

  // Every item: value 0 (may fire OnChange), arrays emptied, texts cleared, not assigned.
  void ClearItems();
  // True when, since the last ClearItems, no value that is not finite was given to any item
  // and the list of items stayed as it was: every item's value is then finite.  False tells
  // nothing.
  bool AllFiniteSinceClear() const;
  // Asks the processor to fetch the list of items (stage 0) or the first items themselves
  // (stage 1, once the list is fetched), for a pass over them that comes soon.
  void Prefetch(int stage) const;

  // "Precision" and "MeasurementUnit" of every item in the section base.Parameters.<name>.
  void LoadParameters(IXInifile& ini, const std::string& base);
  void SaveParameters(IXInifile& ini, const std::string& base) const;

  // Caption words of the derived line items ("Length", "Angle"); replaceable by a translation.
  static std::string LengthWord;
  static std::string AngleWord;

 private:
  void RebuildIndex() const;
  // A fresh stamp after every change of the list or its index; the run lookups' memo holds
  // the stamp it was made under.
  void Restamp() const;
  int IndexOfRun(std::string_view base, const char* const* suffixes, int n) const;
  int FindRun(std::string_view base, const char* const* suffixes, int n) const;
  template <typename Item>
  int IndexOfClass(std::string_view name) const;
  template <typename Item>
  bool SetArrAt(int position, typename Item::ArrayType values, bool assigned);
  bool SetRun(int position, const float* values, int n, bool assigned);
  TVectorItem* InsertRun(int position, const std::string& name, const std::string& caption,
                         const std::string& unit, int32_t precision, const char* const* suffixes,
                         int n);
  void CheckPosition(int position, int limit) const;
  // Points the items from `from` on at their records (all of them after a reallocation).
  void Repoint(size_t from, const TItemValue* before);
  // The record back into the item, which leaves the list.
  static void TakeBack(TVectorItem& item, const TItemValue& v);

  TDescriptorOwner* owner_ = nullptr;
  std::string name_;
  std::vector<std::unique_ptr<TVectorItem>> items_;
  // items_[i]'s value record, which it points to
  std::vector<TItemValue> values_;
  int updateCount_ = 0;
  mutable THashTable index_{128};
  mutable uint64_t stamp_ = 0;
  // NonFiniteValueCount and stamp_ as ClearItems began, and whether it ran.
  uint64_t clearedNonFinite_ = 0;
  uint64_t clearedStamp_ = 0;
  bool cleared_ = false;
};

}  // namespace zyl
