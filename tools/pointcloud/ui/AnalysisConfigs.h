// The frames of the principal-axes, connected-components, model-difference and picker tools:
// the region (or the subset handle) on "Setup"; the model of the difference tool drawn in its
// own scene view as the STL file edit changes.
#pragma once

#include "tools/pointcloud/ui/PointCloud3DConfig.h"

namespace zyl {

class TSceneView;

class TPCA3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TPCA3DConfig(QWidget* parent = nullptr);
};

class TConnectedComponents3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TConnectedComponents3DConfig(QWidget* parent = nullptr);
  QWidget* tsAlgorithm;
};

class TDifference3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TDifference3DConfig(QWidget* parent = nullptr);
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  // Redraws the model view from the STL file edit: "Model" (red closed triangles) and
  // "Normals" (yellow unit normals from the centroids), in model coordinates; a file that
  // gives no model clears them; center: the view is centred on the model.
  void DrawModel(bool center);
  // The STL file dialog; a file inside the configuration's folder is named relative to it.
  void BrowseStlFile();

  QLineEdit* eSTLFile;
  QWidget* tsModelView;
  QWidget* tsConstraints;
  TSceneView* svModel;
};

class TImagePicker3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TImagePicker3DConfig(QWidget* parent = nullptr);
  void UpdateEnabling() override;
  QTabWidget* pcROIKind;
};

}  // namespace zyl
