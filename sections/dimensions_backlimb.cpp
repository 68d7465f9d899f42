#include <cstdint>

#include "sections/back.h"
#include "sections/implied.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kBacklimbMenu[] = {
    "Choose type of backlimb deformation:",
    "(1) Fault-Parallel Flow (Fold axes bisect fault bends)",
    "(2) Fault Bend Folding (Preserves line length)", "(3) Inclined Shear"};

}  // namespace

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

  ask_choice(io, a.backlimb_fold_type, kBacklimbMenu, Allowed{1, 3}, "Invalid Command");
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

// -- reading back ---------------------------------------------------------------

void dimensions_backlimb_back(Answers& a, RecordSource& b) {
  /// The counts are written as typed, whatever their sign.
  a.nangles = b.int_record("nangles", "Enter number of fault segments with different ramp angles");
  b.answer(a.nangles);
  b.commit();
  a.nphi = b.int_record("nphi", "Enter number of different phi values");
  b.answer(a.nphi);
  b.commit();
  a.npovers = b.int_record("npovers", "Enter number of different P/S values");
  b.answer(a.npovers);
  b.commit();
  const Implied v = implied(a);
  b.derived("nsegs", v.nsegs);
  b.derived("nbends", v.nbends);

  a.backlimb_fold_type = b.int_record("backlimb_fold_type", kBacklimbMenu[0], Allowed{1, 3});
  b.reading(menu_reading(kBacklimbMenu, a.backlimb_fold_type));
  b.answer(a.backlimb_fold_type);
  b.commit();
}

}  // namespace sections
