#pragma once
/// The sections in the order a run asks them, which of them a run skips,
/// and the names they go by in stop reports and listings. The wizard's run
/// and the reading back of a file both walk kOrder and decide by asked(),
/// so they cannot take different branches.

#include <string_view>

#include "sections/answers.h"

namespace sections {

enum class Section {
  options_file,
  data_types,
  fault_tip,
  fault_geometry,
  dimensions,
  constraints,
  search_method,
  objective,
  age_order,
  result_type,
  bed_uncertainties,
  correlation,
  other_uncertainties,
  closing,
};

/// The sections after the options-file name, the closing records last.
inline constexpr Section kOrder[] = {
    Section::data_types,       Section::fault_tip,         Section::fault_geometry,
    Section::dimensions,       Section::constraints,       Section::search_method,
    Section::objective,        Section::age_order,         Section::result_type,
    Section::bed_uncertainties, Section::correlation,      Section::other_uncertainties,
    Section::closing,
};

constexpr std::string_view name(Section s) {
  switch (s) {
    case Section::options_file: return "options file";
    case Section::data_types: return "data types and data files";
    case Section::fault_tip: return "fault tip";
    case Section::fault_geometry: return "fault geometry";
    case Section::dimensions: return "dimensions and backlimb";
    case Section::constraints: return "kinematic constraints";
    case Section::search_method: return "search method";
    case Section::objective: return "objective function";
    case Section::age_order: return "age order and terraces";
    case Section::result_type: return "result type";
    case Section::bed_uncertainties: return "bed uncertainties";
    case Section::correlation: return "correlation length";
    case Section::other_uncertainties: return "other uncertainties";
    case Section::closing: return "closing records";
  }
  return "";
}

inline bool probability_result(const Answers& a) {
  return a.resulttype == 2 || a.resulttype == 4 || a.resulttype == 5;
}

/// Whether a run with the answers given so far asks section s. Decided when
/// the section's turn comes, from the answers of the sections before it.
inline bool asked(Section s, const Answers& a) {
  const bool beds = a.dattypes[dattype_beds] == 1;
  switch (s) {
    /// Model dimensions and kinematic constraints: the segmented faults only.
    case Section::dimensions:
    case Section::constraints:
      return a.faulttype >= 6 && a.faulttype <= 8;
    case Section::bed_uncertainties:
      return probability_result(a) && beds;
    /// Only after the bed uncertainties, whose arrays it fills again.
    case Section::correlation:
      return (a.resulttype == 4 || a.resulttype == 5) && beds;
    /// Result type 5 with bed data ends with the correlation length instead.
    case Section::other_uncertainties:
      return a.resulttype == 2 || a.resulttype == 4 || (a.resulttype == 5 && !beds);
    default:
      return true;
  }
}

/// The last existing-file name is written once more before the results
/// file when the uncertainties are fitted.
inline bool writes_closing_file_name(const Answers& a) { return a.fit_sigma == 1; }

/// The file the last existing-file name names once the search method is
/// known: method 3 asks for its proposal file after the parameter file.
inline std::string_view last_file_named(const Answers& a) {
  return a.method == 3 ? "the proposal file" : "the parameter file";
}

}  // namespace sections
