/*
 * Maps each Section value to the function that asks its questions, handing on the same answers and
 * dialogue.
 */
#include "sections/sections.h"

namespace sections {

void ask_section(Section s, Answers& a, Dialogue& io) {
  // There is no default case, so a compiler can warn when a new Section value is left out here.
  // The options_file case asks nothing, because the run itself asks for that name.
  switch (s) {
    case Section::data_types: return data_types(a, io);
    case Section::fault_tip: return fault_tip(a, io);
    case Section::fault_geometry: return fault_geometry(a, io);
    case Section::dimensions: return dimensions_backlimb(a, io);
    case Section::constraints: return kinematic_constraints(a, io);
    case Section::search_method: return search_method(a, io);
    case Section::objective: return objective_function(a, io);
    case Section::age_order: return age_order_terraces(a, io);
    case Section::result_type: return result_type(a, io);
    case Section::bed_uncertainties: return bed_uncertainties(a, io);
    case Section::correlation: return correlation_length(a, io);
    case Section::other_uncertainties: return other_uncertainties(a, io);
    case Section::closing: return closing(a, io);
    case Section::options_file: return;
  }
}

}  // namespace sections
