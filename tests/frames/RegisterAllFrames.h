// Registers every tool family and its frames, for the suites that open every registered frame.
#pragma once

#include <gtest/gtest.h>

#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/ui/Blob1Config.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/ui/CalibToolFrames.h"
#include "tools/code/CodeToolsRegistration.h"
#include "tools/code/ui/CodeToolFrames.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ui/DataToolFrames.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/edge/WaferToolsRegistration.h"
#include "tools/edge/ui/LineFinderConfig.h"
#include "tools/edge/ui/WaferToolsConfig.h"
#include "tools/external/ExternalToolsRegistration.h"
#include "tools/external/ui/ExternalToolFrames.h"
#include "tools/geometry/GeometryToolsRegistration.h"
#include "tools/geometry/ui/GeometryToolFrames.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/ui/Geometry3DToolFrames.h"
#include "tools/image/ImageToolsRegistration.h"
#include "tools/image/ui/ImageToolFrames.h"
#include "tools/pointcloud/PointCloudToolsRegistration.h"
#include "tools/pointcloud/ui/PointCloudToolFrames.h"
#include "tools/polygon/PolygonToolsRegistration.h"
#include "tools/polygon/ui/PolygonFrameBase.h"
#include "tools/segment/SegmentToolsRegistration.h"
#include "tools/segment/ui/CircleSegmentorConfig.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/TemplateFinderConfig.h"
#include "tools/toolbox/ToolboxToolsRegistration.h"
#include "tools/toolbox/ui/ToolBoxConfig.h"
#include "tools/toolbox/ui/ToolboxToolFrames.h"

namespace zyl::test {

inline void RegisterAllToolFrames() {
  EXPECT_TRUE(RegisterBlobTools());
  EXPECT_TRUE(RegisterCalibTools());
  EXPECT_TRUE(RegisterCodeTools());
  EXPECT_TRUE(RegisterColourTools());
  EXPECT_TRUE(RegisterDataTools());
  EXPECT_TRUE(RegisterEdgeTools());
  EXPECT_TRUE(RegisterWaferTools());
  EXPECT_TRUE(RegisterExternalTools());
  EXPECT_TRUE(RegisterGeometryTools());
  EXPECT_TRUE(RegisterGeometry3DTools());
  EXPECT_TRUE(RegisterImageTools());
  EXPECT_TRUE(RegisterPointCloudTools());
  EXPECT_TRUE(RegisterPolygonTools());
  EXPECT_TRUE(RegisterSegmentTools());
  EXPECT_TRUE(RegisterTemplateTools());
  EXPECT_TRUE(RegisterToolboxTools());
  EXPECT_TRUE(RegisterBlobToolFrames());
  EXPECT_TRUE(RegisterCalibToolFrames());
  EXPECT_TRUE(RegisterCodeToolFrames());
  EXPECT_TRUE(RegisterColourToolFrames());
  EXPECT_TRUE(RegisterDataToolFrames());
  EXPECT_TRUE(RegisterEdgeToolFrames());
  EXPECT_TRUE(RegisterWaferToolFrames());
  EXPECT_TRUE(RegisterExternalToolFrames());
  EXPECT_TRUE(RegisterGeometryToolFrames());
  EXPECT_TRUE(RegisterGeometry3DToolFrames());
  EXPECT_TRUE(RegisterImageToolFrames());
  EXPECT_TRUE(RegisterPointCloudToolFrames());
  EXPECT_TRUE(RegisterPolygonFrames());
  EXPECT_TRUE(RegisterSegmentToolFrames());
  EXPECT_TRUE(RegisterTemplateToolFrames());
  EXPECT_TRUE(RegisterToolboxToolFrames());
}

}  // namespace zyl::test
