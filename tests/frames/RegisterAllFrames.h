// Registers every tool family and its frames, for the suites that open every registered frame.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "toolui/CheckerToolConfigDlg.h"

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

// Every registered tool class that has a configuration frame, in the class list's order.
inline std::vector<TCheckerToolClass> ToolClassesWithFrames() {
  std::vector<TCheckerToolClass> out;
  for (int i = 0; i < CheckerClassList().Count(); ++i) {
    TCheckerToolClass cls = CheckerClassList().GetClass(i);
    if (!cls->ConfigFrameClass.empty() && CheckerClassList().FindConfigFrame(cls->ConfigFrameClass))
      out.push_back(cls);
  }
  return out;
}

// A new tool of a class in its own list, and its configuration dialog (the dialog goes first).
struct TFrameOfTool {
  std::unique_ptr<TChecker> list = std::make_unique<TChecker>();
  TCustomCheckerTool* tool = nullptr;
  std::unique_ptr<TCheckerToolConfigDlg> dlg;
};

// The dialog of a new tool of the class, on `page` when one is given, shown and laid out but
// never painted (the offscreen platform cannot flush the 3D frames' GL views). No dialog when
// there is no class, the tool cannot be made or the page does not exist.
inline TFrameOfTool OpenFrameOf(const TCheckerToolClass& cls, int page = -1) {
  TFrameOfTool f;
  if (!cls) return f;
  f.tool = f.list->AddTool(0, cls->ClassName, "Tool1");
  if (!f.tool) return f;
  f.dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *f.tool);
  if (page >= 0) {
    if (page >= f.dlg->Frame()->PageControl()->count()) {
      f.dlg.reset();
      return f;
    }
    f.dlg->Frame()->PageControl()->setCurrentIndex(page);
  }
  f.dlg->show();
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  return f;
}

}  // namespace zyl::test
