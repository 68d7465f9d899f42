#pragma once
/// Values the answers imply: never asked and never written, yet later
/// questions depend on them (the initial model reads nparams values, the
/// bend questions accept 1 to nbends). Computed from the run state wherever
/// they are needed, so asking and reading back cannot disagree.

#include "dialogue/question_description.h"
#include "sections/answers.h"

namespace sections {

struct Implied {
  i32 nsegs = 0;   ///< fault segments of a segmented fault
  i32 nbends = 0;  ///< bends between them
  i32 nparams = 0;  ///< model parameters of the fault
};

/// How a listing tells what each means. nparams sizes a specified initial
/// model of methods 4 to 6 and is the least total method 7's prompt asks
/// for; nothing tests that total against it.
inline constexpr textio::Derived kNsegsMeans{"nsegs", "fault segments", ""};
inline constexpr textio::Derived kNbendsMeans{"nbends", "fault bends", ""};
inline constexpr textio::Derived kNparamsMeans{
    "nparams", "model parameters",
    "the fault settings imply them; a specified initial model holds {} values (method 7 "
    "expects a total of at least {})"};
/// Counts never written, shown only by the length of the lists they size.
inline constexpr textio::Derived kNbedsMeans{"nbeds", "beds", "the count this list's length shows"};
inline constexpr textio::Derived kNterrMeans{"nterr", "terraces",
                                             "each terrace list holds {} values"};

/// From the answers given so far: for the segmented faults (types 6 to 8)
/// the counts of the dimensions section and the bend-start answer, for the
/// others the fault geometry answers. Counts are taken as typed, so the sums
/// wrap as 4-byte two's-complement sums do.
Implied implied(const Answers& a);

}  // namespace sections
