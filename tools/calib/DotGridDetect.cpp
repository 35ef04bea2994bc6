/*
 * Groups loose dots into rows and columns and derives the grid's size and angle. DetectDotGrid
 * puts the dot nearest the mean first in a working order, then calls Lines once per direction.
 * Lines repeatedly starts at the first unused dot and lets Walk extend the line both ways. The
 * used flags are shared within one call of Lines, so each dot ends up in exactly one row and one
 * column.
 */
#include "tools/calib/DotGridDetect.h"

#include <algorithm>
#include <cmath>

namespace zyl {

namespace {

// Walks from `start` along +axis (dir 1) or −axis (dir −1) through unused dots; answers the
// dots reached in walking order (start excluded).
std::vector<int> Walk(const std::vector<kravik::XYf>& p, const std::vector<int>& order, std::vector<bool>& used,
                      int start, bool alongY, int dir, double t) {
  std::vector<int> out;
  int cur = start;
  used[cur] = true;
  for (;;) {
    int best = -1;
    double bd = 0;
    for (int k : order) {
      if (used[k]) continue;
      const double dx = p[k].x - p[cur].x, dy = p[k].y - p[cur].y;
      const double along = alongY ? dy : dx, across = alongY ? dx : dy;
      // Rejects dots behind or level with the current one, which also keeps the division below
      // from dividing by zero.
      if (along * dir <= 0) continue;
      // With a limit of 0.256, a dot 10 along and 2 across (0.2) qualifies, while 3 across (0.3)
      // does not.
      if (!(std::fabs(across / along) < t)) continue;
      const double d = dx * dx + dy * dy;
      if (best < 0 || d < bd) best = k, bd = d;
    }
    if (best < 0) break;
    used[best] = true;
    out.push_back(best);
    cur = best;
  }
  return out;
}

std::vector<std::vector<int>> Lines(const std::vector<kravik::XYf>& p, const std::vector<int>& order, bool alongY,
                                    double t, int* leftEnd, int* rightEnd) {
  const size_t n = p.size();
  std::vector<bool> used(n, false);
  std::vector<std::vector<int>> lines;
  int start = order[0];
  for (;;) {
    std::vector<int> fwd = Walk(p, order, used, start, alongY, 1, t);
    std::vector<int> back = Walk(p, order, used, start, alongY, -1, t);
    // The backward walk is reversed so that the line runs in ascending axis order: start 5, back
    // {4, 3} and forward {6} give {3, 4, 5, 6}.
    std::vector<int> line(back.rbegin(), back.rend());
    line.push_back(start);
    line.insert(line.end(), fwd.begin(), fwd.end());
    // Only the first line, the one through the centre dot, reports its ends.
    if (lines.empty() && leftEnd) {
      *rightEnd = fwd.empty() ? start : fwd.back();
      *leftEnd = back.empty() ? start : back.back();
    }
    lines.push_back(std::move(line));
    start = -1;
    for (int k : order)
      if (!used[k]) {
        start = k;
        break;
      }
    if (start < 0) break;
  }
  return lines;
}

// Takes a copy because it sorts. For an even count the upper middle counts: {9, 10} gives 10.
int Median(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

TGridDetection DetectDotGrid(const std::vector<kravik::XYf>& p, double sectorAngle) {
  TGridDetection r;
  const int n = static_cast<int>(p.size());
  if (n < 9) return r;
  // A sector of 30 degrees gives 15 degrees, or 0.2618 radians, and a limit of about 0.256.
  r.Slope = std::atan(sectorAngle / 2 * M_PI / 180);
  double mx = 0, my = 0;
  for (const kravik::XYf& q : p) mx += q.x, my += q.y;
  mx /= n, my /= n;
  int c = 0;
  double cd = 0;
  for (int i = 0; i < n; ++i) {
    const double d = (p[i].x - mx) * (p[i].x - mx) + (p[i].y - my) * (p[i].y - my);
    if (i == 0 || d < cd) c = i, cd = d;
  }
  r.CentreDot = c;
  // The working list with the centre dot swapped to the front.
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[i] = i;
  std::swap(order[0], order[c]);
  int left = c, right = c;
  const std::vector<std::vector<int>> rows = Lines(p, order, true, r.Slope, &left, &right);
  const std::vector<std::vector<int>> cols = Lines(p, order, false, r.Slope, nullptr, nullptr);
  r.LeftEnd = p[left], r.RightEnd = p[right];
  // The angle is 0 for a row running exactly along y, and stays 0 when the middle row is a single
  // dot.
  if (left != right) r.Angle = std::atan2(p[right].x - p[left].x, p[right].y - p[left].y);
  std::vector<int> rowLen, colLen;
  for (const auto& l : rows) rowLen.push_back(static_cast<int>(l.size()));
  for (const auto& l : cols) colLen.push_back(static_cast<int>(l.size()));
  // A row holds one dot per column, so row lengths give the column count. The median keeps a few
  // incomplete lines from changing it.
  r.Cols = Median(rowLen);
  r.Rows = Median(colLen);
  // One missing dot is enough to fail this, which leaves Sorted empty although Success still
  // becomes true.
  const bool perfect = std::all_of(rowLen.begin(), rowLen.end(), [&](int v) { return v == rowLen[0]; }) &&
                       std::all_of(colLen.begin(), colLen.end(), [&](int v) { return v == colLen[0]; }) &&
                       r.Rows * r.Cols == n && static_cast<int>(rows.size()) == r.Rows &&
                       static_cast<int>(cols.size()) == r.Cols;
  if (perfect) {
    r.Sorted = rows;
    // Rows were found outward from the centre, so they are put in order by the x of their first
    // dot.
    std::stable_sort(r.Sorted.begin(), r.Sorted.end(),
                     [&](const std::vector<int>& a, const std::vector<int>& b) { return p[a[0]].x < p[b[0]].x; });
  }
  r.Success = true;
  return r;
}

}  // namespace zyl
