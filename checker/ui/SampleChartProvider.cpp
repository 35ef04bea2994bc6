/*
 * Keeps one process-wide chart factory in a function-local static, built on first use; until one
 * is installed, requests yield null.
 */
#include "checker/ui/SampleChartProvider.h"

namespace zyl {

namespace {
TSampleChartFactory& Factory() {
  static TSampleChartFactory f;
  return f;
}
}  // namespace

void SetSampleChartFactory(TSampleChartFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<ISampleChart> NewSampleChart(QWidget* owner, const QString& caption) {
  return Factory() ? Factory()(owner, caption) : nullptr;
}

}  // namespace zyl
