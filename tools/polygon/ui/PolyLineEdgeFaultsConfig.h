// The configuration frame of PolyLineEdgeFaults: its plain values on the pages "Setup",
// "Advanced" and "Polygons" (file and polygon editor), and the overlay items.
#pragma once

#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl {

class TPolyLineEdgeFaultsConfig : public TPolygonFrameBase {
  Q_OBJECT

 public:
  explicit TPolyLineEdgeFaultsConfig(QWidget* parent = nullptr);

 protected:
  // The tool's values without the thresholds it does not have.
  floatArr DefaultTraceRecord(const TPolygonToolBase& tool) const override;
  void LoadOwn(TPolygonToolBase& t) override;
};

}  // namespace zyl
