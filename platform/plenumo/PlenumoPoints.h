// What the 3D geometry library's routines share: reading the points of a cloud array (with
// an optional subset of runs), writing runs back, a KD-tree of points for nearest
// neighbours (nanoflann), rigid poses in the row-vector form of the array library, the
// error text of an entry point, and work split over threads.
//
// Point clouds are "XYZWVf" or "XYZf" arrays, matrices (ordered: one point per sensor pixel)
// or vectors.  A subset is null (every point) or an "XYZi" vector of runs (row, first column,
// count) into a matrix, row by row; a vector counts as one row.  Points that are not finite
// are never read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"

namespace zyl::plenumo {

using kravik::ArrState;
using kravik::M33f;
using kravik::M44f;
using kravik::XYZf;
using kravik::XYZi;

// The text an entry point answers (null on success): kept per thread until the next error.
const char* ErrorText(const std::string& text);

// A point read from a cloud and where it came from.
struct TCloudPoint {
  XYZf p;
  float w;  // fourth value (0 for "XYZf")
  int32_t row, col;
};

// Rows and columns of a cloud (a vector is one row); false for an array that is no cloud.
bool CloudShape(const void* cloud, int& rows, int& cols);
// The point at (row, column); false when it is not finite.
bool CloudPointAt(const void* cloud, int row, int col, XYZf& p, float* w = nullptr);
// The finite points of the cloud, or of the subset's runs, in order.  Null text on success,
// else why not (no cloud, a subset that is no "XYZi" vector, a run outside the cloud).
const char* GatherPoints(const void* cloud, const void* subset, std::vector<TCloudPoint>& out);
// The same, coordinates only.
const char* GatherXYZ(const void* cloud, const void* subset, std::vector<XYZf>& out);
// Runs (row, first column, count) of the points, which must come row by row in ascending
// columns (as GatherPoints gives them): consecutive columns of a row join one run.  An
// "XYZi" vector allocated in the state (kept for the caller); null for no point.
void* RunsOf(ArrState state, const std::vector<TCloudPoint>& points, const std::vector<uint8_t>& take);

// A KD-tree over points (the points are copied).
class TKdTree {
 public:
  explicit TKdTree(std::vector<XYZf> points);
  ~TKdTree();
  TKdTree(const TKdTree&) = delete;
  TKdTree& operator=(const TKdTree&) = delete;
  int Size() const { return static_cast<int>(points_.size()); }
  const std::vector<XYZf>& Points() const { return points_; }
  // The nearest point's index and squared distance; −1 for an empty tree.
  int Nearest(const XYZf& q, float& sqrDist) const;
  // The k nearest (fewer when the tree holds fewer), nearest first.
  void Knn(const XYZf& q, int k, std::vector<uint32_t>& idx, std::vector<float>& sqrDist) const;
  // Every point within the radius (squared distances below radius²), nearest first.
  void Radius(const XYZf& q, float radius, std::vector<uint32_t>& idx, std::vector<float>& sqrDist) const;

 private:
  struct Impl;
  std::vector<XYZf> points_;
  std::unique_ptr<Impl> impl_;
};

// Rigid poses: p' = p·R + t with R the upper-left block and t the bottom row of an M44f
// (row-vector form, last column (0, 0, 0, 1)).
struct TPose {
  double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
  double t[3] = {0, 0, 0};
  XYZf Apply(const XYZf& p) const;
  // This pose, then b.
  TPose Then(const TPose& b) const;
  TPose Inverse() const;
};
TPose PoseFromM44f(const M44f& m);
M44f PoseToM44f(const TPose& p);
// Rx·Ry·Rz of angles in radians (rows (1,0,0),(0,c,s),(0,−s,c) and so on, row-vector form).
void RotationXYZ(double ax, double ay, double az, double r[9]);

// Runs body(first, last) over [0, n) in contiguous blocks on up to `threads` threads
// (0: every processor); blocks of at least `grain` items, so small jobs stay on the caller.
// A thread may run several blocks, in no set order.
void ParallelFor(int n, int grain, const std::function<void(int, int)>& body, int threads = 0);
// The processor count this library uses; tests and benches may lower it (0 restores).
int WorkerThreads();
void SetWorkerThreads(int n);

}  // namespace zyl::plenumo
