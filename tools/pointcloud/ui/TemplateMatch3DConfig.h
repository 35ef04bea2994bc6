// The frame of the 3D template matching: the tool region on "Setup"; on "Template" the
// template in its own scene view with its principal axes, the import region, and the buttons
// that import it from a run, load and save it; the grid search and the refinement on
// "Algorithms"; the acceptance limits on "Constraints".  The frame edits a working copy of
// the template and its principal-axes frame, which reach the tool on apply.
#pragma once

#include "platform/kravik/KravikRecords.h"
#include "tools/pointcloud/ui/PointCloud3DConfig.h"

namespace zyl {

class TSceneView;
class TTemplateMatch3D;

class TTemplateMatch3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TTemplateMatch3DConfig(QWidget* parent = nullptr);
  ~TTemplateMatch3DConfig() override;
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void UpdateEnabling() override;

  // The working copy: a copy of the points (none for null), its principal-axes frame from the
  // library when bound (else the identity), the view's "Points" replaced.
  void SetWorkingTemplate(const void* points);
  const void* WorkingTemplate() const { return work_; }
  const M44f& WorkingRef() const { return workRef_; }
  // The view's principal axes "Xaxis", "Yaxis", "Zaxis" of the given length.
  void DrawAxes(float length);

  void ImportClick();
  void LoadClick();
  void SaveClick();
  void CopyRoiClick();

  QWidget* tsTemplate;
  QWidget* tsAlgorithms;
  QWidget* tsConstraints;
  QTabWidget* pcTemplate;
  QTabWidget* pcROI;
  QTabWidget* pcROI2;
  TSceneView* svTemplate;

 private:
  TTemplateMatch3D* Match() const;
  void* work_ = nullptr;
  M44f workRef_;
};

}  // namespace zyl
