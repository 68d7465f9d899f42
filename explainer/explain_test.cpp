#include "explainer/explain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/keyed.h"
#include "common/revise.h"
#include "common/run.h"
#include "explainer/command_line.h"
#include "tests/fixture.h"
#include "text/answer_text.h"
#include "text/name.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using fixture::slurp;
using fixture::spit;

std::string options_of(const std::string& fixture_case) {
  return slurp(fs::path(DIALOGUE_DIR) / fixture_case / "options");
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

Result explain_bytes(const std::string& bytes, Mode mode, const std::string& name = "b.txt") {
  Result r;
  textio::LineReader lines(bytes);
  r.status = explain(lines, name, mode, textio::Sink{-1, &r.out}, textio::Sink{-1, &r.err});
  return r;
}

/// The same bytes read from a file, as the program reads: a line over
/// 256 KiB is read in pieces, not held whole.
Result explain_file(const std::string& bytes, Mode mode, const std::string& name = "b.txt") {
  const fs::path path = fs::temp_directory_path() / ("explain-file-" + std::to_string(::getpid()));
  spit(path, bytes);
  Result r;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return r;
  {
    textio::LineReader lines(fd);
    r.status = explain(lines, name, mode, textio::Sink{-1, &r.out}, textio::Sink{-1, &r.err});
  }
  ::close(fd);
  fs::remove(path);
  return r;
}

Result explain_args(std::vector<const char*> args) {
  args.insert(args.begin(), "trishear-options-explain");
  Result r;
  r.status = explain_main(static_cast<int>(args.size()), args.data(), textio::Sink{-1, &r.out},
                          textio::Sink{-1, &r.err});
  return r;
}

/// The records of a file without their line ends, and back.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string real_field(double v) {
  char f[textio::kRealWidth];
  textio::format_real(v, f);
  return " " + std::string(f, textio::kRealWidth);
}

/// Answers without their labels: each line up to its last " ! ".
std::string bare(const std::string& answers) {
  std::string s;
  std::size_t at = 0;
  while (at < answers.size()) {
    std::size_t end = answers.find('\n', at);
    if (end == std::string::npos) end = answers.size();
    const std::string line = answers.substr(at, end - at);
    s += line.substr(0, line.rfind(" ! ")) + "\n";
    at = end + 1;
  }
  return s;
}

/// A folder where the data files that the fixtures name exist.
std::map<std::string, std::string> with_data_files() {
  return {{"exists", "bed.txt dip.txt terr.txt fault.txt params.txt prop.txt"}};
}

/// Files the wizard cannot have written, each with where the explainer
/// says so and part of what it says.
TEST(Explain, BrokenFiles) {
  const fixture::Workdir work("explain-broken", DIALOGUE_DIR, with_data_files());
  using Edit = std::function<void(std::vector<std::string>&)>;
  struct Case {
    const char* what;
    const char* base;  // fixture whose options file is edited
    Edit edit;
    const char* where;    // "FILE:LINE: "
    const char* message;  // part of the message
  };
  const std::vector<Case> cases = {
      {"real field 24 wide", "full-typical", [](auto& l) { l[21] = l[21].substr(0, 25); },
       "b.txt:22: ", "the real record regdip, 1 value (\"Enter regional dip in degrees. (Negative "
                     "is down to the left, positive right)\"); here stands \"  -5.0000000000000000"
                     "    \" (25 characters), where a real record of one value has 26 characters"},
      {"real field in another form", "full-typical",
       [](auto& l) { l[21] = " " + std::string(20, ' ').replace(16, 4, "-5.0") + "     "; },
       "b.txt:22: ", "here stands \"                -5.0     \", where the wizard writes that number "
                     "as \" -5.0000000000000000     \""},
      {"name not 50", "full-typical", [](auto& l) { l[2] = " bed.txt"; }, "b.txt:3: ",
       "the name record file_name, the name of an existing file (\"Input bedding file name (with "
       "extension)\"); here stands \" bed.txt\" (8 characters), where a name record has 51"},
      {"data file named by blanks", "full-typical", [](auto& l) { l[3] = std::string(51, ' '); },
       "b.txt:4: ", "a name of blanks only, which never exists"},
      {"integer outside 4 bytes", "full-typical", [](auto& l) { l[0] = " 99999999999"; },
       "b.txt:1: ", "the integer 99999999999, outside the 4-byte range"},
      {"integer with leading zeros", "full-typical", [](auto& l) { l[0] = " 00000000002"; },
       "b.txt:1: ", "where the wizard writes the integer 2 as \"          2\""},
      {"keyword where a value stands", "full-typical", [](auto& l) { l[6] = " fault_concave_up"; },
       "b.txt:7: ", "the integer record nangles (\"Enter number of fault segments with different "
                    "ramp angles\"); here stands \" fault_concave_up\""},
      {"misspelt keyword", "full-typical", [](auto& l) { l[12] = " final_tip_in_upper_segmen"; },
       "b.txt:13: ", "the keyword record \"let_trishear_intersect_axes\", the keyword record "
                     "\"final_tip_in_upper_segment\", the keyword record \"limit_fault_x\", the "
                     "keyword record \"fault_concave_up\" or the keyword record "
                     "\"fault_concave_up_not_required\"; here stands \" final_tip_in_upper_segmen\""},
      {"one spline knot", "full-typical",
       [](auto& l) {
         l[5] = "           8";
         l[6] = "           1";
       },
       "b.txt:7: ", "the integer record nknots, 2 or more (\"Enter number of spline knots (control "
                    "points).\"); here stands the integer 1, which the question refuses"},
      {"spline fault with the initial tip", "full-typical",
       [](auto& l) {
         l[4] = "           1";
         l[5] = "           8";
       },
       "b.txt:6: ", "the integer record faulttype, from 1 to 7"},
      {"data type off the menu", "full-typical", [](auto& l) { l[1] = "           1           7"; },
       "b.txt:2: ", "a list holding 7, which the question refuses"},
      {"list shorter than its count", "full-typical", [](auto& l) { l[1] = "           1"; },
       "b.txt:2: ", "the integer list record datalist of 2 values (ndatatypes); here stands a list "
                    "of 1 value"},
      {"order type without its keyword", "order-yng-domain",
       [](auto& l) { l.erase(l.begin() + 9); }, "b.txt:10: ",
       "the keyword record \"beds_order_type\"; here stands \"           3\""},
      {"domain of one value", "order-yng-domain", [](auto& l) { l[11] = l[11].substr(0, 26); },
       "b.txt:12: ", "the real list record bed_domain_x, 2 values (\"Enter minimum and maximum x "
                     "coordinates of the domain to consider.\"); here stands a list of 1 value"},
      {"terrace elevations shorter than the dips", "order-old-terraces-yng",
       [](auto& l) { l[13] = l[13].substr(0, 26); }, "b.txt:14: ",
       "the real list record terr_orig_elev of 2 values (nterr); here stands a list of 1 value"},
      {"correlated list longer than the first", "corr-type5-beds-alike",
       [](auto& l) { l[14] += l[14].substr(0, 26); }, "b.txt:15: ",
       "the real list record sigma_bed of 2 values (as many as the first uncertainties); here "
       "stands a list of 3 values"},
      {"correlated y list longer than the first", "corr-type5-beds-xy",
       [](auto& l) {
         l[16] = real_field(5);  // the fixture's length is a likely slip, warned of first
         l[18] += l[18].substr(0, 26);
       },
       "b.txt:19: ",
       "the real list record sigma_bed_y of 2 values (as many as the first uncertainties); here "
       "stands a list of 3 values"},
      {"list after a negative count", "full-typical", [](auto& l) { l[0] = "          -1"; },
       "b.txt:2: ", "the integer list record datalist of 0 values (ndatatypes is -1); here stands "
                    "a list of 2 values"},
      {"initial model shorter than nparams", "full-typical",
       [](auto& l) { l[18] = l[18].substr(0, 6 * 26); }, "b.txt:19: ",
       "the real list record init_model of 7 values (nparams); here stands a list of 6 values"},
      // Method 7 writes the total of a specified model, keyword first, before
      // the choice's own record: the keyword alone shows the choice.
      {"specified model of method 7 without its total", "method-7-save-total-ten",
       [](auto& l) { l.erase(l.begin() + 10, l.begin() + 12); }, "b.txt:11: ",
       "the keyword record \"nparams_total\" or the integer record init_mod_rand, only 1 (\"Should "
       "initial model be (1) random or (2) specified?\"); here stands the integer 2, which the "
       "question refuses"},
      {"random model after the total of method 7", "method-7-save-total-ten",
       [](auto& l) { l[12] = "           1"; }, "b.txt:13: ",
       "the integer record init_mod_rand, only 2 (\"Should initial model be (1) random or (2) "
       "specified?\"); here stands the integer 1, which the question refuses"},
      {"total's keyword where method 6 writes the choice", "method-6-specified-five",
       [](auto& l) { l.insert(l.begin() + 9, " nparams_total"); }, "b.txt:10: ",
       "the integer record init_mod_rand, 1 or 2 (\"Should initial model be (1) random or (2) "
       "specified?\"); here stands \" nparams_total\""},
      {"method off the menu", "full-typical", [](auto& l) { l[15] = "           9"; },
       "b.txt:16: ", "the integer 9, which the question refuses"},
      {"RMS error with a Metropolis method", "full-typical", [](auto& l) { l[22] = "           1"; },
       "b.txt:23: ", "a Metropolis-type method 5 takes a probability only"},
      {"text after the closing records", "full-typical", [](auto& l) { l.push_back(" extra"); },
       "b.txt:29: ", "nothing: the empty record closes the file; here stands \" extra\""},
      {"closing name not the last file named", "full-proposal-fit-sigma",
       [](auto& l) { l[l.size() - 3] = " params.txt" + std::string(40, ' '); }, "b.txt:46: ",
       "the last existing-file name \"prop.txt\"; here stands \"params.txt\""},
      {"no closing empty record", "full-typical", [](auto& l) { l.pop_back(); }, "b.txt:27: ",
       "the file ends after this line, where the wizard writes the empty record (\"the end of the "
       "options file\") next"},
      {"ellipse parameterization without its keyword", "faulttype-7-ellipse2-initial",
       [](auto& l) { l.erase(l.begin() + 6); }, "b.txt:7: ",
       "the wizard writes here the keyword record \"ellipse_parameterization\"; here stands "
       "\"           2\""},
      {"neither concave keyword", "constraints-final-tip-concave",
       [](auto& l) { l[11] = " constrain_backlimb_syncline"; }, "b.txt:12: ",
       "the keyword record \"fault_concave_up\" or the keyword record "
       "\"fault_concave_up_not_required\"; here stands \" constrain_backlimb_syncline\""},
      {"a group cut short", "fit-4-zero-beds-notes", [](auto& l) { l.resize(9); }, "b.txt:9: ",
       "the file ends after this line, where the wizard writes the real record regdip"},
      {"fit type 5's file name not the last file named", "full-groups-correlated",
       [](auto& l) { l[30] = " prop.txt" + std::string(42, ' '); }, "b.txt:31: ",
       "the name record file_name, the last existing-file name \"params.txt\"; here stands "
       "\"prop.txt\""},
      {"fit type 6 without the file name after the segments", "full-proposal-fit-sigma",
       [](auto& l) { l.resize(32); }, "b.txt:32: ",
       "the file ends after this line, where the wizard writes the name record file_name (\"the "
       "proposal file, named again for fit type 6\") next"},
      {"fit type 5 without the file name after fit_beds", "fit-5-bed-groups",
       [](auto& l) { l.resize(15); }, "b.txt:15: ",
       "where the wizard writes the name record file_name (\"the parameter file, named again for "
       "fit type 5\") next"},
      {"maximum dips fewer than the minimum dips", "fit-3-limits",
       [](auto& l) { l[10] = l[10].substr(0, 2 * 26); }, "b.txt:11: ",
       "the real list record max_bed_dips of 3 values (nbeds); here stands a list of 2 values"},
      {"known line without its intercepts", "fit-menu-dips-only-type-4",
       [](auto& l) { l.resize(9); }, "b.txt:9: ",
       "the file ends after this line, where the wizard writes the real list record intercepts"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = lines_of(options_of(c.base));
    c.edit(l);
    const Result r = explain_bytes(joined(l), Mode::check);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err.rfind(c.where, 0), 0u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }

  // Line ends: a lone line feed, a last line without any.
  std::string bytes = options_of("full-typical");
  std::string lf = bytes;
  lf.erase(lf.find("\r\n", 20), 1);
  Result r = explain_bytes(lf, Mode::check);
  EXPECT_EQ(r.err.rfind("b.txt:2: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("a line ending in a line feed without the carriage return before it"),
            std::string::npos);
  r = explain_bytes(bytes.substr(0, bytes.size() - 3), Mode::check);
  EXPECT_EQ(r.err.rfind("b.txt:27: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("a last line without its carriage return and line feed"), std::string::npos);
}

/// Lines far longer than any record: the fault is said with the line's true
/// length, once, and in the same words whether the line was held whole (a
/// file in memory) or read in pieces (a file on disk: its first line when
/// over 256 KiB, any line over 320 KiB, the reader's whole buffer).
TEST(Explain, LongLinesSaidAlikeWholeOrInPieces) {
  const fixture::Workdir work("explain-long", DIALOGUE_DIR, with_data_files());
  const std::string x40 = "\"" + std::string(40, 'x') + "\"...";
  std::string values;  // 30000 values of init_model, 780000 characters
  for (int i = 0; i < 30000; ++i) values += real_field(i * 0.5);
  struct Case {
    const char* what;
    std::size_t line;  // counted from 0
    std::string text;
    std::string here_stands;  // the end of the message; empty: only the same both ways
  };
  std::vector<Case> cases = {
      {"300000 bytes for an integer", 0, std::string(300000, 'x'),
       x40 + " (300000 characters), where an integer record has 12 characters"},
      {"a list of 780001 characters", 18, values + "x",
       "\"" + values.substr(0, 40) + "\"... (780001 characters), not a whole number of "
                                     "26-character values"},
      {"400000 bytes for a key", 12, std::string(400000, 'x'), x40 + " (400000 characters)"},
      {"400000 bytes for a name", 14, std::string(400000, 'x'),
       x40 + " (400000 characters), where a name record has 51 characters"},
      {"400000 bytes for a real record", 21, std::string(400000, 'x'),
       x40 + " (400000 characters), where a real record of one value has 26 characters"},
      {"a long list of the wrong count", 18, values, "a list of 30000 values"},
      {"a long list with a blank missing", 18, values, ""},
      {"a long list with a value the wizard never writes", 18, values, ""},
      {"text after the closing records", 28, std::string(400000, 'x'),
       x40 + " (400000 characters)"},
  };
  cases[6].text[26 * 20000] = '+';
  cases[7].text[26 * 20000 + 4] = 'x';
  for (const Case& c : cases) {
    std::vector<std::string> l = lines_of(options_of("full-typical"));
    if (c.line == l.size()) l.emplace_back();
    l[c.line] = c.text;
    const std::string bytes = joined(l);
    const Result whole = explain_bytes(bytes, Mode::check);
    const Result pieces = explain_file(bytes, Mode::check);
    EXPECT_EQ(whole.status, 1) << c.what;
    EXPECT_EQ(pieces.status, 1) << c.what;
    EXPECT_EQ(pieces.err, whole.err) << c.what;
    const std::string here = "; here stands " + c.here_stands + "\n";
    if (!c.here_stands.empty()) {
      ASSERT_GE(whole.err.size(), here.size()) << c.what << ": " << whole.err;
      EXPECT_EQ(whole.err.substr(whole.err.size() - here.size()), here) << c.what;
    }
    EXPECT_EQ(whole.err.rfind("b.txt:" + std::to_string(c.line + 1) + ": the wizard writes here ", 0), 0u)
        << c.what << ": " << whole.err;
  }
  // A long line without its carriage return: the line end is its fault,
  // as for a short one.
  std::vector<std::string> l = lines_of(options_of("full-typical"));
  l[0] = std::string(300000, 'x');
  std::string lf = joined(l);
  lf.erase(300000, 1);
  const Result whole = explain_bytes(lf, Mode::check);
  EXPECT_EQ(explain_file(lf, Mode::check).err, whole.err);
  EXPECT_NE(whole.err.find("; here stands a line ending in a line feed without the carriage return"),
            std::string::npos)
      << whole.err;
}

/// A file that ends where a run can stop: valid, status 1, and the summary
/// names the question the wizard asks next.
TEST(Explain, FilesThatEndEarly) {
  const fixture::Workdir work("explain-early", DIALOGUE_DIR, with_data_files());
  struct Case {
    std::string bytes;
    std::string summary;
    std::string answers;
  };
  const std::string bed = " bed.txt" + std::string(43, ' ') + "\r\n";
  const std::vector<Case> cases = {
      {"", "ends early: the file is empty; the wizard asks next, in section data types and data "
           "files: \"Enter number of different data types:\"\n",
       "'b.txt'\n"},
      {"           0\r\n\r\n", "ends early after line 2; the wizard asks next, in section fault tip: "
                               "\"Tip position is:\"\n",
       "'b.txt'\n0\n\n"},
      // A no to the growth question writes nothing: the answers stop before it.
      {"           1\r\n           1\r\n" + bed,
       "ends early after line 3; the wizard asks next, in section data types and data files: \"Do "
       "the beds include growth strata? (0/1)\"\n",
       "'b.txt'\n1\n1\n'bed.txt'\n"},
  };
  for (const Case& c : cases) {
    Result r = explain_bytes(c.bytes, Mode::check);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.summary);
    EXPECT_EQ(r.err, "");
    r = explain_bytes(c.bytes, Mode::answers);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(bare(r.out), c.answers);
    EXPECT_EQ(r.err, "b.txt: " + c.summary);
  }
}

/// Method 7 writes the keyword and total of a specified initial model before
/// the choice's own record, which goes out with the values: a file that
/// ends after the total stops at the values, the choice answered already;
/// one that ends after the choice's record is cut inside that pair.
TEST(Explain, ChoiceShownByTheKeywordBeforeItsRecord) {
  const fixture::Workdir work("explain-shown", DIALOGUE_DIR, with_data_files());
  const std::vector<std::string> l = lines_of(options_of("method-7-save-total-ten"));
  ASSERT_EQ(l[10], " nparams_total");
  std::vector<std::string> cut(l.begin(), l.begin() + 12);
  Result r = explain_bytes(joined(cut), Mode::answers);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "b.txt: ends early after line 12; the wizard asks next, in section search method: "
            "\"Enter initial values for all N parameters:\"\n");
  const std::string answers = bare(r.out);
  const std::string tail = "\n1\n10\n2\n10\n";  // save every 10th, specified, total 10
  ASSERT_GE(answers.size(), tail.size());
  EXPECT_EQ(answers.substr(answers.size() - tail.size()), tail) << answers;

  cut.push_back(l[12]);
  r = explain_bytes(joined(cut), Mode::check);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "b.txt:13: the file ends after this line, where the wizard writes the real list record "
            "init_model (\"Enter initial values for all N parameters:\") next\n");

  // A total below 1 asks for no values, and is named as given.
  std::vector<std::string> below = l;
  below[11] = "          -3";
  r = explain_bytes(joined(below), Mode::check);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("b.txt:14: the wizard writes here the real list record init_model of 0 "
                       "values (nparams_total is -3); here stands a list of 10 values\n"),
            std::string::npos)
      << r.err;

  r = explain_bytes(joined(l), Mode::list);
  EXPECT_NE(r.out.find("    11  keyword nparams_total: the total number of model parameters "
                       "follows   [init_mod_rand]\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    13  Should initial model be (1) random or (2) specified? 2  "
                       "specified   [init_mod_rand]\n"),
            std::string::npos)
      << r.out;
  // Without the keyword the choice's record stands at its place.
  r = explain_bytes(options_of("method-7-random"), Mode::list);
  EXPECT_NE(r.out.find("Should initial model be (1) random or (2) specified? 1  random   "
                       "[init_mod_rand]\n"),
            std::string::npos)
      << r.out;
}

/// Answers for what the file does not write: the number of beds given
/// before the keyword of per-bed uncertainties shows only in the list that
/// follows; where the file ends first, the count the objective function had
/// stands in.
TEST(Explain, AnswersHeldForALaterRecord) {
  const std::vector<std::string> l = lines_of(options_of("beds-per-bed-xy-restored"));
  Result whole = explain_bytes(joined(l), Mode::answers);
  ASSERT_EQ(whole.status, 0) << whole.err;
  whole.out = bare(whole.out);
  std::vector<std::string> cut = l;
  while (cut.back() != " diff_sigma_bed") cut.pop_back();
  Result stopped = explain_bytes(joined(cut), Mode::answers);
  EXPECT_EQ(stopped.status, 1);
  stopped.out = bare(stopped.out);
  // The last answers: result type 2, no fitting, no propagation, grouping 1,
  // then the bed count, guessed.
  const std::string tail_cut = "\n2\n0\n0\n1\n1\n";
  ASSERT_GE(stopped.out.size(), tail_cut.size());
  EXPECT_EQ(stopped.out.substr(stopped.out.size() - tail_cut.size()), tail_cut) << stopped.out;
  const std::size_t tail = whole.out.find("\n2\n0\n0\n1\n");
  ASSERT_NE(tail, std::string::npos) << whole.out;
  EXPECT_EQ(whole.out.substr(tail, 11), "\n2\n0\n0\n1\n3\n") << whole.out;
}

/// Uncertainty records the wizard cannot have written: lists whose length
/// another answer set, a yes its keyword showed written again as another
/// value or not at all, and where a file that ends there leaves the run.
TEST(Explain, BrokenUncertainties) {
  const fixture::Workdir work("explain-broken-sigma", DIALOGUE_DIR,
                              {{"exists", "bed.txt rbed.txt dip.txt terr.txt params.txt"}});
  using Edit = std::function<void(std::vector<std::string>&)>;
  const std::string two = "   1.0000000000000000        2.0000000000000000     ";
  struct Case {
    const char* what;
    const char* base;
    Edit edit;
    std::string check;  // the fault --check reports, or where it says the file ends
  };
  const std::vector<Case> cases = {
      {"y list shorter than the x list", "beds-per-bed-xy-restored",
       [&](auto& l) { l[15] = two; },
       "b.txt:16: the wizard writes here the real list record sigma_bed_y of 3 values (the x "
       "list); here stands a list of 2 values\n"},
      {"x-and-y yes written again as a no", "beds-per-bed-xy-restored",
       [](auto& l) { l[13] = "           0"; },
       "b.txt:14: the wizard writes here the integer record sigma_xy_diff, only 1 (\"Are x and y "
       "uncertainties different for bed data? (0/1)\"); here stands the integer 0, which the "
       "question refuses\n"},
      {"x-and-y keyword, then the end", "beds-per-bed-xy-restored", [](auto& l) { l.resize(13); },
       "ends early after line 13; the wizard asks next, in section bed uncertainties: \"Enter "
       "Uncertainty in Bed Data (x position) for all N beds:\"\n"},
      {"x-and-y yes written again, then the end", "beds-per-bed-xy-restored",
       [](auto& l) { l.resize(14); },
       "b.txt:14: the file ends after this line, where the wizard writes the real list record "
       "sigma_bed_x (\"Enter Uncertainty in Bed Data (x position) for all N beds:\") next\n"},
      {"per-bed keyword, then the end", "beds-per-bed-xy-restored", [](auto& l) { l.resize(12); },
       "ends early after line 12; the wizard asks next, in section bed uncertainties: \"Are x and "
       "y uncertainties different for bed data? (0/1)\"\n"},
      {"one value for two groups", "beds-groups",
       [](auto& l) { l[14] = "  0.10000000000000001     "; },
       "b.txt:15: the wizard writes here the real list record sigma_bed of 2 values "
       "(n_sigma_bed_groups); here stands a list of 1 value\n"},
      {"restored-dip keyword, then the end", "other-dips-restored", [](auto& l) { l.resize(12); },
       "b.txt:12: the file ends after this line, where the wizard writes the integer record "
       "use_sigma_restored_dip, only 1 (\"Do you want to include a separate uncertainty in the "
       "restored state dips (which will not be propagated through restoration)? (0/1)\") next\n"},
      {"restored-dip yes written again as a no", "other-dips-restored",
       [](auto& l) { l[12] = "           0"; },
       "b.txt:13: the wizard writes here the integer record use_sigma_restored_dip, only 1 (\"Do "
       "you want to include a separate uncertainty in the restored state dips (which will not be "
       "propagated through restoration)? (0/1)\"); here stands the integer 0, which the question "
       "refuses\n"},
      {"restored-dip yes written again, then the end", "other-dips-restored",
       [](auto& l) { l.resize(13); },
       "ends early after line 13; the wizard asks next, in section other uncertainties: \"Enter "
       "Uncertainty in Restored State Dip Data:\"\n"},
      {"two terrace uncertainties for three terraces", "other-terraces-faultpts-type4",
       [&](auto& l) { l[13] = two; },
       "b.txt:14: the wizard writes here the real list record sigma_terr of 3 values (nterr); here "
       "stands a list of 2 values\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = lines_of(options_of(c.base));
    c.edit(l);
    const Result r = explain_bytes(joined(l), Mode::check);
    EXPECT_EQ(r.status, 1) << c.what;
    // A fault is the last thing said on standard error, after any warnings.
    const std::string& said = c.check.rfind("b.txt:", 0) == 0 ? r.err : r.out;
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), c.check.size())), c.check)
        << c.what << ": " << said;
  }
}

/// The number of beds a per-bed list shows goes with that list: in its
/// listing, and as the answer before the list's.
TEST(Explain, BedCountShownByTheFirstList) {
  const fixture::Workdir work("explain-bed-count", DIALOGUE_DIR, with_data_files());
  std::vector<std::string> l = lines_of(options_of("beds-per-bed-xy-restored"));
  const std::string two = "   1.0000000000000000        2.0000000000000000     ";
  l[14] = two;
  l[15] = two;
  const Result listed = explain_bytes(joined(l), Mode::list);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("2 values: 1, 2   [per_bed_sigma_bed_x]\n"
                            "        derived: 2 beds (nbeds): the count this list's length shows\n"
                            "    16  "),
            std::string::npos)
      << listed.out;
  const Result answers = explain_bytes(joined(l), Mode::answers);
  EXPECT_EQ(answers.status, 0) << answers.err;
  EXPECT_NE(bare(answers.out).find("\n1\n2\n1\n1 2\n1 2\n0.1\n"), std::string::npos)
      << answers.out;
}

TEST(Explain, AnswerValuesReadBackExactly) {
  // A line constraint of NaN and -0, a box of extremes: each value as the
  // reader takes it back.
  const std::string head = "           0\r\n\r\n           2\r\n constrain_non-parameter_tip\r\n";
  const std::string box = head + "           1\r\n" + real_field(std::nan("")) +
                          real_field(-0.0) + real_field(-std::numeric_limits<double>::infinity()) +
                          real_field(0.1) + "\r\n";
  const Result r = explain_bytes(box, Mode::answers);
  EXPECT_EQ(bare(r.out), "'b.txt'\n0\n\n2\n1\n1\nNaN -0 -Infinity 0.1\n") << r.err;
  // The same values in JSON: negative zero stays a double.
  const Result json = explain_bytes(box, Mode::json);
  EXPECT_NE(json.out.find("\"values\":[\"NaN\",-0.0,\"-Infinity\",0.1]}"), std::string::npos) << json.out;
}

/// Names the reader keeps only when quoted (a leading blank, separators, a
/// quote of either kind, control and non-ASCII bytes, a trailing carriage
/// return) come back whole through the answers and the wizard.
TEST(Explain, NamesComeBackWhole) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "result-rms-one-type";
  const fixture::Workdir work("explain-names", dir, fixture::read_expect(dir / "expect"));
  for (const std::string& name : {std::string(" lead, a/b; \"it's\"\t\x01\xff end"),
                                 std::string("x\r"), std::string(50, '\''), std::string("''")}) {
    std::vector<std::string> l = lines_of(options_of("result-rms-one-type"));
    l[10] = " " + std::string(textio::Name(name).full());
    const std::string file = joined(l);
    const Result r = explain_bytes(file, Mode::answers, "options.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    fs::remove("options.txt");
    std::string console, diagnostic;
    {
      textio::Dialogue io(r.out, r.out.size(), textio::Sink{-1, &console});
      EXPECT_EQ(app::run(io, textio::Sink{-1, &diagnostic}), 0) << diagnostic;
    }
    EXPECT_EQ(slurp("options.txt"), file) << r.out;
  }
}

TEST(Explain, CommandLine) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;  // start of standard output; "": none at all
    const char* err;  // part of standard error; "": none at all
  };
  // Run where the data files exist: no notes on missing files.
  const fixture::Workdir work("explain-command-line", DIALOGUE_DIR, with_data_files());
  const fs::path dir = fs::temp_directory_path() / ("explain-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  const std::string complete = (dir / "complete.txt").string();
  const std::string early = (dir / "early.txt").string();
  const std::string broken = (dir / "broken.txt").string();
  const std::string missing = (dir / "missing.txt").string();
  const std::string folder = (dir / "folder").string();
  const std::string long_name = (dir / std::string(60, 'x')).string();
  spit(complete, options_of("full-typical"));
  spit(early, "           0\r\n");
  spit(broken, "  0\r\n");
  spit(long_name, "");
  const std::vector<Case> cases = {
      {{"--help"}, 0, "usage: trishear-options-explain", ""},
      {{"--version"}, 0, "trishear-options-explain ", ""},
      {{}, 2, "", "no FILE given"},
      {{complete.c_str(), early.c_str()}, 2, "", "one FILE only"},
      {{"--check", "--json", complete.c_str()}, 2, "", "at most"},
      {{"--frobnicate", complete.c_str()}, 2, "", "unknown option --frobnicate"},
      {{missing.c_str()}, 2, "", "No such file or directory"},
      {{folder.c_str()}, 2, "", "is a folder"},
      {{complete.c_str()}, 0, "-- data types and data files\n", ""},
      {{"--check", complete.c_str()}, 0, "complete: 28 lines", ""},
      {{"--check", early.c_str()}, 1, "ends early after line 1", ""},
      {{"--check", broken.c_str()}, 1, "not as the wizard writes it from line 1 on", ":1: the wizard writes here"},
      {{"--answers", broken.c_str()}, 1, "", ":1: the wizard writes here"},
      {{"--answers", long_name.c_str()}, 2, "", "run --answers from the file's folder"},
      {{"--json", early.c_str()}, 1, "{\"file\":", ""},
      {{"--", early.c_str()}, 1, "-- data types", ""},
  };
  for (const Case& c : cases) {
    const Result r = explain_args(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
    if (*c.out == '\0') {
      EXPECT_EQ(r.out, "") << what;
    } else {
      EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << what << ": " << r.out;
    }
    if (*c.err == '\0') {
      EXPECT_EQ(r.err, "") << what;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << what << ": " << r.err;
    }
  }
  fs::remove_all(dir);
}

/// The answers go out whole once the file is read to its end, as the wizard
/// they are piped into overwrites that file: while part of a stopped file
/// has come (records whose answers are known), nothing is written.
TEST(Explain, AnswersWaitForTheEndOfTheFile) {
  const fixture::Workdir work("explain-wait", DIALOGUE_DIR, with_data_files());
  const std::vector<std::string> all = lines_of(options_of("full-typical"));
  const std::string stopped = joined({all.begin(), all.begin() + 16});
  const std::string first = joined({all.begin(), all.begin() + 10});
  const Result expected = explain_bytes(stopped, Mode::answers);
  ASSERT_EQ(expected.status, 1) << expected.err;
  ASSERT_NE(bare(expected.out).find("\n'params.txt'\n"), std::string::npos) << expected.out;

  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  Result r;
  std::thread explainer([&] {
    textio::LineReader lines(in[0]);
    r.status = explain(lines, "b.txt", Mode::answers, textio::Sink{out[1], nullptr},
                       textio::Sink{-1, &r.err});
    ::close(out[1]);
  });
  ASSERT_EQ(::write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // Once the explainer has taken all of it, it has nothing to write yet.
  int waiting = 1;
  for (int i = 0; i < 1000 && waiting > 0; ++i) {
    ASSERT_EQ(::ioctl(in[1], FIONREAD, &waiting), 0);
    if (waiting > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(waiting, 0) << "the explainer did not read the first lines";
  pollfd written{out[0], POLLIN, 0};
  EXPECT_EQ(::poll(&written, 1, 300), 0) << "answers written before the file ended";
  const std::string rest = stopped.substr(first.size());
  ASSERT_EQ(::write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(in[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  explainer.join();
  ::close(in[0]);
  ::close(out[0]);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(got, expected.out);
  EXPECT_EQ(r.err, expected.err);
}

/// The listings of runs, whole or stopped, as a person reads them: every
/// fixture with a listing file, read in a folder that holds its data files.
/// EXPLAIN_UPDATE=1 rewrites the expected listings from the runs instead
/// (review the diff).
TEST(Explain, ListingsOfRuns) {
  const char* u = std::getenv("EXPLAIN_UPDATE");
  const bool update = u != nullptr && std::string(u) == "1";
  std::size_t listed = 0;
  for (const std::string& c : fixture::case_names(DIALOGUE_DIR)) {
    const fs::path dir = fs::path(DIALOGUE_DIR) / c;
    if (!fs::exists(dir / "listing")) continue;
    SCOPED_TRACE(c);
    const auto expect = fixture::read_expect(dir / "expect");
    const fixture::Workdir work("explain-listing", dir, expect);
    const Result r = explain_bytes(slurp(dir / "options"), Mode::list, "options.txt");
    EXPECT_EQ(r.status, expect.count("stop") == 0 ? 0 : 1);
    EXPECT_EQ(r.err, "");
    if (update) spit(dir / "listing", r.out);
    EXPECT_EQ(r.out, slurp(dir / "listing"));
    ++listed;
  }
  EXPECT_GE(listed, 5u);
}

/// Where a data file of the typical run is missing, its line says so, and
/// checking notes it.
TEST(Explain, ListingOfAMissingFile) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "full-typical";
  const fixture::Workdir work("explain-listing", dir, fixture::read_expect(dir / "expect"));
  fs::remove("dip.txt");
  const Result missing = explain_bytes(slurp(dir / "options"), Mode::list, "options.txt");
  EXPECT_NE(missing.out.find("     4  Input dip file name (with extension): dip.txt  -- does not exist here"),
            std::string::npos)
      << missing.out;
  const Result checked = explain_bytes(slurp(dir / "options"), Mode::check, "options.txt");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "options.txt:4: note: dip.txt does not exist here; the wizard would refuse it\n");
}

/// Records as the wizard writes them, for editing a fixture's file.
std::string name_field(const std::string& n) { return " " + n + std::string(50 - n.size(), ' '); }
std::string int_field(long long v, int width = 11) {
  const std::string digits = std::to_string(v);
  return " " + std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}
std::string reals(std::initializer_list<double> values) {
  std::string s;
  for (const double v : values) s += real_field(v);
  return s;
}

/// Values the wizard takes that are likely slips: each warned of on
/// standard error at the line that shows it, in line order with the notes
/// on missing files, the exit status that of the same file without them.
TEST(Explain, WarningsOfLikelySlips) {
  auto expect = with_data_files();
  const std::string fifty(50, 'p');
  expect["exists"] += " data/ proposal.txt " + fifty;
  const fixture::Workdir work("explain-warnings", DIALOGUE_DIR, expect);
  using Edit = std::function<void(std::vector<std::string>&)>;
  const Edit as_is = [](auto&) {};
  struct Case {
    const char* what;
    const char* base;
    Edit edit;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a data file named for two data types", "full-typical",
       [](auto& l) { l[3] = name_field("./bed.txt"); },
       "b.txt:4: warning: './bed.txt' is also the bedding file, named at line 3\n"},
      {"the proposal file is the parameter file", "method-3-missing-proposal",
       [](auto& l) { l[8] = l[11] = name_field("params.txt"); },
       "b.txt:9: warning: 'params.txt' is also the parameter file, named at line 6\n"},
      {"a parameter file that is a folder", "full-typical",
       [](auto& l) { l[14] = name_field("data"); },
       "b.txt:15: warning: 'data' is a folder, not a file\n"},
      {"a name of 50 characters", "full-typical", [&](auto& l) { l[14] = name_field(fifty); },
       "b.txt:15: warning: '" + fifty +
           "' fills all 50 bytes a name keeps: a longer name was probably cut to it\n"},
      {"the results file is the options file", "full-typical",
       [](auto& l) { l[26] = name_field("b.txt"); },
       "b.txt:27: warning: the results file 'b.txt' is the options file itself: the results "
       "would overwrite it\n"},
      {"the results file is a data file, after the note on that file", "full-typical",
       [](auto& l) { l[3] = l[26] = name_field("gone.txt"); },
       "b.txt:4: note: gone.txt does not exist here; the wizard would refuse it\n"
       "b.txt:27: warning: the results file 'gone.txt' is the dip file, named at line 4: the "
       "results would overwrite it\n"},
      {"a tip box upside down in x and in y", "tip-final-box", as_is,
       "b.txt:7: warning: the minimum x of the tip box, 10, is above its maximum, 0\n"
       "b.txt:7: warning: the minimum y of the tip box, 5, is above its maximum, -5\n"},
      {"fault bend and syncline limits reversed", "constraints-all-yes",
       [](auto& l) { l[22] = reals({5, -5}); },
       "b.txt:19: warning: the minimum x of the fault bends, 10, is above its maximum, -10\n"
       "b.txt:23: warning: the minimum x of the backlimb syncline, 5, is above its maximum, -5\n"},
      {"bed-order domain reversed", "order-yng-domain", [](auto& l) { l[11] = reals({1, -1}); },
       "b.txt:12: warning: the minimum x of the bed-order domain, 1, is above its maximum, -1\n"},
      {"a bed's dip limits reversed", "fit-3-limits", [](auto& l) { l[10] = reals({10, -25, 30}); },
       "b.txt:11: warning: the minimum restored dip of bed 2, -20, is above its maximum, -25\n"},
      {"a run of no models", "full-typical", [](auto& l) { l[16] = int_field(0, 20); },
       "b.txt:17: warning: a run of 0 models runs no model\n"},
      {"adaptation after the last model", "full-typical",
       [](auto& l) { l[19] = int_field(100000); },
       "b.txt:20: warning: adaptation begins after model 100000, but the run has only 100000 "
       "models: the adapted covariance matrix is never used\n"},
      {"save interval 0, a total below the fault's parameters", "method-7-save-total-ten",
       [](auto& l) {
         l[9] = int_field(0);
         l[11] = int_field(3);
         l[13] = reals({1, 2, 3});
       },
       "b.txt:10: warning: the save interval is 0, not positive\n"
       "b.txt:12: warning: a total of 3 model parameters is below the 7 the fault settings "
       "take\n"},
      {"bed groups out of order", "beds-groups", as_is,
       "b.txt:14: warning: group 2 starts at bed 2, not after the first bed of group 1, 5\n"},
      {"bed groups beyond the beds the objective function counted", "beds-groups",
       [](auto& l) {
         l[7] = int_field(4);  // fit to known lines of 3 beds
         l.insert(l.begin() + 8, {reals({0}), reals({1, 2, 3})});
       },
       "b.txt:15: warning: group 1 starts at bed 5, but there are 3 beds\n"
       "b.txt:16: warning: group 2 starts at bed 2, not after the first bed of group 1, 5\n"},
      {"a bed group before bed 1", "fit-5-bed-groups", [](auto& l) { l[12] = int_field(0); },
       "b.txt:13: warning: group 1 starts at bed 0, but beds are numbered from 1\n"},
      {"bed and dip uncertainties not positive", "full-typical",
       [](auto& l) {
         l[24] = reals({-1});
         l[25] = reals({0});
       },
       "b.txt:25: warning: the bed uncertainty is -1, not positive\n"
       "b.txt:26: warning: the dip uncertainty is 0, not positive\n"},
      {"a correlation length of 0", "corr-type5-one-value", as_is,
       "b.txt:13: warning: the correlation length is 0, not positive\n"},
      {"terrace and fault point uncertainties", "other-terraces-faultpts-type4",
       [](auto& l) {
         l[13] = reals({1, 0, -3});
         l[15] = reals({0});
       },
       "b.txt:14: warning: the terrace uncertainty 2 of 3 is 0, not positive (and 1 more)\n"
       "b.txt:16: warning: the fault point uncertainty is 0, not positive\n"},
      {"restored dip uncertainty", "other-dips-restored",
       [](auto& l) { l[13] = reals({-0.75}); },
       "b.txt:14: warning: the restored dip uncertainty is -0.75, not positive\n"},
  };
  for (const Case& c : cases) {
    const std::string base = options_of(c.base);
    std::vector<std::string> l = lines_of(base);
    c.edit(l);
    const std::string edited = joined(l);
    const Result plain = explain_bytes(base, Mode::check);
    const Result checked = explain_bytes(edited, Mode::check);
    EXPECT_EQ(checked.err, c.err) << c.what;
    EXPECT_EQ(checked.status, plain.status) << c.what;
    // --answers warns alike and gives the answers all the same.
    const Result answers = explain_bytes(edited, Mode::answers);
    EXPECT_EQ(answers.err.substr(0, c.err.size()), c.err) << c.what;
    EXPECT_EQ(answers.status, plain.status) << c.what;
    EXPECT_FALSE(answers.out.empty()) << c.what;
  }

  // The listing shows each warning under its line; JSON gives them with
  // the record.
  std::vector<std::string> l = lines_of(options_of("full-typical"));
  l[14] = name_field("data");
  const Result listed = explain_bytes(joined(l), Mode::list);
  EXPECT_EQ(listed.err, "");
  EXPECT_NE(listed.out.find("data   [parameter_file]\n        warning: 'data' is a folder, not a "
                            "file\n"),
            std::string::npos)
      << listed.out;
  const nlohmann::json doc = nlohmann::json::parse(explain_bytes(joined(l), Mode::json).out);
  EXPECT_EQ(doc["records"][14]["warnings"],
            nlohmann::json::array({"'data' is a folder, not a file"}));
  EXPECT_FALSE(doc["records"][13].contains("warnings"));
}

/// Records written inside a loop show their question's key with the place
/// in the loop, as --set takes it and the labelled answers show it.
TEST(Explain, ListingKeysOfLoopRecords) {
  struct Case {
    const char* dialogue;
    std::vector<std::string> lines;  ///< listing lines, from the line number on
  };
  const Case cases[] = {
      {"beds-groups",
       {"13  Enter number of first bed in group N: group 1 starts at bed 5   "
        "[sigma_bed_group_start.1]\n",
        "14  Enter number of first bed in group N: group 2 starts at bed 2   "
        "[sigma_bed_group_start.2]\n"}},
      {"fit-5-bed-groups",
       {"13  Enter number of first bed in group N: group 1 starts at bed 1   [bed_group_start.1]\n",
        "14  Enter number of first bed in group N: group 2 starts at bed 4   [bed_group_start.2]\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogue);
    const std::string options = options_of(c.dialogue);
    const Result listed = explain_bytes(options, Mode::list);
    const Result answers = explain_bytes(options, Mode::answers);
    for (const std::string& line : c.lines) {
      EXPECT_NE(listed.out.find("    " + line), std::string::npos) << listed.out;
      const std::size_t open = line.rfind('[');
      const std::string key = line.substr(open + 1, line.rfind(']') - open - 1);
      EXPECT_NE(answers.out.find(" ! " + key + ": "), std::string::npos) << answers.out;
    }
  }
}

/// Over every fixture's options file: a question's key stands for one
/// field, and its value records for one wording, wherever it is read; two
/// questions given the same key by mistake would break one or the other.
TEST(Explain, AKeyNamesOneQuestion) {
  struct Seen : sections::Listener {
    std::map<std::string, std::string> field, wording;
    std::vector<std::string> clashes;
    void record(const sections::Entry& e) override {
      if (e.key.empty()) return;
      const std::string key(e.key);
      if (field.emplace(key, e.field).first->second != e.field)
        clashes.push_back(key + ": field " + std::string(e.field) + " and " + field[key]);
      if (e.kind == textio::Record::key) return;
      if (wording.emplace(key, e.question).first->second != e.question)
        clashes.push_back(key + ": \"" + e.question + "\" and \"" + wording[key] + "\"");
    }
  } seen;
  std::size_t files = 0;
  for (const std::string& c : fixture::case_names(DIALOGUE_DIR)) {
    const fs::path options = fs::path(DIALOGUE_DIR) / c / "options";
    if (!fs::exists(options)) continue;
    const std::string bytes = slurp(options);
    textio::LineReader lines(bytes);
    sections::Answers a;
    read_back(a, lines, seen, false);
    ++files;
  }
  EXPECT_GT(files, 50u);
  EXPECT_GT(seen.field.size(), 50u);
  for (const std::string& clash : seen.clashes) ADD_FAILURE() << clash;
}

/// Over every fixture's options file: a keyword that introduces the value
/// on the next line goes by the answer that makes it written, not by the
/// value's question, so the two lines do not show one key as two answers
/// (a keyword and the integer record that writes its yes again are one
/// answer); and every real record of several values labels each.
TEST(Explain, KeywordsAndPartsOfEveryRecord) {
  struct Seen : sections::Listener {
    std::string keyword_key;  ///< the key of a keyword on the line before
    std::vector<std::string> introduced, unlabelled;
    void record(const sections::Entry& e) override {
      const std::string key = e.key.empty() ? "" : key_name(e.key, e.index);
      const bool again = e.kind == textio::Record::int32 && e.asked != nullptr &&
                         !e.asked->written_again.empty();
      if (e.kind != textio::Record::key && !again && !key.empty() && key == keyword_key)
        introduced.push_back(key);
      keyword_key = e.kind == textio::Record::key ? key : "";
      if (e.kind == textio::Record::real && e.reals.size() > 1 &&
          (e.asked == nullptr || e.asked->parts.size() != e.reals.size()))
        unlabelled.push_back(key);
    }
  };
  std::size_t files = 0;
  for (const std::string& c : fixture::case_names(DIALOGUE_DIR)) {
    const fs::path options = fs::path(DIALOGUE_DIR) / c / "options";
    if (!fs::exists(options)) continue;
    SCOPED_TRACE(c);
    const std::string bytes = slurp(options);
    textio::LineReader lines(bytes);
    sections::Answers a;
    Seen seen;
    read_back(a, lines, seen, false);
    for (const std::string& k : seen.introduced)
      ADD_FAILURE() << k << ": a keyword and the answer it introduces";
    for (const std::string& k : seen.unlabelled) ADD_FAILURE() << k << ": values without names";
    ++files;
  }
  EXPECT_GT(files, 50u);
}

/// Over every fixture's options file, whole or stopped: every question the
/// labelled answers name is in the listing under its key, with a record or
/// among the answers that write none, and once only when it writes none.
TEST(Explain, ListingShowsEveryQuestionsKey) {
  std::size_t unwritten = 0;
  for (const std::string& c : fixture::case_names(DIALOGUE_DIR)) {
    const fs::path options = fs::path(DIALOGUE_DIR) / c / "options";
    if (!fs::exists(options)) continue;
    SCOPED_TRACE(c);
    const std::string bytes = slurp(options);
    const Result listed = explain_bytes(bytes, Mode::list, "options.txt");
    const Result answers = explain_bytes(bytes, Mode::answers, "options.txt");
    if (answers.status == 2) continue;  // faulty: no answers to name
    std::size_t at = 0;
    while ((at = answers.out.find(" ! ", at)) != std::string::npos) {
      at += 3;
      const std::string key = answers.out.substr(at, answers.out.find(':', at) - at);
      EXPECT_NE(listed.out.find("   [" + key + "]\n"), std::string::npos) << key;
    }
    const std::size_t block = listed.out.find("-- answers that write no record\n");
    if (block != std::string::npos) ++unwritten;
  }
  EXPECT_GT(unwritten, 50u);
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// The wizard in the current folder on answers, as a pipe feeds it; the
/// options file it writes (the first answer names it), made afresh.
std::string written_by_wizard(const std::string& answers, const std::string& file) {
  fs::remove(file);
  std::string console, diagnostic;
  {
    textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
    app::run(io, textio::Sink{-1, &diagnostic});
  }
  return fs::exists(file) ? slurp(file) : "(no file: " + diagnostic + ")";
}

/// --answers --set: a good revision's stream, piped into the wizard, writes
/// what the wizard's own --from FILE --set writes; a question left without
/// an answer is status 1, any other fault 2, and neither prints answers.
TEST(Explain, AnswersWithSettings) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "full-typical";
  const fixture::Workdir work("explain-set", dir, fixture::read_expect(dir / "expect"));
  const std::string original = slurp(dir / "options");
  struct Case {
    std::vector<std::string> settings;
    int status;
    std::string err;      // part of standard error; "": none
    std::string dropped;  // a question the revision no longer asks
  };
  const std::vector<Case> cases = {
      {{"nmodels=500"}, 0, "", ""},
      {{"init_model=0 -1000 1000 -500 25 60 2.5"}, 0, "", ""},
      {{"parameter_file='prop.txt'"}, 0, "", ""},
      {{"nmodels=500", "sigma_dip=4.25"}, 0, "", ""},
      // Method 1 asks neither for the initial model nor for adaptation.
      {{"method=1"}, 0, "", "init_model"},
      // Method 3 reads a proposal file the typical run never named.
      {{"method=3"}, 1, "--set proposal_file=VALUE answers it", ""},
      {{"faulttype=99"}, 2, "refuses the answer 99 (given by --set faulttype)", ""},
      {{"init_model=1 2 3 4 5 6 7 8"}, 2, "left over", ""},
      {{"parameter_file=missing.txt"}, 2, "refuses the answer missing.txt", ""},
      {{"no_such_key=3"}, 2, "--set no_such_key: the run asks no question of that key", ""},
  };
  spit("prop.txt", "data\n");
  const std::string file = "options.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.front());
    spit(file, original);
    std::vector<const char*> args = {"--answers"};
    std::vector<Setting> settings;
    for (const std::string& kv : c.settings) {
      args.push_back("--set");
      args.push_back(kv.c_str());
      settings.push_back(Setting{kv.substr(0, kv.find('=')), kv.substr(kv.find('=') + 1)});
    }
    args.push_back(file.c_str());
    const Result r = explain_args(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_EQ(slurp(file), original);
      continue;
    }
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(count_of(r.out, " ! "), count_of(r.out, "\n")) << "each line labelled:\n" << r.out;
    if (!c.dropped.empty()) {
      EXPECT_EQ(r.out.find("! " + c.dropped + ":"), std::string::npos) << r.out;
    }
    const std::string piped = written_by_wizard(r.out, file);
    EXPECT_NE(piped, original);
    spit(file, original);
    std::string out, diagnostic;
    ASSERT_EQ(revise_file(file, settings, textio::Sink{-1, &out}, textio::Sink{-1, &diagnostic}), 0)
        << diagnostic;
    EXPECT_EQ(piped, slurp(file)) << r.out;
  }
}

/// A number of beds the file leaves free (behind fitted uncertainties) is
/// missing once the revision gives the uncertainties one a bed, until a
/// --set gives it.
TEST(Explain, AnswersWithSettingsNeedAFreeAnswer) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "beds-fit-sigma";
  const fixture::Workdir work("explain-set-free", dir, fixture::read_expect(dir / "expect"));
  spit("options.txt", slurp(dir / "options"));
  std::vector<const char*> args = {"--answers",
                                   "--set", "fit_sigma=0",
                                   "--set", "per_bed_sigma_bed_x=1",
                                   "--set", "per_bed_sigma_bed_y=1",
                                   "--set", "sigma_dip=2",
                                   "--set", "sigma_restored_dip=3"};
  args.push_back("options.txt");
  const Result missing = explain_args(args);
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no answer to \"Enter number of beds:\" (key sigma_nbeds, section "
                             "bed uncertainties); --set sigma_nbeds=VALUE answers it"),
            std::string::npos)
      << missing.err;
  args.insert(args.end() - 1, {"--set", "sigma_nbeds=1"});
  const Result given = explain_args(args);
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_NE(given.out.find("\n1 ! sigma_nbeds: "), std::string::npos) << given.out;
}

/// --diff: answers compared by question, changed ones with both values and
/// lines, those only one file reaches, and how each file ends.
TEST(Explain, Diff) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "full-typical";
  const fixture::Workdir work("explain-diff", dir, fixture::read_expect(dir / "expect"));
  spit("a.txt", slurp(dir / "options"));
  spit("same.txt", slurp(dir / "options"));
  // b.txt as the wizard writes it on a.txt's answers with one set.
  const auto revised = [](const std::string& setting) {
    std::string answers = explain_args({"--answers", "--set", setting.c_str(), "a.txt"}).out;
    answers.replace(0, answers.find('\n'), "'b.txt'");
    return written_by_wizard(answers, "b.txt");
  };
  const std::vector<std::string> all = lines_of(slurp(dir / "options"));
  const std::string complete_a = "a.txt: complete: 28 lines, the whole options file of a run\n";
  struct Case {
    std::string what;
    std::string b;     // b.txt's bytes; "-": b.txt is missing
    int status;
    std::string out;   // part of standard output; "": none at all
    std::string err;   // part of standard error; "": none at all
  };
  const std::vector<Case> cases = {
      {"a number", revised("nmodels=500"), 1,
       "changed nmodels: Enter number of models to run:\n"
       "  a.txt:17: 100000\n"
       "  b.txt:17: 500\n" +
           complete_a + "b.txt: complete: 28 lines, the whole options file of a run\n",
       ""},
      {"a list", revised("init_model=0 -1000 1000 -500 25 60 2.5"), 1,
       "changed init_model: Enter initial values for all N parameters:\n"
       "  a.txt:19: 0 -1000 1000 -500 25 60 1.5\n"
       "  b.txt:19: 0 -1000 1000 -500 25 60 2.5\n",
       ""},
      // Method 1 drops four questions; the later answers, on other lines
      // now, are the same.
      {"a branch", revised("method=1"), 1,
       "changed method: Choose Method:\n"
       "  a.txt:16: 5\n"
       "  b.txt:16: 1\n"
       "only in a.txt nmodels: Enter number of models to run:\n"
       "  a.txt:17: 100000\n"
       "only in a.txt init_mod_rand: Should initial model be (1) random or (2) specified?\n"
       "  a.txt:18: 2\n"
       "only in a.txt init_model: Enter initial values for all N parameters:\n"
       "  a.txt:19: 0 -1000 1000 -500 25 60 1.5\n"
       "only in a.txt begin_adapt: Enter model number after which to begin using adapted "
       "covariance matrix\n"
       "  a.txt:20: 1000\n" +
           complete_a + "b.txt: complete: 24 lines, the whole options file of a run\n",
       ""},
      {"a stopped file", joined({all.begin(), all.begin() + 16}),
       1, "b.txt: ends early after line 16; the wizard asks next, in section search method: \"Enter "
          "number of models to run:\"\n",
       ""},
      {"a faulty file", "  0\r\n", 2, "", "b.txt:1: the wizard writes here"},
      {"a missing file", "-", 2, "", "cannot open b.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("b.txt");
    if (c.b != "-") spit("b.txt", c.b);
    const Result r = explain_args({"--diff", "a.txt", "b.txt"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The other way round: the same differences, the sides swapped.
    if (c.status == 1) {
      const Result back = explain_args({"--diff", "b.txt", "a.txt"});
      EXPECT_EQ(back.status, 1);
      EXPECT_EQ(count_of(back.out, "only in a.txt"), count_of(r.out, "only in a.txt")) << back.out;
      EXPECT_EQ(count_of(back.out, "only in b.txt"), count_of(r.out, "only in b.txt")) << back.out;
      EXPECT_EQ(count_of(back.out, "changed "), count_of(r.out, "changed "));
    }
  }
  // The same answers: nothing to say.
  const Result same = explain_args({"--diff", "a.txt", "same.txt"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  EXPECT_EQ(same.err, "");
  // --set goes with --answers alone; --diff takes two files.
  EXPECT_EQ(explain_args({"--set", "nmodels=5", "a.txt"}).status, 2);
  EXPECT_EQ(explain_args({"--check", "--set", "nmodels=5", "a.txt"}).status, 2);
  EXPECT_EQ(explain_args({"--answers", "--set", "nmodels", "a.txt"}).status, 2);
  EXPECT_EQ(explain_args({"--diff", "a.txt"}).status, 2);
  EXPECT_EQ(explain_args({"--diff", "--check", "a.txt", "same.txt"}).status, 2);
}

/// Lists too long to keep in memory are compared where they are held: a
/// difference past their beginning, or in their last value, is found, and
/// equal lists are equal.
TEST(Explain, DiffOfLongLists) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "full-typical";
  const fixture::Workdir work("explain-diff-long", dir, fixture::read_expect(dir / "expect"));
  // Method 7 with an initial model of n values, as a person would answer.
  const auto file = [](const std::string& name, const std::vector<double>& values) {
    std::string list;
    for (const double v : values) list += (list.empty() ? "" : " ") + textio::real_answer(v);
    const std::string answers = "'" + name + "'\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n100000\n0\n2\n" +
                                std::to_string(values.size()) + "\n" + list +
                                "\n2\n1\n0\n2\n0\n0\n2.5\n0\nresults.txt\n";
    return written_by_wizard(answers, name);
  };
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(i * 0.37 - 999.5, i % 50 - 25));
  ASSERT_NE(file("a.txt", values).find("\r\n"), std::string::npos);
  ASSERT_NE(file("same.txt", values).find("\r\n"), std::string::npos);
  struct Case {
    std::string what;
    std::size_t at;  // the value changed
  };
  const std::vector<Case> cases = {{"the first value", 0},
                                   {"a value past the first 4096 bytes", 600},
                                   {"a value past the first 64 KiB", 9000},
                                   {"the last value", values.size() - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> other = values;
    other[c.at] = -other[c.at] + 1;
    ASSERT_NE(file("b.txt", other).find("\r\n"), std::string::npos);
    const Result r = explain_args({"--diff", "a.txt", "b.txt"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(count_of(r.out, "changed init_model"), 1u) << r.out;
    EXPECT_NE(r.out.find("(20000 values in all)\n  b.txt:12: "), std::string::npos) << r.out;
  }
  const Result same = explain_args({"--diff", "a.txt", "same.txt"});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(same.out, "");
}

/// A long list's values are written as its reading checks them, held apart
/// (past a megabyte, in a temporary file) and put in at the list's place:
/// --answers gives them in the shortest form, --json as numbers, read from
/// memory or from a file (the list in pieces) alike. A value the wizard
/// never writes, part way along, leaves no answers and no record of the list.
TEST(Explain, LongListAnswersAndJson) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "full-typical";
  const fixture::Workdir work("explain-long-list", dir, fixture::read_expect(dir / "expect"));
  std::vector<double> values;
  for (int i = 0; i < 80000; ++i) values.push_back(std::ldexp(i * 0.37 - 999.5, i % 50 - 25));
  values[1] = -0.0;
  values[2] = 1e16;
  values[3] = 12345678901234567.0;
  values[4] = 0.1;
  std::string list, json;
  for (const double v : values) {
    const std::string t = textio::real_answer(v);
    list += (list.empty() ? "" : " ") + t;
    json += (json.empty() ? "" : ",") + t + (t.find_first_of(".e") == std::string::npos ? ".0" : "");
  }
  const std::string bytes = written_by_wizard(
      "'a.txt'\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n100000\n0\n2\n" + std::to_string(values.size()) +
          "\n" + list + "\n2\n1\n0\n2\n0\n0\n2.5\n0\nresults.txt\n",
      "a.txt");
  std::vector<std::string> l = lines_of(bytes);
  ASSERT_EQ(l.size(), 19u) << bytes.substr(0, 200);
  l[11][26 * 50000 + 4] = 'x';
  const std::string faulty = joined(l);
  for (const bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "from a file" : "from memory");
    const auto read = [from_file](const std::string& b, Mode mode) {
      return from_file ? explain_file(b, mode, "a.txt") : explain_bytes(b, mode, "a.txt");
    };
    const Result answers = read(bytes, Mode::answers);
    EXPECT_EQ(answers.status, 0) << answers.err;
    EXPECT_NE(bare(answers.out).find("\n80000\n" + list + "\n2\n"), std::string::npos);
    const Result doc = read(bytes, Mode::json);
    EXPECT_EQ(doc.status, 0) << doc.err;
    EXPECT_NE(doc.out.find("\"count\":80000,\"values\":[" + json + "]},\n"), std::string::npos);
    EXPECT_TRUE(nlohmann::json::accept(doc.out));

    const Result check = read(faulty, Mode::check);
    ASSERT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("a.txt:12: the wizard writes here the real list record"), std::string::npos)
        << check.err;
    const Result no_answers = read(faulty, Mode::answers);
    EXPECT_EQ(no_answers.status, 1);
    EXPECT_EQ(no_answers.out, "");
    EXPECT_EQ(no_answers.err, check.err);
    const Result invalid = read(faulty, Mode::json);
    EXPECT_EQ(invalid.status, 1);
    const nlohmann::json j = nlohmann::json::parse(invalid.out);
    EXPECT_EQ(j["error"]["line"], 12);
    EXPECT_EQ(j["records"].size(), 11u);
    EXPECT_EQ(invalid.out.find(json.substr(0, 60)), std::string::npos);
  }
}

TEST(Explain, Json) {
  using Json = nlohmann::json;
  const Result r = explain_bytes(options_of("full-typical"), Mode::json);
  ASSERT_EQ(r.status, 0);
  const Json doc = Json::parse(r.out);
  EXPECT_EQ(doc["valid"], true);
  EXPECT_EQ(doc["complete"], true);
  EXPECT_EQ(doc["ends_after_line"], 28);
  EXPECT_TRUE(doc["next_question"].is_null());
  ASSERT_EQ(doc["records"].size(), 28u);
  const Json& fault = doc["records"][5];
  EXPECT_EQ(fault["line"], 6);
  EXPECT_EQ(fault["section"], "fault geometry");
  EXPECT_EQ(fault["field"], "faulttype");
  EXPECT_EQ(fault["kind"], "integer");
  EXPECT_EQ(fault["value"], 6);
  EXPECT_EQ(fault["reading"], "6  Multi-bend fault");
  EXPECT_EQ(doc["records"][8]["derived"], Json({{"nsegs", 4}, {"nbends", 3}}));
  const Json& model = doc["records"][18];
  EXPECT_EQ(model["kind"], "real_list");
  EXPECT_EQ(model["count"], 7);
  EXPECT_EQ(model["values"][6], 1.5);
  EXPECT_EQ(doc["records"][12]["keyword"], "final_tip_in_upper_segment");
  // The record kind keeps the name scripts already read ("key"); the
  // record's --set key is its own field.
  EXPECT_EQ(doc["records"][12]["kind"], "key");
  EXPECT_EQ(fault["key"], "faulttype");

  // A record written inside a loop: the key with its place, as --set takes it.
  const Json groups = Json::parse(explain_bytes(options_of("beds-groups"), Mode::json).out);
  EXPECT_EQ(groups["records"][12]["field"], "sigma_bed_group_start");
  EXPECT_EQ(groups["records"][12]["key"], "sigma_bed_group_start.1");
  EXPECT_EQ(groups["records"][13]["key"], "sigma_bed_group_start.2");

  // A name that is not UTF-8 keeps the document whole, its bytes in hex.
  const Result hostile = explain_bytes(options_of("hostile-names"), Mode::json);
  const Json h = Json::parse(hostile.out);
  const Json& name = h["records"][10];
  EXPECT_EQ(name["field"], "errs_file_name");
  EXPECT_EQ(name["value_hex"].get<std::string>().substr(0, 8), "7200fffe");

  // Values JSON has no numbers for, and a file that is not the wizard's.
  std::vector<std::string> l = lines_of(options_of("full-typical"));
  l[21] = real_field(-std::numeric_limits<double>::infinity());
  const Json inf = Json::parse(explain_bytes(joined(l), Mode::json).out);
  EXPECT_EQ(inf["records"][21]["values"][0], "-Infinity");
  l[21] = "x";
  const Result bad = explain_bytes(joined(l), Mode::json);
  EXPECT_EQ(bad.status, 1);
  const Json b = Json::parse(bad.out);
  EXPECT_EQ(b["valid"], false);
  EXPECT_EQ(b["error"]["line"], 22);
  EXPECT_EQ(b["records"].size(), 21u);
  const Json early = Json::parse(explain_bytes("           0\r\n\r\n", Mode::json).out);
  EXPECT_EQ(early["complete"], false);
  EXPECT_EQ(early["next_section"], "fault tip");
  EXPECT_EQ(early["next_question"], "Tip position is:");
}

}  // namespace
}  // namespace app
