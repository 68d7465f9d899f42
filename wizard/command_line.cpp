/*
 * Turns the argument vector into a CommandLine whose action tells the caller what to do, and holds
 * the usage and help texts. The first argument picks the branch; --from and --set lead to
 * parse_revision, which loops because they may come in any order. Nothing is opened or printed
 * here: a wrong command line comes back as refuse, with the reason in why for the caller to print.
 */
#include "wizard/command_line.h"

namespace app {

namespace {

// Starts from a fresh CommandLine, so the file and settings gathered before the fault are dropped.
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
  // Each round takes an option and its value: argv[++i] steps onto the value and the loop's ++i
  // past it. For "--from a --set k=1", i is 1 at --from, 2 at a and 3 at --set.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--from" && arg != "--set") {
      // The size test comes first, so arg[0] is not read from an empty argument, and a lone "-"
      // counts as a plain argument.
      if (arg.size() > 1 && arg[0] == '-') return refused("unknown option " + std::string(arg));
      return refused("no argument is taken: " + std::string(arg));
    }
    if (i + 1 >= argc) return refused(std::string(arg) + " needs " + (arg == "--from" ? "the FILE" : "KEY=VALUE"));
    // The value is taken even when it looks like an option: "--from --set" names a file called
    // --set.
    std::string_view value = argv[++i];
    if (arg == "--from") {
      // "--" is skipped only when something follows it; "--from --" alone names a file called
      // "--".
      if (value == "--" && i + 1 < argc) value = argv[++i];
      // A non-empty file doubles as the mark that --from was seen, which works because the next
      // line refuses an empty name.
      if (!c.file.empty()) return refused("--from takes one FILE");
      if (value.empty()) return refused("--from needs the FILE");
      c.file = value;
      continue;
    }
    // An empty string from add_setting means the setting was taken; otherwise it is the reason,
    // and parsing ends at the first faulty setting.
    if (std::string why = add_setting(value, c.settings); !why.empty()) return refused(std::move(why));
  }
  // This can be tested only after the loop, as --from may follow --set. An empty file here means
  // that only --set was given.
  if (c.file.empty()) return refused("--set needs --from FILE");
  return c;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine c;
  // Covers an argc of 0 as well; past this line argv[1] is sure to exist.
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
    /// "--continue -- FILE" is FILE too, as "--" goes before a name that
    /// begins with a dash elsewhere.
    const int at = argc > 3 && std::string_view(argv[2]) == "--" ? 3 : 2;
    // at is 3 only when a name follows "--", so "--continue --" goes on with a file called "--".
    c.file = argv[at];
    if (c.file.empty()) {
      c.action = CommandLine::Action::refuse;
      c.why = "--continue needs the FILE to continue";
      return c;
    }
    // at + 1 is the argc of a correct line: 3 for "--continue FILE", 4 with "--" before the name.
    if (argc > at + 1) {
      c.action = CommandLine::Action::refuse;
      c.why = "--continue takes one FILE";
    }
    return c;
  } else if (arg == "--from" || arg == "--set") {
    return parse_revision(argc, argv);
  } else {
    /// One FILE, alone or after "--", is looked at only to say how to go on
    /// with it when it is an options file.
    const bool after_dashes = arg == "--" && argc > 2;
    const std::string_view file = after_dashes ? std::string_view(argv[2]) : arg;
    // argc must match exactly, so a second name is refused. The empty test has to stand before
    // file[0].
    if (argc == (after_dashes ? 3 : 2) && !file.empty() && (after_dashes || file[0] != '-')) {
      c.action = CommandLine::Action::named_file;
      c.file = file;
      return c;
    }
    c.action = CommandLine::Action::refuse;
    // A lone "-", a lone "--" and an empty argument are reported as plain arguments; for "-- a b"
    // the reason names a.
    c.why = !after_dashes && arg.size() > 1 && arg[0] == '-' && arg != "--"
                ? "unknown option " + std::string(arg)
                : "no argument is taken: " + std::string(file);
    return c;
  }
  // Only --help, -h and --version get this far, as the other branches return. The action they set
  // is overwritten, so "--help x" is refused and shows no help.
  if (argc > 2) {
    c.action = CommandLine::Action::refuse;
    c.why = std::string(arg) + " takes no argument";
  }
  return c;
}

std::string wizard_usage() {
  // --web is listed here, but main acts on it before parsing; parse_command_line itself would
  // refuse it as an unknown option.
  return "usage: trishear-options\n"
         "       trishear-options --continue FILE\n"
         "       trishear-options --from FILE [--set KEY=VALUE]...\n"
         "       trishear-options --web [--from FILE | --answers FILE] [--port N]\n"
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
         "                   questions go on where it ended; FILE is written in\n"
         "                   place, each new record added as its answer is\n"
         "                   taken, so a run left again keeps every record; a\n"
         "                   faulty or complete FILE, or one naming a data file\n"
         "                   that is not in this folder, is left as it was\n"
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
         "                   file it names; --answers FILE opens such a file\n"
         "                   (labelled answers); --port N takes that port\n"
         "  --help           this text\n"
         "  --version        the version\n"
         "\n"
         "A FILE whose name begins with '-' may follow \"--\" (--continue -- FILE).\n"
         "An options file named without an option is not run: the wizard says\n"
         "which command goes on with it, --continue or --from, and exits with 2.\n"
         "\n"
         "Exit status: 0 a complete options file; 1 memory ran out; 2 an answer\n"
         "that cannot be read, the end of the answers, an options file that cannot\n"
         "be written, or a wrong command line.\n";
}

}  // namespace app
