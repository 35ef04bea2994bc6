/*
 * Shows a small taught classifier in the feature editor and the statistics view, and fills the
 * related dialogs from literal values. SampleList builds a new classifier for each widget that
 * needs one and ties its lifetime to that widget, so these two shots share no state. The dialogs
 * for details, references and selection don't use a classifier; where they need data from outside,
 * callbacks with fixed answers supply it.
 */
#include "Screenshots.h"

#include <memory>

#include "checker/FeatureList.h"
#include "checker/ui/FeatureEdit.h"

namespace {

// A classifier of ten line features with two taught classes; it lives as long as `owner`.
zyl::TFeatureList* SampleList(QObject* owner) {
  // The order of these names fixes the meaning of every index and reference below: each reference
  // must give its ten values in the same order.
  auto* list = new zyl::TFeatureList(
      "TLineFinder2", {"Length", "Angle", "Line angle", "Gradient", "Line fit", "Trace line span", "Widest gap",
                       "Number of points", "Center.x", "Center.y"});
  // The destroyed signal is sent by the QObject base destructor, after the destructors of the
  // derived widget have run, so the widget can still use the list while it is being taken down.
  QObject::connect(owner, &QObject::destroyed, [list] { delete list; });
  zyl::TFeatureClass* a = list->AddClass("Edge");
  a->DisplayColor = 0x00C000;
  a->AddReference({182.5f, 1.2f, 1.2f, 48.1f, 0.31f, 19, 0, 20, 120.4f, 80.2f}, "001");
  a->AddReference({176.0f, 0.8f, 0.8f, 52.7f, 0.27f, 19, 1, 19, 121.0f, 79.6f}, "002");
  zyl::TFeatureClass* b = list->AddClass("Scratch");
  b->DisplayColor = 0x0000FF;
  b->Included = false;
  b->AddReference({41.3f, 37.5f, 37.5f, 12.4f, 1.62f, 5, 2, 4, 60.0f, 95.0f}, "001");
  b->GetReference(0)->Enabled = true;
  b->AddReference({38.9f, 41.0f, 41.0f, 10.1f, 1.80f, 4, 3, 4, 62.5f, 92.0f}, "002");
  b->GetReference(1)->Enabled = false;
  // Features are counted from 0: 6 is "Widest gap", 3 is "Gradient", and 8 and 9 are the two
  // centre coordinates, which are switched off here.
  list->SetFeatureStatic(6, true);
  list->SetFeatureValue(6, 0);
  list->SetFeatureFuncType(3, zyl::ffSquareRoot);
  list->SetFeatureActive(8, false);
  list->SetFeatureActive(9, false);
  list->MaxDistanceActive = true;
  return list;
}

ZYL_SCREENSHOT("TFeatureEdit", [] {
  auto* edit = new zyl::TFeatureEdit;
  // Matches the type name that SampleList gives its classifier, and is set before the list is
  // handed over.
  edit->ListTypeName = "TLineFinder2";
  edit->SetFeatureList(SampleList(edit));
  edit->resize(900, 380);
  return edit;
});

ZYL_SCREENSHOT("TFeatureStatistics", [] {
  auto* stats = new zyl::TFeatureStatistics;
  stats->SetFeatureList(SampleList(stats));
  stats->resize(520, 300);
  return stats;
});

ZYL_SCREENSHOT("TFeatureDetailsDlg", [] {
  auto* dlg = new zyl::TFeatureDetailsDlg;
  dlg->SetFeatureName("Gradient");
  dlg->SetFuncType(zyl::ffSquareRoot);
  dlg->SetStatic(true);
  dlg->SetStaticValue(12.5f);
  return dlg;
});

ZYL_SCREENSHOT("TEditReferenceDlg", [] {
  auto* dlg = new zyl::TEditReferenceDlg(nullptr, {182.5f, 1.2f, 1.2f, 48.1f, 0.31f, 19, 0, 20, 120.4f, 80.2f},
                                         {"Length", "Angle", "Line angle", "Gradient", "Line fit", "Trace line span",
                                          "Widest gap", "Number of points", "Center.x", "Center.y"},
                                         "001");
  return dlg;
});

ZYL_SCREENSHOT("TSelectReferenceDlg", [] {
  auto* dlg = new zyl::TSelectReferenceDlg;
  dlg->SetClassNames({"Edge", "Scratch"});
  dlg->SelectClass("Scratch");
  // Stands in for the owner of a real list: the count is always 12, and setting a reference does
  // nothing.
  dlg->OnGetCount = [](zyl::TSelectReferenceDlg*) { return 12; };
  dlg->OnSetReference = [](zyl::TSelectReferenceDlg*, const std::string&, int) {};
  return dlg;
});

}  // namespace
