// The frame of the plane-pair matching and its template editor: the search settings, axes,
// box and tilt on "Setup"; on "Template" the template imported from a run of the import
// region or loaded from a text file, the reference-plane and search-plane points picked
// among its points (typed, pasted or the nearest point taken), normalised into the frame
// those two points fix and filtered, shown in its own scene view; the match limits on
// "Constraints".  On apply the template and the nine search bounds it implies reach the tool.
#pragma once

#include <vector>

#include "tools/pointcloud/MaMa3D.h"
#include "tools/pointcloud/ui/PointCloud3DConfig.h"

class QLabel;

namespace zyl {

class TSceneView;

class TMaMa3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TMaMa3DConfig(QWidget* parent = nullptr);
  ~TMaMa3DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void UpdateEnabling() override;

  // Takes raw points and normals (kept only when both hold more than one entry), normalises
  // and draws them.
  void SetTemplate(const std::vector<XYZf>& points, const std::vector<XYZf>& normals);
  // The used template from the raw one and the two edit points; the picked points go back
  // into the edits.  Nothing without a raw template.
  void Normalise();
  void DrawPoints();
  void DrawAxes(float ax, float ay, float az);
  // search: the search-plane point, else the reference-plane point.
  void PickNearest(bool search);
  void PastePoint(bool search);
  void CopyPoint(bool search);
  void ImportClick();
  void LoadClick();
  void SaveClick(bool raw);
  // Paste buttons follow whether the clipboard holds a bracket list.
  void ClipboardChanged();

  const std::vector<XYZf>& RawPoints() const { return rawPoints_; }
  const pc3d::TPlanePairTemplate* Used() const { return used_ ? &template_ : nullptr; }

  QWidget *tsTemplate, *tsConstraints;
  QTabWidget* pcTemplate;
  TSceneView* svTemplate;
  QLabel* lPointCount;

 private:
  TMaMa3D* MaMa() const { return static_cast<TMaMa3D*>(Tool()); }
  XYZf EditPoint(bool search) const;
  void SetEditPoint(bool search, XYZf p);
  pc3d::TPlanePairSizes Sizes() const;
  std::vector<XYZf> rawPoints_, rawNormals_;
  pc3d::TPlanePairTemplate template_;
  bool used_ = false;
  bool updating_ = false;
};

}  // namespace zyl
