// The system's own reader of one-dimensional bar codes: a comb of trace lines across the bars,
// edges into bar and gap widths, widths into module hypotheses, decoded as EAN-13 or UPC-A.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl::barcode {

struct TBarCodeSettings {
  float CenterX = 100, CenterY = 100;
  float Angle = 0;  // degrees, bar direction
  bool AutoAngle = true;
  float Length = 100;
  float Width = 50;
  int TraceLineCount = 11;
  float Step = 1;
  int TraceWidth = 0;
  int SmoothBase = 2, SmoothCount = 1, Differentiation = 1;
  int Mode = 0;
  float Threshold = 10;
  bool AutoThreshold = false;
  float ActivityThreshold = 15;
  bool Collapse = true, Single = true, LineMiddle = true;
  int MaxTries = 1024;
  bool EAN13 = true, UPCA = false, EAN8 = false, Code39 = false, Code128 = false;
  bool Progress = false, Statistics = false;
};

using TWidthLine = std::vector<float>;
using TModules = std::vector<int>;

// Module-count hypotheses (1 … maxModules) for a run of widths; at most 64.
std::vector<TModules> ModuleHypotheses(const std::vector<float>& widths, int maxModules);
// One entry per module, 1 for dark (entries at even indices).
std::vector<int> ModulesToBits(const TModules& modules);
// `count` bits from `first`, most significant first.
int BitsToValue(const std::vector<int>& bits, int first, int count);
// The digit of a 7-bit pattern and its set ('A', 'B', 'C'); none for other values.
struct TEanDigit {
  int Digit;
  char Set;
};
std::optional<TEanDigit> EanDigit(int value);

// Log lines (without the line feed); none: no log.
using TLog = std::function<void(const std::string&)>;
bool DecodeEan13(const TModules& modules, std::string& text, const TLog& progress = {});
bool DecodeUpcA(const TModules& modules, std::string& text, const TLog& progress = {});
// The consensus width line of the good lines, or none; `traceLineCount` is N.
std::optional<TWidthLine> CollapseTraceLines(const std::vector<TWidthLine>& lines, int traceLineCount);

// The whole pass on an 8-bit image matrix; runs inside the caller's array scope.
bool DecodeBarCode(TVisualCheckerTool& tool, const TBarCodeSettings& s, void* image, std::string& symbology,
                   std::string& text, const TLog& log = {});

}  // namespace zyl::barcode
