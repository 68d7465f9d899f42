/*
 * Asks which objective function the fit uses, then whatever that choice needs, and writes the
 * answers as records. The constant tables describe each question's wording, field, range and
 * record kind; the functions below them fix the order of asking and writing. objective_function
 * takes the fit type and hands over to one branch, and the branches share state only through the
 * Answers they fill. Each branch writes the fit type record itself, because some ask more before
 * writing it and others write it first. Asking order and record order are therefore separate
 * things here, and the record order is what a later reading of the file depends on.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/note.h"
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

// One wording for two places: the note of fit type 6 and the notes of the bed menu, so a change
// here shows in both.
constexpr std::string_view kDipDataNote =
    "Restored dip for dip data will be fit as a single additional parameter";

constexpr std::string_view kFitTypeLines[] = {"Objective Function: "};
constexpr MenuItem kFitTypeItems[] = {
    {1, "Fit to flat line."},
    {2, "Fit to known dip."},
    {3, "Fit to best fit line / mean dip."},
    {4, "Fit to known line"},
    {5, "Fit for restored dips and/or bed elevations as model parameters"},
    {6, "Multi-segment restored beds"}};
constexpr std::string_view kFlatLineNote[] = {
    "Note: This method fits to an average (unweighted) of the restored bed points"};
constexpr std::string_view kKnownDipNote[] = {
    "Note: This method fits to an average (unweighted) of the restored bed intercepts "
    "corresponding to the given slope"};
constexpr std::string_view kBestLineNote[] = {
    "Note: This method uses an unweighted least squares fit"};
constexpr std::string_view kBestLineBedsCaution[] = {
    "Warning: If there is more than one bed, each bed will be fit separately for dip."};
constexpr std::string_view kKnownLineNote[] = {
    "Note: Only beds will be fit to specified lines.",
    "Dips, terraces, and points on the fault will not be affected."};
constexpr std::string_view kSegmentedNote[] = {
    "Note: Did data will all be fit to the same restored dip", kDipDataNote};
// Answer 3 has two entries, a plain one and one for bed data. The when texts only word the
// condition; the tests themselves are in fit_best_line and fit_known_line. Fit type 5 has no
// entry.
constexpr Note kFitTypeNotes[] = {
    {1, kFlatLineNote},
    {2, kKnownDipNote},
    {3, kBestLineNote},
    {.answer = 3, .lines = kBestLineBedsCaution, .when = "with bed data"},
    {.answer = 4, .lines = kKnownLineNote, .when = "with more than one type of data"},
    {6, kSegmentedNote}};
// Picked by position, as is the next one. An entry inserted earlier in kFitTypeNotes would make
// both names refer to a different note, and it would still compile.
constexpr const Note& kBestLineBedsNote = kFitTypeNotes[3];
constexpr const Note& kKnownLineDataNote = kFitTypeNotes[4];
// The range covers all six types, although the menu shown may be shorter; objective_function
// passes the items to offer separately.
constexpr Question kFitType{.key = "fittype",
                            .field = "fittype",
                            .kind = Kind::choice,
                            .lines = kFitTypeLines,
                            .menu = {.items = kFitTypeItems},
                            .notes = kFitTypeNotes,
                            .allowed = {1, 6},
                            .error = "Invalid Command",
                            .record = Record::int32};

/// The regional dip is asked by three fit types: three questions.
constexpr std::string_view kRegionalDipLines[] = {
    "Enter regional dip in degrees. (Negative is down to the left, positive right)"};
// For fit type 2. The three dip questions differ in key alone and fill the same regdip; since one
// run takes one fit type, at most one of them is asked.
constexpr Question kKnownDipRegdip{.key = "known_dip_regdip",
                                   .field = "regdip",
                                   .lines = kRegionalDipLines,
                                   .record = Record::real};
constexpr Question kKnownLineRegdip{.key = "known_line_regdip",
                                    .field = "regdip",
                                    .lines = kRegionalDipLines,
                                    .record = Record::real};
constexpr Question kFixedDipRegdip{.key = "fixed_dip_regdip",
                                   .field = "regdip",
                                   .lines = kRegionalDipLines,
                                   .record = Record::real};

constexpr std::string_view kLimitBedDipsLines[] = {
    "Do you want to put limits on restored bed dips? (0=no, 1=yes)"};
// The answer has no integer record. fit_best_line writes this keyword for a 1 and writes nothing
// for other answers.
constexpr Keyword kLimitBedDipsKeys[] = {
    {"limit_bed_dips", "the restored dip of each bed is limited"}};
/// No error line: anything but 1 means no limits.
constexpr Question kLimitBedDips{.key = "limit_bed_dips",
                                 .field = "limit_bed_dips",
                                 .kind = Kind::yes_no,
                                 .lines = kLimitBedDipsLines,
                                 .menu = kNoYes,
                                 .keywords = kLimitBedDipsKeys};

constexpr std::string_view kMinBedDipsLines[] = {"Enter minimum dips for all ", " beds:"};
// The wording comes in two pieces because the number of beds stands between them: with 4 beds it
// reads "Enter minimum dips for all 4 beds:".
constexpr Question kMinBedDips{.key = "min_bed_dips",
                               .field = "min_bed_dips",
                               .lines = kMinBedDipsLines,
                               .numbered = true,
                               .record = Record::real_list};

constexpr std::string_view kMaxBedDipsLines[] = {"Enter maximum dips for all ", " beds:"};
constexpr Question kMaxBedDips{.key = "max_bed_dips",
                               .field = "max_bed_dips",
                               .lines = kMaxBedDipsLines,
                               .numbered = true,
                               .record = Record::real_list};
/// The limits of each bed's dip, as warnings name them.
constexpr std::string_view kBedDipsWhat = "restored dip";

constexpr std::string_view kInterceptsLines[] = {"Enter y intercepts of all ", " beds in order"};
constexpr Question kIntercepts{.key = "intercepts",
                               .field = "intercepts",
                               .lines = kInterceptsLines,
                               .numbered = true,
                               .record = Record::real_list};

/// nbeds is asked for the dip limits, for the known line and again for the
/// bed uncertainties; none of them writes it: the list that follows shows it.
constexpr std::string_view kNumberOfBedsLines[] = {"Enter number of beds: "};
constexpr std::string_view kDipSignNote[] = {
    "Note: Bed dips are negative down to left and positive down to right."};
// The note is tied to no particular answer, as it holds for any number of beds.
constexpr Note kDipLimitsNbedsNotes[] = {{std::nullopt, kDipSignNote}};
// length_of names the list that carries the count. When answers are read back from a file, the
// minimum dips are read first and their length becomes nbeds, so a list of 4 values answers this
// question with 4. That works only while kMinBedDips is the next list asked and recorded.
constexpr Question kDipLimitsNbeds{.key = "dip_limits_nbeds",
                                   .field = "nbeds",
                                   .lines = kNumberOfBedsLines,
                                   .notes = kDipLimitsNbedsNotes,
                                   .subject = "with restored dip limits",
                                   .length_of = &kMinBedDips};
// Same field and wording as the count for the dip limits, but its length comes from the
// intercepts, the one list fit type 4 writes.
constexpr Question kKnownLineNbeds{.key = "known_line_nbeds",
                                   .field = "nbeds",
                                   .lines = kNumberOfBedsLines,
                                   .subject = "with known lines",
                                   .length_of = &kIntercepts};

/// fit_dips is answered by the yes/no and, with bed data, again by the menu.
constexpr std::string_view kWhetherFitDipsLines[] = {"Fit for dips? (0/1)"};
constexpr Question kWhetherFitDips{.key = "whether_fit_dips",
                                   .field = "fit_dips",
                                   .kind = Kind::yes_no,
                                   .lines = kWhetherFitDipsLines,
                                   .menu = kNoYes,
                                   .allowed = kYesNo,
                                   .error = "Invalid Command",
                                   .record = Record::int32};

constexpr std::string_view kBedFitDipsLines[] = {"For bed / contact data:"};
constexpr MenuItem kBedFitDipsItems[] = {{1, "Use same restored dip for all beds (and dip data)."},
                                         {2, "Fit dip separately for each bed."},
                                         {3, "Fit dips for groups of beds."}};
constexpr std::string_view kDipDataNoteLines[] = {kDipDataNote};
/// With groups of beds it is written once their first beds are given.
constexpr Note kBedFitDipsNotes[] = {
    {.answer = 2, .lines = kDipDataNoteLines, .when = "with dip data"},
    {.answer = 3, .lines = kDipDataNoteLines, .when = "with dip data"}};
// Also taken by position: entry 0 must stay the note for answer 2 and entry 1 the note for answer
// 3.
constexpr const Note& kSeparateDipsNote = kBedFitDipsNotes[0];
constexpr const Note& kGroupDipsNote = kBedFitDipsNotes[1];
// Starts at 1, not 0: the menu is reached only after a yes to fitting dips, so "do not fit" is no
// longer a choice. Its answer overwrites the yes in fit_dips.
constexpr Question kBedFitDips{.key = "bed_fit_dips",
                               .field = "fit_dips",
                               .kind = Kind::choice,
                               .lines = kBedFitDipsLines,
                               .menu = {.items = kBedFitDipsItems},
                               .notes = kBedFitDipsNotes,
                               .allowed = {1, 3},
                               .error = "Invalid Command",
                               .record = Record::int32};

constexpr std::string_view kBedGroupsLines[] = {"Enter number of groups: "};
constexpr Question kBedGroups{.key = "n_bed_groups",
                              .field = "n_bed_groups",
                              .lines = kBedGroupsLines,
                              .notes = kGroupStartsNotes,
                              .record = Record::int32,
                              .subject = "of beds, one restored dip each"};

constexpr std::string_view kBedGroupStartLines[] = {"Enter number of first bed in group "};
// Asked once per group, with the group's number ending the line, so the second group is asked for
// as "group 2".
constexpr Question kBedGroupStart{.key = "bed_group_start",
                                  .field = "bed_group_start",
                                  .lines = kBedGroupStartLines,
                                  .numbered = true,
                                  .record = Record::int32};

constexpr std::string_view kFitBedsLines[] = {"Fit for y intercepts of beds (0/1)?"};
constexpr Question kFitBeds{.key = "fit_beds",
                            .field = "fit_beds",
                            .kind = Kind::yes_no,
                            .lines = kFitBedsLines,
                            .menu = kNoYes,
                            .allowed = kYesNo,
                            .error = "Invalid Command.",
                            .record = Record::int32};

constexpr std::string_view kBedSegmentsLines[] = {"Enter number of segments per bed: "};
constexpr Question kBedSegments{.key = "n_bed_segs",
                                .field = "n_bed_segs",
                                .lines = kBedSegmentsLines,
                                .record = Record::int32};

/// The name record fit types 5 and 6 end with: the last existing-file name
/// again, never asked here.
constexpr Question kFileNameAgain{.field = "file_name",
                                  .record = Record::name,
                                  .subject = "the last existing-file name"};

// Writes the fit type, then, only if limits are wanted, the keyword and the two lists of dips,
// minimum before maximum. The number of beds gets no record of its own.
void fit_best_line(Answers& a, Dialogue& io) {
  notes(io, kFitType, a.fittype);
  if (a.dattypes[dattype_beds] == 1) note(io, kFitType, kBestLineBedsNote);
  int_record(io, a.fittype);

  ask_choice(io, kLimitBedDips, a.limit_bed_dips);
  // Without limits the branch ends here, leaving nbeds and both lists as they were and nothing in
  // the file after the fit type.
  if (a.limit_bed_dips != 1) return;
  key_record(io, keyword(kLimitBedDips));

  ask_values(io, kDipLimitsNbeds, a.nbeds);
  // Both lists take their size from nbeds, so they are made after it is answered and before either
  // is filled.
  a.min_bed_dips = list_array<double>(io, a.nbeds);
  a.max_bed_dips = list_array<double>(io, a.nbeds);
  notes(io, kDipLimitsNbeds, a.nbeds);
  ask_values_numbered(io, kMinBedDips, a.nbeds, a.min_bed_dips);
  // Recorded before the maximum is asked, so asking and writing alternate. Reading back relies on
  // it: the count and this list are settled before the next list is looked at.
  real_list_record(io, a.min_bed_dips.span());
  derived(io, kNbedsMeans, a.nbeds);
  {
    // The block keeps the named count to this one list. The minimum list needs none, since its own
    // length gave nbeds, while this one has to match a count already fixed.
    CountedBy by(io, "nbeds");
    ask_values_numbered(io, kMaxBedDips, a.nbeds, a.max_bed_dips);
  }
  real_list_record(io, a.max_bed_dips.span());
  // Compares bed by bed, so it has to wait for both lists, which have the same length by
  // construction. A bed with minimum 10 and maximum 5 is the case meant. Both lists are already
  // recorded by then, and the values stand as given.
  warn(io, slips::min_above_max_per_bed(kBedDipsWhat, a.min_bed_dips.span(),
                                        a.max_bed_dips.span()));
}

// Asks for everything first and writes afterwards: fit type, dip, intercepts. Moving the fit type
// record up would not change the file, but moving it below the dip would.
void fit_known_line(Answers& a, Dialogue& io) {
  // With a single data type in use there is nothing that the specified lines would leave out, so
  // the note is dropped.
  if (a.data_types_in_use() > 1) note(io, kFitType, kKnownLineDataNote);
  ask_values(io, kKnownLineRegdip, a.regdip);
  ask_values(io, kKnownLineNbeds, a.nbeds);
  a.intercepts = list_array<double>(io, a.nbeds);
  ask_values_numbered(io, kIntercepts, a.nbeds, a.intercepts);
  int_record(io, a.fittype);
  real_record(io, {a.regdip});
  real_list_record(io, a.intercepts.span());
  derived(io, kNbedsMeans, a.nbeds);
}

/// Fit types 5 and 6 end with the last existing-file name once more.
void file_name_again(const Answers& a, Dialogue& io) {
  // The name is not asked, so a.file_name must still hold the last existing-file name when this
  // runs. The text explains the repeat, ending for example in "named again for fit type 5".
  repeats(io, kFileNameAgain,
          std::string(last_file_named(a)) + ", named again for fit type " +
              std::to_string(a.fittype));
  name_record(io, a.file_name);
}

// Writes the fit type, the yes/no on dips, then what that answer calls for, the choice on
// intercepts, and the file name. With bed data, two groups begin the file as 5, 1, 3, 2. With a
// yes but no bed data nothing is asked between the two choices, and fit_dips stays 1.
void fit_restored_parameters(Answers& a, Dialogue& io) {
  int_record(io, a.fittype);
  ask_choice(io, kWhetherFitDips, a.fit_dips);
  int_record(io, a.fit_dips);
  // Dips that are not fitted need a fixed value, hence the regional dip.
  if (a.fit_dips == 0) {
    ask_values(io, kFixedDipRegdip, a.regdip);
    real_record(io, {a.regdip});
  } else if (a.dattypes[dattype_beds] == 1) {
    /// The bed menu answer takes the place of the 1 just recorded.
    ask_choice(io, kBedFitDips, a.fit_dips);
    // A second record for the same field: the file holds the 1 and then the menu answer, and a
    // reader has to take both.
    int_record(io, a.fit_dips);
    if (a.fit_dips == 2 && a.dattypes[dattype_dips] == 1)
      note(io, kBedFitDips, kSeparateDipsNote);
    if (a.fit_dips == 3) {
      ask_values(io, kBedGroups, a.n_bed_groups);
      int_record(io, a.n_bed_groups);
      notes(io, kBedGroups, a.n_bed_groups);
      /// This fit type asks no number of beds.
      ask_group_starts(io, kBedGroupStart, a.n_bed_groups, a.bed_group_start, 0);
      // Held back until the group starts are in, unlike the same note for answer 2, which follows
      // the menu at once.
      if (a.dattypes[dattype_dips] == 1) note(io, kBedFitDips, kGroupDipsNote);
    }
  }
  // Asked on every path, whatever was chosen for dips and whether or not there are bed data.
  ask_choice(io, kFitBeds, a.fit_beds);
  int_record(io, a.fit_beds);
  file_name_again(a, io);
}

// Writes the fit type, the number of segments and the file name. The note comes after the fit type
// record, but before the question on segments.
void fit_segmented_beds(Answers& a, Dialogue& io) {
  int_record(io, a.fittype);
  notes(io, kFitType, a.fittype);
  ask_values(io, kBedSegments, a.n_bed_segs);
  int_record(io, a.n_bed_segs);
  file_name_again(a, io);
}

}  // namespace

// Builds the menu from the data types in use, asks the fit type and runs its branch. The data
// types must therefore be answered before this section is.
void objective_function(Answers& a, Dialogue& io) {
  /// Every fit type is taken whichever items were offered.
  std::vector<i32> offered = {1, 2, 3};
  // Bed data offer all six items, dip data without beds offer 1, 2, 3 and 5, and anything else
  // offers 1 to 3. With both beds and dips the first test wins, so 5 is not added twice.
  if (a.dattypes[dattype_beds] == 1) {
    offered.insert(offered.end(), {4, 5, 6});
  } else if (a.dattypes[dattype_dips] == 1) {
    offered.push_back(5);
  }
  ask_choice(io, kFitType, a.fittype, offered);

  // No default is needed as long as kFitType's range and these cases both run from 1 to 6; a new
  // type needs both changed.
  switch (a.fittype) {
    case 1:
      notes(io, kFitType, a.fittype);
      int_record(io, a.fittype);
      break;
    case 2:
      notes(io, kFitType, a.fittype);
      ask_values(io, kKnownDipRegdip, a.regdip);
      // The dip is already answered, yet the fit type is written ahead of it, keeping the type
      // first in the file as in the other branches.
      int_record(io, a.fittype);
      real_record(io, {a.regdip});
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

std::span<const Question* const> objective_function_questions() {
  // Static, because the returned span points into it after the call ends. kFileNameAgain is left
  // out, having no key or wording of its own and never being asked.
  static constexpr const Question* kAll[] = {
      &kFitType,
      &kKnownDipRegdip,
      &kLimitBedDips,
      &kDipLimitsNbeds,
      &kMinBedDips,
      &kMaxBedDips,
      &kKnownLineRegdip,
      &kKnownLineNbeds,
      &kIntercepts,
      &kWhetherFitDips,
      &kFixedDipRegdip,
      &kBedFitDips,
      &kBedGroups,
      &kBedGroupStart,
      &kFitBeds,
      &kBedSegments};
  return kAll;
}

}  // namespace sections
