// ImageExtrema: the local maxima and minima of the grey levels in a rectangle of an 8-bit image.
// The smoothed region is segmented into extremum blobs (the pixels around a regional maximum or
// minimum down to a threshold below it, as long as no higher peak joins), sorted by intensity or
// area, filtered by area and circularity, and reported; the first maximum or minimum can be the
// origin of the reference the tool offers.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

// One extremum: its pixels (row, column) and its grey level.
struct TExtremumBlob {
  std::vector<cv::Point> Pixels;  // x column, y row
  int Value = 0;
};
// The extremum blobs of an "int" matrix: for every regional maximum (a plateau whose neighbours
// are all lower), the connected pixels of at least its level − threshold, unless they reach a
// higher pixel (then it does not stand out and is dropped).  Minima alike, mirrored.
std::vector<TExtremumBlob> FindExtremumBlobs(const cv::Mat& values, int threshold, bool maxima);

class TImageExtrema : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TImageExtrema";
  static constexpr const char* ConfigFrameClass = "TImageExtremaConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TDynBool* WholeImage = nullptr;
  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynInt *SmooBase = nullptr, *SmooCount = nullptr, *Threshold = nullptr, *Smoothing = nullptr;
  TDynBool *PixelCOG = nullptr, *InvSort = nullptr;
  TDynInt *SortBy = nullptr, *MaxMaxima = nullptr, *MaxMinima = nullptr, *OutRef = nullptr;
  TDynBool *ActiveMinArea = nullptr, *ActiveMaxArea = nullptr, *ActiveMinCircularity = nullptr,
           *ActiveMaxCircularity = nullptr;
  TDynFloat *MinArea = nullptr, *MaxArea = nullptr, *MinCircularity = nullptr, *MaxCircularity = nullptr;

 private:
  bool Core(void* image);
  // Reports the accepted extrema of one kind; answers the first one's centre (pixels) when any.
  bool Report(const std::vector<TExtremumBlob>& blobs, bool maxima, const cv::Mat& weights, XYf offset, float gain,
              XYf& first);
};

}  // namespace zyl
