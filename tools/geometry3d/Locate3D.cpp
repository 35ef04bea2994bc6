/*
 * Locates 3D points from 2D points seen by several cameras. Core turns the measured points into
 * view lines, one list per usable camera, and passes the lists to MatchByIndex or
 * MatchAutomatically. Both try the largest camera groups first, test a group with IntersectLines
 * and remove the points they use from the lists, so a measured point ends in at most one match.
 * Core then computes deviations, applies the acceptance limits, sorts and numbers the matches, and
 * publishes them singly or as one mean point. The configuration methods keep the camera and point
 * references that feed this.
 */
#include "tools/geometry3d/Locate3D.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/NamedValues.h"
#include "foundation/OutsideInput.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl {

using namespace geo3d;

namespace geo3d {

// Gives no rows when d is below 1 or above n, and one row when d equals n. For n = 4 and d = 3 the
// rows are 012, 013, 023 and 123.
std::vector<std::vector<int>> OrderedSubsets(int n, int d) {
  std::vector<std::vector<int>> rows;
  if (d <= 0 || d > n) return rows;
  std::vector<int> c(d);
  for (int i = 0; i < d; ++i) c[i] = i;
  for (;;) {
    rows.push_back(c);
    // Finds the rightmost position that can still grow; position i may reach n - d + i. With n = 4
    // and d = 2, row 0 3 has its last place at the maximum 3, so the first place becomes 1 and the
    // rest is refilled upwards: 1 2.
    int i = d - 1;
    while (i >= 0 && c[i] == n - d + i) --i;
    if (i < 0) break;
    ++c[i];
    for (int j = i + 1; j < d; ++j) c[j] = c[j - 1] + 1;
  }
  return rows;
}

// Accumulates over the pairs of lines and leaves early once a limit is broken. After an early exit
// Position and MeanDistance are still zero, so a caller must look at Dropped before using them.
TLineBundle IntersectLines(ArrState state, const std::vector<Lin3f>& lines, const TBundleLimits& limits) {
  TLineBundle b;
  double sx = 0, sy = 0, sz = 0, sum = 0;
  float smallest = 0, largest = 0;
  for (size_t a = 0; a < lines.size(); ++a)
    for (size_t c = a + 1; c < lines.size(); ++c) {
      XYf params{};
      Lin3f link{};
      // A pair skipped here adds neither distance nor midpoint and isn't counted in Pairs, which
      // is the divisor of the means below.
      if (kravik::_linIntersectLin3f(state, lines[a], lines[c], params, link) < 1e-10f) continue;
      const float dist = LengthXYZf(link.d);
      // One pair that is too far apart rejects the whole bundle, however close the others are.
      if (limits.ActiveIgnoreValue && dist > limits.IgnoreValue) {
        b.Dropped = true;
        return b;
      }
      sum += dist;
      if (b.Pairs == 0 || dist < smallest) smallest = dist;
      if (b.Pairs == 0 || dist > largest) largest = dist;
      const XYZf mid = PointOnLin3f(link, 0.5f);
      sx += mid.x, sy += mid.y, sz += mid.z;
      ++b.Pairs;
      // The bound is held against the running sum, and reaching it is enough. With a bound of 10,
      // pair distances of 4, 4 and 3 are dropped at the third pair.
      if (limits.Bound >= 0 && sum >= limits.Bound) {
        b.Dropped = true;
        return b;
      }
    }
  // A bundle of parallel lines has no position.
  if (b.Pairs == 0) {
    b.Dropped = true;
    return b;
  }
  // The limit is in decibels: 10 dB allows a factor of about 3.16, so distances of 1 and 3 pass
  // while 1 and 4 don't. Two lines form a single pair, whose smallest and largest are the same, so
  // a limit of 0 dB or more can't reject them. A smallest distance of zero rejects any larger one.
  if (limits.ActiveIgnoreRatio && std::pow(10.0, limits.IgnoreRatio / 20.0) * smallest < largest) {
    b.Dropped = true;
    return b;
  }
  b.Sum = static_cast<float>(sum);
  b.MeanDistance = static_cast<float>(sum / b.Pairs);
  b.Position = {static_cast<float>(sx / b.Pairs), static_cast<float>(sy / b.Pairs), static_cast<float>(sz / b.Pairs)};
  // Needs the averaged position and therefore comes last. The other fields stay filled even when
  // this test drops the bundle.
  if (limits.ActiveZRange && (b.Position.z < limits.MinZ || b.Position.z > limits.MaxZ)) b.Dropped = true;
  return b;
}

}  // namespace geo3d

namespace {
// Red sits in the lowest byte, as the next constant shows.
const TItemColor kFuchsia = 0xFF00FF;
const TItemColor kRed = 0x0000FF;

std::string N(int i) { return std::to_string(i); }
}  // namespace

void TLocate3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  DeclareCameraLimits();
  ActiveMaxDeviationSame = AddDynBool(false, "ActiveMaxDeviationSame");
  MaxDeviationSame = AddDynFloat("MaxDeviationSame", true, 1);
  ActiveMinPointsSame = AddDynBool(false, "ActiveMinPointsSame");
  MinPointsSame = AddDynInt(2, "MinPointsSame", false);
  IncludeNumber = AddDynBool(true, "IncludeNumber");
  IncludeCoordinates = AddDynBool(true, "IncludeCoordinates");
  IncludeDeviation = AddDynBool(true, "IncludeDeviation");
  SamePoints = AddDynBool(false, "SamePoints");
  AutoMatch = AddDynBool(false, "AutoMatch");
  MaxDev3D = AddDynFloat("MaxDev3D", true, 10);
  ActiveZRange = AddDynBool(false, "ActiveZRange");
  MinZ = AddDynFloat("MinZ", true, 0);
  MaxZ = AddDynFloat("MaxZ", true, 50);
  // Point 1 alone is switched on by default.
  for (int n = 0; n < kPoints; ++n) Active[n] = AddDynBool(n == 0, "Active" + N(n + 1));
  ActivePointsTool = AddDynBool(false, "ActivePointsTool");
  for (int c = 0; c < kCameras; ++c) {
    TrackTool(PointsTools[c]);
    PointsArrays[c] = TVectorPointItem{};
    for (TVectorPointItem& r : PointRefs[c]) r = TVectorPointItem{};
  }

  // Core composes these result names from the match number, which starts at 1 and is published up
  // to kPoints.
  for (int n = 1; n <= kPoints; ++n) {
    AddPoint3DResult("Point" + N(n), "Point" + N(n), 2, "");
    AddFloatResult("Deviation" + N(n), "Deviation" + N(n), 2, "");
    AddFloatResult("CamerasUsed" + N(n), "Cameras used" + N(n), 0, "");
    AddTextResult("CamerasInUse" + N(n), "Cameras in use" + N(n), "");
    AddFloatResult("Accepted" + N(n), "Accepted" + N(n), 0, "");
  }
  AddPoint3DResult("MeanPoint", "Mean point", 2, "");
  AddFloatResult("Spread", "Spread", 2, "");
  AddFloatResult("ActivePoints", "Active points", 0, "");
  AddFloatResult("AcceptedPoints", "Accepted points", 0, "");
  AddTextResult("AllResults", "All results", "");
  AddTextResult("ToolsUsed", "ToolsUsed", "");

  TOverlayItemControlList& items = OverlayItems();
  // The endings Max, Max-1 and Max-2 must agree with what Suffix returns, as Core joins them to
  // the item names.
  items.AddItem("IncomingPoint", true, kBlue);
  items.AddItem("AcceptedPointMax", true, kLime);
  items.AddItem("AcceptedPointMax-1", true, kYellow);
  items.AddItem("AcceptedPointMax-2", true, kFuchsia);
  items.AddItem("OKDescriptionMax", true, kLime);
  items.AddItem("OKDescriptionMax-1", true, kYellow);
  items.AddItem("OKDescriptionMax-2", true, kFuchsia);
  items.AddItem("FailedPoint", true, kRed);
  items.AddItem("FailDescription", true, kRed);
}

// Recognises the result by its type, not its name, and takes the first in result order. A null
// tool or one without such a result gives an empty item.
TVectorPointItem TLocate3D::CentreArrayOf(TCustomCheckerTool* tool) {
  if (!tool) return {};
  const TVectorDescriptor& res = tool->Results();
  for (int i = 0; i < res.Count(); ++i)
    if (dynamic_cast<TXYfCenterArrVectorItem*>(res.GetItem(i)))
      return {tool, res.GetItem(i)->Name(), res.GetItem(i)->Caption(), i};
  return {};
}

// A camera is read before its points, because a point reference is read just for a camera that was
// found and a point number that is switched on; the other references stay empty. Camera index 1
// and point index 2 use the keys Cam2Tool3 and Cam2Result3.
void TLocate3D::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::ReadConfig(store, section);
  for (int c = 0; c < kCameras; ++c) {
    ReadToolKey(store, section, "3DRef" + N(c + 1), Cameras[c],
                [this](TCustomCheckerTool& t) { return IsCameraCandidate(&t); });
    for (int n = 0; n < kPoints; ++n) {
      PointRefs[c][n] = TVectorPointItem{};
      if (Cameras[c] && Active[n]->Value())
        ReadPointRef(store, section, "Cam" + N(c + 1) + "Tool" + N(n + 1), "Cam" + N(c + 1) + "Result" + N(n + 1),
                     PointRefs[c][n], false);
    }
    const std::string listTool = store.ReadString(section, "PointsTool" + N(c + 1), "");
    // The stored array name isn't used: the array is looked up again from the tool's results
    // below.
    store.ReadString(section, "PointsTool" + N(c + 1) + "AllCenters", "");
    TCustomCheckerTool* t = listTool.empty() ? nullptr : Checker().FindTool(listTool);
    // Accepts a tool that comes earlier and isn't this one, so that its points are measured before
    // Core reads them. Anything else leaves the slot null.
    PointsTools[c] = t && t != this && IsToolBefore(t) ? t : nullptr;
    PointsArrays[c] = CentreArrayOf(PointsTools[c]);
  }
  UpdateOwnReference();
}

void TLocate3D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  for (int c = 0; c < kCameras; ++c) {
    WriteToolKey(store, section, "3DRef" + N(c + 1), Cameras[c]);
    for (int n = 0; n < kPoints; ++n) {
      const std::string tk = "Cam" + N(c + 1) + "Tool" + N(n + 1), rk = "Cam" + N(c + 1) + "Result" + N(n + 1);
      // Without a camera the keys are blanked. With a camera but a point number switched off
      // neither branch runs, so whatever the store holds under these keys stays.
      if (!Cameras[c]) {
        store.WriteString(section, tk, "");
        store.WriteString(section, rk, "");
      } else if (Active[n]->Value()) {
        WritePointRef(store, section, tk, rk, PointRefs[c][n]);
      }
    }
    const bool list = Cameras[c] && PointsTools[c];
    store.WriteString(section, "PointsTool" + N(c + 1), list ? PointsTools[c]->GetName() : "");
    store.WriteString(section, "PointsTool" + N(c + 1) + "AllCenters", list ? PointsArrays[c].Name : "");
  }
}

// A direct point reference counts just while its camera is set and its point number is on. Null is
// answered before the loop and so is never compared with a reference.
bool TLocate3D::DependsOn(const TCustomCheckerTool* tool) const {
  if (TGeometry3DTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (int c = 0; c < kCameras; ++c)
    for (int n = 0; n < kPoints; ++n)
      if (Cameras[c] && Active[n]->Value() && PointRefs[c][n].Tool == tool) return true;
  return false;
}

// Clears references of switched-off points too; otherwise they would keep a pointer to the
// forgotten tool and use it once the point is switched on again.
void TLocate3D::ForgetTool(const TCustomCheckerTool* tool) {
  TGeometry3DTool::ForgetTool(tool);
  for (int c = 0; c < kCameras; ++c) {
    for (TVectorPointItem& r : PointRefs[c])
      if (r.Tool == tool) r = TVectorPointItem{};
    if (PointsArrays[c].Tool == tool) PointsArrays[c] = TVectorPointItem{};
  }
}

// Slots 0 and 2 give "(1,3,)". The trailing comma matters for Python, where "(1)" would be a
// number and "(1,)" is a tuple.
std::string TLocate3D::TMatched::CameraListText() const {
  std::string s = "(";
  for (const TCamPoint& p : Points) s += N(p.Slot + 1) + ",";
  return s + ")";
}

std::string TLocate3D::TMatched::IndexListText() const {
  std::string s = "(";
  for (const TCamPoint& p : Points) s += N(p.Index + 1) + ",";
  return s + ")";
}

// Bound keeps its default of -1, so matching by index has no limit on the sum; the automatic
// search sets its own.
TBundleLimits TLocate3D::Limits() const {
  TBundleLimits l;
  l.ActiveIgnoreValue = ActiveIgnoreValue->Value();
  l.IgnoreValue = IgnoreValue->Value();
  l.ActiveIgnoreRatio = ActiveIgnoreRatio->Value();
  l.IgnoreRatio = IgnoreRatio->Value();
  l.ActiveZRange = ActiveZRange->Value();
  l.MinZ = MinZ->Value();
  l.MaxZ = MaxZ->Value();
  return l;
}

// Joins points with the same Index. With three cameras, a point seen by the first and third fails
// the group of three and is found later in the pair of lists 0 and 2. A group rejected by the
// limits also leaves its points in place for smaller groups.
void TLocate3D::MatchByIndex(std::vector<TPointList>& lists, std::vector<TMatched>& out) {
  const int n = static_cast<int>(lists.size());
  const TBundleLimits limits = Limits();
  for (int d = n; d >= 2; --d)
    for (const std::vector<int>& row : OrderedSubsets(n, d)) {
      TPointList& first = lists[row[0]];
      size_t k = 0;
      while (k < first.size()) {
        std::vector<size_t> at{k};
        for (size_t r = 1; r < row.size(); ++r) {
          const TPointList& other = lists[row[r]];
          const auto it = std::find_if(other.begin(), other.end(),
                                       [&](const TCamPoint& p) { return p.Index == first[k].Index; });
          if (it == other.end()) break;
          at.push_back(static_cast<size_t>(it - other.begin()));
        }
        // Some list of the group lacks this number, so the first list moves on to its next point.
        if (at.size() < row.size()) {
          ++k;
          continue;
        }
        std::vector<Lin3f> lines;
        for (size_t r = 0; r < row.size(); ++r) lines.push_back(lists[row[r]][at[r]].Line);
        const TLineBundle b = IntersectLines(ArrState, lines, limits);
        if (b.Dropped) {
          ++k;
          continue;
        }
        TMatched m;
        m.Position = b.Position;
        m.Deviation3D = b.MeanDistance;
        // The match takes its points out of the lists. This includes element k of the first list,
        // so the next candidate slides into place k and k must not be advanced.
        for (size_t r = 0; r < row.size(); ++r) {
          TPointList& l = lists[row[r]];
          m.Points.push_back(l[at[r]]);
          l.erase(l.begin() + static_cast<std::ptrdiff_t>(at[r]));
        }
        out.push_back(std::move(m));
      }
    }
}

// Tries every combination of one point per list, takes out the best match and starts over with the
// rest, until a list is empty or no combination passes. The work per round is the product of the
// list lengths: four lists of 8 points mean 4096 intersections.
void TLocate3D::MatchAutomatically(std::vector<TPointList>& lists, std::vector<TMatched>& out) {
  const int n = static_cast<int>(lists.size());
  TBundleLimits limits = Limits();
  for (int d = n; d >= 2; --d)
    for (const std::vector<int>& row : OrderedSubsets(n, d)) {
      for (;;) {
        bool empty = false;
        for (int r : row) empty = empty || lists[r].empty();
        if (empty) break;
        // Set afresh for each round, because the search below changes it whenever it finds a
        // match.
        limits.Bound = MaxDev3D->Value();
        std::vector<size_t> pos(row.size(), 0), best;
        TLineBundle bestBundle;
        std::vector<Lin3f> lines(row.size());
        for (;;) {
          for (size_t r = 0; r < row.size(); ++r) lines[r] = lists[row[r]][pos[r]].Line;
          const TLineBundle b = IntersectLines(ArrState, lines, limits);
          if (!b.Dropped) {
            best = pos;
            bestBundle = b;
            limits.Bound = b.MeanDistance;
          }
          // Odometer: the last list runs fastest.
          int r = static_cast<int>(row.size()) - 1;
          while (r >= 0 && ++pos[r] == lists[row[r]].size()) pos[r--] = 0;
          // Every position has wrapped round, so all combinations were tried. With lists of 2 and
          // 3 points the order is 00, 01, 02, 10, 11, 12.
          if (r < 0) break;
        }
        // Nothing passed the limits. The lists are unchanged, so another round would find nothing
        // either.
        if (best.empty()) break;
        TMatched m;
        m.Position = bestBundle.Position;
        m.Deviation3D = bestBundle.MeanDistance;
        // The lists of a row are distinct, so erasing from one doesn't shift the positions
        // remembered for the others.
        for (size_t r = 0; r < row.size(); ++r) {
          TPointList& l = lists[row[r]];
          m.Points.push_back(l[best[r]]);
          l.erase(l.begin() + static_cast<std::ptrdiff_t>(best[r]));
        }
        out.push_back(std::move(m));
      }
    }
}

// With four lists, matches of 4, 3 and 2 cameras give Max, Max-1 and Max-2.
std::string TLocate3D::Suffix(int count, int n) {
  return count == n ? "Max" : count == n - 1 ? "Max-1" : "Max-2";
}

// Collects the view lines, matches them, judges the matches and publishes. The result is true when
// at least one match is accepted and, with SamePoints on, the mean point also keeps its limits.
bool TLocate3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  const bool listInput = ActivePointsTool->Value();
  std::vector<TPointList> lists;
  int own = -1;
  int activePoints = 0;
  std::vector<std::string> toolsUsed;
  // Captures own by reference, so own has to be set for a camera before its points are added;
  // otherwise its incoming points wouldn't be drawn. Points of other cameras aren't drawn, as
  // their pixels belong to other images.
  const auto addPoint = [&](TCustomCheckerTool& cam, int slot, int index, XYf local, TPointList& list) {
    TCamPoint p;
    p.Pixel = LocalToPixPoint(*this, ArrState, local);
    p.Line = PixToChildRay3D(cam, ArrState, p.Pixel);
    p.Slot = slot;
    p.Index = index;
    list.push_back(p);
    if (slot == own) AddOverlayPolygon({p.Pixel}, "IncomingPoint", 5, 1, 4, 3, false);
  };
  for (int c = 0; c < kCameras; ++c) {
    TCustomCheckerTool* cam = Cameras[c];
    // Skipped cameras get no list, so a position in lists isn't a camera slot. If slots 0 and 2
    // are usable, lists[1] belongs to slot 2; this is why each point carries its Slot.
    if (!cam || !cam->ProvidedReferenceKinds.Kind3D) continue;
    if (listInput) {
      if (!PointsTools[c] || !Resolved(PointsArrays[c])) continue;
      if (cam->GetImageIndex() == GetImageIndex()) own = c;
      XYfArr points;
      if (!GetReferencedXYArray(PointsArrays[c], points)) continue;
      // In list mode the number of active points is the length of the longest list.
      activePoints = std::max(activePoints, static_cast<int>(points.size()));
      lists.emplace_back();
      for (size_t k = 0; k < points.size(); ++k) addPoint(*cam, c, static_cast<int>(k), points[k], lists.back());
      toolsUsed.push_back(PointsTools[c]->GetName());
    } else {
      if (cam->GetImageIndex() == GetImageIndex()) own = c;
      // The list is added even if no point can be read for this camera, so the camera still counts
      // in the check for too few cameras and in the overlay suffix.
      lists.emplace_back();
      for (int n = 0; n < kPoints; ++n) {
        if (!Active[n]->Value()) continue;
        XYf p{};
        if (Resolved(PointRefs[c][n]) && GetReferencedPoint(PointRefs[c][n], p)) addPoint(*cam, c, n, p, lists.back());
      }
    }
  }
  if (listInput) {
    SetStringValue("ToolsUsed", PyStringTuple(toolsUsed, '"'));
  } else {
    for (TDynBool* a : Active) activePoints += a->Value() ? 1 : 0;
  }
  if (lists.size() <= 1) {
    SetStatusText("Too few active cameras");
    return false;
  }
  // The own camera is dereferenced further down to project positions into this tool's image, so a
  // run without one must end here.
  if (own < 0) {
    SetStatusText("Bad configuration: incorrect image index");
    return false;
  }

  std::vector<TMatched> located;
  if (AutoMatch->Value())
    MatchAutomatically(lists, located);
  else
    MatchByIndex(lists, located);

  // Deviation and acceptance.
  const float devPercent = DevPercent->Value();
  int accepted = 0;
  for (TMatched& m : located) {
    // The reprojection error is measured in the own camera if it took part in the match, otherwise
    // in the first camera of the match.
    const TCamPoint* ref = &m.Points.front();
    for (const TCamPoint& p : m.Points)
      if (p.Slot == own) ref = &p;
    TCustomCheckerTool& cam = *Cameras[ref->Slot];
    m.Deviation2D = DistXYf(Child3DToChildPoint(cam, ArrState, m.Position), PixToChildPoint(cam, ArrState, ref->Pixel));
    // DevPercent is the share of the line distance. At 50, a 3D deviation of 2 and a 2D deviation
    // of 4 give (100 + 200) * 0.01 = 3; at 100 the reprojection error has no effect.
    m.Deviation = (devPercent * m.Deviation3D + (100 - devPercent) * m.Deviation2D) * 0.01f;
    // A limit counts just while its switch is on, and a value equal to the limit passes. Rejected
    // matches stay in the list and are published as not accepted.
    m.Accepted = !(ActiveMaxDeviation->Value() && m.Deviation > MaxDeviation->Value()) &&
                 !(ActiveMinCameras->Value() && m.CameraCount() < MinCameras->Value());
    accepted += m.Accepted ? 1 : 0;
  }

  if (AutoMatch->Value())
    std::stable_sort(located.begin(), located.end(), [](const TMatched& a, const TMatched& b) {
      // Matches seen by more cameras come first, and the smaller deviation decides between equal
      // counts.
      if (a.CameraCount() != b.CameraCount()) return a.CameraCount() > b.CameraCount();
      return a.Deviation < b.Deviation;
    });
  else
    std::stable_sort(located.begin(), located.end(),
                     [](const TMatched& a, const TMatched& b) { return a.Points[0].Index < b.Points[0].Index; });
  // Numbering follows the sort because list mode counts the sorted places from 1. Otherwise the
  // number comes from the first point of the match: Index 2 becomes number 3.
  for (size_t i = 0; i < located.size(); ++i)
    located[i].Number = listInput ? static_cast<int>(i) + 1 : located[i].Points[0].Index + 1;

  for (const TMatched& m : located) {
    // Numbered results exist up to kPoints. Matches beyond that still count as accepted and still
    // appear in the overlay and in AllResults.
    if (m.Number > kPoints) continue;
    const std::string n = N(m.Number);
    SetPoint3DValue("Point" + n, LocalToResultPoint3D(*this, m.Position), m.Accepted);
    SetFloatValue("Deviation" + n, m.Deviation, m.Accepted);
    SetFloatValue("CamerasUsed" + n, m.CameraCount(), m.Accepted);
    SetStringValue("CamerasInUse" + n, m.CameraListText(), m.Accepted);
    SetFloatValue("Accepted" + n, m.Accepted ? 1 : 0);
  }

  const int cameras = static_cast<int>(lists.size());
  TCustomCheckerTool& ownCam = *Cameras[own];
  bool passes = accepted > 0;
  if (!SamePoints->Value()) {
    std::string all = "(";
    for (const TMatched& m : located) {
      std::string text;
      if (IncludeNumber->Value()) {
        text += N(m.Number);
        if (IncludeCoordinates->Value() || IncludeDeviation->Value()) text += ":";
        text += " ";
      }
      if (IncludeCoordinates->Value())
        text += FormatLocal("(%.2f,%.2f,%.2f) ", m.Position.x, m.Position.y, m.Position.z);
      if (IncludeDeviation->Value()) text += FormatLocal("%.2f", m.Deviation);
      // Projects into the own camera even when it didn't contribute to the match, so the point can
      // be shown in this image.
      const XYf pix = LocalToPixPoint(*this, ArrState, Child3DToChildPoint(ownCam, ArrState, m.Position));
      const std::string suffix = Suffix(m.CameraCount(), cameras);
      AddOverlayPolygon({pix}, m.Accepted ? "AcceptedPoint" + suffix : "FailedPoint", 5, 1, 1, 3, false);
      AddOverlayText(pix, m.Accepted ? "OKDescription" + suffix : "FailDescription", text);
      // The literal is formatted by FormatInvariant, unlike the overlay text: a decimal comma
      // would split one coordinate into two for a Python reader. Each entry ends in a comma, so a
      // single match still reads as a tuple.
      all += FormatInvariant(
          "{\"ok\":%d,\"index\":%d,\"cameracount\":%d,\"cameralist\":%s,\"indexlist\":%s,\"point\":(%.4f,%.4f,%.4f),"
          "\"deviation\":%.5f},",
          m.Accepted ? 1 : 0, m.Number, m.CameraCount(), m.CameraListText().c_str(), m.IndexListText().c_str(),
          m.Position.x, m.Position.y, m.Position.z, m.Deviation);
    }
    SetStringValue("AllResults", all + ")");
  } else if (accepted > 0) {
    // Averages the accepted matches; the branch condition keeps the divisor above zero. The
    // smallest camera count among them picks the overlay colour.
    double sx = 0, sy = 0, sz = 0;
    int fewest = kCameras;
    for (const TMatched& m : located)
      if (m.Accepted) {
        sx += m.Position.x, sy += m.Position.y, sz += m.Position.z;
        fewest = std::min(fewest, m.CameraCount());
      }
    const XYZf mean{static_cast<float>(sx / accepted), static_cast<float>(sy / accepted),
                    static_cast<float>(sz / accepted)};
    // The spread is the largest distance from the mean, not an average. Points at x = 0 and x = 2
    // have mean 1 and spread 1; a single point has spread 0.
    float spread = 0;
    for (const TMatched& m : located)
      if (m.Accepted) spread = std::max(spread, DistXYZf(m.Position, mean));
    PublishPoint("MeanPoint", mean);
    SetFloatValue("Spread", spread);
    std::string text;
    if (IncludeCoordinates->Value()) text += FormatLocal("(%.2f,%.2f,%.2f) ", mean.x, mean.y, mean.z);
    if (IncludeDeviation->Value()) text += FormatLocal("%.2f", spread);
    // Both limits are optional, and equality passes. With MinPointsSame at 2 and its switch on,
    // one accepted match fails the run although its mean is published.
    const bool fails = (ActiveMaxDeviationSame->Value() && spread > MaxDeviationSame->Value()) ||
                       (ActiveMinPointsSame->Value() && accepted < MinPointsSame->Value());
    const XYf pix = Point3DToPix(*this, ArrState, mean);
    const std::string suffix = Suffix(fewest, cameras);
    AddOverlayPolygon({pix}, fails ? "FailedPoint" : "AcceptedPoint" + suffix, 5, 1, 1, 3, false);
    AddOverlayText(pix, fails ? "FailDescription" : "OKDescription" + suffix, text);
    passes = !fails;
  }
  // Written for failing runs too, as long as Core got past the camera checks.
  SetFloatValue("ActivePoints", activePoints);
  SetFloatValue("AcceptedPoints", accepted);
  return passes;
}

}  // namespace zyl
