// The configuration frame of PolyLineEdgeFaults2: every key on the pages "Setup",
// "Polygons" (file, automatic fit of clipboard lines, the polygon editor) and "Advanced"
// (profile, faults, gaps, adjustment, texts, samples), the fault classifier with its
// statistics and its teaching from the faults of the last run, and the overlay items.
#pragma once

#include <string>
#include <vector>

#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl {

class TFeatureEdit;
class TFeatureStatistics;
class TPolyLineEdgeFaults2;

class TPolyLineEdgeFaults2Config : public TPolygonFrameBase {
  Q_OBJECT

 public:
  explicit TPolyLineEdgeFaults2Config(QWidget* parent = nullptr);

  TFeatureEdit* FeatureEdit = nullptr;
  TFeatureStatistics* FeatureStatistics = nullptr;

  // ---- teaching the classifier from the faults found ----
  bool FeatureEditCanGetReferences();
  void FeatureEditGetReferences(const std::vector<std::string>& classNames, const std::string& selected);
  // 0 every fault, 1 the classified ones, 2 those the classifier rejects; the run that
  // follows the change lists them.
  bool SelectDlgShowOpts(int option);
  int SelectDlgGetCount();
  void SelectDlgSetReference(const std::string& className, int index);

 protected:
  floatArr DefaultTraceRecord(const TPolygonToolBase& tool) const override;
  void LoadOwn(TPolygonToolBase& t) override;
  void ValidateOwn(TPolygonToolBase& t) override;
  void StoreOwn(TPolygonToolBase& t) override;

 private:
  TPolyLineEdgeFaults2* FaultTool() const;
};

}  // namespace zyl
