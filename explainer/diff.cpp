#include "explainer/diff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/keyed.h"
#include "dialogue/question_description.h"
#include "explainer/held_output.h"
#include "explainer/listing.h"
#include "explainer/reading_summary.h"
#include "readback/read_back.h"
#include "records/placed_list.h"
#include "text/answer_text.h"
#include "text/line.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options-explain";

/// One answer of a file: which question, the text, and the line of the
/// record it wrote (0: none). A long answer (a list) keeps only its
/// beginning and where it stands among the held answers: two are compared
/// byte for byte there.
struct Answer {
  std::string id;  ///< key_name, and "#N" for its N-th repetition after the first
  const textio::Question* question = nullptr;
  std::string text;  ///< the whole line, or its first kKept bytes
  std::size_t line = 0;
  std::size_t length = 0;      ///< the line's length
  std::uint64_t offset = 0;    ///< where the line starts among the held answers
  std::size_t values = 0;      ///< values in a long line, as shown counts them
  /// A long list's answer left in its record (length: the record's): two
  /// such are the same when their records are, byte for byte.
  std::optional<textio::LineReader::Place> place;
  bool whole() const { return !place && length == text.size(); }
};

/// Bytes of an answer line kept in memory; a longer one is read again.
constexpr std::size_t kKept = 4096;

/// A descriptor closed with its owner.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

struct Side {
  std::string name;
  Reading reading;
  std::vector<Answer> answers;
  HeldOutput held;  ///< the answer text, in memory or in a temporary file
  /// The file, open while its long lists are compared where they stand.
  Descriptor file;
};

/// Bytes [from, from + n) of a place, in pieces to put; false when they
/// cannot all be read.
bool place_bytes(const textio::LineReader::Place& at, std::uint64_t from, std::size_t n,
                 const std::function<void(std::string_view)>& put) {
  char buf[64 * 1024];
  while (n > 0) {
    const std::size_t want = std::min(n, sizeof buf);
    if (!textio::bytes_at(at, from, buf, want)) return false;
    put(std::string_view(buf, want));
    from += want;
    n -= want;
  }
  return true;
}

/// The answer of a list left in its record, as the answer text has it
/// (each value in the shortest form, one blank between), from its first
/// field; at most `most` bytes, 0 for all of it.
std::string placed_text(const Side& s, const Answer& a, std::size_t most) {
  constexpr std::size_t kStep = textio::kRealWidth + 1;
  const textio::LineReader::Place& at = *a.place;
  std::string text;
  std::string pending;  // a field split between pieces
  const auto field = [&](std::string_view f) {
    std::size_t b = 1;
    while (b < f.size() && f[b] == ' ') ++b;
    std::size_t e = f.size();
    while (e > b && f[e - 1] == ' ') --e;
    double v = 0;
    std::from_chars(f.data() + b, f.data() + e, v, std::chars_format::general);
    if (!text.empty()) text += ' ';
    textio::append_real(text, v);
  };
  const auto pieces = [&](std::string_view p) {
    if (most > 0 && text.size() >= most) return;
    if (!pending.empty()) {
      const std::size_t n = std::min(kStep - pending.size(), p.size());
      pending.append(p.substr(0, n));
      p.remove_prefix(n);
      if (pending.size() < kStep) return;
      field(pending);
      pending.clear();
    }
    for (; p.size() >= kStep; p.remove_prefix(kStep)) field(p.substr(0, kStep));
    pending.assign(p);
  };
  const std::size_t n = most > 0 ? std::min(at.length, (most / 2 + 1) * kStep) : at.length;
  if (!place_bytes(at, 0, n, pieces)) throw HoldFailed{"cannot read " + s.name + " again"};
  return text;
}

/// Bytes [offset, offset + n) of a side's held answers, in pieces to put;
/// false when they cannot be read.
bool held_bytes(Side& s, std::uint64_t offset, std::size_t n,
                const std::function<void(std::string_view)>& put) {
  const int fd = s.held.rewound_descriptor();
  if (fd >= 0) return place_bytes(textio::LineReader::Place{.fd = fd}, offset, n, put);
  const std::string_view m = s.held.in_memory();
  if (offset > m.size() || n > m.size() - offset) return false;
  put(m.substr(static_cast<std::size_t>(offset), n));
  return true;
}

/// Where bytes come from: [offset, offset + n) in pieces to put, false when
/// they cannot be read.
using Bytes = std::function<bool(std::uint64_t offset, std::size_t n,
                                 const std::function<void(std::string_view)>& put)>;

/// Whether x and y give the same `length` bytes, compared 64 KiB at a time;
/// `what` names what could not be read.
bool same_bytes(const Bytes& x, const Bytes& y, std::size_t length, const std::string& what) {
  constexpr std::size_t kStep = 64 * 1024;
  std::string from_x;
  from_x.reserve(kStep);
  bool same = true;
  for (std::size_t done = 0; done < length && same; done += kStep) {
    const std::size_t n = std::min(kStep, length - done);
    from_x.clear();
    std::size_t at = 0;  // bytes of this piece of y compared
    if (!x(done, n, [&](std::string_view p) { from_x.append(p); }) ||
        !y(done, n, [&](std::string_view p) {
          if (same && std::string_view(from_x).substr(at, p.size()) != p) same = false;
          at += p.size();
        }))
      throw HoldFailed{what};
  }
  return same;
}

/// The bytes of an answer as its side holds them: a list left in its record
/// (read from the file), or its line among the held answers.
Bytes bytes_of(Side& s, const Answer& a) {
  if (a.place)
    return [&s, &a](std::uint64_t offset, std::size_t n,
                    const std::function<void(std::string_view)>& put) {
      return place_bytes(*a.place, offset, n, put);
    };
  return [&s, &a](std::uint64_t offset, std::size_t n,
                  const std::function<void(std::string_view)>& put) {
    return held_bytes(s, a.offset + offset, n, put);
  };
}

/// Whether two answers are the same text; a long one is compared where it
/// is held.
bool same_text(Side& a, const Answer& x, Side& b, const Answer& y) {
  if (x.place && y.place) {
    /// Records in the wizard's own form: the same bytes, the same values.
    if (x.length != y.length) return false;
    if (x.place->memory != nullptr || y.place->memory != nullptr)
      return placed_text(a, x, 0) == placed_text(b, y, 0);
    return same_bytes(bytes_of(a, x), bytes_of(b, y), x.length,
                      "cannot read " + a.name + " or " + b.name + " again");
  }
  if (x.place || y.place) {
    /// One list left in its record, the other held as text: the text.
    const std::string t = x.place ? placed_text(a, x, 0) : placed_text(b, y, 0);
    const Answer& other = x.place ? y : x;
    Side& other_side = x.place ? b : a;
    if (t.size() != other.length) return false;
    if (other.whole()) return t == other.text;
    const Bytes text = [&t](std::uint64_t offset, std::size_t n,
                            const std::function<void(std::string_view)>& put) {
      put(std::string_view(t).substr(static_cast<std::size_t>(offset), n));
      return true;
    };
    return same_bytes(text, bytes_of(other_side, other), t.size(),
                      "cannot read back a temporary file");
  }
  if (x.length != y.length) return false;
  if (x.whole() || y.whole()) return x.text == y.text;
  if (x.text != y.text || x.values != y.values) return false;
  return same_bytes(bytes_of(a, x), bytes_of(b, y), x.length, "cannot read back a temporary file");
}

/// The answer lines of held text in order, each taken as it streams: its
/// beginning, length, place and count of values.
class AnswerLines {
 public:
  explicit AnswerLines(const std::function<void(Answer&&)>& line) : line_(line) {}
  void add(std::string_view text) {
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      take(text.substr(0, end));
      if (end == std::string_view::npos) return;
      finish_line();
      text.remove_prefix(end + 1);
    }
  }
  /// A last line without its line end.
  void finish() {
    if (open_) finish_line();
  }

 private:
  void take(std::string_view bytes) {
    if (bytes.empty()) return;
    open_ = true;
    if (cr_) count('\r');  // not the line end after all
    cr_ = false;
    if (bytes.back() == '\r') {
      cr_ = true;
      bytes.remove_suffix(1);
    }
    for (const char c : bytes) count(c);
  }
  void count(char c) {
    if (current_.text.size() < kKept) current_.text.push_back(c);
    ++current_.length;
    const bool blank = c == ' ' || c == ',' || c == '\t';
    if (!blank && !in_value_) ++current_.values;
    in_value_ = !blank;
  }
  void finish_line() {
    current_.offset = start_;
    start_ += current_.length + (cr_ ? 1 : 0) + 1;
    line_(std::move(current_));
    current_ = Answer{};
    in_value_ = cr_ = open_ = false;
  }

  const std::function<void(Answer&&)>& line_;
  Answer current_;
  std::uint64_t start_ = 0;
  bool in_value_ = false;
  bool cr_ = false;    ///< a carriage return held back: the line may end after it
  bool open_ = false;  ///< bytes of a line without its line end yet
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

  side.file.fd = fd;

  /// The answer text, held, and the lines of the records each key wrote. A
  /// long list's answer is left in its record, an empty line standing for
  /// it among the answers: it is never turned into text to be compared.
  class Collect : public sections::Listener {
   public:
    explicit Collect(HeldOutput& held) : held_(held) {}
    std::map<std::string, std::vector<std::size_t>> lines;
    struct Placed {
      std::size_t line;  ///< its answer line, the file's name being line 0
      textio::LineReader::Place place;
    };
    std::vector<Placed> placed;
    void record(const sections::Entry& e) override {
      if (!e.key.empty()) lines[std::string(e.key)].push_back(e.line);
    }
    void answers(std::string_view text) override { held_.write(text); }
    void answer_key(std::size_t line, const textio::Question& q, std::int32_t index) override {
      keys.name(line, q, index);
    }
    AnswerKeys keys;
    bool placed_answer(std::size_t line, const textio::LineReader::Place& at) override {
      if (at.length <= kKept) return false;
      placed.push_back({line + 1, at});
      return true;
    }

   private:
    HeldOutput& held_;
  } collect(side.held);
  side.held.write(textio::quoted_answer(name) + "\n");
  {
    textio::LineReader lines(fd);
    sections::Answers a;
    side.reading = read_back(a, lines, collect, true, Replayed{.places = true});
    if (lines.error() != 0) {
      const int error = lines.error();
      return std::string(kProgram) + ": cannot read " + name + ": " + std::strerror(error);
    }
  }
  if (side.reading.outcome == Reading::Outcome::invalid)
    return name + ":" + std::to_string(side.reading.invalid.line) + ": " +
           side.reading.invalid.message;

  std::map<std::string, std::size_t> seen_id, seen_key;
  const std::vector<textio::Asked>& asked = collect.keys.asked;
  std::size_t k = 0;
  std::size_t next_placed = 0;
  const std::function<void(Answer&&)> each = [&](Answer&& answer) {
    /// The k-th answer line (k counted before this one is taken).
    while (next_placed < collect.placed.size() && collect.placed[next_placed].line < k)
      ++next_placed;
    if (next_placed < collect.placed.size() && collect.placed[next_placed].line == k) {
      const textio::LineReader::Place& at = collect.placed[next_placed++].place;
      answer.place = at;
      answer.length = at.length;
      answer.values = at.length / (textio::kRealWidth + 1);
    }
    if (k >= asked.size()) return;
    const textio::Asked& q = asked[k++];
    // The first answer names the file itself, not what it holds.
    if (k == 1 || q.question == nullptr) return;
    answer.question = q.question;
    answer.id = key_name(*q.question, q.index);
    if (const std::size_t n = seen_id[answer.id]++; n > 0) answer.id += "#" + std::to_string(n + 1);
    // The k-th answer to a question wrote its k-th record.
    const std::string key(q.question->key);
    const std::size_t n = seen_key[key]++;
    if (const auto it = collect.lines.find(key); it != collect.lines.end() && n < it->second.size())
      answer.line = it->second[n];
    side.answers.push_back(std::move(answer));
  };
  AnswerLines split(each);
  side.held.send([&split](std::string_view piece) {
    split.add(piece);
    return true;
  });
  split.finish();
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

/// The same for an answer kept in part: its beginning and its count.
std::string shown(const Side& s, const Answer& a) {
  if (a.whole()) return shown(a.text);
  constexpr std::size_t kLongest = 72;
  const std::string beginning = a.place ? placed_text(s, a, kKept) : std::string();
  const std::string_view text = a.place ? std::string_view(beginning) : std::string_view(a.text);
  std::size_t cut = text.rfind(' ', kLongest - 16);
  if (cut == std::string_view::npos) cut = kLongest - 16;
  return textio::escaped(text.substr(0, cut), textio::Escape::message) + " ... (" +
         std::to_string(a.values) + " values in all)";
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
  Side a{std::string(a_name), {}, {}, HeldOutput()};
  Side b{std::string(b_name), {}, {}, HeldOutput()};
  try {
    for (Side* s : {&a, &b}) {
      if (const auto message = read_side(*s)) {
        textio::write_all(err, *message + "\n");
        return 2;
      }
    }
  } catch (const HoldFailed& f) {
    textio::write_all(err, std::string(kProgram) + ": " + f.message + "\n");
    return 2;
  }

  std::map<std::string, std::size_t> in_a, in_b;
  for (std::size_t i = 0; i < a.answers.size(); ++i) in_a[a.answers[i].id] = i;
  for (std::size_t j = 0; j < b.answers.size(); ++j) in_b[b.answers[j].id] = j;
  std::vector<bool> b_done(b.answers.size(), false);

  // In the order of the runs: answers only one file has where they fall,
  // the common ones as a's run meets them.
  std::string text;
  std::size_t i = 0, j = 0;
  try {
    while (i < a.answers.size() || j < b.answers.size()) {
      if (j < b.answers.size() && b_done[j]) {
        ++j;
      } else if (i < a.answers.size() && !in_b.contains(a.answers[i].id)) {
        const Answer& x = a.answers[i++];
        text += heading("only in " + a.name, x) + where(a, x) + shown(a, x) + "\n";
      } else if (j < b.answers.size() && !in_a.contains(b.answers[j].id)) {
        const Answer& y = b.answers[j++];
        text += heading("only in " + b.name, y) + where(b, y) + shown(b, y) + "\n";
      } else if (i < a.answers.size()) {
        const Answer& x = a.answers[i++];
        const std::size_t k = in_b[x.id];
        const Answer& y = b.answers[k];
        b_done[k] = true;
        if (!same_text(a, x, b, y))
          text += heading("changed", x) + where(a, x) + shown(a, x) + "\n" + where(b, y) +
                  shown(b, y) + "\n";
      } else {
        ++j;
      }
    }
  } catch (const HoldFailed& f) {
    textio::write_all(err, std::string(kProgram) + ": " + f.message + "\n");
    return 2;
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
