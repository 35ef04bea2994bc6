// Robust circle fit of the edge tool library, with radius and gradient limits and a choice of
// how the best circle is matched.  Points are an "XYf" vector in the caller's coordinates;
// the index vector ("int") is allocated in the state's open scope.
#pragma once

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace arrtools {

using kravik::ArrState;
using kravik::Cir2f;

// Risk modes: a fixed number of tries, or as many as the risk asks (at most maxTries).
enum FitRiskMode : int { frTries = 0, frRisk = 1 };
// Match modes: least RMS, the first circle found, most points, or most points among the
// circles whose RMS is at most rmsFactor times the least RMS found.
enum FitMatchMode : int { fmLeastRms = 0, fmFirst = 1, fmMostPoints = 2, fmRmsFactor = 3 };

// The circle through at least goodCount points within `tolerance` (radial distance), refined
// by geometric least squares on them.  Radius limits: with radiusLimitsOn only radii in
// [minRadius, maxRadius] count (outside it when radiusInverted).  Gradient limits: with
// gradientLimitsOn only points whose gradient (the parallel "float" vector `gradients`) lies
// in [minGradient, maxGradient] (outside it when gradientInverted) take part.  Answers 1 with
// `circle`, `indices` (into `points`, ascending) and `rms` set; 0 with empty indices when
// there is none, or 0 with an error in the state on bad arguments.  Deterministic.
int robustFitCirEx(ArrState state, const void* points, int goodCount, int radiusLimitsOn, float minRadius,
                   float maxRadius, int radiusInverted, int gradientLimitsOn, float minGradient, float maxGradient,
                   int gradientInverted, const void* gradients, int riskMode, float risk, int maxTries,
                   int matchMode, float rmsFactor, float tolerance, Cir2f& circle, void** indices, float* rms);

}  // namespace arrtools
