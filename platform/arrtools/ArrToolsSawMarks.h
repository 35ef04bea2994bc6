// Saw marks on a wafer surface, measured from the shadows that wires or glass bars cast under a
// lamp (the tracing of the shadows and the height rule: ArrToolsShadows.h).  Both take the
// caller's state and one parameter tree (by tag) and answer a result tree in the state's open
// scope, or null with an error in the state.  Lengths are in the local system's millimetres,
// drawn children in pixels.
//
// The surface profile: at every position along the shades the mean height over the shades (or
// walls) valid there; fewer than the minimum make the position invalid (filled linearly between
// valid neighbours for what follows).  It is smoothed by the noise filter and, with the trend
// ("notch") filter, freed of its slow trend (ArrToolsShadows.h).
//
// Jumps: for a window w the jump curve J compares the mean height of the w after a position with
// the w before it.  A position within the edge margin of either end of the profile is an edge
// position, the others are central.  The largest |J| among the edge and among the central
// positions are the edge and central jump; the jump count is the number of runs of central
// positions where |J| exceeds the jump counter's threshold.  The saw mark amplitude is the
// profile's range (largest less smallest height).
#pragma once

#include "platform/arrtools/ArrToolsTree.h"

namespace arrtools {

// Wire shadows: nLineGroups groups of nGroupLines wires, wire l of group g at
// g·lineGroupStep + l·lineStep beside the first wire's shadow "firstLine" (two pixel points).
// "pinWaf" takes pixels to the wafer's millimetres (origin at the wafer centre); when it is the
// identity (no wafer reference) the local system is the pixels about "center".  The shadows are
// traced over the wafer ("waferSize") less "ignoreMargin" at both ends, centred on the wafer
// centre's foot on the first shadow.  A shadow point counts when both walls reach "threshold",
// the shadow is "shadeWidMin" … "shadeWidMax" pixels wide and the walls' strengths differ by at
// most "shadeSkewMax" of the stronger one.  A shadow line counts when its straight fit (through
// the segments of at least "segmentGoodFraction" good points) turns by at most "shadeAngleMax"
// (radians) from the first wire; its RMS is its fit noise.  A profile position needs
// "minValidLines" shadows.  Heights use lampDist.
// Children: "edgeJumpMax1…3", "centralJumpMax1…3", "sawMarkAmplitude", "maxRMS" (mm),
// "jumpCount1…3", "badProfilePoints", "badProfileSegment" (the longest run of invalid
// positions), "badShadePoints" (uint), "surfaceProfile" (float per position); drawn: "ROIs",
// "shadePoints", "surfaceProfileOverlay" (the profile beside the first shadow: offset
// surfaceProfileOverlayPosition + surfaceProfileOverlayGain · height), "edgeJumpMaxLine1…3",
// "centralJumpMaxLine1…3" (across the shadows where the jump lies).  Without a valid shadow line
// only the drawn children are given.
void* findWaferSawMarks(ArrState state, const void* params);

// Glass bar shades between two walls: nGroupLines bars lineStep apart, barWidth wide, beside the
// first shade line "line1" (local) over the stretch "linePos" of it (each end when active, else
// the line's own).  Trace lines run from traceStart bar distances before the first shade to
// traceEnd after the last; a wall is searched wallStartPix … wallEndPix pixels about its expected
// place, smoothed over "smoothing" samples, at least "gradientThreshold" strong.  Walls are
// invalidated where their shade is not minShadePix … maxShadePix wide (with shadeWidthNeighb
// neighbours), next to walls that had to be filled in (extNeighb neighbours) and where a wall
// steps by more than maxGradient pixels a pixel (maxGradientNeighb neighbours).  Heights use
// lampDist plus the bar's distance from the first, times gainCorr when useGainCorr; a position
// needs minValidWalls walls.  With "image2" the first image is divided by it (×128), through
// "pinWaf2" (and the calibration when nonLinearRef2).
// Jumps of each window are the central local maxima of |J|, strongest first, up to
// jumpReportCount; one is reported when its gradient (J / w, micron a millimetre) reaches
// jumpMinGrad, its combined correlation jumpMinCorr and its window holds at most jumpMaxInvalid
// invalid positions (the window widened by jumpExtraNeighb).  Its combined correlation is the
// mean, over the walls with at least corrMinSamples valid heights in the window (at least
// corrMinValidWalls of them, else 0), of the correlation of a wall's heights with a step at the
// jump.  With L1, R1 the mean heights of the window before and after the jump and L2, R2 of the
// window before and after those: factor = 1 + (R2 − L2) / J and stepval = (R2 − L1) / J (a step
// gives 2 and 1, a slope 4 and 2, a narrow saw mark about 1 and 0).  Edge jumps are measured
// only at the ends that leftEdgeJumps and rightEdgeJumps switch on.
// Children: "edgeJumpMax" (3, mm), "centralJumpCount", "validJumpCount" (3 uint), the 3 ×
// jumpReportCount matrices "centralJumpMax" (mm), "centralJumpCorr", "centralJumpGradient"
// (micron/mm), "centralJumpPos" (mm along line1 from its start), "centralJumpWidth" (mm, where
// |J| stays above half its peak), "centralJumpFactor", "centralJumpStepval"; "sawMarkAmplitude",
// "maxRMS" (mm), "fittedLine" (the first shade's middle, Lin2f), "surfaceProfile",
// "surfaceProfileTrue" (before the trend filter), "noiseLevel" (micron: RMS of the profile less
// its 5-sample mean), "nExtrapolated", "nInvalidated", "nInvalid" (uint), "samples" (the first,
// middle and last trace line's gradient profiles), "scaling" (1), "normImage" (with "image2");
// drawn (as the show flags allow): "ROI", "rawCenters", "rawNegWalls", "rawPosWalls", "negWalls",
// "posWalls", "invalidNegWalls", "invalidPosWalls", "invalidPoints", "surfaceProfileOverlay",
// "surfaceProfileOverlayTrue", "edgeJumpMaxPt1…3", "centralJumpMaxPt1…3".  "saveFile" (a path)
// receives the normalised trace profiles as a "float" matrix, one row a position.
void* findWaferSawMarks3(ArrState state, const void* params);

}  // namespace arrtools
