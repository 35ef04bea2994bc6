// deps: zyl_tools_code zyl_checker zyl_kravik ZXing::ZXing
// EasyBarCode and EasyMatrixCode (whole picture) on a 2048 x 2048 8-bit image holding one code,
// against zxing-cpp reading the same image directly with the same hints.  The check: both read
// the same text.
#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <opencv2/imgproc.hpp>

#include "BenchPairs.h"
#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"

using namespace zyl;

namespace {

// Draws one code at a fixed place on a white 2048 x 2048 canvas. The writer adds no margin of its
// own; the white around the code serves as its quiet zone.
cv::Mat Scene(ZXing::BarcodeFormat f, const std::string& text, int module) {
  const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(f).setMargin(0).encode(text, 0, 0);
  // Every format but Data Matrix counts as linear: only row 0 is taken and stretched to a height
  // of 300. Another matrix format would need to be excepted here, or it would be cut down to its
  // first row.
  const bool linear = bits.height() <= 1 || f != ZXing::BarcodeFormat::DataMatrix;
  const int rows = linear ? 1 : bits.height();
  cv::Mat m(rows, bits.width(), CV_8U);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < bits.width(); ++c) m.at<uint8_t>(r, c) = bits.get(c, r) ? 0 : 255;
  cv::Mat scaled;
  // Nearest neighbour keeps the module edges hard, with no grey between black and white.
  cv::resize(m, scaled, cv::Size(m.cols * module, linear ? 300 : m.rows * module), 0, 0, cv::INTER_NEAREST);
  cv::Mat scene(2048, 2048, CV_8U, cv::Scalar(255));
  // The code must fit between 900 and 2048, so at most 1148 pixels each way, or cv::Rect leaves
  // the canvas and OpenCV throws. With 3 pixels a module that allows 382 modules.
  scaled.copyTo(scene(cv::Rect(900, 900, scaled.cols, scaled.rows)));
  return scene;
}

struct Rig {
  TChecker list;
  // The scenes are member initialisers, so they exist before the constructor body converts them.
  // They stay as members because Direct reads the Mat while the tools read the array.
  cv::Mat barScene = Scene(ZXing::BarcodeFormat::Code128, "ZYL-2048-BENCH", 3);
  cv::Mat dmScene = Scene(ZXing::BarcodeFormat::DataMatrix, "ZylOstrel matrix bench", 8);
  void* bar = nullptr;
  void* dm = nullptr;
  TEasyBarCode* barTool = nullptr;
  TEasyMatrixCode* dmTool = nullptr;
  Rig() {
    // Must come before AddTool, which is given the tools by class name.
    RegisterCodeTools();
    barTool = dynamic_cast<TEasyBarCode*>(list.AddTool(0, "TEasyBarCode", "B"));
    dmTool = dynamic_cast<TEasyMatrixCode*>(list.AddTool(1, "TEasyMatrixCode", "M"));
    bar = kravik::matToArr(GlobalArrState, barScene, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, bar);
    dm = kravik::matToArr(GlobalArrState, dmScene, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, dm);
  }
};

Rig& R() {
  static Rig rig;
  return rig;
}

std::string Direct(const cv::Mat& m, ZXing::BarcodeFormats formats) {
  ZXing::DecodeHints h;
  h.setFormats(formats).setTryHarder(true).setTryRotate(true).setMaxNumberOfSymbols(1);
  const ZXing::Results r =
      ZXing::ReadBarcodes(ZXing::ImageView(m.data, m.cols, m.rows, ZXing::ImageFormat::Lum, int(m.step)), h);
  // An unread code gives an empty text. ZX_USE_UTF8, defined ahead of the includes, is what makes
  // text() return a std::string.
  return r.empty() ? std::string() : r.front().text();
}

// The valid flag is not passed on; the checks compare with the expected text, so a missing result
// shows up as a mismatch.
std::string Code(TCustomCheckerTool* t) {
  std::string s;
  bool valid = false;
  t->GetStringValue("Code", s, valid);
  return s;
}

// The formats the tool searches with its default symbologies.
ZXing::BarcodeFormats BarFormats() {
  using F = ZXing::BarcodeFormat;
  // Keep this in step with the tool: a format more or less changes the work zxing does and skews
  // the comparison.
  return F::Code128 | F::Code39 | F::Codabar | F::ITF | F::EAN13 | F::UPCA | F::UPCE;
}

}  // namespace

int main(int argc, char** argv) {
  auto oursBar = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(R().barTool->Execute(R().bar));
  };
  auto zxBar = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(Direct(R().barScene, BarFormats()));
  };
  auto checkBar = []() {
    R().barTool->Execute(R().bar);
    const std::string a = Code(R().barTool), b = Direct(R().barScene, BarFormats());
    // Comparing with the literal as well keeps two empty or equally misread texts from passing.
    return zylbench::Verdict{a == b && a == "ZYL-2048-BENCH", a + " / " + b};
  };
  zylbench::Pair("EasyBarCode 2048^2 one Code 128", oursBar, zxBar, checkBar, false);
  auto oursDm = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(R().dmTool->Execute(R().dm));
  };
  auto zxDm = [](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(Direct(R().dmScene, ZXing::BarcodeFormat::DataMatrix));
  };
  auto checkDm = []() {
    R().dmTool->Execute(R().dm);
    const std::string a = Code(R().dmTool), b = Direct(R().dmScene, ZXing::BarcodeFormat::DataMatrix);
    return zylbench::Verdict{a == b && a == "ZylOstrel matrix bench", a + " / " + b};
  };
  zylbench::Pair("EasyMatrixCode 2048^2 one Data Matrix", oursDm, zxDm, checkDm, false);
  return zylbench::Main(argc, argv, "code readers against zxing-cpp");
}
