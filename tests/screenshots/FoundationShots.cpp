#include "Screenshots.h"

#include "foundation/ui/RadioGroup.h"

ZYL_SCREENSHOT("TRadioGroup", [] {
  auto* g = new zyl::TRadioGroup("Operation", {"&Add", "&Subtract", "&Multiply", "&Divide"});
  g->SetColumns(2);
  g->SetItemIndex(2);
  return g;
});
