// The search settings the 2D and 3D template finders read alike from their keys.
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

}  // namespace zyl
