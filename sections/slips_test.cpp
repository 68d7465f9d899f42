/*
 * Checks the functions that word a message for a doubtful answer, or give back nothing when the
 * answer is fine. Checks on plain values run from one table of calls and expected texts. Checks on
 * names run inside a real temporary folder, because their results depend on what is on disk and on
 * the current directory. The last test carries one Answers object through a run of calls, where
 * each call to existing_file adds to the record that later calls, and results_file, compare
 * against, so its steps cannot be reordered.
 */
#include "sections/slips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace sections::slips {
namespace {

namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Each check with values that are slips and values next to them that are
/// not: the text, or nothing.
TEST(Slips, ValuesAndCounts) {
  // Paired with dips_max by position: bed 2 (30 over 20) and bed 4 (7 over 6) are wrong, while bed
  // 3 is equal and passes. The message therefore names bed 2 and adds "and 1 more".
  const std::vector<double> dips_min = {-10, 30, 5, 7};
  const std::vector<double> dips_max = {10, 20, 5, 6};
  // Serves as both minimum and maximum in the per-bed case, so each pair is equal and nothing is
  // reported.
  const std::vector<double> fine = {1, 0.5};
  // Three of the four fail, as NaN counts as not positive too: the message gives position 2 of 4
  // and "and 2 more".
  const std::vector<double> some_zero = {1, 0, -2, kNaN};
  const std::vector<double> one_zero = {0};
  struct Case {
    const char* what;
    std::function<std::string()> check;
    std::string want;
  };
  // The lambdas that capture do so by reference, so the vectors above must outlive the loop that
  // calls them. Neighbouring rows pin the boundaries: adaptation after model 500 of 500 is
  // reported, after 499 it is not. In the row with 3000000000 models, a count cut to a signed 32
  // bits would turn negative and wrongly give the message.
  const std::vector<Case> cases = {
      {"min above max", [] { return min_above_max("x of the tip box", 10, 0); },
       "the minimum x of the tip box, 10, is above its maximum, 0"},
      {"min equal to max", [] { return min_above_max("x of the tip box", 5, 5); }, ""},
      {"min below max", [] { return min_above_max("x", -1, 1); }, ""},
      {"limits not numbers", [] { return min_above_max("x", kNaN, 0); }, ""},
      {"limits shown exactly", [] { return min_above_max("x", 0.1, -1e300); },
       "the minimum x, 0.1, is above its maximum, -1e+300"},
      {"per bed: the first and how many more",
       [&] { return min_above_max_per_bed("restored dip", dips_min, dips_max); },
       "the minimum restored dip of bed 2, 30, is above its maximum, 20 (and 1 more)"},
      {"per bed: none", [&] { return min_above_max_per_bed("restored dip", fine, fine); }, ""},
      {"uncertainty zero", [] { return not_positive("the dip uncertainty", 0.0); },
       "the dip uncertainty is 0, not positive"},
      {"uncertainty negative zero", [] { return not_positive("the dip uncertainty", -0.0); },
       "the dip uncertainty is -0, not positive"},
      {"uncertainty not a number", [] { return not_positive("the dip uncertainty", kNaN); },
       "the dip uncertainty is NaN, not positive"},
      {"uncertainty tiny but positive",
       [] { return not_positive("the dip uncertainty", 4.9e-324); }, ""},
      {"list: the first and how many more",
       [&] { return not_positive("the bed uncertainty", some_zero); },
       "the bed uncertainty 2 of 4 is 0, not positive (and 2 more)"},
      {"list of one reads as one value",
       [&] { return not_positive("the bed uncertainty", one_zero); },
       "the bed uncertainty is 0, not positive"},
      {"list: none", [&] { return not_positive("the bed uncertainty", fine); }, ""},
      {"empty list", [] { return not_positive("x", std::vector<double>{}); }, ""},
      {"no models", [] { return no_models(0); }, "a run of 0 models runs no model"},
      {"negative models", [] { return no_models(-5); }, "a run of -5 models runs no model"},
      {"one model", [] { return no_models(1); }, ""},
      {"adaptation after the last model", [] { return adaptation_after_last_model(1000, 500); },
       "adaptation begins after model 1000, but the run has only 500 models: the adapted "
       "covariance matrix is never used"},
      {"adaptation after exactly the last model",
       [] { return adaptation_after_last_model(500, 500); },
       "adaptation begins after model 500, but the run has only 500 models: the adapted "
       "covariance matrix is never used"},
      {"adaptation before the last model", [] { return adaptation_after_last_model(499, 500); },
       ""},
      {"adaptation beyond 4 bytes of models",
       [] { return adaptation_after_last_model(2147483647, 3000000000); }, ""},
      {"no models: warned once, not again for adaptation",
       [] { return adaptation_after_last_model(0, 0); }, ""},
      {"save interval zero", [] { return save_interval(0); },
       "the save interval is 0, not positive"},
      {"save interval one", [] { return save_interval(1); }, ""},
      {"total below nparams", [] { return total_below_nparams(5, 7); },
       "a total of 5 model parameters is below the 7 the fault settings take"},
      {"total at nparams", [] { return total_below_nparams(7, 7); }, ""},
      {"first group before bed 1", [] { return group_start(1, 0, std::nullopt); },
       "group 1 starts at bed 0, but beds are numbered from 1"},
      {"group not after the one before", [] { return group_start(3, 4, 4); },
       "group 3 starts at bed 4, not after the first bed of group 2, 4"},
      {"group before the one before", [] { return group_start(2, 2, 5); },
       "group 2 starts at bed 2, not after the first bed of group 1, 5"},
      {"groups in order", [] { return group_start(2, 6, 5); }, ""},
      {"group beyond the beds counted", [] { return group_start(2, 6, 5, 5); },
       "group 2 starts at bed 6, but there are 5 beds"},
      {"group at the last bed counted", [] { return group_start(2, 5, 4, 5); }, ""},
      {"first group at bed 3", [] { return group_start(1, 3, std::nullopt); }, ""},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the label tells
  // which row failed.
  for (const Case& c : cases) EXPECT_EQ(c.check(), c.want) << c.what;
}

/// A folder with a file, a folder and a link to the file, entered for a
/// test and left after it.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the directory changes below, or TearDown would have nowhere to return
    // to.
    old_ = fs::current_path();
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the path, so leftovers are cleared first.
    root_ = fs::temp_directory_path() / ("slips-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    // The relative names from here on, in the tests as well, resolve against this folder.
    fs::current_path(root_);
    std::ofstream("bed.txt") << "1\n";
    std::ofstream("dip.txt") << "1\n";
    // The relative target is resolved from the link's own folder, so link.txt leads to bed.txt in
    // root_.
    fs::create_symlink("bed.txt", "link.txt");
  }
  void TearDown() override {
    // Leave before deleting: a process whose current directory is gone would fail when the next
    // SetUp asks for it.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  fs::path old_, root_;
};

TEST_F(Files, NamesAndFolders) {
  const Name fifty(std::string(50, 'a'));
  EXPECT_EQ(full_name(fifty), "'" + std::string(50, 'a') +
                                  "' fills all 50 bytes a name keeps: a longer name was "
                                  "probably cut to it");
  // One byte short of the limit, so nothing can have been cut.
  EXPECT_EQ(full_name(Name(std::string(49, 'a'))), "");
  // 1 + 1 + 48 bytes make 50 again. The escape byte is shown as the four characters \x1b, so the
  // first 8 characters are the quote, a, those four and two b's. The literal ends before the b's
  // because a hex escape would take them in as further digits.
  EXPECT_EQ(full_name(Name("a\x1b" + std::string(48, 'b'))).substr(0, 8), "'a\\x1bbb");

  EXPECT_EQ(folder(Name("data")), "'data' is a folder, not a file");
  EXPECT_EQ(folder(Name("data/")), "'data/' is a folder, not a file");
  EXPECT_EQ(folder(Name("bed.txt")), "");
  // A name that does not exist is no folder, so this check stays silent about it.
  EXPECT_EQ(folder(Name("missing")), "");
  EXPECT_EQ(folder(Name("")), "");

  // One file by two names is the same file; blank names are no file.
  EXPECT_TRUE(same_file(Name("bed.txt"), Name("./bed.txt")));
  EXPECT_TRUE(same_file(Name("bed.txt"), Name("link.txt")));
  // Neither name exists, so there is no file on disk to compare; equal names must still count as
  // the same.
  EXPECT_TRUE(same_file(Name("gone.txt"), Name("gone.txt")));
  EXPECT_FALSE(same_file(Name("bed.txt"), Name("dip.txt")));
  EXPECT_FALSE(same_file(Name(""), Name("")));
}

/// The whole answers: each existing-file answer is checked against the ones
/// before it, and the results file against all of them and the options file.
TEST_F(Files, FilesNamedTwice) {
  Answers a;
  // Set before the first call, since later answers are compared with this name.
  a.save_file = Name("opts.txt");
  std::ofstream("opts.txt") << "";
  a.file_name = Name("bed.txt");
  EXPECT_TRUE(existing_file(a, 3, "the bedding file").empty());
  a.file_name = Name("./bed.txt");
  EXPECT_EQ(existing_file(a, 4, "the dip file"),
            std::vector<std::string>{"'./bed.txt' is also the bedding file, named at line 3"});
  a.file_name = Name("data");
  EXPECT_EQ(existing_file(a, 9, "the parameter file"),
            std::vector<std::string>{"'data' is a folder, not a file"});
  a.file_name = Name("opts.txt");
  EXPECT_EQ(existing_file(a, 10, "the proposal distribution file"),
            std::vector<std::string>{"'opts.txt' is the options file itself"});
  // Four calls leave four entries, so an answer that drew a message is recorded as well. ASSERT
  // because the next line indexes the list.
  ASSERT_EQ(a.files_named.size(), 4u);
  EXPECT_EQ(a.files_named[1].line, 4u);

  a.errs_file_name = Name("results.txt");
  EXPECT_TRUE(results_file(a).empty());
  a.errs_file_name = Name("link.txt");
  EXPECT_EQ(results_file(a), std::vector<std::string>{
                                 "the results file 'link.txt' is the bedding file, named at line "
                                 "3: the results would overwrite it"});
  a.errs_file_name = Name("./opts.txt");
  EXPECT_EQ(results_file(a), std::vector<std::string>{
                                 "the results file './opts.txt' is the options file itself: the "
                                 "results would overwrite it"});
  // A name of 50 characters is only the file's to tell (a person at a
  // terminal cannot give a longer one); a folder is the answer's.
  fs::create_directories(std::string(50, 'r'));
  a.errs_file_name = Name(std::string(50, 'r'));
  const std::vector<std::string> folder_only = results_file(a);
  ASSERT_EQ(folder_only.size(), 1u);
  EXPECT_NE(folder_only[0].find("is a folder, not a file"), std::string::npos);
  EXPECT_NE(full_name(a.errs_file_name).find("fills all 50 bytes"), std::string::npos);
}

}  // namespace
}  // namespace sections::slips
