// A visual tool that keeps references to results of earlier tools (a line, a point, or a single
// value): they count for DependsOn and are dropped when those results or their tool go.
#pragma once

#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TRefTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;

  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // The reference is set and its tool's result is valid in this run.
  static bool RefReady(const TVectorPointItem& ref);

 protected:
  // Registers a reference member spanning `components` results (a line 4, a point 2); while
  // `active` is given and false it is not followed.
  void TrackRef(TVectorPointItem& ref, int components, const bool* active = nullptr);
  // Registers a member naming one result item.
  void TrackItem(TVectorItem*& item);

 private:
  struct TTracked {
    TVectorPointItem* Ref;
    int Components;
    const bool* Active;
  };
  std::vector<TTracked> refs_;
  std::vector<TVectorItem**> items_;
};

}  // namespace zyl
