#include "app/web_server.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/keyed.h"
#include "app/overwrite.h"
#include "app/read_back.h"
#include "app/run.h"
#include "app/terminal_end.h"
#include "app/web_form.h"
#include "app/web_guard.h"
#include "app/web_page.h"
#include "app/web_saved_file.h"
#include "textio/tried_answers.h"
#include "textio/console.h"
#include "textio/dialogue.h"
#include "textio/input.h"
#include "textio/line.h"
#include "textio/reader.h"
#include "textio/stop.h"

namespace app {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kProgram = "trishear-options-web";
/// A request body past this is refused: a list of a million values typed
/// in fits well inside it.
constexpr std::size_t kBodyLimit = 64u << 20;
/// Answers longer than this are shown by their start and their count of
/// values, not sent whole with every change.
constexpr std::size_t kShownAnswer = 200;
/// The folder's file names offered for a file question, at most.
constexpr std::size_t kListedFiles = 500;

std::string usage() {
  return "usage: trishear-options-web [--from FILE] [--port N]\n"
         "       trishear-options --web [--from FILE] [--port N]\n";
}

/// The form's state, one for the server, changed under its lock.
struct State {
  std::map<std::string, std::string> answers;
  std::uint64_t revision = 1;
  /// Answers changed since the last save.
  bool unsaved = false;
  /// The file the form was opened from: saving to its name needs no word.
  std::string own;
  /// The file the form last saved, as it left it: saving to it again needs
  /// no word while no one else changed it.
  std::optional<FileStamp> written;
  /// The revision that last changed each answer: a change made on an older
  /// page (another tab moved on) is taken when no one changed that answer
  /// since the page's revision.
  std::map<std::string, std::uint64_t> changed_at;
};

/// Whether a change to key made on revision seen can be taken now.
bool merges(const State& s, const std::string& key, std::uint64_t seen) {
  if (seen == s.revision) return true;
  if (seen > s.revision) return false;
  const auto it = s.changed_at.find(key);
  return it == s.changed_at.end() || it->second <= seen;
}

std::string json_text(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const char* state_name(FormQuestion::State s) {
  switch (s) {
    case FormQuestion::State::answered: return "answered";
    case FormQuestion::State::missing: return "missing";
    case FormQuestion::State::refused: return "refused";
  }
  return "";
}

const char* kind_name(textio::Kind k) {
  switch (k) {
    case textio::Kind::choice: return "choice";
    case textio::Kind::yes_no: return "yes_no";
    case textio::Kind::existing_file: return "existing_file";
    case textio::Kind::value: return "value";
    case textio::Kind::name: return "name";
  }
  return "";
}

/// The name an answer gives, as the wizard reads it; empty when none.
std::string name_of(const std::string& answer) {
  std::string line = answer + "\n";
  textio::Input in(line, line.size(), nullptr);
  textio::Name n;
  try {
    textio::read_values(in, n);
  } catch (const textio::Stop&) {
    return {};
  }
  return std::string(n.trimmed());
}

std::vector<std::string> folder_files() {
  std::vector<std::string> names;
  DIR* d = ::opendir(".");
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.empty() || n[0] == '.') continue;
    if (e->d_type != DT_REG && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    names.push_back(n);
    if (names.size() >= kListedFiles) break;
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

Json form_json(const State& s, const Form& form) {
  Json questions = Json::array();
  for (std::size_t i = 0; i < form.questions.size(); ++i) {
    const FormQuestion& f = form.questions[i];
    Json q;
    q["key"] = f.key;
    q["section"] = f.section;
    q["kind"] = kind_name(f.question->kind);
    q["lines"] = f.lines;
    Json menu = Json::array();
    for (const auto& [v, text] : f.menu) menu.push_back({{"value", v}, {"text", text}});
    q["menu"] = menu;
    q["takes"] = f.takes;
    q["single"] = f.single;
    q["state"] = state_name(f.state);
    const auto it = s.answers.find(f.key);
    const std::string answer = it != s.answers.end() ? it->second : std::string();
    if (answer.size() > kShownAnswer) {
      q["answer"] = answer.substr(0, kShownAnswer / 2) + " …";
      q["shortened"] = true;
      q["length"] = answer.size();
    } else {
      q["answer"] = shown_answer(f, answer);
      q["shortened"] = false;
    }
    if (f.state == FormQuestion::State::refused) {
      q["error"] = f.error;
      q["why"] = f.why;
    }
    q["warnings"] = f.warnings;
    q["notes"] = f.notes;
    if (f.question->kind == textio::Kind::existing_file && !answer.empty()) {
      const std::string n = name_of(name_answer(answer));
      q["exists"] = !n.empty() && ::access(n.c_str(), F_OK) == 0;
    }
    q["current"] = i == form.first_open;
    questions.push_back(std::move(q));
  }
  Json j;
  j["revision"] = s.revision;
  j["questions"] = questions;
  j["complete"] = form.complete();
  j["first_open"] = form.complete() ? Json() : Json(form.questions[form.first_open].key);
  j["files"] = folder_files();
  j["unsaved"] = s.unsaved;
  return j;
}

/// A line on the server's standard output (below).
void say(const std::string& line);

/// The questions without an answer taken, for a refused save: by their
/// words, each with its key for the page to link to.
Json open_questions_json(const Form& form) {
  Json open = Json::array();
  for (const OpenQuestion& q : open_questions(form))
    open.push_back({{"key", q.key}, {"words", q.words}, {"refused", q.refused}});
  return open;
}

/// Writes the options file for the answers, as the piped wizard writes it
/// for them: a run fed by key, written beside the file and put in its place
/// when whole.
Json save(State& s, bool overwrite) {
  const Form form = walk_form(s.answers);
  Json j;
  if (!form.complete()) {
    const Json open = open_questions_json(form);
    j["saved"] = false;
    j["missing"] = open;
    j["message"] = "Not saved: " +
                   (open.size() == 1 ? std::string("1 question has")
                                     : std::to_string(open.size()) + " questions have") +
                   " no answer the wizard takes:";
    return j;
  }
  const std::map<std::string, std::string> answers = wizard_answers(form, s.answers);
  const auto it = answers.find("save_file");
  const std::string name = it != answers.end() ? name_of(it->second) : std::string();
  /// What stands there now: the file is written beside it first, and put
  /// in its place only when it differs and may be written over.
  const SavedFile target(name);
  const bool ours = name == s.own || (target.stamp() && target.stamp() == s.written);
  const std::string there = overwrite || ours ? std::string() : existing_file(name);
  KeyedFeed feed;
  for (const auto& [k, v] : answers) feed.answers[k] = v + "\n";
  std::string console, diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
  if (target.before() != nullptr) io.file.compare_with(*target.before());
  textio::TriedAnswers tried(io, &feed);
  io.source = &tried;
  std::optional<textio::Stop> stopped;
  int status = 2;
  std::string message;
  try {
    status = run(io, textio::Sink{-1, &diagnostic}, RunOptions{.revising = true, .stopped = &stopped});
    if (status == 0) tried.check_last();
  } catch (const textio::Refused& r) {
    status = 2;
    message = r.error;
  } catch (const textio::Unanswered&) {
    status = 2;
    message = "a question has no answer";
  }
  if (status == 0 && target.before() != nullptr && io.file.same_as_reference()) {
    io.file.abandon();
    s.unsaved = false;
    s.written = target.stamp();
    j["saved"] = true;
    j["same"] = true;
    j["message"] = target.path() + " already holds these answers: nothing to write.";
    return j;
  }
  if (status == 0 && !there.empty()) {
    io.file.abandon();
    j["saved"] = false;
    j["confirm"] = true;
    j["message"] = there + " Overwrite it?";
    return j;
  }
  if (status == 0) {
    try {
      io.file.replace_named();
    } catch (const textio::Stop& stop) {
      status = 2;
      message = stop.message;
    }
  } else {
    io.file.abandon();
    if (stopped) message = stopped->message;
  }
  j["saved"] = status == 0;
  if (status == 0) {
    s.unsaved = false;
    s.written = stamp_of(name);
    j["message"] = "Saved " + target.path() + ": a complete options file of " +
                   std::to_string(io.file.records()) + " lines.";
    /// The terminal the server runs at hears it as the wizard's would.
    say(std::string(textio::as_seen(finished(target.path(), io.file.records()))));
  } else {
    j["message"] = "Not saved: " + message;
  }
  return j;
}

/// The answers of a file, by key, as a revision takes them.
bool answers_of_file(const std::string& file, std::map<std::string, std::string>& into,
                     std::string& message) {
  std::string bytes;
  int error = 0;
  if (!read_whole(file, bytes, error)) {
    message = std::string(kProgram) + ": cannot read " + file + ": " + std::strerror(error);
    return false;
  }
  FileAnswers g;
  const Reading r = read_answers(bytes, file, g);
  if (r.outcome == Reading::Outcome::invalid) {
    message = file + ":" + std::to_string(r.invalid.line) + ": " + r.invalid.message;
    return false;
  }
  for (KeyedAnswer& k : label_answers(g.stream)) into[k.key] = std::move(k.text);
  return true;
}

/// Where the answers not yet saved go when the server is stopped.
std::string unsaved_name() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  return std::string("trishear-options-unsaved-") + stamp + ".txt";
}

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

WebCommand parse_web_command(int argc, const char* const* argv) {
  WebCommand c;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--web") continue;
    if ((a == "--from" || a == "--port") && i + 1 < argc) {
      const std::string_view v = argv[++i];
      if (a == "--from") {
        c.options.from = std::string(v);
        continue;
      }
      int port = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      if (ec != std::errc() || end != v.data() + v.size() || port < 1 || port > 65535) {
        c.status = 2;
        c.message = std::string(kProgram) + ": --port " + std::string(v) +
                    ": not a port number (1 to 65535)\n" + usage();
        return c;
      }
      c.options.port = port;
      continue;
    }
    if (a == "--help") {
      c.status = 0;
      c.message = usage() +
                  "Serves the wizard's questions as a form in the browser, on 127.0.0.1 only;\n"
                  "prints the address to open (with its token). Ctrl-C ends it.\n";
      return c;
    }
    c.status = 2;
    c.message = std::string(kProgram) + ": " +
                (a == "--from" || a == "--port" ? std::string(a) + " needs a value"
                                                : "unknown argument " + std::string(a)) +
                "\n" + usage();
    return c;
  }
  return c;
}

int serve_form(const WebOptions& options) {
  State state;
  if (!options.from.empty()) {
    std::string message;
    if (!answers_of_file(options.from, state.answers, message)) {
      std::fprintf(stderr, "%s\n", message.c_str());
      return 2;
    }
    state.own = options.from;
  }

  /// Ctrl-C and SIGTERM are taken by a thread of their own, which stops the
  /// server; the answers are then written in ordinary code.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  Guard guard;
  guard.token = fresh_token();
  const std::string nonce = fresh_token();
  std::mutex lock;

  httplib::Server server;
  /// No SO_REUSEPORT: a port that another program listens on is refused.
  /// No Nagle: a reply written in two parts would wait for the browser's
  /// delayed acknowledgement (40 ms) on every change. Accepted sockets
  /// inherit both.
  server.set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(kBodyLimit);
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.has_param("token") ? req.get_param_value("token") : "";
    switch (admit(guard, req.get_header_value("Host"), req.get_header_value("Cookie"), token)) {
      case Admission::serve:
        return httplib::Server::HandlerResponse::Unhandled;
      case Admission::keep_and_redirect:
        res.set_header("Set-Cookie", token_cookie(guard));
        res.set_redirect(req.path, 303);
        return httplib::Server::HandlerResponse::Handled;
      case Admission::forbidden:
        break;
    }
    res.status = 403;
    res.set_content("Forbidden: open the address the server printed, with its token.\n",
                    "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_post_routing_handler([&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Security-Policy", content_security_policy(nonce));
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    std::string text = "Error " + std::to_string(res.status);
    if (res.status == 413)
      text = "The request is larger than the " + std::to_string(kBodyLimit >> 20) +
             " MiB this form takes.";
    res.set_content(text + "\n", "text/plain; charset=utf-8");
  });

  server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(form_page(nonce), "text/html; charset=utf-8");
  });
  server.Get("/form", [&](const httplib::Request&, httplib::Response& res) {
    const std::lock_guard<std::mutex> held(lock);
    res.set_content(json_text(form_json(state, walk_form(state.answers))), "application/json");
  });
  server.Post("/answer", [&](const httplib::Request& req, httplib::Response& res) {
    const Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("key") ||
        !body["key"].is_string() || !body.contains("value") || !body["value"].is_string() ||
        !body.contains("revision") || !body["revision"].is_number_unsigned()) {
      res.status = 400;
      res.set_content("A change is JSON: {\"revision\": N, \"key\": \"...\", \"value\": \"...\"}\n",
                      "text/plain; charset=utf-8");
      return;
    }
    const std::lock_guard<std::mutex> held(lock);
    if (!merges(state, body["key"].get<std::string>(), body["revision"].get<std::uint64_t>())) {
      res.status = 409;
      res.set_content(json_text({{"revision", state.revision},
                                 {"key", body["key"]},
                                 {"message", "The form changed elsewhere (another tab)."}}),
                      "application/json");
      return;
    }
    const std::string value = body["value"].get<std::string>();
    if (value.find_first_of("\r\n") != std::string::npos) {
      res.status = 400;
      res.set_content("An answer is one line.\n", "text/plain; charset=utf-8");
      return;
    }
    state.answers[body["key"].get<std::string>()] = value;
    ++state.revision;
    state.changed_at[body["key"].get<std::string>()] = state.revision;
    state.unsaved = true;
    res.set_content(json_text(form_json(state, walk_form(state.answers))), "application/json");
  });
  server.Post("/save", [&](const httplib::Request& req, httplib::Response& res) {
    const Json body = Json::parse(req.body, nullptr, false);
    const bool overwrite = !body.is_discarded() && body.is_object() && body.contains("overwrite") &&
                           body["overwrite"].is_boolean() && body["overwrite"].get<bool>();
    const std::lock_guard<std::mutex> held(lock);
    /// A page that shows other answers than the server holds (another tab
    /// changed them) saves nothing it has not seen.
    if (!body.is_discarded() && body.is_object() && body.contains("revision") &&
        body["revision"].is_number_unsigned() &&
        body["revision"].get<std::uint64_t>() != state.revision) {
      res.status = 409;
      res.set_content(json_text({{"revision", state.revision},
                                 {"message", "The form changed elsewhere (another tab)."}}),
                      "application/json");
      return;
    }
    Json j = save(state, overwrite);
    j["revision"] = state.revision;
    res.set_content(json_text(j), "application/json");
  });
  /// What a page polls: whether the server still answers, and whether
  /// another page changed the answers since.
  server.Get("/revision", [&](const httplib::Request&, httplib::Response& res) {
    const std::lock_guard<std::mutex> held(lock);
    res.set_content(json_text({{"revision", state.revision}}), "application/json");
  });
  server.Get("/answers.txt", [&](const httplib::Request&, httplib::Response& res) {
    const std::lock_guard<std::mutex> held(lock);
    res.set_header("Content-Disposition", "attachment; filename=\"answers.txt\"");
    res.set_content(labelled_form_answers(walk_form(state.answers), state.answers),
                    "text/plain; charset=utf-8");
  });

  guard.port = options.port;
  bool bound = false;
  if (options.port == 0) {
    guard.port = server.bind_to_any_port("127.0.0.1");
    bound = guard.port > 0;
  } else {
    bound = server.bind_to_port("127.0.0.1", options.port);
  }
  if (!bound) {
    std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d: %s\n", std::string(kProgram).c_str(),
                 options.port, options.port != 0 ? "the port is in use or not allowed" : "no port");
    return 2;
  }

  int ended_by = 0;
  std::thread watcher([&] {
    int sig = 0;
    sigwait(&ending, &sig);
    ended_by = sig;
    server.stop();
  });
  say("Open http://127.0.0.1:" + std::to_string(guard.port) + "/?token=" + guard.token +
      " in a browser");
  server.listen_after_bind();
  if (ended_by == 0) {
    /// The server ended by itself: the watcher is let go with a signal.
    ::pthread_kill(watcher.native_handle(), SIGTERM);
  }
  watcher.join();

  const std::lock_guard<std::mutex> held(lock);
  std::string said = std::string("Stopped by ") + (ended_by == SIGINT ? "Ctrl-C" : ended_by == SIGHUP ? "SIGHUP" : "SIGTERM");
  if (!state.unsaved) {
    say(said + "; every answer was saved.");
    return 0;
  }
  const std::string name = unsaved_name();
  const std::string text = labelled_form_answers(walk_form(state.answers), state.answers);
  std::FILE* f = std::fopen(name.c_str(), "wx");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "%s: cannot write the answers not yet saved to %s\n",
                 std::string(kProgram).c_str(), name.c_str());
    std::fputs(text.c_str(), stderr);
    return 2;
  }
  say(said + "; the answers not yet saved are in " + name +
      " (labelled answers: trishear-options < " + name + " writes their file).");
  return 0;
}

}  // namespace app
