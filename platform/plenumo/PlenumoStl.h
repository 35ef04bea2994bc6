// Triangle models from STL files and distances of points to them.
//
// ReadStl takes binary STL (an 80-byte header, a 32-bit triangle count n and n records of 50
// bytes, the file exactly 84 + 50·n bytes long) or text STL ("solid", then facets of
// "facet normal nx ny nz", "outer loop", three "vertex x y z", "endloop", "endfacet", and
// "endsolid"; numbers with "." or ","; the facet normals are not read).  A file of neither
// form, a truncated or malformed one, a vertex that is not finite or a model without
// triangles is refused with a message saying where.
//
// Distances are Euclidean to the nearest point of the nearest triangle, through a bounding-
// volume tree (the same as trying every triangle) that holds a repeated triangle once: corners
// are told apart on a grid of a millionth of the model's size, so copies shifted by rounding
// count as repeats and move a distance by at most that grid.
//
// The Diff3D entry points keep a model as an instance: load, measure, delete.  Each takes the
// caller's array state first and answers null on success, else an error text.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/plenumo/PlenumoPoints.h"

namespace zyl::plenumo {

struct TStlModel {
  std::vector<std::array<XYZf, 3>> Triangles;
};
bool ReadStl(const std::string& path, TStlModel& model, std::string& error);
// Writes a model as text or binary STL (tests and tools that save models).
bool WriteStl(const std::string& path, const TStlModel& model, bool binary, std::string& error);

// Distance from a point to one triangle.
double PointTriangleDistance(const XYZf& p, const std::array<XYZf, 3>& tri);

class TTriangleTree {
 public:
  explicit TTriangleTree(const TStlModel& model);
  ~TTriangleTree();
  // The distance to the nearest triangle (+∞ for a model without triangles); `visited`, when
  // given, receives the number of tree nodes the query looked at.
  double Distance(const XYZf& p, int* visited = nullptr) const;
  // The triangles the tree holds (a repeated triangle once) and the number of node levels.
  int TriangleCount() const;
  int Depth() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A loaded model.
struct TDiff3D {
  TStlModel Model;
  std::unique_ptr<TTriangleTree> Tree;
};

const char* Diff3D_LoadFromSTL(ArrState state, const char* fileName, TDiff3D** instance);
const char* Diff3D_DeleteInstance(ArrState state, TDiff3D* instance);
// The model's triangles as one "XYZf" vector of 3·n vertices, kept in the state.
const char* Diff3D_GetVtkPolyData(ArrState state, TDiff3D* instance, void** vertices);
// Per point of an ordered or unordered cloud (of the subset's runs when given) the distance
// to the model into `distances`: a "float" matrix of the cloud's rows and columns (made and
// kept in the state when null, else of that shape); −1 where no distance was measured (a
// point outside the subset, or not finite).
const char* Diff3D_CalculateDifferenceTriangles(ArrState state, TDiff3D* instance, const void* cloud,
                                                const void* subset, void** distances);
// The same by trying every triangle for every point (the tree's reference).
const char* Diff3D_CalculateDifferenceTrianglesExhaustive(ArrState state, TDiff3D* instance, const void* cloud,
                                                          const void* subset, void** distances);
// The same with the distance to the nearest vertex of the model.
const char* Diff3D_CalculateDifferencePoints(ArrState state, TDiff3D* instance, const void* cloud,
                                             const void* subset, void** distances);

}  // namespace zyl::plenumo
