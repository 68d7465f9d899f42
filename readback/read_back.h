#pragma once
/// Reading an options file back: the records in the order a run writes
/// them, along the branches its answers take, checked by the questions'
/// own rules. The explainer shows what it finds; the wizard continues or
/// revises a file from the answers it gives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readback/record_source.h"
#include "records/record_reader.h"
#include "sections/answers.h"

namespace app {

/// How far a reading got.
struct Reading {
  enum class Outcome { complete, ended, invalid };
  Outcome outcome = Outcome::complete;
  std::size_t lines = 0;      ///< lines read up to the end or the fault
  sections::Ended ended;      ///< where a file that ends early stops
  sections::Invalid invalid;  ///< the faulty line
};

/// Reads the whole file into a, telling listener each record; answers:
/// whether answer text is made.
Reading read_back(sections::Answers& a, textio::LineReader& lines, sections::Listener& listener,
                  bool answers);

/// For answers that are replayed, not shown: lists of reals answered with
/// the records' own digits, and, when the caller checks the bytes by writing
/// them again, their fields taken unchecked.
struct Replayed {
  bool record_form = false;
  bool exact_reals = true;
  /// A long list's answer may be left at its record's place, for a sink
  /// that takes it so (sections::AnswerSink::placed_answer).
  bool places = false;
  /// Receives the places of the real lists read unchecked (a file in memory
  /// or a regular file, read again where they stand).
  std::vector<textio::LineReader::Place>* unchecked = nullptr;
};
Reading read_back(sections::Answers& a, textio::LineReader& lines, sections::Listener& listener,
                  bool answers, Replayed how);

/// A file read back for its answers: the answer text, the file's name
/// first, and which described question wrote each record.
struct FileAnswers : sections::Listener {
  void record(const sections::Entry& e) override { records.push_back({e.key, e.index, e.line}); }
  void answers(std::string_view text) override { stream += text; }
  /// With keep_places, a list whose record can be read again is answered
  /// by its place (an empty line in stream): a long list's text is never
  /// made.
  bool placed_answer(std::size_t line, const textio::LineReader::Place& at) override {
    if (!keep_places) return false;
    placed.push_back({line + 1, at});
    return true;
  }
  bool keep_places = false;
  /// Lines count from the file's name, the first answer.
  void free_answer(std::size_t line) override { free.push_back(line + 1); }
  void answer_key(std::size_t line, const textio::Question& q, std::int32_t index) override {
    if (keys.size() < line + 2) keys.resize(line + 2);
    keys[line + 1] = Key{&q, index};
  }

  struct Line {
    std::string_view key;  ///< empty for a record no question writes alone
    std::int32_t index;    ///< the place in a loop, 0 outside one
    std::size_t line;
  };
  std::vector<Line> records;
  std::string stream;
  /// Lists answered by their records' places: the line of stream, and where
  /// the record stands.
  struct Placed {
    std::size_t line;
    textio::LineReader::Place at;
  };
  std::vector<Placed> placed;
  /// Counts the file leaves free (no list showed them): their lines of
  /// stream.
  std::vector<std::size_t> free;
  /// The question each line of stream answers, by line (the file's name
  /// first: no question is named for it here).
  struct Key {
    const textio::Question* question = nullptr;
    std::int32_t index = 0;
  };
  std::vector<Key> keys;
};

/// Reads bytes, the file named name, into into.
Reading read_answers(std::string_view bytes, std::string_view name, FileAnswers& into,
                     Replayed how = {});
/// The same from the file that lines reads.
Reading read_answers(textio::LineReader& lines, std::string_view name, FileAnswers& into,
                     Replayed how = {});

/// "NAME:LINE: message" when bytes, the file named name, read with every
/// check (each number in the wizard's own form too), hold a line the wizard
/// cannot have written; empty for a file without one. A reading that took
/// numbers unchecked calls it once, for the message of a faulty file.
std::string strict_fault(std::string_view bytes, std::string_view name);
/// The same for the file that lines reads from its start.
std::string strict_fault(textio::LineReader& lines, std::string_view name);

/// The whole of a file's bytes; false with the system's error number when
/// it cannot be read.
bool read_whole(std::string_view file, std::string& bytes, int& error);

/// The answers that make the wizard write the file again, its name as the
/// first answer, and the reading that made them: of a file held in memory,
/// or of the file that lines reads.
Reading answers_of(std::string_view bytes, std::string_view name, std::string& answers);
Reading answers_of(textio::LineReader& lines, std::string_view name, std::string& answers);

}  // namespace app
