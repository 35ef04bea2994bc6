/*
 * Turns point clouds into principal axes, labelled pieces and surface normals. The two analyses of
 * ordered clouds start with RunMask, which checks cloud and runs and yields a row-major byte mask;
 * the code after it reads points at set cells without testing CloudPointAt again. Labelling joins
 * neighbouring cells in a union-find forest, counts each tree and then writes the numbers. Normals
 * come from sliding sums of window moments in parallel bands, and CalculateNormals packs the cells
 * that got one into two matching vectors.
 */
#include "platform/plenumo/PlenumoAnalysis.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/kravik/KravikTypes.h"

namespace zyl::plenumo {

using namespace kravik;

namespace {

using V3 = Eigen::Vector3d;
V3 E(const XYZf& p) { return {p.x, p.y, p.z}; }
XYZf F(const V3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }

// Follows the parents to the root, the cell that is its own parent, and hangs visited cells on
// their grandparents to shorten later lookups. With 5 under 3, 3 under 1 and 1 a root, Find of 5
// puts 5 directly under 1 and answers 1.
int Find(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

}  // namespace

const char* RunMask(const void* cloud, const void* runs, int& rows, int& cols, std::vector<uint8_t>& mask) {
  if (!isMatr(cloud) || !CloudShape(cloud, rows, cols)) return "cloud is no XYZWVf or XYZf matrix";
  mask.assign(static_cast<size_t>(rows) * cols, runs ? 0 : 1);
  if (runs) {
    if (!isVec(runs) || arrType(runs) != t::XYZi) return "runs are no XYZi vector";
    const XYZi* r = vecData<XYZi>(runs);
    for (int i = 0; i < vecLen(runs); ++i) {
      // The end test subtracts because y + z could overflow for a huge length. With 10 columns, a
      // run at column 8 of length 2 passes (8 > 8 is false) and one of length 3 fails (8 > 7); an
      // empty run may start at column 10.
      if (r[i].x < 0 || r[i].x >= rows || r[i].y < 0 || r[i].z < 0 || r[i].y > cols - r[i].z)
        return "run outside the cloud";
      std::fill_n(mask.begin() + static_cast<ptrdiff_t>(r[i].x) * cols + r[i].y, r[i].z, 1);
    }
  }
  // Cells without a usable point are cleared last, so a run may cross gaps in the cloud without an
  // error.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      uint8_t& m = mask[static_cast<size_t>(r) * cols + c];
      XYZf p;
      if (m && !CloudPointAt(cloud, r, c, p)) m = 0;
    }
  return nullptr;
}

const char* FindPrincipalComponents(ArrState, const void* points, const void* subset, XYZf* centre,
                                    XYZf* directions, float* values) {
  if (!centre || !directions || !values) return "missing argument";
  std::vector<XYZf> pts;
  if (const char* e = GatherXYZ(points, subset, pts)) return e;
  if (pts.empty()) return "no points";
  V3 m = V3::Zero();
  for (const XYZf& p : pts) m += E(p);
  m /= static_cast<double>(pts.size());
  Eigen::Matrix3d C = Eigen::Matrix3d::Zero();
  for (const XYZf& p : pts) {
    const V3 w = E(p) - m;
    C += w * w.transpose();
  }
  C /= static_cast<double>(pts.size());
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(C);
  // Ascending from the solver: largest first here.
  V3 e[2];
  for (int k = 0; k < 2; ++k) {
    e[k] = es.eigenvectors().col(2 - k);
    // An eigenvector's sign is arbitrary, so it is fixed here to make the answer repeatable: (0.1,
    // -0.9, 0.4) becomes (-0.1, 0.9, -0.4).
    Eigen::Index big;
    e[k].cwiseAbs().maxCoeff(&big);
    if (e[k][big] < 0) e[k] = -e[k];
  }
  const V3 e3 = e[0].cross(e[1]);
  *centre = F(m);
  directions[0] = F(e[0]);
  directions[1] = F(e[1]);
  directions[2] = F(e3);
  // Rounding can leave the eigenvalue of a flat or straight point set slightly below 0, which
  // would be no variance.
  for (int k = 0; k < 3; ++k) values[k] = static_cast<float>(std::max(0.0, es.eigenvalues()[2 - k]));
  return nullptr;
}

const char* LabelConnectedComponents(ArrState state, const void* cloud, const void* runs, float threshold,
                                     int32_t minSize, int32_t maxSize, void** labels, int32_t* count) {
  if (!labels || !count) return "missing argument";
  *labels = nullptr;
  *count = 0;
  if (!(threshold > 0)) return "difference threshold must be above 0";
  if (minSize < 0 || maxSize < minSize) return "size limits out of order";
  int rows = 0, cols = 0;
  std::vector<uint8_t> mask;
  if (const char* e = RunMask(cloud, runs, rows, cols, mask)) return e;
  const size_t n = static_cast<size_t>(rows) * cols;
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  const double t2 = static_cast<double>(threshold) * threshold;
  auto point = [&](int r, int c) {
    XYZf p;
    CloudPointAt(cloud, r, c, p);
    return p;
  };
  // Squared distances are compared, and strictly: two points exactly at the threshold are not
  // joined.
  auto near = [&](const XYZf& a, const XYZf& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < t2;
  };
  // The smaller root wins, so a piece's root is its first cell in row order. The numbering below
  // relies on that for its tie rule.
  auto join = [&](size_t a, size_t b) {
    const int ra = Find(parent, static_cast<int>(a)), rb = Find(parent, static_cast<int>(b));
    if (ra != rb) parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const size_t i = static_cast<size_t>(r) * cols + c;
      if (!mask[i]) continue;
      const XYZf p = point(r, c);
      // Looking right and down meets each neighbour pair once. The column test also keeps the last
      // cell of a row from joining the first cell of the next, which follows it in the mask.
      if (c + 1 < cols && mask[i + 1] && near(p, point(r, c + 1))) join(i, i + 1);
      if (r + 1 < rows && mask[i + cols] && near(p, point(r + 1, c))) join(i, i + cols);
    }
  // Sizes of the pieces, keyed by their root (the piece's first point in row order).
  std::vector<int> size(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (mask[i]) ++size[static_cast<size_t>(Find(parent, static_cast<int>(i)))];
  std::vector<int> roots;
  for (size_t i = 0; i < n; ++i)
    if (mask[i] && parent[i] == static_cast<int>(i) && size[i] >= minSize && size[i] <= maxSize)
      roots.push_back(static_cast<int>(i));
  // The roots were collected in ascending order and the sort is stable, so equal sizes keep row
  // order. Pieces of 5, 9 and 5 points with roots 0, 4 and 12 get the numbers 2, 1 and 3.
  std::stable_sort(roots.begin(), roots.end(), [&](int a, int b) { return size[a] > size[b]; });
  std::vector<int> number(n, 0);
  for (size_t k = 0; k < roots.size(); ++k) number[static_cast<size_t>(roots[k])] = static_cast<int>(k) + 1;
  void* m = _newMatrAlign(state, t::Int, rows, cols, 0);
  if (!m) return "label matrix not allocated";
  for (int r = 0; r < rows; ++r) {
    int32_t* row = matrRow<int32_t>(m, r);
    for (int c = 0; c < cols; ++c) {
      const size_t i = static_cast<size_t>(r) * cols + c;
      if (!mask[i]) {
        row[c] = 0;
        continue;
      }
      const size_t root = static_cast<size_t>(Find(parent, static_cast<int>(i)));
      row[c] = size[root] < minSize ? -1 : size[root] > maxSize ? -2 : number[root];
    }
  }
  *labels = _keepArr(state, m);
  *count = static_cast<int32_t>(roots.size());
  return nullptr;
}

// The mask must have the cloud's shape and mark readable points only, as nothing is checked here.
// Cells without a normal keep has at 0 and a zero vector.
void GridNormals(const void* cloud, const std::vector<uint8_t>& mask, int size, std::vector<XYZf>& normal,
                 std::vector<uint8_t>& has) {
  int rows = 0, cols = 0;
  CloudShape(cloud, rows, cols);
  const size_t n = static_cast<size_t>(rows) * cols;
  normal.assign(n, XYZf{0, 0, 0});
  has.assign(n, 0);
  // The window reaches h cells to each side: sizes 4 and 5 both give h 2 and a window of 5 by 5,
  // and size 1 gives h 0, a lone point that yields no normal.
  const int h = std::max(0, size / 2);
  // Coordinates about the mean keep the window moments exact enough in double.
  V3 mean = V3::Zero();
  size_t valid = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (mask[static_cast<size_t>(r) * cols + c]) {
        XYZf p;
        CloudPointAt(cloud, r, c, p);
        mean += E(p);
        ++valid;
      }
  if (valid == 0) return;
  mean /= static_cast<double>(valid);
  constexpr int K = 10;  // count, 3 sums, 6 products
  auto moments = [&](int r, int c, double* m) {
    if (!mask[static_cast<size_t>(r) * cols + c]) return false;
    XYZf p;
    CloudPointAt(cloud, r, c, p);
    const double x = p.x - mean.x(), y = p.y - mean.y(), z = p.z - mean.z();
    m[0] = 1, m[1] = x, m[2] = y, m[3] = z;
    m[4] = x * x, m[5] = x * y, m[6] = x * z, m[7] = y * y, m[8] = y * z, m[9] = z * z;
    return true;
  };
  // Row bands in parallel: each keeps the column sums of its vertical window and slides them.
  ParallelFor(rows, 32, [&](int first, int last) {
    // Holds ten sums for each column over rows r - h to r + h. A band owns its sums and writes
    // normal and has only in its own rows, so the bands need no lock.
    std::vector<double> col(static_cast<size_t>(cols) * K, 0.0);
    double m[K];
    auto addRow = [&](int r, double sign) {
      if (r < 0 || r >= rows) return;
      for (int c = 0; c < cols; ++c)
        if (moments(r, c, m))
          for (int k = 0; k < K; ++k) col[static_cast<size_t>(c) * K + k] += sign * m[k];
    };
    for (int r = first - h; r <= std::min(rows - 1, first + h); ++r) addRow(r, 1);
    for (int r = first; r < last; ++r) {
      if (r > first) {
        // With h 2, going to row 10 drops row 7 and adds row 12, leaving rows 8 to 12. addRow
        // ignores rows outside the cloud, so the borders need no case of their own.
        addRow(r - h - 1, -1);
        addRow(r + h, 1);
      }
      double win[K] = {0};
      for (int c = 0; c <= std::min(cols - 1, h); ++c)
        for (int k = 0; k < K; ++k) win[k] += col[static_cast<size_t>(c) * K + k];
      for (int c = 0; c < cols; ++c) {
        // The window must slide before the mask test below, or a skipped cell would leave the sums
        // behind for the rest of the row.
        if (c > 0) {
          if (c - h - 1 >= 0)
            for (int k = 0; k < K; ++k) win[k] -= col[static_cast<size_t>(c - h - 1) * K + k];
          if (c + h < cols)
            for (int k = 0; k < K; ++k) win[k] += col[static_cast<size_t>(c + h) * K + k];
        }
        const size_t i = static_cast<size_t>(r) * cols + c;
        if (!mask[i] || win[0] < 3) continue;
        const double cnt = win[0];
        const V3 mu(win[1] / cnt, win[2] / cnt, win[3] / cnt);
        Eigen::Matrix3d C;
        C(0, 0) = win[4] / cnt - mu.x() * mu.x();
        C(0, 1) = C(1, 0) = win[5] / cnt - mu.x() * mu.y();
        C(0, 2) = C(2, 0) = win[6] / cnt - mu.x() * mu.z();
        C(1, 1) = win[7] / cnt - mu.y() * mu.y();
        C(1, 2) = C(2, 1) = win[8] / cnt - mu.y() * mu.z();
        C(2, 2) = win[9] / cnt - mu.z() * mu.z();
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es;
        es.computeDirect(C);
        // The solver answers in ascending order. The middle variance must exceed 1e-8 of the
        // largest, so points with a standard deviation of 100 along their line need one above 0.01
        // across it; the negated test also turns away NaN.
        const Eigen::Vector3d ev = es.eigenvalues();
        // Points on one line (or one point) span no plane.
        if (!(ev[1] > 1e-8 * std::max(ev[2], 1e-300))) continue;
        V3 nrm = es.eigenvectors().col(0).normalized();
        if (!nrm.allFinite()) continue;
        // Orientation from the grid's tangents at the point.
        auto at = [&](int rr, int cc, V3& p) {
          if (rr < 0 || rr >= rows || cc < 0 || cc >= cols || !mask[static_cast<size_t>(rr) * cols + cc]) return false;
          XYZf q;
          CloudPointAt(cloud, rr, cc, q);
          p = E(q);
          return true;
        };
        // Each tangent from the nearer of its two neighbours, so that a depth jump on one
        // side does not turn it.
        V3 self = V3::Zero(), a = V3::Zero(), b = V3::Zero();
        at(r, c, self);
        // Both differences run towards the higher row or column, whichever neighbour is used, so
        // the choice does not flip the cross product. Without a neighbour the tangent is zero.
        auto tangent = [&](int dr, int dc) {
          const bool fa = at(r + dr, c + dc, a), fb = at(r - dr, c - dc, b);
          if (fa && fb) return (a - self).squaredNorm() <= (self - b).squaredNorm() ? V3(a - self) : V3(self - b);
          return fa ? V3(a - self) : fb ? V3(self - b) : V3(V3::Zero());
        };
        const V3 tr = tangent(1, 0), tc = tangent(0, 1);
        const V3 o = tr.cross(tc);
        // With no usable tangents the normal is turned towards the origin: for a point (0, 0, 5)
        // and a normal (0, 0, 1), s is -5 and the normal becomes (0, 0, -1).
        const double s = o.squaredNorm() > 0 ? nrm.dot(o) : -nrm.dot(self);
        if (s < 0) nrm = -nrm;
        normal[i] = F(nrm);
        has[i] = 1;
      }
    }
  });
}

// When no point gets a normal the call still succeeds and both outputs stay null, so callers must
// test them.
const char* CalculateNormals(ArrState state, const void* cloud, const void* runs, int32_t size, void** outPoints,
                             void** outNormals) {
  if (!outPoints || !outNormals) return "missing argument";
  *outPoints = *outNormals = nullptr;
  if (size < 1 || size > 1001) return "neighbourhood size out of range (1 to 1001)";
  int rows = 0, cols = 0;
  std::vector<uint8_t> mask;
  if (const char* e = RunMask(cloud, runs, rows, cols, mask)) return e;
  std::vector<XYZf> normal;
  std::vector<uint8_t> has;
  GridNormals(cloud, mask, size, normal, has);
  int count = 0;
  for (uint8_t b : has) count += b;
  if (count == 0) return nullptr;
  void* pv = _newVecAlign(state, t::XYZf, count, count, 0);
  void* nv = _newVecAlign(state, t::XYZf, count, count, 0);
  if (!pv || !nv) {
    if (pv) _delArr(state, pv);
    if (nv) _delArr(state, nv);
    return "normal vectors not allocated";
  }
  // The same row order and the same k for both vectors keep each point paired with its normal.
  int k = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const size_t i = static_cast<size_t>(r) * cols + c;
      if (!has[i]) continue;
      CloudPointAt(cloud, r, c, vecData<XYZf>(pv)[k]);
      vecData<XYZf>(nv)[k] = normal[i];
      ++k;
    }
  *outPoints = _keepArr(state, pv);
  *outNormals = _keepArr(state, nv);
  return nullptr;
}

}  // namespace zyl::plenumo
