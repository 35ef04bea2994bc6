// deps: zyl_tools_pointcloud zyl_tools_geometry3d Eigen3::Eigen
// The point-cloud creation's height sweep on two drawn cameras looking at a textured floor
// and ball: 441 grid positions, 101 heights each, on all the tool's workers beside one worker
// (ratio = all workers / one; at one thread both run one worker).  The two clouds' tuple texts
// are checked to be the same first.
#include <algorithm>
#include <string>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "tests/tools/pointcloud/StereoScene.h"
#include "tools/pointcloud/CreatePointCloud3D.h"
#include "tools/pointcloud/PointCloudToolsRegistration.h"

namespace {

using namespace zyl;
using namespace zyl::pc3dtest;

struct Stereo {
  TChecker list;
  TBitmapList images;
  TImageCache cache{&images};
  TScene scene;
  void* image = nullptr;
  TCreatePointCloud3D* tool = nullptr;
  Stereo() {
    RegisterPointCloudTools();
    RegisterCheckerTool(9953, ToolClassOf<TTestCamera>(), 0);
    image = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, 400, 400, 0);
    kravik::_unchainArr(GlobalArrState, image);
    TTestCamera* cams[2];
    AddStereoCameras(list, images, cache, scene, cams);
    tool = static_cast<TCreatePointCloud3D*>(list.AddTool(list.Count(), TCreatePointCloud3D::ToolClassName, "CPC"));
    SetUpStereo(*tool, *cams[0], *cams[1], 21);
    tool->CreateTuple->Constant = true;
  }
  // The tuple text of a run on the given number of workers.
  std::string Run(int workers) {
    tool->NThreads->Constant = workers;
    for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
    std::string text;
    bool valid = false;
    tool->GetStringValue("Results", text, valid);
    return text;
  }
};

Stereo& TheScene() {
  static Stereo s;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "Height sweep 441 positions 101 heights",
      [](benchmark::State& st) {
        // "Auto" (0) is twice the processors; the bench's thread count sets the workers.
        for (auto _ : st) benchmark::DoNotOptimize(TheScene().Run(static_cast<int>(st.range(0))));
      },
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(TheScene().Run(1));
      },
      [] {
        const std::string all = TheScene().Run(zylbench::AllThreads()), one = TheScene().Run(1);
        const int points = static_cast<int>(TheScene().tool->GetResultFloat("PointsFound"));
        return zylbench::Verdict{points > 300 && all == one,
                                 (all == one ? "same cloud, " : "clouds differ, ") + std::to_string(points) + " points"};
      },
      true, "1 worker");
  return zylbench::Main(argc, argv, "Point-cloud creation: all workers against one");
}
