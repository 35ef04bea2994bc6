// Wafer saw mark 3: saw marks (steps and slopes of a sawn wafer's surface) from the shades that
// a group of glass bars casts under a lamp, measured by the edge tool library between the
// shades' walls: jump heights in three windows with up to five jumps each, classified as
// "Slope", "Step" or "Sawmark", the saw mark amplitude, the fitted line, the noise and the surface
// profile as text; optionally the normalised profiles saved and the normalised image output.
#pragma once

#include <functional>
#include <string>

#include "checker/DynVar.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/RefTool.h"

namespace zyl {

class TWaferSawMark3 : public TRefTool {
 public:
  static constexpr const char* ToolClassName = "TWaferSawMark3";
  static constexpr const char* ConfigFrameClass = "TWaferSawMark3Config";
  static constexpr int JumpReportCount = 5;

  using TRefTool::TRefTool;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;
  bool Execute(void* image) override;

  // The second reference: a tool before this one providing a 2D system; dropped (reported when
  // it is no such tool) otherwise, or when this tool has no reference or another calibration.
  void SetReference2(TCustomCheckerTool* tool);
  TCustomCheckerTool* Reference2() const { return reference2_; }
  // "Slope", "Step" or "Sawmark" for a jump's factor and stepval.
  std::string JumpType(double factor, double stepval) const;
  // The local settings a template leaves to each instance, as a "LOCALS" document.
  std::string GetLocals();
  bool SetLocals(const std::string& xml);
  int SavedFiles() const { return saved_; }

  TDynString* SecondImageName = nullptr;
  TDynBool *NonLinearRef2 = nullptr, *LineStartActive = nullptr, *LineEndActive = nullptr;
  TDynFloat *LineStart = nullptr, *LineEnd = nullptr;
  TDynInt* GroupLines = nullptr;
  TDynFloat *LineStep = nullptr, *BarWidth = nullptr, *LampHeight = nullptr, *LampDist = nullptr;
  TDynBool* UseGainCorr = nullptr;
  TDynFloat *GainCorr = nullptr, *EdgeMargin = nullptr, *TraceStart = nullptr, *TraceEnd = nullptr;
  TDynInt* Smoothing = nullptr;
  TDynFloat *GradientThreshold = nullptr, *WallStartPix = nullptr, *WallEndPix = nullptr;
  TDynBool *LeftEdgeJumps = nullptr, *RightEdgeJumps = nullptr;
  TDynFloat* JumpCountThreshold = nullptr;
  TDynFloat* JumpWidth[3] = {};
  TDynFloat *SurfaceProfileOverlayGain = nullptr, *SurfaceProfileOverlayPosition = nullptr;
  TDynBool* NoiseFilter = nullptr;
  TDynInt *Filter = nullptr, *FilterType = nullptr;
  TDynBool* NotchFilter = nullptr;
  TDynFloat* NotchFactor = nullptr;
  TDynBool *ShowRawEdges = nullptr, *ShowEdges = nullptr, *ShowProfile = nullptr, *ProfileText = nullptr;
  TDynInt* SampleMode = nullptr;
  TDynBool *ActiveMinShadePix = nullptr, *ActiveMaxShadePix = nullptr;
  TDynFloat *MinShadePix = nullptr, *MaxShadePix = nullptr;
  TDynBool* ActiveShadeWidthNeighb = nullptr;
  TDynInt* ShadeWidthNeighb = nullptr;
  TDynBool *ActiveExtNeighb = nullptr, *ActiveMaxGradient = nullptr, *ActiveMaxGradientNeighb = nullptr;
  TDynInt* ExtNeighb = nullptr;
  TDynFloat* MaxGradient = nullptr;
  TDynInt *MaxGradientNeighb = nullptr, *MinValidWalls = nullptr, *CorrMinValidWalls = nullptr, *CorrMinSamples = nullptr;
  TDynBool* ActiveJumpMinGrad = nullptr;
  TDynFloat* JumpMinGrad = nullptr;
  TDynBool* ActiveJumpMinCorr = nullptr;
  TDynFloat* JumpMinCorr = nullptr;
  TDynBool* ActiveJumpMaxInvalid = nullptr;
  TDynInt* JumpMaxInvalid = nullptr;
  TDynBool* ActiveJumpExtraNeighb = nullptr;
  TDynInt* JumpExtraNeighb = nullptr;
  TDynBool* SaveNormalized = nullptr;
  TDynString* NormalizedName = nullptr;
  TDynBool* OutputNormalized = nullptr;
  TDynString* NormalizedDestination = nullptr;
  TDynFloat *SlopeFactor = nullptr, *SlopeStep = nullptr, *StepFactor = nullptr, *StepStep = nullptr;
  // The first shade line ("LineTool", "Value").
  TVectorPointItem Line;

  edge::IProfileChart* ProfileChart = nullptr;

 private:
  bool Measure(void* image);
  TCustomCheckerTool* reference2_ = nullptr;
  int saved_ = 0;
};

}  // namespace zyl
