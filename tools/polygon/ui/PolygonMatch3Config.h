// The configuration frame of PolygonMatch3: every key on the pages "Setup", "Advanced" (the
// match and the search grid), "Advanced 2", the polygons with their file, automatic fit and
// shapes, and the overlay items.
#pragma once

#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl {

class TPolygonMatch3Config : public TPolygonFrameBase {
  Q_OBJECT

 public:
  explicit TPolygonMatch3Config(QWidget* parent = nullptr);

  // Positions from the start to the end position in the distances' steps (x varying
  // slowest) into the positions memo; a bad number is told and changes nothing.
  void MakeGridClick();

 protected:
  void EnableOwn() override;
  // The search centre the last run kept.
  XYf CurrentCenter(const TPolygonToolBase& tool) const override;
};

}  // namespace zyl
