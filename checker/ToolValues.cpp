// Result declarations, typed values with local fallback, listings and user-result editing
// of TCustomCheckerTool.
#include "checker/ToolValues.h"

#include <cstdio>

#include "checker/CheckerUtils.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/DebugPrint.h"
#include "foundation/NamedValues.h"

namespace zyl {

// A null item counts as having no flags. With several bits in `flag` one set bit is enough for
// true.
bool HasItemFlag(const TVectorItem* item, uint32_t flag) {
  return item && (item->Flags() & flag) != 0;
}
// Adds bits and leaves the others as they are; a null item is ignored, so the result of a failed
// insert can be passed straight in.
void SetItemFlag(TVectorItem* item, uint32_t flag) {
  if (item) item->SetFlags(item->Flags() | flag);
}
// Removes only the given bits: flags 3 (logic and user) with kUserItemFlag cleared become 1, so
// the item stays a logic value.
void ClearItemFlag(TVectorItem* item, uint32_t flag) {
  if (item) item->SetFlags(item->Flags() & ~flag);
}

namespace {

// Inserts the items of one value type into `d` at `pos`; answers the first item.
TVectorItem* InsertKind(TVectorDescriptor& d, int pos, int kind, const std::string& name,
                        const std::string& caption, const std::string& unit, int precision) {
  switch (kind) {
    case vtScalar: return d.InsertScalar(pos, name, caption, unit, precision);
    case vtPoint: return d.InsertPoint(pos, name, caption, unit, precision);
    case vtLine: return d.InsertLine(pos, name, caption, unit, precision);
    case vtText: return d.InsertText(pos, name, caption);
    // A logic value is stored as a plain scalar without unit or decimals; only the flag set here
    // tells it from a number, so it must be set at the insert.
    case vtLogic: {
      TVectorItem* it = d.InsertScalar(pos, name, caption, "", 0);
      SetItemFlag(it, kLogicItemFlag);
      return it;
    }
    case vtPoint3D: return d.InsertPoint3D(pos, name, caption, unit, precision);
    case vtLine3D: return d.InsertLine3D(pos, name, caption, unit, precision);
    case vtCircle: return d.InsertCircle(pos, name, caption, unit, precision);
    case vtSphere3D: return d.InsertSphere(pos, name, caption, unit, precision);
    case vtPlane3D: return d.InsertPlane(pos, name, caption, unit, precision);
    case vtPolygon: return d.InsertFloatArray(pos, name, caption, unit, precision);
    case vtPolygon2D: return d.InsertXYfArray(pos, name, caption, unit, precision);
    case vtPolygon3D: return d.InsertXYZfArray(pos, name, caption, unit, precision);
    case vtPolygonArray: return d.InsertFloatArrArray(pos, name, caption, unit, precision);
    case vtPolygonArray2D: return d.InsertXYfArrArray(pos, name, caption, unit, precision);
    case vtPolygonArray3D: return d.InsertXYZfArrArray(pos, name, caption, unit, precision);
    // An unknown kind inserts nothing. DeclareResult relies on the null to skip marking items that
    // were never added.
    default: return nullptr;
  }
}

// Pseudo kinds of the declarations without a value type code.
constexpr int kLineEx = 100, kLine3DEx = 101, kXYCenterArr = 102;

// Number of consecutive items a declaration adds, needed to mark the whole block. An extended line
// has 8: four for point and direction, two for the end point, then length and angle. The pseudo
// kinds must be answered here because they are not value type codes that ValueTypeComponentCount
// could be asked about.
int ItemCountOfKind(int kind) {
  switch (kind) {
    case kLineEx: return 8;
    case kLine3DEx: return 10;
    case kXYCenterArr: return 1;
    default: return ValueTypeComponentCount(kind);
  }
}

}  // namespace

// New results go in front of the StatusText item so that it stays behind them; without status
// text, or when the item is not found, they are appended.
int TCustomCheckerTool::ResultInsertIndex() const {
  int i = statusText_ ? results_.IndexOf("StatusText") : -1;
  return i < 0 ? results_.Count() : i;
}

// Sets or clears the user mark on a block of results. A range that does not fit in the list
// changes nothing at all, rather than being cut to the part that fits.
void TCustomCheckerTool::MarkUserResultItems(int index, int count, bool flag) {
  if (index < 0 || count < 0 || index + count > results_.Count()) return;
  for (int i = index; i < index + count; ++i) {
    if (flag)
      SetItemFlag(results_.GetItem(i), kUserItemFlag);
    else
      ClearItemFlag(results_.GetItem(i), kUserItemFlag);
  }
}

// Common path of the Add...Result methods. The position is taken once, before the insert, and
// serves again as the start of the block to mark. With "Gap" at 0 and StatusText at 1, a new point
// is inserted at 1, its two components take 1 and 2, and StatusText moves to 3. The answer is the
// first item of the block, or null for an unknown kind.
TVectorItem* TCustomCheckerTool::DeclareResult(int kind, const std::string& name,
                                               const std::string& caption, int precision,
                                               const std::string& unit, bool userResult) {
  int pos = ResultInsertIndex();
  TVectorItem* first = nullptr;
  if (kind == kLineEx)
    first = results_.InsertLineEx(pos, name, caption, unit, precision);
  else if (kind == kLine3DEx)
    first = results_.InsertLine3DEx(pos, name, caption, unit, precision);
  else if (kind == kXYCenterArr)
    first = results_.InsertXYfCenterArray(pos, name, caption, unit, precision);
  else
    first = InsertKind(results_, pos, kind, name, caption, unit, precision);
  // With userResult false the mark is cleared explicitly. AreUserResultItems wants it on each
  // component, so marking only the first item would block renaming and moving.
  if (first) MarkUserResultItems(pos, ItemCountOfKind(kind), userResult);
  return first;
}

// Each line below becomes one method that forwards to DeclareResult with a fixed kind. Note the
// argument order: callers give precision before unit, while the descriptor's insert methods take
// the unit first.
#define ZYL_DECLARE(fn, kind)                                                                \
  TVectorItem* TCustomCheckerTool::fn(const std::string& name, const std::string& caption,  \
                                      int precision, const std::string& unit, bool user) {  \
    return DeclareResult(kind, name, caption, precision, unit, user);                        \
  }
ZYL_DECLARE(AddFloatResult, vtScalar)
ZYL_DECLARE(AddPointResult, vtPoint)
ZYL_DECLARE(AddLineResult, vtLine)
ZYL_DECLARE(AddLineExResult, kLineEx)
ZYL_DECLARE(AddPoint3DResult, vtPoint3D)
ZYL_DECLARE(AddLine3DResult, vtLine3D)
ZYL_DECLARE(AddLineEx3DResult, kLine3DEx)
ZYL_DECLARE(AddCircleResult, vtCircle)
ZYL_DECLARE(AddSphere3DResult, vtSphere3D)
ZYL_DECLARE(AddPlane3DResult, vtPlane3D)
ZYL_DECLARE(AddFloatArrayResult, vtPolygon)
ZYL_DECLARE(AddXYArrayResult, vtPolygon2D)
ZYL_DECLARE(AddXYCenterArrayResult, kXYCenterArr)
ZYL_DECLARE(AddXYZArrayResult, vtPolygon3D)
ZYL_DECLARE(AddFloatArrArrResult, vtPolygonArray)
ZYL_DECLARE(AddXYArrArrResult, vtPolygonArray2D)
ZYL_DECLARE(AddXYZArrArrResult, vtPolygonArray3D)
#undef ZYL_DECLARE

TVectorItem* TCustomCheckerTool::AddTextResult(const std::string& name,
                                               const std::string& caption, bool user) {
  // Text has neither unit nor decimals, hence the fixed 0 and the empty unit.
  return DeclareResult(vtText, name, caption, 0, "", user);
}

TVectorItem* TCustomCheckerTool::AddLogicResult(const std::string& name,
                                                const std::string& caption, bool user) {
  return DeclareResult(vtLogic, name, caption, 0, "", user);
}

// Declares a result whose type is known only at run time. The range check admits the value type
// codes and keeps the pseudo kinds 100 to 102 out, so extended lines and centre arrays can be
// declared only through their own methods.
TVectorItem* TCustomCheckerTool::AddResultOfType(const std::string& name,
                                                 const std::string& caption, int valueType,
                                                 int precision, const std::string& unit,
                                                 bool user) {
  if (valueType < 0 || valueType > 15) return nullptr;
  // Precision and unit of the caller are dropped for text and logic, which gives the same
  // declaration as AddTextResult and AddLogicResult.
  if (valueType == vtText || valueType == vtLogic) return DeclareResult(valueType, name, caption, 0, "", user);
  return DeclareResult(valueType, name, caption, precision, unit, user);
}

// ---- writing with local fallback ------------------------------------------------------------

namespace {

// Writes into results, else locals, declaring the local value (name = caption, precision -1,
// no unit; logic precision 0) when it is missing.
// IndexOfKind, which knows no lists of lists, extended by them.
int IndexOfValue(const TVectorDescriptor& d, const std::string& name, int kind) {
  switch (kind) {
    case vtPolygonArray: return d.IndexOfFloatArrArr(name);
    case vtPolygonArray2D: return d.IndexOfXYfArrArr(name);
    case vtPolygonArray3D: return d.IndexOfXYZfArrArr(name);
    default: return d.IndexOfKind(name, kind);
  }
}

// The position the by-name write of that kind looks up: a number's is its name's first item
// (which IndexOfScalar found when it is no text), any other value's that of IndexOfValue.
int WritePosition(const TVectorDescriptor& d, const std::string& name, int kind) {
  return kind == vtScalar || kind == vtLogic ? d.IndexOf(name) : IndexOfValue(d, name, kind);
}

// write(d, position) stores the value at the position, as the by-name write of its kind
// stores it at the position it looks up.
template <class Write>
bool WriteWithFallback(TVectorDescriptor& results, TVectorDescriptor& locals, int kind,
                       const std::string& name, Write write) {
  // A result of this name and kind wins, even when a local value of the same name exists. Nothing
  // is ever declared in the results here; a missing value is created among the locals only.
  if (const int i = IndexOfValue(results, name, kind); i >= 0) return write(results, i);
  int i = IndexOfValue(locals, name, kind);
  // The first write of an undeclared name creates the local. SetFloatValue("Gap", 1.5, true) with
  // no such value appends a local scalar "Gap" with caption "Gap" and then stores 1.5; the next
  // call finds that item and only overwrites it.
  if (i < 0) {
    if (kind == vtLogic) {
      TVectorItem* it = locals.InsertScalar(locals.Count(), name, name, "", 0);
      SetItemFlag(it, kLogicItemFlag);
    } else {
      InsertKind(locals, locals.Count(), kind, name, name, "", -1);
    }
    // The insert answers an item, but `write` needs a position, so the new value is looked up
    // again by the rule for its kind.
    i = WritePosition(locals, name, kind);
  } else if (kind == vtScalar || kind == vtLogic) {
    // An existing local number is written at the first item of its name, the same position
    // WritePosition gives for a newly declared one.
    i = locals.IndexOf(name);
  }
  return write(locals, i);
}

// A number: into the results item of that name, else the locals as above.
bool WriteScalar(TVectorDescriptor& results, TVectorDescriptor& locals, int kind, const std::string& name,
                 double value, bool valid) {
  return WriteWithFallback(results, locals, kind, name,
                           [&](TVectorDescriptor& d, int i) { return d.SetScalarAt(i, value, valid); });
}

}  // namespace

// Generates one setter per compound, text or array type. `kind` selects the lookup and the local
// declaration, `call` the positional write, and the two must describe the same type, or the write
// would hit an item of another layout. The setter's answer is that of the positional write.
#define ZYL_SET(fn, kind, T, call)                                                          \
  bool TCustomCheckerTool::fn(const std::string& name, const T& value, bool valid) {      \
    return WriteWithFallback(results_, locals_, kind, name,                                  \
                             [&](TVectorDescriptor& d, int i) { return d.call(i, value, valid); }); \
  }
ZYL_SET(SetPointValue, vtPoint, XYf, SetPointAt)
ZYL_SET(SetLineValue, vtLine, Lin2f, SetLineAt)
ZYL_SET(SetPoint3DValue, vtPoint3D, XYZf, SetPoint3DAt)
ZYL_SET(SetLine3DValue, vtLine3D, Lin3f, SetLine3DAt)
ZYL_SET(SetPlane3DValue, vtPlane3D, XYZWf, SetPlaneAt)
ZYL_SET(SetCircleValue, vtCircle, Cir2f, SetCircleAt)
ZYL_SET(SetSphere3DValue, vtSphere3D, Cir3f, SetSphereAt)
ZYL_SET(SetStringValue, vtText, std::string, SetTextAt)
ZYL_SET(SetFloatArrayValue, vtPolygon, floatArr, SetFloatArrAt)
ZYL_SET(SetXYArrayValue, vtPolygon2D, XYfArr, SetXYfArrAt)
ZYL_SET(SetXYZArrayValue, vtPolygon3D, XYZfArr, SetXYZfArrAt)
ZYL_SET(SetXYArrArrValue, vtPolygonArray2D, XYfArrArr, SetXYfArrArrAt)
#undef ZYL_SET

bool TCustomCheckerTool::SetFloatValue(const std::string& name, double value, bool valid) {
  return WriteScalar(results_, locals_, vtScalar, name, value, valid);
}

// Stored as the number 1.0 or 0.0. If the value has to be declared locally, the logic kind gives
// it the logic flag, which SetFloatValue would not do.
bool TCustomCheckerTool::SetBoolValue(const std::string& name, bool value, bool valid) {
  return WriteScalar(results_, locals_, vtLogic, name, value ? 1.0 : 0.0, valid);
}

// Same order as WriteWithFallback, results first, then a local declared on demand, but written out
// because an extended line has no value type code and needs its own lookup, insert and write.
bool TCustomCheckerTool::SetLineExValue(const std::string& name, const Lin2f& value, bool valid) {
  if (const int i = results_.IndexOfLineEx(name); i >= 0) return results_.SetLineExAt(i, value, valid);
  int i = locals_.IndexOfLineEx(name);
  if (i < 0) {
    locals_.InsertLineEx(locals_.Count(), name, name, "", -1);
    i = locals_.IndexOfLineEx(name);
  }
  return locals_.SetLineExAt(i, value, valid);
}

bool TCustomCheckerTool::SetLineEx3DValue(const std::string& name, const Lin3f& value,
                                          bool valid) {
  if (const int i = results_.IndexOfLine3DEx(name); i >= 0) return results_.SetLine3DExAt(i, value, valid);
  int i = locals_.IndexOfLine3DEx(name);
  if (i < 0) {
    // Appended to the locals under its own name as caption, without a unit and with precision -1,
    // as the other local values are.
    locals_.InsertLine3DEx(locals_.Count(), name, name, "", -1);
    i = locals_.IndexOfLine3DEx(name);
  }
  return locals_.SetLine3DExAt(i, value, valid);
}

// ---- reading with local fallback ------------------------------------------------------------

#define ZYL_GET(fn, T, call)                                                               \
  bool TCustomCheckerTool::fn(const std::string& name, T& value, bool& valid) const {      \
    if (results_.call(name, value, valid)) return true;                                    \
    return locals_.call(name, value, valid);                                               \
  }
// Each getter asks the results first and the locals only when that call returns false. The return
// value decides, not `valid`: once the results' call returns true, its value stands even if
// `valid` came back false, and a local of the same name is not consulted. Unlike the setters, a
// getter declares nothing.
ZYL_GET(GetFloatValue, double, GetScalar)
ZYL_GET(GetBoolValue, bool, GetBool)
ZYL_GET(GetStringValue, std::string, GetText)
ZYL_GET(GetPointValue, XYf, GetPoint)
ZYL_GET(GetLineValue, Lin2f, GetLine)
ZYL_GET(GetPoint3DValue, XYZf, GetPoint3D)
ZYL_GET(GetLine3DValue, Lin3f, GetLine3D)
ZYL_GET(GetPlane3DValue, XYZWf, GetPlane)
ZYL_GET(GetCircleValue, Cir2f, GetCircle)
ZYL_GET(GetSphere3DValue, Cir3f, GetSphere)
ZYL_GET(GetXYArrayValue, XYfArr, GetXYfArr)
#undef ZYL_GET

bool TCustomCheckerTool::GetLineExValue(const std::string& name, Lin2f& line, XYf& end,
                                        double& length, double& angle, bool& valid) const {
  // Passes all parts through from one source, so line, end point, length and angle are never mixed
  // between results and locals.
  if (results_.GetLineEx(name, line, end, length, angle, valid)) return true;
  return locals_.GetLineEx(name, line, end, length, angle, valid);
}

// ---- listings -------------------------------------------------------------------------------

namespace {

// Finds compound values by the suffixes of consecutive item names, in order. Items "P_x" and "P_y"
// match {"_x", "_y"}, and cutting 2 characters gives the base name "P" with the index of "P_x".
// The match looks at names only, not at item classes or at how the value was declared.
std::vector<TVectorPointItem> ListRuns(const TCustomCheckerTool* tool, const TVectorDescriptor& d,
                                       std::initializer_list<const char*> suffixes, int cut,
                                       const char* notNext) {
  std::vector<TVectorPointItem> out;
  const int n = static_cast<int>(suffixes.size());
  // The bound keeps the whole run inside the list; with fewer items than suffixes the loop does
  // not start. The start moves on by one item even after a match, so each position is tested.
  for (int i = 0; i + n <= d.Count(); ++i) {
    int k = 0;
    bool ok = true;
    for (const char* s : suffixes) ok = ok && EndsWith(d.GetItem(i + k++)->Name(), s);
    if (!ok) continue;
    // Drops a run that is only the beginning of a longer one: for "P_x", "P_y", "P_z" the 2D
    // search matches the first two but sees "_z" next and leaves them out.
    if (notNext && i + n < d.Count() && EndsWith(d.GetItem(i + n)->Name(), notNext)) continue;
    const TVectorItem* f = d.GetItem(i);
    TVectorPointItem p;
    p.Tool = const_cast<TCustomCheckerTool*>(tool);
    p.Name = f->Name().substr(0, f->Name().size() >= size_t(cut) ? f->Name().size() - cut : 0);
    // The caption is cut by the same number of characters as the name, without looking at its
    // ending; one shorter than the cut becomes empty instead of wrapping around in the unsigned
    // subtraction.
    p.Caption =
        f->Caption().substr(0, f->Caption().size() >= size_t(cut) ? f->Caption().size() - cut : 0);
    p.Index = i;
    out.push_back(std::move(p));
  }
  return out;
}

bool IsArrayItem(const TVectorItem* it) {
  return dynamic_cast<const TFloatArrVectorItem*>(it) || dynamic_cast<const TXYfArrVectorItem*>(it) ||
         dynamic_cast<const TXYZfArrVectorItem*>(it) ||
         dynamic_cast<const TFloatArrArrVectorItem*>(it) ||
         dynamic_cast<const TXYfArrArrVectorItem*>(it) ||
         dynamic_cast<const TXYZfArrArrVectorItem*>(it);
}

}  // namespace

// The 2D search must exclude a following "_z", or each 3D point would be listed as a 2D point too.
// Other followers are accepted, so the "_x", "_y" pair in front of a circle's "_r" is listed as
// well.
std::vector<TVectorPointItem> TCustomCheckerTool::ListPointItems(bool is3D) const {
  return is3D ? ListRuns(this, results_, {"_x", "_y", "_z"}, 2, nullptr)
              : ListRuns(this, results_, {"_x", "_y"}, 2, "_z");
}
// The cut of 4 removes "_p_x", so "Edge_p_x" gives "Edge". No exclusion is needed for 2D, because
// in a 3D line "_p_z" stands between "_p_y" and "_v_x" and breaks the run.
std::vector<TVectorPointItem> TCustomCheckerTool::ListLineItems(bool is3D) const {
  return is3D ? ListRuns(this, results_, {"_p_x", "_p_y", "_p_z", "_v_x", "_v_y", "_v_z"}, 4,
                         nullptr)
              : ListRuns(this, results_, {"_p_x", "_p_y", "_v_x", "_v_y"}, 4, nullptr);
}
// Planes and spheres share their first three suffixes; the fourth, "_w" or "_r", tells them apart.
std::vector<TVectorPointItem> TCustomCheckerTool::ListPlaneItems() const {
  return ListRuns(this, results_, {"_x", "_y", "_z", "_w"}, 2, nullptr);
}
std::vector<TVectorPointItem> TCustomCheckerTool::ListCircleItems() const {
  return ListRuns(this, results_, {"_x", "_y", "_r"}, 2, nullptr);
}
std::vector<TVectorPointItem> TCustomCheckerTool::ListSphereItems() const {
  return ListRuns(this, results_, {"_x", "_y", "_z", "_r"}, 2, nullptr);
}

std::vector<TVectorPointItem> TCustomCheckerTool::ListTextItems() const {
  std::vector<TVectorPointItem> out;
  for (int i = 0; i < results_.Count(); ++i) {
    TVectorItem* it = results_.GetItem(i);
    // The array test leaves out items that pass the text cast but are also one of the array
    // classes.
    if (dynamic_cast<TTextVectorItem*>(it) && !IsArrayItem(it))
      out.push_back({const_cast<TCustomCheckerTool*>(this), it->Name(), it->Caption(), i});
  }
  return out;
}

// Here `kind` is 1 for number arrays, 2 for XY arrays and 3 for XYZ arrays, not a value type code;
// another value gives an empty list. An array is a single item, so its name is taken uncut.
std::vector<TVectorPointItem> TCustomCheckerTool::ListArrayItems(int kind) const {
  std::vector<TVectorPointItem> out;
  for (int i = 0; i < results_.Count(); ++i) {
    TVectorItem* it = results_.GetItem(i);
    bool match = (kind == 1 && dynamic_cast<TFloatArrVectorItem*>(it)) ||
                 (kind == 2 && dynamic_cast<TXYfArrVectorItem*>(it)) ||
                 (kind == 3 && dynamic_cast<TXYZfArrVectorItem*>(it));
    if (match) out.push_back({const_cast<TCustomCheckerTool*>(this), it->Name(), it->Caption(), i});
  }
  return out;
}

// ---- flags and ranges -----------------------------------------------------------------------

bool TCustomCheckerTool::IsLogicResultItem(const TVectorItem* item) {
  return HasItemFlag(item, kLogicItemFlag);
}
void TCustomCheckerTool::SetLogicResultItem(TVectorItem* item, bool flag) {
  if (flag)
    SetItemFlag(item, kLogicItemFlag);
  else
    ClearItemFlag(item, kLogicItemFlag);
}
bool TCustomCheckerTool::IsUserResultItem(const TVectorItem* item) {
  return HasItemFlag(item, kUserItemFlag);
}

// Guards renaming and moving: one item without the user mark, or a range that leaves the list,
// refuses the whole block. An empty range inside the list answers true, which is why the callers
// reject a component count of 0 themselves.
bool TCustomCheckerTool::AreUserResultItems(int index, int count) const {
  if (index < 0 || count < 0 || index + count > results_.Count()) return false;
  for (int i = index; i < index + count; ++i)
    if (!IsUserResultItem(results_.GetItem(i))) return false;
  return true;
}

// The range is checked first, so AllAssigned is asked only about items that exist.
bool TCustomCheckerTool::ResultItemsValid(int index, int count) const {
  if (index < 0 || count < 0 || index + count > results_.Count()) return false;
  return results_.AllAssigned(index, count);
}

// ---- renaming and moving user results -------------------------------------------------------

namespace {

std::string ReplaceFirst(const std::string& s, const std::string& from, const std::string& to) {
  // An empty search text is found at position 0, so without this test `to` would be put in front
  // of the string.
  if (from.empty()) return s;
  size_t p = s.find(from);
  if (p == std::string::npos) return s;
  return s.substr(0, p) + to + s.substr(p + from.size());
}

}  // namespace

// Renames all components of a user result together. It is refused when the result is not found, is
// not entirely user-defined, or when newName already names a result of the same type; passing the
// old name again counts as taken.
bool TCustomCheckerTool::RenameResult(const std::string& oldName, const std::string& oldCaption,
                                      const std::string& newName, const std::string& newCaption,
                                      int valueType) {
  int i = results_.IndexOfKind(oldName, valueType);
  int n = ValueTypeComponentCount(valueType);
  if (i < 0 || n <= 0 || !AreUserResultItems(i, n)) return false;
  if (results_.IndexOfKind(newName, valueType) >= 0) return false;
  results_.BeginUpdate();
  for (int k = i; k < i + n; ++k) {
    TVectorItem* it = results_.GetItem(k);
    // Only the first occurrence is replaced, which keeps the component suffix: "Gap_x" renamed
    // from "Gap" to "Slit" becomes "Slit_x". A caption that does not contain oldCaption, or an
    // empty oldCaption, leaves the caption unchanged.
    it->SetName(ReplaceFirst(it->Name(), oldName, newName));
    it->SetCaption(ReplaceFirst(it->Caption(), oldCaption, newCaption));
  }
  results_.EndUpdate();
  return true;
}

bool MoveResultItems(TVectorDescriptor& list, int from, int to, int count) {
  // These checks run before BeginUpdate, so a refused move leaves the list untouched. In a list of
  // 7, a block of 2 can start at 4 at most, since 5 + 2 is not below 7.
  if (from == to || to + count >= list.Count() || from < 0 || to < 0 || count <= 0 ||
      from + count > list.Count())
    return false;
  list.BeginUpdate();
  for (int k = 0; k < count; ++k) {
    // Moving down takes the item at `from` each time, because the rest of the block slides up into
    // its place. With A B C D E F G, from 1, to 3, count 2, Move(1, 4) gives A C D E B F G, and a
    // second Move(1, 4) gives A D E B C F G. Moving up, both positions advance by k, as the items
    // already moved push the rest of the block back.
    int f = from < to ? from : from + k;
    int t = from < to ? to + count - 1 : to + k;
    try {
      list.Move(f, t);
    } catch (const std::exception&) {
      DebugPrintFmt("MoveVectorItem %d-->%d (%d of %d)", from, to, k, count);
      break;
    }
  }
  list.EndUpdate();
  return true;
}

// `index` is the wanted position of the first component. Only complete user results move, and the
// component count comes from the value type, so a point moves as two items; MoveResultItems then
// applies its own range checks.
bool TCustomCheckerTool::MoveResult(const std::string& name, int valueType, int index) {
  int i = results_.IndexOfKind(name, valueType);
  int n = ValueTypeComponentCount(valueType);
  if (i < 0 || i == index || n <= 0 || !AreUserResultItems(i, n)) return false;
  return MoveResultItems(results_, i, index, n);
}

// Copies unit, precision and flags component by component between two results of the same type;
// names, captions and values stay. Both blocks are checked against their lists before the first
// item changes, so a refusal alters nothing.
bool TCustomCheckerTool::CopyResultDisplaySettings(const TCustomCheckerTool& source,
                                                   const std::string& sourceName,
                                                   const std::string& ownName, int valueType) {
  int s = source.results_.IndexOfKind(sourceName, valueType);
  int o = results_.IndexOfKind(ownName, valueType);
  int n = ValueTypeComponentCount(valueType);
  if (s < 0 || o < 0 || n <= 0 || s + n > source.results_.Count() || o + n > results_.Count())
    return false;
  for (int k = 0; k < n; ++k) {
    const TVectorItem* a = source.results_.GetItem(s + k);
    TVectorItem* b = results_.GetItem(o + k);
    b->SetMeasurementUnit(a->MeasurementUnit());
    b->SetPrecision(a->Precision());
    // The flags are replaced, not merged, so the logic and user marks of the own item become those
    // of the source.
    b->SetFlags(a->Flags());
  }
  return true;
}

// The index is used as given: "Gap" with 2 becomes "Gap[2]".
std::string TCustomCheckerTool::IndexedName(const std::string& name, int index) {
  return name + "[" + std::to_string(index) + "]";
}

}  // namespace zyl
