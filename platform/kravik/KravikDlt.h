// Projective 3 × 3 fits to point pairs by the normalised direct linear transformation.
// Points are row vectors: (x, y, 1)·H ~ (x', y', 1).
#pragma once

#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace kravik {

// Fits H1 with local·H1 ~ external over the pairs of two "XYf" vectors of equal length (at
// least four), and H2 = the inverse of H1 (external back to local).  Answers the RMS
// distance between the external points carried back by H2 and the local points, in local
// units.  Fewer than four pairs, a degenerate configuration (repeated or collinear points)
// or a singular fit answer −1 with the error in the state, H1 and H2 untouched.
double _dlt33(ArrState state, const void* external, const void* local, M33d& h1, M33d& h2);

namespace detail {
// The fit itself over double points; false for fewer than four pairs or a degenerate
// configuration.  `h` is row-major, h[8] = 1 when it is not 0.
bool fitHomography(const std::vector<XYd>& src, const std::vector<XYd>& dst, double h[9]);
// inverse of a 3 × 3 matrix (row-major); false when singular.
bool invert33(const double a[9], double r[9]);
// p·H divided by the third component; false when it is 0 or not finite.
bool mapPoint33(const double h[9], double x, double y, double& ox, double& oy);
}  // namespace detail

}  // namespace kravik
