#include <string_view>

#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

/// The side question names the sides as they look for the line's dip; a dip
/// that is not a number falls through to the horizontal wording.
std::string_view side_prompt(double dip) {
  if (dip == 90.0) return "Must the tip be (1) left or (2) right of the line?";
  if (dip > 0.0)
    return "Must the tip be (1) above / left of the line or (2) below / right of the line?";
  if (dip < 0.0)
    return "Must the tip be (1) above / right of the line or (2) below / left of the line?";
  return "Must the tip be (1) above or (2) below the line?";
}

}  // namespace

void fault_tip(Answers& a, Dialogue& io) {
  ask_choice(io, a.tiptosolve, {"Tip position is:", "(1) Initial", "(2) Final"}, Allowed{1, 2},
             "Invalid Command");
  int_record(io.file, a.tiptosolve);

  const std::string_view constrain_prompt =
      a.tiptosolve == 1 ? "Do you want to place constraints on the final tip position too? (0/1)"
                        : "Do you want to place constraints on the initial tip position too? (0/1)";
  ask_choice(io, a.constrain_nonparam_tip, {constrain_prompt}, kYesNo, "Invalid Command");
  if (a.constrain_nonparam_tip != 1) return;

  remark(io,
         "Warning: Constraining non-parameter tip position will only work if you are using a "
         "Straight, Multi-bend, Listric (approximate), or Spline fault type.");
  ask_choice(io, a.constraint_type,
             {"Do you want to:", "(1) Constrain the tip position within a box?",
              "(2) Constrain the tip position relative to a line?"},
             Allowed{1, 2}, "Invalid Command");

  if (a.constraint_type == 1) {
    say(io, "Enter tip position limits as: xmin,xmax,ymin,ymax.");
    read(io, a.np_tip_xmin, a.np_tip_xmax, a.np_tip_ymin, a.np_tip_ymax);
    key_record(io.file, "constrain_non-parameter_tip");
    int_record(io.file, a.constraint_type);
    real_record(io.file, {a.np_tip_xmin, a.np_tip_xmax, a.np_tip_ymin, a.np_tip_ymax});
    return;
  }

  say(io, "Enter line as: line dip (in degrees, positive down to left), y-intercept.");
  read(io, a.constraint_dip, a.constraint_intercept);
  key_record(io.file, "constrain_non-parameter_tip");
  int_record(io.file, a.constraint_type);
  real_record(io.file, {a.constraint_dip, a.constraint_intercept});

  say(io, side_prompt(a.constraint_dip));
  read(io, a.tip_relative_to_line);
  int_record(io.file, a.tip_relative_to_line);
}

}  // namespace sections
