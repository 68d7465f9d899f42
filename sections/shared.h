#pragma once
/// Helpers shared by several sections, not part of the sections' interface.

#include <cstdint>
#include <string_view>

#include "sections/answers.h"
#include "sections/back.h"
#include "textio/dialogue.h"

namespace sections {

/// Counts are taken as typed, so sums of them may leave the 4-byte range;
/// they wrap as 4-byte two's-complement sums do, computed without overflow.
inline i32 wrap32(std::int64_t v) { return static_cast<i32>(static_cast<std::uint32_t>(v)); }

/// The first bed of each of ngroups groups, each answer read into start and
/// written as it is accepted.
void ask_group_starts(textio::Dialogue& io, i32 ngroups, i32& start);
/// Reads back what ask_group_starts wrote, field naming the run state's field.
void group_starts_back(RecordSource& b, i32 ngroups, i32& start, std::string_view field);

/// The leads of the bed-uncertainty prompts: one value or a list per bed or
/// group (lead, or group_lead for groups), or x and y lists apart.
struct BedPrompts {
  std::string_view lead;
  std::string_view group_lead;
  std::string_view x_lead;
  std::string_view y_lead;
};

/// Asks the bed uncertainties (one list, or x and y lists when they differ)
/// and writes their records; xy_record puts the sigma_xy_diff flag before
/// the x and y lists. Shared by the first and the second (correlated) values.
void ask_bed_values(Answers& a, textio::Dialogue& io, const BedPrompts& prompts, bool xy_record);

/// How many bed uncertainties each list holds, by the grouping of the beds.
i32 bed_uncertainty_count(const Answers& a);

}  // namespace sections
