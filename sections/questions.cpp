/*
 * Gathers the question lists of the separate sections, by section or all in run order. The spans
 * point to lists owned by the sections, so nothing is copied but pointers.
 */
#include "sections/questions.h"

#include "sections/run_questions.h"

namespace sections {

namespace {

// These two sections have no list function of their own, so their single questions are wrapped
// here.
constexpr const textio::Question* kOptionsFileQuestions[] = {&kSaveFile};
constexpr const textio::Question* kClosingQuestions[] = {&kErrsFileName};

}  // namespace

std::span<const textio::Question* const> questions_of(Section s) {
  switch (s) {
    case Section::options_file: return kOptionsFileQuestions;
    case Section::data_types: return data_types_questions();
    case Section::fault_tip: return fault_tip_questions();
    case Section::fault_geometry: return fault_geometry_questions();
    case Section::dimensions: return dimensions_backlimb_questions();
    case Section::constraints: return kinematic_constraints_questions();
    case Section::search_method: return search_method_questions();
    case Section::objective: return objective_function_questions();
    case Section::age_order: return age_order_terraces_questions();
    case Section::result_type: return result_type_questions();
    case Section::bed_uncertainties: return bed_uncertainties_questions();
    case Section::correlation: return correlation_length_questions();
    case Section::other_uncertainties: return other_uncertainties_questions();
    case Section::closing: return kClosingQuestions;
  }
  // Reached only by a value outside the cases, which gets an empty list.
  return {};
}

std::vector<const textio::Question*> all_questions() {
  std::vector<const textio::Question*> all;
  auto add = [&all](Section s) {
    const auto qs = questions_of(s);
    all.insert(all.end(), qs.begin(), qs.end());
  };
  // Put in ahead of the loop, because its question comes before the sections that kOrder walks.
  add(Section::options_file);
  for (const Section s : kOrder) add(s);  // the closing records last
  return all;
}

}  // namespace sections
