// TemplateFinder3: a set of taught grey templates (mask, centre, angle, optional clip and sub
// rectangles, optional polygons) found in a resampled search area at several sizes and
// angles, on worker threads that each own an array state.  The results do not depend on
// the number of threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checker/CachedResampleTool.h"
#include "checker/DynVar.h"
#include "checker/PolygonList.h"
#include "tools/template/KeyedSettings.h"
#include "tools/template/TemplateDocument.h"
#include "tools/template/TemplateFinder2Prep.h"
#include "tools/template/TemplateFinder3Search.h"
#include "tools/template/TemplateSet.h"

namespace zyl {

class TVrkXXInifile;

// Counters of one template: RunBest, RunMatches, TotalBest, TotalMatches, RunBestFlag,
// RunMatchedFlag, TotalBestRuns, TotalMatchedRuns.
struct TTF3TemplateStats {
  uint32_t RunBest = 0, RunMatches = 0, TotalBest = 0, TotalMatches = 0;
  uint32_t RunBestFlag = 0, RunMatchedFlag = 0, TotalBestRuns = 0, TotalMatchedRuns = 0;
  // The run's counts and flags added to the totals.
  void AddRunToTotals() {
    TotalBest += RunBest, TotalMatches += RunMatches;
    TotalBestRuns += RunBestFlag, TotalMatchedRuns += RunMatchedFlag;
  }
};

struct TTF3Template : TTemplateHead {
  TTF3Template();
  TTF3TemplateStats Stats;
  bool SubActive = false;
  Box2i Sub{{0, 0}, {0, 0}};
  TVectorItem* SubThresholdLink = nullptr;  // not owned
  float SubThreshold = 100;
  bool InvSubThreshold = false;
  TArrOwner Image;  // uint8 matrix
  TArrOwner Mask;   // uint8 matrix, 0 = left out
  XYf Center{0, 0};  // template pixels, x = row
  int32_t FromPolygon = 0;
  float Angle = 0;  // degrees
  bool PolygonFit = false;
  std::unique_ptr<TXPolygonList> Polygons;
  TTF2PreparedSet Levels;  // [size step][angle step]
};

// A chart of trace-line profiles that an open configuration frame attaches to the tool.
// Threshold modes: 0 negative, 1 positive, 2 both, 3 absolute.
class ITF3SampleChart {
 public:
  virtual ~ITF3SampleChart() = default;
  virtual void ClearSeries() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The points are scale · value at X = 0, 1, 2, …
  virtual void AddProfile(const std::vector<float>& values, const std::string& title, double scale) = 0;
  virtual void SetThreshold(int mode, double threshold) = 0;
};

class TTemplateFinder3 : public TCachedResampleTool, public TKeyedSettings {
 public:
  static constexpr const char* ToolClassName = "TTemplateFinder3";
  static constexpr const char* ConfigFrameClass = "TTemplateFinder3Config";
  static constexpr int MaxResults = 32;
  static bool ClassSupportsTemplates() { return true; }

  TTemplateFinder3(TChecker& checker, const std::string& name);
  ~TTemplateFinder3() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool SupportsTemplates() const override { return true; }
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  bool Execute(void* image) override;

  // ---- the configuration keys (dynamic parameters by key, TKeyedSettings) ----
  int32_t Version = 3;
  bool IncludeTemplateAngle = true;

  // ---- the template set ----
  std::vector<TTF3Template> Templates;
  TVrkXXInifile& Document() { return *document_; }
  // "DecimateFactor" with "Decimate" on (at least 1), else 1.
  int EffectiveDecimateFactor() const;
  std::vector<float> SizeSteps(bool* bad = nullptr) const;
  std::vector<float> AngleSteps(bool* bad = nullptr) const;
  void PrepareTemplates();
  void ClearPreparedTemplates();
  void ClearTemplates(bool resetCounters);
  void WriteTemplates();
  bool ReadTemplates(bool resetStatistics);
  bool LoadTemplateFile();
  bool SaveTemplateFile();
  std::string TemplateFilePath() const;
  float SubThresholdValue(int t) const;
  // Appends a new template with the defaults of a new one (active, no image).
  TTF3Template& AddTemplate(const std::string& name);

  // ---- state of the last execution ----
  const void* ResampledPicture() const { return resampled_.Get(); }
  XYf PictureOrigin{0, 0}, PictureEnd{0, 0};
  float ResampleRatio = 1;
  uint32_t InspectionCount = 0, MatchedInspectionCount = 0;
  std::string LoadedTemplateFile;
  // Worker threads of the last run.
  int LastThreadCount = 0;
  // The records of the last run, in their final order (reported and low matches).
  struct TReported {
    TTF3Record Record;
    bool Low = false;
  };
  std::vector<TReported> LastMatches;

  // Set by the open configuration frame.
  ITF3SampleChart* SampleChart = nullptr;  // filled with the best match's profiles while attached
  std::function<void()> OnPasteRoi;
  std::function<void()> OnTemplatesChanged;

 private:
  void AddParams();
  TVectorItem* FindLink(const std::string& name);
  bool RunSearch(void* image, XYf& position, float& angle, XYf& scale, M33f& pose);
  // The picture searched in resampled_; `copyPending` when it is the image itself, of which
  // resampled_ is a copy still to be filled.
  bool MakeResampled(void* image, M33f& resampleToLocal, bool& copyPending);
  void FreeGrids();
  void DrawRecord(const TTF3Record& r, const char* rect, const char* center, const char* axes, const char* text,
                  const std::string& description, const M33f& toLocal);
  bool TeachTemplate(TZylCmd& cmd);
  void TemplatesChanged(bool resetStatistics);
  void DrawRoi();

  std::unique_ptr<TVrkXXInifile> document_;
  TArrOwner resampled_;
  std::shared_ptr<const TTF3ImageTables> keptTables_;  // the last run's coarse tables
  void* rowGrid_ = nullptr;
  void* colGrid_ = nullptr;
};

}  // namespace zyl
