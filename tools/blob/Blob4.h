// Blob4: the full blob analyser.  Thresholds the image (fixed, automatic, percentile or at the
// histogram's tops) inside search-area polygons or the whole picture, finds the blobs, measures
// twenty features per blob, filters them by feature limits, noise, proximity and border contact,
// optionally clusters close blobs, classifies them with its feature classifier, sorts them and
// reports up to 32 (more on request) as indexed results, measured in result coordinates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/FeatureList.h"
#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

// What the tool asks of its configuration frame while the frame is open (the frame implements
// it and registers itself as the tool's Frame).
class IBlob4Frame {
 public:
  virtual ~IBlob4Frame() = default;
  // The "Setup" page shows its "Polygons" / "Add polygon" sheet.
  virtual bool PolygonsPageShowing() const = 0;
  virtual bool AddPageShowing() const = 0;
  // "Constraints temporarily disabled" is ticked: no limit applies.
  virtual bool ConstraintsDisabled() const = 0;
  // The thresholds, morphology and smoothing of the autoselect page that shows; false when an
  // edit holds no number.
  virtual bool AutoselectSettings(float& lo, float& hi, std::string& morph, int& smooth) const = 0;
  // The editor places its active polygon from the clipboard points.
  virtual bool PasteToActive() = 0;
  // The "Add polygon" command of the frame.
  virtual void AddPolygonFromPage() = 0;
  // The tool found an autoselect outline: the frame puts it on the clipboard once the current
  // event is done.
  virtual void PostAutoselectCopy() = 0;
  // The tool's settings changed by a command: the frame shows them again.
  virtual void ShowTool() = 0;
};

// A limit group: ActiveMin, ActiveMax, Min, Max and Invert.
struct TBlob4Limit {
  TDynBool* ActiveMin = nullptr;
  TDynBool* ActiveMax = nullptr;
  TDynVar* Min = nullptr;  // a TDynFloat, or a TDynInt for the hole count
  TDynVar* Max = nullptr;
  TDynBool* Invert = nullptr;
  double MinValue() const;
  double MaxValue() const;
  // within = not (ActiveMin and Min > low) and (not ActiveMax or Max >= high); passes when
  // within differs from Invert.
  bool Passes(double low, double high) const;
  bool Passes(double v) const { return Passes(v, v); }
};

class TBlob4 : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TBlob4";
  static constexpr const char* ConfigFrameClass = "TBlob4Config";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kIndexedBlobs = 32;
  static constexpr int kFeatureCount = 20;

  // The limit groups, in their storage order.
  enum TLimitGroup {
    lgContourArea, lgBlobArea, lgHoleCount, lgHoleArea, lgIntensity, lgStdIntensity, lgCircularity, lgAxisRatio,
    lgAngle, lgBoxLength, lgBoxWidth, lgBoxArea, lgRectLength, lgRectWidth, lgRectArea, lgContourSmooth,
    lgCContourArea, lgCAxisRatio, lgCBoxLength, lgCBoxWidth, lgCIntensity, lgCStdIntensity, lgCCircularity,
    lgCContourSmooth, lgCount
  };
  // The group's sub-section ("ContourArea", … "CContourSmooth").
  static const char* LimitKey(int group);
  // The classifier's feature names, in feature order.
  static std::vector<std::string> FeatureNames();

  TBlob4(TChecker& checker, const std::string& name);
  ~TBlob4() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;

  // The polygon file, named relative to the configuration's folder (the tool list's BasePath)
  // and refused outside it: its text up to a zero byte rebuilds the list / the list's points
  // texts replace it.  False for an empty name; raises std::runtime_error for a name outside
  // the folder or a file that cannot be read or written.
  bool LoadPolygonFile(const std::string& fileName);
  bool SavePolygonFile(const std::string& fileName);
  // The local-settings document ("LOCALS") as XML text, and back: false with the reason, and
  // nothing changed, for a text that is no such document or names a polygon file outside the
  // configuration's folder.
  std::string GetLocals();
  bool SetLocals(const std::string& xml, std::string& why);
  // Draws blob `number` (from 1) of the last run thicker than the others.
  bool HighlightBlob(int number);
  // The clipboard wizard: the outline of the blob under the clipboard's last point becomes
  // AutoselectPolygon and goes to the clipboard (through the open frame when there is one).
  bool SelectBlobAtClipboardPoint();

  TFeatureList& Features() { return *features_; }
  TXPolygonList Polygons;
  // The last outline the wizard found, incoming reference system; not stored.
  XYfArr AutoselectPolygon;
  // Only the frame's reference dialog sets it: the blobs the classifier accepts are dropped.
  bool ShowRejectedOnly = false;
  // The open configuration frame (not owned); none when closed.
  IBlob4Frame* Frame = nullptr;

  // ---- settings, in storage order ----
  TDynBool* LocalSearchArea = nullptr;
  TDynBool* WholePicture = nullptr;
  TDynInt* ThresholdType = nullptr;  // 0 fixed, 1 auto dark, 2 auto bright, 3/4 percentile dark/bright, 5 percentiles
  TDynFloat* ThresholdMin = nullptr;
  TDynFloat* ThresholdMax = nullptr;
  TDynBool* ThresholdInvert = nullptr;
  TDynBool* MaxInclusive = nullptr;
  TDynBool* Bimodal = nullptr;
  TDynFloat* ThresholdPosition = nullptr;
  TDynInt* Percentile = nullptr;
  TDynInt* PercentileLow = nullptr;
  TDynInt* PercentileHigh = nullptr;
  TDynBool* Tops = nullptr;
  TDynFloat* Hyst = nullptr;
  TDynFloat* Expand = nullptr;
  TDynInt* MaxTops = nullptr;
  TDynInt* Offset = nullptr;
  TDynBool* ActiveMaxBlobTime = nullptr;
  TDynFloat* MaxBlobTime = nullptr;
  TDynBool* ClusterBlobs = nullptr;
  TDynFloat* ClusterDistance = nullptr;
  TDynBool* ActiveMaxClusterTime = nullptr;
  TDynFloat* MaxClusterTime = nullptr;
  TDynInt* ClusterType = nullptr;  // 0 clusters replace their blobs, 1 are added
  TDynBool* ClusterByCenter = nullptr;
  TDynBool* EliminateByCenter = nullptr;
  TBlob4Limit Limits[lgCount];
  TDynBool* ProximityActive = nullptr;
  TDynFloat* Proximity = nullptr;
  TDynInt* ProximityKeep = nullptr;  // 0 the larger blob stays, 1 the smaller
  TDynBool* FeatureClassify = nullptr;
  TDynBool* ActiveBorderBlobs = nullptr;
  TDynBool* CFeatureClassify = nullptr;
  TDynBool* ShowIndex = nullptr;
  TDynBool* ShowName = nullptr;
  TDynBool* ShowDistance = nullptr;
  TDynBool* ShowSeparation = nullptr;
  TDynInt* DominantDef = nullptr;       // 0 total blob area, 1 number of blobs
  TDynInt* BoundingBoxMode = nullptr;   // 0 minimum rectangle, 1 along the blob axes
  TDynInt* CenterDefinition = nullptr;  // 0 rectangle centre, 1 centre of gravity
  TDynBool* RotateChildRef = nullptr;
  TDynBool* ActiveBlobAngle = nullptr;
  TDynFloat* BlobAngle = nullptr;
  TDynBool* ActiveDecimation = nullptr;
  TDynInt* Decimation = nullptr;
  TDynBool* ActiveInterpolation = nullptr;
  TDynInt* Interpolation = nullptr;
  TDynBool* IntensityCalc = nullptr;
  TDynBool* ActiveLimitVisCount = nullptr;
  TDynInt* LimitVisCount = nullptr;
  TDynBool* ActiveAdditional = nullptr;
  TDynBool* ActiveLimitAdditional = nullptr;
  TDynInt* LimitAdditional = nullptr;
  TDynInt* SortOrder = nullptr;  // 0 contour area, 1 x, 2 y, 3 grid x then y, 4 grid y then x
  TDynBool* AscendingContourArea = nullptr;
  TDynBool* AscendingX = nullptr;
  TDynBool* AscendingY = nullptr;
  TDynFloat* DistThreshold = nullptr;
  TDynBool* ActiveSmallHoleFilter = nullptr;
  TDynFloat* SmallHoleFilterArea = nullptr;
  TDynBool* ActiveLargeHoleFilter = nullptr;
  TDynFloat* LargeHoleFilterArea = nullptr;
  TDynBool* ActiveNoiseFilter = nullptr;
  TDynFloat* PixelStd = nullptr;
  TDynBool* AllCentersString = nullptr;
  TDynBool* ContourStrings = nullptr;
  TDynBool* ConvexHullStrings = nullptr;
  TDynBool* BoundingBoxStrings = nullptr;
  TDynBool* ContourSimplify = nullptr;
  TDynFloat* ContourTolerance = nullptr;
  TDynInt* SmoothFactor = nullptr;
  TDynString* Morph = nullptr;
  TDynString* ROIMorph = nullptr;
  TDynString* GridString = nullptr;
  TDynString* Pathfile = nullptr;
  TDynBool* ReadFileAtStartup = nullptr;
  TDynBool* ActiveSobel = nullptr;
  TDynBool* FailIfNone = nullptr;
  TDynBool* AutoSelect = nullptr;
  TDynInt* WSelected = nullptr;
  TDynFloat* WMinThreshold[2] = {nullptr, nullptr};
  TDynFloat* WMaxThreshold[2] = {nullptr, nullptr};
  TDynInt* WSmooth[2] = {nullptr, nullptr};
  TDynString* WMorph[2] = {nullptr, nullptr};
  TDynFloat* DlgNumbers[6] = {};  // centre x, centre y, size x, size y, angle, radius

 private:
  void DefineSettings();
  void DefineResults();
  void DefineOverlayItems();
  TBlob4Limit AddLimit(const char* key, double min, double max, bool integer);
  // The polygon file's name resolved inside the configuration's folder; raises when refused.
  std::string PolygonFilePath(const std::string& fileName) const;

  std::unique_ptr<TFeatureList> features_;
};

}  // namespace zyl
