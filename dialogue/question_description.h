#pragma once
/// A question described once: what the wizard shows when it asks, what it
/// accepts, where the answer goes and which records it gives. Asking,
/// reading a file back and listing it all take their words from one
/// description, so none of them can drift from the others.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "reader/allowed.h"
#include "records/record_reader.h"

namespace textio {

enum class Again { all, none };

enum class Kind {
  choice,         ///< one integer from a set; refused values are asked again
  yes_no,         ///< a choice of 0 or 1 (a few take anything but 1 as no)
  existing_file,  ///< a name that must exist; fills file_name
  value,          ///< numbers or a list, taken as typed
  name,           ///< a name, taken as typed
};

/// A key record and what it says.
struct Keyword {
  std::string_view word;
  std::string_view meaning;
};

/// One item of a menu: the number typed for it and what it stands for.
struct MenuItem {
  std::int32_t value;
  std::string_view words;
  /// Blanks its console line carries after the words ("(1) beds ").
  std::string_view pad = {};
};

/// A question's menu: its items, and how the terminal shows them.
struct Menu {
  std::span<const MenuItem> items;
  /// The items are written inside a prompt line ("(1) random or (2)
  /// specified", "(0/1)"), not each on a line of its own.
  bool in_prompt = false;
  /// What stands before each item's "(n)" on its line.
  std::string_view indent;
  /// Lines shown after the items, what the last one goes on to say.
  std::span<const std::string_view> after;
};

inline constexpr MenuItem kNoYesItems[] = {{0, "no"}, {1, "yes"}};
/// The menu of a yes/no question, written in its prompt ("(0/1)",
/// "(0=no, 1=yes)").
inline constexpr Menu kNoYes{.items = kNoYesItems, .in_prompt = true};

/// An answer the prompt's words call the default ("1= yes (default)").
struct SaidDefault {
  std::int32_t value;
  /// Whether it is one: a front end may offer it to be taken as it is.
  /// The wizard itself never answers for the person: an empty line is no
  /// answer, whatever the words say.
  bool holds;
};

/// Lines the wizard writes after an answer: a note, or a caution that
/// holds whatever the answers (not a likely slip, which warn() raises).
struct Note {
  /// The answer that writes it; empty: any answer.
  std::optional<std::int32_t> answer;
  std::span<const std::string_view> lines;
  /// Written as prompt lines, so the next question starts with them: a
  /// stop there names their first line.
  bool starts_next = false;
  /// What else it takes, in words, where more than this answer decides
  /// that it is written ("with dip data"): the section tests that itself.
  std::string_view when;
};

struct Question;

/// A key record that stands where a choice's integer record would and
/// shows its answer (the keyword of a count only that answer asks for):
/// the answer's own record then comes later, right before the record of
/// `record_before`; where no key record stands, the integer record never
/// holds that answer.
struct ShownByKey {
  const Keyword* key;
  std::int32_t value;             ///< the answer the key record shows
  const Question* record_before;  ///< the question whose record follows it
};
struct Derived;

struct Question {
  /// What the answer goes by: the field it fills when no other question
  /// fills that field, else a name that tells the questions apart.
  std::string_view key;
  std::string_view field;  ///< the run state's field (fields, blank-separated)
  Kind kind = Kind::value;
  /// Lines shown once before its prompt, as the start of the question (a
  /// stop names the first); listings name it by its prompt.
  std::span<const std::string_view> lead;
  /// Its prompt lines, a menu's items not among them. With `numbered`,
  /// the first line shows a number between lines[0] and lines[1], and the
  /// rest follow from lines[2].
  std::span<const std::string_view> lines;
  bool numbered = false;
  /// The answers it offers, shown after its prompt lines or inside them.
  Menu menu;
  std::optional<SaidDefault> said_default;
  /// What the wizard writes after an answer of it (note()).
  std::span<const Note> notes;
  Allowed allowed = kAnyInt;  ///< choice questions; a section may narrow it
  std::string_view error;     ///< the line written for a refused answer
  Again again = Again::all;   ///< what is shown again after a refusal
  /// The record that holds the answer's value, when one does.
  std::optional<Record> record;
  /// The key records its answer may give, in the order the section uses them.
  std::span<const Keyword> keywords;
  /// An answer of several named values: their names in the order typed,
  /// by which a listing labels each value ("xmin -2000, xmax 5000").
  std::span<const std::string_view> parts;
  /// What the question is about, where its prompt does not say ("Do you
  /// want to:"); a listing names it beside the prompt.
  std::string_view subject;
  /// Where its keyword shows the answer and its integer record only writes
  /// the same answer again: how a listing names that integer record.
  std::string_view written_again;
  /// The question whose answer decides that this one's key records are
  /// written, when it is not this one (a keyword that only introduces the
  /// value that follows): the records go by that question's key.
  const Question* keywords_shown_by = nullptr;
  /// A count that no record holds: the length of this question's list, the
  /// next record, tells it.
  const Question* length_of = nullptr;
  /// The answer each of its keywords shows, where every answer writes one
  /// and not the keyword's place from 1 (a no written as a keyword of its own).
  std::span<const std::int32_t> keyword_answers;
  /// A key record standing first that shows the answer (ShownByKey).
  const ShownByKey* shown_by_key = nullptr;
  /// A count no record holds, asked before records that do not show it:
  /// its answer waits for the next list, whose length tells it (that list
  /// takes any length, the lists after it as many), shown there as this
  /// derived value. With no such list the count held before stands (1 when
  /// below 1), an answer the file leaves free.
  const Derived* shown_by_list = nullptr;
  /// Its record is followed at once by the empty record that ends the file,
  /// which no question asks: the answer stands only once both do.
  bool ends_the_file = false;
};

/// How listings and messages name the question: its first prompt line
/// without blanks at either end, a shown number standing as N.
std::string listing(const Question& q);

/// The listing's name of q: listing(q) with q's subject, in parentheses
/// before the prompt's closing colon.
std::string listing_with_subject(const Question& q);

/// "prompt: answer" as a listing shows it; a prompt that ends in its own
/// "." ":" or "?" takes no colon more. A prompt cut short ("...") keeps
/// the colon: the dots mark the cut, not the prompt's end.
std::string answered(std::string_view prompt, std::string_view answer);

/// values labelled by their parts' names ("xmin -2000, xmax 5000"), or ""
/// when there is not one name a value.
std::string parts_text(std::span<const std::string_view> parts, std::span<const double> values);

/// A value the answers imply but no record holds: how a listing tells what
/// it is and what it means for the questions that use it.
struct Derived {
  std::string_view name;  ///< the run state's field
  std::string_view what;  ///< what it counts, after the number
  /// What follows from it, "{}" standing for the value; may be empty.
  std::string_view meaning;
};

/// "7 model parameters (nparams): ... 7 values ...".
std::string derived_text(const Derived& d, std::int64_t value);

/// q's menu item for value, null when it has none.
const MenuItem* menu_item(const Question& q, std::int32_t value);

/// "6  Multi-bend fault": an answer read by q's menu item for it; the
/// number alone where there is none.
std::string menu_reading(const Question& q, std::int32_t value);

/// The question's key record i.
inline std::string_view keyword(const Question& q, std::size_t i = 0) { return q.keywords[i].word; }

}  // namespace textio
