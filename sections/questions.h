#pragma once
/// Every question the run asks, gathered from the files that describe
/// them: for what must hold of all descriptions at once (that each prints
/// as it always has, that a front end can draw each).

#include <span>
#include <vector>

#include "dialogue/question_description.h"
#include "sections/flow.h"

namespace sections {

/// The questions of section s (of the options-file name and the closing
/// records too), each once, in the order the file describing them has.
std::span<const textio::Question* const> questions_of(Section s);

/// Those of every section, in run order.
std::vector<const textio::Question*> all_questions();

/// Each section's own list, defined beside its descriptions.
std::span<const textio::Question* const> data_types_questions();
std::span<const textio::Question* const> fault_tip_questions();
std::span<const textio::Question* const> fault_geometry_questions();
std::span<const textio::Question* const> dimensions_backlimb_questions();
std::span<const textio::Question* const> kinematic_constraints_questions();
std::span<const textio::Question* const> search_method_questions();
std::span<const textio::Question* const> objective_function_questions();
std::span<const textio::Question* const> age_order_terraces_questions();
std::span<const textio::Question* const> result_type_questions();
std::span<const textio::Question* const> bed_uncertainties_questions();
std::span<const textio::Question* const> correlation_length_questions();
std::span<const textio::Question* const> other_uncertainties_questions();

}  // namespace sections
