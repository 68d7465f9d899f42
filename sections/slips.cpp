/*
 * Builds the texts of the warnings about answers that are accepted but doubtful. The checks return
 * an empty string when there is nothing to say, and the two functions at the end gather the
 * non-empty ones for a whole file answer. Names are compared through the file system as well as by
 * text, so the outcome can depend on the machine this runs on. Shared state is limited to
 * a.files_named, which existing_file extends and later file checks search.
 */
#include "sections/slips.h"

#include <sys/stat.h>

#include "text/answer_text.h"

namespace sections::slips {

namespace {

using textio::real_answer;

/// The file a name stands for here, when there is one.
bool stat_of(const Name& name, struct stat& st) {
  const std::string_view n = name.trimmed();
  // A name with a NUL byte inside is turned down because c_str() would end at that byte and stat
  // would look up a different, shorter name.
  if (n.empty() || n.find('\0') != std::string_view::npos) return false;
  return ::stat(std::string(n).c_str(), &st) == 0;
}

void add(std::vector<std::string>& to, std::string text) {
  if (!text.empty()) to.push_back(std::move(text));
}

/// The first of values that is not above 0 (NaN included), and how many
/// more there are.
struct Found {
  std::size_t first = 0;
  std::size_t more = 0;
  bool any = false;
};

// Calls bad once for each index from 0 to n - 1. If indexes 1, 4 and 5 are bad, first is 1 and
// more is 2. first means nothing unless any is set.
template <class Bad>
Found find_bad(std::size_t n, Bad bad) {
  Found f;
  for (std::size_t i = 0; i < n; ++i) {
    if (!bad(i)) continue;
    if (f.any) {
      ++f.more;
    } else {
      f.first = i;
      f.any = true;
    }
  }
  return f;
}

std::string and_more(std::size_t more) {
  return more == 0 ? "" : " (and " + std::to_string(more) + " more)";
}

}  // namespace

std::string shown_name(std::string_view name) {
  return "'" + textio::escaped(name, textio::Escape::name) + "'";
}

std::string full_name(const Name& name) {
  // Trailing padding does not count: only a trimmed name that reaches kNameLength gives the
  // warning.
  if (name.trimmed().size() < textio::kNameLength) return {};
  return shown_name(name.trimmed()) +
         " fills all 50 bytes a name keeps: a longer name was probably cut to it";
}

std::string folder(const Name& name) {
  struct stat st{};
  // A name that cannot be looked up gives no warning here.
  if (!stat_of(name, st) || !S_ISDIR(st.st_mode)) return {};
  return shown_name(name.trimmed()) + " is a folder, not a file";
}

bool same_file(const Name& a, const Name& b) {
  if (a.trimmed().empty() || b.trimmed().empty()) return false;
  // Equal text is enough, even when no such file exists. Otherwise both must exist and share
  // device and inode, which also catches links and different spellings of one path. Two empty
  // names are never the same file.
  if (a.trimmed() == b.trimmed()) return true;
  struct stat sa{}, sb{};
  return stat_of(a, sa) && stat_of(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string named_before(const Name& name, const Name& options_file,
                         std::span<const NamedFile> earlier) {
  // The options file is tested first, so it is the one reported if an earlier answer named it too.
  if (same_file(name, options_file)) return shown_name(name.trimmed()) + " is the options file itself";
  for (const NamedFile& f : earlier)
    if (same_file(name, f.name))
      return shown_name(name.trimmed()) + " is also " + std::string(f.what) + ", named at line " +
             std::to_string(f.line);
  return {};
}

std::string results_file(const Name& name, const Name& options_file,
                         std::span<const NamedFile> earlier) {
  const std::string shown = "the results file " + shown_name(name.trimmed());
  if (same_file(name, options_file))
    return shown + " is the options file itself: the results would overwrite it";
  for (const NamedFile& f : earlier)
    if (same_file(name, f.name))
      return shown + " is " + std::string(f.what) + ", named at line " + std::to_string(f.line) +
             ": the results would overwrite it";
  return {};
}

std::string min_above_max(std::string_view what, double min, double max) {
  // Written as a negated comparison so that a NaN limit gives no warning; equal limits give none
  // either.
  if (!(min > max)) return {};
  return "the minimum " + std::string(what) + ", " + real_answer(min) + ", is above its maximum, " +
         real_answer(max);
}

std::string min_above_max_per_bed(std::string_view what, std::span<const double> min,
                                  std::span<const double> max) {
  // The shorter list sets the range, so neither span is read past its end.
  const std::size_t n = min.size() < max.size() ? min.size() : max.size();
  const Found f = find_bad(n, [&](std::size_t i) { return min[i] > max[i]; });
  if (!f.any) return {};
  return "the minimum " + std::string(what) + " of bed " + std::to_string(f.first + 1) + ", " +
         real_answer(min[f.first]) + ", is above its maximum, " + real_answer(max[f.first]) +
         and_more(f.more);
}

std::string not_positive(std::string_view what, double v) {
  // NaN fails this test and is warned about, as are 0 and negative values.
  if (v > 0) return {};
  return std::string(what) + " is " + real_answer(v) + ", not positive";
}

std::string not_positive(std::string_view what, std::span<const double> values) {
  // A lone value is named without its place, which avoids "1 of 1". For the values 3, 0 and -2 the
  // text names number 2 of 3 and ends with "(and 1 more)".
  if (values.size() == 1) return not_positive(what, values[0]);
  const Found f = find_bad(values.size(), [&](std::size_t i) { return !(values[i] > 0); });
  if (!f.any) return {};
  return std::string(what) + " " + std::to_string(f.first + 1) + " of " +
         std::to_string(values.size()) + " is " + real_answer(values[f.first]) + ", not positive" +
         and_more(f.more);
}

std::string no_models(std::int64_t nmodels) {
  if (nmodels > 0) return {};
  return "a run of " + std::to_string(nmodels) + " models runs no model";
}

// Model counts of 0 or below are left to no_models, so one slip does not give two warnings.
std::string adaptation_after_last_model(std::int32_t begin_adapt, std::int64_t nmodels) {
  /// A run of no models has its own warning.
  if (nmodels <= 0 || begin_adapt < nmodels) return {};
  return "adaptation begins after model " + std::to_string(begin_adapt) +
         ", but the run has only " + std::to_string(nmodels) +
         " models: the adapted covariance matrix is never used";
}

std::string save_interval(std::int32_t nsave) {
  if (nsave > 0) return {};
  return "the save interval is " + std::to_string(nsave) + ", not positive";
}

std::string total_below_nparams(std::int32_t total, std::int32_t nparams) {
  if (total >= nparams) return {};
  return "a total of " + std::to_string(total) + " model parameters is below the " +
         std::to_string(nparams) + " the fault settings take";
}

std::string group_start(std::int64_t group, std::int32_t start,
                        std::optional<std::int32_t> previous, std::int32_t nbeds) {
  const std::string head =
      "group " + std::to_string(group) + " starts at bed " + std::to_string(start);
  // The tests run in this order and the first that fails gives the text. With 10 beds, a start of
  // 12 is reported as beyond the beds even if it also fails to follow the previous group. An nbeds
  // of 0 means the number is not known and skips that test.
  if (start < 1) return head + ", but beds are numbered from 1";
  if (nbeds > 0 && start > nbeds)
    return head + ", but there are " + std::to_string(nbeds) + " beds";
  if (previous && start <= *previous)
    return head + ", not after the first bed of group " + std::to_string(group - 1) + ", " +
           std::to_string(*previous);
  return {};
}

std::vector<std::string> existing_file(Answers& a, std::size_t line, std::string_view what) {
  std::vector<std::string> w;
  add(w, folder(a.file_name));
  add(w, named_before(a.file_name, a.save_file, a.files_named));
  // Must stay after named_before: if the name were added first, it would be found in the list and
  // reported as a repeat of itself.
  a.files_named.push_back(NamedFile{a.file_name, line, what});
  return w;
}

std::vector<std::string> results_file(const Answers& a) {
  std::vector<std::string> w;
  add(w, folder(a.errs_file_name));
  // Calls the overload that takes names and returns one string. Nothing is added to files_named
  // here, as a is const.
  add(w, results_file(a.errs_file_name, a.save_file, a.files_named));
  return w;
}

}  // namespace sections::slips
