// The configuration frame of PolygonMatch2: every key on the pages "Setup", "Advanced" (the
// match and the initial search with its grid maker for positions), the polygons with their
// file, automatic fit and shapes, and the overlay items.
#pragma once

#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl {

class TPolygonMatch2Config : public TPolygonFrameBase {
  Q_OBJECT

 public:
  explicit TPolygonMatch2Config(QWidget* parent = nullptr);

  // Positions (X0 + i·DX, Y0 + j·DY) for i below the X count (slowest) and j below the Y
  // count into the positions memo; a bad number is told and changes nothing.
  void MakeGridClick();
};

}  // namespace zyl
