// The image filter chain: nine stages, each known by one letter, applied in a chosen order to an
// 8-bit grey matrix.  Every stage takes the current matrix and answers a new one of the same
// shape (or the same matrix when it leaves it unchanged); the input is never written.  New
// matrices are allocated in the given state, for the caller's open scope to free.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "foundation/ArrBinding.h"

namespace zyl {

class TTessarinOpenCVCApi;

// A stage that cannot run (bad sizes, the OpenCV binding missing, an array-library failure).
class EFilterChainError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* DefaultFilterOrder = "TMFLSCA2E";
constexpr int FilterStageCount = 9;

// The stage letters in default order and their captions.
struct TFilterStageInfo {
  char Letter;
  const char* Caption;
};
extern const TFilterStageInfo FilterStages[FilterStageCount];
// The caption of a letter, null for a letter that names no stage.
const char* FilterStageCaption(char letter);
// The letter of a caption, 0 when none matches.
char FilterStageLetter(const std::string& caption);

// An order read from a configuration brought to nine characters: 6, 7 or 8 characters are
// completed with the tail of "A2E"; any other length but 9 gives the default.
std::string NormalizeFilterOrder(std::string order);

// The chain's settings (the ImageFilter tool's keys of the same names).
struct TFilterChainSettings {
  std::string FilterOrder = DefaultFilterOrder;
  bool RemoveTrend = true;
  int Divisions = 4;
  int TrendType = 0;  // 0 mean, 1 median/hybrid
  int HybridLength = 3;
  bool MedianActive = false;
  int Percentile = 50;
  int MedianRows = 1;
  int MedianCols = 1;
  bool FIRActive = false;
  std::string FIRCoeffs = "0.111 0.111 0.111\n0.111 0.111 0.111\n0.111 0.111 0.111";
  float FIRA = 1;
  float FIRB = 0;
  bool FilterActive = false;
  XYi SmoothBase{3, 3};
  XYi SmoothCount{3, 3};
  XYi Differentiation{0, 0};
  float LowpassPercent = 100;
  float FilterScale = 1;
  float FilterOffset = 0;
  bool SobelActive = false;
  int SobelType = 0;  // 0 amplitude, 1 direction
  float SobelScale = 1;
  float SobelOffset = 0;
  bool ContrastActive = false;
  float ContrastScale = 1;
  float ContrastOffset = 0;
  bool CannyActive = false;
  float CannyThreshold1 = 100;
  float CannyThreshold2 = 200;
  int CannyAperture = 3;
  bool Median2Active = false;
  int Median2Aperture = 3;
  bool StretchActive = false;
  int StretchType = 0;  // 0 contrast stretch, 1 histogram equalisation
  int StretchRows = 4;
  int StretchCols = 4;
  float StretchLevel = 0;
  int StretchMinDist = 128;

  // The switch of a stage letter; null for a letter that names no stage.
  bool* StageSwitch(char letter);
  const bool* StageSwitch(char letter) const;
};

// The FIR kernel: Rows × Cols (both odd) single floats, row by row.
struct TFirKernel {
  int Rows = 1;
  int Cols = 1;
  std::vector<float> Values{0.0f};
  float At(int r, int c) const { return Values[static_cast<size_t>(r) * static_cast<size_t>(Cols) + static_cast<size_t>(c)]; }
};
// The kernel of a coefficient text: one row per line, values separated by blanks ("." or ","
// decimals); a line with a value that does not convert stays 0; odd counts made by a 0 row or
// column at the bottom or right.
TFirKernel BuildFirKernel(const std::string& coeffs);

// What a chain run needs besides the matrix.
struct TFilterChainContext {
  kravik::ArrState State = nullptr;
  const TFilterChainSettings* Settings = nullptr;
  const TFirKernel* Kernel = nullptr;
  const TTessarinOpenCVCApi* OpenCv = nullptr;
};

// Runs the switched-on stages in FilterOrder order; the input itself when none runs.
void* RunFilterChain(const TFilterChainContext& c, void* input);

void* TrendRemovalStage(const TFilterChainContext& c, void* m);
void* PercentileStage(const TFilterChainContext& c, void* m);
void* FirStage(const TFilterChainContext& c, void* m);
void* LowHighPassStage(const TFilterChainContext& c, void* m);
void* SobelStage(const TFilterChainContext& c, void* m);
void* ContrastStage(const TFilterChainContext& c, void* m);
void* CannyStage(const TFilterChainContext& c, void* m);
void* FastMedianStage(const TFilterChainContext& c, void* m);
void* StretchStage(const TFilterChainContext& c, void* m);

// Routines the stages are built on.
// The percentile (0 … 100) of each (1 + 2·halfRows) × (1 + 2·halfCols) window, the border
// repeated outwards: a new "uint8" matrix.  Percentile 50 is the median.
void* PercentileFilterMatr(kravik::ArrState state, const void* m, int halfRows, int halfCols, int percentile);
// The least-squares plane (a, b, c, d) of points, a·x + b·y + c·z + d = 0 with a unit normal;
// false for fewer than three points or points on one line.
bool FitPlane(const std::vector<XYZf>& points, XYZWf& plane);
// A "uint8" matrix smoothed `count` times by sums over `base` samples and differentiated over
// `diff` samples (out[i] = s[i + diff] − s[i]), per axis (x rows, y columns), as a new "int32"
// matrix of the input's shape whose top-left valid.x × valid.y elements are valid.  `offset`
// is where that valid part lies in the input, `gain` the factor of its values over grey
// levels.  False when no element stays valid.
struct TSmoothDiffResult {
  void* Matrix = nullptr;
  XYf Offset{0, 0};
  float Gain = 1;
  XYi Valid{0, 0};
};
bool SmoothDiffMatr(kravik::ArrState state, const void* m, XYi base, XYi count, XYi diff, TSmoothDiffResult& out);
// The 3 × 3 Sobel gradient of the interior: magnitude √(gx² + gy²)/4 and direction
// atan2(gy, gx) over the full turn as 0 … 255, as two new "uint8" matrices of
// (rows − 2) × (cols − 2) whose (i, j) belongs to pixel (i + 1, j + 1).
void FastGradMatr(kravik::ArrState state, const void* m, void*& magnitude, void*& direction);

}  // namespace zyl
