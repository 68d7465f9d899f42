#pragma once
/// The question sections, in the order the run asks them. Each reads the
/// answers of earlier sections, asks its own questions and appends its
/// records to the options file.

#include <cstdint>
#include <string_view>

#include "app/answers.h"
#include "textio/dialogue.h"

namespace sections {

using app::Answers;
using textio::Dialogue;

/// Counts are taken as typed, so sums of them may leave the 4-byte range;
/// they wrap as 4-byte two's-complement sums do, computed without overflow.
inline app::i32 wrap32(std::int64_t v) {
  return static_cast<app::i32>(static_cast<std::uint32_t>(v));
}

/// The prompt of a bed-uncertainty answer, by the grouping of the beds:
/// "<lead> for all N beds: ", "<group_lead> for all N bed groups: " or
/// "<lead>: " for one value. Shared by the first and second uncertainties.
void say_bed_prompt(const Answers& a, Dialogue& io, std::string_view lead,
                    std::string_view group_lead);

void data_types(Answers& a, Dialogue& io);
void fault_tip(Answers& a, Dialogue& io);
void fault_geometry(Answers& a, Dialogue& io);
void dimensions_backlimb(Answers& a, Dialogue& io);
void kinematic_constraints(Answers& a, Dialogue& io);
void search_method(Answers& a, Dialogue& io);
void objective_function(Answers& a, Dialogue& io);
void age_order_terraces(Answers& a, Dialogue& io);
void result_type(Answers& a, Dialogue& io);
void bed_uncertainties(Answers& a, Dialogue& io);
void correlation_length(Answers& a, Dialogue& io);
void other_uncertainties(Answers& a, Dialogue& io);

}  // namespace sections
