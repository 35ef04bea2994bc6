/*
 * Renders the points of an oriented box as an 8-bit depth map and turns map points back into 3D.
 * TExtractMap3D::Core derives box coordinates from the view line, keeps one depth per cell, fills
 * gaps from neighbouring cells and stores the image. ExecuteCmd undoes that rendering with the
 * transforms and flags Core left in the object, so its answers belong to the last run, and a
 * change to one side needs the matching change on the other. TMapTo3D samples the image, sends
 * each pixel to the map tool as a text command and moves the answers into the frame of its
 * results.
 */
#include "tools/pointcloud/ExtractMap3D.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "checker/ToolPickers.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

using namespace geo3d;

namespace pc3d {

// Points are row vectors, p' = p·A + t, so the inverse is p = p'·A⁻¹ − t·A⁻¹. A sits in elements 0
// to 2, 4 to 6 and 8 to 10, t in 12 to 14.
M44f InvertAffineM44f(const M44f& m) {
  const M33f a{{m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]}};
  const M33f ai = InvertMatrix33(a);
  const XYZf t = XYZfMulM33f({m.m[12], m.m[13], m.m[14]}, ai);
  return M44f{{ai.m[0], ai.m[1], ai.m[2], 0, ai.m[3], ai.m[4], ai.m[5], 0, ai.m[6], ai.m[7], ai.m[8], 0, -t.x, -t.y,
               -t.z, 1}};
}

float BilinearGrey(const void* image, float x, float y) {
  const int rows = MatrRows(image), cols = MatrCols(image);
  // x is the row and y the column. The negated test sends NaN to 0 as well, before the casts to
  // int.
  if (!(x >= 0 && x <= rows - 1 && y >= 0 && y <= cols - 1)) return 0;
  const int r0 = std::min(static_cast<int>(x), rows - 1), c0 = std::min(static_cast<int>(y), cols - 1);
  // On the last row or column the second neighbour falls back onto the first, so nothing is read
  // past the edge. Inside, x = 2.25 weighs row 2 with 0.75 and row 3 with 0.25.
  const int r1 = std::min(r0 + 1, rows - 1), c1 = std::min(c0 + 1, cols - 1);
  const float fr = x - r0, fc = y - c0;
  auto at = [&](int r, int c) { return static_cast<float>(matrRow<uint8_t>(image, r)[c]); };
  return (1 - fr) * ((1 - fc) * at(r0, c0) + fc * at(r0, c1)) + fr * ((1 - fc) * at(r1, c0) + fc * at(r1, c1));
}

}  // namespace pc3d

// ---- TExtractMap3D ----------------------------------------------------------------------------

void TExtractMap3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({true, false}, {true, true});
  ViewLineType = AddDynInt(0, "ViewLineType", false);
  LineEnd = AddDynInt(0, "LineEnd", true);
  LineDirection = AddDynInt(0, "LineDirection", true);
  Start = AddDynXYZf({0, 0, 0}, "Start", true);
  Dir = AddDynXYZf({0, 0, 100}, "Dir", true);
  ParallelAxis = AddDynInt(2, "ParallelAxis", true);
  ViewDirection = AddDynInt(0, "ViewDirection", false);
  Center = AddDynXYZf({0, 0, 0}, "Center", true);
  Size = AddDynXYZf({100, 100, 100}, "Size", true);
  Decimation = AddDynInt(1, "Decimation", true);
  ActiveContrast = AddDynBool(false, "ActiveContrast");
  Contrast = AddDynXYf({5, 10000}, "Contrast", true);
  Destination = AddDynString("", "Destination", false);
  OutSize = AddDynXYi({256, 256}, "OutSize", true);
  DynamicFilter = AddDynBool(true, "DynamicFilter");
  SeparateFilter = AddDynBool(false, "SeparateFilter");
  FilterSize = AddDynXYi({2, 2}, "FilterSize", true);
  AcceptType = AddDynInt(0, "AcceptType", true);
  MinAcceptPercent = AddDynInt(50, "MinAcceptPercent", true);
  MinAcceptCount = AddDynInt(7, "MinAcceptCount", true);
  OutputValues = AddDynInt(0, "OutputValues", true);
  Link(Line, TLinkKind::Line3D, "Tool1", "Result1", {}, [this] { return ViewLineType->Value() == 0; });
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("Points", false, 0xFFFFFF);
  AddFloatResult("PointCount", "Point count", 0, "");
  AddPointResult("Pitch", "Pitch", 2, "");
  AddFloatResult("HeightStep", "Height step", 2, "");
  AddFloatResult("HeightOffset", "Height offset", 2, "");
}

// The single number and its link are taken out of the store before ReadDynParams runs and are put
// into both halves of the pair afterwards, so that read cannot replace them. The store handed in
// is changed by this.
void TExtractMap3D::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const bool legacy = store.ValueExists(section, "FilterSize");
  int size = 2;
  std::string link;
  if (legacy) {
    size = store.ReadInteger(section, "FilterSize", 2);
    link = store.ReadString(section, "FilterSizeVI", "");
    store.DeleteKey(section, "FilterSize");
    store.DeleteKey(section, "FilterSizeVI");
  }
  ReadDynParams(store, section);
  if (legacy) {
    for (TDynInt* c : {FilterSize->X, FilterSize->Y}) {
      c->Constant = size;
      // Any link the parameter read has set is dropped first; the old link, if there was one, then
      // drives both halves.
      c->SetLinkedItem(nullptr);
      if (!link.empty()) c->FromText(link);
    }
  }
  ReadLinks(store, section);
}

bool TExtractMap3D::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (!cmd.IsCommand("MAPTO3D") || !cmd.HasKey("VALUE")) return TPointCloud3DTool::ExecuteCmd(cmd, answer);
  const XYZf in = StrToXYZf(cmd.GetValue("VALUE"));
  // Core's steps are undone in reverse: metric map point to pixel, grey value to depth value,
  // mirrored row to box row, then box and cloud coordinates. The first step needs the ChildSystem
  // that Core set together with the map.
  XYf rc = TransformXYf({in.x, in.y}, InvertMatrix33(ChildSystem));
  float v = InvertValues ? 255 - in.z : in.z;
  // The rows of a map seen towards +z run mirrored: back to the box's order first.
  if (Mirrored) rc.x = static_cast<float>(MapRows - 1) - rc.x;
  const XYZf box = TransformXYZfM44f({rc.x, rc.y, v}, pc3d::InvertAffineM44f(MapTransform));
  answer = XYZfToStr(TransformXYZfM43f(box, MapPose), 6, ';');
  return true;
}

bool TExtractMap3D::Core() {
  Checker().SetImage(Destination->Value(), nullptr);
  if (!DynParamsValid()) return InvalidInput();
  InvertValues = OutputValues->Value() == 1;
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsArray(cloud)) return false;
  // The numbers a division, a loop or an allocation depends on.
  const XYZf size = Size->Value();
  const XYi out = OutSize->Value(), filter = FilterSize->Value();
  const int n = Decimation->Value();
  if (n < 1) return InvalidSetting("Decimation below 1");
  // Written as negated comparisons so that NaN is refused too; the sizes are divisors further
  // down.
  if (!(size.x > 0) || !(size.y > 0) || !(size.z > 0)) return InvalidSetting("Size must be above 0");
  if (out.x < 1 || out.y < 1 || out.x > kMaxOutSize || out.y > kMaxOutSize)
    return InvalidSetting("OutSize outside 1 to 16384");
  if (filter.x < 0 || filter.y < 0 || filter.x > kMaxFilter || filter.y > kMaxFilter)
    return InvalidSetting("FilterSize outside 0 to 1000");

  // The view line: origin, direction and side.
  XYZf O{0, 0, 0}, d{0, 0, 1}, centre = Center->Value();
  bool towardsNegative = true;
  switch (ViewLineType->Value()) {
    case 0: {
      if (!Ready(Line)) return false;
      Lin3f l;
      // A line without length has no direction to look along and is refused before its ends are
      // used.
      if (!FetchLine(Line, l) || SameXYZf(l.d, {0, 0, 0}, 1e-4)) return InvalidInput();
      const int end = LineEnd->Value();
      // The box origin is the line's midpoint for 1, its end for 2 and its start for any other
      // value.
      O = end == 1 ? PointOnLin3f(l, 0.5f) : end == 2 ? Lin3fEnd(l) : l.p;
      d = l.d;
      if (LineDirection->Value() == 0) {
        d = NegXYZf(d);
        centre = NegXYZf(centre);
      }
      break;
    }
    case 1:
      O = Start->Value();
      d = NegXYZf(UnitXYZf(Dir->Value()));
      centre = NegXYZf(centre);
      break;
    default: {
      const int axis = ParallelAxis->Value();
      d = axis == 0 ? XYZf{1, 0, 0} : axis == 1 ? XYZf{0, 1, 0} : XYZf{0, 0, 1};
      towardsNegative = ViewDirection->Value() == 0;
      break;
    }
  }
  // Depth values fall from 256 to 0 as z grows through the box. Looking towards −z, the nearest
  // surface has the smallest value, so the flip is needed to make it the brightest; looking
  // towards +z it already has the largest. OutputValues 1 reverses the outcome in both cases.
  if (towardsNegative) InvertValues = !InvertValues;
  const XYZf w = UnitXYZf(d);
  if (SameXYZf(w, {0, 0, 0}, 1e-4)) return false;
  // A helper direction not parallel to w is needed for the cross products. Rotating the components
  // of w gives one unless all three are equal, and doubling u.x covers that case. For w = (0, 0,
  // 1), u is (1, 0, 0), a is (0, 1, 0) and b is (1, 0, 0), so the box axes match x, y and z.
  XYZf u{w.z, w.x, w.y};
  if (SameXYZf(u, w, 1e-4)) u.x *= 2;
  const XYZf a = UnitXYZf(CrossXYZf(w, u)), b = UnitXYZf(CrossXYZf(a, w));
  const M43f toView = MakeM43fRotatedOffset(M33fFromColumns(b, a, w), NegXYZf(O));
  // The factors apply from left to right: the 3D reference is undone, the point is turned into the
  // view axes around O, and the box centre moves to the origin. The box test below can then
  // compare absolute values with the half size.
  const M43f toBox = MulM43f3(InvertM43f(GetReference3D()), toView, MakeM43f(IdentityM33f, NegXYZf(centre)));
  MapPose = InvertM43f(toBox);
  Mirrored = !towardsNegative;
  MapRows = out.x;
  const XYZf half = ScaleXYZf(size, 0.5f);
  DrawBox3D("ROI", MapPose, {0, 0, 0}, half);

  // The sampled points inside the box (inclusive), in box coordinates.
  const bool five = ArrElemType(cloud) == kravik::t::XYZWVf;
  if (!five && ArrElemType(cloud) != kravik::t::XYZf) return false;
  // Only the five-float element has a fourth value to compare with the band; for XYZf, p[3] would
  // already belong to the next point.
  const bool contrast = five && ActiveContrast->Value();
  const XYf band = Contrast->Value();
  std::vector<XYZf> selected;
  auto take = [&](const float* p) {
    const XYZf q = TransformXYZfM43f({p[0], p[1], p[2]}, toBox);
    // The negated test also drops points with NaN coordinates, which could not be rounded to a
    // cell later.
    if (!(std::fabs(q.x) <= half.x && std::fabs(q.y) <= half.y && std::fabs(q.z) <= half.z)) return;
    if (contrast && !(band.x <= p[3] && p[3] <= band.y)) return;
    selected.push_back(q);
  };
  const size_t step = five ? 5 : 3;
  if (IsMatrixArray(cloud)) {
    for (int r = 0; r < MatrRows(cloud); r += n) {
      const float* row = matrRow<float>(cloud, r);
      for (int c = 0; c < MatrCols(cloud); c += n) take(row + step * static_cast<size_t>(c));
    }
  } else {
    // An unordered cloud has no rows to skip, so it is thinned by n² to match the grid case:
    // Decimation 3 keeps one point in nine either way.
    const int stride = n * n;
    for (int i = 0; i < VecLength(cloud); i += stride) take(vecData<float>(cloud) + step * static_cast<size_t>(i));
  }
  // The selected points are copies in box coordinates, so the image can be let go here; cloud must
  // not be read below.
  access.Release();
  std::vector<XYZf> shown;
  shown.reserve(selected.size());
  for (const XYZf& q : selected) shown.push_back(TransformXYZfM43f(q, MapPose));
  ScenePoints(shown, "Points", true);

  // Box coordinates go to row, column and depth value. With size 100 and 256 rows, x = −50 gives
  // row 0 and x = 50 gives 256, which the clamp below brings back to 255. In depth, z = 50 gives 0
  // and z = −50 gives 256, clamped to 255.
  MapTransform = MulM44f(MulM44f(TranslationM44fXYZf(half), ScalingM44f(out.x / size.x, out.y / size.y, -256 / size.z)),
                         TranslationM44f(0, 0, 256));
  // The depth map: −1 empty; the value nearest to the viewer kept.
  const int R = out.x, C = out.y;
  std::vector<float> depth(static_cast<size_t>(R) * C, -1.0f);
  for (const XYZf& q : selected) {
    const XYZf m = TransformXYZfM44f(q, MapTransform);
    int row = std::clamp(static_cast<int>(std::nearbyint(m.x)), 0, R - 1);
    // ExecuteCmd reverses this flip through Mirrored and MapRows.
    if (!towardsNegative) row = R - 1 - row;
    const int col = std::clamp(static_cast<int>(std::nearbyint(m.y)), 0, C - 1);
    const float v = std::clamp(m.z, 0.0f, 255.0f);
    float& cell = depth[static_cast<size_t>(row) * C + col];
    // The smaller value is nearer when looking towards −z, the larger one when looking towards +z.
    // A negative cell is still empty and takes any value.
    if (cell < 0 || (towardsNegative ? v <= cell : v > cell)) cell = v;
  }
  // Window sums of the values and of their count.
  std::vector<double> sum(static_cast<size_t>(R + 1) * (C + 1), 0.0), cnt(sum.size(), 0.0);
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      const float g = depth[static_cast<size_t>(r) * C + c];
      const size_t i = static_cast<size_t>(r + 1) * (C + 1) + (c + 1);
      sum[i] = sum[i - 1] + sum[i - (C + 1)] - sum[i - (C + 2)] + (g >= 0 ? g : 0);
      cnt[i] = cnt[i - 1] + cnt[i - (C + 1)] - cnt[i - (C + 2)] + (g >= 0 ? 1 : 0);
    }
  // kx and ky are half sizes and the window is cut off at the map border: at cell (0, 0) with half
  // sizes of 2 it covers 3 × 3 cells. Four table lookups give the sum whatever the window size.
  auto window = [&](const std::vector<double>& t, int r, int c, int kx, int ky) {
    const int r0 = std::max(0, r - kx), r1 = std::min(R, r + kx + 1), c0 = std::max(0, c - ky), c1 = std::min(C, c + ky + 1);
    return t[static_cast<size_t>(r1) * (C + 1) + c1] - t[static_cast<size_t>(r0) * (C + 1) + c1] -
           t[static_cast<size_t>(r1) * (C + 1) + c0] + t[static_cast<size_t>(r0) * (C + 1) + c0];
  };
  const bool byCount = AcceptType->Value() == 1;
  // The percentage refers to the full window, also where the border cuts it. Half sizes of 2 at 50
  // percent ask for 12 of 25 cells (12.5 rounds to even), which the 9 cells left in a corner
  // cannot reach.
  auto needed = [&](int kx, int ky) {
    return byCount ? static_cast<double>(MinAcceptCount->Value())
                   : std::nearbyint(MinAcceptPercent->Value() * (2.0 * kx + 1) * (2.0 * ky + 1) / 100);
  };
  void* map = NewMatrAlign(ArrState, kravik::t::uint8, R, C);
  if (!map) return false;
  auto write = [&](int r, int c, double g) {
    const int v = static_cast<int>(std::nearbyint(g));
    matrRow<uint8_t>(map, r)[c] = static_cast<uint8_t>(std::clamp(InvertValues ? 255 - v : v, 0, 255));
  };
  const bool dynamic = DynamicFilter->Value();
  const double fullNeed = needed(filter.x, filter.y);
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      // A cell that gets no value stays 0, whichever way the values run, because this bypasses the
      // inversion in write.
      matrRow<uint8_t>(map, r)[c] = 0;
      const float g = depth[static_cast<size_t>(r) * C + c];
      if (dynamic) {
        // The dynamic filter leaves measured cells as they are and only fills gaps, using the
        // smallest window with enough filled cells. With half sizes of 2 and 50 percent it first
        // asks for 4 of 9 cells, then for 12 of 25. Half sizes of 0 fill nothing.
        if (g >= 0) {
          write(r, c, g);
          continue;
        }
        for (int k = 1; k <= std::max(filter.x, filter.y); ++k) {
          const int kx = std::min(filter.x, k), ky = std::min(filter.y, k);
          const double have = window(cnt, r, c, kx, ky);
          // The test for at least one cell keeps the division valid when the required number is 0.
          if (have >= 1 && have >= needed(kx, ky)) {
            write(r, c, window(sum, r, c, kx, ky) / have);
            break;
          }
        }
      } else {
        const double have = window(cnt, r, c, filter.x, filter.y);
        // Here every cell becomes a window mean, measured ones included, and a measured cell with
        // too few filled neighbours ends up 0.
        if (have >= 1 && have >= fullNeed) write(r, c, window(sum, r, c, filter.x, filter.y) / have);
      }
    }
  // Results of this run, and the map's own 2D system (pixel → metric map-plane coordinates).
  SetFloatValue("PointCount", static_cast<double>(selected.size()));
  SetFloatValue("HeightStep", size.z / 256);
  SetFloatValue("HeightOffset", centre.z - size.z / 2);
  SetPointValue("Pitch", {size.x / out.x, size.y / out.y});
  // The middle of the map becomes the origin and pixels become metric units. With 256 rows and
  // size 100, row 0 lies at −127.5 · 100 / 256, about −49.8.
  ChildSystem = MulM33f(TranslationM33f((1.0f - out.x) / 2, (1.0f - out.y) / 2),
                        ScalingM33f(size.x / out.x, size.y / out.y));
  std::unique_ptr<TBitmap> bmp = ArrayToBitmap(map);
  return bmp && Checker().SetImage(Destination->Value(), std::move(bmp));
}

// ---- TMapTo3D -----------------------------------------------------------------------------------

void TMapTo3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  Type = AddDynInt(0, "Type", false);
  MapTool = nullptr;
  PointRef = LineRef = PolygonRef = TVectorPointItem{};
  OverlayItems().AddItem("Point", true, kYellow);
  OverlayItems().AddItem("Line", true, kYellow);
  OverlayItems().AddItem("Polygon", true, kYellow);
  AddPoint3DResult("Point", "Point", 2, "");
  AddLine3DResult("Line", "Line", 2, "");
  AddXYZArrayResult("Polygon", "Polygon", 2, "");
}

void TMapTo3D::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // Only tools that report themselves as map tools are accepted, since Exchange relies on their
  // answer to MAPTO3D.
  ReadToolKey(store, section, "MapTool", MapTool, [](TCustomCheckerTool& t) { return t.IsMap3DTool(); });
  ReadPointRef(store, section, "PointTool", "PointResult", PointRef, false);
  ReadLineRef(store, section, "LineTool", "LineResult", LineRef, false);
  ReadArrayRef(store, section, "PolygonTool", "PolygonResult", PolygonRef, 2);
}

void TMapTo3D::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  WriteToolKey(store, section, "MapTool", MapTool);
  WritePointRef(store, section, "PointTool", "PointResult", PointRef);
  WriteLineRef(store, section, "LineTool", "LineResult", LineRef);
  WriteArrayRef(store, section, "PolygonTool", "PolygonResult", PolygonRef);
}

bool TMapTo3D::DependsOn(const TCustomCheckerTool* tool) const {
  // All three references count, not just the one Type selects, so a tool kept for another type is
  // a dependency too.
  return TGeometry3DTool::DependsOn(tool) ||
         (tool && (tool == MapTool || tool == PointRef.Tool || tool == LineRef.Tool || tool == PolygonRef.Tool));
}

// Clears the pointers to a tool that is going away; Core then refuses to run if the map tool or
// the reference in use was among them.
void TMapTo3D::ForgetTool(const TCustomCheckerTool* tool) {
  TGeometry3DTool::ForgetTool(tool);
  if (MapTool == tool) MapTool = nullptr;
  for (TVectorPointItem* r : {&PointRef, &LineRef, &PolygonRef})
    if (r->Tool == tool) *r = TVectorPointItem{};
}

// The grey value is read at the pixel, while the position goes out in the map tool's own 2D
// system, which ExecuteCmd expects. MapTool must be set, and the image must be the one that tool
// last made, or the answer describes another map.
bool TMapTo3D::Exchange(const void* map, XYf pixel, XYZf& out) {
  const float grey = pc3d::BilinearGrey(map, pixel.x, pixel.y);
  const XYf local = PixToChildPoint(*MapTool, ArrState, pixel);
  TZylCmd cmd("MAPTO3D;Value=" + XYZfToStr({local.x, local.y, grey}, 6, ';'));
  std::string answer;
  if (!MapTool->ExecuteCmd(cmd, answer)) return false;
  out = StrToXYZf(answer);
  return Finite(out);
}

namespace {
// Sets the tool's Reference to none while it lives and restores it after, whatever happens.
class TReferenceAside {
 public:
  // The old reference is saved before it is cleared; the order of the two members below ensures
  // that tool_ is bound first.
  explicit TReferenceAside(TCustomCheckerTool& t) : tool_(t), saved_(t.Reference()) { tool_.SetReference(nullptr); }
  ~TReferenceAside() { tool_.SetReference(saved_); }
  TReferenceAside(const TReferenceAside&) = delete;
  TReferenceAside& operator=(const TReferenceAside&) = delete;

 private:
  TCustomCheckerTool& tool_;
  TCustomCheckerTool* saved_;
};
}  // namespace

bool TMapTo3D::Core() {
  const int type = Type->Value();
  const TVectorPointItem& ref = type == 0 ? PointRef : type == 1 ? LineRef : PolygonRef;
  if (!MapTool || !(MapTool->ReferenceValid) || !Ready(ref) || !DynParamsValid()) return InvalidInput();
  TImageAccess access = AccessImage(InputImage());
  const void* map = access.Matrix();
  if (!IsMatrixArray(map) || ArrElemType(map) != kravik::t::uint8) {
    SetStatusText("Bad image format");
    return false;
  }
  // The answers come in cloud coordinates.
  M43f P = IdentityPoseM43f;
  // With the same reference for results and input, or none for both, the tool's own 3D reference
  // is undone. A different result reference supplies its own 3D system, and without one the
  // results stay in cloud coordinates.
  if (ResultReference() == Reference())
    P = InvertM43f(GetReference3D());
  else if (ResultReference())
    P = InvertM43f(ResultReference()->ChildReference3D);
  // The input in the image's pixels: the Reference set aside for the read.
  XYf point{0, 0};
  Lin2f line{{0, 0}, {0, 0}};
  XYfArr polygon;
  bool read = false;
  {
    // The inner block ends this object's life right after the read, so the Reference is back
    // before overlays and results are written.
    TReferenceAside aside(*this);
    read = type == 0 ? GetReferencedPoint(ref, point) : type == 1 ? GetReferencedLine(ref, line)
                                                                  : GetReferencedXYArray(ref, polygon);
  }
  if (!read) return InvalidInput();
  if (type == 0) {
    AddOverlayPolygon({point}, "Point", 5, 1, 4, 4, false);
    XYZf p;
    if (Exchange(map, point, p)) SetPoint3DValue("Point", TransformXYZfM43f(p, P));
  } else if (type == 1) {
    AddOverlayLines({line}, "Line", 5, 1, 14, 3, false);
    XYZf p0, p1;
    // Both ends are exchanged on their own, because each has its own grey value and so its own
    // depth; the direction is rebuilt as their difference. If either fails, no line is set, though
    // the run still succeeds.
    if (Exchange(map, line.p, p0) && Exchange(map, AddXYf(line.p, line.d), p1))
      SetLine3DValue("Line", TransformLin3fM43f({p0, SubXYZf(p1, p0)}, P));
  } else {
    AddOverlayPolygon(polygon, "Polygon", 5, 1, 4, 4, false);
    XYZfArr out;
    bool all = !polygon.empty();
    for (XYf v : polygon) {
      XYZf p;
      if (!Exchange(map, v, p)) {
        all = false;  // a vertex without an answer is no point at (0, 0, 0)
        break;
      }
      out.push_back(TransformXYZfM43f(p, P));
    }
    // The polygon is published whole or not at all, so its vertices match the input one for one.
    if (all) SetXYZArrayValue("Polygon", out);
  }
  return true;
}

}  // namespace zyl
