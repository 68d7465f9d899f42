#include "form/form.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/keyed.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

using app::FormQuestion;
using State = FormQuestion::State;

/// A case's answers by key.
std::map<std::string, std::string> answers_of(const char* name) {
  std::map<std::string, std::string> answers;
  const std::string stream = fixture::slurp(fs::path(DIALOGUE_DIR) / name / "answers");
  for (const app::KeyedAnswer& k : app::label_answers(stream)) answers[k.key] = k.text;
  return answers;
}

/// The typical run's answers by key.
std::map<std::string, std::string> typical() { return answers_of("full-typical"); }

std::vector<std::string> keys(const app::Form& f) {
  std::vector<std::string> k;
  for (const FormQuestion& q : f.questions) k.push_back(q.key);
  return k;
}

const FormQuestion* find(const app::Form& f, const std::string& key) {
  for (const FormQuestion& q : f.questions)
    if (q.key == key) return &q;
  return nullptr;
}

class WebForm : public testing::Test {
 protected:
  WebForm()
      : work_("web-form", fs::path(DIALOGUE_DIR) / "full-typical",
              fixture::read_expect(fs::path(DIALOGUE_DIR) / "full-typical" / "expect")) {}
  fixture::Workdir work_;
};

TEST_F(WebForm, TheTypicalRunsAnswersMakeAWholeFormInTheWizardsOrder) {
  const auto answers = typical();
  const app::Form f = app::walk_form(answers);
  EXPECT_TRUE(f.complete());
  std::vector<std::string> want;
  const std::string stream = fixture::slurp(fs::path(DIALOGUE_DIR) / "full-typical" / "answers");
  for (const app::KeyedAnswer& k : app::label_answers(stream)) want.push_back(k.key);
  EXPECT_EQ(keys(f), want);
  const FormQuestion* method = find(f, "method");
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->section, "search method");
  ASSERT_EQ(method->menu.size(), 7u);
  EXPECT_EQ(method->menu[4], std::make_pair(5, std::string("Adaptive Metropolis")));
  EXPECT_EQ(method->lines, std::vector<std::string>{"Choose Method: "});
  EXPECT_FALSE(method->menu_in_prompt);
  EXPECT_TRUE(method->single);
  /// The data-type list has a menu too, but takes as many items as counted.
  const FormQuestion* list = find(f, "datalist");
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->single);
  EXPECT_FALSE(list->menu.empty());
  EXPECT_EQ(list->takes, "takes 2 whole numbers");
  auto one = typical();
  one["ndatatypes"] = "1";
  one["datalist"] = "1";
  const app::Form one_form = app::walk_form(one);
  const FormQuestion* one_type = find(one_form, "datalist");
  ASSERT_NE(one_type, nullptr);
  EXPECT_FALSE(one_type->single);
}

/// Each case: the answers changed from the typical run's, then what the form
/// must show.
struct Case {
  const char* name;
  std::map<std::string, std::string> changes;
  const char* first_open;  ///< key of the first question without an answer taken
  const char* refused;     ///< a key shown refused, with its error line
  const char* error;
  const char* present;  ///< a key the form must ask
  const char* absent;   ///< a key it must not
};

TEST_F(WebForm, ChangedAnswers) {
  /// A first value padded past the length at which a list is read once.
  const std::string kLong = "0" + std::string(5000, ' ');
  const Case cases[] = {
      {"nothing answered walks the whole default branch", {{"*", ""}}, "save_file", nullptr,
       nullptr, "errs_file_name", nullptr},
      {"letters for a number", {{"nmodels", "abc"}}, "nmodels", "nmodels", nullptr, "errs_file_name",
       nullptr},
      {"text left over", {{"nmodels", "100 200"}}, "nmodels", "nmodels",
       "text is left over after the values it takes", nullptr, nullptr},
      {"a menu number outside the menu", {{"method", "9"}}, "method", "method", "Invalid Command",
       nullptr, nullptr},
      {"a data file not in the folder", {{"bed_data_file", "nowhere.txt"}}, "bed_data_file",
       "bed_data_file", "Invalid File Name", nullptr, nullptr},
      {"too few values once the fault type wants more",
       {{"faulttype", "2"}, {"ramp_decoly_at_tipy", "0"}}, "init_model", "init_model",
       "too few values", "errs_file_name", "nangles"},
      {"a long list taken whole", {{"init_model", kLong + "-1000 1000 -500 25 60 1.5"}}, "",
       nullptr, nullptr, "errs_file_name", nullptr},
      {"a long list short of a value", {{"init_model", kLong + "-1000 1000 -500 25 60"}},
       "init_model", "init_model", "too few values", "errs_file_name", nullptr},
      {"a long list with a letter", {{"init_model", kLong + "-1000 1000 -500 25 60 x"}},
       "init_model", "init_model", nullptr, "errs_file_name", nullptr},
      {"a missing answer in the middle", {{"method", ""}}, "method", nullptr, nullptr,
       "errs_file_name", nullptr},
      {"method 1 asks no number of models", {{"method", "1"}}, "", nullptr, nullptr, nullptr,
       "nmodels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answers = typical();
    for (const auto& [k, v] : c.changes) {
      if (k == "*") {
        answers.clear();
      } else {
        answers[k] = v;
      }
    }
    const app::Form f = app::walk_form(answers);
    if (std::string(c.first_open).empty()) {
      EXPECT_TRUE(f.complete()) << f.questions[f.first_open].key;
    } else {
      ASSERT_LT(f.first_open, f.questions.size());
      EXPECT_EQ(f.questions[f.first_open].key, c.first_open);
    }
    if (c.refused != nullptr) {
      const FormQuestion* q = find(f, c.refused);
      ASSERT_NE(q, nullptr);
      EXPECT_EQ(q->state, State::refused);
      EXPECT_FALSE(q->error.empty());
      if (c.error != nullptr) {
        EXPECT_EQ(q->error, c.error);
      }
    }
    if (c.present != nullptr) {
      EXPECT_NE(find(f, c.present), nullptr);
    }
    if (c.absent != nullptr) {
      EXPECT_EQ(find(f, c.absent), nullptr);
    }
    for (const FormQuestion& q : f.questions)
      if (q.state != State::answered) {
        EXPECT_TRUE(q.warnings.empty()) << q.key << ": a stand-in warned of";
      }
  }
}

/// A warning weighs an answer against earlier ones (adaptation after the last
/// model): it is shown while those were given, never against a stand-in.
TEST_F(WebForm, WarningsOnlyAgainstAnswersGiven) {
  auto answers = typical();
  answers["begin_adapt"] = "200000";
  const FormQuestion* q = nullptr;
  const app::Form given = app::walk_form(answers);
  q = find(given, "begin_adapt");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->warnings.size(), 1u);
  answers["nmodels"] = "abc";
  const app::Form refused = app::walk_form(answers);
  q = find(refused, "begin_adapt");
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->warnings.empty()) << q->warnings.front();
}

using Menu = std::vector<std::pair<int, std::string>>;

/// Each question is drawn from its description with what the walk gave it:
/// its menu by number and words (a menu written in its prompt too), the
/// items the section offered, the number in a numbered prompt.
TEST_F(WebForm, QuestionsAreDrawnFromTheirDescriptions) {
  auto answers = typical();
  const app::Form f = app::walk_form(answers);
  const FormQuestion* initial = find(f, "init_mod_rand");
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(initial->menu, (Menu{{1, "random"}, {2, "specified"}}));
  EXPECT_TRUE(initial->menu_in_prompt);
  EXPECT_TRUE(initial->single);
  EXPECT_EQ(initial->lines,
            std::vector<std::string>{"Should initial model be (1) random or (2) specified?"});
  const FormQuestion* growth = find(f, "has_growth");
  ASSERT_NE(growth, nullptr);
  EXPECT_EQ(growth->menu, (Menu{{0, "no"}, {1, "yes"}}));
  EXPECT_TRUE(growth->menu_in_prompt);
  const FormQuestion* values = find(f, "init_model");
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->lines,
            std::vector<std::string>{"Enter initial values for all            7   parameters: "});
  EXPECT_TRUE(values->menu.empty());
  /// Beds and dips: every fit type is offered; dips alone leave out 4 and 6.
  const FormQuestion* fit = find(f, "fittype");
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(fit->menu.size(), 6u);
  answers["ndatatypes"] = "1";
  answers["datalist"] = "2";
  const app::Form dips = app::walk_form(answers);
  const FormQuestion* dips_only = find(dips, "fittype");
  ASSERT_NE(dips_only, nullptr);
  std::vector<int> offered;
  for (const auto& [v, words] : dips_only->menu) offered.push_back(v);
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 3, 5}));
}

/// The growth menu goes on after its items; the closing section is headed by
/// the file it names; a name is asked as a file's.
TEST_F(WebForm, TheFormsOwnWords) {
  auto answers = typical();
  answers["has_growth"] = "1";
  answers["growth_slip_parameterization"] = "2";
  const app::Form f = app::walk_form(answers);
  const FormQuestion* slip = find(f, "growth_slip_parameterization");
  ASSERT_NE(slip, nullptr);
  EXPECT_EQ(slip->menu[1], std::make_pair(2, std::string("Slip is additional since previous layer.")));
  ASSERT_EQ(slip->after.size(), 1u);
  EXPECT_EQ(slip->after[0].find("        (In order in data file"), 0u);
  const FormQuestion* results = find(f, "errs_file_name");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->section, "results file");
  EXPECT_EQ(results->takes, "a file name");
  EXPECT_EQ(find(f, "nmodels")->takes, "takes 1 whole number");
  EXPECT_EQ(find(f, "method")->section, "search method");
}

/// A note shows under the answer that writes it, and only once that answer
/// is given: a stand-in's notes are no one's. One the section writes later
/// (the dip-data note after the groups' first beds) still goes to its
/// question.
TEST_F(WebForm, NotesFollowTheAnswerThatWritesThem) {
  auto answers = typical();
  const std::string known_dip =
      "Note: This method fits to an average (unweighted) of the restored bed intercepts "
      "corresponding to the given slope";
  const app::Form given = app::walk_form(answers);
  EXPECT_EQ(find(given, "fittype")->notes, std::vector<std::string>{known_dip});
  answers["fittype"] = "";
  const app::Form missing = app::walk_form(answers);
  for (const FormQuestion& q : missing.questions)
    if (q.state != State::answered) {
      EXPECT_TRUE(q.notes.empty()) << q.key << ": " << q.notes.front();
    }
  answers["fittype"] = "5";
  answers["whether_fit_dips"] = "1";
  answers["bed_fit_dips"] = "3";
  answers["n_bed_groups"] = "2";
  answers["bed_group_start.1"] = "1";
  answers["bed_group_start.2"] = "3";
  answers["fit_beds"] = "0";
  const app::Form groups = app::walk_form(answers);
  EXPECT_EQ(find(groups, "bed_fit_dips")->notes,
            std::vector<std::string>{
                "Restored dip for dip data will be fit as a single additional parameter"});
  EXPECT_EQ(find(groups, "n_bed_groups")->notes,
            std::vector<std::string>{"Beds are numbered by their order in the data file.\n"
                                     "Note: All beds in a group must be together in the data "
                                     "file."});
  EXPECT_TRUE(find(groups, "bed_group_start.2")->notes.empty());
}

/// The concave-fault prompt calls 1 the default, but the wizard takes no
/// answer for the person: nothing is offered as given.
TEST_F(WebForm, ADefaultTheQuestionDeniesIsNotPreset) {
  auto answers = typical();
  answers["fault_concave_up"] = "";
  const app::Form f = app::walk_form(answers);
  const FormQuestion* concave = find(f, "fault_concave_up");
  ASSERT_NE(concave, nullptr);
  EXPECT_EQ(concave->state, State::missing);
  EXPECT_FALSE(concave->preset);
  EXPECT_EQ(concave->default_denied, 1);
  EXPECT_EQ(concave->menu, (Menu{{0, "no"}, {1, "yes"}}));
}

/// A name is taken as typed: bare, with a folder, a blank or a path from
/// the root, it is quoted as the wizard reads it; typed quoted, as it is.
/// Shown, a name is bare whether typed so or read back quoted from a file.
TEST(WebFormNames, QuotedAsTheWizardNeedsAndShownBare) {
  struct Name {
    const char* typed;
    const char* read;   ///< name_answer
    const char* shown;  ///< shown_answer of what is read
  };
  const Name names[] = {
      {"opts.txt", "opts.txt", "opts.txt"},
      {"data/beds.txt", "'data/beds.txt'", "data/beds.txt"},
      {"  my beds.txt ", "'my beds.txt'", "my beds.txt"},
      {"/home/me/beds.txt", "'/home/me/beds.txt'", "/home/me/beds.txt"},
      {"a,b;c.txt", "'a,b;c.txt'", "a,b;c.txt"},
      {"it's mine/beds.txt", "'it''s mine/beds.txt'", "it's mine/beds.txt"},
      {"'data/beds.txt'", "'data/beds.txt'", "data/beds.txt"},
      {"\"my beds.txt\"", "\"my beds.txt\"", "my beds.txt"},
      /// Kept quoted where bare would read otherwise.
      {"' lead.txt'", "' lead.txt'", "' lead.txt'"},
      {"''''", "''''", "''''"},
      {"''", "''", "''"},
      {"", "", ""},
  };
  FormQuestion name_question;
  name_question.name = true;
  FormQuestion other;
  for (const Name& n : names) {
    SCOPED_TRACE(n.typed);
    EXPECT_EQ(app::name_answer(n.typed), n.read);
    EXPECT_EQ(app::shown_answer(name_question, n.read), n.shown);
    /// What is shown, sent back as it stands, is shown the same again.
    EXPECT_EQ(app::shown_answer(name_question, app::name_answer(n.shown)), n.shown);
    EXPECT_EQ(app::shown_answer(other, n.read), n.read);
  }
}

TEST_F(WebForm, ADataFileInAFolderTypedBareIsFoundThere) {
  fs::create_directories("data");
  auto answers = typical();
  answers["bed_data_file"] = "data/bed.txt";
  /// Bare, it was read as "data", a folder that is there.
  const app::Form missing = app::walk_form(answers);
  const FormQuestion* q = find(missing, "bed_data_file");
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->name);
  EXPECT_EQ(q->state, State::refused);
  fixture::spit("data/bed.txt", "data\n");
  const app::Form found = app::walk_form(answers);
  q = find(found, "bed_data_file");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->state, State::answered);
  EXPECT_TRUE(found.complete());
  const auto read = app::wizard_answers(found, answers);
  EXPECT_EQ(read.at("bed_data_file"), "'data/bed.txt'");
  EXPECT_EQ(read.at("nmodels"), answers.at("nmodels"));
  /// The labelled answers feed the wizard: the name quoted there too.
  EXPECT_NE(app::labelled_form_answers(found, answers).find("\n'data/bed.txt' ! bed_data_file: "),
            std::string::npos);
}

/// A refused save names each open question by its words, with its key.
TEST_F(WebForm, OpenQuestionsByTheirWords) {
  auto answers = typical();
  answers["nmodels"] = "abc";
  answers["errs_file_name"] = "";
  const auto open = app::open_questions(app::walk_form(answers));
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].key, "nmodels");
  EXPECT_EQ(open[0].words, "Enter number of models to run:");
  EXPECT_TRUE(open[0].refused);
  EXPECT_EQ(open[1].key, "errs_file_name");
  EXPECT_EQ(open[1].words, "Input file name to save results to.");
  EXPECT_FALSE(open[1].refused);
  EXPECT_TRUE(app::open_questions(app::walk_form(typical())).empty());
}

TEST_F(WebForm, ChangingTheFaultTypeSwapsItsBranch) {
  auto answers = typical();
  const app::Form before = app::walk_form(answers);
  answers["faulttype"] = "1";
  const app::Form after = app::walk_form(answers);
  EXPECT_NE(find(before, "nangles"), nullptr);
  EXPECT_EQ(find(after, "nangles"), nullptr);
  EXPECT_LT(after.questions.size(), before.questions.size());
}

}  // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif

/// The options file's name: the form writes only in the folder it was
/// started in, whatever way a name leads out of it.
TEST_F(WebForm, TheOptionsFileStaysInTheFolder) {
  const fs::path here = fs::current_path();
  fs::create_directory("sub");
  fs::create_symlink("/tmp/elsewhere.txt", "out-link.txt");
  fs::create_symlink("sub/in.txt", "in-link.txt");
  fs::create_symlink("out-link.txt", "chain-link.txt");
  const struct {
    std::string name;
    bool taken;
  } cases[] = {
      {"options.txt", true},
      {"'sub/options.txt'", true},
      {"'sub/../options.txt'", true},
      {"'" + (here / "options.txt").string() + "'", true},
      {"in-link.txt", true},
      {"'../options.txt'", false},
      {"'sub/../../options.txt'", false},
      {"'/tmp/options.txt'", false},
      {"'" + (here.parent_path() / "options.txt").string() + "'", false},
      {"out-link.txt", false},
      {"chain-link.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answers = typical();
    answers["save_file"] = c.name;
    const app::Form f = app::walk_form(answers);
    const FormQuestion* q = find(f, "save_file");
    ASSERT_NE(q, nullptr);
    if (c.taken) {
      EXPECT_EQ(q->state, State::answered) << q->error;
      EXPECT_TRUE(f.complete());
    } else {
      EXPECT_EQ(q->state, State::refused);
      EXPECT_EQ(q->error, "the form writes only in its own folder");
      ASSERT_EQ(q->why.size(), 1u);
      EXPECT_NE(q->why[0].find(here.string()), std::string::npos) << q->why[0];
      EXPECT_FALSE(f.complete());
    }
  }
}

/// Method 7's total count, with few values or none given. The walk runs in
/// a child process whose peak memory is read: a list copied or filled by
/// its count would take gigabytes.
TEST_F(WebForm, AHugeCountCostsOnlyTheValuesGiven) {
  const struct {
    const char* name;
    const char* values;
  } cases[] = {{"no values", ""}, {"three values", "1 2 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto answers = answers_of("method-7-random");
      answers["init_mod_rand"] = "2";
      answers["nparams_total"] = "200000000";
      answers["init_model"] = c.values;
      const app::Form f = app::walk_form(answers);
      const FormQuestion* list = find(f, "init_model");
      /// Refused or open, and the rest of the run still shows.
      const bool ok = list != nullptr && list->state != State::answered &&
                      find(f, "errs_file_name") != nullptr && !f.complete() && f.stopped.empty();
      std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
#ifndef UNDER_ASAN  // whose allocator maps and marks a block of its own
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  /// 200,000,000 values would be 1.6 GB; the walk itself needs a few MB.
  EXPECT_LT(usage.ru_maxrss, 400 * 1024) << usage.ru_maxrss << " KiB";
#endif
}

/// Where the memory for a count's list cannot be had, the wizard stops at
/// the count: so does the walk, and the form is not whole.
TEST_F(WebForm, ACountPastTheMemoryStopsTheWalkAtIt) {
#ifdef UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{1u << 30, 1u << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    auto answers = answers_of("method-7-random");
    answers["init_mod_rand"] = "2";
    answers["nparams_total"] = "2000000000";
    const app::Form f = app::walk_form(answers);
    const FormQuestion* count = find(f, "nparams_total");
    const bool ok = !f.complete() && !f.stopped.empty() && count != nullptr &&
                    count->state == State::refused && count->error == f.stopped &&
                    find(f, "init_model") == nullptr && &f.questions.back() == count;
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

/// A loop counted by a huge answer: the walk shows a bounded number of its
/// open questions and says so.
TEST_F(WebForm, ALoopOfAHugeCountShowsABoundedNumberOfQuestions) {
  auto answers = answers_of("beds-groups");
  answers["n_sigma_bed_groups"] = "2147483647";
  answers.erase("sigma_bed_group_start.1");
  answers.erase("sigma_bed_group_start.2");
  const app::Form f = app::walk_form(answers);
  EXPECT_FALSE(f.complete());
  EXPECT_FALSE(f.stopped.empty());
  EXPECT_LT(f.questions.size(), answers.size() + 120);
  ASSERT_FALSE(f.questions.empty());
  ASSERT_FALSE(f.questions.back().notes.empty());
  EXPECT_NE(f.questions.back().notes.back().find("without an answer"), std::string::npos);
  EXPECT_EQ(f.questions[f.first_open].key, "sigma_bed_group_start.1");
}

}  // namespace
