#include "sections/back.h"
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

// -- reading back ---------------------------------------------------------------

namespace {

void one_value_back(RecordSource& b, std::string_view field, std::string_view question,
                    double& value) {
  b.real_record(field, question, std::span<double>(&value, 1));
  b.answer(value);
  b.commit();
}

}  // namespace

void other_uncertainties_back(Answers& a, RecordSource& b) {
  const bool values = a.fit_sigma == 0;

  if (a.dattypes[dattype_dips] == 1) {
    if (values) one_value_back(b, "sigma_dip", "Enter Uncertainty in Dip Data: ", a.sigma_dip);
    if (b.next_key({"use_sigma_restored_dip", "the restored-state dips have their own uncertainty"},
                   "use_sigma_restored_dip",
                   "Do you want to include a separate uncertainty in the restored state dips? "
                   "(0/1)")) {
      a.use_sigma_restored_dip = 1;
      b.answer(1);
      b.int_record("use_sigma_restored_dip",
                   "Do you want to include a separate uncertainty in "
                   "the restored state dips? (0/1)",
                   Allowed{1, 1});
      b.commit();
      if (values)
        one_value_back(b, "sigma_restored_dip",
                       "Enter Uncertainty in Restored State Dip Data: ", a.sigma_restored_dip);
    } else {
      a.use_sigma_restored_dip = 0;
      b.answer(0);
    }
  }

  if (a.dattypes[dattype_terr] == 1 && values) {
    b.real_list("sigma_terr", "Enter Uncertainties in Terrace Data for all N terraces",
                a.sigma_terr);
    b.count_must_be(a.sigma_terr.size(), a.nterr, "nterr");
    b.answer(a.sigma_terr.span());
    b.commit();
    b.real_list("sigma_orig_elev",
                "Enter Uncertainty in all N Terrace Inner Edge Original Elevations",
                a.sigma_orig_elev);
    b.count_must_be(a.sigma_orig_elev.size(), a.nterr, "nterr");
    b.answer(a.sigma_orig_elev.span());
    b.commit();
  }

  if (a.dattypes[dattype_faultpts] == 1 && values)
    one_value_back(b, "sigma_fault", "Enter Uncertainty in Fault Point Data: ", a.sigma_fault);

  if (a.dattypes[dattype_beds_restored] == 1 && values) {
    if (a.sigma_xy_diff == 0) {
      one_value_back(b, "sigma_bed_restored",
                     "Enter Uncertainty in Restored Bed Data: ", a.sigma_bed_restored);
    } else if (a.sigma_xy_diff == 1) {
      /// Both records wait for the second answer.
      b.real_record("sigma_bed_restored_x", "Enter Uncertainty in Restored Bed Data (x position): ",
                    std::span<double>(&a.sigma_bed_restored_x, 1));
      b.real_record("sigma_bed_restored_y", "Enter Uncertainty in Restored Bed Data (y position): ",
                    std::span<double>(&a.sigma_bed_restored_y, 1));
      b.answer(a.sigma_bed_restored_x);
      b.answer(a.sigma_bed_restored_y);
      b.commit();
    }
  }
}

}  // namespace sections
