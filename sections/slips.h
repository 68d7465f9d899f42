#pragma once
/// Likely slips: values the questions accept but that cannot be meant (a
/// minimum above its maximum, a data file named twice, a folder where a
/// file is wanted). Each check takes the values and returns the warning's
/// text, empty when there is none. The wizard shows it at a terminal as
/// the answer is taken, and the explainer puts it on the record's line, so
/// both say the same words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sections/answers.h"

namespace sections::slips {

/// A name as the warnings show it: in single quotes, control bytes as \xNN.
std::string shown_name(std::string_view name);

// -- names and files

/// A name of 50 bytes: a longer one was cut to them. Only a file
/// can tell: at a terminal a longer name is not taken.
std::string full_name(const Name& name);
/// An existing-file answer that is a folder, seen from here.
std::string folder(const Name& name);
/// Whether two names are one file: the same text, or the same file here.
bool same_file(const Name& a, const Name& b);
/// An existing-file answer that names the options file, or a file an
/// earlier existing-file answer named.
std::string named_before(const Name& name, const Name& options_file,
                         std::span<const NamedFile> earlier);
/// The results file: the options file itself, or an input named before.
std::string results_file(const Name& name, const Name& options_file,
                         std::span<const NamedFile> earlier);

// -- limits and values

/// "the minimum WHAT, MIN, is above its maximum, MAX".
std::string min_above_max(std::string_view what, double min, double max);
/// Per-bed limits: the first bed whose minimum is above its maximum.
std::string min_above_max_per_bed(std::string_view what, std::span<const double> min,
                                  std::span<const double> max);
/// A value that must be positive: an uncertainty, a correlation length.
std::string not_positive(std::string_view what, double v);
/// The same for each value of a list, the first named with its place.
std::string not_positive(std::string_view what, std::span<const double> values);

// -- counts

/// A run of no models.
std::string no_models(std::int64_t nmodels);
/// The adapted covariance matrix taken into use after the last model.
std::string adaptation_after_last_model(std::int32_t begin_adapt, std::int64_t nmodels);
/// Every n-th model saved, n not positive.
std::string save_interval(std::int32_t nsave);
/// A total of model parameters below what the fault settings take.
std::string total_below_nparams(std::int32_t total, std::int32_t nparams);
/// The first bed of group `group`: below 1, not after the first bed of
/// the group before (previous, from group 2 on), or beyond the number of
/// beds when an earlier answer gave it (nbeds above 0).
std::string group_start(std::int64_t group, std::int32_t start,
                        std::optional<std::int32_t> previous, std::int32_t nbeds = 0);

// -- the warnings of whole answers, for both the asking and the reading back

/// An existing-file answer just taken, its record at line (what: "the
/// bedding file"); remembered in a.files_named for the answers after it.
std::vector<std::string> existing_file(Answers& a, std::size_t line, std::string_view what);
/// The results-file answer.
std::vector<std::string> results_file(const Answers& a);

}  // namespace sections::slips
