/*
 * Turns the command line into one run and its exit status. One pass over the arguments gathers the
 * mode, the settings and the file names; checks on the combination follow, and only then is a file
 * touched. From there control goes to the comparison of two files, to the revised answers, or to
 * the reading of one file, which alone is opened and closed here. Bad usage, a file that cannot be
 * opened and a lack of memory end with status 2 and a message on err.
 */
#include "explainer/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/revise.h"
#include "common/setting.h"
#include "explainer/diff.h"
#include "explainer/explain.h"
#include "records/record_reader.h"
#include "text/stop.h"

#ifndef TRISHEAR_OPTIONS_VERSION
// Stands in only when the build defines no version of its own.
#define TRISHEAR_OPTIONS_VERSION "0.0.0"
#endif

namespace app {

namespace {

using textio::Sink;

constexpr std::string_view kProgram = "trishear-options-explain";

bool say(const Sink& sink, std::string_view text) { return textio::write_all(sink, text); }

// Serves twice: after the reason on err for a wrong command line, and ahead of kHelp on out for
// --help.
constexpr std::string_view kUsage =
    "usage: trishear-options-explain [--check | --json] FILE\n"
    "       trishear-options-explain --answers [--set KEY=VALUE]... FILE\n"
    "       trishear-options-explain --diff FILE1 FILE2\n"
    "       trishear-options-explain --help | --version\n";

constexpr std::string_view kHelp =
    "Reads an options file of trishear-options back with the wizard's own rules.\n"
    "\n"
    "  FILE            list every line: its section, the question it answers,\n"
    "                  its value as a person reads it; a summary line at the end\n"
    "  --check FILE    check FILE only: the summary line, or the faulty line\n"
    "  --answers FILE  print the answers that make the wizard write FILE again,\n"
    "                  one a line, each followed by its question's key and\n"
    "                  wording, which the wizard skips:\n"
    "                    6 ! faulttype: Choose Fault Type\n"
    "                  to go on with a stopped run, the wizard replays them\n"
    "                  itself: trishear-options --continue FILE\n"
    "  --set KEY=VALUE with --answers, repeatable: the answers of the run that\n"
    "                  trishear-options --from FILE --set KEY=VALUE makes, with\n"
    "                  VALUE as the answer to the question of key KEY\n"
    "                  (\"key.N\" in a loop), e.g. --set faulttype=3\n"
    "  --diff FILE1 FILE2\n"
    "                  the two files' answers question by question: each changed\n"
    "                  answer, each answer only one file has, with key, question,\n"
    "                  values and line numbers; nothing when they are the same\n"
    "  --json FILE     the listing as one JSON document\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "A FILE whose name begins with '-' follows \"--\":\n"
    "  trishear-options-explain --check -- -opts.txt\n"
    "A line the wizard cannot have written is reported on standard error as\n"
    "FILE:LINE: what the wizard writes there, and what stands there.\n"
    "A value the wizard takes but that is likely a slip (a data file that is a\n"
    "folder, a minimum above its maximum, an uncertainty of 0, ...) is warned of\n"
    "as FILE:LINE: warning: TEXT with --check and --answers, under its line in\n"
    "the listing; warnings leave the exit status as it is.\n"
    "Exit status: 0 a complete file (--diff: the same answers); 1 a faulty\n"
    "file or one that ends early (--diff: answers that differ; --set: a question\n"
    "FILE has no answer for); 2 a file that cannot be read, a refused --set,\n"
    "or a wrong command line.\n";

/// --answers --set: the labelled answers of the revision the wizard's
/// --from FILE --set ... makes, or the message of why there are none.
int revised_answers(std::string_view file, const std::vector<Setting>& settings, const Sink& out,
                    const Sink& err) {
  // A refused name has already been reported on err by this call, so only the status is left to
  // return.
  if (!answerable_name(file, err)) return 2;
  std::string stream, message;
  // Holds if memory runs out before revised_stream returns; the handler then supplies the message
  // for it.
  int status = 2;
  try {
    status = revised_stream(file, settings, true, stream, message);
  } catch (const std::bad_alloc&) {
    message = std::string(kProgram) + ": not enough memory for the answers of " + std::string(file);
  }
  // With a status other than 0 nothing goes to out, whatever stream holds by then.
  if (status != 0) {
    say(err, message + "\n");
    return status;
  }
  if (!say(out, stream)) {
    say(err, std::string(kProgram) + ": cannot write the output\n");
    return 2;
  }
  return 0;
}

}  // namespace

int explain_main(int argc, const char* const* argv, Sink out, Sink err) {
  Mode mode = Mode::list;
  bool mode_given = false;
  bool diff = false;
  std::vector<Setting> settings;
  std::vector<const char*> files;
  // Once "--" is met every later argument is a FILE, even "--help" or a second "--".
  bool options_end = false;
  const auto usage = [&](std::string_view why) {
    say(err, std::string(kProgram) + ": " + std::string(why) + "\n" + std::string(kUsage));
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Acts as soon as it is reached: "--help --bogus" prints the help and gives 0, while "--bogus
    // --help" stops at the unknown option with 2.
    if (!options_end && arg == "--help") {
      say(out, std::string(kUsage) + "\n" + std::string(kHelp));
      return 0;
    }
    if (!options_end && arg == "--version") {
      say(out, std::string(kProgram) + " " + TRISHEAR_OPTIONS_VERSION + "\n");
      return 0;
    }
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && arg == "--set") {
      if (i + 1 >= argc) return usage("--set needs KEY=VALUE");
      // The next argument is taken as the value whatever it looks like, so "--set --check" does
      // not select a mode.
      const std::string_view value = argv[++i];
      if (const std::string why = add_setting(value, settings); !why.empty()) return usage(why);
      continue;
    }
    // A lone "-" is too short to be an option and is kept as the name of a file, not as standard
    // input.
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      Mode m = Mode::list;
      if (arg == "--check") {
        m = Mode::check;
      } else if (arg == "--answers") {
        m = Mode::answers;
      } else if (arg == "--json") {
        m = Mode::json;
      } else if (arg != "--diff") {
        return usage("unknown option " + std::string(arg));
      }
      // Repeating the same option is refused too: "--check --check" ends here.
      if (mode_given || diff) return usage("one of --check, --answers, --json, --diff at most");
      if (arg == "--diff") {
        diff = true;
      } else {
        mode = m;
        mode_given = true;
      }
      continue;
    }
    // The argv pointer is kept because open() needs the terminating null, which a string_view does
    // not promise.
    files.push_back(argv[i]);
  }
  // Tested after the loop so that --set may stand before --answers. With --diff the mode is still
  // list, so --set is refused there as well.
  if (!settings.empty() && mode != Mode::answers) return usage("--set goes with --answers only");
  for (const char* f : files)
    if (*f == '\0') return usage("an empty FILE name");
  if (diff) {
    if (files.size() != 2) return usage("--diff takes two FILEs");
    try {
      return diff_files(files[0], files[1], out, err);
    } catch (const std::bad_alloc&) {
      say(err, std::string(kProgram) + ": not enough memory to compare " + files[0] + " and " +
                   files[1] + "\n");
      return 2;
    }
  }
  if (files.empty()) return usage("no FILE given");
  if (files.size() > 1) return usage("one FILE only");
  const char* file = files.front();
  // The mode can only be answers here; --answers without --set goes on to explain() below.
  if (!settings.empty()) return revised_answers(file, settings, out, err);

  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    say(err, std::string(kProgram) + ": cannot open " + file + ": " + std::strerror(errno) + "\n");
    return 2;
  }
  struct stat st {};
  // The open descriptor is examined, not the name, so the answer holds for the very file that will
  // be read. Pipes pass, while a device such as /dev/null is refused. If fstat fails, st is still
  // all zero and the message is "is not a file".
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    say(err, std::string(kProgram) + ": " + file +
                 (folder ? " is a folder, not an options file\n" : " is not a file\n"));
    return 2;
  }
  int status = 2;
  try {
    // The reader lives inside the try block, so it is gone before fd is closed on every path that
    // reaches the close below.
    textio::LineReader lines(fd);
    status = explain(lines, file, mode, out, err);
  } catch (const std::bad_alloc&) {
    say(err, std::string(kProgram) + ": not enough memory to read " + file + "\n");
  } catch (const textio::Stop&) {
    // A Stop that gets this far is reported as a lack of memory; read errors take another way,
    // through lines.error() in explain().
    say(err, std::string(kProgram) + ": not enough memory to read " + file + "\n");
  }
  ::close(fd);
  return status;
}

}  // namespace app
