#include <cstdint>
#include <string_view>
#include <vector>

#include "sections/back.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kFitMenu[] = {
    "Objective Function: ",
    "(1) Fit to flat line.",
    "(2) Fit to known dip.",
    "(3) Fit to best fit line / mean dip.",
    "(4) Fit to known line",
    "(5) Fit for restored dips and/or bed elevations as model parameters",
    "(6) Multi-segment restored beds"};
constexpr std::string_view kBedFitMenu[] = {
    "For bed / contact data:", "(1) Use same restored dip for all beds (and dip data).",
    "(2) Fit dip separately for each bed.", "(3) Fit dips for groups of beds."};

constexpr std::string_view kDipDataNote =
    "Restored dip for dip data will be fit as a single additional parameter";

void ask_regional_dip(Answers& a, Dialogue& io) {
  say(io, "Enter regional dip in degrees. (Negative is down to the left, positive right)");
  read(io, a.regdip);
}

void fit_best_line(Answers& a, Dialogue& io) {
  remark(io, "Note: This method uses an unweighted least squares fit");
  if (a.dattypes[dattype_beds] == 1)
    remark(io, "Warning: If there is more than one bed, each bed will be fit separately for dip.");
  int_record(io.file, a.fittype);

  /// No error line here: anything but 1 means no limits.
  say(io, "Do you want to put limits on restored bed dips? (0=no, 1=yes)");
  read(io, a.limit_bed_dips);
  if (a.limit_bed_dips != 1) return;
  key_record(io.file, "limit_bed_dips");

  say(io, "Enter number of beds: ");
  read(io, a.nbeds);
  a.min_bed_dips = Array<double>(a.nbeds);
  a.max_bed_dips = Array<double>(a.nbeds);
  remark(io, "Note: Bed dips are negative down to left and positive down to right.");
  say(io, "Enter minimum dips for all ", a.nbeds, " beds:");
  read(io, a.min_bed_dips);
  real_list_record(io.file, a.min_bed_dips.span());
  say(io, "Enter maximum dips for all ", a.nbeds, " beds:");
  read(io, a.max_bed_dips);
  real_list_record(io.file, a.max_bed_dips.span());
}

void fit_known_line(Answers& a, Dialogue& io) {
  if (a.data_types_in_use() > 1) {
    remark(io, "Note: Only beds will be fit to specified lines.");
    remark(io, "Dips, terraces, and points on the fault will not be affected.");
  }
  ask_regional_dip(a, io);
  say(io, "Enter number of beds: ");
  read(io, a.nbeds);
  a.intercepts = Array<double>(a.nbeds);
  say(io, "Enter y intercepts of all ", a.nbeds, " beds in order");
  read(io, a.intercepts);
  int_record(io.file, a.fittype);
  real_record(io.file, {a.regdip});
  real_list_record(io.file, a.intercepts.span());
}

void fit_restored_parameters(Answers& a, Dialogue& io) {
  int_record(io.file, a.fittype);
  ask_choice(io, a.fit_dips, {"Fit for dips? (0/1)"}, kYesNo, "Invalid Command");
  int_record(io.file, a.fit_dips);
  if (a.fit_dips == 0) {
    ask_regional_dip(a, io);
    real_record(io.file, {a.regdip});
  } else if (a.dattypes[dattype_beds] == 1) {
    /// The bed menu answer takes the place of the 1 just recorded.
    ask_choice(io, a.fit_dips, kBedFitMenu, {1, 3}, "Invalid Command");
    int_record(io.file, a.fit_dips);
    if (a.fit_dips == 2 && a.dattypes[dattype_dips] == 1) remark(io, kDipDataNote);
    if (a.fit_dips == 3) {
      say(io, "Enter number of groups: ");
      read(io, a.n_bed_groups);
      int_record(io.file, a.n_bed_groups);
      ask_group_starts(io, a.n_bed_groups, a.bed_group_start);
      if (a.dattypes[dattype_dips] == 1) remark(io, kDipDataNote);
    }
  }
  ask_choice(io, a.fit_beds, {"Fit for y intercepts of beds (0/1)?"}, kYesNo, "Invalid Command.");
  int_record(io.file, a.fit_beds);
  name_record(io.file, a.file_name);
}

void fit_segmented_beds(Answers& a, Dialogue& io) {
  int_record(io.file, a.fittype);
  remark(io, "Note: Did data will all be fit to the same restored dip");
  remark(io, kDipDataNote);
  say(io, "Enter number of segments per bed: ");
  read(io, a.n_bed_segs);
  int_record(io.file, a.n_bed_segs);
  name_record(io.file, a.file_name);
}

}  // namespace

void objective_function(Answers& a, Dialogue& io) {
  /// Every fit type is taken whichever lines were shown.
  std::vector<std::string_view> menu(kFitMenu, kFitMenu + 4);
  if (a.dattypes[dattype_beds] == 1) {
    menu.insert(menu.end(), kFitMenu + 4, kFitMenu + 7);
  } else if (a.dattypes[dattype_dips] == 1) {
    menu.push_back(kFitMenu[5]);
  }
  ask_choice(io, a.fittype, menu, {1, 6}, "Invalid Command");

  switch (a.fittype) {
    case 1:
      remark(io, "Note: This method fits to an average (unweighted) of the restored bed points");
      int_record(io.file, a.fittype);
      break;
    case 2:
      remark(io,
             "Note: This method fits to an average (unweighted) of the restored bed intercepts "
             "corresponding to the given slope");
      ask_regional_dip(a, io);
      int_record(io.file, a.fittype);
      real_record(io.file, {a.regdip});
      break;
    case 3:
      fit_best_line(a, io);
      break;
    case 4:
      fit_known_line(a, io);
      break;
    case 5:
      fit_restored_parameters(a, io);
      break;
    case 6:
      fit_segmented_beds(a, io);
      break;
  }
}

// -- reading back ---------------------------------------------------------------

namespace {

constexpr std::string_view kRegionalDip = "Enter regional dip in degrees.";

void regional_dip_back(Answers& a, RecordSource& b) {
  b.real_record("regdip", kRegionalDip, std::span<double>(&a.regdip, 1));
}

/// The name record that fit types 5 and 6 end with: the last existing-file
/// name, never asked here.
void file_name_again_back(Answers& a, RecordSource& b) {
  const Name n = b.name_record("file_name", "the last existing-file name, written again");
  if (n != a.file_name)
    b.refuse("the name record file_name, the last existing-file name " +
                 shown_line(a.file_name.trimmed()),
             shown_line(n.trimmed()));
}

}  // namespace

void objective_function_back(Answers& a, RecordSource& b) {
  a.fittype = b.int_record("fittype", kFitMenu[0], Allowed{1, 6});
  b.reading(menu_reading(kFitMenu, a.fittype));
  b.answer(a.fittype);

  switch (a.fittype) {
    case 1:
      b.commit();
      break;
    case 2:
      regional_dip_back(a, b);
      b.answer(a.regdip);
      b.commit();
      break;
    case 3:
      b.commit();
      /// Any answer but 1 means no limits and writes nothing.
      if (!b.next_key({"limit_bed_dips", "the restored dip of each bed is limited"},
                      "limit_bed_dips",
                      "Do you want to put limits on restored bed dips? (0=no, 1=yes)")) {
        a.limit_bed_dips = 0;
        b.answer(0);
        break;
      }
      a.limit_bed_dips = 1;
      b.answer(1);
      b.commit();
      /// nbeds is not written: the lists show it.
      b.asked_first("Enter number of beds: ");
      b.real_list("min_bed_dips", "Enter minimum dips for all N beds:", a.min_bed_dips);
      a.nbeds = static_cast<i32>(a.min_bed_dips.size());
      b.derived("nbeds", a.nbeds);
      b.answer(a.nbeds);
      b.answer(a.min_bed_dips.span());
      b.commit();
      b.real_list("max_bed_dips", "Enter maximum dips for all N beds:", a.max_bed_dips);
      b.count_must_be(a.max_bed_dips.size(), a.nbeds, "nbeds");
      b.answer(a.max_bed_dips.span());
      b.commit();
      break;
    case 4:
      /// All three records wait for the last answer.
      regional_dip_back(a, b);
      b.real_list("intercepts", "Enter y intercepts of all N beds in order", a.intercepts);
      a.nbeds = static_cast<i32>(a.intercepts.size());
      b.derived("nbeds", a.nbeds);
      b.answer(a.regdip);
      b.answer(a.nbeds);
      b.answer(a.intercepts.span());
      b.commit();
      break;
    case 5:
      b.commit();
      a.fit_dips = b.yes_no("fit_dips", "Fit for dips? (0/1)");
      b.answer(a.fit_dips);
      b.commit();
      if (a.fit_dips == 0) {
        regional_dip_back(a, b);
        b.answer(a.regdip);
        b.commit();
      } else if (a.dattypes[dattype_beds] == 1) {
        a.fit_dips = b.int_record("fit_dips", kBedFitMenu[0], Allowed{1, 3});
        b.reading(menu_reading(kBedFitMenu, a.fit_dips));
        b.answer(a.fit_dips);
        b.commit();
        if (a.fit_dips == 3) {
          a.n_bed_groups = b.int_record("n_bed_groups", "Enter number of groups: ");
          b.answer(a.n_bed_groups);
          b.commit();
          group_starts_back(b, a.n_bed_groups, a.bed_group_start, "bed_group_start");
        }
      }
      a.fit_beds = b.yes_no("fit_beds", "Fit for y intercepts of beds (0/1)?");
      file_name_again_back(a, b);
      b.answer(a.fit_beds);
      b.commit();
      break;
    default:
      b.commit();
      a.n_bed_segs = b.int_record("n_bed_segs", "Enter number of segments per bed: ");
      file_name_again_back(a, b);
      b.answer(a.n_bed_segs);
      b.commit();
      break;
  }
}

}  // namespace sections
