#include "wizard/continue_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/run.h"
#include "dialogue/answer_table.h"
#include "dialogue/chain_answers.h"
#include "dialogue/question_description.h"
#include "dialogue/table_answers.h"
#include "readback/read_back.h"
#include "readback/table_reading.h"
#include "records/options_file.h"
#include "records/record_reader.h"
#include "text/answer_text.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options";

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
      return with_lines(
          [&](textio::LineReader& lines, std::size_t) { return line_text(lines, n); });
    } catch (const Unreadable&) {
      return {};
    }
  };
  /// The lists' fields are not checked number by number: the run writes
  /// every record of the file again, and a byte that differs from the
  /// file's (a number not in the wizard's form) stops it before the new
  /// file takes the old one's place; the file is then read with every check
  /// for the message. Replayed unseen, a long list stays in the file, read
  /// again where its record stands as the run asks it; a person's history
  /// holds every answer, lists in the shortest form.
  TableReading g;
  g.keep_places = editor == nullptr;
  Reading r;
  try {
    r = with_lines([&](textio::LineReader& lines, std::size_t) {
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

  textio::AnswerTable table;
  g.read_again_through(io.file.descriptor());
  g.fill(table, file);
  const std::size_t replayed = g.given + 1;
  /// A person's history holds every answer, as a person would type it.
  if (editor != nullptr) {
    std::string history;
    for (const textio::AnswerTable::Entry& e : table.entries())
      history += textio::answer_text(e.answer) + "\n";
    editor->remember(history);
  }
  /// The file's answers, unseen, then the console's.
  const textio::TableAnswers::Missing ends = textio::TableAnswers::Missing::ends_walk;
  const std::map<std::string, textio::TypedAnswer> none;
  textio::TableAnswers replay(io, table, none, ends);
  textio::AnswerSource* const console = io.source;
  /// The file ends where the stopped run asked next. A question with a
  /// record of its own was not answered there (its record would stand);
  /// one whose answer may write none (a no shown by no keyword, a count its
  /// list shows) may have been, and is asked again.
  const bool may_ask_again = r.ended.asked == nullptr || !r.ended.asked->record;
  textio::ChainAnswers chain(
      io, replay, *console,
      textio::make_line(
          "Continuing " + std::string(file) + ": " + std::to_string(replayed) +
          " answers replayed; next, in section " + std::string(r.ended.section) +
          (may_ask_again ? " (its answer writes no record: one given before the stop is asked again)"
                         : "") +
          ":"));
  io.source = &chain;
  struct Restore {
    textio::Dialogue& io;
    textio::AnswerSource* source;
    ~Restore() { io.source = source; }
  } restore{io, console};
  /// Nothing reaches the file until the replayed answers have written its
  /// records again: a replayed answer that this folder refuses (a data file
  /// it lacks) or a record that differs leaves it as it was.
  try {
    /// The lists replayed were read back uncounted by value: a field the
    /// run cannot read stops it while still unseen, and that is the
    /// file's fault at its line, said as a faulty file's is.
    std::optional<textio::Stop> stopped;
    const ContinuedFile continued;
    std::string said;
    const int status =
        run(io, textio::Sink{-1, &said}, RunOptions{.writing = &continued, .stopped = &stopped});
    if (stopped && !chain.live() && stopped->cause == textio::Cause::bad_answer)
      if (const std::string message = strict(); !message.empty()) return fail(message);
    textio::write_all(diagnostics, said);
    return status;
  } catch (const textio::Differs&) {
    io.out.pending.clear();
    const std::string message = strict();
    return fail(!message.empty() ? message
                                 : where +
                                       " the answers read back do not write it again; "
                                       "nothing was written");
  } catch (const textio::Refused& refused) {
    io.out.pending.clear();
    if (const std::string message = strict(); !message.empty()) return fail(message);
    const std::size_t line = line_of(g, refused.question, replay.asked());
    std::string message = where;
    if (line > 0) message += std::to_string(line) + ":";
    /// A file named on the line that this folder lacks: the run was started
    /// elsewhere, where the data files are.
    if (refused.question != nullptr && refused.question->kind == textio::Kind::existing_file &&
        line > 0) {
      message += " \"" + textio::listing(*refused.question) + "\" names " + named_on(line) +
                 ", which is not in this folder (" + current_folder() +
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
