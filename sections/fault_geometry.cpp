/*
 * Asks for the fault type and then for the details that type needs, writing the answers in a fixed
 * order. The branch depends on a.faulttype and often on a.tiptosolve, which must be set before
 * fault_geometry is called. Some constraints are written as numbers, while others appear as a
 * keyword or, when the tip choice settles them, are set without being asked or written. For types
 * 1 to 5 the section ends by showing the parameter count that implied derives.
 */
#include "dialogue/note.h"
#include "dialogue/question_kinds.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/implied.h"
#include "sections/questions.h"
#include "sections/sections.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kFaultTypeLines[] = {"Choose Fault Type"};
constexpr MenuItem kFaultTypeItems[] = {
    {1, "Straight Fault Ramp"},
    {2, "Ramp from Horizontal Detachment"},
    {3, "Fault with a bend in it"},
    {4, "Listric Fault (fault parallel flow)"},
    {5, "Parallel Fault Propagation Fold"},
    {6, "Multi-bend fault"},
    {7, "Listric Fault (circular or elliptic, approximate)"},
    {8, "Spline Fault (Requires tip position is final)"}};
// The range here is the full menu; fault_types supplies the narrower one for the tip choice at
// hand. With tiptosolve 1, an 8 lies outside it even though the question lists the spline fault.
constexpr Question kFaultType{.key = "faulttype",
                              .field = "faulttype",
                              .kind = Kind::choice,
                              .lines = kFaultTypeLines,
                              .menu = {.items = kFaultTypeItems},
                              .allowed = {1, 8},
                              .error = "Invalid Command",
                              .record = Record::int32};

/// The spline fault is built from the final tip, so it is offered only then.
Allowed fault_types(const Answers& a) { return {1, a.tiptosolve == 2 ? 8 : 7}; }

/// The same question asked in another branch: another question, by key.
constexpr Question asked_again(Question q, std::string_view key) {
  // The parameter q is a copy, so the original question keeps its key. Text, range and field stay
  // the same, which makes a change to the original reach its variants too.
  q.key = key;
  return q;
}

/// The detachment question is asked for five fault types; each is its own
/// question, named by the fault type.
constexpr std::string_view kDetachment =
    "Must detachment depth be at initial fault tip depth? (0/1)";
constexpr std::string_view kDetachmentLines[] = {kDetachment};

// Asked for fault type 2 whichever tip is solved for. Either answer is written as a number, so a
// no appears as 0.
constexpr Question kRampDetachment{.key = "ramp_decoly_at_tipy",
                                   .field = "decoly_at_tipy",
                                   .kind = Kind::yes_no,
                                   .lines = kDetachmentLines,
                                   .menu = kNoYes,
                                   .allowed = kYesNo,
                                   .error = "Invalid Command",
                                   .record = Record::int32};
// Same field and wording as the ramp question, but fault type 4 asks it only with tiptosolve 1.
constexpr Question kListricDetachment = asked_again(kRampDetachment, "listric_decoly_at_tipy");

/// The closing detachment question of the segmented listric and multi-bend
/// faults: written as a keyword, and only for a yes.
constexpr Keyword kClosingDetachmentKeys[] = {
    {"decoly_at_tipy", "the detachment lies at the depth of the initial tip"}};
// It has a keyword and no record kind because a no leaves no trace in the output. This is the
// difference from kRampDetachment, where both answers are written.
constexpr Question kMultiBendDetachment{.key = "multibend_decoly_at_tipy",
                                        .field = "decoly_at_tipy",
                                        .kind = Kind::yes_no,
                                        .lines = kDetachmentLines,
                                        .menu = kNoYes,
                                        .allowed = kYesNo,
                                        .error = "Error: Unrecognized option.",
                                        .keywords = kClosingDetachmentKeys};
constexpr Question kListricApproxDetachment =
    asked_again(kMultiBendDetachment, "listric_approx_decoly_at_tipy");

/// The parallel fault-propagation fold asks the detachment question into
/// bend_at_tipy, with a warning line.
constexpr std::string_view kParallelDetachmentLines[] = {kDetachment,
                                                         "Choosing 0 may not work properly."};
// Although the prompt speaks of the detachment, the answer belongs to bend_at_tipy, and
// decoly_at_tipy is not changed for fault type 5.
constexpr Question kParallelDetachment{.key = "parallel_bend_at_tipy",
                                       .field = "bend_at_tipy",
                                       .kind = Kind::yes_no,
                                       .lines = kParallelDetachmentLines,
                                       .menu = kNoYes,
                                       .allowed = kYesNo,
                                       .error = "Invalid Command",
                                       .record = Record::int32};

constexpr std::string_view kBendAtTipLines[] = {
    "Must depth of fault bend be at initial fault tip depth? (0/1)"};
// Asked for fault type 3 when tiptosolve is 1. The answer decides whether the question about a tip
// below the bend follows.
constexpr Question kBendAtTip{.key = "bend_fault_bend_at_tipy",
                              .field = "bend_at_tipy",
                              .kind = Kind::yes_no,
                              .lines = kBendAtTipLines,
                              .menu = kNoYes,
                              .allowed = kYesNo,
                              .error = "Invalid Command",
                              .record = Record::int32};

/// Asked after a no to the bend depth when the initial tip is solved for,
/// and at once when the final one is.
constexpr std::string_view kBelowBendLines[] = {"Can initial tipy be below fault bend? (0/1)"};
constexpr Question kInitialTipBelowBend{.key = "initial_tip_tipy_can_be_below_bend",
                                        .field = "tipy_can_be_below_bend",
                                        .kind = Kind::yes_no,
                                        .lines = kBelowBendLines,
                                        .menu = kNoYes,
                                        .allowed = kYesNo,
                                        .error = "Invalid Command",
                                        .record = Record::int32};
// Its own key separates the case where this is the only question asked from the one where it
// follows a no to the bend depth.
constexpr Question kFinalTipBelowBend =
    asked_again(kInitialTipBelowBend, "final_tip_tipy_can_be_below_bend");

/// The listric fault is cut into segments; each shape says so once asked.
constexpr std::string_view kListricSegmentsNote[] = {
    "Note: number of fault segments is the number of segments the listric fault will be "
    "divided into.",
    "This includes the horizontal detachment and the upper straight segment."};
// A note with std::nullopt is tied to no single answer, so circle and ellipse both show it. Notes
// with a number, as in kEllipseNotes, belong to that answer alone.
constexpr Note kShapeNotes[] = {{std::nullopt, kListricSegmentsNote}};
constexpr std::string_view kShapeLines[] = {"Shape: "};
constexpr MenuItem kShapeItems[] = {{1, "Circle"}, {2, "Ellipse"}};
// Entry 0 belongs to answer 1 and entry 1 to answer 2; listric_approximate picks them by these
// positions.
constexpr Keyword kShapeKeys[] = {{"circle", "the listric fault is approximated by a circle"},
                                  {"ellipse", "the listric fault is approximated by an ellipse"}};
constexpr Question kShape{.key = "fault_shape",
                          .field = "fault_shape",
                          .kind = Kind::choice,
                          .lines = kShapeLines,
                          .menu = {.items = kShapeItems},
                          .notes = kShapeNotes,
                          .allowed = {1, 2},
                          .error = "Invalid Command",
                          .keywords = kShapeKeys,
                          .subject = "listric fault"};

constexpr std::string_view kEllipseLines[] = {
    "How should the ellipse geometry be parameterized?",
    "(Note: Base and top elevation are where the becomes straight.)"};
constexpr MenuItem kEllipseItems[] = {
    {1, "base elevation, horizontal semiaxis, vertical semiaxis"},
    {2, "base elevation, top elevation, eccentricity"}};
/// The eccentricity's sign, for the parameterization that asks for it.
constexpr std::string_view kEccentricityNote[] = {
    "For the purpose of this program, ellipticity should be positive if the horizontal "
    "semiaxis islonger",
    "and negative if the vertical semiaxis is longer."};
// Only parameterization 2 works with an eccentricity, so the sign rule is left out for 1.
constexpr Note kEllipseNotes[] = {{2, kEccentricityNote}};
constexpr Keyword kEllipseKeys[] = {
    {"ellipse_parameterization", "the ellipse parameterization follows"}};
/// Its keyword comes with every ellipse, whatever this answer: it shows
/// the shape's answer, not this one.
constexpr Question kEllipse{.key = "ellipse_parameterization",
                            .field = "ellipse_parameterization",
                            .kind = Kind::choice,
                            .lines = kEllipseLines,
                            .menu = {.items = kEllipseItems, .indent = "    "},
                            .notes = kEllipseNotes,
                            .allowed = {1, 2},
                            .error = "Error: Unrecognized ellipse parameterization.",
                            .record = Record::int32,
                            .keywords = kEllipseKeys,
                            .keywords_shown_by = &kShape};

constexpr std::string_view kSplineSegmentsNote[] = {
    "Note: number of fault segments is the number of segments the ellipse or circle will be "
    "divided into.",
    "This includes the horizontal detachment and the upper straight segment."};
constexpr Note kKnotsNotes[] = {{std::nullopt, kSplineSegmentsNote}};
constexpr std::string_view kKnotsLines[] = {
    "Enter number of spline knots (control points).",
    "This includes the bottom end point, but not the fault tip."};
// There is a lower limit and no upper one: 1 is refused, 2 is the smallest count taken.
constexpr Question kKnots{.key = "nknots",
                          .field = "nknots",
                          .kind = Kind::choice,
                          .lines = kKnotsLines,
                          .notes = kKnotsNotes,
                          .allowed = at_least(2),
                          .error = "Error: You must have at least 2 knots",
                          .again = Again::none,
                          .record = Record::int32};

// Serves fault types 6 and 7, which differ in the question passed in. The answer is stored in
// a.decoly_at_tipy either way, so later code can read a no there even though none is written.
void closing_detachment(Answers& a, Dialogue& io, const Question& q) {
  ask_choice(io, q, a.decoly_at_tipy);
  if (a.decoly_at_tipy == 1) key_record(io, keyword(q));
}

// A circle writes one keyword. An ellipse writes its shape keyword, then ellipse_parameterization,
// then the number 1 or 2. The detachment keyword, if there is one, comes after these in both
// cases.
void listric_approximate(Answers& a, Dialogue& io) {
  ask_choice(io, kShape, a.fault_shape);
  if (a.fault_shape == 1) {
    key_record(io, keyword(kShape, 0));
  } else {
    // The shape keyword goes out before the ellipse question is asked, so it precedes the
    // parameterization in the output.
    key_record(io, keyword(kShape, 1));
    ask_choice(io, kEllipse, a.ellipse_parameterization);
    key_record(io, keyword(kEllipse));
    int_record(io, a.ellipse_parameterization);
    notes(io, kEllipse, a.ellipse_parameterization);
  }
  // Shown after the ellipse questions rather than straight after the shape, so with an ellipse the
  // eccentricity note comes before the segment note.
  notes(io, kShape, a.fault_shape);
  // With any other tiptosolve the detachment question is skipped.
  if (a.tiptosolve == 1) closing_detachment(a, io, kListricApproxDetachment);
}

// The knot count is written before its note is shown, and no detachment question follows for this
// type.
void spline(Answers& a, Dialogue& io) {
  ask_choice(io, kKnots, a.nknots);
  int_record(io, a.nknots);
  notes(io, kKnots, a.nknots);
}

}  // namespace

// The type is recorded first, and what follows it in the output depends on its value. Anything
// that reads the records back has to branch on the type, and for some types on the tip choice, in
// the same way.
void fault_geometry(Answers& a, Dialogue& io) {
  // The range is worked out at the moment of asking, so a.tiptosolve has to be final by now.
  ask_choice(io, kFaultType, a.faulttype, fault_types(a));
  int_record(io, a.faulttype);

  switch (a.faulttype) {
    // A straight ramp needs no further answer; it goes directly to the parameter count below the
    // switch.
    case 1:
      break;
    case 2:
      ask_choice(io, kRampDetachment, a.decoly_at_tipy);
      int_record(io, a.decoly_at_tipy);
      break;
    case 3:
      // There are three possible outcomes. Tip choice 1 with a yes writes 1 alone; tip choice 1
      // with a no writes 0 and then the below-bend answer; any other tip choice writes the
      // below-bend answer alone.
      if (a.tiptosolve == 1) {
        ask_choice(io, kBendAtTip, a.bend_at_tipy);
        if (a.bend_at_tipy == 1) {
          int_record(io, a.bend_at_tipy);
        } else {
          // The no to the bend depth is held back until this question is answered, so the two
          // numbers are written together, bend depth first.
          ask_choice(io, kInitialTipBelowBend, a.tipy_can_be_below_bend);
          int_record(io, a.bend_at_tipy);
          int_record(io, a.tipy_can_be_below_bend);
        }
      } else {
        // The bend depth is not asked for here, so the field is set to a definite no instead of
        // keeping an older value. It gets no record.
        a.bend_at_tipy = 0;
        ask_choice(io, kFinalTipBelowBend, a.tipy_can_be_below_bend);
        int_record(io, a.tipy_can_be_below_bend);
      }
      break;
    case 4:
      if (a.tiptosolve == 1) {
        ask_choice(io, kListricDetachment, a.decoly_at_tipy);
        int_record(io, a.decoly_at_tipy);
      } else {
        // Nothing is asked or written in this case; the field is cleared so that code reading it
        // finds a no.
        a.decoly_at_tipy = 0;
      }
      break;
    case 5:
      ask_choice(io, kParallelDetachment, a.bend_at_tipy);
      int_record(io, a.bend_at_tipy);
      break;
    case 6:
      // With tip choice 1 and a yes this type adds one keyword; otherwise it adds nothing after
      // the type number.
      if (a.tiptosolve == 1) closing_detachment(a, io, kMultiBendDetachment);
      break;
    case 7:
      listric_approximate(a, io);
      break;
    case 8:
      spline(a, io);
      break;
  }
  /// The segmented faults have their parameter count from their constraints.
  if (a.faulttype <= 5) derived(io, kNparamsMeans, implied(a).nparams);
}

std::span<const Question* const> fault_geometry_questions() {
  // Static because the span returned points into it. The copies made with asked_again are listed
  // beside their originals, each being a question with its own key.
  static constexpr const Question* kAll[] = {
      &kFaultType,
      &kRampDetachment,
      &kBendAtTip,
      &kInitialTipBelowBend,
      &kFinalTipBelowBend,
      &kListricDetachment,
      &kParallelDetachment,
      &kMultiBendDetachment,
      &kShape,
      &kEllipse,
      &kListricApproxDetachment,
      &kKnots};
  return kAll;
}

}  // namespace sections
