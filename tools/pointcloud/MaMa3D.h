// Plane-pair matching in ordered point clouds: where a taught template of two surface
// patches (a reference plane and a search plane at a known angle and offset) occurs inside a
// box of the cloud, up to 16 matches by quality with their shares, positions and angles.  In
// import mode a run computes template points and normals inside the import region instead.
// The template's normalisation and the search bounds it implies are here too, for the frame.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TDynString;

class TMaMa3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TMaMa3D";
  static constexpr const char* ConfigFrameClass = "TMaMa3DConfig";
  static constexpr int kShown = 16;
  using TPointCloud3DTool::TPointCloud3DTool;
  ~TMaMa3D() override;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // The visual keys, the settings, then the four template arrays.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  TDynXYZf* Center = nullptr;
  TDynXYZf* Size = nullptr;
  TDynXYZf* Angle = nullptr;
  TDynXYZf* Tilt = nullptr;
  TDynFloat* RefPlaneSize = nullptr;
  TDynFloat* SearchPlaneSize = nullptr;
  TDynFloat* DistUncertainty = nullptr;
  TDynFloat* AngleUncertainty = nullptr;
  // The search bounds the template implies (written by the template editor).
  TDynFloat* ScalarMin = nullptr;
  TDynFloat* ScalarMax = nullptr;
  TDynFloat* ScalarUncertainty = nullptr;
  TDynFloat* AlongMin = nullptr;
  TDynFloat* AlongMax = nullptr;
  TDynFloat* AcrossBaseMin = nullptr;
  TDynFloat* AcrossBaseMax = nullptr;
  TDynFloat* AcrossScaleMin = nullptr;
  TDynFloat* AcrossScaleMax = nullptr;
  TDynInt* Stride = nullptr;
  TDynFloat* NormalSize = nullptr;
  TDynFloat* Epsilon = nullptr;
  TDynFloat* MinMatchRatio = nullptr;
  TDynFloat* MaxNoDataRatio = nullptr;
  TDynFloat* MaxOverlapRatio = nullptr;
  TDynFloat* MaxUnderlapRatio = nullptr;
  TDynFloat* KillRadius = nullptr;
  TDynXYZf* RefPlanePoint = nullptr;
  TDynXYZf* SearchPlanePoint = nullptr;
  TDynInt* NormalAreaSize2 = nullptr;
  TRoi3DSettings ImportRoi;  // "ROIType2" … "Decimation2"
  TDynBool* ActiveMaxMatches = nullptr;
  TDynInt* MaxMatches = nullptr;
  TDynBool* ActiveMinQuality = nullptr;
  TDynFloat* MinQuality = nullptr;
  // Per axis x, y, z: position and angle limits.
  TDynBool* ActiveMinPos[3] = {};
  TDynFloat* MinPos[3] = {};
  TDynBool* ActiveMaxPos[3] = {};
  TDynFloat* MaxPos[3] = {};
  TDynBool* ActiveMinAng[3] = {};
  TDynFloat* MinAng[3] = {};
  TDynBool* ActiveMaxAng[3] = {};
  TDynFloat* MaxAng[3] = {};
  TDynBool* ShowAll = nullptr;
  TDynFloat* MaxSeconds = nullptr;
  TDynString* ViewConfigXML = nullptr;
  TDynString* ImportFileName = nullptr;

  // The template, "XYZf" vectors owned by the tool (none when missing): raw points and
  // normals, and the used (normalised, filtered) ones of equal length.
  enum TTemplateArray { kRawPoints, kRawNormals, kUsedPoints, kUsedNormals };
  const void* TemplateArray(TTemplateArray which) const { return template_[which]; }
  // Takes a copy (none clears).
  void SetTemplateArray(TTemplateArray which, const void* vector);
  // Set by the frame around one run; the run's import points and normals are kept here.
  bool ImportMode = false;
  const void* ImportPoints() const { return import_[0]; }
  const void* ImportNormals() const { return import_[1]; }

 protected:
  bool Core() override;

 private:
  void* template_[4] = {};
  void* import_[2] = {};
};

namespace pc3d {

// The normalised template (PlenumoPlanePairs.h) from raw points and normals and the picked
// reference and search points, with the nine search bounds it implies.
struct TPlanePairTemplate {
  std::vector<XYZf> Points, Normals;  // used, normalised and filtered
  int Reference = 0, Search = 1;      // the raw indices picked
  M44f D{};                           // raw → normalised
  float ScalarMin = 0, ScalarMax = 0, ScalarUncertainty = 0, AlongMin = 0, AlongMax = 0, AcrossBaseMin = 0,
        AcrossBaseMax = 0, AcrossScaleMin = 0, AcrossScaleMax = 0;
};
struct TPlanePairSizes {
  float RefPlaneSize = 10, SearchPlaneSize = 10, DistUncertainty = 5, AngleUncertaintyDeg = 5;
};
// False for fewer than two points or a degenerate pair (the reference normal along the pair,
// planes that give no bounds); then the template is not changed.
bool NormalisePlanePairs(const std::vector<XYZf>& points, const std::vector<XYZf>& normals, XYZf refPick,
                         XYZf searchPick, const TPlanePairSizes& sizes, TPlanePairTemplate& out);
// The nine bounds into the tool's settings "ScalarMin" … "AcrossScaleMax" (as constants).
void StoreSearchBounds(TMaMa3D& tool, const TPlanePairTemplate& t);
// The index of the point nearest to p (the first of equal distances); −1 for none.
int NearestIndex(const std::vector<XYZf>& points, XYZf p);
// ".TXT" templates: lines of "x y z nx ny nz".  Reading counts the non-empty lines and reads
// that many lines of six numbers from the start; false when a line lacks them.  Writing puts
// each number with width 10 and 6 decimals, single blanks between them.
bool ReadPlanePairFile(const std::string& path, std::vector<XYZf>& points, std::vector<XYZf>& normals);
bool WritePlanePairFile(const std::string& path, const std::vector<XYZf>& points, const std::vector<XYZf>& normals,
                        std::string* why = nullptr);
// A normalised file: its first point (0, 0, 0) with normal (−1, 0, 0), within 0.001.
bool IsNormalisedPlanePairs(const std::vector<XYZf>& points, const std::vector<XYZf>& normals);
std::vector<XYZf> VecToXYZf(const void* vector);

}  // namespace pc3d

}  // namespace zyl
