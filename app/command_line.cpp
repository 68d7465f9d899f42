#include "app/command_line.h"

namespace app {

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine c;
  if (argc <= 1) return c;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    c.action = CommandLine::Action::help;
  } else if (arg == "--version") {
    c.action = CommandLine::Action::version;
  } else if (arg == "--continue") {
    /// FILE is the next argument whatever it looks like: a name may begin
    /// with a dash.
    if (argc < 3) {
      c.action = CommandLine::Action::refuse;
      c.why = "--continue needs the FILE to continue";
      return c;
    }
    c.action = CommandLine::Action::continue_file;
    c.file = argv[2];
    if (c.file.empty()) {
      c.action = CommandLine::Action::refuse;
      c.why = "--continue needs the FILE to continue";
      return c;
    }
    if (argc > 3) {
      c.action = CommandLine::Action::refuse;
      c.why = "--continue takes one FILE";
    }
    return c;
  } else {
    c.action = CommandLine::Action::refuse;
    c.why = arg.size() > 1 && arg[0] == '-' ? "unknown option " + std::string(arg)
                                            : "no argument is taken: " + std::string(arg);
    return c;
  }
  if (argc > 2) {
    c.action = CommandLine::Action::refuse;
    c.why = std::string(arg) + " takes no argument";
  }
  return c;
}

std::string wizard_usage() {
  return "usage: trishear-options\n"
         "       trishear-options --continue FILE\n"
         "       trishear-options --help | --version\n";
}

std::string wizard_help() {
  return wizard_usage() +
         "\n"
         "Asks the questions of an options file on standard output, reads the\n"
         "answers from standard input (typed, or a file of answers piped in) and\n"
         "writes every accepted answer to the options file named first.\n"
         "\n"
         "  --continue FILE  go on with FILE, the options file of a run that\n"
         "                   stopped: its answers are replayed, unseen, and the\n"
         "                   questions go on where it ended; FILE is replaced\n"
         "                   only once they are all in, and is left as it was\n"
         "                   when it is faulty, complete, or names a data file\n"
         "                   that is not there\n"
         "  --help           this text\n"
         "  --version        the version\n"
         "\n"
         "Exit status: 0 a complete options file; 1 memory ran out; 2 an answer\n"
         "that cannot be read, the end of the answers, an options file that cannot\n"
         "be written, or a wrong command line.\n";
}

}  // namespace app
