#include <cstdint>
#include <span>

#include "sections/back.h"
#include "sections/implied.h"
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
             "Enter bend number that tip must stay above: (1 is the highest bend.)", implied(a).nbends);
  int_record(io.file, a.tipy_above_bend);
  if (a.tipy_above_bend == 1) int_record(io.file, a.bend_tip_above);

  if (a.faulttype == 6 && a.tiptosolve == 1) {
    ask_choice(io, a.bend_at_tipy,
               {"Must initial fault tip position be at one of the bends? (0/1)"}, kYesNo,
               "Invalid Command");
    if (a.bend_at_tipy == 1) {
      /// A tip that starts at a bend takes its position from the bend.
      ask_bend(io, a.bend_start,
               "Enter bend number that tip must start at: (1 is the highest bend.)", implied(a).nbends);
      int_record(io.file, a.bend_at_tipy);
      int_record(io.file, a.bend_start);
    } else {
      int_record(io.file, a.bend_at_tipy);
    }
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

// -- reading back ---------------------------------------------------------------

namespace {

/// Two limits as one list record: exactly two values.
void limits_back(RecordSource& b, std::string_view field, std::string_view question,
                 std::array<double, 2>& limits) {
  b.real_list(field, question, std::span<double>(limits));
  b.answer(std::span<const double>(limits));
  b.commit();
}

}  // namespace

void kinematic_constraints_back(Answers& a, RecordSource& b) {
  /// The bend number is asked before either record is written.
  a.tipy_above_bend =
      b.yes_no("tipy_above_bend",
               "Must fault tip stay above a specified fault bend at all times? (0=no, 1=yes)");
  b.answer(a.tipy_above_bend);
  if (a.tipy_above_bend == 1) {
    a.bend_tip_above = b.int_record(
        "bend_tip_above", "Enter bend number that tip must stay above: (1 is the highest bend.)",
        Allowed{1, implied(a).nbends});
    b.answer(a.bend_tip_above);
  }
  b.commit();

  if (a.faulttype == 6 && a.tiptosolve == 1) {
    a.bend_at_tipy =
        b.yes_no("bend_at_tipy", "Must initial fault tip position be at one of the bends? (0/1)");
    b.answer(a.bend_at_tipy);
    if (a.bend_at_tipy == 1) {
      a.bend_start = b.int_record(
          "bend_start", "Enter bend number that tip must start at: (1 is the highest bend.)",
          Allowed{1, implied(a).nbends});
      b.answer(a.bend_start);
    }
    b.commit();
  }
  b.derived("nparams", implied(a).nparams);

  a.phi_le_ramp =
      b.yes_no("phi_le_ramp",
               "Must phi be less than the ramp angle in any fault segment the tip passes through? "
               "(0=no, 1=yes)");
  b.answer(a.phi_le_ramp);
  b.commit();

  if (b.next_key({"let_trishear_intersect_axes",
                  "the trishear zone may cross the backlimb fold axes above an elevation"},
                 "let_trishear_intersect_axes",
                 "Can the trishear zone boundary intersect the backlimb fold axes above some "
                 "elevation? (0 = no, 1 = yes)")) {
    a.let_trishear_intersect_axes = 1;
    b.answer(1);
    b.commit();
    b.real_record("intersect_elevation",
                  "Enter elevation above which trishear zone and fold axes can intersect",
                  std::span<double>(&a.intersect_elevation, 1));
    b.answer(a.intersect_elevation);
    b.commit();
  } else {
    a.let_trishear_intersect_axes = 0;
    b.answer(0);
  }

  if (b.next_key(
          {"final_tip_in_upper_segment", "the final tip lies in the uppermost fault segment"},
          "final_tip_in_upper_segment",
          "Must the final fault tip position be in the uppermost fault segment? (0 = no, "
          "1= yes)")) {
    a.final_tip_in_upper_segment = 1;
    b.answer(1);
    b.commit();
  } else {
    a.final_tip_in_upper_segment = 0;
    b.answer(0);
  }

  if (b.next_key({"limit_fault_x", "the x values of the fault bends are limited"},
                 "limit_fault_x_pts",
                 "Do you want to limit the minimum and maximum x values of fault bends? (0/1)")) {
    a.limit_fault_x_pts = 1;
    b.answer(1);
    b.commit();
    limits_back(b, "fault_x_limits", "Enter minimum and maximum allowed x values for fault bends.",
                a.fault_x_limits);
  } else {
    a.limit_fault_x_pts = 0;
    b.answer(0);
  }

  /// Either answer writes a keyword.
  const int concave =
      b.key_of({{"fault_concave_up", "the fault is concave upward everywhere"},
                {"fault_concave_up_not_required", "the fault need not be concave upward"}},
               "fault_concave_up",
               "Must the fault be concave upward at all points? (0 = no, 1= yes (default))");
  a.fault_concave_up = concave == 0 ? 1 : 0;
  b.answer(a.fault_concave_up);
  b.commit();

  if (b.next_key(
          {"constrain_backlimb_syncline", "the x position of the backlimb syncline is limited"},
          "constrain_backlimb_syncline",
          "Do you want to put constraints on the x position of the backlimb syncline? (0/1)")) {
    a.constrain_backlimb_syncline = 1;
    b.answer(1);
    b.commit();
    b.real_record("y_backlimb_syncline",
                  "Enter elevation (y coordinate) at which to measure the backlimb syncline "
                  "position.",
                  std::span<double>(&a.y_backlimb_syncline, 1));
    b.answer(a.y_backlimb_syncline);
    b.commit();
    limits_back(b, "x_backlimb_syncline_limits",
                "Enter minimum and maximum allowed x position of backlimb syncline at y.",
                a.x_backlimb_syncline_limits);
  } else {
    a.constrain_backlimb_syncline = 0;
    b.answer(0);
  }
}

}  // namespace sections
