// The process-wide object-to-pixel settings of the array library that the configuration
// file carries ("Kravik": "ObjToPixCount", "ObjToPixTol"): the last configuration loaded
// in the process decides them for every control.
#pragma once

#include <cstdint>

namespace zyl {

int32_t GetObjToPixCount();
void SetObjToPixCount(int32_t count);
double GetObjToPixTol();
void SetObjToPixTol(double tol);

}  // namespace zyl
