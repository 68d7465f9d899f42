/*
 * Asks for the parameter file and the search method, then for the settings that method needs, and
 * writes them as records. The method number steers the path: grid search (1) stops after its own
 * record, 2 after the model count and 3 after the proposal file, while 4 to 7 go on to the initial
 * model and, for 5 and 7, their own extra settings. The order of the record calls is the order in
 * the options file, which is not always the order of asking. Likely mistakes are warned about
 * through slips and do not stop the section.
 */
#include <string_view>

#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/implied.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kParameterFileLines[] = {"Input Parameter File Name (with extension)"};
constexpr Question kParameterFile{.key = "parameter_file",
                                  .field = "file_name",
                                  .kind = Kind::existing_file,
                                  .lines = kParameterFileLines,
                                  .error = "Invalid File Name",
                                  .record = Record::name};

constexpr std::string_view kMethodLines[] = {"Choose Method: "};
constexpr MenuItem kMethodItems[] = {{1, "Grid Search"},
                                     {2, "Grid Monte Carlo"},
                                     {3, "Monte Carlo from a normal distribution"},
                                     {4, "Metropolis-Hastings Algorithm"},
                                     {5, "Adaptive Metropolis"},
                                     {6, "Robust Adaptive Metropolis"},
                                     {7, "Adaptive Parallel Tempering"}};
// The branches of search_method test these numbers directly, and result_type takes a method above
// 3 as Metropolis-type. Renumbering the menu means changing both.
constexpr Question kMethod{.key = "method",
                           .field = "method",
                           .kind = Kind::choice,
                           .lines = kMethodLines,
                           .menu = {.items = kMethodItems},
                           .allowed = {1, 7},
                           .error = "Invalid Command",
                           .record = Record::int32};

constexpr std::string_view kModelsLines[] = {"Enter number of models to run: "};
// No .allowed range is set, so a count of 0 or below is met by the no_models warning and not by a
// range given here. The record is 64-bit, matching the long_record calls below.
constexpr Question kModels{.key = "nmodels",
                           .field = "nmodels",
                           .lines = kModelsLines,
                           .record = Record::int64};

constexpr std::string_view kProposalLines[] = {
    "Enter filename to read proposal distribution from: "};
// Shares the field file_name with kParameterFile, so the proposal file's name replaces the
// parameter file's in the Answers.
constexpr Question kProposalFile{.key = "proposal_file",
                                 .field = "file_name",
                                 .kind = Kind::existing_file,
                                 .lines = kProposalLines,
                                 .error = "Invalid File Name",
                                 .record = Record::name};

constexpr std::string_view kSaveIntervalLines[] = {
    "Do you want to save only every n models? (0/1)"};
constexpr Keyword kSaveIntervalKeys[] = {{"save_at_interval", "only every n-th model is saved"}};
// As with fit_sigma, a no writes nothing. A yes writes the keyword, and the interval follows it.
constexpr Question kSaveInterval{.key = "save_at_interval",
                                 .field = "save_at_interval",
                                 .kind = Kind::yes_no,
                                 .lines = kSaveIntervalLines,
                                 .menu = kNoYes,
                                 .allowed = kYesNo,
                                 .error = "Error: Invalid Response",
                                 .keywords = kSaveIntervalKeys};

constexpr std::string_view kSaveEveryLines[] = {"Enter interval at which to save model results:"};
constexpr Question kSaveEvery{
    .key = "nsave", .field = "nsave", .lines = kSaveEveryLines, .record = Record::int32};

constexpr std::string_view kInitialModelLines[] = {
    "Should initial model be (1) random or (2) specified?"};
constexpr MenuItem kInitialModelItems[] = {{1, "random"}, {2, "specified"}};
// The prompt line itself spells out choices 1 and 2, which is why the menu is marked in_prompt.
constexpr Question kInitialModel{.key = "init_mod_rand",
                                 .field = "init_mod_rand",
                                 .kind = Kind::choice,
                                 .lines = kInitialModelLines,
                                 .menu = {.items = kInitialModelItems, .in_prompt = true},
                                 .allowed = {1, 2},
                                 .error = "Invalid Command",
                                 .record = Record::int32};

// The two pieces go around the count, which the numbered question supplies: with 12 parameters the
// prompt asks for initial values for all 12.
constexpr std::string_view kInitialValuesLines[] = {"Enter initial values for all ",
                                                    "  parameters: "};
constexpr Question kInitialValues{.key = "init_model",
                                  .field = "init_model",
                                  .lines = kInitialValuesLines,
                                  .numbered = true,
                                  .record = Record::real_list};

constexpr Keyword kTotalKeys[] = {{"nparams_total", "the total number of model parameters follows"}};
/// Method 7 writes the total count of a specified model first, its keyword
/// standing for the choice; the choice's record goes out with the values.
constexpr ShownByKey kSpecifiedByTotal{
    .key = &kTotalKeys[0], .value = 2, .record_before = &kInitialValues};
// q is taken by value, so the question passed in stays as it was and only the copy gets the key.
// The copy keeps the address of key, which must therefore be an object that lives as long as the
// question, as kSpecifiedByTotal does.
constexpr Question shown_by(Question q, const ShownByKey& key) {
  q.shown_by_key = &key;
  return q;
}
/// The same question as method 7 asks it.
constexpr Question kInitialModelTempering = shown_by(kInitialModel, kSpecifiedByTotal);

constexpr std::string_view kTotalLines[] = {
    "Enter number of model parameters: (currently expecting at least ", ")"};
/// Its keyword comes with every specified initial model of method 7: it
/// shows that answer, not this one.
constexpr Question kTotal{.key = "nparams_total",
                          .field = "nparams_total",
                          .lines = kTotalLines,
                          .numbered = true,
                          .record = Record::int32,
                          .keywords = kTotalKeys,
                          .keywords_shown_by = &kInitialModelTempering};

constexpr std::string_view kBeginAdaptLines[] = {
    "Enter model number after which to begin using adapted covariance matrix"};
constexpr Question kBeginAdapt{.key = "begin_adapt",
                               .field = "begin_adapt",
                               .lines = kBeginAdaptLines,
                               .record = Record::int32};

constexpr std::string_view kLevelsLines[] = {"Enter number of temperature levels to use: "};
// Bounded below only: 1 is refused with the error text, and this description names no upper limit.
constexpr Question kLevels{.key = "nlevels",
                           .field = "nlevels",
                           .kind = Kind::choice,
                           .lines = kLevelsLines,
                           .allowed = at_least(2),
                           .error = "Error: Must have 2 or more levels for APT algorithm.",
                           .record = Record::int32};

/// What the two file questions ask for, as warnings name it.
constexpr std::string_view kParameterFileWhat = "the parameter file";
constexpr std::string_view kProposalFileWhat = "the proposal distribution file";

}  // namespace

void search_method(Answers& a, Dialogue& io) {
  ask_existing_file(io, kParameterFile, a.file_name);
  // The line passed on is the number of records written so far, so this call must come right after
  // the file's own record. A later warning about the same file quotes that line.
  warn(io, slips::existing_file(a, records_written(io), kParameterFileWhat));

  ask_choice(io, kMethod, a.method);
  int_record(io, a.method);
  // A grid search has no model count, initial model or adaptation to ask for, so the method number
  // is its last record here.
  if (a.method == 1) return;

  ask_values(io, kModels, a.nmodels);
  warn(io, slips::no_models(a.nmodels));
  if (a.method == 3) {
    /// The inversion program reads the model count right before the
    /// proposal file name, so the count waits until that file is accepted.
    ask_existing_name(io, kProposalFile, a.file_name);
    long_record(io, a.nmodels);
    name_record(io, a.file_name);
    // Comes after name_record, so that the record count again gives the line of the name just
    // written. The parameter file is already remembered by then, and naming it again as the
    // proposal file draws a warning.
    warn(io, slips::existing_file(a, records_written(io), kProposalFileWhat));
    return;
  }
  long_record(io, a.nmodels);
  // Methods 4 to 7 are left from here on, since 1 and 3 have returned already.
  if (a.method == 2) return;

  if (a.method == 7) {
    // A no leaves nsave untouched and writes no record, so the initial model's records then follow
    // the model count directly.
    ask_choice(io, kSaveInterval, a.save_at_interval);
    if (a.save_at_interval == 1) {
      key_record(io, keyword(kSaveInterval));
      ask_values(io, kSaveEvery, a.nsave);
      int_record(io, a.nsave);
      warn(io, slips::save_interval(a.nsave));
    }
  }

  // Both descriptions read the same field and differ only in how a specified model shows in the
  // file: by its number for methods 4 to 6, by the nparams_total keyword for 7.
  ask_choice(io, a.method == 7 ? kInitialModelTempering : kInitialModel, a.init_mod_rand);
  if (a.init_mod_rand == 1) {
    int_record(io, a.init_mod_rand);
  } else {
    // The count follows from the answers of earlier sections, so those must be filled in first.
    // Methods 4 to 6 use it as it is.
    i32 count = implied(a).nparams;
    std::string_view counted_by = "nparams";
    if (a.method == 7) {
      /// Only a hint: a total below nparams is taken as typed.
      ask_values_numbered(io, kTotal, implied(a).nparams, a.nparams_total);
      // For method 7 and a typed total of 12 the file gets the keyword, 12, then 2 for the
      // specified model and the 12 values. The other methods write just the 2 and the values.
      key_record(io, keyword(kTotal));
      int_record(io, a.nparams_total);
      warn(io, slips::total_below_nparams(a.nparams_total, implied(a).nparams));
      count = a.nparams_total;
      counted_by = "nparams_total";
    }
    // Sized by count, which for method 7 is the typed total. If nparams is 10 and the total 8, a
    // warning is shown and 8 values are asked.
    a.init_model = list_array<double>(io, count);
    {
      // The inner braces end the life of c as soon as the values are read, before the records
      // below are written.
      CountedBy c(io, counted_by, count);
      ask_values_numbered(io, kInitialValues, count, a.init_model);
    }
    // Held back until the values are in, because for method 7 the keyword and the total have to
    // come before it.
    int_record(io, a.init_mod_rand);
    real_list_record(io, a.init_model.span());
  }

  if (a.method == 5) {
    ask_values(io, kBeginAdapt, a.begin_adapt);
    int_record(io, a.begin_adapt);
    // Needs nmodels from above. With 5000 models, beginning after model 5000 is warned about and
    // after 4999 is not.
    warn(io, slips::adaptation_after_last_model(a.begin_adapt, a.nmodels));
  }

  if (a.method == 7) {
    ask_choice(io, kLevels, a.nlevels);
    int_record(io, a.nlevels);
  }
}

std::span<const Question* const> search_method_questions() {
  // The initial-model question is listed in both its forms, which share one key, so the key alone
  // does not tell them apart.
  static constexpr const Question* kAll[] = {
      &kParameterFile,
      &kMethod,
      &kModels,
      &kProposalFile,
      &kSaveInterval,
      &kSaveEvery,
      &kInitialModel,
      &kInitialModelTempering,
      &kTotal,
      &kInitialValues,
      &kBeginAdapt,
      &kLevels};
  return kAll;
}

}  // namespace sections
