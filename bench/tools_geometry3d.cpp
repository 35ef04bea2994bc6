// deps: zyl_tools_geometry3d Eigen3::Eigen
// The 3D tools: a chain of 20 construction tools run 10,000 times through the tool list, per
// tool, beside the bare arithmetic of the same chain in Eigen and beside a list of 20 plain
// tools (one float result each) run the same way; and the RANSAC plane search on
// a million points beside a plain Eigen RANSAC of the same tries (the Open3D pair is in
// tools_geometry3d_open3d).  Both sides are checked to give the same answer first.
#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "tools/geometry3d/MovePoint3D.h"
#include "tools/geometry3d/NearestPointOnLine3D.h"
#include "tools/geometry3d/PlaneFits.h"
#include "tools/geometry3d/PointOnLine3D.h"

namespace {

using namespace zyl;

constexpr int kRuns = 10000;
constexpr int kRounds = 4;  // five tools a round

// ---- the chain ----------------------------------------------------------------------------------
// Each round: the line from a to b, the point at 0.3 along it, that point moved by (1, 2, 3),
// the foot of c on the line, and the line from the moved point to the foot; the moved point
// and the foot are the next round's a and b.
struct Chain {
  TChecker list;
  void* image = nullptr;
  std::vector<TCustomCheckerTool*> tools;
  TLineFromPoints3D* last = nullptr;
  Chain() {
    RegisterGeometry3DTools();
    image = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 8, 8, 0);
    kravik::_unchainArr(GlobalArrState, image);
    const XYZf start[3] = {{1, 2, 3}, {40, -5, 12}, {10, 30, -7}};
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
      static_cast<TExternalPoint3D*>(list.AddTool(list.Count(), "TExternalPoint3D", names[i]))->SetValue(start[i]);
    TVectorPointItem a = list.FindPointItem("A", "Value", true), b = list.FindPointItem("B", "Value", true),
                     c = list.FindPointItem("C", "Value", true);
    for (int r = 0; r < kRounds; ++r) {
      const std::string n = std::to_string(r);
      auto* l = static_cast<TLineFromPoints3D*>(list.AddTool(list.Count(), "TLineFromPoints3D", "L" + n));
      l->Point1 = a, l->Point2 = b;
      auto* po = static_cast<TPointOnLine3D*>(list.AddTool(list.Count(), "TPointOnLine3D", "O" + n));
      po->Line = list.FindLineItem(l->GetName(), "Line", true);
      po->Position->Constant = 0.3f;
      auto* mp = static_cast<TMovePoint3D*>(list.AddTool(list.Count(), "TMovePoint3D", "M" + n));
      mp->Point = list.FindPointItem(po->GetName(), "Point", true);
      mp->Translation->X->Constant = 1, mp->Translation->Y->Constant = 2, mp->Translation->Z->Constant = 3;
      auto* nl = static_cast<TNearestPointOnLine3D*>(list.AddTool(list.Count(), "TNearestPointOnLine3D", "N" + n));
      nl->Point = c;
      nl->Line = po->Line;
      auto* l2 = static_cast<TLineFromPoints3D*>(list.AddTool(list.Count(), "TLineFromPoints3D", "K" + n));
      l2->Point1 = list.FindPointItem(mp->GetName(), "Point", true);
      l2->Point2 = list.FindPointItem(nl->GetName(), "Point", true);
      a = l2->Point1, b = l2->Point2;
      last = l2;
    }
    for (int i = 0; i < list.Count(); ++i) tools.push_back(list.GetTool(i));
  }
  void Run() {
    for (TCustomCheckerTool* t : tools) list.ExecuteTool(*t, image, true);
  }
  // The same, each tool's overlay items made after its run, as a view drawing every run makes them.
  void RunDrawn() {
    for (TCustomCheckerTool* t : tools) {
      list.ExecuteTool(*t, image, true);
      if (TVisualCheckerTool* v = t->AsVisual(); v && v->Overlay()) benchmark::DoNotOptimize(v->Overlay()->GetCount());
    }
  }
  Lin3f Result() {
    Lin3f l{};
    bool valid = false;
    last->GetLine3DValue("Line", l, valid);
    return l;
  }
};

Chain& TheChain() {
  static Chain c;
  return c;
}

// The same arithmetic, bare: the results only.
struct BareLine {
  Eigen::Vector3f p, v;
};
BareLine BareChain() {
  Eigen::Vector3f a(1, 2, 3), b(40, -5, 12);
  const Eigen::Vector3f c(10, 30, -7), t(1, 2, 3);
  BareLine out{};
  for (int r = 0; r < kRounds; ++r) {
    const Eigen::Vector3f v = b - a;
    const Eigen::Vector3f moved = a + 0.3f * v + t;
    const Eigen::Vector3f u = v.normalized();
    const Eigen::Vector3f foot = a + (c - a).dot(u) * u;
    out = {moved, foot - moved};
    a = moved, b = foot;
  }
  return out;
}

zylbench::Verdict CheckChain() {
  Chain& c = TheChain();
  c.Run();
  const Lin3f ours = c.Result();
  const BareLine bare = BareChain();
  const double d = (Eigen::Vector3f(ours.p.x, ours.p.y, ours.p.z) - bare.p).norm() +
                   (Eigen::Vector3f(ours.d.x, ours.d.y, ours.d.z) - bare.v).norm();
  char note[96];
  std::snprintf(note, sizeof note, "|d| %.2g over %d tools", d, static_cast<int>(c.tools.size()) - 3);
  return {d < 1e-3, note};
}

// The framework's floor: 20 tools of one float result each, run as the chain is.
long gPlainRuns = 0;

class TPlainTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TPlainBenchTool"; }
  void DefineItems() override { AddFloatResult("Value", "Value", 2, ""); }
  bool Execute(void*) override {
    ++gPlainRuns;
    return SetFloatValue("Value", 1.0);
  }
};

struct PlainList {
  TChecker list;
  std::vector<TCustomCheckerTool*> tools;
  PlainList() {
    static bool registered = RegisterCheckerTool(991, ToolClassOf<TPlainTool>("TPlainBenchTool"), 0);
    (void)registered;
    for (int i = 0; i < 20; ++i) tools.push_back(list.AddTool(list.Count(), "TPlainBenchTool", "P" + std::to_string(i)));
  }
  void Run() {
    for (TCustomCheckerTool* t : tools) list.ExecuteTool(*t, TheChain().image, true);
  }
};

PlainList& ThePlainList() {
  static PlainList l;
  return l;
}

zylbench::Verdict CheckPlain() {
  const zylbench::Verdict chain = CheckChain();
  gPlainRuns = 0;
  ThePlainList().Run();
  char note[96];
  std::snprintf(note, sizeof note, "%s; %ld plain tools ran", chain.note.c_str(), gPlainRuns);
  return {chain.ok && gPlainRuns == 20, note};
}

// ---- RANSAC ------------------------------------------------------------------------------------
constexpr int kPoints = 1000000;
constexpr int kTries = 100;

struct Cloud {
  std::vector<XYZf> points;
  void* vec = nullptr;
  Cloud() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-500, 500), e(-0.2f, 0.2f), pick(0, 1);
    const Eigen::Vector3f n = Eigen::Vector3f(0.2f, -0.1f, 1).normalized();
    const Eigen::Vector3f a = n.unitOrthogonal(), b = n.cross(a);
    for (int i = 0; i < kPoints; ++i) {
      Eigen::Vector3f p = pick(rng) < 0.15f ? Eigen::Vector3f(u(rng), u(rng), u(rng))
                                            : Eigen::Vector3f(-50 * n + u(rng) * a + u(rng) * b + e(rng) * n);
      points.push_back({p.x(), p.y(), p.z()});
    }
    vec = NewVecAlign(GlobalArrState, kravik::t::XYZf, kPoints);
    kravik::_unchainArr(GlobalArrState, vec);
    std::copy(points.begin(), points.end(), vecData<XYZf>(vec));
  }
};

Cloud& TheCloud() {
  static Cloud c;
  return c;
}

XYZWf OurRansac() {
  ArrScope scope(GlobalArrState);
  TPlaneFit fit;
  ReadPlaneFit(FitPlaneRansac(GlobalArrState, TheCloud().vec, kTries, 1000, 0.5f, 1.0f, TPlaneCandidateTest{}), fit);
  return fit.Plane;
}

// A plain RANSAC of the same tries: random triples, count and RMS of the points within the
// distance, the best by RMS, its inliers refitted by least squares.
Eigen::Vector4f EigenRansac() {
  const std::vector<XYZf>& p = TheCloud().points;
  const int n = static_cast<int>(p.size());
  std::mt19937 rng(10);
  std::uniform_int_distribution<int> pick(0, n - 1);
  Eigen::Map<const Eigen::Matrix<float, 3, Eigen::Dynamic>> P(&p[0].x, 3, n);
  float best = 3.4e38f;
  Eigen::Vector4f bestPlane = Eigen::Vector4f::Zero();
  for (int t = 0; t < kTries; ++t) {
    const int i0 = pick(rng), i1 = pick(rng), i2 = pick(rng);
    Eigen::Vector3f nrm = (P.col(i1) - P.col(i0)).cross(P.col(i2) - P.col(i0));
    if (nrm.norm() == 0) continue;
    nrm.normalize();
    const float d = -nrm.dot(P.col(i0));
    const Eigen::ArrayXf e = ((nrm.transpose() * P).array() + d).abs().transpose();
    const Eigen::Array<bool, Eigen::Dynamic, 1> in = e <= 0.5f;
    const int m = static_cast<int>(in.count());
    if (m < 1000) continue;
    const float rms = std::sqrt(in.select(e * e, 0).sum() / m);
    if (rms < best) best = rms, bestPlane << nrm, d;
  }
  // Refit the best plane's inliers.
  Eigen::Vector3d c = Eigen::Vector3d::Zero();
  int m = 0;
  const Eigen::Vector3f nrm = bestPlane.head<3>();
  for (int k = 0; k < n; ++k)
    if (std::fabs(nrm.dot(P.col(k)) + bestPlane.w()) <= 0.5f) c += P.col(k).cast<double>(), ++m;
  c /= m;
  Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
  for (int k = 0; k < n; ++k)
    if (std::fabs(nrm.dot(P.col(k)) + bestPlane.w()) <= 0.5f) {
      const Eigen::Vector3d q = P.col(k).cast<double>() - c;
      cov += q * q.transpose();
    }
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(cov);
  const Eigen::Vector3d fn = eig.eigenvectors().col(0);
  return Eigen::Vector4f(float(fn.x()), float(fn.y()), float(fn.z()), float(-fn.dot(c)));
}

zylbench::Verdict CheckRansac() {
  const XYZWf a = OurRansac();
  Eigen::Vector4f b = EigenRansac();
  if (Eigen::Vector3f(a.x, a.y, a.z).dot(b.head<3>()) < 0) b = -b;
  const double angle = std::acos(std::min(1.0f, Eigen::Vector3f(a.x, a.y, a.z).dot(b.head<3>()))) * 57.29577951308232;
  char note[96];
  std::snprintf(note, sizeof note, "planes %.3g deg, %.3g apart", angle, std::fabs(a.w - b.w()));
  return {angle < 0.05 && std::fabs(a.w - b.w()) < 0.05, note};
}

}  // namespace

int main(int argc, char** argv) {
  const auto chain = [](benchmark::State& st) {
    Chain& c = TheChain();
    for (auto _ : st)
      for (int i = 0; i < kRuns; ++i) c.Run();
  };
  zylbench::Pair(
      "chain of 20 tools x10000", chain,
      [](benchmark::State& st) {
        for (auto _ : st)
          for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(BareChain());
      },
      CheckChain, false, "bare");
  zylbench::Pair(
      "chain of 20 tools beside 20 plain", chain,
      [](benchmark::State& st) {
        PlainList& l = ThePlainList();
        for (auto _ : st)
          for (int i = 0; i < kRuns; ++i) l.Run();
      },
      CheckPlain, false, "plain");
  zylbench::Pair(
      "chain of 20 tools, overlays made", [](benchmark::State& st) {
        Chain& c = TheChain();
        for (auto _ : st)
          for (int i = 0; i < kRuns; ++i) c.RunDrawn();
      },
      chain, CheckChain, false, "undrawn");
  zylbench::Pair(
      "RANSAC plane 1M points 100 tries", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(OurRansac());
      },
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(EigenRansac());
      },
      CheckRansac, false, "bare");
  const int code = zylbench::Main(argc, argv, "3D tools");
  std::printf("per tool: the chain's time / (20 x %d); beside 20 plain: a 3D tool's run / a plain tool's;\n"
              "overlays made: the chain with each tool's overlay items made after its run / without\n", kRuns);
  return code;
}
