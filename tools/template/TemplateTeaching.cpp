/*
 * Turns a rectangle given as text into a cut-out of the resampled picture, with the default mask
 * and clip for it. CutTaughtPart parses the text with TeachRectangle, converts it to cells with
 * TeachBox and copies them. Along the way x runs over rows and y over columns. DrawTaughtRectangle
 * takes two opposite local corners of the kind TeachBox returns.
 */
#include "tools/template/TemplateTeaching.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/RegionShapes.h"
#include "foundation/TextForms.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateSet.h"
#include "views/Overlay.h"

namespace zyl {

// A parse exception becomes a plain false, and PolygonToRectangle is reached only with at least
// four points.
bool TeachRectangle(const std::string& points, float& cx, float& cy, float& ex, float& ey) {
  int kind = 0;
  XYfArr p;
  try {
    p = StrToXYfArrWithKind(points, 0, kind);
  } catch (const std::exception&) {
    return false;
  }
  return p.size() >= 4 && PolygonToRectangle(p, cx, cy, ex, ey);
}

bool TeachBox(const void* picture, XYf origin, XYf end, float cx, float cy, float ex, float ey, Box2i& box, XYf* q0,
              XYf* q1) {
  if (!picture) return false;
  const int n = MatrRows(picture), m = MatrCols(picture);
  const double dx = end.x - origin.x, dy = end.y - origin.y;
  if (dx == 0 || dy == 0) return false;  // a picture of one row or column has no extent to map into
  // Along x, a centre of 50 and extent of 20 span 40 to 61, as the + 1 makes the end exclusive.
  // With 100 rows over a distance of 100, that is rows 40 to 60.
  const double P0x = cx - ex / 2.0, P0y = cy - ey / 2.0, P1x = cx + ex / 2.0 + 1, P1y = cy + ey / 2.0 + 1;
  const double x0 = std::trunc(n * (P0x - origin.x) / dx), y0 = std::trunc(m * (P0y - origin.y) / dy);
  const double x1 = std::trunc(n * (P1x - origin.x) / dx), y1 = std::trunc(m * (P1y - origin.y) / dy);
  // Checked as doubles, so the casts below stay in range, and written as a negated condition so
  // that NaN fails too. Truncation toward zero lets a start less than one cell before the picture
  // count as 0.
  if (!(x0 >= 0 && y0 >= 0 && x1 <= n && y1 <= m && x1 > x0 && y1 > y0)) return false;
  box = {{static_cast<int>(x0), static_cast<int>(y0)}, {static_cast<int>(x1), static_cast<int>(y1)}};
  // The corners are computed back from the whole cells, so they outline what is really cut: with
  // 50 rows over 100 units, a start of 41 falls in row 20 and returns as 40.
  if (q0) *q0 = {static_cast<float>(origin.x + dx * box.min.x / n), static_cast<float>(origin.y + dy * box.min.y / m)};
  if (q1) *q1 = {static_cast<float>(origin.x + dx * box.max.x / n), static_cast<float>(origin.y + dy * box.max.y / m)};
  return true;
}

void* CutTaughtPart(TCustomCheckerTool& tool, ArrState state, const std::string& points, const void* picture, XYf origin,
                    XYf end, XYf& q0, XYf& q1) {
  float cx = 0, cy = 0, ex = 0, ey = 0;
  if (!TeachRectangle(points, cx, cy, ex, ey)) {
    tool.ReportError("ERROR: Invalid rectangle specified");
    return nullptr;
  }
  // TeachBox refuses a null picture as well, but that would be reported as a rectangle outside the
  // ROI.
  if (!picture) {
    tool.ReportError("ERROR: No resampled picture available");
    return nullptr;
  }
  Box2i box;
  if (!TeachBox(picture, origin, end, cx, cy, ex, ey, box, &q0, &q1)) {
    tool.ReportError("ERROR: Rectangle outside ROI");
    return nullptr;
  }
  return CopyU8Part(state, picture, box.min.x, box.min.y, box.max.x, box.max.y);
}

void* NewFullMask(ArrState state, int rows, int cols) {
  void* mask = NewU8Matrix(state, rows, cols);
  for (int i = 0; mask && i < rows; ++i) std::fill_n(kravik::matrRow<uint8_t>(mask, i), cols, uint8_t{255});
  return mask;
}

// Rounds outward, so that any non-empty size gets a non-empty clip: 11 rows give 2 to 9.
Box2i TaughtClip(int rows, int cols) {
  return {{static_cast<int>(std::floor(0.2 * rows)), static_cast<int>(std::floor(0.2 * cols))},
          {static_cast<int>(std::ceil(0.8 * rows)), static_cast<int>(std::ceil(0.8 * cols))}};
}

void DrawTaughtRectangle(TVisualCheckerTool& tool, ArrState state, XYf q0, XYf q1) {
  TOverlay* o = tool.Overlay();
  if (!o) return;
  // Removes the previous rectangle by the name given below, so repeated teaching leaves only one.
  o->DeleteItem("TemplateRect");
  o->SetVertexStyle(0, 0xFF0000, 0);
  o->SetPen(0, 0xFF0000, 1);
  // The corners follow the outline; another order would make the sides cross.
  const std::vector<XYf> rect = {LocalToPixPoint(tool, state, {q0.x, q0.y}), LocalToPixPoint(tool, state, {q0.x, q1.y}),
                                 LocalToPixPoint(tool, state, {q1.x, q1.y}), LocalToPixPoint(tool, state, {q1.x, q0.y})};
  if (TOverlayPolygon* p = o->AddPolygon(rect)) {
    p->closed = true;
    p->name = "TemplateRect";
    p->SetVisible(true);
  }
  o->Refresh();
}

}  // namespace zyl
