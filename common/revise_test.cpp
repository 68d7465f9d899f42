// Revising a file by key: each --set lands on its own question whatever the
// branches, is checked as that question checks a typed answer, and a
// revision that cannot be carried out whole writes nothing.

#include "common/revise.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run.h"
#include "readback/read_back.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace app {
namespace {

const fs::path kTypical = fs::path(DIALOGUE_DIR) / "full-typical";

/// A fixture's answers with line n (from 1) replaced.
std::string answers_with(const fs::path& dialogue, std::size_t n, const std::string& line) {
  std::string answers = fixture::slurp(dialogue / "answers");
  std::size_t at = 0;
  for (std::size_t i = 1; i < n; ++i) at = answers.find('\n', at) + 1;
  const std::size_t end = answers.find('\n', at);
  return answers.replace(at, end - at, line);
}

/// The typical run's answers with line n (from 1) replaced.
std::string typical_with(std::size_t n, const std::string& line) {
  return answers_with(kTypical, n, line);
}

/// What the wizard writes for these answers, as the options file.
std::string piped(const std::string& answers) {
  std::string console, diagnostic;
  fs::remove("options.txt");
  textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
  EXPECT_EQ(run(io, textio::Sink{-1, &diagnostic}), 0) << diagnostic;
  return fixture::slurp("options.txt");
}

struct Case {
  const char* name;
  std::vector<Setting> settings;
  int status;
  std::string message;   ///< the diagnostic's text (a part of it)
  std::size_t line = 0;  ///< for a good case: the answer line the setting stands for
  const char* answer = "";
  const char* dialogue = "full-typical";  ///< the fixture whose options file is revised
  /// For a good case whose settings change more than one line: the answers
  /// that write the revision.
  const char* answers = nullptr;
};

/// The file beds-fit-sigma leaves the number of beds (asked for per-bed
/// uncertainties) and the age order unwritten; these are its answers with
/// the uncertainties given, not fitted.
constexpr const char* kBedsGiven =
    "options.txt\n2\n1 2\nbed.txt\n0\ndip.txt\n2\n0\n1\nparams.txt\n1\n1\n0\n2\n0\n0\n"
    "1\n1\n1\n1\n1\n2\n1\n3\nresults.txt\n";

const Case kCases[] = {
    {"number", {{"nmodels", "5"}}, 0, "", 23, "5"},
    {"list", {{"init_model", "1 2 3 4 5 6 7"}}, 0, "", 25, "1 2 3 4 5 6 7"},
    {"list with commas and a repeat", {{"init_model", "1,2,3,4*0"}}, 0, "", 25, "1,2,3,4*0"},
    {"quoted name", {{"errs_file_name", "'my results.txt'"}}, 0, "", 38, "'my results.txt'"},
    {"a data file's key", {{"dip_data_file", "params.txt"}}, 0, "", 6, "params.txt"},
    {"needs an answer the file lacks",
     {{"faulttype", "2"}},
     2,
     "no answer to \"Must detachment depth be at initial fault tip depth? (0/1)\" (key "
     "ramp_decoly_at_tipy, section fault geometry); --set ramp_decoly_at_tipy=VALUE answers it"},
    {"refused value",
     {{"method", "9"}},
     2,
     "\"Choose Method:\" (key method, section search method) refuses the answer 9 (given by --set "
     "method): Invalid Command"},
    {"refused by a test after the menu's own",
     {{"resulttype", "1"}},
     2,
     "refuses the answer 1 (given by --set resulttype): Error: For a Metropolis Algorithm you must "
     "choose probability"},
    {"missing data file",
     {{"bed_data_file", "nothere.txt"}},
     2,
     "refuses the answer nothere.txt (given by --set bed_data_file): Invalid File Name"},
    {"list too short",
     {{"init_model", "1 2 3"}},
     2,
     "cannot take the answer 1 2 3 (given by --set init_model): it holds fewer values than the "
     "question takes"},
    {"list too long",
     {{"init_model", "1 2 3 4 5 6 7 8"}},
     2,
     "refuses the answer 1 2 3 4 5 6 7 8 (given by --set init_model): text is left over"},
    // The file's own list, read from its record, refused for a count the
    // settings change: named in the record's own digits.
    {"the file's list, short of a new count",
     {{"nphi", "3"}},
     2,
     "(key init_model, section search method) cannot take the answer 0.0000000000000000 "
     "-1000.0000000000000 1000.0000000000000 -500.00000000000000 25.000000000000000 "
     "60.000000000000000 1.5000000000000000 (from base.txt): it holds fewer values than the "
     "question takes"},
    {"the file's list, past a new count",
     {{"nphi", "1"}},
     2,
     "refuses the answer 0.0000000000000000 -1000.0000000000000 1000.0000000000000 "
     "-500.00000000000000 25.000000000000000 60.000000000000000 1.5000000000000000 (from "
     "base.txt): text is left over after the values it takes"},
    {"a name over 50 characters",
     {{"errs_file_name", std::string(51, 'r')}},
     2,
     "refuses the answer rrrr"},
    {"a quoted name over 50 characters in another question",
     {{"dip_data_file", "'" + std::string(60, 'd') + "'"}},
     2,
     "(key dip_data_file, section data types and data files) refuses the answer 'dddd"},
    {"thousands separator", {{"nmodels", "100,000"}}, 2, "text is left over"},
    {"letters for a number",
     {{"nmodels", "abc"}},
     2,
     "cannot take the answer abc (given by --set nmodels): Bad integer for item 1 in list input"},
    {"a listing line number for its question", {{"17", "5"}}, 0, "", 23, "5"},
    {"the line of a record no question writes alone",
     {{"28", "x"}},
     2,
     "--set 28: line 28 answers no question of its own"},
    {"a line the file lacks", {{"999", "5"}}, 2, "--set 999: the file has no record at line 999"},
    {"unknown key", {{"bogus", "1"}}, 2, "--set bogus: the run asks no question of that key"},
    {"a mistyped key",
     {{"nmodel", "5"}},
     2,
     "--set nmodel: the run asks no question of that key; the closest it asks: nmodels;"},
    {"a key by its line and by name",
     {{"17", "5"}, {"nmodels", "6"}},
     2,
     "--set 17=5 and --set nmodels=6 both answer nmodels; give one;"},
    // A branch change names every answer the new branch lacks, not the
    // first alone: each after the first is found past a stand-in.
    {"a branch that lacks three answers",
     {{"method", "7"}},
     2,
     "no answer to 3 questions:\n"
     "  \"Do you want to save only every n models? (0/1)\" (key save_at_interval, section search "
     "method); --set save_at_interval=VALUE answers it\n"
     "  \"Enter number of model parameters: (currently expecting at least N)\" (key nparams_total, "
     "section search method); --set nparams_total=VALUE answers it\n"
     "  \"Enter number of temperature levels to use:\" (key nlevels, section search method); --set "
     "nlevels=VALUE answers it\n"
     "each after the first was found past a stand-in answer to those before it"},
    // Answers that write no record (no dip limits, no age orders) are the
    // file's answers like any other, whatever else is set.
    {.name = "answers that write no record kept",
     .settings = {{"nmodels", "9"}},
     .status = 0,
     .line = 18,
     .answer = "9",
     .dialogue = "fit-3-no-limits-ages-unwritten"},
    {"a key the branch never asks",
     {{"nlevels", "3"}},
     2,
     "--set nlevels: the run asks no question of that key"},
    // Answers the file leaves free (the number of beds behind fitted
    // uncertainties, an age order of none, a count of 0 terraces) are kept
    // while any value would write the same...
    {.name = "free answers kept when a change leaves them free",
     .settings = {{"errs_file_name", "r2.txt"}},
     .status = 0,
     .line = 21,
     .answer = "r2.txt",
     .dialogue = "beds-fit-sigma"},
    {.name = "free counts and orders kept",
     .settings = {{"errs_file_name", "r2.txt"}},
     .status = 0,
     .line = 21,
     .answer = "r2.txt",
     .dialogue = "other-terraces-zero"},
    // ... and missing once a change makes them matter: given uncertainties
    // are one per bed.
    {.name = "a free answer that a change makes matter",
     .settings = {{"fit_sigma", "0"},
                  {"per_bed_sigma_bed_x", "1"},
                  {"per_bed_sigma_bed_y", "1"},
                  {"sigma_dip", "2"},
                  {"sigma_restored_dip", "3"}},
     .status = 2,
     .message = "no answer to \"Enter number of beds:\" (key sigma_nbeds, section bed "
                "uncertainties); --set sigma_nbeds=VALUE answers it",
     .dialogue = "beds-fit-sigma"},
    {.name = "the same answered by a setting",
     .settings = {{"fit_sigma", "0"},
                  {"per_bed_sigma_bed_x", "1"},
                  {"per_bed_sigma_bed_y", "1"},
                  {"sigma_dip", "2"},
                  {"sigma_restored_dip", "3"},
                  {"sigma_nbeds", "1"}},
     .status = 0,
     .dialogue = "beds-fit-sigma",
     .answers = kBedsGiven},
};

class Revise : public testing::TestWithParam<Case> {};

TEST_P(Revise, SetsLandOnTheirQuestion) {
  const Case& c = GetParam();
  const fs::path dialogue = fs::path(DIALOGUE_DIR) / c.dialogue;
  const fixture::Workdir work("revise", dialogue, fixture::read_expect(dialogue / "expect"));
  const std::string base = fixture::slurp(dialogue / "options");
  fixture::spit("base.txt", base);
  std::vector<Setting> settings = c.settings;
  settings.push_back({"save_file", "options.txt"});
  std::string out, err;
  const int status =
      revise_file("base.txt", settings, textio::Sink{-1, &out}, textio::Sink{-1, &err});
  EXPECT_EQ(status, c.status) << err;
  EXPECT_EQ(fixture::slurp("base.txt"), base) << "the file revised from is left as it was";
  if (c.status != 0) {
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("; nothing was written\n"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("options.txt")) << "nothing is written for a refused revision";
    return;
  }
  const std::string made = fixture::slurp("options.txt");
  EXPECT_EQ(made, piped(c.answers != nullptr ? std::string(c.answers)
                                             : answers_with(dialogue, c.line, c.answer)));
}

INSTANTIATE_TEST_SUITE_P(Settings, Revise, testing::ValuesIn(kCases), [](const auto& p) {
  std::string n = p.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

/// What a revision says of the file it wrote, on standard error: its
/// warnings as the explainer's --check words them, another options file it
/// replaced, a results file it shares with the file it came from. A file
/// of the new name that is no options file is not replaced.
TEST(Revise, SaysWhatItWrote) {
  struct Said {
    const char* name;
    const char* dialogue;
    std::vector<Setting> settings;
    const char* there;  ///< what new.txt holds before, when it exists
    int status;
    std::string said;
  };
  const std::string typical_options = fixture::slurp(kTypical / "options");
  const std::string keeps =
      "trishear-options: new.txt keeps the results file 'results.txt' of base.txt, so inversion "
      "runs of both write it; --set errs_file_name=NAME gives new.txt its own\n";
  const Said cases[] = {
      {"a warning, in place",
       "corr-type5-groups",
       {{"lc", "-5"}},
       nullptr,
       0,
       "base.txt:18: warning: the correlation length is -5, not positive\n"},
      {"a new name keeping the results file",
       "full-typical",
       {{"save_file", "new.txt"}},
       nullptr,
       0,
       keeps},
      {"a new name with its own results file",
       "full-typical",
       {{"save_file", "new.txt"}, {"errs_file_name", "r2.txt"}},
       nullptr,
       0,
       ""},
      {"an options file replaced",
       "full-typical",
       {{"save_file", "new.txt"}, {"errs_file_name", "r2.txt"}},
       typical_options.c_str(),
       0,
       "trishear-options: new.txt replaced the file of that name: a complete options file of 28 "
       "lines\n"},
      {"a data file kept",
       "full-typical",
       {{"save_file", "new.txt"}},
       "1 2\n3 4\n",
       2,
       "trishear-options: new.txt is 8 bytes, not an options file; --set save_file=NAME names "
       "another file to write; nothing was written\n"},
  };
  for (const Said& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dialogue = fs::path(DIALOGUE_DIR) / c.dialogue;
    const fixture::Workdir work("revise-said", dialogue, fixture::read_expect(dialogue / "expect"));
    fixture::spit("base.txt", fixture::slurp(dialogue / "options"));
    if (c.there != nullptr) fixture::spit("new.txt", c.there);
    std::string out, err;
    EXPECT_EQ(revise_file("base.txt", c.settings, textio::Sink{-1, &out}, textio::Sink{-1, &err}),
              c.status);
    EXPECT_EQ(err, c.said);
    if (c.status != 0) {
      EXPECT_EQ(fixture::slurp("new.txt"), c.there);
    }
  }
}

/// A list holding a number in another form than the wizard's (the same
/// value, other digits) is refused as a faulty line, whether or not the
/// revision writes that list again: the numbers of lists are checked by
/// writing them again, not one by one.
TEST(Revise, ANumberInAnotherFormIsRefused) {
  const fixture::Workdir work("revise-faulty", kTypical, fixture::read_expect(kTypical / "expect"));
  const std::string good = fixture::slurp(kTypical / "options");
  std::size_t at = 0;
  for (int line = 1; line < 19; ++line) at = good.find("\r\n", at) + 2;  // the initial model
  const double v = std::stod(good.substr(at + 27, 25));
  ASSERT_EQ(v, -1000);
  char exponent[32];
  std::snprintf(exponent, sizeof exponent, "%25.17e", v);
  /// The same value in other digits: a plain number read straight from the
  /// record, and forms only the answer reader takes (or refuses).
  const char* forms[] = {exponent, "                 -1.0D+03", "                  -1000.0",
                         "                    -1000", "                  -1000x0"};
  const std::vector<std::vector<Setting>> revisions = {
      {{"save_file", "options.txt"}},
      {{"nmodels", "5"}, {"save_file", "options.txt"}},
      {{"method", "1"}, {"save_file", "options.txt"}},  // drops the initial model
  };
  for (const char* form : forms) {
    std::string base = good;
    base.replace(at + 27, 25, form);
    fixture::spit("base.txt", base);
    for (const auto& settings : revisions) {
      SCOPED_TRACE(std::string(form) + " " + settings.front().key);
      std::string out, err;
      EXPECT_EQ(revise_file("base.txt", settings, textio::Sink{-1, &out}, textio::Sink{-1, &err}),
                2);
      EXPECT_EQ(err.rfind("base.txt:19: the wizard writes here", 0), 0u) << err;
      EXPECT_FALSE(fs::exists("options.txt"));
    }
  }
}

/// A list longer than a line is held whole is read where it stands: the
/// file is written again byte for byte, or with a setting as the wizard
/// writes it.
TEST(Revise, ALongListIsReadWhereItStands) {
  const fixture::Workdir work("revise-long", kTypical, fixture::read_expect(kTypical / "expect"));
  constexpr int kValues = 20000;  // about 520 KB on one line
  std::string values;
  for (int i = 0; i < kValues; ++i) {
    char v[32];
    std::snprintf(v, sizeof v, "%s%.17g", i == 0 ? "" : " ", i * 0.37 - 1000);
    values += v;
  }
  const auto answers = [&](const char* name, const char* nmodels) {
    return std::string(name) + "\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n" + nmodels + "\n0\n2\n" +
           std::to_string(kValues) + "\n" + values + "\n2\n1\n0\n2\n0\n0\n2.5\n0\nresults.txt\n";
  };
  const std::string base = piped(answers("options.txt", "100000"));
  ASSERT_GT(base.size(), 500000u);
  fixture::spit("base.txt", base);
  std::string out, err;
  ASSERT_EQ(revise_file("base.txt", {}, textio::Sink{-1, &out}, textio::Sink{-1, &err}), 0) << err;
  EXPECT_EQ(fixture::slurp("base.txt"), base);
  ASSERT_EQ(revise_file("base.txt", {{"nmodels", "5"}, {"save_file", "five.txt"}},
                        textio::Sink{-1, &out}, textio::Sink{-1, &err}),
            0)
      << err;
  EXPECT_EQ(fixture::slurp("five.txt"), piped(answers("options.txt", "5")));
  EXPECT_EQ(fixture::slurp("base.txt"), base);
}

/// A number in another form than the wizard's passes a reading that takes
/// numbers unchecked; the strict reading names its line, and a file the
/// wizard wrote has no fault.
TEST(StrictFault, NamesTheLineTheUncheckedReadingPasses) {
  const std::string good = fixture::slurp(kTypical / "options");
  EXPECT_EQ(strict_fault(good, "good.txt"), "");
  std::string base = good;
  std::size_t at = 0;
  for (int line = 1; line < 19; ++line) at = base.find("\r\n", at) + 2;  // the initial model
  char other[32];
  std::snprintf(other, sizeof other, "%25.17e", std::stod(base.substr(at + 27, 25)));
  base.replace(at + 27, 25, other);
  FileAnswers g;
  EXPECT_NE(read_answers(base, "base.txt", g, Replayed{.exact_reals = false}).outcome,
            Reading::Outcome::invalid);
  EXPECT_EQ(strict_fault(base, "base.txt").rfind("base.txt:19: the wizard writes here", 0), 0u)
      << strict_fault(base, "base.txt");
}

/// A branch change drops the questions the new branch never asks, and the
/// answers it keeps still land on their own questions.
TEST(Revise, BranchChangeDropsQuestions) {
  const fixture::Workdir work("revise-branch", kTypical, fixture::read_expect(kTypical / "expect"));
  fixture::spit("base.txt", fixture::slurp(kTypical / "options"));
  std::string out, err;
  // Multi-bend to straight: the dimensions and constraints go, nparams is
  // 7 and the initial model of 7 values still fits.
  const int status = revise_file("base.txt", {{"faulttype", "1"}, {"save_file", "straight.txt"}},
                                 textio::Sink{-1, &out}, textio::Sink{-1, &err});
  ASSERT_EQ(status, 0) << err;
  // The typical answers without the segmented fault's: fault type 1 at
  // line 9, lines 10 to 20 gone.
  std::string answers = typical_with(1, "straight.txt");
  std::size_t from = 0;
  for (int i = 1; i < 9; ++i) from = answers.find('\n', from) + 1;
  std::size_t to = from;
  for (int i = 9; i < 21; ++i) to = answers.find('\n', to) + 1;
  answers.replace(from, to - from, "1\n");
  std::string console, diagnostic;
  fs::remove("expected.txt");
  answers.replace(0, answers.find('\n'), "expected.txt");
  textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
  ASSERT_EQ(run(io, textio::Sink{-1, &diagnostic}), 0) << diagnostic;
  EXPECT_EQ(fixture::slurp("straight.txt"), fixture::slurp("expected.txt"));
}

/// Revising a file in place replaces it only when the run completes; every
/// answer kept rebuilds it byte for byte.
TEST(Revise, InPlaceWithEveryAnswerKept) {
  const fixture::Workdir work("revise-same", kTypical, fixture::read_expect(kTypical / "expect"));
  const std::string base = fixture::slurp(kTypical / "options");
  fixture::spit("options.txt", base);
  std::string out, err;
  ASSERT_EQ(revise_file("options.txt", {}, textio::Sink{-1, &out}, textio::Sink{-1, &err}), 0)
      << err;
  EXPECT_EQ(fixture::slurp("options.txt"), base);
  EXPECT_EQ(out, "Wrote options.txt: 38 answers, 0 of them set.\n");
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().front(), '.') << "left beside: " << e.path();
}

}  // namespace
}  // namespace app

namespace app {
namespace {

/// A setting whose shape the question fixes (a whole number, so many
/// numbers) and that it cannot take is said before the file is read: even
/// a file that is not there is never opened for it.
TEST(Revise, AFixedShapeIsReadBeforeTheFile) {
  const fixture::Workdir work("revise-whole", kTypical, {});
  struct ShapeCase {
    Setting set;
    const char* said;
  };
  const ShapeCase cases[] = {
      {{"nmodels", "12x"},
       "(key nmodels, section search method) cannot take the answer 12x (given by --set nmodels): "
       "Bad integer for item 1 in list input"},
      {{"sigma_dip", "abc"},
       "(key sigma_dip, section other uncertainties) cannot take the answer abc (given by --set "
       "sigma_dip): Bad real number in item 1 of list input"},
      {{"np_tip_limits", "1 2 3"},
       "(key np_tip_limits, section fault tip) cannot take the answer 1 2 3 (given by --set "
       "np_tip_limits): it holds fewer values than the question takes"},
      {{"np_tip_limits", "1 2 3 4 5"},
       "(key np_tip_limits, section fault tip) refuses the answer 1 2 3 4 5 (given by --set "
       "np_tip_limits): text is left over after the values it takes"},
  };
  for (const ShapeCase& c : cases) {
    std::string out, err;
    const int status =
        revise_file("not-there.txt", {c.set}, textio::Sink{-1, &out}, textio::Sink{-1, &err});
    EXPECT_EQ(status, 2) << c.set.key;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace app
