/*
 * Reads the command line of the form's server and runs it from loading the answers to its end.
 * Answers from a file go into a FormState, which is moved into the FormApi that the daemon serves.
 * The loop turns until a stop signal arrives on a descriptor; then the daemon is destroyed and the
 * answers still unsaved are written out. A failure before the loop, or in that last write, returns
 * 2.
 */
#include "form/server.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/keyed.h"
#include "form/answers.h"
#include "form/api.h"
#include "form/daemon.h"
#include "readback/read_back.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options-web";

std::string usage() {
  return "usage: trishear-options-web [--from FILE | --answers FILE] [--port N]\n"
         "       trishear-options --web [--from FILE | --answers FILE] [--port N]\n";
}

/// The answers of an options file, by key, as a revision takes them.
bool answers_of_file(const std::string& file, FormState& into, std::string& message) {
  std::string bytes;
  int error = 0;
  if (!read_whole(file, bytes, error)) {
    message = std::string(kProgram) + ": cannot read " + file + ": " + std::strerror(error);
    return false;
  }
  FileAnswers g;
  const Reading r = read_answers(bytes, file, g);
  // Only an invalid file is refused; with any other outcome the answers read so far open the form.
  if (r.outcome == Reading::Outcome::invalid) {
    message = file + ":" + std::to_string(r.invalid.line) + ": " + r.invalid.message;
    return false;
  }
  for (KeyedAnswer& k : label_answers(g.stream)) {
    into.asked.emplace(k.key, k.question);
    into.answers[k.key] = std::move(k.text);
  }
  return true;
}

/// The answers of a file of labelled answers, in any order.
bool answers_of_labels(const std::string& file, FormState& into, std::string& message) {
  std::string bytes;
  int error = 0;
  if (!read_whole(file, bytes, error)) {
    message = std::string(kProgram) + ": cannot read " + file + ": " + std::strerror(error);
    return false;
  }
  if (!answers_by_label(bytes, file, into.answers, message)) {
    message = std::string(kProgram) + ": " + message;
    return false;
  }
  /// Opened from answers no file holds yet: they are unsaved until Save.
  into.unsaved = !into.answers.empty();
  return true;
}

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  // Stdout is buffered in full when it is not a terminal, so without the flush the address to open
  // could stay unseen while the server runs.
  std::fflush(stdout);
}

}  // namespace

WebCommand parse_web_command(int argc, const char* const* argv) {
  WebCommand c;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Skipped, so that both command forms in the usage text parse alike.
    if (a == "--web") continue;
    // An option in last place fails the i + 1 test and falls through to the end of the loop, where
    // it is reported as needing a value.
    if ((a == "--from" || a == "--answers" || a == "--port") && i + 1 < argc) {
      const std::string_view v = argv[++i];
      if (a == "--from" || a == "--answers") {
        (a == "--from" ? c.options.from : c.options.answers) = std::string(v);
        // Tested after the value is stored, so the order of the two options does not matter.
        // Repeating one of them is allowed, and the last value wins.
        if (!c.options.from.empty() && !c.options.answers.empty()) {
          c.status = 2;
          c.message =
              std::string(kProgram) + ": --from and --answers: the form opens with one\n" + usage();
          return c;
        }
        continue;
      }
      int port = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      // The whole value must be a number: "80x" leaves end at the x, and "65536" parses but is out
      // of range. 0 is refused too, though it is the default that asks for a free port.
      if (ec != std::errc() || end != v.data() + v.size() || port < 1 || port > 65535) {
        c.status = 2;
        c.message = std::string(kProgram) + ": --port " + std::string(v) +
                    ": not a port number (1 to 65535)\n" + usage();
        return c;
      }
      c.options.port = port;
      continue;
    }
    // Arguments are taken in order, so a faulty one before --help is reported instead.
    if (a == "--help") {
      c.status = 0;
      c.message = usage() +
                  "Serves the wizard's questions as a form in the browser, at\n"
                  "http://127.0.0.1:PORT/ only (not localhost); prints the address to open,\n"
                  "with its token. Ctrl-C ends it, writing answers not yet saved to a file\n"
                  "it names. --answers opens labelled answers (VALUE ! key: question), such\n"
                  "a file among them.\n";
      return c;
    }
    c.status = 2;
    c.message = std::string(kProgram) + ": " +
                (a == "--from" || a == "--answers" || a == "--port"
                     ? std::string(a) + " needs a value"
                     : "unknown argument " + std::string(a)) +
                "\n" + usage();
    return c;
  }
  // The status is still -1 here, which main takes as the sign to serve.
  return c;
}

int serve_form(const WebOptions& options) {
  FormState state;
  std::string message;
  // Loaded before any socket is opened, so a file that cannot be used ends the run without an
  // address being printed.
  if ((!options.from.empty() && !answers_of_file(options.from, state, message)) ||
      (!options.answers.empty() && !answers_of_labels(options.answers, state, message))) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  state.own = options.from;

  /// Ctrl-C, SIGTERM and SIGHUP are read from a descriptor the server
  /// polls beside its connections: a stop is seen at once, whatever the
  /// clients do, and the answers are written in ordinary code.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  // The signals must be blocked for signalfd to deliver them; otherwise their default action would
  // end the process before the answers are written. Threads started later inherit this mask.
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  // Writing to a connection the browser has closed then fails with EPIPE instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);
  if (signals < 0) {
    std::fprintf(stderr, "%s: cannot wait for signals: %s\n", std::string(kProgram).c_str(),
                 std::strerror(errno));
    return 2;
  }

  int port = 0;
  std::string why;
  const int listening = listen_on_loopback(options.port, port, why);
  if (listening < 0) {
    std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d: %s\n", std::string(kProgram).c_str(),
                 options.port, why.c_str());
    return 2;
  }
  // The guard gets port, not options.port, which may be 0. The state is moved from here on, so the
  // answers are reached through api.state().
  FormApi api(Guard{port, fresh_token()}, std::move(state), say);
  int ended_by = 0;
  {
    // The inner scope destroys the daemon before the answers are collected below, while api, which
    // it was given, outlives it.
    WebDaemon daemon(api);
    if (!daemon.start(listening)) {
      std::fprintf(stderr, "%s: the server could not start\n", std::string(kProgram).c_str());
      return 2;
    }
    say("Open http://127.0.0.1:" + std::to_string(port) + "/?token=" + api.guard().token +
        " in a browser");
    say("(Only 127.0.0.1 is served, not localhost: another program may answer for that name.)");
    while (!daemon.turn(250, signals)) {
    }
    signalfd_siginfo info{};
    // Reading the signal tells which of the three ended the loop, for the closing message.
    if (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
      ended_by = static_cast<int>(info.ssi_signo);
    /// The connections still open are closed as the daemon goes; the
    /// answers are written after.
  }
  ::close(signals);

  const std::string said = std::string("Stopped by ") + (ended_by == SIGINT   ? "Ctrl-C"
                                                         : ended_by == SIGHUP ? "SIGHUP"
                                                                              : "SIGTERM");
  // A reference to the state the api holds, with the changes made while serving.
  FormState& held = api.state();
  const std::string text = every_answer(held);
  // Tested before unsaved, so that a form without answers is not said to have been saved.
  if (text.empty()) {
    say(said + "; nothing was answered.");
    return 0;
  }
  if (!held.unsaved) {
    say(said + "; every answer was saved.");
    return 0;
  }
  const std::string name = write_unsaved(text);
  if (name.empty()) {
    std::fprintf(stderr, "%s: cannot write the answers not yet saved in this folder: %s\n",
                 std::string(kProgram).c_str(), std::strerror(errno));
    // The answers go to the terminal as a last resort, so that a folder that cannot be written
    // does not lose them.
    std::fputs(text.c_str(), stderr);
    return 2;
  }
  say(said + "; the answers not yet saved are in " + name +
      ". To open them in the form again, in this folder:");
  // Printed on a line of its own, ready to be copied.
  say("  " + reopen_command(name));
  return 0;
}

}  // namespace app
