#pragma once
/// Which sections a run asks after the ones that always run, and the names
/// they go by in stop reports and listings. The run and the reading back of
/// a file both decide by these, so they cannot take different branches.

#include <string_view>

#include "sections/answers.h"

namespace sections {

inline constexpr std::string_view kSectionOptionsFile = "options file";
inline constexpr std::string_view kSectionDataTypes = "data types and data files";
inline constexpr std::string_view kSectionFaultTip = "fault tip";
inline constexpr std::string_view kSectionFaultGeometry = "fault geometry";
inline constexpr std::string_view kSectionDimensions = "dimensions and backlimb";
inline constexpr std::string_view kSectionConstraints = "kinematic constraints";
inline constexpr std::string_view kSectionSearchMethod = "search method";
inline constexpr std::string_view kSectionObjective = "objective function";
inline constexpr std::string_view kSectionAgeOrder = "age order and terraces";
inline constexpr std::string_view kSectionResultType = "result type";
inline constexpr std::string_view kSectionBedUncertainties = "bed uncertainties";
inline constexpr std::string_view kSectionCorrelation = "correlation length";
inline constexpr std::string_view kSectionOtherUncertainties = "other uncertainties";
inline constexpr std::string_view kSectionClosing = "closing records";

/// Model dimensions and kinematic constraints: the segmented faults only.
inline bool asks_segments(const Answers& a) { return a.faulttype >= 6 && a.faulttype <= 8; }

inline bool probability_result(const Answers& a) {
  return a.resulttype == 2 || a.resulttype == 4 || a.resulttype == 5;
}

inline bool asks_bed_uncertainties(const Answers& a) {
  return probability_result(a) && a.dattypes[dattype_beds] == 1;
}

/// Only after the bed uncertainties, whose arrays it fills again.
inline bool asks_correlation_length(const Answers& a) {
  return (a.resulttype == 4 || a.resulttype == 5) && a.dattypes[dattype_beds] == 1;
}

/// Result type 5 with bed data ends with the correlation length instead.
inline bool asks_other_uncertainties(const Answers& a) {
  return a.resulttype == 2 || a.resulttype == 4 ||
         (a.resulttype == 5 && a.dattypes[dattype_beds] != 1);
}

/// The last existing-file name is written once more before the results
/// file when the uncertainties are fitted.
inline bool writes_closing_file_name(const Answers& a) { return a.fit_sigma == 1; }

}  // namespace sections
