/*
 * Asks which fault tip the model solves for and, on a yes, how the other tip is constrained. The
 * constant Question tables hold the wording, choices and field names; fault_tip puts them to the
 * Dialogue in order, keeps the answers in the shared Answers and writes them as records. The path
 * forks twice: a no to the constraint ends the section, and the constraint type then leads to a
 * box or to a line with a side. The order is fixed by the answers themselves, since the tip chosen
 * first selects the constraint question and the line's dip selects the side question.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/note.h"
#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kTipLines[] = {"Tip position is:"};
constexpr MenuItem kTipItems[] = {{1, "Initial"}, {2, "Final"}};
// The menu number is the stored value: tiptosolve == 1 means the initial tip, both in
// constrain_tip here and in the parameter count of implied().
constexpr Question kTip{.key = "tiptosolve",
                        .field = "tiptosolve",
                        .kind = Kind::choice,
                        .lines = kTipLines,
                        .menu = {.items = kTipItems},
                        .allowed = {1, 2},
                        .error = "Invalid Command",
                        .record = Record::int32};

/// The tip that is not solved for may be constrained. The question names
/// that tip, so each tip has its own question. A no writes nothing; a yes
/// shows as the keyword, written with the constraint once it is known.
constexpr Keyword kConstrainTipKeys[] = {
    {"constrain_non-parameter_tip", "the tip that is no model parameter is constrained"}};
/// A yes is cautioned: only some fault types take the constraint.
constexpr std::string_view kConstrainTipCaution[] = {
    "Warning: Constraining non-parameter tip position will only work if you are using a "
    "Straight, Multi-bend, Listric (approximate), or Spline fault type."};
constexpr Note kConstrainTipNotes[] = {{1, kConstrainTipCaution}};
constexpr std::string_view kConstrainFinalTipLines[] = {
    "Do you want to place constraints on the final tip position too? (0/1)"};
// This question and its twin for the initial tip fill the same field, so later code tests one flag
// whichever was asked. Neither has a record type: the keyword stands for the yes.
constexpr Question kConstrainFinalTip{.key = "constrain_final_tip",
                                      .field = "constrain_nonparam_tip",
                                      .kind = Kind::yes_no,
                                      .lines = kConstrainFinalTipLines,
                                      .menu = kNoYes,
                                      .notes = kConstrainTipNotes,
                                      .allowed = kYesNo,
                                      .error = "Invalid Command",
                                      .keywords = kConstrainTipKeys};
constexpr std::string_view kConstrainInitialTipLines[] = {
    "Do you want to place constraints on the initial tip position too? (0/1)"};
constexpr Question kConstrainInitialTip{.key = "constrain_initial_tip",
                                        .field = "constrain_nonparam_tip",
                                        .kind = Kind::yes_no,
                                        .lines = kConstrainInitialTipLines,
                                        .menu = kNoYes,
                                        .notes = kConstrainTipNotes,
                                        .allowed = kYesNo,
                                        .error = "Invalid Command",
                                        .keywords = kConstrainTipKeys};

constexpr std::string_view kConstraintLines[] = {"Do you want to:"};
// These numbers steer fault_tip: 1 takes the box branch, 2 the line branch. The number is also
// written after the keyword, so renumbering would change both.
constexpr MenuItem kConstraintItems[] = {{1, "Constrain the tip position within a box?"},
                                         {2, "Constrain the tip position relative to a line?"}};
/// The menu's header names no tip: the listing names it.
constexpr Question kConstraintType{.key = "constraint_type",
                                   .field = "constraint_type",
                                   .kind = Kind::choice,
                                   .lines = kConstraintLines,
                                   .menu = {.items = kConstraintItems},
                                   .allowed = {1, 2},
                                   .error = "Invalid Command",
                                   .record = Record::int32,
                                   .subject = "the non-parameter tip"};

constexpr std::string_view kBoxLines[] = {"Enter tip position limits as: xmin,xmax,ymin,ymax."};
constexpr std::string_view kBoxParts[] = {"xmin", "xmax", "ymin", "ymax"};
// The field names four values in one string. Their order, the order of the parts and the order of
// the arguments in fault_tip's ask_values call must agree, or a limit lands in the wrong field.
constexpr Question kBox{.key = "np_tip_limits",
                        .field = "np_tip_xmin np_tip_xmax np_tip_ymin np_tip_ymax",
                        .lines = kBoxLines,
                        .record = Record::real,
                        .parts = kBoxParts};

constexpr std::string_view kLineLines[] = {
    "Enter line as: line dip (in degrees, positive down to left), y-intercept."};
constexpr std::string_view kLineParts[] = {"dip", "y-intercept"};
// The sign of the dip carries meaning beyond the record: side() reads it to choose the next
// question, so 30 is a line down to the left and -30 one down to the right.
constexpr Question kLine{.key = "constraint_line",
                         .field = "constraint_dip constraint_intercept",
                         .lines = kLineLines,
                         .record = Record::real,
                         .parts = kLineParts};

/// The side question names the sides as they look for the line's dip, so
/// each look has its own question; the answer is taken as typed. Each
/// prompt writes its two sides in it.
constexpr std::string_view kSideOfVerticalLines[] = {
    "Must the tip be (1) left or (2) right of the line?"};
constexpr MenuItem kSideOfVerticalItems[] = {{1, "left"}, {2, "right of the line"}};
constexpr Question kSideOfVertical{.key = "tip_side_of_vertical_line",
                                   .field = "tip_relative_to_line",
                                   .lines = kSideOfVerticalLines,
                                   .menu = {.items = kSideOfVerticalItems, .in_prompt = true},
                                   .record = Record::int32};
constexpr std::string_view kSideOfLeftDipLines[] = {
    "Must the tip be (1) above / left of the line or (2) below / right of the line?"};
constexpr MenuItem kSideOfLeftDipItems[] = {{1, "above / left of the line"},
                                            {2, "below / right of the line"}};
// Answer 1 is the upper side for both sloping lines, but left and right swap with the dip: here 1
// is above / left, for a line dipping right it is above / right.
constexpr Question kSideOfLeftDip{.key = "tip_side_of_line_dipping_left",
                                  .field = "tip_relative_to_line",
                                  .lines = kSideOfLeftDipLines,
                                  .menu = {.items = kSideOfLeftDipItems, .in_prompt = true},
                                  .record = Record::int32};
constexpr std::string_view kSideOfRightDipLines[] = {
    "Must the tip be (1) above / right of the line or (2) below / left of the line?"};
constexpr MenuItem kSideOfRightDipItems[] = {{1, "above / right of the line"},
                                             {2, "below / left of the line"}};
constexpr Question kSideOfRightDip{.key = "tip_side_of_line_dipping_right",
                                   .field = "tip_relative_to_line",
                                   .lines = kSideOfRightDipLines,
                                   .menu = {.items = kSideOfRightDipItems, .in_prompt = true},
                                   .record = Record::int32};
constexpr std::string_view kSideOfFlatLines[] = {
    "Must the tip be (1) above or (2) below the line?"};
constexpr MenuItem kSideOfFlatItems[] = {{1, "above"}, {2, "below the line"}};
constexpr Question kSideOfFlat{.key = "tip_side_of_flat_line",
                               .field = "tip_relative_to_line",
                               .lines = kSideOfFlatLines,
                               .menu = {.items = kSideOfFlatItems, .in_prompt = true},
                               .record = Record::int32};

/// A box whose minimum is above its maximum holds no tip.
std::vector<std::string> box_slips(const Answers& a) {
  std::vector<std::string> w;
  // An empty string means no slip and is dropped, so the result holds zero, one or two warnings, x
  // before y. The elements of a braced list are const, so s is a copy of its own and can be moved
  // from.
  for (std::string s : {slips::min_above_max("x of the tip box", a.np_tip_xmin, a.np_tip_xmax),
                        slips::min_above_max("y of the tip box", a.np_tip_ymin, a.np_tip_ymax)})
    if (!s.empty()) w.push_back(std::move(s));
  return w;
}

// Gives the question about the tip that is not solved for: 1 (initial) returns the final tip's
// question, 2 the initial tip's. The reference is to a constant with static storage, so the caller
// may keep it.
const Question& constrain_tip(i32 tiptosolve) {
  return tiptosolve == 1 ? kConstrainFinalTip : kConstrainInitialTip;
}

/// A dip that is not a number falls through to the horizontal wording.
const Question& side(double dip) {
  // This test has to come before the one for positive dips, which 90 would also pass. The
  // comparison is exact: 90 gives left or right, while 89.9 gets the left-dip wording.
  if (dip == 90.0) return kSideOfVertical;
  if (dip > 0.0) return kSideOfLeftDip;
  if (dip < 0.0) return kSideOfRightDip;
  return kSideOfFlat;
}

/// "2  below / right of the line": the side as the question named it.
std::string side_reading(const Question& q, i32 value) {
  // The side is not limited to the menu when asked, so a number such as 3 can arrive here. It is
  // then shown as "3  (no side the question offers)" instead of being looked up for a reading.
  if (menu_item(q, value) == nullptr)
    return std::to_string(value) + "  (no side the question offers)";
  return menu_reading(q, value);
}

}  // namespace

void fault_tip(Answers& a, Dialogue& io) {
  ask_choice(io, kTip, a.tiptosolve);
  // Written before the constraint is asked, so a run that declines the constraint still leaves the
  // tip number, as the section's one record.
  int_record(io, a.tiptosolve);

  // Chosen only after tiptosolve is filled. The same reference later supplies the notes and the
  // keyword, which keeps them with the question that was asked.
  const Question& constrain = constrain_tip(a.tiptosolve);
  ask_choice(io, constrain, a.constrain_nonparam_tip);
  // Leaves the constraint type, limits and line fields as they were, so they mean something only
  // when constrain_nonparam_tip is 1.
  if (a.constrain_nonparam_tip != 1) return;

  notes(io, constrain, a.constrain_nonparam_tip);
  ask_choice(io, kConstraintType, a.constraint_type);

  if (a.constraint_type == 1) {
    ask_values(io, kBox, a.np_tip_xmin, a.np_tip_xmax, a.np_tip_ymin, a.np_tip_ymax);
    // The keyword waits until the type and limits are in, then goes out ahead of them. Choosing
    // the initial tip, a yes, the box and 0,10,0,5 records 1, the keyword, 1 and then the four
    // limits.
    key_record(io, keyword(constrain));
    int_record(io, a.constraint_type);
    real_record(io, {a.np_tip_xmin, a.np_tip_xmax, a.np_tip_ymin, a.np_tip_ymax});
    // By now the limits have been passed on as a record, so a minimum above its maximum is warned
    // about without being held back or asked again.
    warn(io, box_slips(a));
    return;
  }

  ask_values(io, kLine, a.constraint_dip, a.constraint_intercept);
  key_record(io, keyword(constrain));
  int_record(io, a.constraint_type);
  real_record(io, {a.constraint_dip, a.constraint_intercept});

  // Needs the dip just typed. With dip 30 an answer of 2 means below / right, with dip -30 below /
  // left, so the recorded side can only be read together with the dip recorded before it.
  const Question& q = side(a.constraint_dip);
  ask_values(io, q, a.tip_relative_to_line);
  // Must use the same q that was asked, since the other side questions word the same number
  // differently.
  reading(io, side_reading(q, a.tip_relative_to_line));
  int_record(io, a.tip_relative_to_line);
}

// Lists every question of the section, including alternatives that one run never asks together.
// The array is static, so the returned span stays valid after the call; a question added above has
// to be entered here too.
std::span<const Question* const> fault_tip_questions() {
  static constexpr const Question* kAll[] = {
      &kTip,
      &kConstrainFinalTip,
      &kConstrainInitialTip,
      &kConstraintType,
      &kBox,
      &kLine,
      &kSideOfVertical,
      &kSideOfLeftDip,
      &kSideOfRightDip,
      &kSideOfFlat};
  return kAll;
}

}  // namespace sections
