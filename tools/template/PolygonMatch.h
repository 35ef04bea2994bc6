// The polygon edge-match engine: lays trace lines across model outlines given in local
// coordinates, finds one edge on each, and fits a transform of 3, 4, 6 or 8 parameters that
// moves the outlines onto the edges, passes repeated with the worst edges left out, optional
// stop rules and an optional final fit within a distance.  Free routines over the caller's
// array state; tools fill a TPolygonMatchParams from their own settings and read the named
// results of the returned array tree.
//
// Coordinates: local points map to pixels through RefSys and the calibration (_objToPix).
// The transform found, "M33", acts on local row vectors: a model point p matches p·M33.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

// Per-polygon trace, edge and match settings.
struct TCustom {
  bool ClosedPolygons = false;     // a closed outline; otherwise an open path
  bool UseTraceLineCount = false;  // TraceLines trace lines; otherwise spaced by StepLength
  int32_t TraceLines = 0;
  float StepLength = 0;
  bool PixStep = false;  // StepLength in pixels; otherwise local units
  float TraceStart = 0;  // along the normal, local units
  float TraceStop = 0;
  float TraceStep = 0;   // between samples, pixels
  int32_t TraceWidth = 0;
  int32_t Base = 0;
  int32_t Count = 0;
  int32_t Differentiation = 0;
  bool PThresholdActive = false;
  float PThreshold = 0;
  float Threshold = 0;
  bool MaxThresholdActive = false;
  float MaxThreshold = 0;
  uint8_t Polarity = 0;    // 0 all, 1 light to dark, 2 dark to light
  uint8_t EdgeMode = 0;    // 0 peak, 1 threshold, other: no edges
  uint8_t EdgeSelect = 0;  // 0 first, 1 largest, 2 last, 3 nearest, 4 first then nearest, 5 largest then nearest
  bool PPMinMatchActive = false;
  float PPMinMatch = 0;
  bool ExcludeFromMatch = false;
};
using TCustomArr = std::vector<TCustom>;

// Transform models of EdgeMatchType.
enum TEdgeMatchType : uint8_t {
  emtTranslationRotation = 0,       // "Translation, rotation"
  emtTranslationScale = 1,          // "Translation, scale"
  emtAffine = 2,                    // "Translation, rotation, scale, skew"
  emtPerspective = 3,               // "Translation, rotation, perspective"
  emtTranslationRotationScale = 4,  // "Translation, rotation, scale"
  emtCircles = 5                    // "Translation (circles)"
};

// The engine's parameters; read only.  ClearMatchParams sets every field to zero (nil,
// false, a zero RefSys): fill RefSys, Image and the polygons before a call.
struct TPolygonMatchParams {
  const void* Calibration = nullptr;  // calibration of the reference chain, or null
  M33f RefSys{};                      // the reference system of the local coordinates
  const void* Image = nullptr;        // grey image ("uint8" or "float" matrix)
  std::vector<const void*> Polygons;  // one "XYf" vector per polygon (local); null: no polygon
  std::vector<int32_t> PolygonActive; // a polygon is used when its entry is exactly 1
  const TCustomArr* Customs = nullptr;  // entry i serves polygon i when i is below its length
  // Defaults for polygons without a custom entry (ExcludeFromMatch false).
  bool ClosedPolygons = false;
  bool UseTraceLineCount = false;
  int32_t TraceLines = 0;
  float StepLength = 0;
  bool PixStep = false;
  float TraceStart = 0, TraceStop = 0, TraceStep = 0;
  int32_t TraceWidth = 0, Base = 0, Count = 0, Differentiation = 0;
  bool PThresholdActive = false;
  float PThreshold = 0, Threshold = 0;
  bool MaxThresholdActive = false;
  float MaxThreshold = 0;
  uint8_t Polarity = 0, EdgeMode = 0, EdgeSelect = 0;
  bool PPMinMatchActive = false;
  float PPMinMatch = 0;
  XYf TraceScale{0, 0};       // every trace line scaled about its midpoint; (0, 0) is (1, 1)
  uint8_t EdgeMatchType = 0;  // TEdgeMatchType
  int32_t EdgeMatchCount = 0; // most regular passes ("Max repeat count")
  bool FinalFitActive = false;
  bool FinalFitPixels = false;  // residuals in pixels; otherwise local units
  float FinalFitDistance = 0;
  float KeepPercent = 0;  // percent of the found edges kept, best first
  bool StopIfWorseActive = false;
  float Hysteresis = 0;    // percent
  uint8_t MatchSelect = 0; // worse by: 0 kept count, 1 RMS, 2 mix weighted by RMSFactor
  float RMSFactor = 0;     // percent
  bool StopPercentActive = false;
  float StopPercent = 0;
  int32_t PolygonNumber = 0;  // 1-based; its trace lines give "detailFirst" / "detailLast"
  bool MaxDDXActive = false, MaxDDYActive = false, MaxDAngleActive = false;
  float MaxDDX = 0, MaxDDY = 0;  // largest step translation, local units
  float MaxDAngle = 0;           // largest step rotation, degrees
};

void ClearMatchParams(TPolygonMatchParams& params);

// The settings in force for polygon i: Customs[i] when there is one, else the defaults.
TCustom MatchSettingsFor(const TPolygonMatchParams& params, int i);

// Runs the whole match on the caller's state and returns the result tree (an "arr" vector of
// tagged children, every array kept; the caller frees it with _delArrTree), or null when
// there was nothing to match or the run was abandoned; an array-library error then stays in
// the state for the caller to report.  Children in order (n is the 1-based polygon number,
// appended to the name; points and lines in pixels):
//   "centerRefSys" (M33f per polygon), "polygonOrig"n, "traceLinesOrig", "edgePointsOrig",
//   "fittedPointsOrig"n, "missingPointsOrig", "outlierPointsOrig", "traceLines",
//   "edgePoints", "fittedPoints"n, "matchedPolygon"n (only when the fit succeeded),
//   "missingPoints", "outlierPoints", "fitOK" (int), "percent" (float), "RMS" (float, local
//   units), "M33" (M33f), "nIterations", "nTraceLines", "detailFirst", "detailLast" (int).
// Never throws.
void* MatchPolygonEdges(ArrState state, const TPolygonMatchParams& params);

// Reading the result tree: the child named `name` (exact), null when absent; the first
// element of a one-element int, float or M33f child (the fallback when absent).
void* MatchResult(const void* tree, const char* name);
int MatchResultInt(const void* tree, const char* name, int fallback = 0);
float MatchResultFloat(const void* tree, const char* name, float fallback = 0);
M33f MatchResultM33(const void* tree, const char* name);  // identity when absent

// Offsets, scales, rotation (radians) and skew of a match matrix; each output may be null.
// Always true.  A rotation by φ with a shift gives angle φ, scales 1, skew 0.
bool DecomposeMatchMatrix(const M33f& m, float* offsetX, float* offsetY, float* scaleX, float* scaleY, float* angle,
                          float* skew);

// An error callback that does nothing; installed on the state while a fit routine runs.
void IgnoreArrayError(ArrState state, const char* text);

}  // namespace zyl
