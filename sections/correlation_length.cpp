#include "sections/back.h"
#include "sections/sections.h"
#include "sections/shared.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

void correlation_length(Answers& a, Dialogue& io) {
  ask_choice(io, a.state_for_lc,
             {"Note: Only point data (beds) will be affected by correlation length.",
              "    Dips and other data will still be considered uncorrelated.",
              "Do you want to calculate correlation matrix based on (1) deformed state or "
              "(2) restored state bed length?"},
             Allowed{1, 2}, "Invalid Command", Again::none);
  key_record(io.file, a.state_for_lc == 1 ? "Lc_deformed_state" : "Lc_restored_state");

  ask_choice(io, a.fit_lc,
             {"Do you want to fit for the correlation length as a model parameter? (0/1)"}, kYesNo,
             "Invalid Command", Again::none);
  if (a.fit_lc == 1) {
    key_record(io.file, "fit_Lc");
  } else {
    say(io, "Enter correlation length for bed data: ");
    read(io, a.lc);
    real_record(io.file, {a.lc});
  }

  if (a.resulttype != 5 || a.fit_sigma == 1) return;

  /// The correlated values overwrite the uncorrelated ones, which are
  /// already in the file. Two of the prompts have no blank after
  /// "(Correlated)"; the wording is part of the dialogue, keep it.
  ask_bed_values(a, io,
                 {"Enter Second (Correlated)Uncertainty in Bed Data",
                  "Enter Second (Correlated) Uncertainty in Bed Data",
                  "Enter Second (Correlated) Uncertainty in Bed Data (x position)",
                  "Enter Second (Correlated) Uncertainty in Bed Data (y position)"},
                 false);  // the first pair already carried the sigma_xy_diff record
}

// -- reading back ---------------------------------------------------------------

void correlation_length_back(Answers& a, RecordSource& b) {
  const int state = b.key_of(
      {{"Lc_deformed_state", "the correlation matrix uses the bed length in the deformed state"},
       {"Lc_restored_state", "the correlation matrix uses the bed length in the restored state"}},
      "state_for_lc",
      "Do you want to calculate correlation matrix based on (1) deformed state or (2) restored "
      "state bed length?");
  a.state_for_lc = state + 1;
  b.answer(a.state_for_lc);
  b.commit();

  /// Fitted, the length is a keyword; given, it is the only record.
  if (b.next_key({"fit_Lc", "the correlation length is fitted as a model parameter"}, "fit_lc",
                 "Do you want to fit for the correlation length as a model parameter? (0/1)")) {
    a.fit_lc = 1;
    b.answer(1);
    b.commit();
  } else {
    a.fit_lc = 0;
    b.answer(0);
    b.real_record("lc", "Enter correlation length for bed data: ", std::span<double>(&a.lc, 1));
    b.answer(a.lc);
    b.commit();
  }

  if (a.resulttype != 5 || a.fit_sigma == 1) return;
  /// The second values have the lengths of the first.
  const i32 count = bed_uncertainty_count(a);
  if (a.sigma_xy_diff == 0) {
    b.real_list("sigma_bed", "Enter Second (Correlated) Uncertainty in Bed Data", a.sigma_bed);
    b.count_must_be(a.sigma_bed.size(), count, "as many as the first uncertainties");
    b.answer(a.sigma_bed.span());
    b.commit();
    return;
  }
  b.real_list("sigma_bed_x", "Enter Second (Correlated) Uncertainty in Bed Data (x position)",
              a.sigma_bed_x);
  b.count_must_be(a.sigma_bed_x.size(), count, "as many as the first uncertainties");
  b.real_list("sigma_bed_y", "Enter Second (Correlated) Uncertainty in Bed Data (y position)",
              a.sigma_bed_y);
  b.count_must_be(a.sigma_bed_y.size(), count, "as many as the first uncertainties");
  b.answer(a.sigma_bed_x.span());
  b.answer(a.sigma_bed_y.span());
  b.commit();
}

}  // namespace sections
