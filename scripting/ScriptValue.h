// The tagged value that crosses between scripts and the system: nothing, a boolean, an
// integer, a floating-point number or a text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zyl {

using TScriptVariant = std::variant<std::monostate, bool, int64_t, double, std::string>;

inline bool IsEmptyVariant(const TScriptVariant& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace zyl
