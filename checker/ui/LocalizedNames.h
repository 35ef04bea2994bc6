// The process-wide switch between result captions (on) and result names (off) in result
// lists; every open configuration frame follows it.
#pragma once

#include "foundation/Signal.h"

namespace zyl {

bool LocalizedNames();
void SetLocalizedNames(bool on);
// Fired with the new state after every change.
TSignal<bool>& LocalizedNamesChanged();

}  // namespace zyl
