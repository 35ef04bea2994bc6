// The component suffixes of the compound values (points, lines, circles ...) of named
// values, shared by the units of foundation/NamedValues.h.  Not for outside use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace zyl::namedvalues {

inline constexpr const char* const kPointSfx[] = {"_x", "_y"};
inline constexpr const char* const kPoint3DSfx[] = {"_x", "_y", "_z"};
inline constexpr const char* const kCircleSfx[] = {"_x", "_y", "_r"};
inline constexpr const char* const kSphereSfx[] = {"_x", "_y", "_z", "_r"};
inline constexpr const char* const kPlaneSfx[] = {"_x", "_y", "_z", "_w"};
inline constexpr const char* const kLineSfx[] = {"_p_x", "_p_y", "_v_x", "_v_y"};
inline constexpr const char* const kLine3DSfx[] = {"_p_x", "_p_y", "_p_z",
                                                    "_v_x", "_v_y", "_v_z"};
inline constexpr const char* const kLineExSfx[] = {"_p_x", "_p_y", "_v_x", "_v_y",
                                                    "_q_x", "_q_y", "_Length", "_Angle"};
inline constexpr const char* const kLine3DExSfx[] = {"_p_x", "_p_y", "_p_z", "_v_x", "_v_y",
                                                      "_v_z", "_q_x", "_q_y", "_q_z", "_Length"};
template <size_t N>
constexpr int Len(const char* const (&)[N]) {
  return static_cast<int>(N);
}

// The caption ending of a name suffix: "_p_x" gives ".p.x".
inline std::string CaptionEnding(const char* suffix) {
  std::string s(suffix);
  std::replace(s.begin(), s.end(), '_', '.');
  return s;
}

}  // namespace zyl::namedvalues
