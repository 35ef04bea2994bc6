// Blob4's classification: the gate at the end of a blob's limits, the classification of
// clusters, the per-class totals and the dominant classes of the image.
#include "tools/blob/Blob4Pass.h"

namespace zyl::blob4 {

void TPass::TakeClass(TRecord& r, double weight) {
  TFeatureList& f = tool_.Features();
  if (TFeatureClass* best = f.GetBestClass()) {
    best->AddToTotal(weight);
    r.ClassName = best->Name;
    r.ClassColor = best->DisplayColor;
  } else {
    r.ClassName.clear();
    r.ClassColor = kNoClassColor;
  }
  r.LimitsViolated = f.ViolatesLimits();
  r.ClassDistance = f.GetBestDistance();
  r.Separation = f.GetSeparation();
}

double TPass::ClassWeight(const TRecord& r) const {
  switch (tool_.DominantDef->Value()) {
    case 0: return r.BlobArea;
    case 1: return 1;
    default: return 0;
  }
}

bool TPass::BlobGate(TRecord& r) {
  TFeatureList& f = tool_.Features();
  FeatureVector(r, false, features_);
  f.Classify(features_);
  // normally the blobs the classifier refuses go; while the reference dialog shows the
  // rejected ones, the accepted ones go instead
  if (f.IsAccepted() == tool_.ShowRejectedOnly) return false;
  TakeClass(r, ClassWeight(r));
  return true;
}

void TPass::ClassifyCluster(TRecord& r) {
  TFeatureList& f = tool_.Features();
  FeatureVector(r, true, features_);
  f.Classify(features_);
  TakeClass(r, ClassWeight(r));
  if (f.IsAccepted() == tool_.ShowRejectedOnly) r.Valid = false;
}

void TPass::DominantResults() {
  TFeatureList& f = tool_.Features();
  f.FindDominantClasses();
  const TFeatureClass* first = f.DominantClass();
  if (!first) return;
  tool_.SetStringValue("DominantClass", first->Name);
  tool_.SetFloatValue("DominantValue", f.DominantTotal());
  if (const TFeatureClass* second = f.SecondDominantClass()) {
    tool_.SetStringValue("DominantClass2", second->Name);
    tool_.SetFloatValue("DominantValue2", f.SecondDominantTotal());
  }
  tool_.SetFloatValue("DominantSeparation", f.DominantSeparation());
}

}  // namespace zyl::blob4
