// The compound values of a descriptor (points, lines, circles, planes ... as runs of
// scalar components): their definitions, lookups and typed reads and writes.
#include "foundation/NamedValues.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include "foundation/NamedValuesLayout.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"

namespace zyl {

using namespace namedvalues;

// Shared by all descriptors: a rename in one of them makes the remembered run lookups of every
// descriptor, in every thread, miss once.
std::atomic<uint64_t> detail::vectorItemRenameEpoch{0};

namespace {

// Stamps are never reused, so a memo entry of a descriptor gone cannot match a new one at
// the same address.
std::atomic<uint64_t> nextStamp{1};

// Each thread's recent run lookups: descriptor, stamp, rename epoch, layout and base name.
struct TRunMemo {
  // Only compared with the descriptor asking, never followed, so it may outlive the descriptor it
  // names.
  const TVectorDescriptor* owner = nullptr;
  uint64_t stamp = 0, epoch = 0;
  // The layout is told by the address of its suffix table, not by the table's contents.
  const char* const* suffixes = nullptr;
  std::string base;
  // A failed search is remembered as well, as -1.
  int index = -1;
};
// 512 entries per thread. Each lookup has exactly one slot, and a different lookup falling into it
// replaces the entry.
constexpr int kRunMemoBits = 9;
// One table per thread, so entries are read and written without a lock.
thread_local TRunMemo runMemo[size_t{1} << kRunMemoBits];

// Picks the slot from the descriptor, the layout, the length of the name and its first, middle and
// last characters. Names alike in all of these share a slot and push each other out; the answer
// stays right because IndexOfRun compares the whole name.
size_t RunMemoSlot(const TVectorDescriptor* d, const char* const* suffixes, std::string_view base) {
  uint64_t h = reinterpret_cast<uintptr_t>(d) ^ (reinterpret_cast<uintptr_t>(suffixes) << 17);
  h ^= base.size() << 40;
  // An empty name has no first or last character to read.
  if (!base.empty())
    h ^= (uint64_t{static_cast<unsigned char>(base[0])} << 48) ^
         (uint64_t{static_cast<unsigned char>(base[base.size() / 2])} << 24) ^
         (uint64_t{static_cast<unsigned char>(base.back())} << 56);
  // Keeps the top 9 bits of the product, which gives a slot from 0 to 511.
  return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kRunMemoBits));
}

}  // namespace

// Has to follow a change of an item's name, because the stamp of the descriptor alone does not
// tell IndexOfRun about it.
void NoteVectorItemRenamed() { detail::vectorItemRenameEpoch.fetch_add(1, std::memory_order_relaxed); }

namespace {
std::atomic<uint64_t> nonFiniteValues{0};
}
// Counts over the whole process. SetRun calls it once for each infinite or NaN component it writes
// straight into the records.
void NoteNonFiniteValue() { nonFiniteValues.fetch_add(1, std::memory_order_relaxed); }
uint64_t NonFiniteValueCount() { return nonFiniteValues.load(std::memory_order_relaxed); }

// Makes the remembered lookups of this descriptor miss. The memo stays right only as long as a
// change to the order or the names of the items brings a new stamp or a new rename epoch.
void TVectorDescriptor::Restamp() const { stamp_ = nextStamp.fetch_add(1, std::memory_order_relaxed); }

// Gives the position of the first component of a compound value, or -1. The count n is not part of
// the memo's key, so a suffix table must always be passed with the same n; the callers below take
// it from the table itself.
int TVectorDescriptor::IndexOfRun(std::string_view base, const char* const* suffixes,
                                  int n) const {
  // A lookup repeated under the same stamp gives the same answer.
  TRunMemo* memo = nullptr;
  // While an update is open the memo is neither read nor written, and the search runs each time.
  if (updateCount_ == 0) {
    // Comes before the stamp is compared, since a rebuild may change the stamp.
    if (index_.Count() != Count()) RebuildIndex();
    memo = &runMemo[RunMemoSlot(this, suffixes, base)];
    const uint64_t epoch = detail::vectorItemRenameEpoch.load(std::memory_order_relaxed);
    if (memo->owner == this && memo->stamp == stamp_ && memo->epoch == epoch && memo->suffixes == suffixes &&
        memo->base == base)
      return memo->index;
  }
  const int first = FindRun(base, suffixes, n);
  if (memo && updateCount_ == 0) {
    memo->owner = this;
    memo->stamp = stamp_;  // after the search, which may have rebuilt the index
    memo->epoch = detail::vectorItemRenameEpoch.load(std::memory_order_relaxed);
    memo->suffixes = suffixes;
    memo->base.assign(base);
    memo->index = first;
  }
  return first;
}

// Looks up the first component by its full name and then requires the next n - 1 items to carry
// the same base with the remaining suffixes, in table order and without gaps. A run that is
// complete but scattered or reordered is not found.
int TVectorDescriptor::FindRun(std::string_view base, const char* const* suffixes, int n) const {
  // the first name composed on the stack where it fits; the others compared piece by piece
  const size_t len0 = std::strlen(suffixes[0]);
  char buf[128];
  // Backs first0 when the name does not fit the buffer, so it is declared outside the branch to
  // live until the lookup.
  std::string heap;
  std::string_view first0;
  // No room for a terminator is needed, as the name is passed as a view: a base of 120 characters
  // with a suffix of 8 just fits.
  if (base.size() + len0 <= sizeof buf) {
    std::memcpy(buf, base.data(), base.size());
    std::memcpy(buf + base.size(), suffixes[0], len0);
    first0 = std::string_view(buf, base.size() + len0);
  } else {
    heap.assign(base).append(suffixes[0]);
    first0 = heap;
  }
  const int first = IndexOf(first0);
  // A run may end exactly at the last item. With 10 items and n = 3, a first position of 7 passes
  // and 8 gives -1.
  if (first < 0 || first + n > Count()) return -1;
  for (int k = 1; k < n; ++k) {
    const TVectorItem* item = items_[first + k].get();
    if (!item) return -1;
    // The sizes are compared first, which keeps both substr calls in range and rules out names
    // that merely begin like the wanted one. The comparison is exact, with regard to case.
    const std::string_view name = item->Name(), sfx = suffixes[k];
    if (name.size() != base.size() + sfx.size() || name.substr(0, base.size()) != base ||
        name.substr(base.size()) != sfx)
      return -1;
  }
  return first;
}

// The lookups by shape differ only in the suffix table. The position they return is that of the
// first component, as the writers at a position expect it; inserting or removing items before it
// makes it stale.
int TVectorDescriptor::IndexOfPoint(std::string_view name) const {
  return IndexOfRun(name, kPointSfx, Len(kPointSfx));
}
int TVectorDescriptor::IndexOfLine(std::string_view name) const {
  return IndexOfRun(name, kLineSfx, Len(kLineSfx));
}
// The extended line has eight components: point, direction, end point, length and angle.
int TVectorDescriptor::IndexOfLineEx(std::string_view name) const {
  return IndexOfRun(name, kLineExSfx, Len(kLineExSfx));
}
int TVectorDescriptor::IndexOfPoint3D(std::string_view name) const {
  return IndexOfRun(name, kPoint3DSfx, Len(kPoint3DSfx));
}
int TVectorDescriptor::IndexOfLine3D(std::string_view name) const {
  return IndexOfRun(name, kLine3DSfx, Len(kLine3DSfx));
}
// Ten components: point, direction and end point with three each, then the length. There is no
// angle.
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

// Chooses the lookup from a kind known only at run time. Scalars and logic values share one
// lookup. A kind without a case gives -1, which a caller cannot tell from a name that was not
// found.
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

// ---- definitions -------------------------------------------------------------------------

TVectorItem* TVectorDescriptor::InsertScalar(int position, const std::string& name,
                                             const std::string& caption,
                                             const std::string& unit, int32_t precision) {
  auto item = std::make_unique<TVectorItem>(this, name, caption, unit, precision);
  // Taken before the move, which leaves the unique_ptr empty. The descriptor owns the item; the
  // returned pointer is only borrowed.
  TVectorItem* p = item.get();
  Insert(position, std::move(item));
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
  Insert(position, std::move(item));
  return p;
}

// Inserts one scalar per suffix at consecutive positions, the arrangement FindRun asks for. With
// position 5 and four suffixes the items land at 5, 6, 7 and 8. The result is the first of them,
// or null for n = 0.
TVectorItem* TVectorDescriptor::InsertRun(int position, const std::string& name,
                                          const std::string& caption, const std::string& unit,
                                          int32_t precision, const char* const* suffixes,
                                          int n) {
  // The limit is one more than the count, so that a run can also be appended. Standing before
  // BeginUpdate, the check leaves no update open if it raises.
  CheckPosition(position, Count() + 1);
  // Groups the insertions into one update; both ways out of the loop have to close it exactly
  // once.
  BeginUpdate();
  TVectorItem* first = nullptr;
  try {
    for (int k = 0; k < n; ++k) {
      // A std::string, so that the comparisons below look at the characters and not at the
      // pointers.
      const std::string sfx = suffixes[k];
      std::string cap;
      std::string itemUnit = unit;
      int32_t itemPrecision = precision;
      if (sfx == "_Length") {
        cap = caption + "." + LengthWord;
      } else if (sfx == "_Angle") {
        // An angle does not share the unit of the coordinates: it gets none, and a precision of 1
        // whatever the caller passed. The length keeps both.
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
    // The update is closed before the exception goes on. Components inserted up to then are not
    // taken out here.
    EndUpdate();
    throw;
  }
  EndUpdate();
  return first;
}

// Each compound insertion uses the same suffix table as the IndexOf lookup of its shape. If the
// two differed, a value just inserted could not be found by name.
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
// Shared body of the array insertions. The item class needs a constructor with the same five
// arguments as the scalar item.
template <typename Item>
Item* InsertArrayItem(TVectorDescriptor& d, int position, const std::string& name,
                      const std::string& caption, const std::string& unit, int32_t precision) {
  auto item = std::make_unique<Item>(&d, name, caption, unit, precision);
  Item* p = item.get();
  d.Insert(position, std::move(item));
  return p;
}
}  // namespace

// The item class chosen here decides which array setter accepts the item later, because SetArrAt
// tests for the class.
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
  // Cleared first, so that a value not found also reports as not assigned.
  assigned = false;
  // Takes the -1 of a failed lookup. The upper end is not checked here: the position has to come
  // from a lookup of a run with at least n components.
  if (position < 0) return false;
  // Values are read as doubles and narrowed to single precision.
  for (int k = 0; k < n; ++k) out[k] = static_cast<float>(d.GetItem(position + k)->Value());
  assigned = d.AllAssigned(position, n);
  return true;
}
}  // namespace

// When the name is not found, value keeps what the caller had in it and only the flag is cleared.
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
  // Anything but zero is true, NaN included, since it compares unequal to 0.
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

// Reads into a local array first, so the caller's point changes only when the whole run was found.
// The other compound reads work the same way.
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

// The first two components are the point of the line and the last two its direction, in the order
// SetLineAt writes them.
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

// Returns the stored components as they are. End point, length and angle are not worked out again
// from the line, so they agree with it only if they were written together, as SetLineExAt does.
bool TVectorDescriptor::GetLineEx(std::string_view name, Lin2f& line, XYf& end, double& length,
                                  double& angle, bool& assigned) const {
  float v[6] = {};
  // The position is kept because the last two components are read from the items directly.
  const int i = IndexOfLineEx(name);
  if (!ReadRun(*this, i, v, 6, assigned)) return false;
  line = Lin2f{{v[0], v[1]}, {v[2], v[3]}};
  end = XYf{v[4], v[5]};
  // Read past the six singles, so that length and angle are not narrowed to single precision.
  length = items_[i + 6]->Value();
  angle = items_[i + 7]->Value();
  // Replaces the flag from ReadRun, which covered only the first six of the eight components.
  assigned = AllAssigned(i, 8);
  return true;
}

bool TVectorDescriptor::GetXYfArr(std::string_view name, XYfArr& value, bool& assigned) const {
  assigned = false;
  const int i = IndexOfXYfArr(name);
  if (i < 0) return false;
  // The cast is unchecked and relies on IndexOfXYfArr finding only items of this class.
  value = static_cast<const TXYfArrVectorItem*>(items_[i].get())->Values();
  assigned = items_[i]->Assigned();
  return true;
}

// ---- typed writes ------------------------------------------------------------------------

bool TVectorDescriptor::SetScalar(std::string_view name, double x, bool assigned) {
  // A name that is not found arrives as position -1, which the writer at a position refuses with
  // false. The other writes by name report a missing name in the same way.
  return SetScalarAt(IndexOf(name), x, assigned);
}

// Stored as 1 or 0, which GetBool reads back as different from zero or not.
bool TVectorDescriptor::SetBool(std::string_view name, bool b, bool assigned) {
  return SetScalar(name, b ? 1.0 : 0.0, assigned);
}

bool TVectorDescriptor::SetText(std::string_view name, const std::string& text, bool assigned) {
  return SetTextAt(IndexOfText(name), text, assigned);
}

// The compound writes by name search for the whole run first, so a value lacking one of its
// components is not written in part.
bool TVectorDescriptor::SetPoint(std::string_view name, const XYf& p, bool assigned) {
  return SetPointAt(IndexOfPoint(name), p, assigned);
}
bool TVectorDescriptor::SetPoint3D(std::string_view name, const XYZf& p, bool assigned) {
  return SetPoint3DAt(IndexOfPoint3D(name), p, assigned);
}
bool TVectorDescriptor::SetPlane(std::string_view name, const XYZWf& p, bool assigned) {
  return SetPlaneAt(IndexOfPlane(name), p, assigned);
}
bool TVectorDescriptor::SetCircle(std::string_view name, const Cir2f& c, bool assigned) {
  return SetCircleAt(IndexOfCircle(name), c, assigned);
}
bool TVectorDescriptor::SetSphere(std::string_view name, const Cir3f& s, bool assigned) {
  return SetSphereAt(IndexOfSphere(name), s, assigned);
}
bool TVectorDescriptor::SetLine(std::string_view name, const Lin2f& l, bool assigned) {
  return SetLineAt(IndexOfLine(name), l, assigned);
}
bool TVectorDescriptor::SetLine3D(std::string_view name, const Lin3f& l, bool assigned) {
  return SetLine3DAt(IndexOfLine3D(name), l, assigned);
}
bool TVectorDescriptor::SetLineEx(std::string_view name, const Lin2f& l, bool assigned) {
  return SetLineExAt(IndexOfLineEx(name), l, assigned);
}
bool TVectorDescriptor::SetLine3DEx(std::string_view name, const Lin3f& l, bool assigned) {
  return SetLine3DExAt(IndexOfLine3DEx(name), l, assigned);
}

// The array writes look the name up without regard to the kind of item. If the name belongs to
// something else, the class test in SetArrAt makes the result false.
bool TVectorDescriptor::SetFloatArr(std::string_view name, floatArr values, bool assigned) {
  return SetFloatArrAt(IndexOf(name), std::move(values), assigned);
}
bool TVectorDescriptor::SetXYfArr(std::string_view name, XYfArr values, bool assigned) {
  return SetXYfArrAt(IndexOf(name), std::move(values), assigned);
}
bool TVectorDescriptor::SetXYZfArr(std::string_view name, XYZfArr values, bool assigned) {
  return SetXYZfArrAt(IndexOf(name), std::move(values), assigned);
}
bool TVectorDescriptor::SetFloatArrArr(std::string_view name, floatArrArr values,
                                       bool assigned) {
  return SetFloatArrArrAt(IndexOf(name), std::move(values), assigned);
}
bool TVectorDescriptor::SetXYfArrArr(std::string_view name, XYfArrArr values, bool assigned) {
  return SetXYfArrArrAt(IndexOf(name), std::move(values), assigned);
}
bool TVectorDescriptor::SetXYZfArrArr(std::string_view name, XYZfArrArr values,
                                      bool assigned) {
  return SetXYZfArrArrAt(IndexOf(name), std::move(values), assigned);
}

// ---- typed writes at a position --------------------------------------------------------------

bool TVectorDescriptor::SetScalarAt(int position, double x, bool assigned) {
  if (position < 0 || position >= Count()) return false;
  TVectorItem* item = items_[position].get();
  item->SetValue(x);
  // Has to follow SetValue, which marks the item as assigned; the other way round a false from the
  // caller would be lost.
  item->SetAssigned(assigned);
  return true;
}

bool TVectorDescriptor::SetTextAt(int position, const std::string& text, bool assigned) {
  if (position < 0 || position >= Count()) return false;
  items_[position]->SetAsText(text);
  // Set after the text, in the same order as for a scalar.
  items_[position]->SetAssigned(assigned);
  return true;
}

// Writes a whole compound value in one step, straight into the value records where it can. It
// refuses a run that does not fit completely, before the first component is touched.
bool TVectorDescriptor::SetRun(int position, const float* values, int n, bool assigned) {
  // With 10 items and n = 4 the last position accepted is 6. If there are fewer than n items the
  // right side is negative and no position passes.
  if (position < 0 || position > Count() - n) return false;
  // The records lie side by side in the order of the items: v[k] belongs to the item at position +
  // k.
  TItemValue* v = values_.data() + position;
  // A single component with a handler sends the whole run through SetValue, since writing the
  // records directly would not call the handler.
  bool handled = false;
  for (int k = 0; k < n; ++k) handled |= v[k].handled;
  if (handled) [[unlikely]] {
    // one after the other, each handler seeing the values set before it
    for (int k = 0; k < n; ++k) items_[static_cast<size_t>(position + k)]->SetValue(values[k]);
  } else {
    // SetValue of each, on the records
    bool finite = true;
    // Finiteness is only gathered in this loop; the counting is left to a second pass that runs
    // just when a value was infinite or NaN.
    for (int k = 0; k < n; ++k) {
      v[k].value = values[k];
      // Set even if the caller passed false, as SetValue would do; the flag is taken back after
      // both branches.
      v[k].assigned = true;
      finite &= std::isfinite(values[k]);
    }
    if (!finite) [[unlikely]]
      for (int k = 0; k < n; ++k)
        if (!std::isfinite(values[k])) NoteNonFiniteValue();
  }
  // Both branches leave the components assigned, so only false needs further work.
  if (!assigned) SetAssigned(position, n, false);
  return true;
}

// The array lists the components in the order of the suffix table, and the typed read takes them
// back in that same order. Changing one side alone would swap coordinates without an error.
bool TVectorDescriptor::SetPointAt(int position, const XYf& p, bool assigned) {
  const float v[] = {p.x, p.y};
  return SetRun(position, v, 2, assigned);
}
bool TVectorDescriptor::SetPoint3DAt(int position, const XYZf& p, bool assigned) {
  const float v[] = {p.x, p.y, p.z};
  return SetRun(position, v, 3, assigned);
}
bool TVectorDescriptor::SetPlaneAt(int position, const XYZWf& p, bool assigned) {
  const float v[] = {p.x, p.y, p.z, p.w};
  return SetRun(position, v, 4, assigned);
}
bool TVectorDescriptor::SetCircleAt(int position, const Cir2f& c, bool assigned) {
  const float v[] = {c.x, c.y, c.r};
  return SetRun(position, v, 3, assigned);
}
bool TVectorDescriptor::SetSphereAt(int position, const Cir3f& s, bool assigned) {
  const float v[] = {s.x, s.y, s.z, s.r};
  return SetRun(position, v, 4, assigned);
}
// Point first, then direction; the second pair is not the end point.
bool TVectorDescriptor::SetLineAt(int position, const Lin2f& l, bool assigned) {
  const float v[] = {l.p.x, l.p.y, l.d.x, l.d.y};
  return SetRun(position, v, 4, assigned);
}
bool TVectorDescriptor::SetLine3DAt(int position, const Lin3f& l, bool assigned) {
  const float v[] = {l.p.x, l.p.y, l.p.z, l.d.x, l.d.y, l.d.z};
  return SetRun(position, v, 6, assigned);
}

// Works out the dependent components from point and direction so that all eight agree. For point
// (1, 2) and direction (3, 4) the end is (4, 6), the length 5 and the angle about 53.13 degrees.
bool TVectorDescriptor::SetLineExAt(int position, const Lin2f& l, bool assigned) {
  const float length = std::sqrt(l.d.x * l.d.x + l.d.y * l.d.y);
  // In degrees from -180 to 180, measured from the x axis. A zero direction gives 0, as atan2 is
  // defined there.
  const float angle = std::atan2(l.d.y, l.d.x) * (180.0f / std::numbers::pi_v<float>);
  const float v[] = {l.p.x, l.p.y, l.d.x, l.d.y, l.p.x + l.d.x, l.p.y + l.d.y, length, angle};
  return SetRun(position, v, 8, assigned);
}

// The same in space, without an angle: a direction of (2, 3, 6) gives the length 7. The end point
// is the point plus the direction.
bool TVectorDescriptor::SetLine3DExAt(int position, const Lin3f& l, bool assigned) {
  const float length = std::sqrt(l.d.x * l.d.x + l.d.y * l.d.y + l.d.z * l.d.z);
  const float v[] = {l.p.x, l.p.y, l.p.z, l.d.x, l.d.y, l.d.z,
                     l.p.x + l.d.x, l.p.y + l.d.y, l.p.z + l.d.z, length};
  return SetRun(position, v, 10, assigned);
}

// Shared body of the array writes. The array is taken by value and moved on, so a caller that
// moved its array in has given it up even when the result is false.
template <typename Item>
bool TVectorDescriptor::SetArrAt(int position, typename Item::ArrayType values, bool assigned) {
  if (position < 0 || position >= Count()) return false;
  // Accepts the item class and classes derived from it. An item of another class, or an empty
  // place, gives null and is left unchanged.
  auto* item = dynamic_cast<Item*>(items_[position].get());
  if (!item) return false;
  item->SetValues(std::move(values));
  // After SetValues, so that the caller's flag is the one that remains.
  item->SetAssigned(assigned);
  return true;
}

// The item class has to be named, because the compiler cannot deduce it from Item::ArrayType.
bool TVectorDescriptor::SetFloatArrAt(int position, floatArr values, bool assigned) {
  return SetArrAt<TFloatArrVectorItem>(position, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYfArrAt(int position, XYfArr values, bool assigned) {
  return SetArrAt<TXYfArrVectorItem>(position, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYZfArrAt(int position, XYZfArr values, bool assigned) {
  return SetArrAt<TXYZfArrVectorItem>(position, std::move(values), assigned);
}
// Nested arrays follow the same path; a position holding an item of an unrelated class gives false
// here as well.
bool TVectorDescriptor::SetFloatArrArrAt(int position, floatArrArr values, bool assigned) {
  return SetArrAt<TFloatArrArrVectorItem>(position, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYfArrArrAt(int position, XYfArrArr values, bool assigned) {
  return SetArrAt<TXYfArrArrVectorItem>(position, std::move(values), assigned);
}
bool TVectorDescriptor::SetXYZfArrArrAt(int position, XYZfArrArr values, bool assigned) {
  return SetArrAt<TXYZfArrArrVectorItem>(position, std::move(values), assigned);
}

}  // namespace zyl
