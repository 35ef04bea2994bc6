// The frames of the height-map tools: the box, the view line (a line result, an explicit line
// or an axis, on the pages of a page control), the output image and the pixel filter of the
// map; the map tool and the 2D point, line or polygon of the mapping back to 3D.
#pragma once

#include "tools/pointcloud/ui/PointCloud3DConfig.h"

namespace zyl {

class TExtractMap3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TExtractMap3DConfig(QWidget* parent = nullptr);
  void UpdateEnabling() override;

  QTabWidget* pcViewLine;
  QWidget* tsAdvanced;
};

class TMapTo3DConfig : public TPointCloud3DConfig {
  Q_OBJECT
 public:
  explicit TMapTo3DConfig(QWidget* parent = nullptr);
  QTabWidget* pcType;
  QComboBox* cbMapTool;
};

}  // namespace zyl
