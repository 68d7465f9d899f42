#include "sections/implied.h"

#include <cstdint>

#include "sections/shared.h"

namespace sections {

namespace {

i32 single_fault_params(const Answers& a) {
  switch (a.faulttype) {
    case 1: return 7;
    case 2: return a.decoly_at_tipy == 1 ? 7 : 8;
    /// The final tip leaves the bend free.
    case 3: return a.tiptosolve == 1 && a.bend_at_tipy == 1 ? 8 : 9;
    case 4: return a.tiptosolve == 1 && a.decoly_at_tipy == 1 ? 8 : 9;
    case 5: return a.bend_at_tipy == 1 ? 5 : 6;
    default: return 0;
  }
}

}  // namespace

Implied implied(const Answers& a) {
  Implied v;
  if (a.faulttype < 6 || a.faulttype > 8) {
    v.nparams = single_fault_params(a);
    return v;
  }
  v.nsegs = wrap32(std::int64_t{a.nangles} + a.nphi + a.npovers - 2);
  v.nbends = wrap32(std::int64_t{v.nsegs} - 1);
  /// A tip that starts at a bend takes its position from the bend.
  const bool tip_at_bend = a.faulttype == 6 && a.tiptosolve == 1 && a.bend_at_tipy == 1;
  v.nparams = wrap32(std::int64_t{v.nsegs} + v.nbends - (tip_at_bend ? 1 : 0));
  return v;
}

}  // namespace sections
