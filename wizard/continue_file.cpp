#include "wizard/continue_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/run.h"
#include "dialogue/question_description.h"
#include "readback/read_back.h"
#include "records/options_file.h"
#include "records/placed_list.h"
#include "records/record_reader.h"
#include "text/answer_text.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options";

std::size_t count_lines(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += c == '\n';
  return n;
}

/// The line of file that the refused question wrote: the k-th record of
/// its key, k counting how often the run asked it.
std::size_t line_of(const FileAnswers& g, const textio::Question* q,
                    const std::vector<textio::Asked>& asked) {
  if (q == nullptr) return 0;
  std::size_t k = 0;
  for (const textio::Asked& a : asked) k += a.question == q;
  for (const FileAnswers::Line& l : g.records) {
    if (l.key != q->key) continue;
    if (--k == 0) return l.line;
  }
  return 0;
}

/// The text of line n (from 1) of lines, without blanks at either end.
std::string line_text(textio::LineReader& lines, std::size_t n) {
  while (lines.number() < n)
    if (!lines.next()) return {};
  std::string_view line = lines.text();
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return std::string(line);
}

/// The answers replayed: the text read back, each long list's answer line
/// (empty in the text) being its record's own bytes, read again from the
/// file in pieces as the run reads them (a list's fields, blanks between,
/// read as its values).
class Replay final : public textio::ReplaySource {
 public:
  Replay(const FileAnswers& g, int fd) : g_(g), fd_(fd) { skip_placed(); }

  std::size_t fetch(char* into, std::size_t room) override {
    for (;;) {
      if (in_list_) {
        /// Read where it stands through the file the run writes (the
        /// reading back's own descriptor is closed by now).
        textio::LineReader::Place p = g_.placed[next_].at;
        p.fd = fd_;
        if (in_record_ == p.length) {
          in_list_ = false;
          ++next_;
          skip_placed();
          *into = '\n';
          return 1;
        }
        const std::size_t n = std::min(room, p.length - in_record_);
        /// The file changed under the run: its records are not what was read.
        if (!textio::bytes_at(p, in_record_, into, n)) throw textio::Differs{};
        in_record_ += n;
        return n;
      }
      if (at_ == g_.stream.size()) return 0;
      if (next_ < g_.placed.size() && g_.placed[next_].line == line_) {
        /// The list's empty line in the text: its record instead.
        ++at_;
        ++line_;
        in_list_ = true;
        in_record_ = 0;
        continue;
      }
      /// Up to the end of the next placed list's line before it.
      std::size_t until = g_.stream.size();
      if (next_ < g_.placed.size()) {
        until = at_;
        for (std::size_t l = line_; l < g_.placed[next_].line && until < g_.stream.size(); ++l) {
          const std::size_t nl = g_.stream.find('\n', until);
          until = nl == std::string::npos ? g_.stream.size() : nl + 1;
        }
      }
      const std::size_t n = std::min(room, until - at_);
      for (std::size_t i = 0; i < n; ++i) line_ += g_.stream[at_ + i] == '\n';
      std::memcpy(into, g_.stream.data() + at_, n);
      at_ += n;
      return n;
    }
  }
  bool done() const override { return at_ == g_.stream.size() && !in_list_; }

 private:
  /// Places of lines the text does not reach (answers not given out).
  void skip_placed() {
    while (next_ < g_.placed.size() && g_.placed[next_].line < line_) ++next_;
  }

  const FileAnswers& g_;
  int fd_;
  std::size_t at_ = 0;    ///< bytes of stream handed out
  std::size_t line_ = 0;  ///< the line of stream at_ stands in
  std::size_t next_ = 0;  ///< the next placed list
  bool in_list_ = false;
  std::size_t in_record_ = 0;  ///< bytes of its record handed out
};

/// The file could not be read again: the system's error number.
struct Unreadable {
  int error;
};

std::string current_folder() {
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return ".";
  path.resize(std::strlen(path.c_str()));
  return path;
}

}  // namespace

int continue_file(std::string_view file, textio::Dialogue& io, textio::Sink out,
                  textio::Sink diagnostics, textio::LineSource* editor) {
  const auto fail = [&](const std::string& message) {
    textio::write_all(diagnostics, message + "\n");
    return 2;
  };
  /// The file is opened for writing before anything else: the run writes
  /// to it in place, as a plain run does, from the end of its records.
  if (!io.file.open_continuing_unheld(file))
    return fail(std::string(kProgram) + ": cannot read " + std::string(file) + ": " +
                std::strerror(errno));
  /// The file is read through lines, from its start, each time it is read
  /// back: it is not held (its records are compared with the file itself).
  const auto with_lines = [&](const auto& use) {
    if (io.file.continued_held()) {
      textio::LineReader lines(io.file.continued());
      return use(lines, io.file.continued().size());
    }
    const int fd = ::dup(io.file.descriptor());
    struct stat st{};
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &st) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      throw Unreadable{error};
    }
    textio::LineReader lines(fd);
    auto result = use(lines, static_cast<std::size_t>(st.st_size));
    ::close(fd);
    return result;
  };
  /// "FILE:LINE: message" for a line the wizard cannot have written, read
  /// with every check; empty for a file without one.
  const auto strict = [&]() -> std::string {
    try {
      return with_lines([&](textio::LineReader& lines, std::size_t) {
        sections::Listener checked;
        sections::Answers a;
        const Reading r = read_back(a, lines, checked, false);
        if (r.outcome != Reading::Outcome::invalid) return std::string();
        return std::string(file) + ":" + std::to_string(r.invalid.line) + ": " + r.invalid.message;
      });
    } catch (const Unreadable& u) {
      return std::string(kProgram) + ": cannot read " + std::string(file) + ": " +
             std::strerror(u.error);
    }
  };
  /// The text of a line of the file (a name that a question refuses).
  const auto named_on = [&](std::size_t n) -> std::string {
    try {
      return with_lines([&](textio::LineReader& lines, std::size_t) { return line_text(lines, n); });
    } catch (const Unreadable&) {
      return {};
    }
  };
  /// The lists' fields are not checked number by number: the run writes
  /// every record of the file again, and a byte that differs from the
  /// file's (a number not in the wizard's form) stops it before the new
  /// file takes the old one's place; the file is then read with every check
  /// for the message. Replayed unseen, the lists are answered in the
  /// records' digits; a person's history gets the shortest form.
  FileAnswers g;
  /// Replayed unseen, a long list stays in the file; a person's history
  /// holds every answer.
  g.keep_places = editor == nullptr;
  Reading r;
  try {
    r = with_lines([&](textio::LineReader& lines, std::size_t size) {
      /// Held in one piece from the start: a long stream is not copied as
      /// it grows.
      if (!g.keep_places) g.stream.reserve(size + 4096);
      g.stream = textio::quoted_answer(file) + "\n";
      sections::Answers a;
      return read_back(a, lines, g, true,
                       Replayed{.record_form = editor == nullptr, .exact_reals = false});
    });
  } catch (const Unreadable& u) {
    return fail(std::string(kProgram) + ": cannot read " + std::string(file) + ": " +
                std::strerror(u.error));
  }
  const std::string where = std::string(file) + ":";
  /// Each way out below reads the file again with every check, once.
  if (r.outcome == Reading::Outcome::invalid) return fail(strict());
  if (r.outcome == Reading::Outcome::complete) {
    textio::write_all(out, textio::make_line(std::string(file) +
                                             " is a complete options file: nothing to continue."));
    return 0;
  }
  /// What a plain run would meet at its first record is said up front.
  if (io.file.read_only())
    return fail(std::string(kProgram) + ": cannot continue " + std::string(file) +
                ": Cannot write to file opened for READ; nothing was written");

  const std::size_t replayed = count_lines(g.stream);
  if (editor != nullptr) editor->remember(g.stream);
  Replay replay(g, io.file.descriptor());
  io.in.replay_first(&replay);
  io.out.quiet = true;
  /// The file ends where the stopped run asked next. A question with a
  /// record of its own was not answered there (its record would stand);
  /// one whose answer may write none (a no shown by no keyword, a count its
  /// list shows) may have been, and is asked again.
  const bool may_ask_again = r.ended.asked == nullptr || !r.ended.asked->record;
  io.out.live_note = textio::make_line(
      "Continuing " + std::string(file) + ": " + std::to_string(replayed) +
      " answers replayed; next, in section " + std::string(r.ended.section) +
      (may_ask_again ? " (its answer writes no record: one given before the stop is asked again)"
                     : "") +
      ":");
  /// Nothing reaches the file until the replayed answers have written its
  /// records again: a replayed answer that this folder refuses (a data file
  /// it lacks) or a record that differs leaves it as it was.
  std::vector<textio::Asked> asked;
  io.asked_log = &asked;
  try {
    /// The lists replayed were read back uncounted by value: a field the
    /// run cannot read stops it while still unseen, and that is the
    /// file's fault at its line, said as a faulty file's is.
    std::optional<textio::Stop> stopped;
    const ContinuedFile continued;
    std::string said;
    const int status =
        run(io, textio::Sink{-1, &said}, RunOptions{.writing = &continued, .stopped = &stopped});
    if (stopped && io.out.quiet && stopped->cause == textio::Cause::bad_answer)
      if (const std::string message = strict(); !message.empty()) return fail(message);
    textio::write_all(diagnostics, said);
    return status;
  } catch (const textio::Differs&) {
    io.out.pending.clear();
    const std::string message = strict();
    return fail(!message.empty() ? message
                                 : where + " the answers read back do not write it again; "
                                           "nothing was written");
  } catch (const textio::Refused& refused) {
    io.out.pending.clear();
    if (const std::string message = strict(); !message.empty())
      return fail(message);
    const std::size_t line = line_of(g, refused.question, asked);
    std::string message = where;
    if (line > 0) message += std::to_string(line) + ":";
    /// A file named on the line that this folder lacks: the run was started
    /// elsewhere, where the data files are.
    if (refused.question != nullptr && refused.question->kind == textio::Kind::existing_file &&
        line > 0) {
      message += " \"" + textio::listing(*refused.question) + "\" names " +
                 named_on(line) + ", which is not in this folder (" + current_folder() +
                 "); continue the run in the folder that holds its data files; nothing was written";
      return fail(message);
    }
    message += " here the wizard refuses the answer";
    if (refused.question != nullptr)
      message += " to \"" + textio::listing(*refused.question) + "\"";
    message += ": " + refused.error + "; nothing was written";
    return fail(message);
  }
}

}  // namespace app
