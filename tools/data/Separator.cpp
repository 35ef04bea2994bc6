/*
 * Execution only marks the tool valid and reports success.
 */
#include "tools/data/Separator.h"

namespace zyl {

bool TSeparator::Execute(void*) {
  ReferenceValid = true;
  return true;
}

}  // namespace zyl
