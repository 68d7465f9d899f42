#include <cstdint>

#include "sections/back.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kGroupingMenu[] = {
    "Are uncertainties different for different beds?",
    "    (0) All bed uncertainties are the same.",
    "    (1) All beds have independent uncertainties.",
    "    (2) Group of beds have different uncertainties."};

/// The prompt of one bed-uncertainty answer, by the grouping of the beds:
/// "<lead> for all N beds: ", "<group_lead> for all N bed groups: " or
/// "<lead>: " for one value.
void say_bed_prompt(const Answers& a, Dialogue& io, std::string_view lead,
                    std::string_view group_lead) {
  if (a.diff_sigma_bed == 1) {
    say(io, lead, " for all ", a.nbeds, " beds: ");
  } else if (a.diff_sigma_bed == 2) {
    say(io, group_lead, " for all ", a.n_sigma_bed_groups, " bed groups: ");
  } else {
    say(io, lead, ": ");
  }
}

}  // namespace

void ask_group_starts(Dialogue& io, i32 ngroups, i32& start) {
  remark(io, "Beds are numbered by their order in the data file.");
  remark(io, "Note: All beds in a group must be together in the data file.");
  /// A wide counter: a count of 2147483647 must not overflow it.
  for (std::int64_t g = 1; g <= ngroups; ++g) {
    say(io, "Enter number of first bed in group ", static_cast<i32>(g));
    read(io, start);
    int_record(io.file, start);
  }
}

void group_starts_back(RecordSource& b, i32 ngroups, i32& start, std::string_view field) {
  for (std::int64_t g = 1; g <= ngroups; ++g) {
    start = b.int_record(field, "Enter number of first bed in group N");
    b.reading("group " + std::to_string(g) + " starts at bed " + std::to_string(start));
    b.answer(start);
    b.commit();
  }
}

void ask_bed_values(Answers& a, Dialogue& io, const BedPrompts& p, bool xy_record) {
  if (a.sigma_xy_diff == 0) {
    say_bed_prompt(a, io, p.lead, p.group_lead);
    read(io, a.sigma_bed);
    real_list_record(io.file, a.sigma_bed.span());
    return;
  }
  say_bed_prompt(a, io, p.x_lead, p.x_lead);
  read(io, a.sigma_bed_x);
  say_bed_prompt(a, io, p.y_lead, p.y_lead);
  read(io, a.sigma_bed_y);
  if (xy_record) int_record(io.file, a.sigma_xy_diff);
  real_list_record(io.file, a.sigma_bed_x.span());
  real_list_record(io.file, a.sigma_bed_y.span());
}

void bed_uncertainties(Answers& a, Dialogue& io) {
  ask_choice(io, a.diff_sigma_bed, kGroupingMenu, Allowed{0, 2}, "Invalid Command", Again::none);

  i32 count = 1;
  if (a.diff_sigma_bed == 1) {
    say(io, "Enter number of beds: ");
    read(io, a.nbeds);
    key_record(io.file, "diff_sigma_bed");
    count = a.nbeds;
  } else if (a.diff_sigma_bed == 2) {
    say(io, "Enter number of groups: ");
    /// The keyword goes out before the count is read, so a stop at the count
    /// still leaves it in the file.
    key_record(io.file, "diff_sigma_bed_groups");
    read(io, a.n_sigma_bed_groups);
    int_record(io.file, a.n_sigma_bed_groups);
    ask_group_starts(io, a.n_sigma_bed_groups, a.sigma_bed_group_start);
    count = a.n_sigma_bed_groups;
  }
  /// All three exist whichever are filled; the correlated values reuse them.
  a.sigma_bed = Array<double>(count);
  a.sigma_bed_x = Array<double>(count);
  a.sigma_bed_y = Array<double>(count);

  ask_choice(io, a.sigma_xy_diff, {"Are x and y uncertainties different for bed data? (0/1)"},
             kYesNo, "Invalid Command", Again::none);
  if (a.sigma_xy_diff == 1) key_record(io.file, "sigma_xy_diff");
  if (a.fit_sigma == 1) return;

  if (a.resulttype == 5)
    remark(io,
           "Enter uncorrelated uncertainty at first prompts. Prompts for correlated uncertainty "
           "will come later.");

  ask_bed_values(
      a, io,
      {"Enter Uncertainty in Bed Data", "Enter Uncertainty in Bed Data",
       "Enter Uncertainty in Bed Data (x position)", "Enter Uncertainty in Bed Data (y position)"},
      true);
}

// -- reading back ---------------------------------------------------------------

i32 bed_uncertainty_count(const Answers& a) {
  const i32 n = a.diff_sigma_bed == 1 ? a.nbeds : a.diff_sigma_bed == 2 ? a.n_sigma_bed_groups : 1;
  return n > 0 ? n : 0;
}

void bed_uncertainties_back(Answers& a, RecordSource& b) {
  const int grouping =
      b.next_key({{"diff_sigma_bed", "each bed has its own uncertainty"},
                  {"diff_sigma_bed_groups", "each group of beds has its own uncertainty"}},
                 "diff_sigma_bed", kGroupingMenu[0]);
  a.diff_sigma_bed = grouping + 1;
  b.answer(a.diff_sigma_bed);
  if (a.diff_sigma_bed == 1) {
    /// The number of beds is answered before the keyword but written
    /// nowhere: only the length of the uncertainty lists shows it. Without
    /// them, the count the objective function had is the best guess.
    b.hold_answer(a.nbeds > 0 ? a.nbeds : 1);
    b.commit();
  } else if (a.diff_sigma_bed == 2) {
    b.commit();
    a.n_sigma_bed_groups = b.int_record("n_sigma_bed_groups", "Enter number of groups: ");
    b.answer(a.n_sigma_bed_groups);
    b.commit();
    group_starts_back(b, a.n_sigma_bed_groups, a.sigma_bed_group_start, "sigma_bed_group_start");
  }

  if (b.next_key({"sigma_xy_diff", "x and y positions of bed points have their own uncertainties"},
                 "sigma_xy_diff", "Are x and y uncertainties different for bed data? (0/1)")) {
    a.sigma_xy_diff = 1;
    b.answer(1);
    b.commit();
  } else {
    a.sigma_xy_diff = 0;
    b.answer(0);
  }

  /// A list's length is the number of beds when each has its own value.
  const auto length_is_count = [&](std::size_t n) {
    if (a.diff_sigma_bed == 1) {
      a.nbeds = static_cast<i32>(n);
      b.derived("nbeds", a.nbeds);
      b.fill_held(a.nbeds);
    } else {
      b.count_must_be(n, bed_uncertainty_count(a),
                      a.diff_sigma_bed == 2 ? "n_sigma_bed_groups" : "one value for all beds");
    }
  };
  if (a.fit_sigma == 1) {
    b.fill_held(a.nbeds > 0 ? a.nbeds : 1);
    return;
  }
  if (a.sigma_xy_diff == 0) {
    b.real_list("sigma_bed", "Enter Uncertainty in Bed Data", a.sigma_bed);
    length_is_count(a.sigma_bed.size());
    b.answer(a.sigma_bed.span());
    b.commit();
    return;
  }
  /// The integer 1 goes out with both lists, after both answers.
  b.int_record("sigma_xy_diff", "Are x and y uncertainties different for bed data? (0/1)",
               Allowed{1, 1});
  b.real_list("sigma_bed_x", "Enter Uncertainty in Bed Data (x position)", a.sigma_bed_x);
  length_is_count(a.sigma_bed_x.size());
  b.real_list("sigma_bed_y", "Enter Uncertainty in Bed Data (y position)", a.sigma_bed_y);
  b.count_must_be(a.sigma_bed_y.size(), bed_uncertainty_count(a), "the x list");
  b.answer(a.sigma_bed_x.span());
  b.answer(a.sigma_bed_y.span());
  b.commit();
}

}  // namespace sections
