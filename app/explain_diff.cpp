#include "app/explain_diff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/keyed.h"
#include "app/read_back.h"
#include "app/reading_summary.h"
#include "textio/answer_text.h"
#include "textio/question_description.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options-explain";

/// One answer of a file: which question, the text, and the line of the
/// record it wrote (0: none).
struct Answer {
  std::string id;  ///< key_name, and "#N" for its N-th repetition after the first
  const textio::Question* question = nullptr;
  std::string text;
  std::size_t line = 0;
};

struct Side {
  std::string name;
  Reading reading;
  std::vector<Answer> answers;
};

/// The answers of the file named name, or a message for err.
std::optional<std::string> read_side(Side& side) {
  const std::string& name = side.name;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string(kProgram) + ": cannot open " + name + ": " + std::strerror(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    return std::string(kProgram) + ": " + name +
           (folder ? " is a folder, not an options file" : " is not a file");
  }

  /// The answer text, and the lines of the records each key wrote.
  class Collect : public sections::Listener {
   public:
    std::string stream;
    std::map<std::string, std::vector<std::size_t>> lines;
    void record(const sections::Entry& e) override {
      if (!e.key.empty()) lines[std::string(e.key)].push_back(e.line);
    }
    void answers(std::string_view text) override { stream += text; }
  } collect;
  collect.stream = textio::quoted_answer(name) + "\n";
  {
    textio::LineReader lines(fd);
    sections::Answers a;
    side.reading = read_back(a, lines, collect, true);
    if (lines.error() != 0) {
      const int error = lines.error();
      ::close(fd);
      return std::string(kProgram) + ": cannot read " + name + ": " + std::strerror(error);
    }
  }
  ::close(fd);
  if (side.reading.outcome == Reading::Outcome::invalid)
    return name + ":" + std::to_string(side.reading.invalid.line) + ": " +
           side.reading.invalid.message;

  std::map<std::string, std::size_t> seen_id, seen_key;
  const std::vector<KeyedAnswer> keyed = label_answers(collect.stream);
  // The first answer names the file itself, not what it holds.
  for (std::size_t i = 1; i < keyed.size(); ++i) {
    const KeyedAnswer& k = keyed[i];
    Answer answer{k.key, k.question, k.text, 0};
    if (const std::size_t n = seen_id[k.key]++; n > 0) answer.id += "#" + std::to_string(n + 1);
    // The k-th answer to a question wrote its k-th record.
    const std::string key(k.question->key);
    const std::size_t n = seen_key[key]++;
    if (const auto it = collect.lines.find(key); it != collect.lines.end() && n < it->second.size())
      answer.line = it->second[n];
    side.answers.push_back(std::move(answer));
  }
  return std::nullopt;
}

/// An answer as it is typed, control bytes shown as \xNN; a long one cut,
/// with its count of values.
std::string shown(std::string_view text) {
  if (text.empty()) return "(an empty line)";
  constexpr std::size_t kLongest = 72;
  if (text.size() <= kLongest) return textio::escaped(text, textio::Escape::message);
  std::size_t values = 0;
  bool in_value = false;
  for (const char c : text) {
    const bool blank = c == ' ' || c == ',' || c == '\t';
    if (!blank && !in_value) ++values;
    in_value = !blank;
  }
  std::size_t cut = text.rfind(' ', kLongest - 16);
  if (cut == std::string_view::npos) cut = kLongest - 16;
  return textio::escaped(text.substr(0, cut), textio::Escape::message) + " ... (" +
         std::to_string(values) + " values in all)";
}

std::string where(const Side& s, const Answer& a) {
  return "  " + s.name + (a.line > 0 ? ":" + std::to_string(a.line) : std::string()) + ": ";
}

std::string heading(std::string_view what, const Answer& a) {
  return std::string(what) + " " + a.id + ": " + textio::listing(*a.question) + "\n";
}

}  // namespace

int diff_files(std::string_view a_name, std::string_view b_name, textio::Sink out,
               textio::Sink err) {
  Side a{std::string(a_name), {}, {}};
  Side b{std::string(b_name), {}, {}};
  for (Side* s : {&a, &b}) {
    if (const auto message = read_side(*s)) {
      textio::write_all(err, *message + "\n");
      return 2;
    }
  }

  std::map<std::string, std::size_t> in_a, in_b;
  for (std::size_t i = 0; i < a.answers.size(); ++i) in_a[a.answers[i].id] = i;
  for (std::size_t j = 0; j < b.answers.size(); ++j) in_b[b.answers[j].id] = j;
  std::vector<bool> b_done(b.answers.size(), false);

  // In the order of the runs: answers only one file has where they fall,
  // the common ones as a's run meets them.
  std::string text;
  std::size_t i = 0, j = 0;
  while (i < a.answers.size() || j < b.answers.size()) {
    if (j < b.answers.size() && b_done[j]) {
      ++j;
    } else if (i < a.answers.size() && !in_b.contains(a.answers[i].id)) {
      const Answer& x = a.answers[i++];
      text += heading("only in " + a.name, x) + where(a, x) + shown(x.text) + "\n";
    } else if (j < b.answers.size() && !in_a.contains(b.answers[j].id)) {
      const Answer& y = b.answers[j++];
      text += heading("only in " + b.name, y) + where(b, y) + shown(y.text) + "\n";
    } else if (i < a.answers.size()) {
      const Answer& x = a.answers[i++];
      const std::size_t k = in_b[x.id];
      const Answer& y = b.answers[k];
      b_done[k] = true;
      if (x.text != y.text)
        text += heading("changed", x) + where(a, x) + shown(x.text) + "\n" + where(b, y) +
                shown(y.text) + "\n";
    } else {
      ++j;
    }
  }
  const bool same_end = a.reading.outcome == b.reading.outcome &&
                        (a.reading.outcome == Reading::Outcome::complete ||
                         (a.reading.ended.section == b.reading.ended.section &&
                          a.reading.ended.question == b.reading.ended.question));
  if (text.empty() && same_end) return 0;
  text += a.name + ": " + summary_of(a.reading) + b.name + ": " + summary_of(b.reading);
  if (!textio::write_all(out, text)) {
    textio::write_all(err, std::string(kProgram) + ": cannot write the output\n");
    return 2;
  }
  return 1;
}

}  // namespace app
