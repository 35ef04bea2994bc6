/*
 * Keeps two process-wide settings in separate atomics, both starting at zero, so threads can read
 * and write each without a lock.
 */
#include "control/ObjToPixSettings.h"

#include <atomic>

namespace zyl {

namespace {
std::atomic<int32_t> objToPixCount{0};
std::atomic<double> objToPixTol{0.0};
}  // namespace

int32_t GetObjToPixCount() { return objToPixCount.load(); }
void SetObjToPixCount(int32_t count) { objToPixCount.store(count); }
double GetObjToPixTol() { return objToPixTol.load(); }
void SetObjToPixTol(double tol) { objToPixTol.store(tol); }

}  // namespace zyl
