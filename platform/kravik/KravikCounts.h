// How many arrays a state holds in all its chains: a routine or tool run that leaves arrays
// behind shows in the count (tests use it).
#pragma once

#include "platform/kravik/Kravik.h"

namespace kravik {

int liveArrayCount(ArrState state);

}  // namespace kravik
