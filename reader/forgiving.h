#pragma once
/// What a person at a terminal is told when a typed answer is not taken:
/// a value that cannot be read, text left over after the values, a name
/// longer than a name keeps. A pipe stops or reads on as it always has;
/// these words are for the person who types the answer again.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/allowed.h"
#include "reader/reader.h"
#include "text/stop.h"

namespace textio {

class Input;

/// What an answer into targets takes: "1 whole number", "25 numbers",
/// "a name", "no values (an empty line)".
std::string what_it_takes(std::span<const Target> targets);

/// The one line about a value that could not be read.
std::string unreadable(const Stop& stop, std::span<const Target> targets);

/// Why the answer just read from in into targets is not taken as typed:
/// text left over after its values (more than blanks, separators and a
/// comment; in.keep_dropped keeps what it was), a name cut to what a name
/// keeps, a value the choice does not allow (allowed, when given). The one
/// test of every mode that judges an answer before it is given: the
/// terminal's pre-filled line, the form, answers tried by key.
enum class Untaken { no, left_over, name_cut, not_allowed };
Untaken untaken(const Input& in, std::span<const Target> targets, const Allowed* allowed);

/// The lines about an answer read but not exactly as typed (text left
/// over, a name cut), with the likely mend; none when it was taken whole.
std::vector<std::string> not_taken(const Input& in, std::span<const Target> targets);

/// text up to a comment behind " ! " (or a "!" that starts it), which is
/// no left-over text: the labels of an answer file.
std::string_view before_comment(std::string_view text);

/// The values of targets of one answer, in an array, as they stand, to
/// put back when the answer is not taken.
class HeldValues {
 public:
  explicit HeldValues(std::span<const Target> targets);
  void restore(std::span<const Target> targets) const;

 private:
  using Values = std::variant<std::vector<std::int32_t>, std::vector<std::int64_t>,
                              std::vector<double>, std::vector<Name>>;
  std::vector<Values> values_;
};

}  // namespace textio
