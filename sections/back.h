#pragma once
/// Reading an options file back, section by section. Each section's
/// `*_back` function sits beside its questions and follows the same
/// branches: it reads the records the wizard would have written at that
/// point, checks them by the questions' own rules, fills the run state, and
/// reports every record with its question and field. It also gives the
/// answers that write those records again, so that a file can be replayed
/// or a stopped run continued.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sections/answers.h"
#include "sections/flow.h"
#include "textio/question.h"
#include "textio/questions.h"
#include "textio/record_reader.h"

namespace sections {

using textio::Record;

/// One record as read: where it stands, what it answers, what it holds.
struct Entry {
  std::size_t line = 0;
  std::string_view section;
  std::string question;  ///< the prompt it answers, or what its keyword means
  std::string_view key;  ///< the question's key, when a described question wrote it
  std::string_view field;     ///< the run state's field
  Record kind = Record::empty;
  std::string_view keyword;       ///< key records
  std::int64_t integer = 0;       ///< integer and long integer records
  std::span<const double> reals;  ///< real and real list records
  std::span<const i32> ints;      ///< integer list records
  Name name;                      ///< name records
  std::string reading;            ///< how a person reads the value, when it says more
  std::vector<std::pair<std::string_view, std::int64_t>> derived;  ///< implied, never written
  bool file_checked = false;  ///< a name the wizard tested for existence
  bool file_missing = false;  ///< ... and that does not exist now, seen from here
};

/// Receives the reading as it goes: records in file order, and answer text
/// once the records it writes are known to be in the file.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void record(const Entry&) {}
  virtual void answers(std::string_view) {}
};

/// The file ends where a run can stop: the question the wizard asks next.
struct Ended {
  std::string_view section;
  std::string question;
  std::string_view key;  ///< the question's key, when it is described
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

/// The records of an options file in order, read by the wizard's rules.
class RecordSource {
 public:
  /// With answers false no answer text is made (listing and checking).
  RecordSource(textio::LineReader& lines, Listener& listener, bool answers);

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
  int next_key(std::initializer_list<Key> keys, std::string_view field, std::string_view question);
  bool next_key(Key key, std::string_view field, std::string_view question) {
    return next_key({key}, field, question) == 0;
  }
  /// One of keys must stand next: its index.
  int key_of(std::initializer_list<Key> keys, std::string_view field, std::string_view question);
  void empty_record(std::string_view field, std::string_view question);
  /// After the closing records: nothing may follow.
  void end_of_file();

  /// The question asked before the next record when it is not the one the
  /// record answers (a count that is not written, say): named when the
  /// file ends before that record.
  void asked_first(std::string_view question) { asked_first_ = question; }
  /// The wizard writes the next record right after the last one, with no
  /// question between: a file that ends here is not where a run stops.
  void next_written_at_once() { at_once_ = true; }

  // -- records of described questions: field and wording from q, values
  // checked as q checks them.
  i32 int_record(const Question& q) { return int_record(q, q.allowed); }
  i32 int_record(const Question& q, textio::Allowed allowed);
  /// 0 or 1, read as "0  no" or "1  yes".
  i32 yes_no(const Question& q);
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
  /// q is asked before the next record and writes none of its own.
  void asked_first(const Question& q);

  // -- what the last record means
  void reading(std::string text);
  void derived(std::string_view name, std::int64_t value);
  /// A list of count values where the wizard writes want (none for want 0
  /// or less); why names what sets want.
  void count_must_be(std::size_t count, std::int64_t want, std::string_view why);
  /// The last record is one the wizard never writes there.
  [[noreturn]] void refuse(std::string expectation, std::string finding);

  // -- answers that give the records read so far
  void answer(std::int64_t v);
  void answer(i32 v) { answer(std::int64_t{v}); }
  void answer(double v);
  void answer(const Name& v);
  void answer(std::span<const double> values);
  void answer(std::span<const i32> values);
  /// An answer whose value only a later record shows: its place among the
  /// answers is kept until fill_held gives it. Should the file end first,
  /// fallback stands there.
  void hold_answer(std::int64_t fallback);
  void fill_held(std::int64_t value);
  /// The records read so far are all written by the answers given so far:
  /// a run can stop here, and these answers go out.
  void commit();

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

  void emit(std::string& text);

  textio::LineReader& lines_;
  Listener& listener_;
  bool want_answers_;
  std::string_view section_ = "start";
  bool loaded_ = false;  ///< the reader holds a line not yet taken
  bool at_eof_ = false;
  std::size_t taken_ = 0;  ///< records taken
  std::size_t committed_ = 0;
  std::size_t last_line_ = 0;
  std::vector<std::string> alternatives_;  ///< keys that did not stand at the loaded line
  bool have_entry_ = false;
  Entry entry_;
  std::vector<double> few_;  ///< values of a real record, for the report
  std::string pending_;      ///< answers not yet known to write a record in the file
  std::string asked_first_;
  std::string_view asked_first_key_;
  /// The described question of the record being read, for its entry.
  const Question* current_ = nullptr;
  const Question* ending_ = nullptr;  ///< asked when the file ends at current_'s record
  /// Names q as the question of the records read while it lives.
  class Describing {
   public:
    Describing(RecordSource& b, const Question& q, const Question* ending = nullptr);
    ~Describing();
    Describing(const Describing&) = delete;
    Describing& operator=(const Describing&) = delete;

   private:
    RecordSource& b_;
  };
  std::string listing_;  ///< its wording
  bool at_once_ = false;
  bool holding_ = false;  ///< answers wait in held_ for the held one
  std::string held_;
  std::size_t held_at_ = 0;
  std::size_t held_committed_ = 0;
  std::int64_t held_fallback_ = 0;
};

/// "6  Multi-bend fault": a menu answer with the text of its line, found by
/// the "(n)" that the menu line carries; the number alone when none does.
std::string menu_reading(std::span<const std::string_view> menu, i32 value);

// -- each section's reading back, in run order
void data_types_back(Answers& a, RecordSource& b);
void fault_tip_back(Answers& a, RecordSource& b);
void fault_geometry_back(Answers& a, RecordSource& b);
void dimensions_backlimb_back(Answers& a, RecordSource& b);
void kinematic_constraints_back(Answers& a, RecordSource& b);
void search_method_back(Answers& a, RecordSource& b);
void objective_function_back(Answers& a, RecordSource& b);
void age_order_terraces_back(Answers& a, RecordSource& b);
void result_type_back(Answers& a, RecordSource& b);
void bed_uncertainties_back(Answers& a, RecordSource& b);
void correlation_length_back(Answers& a, RecordSource& b);
void other_uncertainties_back(Answers& a, RecordSource& b);

/// Reads back the records of section s (one of kOrder).
void read_section(Section s, Answers& a, RecordSource& b);

}  // namespace sections
