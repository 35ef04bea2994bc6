/*
 * Divides a region image into cells and turns blobs of cells into measured, ordered and named
 * results. LayCellGrid must succeed first, since CellBox and DrawGridCell index the ranges it
 * fills without checking. Contours from BlobContours are in cell coordinates; MappedPolygon can
 * carry them through GridToRoi into the image, after which they can be smoothed, measured and
 * sorted. In all point values x runs along rows and y along columns. Library vectors are created
 * and released within each call, so callers receive plain std::vector data.
 */
#include "tools/colour/GridBlobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "checker/CheckerUtils.h"
#include "checker/ToolMapping.h"
#include "foundation/OrderedSections.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

namespace {

// The caller owns the returned vector and must delete it. It is null when the allocation fails.
void* XYfVec(kravik::ArrState state, const std::vector<XYf>& p) {
  const int n = static_cast<int>(p.size());
  void* v = kravik::_newVecAlign(state, kravik::t::XYf, n, n, 0);
  // An empty std::vector may have a null data pointer, so nothing is copied then.
  if (v && n) std::memcpy(v, p.data(), p.size() * sizeof(XYf));
  return v;
}

}  // namespace

void ReadRangeFilter(IXInifile& ini, const std::string& s, TRangeFilter& f, bool integers) {
  f.ActiveMin = ini.ReadBool(s, "ActiveMin", f.ActiveMin);
  f.ActiveMax = ini.ReadBool(s, "ActiveMax", f.ActiveMax);
  if (integers) {
    // The default loses its fraction through the cast: a limit of 2.9 is offered as 2.
    f.Min = ini.ReadInteger(s, "Min", static_cast<int32_t>(f.Min));
    f.Max = ini.ReadInteger(s, "Max", static_cast<int32_t>(f.Max));
  } else {
    f.Min = ini.ReadFloat(s, "Min", f.Min);
    f.Max = ini.ReadFloat(s, "Max", f.Max);
  }
}

void WriteRangeFilter(IXInifile& ini, const std::string& s, const TRangeFilter& f, bool integers) {
  ini.WriteBool(s, "ActiveMin", f.ActiveMin);
  ini.WriteBool(s, "ActiveMax", f.ActiveMax);
  if (integers) {
    ini.WriteInteger(s, "Min", static_cast<int32_t>(f.Min));
    ini.WriteInteger(s, "Max", static_cast<int32_t>(f.Max));
  } else {
    ini.WriteFloat(s, "Min", f.Min);
    ini.WriteFloat(s, "Max", f.Max);
  }
}

namespace {

template <class Fn>
void ForEachFilterSection(const std::string& section, const TBlobFilterSet& f, Fn fn) {
  // All eight pointers must be set, because each is dereferenced below. The list order is also the
  // order in which sections are read and written.
  const std::pair<const char*, TRangeFilter*> items[8] = {
      {"HoleFilter", f.Hole},    {"ContourArea", f.ContourArea}, {"BlobArea", f.BlobArea},   {"HoleCount", f.HoleCount},
      {"AxisRatio", f.AxisRatio}, {"Angle", f.Angle},            {"BoxLength", f.BoxLength}, {"BoxWidth", f.BoxWidth}};
  // Integer mode is chosen by comparing addresses, so the hole count needs a filter object of its
  // own.
  for (const auto& [name, filter] : items) fn(SubSection(section, name), *filter, filter == f.HoleCount);
}

}  // namespace

void ReadBlobFilterSections(IXInifile& ini, const std::string& section, const TBlobFilterSet& f) {
  // The set is const, yet its pointers lead to the caller's filters, which this call changes.
  ForEachFilterSection(section, f, [&](const std::string& s, TRangeFilter& r, bool ints) { ReadRangeFilter(ini, s, r, ints); });
}

void WriteBlobFilterSections(IXInifile& ini, const std::string& section, const TBlobFilterSet& f) {
  ForEachFilterSection(section, f, [&](const std::string& s, TRangeFilter& r, bool ints) { WriteRangeFilter(ini, s, r, ints); });
}

bool LayCellGrid(TCellGrid& g, int rows, int cols, bool useCount, XYi count, XYf cellSize, float percent) {
  if (useCount) {
    // A refusal comes before anything is written, so g keeps its earlier content.
    if (count.x < 1 || count.y < 1 || count.x > rows || count.y > cols) return false;
    // Cell sizes may be fractional: 100 rows in 3 cells give 33.33 each.
    g.CellRows = std::max(1.0f, static_cast<float>(rows) / count.x);
    g.CellCols = std::max(1.0f, static_cast<float>(cols) / count.y);
    g.Rows = count.x, g.Cols = count.y;
  } else {
    g.CellRows = std::max(1.0f, cellSize.x);
    g.CellCols = std::max(1.0f, cellSize.y);
    // Truncation leaves out a partial last cell: 100 rows at size 30 give 3 cells and 10 unused
    // rows. A cell larger than the image gives a count of 0 and still returns true.
    g.Rows = static_cast<int>(rows / g.CellRows), g.Cols = static_cast<int>(cols / g.CellCols);
  }
  const float P = percent;
  auto ranges = [P](int n, float step, int limit, std::vector<float>& s, std::vector<float>& e) {
    s.resize(static_cast<size_t>(n)), e.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      // Half of the unused share goes in front. With step 10 and 80 percent, cell 2 starts at 20 +
      // 1 = 21 and ends at 21 + 8 = 29.
      s[static_cast<size_t>(k)] = std::max(0.0f, k * step + (100 - P) * (step * 0.5f) / 100);
      e[static_cast<size_t>(k)] = std::min(static_cast<float>(limit), step * P / 100 + s[static_cast<size_t>(k)]);
    }
  };
  ranges(g.Rows, g.CellRows, rows, g.RowStart, g.RowEnd);
  ranges(g.Cols, g.CellCols, cols, g.ColStart, g.ColEnd);
  // Moves from cell centre to cell corner, scales, then goes back to pixel centres. With cells of
  // 10, grid point 0 lands on 4.5, the middle of pixels 0 to 9.
  g.GridToRoi = MulM33f3(TranslationM33f(0.5f, 0.5f), ScalingM33f(g.CellRows, g.CellCols), TranslationM33f(-0.5f, -0.5f));
  return true;
}

void CellBox(const TCellGrid& g, int i, int j, int rows, int cols, int& r0, int& c0, int& r1, int& c1) {
  // Rounding lets cells differ by a pixel: at size 33.33 the rows run 0..33, 33..67 and 67..100. A
  // small percentage can leave the box empty, as size 2 at 10 percent gives 0.9..1.1 and so 1..1.
  r0 = static_cast<int>(RoundEven(g.RowStart[static_cast<size_t>(i)]));
  c0 = static_cast<int>(RoundEven(g.ColStart[static_cast<size_t>(j)]));
  r1 = std::min(rows, static_cast<int>(RoundEven(g.RowEnd[static_cast<size_t>(i)])));
  c1 = std::min(cols, static_cast<int>(RoundEven(g.ColEnd[static_cast<size_t>(j)])));
}

void DrawGridCell(TVisualCheckerTool& tool, const TCellGrid& g, int i, int j, float percent, const M33f& roiToLocal) {
  const bool lastRow = i == g.Rows - 1, lastCol = j == g.Cols - 1;
  const float r0 = g.RowStart[static_cast<size_t>(i)], r1 = g.RowEnd[static_cast<size_t>(i)];
  const float c0 = g.ColStart[static_cast<size_t>(j)], c1 = g.ColEnd[static_cast<size_t>(j)];
  std::vector<XYf> line;
  bool closed = true;
  // Shrunken cells share no borders, so each needs all four sides.
  if (percent != 100) {
    line = {{r0, c0}, {r1, c0}, {r1, c1}, {r0, c1}};
  } else if (lastRow) {
    // Top, left and bottom. The right side is the next cell's left one, except in the last column,
    // where closing the line adds it.
    line = {{r0, c1}, {r0, c0}, {r1, c0}, {r1, c1}};
    closed = lastCol;
  } else if (lastCol) {
    // Right, top and left. The bottom is drawn as the top of the cell below.
    line = {{r1, c1}, {r0, c1}, {r0, c0}, {r1, c0}};
    closed = false;
  } else {
    // Inner cells draw only top and left, since their neighbours supply the other two sides.
    line = {{r0, c1}, {r0, c0}, {r1, c0}};
    closed = false;
  }
  // Ranges count from the outer edge of the first pixel, while mapped coordinates have whole
  // numbers at pixel centres, hence the half-pixel shift.
  const M33f borders = MulM33f(TranslationM33f(-0.5f, -0.5f), roiToLocal);
  for (XYf& p : line) p = TransformXYf(p, borders);
  tool.AddOverlayPolygon(LocalToPixXYfArr(tool, tool.ArrState, line), "Grid", 2, 1, 0, 0, closed);
}

std::vector<std::vector<XYf>> BlobContours(kravik::ArrState state, const kravik::Blob& blob) {
  std::vector<XYf> points;
  std::vector<int> starts;
  std::vector<std::vector<XYf>> out;
  if (!kravik::_blobPolygons(state, &blob, points, starts)) return out;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t s0 = static_cast<size_t>(starts[k]);
    // A contour ends where the next begins, and the last one at the end of the points. Starts 0
    // and 12 with 20 points give 0..12 and 12..20.
    const size_t s1 = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : points.size();
    out.emplace_back(points.begin() + static_cast<ptrdiff_t>(s0), points.begin() + static_cast<ptrdiff_t>(s1));
  }
  return out;
}

std::vector<XYf> MappedPolygon(const std::vector<XYf>& p, const M33f& m) {
  std::vector<XYf> out(p.size());
  for (size_t i = 0; i < p.size(); ++i) out[i] = TransformXYf(p[i], m);
  return out;
}

std::vector<XYf> SmoothedPolygon(kravik::ArrState state, const std::vector<XYf>& p, int factor) {
  void* raw = XYfVec(state, p);
  // A failed allocation or smoothing ends in an empty polygon, which callers must expect.
  void* smooth = raw ? kravik::_polygonSmooth(state, raw, std::clamp(factor, 0, 1000)) : nullptr;
  if (raw) kravik::_delArr(state, raw);
  std::vector<XYf> out;
  if (smooth) {
    const XYf* d = kravik::vecData<XYf>(smooth);
    out.assign(d, d + kravik::vecLen(smooth));
    kravik::_delArr(state, smooth);
  }
  return out;
}

double PolygonArea(const std::vector<XYf>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const XYf& u = p[i];
    const XYf& v = p[(i + 1) % n];
    // Shoelace sum in double, with the modulo closing the polygon. The corners (0,0), (2,0),
    // (2,2), (0,2) give 8 / 2 = 4, and −4 in reverse order.
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return a / 2;
}

double PolygonPerimeter(const std::vector<XYf>& p) {
  double perim = 0;
  for (size_t k = 0; k < p.size(); ++k) {
    const XYf& u = p[k];
    const XYf& v = p[(k + 1) % p.size()];
    // Includes the closing edge, so a polygon of two points counts its line twice.
    perim += std::hypot(double(v.x) - u.x, double(v.y) - u.y);
  }
  return perim;
}

double Circularity(double area, double perimeter) {
  // A circle gives 1, and a square of side 2 gives 4 · 12.566 / 8² = 0.785.
  return perimeter > 0 ? area * 12.566370614359172 / (perimeter * perimeter) : 0;
}

TBlobShape MeasureBlobShape(kravik::ArrState state, const std::vector<XYf>& contour) {
  TBlobShape s;
  void* vec = XYfVec(state, contour);
  kravik::_polygonCenterOfGravity2f(state, vec, &s.Center);
  // The absolute value makes the area independent of the contour's direction. The area returned by
  // the axes call below is not used.
  s.Area = std::fabs(PolygonArea(contour));
  double area = 0;
  XYf axc{0, 0};
  kravik::_polygonAxes2f(state, vec, &axc, &area, &s.Major, &s.Minor, &s.Phi);
  if (vec) kravik::_delArr(state, vec);
  // A contour without a second axis gets ratio 0 instead of a division by zero.
  s.AxisRatio = s.Minor != 0 ? s.Major / s.Minor : 0;
  s.AngleDeg = s.Phi * 57.29577951308232;
  const double cp = std::cos(s.Phi), sn = std::sin(s.Phi);
  // Starting from 0 counts the centre itself in, so an empty contour has no extent.
  double aMin = 0, aMax = 0, cMin = 0, cMax = 0;
  for (const XYf& p : contour) {
    // Turns the offset from the centre by −Phi, which puts the first axis along the first
    // coordinate.
    const double along = (p.x - s.Center.x) * cp + (p.y - s.Center.y) * sn;
    const double across = (p.y - s.Center.y) * cp - (p.x - s.Center.x) * sn;
    aMin = std::min(aMin, along), aMax = std::max(aMax, along);
    cMin = std::min(cMin, across), cMax = std::max(cMax, across);
  }
  s.Length = aMax - aMin;
  s.Width = cMax - cMin;
  // Built in the axis frame, then turned back by Phi and moved to the centre. An uneven shape
  // reaches further on one side, so the box's middle can differ from the centre of gravity.
  s.Box = {{float(aMin), float(cMin)}, {float(aMax), float(cMin)}, {float(aMax), float(cMax)}, {float(aMin), float(cMax)}};
  for (XYf& q : s.Box)
    q = XYf{static_cast<float>(q.x * cp - q.y * sn + s.Center.x), static_cast<float>(q.x * sn + q.y * cp + s.Center.y)};
  return s;
}

std::vector<int> OrderBlobs(const std::vector<XYf>& centers, const std::vector<double>& areas, int sortOrder,
                            bool ascendingArea, bool ascendingX, bool ascendingY, float rowTolerance) {
  std::vector<int> order(centers.size());
  // An unknown sort order returns this untouched sequence.
  std::iota(order.begin(), order.end(), 0);
  auto sortBy = [&](auto key) {
    // Stable sorting keeps blobs with equal keys in their given order. Descending orders negate
    // the key instead of reversing the list, so this holds for them too.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(size_t(a)) < key(size_t(b)); });
  };
  const float sx = ascendingX ? 1.0f : -1.0f, sy = ascendingY ? 1.0f : -1.0f;
  switch (sortOrder) {
    case 0: sortBy([&](size_t i) { return ascendingArea ? areas[i] : -areas[i]; }); break;
    case 1: sortBy([&](size_t i) { return sx * centers[i].x; }); break;
    case 2: sortBy([&](size_t i) { return sy * centers[i].y; }); break;
    case 3:
    case 4: {
      std::vector<XYf> keys;
      // Order 4 swaps the axes so that y leads: ascending, the centre (5, 9) becomes the key (9,
      // 5).
      for (const XYf& c : centers) keys.push_back(sortOrder == 3 ? XYf{sx * c.x, sy * c.y} : XYf{sy * c.y, sx * c.x});
      order = SortPointIndicesXY(keys, rowTolerance);
      break;
    }
    default: break;
  }
  return order;
}

void DeclareBlobShapeResults(TCustomCheckerTool& t, int k) {
  // SetBlobShapeResults builds its names the same way, so a name changed here must change there
  // too.
  auto n = [k](const char* name) { return TCustomCheckerTool::IndexedName(name, k); };
  t.AddFloatResult(n("Code"), n("Code"), 0, "");
  t.AddFloatResult(n("ContourArea"), n("Contour area"), 2, "");
  t.AddFloatResult(n("BlobArea"), n("Blob area"), 2, "");
  t.AddFloatResult(n("HoleCount"), n("Hole count"), 0, "");
  t.AddPointResult(n("CenterOfGravity"), n("Center of gravity"), 2, "");
  t.AddFloatResult(n("AxisRatio"), n("Axis ratio"), 2, "");
  t.AddFloatResult(n("Angle"), n("Angle"), 2, "");
  t.AddFloatResult(n("Length"), n("Length"), 2, "");
  t.AddFloatResult(n("Width"), n("Width"), 2, "");
  t.AddFloatResult(n("Circularity"), n("Circularity"), 2, "");
}

// The results of blob k must have been declared by DeclareBlobShapeResults with the same k.
void SetBlobShapeResults(TCustomCheckerTool& t, int k, const TBlobShapeValues& v) {
  auto n = [k](const char* name) { return TCustomCheckerTool::IndexedName(name, k); };
  t.SetFloatValue(n("Code"), v.Code);
  t.SetFloatValue(n("ContourArea"), v.ContourArea);
  t.SetFloatValue(n("BlobArea"), v.BlobArea);
  t.SetFloatValue(n("HoleCount"), v.HoleCount);
  t.SetPointValue(n("CenterOfGravity"), v.Center);
  t.SetFloatValue(n("AxisRatio"), v.AxisRatio);
  t.SetFloatValue(n("Angle"), v.Angle);
  t.SetFloatValue(n("Length"), v.Length);
  t.SetFloatValue(n("Width"), v.Width);
  t.SetFloatValue(n("Circularity"), v.Circularity);
}

std::string CodeGridText(const std::vector<std::vector<int32_t>>& grid) {
  std::string text = "(";
  for (const auto& row : grid) {
    text += "(";
    // The comma after every value keeps a row of one code a Python tuple: a single 7 gives
    // ((7,),). An empty grid gives ().
    for (int32_t v : row) text += std::to_string(v) + ",";
    text += "),";
  }
  return text + ")";
}

}  // namespace zyl
