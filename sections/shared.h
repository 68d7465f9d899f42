#pragma once
/// Helpers shared by several sections, not part of the sections' interface.

#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "sections/answers.h"

namespace sections {

using textio::Question;

/// Counts are taken as typed, so sums of them may leave the 4-byte range;
/// they wrap as 4-byte two's-complement sums do, computed without overflow.
inline i32 wrap32(std::int64_t v) { return static_cast<i32>(static_cast<std::uint32_t>(v)); }

/// What the count of groups of beds is followed by, before the first bed
/// of each group is asked.
inline constexpr std::string_view kGroupStartsNote[] = {
    "Beds are numbered by their order in the data file.",
    "Note: All beds in a group must be together in the data file."};
inline constexpr textio::Note kGroupStartsNotes[] = {{std::nullopt, kGroupStartsNote}};

/// The first bed of each of ngroups groups: question q (numbered), asked
/// once a group with the group's number, each answer read into start and
/// written as it is accepted. q is the calling section's; nbeds, when above
/// 0, the number of beds an earlier answer gave.
void ask_group_starts(textio::Dialogue& io, const Question& q, i32 ngroups, i32& start,
                      i32 nbeds);

/// The questions of one bed-uncertainty list, one for each grouping of the
/// beds (diff_sigma_bed 0, 1, 2): one value for all beds, a value per bed, a
/// value per group of beds. Their prompts differ, so each is a question of
/// its own.
struct BedList {
  Question one;
  Question per_bed;
  Question per_group;
  std::string_view what;  ///< the values, as warnings name them
};

/// The end of a per-bed and of a per-group prompt, after the count.
inline constexpr std::string_view kPerBedEnd = " beds: ";
inline constexpr std::string_view kPerGroupEnd = " bed groups: ";

/// A bed-uncertainty list question: one value when lines is one line, else
/// numbered by the count of beds or groups.
constexpr Question bed_list_question(std::string_view key, std::string_view field,
                                     std::span<const std::string_view> lines) {
  return {.key = key,
          .field = field,
          .lines = lines,
          .numbered = lines.size() > 1,
          .record = textio::Record::real_list};
}

/// The one of list's questions that the grouping of the beds asks.
const Question& bed_list_asked(const BedList& list, const Answers& a);

/// The bed-uncertainty questions of one place: one list, or x and y lists
/// when they differ.
struct BedPrompts {
  const BedList& alike;
  const BedList& x;
  const BedList& y;
};

/// Asks the bed uncertainties (one list, or x and y lists when they differ)
/// and writes their records; xy_record puts the sigma_xy_diff flag before
/// the x and y lists. Shared by the first and the second (correlated) values.
void ask_bed_values(Answers& a, textio::Dialogue& io, const BedPrompts& prompts, bool xy_record);

/// How many bed uncertainties each list holds, by the grouping of the beds.
i32 bed_uncertainty_count(const Answers& a);

}  // namespace sections
