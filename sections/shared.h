#pragma once
/// Helpers shared by several sections, not part of the sections' interface.

#include <cstdint>
#include <string_view>

#include "sections/answers.h"
#include "textio/dialogue.h"

namespace sections {

/// Counts are taken as typed, so sums of them may leave the 4-byte range;
/// they wrap as 4-byte two's-complement sums do, computed without overflow.
inline i32 wrap32(std::int64_t v) { return static_cast<i32>(static_cast<std::uint32_t>(v)); }

/// The prompt of a bed-uncertainty answer, by the grouping of the beds:
/// "<lead> for all N beds: ", "<group_lead> for all N bed groups: " or
/// "<lead>: " for one value. Shared by the first and second uncertainties.
void say_bed_prompt(const Answers& a, textio::Dialogue& io, std::string_view lead,
                    std::string_view group_lead);

/// How many bed uncertainties each list holds, by the grouping of the beds.
i32 bed_uncertainty_count(const Answers& a);

}  // namespace sections
