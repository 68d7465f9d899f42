/*
 * Reads a file of records back line by line, checks that each is one the wizard could have
 * written, and can rebuild the answers that lead to it. peek loads a line, take checks that it is
 * there and how it ends, a parser reads it, and begin_entry consumes it. The finished entry waits
 * until the next one begins or flush is called, so reading() and derived() can still add to it. A
 * line that does not fit throws Invalid; a file that stops at a committed point throws Ended.
 * Answers are held back until a later record or commit() shows that they belong to the file.
 */
#include "sections/back.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "textio/answer_text.h"
#include "textio/exists.h"

namespace sections {

namespace {

using textio::LineReader;

// The longest value, -9223372036854775808, takes 20 characters, so the 24 in buf suffice and the
// error code of to_chars needs no check.
void put_int(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

/// "A", "A or B", "A, B or C".
std::string either(const std::vector<std::string>& options) {
  std::string s;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Only the last option gets " or ", the ones between get a comma. One option stands alone and
    // an empty list gives "".
    if (i > 0) s += i + 1 == options.size() ? " or " : ", ";
    s += options[i];
  }
  return s;
}

std::string values(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

/// Answers of long lists go to the listener in pieces of this size.
constexpr std::size_t kAnswerChunk = 64 * 1024;

}  // namespace

RecordSource::RecordSource(LineReader& lines, Listener& listener, bool answers)
    : lines_(lines), listener_(listener), want_answers_(answers) {}

// Loads at most one line. Until begin_entry clears loaded_, further calls leave the same line in
// place, so several kinds of record can be tried on it.
bool RecordSource::peek() {
  if (loaded_) return true;
  if (at_eof_) return false;
  if (!lines_.next()) {
    // Remembered so that later calls do not ask the reader again after it has reported the end.
    at_eof_ = true;
    return false;
  }
  loaded_ = true;
  return true;
}

// Builds the text that messages use for a wanted record: kind, field, a detail such as "2 values",
// then the question in brackets and quotes. Empty parts are left out together with their
// punctuation.
std::string RecordSource::expectation(Record kind, std::string_view field,
                                      std::string_view question, std::string_view extra) const {
  std::string s = "the " + std::string(textio::record_name(kind));
  if (!field.empty()) s += " " + std::string(field);
  if (!extra.empty()) s += ", " + std::string(extra);
  if (!question.empty()) s += " (\"" + std::string(question) + "\")";
  return s;
}

void RecordSource::fail(std::string expectation, std::string finding) {
  // The record before this line was good, so the listener gets it before the exception ends the
  // reading.
  flush();
  // Keywords already looked for on this line and not found are in the list, so the message names
  // them too: after failed looks for A and B, a failing C reads "A, B or C".
  alternatives_.push_back(std::move(expectation));
  throw Invalid{lines_.number(),
                "the wizard writes here " + either(alternatives_) + "; here stands " + finding};
}

// Called when a record is wanted and no line is left. It does not return: it throws Ended where
// the file may stop and Invalid where it may not.
void RecordSource::at_end(std::string expectation, std::string_view question) {
  flush();
  // Equal counts mean that no record was taken since the last commit, so the file stops between
  // groups and not inside one.
  if (taken_ == committed_ && !at_once_) {
    // An answer still being waited for can no longer come from the file. Its fallback takes its
    // place, so that the held answers are let go before Ended is thrown.
    if (holding_) fill_held(held_fallback_);
    if (asked_first_.empty()) {
      // The question given as the ending one comes before the one being described. With neither
      // set the key is empty.
      const Question* asked = ending_ != nullptr ? ending_ : current_;
      throw Ended{section_, std::string(question), asked != nullptr ? asked->key : ""};
    }
    throw Ended{section_, asked_first_, asked_first_key_};
  }
  alternatives_.push_back(std::move(expectation));
  // There is no line to point at, so the message carries the number of the last record read.
  throw Invalid{last_line_, "the file ends after this line, where the wizard writes " +
                                either(alternatives_) + " next"};
}

std::string RecordSource::shown_here() {
  // For a line too long to be held whole, the first 64 characters are copied before finish(), and
  // the length that finish() returns is shown with them.
  const std::string_view line = lines_.text();
  if (line.empty()) return "an empty line";
  if (lines_.whole()) return textio::shown_line(line);
  const std::string beginning(line.substr(0, 64));  // finish() reads over it
  return textio::shown_line(beginning, lines_.finish());
}

std::string RecordSource::line_end_problem() const {
  // Asked for only when the line does not end in CR LF. That leaves two cases: a bare line feed,
  // or the file stopping before the line's end.
  return lines_.end() == LineReader::End::lf
             ? "a line ending in a line feed without the carriage return before it"
             : "a last line without its carriage return and line feed";
}

// Returns the text of the current line once its presence and its line end are in order, without
// consuming it. The caller parses it and then calls begin_entry; until then a failure still refers
// to this line.
std::string_view RecordSource::take(Record kind, std::string_view field, std::string_view question,
                                    std::string_view extra, std::size_t values) {
  if (!peek()) at_end(expectation(kind, field, question, extra), question);
  if (!lines_.whole()) {
    // Only a list can be that long; a list's line end is judged after it.
    if (kind == Record::real_list || kind == Record::int_list) return lines_.text();
    // Judged as the same line held whole: its line end first, then what
    // the parser says of it.
    const std::string beginning(lines_.text().substr(0, 64));
    // How the line ends is known only after the rest has been read, so finish() must run before
    // end() is asked. The beginning was copied above for the same reason.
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

// Makes the current line the latest record. The previous entry is handed over first, because
// entry_ is reused. Call it only after the line has parsed: it moves last_line_ and drops the
// alternatives collected for this place.
void RecordSource::begin_entry(Record kind, std::string_view field, std::string_view question) {
  flush();
  loaded_ = false;
  // commit() copies this count to committed_. While the two differ, a group of records has been
  // started but not yet closed.
  ++taken_;
  last_line_ = lines_.number();
  // The alternatives and the question named for an early end belong to the place just passed;
  // kept, they would turn up in messages about the next line.
  alternatives_.clear();
  asked_first_.clear();
  asked_first_key_ = {};
  at_once_ = false;
  entry_.line = last_line_;
  entry_.section = section_;
  entry_.question = question;
  entry_.field = field;
  // Empty when a plain overload is called without a described question, because only Describing
  // sets current_.
  entry_.key = current_ != nullptr ? current_->key : std::string_view{};
  entry_.kind = kind;
  entry_.keyword = {};
  entry_.integer = 0;
  entry_.reals = {};
  entry_.ints = {};
  entry_.reading.clear();
  entry_.derived.clear();
  entry_.file_checked = false;
  entry_.file_missing = false;
  have_entry_ = true;
}

void RecordSource::flush() {
  if (!have_entry_) return;
  // Cleared before the listener is called, so an entry is reported at most once however often
  // flush runs.
  have_entry_ = false;
  listener_.record(entry_);
}

// The pattern of the record readers below: take the line, parse it, fail on a problem, and only
// then begin the entry. A bad line therefore never becomes an entry.
i32 RecordSource::int_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::int32, field, question);
  i32 v = 0;
  std::string problem = textio::parse_int(line, v);
  if (!problem.empty()) fail(expectation(Record::int32, field, question, {}), std::move(problem));
  begin_entry(Record::int32, field, question);
  entry_.integer = v;
  return v;
}

i32 RecordSource::int_record(std::string_view field, std::string_view question,
                             textio::Allowed allowed) {
  std::string range;
  // The range is put in words for the message: 0 to 1 reads "0 or 1", 1 to 3 reads "from 1 to 3",
  // and an upper limit at the largest i32 reads "1 or more".
  if (allowed.hi == std::numeric_limits<i32>::max()) {
    range = std::to_string(allowed.lo) + " or more";
  } else if (allowed.hi == allowed.lo) {
    range = "only " + std::to_string(allowed.lo);
  } else if (allowed.hi == allowed.lo + 1) {
    range = std::to_string(allowed.lo) + " or " + std::to_string(allowed.hi);
  } else if (allowed.hi < allowed.lo) {
    // An empty range, for example from 1 to 0, gets past the tests above: 0 is neither 1 nor 2,
    // but it is less than 1.
    range = "which no answer gives";
  } else {
    range = "from " + std::to_string(allowed.lo) + " to " + std::to_string(allowed.hi);
  }
  const std::string_view line = take(Record::int32, field, question, range);
  i32 v = 0;
  std::string problem = textio::parse_int(line, v);
  // The range is tested only on a number that parsed; otherwise the parser's own problem stands.
  if (problem.empty() && !allowed.contains(v))
    problem = "the integer " + std::to_string(v) + ", which the question refuses";
  if (!problem.empty())
    fail(expectation(Record::int32, field, question, range), std::move(problem));
  begin_entry(Record::int32, field, question);
  entry_.integer = v;
  return v;
}

i32 RecordSource::yes_no(std::string_view field, std::string_view question) {
  const i32 v = int_record(field, question, textio::kYesNo);
  // Attached after int_record, which has just begun the entry this text belongs to.
  reading(v == 1 ? "1  yes" : "0  no");
  return v;
}

i64 RecordSource::long_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::int64, field, question);
  i64 v = 0;
  std::string problem = textio::parse_long(line, v);
  if (!problem.empty()) fail(expectation(Record::int64, field, question, {}), std::move(problem));
  begin_entry(Record::int64, field, question);
  entry_.integer = v;
  return v;
}

void RecordSource::real_record(std::string_view field, std::string_view question,
                               std::span<double> out) {
  // The caller's span fixes how many numbers the line must hold, and the same count goes into the
  // message.
  const std::string extra = values(out.size());
  const std::string_view line = take(Record::real, field, question, extra, out.size());
  std::string problem = textio::parse_reals(line, out);
  if (!problem.empty()) fail(expectation(Record::real, field, question, extra), std::move(problem));
  begin_entry(Record::real, field, question);
  // The entry waits for a later flush, and by then the caller may have changed its variables. The
  // copy in few_ keeps the values as read.
  few_.assign(out.begin(), out.end());
  entry_.reals = few_;
}

void RecordSource::real_list(std::string_view field, std::string_view question,
                             Array<double>& into) {
  // The text that take returns is not used: the list parser reads from lines_ itself, since a list
  // may be too long to be held as one line.
  take(Record::real_list, field, question);
  flush();  // the last record may show the array about to be replaced
  std::string problem = textio::read_real_list(lines_, into);
  lines_.finish();  // a fault inside a long line: its end still comes first
  // Replaces any problem the parser found, so a wrong line end is what gets reported when both are
  // wrong.
  if (lines_.end() != LineReader::End::crlf) problem = line_end_problem();
  if (!problem.empty())
    fail(expectation(Record::real_list, field, question, {}), std::move(problem));
  begin_entry(Record::real_list, field, question);
  // Only a view of the caller's array. The array has to stay unchanged until this entry is
  // flushed, which is why the method flushes before it reads into one.
  entry_.reals = into.span();
}

void RecordSource::real_list(std::string_view field, std::string_view question,
                             std::span<double> out) {
  const std::string extra = values(out.size());
  take(Record::real_list, field, question, extra);
  // Read into a list of its own first, so out is written only when the line is good and has the
  // right length.
  Array<double> read;
  std::string problem = textio::read_real_list(lines_, read);
  lines_.finish();  // a fault inside a long line: its end still comes first
  if (lines_.end() != LineReader::End::crlf) problem = line_end_problem();
  // With room for 2 values and 3 in the file, the finding reads "a list of 3 values".
  if (problem.empty() && read.size() != out.size()) problem = "a list of " + values(read.size());
  if (problem.empty()) std::copy(read.span().begin(), read.span().end(), out.begin());
  if (!problem.empty())
    fail(expectation(Record::real_list, field, question, extra), std::move(problem));
  begin_entry(Record::real_list, field, question);
  entry_.reals = out;
}

// Works in the same order as the list of reals: flush, parse, run to the end of the line, judge
// the line end, then begin the entry with a view of into.
void RecordSource::int_list(std::string_view field, std::string_view question, Array<i32>& into) {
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

Name RecordSource::name_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::name, field, question);
  Name n;
  std::string problem = textio::parse_name(line, n);
  if (!problem.empty()) fail(expectation(Record::name, field, question, {}), std::move(problem));
  begin_entry(Record::name, field, question);
  entry_.name = n;
  return n;
}

// Stricter than name_record: blanks only or a NUL byte is a failure, because no existing file can
// have such a name.
Name RecordSource::file_record(std::string_view field, std::string_view question) {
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
  // A file that is absent now does not make the record wrong. The entry notes it and reading goes
  // on.
  entry_.file_missing = !textio::exists(n);
  return n;
}

void RecordSource::key(Key k, std::string_view field, std::string_view question) {
  // With one keyword the result is 0 when found and -1 when not.
  if (next_key({k}, field, question) == 0) return;
  // Not there: the failed look named it among the alternatives.
  alternatives_.pop_back();
  fail("the key record \"" + std::string(k.word) + "\"", shown_here());
}

// Looks for one of several keyword records and returns its index, or -1 with the line left in
// place for the next look. A match consumes the line.
int RecordSource::next_key(std::initializer_list<Key> keys, std::string_view field,
                           std::string_view question) {
  if (!peek()) {
    std::vector<std::string> named;
    for (const Key& k : keys) named.push_back("the key record \"" + std::string(k.word) + "\"");
    // Throws, so the code below can rely on a loaded line.
    at_end(either(named), question);
  }
  const std::string_view line = lines_.text();
  int i = 0;
  for (const Key& k : keys) {
    // A keyword record is one blank followed by the word and nothing else: terr_yng_to_old has 15
    // characters, so its line has 16. A trailing blank already prevents the match.
    if (line.size() == k.word.size() + 1 && line[0] == ' ' && line.substr(1) == k.word) {
      // The line end is judged only once the word matches. Otherwise the line may be another kind
      // of record, which judges it for itself.
      if (lines_.end() != LineReader::End::crlf)
        fail("the key record \"" + std::string(k.word) + "\"", line_end_problem());
      begin_entry(Record::key, field, k.meaning);
      entry_.keyword = k.word;
      return i;
    }
    ++i;
  }
  for (const Key& k : keys)
    alternatives_.push_back("the key record \"" + std::string(k.word) + "\"");
  return -1;
}

int RecordSource::key_of(std::initializer_list<Key> keys, std::string_view field,
                         std::string_view question) {
  const int i = next_key(keys, field, question);
  if (i >= 0) return i;
  // fail() adds its expectation to the list again, so the last one is taken out first. For A and B
  // the list shrinks to A, fail puts B back, and the message says "A or B".
  std::string last = std::move(alternatives_.back());
  alternatives_.pop_back();
  fail(std::move(last), shown_here());
}

void RecordSource::empty_record(std::string_view field, std::string_view question) {
  const std::string_view line = take(Record::empty, field, question);
  std::string problem = textio::parse_empty(line);
  if (!problem.empty()) fail(expectation(Record::empty, field, question, {}), std::move(problem));
  begin_entry(Record::empty, field, question);
}

void RecordSource::end_of_file() {
  // At the end this returns without flushing, so the last entry still waits for flush(). Any
  // further line is a failure, even an empty one.
  if (!peek()) return;
  fail("nothing: the empty record closes the file", shown_here());
}

// Applies to the entry begun last, so it has to be called before the next record is read or flush
// runs.
void RecordSource::reading(std::string text) { entry_.reading = std::move(text); }

void RecordSource::derived(std::string_view name, std::int64_t value) {
  // Added to the list, so one entry can carry several derived values; begin_entry empties it.
  entry_.derived.emplace_back(name, value);
}

// Checks a list already read against a count known from elsewhere. It has to follow directly on
// the list, because the message takes kind and field from entry_.
void RecordSource::count_must_be(std::size_t count, std::int64_t want, std::string_view why) {
  // A count of zero or less asks for an empty list. With want at -2, a list of 3 is refused as not
  // being "0 values", and the reason given ends in "is -2".
  const std::size_t wanted = want > 0 ? static_cast<std::size_t>(want) : 0;
  if (count == wanted) return;
  refuse("the " + std::string(textio::record_name(entry_.kind)) + " " + std::string(entry_.field) +
             " of " + values(wanted) + " (" + std::string(why) +
             (want > 0 ? "" : " is " + std::to_string(want)) + ")",
         "a list of " + values(count));
}

// Unlike fail(), this judges a record already taken: it points at last_line_ and leaves the
// alternatives out.
void RecordSource::refuse(std::string expectation, std::string finding) {
  have_entry_ = false;  // not a record the wizard writes: not reported
  throw Invalid{last_line_, "the wizard writes here " + expectation + "; here stands " + finding};
}

// -- answers ------------------------------------------------------------------

/// Answers given while a group of records that the file holds is being
/// read are sure; the others wait in pending_ for a record that needs them.
void RecordSource::emit(std::string& text) {
  // While an answer is missing, later ones gather behind its place, since sending them on would
  // put them ahead of it.
  if (holding_) {
    held_ += text;
    return;
  }
  // No record has been taken since the last commit, so the file has not yet shown that this answer
  // belongs to it.
  if (taken_ == committed_) {
    pending_ += text;
    return;
  }
  // The waiting text goes out first, which keeps the answers in the order in which they were
  // given.
  if (!pending_.empty()) {
    listener_.answers(pending_);
    pending_.clear();
  }
  listener_.answers(text);
}

// Leaves a gap for an answer whose value is learned only from later records. held_at_ marks the
// gap, held_committed_ how much of the text is sure, and fallback is used if the file ends first.
void RecordSource::hold_answer(std::int64_t fallback) {
  if (!want_answers_) return;
  // Answers still waiting come before the gap, so they move into the held text and stay in front
  // of it.
  held_ = std::move(pending_);
  pending_.clear();
  held_at_ = held_.size();
  held_committed_ = taken_ == committed_ ? 0 : held_.size();
  held_fallback_ = fallback;
  holding_ = true;
}

// Closes the gap left by hold_answer. Without an open one it does nothing, so a second call has no
// effect.
void RecordSource::fill_held(std::int64_t value) {
  if (!holding_) return;
  holding_ = false;
  std::string s;
  put_int(s, value);
  s += '\n';
  held_.insert(held_at_, s);
  held_committed_ += s.size();
  if (held_committed_ > 0) listener_.answers(std::string_view(held_).substr(0, held_committed_));
  // What came after the last commit waits as any unsure answer does.
  pending_ = held_.substr(held_committed_);
  held_.clear();
}

// Each answer becomes one line of text, ended by a line feed and passed through emit, which
// decides whether it goes out now or waits.
void RecordSource::answer(std::int64_t v) {
  if (!want_answers_) return;
  std::string s;
  put_int(s, v);
  s += '\n';
  emit(s);
}

void RecordSource::answer(double v) {
  if (!want_answers_) return;
  std::string s;
  textio::append_real(s, v);
  s += '\n';
  emit(s);
}

void RecordSource::answer(const Name& v) {
  if (!want_answers_) return;
  // Always quoted: a quoted name keeps leading blanks, commas, slashes and
  // control characters; its trailing blanks come back as the fill.
  std::string s = textio::quoted_answer(v.trimmed());
  s += '\n';
  emit(s);
}

void RecordSource::answer(std::span<const double> list) {
  if (!want_answers_) return;
  std::string s;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) s += ' ';
    textio::append_real(s, list[i]);
    // A long list is handed on in pieces once 64 * 1024 characters are reached, so the whole text
    // is not built up here. The line feed comes only after the loop, so the pieces join into one
    // line.
    if (s.size() >= kAnswerChunk) {
      emit(s);
      s.clear();
    }
  }
  // A list of no values still takes one answer line, whatever it holds.
  s += '\n';
  emit(s);
}

void RecordSource::answer(std::span<const i32> list) {
  if (!want_answers_) return;
  std::string s;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) s += ' ';
    put_int(s, list[i]);
    // Split as for the reals. The blank is put before each later value, so none is lost where a
    // new piece begins.
    if (s.size() >= kAnswerChunk) {
      emit(s);
      s.clear();
    }
  }
  s += '\n';
  emit(s);
}

// Declares the records taken so far complete: the file may end here, and the answers given up to
// now are sure.
void RecordSource::commit() {
  committed_ = taken_;
  if (holding_) {
    // With a gap still open nothing can be sent yet; only the mark moves to the end of the held
    // text, and fill_held sends that part.
    held_committed_ = held_.size();
    return;
  }
  if (!pending_.empty()) {
    listener_.answers(pending_);
    pending_.clear();
  }
}

// -- described questions ---------------------------------------------------------

RecordSource::Describing::Describing(RecordSource& b, const Question& q, const Question* ending)
    : b_(b) {
  // While this object lives, begin_entry and at_end find the question through these pointers. It
  // must therefore exist before the plain overload is called.
  b_.current_ = &q;
  b_.ending_ = ending;
  b_.listing_ = textio::listing(q);
}

RecordSource::Describing::~Describing() {
  // Runs also when a reader throws, so no later record is given the key of this question.
  b_.current_ = nullptr;
  b_.ending_ = nullptr;
}

i32 RecordSource::int_record(const Question& q, textio::Allowed allowed) {
  Describing d(*this, q);
  // A question that takes any integer goes to the overload without a range, so its messages do not
  // state one.
  if (allowed.lo == textio::kAnyInt.lo && allowed.hi == textio::kAnyInt.hi)
    return int_record(q.field, listing_);
  return int_record(q.field, listing_, allowed);
}

i32 RecordSource::yes_no(const Question& q) {
  Describing d(*this, q);
  return yes_no(q.field, listing_);
}

i64 RecordSource::long_record(const Question& q) {
  Describing d(*this, q);
  return long_record(q.field, listing_);
}

void RecordSource::real_record(const Question& q, std::span<double> values) {
  Describing d(*this, q);
  real_record(q.field, listing_, values);
}

void RecordSource::real_list(const Question& q, Array<double>& into) {
  Describing d(*this, q);
  real_list(q.field, listing_, into);
}

void RecordSource::real_list(const Question& q, std::span<double> out) {
  Describing d(*this, q);
  real_list(q.field, listing_, out);
}

void RecordSource::int_list(const Question& q, Array<i32>& into) {
  Describing d(*this, q);
  int_list(q.field, listing_, into);
}

Name RecordSource::file_record(const Question& q) {
  Describing d(*this, q);
  return file_record(q.field, listing_);
}

Name RecordSource::name_record(const Question& q) {
  Describing d(*this, q);
  return name_record(q.field, listing_);
}

// i is the position in q.keywords and is not checked here, so it must be below the number of
// keywords.
void RecordSource::key(const Question& q, std::size_t i) {
  Describing d(*this, q);
  key(q.keywords[i], q.field, listing_);
}

bool RecordSource::next_key(const Question& q, std::size_t i, const Question* ends_at) {
  Describing d(*this, q, ends_at);
  // With ends_at set, a file that stops here is reported as ending at that question, in both text
  // and key, while the keyword looked for is still one of q.
  const std::string asked = ends_at != nullptr ? textio::listing(*ends_at) : listing_;
  return next_key({q.keywords[i]}, q.field, asked) == 0;
}

int RecordSource::key_of(const Question& q) {
  Describing d(*this, q);
  // The length of an initializer list is fixed where it is written, so each count needs a call of
  // its own. A count other than 2 or 3 uses the first keyword alone, so q needs at least one.
  switch (q.keywords.size()) {
    case 2: return key_of({q.keywords[0], q.keywords[1]}, q.field, listing_);
    case 3: return key_of({q.keywords[0], q.keywords[1], q.keywords[2]}, q.field, listing_);
    default: return key_of({q.keywords[0]}, q.field, listing_);
  }
}

// As key_of, but a line without any of the keywords gives -1 instead of an exception, and the line
// stays for the next look.
int RecordSource::next_key_of(const Question& q) {
  Describing d(*this, q);
  switch (q.keywords.size()) {
    case 2: return next_key({q.keywords[0], q.keywords[1]}, q.field, listing_);
    case 3: return next_key({q.keywords[0], q.keywords[1], q.keywords[2]}, q.field, listing_);
    default: return next_key({q.keywords[0]}, q.field, listing_);
  }
}

// Names the question that the wizard would put before the next record. at_end reports it if the
// file stops here, and begin_entry drops it once a record follows.
void RecordSource::asked_first(const Question& q) {
  asked_first_ = textio::listing(q);
  asked_first_key_ = q.key;
}

std::string menu_reading(std::span<const std::string_view> menu, i32 value) {
  // The brackets are part of the comparison, so 1 does not match a line that begins with "(10)".
  const std::string tag = "(" + std::to_string(value) + ")";
  for (std::string_view line : menu) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // Blanks in front are already gone. For value 2 the line "  (2) Oldest to youngest" gives "2
    // Oldest to youngest".
    if (line.substr(0, tag.size()) != tag) continue;
    line.remove_prefix(tag.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return std::to_string(value) + "  " + std::string(line);
  }
  // A number the menu does not list is shown by itself, without a text.
  return std::to_string(value);
}

}  // namespace sections
