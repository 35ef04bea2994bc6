// Find wafer: a square wafer of known nominal size located near a configured pixel position by
// its coverage and its four straight edges (four searches of the edge tool library); provides
// the wafer system in millimetres at the found centre along the wafer's sides, and the measured
// size and a four-edges flag for the wafer tools that name it as their reference.
#pragma once

#include "tools/edge/EdgeLibraryTool.h"

namespace zyl {

class TFindWaferTool : public TEdgeLibraryTool {
 public:
  static constexpr const char* ToolClassName = "TFindWaferTool";
  static constexpr const char* ConfigFrameClass = "TFindWaferToolConfig";

  using TEdgeLibraryTool::TEdgeLibraryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  float WaferSize = 150;
  XYf Wafer{512, 640};
  float WaferThreshold = 50;
  float EdgeROILen = 0.8f;
  float EdgeROIWid = 2;
  float EdgeCombStep = 5;
  int EdgeTraceWid = 3;
  int EdgeSmoo = 0;
  int EdgeDiff = 0;
  float EdgeThres = 50;
  int EdgeMode = 1;
  float EdgeFitTol = 0.5f;
  float EdgeGoodFrac = 0.7f;

  // Kept for the dependent wafer tools (not stored): the measured size once all four edges were
  // found, else the nominal one; whether the last run found all four edges.
  float CurrentWaferSize = 150;
  bool EdgesComplete = false;

  // The pixel-to-millimetre transform P and the pixel-area transform A: the calibration's
  // "pinCal" and "pixCal", else 0.173 mm a row and 0.178 mm a column from pixel (100, 100).
  // False when a calibration lacks either matrix.
  bool Transforms(M33f& pinCal, M33f& pixCal);

  // The library function of the side searches (a test may put a stand-in here).
  void* (*LineEdgeFinder)(kravik::ArrState state, const void* params) = nullptr;

 private:
  bool Locate(void* image);
};

}  // namespace zyl
