/*
 * Asks for the uncertainties of dips, terraces, fault points and restored beds, each only if that
 * data type is in use, and records them. When the uncertainties are themselves fitted, the values
 * are skipped and just the choice of a separate restored-dip uncertainty remains. The tables
 * describe the questions, other_uncertainties asks them in file order, and
 * other_uncertainties_questions lists them. Values that are not positive draw a warning after they
 * are recorded, so the warning does not alter the record.
 */
#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "sections/questions.h"
#include "sections/sections.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

constexpr std::string_view kDipLines[] = {"Enter Uncertainty in Dip Data: "};
constexpr Question kDip{
    .key = "sigma_dip", .field = "sigma_dip", .lines = kDipLines, .record = Record::real};

constexpr std::string_view kUseRestoredDipLines[] = {
    "Do you want to include a separate uncertainty in the restored state dips (which will not "
    "be propagated through restoration)? (0/1) "};
// Written only for a yes, ahead of the integer record; a no leaves no trace in the file.
constexpr Keyword kUseRestoredDipKeys[] = {
    {"use_sigma_restored_dip", "the restored-state dips have their own uncertainty"}};
/// A yes writes its keyword and then its integer record.
constexpr Question kUseRestoredDip{.key = "use_sigma_restored_dip",
                                   .field = "use_sigma_restored_dip",
                                   .kind = Kind::yes_no,
                                   .lines = kUseRestoredDipLines,
                                   .menu = kNoYes,
                                   .allowed = kYesNo,
                                   .error = "Invalid Command",
                                   .record = Record::int32,
                                   .keywords = kUseRestoredDipKeys,
                                   .written_again = "the restored-dip answer again, after its keyword"};

constexpr std::string_view kRestoredDipLines[] = {"Enter Uncertainty in Restored State Dip Data: "};
constexpr Question kRestoredDip{.key = "sigma_restored_dip",
                                .field = "sigma_restored_dip",
                                .lines = kRestoredDipLines,
                                .record = Record::real};

constexpr std::string_view kTerracesLines[] = {"Enter Uncertainties in Terrace Data for all ",
                                               " terraces: "};
// The number of terraces goes between the two pieces of wording: for 3 terraces it reads "for all
// 3 terraces: ".
constexpr Question kTerraces{.key = "sigma_terr",
                             .field = "sigma_terr",
                             .lines = kTerracesLines,
                             .numbered = true,
                             .record = Record::real_list};

constexpr std::string_view kElevationsLines[] = {"Enter Uncertainty in all ",
                                                 " Terrace Inner Edge Original Elevations"};
constexpr Question kElevations{.key = "sigma_orig_elev",
                               .field = "sigma_orig_elev",
                               .lines = kElevationsLines,
                               .numbered = true,
                               .record = Record::real_list};

constexpr std::string_view kFaultLines[] = {"Enter Uncertainty in Fault Point Data: "};
constexpr Question kFault{
    .key = "sigma_fault", .field = "sigma_fault", .lines = kFaultLines, .record = Record::real};

constexpr std::string_view kRestoredBedLines[] = {"Enter Uncertainty in Restored Bed Data: "};
// Used when one uncertainty serves both directions; the x and y questions below replace it when
// they differ.
constexpr Question kRestoredBed{.key = "sigma_bed_restored",
                                .field = "sigma_bed_restored",
                                .lines = kRestoredBedLines,
                                .record = Record::real};

constexpr std::string_view kRestoredBedXLines[] = {
    "Enter Uncertainty in Restored Bed Data (x position): "};
constexpr Question kRestoredBedX{.key = "sigma_bed_restored_x",
                                 .field = "sigma_bed_restored_x",
                                 .lines = kRestoredBedXLines,
                                 .record = Record::real};

constexpr std::string_view kRestoredBedYLines[] = {
    "Enter Uncertainty in Restored Bed Data (y position): "};
constexpr Question kRestoredBedY{.key = "sigma_bed_restored_y",
                                 .field = "sigma_bed_restored_y",
                                 .lines = kRestoredBedYLines,
                                 .record = Record::real};

/// The values, as warnings name them.
constexpr std::string_view kDipWhat = "the dip uncertainty";
constexpr std::string_view kRestoredDipWhat = "the restored dip uncertainty";
constexpr std::string_view kTerracesWhat = "the terrace uncertainty";
constexpr std::string_view kElevationsWhat = "the terrace elevation uncertainty";
constexpr std::string_view kFaultWhat = "the fault point uncertainty";
constexpr std::string_view kRestoredBedWhat = "the restored bed uncertainty";
constexpr std::string_view kRestoredBedXWhat = "the restored bed uncertainty in x";
constexpr std::string_view kRestoredBedYWhat = "the restored bed uncertainty in y";

}  // namespace

// The blocks run in the order dips, terraces, fault points, restored beds, and that is the order
// of the records. Each tests its own data type, so any combination can occur. The data types,
// fit_sigma, nterr and sigma_xy_diff must be settled before the call, as none of them is asked
// here.
void other_uncertainties(Answers& a, Dialogue& io) {
  // True when the user supplies the numbers, that is when fit_sigma is 0; any other value leaves
  // them to the fit.
  const bool values = a.fit_sigma == 0;

  if (a.dattypes[dattype_dips] == 1) {
    if (values) {
      ask_values(io, kDip, a.sigma_dip);
      real_record(io, {a.sigma_dip});
      // Comes after the record: a zero or negative uncertainty is pointed out, not asked for again
      // here.
      warn(io, slips::not_positive(kDipWhat, a.sigma_dip));
    }
    /// Asked even when uncertainties are fitted: the choice is a setting,
    /// not a value.
    ask_choice(io, kUseRestoredDip, a.use_sigma_restored_dip);
    // A yes gives two records, the keyword and then the integer 1. The restored-dip value follows
    // only if values are supplied, so with fitted uncertainties these two stand alone.
    if (a.use_sigma_restored_dip == 1) {
      key_record(io, keyword(kUseRestoredDip));
      int_record(io, a.use_sigma_restored_dip);
      if (values) {
        ask_values(io, kRestoredDip, a.sigma_restored_dip);
        real_record(io, {a.sigma_restored_dip});
        warn(io, slips::not_positive(kRestoredDipWhat, a.sigma_restored_dip));
      }
    }
  }

  if (a.dattypes[dattype_terr] == 1 && values) {
    // Covers both lists below, since each has one value per terrace. The count was fixed earlier,
    // so each list has to fit it and cannot set it.
    const CountedBy by(io, "nterr");
    /// Each list's prompt goes out before its memory is taken.
    begin(io, kTerraces);
    // The steps are spelled out singly so that the array can be made between the prompt and the
    // read. The read fills it, so it must have its nterr places by then.
    prompt(io, kTerraces, a.nterr);
    a.sigma_terr = list_array<double>(io, a.nterr);
    read(io, a.sigma_terr);
    real_list_record(io, a.sigma_terr.span());
    warn(io, slips::not_positive(kTerracesWhat, a.sigma_terr.span()));

    // The same steps for the second list, started only after the first is recorded; the file holds
    // the terrace uncertainties first and the elevation ones after them.
    begin(io, kElevations);
    prompt(io, kElevations, a.nterr);
    a.sigma_orig_elev = list_array<double>(io, a.nterr);
    read(io, a.sigma_orig_elev);
    real_list_record(io, a.sigma_orig_elev.span());
    warn(io, slips::not_positive(kElevationsWhat, a.sigma_orig_elev.span()));
  }

  // A single value for all fault points, so no count is involved.
  if (a.dattypes[dattype_faultpts] == 1 && values) {
    ask_values(io, kFault, a.sigma_fault);
    real_record(io, {a.sigma_fault});
    warn(io, slips::not_positive(kFaultWhat, a.sigma_fault));
  }

  if (a.dattypes[dattype_beds_restored] == 1 && values) {
    /// Without bed data sigma_xy_diff was never asked and stays 0.
    if (a.sigma_xy_diff == 0) {
      ask_values(io, kRestoredBed, a.sigma_bed_restored);
      real_record(io, {a.sigma_bed_restored});
      warn(io, slips::not_positive(kRestoredBedWhat, a.sigma_bed_restored));
    } else if (a.sigma_xy_diff == 1) {
      // Both directions are asked, and warned about, before either is written. A warning on x
      // therefore appears before the question on y.
      ask_values(io, kRestoredBedX, a.sigma_bed_restored_x);
      warn(io, slips::not_positive(kRestoredBedXWhat, a.sigma_bed_restored_x));
      ask_values(io, kRestoredBedY, a.sigma_bed_restored_y);
      warn(io, slips::not_positive(kRestoredBedYWhat, a.sigma_bed_restored_y));
      // Two records of one value each, x first, and not one record of two values. Each matches one
      // question, which keeps answers and records in step when the file is read back.
      real_record(io, {a.sigma_bed_restored_x});
      real_record(io, {a.sigma_bed_restored_y});
    } else {
      // For a value other than 0 or 1 nothing is asked or recorded; the remark is all that
      // happens.
      remark(io, "Invalid Command");
    }
  }
}

// Lists every question described above, in the order they are asked, including those that a given
// run skips.
std::span<const Question* const> other_uncertainties_questions() {
  // Static, so that the span handed out stays valid after the return.
  static constexpr const Question* kAll[] = {
      &kDip,
      &kUseRestoredDip,
      &kRestoredDip,
      &kTerraces,
      &kElevations,
      &kFault,
      &kRestoredBed,
      &kRestoredBedX,
      &kRestoredBedY};
  return kAll;
}

}  // namespace sections
