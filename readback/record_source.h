#pragma once
/// Reading an options file back: the records taken one at a time by the
/// questions' own rules, each reported with its question and field, and the
/// answers that write them again, so that a file can be replayed or a
/// stopped run continued. The sections' own walks drive it (record_walk.h):
/// nothing here knows a section's branching.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/question_description.h"
#include "dialogue/question_kinds.h"
#include "readback/answer_log.h"
#include "readback/record_cursor.h"
#include "records/record_reader.h"
#include "sections/answers.h"
#include "sections/flow.h"

namespace sections {

/// The records of an options file in order, read by the wizard's rules,
/// and the answers that write them: what the sections' reading back calls.
/// The cursor takes and checks the records, the log keeps the answers until
/// the records they write are read; this joins the two for the sections and
/// reads a described question's records by its description.
class RecordSource {
 public:
  /// With answers false no answer text is made (listing and checking).
  RecordSource(textio::LineReader& lines, Listener& listener, bool answers)
      : log_(listener, answers), cursor_(lines, listener, log_) {}
  /// The same with answers in record form (AnswerLog), and real lists
  /// taken unchecked unless exact_reals (RecordCursor).
  RecordSource(textio::LineReader& lines, Listener& listener, bool answers, bool record_form,
               bool exact_reals)
      : log_(listener, answers, record_form), cursor_(lines, listener, log_, exact_reals) {}

  /// A list's answer may be the place of its record (AnswerLog).
  void offer_places() { log_.offer_places(); }
  /// Real lists read unchecked go to into (RecordCursor).
  void collect_unchecked(std::vector<textio::LineReader::Place>* into) {
    cursor_.collect_unchecked(into);
  }

  /// The section of the records that follow.
  void section(std::string_view name) { cursor_.section(name); }
  std::string_view section() const { return cursor_.section(); }

  // -- records, as RecordCursor reads them.
  i32 int_record(std::string_view field, std::string_view question) {
    return cursor_.int_record(field, question);
  }
  i32 int_record(std::string_view field, std::string_view question, textio::Allowed allowed) {
    return cursor_.int_record(field, question, allowed);
  }
  i32 yes_no(std::string_view field, std::string_view question) {
    return cursor_.yes_no(field, question);
  }
  i64 long_record(std::string_view field, std::string_view question) {
    return cursor_.long_record(field, question);
  }
  void real_record(std::string_view field, std::string_view question, std::span<double> values) {
    cursor_.real_record(field, question, values);
  }
  void real_list(std::string_view field, std::string_view question, Array<double>& into) {
    cursor_.real_list(field, question, into);
  }
  void real_list(std::string_view field, std::string_view question, std::span<double> out) {
    cursor_.real_list(field, question, out);
  }
  void int_list(std::string_view field, std::string_view question, Array<i32>& into) {
    cursor_.int_list(field, question, into);
  }
  Name file_record(std::string_view field, std::string_view question) {
    return cursor_.file_record(field, question);
  }
  Name name_record(std::string_view field, std::string_view question) {
    return cursor_.name_record(field, question);
  }
  void key(Key key, std::string_view field, std::string_view question) {
    cursor_.key(key, field, question);
  }
  bool next_key(Key key, std::string_view field, std::string_view question) {
    return cursor_.next_key(std::span<const Keyword>(&key, 1), field, question) == 0;
  }
  void empty_record(std::string_view field, std::string_view question) {
    cursor_.empty_record(field, question);
  }
  void end_of_file() { cursor_.end_of_file(); }
  void next_written_at_once() { cursor_.next_written_at_once(); }

  // -- records of described questions: field and wording from q, values
  // checked as q checks them.
  i32 int_record(const Question& q) { return int_record(q, q.allowed); }
  /// q's integer record at place index (from 1) of a loop that asks it.
  i32 looped_int_record(const Question& q, std::int32_t index);
  i32 int_record(const Question& q, textio::Allowed allowed);
  /// 0 or 1, read as "0  no" or "1  yes".
  i32 yes_no(const Question& q);
  /// q's integer record of a yes its keyword has shown already: only 1.
  /// asked_before: the question the wizard asks between the keyword and
  /// this record, named when the file ends there.
  i32 written_again(const Question& q, const Question* asked_before = nullptr);
  i64 long_record(const Question& q);
  void real_record(const Question& q, std::span<double> values);
  void real_list(const Question& q, Array<double>& into);
  void real_list(const Question& q, std::span<double> out);
  void int_list(const Question& q, Array<i32>& into);
  Name file_record(const Question& q);
  Name name_record(const Question& q);
  /// q's key record i must stand next.
  void key(const Question& q, std::size_t i = 0);
  /// Whether q's key record i stands next (consumed when it does). When
  /// the file ends here the wizard asks ends_at (q when none is given).
  bool next_key(const Question& q, std::size_t i = 0, const Question* ends_at = nullptr);
  /// The index of the one of q's key records that stands next.
  int key_of(const Question& q);
  /// The index of q's key record that stands next (consumed and reported),
  /// -1 when none does.
  int next_key_of(const Question& q);
  /// Whether key k, which shows q's answer where q's record would stand,
  /// stands next (consumed and reported under q when it does); a file that
  /// ends here asks q.
  bool next_key_showing(const Question& q, const Keyword& k);
  /// q is asked before the next record and writes none of its own.
  void asked_first(const Question& q);

  // -- what the last record means
  void reading(std::string text) { cursor_.reading(std::move(text)); }
  void derived(const textio::Derived& what, std::int64_t value) { cursor_.derived(what, value); }
  void count_must_be(std::size_t count, std::int64_t want, std::string_view why) {
    cursor_.count_must_be(count, want, why);
  }
  [[noreturn]] void refuse(std::string expectation, std::string finding) {
    cursor_.refuse(std::move(expectation), std::move(finding));
  }
  [[noreturn]] void unplaced(std::string expectation, std::string finding) {
    cursor_.unplaced(std::move(expectation), std::move(finding));
  }
  /// A likely slip the last record shows (nothing for an empty text).
  void warn(std::string text) { cursor_.warn(std::move(text)); }
  void warn(std::vector<std::string> texts) {
    for (std::string& t : texts) cursor_.warn(std::move(t));
  }
  /// The line of the last record.
  std::size_t line() const { return cursor_.line(); }
  /// The last record's values now live at values (RecordCursor).
  void reals_kept_at(std::span<const double> values) { cursor_.reals_kept_at(values); }
  void ints_kept_at(std::span<const i32> values) { cursor_.ints_kept_at(values); }

  // -- answers that give the records read so far, as AnswerLog keeps them.
  /// q is asked next: the answers given name it.
  void asking(const Question& q, std::int32_t index) { log_.asking(q, index); }
  /// Each comes from the record read last.
  void answer(std::int64_t v) {
    log_.from_line(line());
    log_.answer(v);
  }
  void answer(i32 v) { answer(std::int64_t{v}); }
  void answer(double v) {
    log_.from_line(line());
    log_.answer(v);
  }
  void answer(const Name& v) {
    log_.from_line(line());
    log_.answer(v);
  }
  void answer(std::span<const double> values) {
    log_.from_line(line());
    log_.answer(values);
  }
  void answer(std::span<const i32> values) {
    log_.from_line(line());
    log_.answer(values);
  }
  void hold_answer(std::int64_t fallback) { log_.hold_answer(fallback); }
  void fill_held(std::int64_t value) { log_.fill_held(value); }
  /// No record shows the held answer: its fallback stands, a free answer.
  void fill_held_with_fallback() { log_.fill_held_with_fallback(); }
  /// A question whose values 1 to its number of keywords write them wrote
  /// none: the answer 0. Every other value that writes nothing (an age
  /// order of 3) means what 0 means, wherever it is read, so 0 is the
  /// file's answer, as sure as any.
  void answer_unwritten();
  /// A count that only the length of the list it sizes shows, count values
  /// (0 for an empty list: a count below 1 means no values wherever it is
  /// read).
  void answer_count(i32 count);
  void commit() { log_.commit(); }

  /// Hands the last record to the listener (at the end of the reading).
  void flush() { cursor_.flush(); }

 private:
  AnswerLog log_;
  RecordCursor cursor_;
};

}  // namespace sections
