// What the 2D and 3D template finders read alike from their keys: search settings and the
// system they hand on.
#pragma once

#include "tools/template/TemplateFinder3Search.h"

namespace zyl {

class TKeyedSettings;

// The intensity and deviation limits: "MinStdRatioActive", "MinStdRatio", "MinIntensActive" …
// "MaxSTD".
void ReadTF3IntensityLimits(const TKeyedSettings& keys, TTF3SearchSettings& s);

// The polygon fit's trace, edge, stop and limit keys both finders keep under the same names,
// and the sample chart's lines (a "Selection" that does not parse selects none); the rest of
// the fit is the finder's own.
void ReadTF3CommonFitKeys(const TKeyedSettings& keys, bool sampleChartOpen, TTF3SearchSettings::TFit& f);

// The system handed on from a match: the whole pose with "IncludeAll" (or with translation,
// scale and rotation all included under edge match type 4), otherwise the reference system
// moved by what "IncludeXlat", "IncludeScale" (with a `scale`, none of it 0) and "IncludeRot"
// include.
M33f TF3ChildSystem(const TKeyedSettings& keys, const M33f& reference, const M33f& pose, XYf position, float angle,
                    const XYf* scale);

}  // namespace zyl
