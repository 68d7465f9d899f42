/*
 * Takes the records of a file one by one, each against the kind and field the caller expects, and
 * stops with an exception at the first that does not fit. A typed read looks at the line through
 * take(), parses it, and only then consumes it with begin_entry(), which also tells the answer log
 * that a record was taken. The entry so begun is held back until flush(), so the caller can still
 * add to it or refuse it. A keyword look that fails leaves the line for the next read and is
 * remembered as an alternative for the message. A file that ends early gives Ended where a run can
 * stop, and Invalid elsewhere.
 */
#include "readback/record_cursor.h"

#include <algorithm>
#include <limits>

#include "dialogue/exists.h"
#include "text/line.h"

namespace sections {

namespace {

using textio::LineReader;

/// "A", "A or B", "A, B or C".
std::string either(const std::vector<std::string>& options) {
  std::string s;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (i > 0) s += i + 1 == options.size() ? " or " : ", ";
    s += options[i];
  }
  return s;
}

std::string values(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

}  // namespace

RecordCursor::RecordCursor(LineReader& lines, Listener& listener, AnswerLog& log)
    : lines_(lines), listener_(listener), log_(log) {}

// Of the reads here, only real_list into an Array heeds exact_reals.
RecordCursor::RecordCursor(LineReader& lines, Listener& listener, AnswerLog& log,
                           bool exact_reals)
    : lines_(lines), listener_(listener), log_(log), exact_reals_(exact_reals) {}

// Loads at most one line. It stays loaded until begin_entry() consumes it, so several looks in a
// row see the same line, and once the end was met the reader is not asked again.
bool RecordCursor::peek() {
  if (loaded_) return true;
  if (at_eof_) return false;
  if (!lines_.next()) {
    at_eof_ = true;
    return false;
  }
  loaded_ = true;
  return true;
}

// Empty parts are left out. With field F, extra "from 2 to 9" and question Q the text after the
// record's name reads: F, from 2 to 9 ("Q").
std::string RecordCursor::expectation(Record kind, std::string_view field,
                                      std::string_view question, std::string_view extra) const {
  std::string s = "the " + std::string(textio::record_name(kind));
  if (!field.empty()) s += " " + std::string(field);
  if (!extra.empty()) s += ", " + std::string(extra);
  if (!question.empty()) s += " (\"" + std::string(question) + "\")";
  return s;
}

void RecordCursor::fail(std::string expectation, std::string finding) {
  // The record before this line was good: it is reported before the exception ends the reading.
  // The keyword looks that failed on this line come first in the message, the expectation given
  // here last.
  flush();
  alternatives_.push_back(std::move(expectation));
  throw Invalid{lines_.number(),
                "the wizard writes here " + either(alternatives_) + "; here stands " + finding};
}

// Does not return. The end is a stop of a run only if the log's answers cover every record taken
// and at_once_ does not forbid it; otherwise the file is faulty.
void RecordCursor::at_end(std::string expectation, std::string_view question) {
  flush();
  if (log_.covered() && !at_once_) {
    // Must come before the throw: a held answer gets its fallback here, and the answers behind it
    // can go out.
    log_.file_ended();
    if (asked_first_.empty()) {
      // The question named as ending wins over the current one, and a question set by
      // asked_first() wins over both.
      const Question* asked = ending_ != nullptr ? ending_ : current_;
      throw Ended{section_, std::string(question), asked != nullptr ? asked->key : "", asked};
    }
    throw Ended{section_, asked_first_,
                asked_first_q_ != nullptr ? asked_first_q_->key : std::string_view{},
                asked_first_q_};
  }
  alternatives_.push_back(std::move(expectation));
  // No line stands here to be blamed, so the message names the last record taken.
  throw Invalid{last_line_, "the file ends after this line, where the wizard writes " +
                                either(alternatives_) + " next"};
}

// For a line too long to be held, shows its first 64 characters and its full length. That reads
// the line to its end, so it belongs only where the line will not be read again, as in the calls
// to fail().
std::string RecordCursor::shown_here() {
  const std::string_view line = lines_.text();
  if (line.empty()) return "an empty line";
  if (lines_.whole()) return textio::shown_line(line);
  const std::string beginning(line.substr(0, 64));  // finish() reads over it
  return textio::shown_line(beginning, lines_.finish());
}

// Call it only when the end is not a carriage return and line feed: whatever is not a bare line
// feed is described as an unfinished last line.
std::string RecordCursor::line_end_problem() const {
  return lines_.end() == LineReader::End::lf
             ? "a line ending in a line feed without the carriage return before it"
             : "a last line without its carriage return and line feed";
}

// Gives the text of the next line without consuming it; the caller parses it and then calls
// begin_entry(). For a list too long to be held this is only the beginning, and its line end is
// still unchecked. The count in values serves only the message about an overlong line.
std::string_view RecordCursor::take(Record kind, std::string_view field, std::string_view question,
                                    std::string_view extra, std::size_t values) {
  if (!peek()) at_end(expectation(kind, field, question, extra), question);
  if (!lines_.whole()) {
    // Only a list can be that long; a list's line end is judged after it.
    if (kind == Record::real_list || kind == Record::int_list) return lines_.text();
    // Judged as the same line held whole: its line end first, then what
    // the parser says of it.
    const std::string beginning(lines_.text().substr(0, 64));
    // How a long line ends is known only once finish() has reached its end, so this goes before
    // end().
    const std::size_t length = lines_.finish();
    if (lines_.end() != LineReader::End::crlf)
      fail(expectation(kind, field, question, extra), line_end_problem());
    fail(expectation(kind, field, question, extra),
         textio::unheld_line_problem(kind, beginning, length, values));
  }
  if (lines_.end() != LineReader::End::crlf)
    fail(expectation(kind, field, question, extra), line_end_problem());
  return lines_.text();
}

// The point where a line becomes a record: call it only after the line has passed its checks. From
// here on the next peek() loads a new line, and the alternatives and the question set by
// asked_first() no longer apply.
void RecordCursor::begin_entry(Record kind, std::string_view field, std::string_view question) {
  // Must go first, since the fields of the entry before are overwritten below.
  flush();
  loaded_ = false;
  log_.record_taken();
  last_line_ = lines_.number();
  alternatives_.clear();
  asked_first_.clear();
  asked_first_q_ = nullptr;
  at_once_ = false;
  entry_.line = last_line_;
  entry_.section = section_;
  entry_.question = question;
  entry_.field = field;
  entry_.key = current_ != nullptr ? current_->key : std::string_view{};
  entry_.index = current_ != nullptr ? index_ : 0;
  entry_.asked = current_;
  entry_.kind = kind;
  entry_.keyword = {};
  entry_.integer = 0;
  entry_.reals = {};
  entry_.ints = {};
  entry_.reading.clear();
  entry_.derived.clear();
  entry_.file_checked = false;
  entry_.file_missing = false;
  entry_.warnings.clear();
  have_entry_ = true;
}

void RecordCursor::flush() {
  if (!have_entry_) return;
  // Cleared before the listener is called, so an entry is given at most once even if the listener
  // throws.
  have_entry_ = false;
  listener_.record(entry_);
}

i32 RecordCursor::int_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::int32, field, question);
  i32 v = 0;
  // The parsers return the problem as text, empty when there is none. A line with a problem never
  // reaches begin_entry(), so it is neither reported nor counted as taken.
  std::string problem = textio::parse_int(line, v);
  if (!problem.empty()) fail(expectation(Record::int32, field, question, {}), std::move(problem));
  begin_entry(Record::int32, field, question);
  entry_.integer = v;
  return v;
}

i32 RecordCursor::int_record(std::string_view field, std::string_view question,
                             textio::Allowed allowed) {
  std::string range;
  // Words the range for the message: 1 up to the largest i32 gives "1 or more", 3 to 3 "only 3", 0
  // to 1 "0 or 1", and 2 to 9 "from 2 to 9".
  if (allowed.hi == std::numeric_limits<i32>::max()) {
    range = std::to_string(allowed.lo) + " or more";
  } else if (allowed.hi == allowed.lo) {
    range = "only " + std::to_string(allowed.lo);
  } else if (allowed.hi == allowed.lo + 1) {
    range = std::to_string(allowed.lo) + " or " + std::to_string(allowed.hi);
  } else if (allowed.hi < allowed.lo) {
    range = "which no answer gives";
  } else {
    range = "from " + std::to_string(allowed.lo) + " to " + std::to_string(allowed.hi);
  }
  const std::string_view line = take(Record::int32, field, question, range);
  i32 v = 0;
  std::string problem = textio::parse_int(line, v);
  // The range is asked only after a good parse; before that v is just its initial 0.
  if (problem.empty() && !allowed.contains(v))
    problem = "the integer " + std::to_string(v) + ", which the question refuses";
  if (!problem.empty())
    fail(expectation(Record::int32, field, question, range), std::move(problem));
  begin_entry(Record::int32, field, question);
  entry_.integer = v;
  return v;
}

i32 RecordCursor::yes_no(std::string_view field, std::string_view question) {
  const i32 v = int_record(field, question, textio::kYesNo);
  // Must follow the read, because begin_entry() clears the reading. Any value but 1 is shown as
  // no, so this leans on kYesNo to keep other values out.
  reading(v == 1 ? "1  yes" : "0  no");
  return v;
}

i64 RecordCursor::long_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::int64, field, question);
  i64 v = 0;
  std::string problem = textio::parse_long(line, v);
  if (!problem.empty()) fail(expectation(Record::int64, field, question, {}), std::move(problem));
  begin_entry(Record::int64, field, question);
  entry_.integer = v;
  return v;
}

void RecordCursor::real_record(std::string_view field, std::string_view question,
                               std::span<double> out) {
  const std::string extra = values(out.size());
  const std::string_view line = take(Record::real, field, question, extra, out.size());
  std::string problem = textio::parse_reals(line, out);
  if (!problem.empty()) fail(expectation(Record::real, field, question, extra), std::move(problem));
  begin_entry(Record::real, field, question);
  // The entry is reported later, when the caller's storage may be gone or changed, so it shows a
  // copy. The copy is replaced only after begin_entry() has flushed the entry that used it.
  few_.assign(out.begin(), out.end());
  entry_.reals = few_;
}

void RecordCursor::real_list(std::string_view field, std::string_view question,
                             Array<double>& into) {
  // The list's answer can come from three sources, tried in this order: the record's place in the
  // file, the record's text, or values the listener was shown during the read. If none applies,
  // the log is told nothing about this list.
  take(Record::real_list, field, question);
  flush();  // the last record may show the array about to be replaced
  /// In record form the answer is the record's own fields: read again from
  /// the line's place when it is given, or, from a pipe, held as read.
  const bool reread = log_.places() && lines_.rereadable();
  std::string* text = reread ? nullptr : log_.record_text();
  // Places are collected only for lists taken unchecked, and below only if the line can be read
  // again.
  const bool collected = !exact_reals_ && unchecked_ != nullptr;
  std::string problem;
  textio::ShownValues* shown = nullptr;
  if (reread && !exact_reals_) {
    /// The caller writes the line again from its answer, read again from
    /// the record, and compares (a revision, a run continued): no value of
    /// it is needed, only their count, which its length gives (a long line
    /// is passed over, not held).
    const std::string beginning(lines_.text().substr(0, 64));
    // Either way the length covers the whole line, though only its first 64 characters are kept
    // for judging it.
    const std::size_t length = lines_.whole() ? lines_.text().size() : lines_.finish();
    // Each value takes kRealWidth characters and one more, so a line of 3 * (kRealWidth + 1)
    // characters gives n = 3.
    const std::size_t n = length / (textio::kRealWidth + 1);
    problem = textio::unheld_line_problem(Record::real_list, beginning, length);
    // Tested before the cast below, which would otherwise change a count too large for i32.
    if (problem.empty() && n > static_cast<std::size_t>(std::numeric_limits<i32>::max()))
      problem = "a list longer than any the wizard can hold";
    // Only the size of this array comes from the record; its elements are not the record's values.
    if (problem.empty()) into = Array<double>(static_cast<i32>(n));
  } else {
    if (text == nullptr && exact_reals_) shown = listener_.shown_values(lines_.number());
    problem =
        textio::read_real_list(lines_, into, textio::RealListReading{text, exact_reals_, shown});
  }
  lines_.finish();  // a fault inside a long line: its end still comes first
  // Replaces any problem found in the values, so a wrong line end is what gets reported, as it is
  // for shorter records.
  if (lines_.end() != LineReader::End::crlf) problem = line_end_problem();
  if (!problem.empty())
    fail(expectation(Record::real_list, field, question, {}), std::move(problem));
  begin_entry(Record::real_list, field, question);
  entry_.reals = into.span();
  if (collected && reread) unchecked_->push_back(lines_.place());
  if (reread) {
    // The log notes the address and length of this span, not a copy, so the array has to stay
    // where it is until its answer is given.
    log_.record_place_of(lines_.place(), into.span());
  } else if (text != nullptr) {
    log_.record_text_of(into.span());
  } else if (shown != nullptr) {
    log_.shown_values_of(into.span());
  }
}

void RecordCursor::real_list(std::string_view field, std::string_view question,
                             std::span<double> out) {
  const std::string extra = values(out.size());
  take(Record::real_list, field, question, extra);
  // Read into a list of its own first, as the record may hold another count than out has room for.
  // On any problem out is left as it was.
  Array<double> read;
  std::string problem = textio::read_real_list(lines_, read);
  lines_.finish();  // a fault inside a long line: its end still comes first
  if (lines_.end() != LineReader::End::crlf) problem = line_end_problem();
  if (problem.empty() && read.size() != out.size()) problem = "a list of " + values(read.size());
  if (problem.empty()) std::copy(read.span().begin(), read.span().end(), out.begin());
  if (!problem.empty())
    fail(expectation(Record::real_list, field, question, extra), std::move(problem));
  begin_entry(Record::real_list, field, question);
  // A view of the caller's storage, unlike the copy in real_record(): it must stay alive and
  // unchanged until the entry is flushed.
  entry_.reals = out;
}

void RecordCursor::int_list(std::string_view field, std::string_view question, Array<i32>& into) {
  take(Record::int_list, field, question);
  flush();  // the last record may show the array about to be replaced
  std::string problem = textio::read_int_list(lines_, into);
  lines_.finish();  // a fault inside a long line: its end still comes first
  if (lines_.end() != LineReader::End::crlf) problem = line_end_problem();
  if (!problem.empty())
    fail(expectation(Record::int_list, field, question, {}), std::move(problem));
  begin_entry(Record::int_list, field, question);
  entry_.ints = into.span();
}

Name RecordCursor::name_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::name, field, question);
  Name n;
  std::string problem = textio::parse_name(line, n);
  if (!problem.empty()) fail(expectation(Record::name, field, question, {}), std::move(problem));
  begin_entry(Record::name, field, question);
  entry_.name = n;
  return n;
}

Name RecordCursor::file_record(std::string_view field, std::string_view question) {
  constexpr std::string_view kExisting = "the name of an existing file";
  const std::string_view line = take(Record::name, field, question, kExisting);
  Name n;
  std::string problem = textio::parse_name(line, n);
  // The wizard tests every such name and accepts none that cannot exist.
  if (problem.empty() && n.trimmed().empty()) problem = "a name of blanks only, which never exists";
  if (problem.empty() && n.trimmed().find('\0') != std::string_view::npos)
    problem = "a name holding a NUL byte, which never exists";
  if (!problem.empty())
    fail(expectation(Record::name, field, question, kExisting), std::move(problem));
  begin_entry(Record::name, field, question);
  entry_.name = n;
  entry_.file_checked = true;
  // A file missing at the time of reading is no fault: the entry only carries the fact, and the
  // name is still returned.
  entry_.file_missing = !textio::exists(n);
  return n;
}

void RecordCursor::key(Key k, std::string_view field, std::string_view question) {
  if (next_key(std::span<const Key>(&k, 1), field, question) == 0) return;
  // Not there: the failed look named it among the alternatives.
  alternatives_.pop_back();
  // fail() adds this expectation itself; without the removal above the keyword would be named
  // twice. Alternatives from earlier looks stay in the message.
  fail("the keyword record \"" + std::string(k.word) + "\"", shown_here());
}

// Returns the place of the matching keyword in keys, or -1 with the line still loaded, so the
// caller can try another kind of record on it.
int RecordCursor::next_key(std::span<const Key> keys, std::string_view field,
                           std::string_view question) {
  if (!peek()) {
    std::vector<std::string> named;
    for (const Key& k : keys) named.push_back("the keyword record \"" + std::string(k.word) + "\"");
    // The keywords go in as one expectation, since at_end() takes a single one; it throws, so the
    // code below always has a line.
    at_end(either(named), question);
  }
  const std::string_view line = lines_.text();
  int i = 0;
  for (const Key& k : keys) {
    // The line must be one blank and the word, nothing more: a word of 3 letters matches only a
    // line of 4 characters. The line end is judged only after the word fits.
    if (line.size() == k.word.size() + 1 && line[0] == ' ' && line.substr(1) == k.word) {
      if (lines_.end() != LineReader::End::crlf)
        fail("the keyword record \"" + std::string(k.word) + "\"", line_end_problem());
      // The entry's question is the meaning of the keyword found, not the question asked.
      begin_entry(Record::key, field, k.meaning);
      entry_.keyword = k.word;
      return i;
    }
    ++i;
  }
  for (const Key& k : keys)
    alternatives_.push_back("the keyword record \"" + std::string(k.word) + "\"");
  return -1;
}

int RecordCursor::key_of(std::span<const Key> keys, std::string_view field,
                         std::string_view question) {
  const int i = next_key(keys, field, question);
  if (i >= 0) return i;
  // Taken out because fail() puts its expectation back as the last one. This needs at least one
  // key in keys, or there may be no alternative to take.
  std::string last = std::move(alternatives_.back());
  alternatives_.pop_back();
  fail(std::move(last), shown_here());
}

void RecordCursor::empty_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::empty, field, question);
  std::string problem = textio::parse_empty(line);
  if (!problem.empty()) fail(expectation(Record::empty, field, question, {}), std::move(problem));
  begin_entry(Record::empty, field, question);
}

// Returns only if no line is left. The last entry is still held then, and goes out with the next
// flush().
void RecordCursor::end_of_file() {
  if (!peek()) return;
  fail("nothing: the empty record closes the file", shown_here());
}

void RecordCursor::reading(std::string text) { entry_.reading = std::move(text); }

void RecordCursor::derived(const textio::Derived& what, std::int64_t value) {
  // Keeps the address of what, which must therefore live until the entry is reported.
  entry_.derived.emplace_back(&what, value);
}

void RecordCursor::count_must_be(std::size_t count, std::int64_t want, std::string_view why) {
  // A want below zero asks for an empty list. With want -2 a count of 0 passes, while a count of 3
  // is refused with "of 0 values" and, after the reason, " is -2".
  const std::size_t wanted = want > 0 ? static_cast<std::size_t>(want) : 0;
  if (count == wanted) return;
  refuse("the " + std::string(textio::record_name(entry_.kind)) + " " + std::string(entry_.field) +
             " of " + values(wanted) + " (" + std::string(why) +
             (want > 0 ? "" : " is " + std::to_string(want)) + ")",
         "a list of " + values(count));
}

// For a record already taken and then found wrong. It names that record's line through last_line_,
// while fail() names the line being looked at; the entry before it was already reported by
// begin_entry().
void RecordCursor::refuse(std::string expectation, std::string finding) {
  have_entry_ = false;  // not a record the wizard writes: not reported
  throw Invalid{last_line_, "the wizard writes here " + expectation + "; here stands " + finding};
}

void RecordCursor::unplaced(std::string expectation, std::string finding) {
  have_entry_ = false;
  // Keeps the line at 1 or more, even if the reader's number is still 0.
  throw Invalid{std::max<std::size_t>(lines_.number(), 1),
                "the wizard writes here " + expectation + "; here stands " + finding};
}

RecordCursor::QuestionScope::QuestionScope(RecordCursor& c, const Question& q,
                                           const Question* ending, std::int32_t index)
    : c_(c), listing_(textio::listing(q)) {
  c_.current_ = &q;
  c_.ending_ = ending;
  c_.index_ = index;
}

RecordCursor::QuestionScope::~QuestionScope() {
  // Sets the question to none, not back to an earlier one, so scopes must not be nested: after an
  // inner one ends, records would carry no key and index 0.
  c_.current_ = nullptr;
  c_.ending_ = nullptr;
  c_.index_ = 0;
}

// Until the next record is taken, a file that ends is said to stop at q, whatever question the
// failing read names. A later call replaces an earlier one.
void RecordCursor::asked_first(const Question& q) {
  asked_first_ = textio::listing(q);
  asked_first_q_ = &q;
}

}  // namespace sections
