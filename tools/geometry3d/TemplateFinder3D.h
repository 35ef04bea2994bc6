// TTemplateFinder3D: taught grey templates found in a resampled search area over a grid of 3D
// pose steps (rotations about X, Y and Z, steps in height Z).  Each template is warped once
// per step by a pinhole camera at the reference distance above the template plane, then
// searched by masked normalised correlation on a decimated image with a full-resolution
// rematch; matches may have their polygons fitted to image edges.  Matches are published with
// a 3D position and three angles.  The steps run on worker threads that each own an array
// state; the results do not depend on the number of threads.
#pragma once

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
#include "tools/template/TemplateFinder3.h"

namespace zyl {

class TVrkXXInifile;

struct TTF3DTemplate : TTemplateHead {
  TTF3DTemplate();
  TArrOwner Image;   // uint8 matrix
  TArrOwner Mask;    // uint8 matrix, 0 = masked
  XYf Center{0, 0};  // template pixels, x = row
  float TemplateZ = 0;
  float AngleX = 0, AngleY = 0, AngleZ = 0;  // degrees
  bool PolygonFit = false;
  std::unique_ptr<TXPolygonList> Polygons;
  TTF3TemplateStats Stats;
  // [Z step · rotation steps + rotation step]; empty for a template without image or mask
  std::vector<TTF2Prepared> Steps;
};

// The pose steps of one search: the values of each axis (an inactive axis has the one value
// 0), Z as step indices k of MinZ + k·StepZ.
struct TTF3DPoseSteps {
  std::vector<float> Z, X, Y, Rz;
  int RotationCount() const { return static_cast<int>(X.size() * Y.size() * Rz.size()); }
  int Count() const { return static_cast<int>(Z.size()) * RotationCount(); }
};

// One match of a run.
struct TTF3DMatch {
  TTF3Record Record;  // score, values, corners, polygons of the fit (resampled pixels)
  bool Valid = true;
  bool Low = false;  // below "Threshold"
  XYZf Position{0, 0, 0};
  XYZf Angles{0, 0, 0};  // degrees
  bool FitOK = false;
};

// The pinhole pose model: the camera at height D above the template plane z = 0, which it
// images 1:1; a point p of the plane turned by (ax, ay, az) degrees (Rx·Ry·Rz) is seen where
// the ray through (0, 0, D) and p·R meets z = 0.
// Same size as `image`; pixel (i, j) samples the template where the ray of (i, j) − c under
// the turned plane meets it (c the image middle); outside samples take `fill`.  All angles 0
// give a copy; a ray parallel to the plane copies the pixel unchanged.
void* RotateTemplate3D(ArrState state, const void* image, uint8_t fill, float ax, float ay, float az, float D);
// The plane point (template offset from the middle) seen at image offset o under the turn;
// false for a ray parallel to the plane.
bool PlanePointOf3D(XYf o, const M33f& R, float D, XYf& p);
// `image` reduced by f: each pixel covers the f × f block at (f·i, f·j); an image pixel is the
// rounded mean of the block (above f = 100 of its 100 × 100 pixels at offsets f·m div 100), a
// mask pixel 255 when no pixel of the block is 0, else 0.  f = 1 copies.
void* DecimateImage3D(ArrState state, const void* image, int f, bool mask, int threads = 1);

class TTemplateFinder3D : public TCachedResampleTool, public TKeyedSettings {
 public:
  static constexpr const char* ToolClassName = "TTemplateFinder3D";
  static constexpr const char* ConfigFrameClass = "TTemplateFinder3DConfig";
  static constexpr int MaxResults = 32;
  static constexpr int MaxPoseSteps = 20000;
  static bool ClassIs3DTool() { return true; }
  static bool ClassSupportsTemplates() { return true; }

  TTemplateFinder3D(TChecker& checker, const std::string& name);
  ~TTemplateFinder3D() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Is3DTool() const override { return true; }
  bool SupportsTemplates() const override { return true; }
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // ---- settings by key ----
  // The first setting a search cannot run with (a zero step of an active axis, a decimation
  // factor below 1, a negative count limit, a keep percent outside 0 … 100, too many steps);
  // empty when there is none.
  std::string SettingsError() const;

  // ---- templates ----
  std::vector<TTF3DTemplate> Templates;
  TVrkXXInifile& Document() { return *document_; }
  TTF3DTemplate& AddTemplate(const std::string& name);
  void StoreTemplates();
  bool LoadTemplates(bool resetStatistics);
  bool LoadTemplateFile();
  bool SaveTemplateFile();
  std::string TemplateFilePath() const;
  void ClearTemplates(bool resetStatistics);
  void ClearPrepared();
  // Rebuilds the prepared steps; with `edges`, also the edges of template `editIndex` as
  // polylines (chains first, then loops), in template pixels.
  void PrepareTemplates(int editIndex = -1, std::vector<std::vector<XYf>>* edges = nullptr);
  TTF3DPoseSteps PoseSteps() const;
  int DecimationFactor() const;  // "DecimateFactor" with "Decimate", else 1
  // The camera distance: |Z translation| of the 3D reference that a 3D Reference tool
  // provides, else 300.
  float ReferenceDistance();

  // ---- state of the last execution ----
  const void* ResampledPicture() const { return resampled_.Get(); }
  XYf PictureOrigin{0, 0}, PictureEnd{0, 0};
  float ResampleRatio = 1;  // of the last resampling
  uint32_t InspectionCount = 0, MatchedInspectionCount = 0;
  std::string LoadedTemplateFile;
  // Worker threads: 0 all processors.
  int Threads = 0;
  int LastThreadCount = 0;
  std::vector<TTF3DMatch> LastMatches;  // the published and low matches, in their order

  // Set by the open configuration frame.
  ITF3SampleChart* SampleChart = nullptr;
  std::function<void()> OnPasteRoi;
  std::function<void()> OnTemplatesChanged;
  std::function<void()> OnStatisticsChanged;  // after each search

 private:
  void AddParams();
  void FreeGrids();
  bool MakeResampled(void* image, M33f& toLocal);
  bool SearchTemplates(void* image, XYf& center, float& angleZ, M33f& match);
  void Publish(std::vector<TTF3DMatch>& matches, const M33f& toLocal, void* image, XYf& center, float& angleZ,
               M33f& match, bool& any);
  void DrawMatch(const TTF3DMatch& m, const char* rect, const char* center, const char* text,
                 const std::string& description, const M33f& toLocal);
  bool TeachTemplate(TZylCmd& cmd);
  void TemplatesChanged(bool resetStatistics);
  void DrawRoi();

  std::unique_ptr<TVrkXXInifile> document_;
  TArrOwner resampled_;
  void* rowGrid_ = nullptr;
  void* colGrid_ = nullptr;
  int rotationSteps_ = 1;  // of the prepared set
  float preparedD_ = 300;
};

}  // namespace zyl
