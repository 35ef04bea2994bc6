// Preparation of the second-generation finder's templates: every template scaled to every
// size step and turned to every angle step, masked pixels filled, at full resolution and
// decimated, with the row spans of the used mask pixels and the sub-image points.
#pragma once

#include <utility>
#include <vector>

#include "foundation/ArrBinding.h"
#include "tools/template/TemplateDocument.h"

namespace zyl {

// The values of a step range: floor(|max − min| / |step|) + 1 values from min toward max in
// steps of |step| (one value, min, when the range is off).  Preparation and search both count
// with it, so that the search never indexes past what was prepared.  A zero step (or a value
// that is no number) gives the one value min and sets `bad`.
std::vector<float> StepValues(bool enabled, float min, float max, float step, float off, bool* bad = nullptr);

// f = 1: a copy.  Else (rows div f) × (columns div f): the rounded block mean (image), or 255
// when no element of the block is 0, else 0 (mask).  With a sampleCap above 0 and below f, an
// image block's mean is taken over the sampleCap² pixels at the offsets f·n div sampleCap.
void* TF2DecimateMatrix(ArrState state, const void* m, int f, bool maskMode, int sampleCap = 0);
// trunc(z·rows) × trunc(z·columns); element (i, j) the rounded bilinear sample at (i/z, j/z)
// when that lies inside, else 0.  z = 1: a copy.
void* ScaleTemplateImage(ArrState state, const void* m, float z);
// Same size; the content turned by +angle (degrees) about the middle ((rows − 1)/2,
// (columns − 1)/2); samples from outside take `fill`.  Angle 0: a copy.
void* RotateTemplateImage(ArrState state, const void* m, uint8_t fill, float angle);
// The pixels of the box turned by +angle about the middle of m, kept while inside
// [0, rows − 1) × [0, columns − 1), in row order.
std::vector<XYf> RotatedSubPoints(const void* m, Box2i box, float angle);
// Per row: first column with a value other than 0, one past the last; (0, 0) for none.
using TRowSpans = std::vector<std::pair<int, int>>;
TRowSpans MaskRowSpans(const void* mask);
// The rounded bilinear value of a uint8 matrix at a position inside it.
float BilinearUint8(const void* m, float x, float y);

// The used pixels of the mask become 1, the masked image pixels the rounded mean of the used
// ones; answers the number of masked pixels.
int FillMaskedTemplate(void* image, void* mask);

// One template at one size and one angle.
struct TTF2Prepared {
  float Size = 100;  // percent
  float Angle = 0;   // degrees
  TArrOwner Full, FullMask;  // mask values 0 and 1
  TRowSpans FullSpans;
  int FullMasked = 0;
  TArrOwner Decimated, DecimatedMask;
  TRowSpans DecimatedSpans;
  int DecimatedMasked = 0;
  bool HasSubPoints = false;
  std::vector<XYf> SubPoints;
};
// [size step][angle step]
using TTF2PreparedSet = std::vector<std::vector<TTF2Prepared>>;

// Prepares one template (uint8 image and mask of equal size); empty for a missing or empty
// image or mask, or masks of another size.
TTF2PreparedSet PrepareTF2Template(ArrState state, const void* image, const void* mask, const std::vector<float>& sizes,
                                   const std::vector<float>& angles, int f, bool subActive, Box2i subBox,
                                   int sampleCap = 0);

}  // namespace zyl
