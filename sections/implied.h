#pragma once
/// Values the answers imply: never asked and never written, yet later
/// questions depend on them (the initial model reads nparams values, the
/// bend questions accept 1 to nbends). Computed from the run state wherever
/// they are needed, so asking and reading back cannot disagree.

#include "sections/answers.h"

namespace sections {

struct Implied {
  i32 nsegs = 0;   ///< fault segments of a segmented fault
  i32 nbends = 0;  ///< bends between them
  i32 nparams = 0;  ///< model parameters of the fault
};

/// From the answers given so far: for the segmented faults (types 6 to 8)
/// the counts of the dimensions section and the bend-start answer, for the
/// others the fault geometry answers. Counts are taken as typed, so the sums
/// wrap as 4-byte two's-complement sums do.
Implied implied(const Answers& a);

}  // namespace sections
