#include "form/api.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/keyed.h"
#include "common/overwrite.h"
#include "common/run.h"
#include "common/terminal_end.h"
#include "console/input.h"
#include "dialogue/answer_table.h"
#include "dialogue/dialogue.h"
#include "dialogue/table_answers.h"
#include "form/answers.h"
#include "form/form.h"
#include "form/page.h"
#include "reader/reader.h"
#include "records/byte_watch.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

namespace {

using Json = nlohmann::json;

/// Answers longer than this are shown by their start and their count of
/// values, not sent whole with every change.
constexpr std::size_t kShownAnswer = 200;
/// The folder's file names offered for a file question, at most.
constexpr std::size_t kListedFiles = 500;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string json_text(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const char* state_name(FormQuestion::State s) {
  switch (s) {
    case FormQuestion::State::answered:
      return "answered";
    case FormQuestion::State::missing:
      return "missing";
    case FormQuestion::State::refused:
      return "refused";
  }
  return "";
}

const char* kind_name(textio::Kind k) {
  switch (k) {
    case textio::Kind::choice:
      return "choice";
    case textio::Kind::yes_no:
      return "yes_no";
    case textio::Kind::existing_file:
      return "existing_file";
    case textio::Kind::value:
      return "value";
    case textio::Kind::name:
      return "name";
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

Json form_json(const FormState& s, const Form& form) {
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
    q["menu_in_prompt"] = f.menu_in_prompt;
    q["after"] = f.after;
    if (f.preset) q["preset"] = *f.preset;
    if (f.default_denied) q["default_denied"] = *f.default_denied;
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
  j["first_open"] =
      form.first_open < form.questions.size() ? Json(form.questions[form.first_open].key) : Json();
  if (!form.stopped.empty()) j["stopped"] = form.stopped;
  j["files"] = folder_files();
  j["unsaved"] = s.unsaved;
  return j;
}

/// The questions without an answer taken, for a refused save: by their
/// words, each with its key for the page to link to.
Json open_questions_json(const Form& form) {
  Json open = Json::array();
  for (const OpenQuestion& q : open_questions(form))
    open.push_back({{"key", q.key}, {"words", q.words}, {"refused", q.refused}});
  return open;
}

/// The headers every reply carries; the page alone may run a script (its
/// own, by a nonce fresh for that reply).
void guard_headers(WebReply& r, const std::string& policy) {
  r.headers.emplace_back("Content-Security-Policy", policy);
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
  r.headers.emplace_back("Cache-Control", "no-store");
}

WebReply text_reply(int status, std::string text) {
  WebReply r{status, "text/plain; charset=utf-8", std::move(text), {}};
  guard_headers(r, inert_security_policy());
  return r;
}

WebReply json_reply(int status, const Json& j) {
  WebReply r{status, "application/json", json_text(j), {}};
  guard_headers(r, inert_security_policy());
  return r;
}

/// A change or save made on answers another page has changed since.
WebReply stale(const FormState& s, const std::string* key = nullptr) {
  Json j{{"revision", s.revision}, {"message", "The form changed elsewhere (another tab)."}};
  if (key != nullptr) j["key"] = *key;
  return json_reply(409, j);
}

}  // namespace

std::vector<std::string_view> WebRequest::header(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [k, v] : headers)
    if (same_name(k, name)) values.emplace_back(v);
  return values;
}

std::vector<std::string_view> WebRequest::parameter(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [k, v] : query)
    if (k == name) values.emplace_back(v);
  return values;
}

WebReply refused_reply(int status, std::string text) { return text_reply(status, std::move(text)); }

bool merges(const FormState& s, const std::string& key, std::uint64_t seen) {
  if (seen == s.revision) return true;
  if (seen > s.revision) return false;
  const auto it = s.changed_at.find(key);
  return it == s.changed_at.end() || it->second <= seen;
}

FormApi::FormApi(Guard guard, FormState state, Terminal terminal)
    : guard_(std::move(guard)), state_(std::move(state)), terminal_(std::move(terminal)) {}

std::optional<WebReply> FormApi::admit(const WebRequest& head) const {
  if (head.headers.size() > kHeaderLimit)
    return text_reply(431, "More than " + std::to_string(kHeaderLimit) + " headers.\n");
  const Presented p{.method = head.method,
                    .host = head.header("Host"),
                    .token_header = head.header(kTokenHeader),
                    .token_parameter = head.parameter("token"),
                    .origin = head.header("Origin"),
                    .fetch_site = head.header("Sec-Fetch-Site"),
                    .content_type = head.header("Content-Type")};
  const Verdict v = app::admit(guard_, p);
  switch (v.admission) {
    case Admission::serve:
      break;
    case Admission::bad_request:
      return text_reply(400, v.why + "\n");
    case Admission::forbidden:
      return text_reply(403, "Forbidden: " + v.why + "\n");
    case Admission::unsupported_type:
      return text_reply(415, v.why + "\n");
  }
  if (head.content_length && *head.content_length > kBodyLimit)
    return text_reply(413, "The request is larger than the " + std::to_string(kBodyLimit >> 20) +
                               " MiB this form takes.\n");
  return std::nullopt;
}

WebReply FormApi::handle(const WebRequest& request) {
  const bool reads = request.method == "GET" || request.method == "HEAD";
  const bool changes = request.method == "POST";
  const auto only = [&](bool allowed, const char* methods) -> std::optional<WebReply> {
    if (allowed) return std::nullopt;
    WebReply r =
        text_reply(405, "Not here: " + request.method + " (this takes " + methods + ").\n");
    r.headers.emplace_back("Allow", methods);
    return r;
  };
  if (request.path == "/") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    const std::string nonce = fresh_token();
    WebReply r{200, "text/html; charset=utf-8", form_page(nonce), {}};
    guard_headers(r, content_security_policy(nonce));
    return r;
  }
  if (request.path == "/form") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    return json_reply(200, form_json(state_, walk(state_)));
  }
  /// What a page polls: whether the server still answers, and whether
  /// another page changed the answers since.
  if (request.path == "/revision") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    return json_reply(200, {{"revision", state_.revision}});
  }
  if (request.path == "/answers.txt") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    WebReply r = text_reply(200, labelled_form_answers(walk(state_), state_.answers));
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"answers.txt\"");
    return r;
  }
  if (request.path == "/answer") {
    if (auto r = only(changes, "POST")) return *r;
    return answer(request);
  }
  if (request.path == "/save") {
    if (auto r = only(changes, "POST")) return *r;
    return save(request);
  }
  return text_reply(404, "Not found.\n");
}

WebReply FormApi::answer(const WebRequest& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("key") ||
      !body["key"].is_string() || !body.contains("value") || !body["value"].is_string() ||
      !body.contains("revision") || !body["revision"].is_number_unsigned())
    return text_reply(
        400, "A change is JSON: {\"revision\": N, \"key\": \"...\", \"value\": \"...\"}\n");
  const std::string key = body["key"].get<std::string>();
  if (!merges(state_, key, body["revision"].get<std::uint64_t>())) return stale(state_, &key);
  std::string value = body["value"].get<std::string>();
  if (value.find_first_of("\r\n") != std::string::npos)
    return text_reply(400, "An answer is one line.\n");
  /// Only a question the form has shown takes an answer: every state the
  /// page was sent came from a walk, which noted the keys it asked.
  if (state_.asked.count(key) == 0)
    return text_reply(422, "The form asks no question of the key " + json_text(Json(key)) + ".\n");
  state_.answers[key] = std::move(value);
  ++state_.revision;
  state_.changed_at[key] = state_.revision;
  state_.unsaved = true;
  return json_reply(200, form_json(state_, walk(state_)));
}

/// Writes the options file for the answers, as the piped wizard writes it
/// for them: a run fed by key, written beside the file and put in its place
/// when whole.
WebReply FormApi::save(const WebRequest& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("revision") ||
      !body["revision"].is_number_unsigned() ||
      (body.contains("overwrite") && !body["overwrite"].is_boolean()))
    return text_reply(400, "A save is JSON: {\"revision\": N, \"overwrite\": false}\n");
  /// A page that shows other answers than the server holds (another tab
  /// changed them) saves nothing it has not seen.
  if (body["revision"].get<std::uint64_t>() != state_.revision) return stale(state_);
  const bool overwrite = body.contains("overwrite") && body["overwrite"].get<bool>();

  Json j;
  j["revision"] = state_.revision;
  j["saved"] = false;
  const Form form = walk(state_);
  if (!form.complete()) {
    if (!form.stopped.empty() && form.first_open == form.questions.size()) {
      j["message"] = "Not saved: " + form.stopped + ".";
      return json_reply(200, j);
    }
    const Json open = open_questions_json(form);
    j["missing"] = open;
    j["message"] = "Not saved: " +
                   (open.size() == 1 ? std::string("1 question has")
                                     : std::to_string(open.size()) + " questions have") +
                   " no answer the wizard takes:";
    return json_reply(200, j);
  }
  /// Names typed bare are quoted as the wizard reads them.
  const std::map<std::string, std::string> answers = wizard_answers(form, state_.answers);
  const auto it = answers.find("save_file");
  const std::string name = it != answers.end() ? name_of(it->second) : std::string();
  /// What stands there now: the file is written beside it first, and put
  /// in its place only when it differs and may be written over.
  const SavedFile target(name);
  /// The file opened, or the one this form saved while no one changed it
  /// since, is the form's own: written over without a word.
  const bool ours =
      same_file(name, state_.own) || (target.stamp() && target.stamp() == state_.written);
  std::string there;
  if (!ours) {
    /// A file that is not an options file is never written over: it may
    /// be a data file named by a slip.
    const Existing e = existing(name, true);
    if (e.exists && !e.options_file) {
      j["message"] = "Not saved: " + target.path() + " is " +
                     (e.what.empty() ? "a file that cannot be read" : e.what) +
                     "; give the options file another name.";
      return json_reply(200, j);
    }
    if (e.exists && !overwrite) there = existing_file(name);
  }
  /// Every answer as typed in its box, by key.
  const textio::AnswerTable none;
  std::map<std::string, textio::TypedAnswer> typed;
  for (const auto& [k, v] : answers) typed[k] = textio::TypedAnswer{v, {}};
  std::string console, diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
  /// A file of that name already holding these answers is left alone.
  std::optional<textio::SameAsPlace> same;
  if (target.before() != nullptr) io.file.watch(same.emplace(*target.before()));
  textio::TableAnswers table(io, none, typed, textio::TableAnswers::Missing::ends_walk);
  io.source = &table;
  std::optional<textio::Stop> stopped;
  const BesideFile beside;
  int status = 2;
  std::string message;
  try {
    status =
        run(io, textio::Sink{-1, &diagnostic}, RunOptions{.writing = &beside, .stopped = &stopped});
    if (status == 0) table.check_last();
  } catch (const textio::Refused& r) {
    status = 2;
    message = r.error;
  } catch (const textio::Unanswered&) {
    status = 2;
    message = "a question has no answer";
  }
  if (status == 0 && same && same->same()) {
    io.file.abandon();
    state_.unsaved = false;
    state_.written = target.stamp();
    j["saved"] = true;
    j["same"] = true;
    j["message"] = target.path() + " already holds these answers: nothing to write.";
    return json_reply(200, j);
  }
  if (status == 0 && !there.empty()) {
    io.file.abandon();
    j["confirm"] = true;
    j["message"] = there + " Overwrite it?";
    return json_reply(200, j);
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
    state_.unsaved = false;
    state_.written = stamp_of(name);
    j["message"] = "Saved " + target.path() + ": a complete options file of " +
                   std::to_string(io.file.records()) + " lines.";
    /// The terminal the server runs at hears it as the wizard's would.
    if (terminal_)
      terminal_(std::string(textio::as_seen(finished(target.path(), io.file.records()))));
  } else {
    j["message"] = "Not saved: " + message;
  }
  return json_reply(200, j);
}

}  // namespace app
