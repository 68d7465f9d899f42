#pragma once
/// The form's requests and what answers them, apart from the connections
/// that carry them: the guard's word on a request's head, then the page,
/// the form's state, a change, a save and the answers' download. The
/// server holds the answers; each change walks the dialogue again.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/question_description.h"
#include "form/guard.h"
#include "form/saved_file.h"

namespace app {

/// A request body past this is refused: a list of a million values typed
/// in fits well inside it.
inline constexpr std::size_t kBodyLimit = 64u << 20;
/// Headers a request may have; the connection's memory bounds their bytes.
inline constexpr std::size_t kHeaderLimit = 64;

struct WebRequest {
  std::string method;
  std::string path;                                          ///< without the query
  std::vector<std::pair<std::string, std::string>> headers;  ///< as given, in order
  std::vector<std::pair<std::string, std::string>> query;
  std::optional<std::uint64_t> content_length;  ///< as the head says; none when chunked
  std::string body;
  /// Every value of a header (the name in any case), in order.
  std::vector<std::string_view> header(std::string_view name) const;
  std::vector<std::string_view> parameter(std::string_view name) const;
};

struct WebReply {
  int status = 200;
  std::string type;  ///< its Content-Type
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

/// The answers as the server holds them.
struct FormState {
  std::map<std::string, std::string> answers;  ///< by key, as typed
  /// Every key a walk of the form has asked, with its question: an answer
  /// off the current branch is kept by it, and labelled by it.
  std::map<std::string, const textio::Question*> asked;
  std::uint64_t revision = 1;
  bool unsaved = false;  ///< answers changed since the last save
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
bool merges(const FormState& s, const std::string& key, std::uint64_t seen);

class FormApi {
 public:
  /// terminal: a line for the person at the server's terminal (a save's
  /// Wrote line, as the wizard says it); none when unset.
  using Terminal = std::function<void(const std::string&)>;
  FormApi(Guard guard, FormState state, Terminal terminal = {});

  /// The word on a request whose head is in: a reply that refuses it, or
  /// none, and its body is read and handled.
  std::optional<WebReply> admit(const WebRequest& head) const;
  /// The reply to a whole request that was admitted.
  WebReply handle(const WebRequest& request);

  const Guard& guard() const { return guard_; }
  FormState& state() { return state_; }
  const FormState& state() const { return state_; }

 private:
  WebReply answer(const WebRequest& request);
  WebReply save(const WebRequest& request);

  Guard guard_;
  FormState state_;
  Terminal terminal_;
};

/// The reply to a request refused before it could be read whole (a body
/// past the bound), with the headers every reply carries.
WebReply refused_reply(int status, std::string text);

}  // namespace app
