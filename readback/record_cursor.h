#pragma once
/// The records of an options file taken one at a time, each as the record
/// the wizard writes at that place: checked by its question's rules,
/// reported with where it stands and what it answers, and the end of the
/// file or a faulty line told apart from a record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/question_description.h"
#include "readback/answer_log.h"
#include "records/record_reader.h"
#include "sections/answers.h"

namespace sections {

using textio::Record;

/// One record as read: where it stands, what it answers, what it holds.
struct Entry {
  std::size_t line = 0;
  std::string_view section;
  std::string question;    ///< the prompt it answers, or what its keyword means
  std::string_view key;    ///< the question's key, when a described question wrote it
  /// That question's description: the parts and subject a listing shows.
  const textio::Question* asked = nullptr;
  std::int32_t index = 0;  ///< its place in a loop of that question (from 1), 0 outside one
  std::string_view field;  ///< the run state's field
  Record kind = Record::empty;
  std::string_view keyword;       ///< key records
  std::int64_t integer = 0;       ///< integer and long integer records
  std::span<const double> reals;  ///< real and real list records
  std::span<const i32> ints;      ///< integer list records
  Name name;                      ///< name records
  std::string reading;            ///< how a person reads the value, when it says more
  std::vector<std::pair<const textio::Derived*, std::int64_t>> derived;  ///< implied, never written
  bool file_checked = false;  ///< a name the wizard tested for existence
  bool file_missing = false;  ///< ... and that does not exist now, seen from here
  /// Likely slips the record shows: values the wizard takes that cannot be
  /// meant.
  std::vector<std::string> warnings;
};

/// Receives the reading as it goes: records in file order, and answer text
/// once the records it writes are known to be in the file.
class Listener : public AnswerSink {
 public:
  virtual void record(const Entry&) {}
  /// A listener that shows the values of real lists in their shortest text
  /// is given them as the list on line `line` is read (the check of each
  /// field makes that text), by what it returns here; null when it does not
  /// want them. The list's entry, reported later, has that line; a list
  /// found faulty part way is never reported.
  virtual textio::ShownValues* shown_values(std::size_t /*line*/) { return nullptr; }
};

/// The file ends where a run can stop: the question the wizard asks next.
struct Ended {
  std::string_view section;
  std::string question;
  std::string_view key;  ///< the question's key, when it is described
  const textio::Question* asked = nullptr;  ///< its description, when it has one
};

/// A line that no record can be at its place, or a file that ends where no
/// run stops. The message follows "FILE:LINE: ".
struct Invalid {
  std::size_t line = 0;
  std::string message;
};

using textio::Keyword;
using textio::Question;
using Key = Keyword;

/// Takes the next line as the record asked for. Each record is reported to
/// the listener when the next one is taken (or at flush), so that what the
/// caller learns of it (reading, derived) goes with it. The log is told of
/// every record taken, and says whether a file that ends is one a run left.
class RecordCursor {
 public:
  RecordCursor(textio::LineReader& lines, Listener& listener, AnswerLog& log);
  /// exact_reals false: the fields of real lists are taken as they read,
  /// unchecked against the wizard's one form of each number (a caller that
  /// checks the bytes by writing them again).
  RecordCursor(textio::LineReader& lines, Listener& listener, AnswerLog& log, bool exact_reals);
  /// The places of real lists read unchecked go to into (without their
  /// line ends), for the caller to check by writing them again. When their
  /// answers are the records' own fields, read again from the lines, their
  /// values are not read at all: each array has the list's length, its
  /// values zero.
  void collect_unchecked(std::vector<textio::LineReader::Place>* into) { unchecked_ = into; }

  /// The section of the records that follow.
  void section(std::string_view name) { section_ = name; }
  std::string_view section() const { return section_; }

  // -- records. Each reads the next line as one record, reports it and
  // returns its value; a line that is not that record throws Invalid, the
  // end of the file throws Ended (or Invalid inside a group of records
  // that the wizard writes together).
  i32 int_record(std::string_view field, std::string_view question);
  /// Refuses what the question refuses.
  i32 int_record(std::string_view field, std::string_view question, textio::Allowed allowed);
  /// A yes/no question's integer record: 0 or 1.
  i32 yes_no(std::string_view field, std::string_view question);
  i64 long_record(std::string_view field, std::string_view question);
  /// Exactly values.size() doubles.
  void real_record(std::string_view field, std::string_view question, std::span<double> values);
  /// A list of any length; into gets its values.
  void real_list(std::string_view field, std::string_view question, Array<double>& into);
  /// A list of exactly out.size() values (two limits, say).
  void real_list(std::string_view field, std::string_view question, std::span<double> out);
  void int_list(std::string_view field, std::string_view question, Array<i32>& into);
  /// An existing-file name: its file is tested and flagged when missing.
  Name file_record(std::string_view field, std::string_view question);
  Name name_record(std::string_view field, std::string_view question);
  void key(Key key, std::string_view field, std::string_view question);
  /// The index of the key that stands next, consumed and reported; -1 when
  /// none does, with nothing consumed (the next read then names them among
  /// what the wizard writes there). question: what is asked when the file
  /// ends here.
  int next_key(std::span<const Key> keys, std::string_view field, std::string_view question);
  /// One of keys must stand next: its index.
  int key_of(std::span<const Key> keys, std::string_view field, std::string_view question);
  void empty_record(std::string_view field, std::string_view question);
  /// After the closing records: nothing may follow.
  void end_of_file();

  /// The question asked before the next record when it is not the one the
  /// record answers (a count that is not written, say): named when the
  /// file ends before that record.
  void asked_first(std::string_view question) {
    asked_first_ = question;
    asked_first_q_ = nullptr;
  }
  /// ... a described question, which an end there names.
  void asked_first(const Question& q);
  /// The wizard writes the next record right after the last one, with no
  /// question between: a file that ends here is not where a run stops.
  void next_written_at_once() { at_once_ = true; }

  /// Names q as the question of the records read while it lives: their
  /// entries carry its key, and a file that ends there names it (or
  /// ending) as the question asked next.
  class QuestionScope {
   public:
    /// index: q's place in a loop, 0 outside one.
    QuestionScope(RecordCursor& c, const Question& q, const Question* ending = nullptr,
                  std::int32_t index = 0);
    ~QuestionScope();
    QuestionScope(const QuestionScope&) = delete;
    QuestionScope& operator=(const QuestionScope&) = delete;
    /// q's wording, as the records read under it are reported.
    std::string_view listing() const { return listing_; }

   private:
    RecordCursor& c_;
    std::string listing_;
  };

  // -- what the last record means
  void reading(std::string text);
  void derived(const textio::Derived& what, std::int64_t value);
  /// A list of count values where the wizard writes want (none for want 0
  /// or less); why names what sets want.
  void count_must_be(std::size_t count, std::int64_t want, std::string_view why);
  /// The last record is one the wizard never writes there.
  [[noreturn]] void refuse(std::string expectation, std::string finding);
  /// The line read last (the first line before any) holds a record that no
  /// rule of its question's description places.
  [[noreturn]] void unplaced(std::string expectation, std::string finding);
  /// A likely slip the last record shows (nothing for an empty text).
  void warn(std::string text) {
    if (!text.empty()) entry_.warnings.push_back(std::move(text));
  }
  /// The line of the last record.
  std::size_t line() const { return last_line_; }
  /// The last record's values were copied to values, where they outlive
  /// the list they were read into: its entry shows them from there.
  void reals_kept_at(std::span<const double> values) { entry_.reals = values; }
  void ints_kept_at(std::span<const i32> values) { entry_.ints = values; }

  /// Hands the last record to the listener (at the end of the reading).
  void flush();

 private:
  /// The next line, loaded; false at the end of the file.
  bool peek();
  /// Takes the loaded line as the record described (for messages).
  std::string_view take(Record kind, std::string_view field, std::string_view question,
                        std::string_view extra = {}, std::size_t values = 1);
  void begin_entry(Record kind, std::string_view field, std::string_view question);
  [[noreturn]] void fail(std::string expectation, std::string finding);
  std::string line_end_problem() const;
  /// The loaded line as a message shows it, with its length when long.
  std::string shown_here();
  [[noreturn]] void at_end(std::string expectation, std::string_view question);
  std::string expectation(Record kind, std::string_view field, std::string_view question,
                          std::string_view extra) const;

  textio::LineReader& lines_;
  Listener& listener_;
  AnswerLog& log_;
  std::string_view section_ = "start";
  bool loaded_ = false;  ///< the reader holds a line not yet taken
  bool at_eof_ = false;
  std::size_t last_line_ = 0;
  std::vector<std::string> alternatives_;  ///< keys that did not stand at the loaded line
  bool have_entry_ = false;
  Entry entry_;
  std::vector<double> few_;  ///< values of a real record, for the report
  std::string asked_first_;
  const Question* asked_first_q_ = nullptr;
  /// The described question of the record being read, for its entry.
  const Question* current_ = nullptr;
  const Question* ending_ = nullptr;  ///< asked when the file ends at current_'s record
  std::int32_t index_ = 0;            ///< current_'s place in a loop
  bool at_once_ = false;
  bool exact_reals_ = true;
  std::vector<textio::LineReader::Place>* unchecked_ = nullptr;
};

}  // namespace sections
