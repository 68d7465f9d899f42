#include <cstdint>

#include "sections/implied.h"
#include "sections/record_source.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/question_kinds.h"
#include "textio/records.h"
#include "textio/write_record.h"

namespace sections {

using namespace textio;

namespace {

/// The counts are taken and written as typed, whatever their sign.
constexpr std::string_view kAnglesLines[] = {
    "Enter number of fault segments with different ramp angles"};
constexpr Question kAngles{
    .key = "nangles", .field = "nangles", .lines = kAnglesLines, .record = Record::int32};

constexpr std::string_view kPhiLines[] = {"Enter number of different phi values"};
constexpr Question kPhi{
    .key = "nphi", .field = "nphi", .lines = kPhiLines, .record = Record::int32};

constexpr std::string_view kPOverSLines[] = {"Enter number of different P/S values"};
constexpr Question kPOverS{
    .key = "npovers", .field = "npovers", .lines = kPOverSLines, .record = Record::int32};

constexpr std::string_view kBacklimbMenu[] = {
    "Choose type of backlimb deformation:",
    "(1) Fault-Parallel Flow (Fold axes bisect fault bends)",
    "(2) Fault Bend Folding (Preserves line length)", "(3) Inclined Shear"};
constexpr Question kBacklimb{.key = "backlimb_fold_type",
                             .field = "backlimb_fold_type",
                             .kind = Kind::choice,
                             .lines = kBacklimbMenu,
                             .allowed = {1, 3},
                             .error = "Invalid Command",
                             .record = Record::int32};

}  // namespace

void dimensions_backlimb(Answers& a, Dialogue& io) {
  ask_values(io, kAngles, a.nangles);
  int_record(io, a.nangles);
  ask_values(io, kPhi, a.nphi);
  int_record(io, a.nphi);
  ask_values(io, kPOverS, a.npovers);
  int_record(io, a.npovers);

  ask_choice(io, kBacklimb, a.backlimb_fold_type);
  if (a.backlimb_fold_type == 2) {
    remark(io,
           "Warning: Restored state beds are assumed to be flat for calculating fold axis "
           "orientation");
  } else if (a.backlimb_fold_type == 3) {
    remark(io, "Shear angle should be in degrees (range: [0,90], 90 deg = vertical):");
    remark(io, "(Only antithetic shear is allowed)");
  }
  int_record(io, a.backlimb_fold_type);
}

// -- reading back ---------------------------------------------------------------

void dimensions_backlimb_back(Answers& a, RecordSource& b) {
  a.nangles = b.int_record(kAngles);
  b.answer(a.nangles);
  b.commit();
  a.nphi = b.int_record(kPhi);
  b.answer(a.nphi);
  b.commit();
  a.npovers = b.int_record(kPOverS);
  b.answer(a.npovers);
  b.commit();
  const Implied v = implied(a);
  b.derived(kNsegsMeans, v.nsegs);
  b.derived(kNbendsMeans, v.nbends);

  a.backlimb_fold_type = b.int_record(kBacklimb);
  b.reading(menu_reading(kBacklimbMenu, a.backlimb_fold_type));
  b.answer(a.backlimb_fold_type);
  b.commit();
}

}  // namespace sections
