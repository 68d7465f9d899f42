/*
 * Turns the program's arguments into one CommandLine value and supplies the usage and help texts.
 * The first argument picks the form: the short forms are settled in parse_command_line, while
 * --from and --set hand the whole argument list to parse_revision. A wrong command line comes back
 * as the refuse action with its reason in why, so a caller has to look at action before it uses
 * file. Nothing here prints or opens a file.
 */
#include "app/command_line.h"

namespace app {

namespace {

// Starts from a fresh CommandLine, so a file or settings gathered before the fault are not carried
// into the refusal.
CommandLine refused(std::string why) {
  CommandLine c;
  c.action = CommandLine::Action::refuse;
  c.why = std::move(why);
  return c;
}

/// --from FILE with any number of --set KEY=VALUE, in any order.
CommandLine parse_revision(int argc, const char* const* argv) {
  CommandLine c;
  c.action = CommandLine::Action::revise_file;
  // Each round takes an option and its value: for --set K=V --from F, argc is 5 and i stands at 1,
  // then 3.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--from" && arg != "--set") {
      // The size test comes first because an empty argument has no arg[0] to read; it also sends a
      // lone "-" to the second message.
      if (arg.size() > 1 && arg[0] == '-') return refused("unknown option " + std::string(arg));
      return refused("no argument is taken: " + std::string(arg));
    }
    if (i + 1 >= argc) return refused(std::string(arg) + " needs " + (arg == "--from" ? "the FILE" : "KEY=VALUE"));
    // The value is taken even when it looks like an option: in --from --set K=V the file is
    // "--set", and K=V is then refused as an argument.
    const std::string_view value = argv[++i];
    if (arg == "--from") {
      // An empty c.file means that no --from has been seen yet, which is why an empty FILE must be
      // refused below.
      if (!c.file.empty()) return refused("--from takes one FILE");
      if (value.empty()) return refused("--from needs the FILE");
      c.file = value;
      continue;
    }
    // An empty string from add_setting means the setting was accepted; the first message ends the
    // parsing.
    if (std::string why = add_setting(value, c.settings); !why.empty()) return refused(std::move(why));
  }
  // This waits for the end of the loop because --set may come before --from.
  if (c.file.empty()) return refused("--set needs --from FILE");
  return c;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine c;
  // Leaves the default action, run, and keeps argv[1] from being read when there is none.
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
    // An argument given as "" passes the count test above, so the name itself is tested too.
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
  } else if (arg == "--from" || arg == "--set") {
    // Passes argv whole, since parse_revision starts again at index 1 and reads this first option
    // itself.
    return parse_revision(argc, argv);
  } else {
    c.action = CommandLine::Action::refuse;
    c.why = arg.size() > 1 && arg[0] == '-' ? "unknown option " + std::string(arg)
                                            : "no argument is taken: " + std::string(arg);
    return c;
  }
  // Only --help, -h and --version get this far; an extra argument turns them into a refusal that
  // quotes the option as typed.
  if (argc > 2) {
    c.action = CommandLine::Action::refuse;
    c.why = std::string(arg) + " takes no argument";
  }
  return c;
}

std::string wizard_usage() {
  return "usage: trishear-options\n"
         "       trishear-options --continue FILE\n"
         "       trishear-options --from FILE [--set KEY=VALUE]...\n"
         "       trishear-options --web [--from FILE] [--port N]\n"
         "       trishear-options --help | --version\n";
}

std::string wizard_help() {
  // Begins with wizard_usage(), so a change to the usage lines shows up in both texts.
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
         "  --from FILE      a run from scratch in which each question takes\n"
         "                   FILE's answer to it: at a terminal without --set,\n"
         "                   each answer line comes pre-filled, to keep with\n"
         "                   Enter or edit; otherwise nothing is asked\n"
         "  --set KEY=VALUE  with --from: the answer to the question of that key\n"
         "                   (trishear-options-explain FILE shows the keys),\n"
         "                   written as it would be typed, on one line; each\n"
         "                   KEY once\n"
         "  --web            the same questions as a form in the browser, served\n"
         "                   on 127.0.0.1 from the current folder; prints the\n"
         "                   address to open (with its token) and runs until\n"
         "                   Ctrl-C, which writes answers not yet saved to a\n"
         "                   file it names; --port N takes that port\n"
         "  --help           this text\n"
         "  --version        the version\n"
         "\n"
         "Exit status: 0 a complete options file; 1 memory ran out; 2 an answer\n"
         "that cannot be read, the end of the answers, an options file that cannot\n"
         "be written, or a wrong command line.\n";
}

}  // namespace app
