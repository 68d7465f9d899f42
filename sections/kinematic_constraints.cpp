/*
 * Asks how a segmented fault may behave: where its tip may lie relative to the bends, and what
 * bounds hold for the trishear zone, the bends' x values and the backlimb syncline.
 * kinematic_constraints goes through the constant Question tables in order, keeps the answers in
 * the shared Answers and writes records as it goes, asking for a number or limits only after a
 * yes. Fault type, tip choice and segment counts must be filled beforehand, because implied()
 * derives from them the range of bend numbers and the parameter count. That count is reported
 * partway through, once the last answer that affects it is known.
 */
#include <cstdint>
#include <span>

#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/implied.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kAboveBendLines[] = {
    "Must fault tip stay above a specified fault bend at all times? (0=no, 1=yes)"};
// With an int32 record both answers are written, as 0 or 1. The questions below that carry one
// keyword instead write something only for a yes.
constexpr Question kAboveBend{.key = "tipy_above_bend",
                              .field = "tipy_above_bend",
                              .kind = Kind::yes_no,
                              .lines = kAboveBendLines,
                              .menu = kNoYes,
                              .allowed = kYesNo,
                              .error = "Invalid Command",
                              .record = Record::int32};

/// Bend numbers run from 1 (the highest bend) to nbends. With no bend at all
/// nothing is accepted and the question is asked until the input ends.
Allowed bends(const Answers& a) { return {1, implied(a).nbends}; }

constexpr std::string_view kBendAboveLines[] = {
    "Enter bend number that tip must stay above: (1 is the highest bend.)"};
// The table can state only the lower bound, as the number of bends is not known until the run.
// kinematic_constraints passes bends(a) with the question to add the upper one.
constexpr Question kBendAbove{.key = "bend_tip_above",
                              .field = "bend_tip_above",
                              .kind = Kind::choice,
                              .lines = kBendAboveLines,
                              .allowed = at_least(1),
                              .error = "Invalid Command",
                              .record = Record::int32};

/// Asked of a multi-bend fault whose initial tip is solved for; the fault
/// geometry fills bend_at_tipy for other fault types.
constexpr std::string_view kStartAtBendLines[] = {
    "Must initial fault tip position be at one of the bends? (0/1)"};
// The key differs from the field: the answer goes into bend_at_tipy, the field implied() reads to
// decide whether the tip's position costs a parameter.
constexpr Question kStartAtBend{.key = "kinematic_bend_at_tipy",
                                .field = "bend_at_tipy",
                                .kind = Kind::yes_no,
                                .lines = kStartAtBendLines,
                                .menu = kNoYes,
                                .allowed = kYesNo,
                                .error = "Invalid Command",
                                .record = Record::int32};

constexpr std::string_view kBendStartLines[] = {
    "Enter bend number that tip must start at: (1 is the highest bend.)"};
// As with the bend the tip stays above, the upper bound comes from bends(a) when the question is
// asked.
constexpr Question kBendStart{.key = "bend_start",
                              .field = "bend_start",
                              .kind = Kind::choice,
                              .lines = kBendStartLines,
                              .allowed = at_least(1),
                              .error = "Invalid Command",
                              .record = Record::int32};

constexpr std::string_view kPhiBelowRampLines[] = {
    "Must phi be less than the ramp angle in any fault segment the tip passes through? "
    "(0=no, 1=yes)",
    "(This prevents lowering of the footwall due to a trishear zone extending "
    "downwards)"};
constexpr Question kPhiBelowRamp{.key = "phi_le_ramp",
                                 .field = "phi_le_ramp",
                                 .kind = Kind::yes_no,
                                 .lines = kPhiBelowRampLines,
                                 .menu = kNoYes,
                                 .allowed = kYesNo,
                                 .error = "Invalid Command",
                                 .record = Record::int32};

constexpr std::string_view kIntersectLines[] = {
    "Can the trishear zone boundary intersect the backlimb fold axes above some "
    "elevation? (0 = no, 1 = yes)"};
constexpr Keyword kIntersectKeys[] = {
    {"let_trishear_intersect_axes",
     "the trishear zone may cross the backlimb fold axes above an elevation"}};
// No record type is given: a yes is written as the keyword followed by an elevation, and a no
// leaves no trace.
constexpr Question kIntersect{.key = "let_trishear_intersect_axes",
                              .field = "let_trishear_intersect_axes",
                              .kind = Kind::yes_no,
                              .lines = kIntersectLines,
                              .menu = kNoYes,
                              .allowed = kYesNo,
                              .error = "Invalid Command",
                              .keywords = kIntersectKeys};

constexpr std::string_view kIntersectElevationLines[] = {
    "Enter elevation above which trishear zone and fold axes can intersect: (must be above "
    "all data)"};
constexpr Question kIntersectElevation{.key = "intersect_elevation",
                                       .field = "intersect_elevation",
                                       .lines = kIntersectElevationLines,
                                       .record = Record::real};

constexpr std::string_view kUpperSegmentLines[] = {
    "Must the final fault tip position be in the uppermost fault segment? (0 = no, 1= "
    "yes)",
    "(If not, some fault segments may go unused.)"};
constexpr Keyword kUpperSegmentKeys[] = {
    {"final_tip_in_upper_segment", "the final tip lies in the uppermost fault segment"}};
constexpr Question kUpperSegment{.key = "final_tip_in_upper_segment",
                                 .field = "final_tip_in_upper_segment",
                                 .kind = Kind::yes_no,
                                 .lines = kUpperSegmentLines,
                                 .menu = kNoYes,
                                 .allowed = kYesNo,
                                 .error = "Invalid Command",
                                 .keywords = kUpperSegmentKeys};

constexpr std::string_view kLimitFaultXLines[] = {
    "Do you want to limit the minimum and maximum x values of fault bends? (0/1)"};
constexpr Keyword kLimitFaultXKeys[] = {
    {"limit_fault_x", "the x values of the fault bends are limited"}};
// The message for a refused answer differs from that of the other yes/no questions here, so the
// tables cannot simply share one text.
constexpr Question kLimitFaultX{.key = "limit_fault_x_pts",
                                .field = "limit_fault_x_pts",
                                .kind = Kind::yes_no,
                                .lines = kLimitFaultXLines,
                                .menu = kNoYes,
                                .allowed = kYesNo,
                                .error = "Error: Invalid Response",
                                .keywords = kLimitFaultXKeys};

constexpr std::string_view kFaultXLimitsLines[] = {
    "Enter minimum and maximum allowed x values for fault bends."};
/// Both pairs of limits are typed minimum first.
constexpr std::string_view kXLimitsParts[] = {"min x", "max x"};
// One field holds both values, minimum at index 0 and maximum at index 1; the parts, the list
// record and the warning all rely on that order.
constexpr Question kFaultXLimits{.key = "fault_x_limits",
                                 .field = "fault_x_limits",
                                 .lines = kFaultXLimitsLines,
                                 .record = Record::real_list,
                                 .parts = kXLimitsParts};

/// Either answer writes a keyword: the first for a yes, the second for a no.
/// The prompt calls the yes the default, but it is read as any answer is:
/// no answer is taken for the person, so none is offered as given.
constexpr std::string_view kConcaveLines[] = {
    "Must the fault be concave upward at all points? (0 = no, 1= yes (default))"};
constexpr Keyword kConcaveKeys[] = {
    {"fault_concave_up", "the fault is concave upward everywhere"},
    {"fault_concave_up_not_required", "the fault need not be concave upward"}};
// Runs parallel to kConcaveKeys: entry 0 belongs to answer 1 and entry 1 to answer 0. A keyword's
// index is therefore the reverse of its answer, and the two arrays must be reordered together.
constexpr std::int32_t kConcaveAnswers[] = {1, 0};
constexpr Question kConcave{.key = "fault_concave_up",
                            .field = "fault_concave_up",
                            .kind = Kind::yes_no,
                            .lines = kConcaveLines,
                            .menu = kNoYes,
                            .said_default = SaidDefault{1, false},
                            .allowed = kYesNo,
                            .error = "Invalid Command",
                            .keywords = kConcaveKeys,
                            .keyword_answers = kConcaveAnswers};

constexpr std::string_view kSynclineLines[] = {
    "Do you want to put constraints on the x position of the backlimb syncline? (0/1)"};
constexpr Keyword kSynclineKeys[] = {
    {"constrain_backlimb_syncline", "the x position of the backlimb syncline is limited"}};
constexpr Question kSyncline{.key = "constrain_backlimb_syncline",
                             .field = "constrain_backlimb_syncline",
                             .kind = Kind::yes_no,
                             .lines = kSynclineLines,
                             .menu = kNoYes,
                             .allowed = kYesNo,
                             .error = "Invalid Command",
                             .keywords = kSynclineKeys};

constexpr std::string_view kSynclineYLines[] = {
    "Enter elevation (y coordinate) at which to measure the backlimb syncline position."};
// Asked and written before the x limits, which are measured at this elevation.
constexpr Question kSynclineY{.key = "y_backlimb_syncline",
                              .field = "y_backlimb_syncline",
                              .lines = kSynclineYLines,
                              .record = Record::real};

constexpr std::string_view kSynclineXLimitsLines[] = {
    "Enter minimum and maximum allowed x position of backlimb syncline at y."};
constexpr Question kSynclineXLimits{.key = "x_backlimb_syncline_limits",
                                    .field = "x_backlimb_syncline_limits",
                                    .lines = kSynclineXLimitsLines,
                                    .record = Record::real_list,
                                    .parts = kXLimitsParts};

/// What each pair of limits bounds, as warnings name it.
constexpr std::string_view kFaultXLimitsWhat = "x of the fault bends";
constexpr std::string_view kSynclineXLimitsWhat = "x of the backlimb syncline";

}  // namespace

// Expects the geometry and dimensions answers to be in place. For a spline fault with a no to
// everything, seven questions are asked and three records written: 0 for the bend, 0 for phi and
// the keyword fault_concave_up_not_required.
void kinematic_constraints(Answers& a, Dialogue& io) {
  ask_choice(io, kAboveBend, a.tipy_above_bend);
  // The range is worked out at this moment from the counts: nangles 3, nphi 2 and npovers 1 give 3
  // + 2 + 1 - 2 = 4 segments and 3 bends, so 1 to 3 are accepted.
  if (a.tipy_above_bend == 1) ask_choice(io, kBendAbove, a.bend_tip_above, bends(a));
  // Neither record is written until both answers are in. The bend number follows only a 1, so
  // whoever reads the records back must look at the flag before expecting it.
  int_record(io, a.tipy_above_bend);
  if (a.tipy_above_bend == 1) int_record(io, a.bend_tip_above);

  // For other fault types or the final tip, bend_at_tipy keeps whatever value it had. That does
  // not disturb the count, since implied() applies the same two conditions before using it for a
  // segmented fault.
  if (a.faulttype == 6 && a.tiptosolve == 1) {
    ask_choice(io, kStartAtBend, a.bend_at_tipy);
    // Saying yes lowers the parameter count but not the number of bends, so the range for the next
    // question is the same as for the bend the tip stays above.
    if (a.bend_at_tipy == 1) {
      /// A tip that starts at a bend takes its position from the bend.
      ask_choice(io, kBendStart, a.bend_start, bends(a));
      // Held back until the starting bend is accepted, so the flag and its bend number are written
      // one after the other.
      int_record(io, a.bend_at_tipy);
      int_record(io, a.bend_start);
    } else {
      int_record(io, a.bend_at_tipy);
    }
  }
  // Has to follow the bend-start question, whose answer changes the result: 4 segments and 3 bends
  // give 7 parameters, or 6 when the tip starts at a bend. It is done for each fault that gets
  // here, whether or not that question was asked.
  derived(io, kNparamsMeans, implied(a).nparams);

  ask_choice(io, kPhiBelowRamp, a.phi_le_ramp);
  int_record(io, a.phi_le_ramp);

  ask_choice(io, kIntersect, a.let_trishear_intersect_axes);
  if (a.let_trishear_intersect_axes == 1) {
    // Here the keyword is written before its value is asked, unlike the bend numbers above, where
    // the flag waits for the number. The elevation's record comes directly after it.
    key_record(io, keyword(kIntersect));
    ask_values(io, kIntersectElevation, a.intersect_elevation);
    real_record(io, {a.intersect_elevation});
  }

  ask_choice(io, kUpperSegment, a.final_tip_in_upper_segment);
  // Nothing is written for a no, so in the records the missing keyword is what stands for it.
  if (a.final_tip_in_upper_segment == 1) key_record(io, keyword(kUpperSegment));

  ask_choice(io, kLimitFaultX, a.limit_fault_x_pts);
  if (a.limit_fault_x_pts == 1) {
    key_record(io, keyword(kLimitFaultX));
    // The span is a view of the field, not a copy: ask_values fills a.fault_x_limits through it,
    // and the record and the warning read the same two values back.
    std::span<double> limits(a.fault_x_limits);
    ask_values(io, kFaultXLimits, limits);
    real_list_record(io, limits);
    // Comes after the record, so a minimum above the maximum draws a warning but does not stop the
    // limits from being passed on.
    warn(io, slips::min_above_max(kFaultXLimitsWhat, limits[0], limits[1]));
  }

  ask_choice(io, kConcave, a.fault_concave_up);
  // Written whatever the answer, and by index, not by answer: 1 picks entry 0, fault_concave_up,
  // and 0 picks entry 1, fault_concave_up_not_required. Passing the answer itself would swap the
  // two meanings.
  key_record(io, keyword(kConcave, a.fault_concave_up == 1 ? 0 : 1));

  ask_choice(io, kSyncline, a.constrain_backlimb_syncline);
  if (a.constrain_backlimb_syncline == 1) {
    // A yes yields three records in a fixed order: the keyword, the elevation, then the pair of x
    // limits. Each value is asked just before its own record is written.
    key_record(io, keyword(kSyncline));
    ask_values(io, kSynclineY, a.y_backlimb_syncline);
    real_record(io, {a.y_backlimb_syncline});
    std::span<double> limits(a.x_backlimb_syncline_limits);
    ask_values(io, kSynclineXLimits, limits);
    real_list_record(io, limits);
    warn(io, slips::min_above_max(kSynclineXLimitsWhat, limits[0], limits[1]));
  }
}

// Gives the questions in the order a run reaches them, including those that depend on a yes. The
// pointers refer to the same constants that are asked, and the static array keeps the span valid
// after the return.
std::span<const Question* const> kinematic_constraints_questions() {
  static constexpr const Question* kAll[] = {
      &kAboveBend,
      &kBendAbove,
      &kStartAtBend,
      &kBendStart,
      &kPhiBelowRamp,
      &kIntersect,
      &kIntersectElevation,
      &kUpperSegment,
      &kLimitFaultX,
      &kFaultXLimits,
      &kConcave,
      &kSyncline,
      &kSynclineY,
      &kSynclineXLimits};
  return kAll;
}

}  // namespace sections
