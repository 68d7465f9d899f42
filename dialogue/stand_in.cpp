/*
 * Makes up an answer line from the type and number of the targets and the count of refusals so
 * far. It keeps no state, so the caller must pass a higher count to get the next candidate.
 */
#include "dialogue/stand_in.h"

#include <cstdint>
#include <variant>

namespace textio {

std::optional<std::string> stand_in(std::span<const Target> targets, const Allowed* allowed,
                                    int refused) {
  if (refused >= kStandInTries) return std::nullopt;
  const auto step = static_cast<std::int64_t>(refused);
  if (targets.size() == 1) {
    if (std::holds_alternative<std::span<Name>>(targets[0]))
      return refused == 0 ? std::optional<std::string>("''\n") : std::nullopt;
    if (allowed != nullptr) {
      // Allowed 0 to 1 gives 0, 1, then none; 2 to 5 starts at 2. The sum is 64-bit, so stepping
      // past the largest 32-bit value cannot overflow.
      const std::int64_t first = allowed->contains(0) ? 0 : allowed->lo;
      const std::int64_t v = first + step;
      if (v > allowed->hi) return std::nullopt;
      return std::to_string(v) + "\n";
    }
    if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0]);
        v && !v->empty() && v->size() <= kStandInValues) {
      if (v->size() == 1) return std::to_string(1 + step) + "\n";
      // Three values are answered by "3*1", a repeat count that fills them all with 1.
      return refused == 0 ? std::optional<std::string>(std::to_string(v->size()) + "*1\n")
                          : std::nullopt;
    }
    if (std::holds_alternative<std::span<std::int64_t>>(targets[0]))
      return std::to_string(1 + step) + "\n";
  }
  return refused == 0 ? std::optional<std::string>("/\n") : std::nullopt;
}

}  // namespace textio
