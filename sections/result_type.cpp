/*
 * Asks which result the run is to calculate and, for the probabilities, whether to fit the data
 * uncertainties and propagate errors. The constants describe each question's wording, allowed
 * range and record; result_type asks them in order and adds the tests that depend on earlier
 * answers. The method and the data types must therefore be in the Answers before it runs. A
 * refused choice writes no integer record here: the loop asks again, and the record goes out once
 * a choice is accepted.
 */
#include <string_view>
#include <vector>

#include "dialogue/note.h"
#include "dialogue/question_kinds.h"
#include "dialogue/write_record.h"
#include "records/records.h"
#include "sections/questions.h"
#include "sections/sections.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kResultLines[] = {"Results To Calculate: "};
constexpr MenuItem kResultItems[] = {
    {1, "RMS Error"},
    {2, "Probability (unnormalized) for uncorrelated data"},
    {3, "Chi-square statistic (Quorvan, 2005)"},
    {4, "Probability (unnormalized) for data correlated along a bed"},
    {5, "Uncorrelated and correlated probability along a bed (combination of 1 and 4)"}};
/// The combination propagates only part of the error. Its advice is shown
/// as a prompt line: a stop at the next question names it.
constexpr std::string_view kCombinationCaution[] = {
    "Warning: Second (correlated) error will not be propagated."};
constexpr std::string_view kCombinationAdvice[] = {
    "It is recommended not to use error propagation with this option, as it will only "
    "appply to the uncorrelated error."};
constexpr Note kResultNotes[] = {
    {.answer = 5, .lines = kCombinationCaution},
    {.answer = 5, .lines = kCombinationAdvice, .starts_next = true}};
/// The wizard's own "1 and 4" means the probabilities of menu lines 2 and
/// 4; the listing says so beside it.
constexpr std::string_view kCombinationGloss = "that is, of result types 2 and 4";
/// The section refuses some of the allowed values as well, by the method
/// and the data types.
constexpr Question kResult{.key = "resulttype",
                           .field = "resulttype",
                           .kind = Kind::choice,
                           .lines = kResultLines,
                           .menu = {.items = kResultItems},
                           .notes = kResultNotes,
                           .allowed = {1, 5},
                           .error = "Invalid Command",
                           .record = Record::int32};

constexpr std::string_view kFitSigmaLines[] = {
    "Should data uncertainties be fit for as a model parameter? (0/1)"};
constexpr Keyword kFitSigmaKeys[] = {
    {"fit_sigma", "the data uncertainties are fitted as model parameters"}};
// There is no .record here because only a yes is written, as the fit_sigma keyword. kPropagate has
// one, since its 0 is written as well as its 1.
constexpr Question kFitSigma{.key = "fit_sigma",
                             .field = "fit_sigma",
                             .kind = Kind::yes_no,
                             .lines = kFitSigmaLines,
                             .menu = kNoYes,
                             .allowed = kYesNo,
                             .error = "Invalid Command",
                             .keywords = kFitSigmaKeys};

constexpr std::string_view kPropagateLines[] = {"Do you want to propagate errors? (0/1): "};
constexpr Question kPropagate{.key = "propagate",
                              .field = "propagate",
                              .kind = Kind::yes_no,
                              .lines = kPropagateLines,
                              .menu = kNoYes,
                              .allowed = kYesNo,
                              .error = "Invalid Command",
                              .record = Record::int32};

}  // namespace

void result_type(Answers& a, Dialogue& io) {
  // With beds in use this becomes {1, 2, 3, 4, 5}, without them it stays {1, 2, 3}.
  // kResult.allowed is 1 to 5 in both cases.
  std::vector<i32> offered = {1, 2, 3};
  /// The correlated measures only make sense along beds.
  if (a.dattypes[dattype_beds] == 1) offered.insert(offered.end(), {4, 5});
  // The loop has two ways out. The probabilities break, so the two questions after the loop
  // follow; the other measures return and skip them. After a refusal the body ends and the
  // question is asked again.
  for (;;) {
    ask_choice(io, kResult, a.resulttype, offered);
    const i32 r = a.resulttype;
    if (r == 2 || r == 4) {
      int_record(io, r);
      break;
    }
    if (r == 5) {
      notes(io, kResult, r);
      reading(io, menu_reading(kResult, r) + "  (" + std::string(kCombinationGloss) + ")");
      int_record(io, r);
      break;
    }
    /// The method test comes first, so it wins over the data-type tests.
    if (a.method > 3) {
      // Only answers 1 and 3 get this far. With method 5, an answer of 3 and fault points in use,
      // this message is the one given, not the chi-square one.
      refuse(io, "Error: For a Metropolis Algorithm you must choose probability",
             "the integer record resulttype, 2, 4 or 5 (a Metropolis-type method " +
                 std::to_string(a.method) + " takes a probability only)");
    } else if (r == 1 && a.data_types_in_use() > 1) {
      // With two data types in use an answer of 1 stops here, while 3 goes on to the fault-point
      // test alone.
      refuse(io, "Error: If fitting more than one data type, you must choose probability.",
             "the integer record resulttype, 2 to 5 (with more than one data type the RMS "
             "error is refused)");
    } else if (r == 3 && a.dattypes[dattype_faultpts] != 0) {
      refuse(io, "Chi squared is not supported for fault points.",
             "the integer record resulttype, 1, 2, 4 or 5 (chi-square is refused with points "
             "on a fault)");
    } else {
      int_record(io, r);
      return;  // no uncertainties for the non-probability measures
    }
  }

  // Reached by the breaks only. For results 1 and 3, fit_sigma and propagate keep the values they
  // had before this section.
  ask_choice(io, kFitSigma, a.fit_sigma);
  if (a.fit_sigma == 1) key_record(io, keyword(kFitSigma));

  ask_choice(io, kPropagate, a.propagate);
  int_record(io, a.propagate);
}

std::span<const Question* const> result_type_questions() {
  // Static, so the pointers the returned span refers to outlive the call.
  static constexpr const Question* kAll[] = {
      &kResult,
      &kFitSigma,
      &kPropagate};
  return kAll;
}

}  // namespace sections
