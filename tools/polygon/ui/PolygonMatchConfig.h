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

  // Refills the base point's polygon combo with "1" … n, keeping the selection in range.
  void FillCenterPolygonCombo();

 protected:
  void LoadOwn(TPolygonToolBase& t) override;
  void StoreOwn(TPolygonToolBase& t) override;
  void EnableOwn() override;
  void PolygonsChanged() override { FillCenterPolygonCombo(); }
};

// The rows the first and third matching frame share: edge detection, trace lines, the
// per-polygon minimum, the result acceptance, the samples, the description, the string
// results and the polygon pages.
std::vector<TPolygonBinding> SharedMatchBindings(const char* centerGroupPage, const char* polygonItems);

}  // namespace zyl
