// The polyline gap finder: gaps (interruptions) of a line structure along search lines, each
// search line a polyline of the tool's polygon list.  Along every line a band of the image is
// sampled and differentiated; a long gap runs from an edge of one sign to the last edge of the
// following run of the other sign, a short gap is a pair of neighbouring opposite edges no
// longer than a maximum, optionally confirmed by blobs in a patch resampled across it.  The
// tool also snaps a roughly drawn clipboard polygon onto the image's lines (its polygon
// adjustment).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/PolygonFile.h"
#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "tools/segment/SegmentCommon.h"
#include "tools/segment/SegmentParams.h"

namespace zyl {

class ITF3SampleChart;

// The polygon adjustment's settings (the keys "WTraceStart" … "WFitTolerance").
struct TGapWizardSettings {
  float TraceStart = -10, TraceStop = 10;
  int TraceLineCount = 10, TraceWidth = 0, SmoothBase = 3, SmoothCount = 1, Differentiation = 1;
  bool PThresholdActive = false;
  float PThreshold = 50, Threshold = 10;
  int Polarity = 0, EdgeMode = 0, GoodCount = 6, GapMax = 1;
  float FitTolerance = 0.5f;
};

// What the gap finder asks of its open configuration frame beside the ROI hooks.
class IGapFinderFrame : public ISegmentFrame {
 public:
  // The polygon adjustment's settings as the frame's edits hold them (not yet applied);
  // false when an edit holds no number.
  virtual bool WizardSettings(TGapWizardSettings& s) const = 0;
  // The adjusted polygon is ready: the frame writes it to the clipboard once the current
  // event is done.
  virtual void PostAdjusted() = 0;
};

class TPolyLineGapFinder : public segment::TSegmentTool {
 public:
  static constexpr const char* ToolClassName = "TPolyLineGapFinder";
  static constexpr const char* ConfigFrameClass = "TPolyLineGapFinderConfig";
  static constexpr size_t MaxPathFileBytes = kMaxPolygonFileBytes;

  TPolyLineGapFinder(TChecker& checker, const std::string& name);
  ~TPolyLineGapFinder() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The search; false when the polygon list is empty.
  bool FindGaps(void* image);
  // The definition file (a points text of several polygons), resolved inside the
  // configuration's folder; false for an empty name.  A file that cannot be read or written,
  // lies outside the folder, is no regular file, is too large or holds a malformed text raises
  // std::runtime_error (the list stays as it was).
  bool LoadPathFile(const std::string& fileName);
  bool SavePathFile(const std::string& fileName);
  // The polygon adjustment: true when an adjusted polygon was stored (and written back).
  bool ClipboardWizard();

  TGapWizardSettings WizardParams() const;

  // Both offsets were constants 0 when the settings were read.
  bool OffsetsFixed = false;
  // The adjusted polygon of the last adjustment, in the incoming system.
  XYfArr AdjustedPolygon;
  IGapFinderFrame* Frame = nullptr;
  ITF3SampleChart* SampleChart = nullptr;  // the open frame's samples dialog

 private:
  friend class TGapRun;
  std::string PathFilePath(const std::string& fileName) const;
};

// True when the integer is one of the list's numbers.
bool IsIndexInList(int value, const std::vector<int>& list);

}  // namespace zyl
