// What the grid analysers share: the cells of a grid over a region image, the blobs of
// neighbouring cells of one class with their contours and shape measures, blob filters, the
// blob orders and the code grid text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobs.h"

namespace zyl {

// A blob filter: refused below Min (ActiveMin) or above Max (ActiveMax).
struct TRangeFilter {
  bool ActiveMin = false, ActiveMax = false;
  double Min = 0, Max = 0;
  bool Refuses(double v) const { return (ActiveMin && v < Min) || (ActiveMax && v > Max); }
};

class IXInifile;
// The keys "ActiveMin", "ActiveMax", "Min", "Max" of a section (integer limits when `integers`).
void ReadRangeFilter(IXInifile& ini, const std::string& section, TRangeFilter& f, bool integers = false);
void WriteRangeFilter(IXInifile& ini, const std::string& section, const TRangeFilter& f, bool integers = false);

// The filter sections below a tool's section, in this order: "HoleFilter", "ContourArea",
// "BlobArea", "HoleCount" (integer limits), "AxisRatio", "Angle", "BoxLength", "BoxWidth".
struct TBlobFilterSet {
  TRangeFilter *Hole, *ContourArea, *BlobArea, *HoleCount, *AxisRatio, *Angle, *BoxLength, *BoxWidth;
};
void ReadBlobFilterSections(IXInifile& ini, const std::string& section, const TBlobFilterSet& f);
void WriteBlobFilterSections(IXInifile& ini, const std::string& section, const TBlobFilterSet& f);

// The grid over a region image of rows × columns: by count (rows and columns of cells) or by
// cell size; cells smaller than a pixel are raised to one.
struct TCellGrid {
  float CellRows = 1, CellCols = 1;
  int Rows = 0, Cols = 0;
  // Per grid row and column the start and end of the used part of its cells (the central
  // `percent` of its extent, kept inside the image).
  std::vector<float> RowStart, RowEnd, ColStart, ColEnd;
  // Grid points (whole numbers are cell centres) to region image coordinates.
  M33f GridToRoi = IdentityM33f;
};
// False when a count is below 1 or larger than the image (the tool's error, never a grid of
// cells without pixels).
bool LayCellGrid(TCellGrid& grid, int imageRows, int imageCols, bool useCount, XYi count, XYf cellSize, float percent);
// The box of cell (i, j): its used part rounded (halves to even), ends exclusive.
void CellBox(const TCellGrid& grid, int i, int j, int imageRows, int imageCols, int& r0, int& c0, int& r1, int& c1);
// The lines of cell (i, j) as overlay item "Grid": the whole outline of each used part when the
// cells are not whole, else the borders that together draw the grid once.  `roiToLocal` maps
// region image coordinates to the tool's.
void DrawGridCell(TVisualCheckerTool& tool, const TCellGrid& grid, int i, int j, float percent, const M33f& roiToLocal);

// Calls fn(row, column) for every cell of the blob's runs.
template <class Fn>
void ForEachBlobPixel(const kravik::Blob& blob, Fn fn) {
  kravik::BlobStrip* first = blob.strips;
  if (!first) return;
  kravik::BlobStrip* s = first;
  do {
    for (int k = 0; k < s->count; ++k)
      for (int c = s->runs[k].start; c < s->runs[k].end; ++c) fn(s->row + k, c);
    s = s->next;
  } while (s && s != first);
}

// The contours of a blob (0 the outer one, then the holes), cell coordinates; none on failure.
std::vector<std::vector<XYf>> BlobContours(kravik::ArrState state, const kravik::Blob& blob);
std::vector<XYf> MappedPolygon(const std::vector<XYf>& p, const M33f& m);
// The contour smoothed by the factor (0 .. 1000).
std::vector<XYf> SmoothedPolygon(kravik::ArrState state, const std::vector<XYf>& p, int factor);
double PolygonArea(const std::vector<XYf>& p);  // signed
double PolygonPerimeter(const std::vector<XYf>& p);
// 4 pi area / perimeter², 0 without perimeter.
double Circularity(double area, double perimeter);

// The shape of a contour: centre of gravity, area, principal axes, extent along and across the
// first axis and the box of that extent.
struct TBlobShape {
  XYf Center{0, 0};
  double Area = 0;  // unsigned
  double Major = 0, Minor = 0, Phi = 0;  // axis lengths, angle in radians
  double AxisRatio = 0, AngleDeg = 0, Length = 0, Width = 0;
  std::vector<XYf> Box;  // four corners, the contour's coordinates
};
TBlobShape MeasureBlobShape(kravik::ArrState state, const std::vector<XYf>& contour);

// The orders of blobs by "SortOrder": 0 contour area, 1 x, 2 y, 3 grid x then y, 4 grid y then
// x (rows within `rowTolerance`); indices into the given lists.
std::vector<int> OrderBlobs(const std::vector<XYf>& centers, const std::vector<double>& areas, int sortOrder,
                            bool ascendingArea, bool ascendingX, bool ascendingY, float rowTolerance);

// The shape results of blob k (from 1) under their indexed names: "Code", "ContourArea",
// "BlobArea", "HoleCount", "CenterOfGravity", "AxisRatio", "Angle", "Length", "Width",
// "Circularity"; and their values.
void DeclareBlobShapeResults(TCustomCheckerTool& tool, int k);
struct TBlobShapeValues {
  int32_t Code = 0;
  double ContourArea = 0, BlobArea = 0;
  int32_t HoleCount = 0;
  XYf Center{0, 0};
  double AxisRatio = 0, Angle = 0, Length = 0, Width = 0, Circularity = 0;
};
void SetBlobShapeResults(TCustomCheckerTool& tool, int k, const TBlobShapeValues& v);

// "((1,2,),(3,4,),)" of rows of cell codes.
std::string CodeGridText(const std::vector<std::vector<int32_t>>& grid);

}  // namespace zyl
