/*
 * Keeps the form's answers outside a request. walk collects in the state the question of each key
 * asked, and every_answer uses these to label answers the present form no longer asks. The text it
 * makes can go to write_unsaved, and answers_by_label reads such text back into a map by key.
 * reopen_command gives the shell command that opens the file again.
 */
#include "form/answers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "console/console.h"

namespace app {

namespace {

bool blank(std::string_view s) {
  // An empty string counts as blank too, since all_of holds for no characters.
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

/// A word a shell takes as it stands, else the word in single quotes.
std::string shell_word(std::string_view w) {
  const bool plain = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
    return key_char(c) || c == '/' || c == '+' || c == ':' || c == '=' || c == ',';
  });
  if (plain) return std::string(w);
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
  // added and the word opened again: it's becomes 'it'\''s'. An empty word comes out as ''.
  for (const char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the text, so the loop goes on with the rest. A return of zero
    // counts as failure above, or the loop might never end.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Form walk(FormState& state) {
  Form form = walk_form(state.answers);
  // emplace leaves a key already noted as it is, and nothing is removed, so questions of earlier
  // walks stay known.
  for (const FormQuestion& q : form.questions) state.asked.emplace(q.key, q.question);
  return form;
}

std::string every_answer(FormState& state) {
  if (std::all_of(state.answers.begin(), state.answers.end(),
                  [](const auto& a) { return blank(a.second); }))
    return {};
  const Form form = walk(state);
  std::string out = labelled_form_answers(form, state.answers);
  std::map<std::string, bool> shown;
  for (const FormQuestion& q : form.questions) shown[q.key] = true;
  for (const auto& [key, value] : state.answers) {
    // Keys the form asks are already in out; writing one again would make answers_by_label refuse
    // the text for a key given twice.
    if (shown.count(key) != 0 || blank(value)) continue;
    out += value + " ! " + key;
    if (const auto q = state.asked.find(key); q != state.asked.end() && q->second != nullptr)
      out += ": " + textio::listing(*q->second);
    out += "\n";
  }
  return out;
}

bool answers_by_label(std::string_view text, std::string_view file,
                      std::map<std::string, std::string>& into, std::string& message) {
  std::size_t number = 0;
  std::map<std::string, std::size_t> line_of;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Empty lines are counted before they are skipped, so the number in a message is the line's
    // place in the file.
    ++number;
    if (line.empty()) continue;
    const std::string where = std::string(file) + ":" + std::to_string(number) + ": ";
    /// The label is the first " ! " followed by a key: a quoted name may
    /// hold " ! " too.
    std::size_t bang = line.front() == '!' ? 0 : line.find(" ! ");
    if (bang == std::string_view::npos) {
      message = where + "an answer without its label (VALUE ! key: question)";
      return false;
    }
    std::string_view value, key;
    for (; bang != std::string_view::npos; bang = line.find(" ! ", bang + 1)) {
      value = trimmed(line.substr(0, bang));
      const std::string_view label = trimmed(line.substr(line.find('!', bang) + 1));
      // In 'a ! 2.txt' ! save_file: name, the first try gives the key "2.txt' ! save_file", which
      // has a quote and blanks and is passed over; the next " ! " gives save_file.
      key = label.substr(0, label.find(':'));
      if (!key.empty() && std::all_of(key.begin(), key.end(), key_char)) break;
    }
    if (bang == std::string_view::npos) {
      message = where + "no key in the label (VALUE ! key: question)";
      return false;
    }
    // The key is noted even when its value is empty, so a label alone followed by an answer to the
    // same key is refused as well.
    const auto [at, fresh] = line_of.emplace(std::string(key), number);
    if (!fresh) {
      message = where + "the key " + std::string(key) + " is answered on line " +
                std::to_string(at->second) + " already";
      return false;
    }
    // Answers go in as their lines are read: after a refusal, into still holds those from the
    // lines before.
    if (!value.empty()) into[std::string(key)] = std::string(value);
  }
  return true;
}

std::string write_unsaved(std::string_view text) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = std::string("trishear-options-unsaved-") + stamp;
  for (int n = 1; n <= 1000; ++n) {
    const std::string name = base + (n > 1 ? "-" + std::to_string(n) : "") + ".txt";
    // O_EXCL makes the check and the creation one step, so two programs cannot both get the same
    // name. A name already taken leads to the next suffix, from "-2" on.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {};
    const bool written = write_all(fd, text) && ::fsync(fd) == 0;
    // Kept here because close and unlink may change errno before the caller reads why the write
    // failed.
    const int error = errno;
    if (::close(fd) != 0 || !written) {
      ::unlink(name.c_str());
      errno = written ? errno : error;
      return {};
    }
    return name;
  }
  errno = EEXIST;
  return {};
}

std::string reopen_command(std::string_view file) {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  // readlink adds no ending zero and returns a length, so the string is cut to it; a failure
  // leaves it empty.
  self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::string command;
  /// The wizard beside this program takes --web as this program does.
  const std::string folder = self.substr(0, self.rfind('/') + 1);
  const std::string wizard = folder + "trishear-options";
  if (!folder.empty() && ::access(wizard.c_str(), X_OK) == 0)
    command = shell_word(wizard) + " --web";
  else
    command = self.empty() ? std::string("trishear-options-web") : shell_word(self);
  return command + " --answers " + shell_word(file);
}

}  // namespace app
