// Registers the template finders in the tool registry (once per process); true when all are there.
#pragma once

namespace zyl {

bool RegisterTemplateTools();

}  // namespace zyl
