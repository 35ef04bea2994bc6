/*
 * Holds the switch in one file-local flag; setting the value it already has emits nothing, so
 * listeners see real changes only.
 */
#include "checker/ui/LocalizedNames.h"

namespace zyl {

namespace {
bool localized = true;
}

bool LocalizedNames() { return localized; }

void SetLocalizedNames(bool on) {
  if (on == localized) return;
  localized = on;
  LocalizedNamesChanged().Emit(on);
}

TSignal<bool>& LocalizedNamesChanged() {
  static TSignal<bool> signal;
  return signal;
}

}  // namespace zyl
