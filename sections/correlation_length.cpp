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

}  // namespace sections
