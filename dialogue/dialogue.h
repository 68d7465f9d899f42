#pragma once
/// Everything a question needs: the console in both directions, the options
/// file, and where the run stands (for the report of a stop).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "dialogue/console_answers.h"
#include "dialogue/file_sink.h"
#include "dialogue/question_description.h"
#include "dialogue/record_sink.h"
#include "dialogue/world.h"
#include "reader/reader.h"
#include "records/options_file.h"
#include "text/stop.h"

namespace textio {

struct Question;

/// A question asked, and its place in a loop (0 outside one).
struct Asked {
  const Question* question = nullptr;
  std::int32_t index = 0;
  std::string_view section;
};

/// Answers given by question rather than read from the console: the text
/// for each question's key (loop questions: "key.index").
struct AnswerFeed {
  virtual ~AnswerFeed() = default;
  /// The answer line for the question, or null when there is none.
  virtual const std::string* answer(const Question& q, std::int32_t index) = 0;
  /// The answer is about to be read into targets (allowed: the values of a
  /// choice): a feed that shows a whole form may look at it first, and put
  /// another answer in its place through in.
  virtual void reading(Input& in, std::span<const Target> targets, const Allowed* allowed) {
    (void)in;
    (void)targets;
    (void)allowed;
  }
  /// The question refused the answer it was given (error: the line it
  /// wrote, or that it was asked again right away): true to have it asked
  /// again, the feed putting another answer in place as it is read
  /// (reading()); false ends the walk (Refused).
  virtual bool refused(const Question& q, std::int32_t index, std::string_view error) {
    (void)q;
    (void)index;
    (void)error;
    return false;
  }
};

/// A question that the answers given by question do not answer.
struct Unanswered {
  const Question* question = nullptr;
  std::int32_t index = 0;
};

/// An answer that a question refused during a trial.
struct Refused {
  const Question* question = nullptr;
  std::int32_t index = 0;
  std::string error;  ///< the question's error line
};

/// A walk of the questions: where its answers come from (source) and where
/// its records go (records), the console and the world it asks in. Unless a
/// mode gives others, answers are read from the console as a pipe gives
/// them and records go to the options file.
struct Dialogue {
  /// Console input from a file descriptor.
  Dialogue(int input_fd, Sink output) : in(input_fd, &out) { out.sink = output; }
  /// Console input from memory, in pieces of at most chunk bytes.
  Dialogue(std::string_view input, std::size_t chunk, Sink output) : in(input, chunk, &out) {
    out.sink = output;
  }
  /// Source and records may point into the dialogue itself.
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  Console out;
  Input in;
  OptionsFile file;
  std::string_view section = "start";  ///< the section being asked, for stops
  /// Why the run stopped, once it has: a person at a terminal who ended
  /// the input is told other words than the stop's report.
  std::optional<Cause> stopped_by;
  /// The first prompt line of the question being asked (a menu's title, not
  /// its last item; not an error line shown after a refused answer), for stops.
  std::string question;
  /// No prompt line was shown since the last answer: the next one starts a
  /// question.
  bool between_questions = true;
  /// The question being asked and its place in a loop (0 outside one).
  const Question* asking = nullptr;
  std::int32_t index = 0;
  /// What the question being asked shows beside its description, for a
  /// front end that draws it: the number in its prompt (a numbered one),
  /// and the values of the menu items offered where a section offers
  /// fewer than the menu holds (else empty).
  std::int32_t number_shown = 0;
  std::vector<std::int32_t> offered;
  /// Where existing-file questions look for the names given.
  const World* world = &file_system();
  /// The console read as a pipe gives answers, and the options file as the
  /// sink of records: the walk's own unless a mode gives others.
  ConsoleAnswers console_answers{*this};
  FileSink file_records{file};
  /// Where the walk's answers come from and where its records go; never
  /// null.
  AnswerSource* source = &console_answers;
  RecordSink* records = &file_records;
  /// What sets the length of the list being asked (CountedBy).
  std::string_view count_of;
};

/// The array a section makes for a list of count values: its memory taken
/// now in a run, so that a count beyond memory stops the run where it is
/// given; where the answers come from a file's records, which size each
/// list by its own values, none is taken by the count alone.
template <class T>
Array<T> list_array(const Dialogue& io, std::int32_t count) {
  if (io.source->sizes_lists()) return Array<T>::unallocated(count);
  return Array<T>(count);
}

}  // namespace textio
