// The grey-level template search of the first template finder: decimation of templates,
// masks and regions, preparation of the taught templates, the correlation score map of one
// template over a set of positions, its candidates and the sub-image check.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikBlobs.h"
#include "tools/template/TemplateDocument.h"

namespace zyl {

class TVisualCheckerTool;

// Decimation kinds.
enum : int { dkEliminateLines = 0, dkSmoothing = 1 };

// (rows div f) × (columns div f) cells: every f-th pixel (kind 0) or the rounded mean of each
// f × f block (any other kind).  None (no error) when a side would be 0 or f < 1.
void* DecimateMatrix(ArrState state, const void* m, int kind, int f);
// The box of the image decimated the same way, means counting only pixels inside the image;
// none when the box does not lie inside the image or is empty after decimation.
void* DecimateRegion(ArrState state, const void* image, Box2i box, int f, int kind);
// 255 where fewer than half of the f × f block are masked (0), else 0.
void* DecimateMask(ArrState state, const void* mask, int f);
// First row, first column, last row, last column of the vertices, each truncated toward 0;
// zeros for fewer than two vertices.
Box2i PolygonBounds(const std::vector<XYf>& points);

// Builds every template's prepared image, sub-image and masked count for factor f.  A mask of
// another size than its image is not used; a sub box is clipped to the prepared image (an
// empty one gives no sub-image).
void PrepareTemplates(ArrState state, TTemplateList& templates, int f, int kind);

// floor(255 · Sxy² / (Sxx · Syy)) of the sub-image against the region window whose top-left
// cell is position + sub box corner; 0 when either is flat or the window leaves the region.
int SubImageScore(const void* subImage, const void* region, XYi position, Box2i subBox);

// The window limits of a search as sums over N cells.
struct TWindowLimits {
  bool MinIntensActive = false, MaxIntensActive = false, MinSTDActive = false, MaxSTDActive = false;
  float MinIntens = 0, MaxIntens = 0, MinSTD = 0, MaxSTD = 0;
};

// The score map of one prepared template over the positions (r, c) of `positions` (a "Blob"
// vector whose cells are top-left window positions in `region`; its box gives the map's
// origin and size).  Cells that fail a limit stay 0; the others hold
// min(255, floor(score · N / (N − masked))).  False, with nothing made, when the needed area
// leaves the region.
struct TScoreMaps {
  TArrOwner Score;  // uint8
  Box2i Box{{0, 0}, {0, 0}};  // of the positions
  int MaxValue = 0;
};
bool ScoreTemplate(ArrState state, const void* region, const void* positions, const TTemplateRecord& tmpl,
                   const TWindowLimits& limits, float threshold, TScoreMaps& maps);

// Sum S and spread N·V − S² (single precision) of the R × C window at a cell of the region.
void WindowStats(const void* region, XYi position, int rows, int cols, float& sum, float& spread);

// One candidate of a template.
struct TTemplateCandidate {
  float Score = 0;
  float SubScore = 0;
  float Intensity = 0;
  float STD = 0;
  XYf Center{0, 0};
  Box2f Rect{{0, 0}, {0, 0}};
  int TemplateNumber = 0;
  bool Accepted = true;
  XYi Position{0, 0};  // top-left cell in the decimated region
};

// The candidates of one template's maps: one per 8-connected region of cells >= threshold
// (its brightest cell), in order of falling score.  Positions are cells of the decimated
// region that starts at `origin` (pixels) with factor f.
std::vector<TTemplateCandidate> TemplateCandidates(ArrState state, const void* region, const TScoreMaps& maps,
                                                   const TTemplateRecord& tmpl, int templateIndex, float threshold,
                                                   int f, XYi origin);

// The region of interest of a first-generation finder in local coordinates: the rectangle of
// Center, Length along x, Width along y turned by Angle (degrees), or for shape 1 the circle
// of Radius as 100 vertices.
std::vector<XYf> TemplateRoiPolygon(int shape, XYf center, float angle, float length, float width, float radius);

// The decimated search region and its window positions for a pixel polygon.
struct TSearchRegion {
  void* Region = nullptr;     // uint8 matrix (in the open scope, or the image itself)
  void* Positions = nullptr;  // "Blob" vector of top-left window cells (in the open scope)
  XYi Origin{0, 0};           // pixel of the region's cell (0, 0)
  XYf Center{0, 0};           // centre of the final region, for the failure marker
};
// Steps of the search before scoring: the search box widened by half the largest prepared
// template, the positions polygon and its blob, the final region (its position outline drawn
// as item "ROI") and its decimation.  False when the box or the positions are empty, or (with
// `outside` set) when the region does not lie inside the image.
bool BuildSearchRegion(TVisualCheckerTool& tool, ArrState state, void* image, const std::vector<XYf>& pixelPolygon,
                       int f, int kind, const TTemplateList& templates, kravik::BlobSpace& space, TSearchRegion& out,
                       bool& outside);

// Draws one candidate as rectangle and centre marker of the given items.
void DrawCandidate(TVisualCheckerTool& tool, const TTemplateCandidate& c, const char* rectItem, const char* centerItem);
// The marker of item "Error" at a point (pixels).
void DrawFailureMarker(TVisualCheckerTool& tool, XYf point);

// One run of a first-generation finder: refuses a bad image, clears the overlay, lets prepare
// ready the templates (false: nothing to search), searches in an array chain of its own, makes
// the best match centre the outgoing system and reports exceptions and array-library errors.
bool RunTemplateFinder(TVisualCheckerTool& tool, void* image, const std::function<bool()>& prepare,
                       const std::function<bool(void*)>& search);

}  // namespace zyl
