#include "sections/back.h"
#include "sections/implied.h"
#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kDetachment =
    "Must detachment depth be at initial fault tip depth? (0/1)";

constexpr std::string_view kFaultTypeMenu[] = {
    "Choose Fault Type",
    "(1) Straight Fault Ramp",
    "(2) Ramp from Horizontal Detachment",
    "(3) Fault with a bend in it",
    "(4) Listric Fault (fault parallel flow)",
    "(5) Parallel Fault Propagation Fold",
    "(6) Multi-bend fault",
    "(7) Listric Fault (circular or elliptic, approximate)",
    "(8) Spline Fault (Requires tip position is final)"};
constexpr std::string_view kShapeMenu[] = {"Shape: ", "(1) Circle", "(2) Ellipse"};
constexpr std::string_view kEllipseMenu[] = {
    "How should the ellipse geometry be parameterized?",
    "(Note: Base and top elevation are where the becomes straight.)",
    "    (1) base elevation, horizontal semiaxis, vertical semiaxis",
    "    (2) base elevation, top elevation, eccentricity"};

/// The closing detachment question of the segmented listric and multi-bend
/// faults: written as a keyword, and only for a yes.
void closing_detachment(Answers& a, Dialogue& io) {
  ask_choice(io, a.decoly_at_tipy, {kDetachment}, kYesNo, "Error: Unrecognized option.");
  if (a.decoly_at_tipy == 1) key_record(io.file, "decoly_at_tipy");
}

void below_bend(Answers& a, Dialogue& io) {
  ask_choice(io, a.tipy_can_be_below_bend, {"Can initial tipy be below fault bend? (0/1)"}, kYesNo,
             "Invalid Command");
}

void listric_approximate(Answers& a, Dialogue& io) {
  ask_choice(io, a.fault_shape, kShapeMenu, Allowed{1, 2}, "Invalid Command");
  if (a.fault_shape == 1) {
    key_record(io.file, "circle");
  } else {
    key_record(io.file, "ellipse");
    ask_choice(io, a.ellipse_parameterization, kEllipseMenu, Allowed{1, 2},
               "Error: Unrecognized ellipse parameterization.");
    key_record(io.file, "ellipse_parameterization");
    int_record(io.file, a.ellipse_parameterization);
    if (a.ellipse_parameterization == 2) {
      remark(io,
             "For the purpose of this program, ellipticity should be positive if the horizontal "
             "semiaxis islonger");
      remark(io, "and negative if the vertical semiaxis is longer.");
    }
  }
  remark(io,
         "Note: number of fault segments is the number of segments the listric fault will be "
         "divided into.");
  remark(io, "This includes the horizontal detachment and the upper straight segment.");
  if (a.tiptosolve == 1) closing_detachment(a, io);
}

void spline(Answers& a, Dialogue& io) {
  ask_choice(io, a.nknots,
             {"Enter number of spline knots (control points).",
              "This includes the bottom end point, but not the fault tip."},
             at_least(2), "Error: You must have at least 2 knots", Again::none);
  int_record(io.file, a.nknots);
  remark(io,
         "Note: number of fault segments is the number of segments the ellipse or circle will be "
         "divided into.");
  remark(io, "This includes the horizontal detachment and the upper straight segment.");
}

}  // namespace

void fault_geometry(Answers& a, Dialogue& io) {
  /// The spline fault is built from the final tip, so it is offered only then.
  ask_choice(io, a.faulttype, kFaultTypeMenu, Allowed{1, a.tiptosolve == 2 ? 8 : 7},
             "Invalid Command");
  int_record(io.file, a.faulttype);

  switch (a.faulttype) {
    case 1:
      break;
    case 2:
      ask_choice(io, a.decoly_at_tipy, {kDetachment}, kYesNo, "Invalid Command");
      int_record(io.file, a.decoly_at_tipy);
      break;
    case 3:
      if (a.tiptosolve == 1) {
        ask_choice(io, a.bend_at_tipy,
                   {"Must depth of fault bend be at initial fault tip depth? (0/1)"}, kYesNo,
                   "Invalid Command");
        if (a.bend_at_tipy == 1) {
          int_record(io.file, a.bend_at_tipy);
        } else {
          below_bend(a, io);
          int_record(io.file, a.bend_at_tipy);
          int_record(io.file, a.tipy_can_be_below_bend);
        }
      } else {
        a.bend_at_tipy = 0;
        below_bend(a, io);
        int_record(io.file, a.tipy_can_be_below_bend);
      }
      break;
    case 4:
      if (a.tiptosolve == 1) {
        ask_choice(io, a.decoly_at_tipy, {kDetachment}, kYesNo, "Invalid Command");
        int_record(io.file, a.decoly_at_tipy);
      } else {
        a.decoly_at_tipy = 0;
      }
      break;
    case 5:
      ask_choice(io, a.bend_at_tipy, {kDetachment, "Choosing 0 may not work properly."}, kYesNo,
                 "Invalid Command");
      int_record(io.file, a.bend_at_tipy);
      break;
    case 6:
      if (a.tiptosolve == 1) closing_detachment(a, io);
      break;
    case 7:
      listric_approximate(a, io);
      break;
    case 8:
      spline(a, io);
      break;
  }
}

// -- reading back ---------------------------------------------------------------

namespace {

/// The closing detachment question: a yes is the keyword, a no nothing.
void closing_detachment_back(Answers& a, RecordSource& b) {
  if (b.next_key({"decoly_at_tipy", "the detachment lies at the depth of the initial tip"},
                 "decoly_at_tipy", kDetachment)) {
    a.decoly_at_tipy = 1;
    b.answer(1);
    b.commit();
  } else {
    a.decoly_at_tipy = 0;
    b.answer(0);
  }
}

}  // namespace

void fault_geometry_back(Answers& a, RecordSource& b) {
  a.faulttype = b.int_record("faulttype", kFaultTypeMenu[0], Allowed{1, a.tiptosolve == 2 ? 8 : 7});
  b.reading(menu_reading(kFaultTypeMenu, a.faulttype));
  b.answer(a.faulttype);

  switch (a.faulttype) {
    case 1:
      b.commit();
      break;
    case 2:
      b.commit();
      a.decoly_at_tipy = b.yes_no("decoly_at_tipy", kDetachment);
      b.answer(a.decoly_at_tipy);
      b.commit();
      break;
    case 3:
      b.commit();
      if (a.tiptosolve == 1) {
        a.bend_at_tipy = b.yes_no("bend_at_tipy",
                                  "Must depth of fault bend be at initial fault tip depth? (0/1)");
        b.answer(a.bend_at_tipy);
        if (a.bend_at_tipy == 1) {
        } else {
          /// Both records wait for the below-bend answer.
          a.tipy_can_be_below_bend =
              b.yes_no("tipy_can_be_below_bend", "Can initial tipy be below fault bend? (0/1)");
          b.answer(a.tipy_can_be_below_bend);
        }
      } else {
        a.bend_at_tipy = 0;
        a.tipy_can_be_below_bend =
            b.yes_no("tipy_can_be_below_bend", "Can initial tipy be below fault bend? (0/1)");
        b.answer(a.tipy_can_be_below_bend);
      }
      b.commit();
      break;
    case 4:
      b.commit();
      if (a.tiptosolve == 1) {
        a.decoly_at_tipy = b.yes_no("decoly_at_tipy", kDetachment);
        b.answer(a.decoly_at_tipy);
        b.commit();
      } else {
        a.decoly_at_tipy = 0;
      }
      break;
    case 5:
      b.commit();
      a.bend_at_tipy = b.yes_no("bend_at_tipy", kDetachment);
      b.answer(a.bend_at_tipy);
      b.commit();
      break;
    case 6:
      b.commit();
      if (a.tiptosolve == 1) closing_detachment_back(a, b);
      break;
    case 7: {
      b.commit();
      const int shape = b.key_of({{"circle", "the listric fault is approximated by a circle"},
                                  {"ellipse", "the listric fault is approximated by an ellipse"}},
                                 "fault_shape", kShapeMenu[0]);
      a.fault_shape = shape + 1;
      b.answer(a.fault_shape);
      b.commit();
      if (a.fault_shape == 2) {
        b.key({"ellipse_parameterization", "the ellipse parameterization follows"},
              "ellipse_parameterization", kEllipseMenu[0]);
        a.ellipse_parameterization =
            b.int_record("ellipse_parameterization", kEllipseMenu[0], Allowed{1, 2});
        b.reading(menu_reading(kEllipseMenu, a.ellipse_parameterization));
        b.answer(a.ellipse_parameterization);
        b.commit();
      }
      if (a.tiptosolve == 1) closing_detachment_back(a, b);
      break;
    }
    default:
      b.commit();
      a.nknots =
          b.int_record("nknots", "Enter number of spline knots (control points).", at_least(2));
      b.answer(a.nknots);
      b.commit();
      break;
  }
  /// The segmented faults have their parameter count from their constraints.
  if (a.faulttype <= 5) b.derived("nparams", implied(a).nparams);
}

}  // namespace sections
