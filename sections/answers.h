#pragma once
/// The run state: every answer given so far and the values derived from
/// them. Every field starts at zero (names blank, arrays empty), so an empty
/// answer to a first question leaves a defined value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/array.h"
#include "text/name.h"

namespace sections {

using textio::Array;
using textio::Name;
using i32 = std::int32_t;
using i64 = std::int64_t;

/// Data type codes: the indexes of dattypes. Menu numbers 3 and 4 stand for
/// the codes 4 and 3.
inline constexpr int dattype_beds = 1;
inline constexpr int dattype_dips = 2;
inline constexpr int dattype_terr = 3;
inline constexpr int dattype_faultpts = 4;
inline constexpr int dattype_beds_restored = 5;

/// An existing-file answer: its name, the line of its record and what the
/// question asks for ("the bedding file").
struct NamedFile {
  Name name;
  std::size_t line = 0;
  std::string_view what;
};

struct Answers {
  // Run flow
  Name save_file;
  Name file_name;  ///< the last name accepted by an existing-file question
  Name errs_file_name;
  /// Every existing-file answer so far, for the warning about a file named
  /// twice.
  std::vector<NamedFile> files_named;

  // Data types and data files
  i32 ndatatypes = 0;
  Array<i32> datalist;
  std::array<i32, 6> dattypes{};  ///< indexed 1 to 5 by the codes above; [0] unused
  i32 has_growth = 0;
  i32 growth_slip_parameterization = 0;

  /// How many of the five data types are in use.
  int data_types_in_use() const {
    int n = 0;
    for (std::size_t t = 1; t <= 5; ++t) n += dattypes[t];
    return n;
  }

  // Fault tip
  i32 tiptosolve = 0;
  i32 constrain_nonparam_tip = 0;
  i32 constraint_type = 0;
  double np_tip_xmin = 0, np_tip_xmax = 0, np_tip_ymin = 0, np_tip_ymax = 0;
  double constraint_dip = 0;
  double constraint_intercept = 0;
  i32 tip_relative_to_line = 0;

  // Fault geometry
  i32 faulttype = 0;
  i32 decoly_at_tipy = 0;
  i32 bend_at_tipy = 0;
  i32 tipy_can_be_below_bend = 0;
  i32 fault_shape = 0;
  i32 ellipse_parameterization = 0;
  i32 nknots = 0;

  // Dimensions and backlimb
  i32 nangles = 0, nphi = 0, npovers = 0;
  i32 backlimb_fold_type = 0;

  // Kinematic constraints
  i32 tipy_above_bend = 0;
  i32 bend_tip_above = 0;
  i32 bend_start = 0;
  i32 phi_le_ramp = 0;
  i32 let_trishear_intersect_axes = 0;
  double intersect_elevation = 0;
  i32 final_tip_in_upper_segment = 0;
  i32 limit_fault_x_pts = 0;
  std::array<double, 2> fault_x_limits{};
  i32 fault_concave_up = 0;
  i32 constrain_backlimb_syncline = 0;
  double y_backlimb_syncline = 0;
  std::array<double, 2> x_backlimb_syncline_limits{};

  // Search method
  i32 method = 0;
  i64 nmodels = 0;
  i32 save_at_interval = 0;
  i32 nsave = 0;
  i32 init_mod_rand = 0;
  i32 nparams_total = 0;
  Array<double> init_model;
  i32 begin_adapt = 0;
  i32 nlevels = 0;

  // Objective function
  i32 fittype = 0;
  double regdip = 0;
  i32 limit_bed_dips = 0;
  i32 nbeds = 0;  ///< also answered again for the bed uncertainties
  Array<double> min_bed_dips, max_bed_dips;
  Array<double> intercepts;
  i32 fit_dips = 0;
  i32 n_bed_groups = 0;
  i32 bed_group_start = 0;
  i32 fit_beds = 0;
  i32 n_bed_segs = 0;

  // Age order and terraces
  i32 beds_age_order = 0;
  i32 beds_order_type = 0;
  std::array<double, 2> bed_domain_x{};
  i32 nterr = 0;
  Array<double> terr_dip_deg, terr_orig_elev;
  i32 terr_age_order = 0;

  // Result type
  i32 resulttype = 0;
  i32 fit_sigma = 0;  ///< stays 0 when never asked (result types 1 and 3)
  i32 propagate = 0;

  // Bed uncertainties
  i32 diff_sigma_bed = 0;
  i32 n_sigma_bed_groups = 0;
  i32 sigma_bed_group_start = 0;
  i32 sigma_xy_diff = 0;  ///< stays 0 when bed uncertainties are not asked
  Array<double> sigma_bed, sigma_bed_x, sigma_bed_y;

  // Correlation length
  i32 state_for_lc = 0;
  i32 fit_lc = 0;
  double lc = 0;

  // Other uncertainties
  double sigma_dip = 0;
  i32 use_sigma_restored_dip = 0;
  double sigma_restored_dip = 0;
  Array<double> sigma_terr, sigma_orig_elev;
  double sigma_fault = 0;
  double sigma_bed_restored = 0;
  double sigma_bed_restored_x = 0, sigma_bed_restored_y = 0;
};

}  // namespace sections
