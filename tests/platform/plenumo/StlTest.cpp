// STL models: written text and binary files read back; points at known distances from a
// cube measure those distances exactly, through the tree as by trying every triangle and
// as Open3D's raycasting scene measures them; malformed and truncated files are refused with
// a message.
#include "PlenumoFixture.h"
#include "platform/plenumo/PlenumoStl.h"

#ifdef ZYL_HAVE_OPEN3D
#include <open3d/core/Tensor.h>
#include <open3d/t/geometry/RaycastingScene.h>
#endif

namespace zyl::plenumotest {
namespace {

using namespace zyl::plenumo;

// The cube [0, 10]³ as 12 triangles.
TStlModel Cube() {
  TStlModel m;
  const float s = 10;
  auto quad = [&](XYZf a, XYZf b, XYZf c, XYZf d) {
    m.Triangles.push_back({a, b, c});
    m.Triangles.push_back({a, c, d});
  };
  quad({0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0});
  quad({0, 0, s}, {0, s, s}, {s, s, s}, {s, 0, s});
  quad({0, 0, 0}, {0, 0, s}, {s, 0, s}, {s, 0, 0});
  quad({0, s, 0}, {s, s, 0}, {s, s, s}, {0, s, s});
  quad({0, 0, 0}, {0, s, 0}, {0, s, s}, {0, 0, s});
  quad({s, 0, 0}, {s, 0, s}, {s, s, s}, {s, s, 0});
  return m;
}

class StlTest : public PlenumoTest {
 protected:
  test::TTempDir dir{"zyl_stl"};
};

TEST_F(StlTest, KnownDistancesFromWrittenFiles) {
  // Points and their distances from the cube: face, edge and corner regions, inside.
  struct Case {
    XYZf p;
    double d;
  } cases[] = {
      {{5, 5, 13}, 3},   {{5, 5, -0.5f}, 0.5}, {{13, 14, 5}, 5},   {{-3, -4, 12}, std::sqrt(9.0 + 16 + 4)},
      {{5, 5, 5}, 5},    {{2, 5, 5}, 2},       {{10, 10, 10}, 0}, {{5, 5, 10}, 0},
  };
  std::vector<XYZf> pts;
  for (const Case& c : cases) pts.push_back(c.p);
  pts.push_back({std::nanf(""), 0, 0});  // no distance
  for (bool binary : {false, true}) {
    const std::string path = dir / (binary ? "cube_bin.stl" : "cube_text.stl");
    std::string error;
    ASSERT_TRUE(WriteStl(path, Cube(), binary, error)) << error;
    TDiff3D* model = nullptr;
    ASSERT_EQ(Diff3D_LoadFromSTL(state, path.c_str(), &model), nullptr);
    ASSERT_EQ(model->Model.Triangles.size(), 12u);
    void* d = nullptr;
    ASSERT_EQ(Diff3D_CalculateDifferenceTriangles(state, model, Vec(pts), nullptr, &d), nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_NEAR(kravik::matrRow<float>(d, 0)[i], cases[i].d, 1e-6) << binary << " " << i;
    EXPECT_EQ(kravik::matrRow<float>(d, 0)[std::size(cases)], -1);
    void* verts = nullptr;
    ASSERT_EQ(Diff3D_GetVtkPolyData(state, model, &verts), nullptr);
    EXPECT_EQ(kravik::vecLen(verts), 36);
    EXPECT_EQ(Diff3D_DeleteInstance(state, model), nullptr);
  }
}

// The tree against every triangle on a finer model and random points; a subset leaves the
// other points at −1; Open3D's raycasting scene measures the same distances.
TEST_F(StlTest, TreeMatchesExhaustiveAndOpen3D) {
  TStlModel m;
  const int n = 40;
  auto surf = [](double u, double v) { return XYZf{float(u), float(v), float(5 * std::sin(u / 7) * std::cos(v / 9))}; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const XYZf a = surf(i, j), b = surf(i + 1, j), c = surf(i + 1, j + 1), d = surf(i, j + 1);
      m.Triangles.push_back({a, b, c});
      m.Triangles.push_back({a, c, d});
    }
  const std::string path = dir / "surf.stl";
  std::string error;
  ASSERT_TRUE(WriteStl(path, m, true, error)) << error;
  TDiff3D* model = nullptr;
  ASSERT_EQ(Diff3D_LoadFromSTL(state, path.c_str(), &model), nullptr);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-5, 45), z(-10, 10);
  const int rows = 20, cols = 50;
  void* cloud = Grid(rows, cols, [&](int, int) { return XYZf{u(rng), u(rng), z(rng)}; });
  void *tree = nullptr, *all = nullptr, *sub = nullptr;
  ASSERT_EQ(Diff3D_CalculateDifferenceTriangles(state, model, cloud, nullptr, &tree), nullptr);
  ASSERT_EQ(Diff3D_CalculateDifferenceTrianglesExhaustive(state, model, cloud, nullptr, &all), nullptr);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) EXPECT_EQ(kravik::matrRow<float>(tree, r)[c], kravik::matrRow<float>(all, r)[c]);
  ASSERT_EQ(Diff3D_CalculateDifferenceTriangles(state, model, cloud, Runs({{3, 10, 5}}), &sub), nullptr);
  int measured = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) measured += kravik::matrRow<float>(sub, r)[c] >= 0;
  EXPECT_EQ(measured, 5);
  EXPECT_EQ(kravik::matrRow<float>(sub, 3)[12], kravik::matrRow<float>(tree, 3)[12]);
#ifdef ZYL_HAVE_OPEN3D
  using open3d::core::Tensor;
  std::vector<float> verts;
  std::vector<uint32_t> faces;
  for (const auto& t : m.Triangles) {
    for (const XYZf& p : t) {
      faces.push_back(static_cast<uint32_t>(verts.size() / 3));
      verts.insert(verts.end(), {p.x, p.y, p.z});
    }
  }
  open3d::t::geometry::RaycastingScene scene;
  scene.AddTriangles(Tensor(verts, {int64_t(verts.size() / 3), 3}, open3d::core::Float32),
                     Tensor(faces, {int64_t(faces.size() / 3), 3}, open3d::core::UInt32));
  std::vector<float> q;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const XYZWVf p = kravik::matrRow<XYZWVf>(cloud, r)[c];
      q.insert(q.end(), {p.x, p.y, p.z});
    }
  const Tensor d = scene.ComputeDistance(Tensor(q, {rows * cols, 3}, open3d::core::Float32));
  const float* dv = d.GetDataPtr<float>();
  double worst = 0;
  for (int i = 0; i < rows * cols; ++i) worst = std::max(worst, double(std::fabs(dv[i] - kravik::matrRow<float>(tree, i / cols)[i % cols])));
  EXPECT_LT(worst, 1e-4);
#endif
  Diff3D_DeleteInstance(state, model);
}

TEST_F(StlTest, MalformedAndTruncatedFilesAreRefused) {
  const std::string good = "solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                           "  vertex 0 1 0\n endloop\nendfacet\nendsolid x\n";
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // a part of the message
  } cases[] = {
      {"missing.stl", "", "not found"},
      {"empty.stl", "solid x\nendsolid x\n", "no triangle"},
      {"cut.stl", good.substr(0, good.find("  vertex 0 1 0")), "file ends where \"vertex\" was expected"},
      {"noend.stl", good.substr(0, good.find("endsolid")), "without \"endsolid\""},
      {"word.stl", "solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 zero\n", "line 4: \"zero\" is not a number"},
      {"shape.stl", "solid x\nfacet normal 0 0 1\n  vertex 0 0 0\n", "line 3: \"outer\" expected"},
      {"nan.stl", "solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 nan\n", "is not a number"},
      {"junk.stl", "hello", "not an STL file"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    if (std::string(c.name) != "missing.stl") std::ofstream(path) << c.text;
    TDiff3D* model = reinterpret_cast<TDiff3D*>(1);
    const char* e = Diff3D_LoadFromSTL(state, path.c_str(), &model);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_NE(std::string(e).find(c.message), std::string::npos) << c.name << ": " << e;
    EXPECT_EQ(model, nullptr);
  }
  // A binary file one byte short, and one whose count promises more than it holds.
  std::string error;
  const std::string bin = dir / "cube.stl";
  ASSERT_TRUE(WriteStl(bin, Cube(), true, error));
  std::string bytes;
  {
    std::ifstream in(bin, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(dir / "short.stl", std::ios::binary) << bytes.substr(0, bytes.size() - 1);
  TDiff3D* model = nullptr;
  const char* e = Diff3D_LoadFromSTL(state, (dir / "short.stl").c_str(), &model);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(std::string(e).find("binary STL of 12 triangles needs 684 bytes, the file holds 683"), std::string::npos) << e;
  // Commas read as decimal points.
  std::ofstream(dir / "comma.stl") << "solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1,5 0 0\n"
                                      "  vertex 0 1 0\n endloop\nendfacet\nendsolid\n";
  ASSERT_EQ(Diff3D_LoadFromSTL(state, (dir / "comma.stl").c_str(), &model), nullptr);
  EXPECT_EQ(model->Model.Triangles[0][1].x, 1.5f);
  Diff3D_DeleteInstance(state, model);
}

// A model of 200,000 copies of one triangle (corners in any order), alone or beside a mesh:
// a query looks at a few nodes per tree level, however many copies there are, and measures
// what trying every triangle measures.
TEST_F(StlTest, RepeatedTrianglesKeepQueriesShort) {
  const XYZf a{1, 2, 3}, b{4, 2, 3}, c{1, 6, 3};
  TStlModel copies;
  for (int i = 0; i < 200000; ++i) {
    const int k = i % 6;  // the same corners, rotated and mirrored
    const std::array<XYZf, 3> orders[6] = {{a, b, c}, {b, c, a}, {c, a, b}, {a, c, b}, {c, b, a}, {b, a, c}};
    copies.Triangles.push_back(orders[k]);
  }
  TStlModel mixed = copies;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) {
      const XYZf p{float(i), float(j), 0}, q{float(i + 1), float(j), 0}, r{float(i), float(j + 1), 0};
      mixed.Triangles.push_back({p, q, r});
    }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-10, 40);
  for (const TStlModel* m : {&copies, &mixed}) {
    const TTriangleTree tree(*m);
    const int levels = tree.Depth();
    EXPECT_EQ(tree.TriangleCount(), m == &copies ? 1 : 901);
    EXPECT_LE(levels, 12);
    TStlModel distinct;
    distinct.Triangles.push_back({a, b, c});
    if (m == &mixed) distinct.Triangles.insert(distinct.Triangles.end(), mixed.Triangles.begin() + 200000, mixed.Triangles.end());
    int most = 0;
    for (int n = 0; n < 200; ++n) {
      const XYZf p{u(rng), u(rng), u(rng) / 4};
      int visited = 0;
      const double d = tree.Distance(p, &visited);
      most = std::max(most, visited);
      double want = std::numeric_limits<double>::infinity();
      for (const auto& t : distinct.Triangles) want = std::min(want, PointTriangleDistance(p, t));
      EXPECT_EQ(d, want);
    }
    EXPECT_LE(most, m == &copies ? 1 : 16 * levels) << levels;
  }
}

// Copies shifted by a float step or two are repeats too: the tree holds a handful of them, a
// query stays short and distances stay within the grid of a millionth of the model's size.
TEST_F(StlTest, CopiesShiftedByRoundingKeepQueriesShort) {
  const XYZf a{1, 2, 3}, b{4, 2, 7}, c{1, 6, 3};  // slanted, so its box is no tight bound
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> steps(-2, 2);
  auto shift = [&](float x) {
    for (int k = steps(rng); k != 0; k += k > 0 ? -1 : 1) x = std::nextafter(x, k > 0 ? 1e9f : -1e9f);
    return x;
  };
  TStlModel noisy;
  for (int i = 0; i < 200000; ++i) {
    std::array<XYZf, 3> t{a, b, c};
    for (XYZf& v : t) v = {shift(v.x), shift(v.y), shift(v.z)};
    noisy.Triangles.push_back(t);
  }
  const TTriangleTree tree(noisy);
  EXPECT_LE(tree.TriangleCount(), 512);
  std::uniform_real_distribution<float> u(-10, 20);
  int most = 0;
  for (int n = 0; n < 200; ++n) {
    const XYZf p{u(rng), u(rng), u(rng)};
    int visited = 0;
    const double d = tree.Distance(p, &visited);
    most = std::max(most, visited);
    EXPECT_NEAR(d, PointTriangleDistance(p, {a, b, c}), 1e-5);
  }
  EXPECT_LE(most, 2 * 512);
}

}  // namespace
}  // namespace zyl::plenumotest
