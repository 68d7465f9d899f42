#include <cstdint>

#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

namespace {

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
  ask_choice(io, a.diff_sigma_bed,
             {"Are uncertainties different for different beds?",
              "    (0) All bed uncertainties are the same.",
              "    (1) All beds have independent uncertainties.",
              "    (2) Group of beds have different uncertainties."},
             Allowed{0, 2}, "Invalid Command", Again::none);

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

}  // namespace sections
