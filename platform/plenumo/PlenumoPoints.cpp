/*
 * Reads the finite points of a cloud array into flat vectors, turns selected points back into
 * runs, and supplies the neighbour search, pose arithmetic and thread splitting that fitting code
 * builds on. CloudShape decides what counts as a cloud and must succeed before CloudPointAt is
 * called, because the latter checks neither type nor range. GatherPoints keeps row and column
 * beside each point, and RunsOf relies on that order to join neighbours again. Poses work in
 * doubles and narrow to float at the edges. State that outlives a call is the error text of each
 * thread and one process-wide thread count.
 */
#include "platform/plenumo/PlenumoPoints.h"

#include <nanoflann.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

#include "platform/kravik/KravikTypes.h"

namespace zyl::plenumo {

using namespace kravik;

// The answer points into a string owned by the calling thread, so it dangles or changes with that
// thread's next call. A caller that wants to keep the text must copy it.
const char* ErrorText(const std::string& text) {
  thread_local std::string held;
  held = text;
  return held.c_str();
}

namespace {

bool IsCloudType(const void* a) { return isArr(a) && (arrType(a) == t::XYZWVf || arrType(a) == t::XYZf); }

// Counts in floats, five per point with the extra values and three without: column 2 starts at
// float 10 or at float 6. A vector ignores the row, and no index is checked here.
const float* PointPtr(const void* cloud, int row, int col) {
  const bool five = arrType(cloud) == t::XYZWVf;
  const size_t step = five ? 5 : 3;
  const float* base = isMatr(cloud) ? matrRow<float>(cloud, row) : vecData<float>(cloud);
  return base + step * static_cast<size_t>(col);
}

}  // namespace

// On false, rows and cols keep what the caller had in them.
bool CloudShape(const void* cloud, int& rows, int& cols) {
  if (!IsCloudType(cloud)) return false;
  if (isMatr(cloud)) {
    rows = arrRows(cloud);
    cols = arrCols(cloud);
  } else {
    rows = 1;
    cols = vecLen(cloud);
  }
  return true;
}

// Only the three coordinates decide the answer. The fourth value is written even when the point is
// rejected, and may itself be not finite.
bool CloudPointAt(const void* cloud, int row, int col, XYZf& p, float* w) {
  const float* f = PointPtr(cloud, row, col);
  p = {f[0], f[1], f[2]};
  if (w) *w = arrType(cloud) == t::XYZWVf ? f[3] : 0.0f;
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A bad run is found while reading, so out may already hold points of earlier runs when a text
// comes back. Use out only after a null answer.
const char* GatherPoints(const void* cloud, const void* subset, std::vector<TCloudPoint>& out) {
  out.clear();
  int rows = 0, cols = 0;
  if (!CloudShape(cloud, rows, cols)) return "points are no XYZWVf or XYZf array";
  auto take = [&](int r, int c) {
    TCloudPoint q;
    if (CloudPointAt(cloud, r, c, q.p, &q.w)) {
      q.row = r;
      q.col = c;
      out.push_back(q);
    }
  };
  if (!subset) {
    // The product is formed in size_t so that large row and column counts do not overflow an int.
    // It is an upper limit, since points that are not finite are skipped.
    out.reserve(static_cast<size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) take(r, c);
    return nullptr;
  }
  if (!isVec(subset) || arrType(subset) != t::XYZi) return "subset is no XYZi vector of runs";
  const XYZi* runs = vecData<XYZi>(subset);
  for (int i = 0; i < vecLen(subset); ++i) {
    const XYZi& run = runs[i];
    // The end of the run is tested by subtraction because run.y + run.z could overflow. With 10
    // columns and a count of 4 the last valid first column is 6. A count of 0 passes and adds
    // nothing.
    if (run.x < 0 || run.x >= rows || run.y < 0 || run.z < 0 || run.y > cols - run.z)
      return "subset run outside the points";
    for (int c = run.y; c < run.y + run.z; ++c) take(run.x, c);
  }
  return nullptr;
}

const char* GatherXYZ(const void* cloud, const void* subset, std::vector<XYZf>& out) {
  std::vector<TCloudPoint> pts;
  const char* err = GatherPoints(cloud, subset, pts);
  out.clear();
  out.reserve(pts.size());
  for (const TCloudPoint& q : pts) out.push_back(q.p);
  return err;
}

// The mask needs one entry per point, at the same index. Taken points of row 2 at columns 4, 5 and
// 7 give the runs (2, 4, 2) and (2, 7, 1).
void* RunsOf(ArrState state, const std::vector<TCloudPoint>& points, const std::vector<uint8_t>& take) {
  std::vector<XYZi> runs;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!take[i]) continue;
    const TCloudPoint& q = points[i];
    // The sum is the column just after the last run. A gap, whether from an unset mask entry or a
    // skipped point, therefore starts a new run, as does a change of row.
    if (!runs.empty() && runs.back().x == q.row && runs.back().y + runs.back().z == q.col)
      ++runs.back().z;
    else
      runs.push_back({q.row, q.col, 1});
  }
  if (runs.empty()) return nullptr;
  void* v = _newVecAlign(state, t::XYZi, static_cast<int>(runs.size()), static_cast<int>(runs.size()), 0);
  if (!v) return nullptr;
  std::copy(runs.begin(), runs.end(), vecData<XYZi>(v));
  return _keepArr(state, v);
}

// ---- KD-tree --------------------------------------------------------------------------------

namespace {
// Lets nanoflann read the points in place. It holds a pointer, so the vector must outlive the tree
// and must not change once the index is built.
struct CloudAdaptor {
  const std::vector<XYZf>* pts;
  size_t kdtree_get_point_count() const { return pts->size(); }
  float kdtree_get_pt(size_t i, size_t dim) const {
    const XYZf& p = (*pts)[i];
    return dim == 0 ? p.x : dim == 1 ? p.y : p.z;
  }
  template <class BBOX>
  bool kdtree_get_bbox(BBOX&) const {
    // False tells nanoflann to work out the bounding box itself from the points.
    return false;
  }
};
using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CloudAdaptor>, CloudAdaptor, 3,
                                                 uint32_t>;
}  // namespace

// The tree keeps a reference to the adaptor, so adaptor has to be declared first to exist when
// tree is constructed. Moving or copying an Impl would break that reference.
struct TKdTree::Impl {
  CloudAdaptor adaptor;
  Tree tree;
  explicit Impl(const std::vector<XYZf>* p)
      : adaptor{p}, tree(3, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(12)) {
    // An empty set is left without an index; the three queries return before touching the tree in
    // that case.
    if (!p->empty()) tree.buildIndex();
  }
};

// Impl stores the address of points_, which works because the class declares points_ before impl_
// and members are initialised in that order.
TKdTree::TKdTree(std::vector<XYZf> points) : points_(std::move(points)), impl_(std::make_unique<Impl>(&points_)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
TKdTree::~TKdTree() = default;

// For an empty tree sqrDist is left as it was, so test the index first.
int TKdTree::Nearest(const XYZf& q, float& sqrDist) const {
  if (points_.empty()) return -1;
  uint32_t idx = 0;
  float d = 0;
  const float query[3] = {q.x, q.y, q.z};
  nanoflann::KNNResultSet<float, uint32_t> rs(1);
  rs.init(&idx, &d);
  impl_->tree.findNeighbors(rs, query, nanoflann::SearchParams());
  sqrDist = d;
  return static_cast<int>(idx);
}

void TKdTree::Knn(const XYZf& q, int k, std::vector<uint32_t>& idx, std::vector<float>& sqrDist) const {
  // A negative k becomes 0 and a large one shrinks to the tree size: 12 asked of 5 points searches
  // for 5.
  const size_t n = std::min(static_cast<size_t>(std::max(k, 0)), points_.size());
  idx.resize(n);
  sqrDist.resize(n);
  if (n == 0) return;
  const float query[3] = {q.x, q.y, q.z};
  const size_t found = impl_->tree.knnSearch(query, n, idx.data(), sqrDist.data());
  idx.resize(found);
  sqrDist.resize(found);
}

void TKdTree::Radius(const XYZf& q, float radius, std::vector<uint32_t>& idx, std::vector<float>& sqrDist) const {
  idx.clear();
  sqrDist.clear();
  // The negated comparison also turns away a radius that is not a number.
  if (points_.empty() || !(radius > 0)) return;
  std::vector<std::pair<uint32_t, float>> m;
  const float query[3] = {q.x, q.y, q.z};
  // The nanoflann L2 metric measures squared distance, so the limit is squared too. The last
  // parameter asks for sorted matches.
  impl_->tree.radiusSearch(query, radius * radius, m, nanoflann::SearchParams(32, 0, true));
  idx.reserve(m.size());
  sqrDist.reserve(m.size());
  for (const auto& [i, d] : m) {
    idx.push_back(i);
    sqrDist.push_back(d);
  }
}

// ---- poses ------------------------------------------------------------------------------------

XYZf TPose::Apply(const XYZf& p) const {
  // The point is a row vector, so x weights the first row of r, y the second and z the third. The
  // sums run in double and are narrowed once at the end.
  return {static_cast<float>(p.x * r[0] + p.y * r[3] + p.z * r[6] + t[0]),
          static_cast<float>(p.x * r[1] + p.y * r[4] + p.z * r[7] + t[1]),
          static_cast<float>(p.x * r[2] + p.y * r[5] + p.z * r[8] + t[2])};
}

// From (p·R + t)·Rb + tb the rotation is R·Rb and the shift t·Rb + tb. A shift of (1, 0, 0)
// followed by a quarter turn from RotationXYZ about z becomes (0, 1, 0).
TPose TPose::Then(const TPose& b) const {
  TPose o;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) o.r[3 * i + j] = r[3 * i] * b.r[j] + r[3 * i + 1] * b.r[3 + j] + r[3 * i + 2] * b.r[6 + j];
  for (int j = 0; j < 3; ++j) o.t[j] = t[0] * b.r[j] + t[1] * b.r[3 + j] + t[2] * b.r[6 + j] + b.t[j];
  return o;
}

TPose TPose::Inverse() const {
  // R is orthonormal for a rigid pose: its inverse is its transpose; otherwise invert.
  TPose o;
  // The cofactor formula below serves both cases: a rotation has determinant 1, and its cofactors
  // equal its transpose.
  const double* m = r;
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  // A singular matrix yields the identity pose, which a caller cannot tell from a true inverse.
  if (std::fabs(det) < 1e-300) return o;
  o.r[0] = (m[4] * m[8] - m[5] * m[7]) / det;
  o.r[1] = (m[2] * m[7] - m[1] * m[8]) / det;
  o.r[2] = (m[1] * m[5] - m[2] * m[4]) / det;
  o.r[3] = (m[5] * m[6] - m[3] * m[8]) / det;
  o.r[4] = (m[0] * m[8] - m[2] * m[6]) / det;
  o.r[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  o.r[6] = (m[3] * m[7] - m[4] * m[6]) / det;
  o.r[7] = (m[1] * m[6] - m[0] * m[7]) / det;
  o.r[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  // Solving p' = p·R + t for p gives the shift −t·R⁻¹, so this must follow the filling of o.r.
  for (int j = 0; j < 3; ++j) o.t[j] = -(t[0] * o.r[j] + t[1] * o.r[3 + j] + t[2] * o.r[6 + j]);
  return o;
}

// The fourth column (elements 3, 7, 11 and 15) is not read, so a matrix with a projective part
// loses it silently.
TPose PoseFromM44f(const M44f& m) {
  TPose p;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p.r[3 * i + j] = m.m[4 * i + j];
  for (int j = 0; j < 3; ++j) p.t[j] = m.m[12 + j];
  return p;
}

M44f PoseToM44f(const TPose& p) {
  // The zero initialisation supplies the last column; only its bottom element is set to 1
  // afterwards.
  M44f m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = static_cast<float>(p.r[3 * i + j]);
  for (int j = 0; j < 3; ++j) m.m[12 + j] = static_cast<float>(p.t[j]);
  m.m[15] = 1;
  return m;
}

// With row vectors the product Rx·Ry·Rz turns about x first and z last. An az of 90 degrees alone
// takes (1, 0, 0) to (0, 1, 0).
void RotationXYZ(double ax, double ay, double az, double r[9]) {
  const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
               sz = std::sin(az);
  const double Rx[9] = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
  const double Ry[9] = {cy, 0, -sy, 0, 1, 0, sy, 0, cy};
  const double Rz[9] = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
  double a[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[3 * i + j] = Rx[3 * i] * Ry[j] + Rx[3 * i + 1] * Ry[3 + j] + Rx[3 * i + 2] * Ry[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * Rz[j] + a[3 * i + 1] * Rz[3 + j] + a[3 * i + 2] * Rz[6 + j];
}

// ---- threads ----------------------------------------------------------------------------------

namespace {
std::atomic<int> g_threads{0};
}

int WorkerThreads() {
  const int n = g_threads.load();
  // hardware_concurrency may answer 0 when the count is unknown, hence the lower limit of 1.
  return n > 0 ? n : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void SetWorkerThreads(int n) { g_threads.store(std::max(0, n)); }

// Blocks can run at the same time, so body must write only to places that belong to its own range
// or do its own locking.
void ParallelFor(int n, int grain, const std::function<void(int, int)>& body, int threads) {
  if (n <= 0) return;
  grain = std::max(1, grain);
  int w = threads > 0 ? threads : WorkerThreads();
  // Each thread must have at least one grain of work: with a grain of 2048, 5000 items allow two
  // threads and 4000 only the caller.
  w = std::max(1, std::min(w, n / grain));
  if (w == 1) {
    body(0, n);
    return;
  }
  // Blocks are taken in turn from a counter, about eight per thread, so a thread that a busy
  // processor or costly items hold back leaves its share to the others.
  const int block = std::max(grain, (n + 8 * w - 1) / (8 * w));
  // Holds the first index of the next free block, and fetch_add hands each start to one thread.
  // For 100000 items, four threads and a grain of 2048 the block is 3125, which makes 32 blocks.
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  // A fault of any block is raised on the caller once every thread ended; the blocks not yet
  // taken are left.
  std::vector<std::exception_ptr> faults(static_cast<size_t>(w));
  auto work = [&](int i) {
    try {
      for (int first = next.fetch_add(block); first < n && !failed.load(); first = next.fetch_add(block))
        body(first, std::min(n, first + block));
    } catch (...) {
      // Each thread has its own slot, so no lock is needed. An exception leaving a std::thread
      // function would end the process.
      faults[static_cast<size_t>(i)] = std::current_exception();
      failed.store(true);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(w - 1));
  // The caller is the last worker, so one thread fewer is started, and it uses the last fault
  // slot.
  for (int i = 0; i < w - 1; ++i) pool.emplace_back(work, i);
  work(w - 1);
  // All threads must be joined before a fault is raised, since destroying a joinable thread ends
  // the process and the workers use locals of this call. If several failed, the lowest slot is the
  // one reported.
  for (std::thread& th : pool) th.join();
  for (const std::exception_ptr& f : faults)
    if (f) std::rethrow_exception(f);
}

}  // namespace zyl::plenumo
