/*
 * Asks how the errors of bed data are correlated and puts each answer into Answers and onto the
 * record output. The bed length state comes first, then whether the correlation length is fitted,
 * and a fixed length is asked for only when it is not. The second bed uncertainties follow only
 * with resulttype 5 and fit_sigma other than 1, so both must be settled before the call. The
 * constant tables describe the questions, and correlation_length_questions lists those same
 * objects.
 */
#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

/// Shown as the start of the question, so a stop here names the note as
/// the question's first line, as it always has.
constexpr std::string_view kStateLead[] = {
    "Note: Only point data (beds) will be affected by correlation length.",
    "    Dips and other data will still be considered uncorrelated."};
constexpr std::string_view kStateLines[] = {
    "Do you want to calculate correlation matrix based on (1) deformed state or (2) restored "
    "state bed length?"};
// The order matters: correlation_length picks entry 0 for answer 1 and entry 1 for answer 2.
// Swapping the two would write the opposite keyword without any error.
constexpr Keyword kStateKeys[] = {
    {"Lc_deformed_state", "the correlation matrix uses the bed length in the deformed state"},
    {"Lc_restored_state", "the correlation matrix uses the bed length in the restored state"}};
constexpr MenuItem kStateItems[] = {{1, "deformed state"}, {2, "restored state"}};
constexpr Question kState{.key = "state_for_lc",
                          .field = "state_for_lc",
                          .kind = Kind::choice,
                          .lead = kStateLead,
                          .lines = kStateLines,
                          .menu = {.items = kStateItems, .in_prompt = true},
                          .allowed = {1, 2},
                          .error = "Invalid Command",
                          .again = Again::none,
                          .keywords = kStateKeys};

constexpr std::string_view kFitLcLines[] = {
    "Do you want to fit for the correlation length as a model parameter? (0/1)"};
// There is one keyword because only a yes is written as one. After a no, the record of the length
// itself takes its place.
constexpr Keyword kFitLcKeys[] = {
    {"fit_Lc", "the correlation length is fitted as a model parameter"}};
constexpr Question kFitLc{.key = "fit_lc",
                          .field = "fit_lc",
                          .kind = Kind::yes_no,
                          .lines = kFitLcLines,
                          .menu = kNoYes,
                          .allowed = kYesNo,
                          .error = "Invalid Command",
                          .again = Again::none,
                          .keywords = kFitLcKeys};

constexpr std::string_view kLcLines[] = {"Enter correlation length for bed data: "};
constexpr Question kLc{.key = "lc", .field = "lc", .lines = kLcLines, .record = Record::real};
constexpr std::string_view kLcWhat = "the correlation length";

/// The second (correlated) bed uncertainties: the questions of the first
/// ones, asked again with other words. Two of the prompts have no blank
/// after "(Correlated)"; the wording is part of the dialogue, keep it.
constexpr std::string_view kAlikeOne[] = {"Enter Second (Correlated)Uncertainty in Bed Data: "};
constexpr std::string_view kAlikePerBed[] = {
    "Enter Second (Correlated)Uncertainty in Bed Data for all ", kPerBedEnd};
constexpr std::string_view kAlikePerGroup[] = {
    "Enter Second (Correlated) Uncertainty in Bed Data for all ", kPerGroupEnd};
// The three questions fill the same field, sigma_bed, and differ in how many values they ask for:
// one, one per bed or one per group. Their keys differ so that each can be told apart, and the
// corr_ prefix separates them from the questions for the first uncertainties.
constexpr BedList kSigmaBed{
    bed_list_question("corr_one_sigma_bed", "sigma_bed", kAlikeOne),
    bed_list_question("corr_per_bed_sigma_bed", "sigma_bed", kAlikePerBed),
    bed_list_question("corr_per_group_sigma_bed", "sigma_bed", kAlikePerGroup),
    "the second (correlated) bed uncertainty"};

// Shared start of the per-bed and per-group prompts. It ends in "for all " so that kPerBedEnd or
// kPerGroupEnd completes the sentence; the single-value prompt has no such ending and is spelled
// out on its own.
constexpr std::string_view kX =
    "Enter Second (Correlated) Uncertainty in Bed Data (x position) for all ";
constexpr std::string_view kXOne[] = {
    "Enter Second (Correlated) Uncertainty in Bed Data (x position): "};
constexpr std::string_view kXPerBed[] = {kX, kPerBedEnd};
constexpr std::string_view kXPerGroup[] = {kX, kPerGroupEnd};
constexpr BedList kSigmaBedX{
    bed_list_question("corr_one_sigma_bed_x", "sigma_bed_x", kXOne),
    bed_list_question("corr_per_bed_sigma_bed_x", "sigma_bed_x", kXPerBed),
    bed_list_question("corr_per_group_sigma_bed_x", "sigma_bed_x", kXPerGroup),
    "the second (correlated) bed uncertainty in x"};

// Built like kX, with the y position in the wording; a change to one prompt usually belongs in
// both.
constexpr std::string_view kY =
    "Enter Second (Correlated) Uncertainty in Bed Data (y position) for all ";
constexpr std::string_view kYOne[] = {
    "Enter Second (Correlated) Uncertainty in Bed Data (y position): "};
constexpr std::string_view kYPerBed[] = {kY, kPerBedEnd};
constexpr std::string_view kYPerGroup[] = {kY, kPerGroupEnd};
constexpr BedList kSigmaBedY{
    bed_list_question("corr_one_sigma_bed_y", "sigma_bed_y", kYOne),
    bed_list_question("corr_per_bed_sigma_bed_y", "sigma_bed_y", kYPerBed),
    bed_list_question("corr_per_group_sigma_bed_y", "sigma_bed_y", kYPerGroup),
    "the second (correlated) bed uncertainty in y"};

}  // namespace

void correlation_length(Answers& a, Dialogue& io) {
  ask_choice(io, kState, a.state_for_lc);
  // The answer is 1 or 2 while the keywords count from 0, so 1 gives Lc_deformed_state and 2 gives
  // Lc_restored_state.
  key_record(io, keyword(kState, a.state_for_lc == 1 ? 0 : 1));

  ask_choice(io, kFitLc, a.fit_lc);
  // A yes leaves a.lc untouched, so code that reads it has to look at fit_lc first.
  if (a.fit_lc == 1) {
    key_record(io, keyword(kFitLc));
  } else {
    ask_values(io, kLc, a.lc);
    real_record(io, {a.lc});
    // The value is already recorded when it is checked, so a length of 0 or -5 draws a warning but
    // still stands as the answer.
    warn(io, slips::not_positive(kLcWhat, a.lc));
  }

  // With any other resulttype, or with fitted uncertainties, the section ends here and the sigma
  // fields keep what they held.
  if (a.resulttype != 5 || a.fit_sigma == 1) return;

  /// The correlated values overwrite the uncorrelated ones, which are
  /// already in the file; the second lists have the lengths of the first.
  CountedBy by(io, "as many as the first uncertainties");
  // Passes all three lists, for uncertainties given as one value and for those split into x and y.
  ask_bed_values(a, io, {kSigmaBed, kSigmaBedX, kSigmaBedY},
                 false);  // the first pair already carried the sigma_xy_diff record
}

std::span<const Question* const> correlation_length_questions() {
  // The array is static because the returned span only points at it; a local array would be gone
  // once the function returns. A question added to this section needs an entry here too.
  static constexpr const Question* kAll[] = {
      &kState,
      &kFitLc,
      &kLc,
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
