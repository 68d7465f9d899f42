#pragma once
/// Answers held as the values they are, each under the question that asks
/// it (and its place in a loop), with where it came from. Reading a file
/// back fills a table in its one walk; a revision puts its settings in it
/// and walks once more to write, each question taking its value straight
/// into its fields. Text is made of an answer only where a person sees it
/// or where it was typed as text (a --set).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "reader/reader.h"
#include "records/record_reader.h"
#include "text/name.h"

namespace textio {

struct Question;

/// Where an answer came from.
struct Origin {
  enum class Kind {
    typed,    ///< text a person typed (a --set, a form's box): read as the wizard reads it
    set,      ///< the same, given by --set
    record,   ///< a record of the file: the record at `line`
    implied,  ///< the file by what it does not hold (a no that writes no keyword)
    free,     ///< a count no record shows: any value would write the same
  };
  Kind kind = Kind::typed;
  std::size_t line = 0;  ///< record: the line of the record that holds it
};

/// A list that stands in a record of a file, read from there when asked:
/// a long list is never held.
struct ListInRecord {
  LineReader::Place at;
  std::size_t count = 0;
};

/// One answer as the values it holds.
struct TypedAnswer {
  using Value = std::variant<std::monostate,             ///< none yet
                             std::int64_t,               ///< one whole number
                             std::vector<double>,        ///< numbers, in order (one to a list)
                             std::vector<std::int32_t>,  ///< a list of whole numbers
                             Name,                       ///< a name
                             ListInRecord,               ///< a list where its record stands
                             std::string>;               ///< text, read as typed
  Value value;
  Origin origin;

  bool empty() const { return std::holds_alternative<std::monostate>(value); }
};

/// The answer as a line the wizard reads (no line end): what a person
/// would type for it; a list in a record in that record's own digits.
std::string answer_text(const TypedAnswer& a);

/// Fills targets with the answer's values when they are exactly as many,
/// of the kinds the targets take; false when they are not (the caller then
/// reads the answer's text as the wizard would, with the wizard's verdict).
bool fill_targets(const TypedAnswer& a, std::span<const Target> targets);

/// A question's name among the answers: its key, and inside a loop (a start
/// per group) the key, a dot and the place in the loop ("key.2").
std::string key_name(const Question& q, std::int32_t index);
std::string key_name(std::string_view key, std::int32_t index);

/// Answers by question, in the order first given. A question goes by its
/// key name: two descriptions of one key (the same question asked on two
/// branches) share its answer.
class AnswerTable {
 public:
  /// The answer to q at index, null when there is none.
  const TypedAnswer* find(const Question& q, std::int32_t index) const;
  TypedAnswer* find(const Question& q, std::int32_t index);
  /// Puts an answer in place of any the question had.
  void put(const Question& q, std::int32_t index, TypedAnswer a);
  /// The answer under a key name ("key", "key.2"), null when none.
  const TypedAnswer* find(const std::string& key) const;

  struct Entry {
    std::string key;  ///< key_name of the question
    const Question* question = nullptr;
    std::int32_t index = 0;
    TypedAnswer answer;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
  std::map<std::string, std::size_t, std::less<>> at_;
};

}  // namespace textio
