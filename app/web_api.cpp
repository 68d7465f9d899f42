/*
 * Serves a browser form over HTTP: a request becomes a reply, and the wizard's answers are held in
 * one state between requests. The head goes through admit first, then the whole request goes to
 * handle, which picks the work by path. Reading paths build their reply from a fresh walk of the
 * held answers, so what is shown follows from those answers and not from a stored form. Changes
 * carry the revision they were made against, and a different number gets a 409. A save repeats the
 * walk, tests the file name, then runs the wizard itself on the answers and puts the finished file
 * in place.
 */
#include "app/web_api.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/keyed.h"
#include "app/overwrite.h"
#include "app/run.h"
#include "app/web_answers.h"
#include "app/web_form.h"
#include "app/web_page.h"
#include "textio/dialogue.h"
#include "textio/input.h"
#include "textio/reader.h"
#include "textio/stop.h"
#include "textio/tried_answers.h"

namespace app {

namespace {

using Json = nlohmann::json;

/// Answers longer than this are shown by their start and their count of
/// values, not sent whole with every change.
constexpr std::size_t kShownAnswer = 200;
/// The folder's file names offered for a file question, at most.
constexpr std::size_t kListedFiles = 500;

// Compares ASCII names without regard to case. The sizes are compared first because std::equal is
// given only the end of a, and the casts are there because std::tolower is undefined for negative
// char values.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string json_text(const Json& j) {
  // Bytes that are not valid UTF-8 become the replacement character; the default handler would
  // throw instead. Such bytes can come from form_json itself, which may cut a long answer in the
  // middle of a character.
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
  // Stored answers carry no line end, so one is added for the reader to find the end of the line.
  std::string line = answer + "\n";
  textio::Input in(line, line.size(), nullptr);
  textio::Name n;
  try {
    textio::read_values(in, n);
  } catch (const textio::Stop&) {
    // An answer the reader stops at counts as no name, so form_json reports such a file as not
    // there.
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
    // Drops hidden files along with the entries "." and "..".
    if (n.empty() || n[0] == '.') continue;
    // Some file systems report no type, so unknown entries are kept. Links are kept without a look
    // at what they point to.
    if (e->d_type != DT_REG && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    names.push_back(n);
    // The bound cuts in the order the directory gives; the sort below orders just the names kept.
    if (names.size() >= kListedFiles) break;
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Builds the whole form as the page needs it. Questions and their states come from the walk, while
// answer texts come from the state, so a refused answer is still shown as it was typed.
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
    // Sizes here are bytes. An answer of 250 bytes is sent as its first 100 and an ellipsis, with
    // length 250; one of exactly 200 is sent whole.
    if (answer.size() > kShownAnswer) {
      q["answer"] = answer.substr(0, kShownAnswer / 2) + " …";
      q["shortened"] = true;
      q["length"] = answer.size();
    } else {
      q["answer"] = answer;
      q["shortened"] = false;
    }
    if (f.state == FormQuestion::State::refused) {
      q["error"] = f.error;
      q["why"] = f.why;
    }
    q["warnings"] = f.warnings;
    q["notes"] = f.notes;
    if (f.question->kind == textio::Kind::existing_file && !answer.empty()) {
      const std::string n = name_of(answer);
      // The name is tested as the wizard would read it, with quotes resolved, relative to the
      // working directory. An empty name is reported as absent without asking the system.
      q["exists"] = !n.empty() && ::access(n.c_str(), F_OK) == 0;
    }
    // When no question is open, first_open equals the number of questions, so none is marked
    // current and the first_open field below is null.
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

/// The keys of the questions without an answer taken, for a refused save.
std::string open_questions(const Form& form) {
  std::string said;
  int n = 0;
  for (const FormQuestion& f : form.questions) {
    if (f.state == FormQuestion::State::answered) continue;
    // The counter goes up as the comma is decided, so it already includes this question at the
    // next test: eight keys are named, and a ninth open question adds "..." and ends the list.
    if (n++ > 0) said += ", ";
    if (n > 8) {
      said += "...";
      break;
    }
    said += f.key + (f.state == FormQuestion::State::refused ? " (refused)" : " (no answer)");
  }
  return said;
}

/// The headers every reply carries; the page alone may run a script (its
/// own, by a nonce fresh for that reply).
void guard_headers(WebReply& r, const std::string& policy) {
  // Appends without looking for headers already there, so it is to be called once for a reply.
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

// Leaves the state as it is and tells the page the current revision, so that it can see how far
// behind it is.
WebReply stale(const FormState& s) {
  return json_reply(
      409, {{"revision", s.revision}, {"message", "The form changed elsewhere (another tab)."}});
}

}  // namespace

// Returns all values of a repeated header, so the guard can tell one from several. The views point
// into the request and are valid only as long as it is.
std::vector<std::string_view> WebRequest::header(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [k, v] : headers)
    if (same_name(k, name)) values.emplace_back(v);
  return values;
}

// Unlike header names, parameter names must match in case.
std::vector<std::string_view> WebRequest::parameter(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [k, v] : query)
    if (k == name) values.emplace_back(v);
  return values;
}

WebReply refused_reply(int status, std::string text) { return text_reply(status, std::move(text)); }

FormApi::FormApi(Guard guard, FormState state)
    : guard_(std::move(guard)), state_(std::move(state)) {}

// Judges a request by its head alone, so it can be refused before its body is looked at. An empty
// result means that the request may go on to handle.
std::optional<WebReply> FormApi::admit(const WebRequest& head) const {
  // Comes first because each header lookup below goes through the whole list.
  if (head.headers.size() > kHeaderLimit)
    return text_reply(431, "More than " + std::to_string(kHeaderLimit) + " headers.\n");
  const Presented p{.method = head.method,
                    .host = head.header("Host"),
                    .token_header = head.header(kTokenHeader),
                    .token_parameter = head.parameter("token"),
                    .origin = head.header("Origin"),
                    .fetch_site = head.header("Sec-Fetch-Site"),
                    .content_type = head.header("Content-Type")};
  // The qualified name is needed: inside this method a plain admit would find the member, not the
  // free function.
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
  // A body of exactly the limit is taken. The shift by 20 turns bytes into MiB for the message.
  if (head.content_length && *head.content_length > kBodyLimit)
    return text_reply(413, "The request is larger than the " + std::to_string(kBodyLimit >> 20) +
                               " MiB this form takes.\n");
  return std::nullopt;
}

// Repeats none of admit's checks, so the caller must have had the head admitted first. Paths must
// match exactly, and the path is tested before the method: an unknown path is a 404 whatever the
// method.
WebReply FormApi::handle(const WebRequest& request) {
  const bool reads = request.method == "GET" || request.method == "HEAD";
  const bool changes = request.method == "POST";
  // Gives nothing when the method fits, else the finished 405 reply with the Allow header that
  // HTTP requires with it.
  const auto only = [&](bool allowed, const char* methods) -> std::optional<WebReply> {
    if (allowed) return std::nullopt;
    WebReply r =
        text_reply(405, "Not here: " + request.method + " (this takes " + methods + ").\n");
    r.headers.emplace_back("Allow", methods);
    return r;
  };
  if (request.path == "/") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    // The page and its policy must get the same nonce, since a browser runs a nonce script only
    // when the two agree. The reply is built by hand because text_reply would attach the inert
    // policy.
    const std::string nonce = fresh_token();
    WebReply r{200, "text/html; charset=utf-8", form_page(nonce), {}};
    guard_headers(r, content_security_policy(nonce));
    return r;
  }
  if (request.path == "/form") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    return json_reply(200, form_json(state_, walk(state_)));
  }
  if (request.path == "/answers.txt") {
    if (auto r = only(reads, "GET, HEAD")) return *r;
    // Passes the answers as held, not just those accepted: questions still open keep their line,
    // and a refused answer appears in it.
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
  // With exceptions turned off, malformed text gives a discarded value, which the test below turns
  // into a 400. The order of that test matters: contains must come before the lookup, because
  // indexing a const object by a missing key is undefined.
  const Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("key") ||
      !body["key"].is_string() || !body.contains("value") || !body["value"].is_string() ||
      !body.contains("revision") || !body["revision"].is_number_unsigned())
    return text_reply(
        400, "A change is JSON: {\"revision\": N, \"key\": \"...\", \"value\": \"...\"}\n");
  // Two tabs may both show revision 7. The first change makes it 8, so the second, still sending
  // 7, gets a 409 and does not overwrite an answer it has not seen.
  if (body["revision"].get<std::uint64_t>() != state_.revision) return stale(state_);
  const std::string key = body["key"].get<std::string>();
  std::string value = body["value"].get<std::string>();
  // Answers are fed to the wizard as a line each, with the line end added later; a break inside
  // one would make a second line.
  if (value.find_first_of("\r\n") != std::string::npos)
    return text_reply(400, "An answer is one line.\n");
  /// Only a question the form has shown takes an answer: every state the
  /// page was sent came from a walk, which noted the keys it asked.
  if (state_.asked.count(key) == 0)
    return text_reply(422, "The form asks no question of the key " + json_text(Json(key)) + ".\n");
  // A blank value is stored too, and the walk counts its question as missing, so sending one
  // clears an answer. The revision must rise with each stored change, or the comparison above
  // would miss it.
  state_.answers[key] = std::move(value);
  ++state_.revision;
  state_.unsaved = true;
  // The whole form goes back because one answer can change which questions follow.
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

  // From here on a save that does not happen is still a 200, with saved false and a message; error
  // statuses are kept for malformed or outdated requests.
  Json j;
  j["revision"] = state_.revision;
  j["saved"] = false;
  const Form form = walk(state_);
  if (!form.complete()) {
    // Open questions are named when there are any; the reason for a stop is given alone only when
    // each question shown was answered.
    j["message"] = form.stopped.empty() || form.first_open < form.questions.size()
                       ? "Not saved: these questions have no answer the wizard takes: " +
                             open_questions(form) + "."
                       : "Not saved: " + form.stopped + ".";
    return json_reply(200, j);
  }
  const auto it = state_.answers.find("save_file");
  const std::string name = it != state_.answers.end() ? name_of(it->second) : std::string();
  // Saving again to the state's own file skips both tests below, so it asks for no confirmation.
  if (!same_file(name, state_.own)) {
    /// A file that is not an options file is never written over: it may
    /// be a data file named by a slip.
    const Existing there = existing(name, true);
    if (there.exists && !there.options_file) {
      j["message"] = "Not saved: " + name + " is " +
                     (there.what.empty() ? "a file that cannot be read" : there.what) +
                     "; give the options file another name.";
      return json_reply(200, j);
    }
    // Tested after the kind of file, so overwrite cannot get past that refusal. A save leaves the
    // revision alone, so the page can send the same one again with overwrite true.
    if (there.exists && !overwrite) {
      j["confirm"] = true;
      j["message"] = existing_file(name) + " Overwrite it?";
      return json_reply(200, j);
    }
  }
  KeyedFeed feed;
  // Answers are not erased when their question drops out of the form, so the map may hold more
  // than this run asks for.
  for (const auto& [k, v] : state_.answers) feed.answers[k] = v + "\n";
  std::string console, diagnostic;
  // The dialogue has no input text of its own: answers come from the source set below, and console
  // output is collected in a string.
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
  textio::TriedAnswers tried(io, &feed);
  io.source = &tried;
  std::optional<textio::Stop> stopped;
  int status = 2;
  std::string message;
  try {
    // Failures come back in two ways: a stop as a nonzero status with its details in stopped, a
    // refused or missing answer as an exception. Both lead to abandon below.
    status =
        run(io, textio::Sink{-1, &diagnostic}, RunOptions{.revising = true, .stopped = &stopped});
    // Done before the file is put in place, and inside the try so that a refusal raised here is
    // handled like one from the run.
    if (status == 0) tried.check_last();
  } catch (const textio::Refused& r) {
    status = 2;
    message = r.error;
  } catch (const textio::Unanswered&) {
    status = 2;
    message = "a question has no answer";
  }
  if (status == 0) {
    try {
      // Putting the file in place can fail after a good run. The status is then changed too, so
      // saved is reported from the outcome of this step and not of the run alone.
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
    // Cleared only once the file is in place; after a failed save the form still counts as
    // unsaved.
    state_.unsaved = false;
    j["message"] = "Saved " + name + ": a complete options file of " +
                   std::to_string(io.file.records()) + " lines.";
  } else {
    j["message"] = "Not saved: " + message;
  }
  return json_reply(200, j);
}

}  // namespace app
