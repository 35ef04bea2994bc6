// ImageCombiner: takes a rectangle (or the whole image) of an 8-bit image at a pixel pitch,
// combines it pixel by pixel with a running average, a normalised ratio image, the mean of
// stored reference images and a constant, and writes the result (and the running average) into
// named images.  The pixel work runs in bands of rows on worker threads.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/CachedResampleTool.h"
#include "checker/DynVar.h"

namespace zyl {

class TImageCombiner : public TCachedResampleTool {
 public:
  static constexpr const char* ToolClassName = "TImageCombiner";
  static constexpr const char* ConfigFrameClass = "TImageCombinerConfig";

  using TCachedResampleTool::TCachedResampleTool;
  ~TImageCombiner() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The bands of rows of n workers over R rows: [first, end) each, the last taking the rest.
  static std::vector<std::pair<int, int>> Bands(int rows, int workers);
  // Limited to 0 … 255 (negative or not-a-number 0), rounded halves to even.
  static uint8_t ToByte(float s);

  // Drops the history and the running average (they start again from black).
  void ResetAverage();
  // The stored images changed: the cached mean goes.
  void StoredImagesChanged() { storedMean_.release(); }
  // Frees the ROI maps and rebuilds them for the cached size when it is positive.
  void RebuildGrids();

  TDynInt* NThreads = nullptr;  // 0: one worker per processor; not stored
  TDynBool* WholeImage = nullptr;
  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynFloat* Pitch = nullptr;
  TDynBool *IncomingActive = nullptr, *RunningActive = nullptr, *NormalizedActive = nullptr;
  TDynBool *StoredActive = nullptr, *OffsetActive = nullptr;
  TDynFloat *Factor1 = nullptr, *Factor2 = nullptr, *FactorN = nullptr, *Factor3 = nullptr, *Offset = nullptr;
  TDynInt* AverageType = nullptr;  // 0 recursive (IIR), 1 true moving average (FIR)
  TDynFloat* IIRFactor = nullptr;
  TDynInt* FIRCount = nullptr;
  TDynBool* UseTimestamp = nullptr;
  TDynString* Destination = nullptr;
  TDynString* AvgDestination = nullptr;
  // Set by the configuration frame: while it is open, "SET" of the ROI pastes into it.
  std::function<void()> PasteRoiHandler;

  // The taught reference images (an empty matrix is a missing one), 8-bit.
  std::vector<cv::Mat> StoredImages;
  // The last ROI image taken from the input, before combination.
  const cv::Mat& IncomingRoi() const { return incomingRoi_; }
  const cv::Mat& RunningAverage() const { return runningAverage_; }
  const cv::Mat& WorkImage() const { return workImage_; }

 private:
  friend struct TImageCombinerWorker;
  bool Pass(void* image);
  bool Publish(const std::string& name, const cv::Mat& image);
  void FreeGrids();

  cv::Mat incomingRoi_;
  std::vector<cv::Mat> history_;  // FIR ring, 8-bit
  int historyIndex_ = 0;
  cv::Mat runningAverage_;        // float
  cv::Mat storedMean_;            // float, built on demand
  cv::Mat workImage_;             // 8-bit, the combined image of the last new input
  cv::Mat averageImage_;          // 8-bit
  const void* lastInput_ = nullptr;  // compared by identity only
  int64_t lastTimeStamp_ = 0;
  float meanPixRatio_ = 1;
  void* rowMap_ = nullptr;
  void* colMap_ = nullptr;
};

}  // namespace zyl
