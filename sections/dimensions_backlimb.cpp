#include <cstdint>

#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

void dimensions_backlimb(Answers& a, Dialogue& io) {
  say(io, "Enter number of fault segments with different ramp angles");
  read(io, a.nangles);
  int_record(io.file, a.nangles);
  say(io, "Enter number of different phi values");
  read(io, a.nphi);
  int_record(io.file, a.nphi);
  say(io, "Enter number of different P/S values");
  read(io, a.npovers);
  int_record(io.file, a.npovers);

  a.nsegs = wrap32(std::int64_t{a.nangles} + a.nphi + a.npovers - 2);
  a.nbends = wrap32(std::int64_t{a.nsegs} - 1);

  ask_choice(io, a.backlimb_fold_type,
             {"Choose type of backlimb deformation:",
              "(1) Fault-Parallel Flow (Fold axes bisect fault bends)",
              "(2) Fault Bend Folding (Preserves line length)", "(3) Inclined Shear"},
             Allowed{1, 3}, "Invalid Command");
  if (a.backlimb_fold_type == 2) {
    remark(io,
           "Warning: Restored state beds are assumed to be flat for calculating fold axis "
           "orientation");
  } else if (a.backlimb_fold_type == 3) {
    remark(io, "Shear angle should be in degrees (range: [0,90], 90 deg = vertical):");
    remark(io, "(Only antithetic shear is allowed)");
  }
  int_record(io.file, a.backlimb_fold_type);
}

}  // namespace sections
