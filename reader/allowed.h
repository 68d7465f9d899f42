#pragma once
/// The values a choice question takes.

#include <cstdint>
#include <limits>

namespace textio {

/// The accepted values of a choice question: lo to hi.
struct Allowed {
  std::int32_t lo;
  std::int32_t hi;
  bool contains(std::int32_t v) const { return lo <= v && v <= hi; }
};
inline constexpr Allowed kYesNo{0, 1};
inline constexpr Allowed kAnyInt{std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
inline constexpr Allowed at_least(std::int32_t lo) {
  return {lo, std::numeric_limits<std::int32_t>::max()};
}

}  // namespace textio
