#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resume.h"
#include "common/revise.h"
#include "common/run.h"
#include "common/terminal_end.h"
#include "console/last_words.h"
#include "console/line_editor.h"
#include "dialogue/question_kinds.h"
#include "text/answer_text.h"
#include "wizard/command_line.h"
#include "wizard/continue_file.h"
#include "wizard/named_file.h"

#ifndef TRISHEAR_OPTIONS_VERSION
#define TRISHEAR_OPTIONS_VERSION "0.0.0"
#endif

namespace {

/// The folder this program stands in, with its '/'; empty when unknown.
std::string own_folder() {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return {};
  self.resize(static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/') + 1);
}

/// How to get the form: a build folder (it holds CMakeCache.txt) builds it
/// there, once its libraries are installed when they were missing; an
/// installed wizard needs the package that has it.
std::string how_to_build_web(const std::string& folder, bool libraries_missing) {
  if (folder.empty() || ::access((folder + "CMakeCache.txt").c_str(), F_OK) != 0)
    return "install the trishear-options package that has it, or build it from the "
           "sources (see the README)\n";
  std::string build = folder;
  if (build.size() > 1) build.pop_back();
  build = textio::shell_quoted(build);
  if (libraries_missing)
    return "install its libraries (Debian: apt install libmicrohttpd-dev nlohmann-json3-dev), "
           "then: cmake " + build + " && cmake --build " + build + " --target programs\n";
  return "build it with: cmake --build " + build + " --target programs\n";
}

/// The form in the browser is a program of its own, which links a web
/// server that the wizard does without: --web hands it the command line.
/// It is looked for beside this program first, then on PATH.
int hand_to_web(char** argv) {
  const std::string folder = own_folder();
#ifdef WEB_PROGRAM
  if (!folder.empty()) {
    const std::string beside = folder + WEB_PROGRAM;
    if (::access(beside.c_str(), X_OK) == 0) ::execv(beside.c_str(), argv);
  }
  ::execvp(WEB_PROGRAM, argv);
  const std::string why = std::strerror(errno);
  textio::write_all(textio::Sink{2, nullptr},
                    "trishear-options: --web: cannot start " WEB_PROGRAM ": " + why + "; " +
                        how_to_build_web(folder, false));
#else
  (void)argv;
#ifndef WEB_MISSING
#define WEB_MISSING "not built"
#endif
  textio::write_all(textio::Sink{2, nullptr},
                    "trishear-options: --web: this build has no form in the browser "
                    "(trishear-options-web " WEB_MISSING "); " +
                        how_to_build_web(folder, true));
#endif
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  /// A standard stream that was closed would hand its number to the options
  /// file, and prompts or a diagnostic would be written into it.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
  /// A reader of the prompts that goes away must cost only prompts, as a
  /// closed standard output does: writes to it fail and the run goes on.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1 && std::string_view(argv[1]) == "--web") return hand_to_web(argv);
  const app::CommandLine command = app::parse_command_line(argc, argv);
  switch (command.action) {
    case app::CommandLine::Action::help:
      return textio::write_all(textio::Sink{1, nullptr}, app::wizard_help()) ? 0 : 2;
    case app::CommandLine::Action::version:
      return textio::write_all(textio::Sink{1, nullptr},
                               std::string("trishear-options ") + TRISHEAR_OPTIONS_VERSION + "\n")
                 ? 0
                 : 2;
    case app::CommandLine::Action::named_file:
      textio::write_all(textio::Sink{2, nullptr},
                        app::about_named_file(command.file, app::wizard_command(argv[0])));
      return 2;
    case app::CommandLine::Action::refuse:
      textio::write_all(textio::Sink{2, nullptr},
                        "trishear-options: " + command.why + "\n" + app::wizard_usage());
      return 2;
    case app::CommandLine::Action::run:
    case app::CommandLine::Action::continue_file:
    case app::CommandLine::Action::revise_file:
      break;
  }
  textio::Dialogue io(0, textio::Sink{1, nullptr});
  const bool at_terminal = ::isatty(0) == 1 && ::isatty(1) == 1;
  /// A person at a terminal is forgiven slips; a pipe is read as it is.
  std::optional<textio::TerminalAnswers> terminal;
  if (at_terminal) io.source = &terminal.emplace(io);
  textio::ConsoleAnswers& console = terminal ? *terminal : io.console_answers;
  /// At a terminal the stop's report waits for the end: a person who left
  /// is told other words.
  std::string held_report;
  const textio::Sink diagnostics =
      at_terminal ? textio::Sink{-1, &held_report} : textio::Sink{2, nullptr};
  const std::string wizard = app::wizard_command(argv[0]);
  /// A person at a terminal edits each line before the reader sees it; a
  /// pipe or a file is read as it is.
  std::unique_ptr<textio::LineSource> editor = textio::open_line_editor();
  if (editor) io.in.read_lines_from(editor.get());
  /// Ctrl-C at a terminal, once a record is written, says how to go on.
  if (editor && ::isatty(2) == 1) {
    if (command.action == app::CommandLine::Action::revise_file) {
      std::string line = app::resume_line(wizard, command.file, "--from");
      line.pop_back();  // its line end comes with the words
      textio::set_last_words(line);
    } else {
      textio::set_last_words_prefix("To continue: " + wizard + " --continue ");
    }
  }
  int status = 0;
  switch (command.action) {
    case app::CommandLine::Action::continue_file:
      status =
          app::continue_file(command.file, io, textio::Sink{1, nullptr}, diagnostics, editor.get());
      break;
    case app::CommandLine::Action::revise_file:
      if (editor && command.settings.empty()) {
        status = app::revise_at_terminal(command.file, io, console, diagnostics);
      } else {
        status = app::revise_file(command.file, command.settings, textio::Sink{1, nullptr},
                                  diagnostics);
      }
      break;
    default:
      status = app::run(io, diagnostics);
      break;
  }
  /// The editor goes before anything more is written, putting the terminal
  /// back as it was found.
  editor.reset();
  const bool revising = command.action == app::CommandLine::Action::revise_file;
  bool continue_said = false;
  if (at_terminal) {
    continue_said = app::end_at_terminal(
        io, {status, held_report, wizard, revising ? std::string_view(command.file) : ""},
        textio::Sink{1, nullptr}, textio::Sink{2, nullptr});
  }
  /// A person at a terminal is told how to go on from the records this run
  /// wrote; a piped run's diagnostic stays as it is.
  if (status != 0 && !continue_said && ::isatty(2) == 1 && io.file.written()) {
    /// A revision that stopped left its file as it was: it starts again.
    textio::write_all(
        textio::Sink{2, nullptr},
        app::resume_line(wizard, revising ? std::string_view(command.file) : io.file.name(),
                         revising ? "--from" : "--continue"));
  }
  return status;
}
