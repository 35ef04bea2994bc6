// The correlation steps of the second-generation finder: every placement of a prepared
// template on an image scored (squared normalised correlation, 0 … 255) with a variance gate
// and window limits, one candidate per 8-connected region of the score map at or above the
// raw threshold, the refinement of decimated candidates at full resolution, and the sub-image
// score at rotated sub points.
#pragma once

#include <vector>

#include "foundation/ArrBinding.h"
#include "tools/template/TemplateFinder2Prep.h"
#include "tools/template/TemplateSearch.h"

namespace zyl {

struct TTF2CorrelationSettings {
  bool TrueMask = true;  // sums over the used mask pixels only
  bool UseNorm = true;   // without true masking: scores scaled by all / used pixels
  TWindowLimits Limits;  // sums are formed from these per-pixel limits
};

struct TTF2Candidate {
  XYf Position{0, 0};  // top-left pixel of the placement
  float Score = 0;
  float SubScore = 0;
  float Intensity = 0;
  float Deviation = 0;
};

// The template (matrix, 0/1 mask, spans, masked count) at every placement in the image;
// `level` 1 applies the limits and scores the sub points.  `tooSmall` is set when the
// template does not fit.
std::vector<TTF2Candidate> CorrelateTemplate(ArrState state, const void* image, const void* templ, const void* mask,
                                             const TRowSpans& spans, int maskedCount,
                                             const std::vector<XYf>* subPoints, float rawThreshold, int level,
                                             const TTF2CorrelationSettings& settings, bool& tooSmall);

// Each decimated candidate searched again at full resolution in the (2f + 1) × (2f + 1)
// placements round f times its position (a window moved into the image, dropped when the
// image is smaller); limits always applied, sub points always scored.
std::vector<TTF2Candidate> RefineCandidates(ArrState state, const void* image, const void* templ, const void* mask,
                                            const TRowSpans& spans, int maskedCount,
                                            const std::vector<XYf>* subPoints, float rawThreshold, int f,
                                            const std::vector<TTF2Candidate>& coarse,
                                            const TTF2CorrelationSettings& settings);

// floor(255 · Sab² / (Saa · Sbb)) of the image sampled at position + q against the template
// at floor(q), over the sub points; 0 for no points or a flat side.
int TF2SubImageScore(const void* templ, const void* image, XYf position, const std::vector<XYf>& points);

}  // namespace zyl
