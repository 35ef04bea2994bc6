// The configuration frame of PolygonMatch: every key on the pages "Setup", "Advanced",
// "Advanced 2", the polygons with their file, automatic fit and shapes, and the overlay
// items; tools of the first version offer the step limits of the fit.
#pragma once

#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl {

class TPolygonMatchConfig : public TPolygonFrameBase {
  Q_OBJECT

 public:
  explicit TPolygonMatchConfig(QWidget* parent = nullptr);

 protected:
  void LoadOwn(TPolygonToolBase& t) override;
  void StoreOwn(TPolygonToolBase& t) override;
};

}  // namespace zyl
