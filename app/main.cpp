#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/continue_file.h"
#include "app/named_file.h"
#include "app/revise.h"
#include "app/resume.h"
#include "app/run.h"
#include "textio/last_words.h"
#include "textio/line_editor.h"
#include "textio/questions.h"

#ifndef TRISHEAR_OPTIONS_VERSION
#define TRISHEAR_OPTIONS_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  /// A standard stream that was closed would hand its number to the options
  /// file, and prompts or a diagnostic would be written into it.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
  /// A reader of the prompts that goes away must cost only prompts, as a
  /// closed standard output does: writes to it fail and the run goes on.
  std::signal(SIGPIPE, SIG_IGN);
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
  if (::isatty(0) == 1 && ::isatty(1) == 1) textio::forgive(io);
  /// A person at a terminal edits each line before the reader sees it; a
  /// pipe or a file is read as it is.
  std::unique_ptr<textio::LineSource> editor = textio::open_line_editor();
  if (editor) io.in.read_lines_from(editor.get());
  /// Ctrl-C at a terminal, once a record is written, says how to go on.
  if (editor && ::isatty(2) == 1) {
    const std::string wizard = app::wizard_command(argv[0]);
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
      status = app::continue_file(command.file, io, textio::Sink{1, nullptr},
                                  textio::Sink{2, nullptr}, editor.get());
      break;
    case app::CommandLine::Action::revise_file:
      if (editor && command.settings.empty()) {
        status = app::revise_at_terminal(command.file, io, textio::Sink{2, nullptr});
      } else {
        std::vector<app::Setting> settings;
        for (const auto& [key, value] : command.settings) settings.push_back({key, value});
        status = app::revise_file(command.file, settings, textio::Sink{1, nullptr},
                                  textio::Sink{2, nullptr});
      }
      break;
    default:
      status = app::run(io, textio::Sink{2, nullptr});
      break;
  }
  /// The editor goes before anything more is written, putting the terminal
  /// back as it was found.
  editor.reset();
  /// A person at a terminal is told how to go on from the records this run
  /// wrote; a piped run's diagnostic stays as it is.
  if (status != 0 && ::isatty(2) == 1 && io.file.written()) {
    /// A revision that stopped left its file as it was: it starts again.
    const bool revising = command.action == app::CommandLine::Action::revise_file;
    textio::write_all(textio::Sink{2, nullptr},
                      app::resume_line(app::wizard_command(argv[0]),
                                       revising ? std::string_view(command.file) : io.file.name(),
                                       revising ? "--from" : "--continue"));
  }
  return status;
}
