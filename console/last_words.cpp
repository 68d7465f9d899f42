/*
 * Keeps two messages in fixed arrays so that a signal handler can send them with write alone. The
 * setters hold their pieces in strings, which say_last_words never touches; arm_last_words builds
 * the line from them. The question has two buffers, since it can be replaced after a first one is
 * on offer.
 */
#include "console/last_words.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "text/answer_text.h"

namespace textio {

namespace {

std::string prefix;
std::string whole;  ///< the line whatever the file's name, when set
/// The line itself, in place before line_length says it is there.
char line[8192];
volatile std::sig_atomic_t line_length = 0;

void store(std::string_view text) {
  // At most 8191 bytes fit beside the line end; a longer text is dropped whole, leaving
  // line_length as it was.
  if (text.size() + 1 > sizeof line) return;
  line_length = 0;
  std::memcpy(line, text.data(), text.size());
  line[text.size()] = '\n';
  line_length = static_cast<std::sig_atomic_t>(text.size() + 1);
}

/// The question, in two places: ordinary code fills the one the handler
/// is not pointed at, then points it there.
char questions[2][1024];
volatile std::sig_atomic_t question_lengths[2] = {0, 0};
volatile std::sig_atomic_t question_at = -1;

void write_out(const char* bytes, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(STDERR_FILENO, bytes + done, n - done);
    // A short write goes on from where it stopped; an error or a zero gives up the rest.
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

}  // namespace

void set_last_question(std::string_view question, std::string_view section) {
  while (!question.empty() && question.back() == ' ') question.remove_suffix(1);
  std::string text = "\nInterrupted at: " + escaped(question, Escape::name) + " (section " +
                     std::string(section) + ")\n";
  // A text of 1100 bytes keeps its first 1020, and the four added fill the 1024 exactly.
  if (text.size() > sizeof questions[0]) text = text.substr(0, sizeof questions[0] - 4) + "...\n";
  // From -1 the first question goes to 0, the next to 1, then 0 again.
  const int to = question_at == 0 ? 1 : 0;
  std::memcpy(questions[to], text.data(), text.size());
  question_lengths[to] = static_cast<std::sig_atomic_t>(text.size());
  question_at = to;
}

void set_last_words_prefix(std::string_view p) { prefix.assign(p); }

void arm_last_words(std::string_view options_file) {
  // The first line stored stays: later calls, and a later set_last_words, change nothing.
  if (line_length != 0) return;
  if (!whole.empty()) {
    store(whole);
  } else if (!prefix.empty()) {
    store(prefix + shell_quoted(options_file));
  }
}

void set_last_words(std::string_view text) { whole.assign(text); }

void say_last_words() {
  const std::sig_atomic_t at = question_at;
  if (at == 0 || at == 1)
    write_out(questions[at], static_cast<std::size_t>(question_lengths[at]));
  const std::sig_atomic_t n = line_length;
  if (n <= 0) return;
  write_out(line, static_cast<std::size_t>(n));
}

}  // namespace textio
