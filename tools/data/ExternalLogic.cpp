/*
 * Turns the scalar's "Value" into a logic result; the base call must come first because it creates
 * the item.
 */
#include "tools/data/ExternalLogic.h"

#include "foundation/NamedValues.h"

namespace zyl {

void TExternalLogic::DefineItems() {
  TExternalScalar::DefineItems();
  if (TVectorItem* v = Results().FindItem("Value")) {
    v->SetPrecision(0);
    SetLogicResultItem(v, true);
  }
}

}  // namespace zyl
