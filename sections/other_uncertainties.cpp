#include "sections/sections.h"
#include "textio/questions.h"
#include "textio/records.h"

namespace sections {

using namespace textio;

void other_uncertainties(Answers& a, Dialogue& io) {
  const bool values = a.fit_sigma == 0;

  if (a.dattypes[dattype_dips] == 1) {
    if (values) {
      say(io, "Enter Uncertainty in Dip Data: ");
      read(io, a.sigma_dip);
      real_record(io.file, {a.sigma_dip});
    }
    /// Asked even when uncertainties are fitted: the choice is a setting,
    /// not a value.
    ask_choice(io, a.use_sigma_restored_dip,
               {"Do you want to include a separate uncertainty in the restored state dips "
                "(which will not be propagated through restoration)? (0/1) "},
               kYesNo, "Invalid Command", Again::all);
    if (a.use_sigma_restored_dip == 1) {
      key_record(io.file, "use_sigma_restored_dip");
      int_record(io.file, a.use_sigma_restored_dip);
      if (values) {
        say(io, "Enter Uncertainty in Restored State Dip Data: ");
        read(io, a.sigma_restored_dip);
        real_record(io.file, {a.sigma_restored_dip});
      }
    }
  }

  if (a.dattypes[dattype_terr] == 1 && values) {
    say(io, "Enter Uncertainties in Terrace Data for all ", a.nterr, " terraces: ");
    a.sigma_terr = Array<double>(a.nterr);
    read(io, a.sigma_terr);
    real_list_record(io.file, a.sigma_terr.span());

    say(io, "Enter Uncertainty in all ", a.nterr, " Terrace Inner Edge Original Elevations");
    a.sigma_orig_elev = Array<double>(a.nterr);
    read(io, a.sigma_orig_elev);
    real_list_record(io.file, a.sigma_orig_elev.span());
  }

  if (a.dattypes[dattype_faultpts] == 1 && values) {
    say(io, "Enter Uncertainty in Fault Point Data: ");
    read(io, a.sigma_fault);
    real_record(io.file, {a.sigma_fault});
  }

  if (a.dattypes[dattype_beds_restored] == 1 && values) {
    /// Without bed data sigma_xy_diff was never asked and stays 0.
    if (a.sigma_xy_diff == 0) {
      say(io, "Enter Uncertainty in Restored Bed Data: ");
      read(io, a.sigma_bed_restored);
      real_record(io.file, {a.sigma_bed_restored});
    } else if (a.sigma_xy_diff == 1) {
      say(io, "Enter Uncertainty in Restored Bed Data (x position): ");
      read(io, a.sigma_bed_restored_x);
      say(io, "Enter Uncertainty in Restored Bed Data (y position): ");
      read(io, a.sigma_bed_restored_y);
      real_record(io.file, {a.sigma_bed_restored_x});
      real_record(io.file, {a.sigma_bed_restored_y});
    } else {
      remark(io, "Invalid Command");
    }
  }
}

}  // namespace sections
