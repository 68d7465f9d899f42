/*
 * Checks what a stopped run reports, from two sides. One test feeds whole answer streams through
 * the run in a scratch folder and compares the exit status and the first line of the diagnostic.
 * The other builds stops by hand and formats them directly, which covers causes such as a failed
 * close or exhausted memory without having to provoke them.
 */
#include "common/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/diagnostic.h"
#include "text/stop.h"

namespace app {
namespace {

namespace fs = std::filesystem;

/// A scratch folder that is the current folder while it lives.
class InScratch {
 public:
  // The old folder is taken in the initialiser list, before the body moves away from it. Removing
  // the folder first clears what an earlier process with the same id may have left.
  InScratch() : old_(fs::current_path()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // These are the names that answers may give as data files; none.txt is left out, so naming it
    // is refused.
    for (const char* name : {"bed.txt", "dip.txt", "params.txt"}) std::ofstream(name) << "data\n";
  }
  // Steps back out before deleting, so the process is not left in a folder that no longer exists.
  ~InScratch() {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

 private:
  // The process id keeps parallel test processes apart. Within one process the path repeats, so
  // two of these objects must not live at once.
  fs::path dir_ = fs::temp_directory_path() / ("run-test-" + std::to_string(::getpid()));
  fs::path old_;
};

// Without a newline, find gives npos and the whole text comes back.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

struct RunCase {
  // The console input, one answer a line; the run stops where it ends or where a line cannot be
  // taken.
  const char* answers;
  int status;
  const char* position;  ///< the first line of the diagnostic
};

/// The position line names the question by its first prompt line: a menu's
/// title, not its last item, and not the error line of a refused answer.
TEST(RunStop, PositionLineNamesTheQuestion) {
  // In "2 x" the first value reads well and x fails, hence item 2. With /dev/full the open
  // succeeds and a later write fails, so the position names the section reached by then and not
  // the options-file one.
  const RunCase cases[] = {
      {"options.txt\nabc\n", 2,
       "At item 1 of the answer to \"Enter number of different data types: \" in section data "
       "types and data files (console input)"},
      {"options.txt\n1\n", 2,
       "At the answer to \"Data Are (list all that apply): \" in section data types and data "
       "files (console input)"},
      {"options.txt\n2\n2 x\n", 2,
       "At item 2 of the answer to \"Data Are (list all that apply): \" in section data types "
       "and data files (console input)"},
      {"options.txt\n1\n2\ndip.txt\n", 2,
       "At the answer to \"Tip position is:\" in section fault tip (console input)"},
      {"options.txt\n1\n2\ndip.txt\n9\n", 2,
       "At the answer to \"Tip position is:\" in section fault tip (console input)"},
      {"options.txt\n1\n2\nnone.txt\n", 2,
       "At the answer to \"Input dip file name (with extension)\" in section data types and "
       "data files (console input)"},
      {"'no-such-folder/options.txt'\n", 2,
       "At section options file (options file 'no-such-folder/options.txt')"},
      {"'/dev/full'\n1\n", 2, "At section data types and data files (options file '/dev/full')"},
  };
  for (const RunCase& c : cases) {
    // Made anew for each case, so an options.txt written by one is gone before the next.
    const InScratch scratch;
    std::string console, diagnostic;
    int status;
    {
      // The inner block ends the dialogue before the checks, while the string its sink points to
      // is still alive.
      textio::Dialogue io(c.answers, 1 << 20, textio::Sink{-1, &console});
      status = run(io, textio::Sink{-1, &diagnostic});
    }
    EXPECT_EQ(status, c.status) << c.answers;
    EXPECT_EQ(first_line(diagnostic), c.position) << c.answers;
  }
}

struct FormCase {
  // Cause, message, item number (0 when no item is meant) and system error number.
  textio::Stop stop;
  const char* head;    ///< the lines before the backtrace
  const char* frame0;  ///< the innermost frame
};

/// Every cause has its own position line (or the system's form) and frame:
/// a close failure is not a write failure, a failed input buffer is not an
/// array.
TEST(RunStop, EveryCauseHasItsForm) {
  using textio::Cause;
  // Shared by all cases; the cause alone decides whether the question or the file name shows up in
  // the text.
  const Where where{"Enter number of models to run: ", "search method", "opts.txt"};
  const FormCase cases[] = {
      {{Cause::bad_answer, "Bad integer for item 3 in list input", 3, 0},
       "At item 3 of the answer to \"Enter number of models to run: \" in section search method "
       "(console input)\nRuntime error: Bad integer for item 3 in list input\n",
       "reading the answer, item 3"},
      {{Cause::end_of_input, "End of file", 0, 0},
       "At the answer to \"Enter number of models to run: \" in section search method (console "
       "input)\nRuntime error: End of file\n",
       "reading the answer"},
      {{Cause::cannot_open, "Cannot open file 'opts.txt': Permission denied", 0, 0},
       "At section search method (options file 'opts.txt')\nRuntime error: Cannot open file "
       "'opts.txt': Permission denied\n",
       "opening the options file 'opts.txt'"},
      {{Cause::cannot_write, "Cannot write to file 'opts.txt': No space left on device", 0, 0},
       "At section search method (options file 'opts.txt')\nRuntime error: Cannot write to file "
       "'opts.txt': No space left on device\n",
       "writing to the options file 'opts.txt'"},
      {{Cause::cannot_close, "Cannot close file 'opts.txt': Input/output error", 0, 0},
       "At section search method (options file 'opts.txt')\nRuntime error: Cannot close file "
       "'opts.txt': Input/output error\n",
       "closing the options file 'opts.txt'"},
      {{Cause::no_memory_for_array, "Allocation would exceed memory limit", 0, ENOMEM},
       "Operating system error: Cannot allocate memory\nAllocation would exceed memory limit\n",
       "creating an array for the answer to \"Enter number of models to run: \""},
      {{Cause::no_memory_for_input, "Allocation would exceed memory limit", 0, ENOMEM},
       "Operating system error: Cannot allocate memory\nAllocation would exceed memory limit\n",
       "reading the answer to \"Enter number of models to run: \""},
  };
  for (const FormCase& c : cases) {
    const std::string d = diagnostic(c.stop, where);
    // The cut falls before the newline that precedes "Error termination", yet each head ends in a
    // newline of its own, so this also demands an empty line between the two.
    EXPECT_EQ(d.substr(0, d.find("\nError termination")), std::string(c.head)) << c.frame0;
    // The newlines on both sides pin the whole frame line: "reading the answer" cannot pass for
    // "reading the answer, item 3".
    EXPECT_NE(d.find(std::string("\n#0  ") + c.frame0 +
                     "\n#1  question \"Enter number of models "
                     "to run: \"\n#2  section search method\n#3  run of the options wizard\n"),
              std::string::npos)
        << d;
  }
}

}  // namespace
}  // namespace app
