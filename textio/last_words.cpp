/*
 * Keeps one finished line in a static buffer so that say_last_words can send it to standard error
 * with write alone, without allocating or formatting. The setters only store text; arm_last_words
 * builds the line from it and has to run after them.
 */
#include "textio/last_words.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "textio/answer_text.h"

namespace textio {

namespace {

std::string prefix;
std::string whole;  ///< the line whatever the file's name, when set
/// The line itself, in place before line_length says it is there.
char line[8192];
volatile std::sig_atomic_t line_length = 0;

void store(std::string_view text) {
  // The newline needs a byte too, so at most 8191 bytes of text fit; a longer text is not stored.
  if (text.size() + 1 > sizeof line) return;
  line_length = 0;
  std::memcpy(line, text.data(), text.size());
  line[text.size()] = '\n';
  line_length = static_cast<std::sig_atomic_t>(text.size() + 1);
}

}  // namespace

void set_last_words_prefix(std::string_view p) { prefix.assign(p); }

void arm_last_words(std::string_view options_file) {
  // The first line armed stays: later calls change nothing.
  if (line_length != 0) return;
  if (!whole.empty()) {
    store(whole);
  } else if (!prefix.empty()) {
    store(prefix + shell_quoted(options_file));
  }
}

void set_last_words(std::string_view text) { whole.assign(text); }

void say_last_words() {
  const std::sig_atomic_t n = line_length;
  if (n <= 0) return;
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(n)) {
    const ssize_t w = ::write(STDERR_FILENO, line + done, static_cast<std::size_t>(n) - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

}  // namespace textio
