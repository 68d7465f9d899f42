#pragma once
/// Buffered standard input. Bytes are read from the system only when the
/// reader needs one more, and the console is flushed first, so a prompt is
/// always on screen before the program waits for its answer.

#include <cstddef>
#include <functional>
#include <string>
#include <memory>
#include <string_view>

namespace textio {

struct Console;

/// Whole lines from somewhere other than a descriptor: a line editor at a
/// terminal. The reader sees its lines exactly as it would see them in a pipe.
class LineSource {
 public:
  virtual ~LineSource() = default;
  /// The next line, its line end included; empty at the end of the input.
  /// The bytes stay valid until the next call.
  virtual std::string_view next_line() = 0;
  /// Lines given before any is typed (replayed answers, one a line), for
  /// the history of what was answered.
  virtual void remember(std::string_view /*lines*/) {}
  /// The text the next line starts with, to keep or edit before it is
  /// given (empty: none).
  virtual void prefill(std::string_view /*text*/) {}
};

class Input {
 public:
  /// Reads a file descriptor (standard input for a real run).
  explicit Input(int fd, Console* flush_first = nullptr);
  /// Reads from memory, handing out at most chunk bytes per refill so that
  /// tests can exercise every buffer boundary.
  Input(std::string_view data, std::size_t chunk, Console* flush_first = nullptr);
  ~Input();
  /// From now on, takes its bytes line by line from source (which must
  /// outlive the input) instead of the descriptor.
  void read_lines_from(LineSource* source) { source_ = source; }
  /// Serves data (which must outlive the input) before anything else: an
  /// answer's text that a source other than the console gives.
  void replay_first(std::string_view data) { replay_ = data; }
  /// The next line typed starts as text (a person's line editor only).
  void prefill(std::string_view text) {
    if (source_ != nullptr) source_->prefill(text);
  }
  /// Whether bytes of replay_first's data are still to come.
  bool replaying() const {
    return !replay_.empty();
  }

  /// The last answer left text after its values on its line (blanks
  /// aside), which the reader dropped.
  bool dropped_text = false;
  /// The last answer held a name longer than the 50 bytes kept.
  bool name_cut = false;
  /// ... and the longest such name's length.
  std::size_t long_name = 0;

  /// For a person at a terminal, who is told what was dropped: the text
  /// after the last answer's values on its line (dropped), and that whole
  /// line (typed_line; empty when its start had already left the buffer).
  bool keep_dropped = false;
  std::string dropped;
  std::string typed_line;
  /// Called before the input waits for a person to type another line
  /// while an answer still wants values: given of wanted are in.
  std::function<void(std::size_t given, std::size_t wanted)> on_wait;
  /// Whether fetching more now waits for a new line: nothing is held back
  /// of the line last fetched.
  bool at_line_start() const {
    if (replaying() || !line_.empty()) return false;
    return end_ == nullptr || end_ == buf_.get() || end_[-1] == '\n';
  }
  /// The start of the buffer, and whether a line starts there.
  const char* begin() const { return buf_.get(); }
  bool begins_line() const { return begins_line_; }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// The buffered bytes not yet consumed: [pos(), end()).
  const char* pos() const { return pos_; }
  const char* end() const { return end_; }
  void advance(std::size_t n) { pos_ += n; }
  void set_pos(const char* p) { pos_ = p; }

  /// Fetches more bytes, keeping every byte from pos() on (pointers into
  /// the buffer are invalid afterwards). False at the end of the input.
  bool more();
  /// True once the input has ended and every byte was consumed.
  bool at_eof() { return pos_ == end_ && !more(); }

 private:
  std::size_t fetch(char* into, std::size_t room);

  int fd_ = -1;
  std::string_view data_;
  std::size_t chunk_ = 0;
  Console* flush_first_ = nullptr;
  LineSource* source_ = nullptr;
  std::string_view line_;  ///< the part of the source's line not yet fetched
  std::string_view replay_;  ///< replayed answers not yet fetched
  bool ended_ = false;
  bool begins_line_ = true;

  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
};

}  // namespace textio
