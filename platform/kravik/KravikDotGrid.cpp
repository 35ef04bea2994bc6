/*
 * Finds round dots in a byte image, orders their centres into a rows by columns lattice and fits
 * the map between that plate and the pixels, with radial distortion if asked. Detection yields Dot
 * records in whole-image coordinates, where x is the row and y the column, and both entry points
 * turn them into tagged children of the answer. Calibration then pairs accepted centres with plate
 * positions, taken from the caller's "sorted" table or grown by indexGrid, seeds a homography and
 * refines it with levenberg. Two more fits correct the centres for the shift that perspective
 * gives a dot's centroid. Bad arguments answer null with the error in the state, while an image
 * that can't be calibrated answers a tree with an "errorcode" child.
 */
#include "platform/kravik/KravikDotGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikDlt.h"
#include "platform/kravik/KravikInternal.h"

namespace kravik {
namespace {

// For a rejected dot only the contour is filled: c and area keep their zeros, so test accepted
// before reading them.
struct Dot {
  XYd c{0, 0};
  double area = 0;  // dot area in pixels (summed coverage)
  std::vector<XYf> contour;
  bool accepted = false;
};

// threshold works on the gradient and counts when sobel is nonzero; t1, t2 and outside count when
// it is zero. minD and maxD have no effect unless minOn and maxOn are set.
struct DotParams {
  int smooth = 1, sobel = 1, outside = 0, minOn = 0, maxOn = 0;
  float threshold = 15, t1 = 0, t2 = 100, circ = 0.9f, minD = 10, maxD = 100;
  std::string morphology;
};

// Dots of the box; false with the error in the state on bad arguments.
bool detectDots(ArrState state, const void* image, int top, int left, int bottom, int right, const DotParams& p,
                std::vector<Dot>& dots, const char* routine) {
  if (!detail::checkMatr(state, image, t::uint8, routine)) return false;
  // bottom and right are exclusive, so the whole image is the box (0, 0, rows, columns).
  if (top < 0 || left < 0 || bottom > arrRows(image) || right > arrCols(image) || top >= bottom || left >= right) {
    detail::fail(state, "%s: search box outside the image", routine);
    return false;
  }
  cv::Mat whole = matView(image);
  cv::Mat src;
  // The conversion to float writes a new buffer, so the blur below leaves the caller's image
  // alone. All later coordinates are relative to the box until top and left are added back.
  whole(cv::Rect(left, top, right - left, bottom - top)).convertTo(src, CV_32F);
  for (int i = 0; i < p.smooth; ++i) cv::GaussianBlur(src, src, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
  cv::Mat mask;
  if (p.sobel) {
    cv::Mat gx, gy, mag;
    // The 3 × 3 Sobel kernel answers 8 for a ramp of one grey level per pixel; the scale 1/8 makes
    // the threshold a slope in grey levels per pixel.
    cv::Sobel(src, gx, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::Sobel(src, gy, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::magnitude(gx, gy, mag);
    cv::Mat edges = mag >= p.threshold;
    // A flat box is a valid image without dots, not an error.
    if (cv::countNonZero(edges) == 0) return true;
    // Edge pixels straddle the dot outlines, so their mean lies between the two grey levels: dots
    // of 50 on a ground of 200 give roughly 125.
    double level = cv::mean(src, edges)[0];
    cv::Mat dark = src < level;
    int nd = cv::countNonZero(dark);
    // The side that covers at most half of the box is taken as the dots, which handles both
    // polarities. With 3000 dark pixels in a 100 × 100 box, 6000 <= 10000 picks the dark side.
    mask = nd * 2 <= src.rows * src.cols ? dark : (src >= level);
  } else {
    mask = (src >= p.t1) & (src <= p.t2);
    if (p.outside) cv::bitwise_not(mask, mask);
  }
  cv::Mat k3 = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  // The letters act in the order given, so "ed" erodes first and drops specks, while "de" dilates
  // first and closes holes. Other characters are skipped. Pixels beyond the box count as
  // background.
  for (char m : p.morphology) {
    if (m == 'e' || m == 'E') cv::erode(mask, mask, k3, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, 0);
    else if (m == 'd' || m == 'D') cv::dilate(mask, mask, k3, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, 0);
  }
  cv::Mat labels, stats, centroids;
  int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  const double boxArea = static_cast<double>(src.rows) * src.cols;
  // Label 0 is the background, so the regions start at 1.
  for (int id = 1; id < n; ++id) {
    const int x0 = stats.at<int>(id, cv::CC_STAT_LEFT), y0 = stats.at<int>(id, cv::CC_STAT_TOP);
    const int w = stats.at<int>(id, cv::CC_STAT_WIDTH), h = stats.at<int>(id, cv::CC_STAT_HEIGHT);
    const int area = stats.at<int>(id, cv::CC_STAT_AREA);
    // Specks under four pixels vanish here and don't appear among the rejected dots either.
    if (area < 4) continue;
    // A region on the box edge may be cut off, which would falsify its centre; small ones are
    // listed as rejected.
    const bool border = x0 == 0 || y0 == 0 || x0 + w == src.cols || y0 + h == src.rows;
    if (border && area > boxArea / 10) continue;  // background, not a dot
    // Window around the region with a margin for the grey transition and the background ring.
    const int m = 4;
    // The window is clipped to the box. Its margin of 4 is the reach of the 9 × 9 dilation below.
    cv::Rect win(std::max(0, x0 - m), std::max(0, y0 - m), 0, 0);
    win.width = std::min(src.cols, x0 + w + m) - win.x;
    win.height = std::min(src.rows, y0 + h + m) - win.y;
    cv::Mat lab = labels(win);
    // Comparing with the label keeps neighbouring dots that reach into the window out of this
    // dot's shape.
    cv::Mat comp = lab == id;
    Dot d;
    std::vector<std::vector<cv::Point>> cs;
    // comp is needed again below, and some OpenCV releases let findContours write into its input,
    // hence the clone.
    cv::findContours(comp.clone(), cs, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (!cs.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < cs.size(); ++i)
        if (cs[i].size() > cs[best].size()) best = i;
      // OpenCV points hold the column in x; the swap gives the row-first order used here.
      for (const cv::Point& q : cs[best])
        d.contour.push_back(XYf{static_cast<float>(q.y + win.y + top), static_cast<float>(q.x + win.x + left)});
    }
    // Moment ellipse of the region.
    cv::Moments mo = cv::moments(comp, true);
    // l1 and l2 are the eigenvalues of the second moments, proportional to the squared axes, so
    // ratio is the short axis over the long one. Axes of 10 and 8 give sqrt(64/100) = 0.8, which
    // fails a circularity of 0.9. Rounding can push l2 slightly below zero, hence the clamp.
    double mu20 = mo.mu20 / mo.m00, mu02 = mo.mu02 / mo.m00, mu11 = mo.mu11 / mo.m00;
    double common = std::sqrt(std::max(0.0, (mu20 - mu02) * (mu20 - mu02) + 4 * mu11 * mu11));
    double l1 = (mu20 + mu02 + common) / 2, l2 = (mu20 + mu02 - common) / 2;
    double ratio = l1 > 0 ? std::sqrt(std::max(0.0, l2) / l1) : 0;
    // Diameter of the circle with the same pixel count: 314 pixels give about 20.
    double diameter = 2 * std::sqrt(area / M_PI);
    bool ok = !border && ratio >= p.circ && !(p.minOn && diameter < p.minD) && !(p.maxOn && diameter > p.maxD);
    if (ok) {
      // Grey levels of the dot and of the background ring around it.
      cv::Mat d1, d2, d4, inner;
      // The masks grow the dot by 1, 2 and 4 pixels. The ring between 2 and 4 samples the ground
      // beyond the blurred edge, and the eroded core samples the dot inside it.
      cv::dilate(comp, d1, k3);
      cv::dilate(comp, d2, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
      cv::dilate(comp, d4, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
      cv::erode(comp, inner, k3);
      // A thin or tiny dot erodes to nothing; its whole region then supplies the grey level.
      if (cv::countNonZero(inner) == 0) inner = comp;
      cv::Mat freeBg = (lab == 0);
      cv::Mat ring = d4 & ~d2 & freeBg;
      cv::Mat sw = src(win);
      double fg = cv::mean(sw, inner)[0];
      // Where neighbours leave no ring, the unlabelled pixels of the window more than one pixel
      // away from the dot stand in for it.
      double bg = cv::countNonZero(ring) ? cv::mean(sw, ring)[0] : cv::mean(sw, ~d1 & freeBg)[0];
      // The two-pixel fringe counts because its partly covered pixels carry the subpixel position;
      // pixels of other regions are left out.
      cv::Mat region = d2 & (freeBg | comp);
      double sx = 0, sy = 0, sw8 = 0;
      // Without contrast the division below would blow up, so sw8 stays 0 and the plain region
      // moments are used.
      if (std::fabs(fg - bg) > 1e-6) {
        for (int r = 0; r < win.height; ++r) {
          const uint8_t* rm = region.ptr<uint8_t>(r);
          const float* ri = sw.ptr<float>(r);
          for (int c = 0; c < win.width; ++c) {
            if (!rm[c]) continue;
            // The weight is the share of the pixel that the dot covers, for either polarity: with
            // fg 50 and bg 200, a pixel of 125 gives (−75)/(−150) = 0.5. The clamp stops noise
            // from adding negative or excess weight.
            double wgt = std::clamp((ri[c] - bg) / (fg - bg), 0.0, 1.0);
            sx += wgt * r, sy += wgt * c, sw8 += wgt;
          }
        }
      }
      d.area = sw8 > 0 ? sw8 : area;
      if (sw8 > 0) {
        d.c = XYd{sx / sw8 + win.y + top, sy / sw8 + win.x + left};
      } else {
        // m01 is the moment along the rows, so it goes into x.
        d.c = XYd{mo.m01 / mo.m00 + win.y + top, mo.m10 / mo.m00 + win.x + left};
      }
      d.accepted = true;
    }
    // Rejected dots are kept too, since the answer lists their contours.
    dots.push_back(std::move(d));
  }
  return true;
}

// The fourth argument stays at least 1 even without points, and the copy is then skipped. A failed
// allocation passes on as null, which addChild ignores.
void* newPolygon(ArrState state, const std::vector<XYf>& pts) {
  int n = static_cast<int>(pts.size());
  void* v = _newVecAlign(state, t::XYf, n, std::max(n, 1), 0);
  if (v && n) std::memcpy(v, pts.data(), pts.size() * sizeof(XYf));
  return v;
}

// Appends a kept, tagged child to a list of children.
void addChild(ArrState state, std::vector<void*>& out, void* a, const char* tag) {
  if (!a) return;
  _ownTagArr(state, a, tag);
  out.push_back(_keepArr(state, a));
}

// Stores the pointers without calling _keepArr; the callers do that beforehand, addChild for the
// tagged children and addDotChildren for the polygons.
void* arrOf(ArrState state, const std::vector<void*>& items) {
  int n = static_cast<int>(items.size());
  void* v = _newVecAlign(state, t::arr, n, std::max(n, 1), 0);
  if (!v) return nullptr;
  for (int i = 0; i < n; ++i) vecData<void*>(v)[i] = items[static_cast<size_t>(i)];
  return v;
}

// Centres and accepted contours are added together, so element i of "dotCenters" belongs to
// element i of "dotContours". A dot whose polygon can't be made is dropped from both.
void addDotChildren(ArrState state, std::vector<void*>& out, const std::vector<Dot>& dots) {
  std::vector<XYf> centres;
  std::vector<void*> good, bad;
  for (const Dot& d : dots) {
    void* poly = newPolygon(state, d.contour);
    if (!poly) continue;
    _keepArr(state, poly);
    if (d.accepted) {
      centres.push_back(XYf{static_cast<float>(d.c.x), static_cast<float>(d.c.y)});
      good.push_back(poly);
    } else {
      bad.push_back(poly);
    }
  }
  addChild(state, out, newPolygon(state, centres), "dotCenters");
  addChild(state, out, arrOf(state, good), "dotContours");
  addChild(state, out, arrOf(state, bad), "rejectedDotContours");
}

// strnlen stops at a terminator or at the vector's length, so text without a terminator is read
// within bounds. Anything but a vector of one-byte elements gives an empty text.
std::string charText(const void* v) {
  if (!isVec(v) || arrType(v)->size != 1) return std::string();
  const char* c = vecData<char>(v);
  return std::string(c, strnlen(c, static_cast<size_t>(vecLen(v))));
}

// ---- grid indexing ----

struct GridIndex {
  std::vector<int> dot;   // dot index per grid point (row-major), -1 when missing
  int rows = 0, cols = 0;
};

// Orders the centres into a lattice by growing from the dot nearest their mean; the answer
// is 0 or a GridError.
int indexGrid(const std::vector<XYd>& p, int R, int C, double matchedPerc, GridIndex& out) {
  // Needs at least one centre, as p[0] and the median are read unchecked; the caller turns away
  // fewer than four.
  const int n = static_cast<int>(p.size());
  std::vector<double> nn(static_cast<size_t>(n), 1e300);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double d = std::hypot(p[i].x - p[j].x, p[i].y - p[j].y);
      nn[i] = std::min(nn[i], d);
      nn[j] = std::min(nn[j], d);
    }
  std::vector<double> sorted = nn;
  std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
  // The median of the nearest-neighbour distances estimates the dot pitch and isn't upset by a few
  // stray dots.
  const double step = sorted[static_cast<size_t>(n / 2)];
  if (!(step > 0)) return geTooClose;
  // A pair closer than half the pitch can't both be lattice points: at a pitch of 20, two dots 9
  // apart end the search.
  for (double d : nn)
    if (d < 0.5 * step) return geTooClose;
  double mx = 0, my = 0;
  for (const XYd& q : p) mx += q.x, my += q.y;
  mx /= n, my /= n;
  int c0 = 0;
  for (int i = 1; i < n; ++i)
    if (std::hypot(p[i].x - mx, p[i].y - my) < std::hypot(p[c0].x - mx, p[c0].y - my)) c0 = i;
  // Lattice vectors at the centre dot: u along the row (+y), v down the columns (+x).
  int bu = -1, bv = -1;
  double cu = 0, cv = 0;
  for (int i = 0; i < n; ++i) {
    if (i == c0) continue;
    double dx = p[i].x - p[c0].x, dy = p[i].y - p[c0].y, d = std::hypot(dx, dy);
    // 1.6 pitches admit the direct neighbours and the diagonals at about 1.41, but not the second
    // neighbours at 2.
    if (d > 1.6 * step) continue;
    // The neighbour on either side will do (the other one may be missing).
    if (std::fabs(dy) / d > cu) cu = std::fabs(dy) / d, bu = i;
    if (std::fabs(dx) / d > cv) cv = std::fabs(dx) / d, bv = i;
  }
  // cu is the cosine of the angle between the best neighbour and the row axis. The limit of 0.8
  // allows a tilt of up to about 37 degrees and refuses a diagonal, whose cosine is about 0.71.
  if (bu < 0 || cu < 0.8) return geNoRow;
  if (bv < 0 || cv < 0.8) return geBadGrid;
  XYd u{p[bu].x - p[c0].x, p[bu].y - p[c0].y}, v{p[bv].x - p[c0].x, p[bv].y - p[c0].y};
  // The neighbour may lie on either side, so both vectors are turned to point towards growing
  // columns and rows; otherwise the lattice would come out mirrored.
  if (u.y < 0) u = XYd{-u.x, -u.y};
  if (v.x < 0) v = XYd{-v.x, -v.y};
  // The cross product over the two lengths is the sine of the angle between them, which must be at
  // least 0.5, or 30 degrees.
  if (std::fabs(u.x * v.y - u.y * v.x) < 0.5 * std::hypot(u.x, u.y) * std::hypot(v.x, v.y)) return geBadGrid;

  // Bucket grid for nearest-dot queries.
  double minx = p[0].x, miny = p[0].y;
  for (const XYd& q : p) minx = std::min(minx, q.x), miny = std::min(miny, q.y);
  std::map<std::pair<int, int>, std::vector<int>> buckets;
  auto key = [&](double x, double y) {
    return std::make_pair(static_cast<int>(std::floor((x - minx) / step)), static_cast<int>(std::floor((y - miny) / step)));
  };
  for (int i = 0; i < n; ++i) buckets[key(p[i].x, p[i].y)].push_back(i);
  // Cells are one pitch wide, so the 3 × 3 block around the query covers any radius up to one
  // pitch. Answers −1 when no dot is strictly inside the radius.
  auto nearest = [&](double x, double y, double radius) {
    auto k = key(x, y);
    int best = -1;
    double bd = radius;
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b) {
        auto it = buckets.find({k.first + a, k.second + b});
        if (it == buckets.end()) continue;
        for (int i : it->second) {
          double d = std::hypot(p[i].x - x, p[i].y - y);
          if (d < bd) bd = d, best = i;
        }
      }
    return best;
  };

  std::map<std::pair<int, int>, int> at;    // grid index → dot
  // INT32_MIN marks a dot without a place. Each dot carries its own su and sv, so the expected
  // step follows perspective and distortion across the plate.
  std::vector<std::pair<int, int>> idx(static_cast<size_t>(n), {INT32_MIN, INT32_MIN});
  std::vector<XYd> su(static_cast<size_t>(n)), sv(static_cast<size_t>(n));
  std::queue<int> q;
  at[{0, 0}] = c0;
  idx[c0] = {0, 0};
  su[c0] = u, sv[c0] = v;
  q.push(c0);
  // Directions 0 and 1 go along the row, 2 and 3 along the column; the odd ones run backwards.
  const int di[4] = {0, 0, 1, -1}, dj[4] = {1, -1, 0, 0};
  while (!q.empty()) {
    int a = q.front();
    q.pop();
    auto [i, j] = idx[a];
    for (int k = 0; k < 4; ++k) {
      std::pair<int, int> t{i + di[k], j + dj[k]};
      if (at.count(t)) continue;
      // With the opposite neighbour known, its step to this dot is repeated and already has the
      // right sign. Neighbour at y = 100 and dot at 121 predict 142, searched within 0.35 · 21 =
      // 7.35. Without it the dot's own lattice vector serves, negated for the odd directions.
      auto back = at.find({i - di[k], j - dj[k]});
      XYd s = k < 2 ? su[a] : sv[a];
      if (back != at.end()) s = XYd{p[a].x - p[back->second].x, p[a].y - p[back->second].y};
      else if (k == 1 || k == 3) s = XYd{-s.x, -s.y};
      double len = std::hypot(s.x, s.y);
      int b = nearest(p[a].x + s.x, p[a].y + s.y, 0.35 * len);
      // A dot holds one place only; if the nearest one is taken, this place stays empty unless
      // another neighbour reaches it.
      if (b < 0 || idx[b].first != INT32_MIN) continue;
      at[t] = b;
      idx[b] = t;
      XYd found{p[b].x - p[a].x, p[b].y - p[a].y};
      // su and sv are stored in the forward sense, so a step found going backwards is turned
      // round. The vector of the other direction is inherited.
      if (k == 1 || k == 3) found = XYd{-found.x, -found.y};
      su[b] = k < 2 ? found : su[a];
      sv[b] = k < 2 ? sv[a] : found;
      q.push(b);
    }
  }
  int imin = 0, imax = 0, jmin = 0, jmax = 0, row0 = 0;
  for (const auto& [ij, d] : at) {
    imin = std::min(imin, ij.first), imax = std::max(imax, ij.first);
    jmin = std::min(jmin, ij.second), jmax = std::max(jmax, ij.second);
    if (ij.first == 0) ++row0;
  }
  const int rowsExt = imax - imin + 1, colsExt = jmax - jmin + 1;
  // The order of these tests decides which code is reported when several apply. The extent must
  // match the grid exactly, since a smaller patch could sit at several offsets.
  if (colsExt > C) return geTooManyInRow;
  if (rowsExt > R) return geBadGrid;
  if (row0 < 3) return geRowTooShort;
  // At 90 percent and 100 dots, 90 placed dots pass and 89 don't.
  if (static_cast<double>(at.size()) < matchedPerc / 100.0 * n) return geTooFewMatch;
  if (colsExt < C) return geNoLeftPosition;
  if (rowsExt < R) return geNoMidPosition;
  out.rows = R, out.cols = C;
  out.dot.assign(static_cast<size_t>(R) * C, -1);
  // The smallest indices move to 0: with imin = −3, jmin = −4 and C = 9 the starting dot lands at
  // 3 · 9 + 4 = 31. Places without a dot keep −1.
  for (const auto& [ij, d] : at) out.dot[static_cast<size_t>((ij.first - imin) * C + (ij.second - jmin))] = d;
  return 0;
}

// ---- the fit ----

struct Model {
  double g[9];  // normalised plate → normalised undistorted pixel (row vectors), g[8] = 1
  double cx = 0, cy = 0, k1 = 0, k2 = 0;
};

// Goes from plate to measured pixel: the homography first, then the radial factor about (cx, cy).
// With k1 = −0.1 and k2 = 0, a point 0.5 from the centre has q = 0.25 and f = 0.975, so it moves
// in to 0.4875.
inline bool predict(const Model& m, double x, double y, double& ox, double& oy) {
  double u, v;
  if (!detail::mapPoint33(m.g, x, y, u, v)) return false;
  double dx = u - m.cx, dy = v - m.cy, q = dx * dx + dy * dy;
  double f = 1 + m.k1 * q + m.k2 * q * q;
  ox = m.cx + dx * f;
  oy = m.cy + dy * f;
  return true;
}

// 8 parameters are the bare homography, 11 add the distortion centre and k1, and 12 add k2.
int paramCount(int order) { return order <= 1 ? 8 : order <= 3 ? 11 : 12; }

// g[8] is not a parameter, and fromParams puts 1 in its place, so the eight entries describe the
// same map only if g[8] is 1 on entry.
void toParams(const Model& m, int np, double* t) {
  for (int i = 0; i < 8; ++i) t[i] = m.g[i];
  if (np > 8) t[8] = m.cx, t[9] = m.cy, t[10] = m.k1;
  if (np > 11) t[11] = m.k2;
}
Model fromParams(const double* t, int np) {
  Model m;
  for (int i = 0; i < 8; ++i) m.g[i] = t[i];
  m.g[8] = 1;
  if (np > 8) m.cx = t[8], m.cy = t[9], m.k1 = t[10];
  if (np > 11) m.k2 = t[11];
  return m;
}

// Residues (measured − model) of every pair plus a weak pull of the centre to the middle.
bool residues(const Model& m, const std::vector<XYd>& P, const std::vector<XYd>& Q, int np, std::vector<double>& r) {
  r.resize(2 * P.size() + (np > 8 ? 2 : 0));
  for (size_t i = 0; i < P.size(); ++i) {
    double x, y;
    if (!predict(m, P[i].x, P[i].y, x, y)) return false;
    r[2 * i] = Q[i].x - x;
    r[2 * i + 1] = Q[i].y - y;
  }
  if (np > 8) {
    // While k1 and k2 are zero, moving the centre changes no prediction and the fit couldn't
    // determine it. This small pull does: a centre at 0.1 adds a residue of just 1e-4.
    r[2 * P.size()] = 1e-3 * m.cx;
    r[2 * P.size() + 1] = 1e-3 * m.cy;
  }
  return true;
}

double sumSq(const std::vector<double>& r) {
  double s = 0;
  for (double v : r) s += v * v;
  return s;
}

// Damped least squares with forward differences. True means the parameters are finite, not that
// the fit converged; running out of iterations also answers true with the best set so far.
bool levenberg(Model& m, const std::vector<XYd>& P, const std::vector<XYd>& Q, int np) {
  double t[12];
  toParams(m, np, t);
  std::vector<double> r, r2;
  if (!residues(m, P, Q, np, r)) return false;
  double cost = sumSq(r), lambda = 1e-3;
  const int nr = static_cast<int>(r.size());
  cv::Mat J(nr, np, CV_64F);
  for (int it = 0; it < 200; ++it) {
    for (int k = 0; k < np; ++k) {
      // The step grows with the parameter but doesn't fall below 1e-7, so a zero parameter still
      // gets a usable difference.
      double save = t[k], h = 1e-7 * std::max(1.0, std::fabs(save));
      t[k] = save + h;
      if (!residues(fromParams(t, np), P, Q, np, r2)) return false;
      t[k] = save;
      for (int i = 0; i < nr; ++i) J.at<double>(i, k) = (r2[static_cast<size_t>(i)] - r[static_cast<size_t>(i)]) / h;
    }
    cv::Mat rv(nr, 1, CV_64F, r.data());
    cv::Mat A = J.t() * J, g = J.t() * rv;
    bool improved = false;
    for (int tries = 0; tries < 12 && !improved; ++tries) {
      cv::Mat Ad = A.clone();
      // Damping in proportion to the diagonal suits parameters of different scale; the floor keeps
      // it active for a parameter that has no effect.
      for (int k = 0; k < np; ++k) Ad.at<double>(k, k) += lambda * std::max(A.at<double>(k, k), 1e-12);
      cv::Mat delta;
      // Cholesky fails on a matrix that isn't positive definite; SVD then gets a try before the
      // damping is raised.
      if (!cv::solve(Ad, -g, delta, cv::DECOMP_CHOLESKY) && !cv::solve(Ad, -g, delta, cv::DECOMP_SVD)) {
        lambda *= 10;
        continue;
      }
      double tn[12];
      for (int k = 0; k < np; ++k) tn[k] = t[k] + delta.at<double>(k);
      Model mn = fromParams(tn, np);
      // Only a step that lowers the cost is taken, so the fit can't end worse than it began.
      if (residues(mn, P, Q, np, r2) && sumSq(r2) < cost) {
        double gain = cost - sumSq(r2);
        std::copy(tn, tn + np, t);
        r = r2;
        cost = sumSq(r2);
        lambda = std::max(lambda / 10, 1e-12);
        improved = true;
        // Ends the outer loop once an accepted step gains next to nothing.
        if (gain < 1e-14 * (1 + cost)) it = 1000;
      } else {
        lambda *= 10;
      }
    }
    if (!improved) break;
  }
  m = fromParams(t, np);
  for (int k = 0; k < np; ++k)
    if (!std::isfinite(t[k])) return false;
  return true;
}

// T must be the C++ type that the descriptor stands for, as the first element is read through it
// unconverted. out is untouched on failure.
template <class T>
bool child(ArrState state, void* params, const char* name, TypeDesc type, T& out) {
  void* c = _calibChild(params, name);
  if (!c || !isVec(c) || arrType(c) != type || vecLen(c) < 1) {
    detail::fail(state, "_calibrateGridImage: parameter \"%s\" missing or not %s", name, type->name);
    return false;
  }
  out = *vecData<T>(c);
  return true;
}

}  // namespace

// Answers the vectors "dotCenters", "dotContours" and "rejectedDotContours"; an image without dots
// gives them empty rather than null.
void* _findCircularDots(ArrState state, const void* image, int top, int left, int bottom, int right,
                        int smoothFactor, int sobel, const void* morphology, float threshold,
                        float threshold1, float threshold2, int searchOutside, float circularity,
                        int minDiameterActive, int maxDiameterActive, float minDiameter,
                        float maxDiameter) {
  detail::Trace trace(state, "_findCircularDots");
  if (!detail::checkState(state)) return nullptr;
  DotParams p;
  p.smooth = std::clamp(smoothFactor, 0, 100);
  p.sobel = sobel;
  // Morphology applies here with either kind of mask, whereas the calibration takes it only when
  // Sobel is off.
  p.morphology = charText(morphology);
  p.threshold = threshold, p.t1 = threshold1, p.t2 = threshold2, p.outside = searchOutside;
  p.circ = circularity, p.minOn = minDiameterActive, p.maxOn = maxDiameterActive;
  p.minD = minDiameter, p.maxD = maxDiameter;
  std::vector<Dot> dots;
  if (!detectDots(state, image, top, left, bottom, right, p, dots, "_findCircularDots")) return nullptr;
  std::vector<void*> out;
  addDotChildren(state, out, dots);
  return arrOf(state, out);
}

void* _calibrateGridImage(ArrState state, void* params) {
  detail::Trace trace(state, "_calibrateGridImage");
  if (!detail::checkState(state)) return nullptr;
  if (!isVec(params) || arrType(params) != t::arr)
    return detail::fail(state, "_calibrateGridImage: parameter vector expected");
  const char* R = "_calibrateGridImage";
  void* image = _calibChild(params, "image");
  if (!detail::checkMatr(state, image, t::uint8, R)) return nullptr;
  Box2i box;
  XYi gridSize;
  XYf gridStep;
  int order = 4, specify = 0, sobel = 1, outside = 0, smooth = 1, minOn = 0, maxOn = 0;
  float thr = 15, t1 = 0, t2 = 100, circ = 0.9f, minD = 10, maxD = 100, minFound = 50, minMatched = 90;
  // Each of these parameters must be present with the exact type, even those that go unused when
  // "specifyValues" is 0.
  if (!child(state, params, "ROIbox", t::Box2i, box) || !child(state, params, "gridSize", t::XYi, gridSize) ||
      !child(state, params, "gridStep", t::XYf, gridStep) || !child(state, params, "order", t::Int, order) ||
      !child(state, params, "specifyValues", t::Int, specify) || !child(state, params, "Sobel", t::Int, sobel) ||
      !child(state, params, "SearchOutside", t::Int, outside) || !child(state, params, "SmoothFactor", t::Int, smooth) ||
      !child(state, params, "MinDiameterActive", t::Int, minOn) ||
      !child(state, params, "MaxDiameterActive", t::Int, maxOn) || !child(state, params, "Threshold", t::Float, thr) ||
      !child(state, params, "Threshold1", t::Float, t1) || !child(state, params, "Threshold2", t::Float, t2) ||
      !child(state, params, "Circularity", t::Float, circ) || !child(state, params, "MinDiameter", t::Float, minD) ||
      !child(state, params, "MaxDiameter", t::Float, maxD) || !child(state, params, "MinFoundPerc", t::Float, minFound) ||
      !child(state, params, "MinMatchedPerc", t::Float, minMatched))
    return nullptr;
  if (gridSize.x < 2 || gridSize.y < 2)
    return detail::fail(state, "%s: grid of %d x %d dots", R, gridSize.x, gridSize.y);
  if (!(gridStep.x > 0) || !(gridStep.y > 0)) return detail::fail(state, "%s: grid spacing must be positive", R);
  DotParams p;
  // With "specifyValues" at 0 the DotParams defaults stay in force, and as these use the gradient,
  // the band set here has no effect.
  p.t1 = t1, p.t2 = t2, p.outside = outside;
  if (specify) {
    p.smooth = std::clamp(smooth, 0, 100), p.sobel = sobel, p.threshold = thr, p.circ = circ;
    p.minOn = minOn, p.maxOn = maxOn, p.minD = minD, p.maxD = maxD;
    if (!sobel) p.morphology = charText(_calibChild(params, "Morphology"));
  }
  std::vector<Dot> dots;
  if (!detectDots(state, image, box.min.x, box.min.y, box.max.x, box.max.y, p, dots, R)) return nullptr;
  std::vector<void*> out;
  addDotChildren(state, out, dots);
  std::vector<XYd> centres;
  std::vector<double> areas;
  // Accepted dots keep their detection order, so index k here is the one that the "sorted" table
  // refers to.
  for (const Dot& d : dots)
    if (d.accepted) centres.push_back(d.c), areas.push_back(d.area);
  const int n = static_cast<int>(centres.size());
  const int rows = gridSize.x, cols = gridSize.y;
  // Reports a failure as data: the dots found so far stay in the answer beside the code, so the
  // caller can still show them.
  auto finish = [&](int code) {
    void* e = _newVecAlign(state, t::Int, 1, 1, 0);
    if (e) *vecData<int>(e) = code;
    addChild(state, out, e, "errorcode");
    return arrOf(state, out);
  };
  // For a 10 × 10 grid at 50 percent, 50 dots pass and 49 don't; fewer than four fail whatever the
  // percentage.
  if (n < 4 || n < minFound / 100.0 * rows * cols) return finish(geTooFewFound);
  if (n > rows * cols) return finish(geTooManyFound);

  GridIndex grid;
  bool fromSorted = false;
  // A table given by the caller replaces the lattice search if it has a full row of valid indices
  // for each grid row. One bad row or index discards all of it without an error, and indexGrid
  // starts afresh.
  if (void* s = _calibChild(params, "sorted"); s && isVec(s) && arrType(s) == t::arr && vecLen(s) == rows) {
    grid.rows = rows, grid.cols = cols;
    grid.dot.assign(static_cast<size_t>(rows) * cols, -1);
    fromSorted = true;
    for (int i = 0; i < rows && fromSorted; ++i) {
      void* row = vecData<void*>(s)[i];
      if (!isVec(row) || arrType(row)->kind != ElemKind::Signed || arrType(row)->size != 4 || vecLen(row) != cols) {
        fromSorted = false;
        break;
      }
      for (int j = 0; j < cols; ++j) {
        int k = vecData<int32_t>(row)[j];
        if (k < 0 || k >= n) {
          fromSorted = false;
          break;
        }
        grid.dot[static_cast<size_t>(i * cols + j)] = k;
      }
    }
  }
  if (!fromSorted) {
    int code = indexGrid(centres, rows, cols, minMatched, grid);
    if (code) return finish(code);
  }
  std::vector<XYd> P, Q;
  std::vector<double> A;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      int k = grid.dot[static_cast<size_t>(i * cols + j)];
      if (k < 0) continue;
      // Plate positions start at the dot in row 0, column 0. P, Q and A stay parallel, with
      // missing dots left out of all three.
      P.push_back(XYd{i * static_cast<double>(gridStep.x), j * static_cast<double>(gridStep.y)});
      Q.push_back(centres[static_cast<size_t>(k)]);
      A.push_back(areas[static_cast<size_t>(k)]);
    }
  const int np = paramCount(order % 100);
  // Each dot gives two equations, and four more than the unknowns are required: 12 parameters need
  // 8 dots, 8 need 6.
  if (static_cast<int>(P.size()) * 2 < np + 4) return finish(geTooFewMatch);
  // Normalised coordinates: the plate about its mean, the pixels about the image centre in
  // units of half the image diagonal (the distortion's norm).
  const double ir = arrRows(image), ic = arrCols(image);
  // For 480 × 640 pixels the centre is (239.5, 319.5) and nrm is 400.
  const double ncx = (ir - 1) / 2, ncy = (ic - 1) / 2, nrm = 0.5 * std::hypot(ir, ic);
  double pmx = 0, pmy = 0, ps = 0;
  for (const XYd& a : P) pmx += a.x, pmy += a.y;
  pmx /= P.size(), pmy /= P.size();
  for (const XYd& a : P) ps += std::hypot(a.x - pmx, a.y - pmy);
  ps = ps / P.size();
  std::vector<XYd> Pn(P.size()), Qn(Q.size());
  for (size_t i = 0; i < P.size(); ++i) {
    Pn[i] = XYd{(P[i].x - pmx) / ps, (P[i].y - pmy) / ps};
    Qn[i] = XYd{(Q[i].x - ncx) / nrm, (Q[i].y - ncy) / nrm};
  }
  Model m;
  // The homography ignores distortion and seeds the fit, which starts with the distortion centre
  // in the image middle and k1 = k2 = 0.
  if (!detail::fitHomography(Pn, Qn, m.g) || m.g[8] == 0) return finish(geBadGrid);
  if (!levenberg(m, Pn, Qn, np)) return finish(geBadGrid);
  // A dot's grey-weighted centre is the centre of its image, which perspective and distortion
  // move off the image of its centre: take that shift as the model predicts it off the
  // measured centres and fit again.
  for (int pass = 0; pass < 2 && np > 0; ++pass) {
    std::vector<double> radii;
    for (size_t i = 0; i < Pn.size(); ++i) {
      double x0, y0, x1, y1, x2, y2, e = 1e-4;
      if (!predict(m, Pn[i].x, Pn[i].y, x0, y0) || !predict(m, Pn[i].x + e, Pn[i].y, x1, y1) ||
          !predict(m, Pn[i].x, Pn[i].y + e, x2, y2))
        return finish(geBadGrid);
      // The determinant is the local area scale from plate to image, so its root converts lengths.
      // A dot of 314 pixels has a radius of about 10, which is 0.025 at nrm = 400 and 0.05 on the
      // plate if the root is 0.5.
      double det = std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)) / (e * e);
      if (det > 0) radii.push_back(std::sqrt(A[i] / M_PI) / nrm / std::sqrt(det));
    }
    if (radii.empty()) break;
    std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
    // One median radius serves all dots, which evens out errors in single areas but presumes dots
    // of equal size on the plate.
    const double rho = radii[radii.size() / 2];
    std::vector<XYd> Qc(Qn.size());
    for (size_t i = 0; i < Pn.size(); ++i) {
      // Area centroid of the mapped outline.
      const int K = 48;
      double ax = 0, ay = 0, a2 = 0, px[K], py[K];
      for (int k = 0; k < K; ++k) {
        double t = 2 * M_PI * k / K;
        if (!predict(m, Pn[i].x + rho * std::cos(t), Pn[i].y + rho * std::sin(t), px[k], py[k])) return finish(geBadGrid);
      }
      for (int k = 0; k < K; ++k) {
        int l = (k + 1) % K;
        double cr = px[k] * py[l] - px[l] * py[k];
        // a2 sums to twice the signed area, so ax / (3 · a2) is the polygon's centroid; the sign
        // cancels, and the sense of rotation doesn't matter.
        a2 += cr, ax += (px[k] + px[l]) * cr, ay += (py[k] + py[l]) * cr;
      }
      double cx0, cy0;
      predict(m, Pn[i].x, Pn[i].y, cx0, cy0);
      double bx = a2 != 0 ? ax / (3 * a2) - cx0 : 0, by = a2 != 0 ? ay / (3 * a2) - cy0 : 0;
      Qc[i] = XYd{Qn[i].x - bx, Qn[i].y - by};
    }
    if (!levenberg(m, Pn, Qc, np)) return finish(geBadGrid);
    if (pass == 1) {
      // From here Q holds the corrected centres in pixels, so the residues, lines and RMS below
      // refer to these and not to "dotCenters".
      for (size_t i = 0; i < Q.size(); ++i) Q[i] = XYd{Qc[i].x * nrm + ncx, Qc[i].y * nrm + ncy};
    }
  }
  // Plate → undistorted pixels: Tp · G · Tq⁻¹ (row vectors), pinCal its inverse.
  const double tp[9] = {1 / ps, 0, 0, 0, 1 / ps, 0, -pmx / ps, -pmy / ps, 1};
  const double tqi[9] = {nrm, 0, 0, 0, nrm, 0, ncx, ncy, 1};
  double a[9], h[9], pin[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[3 * i + j] = tp[3 * i] * m.g[j] + tp[3 * i + 1] * m.g[3 + j] + tp[3 * i + 2] * m.g[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) h[3 * i + j] = a[3 * i] * tqi[j] + a[3 * i + 1] * tqi[3 + j] + a[3 * i + 2] * tqi[6 + j];
  if (!detail::invert33(h, pin) || pin[8] == 0) return finish(geBadGrid);
  M33f pinCal, pixCal;
  // Takes undistorted pixels to the plate; a homography is free in scale, and this one is fixed by
  // making its last entry 1.
  for (int i = 0; i < 9; ++i) pinCal.m[i] = static_cast<float>(pin[i] / pin[8]);
  // The pixel-area transform: the linear part of pinCal at the image centre.
  pixCal = pinCal;
  pixCal.m[6] = pixCal.m[7] = 0;
  pixCal.m[2] = pixCal.m[5] = 0;
  pixCal.m[8] = 1;
  // The centre returns to pixels, but k1 and k2 still apply to radii in units of nrm, so nrm has
  // to travel with them. The bare homography passes null instead.
  const float dist[5] = {static_cast<float>(ncx + nrm * m.cx), static_cast<float>(ncy + nrm * m.cy),
                         static_cast<float>(m.k1), static_cast<float>(m.k2), static_cast<float>(nrm)};
  void* calib = _newCalibration(state, pinCal, pixCal, np > 8 ? dist : nullptr);
  if (!calib) return nullptr;
  // Residues and corrections through the stored (single precision) calibration.
  std::vector<Lin2f> misfit, correction;
  double sum = 0, maxDev = 0;
  for (size_t i = 0; i < P.size(); ++i) {
    XYf model, und;
    // The identity matrix in the second call leaves just the removal of the distortion, so und is
    // a pixel position and not one on the plate.
    if (!_objToPix2f(state, calib, XYf{static_cast<float>(P[i].x), static_cast<float>(P[i].y)}, pinCal, model) ||
        !_pixToObj2f(state, calib, XYf{static_cast<float>(Q[i].x), static_cast<float>(Q[i].y)},
                     M33f{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, und)) {
      // The failure is reported through the code, so the state is cleared, and calib is deleted
      // because no answer holds it yet.
      _clearErr(state);
      _delArrTree(state, calib);
      return finish(geBadGrid);
    }
    XYf q{static_cast<float>(Q[i].x), static_cast<float>(Q[i].y)};
    XYf res{q.x - model.x, q.y - model.y};
    // The second point of each line is an offset from the dot, not an end point.
    misfit.push_back(Lin2f{q, res});
    correction.push_back(Lin2f{q, XYf{und.x - q.x, und.y - q.y}});
    double d2 = static_cast<double>(res.x) * res.x + static_cast<double>(res.y) * res.y;
    sum += d2;
    maxDev = std::max(maxDev, std::sqrt(d2));
  }
  addChild(state, out, calib, "calib");
  auto lines = [&](const std::vector<Lin2f>& l, const char* tag) {
    int k = static_cast<int>(l.size());
    void* v = _newVecAlign(state, t::Lin2f, k, std::max(k, 1), 0);
    if (v && k) std::memcpy(v, l.data(), l.size() * sizeof(Lin2f));
    addChild(state, out, v, tag);
  };
  lines(misfit, "misfitLines");
  lines(correction, "distortionLines");
  auto scalar = [&](double v, const char* tag) {
    void* f = _newVecAlign(state, t::Float, 1, 1, 0);
    if (f) *vecData<float>(f) = static_cast<float>(v);
    addChild(state, out, f, tag);
  };
  // The mean runs over dots, not coordinates: two dots off by 3 and 4 pixels give sqrt(25/2),
  // about 3.54, with a maximum of 4.
  scalar(std::sqrt(sum / P.size()), "RMS");
  scalar(maxDev, "maxDeviation");
  // A successful answer has no "errorcode" child.
  return arrOf(state, out);
}

}  // namespace kravik
