/*
 * Words the end of a terminal run and picks its stream from the exit status and the cause of the
 * stop. Status 0 sends the finished line to out, if records were written; a stop by end of input
 * sends the text of left to err, and another stop sends the held report there.
 */
#include "common/terminal_end.h"

#include "common/resume.h"
#include "text/answer_text.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

namespace {

/// A name or prompt as typed, safe on a terminal: control bytes escaped.
std::string shown(std::string_view text) { return textio::escaped(text, textio::Escape::name); }

/// The question's line as a person saw it, a long one cut.
std::string question_seen(std::string_view question) {
  question = textio::as_seen(question);
  while (!question.empty() && question.back() == ' ') question.remove_suffix(1);
  std::string s = shown(question);
  // The limit counts bytes after escaping, where one control byte takes four. A text of 121 bytes
  // becomes its first 117 and three dots, 120 in all.
  if (s.size() > 120) s = s.substr(0, 117) + "...";
  return s;
}

}  // namespace

std::string finished(std::string_view file, std::size_t records) {
  return textio::make_line("Wrote " + shown(file) + ": a complete options file of " +
                           std::to_string(records) + (records == 1 ? " line." : " lines."));
}

std::string left(const Left& where) {
  std::string s = "Left at: " + question_seen(where.question) + " (section " +
                  std::string(where.section) + ")\n";
  // A revision is tested before the record count: with 7 records in new.txt and old.txt revised,
  // the text still resumes from old.txt.
  if (!where.revised.empty()) {
    return s + "Nothing was changed: " + shown(where.revised) + " is as it was.\n" +
           resume_line(where.wizard, where.revised, "--from");
  }
  // Without a record there is nothing to continue, so neither return below adds a resume line.
  if (where.records == 0) {
    if (where.file.empty()) return s + "Nothing was written.\n";
    return s + "Nothing was written to " + shown(where.file) + ".\n";
  }
  s += where.records == 1
           ? "The 1 record written is kept in "
           : "The " + std::to_string(where.records) + " records written are kept in ";
  return s + shown(where.file) + ".\n" + resume_line(where.wizard, where.file);
}

bool end_at_terminal(const textio::Dialogue& io, const TerminalEnd& end, textio::Sink out,
                     textio::Sink err) {
  if (end.status == 0) {
    /// A continuation of a file that was already complete wrote nothing.
    if (io.file.records() > 0) textio::write_all(out, finished(io.file.name(), io.file.records()));
    return false;
  }
  if (io.stopped_by != textio::Cause::end_of_input) {
    textio::write_all(err, end.held_report);
    return false;
  }
  textio::write_all(err, left(Left{.question = io.question,
                                   .section = io.section,
                                   .file = io.file.name(),
                                   .records = io.file.records(),
                                   .wizard = end.wizard,
                                   .revised = end.revised}));
  // Mirrors the branches of left that end in a resume line; a change to those conditions must be
  // made here too.
  return !end.revised.empty() || io.file.records() > 0;
}

}  // namespace app
