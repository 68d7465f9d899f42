#include <algorithm>
#include <string>
#include <string_view>

#include "sections/back.h"
#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kTipMenu[] = {"Tip position is:", "(1) Initial", "(2) Final"};
constexpr std::string_view kConstraintMenu[] = {
    "Do you want to:", "(1) Constrain the tip position within a box?",
    "(2) Constrain the tip position relative to a line?"};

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
  ask_choice(io, a.tiptosolve, kTipMenu, Allowed{1, 2}, "Invalid Command");
  int_record(io.file, a.tiptosolve);

  const std::string_view constrain_prompt =
      a.tiptosolve == 1 ? "Do you want to place constraints on the final tip position too? (0/1)"
                        : "Do you want to place constraints on the initial tip position too? (0/1)";
  ask_choice(io, a.constrain_nonparam_tip, {constrain_prompt}, kYesNo, "Invalid Command");
  if (a.constrain_nonparam_tip != 1) return;

  remark(io,
         "Warning: Constraining non-parameter tip position will only work if you are using a "
         "Straight, Multi-bend, Listric (approximate), or Spline fault type.");
  ask_choice(io, a.constraint_type, kConstraintMenu, Allowed{1, 2}, "Invalid Command");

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

// -- reading back ---------------------------------------------------------------

namespace {

/// "2  below / right of the line": the side as the question named it.
std::string side_reading(std::string_view prompt, i32 side) {
  const std::string tag = "(" + std::to_string(side) + ") ";
  const std::size_t at = prompt.find(tag);
  if (at == std::string_view::npos) return std::to_string(side) + "  (no side the question offers)";
  std::string_view words = prompt.substr(at + tag.size());
  words = words.substr(0, std::min(words.find(" or ("), words.find('?')));
  return std::to_string(side) + "  " + std::string(words);
}

}  // namespace

void fault_tip_back(Answers& a, RecordSource& b) {
  a.tiptosolve = b.int_record("tiptosolve", kTipMenu[0], Allowed{1, 2});
  b.reading(menu_reading(kTipMenu, a.tiptosolve));
  b.answer(a.tiptosolve);
  b.commit();

  /// A no writes nothing; a yes shows as the keyword, written with the
  /// constraint once it is known.
  if (!b.next_key(
          {"constrain_non-parameter_tip", "the tip that is no model parameter is constrained"},
          "constrain_nonparam_tip",
          a.tiptosolve == 1
              ? "Do you want to place constraints on the final tip position too? (0/1)"
              : "Do you want to place constraints on the initial tip position too? (0/1)")) {
    a.constrain_nonparam_tip = 0;
    b.answer(0);
    return;
  }
  a.constrain_nonparam_tip = 1;
  b.answer(1);
  a.constraint_type = b.int_record("constraint_type", kConstraintMenu[0], Allowed{1, 2});
  b.reading(menu_reading(kConstraintMenu, a.constraint_type));
  b.answer(a.constraint_type);

  if (a.constraint_type == 1) {
    double box[4];
    b.real_record("np_tip_xmin, np_tip_xmax, np_tip_ymin, np_tip_ymax",
                  "Enter tip position limits as: xmin,xmax,ymin,ymax.", box);
    a.np_tip_xmin = box[0];
    a.np_tip_xmax = box[1];
    a.np_tip_ymin = box[2];
    a.np_tip_ymax = box[3];
    b.answer(std::span<const double>(box));
    b.commit();
    return;
  }

  double line[2];
  b.real_record("constraint_dip, constraint_intercept",
                "Enter line as: line dip (in degrees, positive down to left), y-intercept.", line);
  a.constraint_dip = line[0];
  a.constraint_intercept = line[1];
  b.answer(std::span<const double>(line));
  b.commit();

  const std::string_view prompt = side_prompt(a.constraint_dip);
  a.tip_relative_to_line = b.int_record("tip_relative_to_line", prompt);
  b.reading(side_reading(prompt, a.tip_relative_to_line));
  b.answer(a.tip_relative_to_line);
  b.commit();
}

}  // namespace sections
