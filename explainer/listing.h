#pragma once
/// The listing: one line a record under its section's header, the answers
/// that write no record after them, each with its question's key.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/labelled_answers.h"
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "explainer/held_output.h"
#include "readback/record_cursor.h"

namespace app {

/// Buffered output to a sink: the listing goes out in large writes.
class BufferedOutput {
 public:
  explicit BufferedOutput(textio::Sink sink) : sink_(sink) {}
  ~BufferedOutput() { flush(); }
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;
  void put(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= 64 * 1024) flush();
  }
  void flush() {
    if (!buf_.empty() && !textio::write_all(sink_, buf_)) failed_ = true;
    buf_.clear();
  }
  bool failed() {
    flush();
    return failed_;
  }

 private:
  textio::Sink sink_;
  std::string buf_;
  bool failed_ = false;
};

/// A name as typed: control bytes shown as \xNN, in quotes when it has any
/// or begins with a blank, so that what is shown is seen to be the name.
std::string name_text(std::string_view n);

/// One line a record, a header when the section changes; at the end, the
/// questions whose answers write no record of their own, so that every
/// question's key is shown.
class Listing : public sections::Listener {
 public:
  Listing(BufferedOutput& out, HeldOutput& answers) : out_(out), answers_(answers) {}
  void answers(std::string_view text) override {
    answers_.write(text);
    for (const char c : text) lines_ += c == '\n';
  }
  void answer_key(std::size_t line, const textio::Question& q, std::int32_t index) override {
    asked_.name(line, q, index);
  }
  /// A long list writes a record, so its answer is never shown: an empty
  /// line stands for it, and its values are not made into text again.
  bool placed_answer(std::size_t, const textio::LineReader::Place& at) override {
    return at.length > 4096;
  }
  /// The answers that wrote no record, each with its question and key; the
  /// first answer is the options file's name, shown as given.
  void unwritten(std::string_view file_name);
  void record(const sections::Entry& e) override;

 private:
  BufferedOutput& out_;
  HeldOutput& answers_;
  std::string_view section_;
  std::set<std::string> keys_;  ///< the keys of the records listed
  AnswerKeys asked_;              ///< the question of each answer line
  std::size_t lines_ = 1;         ///< answer lines given, the file's name first
};

}  // namespace app
