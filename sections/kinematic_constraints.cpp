#include <cstdint>
#include <span>

#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

/// Bend numbers run from 1 (the highest bend) to nbends. With no bend at all
/// nothing is accepted and the question is asked until the input ends.
void ask_bend(Dialogue& io, i32& field, std::string_view prompt, i32 nbends) {
  ask_choice(io, field, {prompt}, Allowed{1, nbends}, "Invalid Command");
}

}  // namespace

void kinematic_constraints(Answers& a, Dialogue& io) {
  ask_choice(io, a.tipy_above_bend,
             {"Must fault tip stay above a specified fault bend at all times? (0=no, 1=yes)"},
             kYesNo, "Invalid Command");
  if (a.tipy_above_bend == 1)
    ask_bend(io, a.bend_tip_above,
             "Enter bend number that tip must stay above: (1 is the highest bend.)", a.nbends);
  int_record(io.file, a.tipy_above_bend);
  if (a.tipy_above_bend == 1) int_record(io.file, a.bend_tip_above);

  const std::int64_t segs_and_bends = std::int64_t{a.nsegs} + a.nbends;
  if (a.faulttype == 6 && a.tiptosolve == 1) {
    ask_choice(io, a.bend_at_tipy,
               {"Must initial fault tip position be at one of the bends? (0/1)"}, kYesNo,
               "Invalid Command");
    if (a.bend_at_tipy == 1) {
      /// A tip that starts at a bend takes its position from the bend.
      a.nparams = wrap32(segs_and_bends - 1);
      ask_bend(io, a.bend_start,
               "Enter bend number that tip must start at: (1 is the highest bend.)", a.nbends);
      int_record(io.file, a.bend_at_tipy);
      int_record(io.file, a.bend_start);
    } else {
      a.nparams = wrap32(segs_and_bends);
      int_record(io.file, a.bend_at_tipy);
    }
  } else {
    a.nparams = wrap32(segs_and_bends);
  }

  ask_choice(io, a.phi_le_ramp,
             {"Must phi be less than the ramp angle in any fault segment the tip passes through? "
              "(0=no, 1=yes)",
              "(This prevents lowering of the footwall due to a trishear zone extending "
              "downwards)"},
             kYesNo, "Invalid Command");
  int_record(io.file, a.phi_le_ramp);

  ask_choice(io, a.let_trishear_intersect_axes,
             {"Can the trishear zone boundary intersect the backlimb fold axes above some "
              "elevation? (0 = no, 1 = yes)"},
             kYesNo, "Invalid Command");
  if (a.let_trishear_intersect_axes == 1) {
    key_record(io.file, "let_trishear_intersect_axes");
    say(io,
        "Enter elevation above which trishear zone and fold axes can intersect: (must be above "
        "all data)");
    read(io, a.intersect_elevation);
    real_record(io.file, {a.intersect_elevation});
  }

  ask_choice(io, a.final_tip_in_upper_segment,
             {"Must the final fault tip position be in the uppermost fault segment? (0 = no, 1= "
              "yes)",
              "(If not, some fault segments may go unused.)"},
             kYesNo, "Invalid Command");
  if (a.final_tip_in_upper_segment == 1) key_record(io.file, "final_tip_in_upper_segment");

  ask_choice(io, a.limit_fault_x_pts,
             {"Do you want to limit the minimum and maximum x values of fault bends? (0/1)"},
             kYesNo, "Error: Invalid Response");
  if (a.limit_fault_x_pts == 1) {
    key_record(io.file, "limit_fault_x");
    say(io, "Enter minimum and maximum allowed x values for fault bends.");
    std::span<double> limits(a.fault_x_limits);
    read(io, limits);
    real_list_record(io.file, limits);
  }

  ask_choice(io, a.fault_concave_up,
             {"Must the fault be concave upward at all points? (0 = no, 1= yes (default))"}, kYesNo,
             "Invalid Command");
  key_record(io.file,
             a.fault_concave_up == 1 ? "fault_concave_up" : "fault_concave_up_not_required");

  ask_choice(io, a.constrain_backlimb_syncline,
             {"Do you want to put constraints on the x position of the backlimb syncline? (0/1)"},
             kYesNo, "Invalid Command");
  if (a.constrain_backlimb_syncline == 1) {
    key_record(io.file, "constrain_backlimb_syncline");
    say(io, "Enter elevation (y coordinate) at which to measure the backlimb syncline position.");
    read(io, a.y_backlimb_syncline);
    real_record(io.file, {a.y_backlimb_syncline});
    say(io, "Enter minimum and maximum allowed x position of backlimb syncline at y.");
    std::span<double> limits(a.x_backlimb_syncline_limits);
    read(io, limits);
    real_list_record(io.file, limits);
  }
}

}  // namespace sections
