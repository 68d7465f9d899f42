/*
 * Asks how uncertain the bed data are and writes the answers as records of the options file. The
 * first choice, one value for all beds, one per bed or one per group, fixes how many values each
 * list holds. A second choice splits every value into x and y. Both choices are kept in the shared
 * answers, where the helpers below read them to pick prompts and lengths, so they must be settled
 * before any list is asked. When the uncertainties are to be fitted, the section ends without
 * asking for values.
 */
#include <cstdint>
#include <optional>

#include "dialogue/note.h"
#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "sections/implied.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kGroupingLines[] = {"Are uncertainties different for different beds?"};
// Answers 1 and 2 steer every later step here: the count, the prompt wording and the keyword
// written. Any other value is handled as one shared uncertainty.
constexpr MenuItem kGroupingItems[] = {{0, "All bed uncertainties are the same."},
                                       {1, "All beds have independent uncertainties."},
                                       {2, "Group of beds have different uncertainties."}};
// Order matters: entry 0 belongs to answer 1 and entry 1 to answer 2, and bed_uncertainties picks
// them by that index. Answer 0 writes no keyword at all.
constexpr Keyword kGroupingKeys[] = {
    {"diff_sigma_bed", "each bed has its own uncertainty"},
    {"diff_sigma_bed_groups", "each group of beds has its own uncertainty"}};
constexpr Question kGrouping{.key = "diff_sigma_bed",
                             .field = "diff_sigma_bed",
                             .kind = Kind::choice,
                             .lines = kGroupingLines,
                             .menu = {.items = kGroupingItems, .indent = "    "},
                             .allowed = {0, 2},
                             .error = "Invalid Command",
                             .again = Again::none,
                             .keywords = kGroupingKeys};

/// nbeds is asked here as in the objective function: another question.
constexpr std::string_view kNumberOfBedsLines[] = {"Enter number of beds: "};
/// No record holds it: the length of the first uncertainty list shows it.
constexpr Question kSigmaNbeds{.key = "sigma_nbeds",
                               .field = "nbeds",
                               .lines = kNumberOfBedsLines,
                               .subject = "each with its own uncertainty",
                               .shown_by_list = &kNbedsMeans};

constexpr std::string_view kGroupsLines[] = {"Enter number of groups: "};
constexpr Question kGroups{.key = "n_sigma_bed_groups",
                           .field = "n_sigma_bed_groups",
                           .lines = kGroupsLines,
                           .notes = kGroupStartsNotes,
                           .record = Record::int32,
                           .subject = "of beds, one uncertainty each"};

// The text stops before the number because ask_group_starts hands the group's number to the prompt
// each time round.
constexpr std::string_view kGroupStartLines[] = {"Enter number of first bed in group "};
constexpr Question kGroupStart{.key = "sigma_bed_group_start",
                               .field = "sigma_bed_group_start",
                               .lines = kGroupStartLines,
                               .numbered = true,
                               .record = Record::int32};

constexpr std::string_view kXyDiffLines[] = {
    "Are x and y uncertainties different for bed data? (0/1)"};
// Written for a yes alone; a no leaves neither this keyword nor the integer record in the file.
constexpr Keyword kXyDiffKeys[] = {
    {"sigma_xy_diff", "x and y positions of bed points have their own uncertainties"}};
/// With both kinds of result, the values asked next are the first ones.
constexpr std::string_view kFirstValuesNote[] = {
    "Enter uncorrelated uncertainty at first prompts. Prompts for correlated uncertainty "
    "will come later."};
// The `when` text just describes the condition. The test itself stands in bed_uncertainties, which
// takes this note by index 0, so a new note must go after it.
constexpr Note kXyDiffNotes[] = {
    {.lines = kFirstValuesNote,
     .when = "with result type 5, the uncertainties given rather than fitted"}};
/// Its integer record goes out only with the x and y lists, after the
/// keyword has shown the yes.
constexpr Question kXyDiff{.key = "sigma_xy_diff",
                           .field = "sigma_xy_diff",
                           .kind = Kind::yes_no,
                           .lines = kXyDiffLines,
                           .menu = kNoYes,
                           .notes = kXyDiffNotes,
                           .allowed = kYesNo,
                           .error = "Invalid Command",
                           .again = Again::none,
                           .record = Record::int32,
                           .keywords = kXyDiffKeys,
                           .written_again = "the x-and-y answer again, with the x and y lists"};

// Shared opening of the per-bed and per-group prompts, each completed by its own ending; the
// single-value prompt is a full sentence of its own.
constexpr std::string_view kAlike = "Enter Uncertainty in Bed Data for all ";
constexpr std::string_view kAlikeOne[] = {"Enter Uncertainty in Bed Data: "};
constexpr std::string_view kAlikePerBed[] = {kAlike, kPerBedEnd};
constexpr std::string_view kAlikePerGroup[] = {kAlike, kPerGroupEnd};
// Three wordings of one question: the keys differ, but all fill the field sigma_bed.
// bed_list_asked chooses among them, and the closing phrase names the list in warnings.
constexpr BedList kSigmaBed{bed_list_question("one_sigma_bed", "sigma_bed", kAlikeOne),
                            bed_list_question("per_bed_sigma_bed", "sigma_bed", kAlikePerBed),
                            bed_list_question("per_group_sigma_bed", "sigma_bed", kAlikePerGroup),
    "the bed uncertainty"};

constexpr std::string_view kX = "Enter Uncertainty in Bed Data (x position) for all ";
constexpr std::string_view kXOne[] = {"Enter Uncertainty in Bed Data (x position): "};
constexpr std::string_view kXPerBed[] = {kX, kPerBedEnd};
constexpr std::string_view kXPerGroup[] = {kX, kPerGroupEnd};
constexpr BedList kSigmaBedX{bed_list_question("one_sigma_bed_x", "sigma_bed_x", kXOne),
                             bed_list_question("per_bed_sigma_bed_x", "sigma_bed_x", kXPerBed),
                             bed_list_question("per_group_sigma_bed_x", "sigma_bed_x", kXPerGroup),
    "the bed uncertainty in x"};

constexpr std::string_view kY = "Enter Uncertainty in Bed Data (y position) for all ";
constexpr std::string_view kYOne[] = {"Enter Uncertainty in Bed Data (y position): "};
constexpr std::string_view kYPerBed[] = {kY, kPerBedEnd};
constexpr std::string_view kYPerGroup[] = {kY, kPerGroupEnd};
constexpr BedList kSigmaBedY{bed_list_question("one_sigma_bed_y", "sigma_bed_y", kYOne),
                             bed_list_question("per_bed_sigma_bed_y", "sigma_bed_y", kYPerBed),
                             bed_list_question("per_group_sigma_bed_y", "sigma_bed_y", kYPerGroup),
    "the bed uncertainty in y"};

/// Asks list's question for the grouping of the beds into values.
void ask_bed_list(const Answers& a, Dialogue& io, const BedList& list, Array<double>& values) {
  // The grouping must already be answered, since both this count and the wording below depend on
  // it.
  const i32 count = a.diff_sigma_bed == 1 ? a.nbeds : a.n_sigma_bed_groups;
  ask_values_numbered(io, bed_list_asked(list, a), count, values);
  // The check runs once over the whole list, after its last value has been read.
  warn(io, slips::not_positive(list.what, values.span()));
}

}  // namespace

// Returns a reference into list, so list must outlive the result; a temporary would leave it
// dangling.
const Question& bed_list_asked(const BedList& list, const Answers& a) {
  if (a.diff_sigma_bed == 1) return list.per_bed;
  if (a.diff_sigma_bed == 2) return list.per_group;
  return list.one;
}

// Each start overwrites the one before, so after the loop `start` holds the last group's first bed
// and the earlier ones survive only as records. With ngroups zero or negative nothing is asked and
// `start` keeps its value. nbeds serves the warning alone.
void ask_group_starts(Dialogue& io, const Question& q, i32 ngroups, i32& start, i32 nbeds) {
  /// A wide counter: a count of 2147483647 must not overflow it.
  std::optional<i32> previous;
  for (std::int64_t g = 1; g <= ngroups; ++g) {
    begin(io, q, static_cast<i32>(g));
    prompt(io, q, static_cast<i32>(g));
    read(io, start);
    int_record(io, start);
    // For the first group `previous` is empty, so there is no earlier start to compare with. With
    // starts 1, 5 and 9, the third call gets 9 as start and 5 as previous.
    warn(io, slips::group_start(g, start, previous, nbeds));
    reading(io, "group " + std::to_string(g) + " starts at bed " + std::to_string(start));
    previous = start;
  }
}

// The lists must already have their length. With separate x and y, both lists are asked before
// either is written, so a stop during the y values leaves no x list in the file. xy_record false
// leaves out the integer record, and the y list then keeps the count name already in force.
void ask_bed_values(Answers& a, Dialogue& io, const BedPrompts& p, bool xy_record) {
  if (a.sigma_xy_diff == 0) {
    ask_bed_list(a, io, p.alike, a.sigma_bed);
    real_list_record(io, a.sigma_bed.span());
    return;
  }
  ask_bed_list(a, io, p.x, a.sigma_bed_x);
  {
    /// The first pair's y list has the length of its x list.
    const CountedBy by(io, xy_record ? "the x list" : io.count_of);
    ask_bed_list(a, io, p.y, a.sigma_bed_y);
  }
  if (xy_record) int_record(io, a.sigma_xy_diff);
  real_list_record(io, a.sigma_bed_x.span());
  real_list_record(io, a.sigma_bed_y.span());
}

// Example: answer 2, three groups starting at beds 1, 5 and 9, then yes to x and y, gives these
// records in order: the keyword diff_sigma_bed_groups, 3, 1, 5, 9, the keyword sigma_xy_diff, 1,
// three x values, three y values. With fit_sigma 1 the records end at the second keyword.
void bed_uncertainties(Answers& a, Dialogue& io) {
  ask_choice(io, kGrouping, a.diff_sigma_bed);

  // Stands for answer 0, where neither branch below runs and each list holds a single value.
  i32 count = 1;
  if (a.diff_sigma_bed == 1) {
    ask_values(io, kSigmaNbeds, a.nbeds);
    // Here the keyword follows the bed count, which has no record of its own, so a stop at that
    // count leaves no keyword, unlike the group branch.
    key_record(io, keyword(kGrouping, 0));
    count = a.nbeds;
  } else if (a.diff_sigma_bed == 2) {
    begin(io, kGroups);
    prompt(io, kGroups);
    /// The keyword goes out before the count is read, so a stop at the count
    /// still leaves it in the file.
    key_record(io, keyword(kGrouping, 1));
    read(io, a.n_sigma_bed_groups);
    int_record(io, a.n_sigma_bed_groups);
    notes(io, kGroups, a.n_sigma_bed_groups);
    /// The beds the objective function counted, when it asked.
    ask_group_starts(io, kGroupStart, a.n_sigma_bed_groups, a.sigma_bed_group_start, a.nbeds);
    count = a.n_sigma_bed_groups;
  }
  /// All three exist whichever are filled; the correlated values reuse them.
  a.sigma_bed = list_array<double>(io, count);
  a.sigma_bed_x = list_array<double>(io, count);
  a.sigma_bed_y = list_array<double>(io, count);

  ask_choice(io, kXyDiff, a.sigma_xy_diff);
  if (a.sigma_xy_diff == 1) key_record(io, keyword(kXyDiff));
  // This must stay after the keyword: the x-and-y choice is recorded even when the values are
  // fitted.
  if (a.fit_sigma == 1) return;

  if (a.resulttype == 5) note(io, kXyDiff, kXyDiffNotes[0]);

  /// A per-bed list sets the count itself; the others have the length the
  /// grouping gave.
  const CountedBy by(io, a.diff_sigma_bed == 2 ? "n_sigma_bed_groups" : "one value for all beds");
  ask_bed_values(a, io, {kSigmaBed, kSigmaBedX, kSigmaBedY}, true);
}

// Gives 1 for a shared uncertainty, else the bed or group count, with negatives raised to zero:
// nbeds 7 gives 7, nbeds -3 gives 0.
i32 bed_uncertainty_count(const Answers& a) {
  const i32 n = a.diff_sigma_bed == 1 ? a.nbeds : a.diff_sigma_bed == 2 ? a.n_sigma_bed_groups : 1;
  return n > 0 ? n : 0;
}

std::span<const Question* const> bed_uncertainties_questions() {
  // Static storage keeps the returned span valid after the call. A question added to this section
  // has to be entered here by hand, including all three wordings of a new list.
  static constexpr const Question* kAll[] = {
      &kGrouping,
      &kSigmaNbeds,
      &kGroups,
      &kGroupStart,
      &kXyDiff,
      &kSigmaBed.one,
      &kSigmaBed.per_bed,
      &kSigmaBed.per_group,
      &kSigmaBedX.one,
      &kSigmaBedX.per_bed,
      &kSigmaBedX.per_group,
      &kSigmaBedY.one,
      &kSigmaBedY.per_bed,
      &kSigmaBedY.per_group};
  return kAll;
}

}  // namespace sections
