/*
 * Turns a list of 2D positions into 3D points by sharing them among worker threads that see the
 * same camera images. CreateCloud checks the parameters, gathers the usable cameras, builds the
 * positions and copies the settings once, then gives each worker a contiguous range and an array
 * state of its own. It joins the threads before it merges their results in worker order, so
 * outlier removal, overlays, statistics and storing run on the calling thread alone. Links to the
 * cameras and the position tool are saved by tool name and resolved again in ReadConfig.
 */
#include "tools/pointcloud/CreatePointCloud3D.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBitmap.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"
#include "platform/plenumo/PlenumoPoints.h"
#include "tools/geometry3d/ObjectPosition3D.h"

namespace zyl {

using namespace geo3d;

namespace {
// Written for an unlinked slot, and also the default when the key is absent, so both read back as
// null.
constexpr const char* kSlotNone = "None";
}

// Has to run before ReadConfig, WriteConfig or a run, because the parameter pointers are null
// until they are assigned here.
void TCreatePointCloud3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, false});
  NThreads = AddDynInt(0, "NThreads", false);
  PointPositions = AddDynInt(0, "PointPositions", false);
  GridCenter = AddDynXYf({100, 100}, "GridCenter", true);
  GridSize = AddDynXYf({100, 100}, "GridSize", true);
  GridCount = AddDynXYi({5, 5}, "GridCount", true);
  ToolCam = AddDynInt(1, "ToolCam", false);
  TemplateCam = AddDynInt(1, "TemplateCam", false);
  DeclareCameraLimits(true);
  NomZ = AddDynFloat("NomZ", true, 75);
  RangeZ = AddDynFloat("RangeZ", true, 150);
  StepZ = AddDynFloat("StepZ", true, 10);
  SkipUsed = AddDynBool(false, "SkipUsed");
  ActiveMinZCorr = AddDynBool(false, "ActiveMinZCorr");
  MinZCorr = AddDynFloat("MinZCorr", true, 150);
  StdFilter1 = AddDynBool(true, "StdFilter1");
  MinStdRatio1 = AddDynFloat("MinStdRatio1", true, 0.25f);
  Decimate1 = AddDynBool(false, "Decimate1");
  DecimatedSize1 = AddDynInt(10, "DecimatedSize1", false);
  DeclareRoiBlobSearch(*this);
  Size = AddDynXYf({20, 20}, "Size", true);
  SearchSize = AddDynXYf({40, 40}, "SearchSize", true);
  Create3DImage = AddDynBool(false, "Create3DImage");
  Image3D = AddDynString("", "3DImage", true);
  Image3DType = AddDynInt(0, "3DImageType", true);
  CreateTuple = AddDynBool(true, "CreateTuple");
  PixSize = AddDynFloat("PixSize", true, 1);
  MinMatch = AddDynFloat("MinMatch", true, 100);
  ActiveOutliers = AddDynBool(false, "ActiveOutliers");
  OutlierDistance = AddDynFloat("OutlierDistance", true, 3);
  MinNeighbourCount = AddDynInt(1, "MinNeighbourCount", true);
  PointIndex = AddDynInt(1, "PointIndex", true);
  DeclareHeightBlob(*this);
  TrackTool(PositionTool);
  AddFloatResult("PointsIn", "Points in", 0, "");
  AddFloatResult("PointsFound", "Points found", 0, "");
  AddFloatResult("OutliersRemoved", "Outliers removed", 0, "");
  AddFloatResult("PercentAccepted", "Percent accepted", 1, "");
  AddFloatResult("MinDeviation", "Min deviation", 2, "");
  AddFloatResult("MaxDeviation", "Max deviation", 2, "");
  AddFloatResult("MeanDeviation", "Mean deviation", 2, "");
  AddFloatResult("StdDeviation", "Std deviation", 2, "");
  AddTextResult("Results", "Results");
  OverlayItems().AddItem("PointIn", true, 0xFF0000);
  OverlayItems().AddItem("AcceptedPoint", true, 0x00FF00);
  OverlayItems().AddItem("FailedPoint", true, 0x0000FF);
  OverlayItems().AddItem("Blob", true, 0xFF0000);
}

void TCreatePointCloud3D::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadOlderHeightRange(store, section, *NomZ, *RangeZ);
  ReadDynParams(store, section);
  auto readTool = [&](const std::string& key, TCustomCheckerTool*& tool) {
    const std::string name = store.ReadString(section, key, kSlotNone);
    TCustomCheckerTool* t = name == kSlotNone ? nullptr : Checker().FindTool(name);
    // A link is kept only to another tool that stands before this one. An unknown name, the tool
    // itself or a later tool leaves the slot null without an error.
    tool = t && t != this && IsToolBefore(t) ? t : nullptr;
  };
  for (int i = 1; i <= kCameras; ++i) readTool("3DRef" + std::to_string(i), Cameras[i - 1]);
  readTool("Tool1", PositionTool);
  // the camera on the tool's own image is its Reference; without one it stays as read
  if (TCustomCheckerTool* own = OwnImageCamera()) SetReference(own);
}

void TCreatePointCloud3D::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  for (int i = 1; i <= kCameras; ++i)
    store.WriteString(section, "3DRef" + std::to_string(i), Cameras[i - 1] ? Cameras[i - 1]->GetName() : kSlotNone);
  store.WriteString(section, "Tool1", PositionTool ? PositionTool->GetName() : kSlotNone);
}

// The worker count is capped at n, so with at least one position no range is empty, and it never
// falls below 1, which keeps the division valid. Ten positions on four workers give q = 2 and the
// ranges {0, 2}, {2, 2}, {4, 2} and {6, 4}: the last worker takes its share and the remainder.
std::vector<std::pair<int, int>> TCreatePointCloud3D::WorkerRanges(int n, int threads) {
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1
  // before doubling.
  int w = threads >= 1 ? threads : 2 * std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  w = std::max(1, std::min({w, n, kMaxWorkers}));
  std::vector<std::pair<int, int>> r;
  const int q = n / w;
  for (int i = 0; i < w; ++i) r.push_back({i * q, i == w - 1 ? n - i * q : q});
  return r;
}

// Both counts must be at least 2, since count - 1 is the divisor; CreateCloud checks this first.
// The outer points lie on the edges of the area: centre 100, size 100 and count 5 give 50, 75,
// 100, 125 and 150.
XYfArr TCreatePointCloud3D::GridPositions(XYf centre, XYf size, XYi count) {
  XYfArr out;
  for (int i = 0; i < count.x; ++i)
    for (int j = 0; j < count.y; ++j)
      out.push_back({centre.x - size.x / 2 + i * size.x / (count.x - 1), centre.y - size.y / 2 + j * size.y / (count.y - 1)});
  return out;
}

// digits counts significant digits, not decimals: with 5, 123.456789 becomes 123.46. The comma
// follows the last point too, so a single point reads ((1,2,3,0.5,3),) and an empty list reads ().
std::string TCreatePointCloud3D::FoundPointsToTuple(const std::vector<TFoundPoint>& found, int digits) {
  const std::string d = std::to_string(digits);
  const std::string pattern = "(%." + d + "g,%." + d + "g,%." + d + "g,%." + d + "g,%d),";
  std::string out;
  out.reserve(32 * found.size() + 2);
  out += '(';
  for (const TFoundPoint& p : found) out += FormatInvariant(pattern.c_str(), p.X, p.Y, p.Z, p.Deviation, p.CameraCount);
  out += ')';
  return out;
}

// Neighbours are counted among all the points passed in, including those that turn out to be
// outliers, so the outcome does not depend on the order of the points. The survivors keep their
// order, and the outliers go behind the points already in failed.
void TCreatePointCloud3D::RemoveOutlierPoints(int k, std::vector<TFoundPoint>& found, std::vector<TFoundPoint>& failed,
                                              float r) {
  if (found.empty()) return;
  std::vector<XYZf> pts;
  pts.reserve(found.size());
  for (const TFoundPoint& p : found) pts.push_back({p.X, p.Y, p.Z});
  const plenumo::TKdTree tree(pts);
  std::vector<uint32_t> idx;
  std::vector<float> d2;
  std::vector<TFoundPoint> kept;
  const size_t need = static_cast<size_t>(std::max(k, 1));
  for (size_t j = 0; j < found.size(); ++j) {
    tree.Radius(pts[j], r, idx, d2);  // r² > squared distance, the point itself included
    size_t others = 0;
    // The search also returns the point itself, which is left out by its index and not by its
    // distance, so a second point at the same coordinates still counts as a neighbour.
    for (uint32_t i : idx) others += i != j;
    (others >= need ? kept : failed).push_back(found[j]);
  }
  found.swap(kept);
}

// Adds the new points to those already stored under the name: 100 stored and 40 found make a cloud
// of 140. With five set the deviation and camera count are stored as well, otherwise only the
// coordinates.
bool TCreatePointCloud3D::StoreCloud(const std::string& name, const std::vector<TFoundPoint>& found, bool five) {
  TBitmap* existing = Checker().FindImage(name);
  auto* arr = dynamic_cast<TArrBitmap*>(existing);
  const bool right = five ? dynamic_cast<TXYZWVfVecBitmap*>(existing) != nullptr
                          : dynamic_cast<TXYZfVecBitmap*>(existing) != nullptr;
  // An image of another type under this name is left untouched. A name without an image passes and
  // starts a new cloud.
  if (existing && !right) return false;
  // A new bitmap with the old points first (the cache frees the one it replaces).
  std::unique_ptr<TArrBitmap> bmp;
  if (five)
    bmp = std::make_unique<TXYZWVfVecBitmap>(GetFullName());
  else
    bmp = std::make_unique<TXYZfVecBitmap>(GetFullName());
  if (arr && IsArray(arr->Arr())) {
    if (five) {
      const XYZWVf* d = vecData<XYZWVf>(arr->Arr());
      AppendXYZWVfPoints(*bmp, XYZWVfArr(d, d + VecLength(arr->Arr())));
    } else {
      const XYZf* d = vecData<XYZf>(arr->Arr());
      AppendXYZfPoints(*bmp, XYZfArr(d, d + VecLength(arr->Arr())));
    }
  }
  if (five) {
    XYZWVfArr add;
    for (const TFoundPoint& p : found) add.push_back({p.X, p.Y, p.Z, p.Deviation, static_cast<float>(p.CameraCount)});
    AppendXYZWVfPoints(*bmp, add);
  } else {
    XYZfArr add;
    for (const TFoundPoint& p : found) add.push_back({p.X, p.Y, p.Z});
    AppendXYZfPoints(*bmp, add);
  }
  return Checker().SetImage(name, std::move(bmp));
}

bool TCreatePointCloud3D::Core() { return CreateCloud(); }

// Works in the order check, collect, start, join, merge. A check that fails sets the status and
// returns before a worker exists, so there is nothing to clean up.
bool TCreatePointCloud3D::CreateCloud() {
  if (!DynParamsValid()) return InvalidInput();
  // Clears the frame's diagnostics ahead of the remaining checks, so that a run stopped by them
  // does not leave the previous point on show.
  if (OnDiagnostics) OnDiagnostics(nullptr);
  TImageCache* cache = Checker().ImageCache;
  if (!cache) {
    SetStatusText("No images assigned");
    return false;
  }
  // The numbers a loop, a division or an allocation depends on.
  auto invalid = [this](const std::string& why) {
    SetStatusText("Invalid input parameter: " + why);
    return false;
  };
  const float stepZ = StepZ->Value(), rangeZ = RangeZ->Value();
  // Written as a negated comparison so that NaN is rejected too. The next check bounds the number
  // of height steps: a range of 150 at a step of 10 makes 15.
  if (!(stepZ > 0)) return invalid("StepZ must be above 0");
  if (!(rangeZ >= 0) || rangeZ / stepZ > kMaxZSteps) return invalid("RangeZ must lie within 0 and 1000000 StepZ");
  if (!(PixSize->Value() > 0)) return invalid("PixSize must be above 0");
  if (Decimate1->Value() && DecimatedSize1->Value() < 1) return invalid("DecimatedSize1 below 1");

  // The active cameras, in slot order.
  int n = 0, slots[4] = {}, refPos = 0, ref3DSlot = 0;
  TCameraModel models[5];
  const void* images[5] = {};
  bool ownImage[5] = {};
  const bool fromTool = PointPositions->Value() == 0;
  for (int slot = 1; slot <= 4; ++slot) {
    TCustomCheckerTool* t = Cameras[slot - 1];
    // An empty slot, a tool without a 3D reference or one whose reference is not valid is passed
    // over quietly; it matters only if fewer than two cameras remain. A missing image of an
    // accepted camera ends the run.
    if (!t || !t->ProvidedReferenceKinds.Kind3D || !t->ReferenceValid) continue;
    slots[n++] = slot;
    if (t->GetImageIndex() == GetImageIndex()) {
      // The camera on this tool's own image becomes the 3D reference, in whose image the markers
      // are drawn later. If several share that image, the last slot is taken.
      ref3DSlot = slot;
      ownImage[slot] = true;
    }
    images[slot] = cache->GetMatrix(t->GetImageIndex(), 3);
    if (!images[slot]) {
      SetStatusText("Missing image");
      return false;
    }
    // n has already been raised for this camera, so refPos is its position counted from 1 among
    // the active cameras, and 0 still means none was found.
    if (fromTool && PositionTool && t->GetImageIndex() == PositionTool->GetImageIndex()) refPos = n;
    models[slot] = TCameraModel::Of(*t);
  }
  if (!fromTool) refPos = ToolCam->Value();
  if (n < 2) {
    SetStatusText("Too few active cameras");
    return false;
  }
  if (!ref3DSlot) {
    SetStatusText("No valid 3D reference");
    return false;
  }
  if (refPos < 1 || refPos > n) {
    SetStatusText("Linked tool in wrong image");
    return false;
  }
  // firstT and lastT are positions counted from 1. For SearchType 0, a TemplateCam of 0 covers
  // every active camera and another value is a slot number to be translated: with slots 1, 3 and 4
  // active, 3 becomes position 2. Other search types stay at position 1.
  int firstT = 1, lastT = 1;
  if (SearchType->Value() != 0) {
    firstT = lastT = 1;
  } else if (TemplateCam->Value() == 0) {
    lastT = n;
  } else {
    firstT = 0;
    for (int i = 0; i < n; ++i)
      if (slots[i] == TemplateCam->Value()) firstT = i + 1;
    if (!firstT) {
      SetStatusText("Template camera invalid");
      return false;
    }
    lastT = firstT;
  }
  // The positions.
  XYfArr points;
  if (!fromTool) {
    const XYi count = GridCount->Value();
    // A count of 0 or less gives no grid point; a count of 1 has no spacing.
    if (count.x > 0 && count.y > 0) {
      if (count.x < 2 || count.y < 2) return invalid("GridCount below 2");
      // Multiplied as double, because 100000 by 100000 would already overflow an int before the
      // comparison.
      if (static_cast<double>(count.x) * count.y > kMaxPositions) return invalid("GridCount above 10000000 points");
      points = GridPositions(GridCenter->Value(), GridSize->Value(), count);
    }
  } else {
    std::string text;
    bool valid = false;
    if (!PositionTool || !PositionTool->GetStringValue("AllCenters", text, valid) || text.empty()) {
      SetStatusText("Wrong format for linked tool result");
      return false;
    }
    int kind = 0;
    points = StrToXYfArrWithKind(TupleToList(text, 2), 0, kind);
  }
  if (points.empty()) {
    SetStatusText("No points");
    return false;
  }
  const int N = static_cast<int>(points.size());
  // PointIndex counts from 1 and the workers from 0; -1 matches no position while the frame is
  // closed.
  const int showIndex = ConfigFrameOpen ? PointIndex->Value() - 1 : -1;

  // Everything the workers read, taken here.
  TCPCSettings s;
  s.NomZ = NomZ->Value();
  s.RangeZ = rangeZ;
  s.StepZ = stepZ;
  s.SkipUsed = SkipUsed->Value();
  s.ActiveMinZCorr = ActiveMinZCorr->Value();
  s.MinZCorr = MinZCorr->Value();
  s.StdFilter1 = StdFilter1->Value();
  s.MinStdRatio1 = MinStdRatio1->Value();
  s.Decimate1 = Decimate1->Value();
  s.DecimatedSize1 = DecimatedSize1->Value();
  s.StretchContrast = StretchContrast->Value();
  s.PercentLevel = PercentLevel->Value();
  s.MinDist = MinDist->Value();
  s.SearchType = SearchType->Value();
  s.ThresholdType = ThresholdType->Value();
  s.MinThreshold = MinThreshold->Value();
  s.MaxThreshold = MaxThreshold->Value();
  s.Bimodal = Bimodal->Value();
  s.ThresholdPosition = ThresholdPosition->Value();
  s.Morph = Morph->Value();
  s.Smooth = Smooth->Value();
  s.BlobSelect = BlobSelect->Value();
  s.ActiveBlobCircularity = ActiveBlobCircularity->Value();
  s.BlobCircularity = BlobCircularity->Value();
  s.ActiveBlobSize = ActiveBlobSize->Value();
  s.MinBlobSize = MinBlobSize->Value();
  s.MaxBlobSize = MaxBlobSize->Value();
  s.StdFilter = StdFilter->Value();
  s.MinStdRatio = MinStdRatio->Value();
  s.Size = Size->Value();
  s.SearchSize = SearchSize->Value();
  s.PixSize = PixSize->Value();
  s.MinMatch = MinMatch->Value();
  s.ActiveMaxDeviation = ActiveMaxDeviation->Value();
  s.MaxDeviation = MaxDeviation->Value();
  s.ActiveIgnoreRatio = ActiveIgnoreRatio->Value();
  s.IgnoreRatio = IgnoreRatio->Value();
  s.ActiveIgnoreValue = ActiveIgnoreValue->Value();
  s.IgnoreValue = IgnoreValue->Value();
  s.ActiveMinCameras = ActiveMinCameras->Value();
  s.MinCameras = MinCameras->Value();
  s.DevPercent = DevPercent->Value();
  s.ActiveHeightBlob = ActiveHeightBlob->Value();
  s.HeightMinThreshold = HeightMinThreshold->Value();
  s.HeightMaxThreshold = HeightMaxThreshold->Value();
  s.HeightMorph = HeightMorph->Value();
  s.HeightSmooth = HeightSmooth->Value();
  s.ActiveHeightBlobCircularity = ActiveHeightBlobCircularity->Value();
  s.HeightBlobCircularity = HeightBlobCircularity->Value();
  s.ActiveHeightBlobSize = ActiveHeightBlobSize->Value();
  s.HeightMinBlobSize = HeightMinBlobSize->Value();
  s.HeightMaxBlobSize = HeightMaxBlobSize->Value();
  const TCameraModel owner = TCameraModel::Of(*this);

  const std::vector<std::pair<int, int>> ranges = WorkerRanges(N, NThreads->Value());
  std::vector<std::unique_ptr<TCPCThread>> workers;
  for (const auto& [first, count] : ranges) {
    auto w = std::make_unique<TCPCThread>();
    w->SingleThread = ranges.size() == 1;
    // Each worker gets a separate state, so the threads do not share ArrState and an error can be
    // traced to the worker it arose in. The log and error functions are taken over from the tool's
    // state.
    w->OwnState = kravik::newArrState(0, 0, 0);
    if (w->OwnState && ArrState) {
      kravik::_setLogFunc(w->OwnState, ArrState->logFunc);
      kravik::_setErrFunc(w->OwnState, ArrState->errFunc);
    }
    // Settings, owner, points and camera models are locals handed over by pointer. They must
    // neither change nor go out of scope before the join; points in particular must not be
    // resized.
    w->Settings = &s;
    w->Owner = &owner;
    w->FirstPoint = first;
    w->PointCount = count;
    w->Points = &points;
    w->CamCount = n;
    std::copy(slots, slots + 4, w->CamSlots);
    w->FirstTemplatePos = firstT;
    w->LastTemplatePos = lastT;
    w->RefCamPos = refPos;
    for (int slot = 1; slot <= 4; ++slot) {
      w->Cameras[slot] = &models[slot];
      w->CamImages[slot] = images[slot];
      w->OwnImageSlot[slot] = ownImage[slot];
    }
    w->Ref3DSlot = ref3DSlot;
    w->ShowIndex = showIndex;
    workers.push_back(std::move(w));
  }
  {
    std::vector<std::thread> threads;
    threads.reserve(workers.size());
    for (auto& w : workers)
      if (w->OwnState) threads.emplace_back([p = w.get()] { p->Execute(); });
    for (std::thread& t : threads) t.join();
  }

  // The merge, in worker order.
  double sum = 0, sumSq = 0;
  // Starts near the top of the float range so that the first real deviation replaces it.
  float minDev = 3.4e38f, maxDev = 0;
  std::vector<TFoundPoint> found, failed;
  int results = 0;
  for (auto& w : workers) {
    // An error left in a worker's own state makes its points unreliable.
    if (w->OwnState && w->Succeeded)
      if (const char* err = kravik::_errStr(w->OwnState)) {
        w->Succeeded = false;
        w->ErrorText = std::string("Kravik ERROR: ") + err;
      }
    if (!w->OwnState) {
      w->Succeeded = false;
      w->ErrorText = "no array state";
    }
    // A failed worker costs only the points of its own range: its error is reported, the others
    // are still merged, and PercentAccepted is still taken over all N positions.
    if (w->Succeeded) {
      if (w->AnyResult) {
        minDev = std::min(minDev, w->MinDev);
        maxDev = std::max(maxDev, w->MaxDev);
      }
      sum += w->SumDev;
      sumSq += w->SumSqDev;
      // Found and failed points both count here, and the number serves as the divisor for the
      // deviation sums.
      results += static_cast<int>(w->Found.size() + w->Failed.size());
      found.insert(found.end(), w->Found.begin(), w->Found.end());
      failed.insert(failed.end(), w->Failed.begin(), w->Failed.end());
      if (!w->PointInPix.empty()) AddOverlayPolygon(w->PointInPix, "PointIn", 5, 1, 3, 3, false);
      for (const XYfArr& poly : w->BlobPolygons) AddOverlayPolygon(poly, "Blob", 0, 1, 0, 0, true);
      if (w->ShowPoint && OnDiagnostics) {
        // d lives only during the callback, so a receiver that needs the data later has to copy
        // it.
        TCPCDiagnostics d;
        d.X = w->ShowX;
        d.Y = w->ShowY;
        d.MatchCurve = w->MatchCurve;
        for (int slot = 0; slot < 5; ++slot) {
          d.ZWindows[slot] = w->ZWindows[slot];
          d.FinalWindows[slot] = w->FinalWindows[slot];
          d.CamBlobPolygons[slot] = w->CamBlobPolygons[slot];
          d.HeightBlobPolygons[slot] = w->HeightBlobPolygons[slot];
        }
        OnDiagnostics(&d);
      }
    } else {
      ReportError("Thread error:" + w->ErrorText);
    }
    // Deleted last, on success and failure alike, after the state's error text has been copied
    // into ErrorText.
    if (w->OwnState) kravik::delArrState(w->OwnState, nullptr);
    w->OwnState = nullptr;
  }
  workers.clear();

  const size_t before = found.size();
  // The deviation sums are already complete, so moving outliers to failed lowers PointsFound but
  // leaves the deviation statistics as they were.
  if (ActiveOutliers->Value()) RemoveOutlierPoints(MinNeighbourCount->Value(), found, failed, OutlierDistance->Value());
  SetFloatValue("OutliersRemoved", static_cast<double>(before - found.size()));
  // Markers at their pixels in the 3D reference camera's image.
  const TCameraModel& ref3D = models[ref3DSlot];
  // Goes from the 3D reference into the camera's local frame and from there to pixels.
  auto pixels = [&](const std::vector<TFoundPoint>& pts) {
    XYfArr out;
    for (const TFoundPoint& p : pts) out.push_back(ref3D.LocalToPix(ArrState, ref3D.Child3DToLocal(ArrState, {p.X, p.Y, p.Z})));
    return out;
  };
  if (!found.empty()) AddOverlayPolygon(pixels(found), "AcceptedPoint", 5, 1, 5, 3, false);
  if (!failed.empty()) AddOverlayPolygon(pixels(failed), "FailedPoint", 5, 1, 5, 3, false);
  SetFloatValue("PointsIn", N);
  SetFloatValue("PointsFound", static_cast<double>(found.size()));
  // N is at least 1 here because an empty position list has already returned; 40 points from 160
  // positions give 25.
  SetFloatValue("PercentAccepted", found.size() * 100.0 / N);
  if (CreateTuple->Value()) SetStringValue("Results", FoundPointsToTuple(found));
  SetFloatValue("MinDeviation", minDev);
  SetFloatValue("MaxDeviation", maxDev);
  // The statistics of the points that got a result, over their number.
  if (results > 0) SetFloatValue("MeanDeviation", sum / results);
  if (results > 1) {
    const double mean = sum / results;
    // The root of the mean square less the squared mean: deviations 1 and 3 give 10 / 2 - 2 * 2 =
    // 1, so the result is 1. Rounding can push the difference slightly below zero, and the bound
    // keeps the root from becoming NaN.
    SetFloatValue("StdDeviation", std::sqrt(std::max(0.0, sumSq / results - mean * mean)));
  }
  // Storing has no influence on the outcome of the run, which depends on found points alone.
  if (!found.empty() && Create3DImage->Value()) StoreCloud(Image3D->Value(), found, Image3DType->Value() != 0);
  return !found.empty();
}

}  // namespace zyl
