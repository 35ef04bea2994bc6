// deps: zyl_texture zyl_tools_colour zyl_checker zyl_kravik
// The texture measure over a 2048 x 2048 grey image in 32 x 32 cells (every cell measured on its
// own, rows read in place from the image) against the same nine separable filters run once over
// the whole image with cv::sepFilter2D and summed per cell interior with cv::integral of the
// responses and their squares (the check: equal band energies); and the surface analyser's run
// on the image by texture, unpaired.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/texture/Texture.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "views/Overlay.h"

namespace {

using namespace zyl;

constexpr int kSide = 2048;
constexpr int kCell = 32;
constexpr int kCells = (kSide / kCell) * (kSide / kCell);

// Noise under gratings of four frequencies and orientations, one per quadrant.
const cv::Mat& Scene() {
  static const cv::Mat img = [] {
    cv::Mat m(kSide, kSide, CV_8U);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-20, 20);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const int q = (r >= kSide / 2) * 2 + (c >= kSide / 2);
        const double f[4][2] = {{0, 0.25}, {0.25, 0}, {0.12, 0.12}, {0.45, 0.45}};
        const double v = 128 + 60 * std::sin(2 * M_PI * (f[q][0] * r + f[q][1] * c)) + noise(rng);
        m.at<uint8_t>(r, c) = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    return m;
  }();
  return img;
}

std::vector<TTextureFeatures> OurCells() {
  const cv::Mat& g = Scene();
  std::vector<TTextureFeatures> out(kCells);
  const int32_t dec[2] = {1, 1};
  size_t k = 0;
  for (int r = 0; r < kSide; r += kCell)
    for (int c = 0; c < kSide; c += kCell) textureMeasureRows(&out[k++], g.ptr<uint8_t>(r) + c, g.step, kCell, kCell, dec, 0);
  return out;
}

// Band energies of every cell from whole-image responses: sums over the cell's interior
// (pixels whose 3 x 3 neighbourhood lies in the cell) of the response and its square.
std::vector<std::array<double, 9>> CvCells() {
  static const float L[3] = {0.25f, 0.5f, 0.25f}, M[3] = {-0.5f, 0.0f, 0.5f}, H[3] = {-0.25f, 0.5f, -0.25f};
  const float* kernels[3] = {L, M, H};
  cv::Mat f;
  Scene().convertTo(f, CV_32F);
  std::vector<std::array<double, 9>> out(kCells);
  cv::Mat response, squares, sum, sqsum;
  const double n = double(kCell - 2) * (kCell - 2);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const cv::Mat kx(3, 1, CV_32F, const_cast<float*>(kernels[a])), ky(1, 3, CV_32F, const_cast<float*>(kernels[b]));
      cv::sepFilter2D(f, response, CV_32F, ky, kx, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
      cv::integral(response, sum, sqsum, CV_64F, CV_64F);
      size_t k = 0;
      for (int r = 0; r < kSide; r += kCell)
        for (int c = 0; c < kSide; c += kCell) {
          auto box = [&](const cv::Mat& m) {
            const int r0 = r + 1, c0 = c + 1, r1 = r + kCell - 1, c1 = c + kCell - 1;
            return m.at<double>(r1, c1) - m.at<double>(r0, c1) - m.at<double>(r1, c0) + m.at<double>(r0, c0);
          };
          const double s = box(sum), q = box(sqsum), mean = s / n;
          out[k++][size_t(3 * a + b)] = std::sqrt(a == 0 && b == 0 ? std::max(0.0, q / n - mean * mean) : q / n);
        }
    }
  return out;
}

struct SurfaceRig {
  TChecker list;
  TSurfaceAnalyzer* tool = nullptr;
  void* image = nullptr;
  SurfaceRig() {
    RegisterColourTools();
    tool = dynamic_cast<TSurfaceAnalyzer*>(list.AddTool(0, "TSurfaceAnalyzer", "SA"));
    tool->WholeImage = true;
    tool->GridSize = {kCell, kCell};
    tool->ClassificationType = 1;
    tool->CodeResult = true;
    image = kravik::matToArr(GlobalArrState, Scene(), kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, image);
    const int at[4][2] = {{0, 0}, {0, kSide / 2}, {kSide / 2, 0}, {kSide / 2, kSide / 2}};
    for (int q = 0; q < 4; ++q) {
      surfaceanalyzer::TTexture* t = tool->Textures().NewClass("Q" + std::to_string(q), true, true, q + 1, 0xFF);
      const cv::Mat patch = Scene()(cv::Rect(at[q][1], at[q][0], kCell, kCell)).clone();
      void* a = kravik::matToArr(GlobalArrState, patch, kravik::t::uint8);
      t->NewReference("000")->SetPixels(a);
      kravik::_delArr(GlobalArrState, a);
    }
    tool->UpdateReferenceFeatures();
  }
};

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "Texture measure 2048 in 32x32 cells",
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(OurCells());
      },
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(CvCells());
      },
      [] {
        const auto ours = OurCells();
        const auto theirs = CvCells();
        double worst = 0;
        for (size_t k = 0; k < ours.size(); ++k)
          for (int b = 0; b < 9; ++b)
            worst = std::max(worst, std::fabs(ours[k][b + 1] - theirs[k][size_t(b)]) / std::max(1.0, theirs[k][size_t(b)]));
        char note[80];
        std::snprintf(note, sizeof note, "band energies max rel |d| %.2g over %zu cells", worst, ours.size());
        return zylbench::Verdict{worst < 1e-4, note};
      });
  zylbench::Single(
      "Surface analyser run 2048 by texture (4 classes, 4096 cells)",
      [](benchmark::State& st) {
        static SurfaceRig rig;
        for (auto _ : st) {
          if (TOverlay* o = rig.tool->Overlay()) o->Clear();
          benchmark::DoNotOptimize(rig.tool->Execute(rig.image));
        }
      },
      false, kCells);
  return zylbench::Main(argc, argv, "Texture measure against OpenCV");
}
