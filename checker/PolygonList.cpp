/*
 * Holds a tool's polygons as text plus parsed points, and moves, checks, saves and loads them.
 * Text enters through SetPolygonText, which checks it with PolygonTextError and either keeps its
 * points or links the polygon to a checker result of that name. Resolve looks a link up afresh at
 * each read and brings the points into the owner's coordinates, so links need an owner. Moves take
 * a placement from one polygon, build a matrix and write the moved points back as text, which ends
 * a link. Loading checks or builds everything before the current polygons are replaced.
 */
#include "checker/PolygonList.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolMapping.h"
#include "foundation/NamedValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXInifile.h"

namespace zyl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Tuple text read out as a bracket list of `kind`; other texts unchanged.
std::string ListForm(const std::string& text, int kind) {
  if (IsTupleText(text)) return TupleToList(text, kind);
  return text;
}

// The kind is the bracket index used by PolygonPointsToText: 0 for '{', 1 for '[', 2 for '('.
int KindOf(const std::string& text) {
  int kind = 2;
  ExtractList(text, 0, kind);
  return kind;
}

// The tool's own state wins; without a tool or a state of its own, the global one applies.
ArrState StateOf(const TCustomCheckerTool* tool) {
  return tool && tool->ArrState ? tool->ArrState : GlobalArrState;
}

// Direction from the first point to the second, in degrees: (0;0) to (0;1) gives 90. Fewer than
// two points give 0.
double FirstEdgeAngle(const XYfArr& p) {
  if (p.size() < 2) return 0;
  return std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 180.0 / kPi;
}

floatArr ParseFloats(const std::string& text) { return StrToFloatArr(ListForm(text, 2), 0); }

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsOpening(char c) { return c == '{' || c == '[' || c == '('; }

// Checks the points list that opens at t[i]; when it is whole, `i` moves past its closing
// bracket and the answer is empty.
std::string CheckPointsListAt(const std::string& t, size_t& i) {
  const char open = t[i];
  const char close = open == '{' ? '}' : open == '[' ? ']' : ')';
  for (++i;;) {
    while (i < t.size() && IsBlank(t[i])) ++i;
    // `i` is at the end of the text here, so this must come before any use of t[i].
    if (i >= t.size()) return std::string("the closing bracket '") + close + "' is missing";
    if (t[i] == close) {
      ++i;
      return {};
    }
    if (t[i] != '(') return std::string("'") + t[i] + "' stands where a point \"(x;y)\" should begin";
    // Searching for any bracket, not just ')', catches a point left open: in "(1;2(3;4)" the
    // search stops at the second '(' and the first point is reported.
    const size_t end = t.find_first_of("{}[]()", i + 1);
    if (end == std::string::npos || t[end] != ')')
      return "the point \"" + t.substr(i, end == std::string::npos ? std::string::npos : end - i) +
             "\" misses its closing bracket ')'";
    const std::string inner = t.substr(i + 1, end - i - 1);
    // Each part between semicolons must be a number; the last part is the one with no semicolon
    // after it.
    for (size_t b = 0;;) {
      const size_t semi = inner.find(';', b);
      const std::string part = inner.substr(b, semi == std::string::npos ? std::string::npos : semi - b);
      double v = 0;
      if (!ParseNumber(part, v)) return "the point \"(" + inner + ")\" holds \"" + part + "\", which is no number";
      if (semi == std::string::npos) break;
      b = semi + 1;
    }
    i = end + 1;
  }
}

// Tuple text as a kind-2 list, other texts as they are (as a read takes them).
std::string AsList(const std::string& text) { return ListForm(text, 2); }

}  // namespace

std::string PolygonPointsToText(const XYfArr& points, int kind) {
  static const char open[] = {'{', '[', '('};
  static const char close[] = {'}', ']', ')'};
  const int k = std::clamp(kind, 0, 2);
  std::string s(1, open[k]);
  // Five significant digits are written, so 12.3456 becomes "12.346" and text read back can differ
  // slightly from the points.
  for (const XYf& p : points) s += FormatInvariant("(%.5g;%.5g)", p.x, p.y);
  s += close[k];
  return s;
}

// Each value gets its own brackets: 1 and 2 give "((1)(2))".
std::string PolygonFloatsToText(const floatArr& values) {
  std::string s = "(";
  for (float v : values) s += FormatInvariant("(%.5g)", v);
  return s + ")";
}

// Sums the cross products of neighbouring corners, wrapping from the last to the first; `a` ends
// as twice the signed area. The unit square gives a = 2 and cx = 3, so x = 3 / (3 * 2) = 0.5. The
// sign cancels in the division, so either direction round the polygon works. Fewer than three
// points answer false with a zero centre.
bool PolygonCenterOfGravity(const XYfArr& p, XYf& center) {
  center = {0, 0};
  const size_t n = p.size();
  if (n < 3) return false;
  double a = 0, cx = 0, cy = 0;
  for (size_t i = 0; i < n; ++i) {
    const XYf& u = p[i];
    const XYf& v = p[(i + 1) % n];
    const double cross = static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    a += cross;
    cx += (static_cast<double>(u.x) + v.x) * cross;
    cy += (static_cast<double>(u.y) + v.y) * cross;
  }
  // Points on one line enclose no area, and dividing by it would fail; the mean of the corners is
  // used instead.
  if (std::fabs(a) < 1e-12) {
    double sx = 0, sy = 0;
    for (const XYf& q : p) sx += q.x, sy += q.y;
    center = {static_cast<float>(sx / n), static_cast<float>(sy / n)};
    return true;
  }
  center = {static_cast<float>(cx / (3 * a)), static_cast<float>(cy / (3 * a))};
  return true;
}

// ---- the custom records ----

void TXPolygon::SetCustomSettings(const std::string& traceText, const std::string& matchText) {
  // An empty trace still lets the match text through, since the match can exist alone.
  if (traceText.empty()) {
    CustomTrace.clear();
    CustomMatch = ParseFloats(matchText);
    return;
  }
  const floatArr v = ParseFloats(traceText);
  const size_t n = v.size();
  if (n == 0) return;
  // The branches below write up to t[20] directly, so kCustomTraceLength must be at least 21.
  floatArr t(kCustomTraceLength, 0.0f);
  t[0] = kCustomRecordVersion;
  // Bounded on both sides, so a short record leaves the remaining entries at zero.
  auto copy = [&](size_t from, size_t to, size_t count) {
    for (size_t k = 0; k < count && from + k < n && to + k < t.size(); ++k) t[to + k] = v[from + k];
  };
  floatArr match;
  bool useMatchText = false;
  // Only this layout keeps its match values in the separate text; for the others matchText is
  // ignored.
  if (n == 21 && v[0] == 4) {
    t = v;
    useMatchText = true;
  } else if (n == 24 && v[0] == 3) {
    copy(1, 1, 20);
    // The last three of the 24 values are the match values; they move out behind a version entry
    // of their own.
    match = {kCustomRecordVersion, v[21], v[22], v[23]};
  } else if (n == 21 && v[0] == 2) {
    copy(1, 1, 20);
  } else if (n == 19 && v[0] == 1) {
    copy(1, 1, 18);
    t[19] = 0;
    t[20] = 150;
  } else if (n == 6) {
    // The six values fill both entries 1 to 6 and entries 7 to 12.
    copy(0, 1, 6);
    copy(0, 7, 6);
    t[13] = 3;
  } else if (n == 14 && v[13] == 2) {
    // Everything shifts up by one to make room for the version: v[0] goes to t[1], v[12] to t[13].
    copy(0, 1, 13);
  } else {
    // the unversioned layout
    copy(0, 1, 12);
    if (n > 13) t[16] = v[13];
    if (n > 14) t[17] = v[14];
    if (n > 15) t[18] = v[15];
    t[19] = 0;
    t[20] = 150;
    // Here v[12] lands in t[14] or t[15], depending on the length and the sign of v[16]. With 17
    // values and v[16] = 1, t[14] takes v[12] and t[15] is 0; with v[16] = 0, t[14] is 50 and
    // t[15] takes v[12].
    if (n == 16) {
      t[13] = 0, t[14] = 50, t[15] = v[12];
    } else if (n == 17) {
      t[13] = v[16];
      if (v[16] > 0)
        t[14] = v[12], t[15] = 0;
      else
        t[14] = 50, t[15] = v[12];
    } else if (n == 18) {
      t[13] = v[16];
      if (v[16] > 0)
        t[14] = v[12], t[15] = v[17];
      else
        t[14] = 50, t[15] = v[12];
    } else {
      t[13] = t[14] = t[15] = 0;
    }
  }
  CustomTrace = t;
  CustomMatch = useMatchText ? ParseFloats(matchText) : match;
}

// ---- the list ----

TXPolygonList::TXPolygonList(TCustomCheckerTool* owner) : owner_(owner) {}

void TXPolygonList::SetOwner(TCustomCheckerTool* owner) {
  owner_ = owner;
  for (TXPolygon& p : items_) p.Owner = owner;
}

int TXPolygonList::Add() { return Insert(Count()); }

// An index outside the list is clamped, so -1 inserts at the front. The answer is the index really
// used, and Add relies on it.
int TXPolygonList::Insert(int i) {
  i = std::clamp(i, 0, Count());
  TXPolygon p;
  p.Owner = owner_;
  items_.insert(items_.begin() + i, std::move(p));
  return i;
}

void TXPolygonList::Delete(int i) {
  if (Valid(i)) items_.erase(items_.begin() + i);
}

// `to` is the final index of the moved polygon: moving 0 to 2 in A, B, C erases A and inserts it
// behind C, giving B, C, A.
void TXPolygonList::Move(int from, int to) {
  if (!Valid(from) || !Valid(to) || from == to) return;
  TXPolygon p = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(p));
}

// At least 2 is stored, because an angle needs one edge. A centre of gravity needs three points,
// so a smaller minimum switches it off.
void TXPolygonList::SetMinPoints(int n) {
  minPoints_ = std::max(n, 2);
  if (n < 3) useCenterOfGravity_ = false;
}

// Refused while the minimum is 2, so raise the minimum with SetMinPoints first.
void TXPolygonList::SetUseCenterOfGravity(bool on) { useCenterOfGravity_ = on && minPoints_ > 2; }

bool TXPolygonList::GetActive(int i) const { return Valid(i) && items_[static_cast<size_t>(i)].Active; }

void TXPolygonList::SetActive(int i, bool active) {
  if (Valid(i)) items_[static_cast<size_t>(i)].Active = active;
}

// The points a polygon stands for now: its own, or those of the linked result. A link whose result
// no longer exists gives no points rather than the stored ones.
XYfArr TXPolygonList::Resolve(const TXPolygon& p) const {
  if (p.LinkName.empty() || !p.Owner) return p.Points;
  TChecker& checker = p.Owner->Checker();
  TVectorItem* item = checker.FindResultItem(p.LinkName);
  if (!item) return {};
  XYfArr points;
  if (auto* arr = dynamic_cast<TXYfArrVectorItem*>(item))
    points = arr->Values();
  else
    points = StrToXYfArr(ListForm(item->GetAsText(), 2), 0);
  // A result that belongs to a tool has its points in that tool's coordinates; they are converted
  // to the owner's.
  if (TCustomCheckerTool* source = TChecker::ToolOfItem(item))
    points = ForeignToLocalXYfArr(*p.Owner, StateOf(p.Owner), points, *source);
  return points;
}

std::string TXPolygonList::GetPolygonText(int i) const {
  if (!Valid(i)) return {};
  const TXPolygon& p = items_[static_cast<size_t>(i)];
  // A linked polygon answers its resolved points here, whereas GetPolygonTextAs answers the stored
  // text, which is the result's name.
  if (p.LinkName.empty()) return ListForm(p.Text, 2);
  return PolygonPointsToText(Resolve(p), 2);
}

std::string TXPolygonList::GetPolygonTextAs(int i, int kind) const {
  if (!Valid(i)) return {};
  return ListForm(items_[static_cast<size_t>(i)].Text, kind);
}

XYfArr TXPolygonList::GetPoints(int i) const {
  if (!Valid(i)) return {};
  return Resolve(items_[static_cast<size_t>(i)]);
}

std::string PolygonTextError(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  // Blank text and text without an opening bracket pass unjudged, because they may be the name of
  // a result.
  if (b == text.size() || !IsOpening(text[b])) return {};
  const std::string t = AsList(text.substr(b));
  if (t.empty() || !IsOpening(t[0])) return "the tuple is no list of points";
  size_t i = 0;
  std::string why = CheckPointsListAt(t, i);
  while (why.empty() && i < t.size() && IsBlank(t[i])) ++i;
  if (why.empty() && i < t.size()) why = "the text goes on after the closing bracket";
  return why;
}

// Refuses a malformed text before touching the polygon. A link is made only if the owner's checker
// knows the result at this moment, so the owner must be set beforehand.
bool TXPolygonList::SetPolygonText(int i, const std::string& text) {
  if (!Valid(i) || !PolygonTextError(text).empty()) return false;
  TXPolygon& p = items_[static_cast<size_t>(i)];
  p.Text = text;
  p.Points = StrToXYfArr(ListForm(text, 2), 0);
  p.LinkName.clear();
  // a points text never names a result
  if (p.Owner && !IsBracketList(text) && !IsTupleText(text) &&
      p.Owner->Checker().FindResultItem(text))
    p.LinkName = text;
  return true;
}

// Points keep their full precision while Text holds the rounded form; SaveToText writes the
// latter.
void TXPolygonList::SetPoints(int i, const XYfArr& points) {
  if (!Valid(i)) return;
  TXPolygon& p = items_[static_cast<size_t>(i)];
  p.Points = points;
  p.Text = PolygonPointsToText(points, 2);
  p.LinkName.clear();
}

std::string TXPolygonList::GetCustomTraceText(int i) const {
  if (!Valid(i) || items_[static_cast<size_t>(i)].CustomTrace.empty()) return {};
  return PolygonFloatsToText(items_[static_cast<size_t>(i)].CustomTrace);
}

floatArr TXPolygonList::GetCustomTrace(int i) const {
  return Valid(i) ? items_[static_cast<size_t>(i)].CustomTrace : floatArr{};
}

void TXPolygonList::SetCustomTrace(int i, const floatArr& values) {
  if (Valid(i)) items_[static_cast<size_t>(i)].CustomTrace = values;
}

std::string TXPolygonList::GetCustomMatchText(int i) const {
  if (!Valid(i) || items_[static_cast<size_t>(i)].CustomMatch.empty()) return {};
  return PolygonFloatsToText(items_[static_cast<size_t>(i)].CustomMatch);
}

floatArr TXPolygonList::GetCustomMatch(int i) const {
  return Valid(i) ? items_[static_cast<size_t>(i)].CustomMatch : floatArr{};
}

void TXPolygonList::SetCustomMatch(int i, const floatArr& values) {
  if (Valid(i)) items_[static_cast<size_t>(i)].CustomMatch = values;
}

std::string TXPolygonList::SaveToText() const {
  TVrkXInifile doc("PolygonList");
  doc.WriteInteger("", "Count", Count());
  for (int i = 0; i < Count(); ++i) {
    const std::string section = std::to_string(i);
    const TXPolygon& p = items_[static_cast<size_t>(i)];
    doc.WriteBool(section, "Active", p.Active);
    // Stores the text, not the resolved points, so a linked polygon is saved under its result's
    // name and linked again on loading.
    doc.WriteString(section, "Polygon", ListForm(p.Text, 2));
    doc.WriteString(section, "Custom", GetCustomTraceText(i));
    doc.WriteString(section, "CustomMatch", GetCustomMatchText(i));
  }
  return doc.GetXml();
}

// Builds the polygons in a separate list and takes them over only at the end. The reader has the
// same owner, so that result names can be linked. Only the polygons are replaced; the minimum
// point count and the centre of gravity setting stay.
bool TXPolygonList::LoadFromText(const std::string& text) {
  TVrkXInifile doc("PolygonList");
  bool failed = false;
  doc.OnError = [&](TXVrk2*, const std::string&) { failed = true; };
  try {
    doc.SetXml(text);
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) return false;  // a damaged text keeps the polygons there are
  const int count = std::max(0, doc.ReadInteger("", "Count", 0));
  TXPolygonList reader(owner_);
  for (int i = 0; i < count; ++i) {
    const std::string section = std::to_string(i);
    reader.Add();
    reader.SetActive(i, doc.ReadBool(section, "Active", true));
    reader.SetPolygonText(i, doc.ReadString(section, "Polygon", "[]"));
    reader.Item(i).SetCustomSettings(doc.ReadString(section, "Custom", ""),
                                     doc.ReadString(section, "CustomMatch", ""));
  }
  items_ = std::move(reader.items_);
  return true;
}

bool TXPolygonList::SetPolygonsText(const std::string& text, std::string* why) {
  const std::string lists = IsTupleText(text) && !IsBracketList(text) ? TupleToList(text, 2) : text;
  // every top-level group is checked before the list changes
  std::vector<std::string> groups;
  for (size_t i = 0;;) {
    while (i < lists.size() && IsBlank(lists[i])) ++i;
    if (i >= lists.size()) break;
    const size_t start = i;
    std::string error;
    if (!IsOpening(lists[i])) {
      error = std::string("'") + lists[i] + "' stands where a polygon should begin";
    } else {
      // Counts all bracket kinds alike, just to find where the group ends; whether the kinds match
      // is left to PolygonTextError. "[(0;0)(1;0)]{(2;2)(3;3)}" splits into two groups.
      for (int depth = 0; i < lists.size(); ++i) {
        const char c = lists[i];
        depth += IsOpening(c) ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
        if (depth == 0) break;
      }
      // Steps past the closing bracket. For a group never closed, `i` is already at the end and
      // must not pass it.
      i = std::min(i + 1, lists.size());
      error = PolygonTextError(lists.substr(start, i - start));
    }
    if (!error.empty()) {
      if (why) *why = "polygon " + std::to_string(groups.size() + 1) + ": " + error;
      return false;
    }
    groups.push_back(lists.substr(start, i - start));
  }
  // Reached with no groups as well: a blank text empties the list and succeeds.
  items_.clear();
  for (const std::string& one : groups) SetPolygonText(Add(), one);
  return true;
}

std::string TXPolygonList::GetPolygonsText() const {
  std::string s;
  // No separator is needed, as SetPolygonsText ends a group where its outer bracket closes.
  for (int i = 0; i < Count(); ++i) s += GetPolygonText(i);
  return s;
}

void TXPolygonList::Assign(const TXPolygonList& other) {
  if (&other == this) return;
  // The copied polygons keep the other list's owner, so their links resolve through its checker
  // until SetOwner is called.
  items_ = other.items_;
  owner_ = other.owner_;
  useCenterOfGravity_ = other.useCenterOfGravity_;
  minPoints_ = other.minPoints_;
}

bool TXPolygonList::UsesTool(const TCustomCheckerTool* tool) const {
  // Needed because ToolOfItem can answer null, which would otherwise match a null `tool`.
  if (!tool) return false;
  for (const TXPolygon& p : items_) {
    if (p.LinkName.empty() || !p.Owner) continue;
    TVectorItem* item = p.Owner->Checker().FindResultItem(p.LinkName);
    if (item && TChecker::ToolOfItem(item) == tool) return true;
  }
  return false;
}

// False only means a bad index. A polygon with fewer points than the minimum answers true with
// origin (0;0) and angle 0.
bool TXPolygonList::GetPlacement(int i, XYf& origin, double& angle) const {
  origin = {0, 0};
  angle = 0;
  if (!Valid(i)) return false;
  const XYfArr p = GetPoints(i);
  if (static_cast<int>(p.size()) < minPoints_) return true;
  // This setting implies a minimum of at least 3, so the centre can always be computed here.
  if (useCenterOfGravity_)
    PolygonCenterOfGravity(p, origin);
  else
    origin = p[0];
  angle = FirstEdgeAngle(p);
  return true;
}

bool TXPolygonList::GetCenterOfGravity(int i, XYf& center) const {
  center = {0, 0};
  if (!Valid(i)) return false;
  return PolygonCenterOfGravity(GetPoints(i), center);
}

// Does not check the index; MoveBy does. The original bracket kind is kept, but a linked polygon
// becomes one with fixed points, since the text written back is a points list.
void TXPolygonList::MovePolygon(int i, const M33f& m) {
  const TXPolygon& p = items_[static_cast<size_t>(i)];
  const int kind = p.LinkName.empty() ? KindOf(ListForm(p.Text, 2)) : 2;
  XYfArr points = GetPoints(i);
  for (XYf& q : points) q = TransformXYf(q, m);
  SetPolygonText(i, PolygonPointsToText(points, kind));
}

bool TXPolygonList::MoveBy(int i, bool absolute, float x, float y, double angle, bool all) {
  if (!Valid(i)) return false;
  const XYfArr p = GetPoints(i);
  if (static_cast<int>(p.size()) < minPoints_) return false;
  XYf o;
  double a0 = 0;
  GetPlacement(i, o, a0);
  // An absolute angle is reached by turning the difference: 90 asked for with the first edge at 30
  // turns by 60. A relative one turns by the full 90.
  const double rotation = absolute ? angle - a0 : angle;
  // Brings the origin to zero, turns there, then shifts by (x;y). The matrix is built once, before
  // anything moves, so with `all` the polygons keep their arrangement to each other.
  const M33f m = MulM33f3(TranslationM33f(-o.x, -o.y), RotationM33f(rotation * kPi / 180.0),
                          TranslationM33f(x, y));
  if (all)
    for (int k = 0; k < Count(); ++k) MovePolygon(k, m);
  else
    MovePolygon(i, m);
  return true;
}

bool TXPolygonList::MoveAll(bool absolute, float x, float y, double angle) {
  // Polygon 0 is the reference for all; an empty list answers false.
  return MoveBy(0, absolute, x, y, angle, true);
}

bool TXPolygonList::MoveOne(int i, bool absolute, float x, float y, double angle) {
  return MoveBy(i, absolute, x, y, angle, false);
}

// The number of points decides: one gives a position, two give a position and a direction, more
// replace polygon 0 and leave the others alone. "[(10;5)(10;9)]" means position (10;5) at an
// absolute angle of 90.
bool TXPolygonList::PlaceAll(const std::string& text) {
  if (!PolygonTextError(text).empty()) return false;
  const XYfArr p = StrToXYfArr(ListForm(text, 2), 0);
  if (p.empty()) return false;
  if (p.size() == 1) return MoveAll(false, p[0].x, p[0].y, 0);
  if (p.size() == 2) return MoveAll(true, p[0].x, p[0].y, FirstEdgeAngle(p));
  if (Count() == 0) return false;  // no polygon 0 to replace
  SetPolygonText(0, text);
  return true;
}

bool TXPolygonList::PlaceOne(int i, const std::string& text) {
  if (!Valid(i) || !PolygonTextError(text).empty()) return false;
  const XYfArr p = StrToXYfArr(ListForm(text, 2), 0);
  if (p.empty()) return false;
  if (p.size() == 1) return MoveOne(i, false, p[0].x, p[0].y, 0);
  if (p.size() == 2) {
    // A polygon of fewer than three points is replaced by the two given, since they can be its new
    // shape; a larger one is moved and turned instead.
    if (GetPoints(i).size() < 3) {
      SetPolygonText(i, text);
      return true;
    }
    return MoveOne(i, true, p[0].x, p[0].y, FirstEdgeAngle(p));
  }
  SetPolygonText(i, text);
  return true;
}

}  // namespace zyl
