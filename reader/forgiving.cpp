/*
 * Judges an answer after the reader has filled the targets, and words the reply to the person who
 * typed it. The reader leaves its traces in Input (the dropped text, the typed line, a cut name);
 * left_over sifts them, and both untaken and not_taken build on it, so verdict and words agree.
 * Input must have keep_dropped set before the reading, or there is no dropped text to judge. The
 * counts of values behind the wording come from the targets alone. HeldValues is made before a
 * reading and restored after one that is refused.
 */
#include "reader/forgiving.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "console/input.h"
#include "text/answer_text.h"
#include "text/name.h"

namespace textio {

namespace {

// A line end is not a blank here, but the \r of a line ended by \r\n is.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

/// Without the separators that give no value where they stand.
std::string_view trim_separators(std::string_view s) {
  const auto separator = [](char c) { return is_blank(c) || c == ',' || c == ';' || c == '/'; };
  while (!s.empty() && separator(s.front())) s.remove_prefix(1);
  while (!s.empty() && separator(s.back())) s.remove_suffix(1);
  return s;
}

// Only 1 takes the singular, so 0 reads as "0 values".
std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

/// Typed text in a message: between double quotes, control bytes escaped.
std::string typed(std::string_view s) { return "\"" + escaped(s, Escape::name) + "\""; }

struct Counts {
  std::size_t integers = 0;
  std::size_t reals = 0;
  std::size_t names = 0;
  std::size_t total() const { return integers + reals + names; }
};

// Tallies elements, not targets: one span of three doubles adds 3 to reals, an empty span adds
// nothing.
Counts count(std::span<const Target> targets) {
  Counts c;
  for (const Target& t : targets) {
    std::visit(
        [&c](const auto& span) {
          using T = typename std::remove_cvref_t<decltype(span)>::value_type;
          if constexpr (std::is_same_v<T, Name>) {
            c.names += span.size();
          } else if constexpr (std::is_same_v<T, double>) {
            c.reals += span.size();
          } else {
            // Both integer widths land here, as would any element type newly added to Target.
            c.integers += span.size();
          }
        },
        t);
  }
  return c;
}

/// The values now in the targets, as a person reads them: each when there
/// are few, else how many.
std::string values_read(std::span<const Target> targets) {
  // Up to four values are written out, five become "5 values". An element the answer left empty
  // keeps its former value and is shown with it.
  const std::size_t total = count(targets).total();
  if (total > 4) return plural(total, "value", "values");
  std::string s;
  for (const Target& t : targets) {
    std::visit(
        [&s](const auto& span) {
          for (const auto& v : span) {
            if (!s.empty()) s += ' ';
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Name>) {
              s += typed(v.trimmed());
            } else if constexpr (std::is_same_v<T, double>) {
              s += real_answer(v);
            } else {
              s += std::to_string(v);
            }
          }
        },
        t);
  }
  return s;
}

/// 1,000 or -100,000,000 or 1,234.5: a number written with thousands
/// separators. 1,2 or 10,0 are lists, not such a number.
bool thousands(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  // The fraction must be digits only, so 1,234.5,6 is refused; commas are then checked in the
  // whole part alone.
  if (const std::size_t point = s.find('.'); point != std::string_view::npos) {
    const std::string_view fraction = s.substr(point + 1);
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos) return false;
    s = s.substr(0, point);
  }
  const std::size_t comma = s.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma > 3) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Commas must stand at the first one and every fourth place after it: in 1,000,000 at 1 and 5.
    const bool at_comma = i >= comma && (i - comma) % 4 == 0;
    if (at_comma ? s[i] != ',' : (s[i] < '0' || s[i] > '9')) return false;
  }
  // The last group must be full. For 1,234 this is 5 - 1 = 4, which passes; for 10,0 it is 4 - 2 =
  // 2, a list.
  return (s.size() - comma) % 4 == 0;
}

/// The answer with the separators taken out of every word that is a number
/// written with thousands separators; empty when no word is one. A comma
/// after such a word separates it from the next value and stays.
std::string without_thousands(std::string_view answer) {
  // A comma does not end a word, since it may belong to the number.
  const auto word_end = [](char c) { return is_blank(c) || c == ';'; };
  std::string mended;
  bool any = false;
  std::size_t i = 0;
  while (i < answer.size()) {
    if (word_end(answer[i])) {
      mended += answer[i++];
      continue;
    }
    std::size_t end = i;
    while (end < answer.size() && !word_end(answer[end])) ++end;
    // Commas at the word's end are set aside before the test and put back after it: "1,000, 2"
    // becomes "1000, 2".
    std::size_t word_end_at = end;
    while (word_end_at > i && answer[word_end_at - 1] == ',') --word_end_at;
    if (const std::string_view word = answer.substr(i, word_end_at - i); thousands(word)) {
      any = true;
      for (const char ch : word)
        if (ch != ',') mended += ch;
      mended += answer.substr(word_end_at, end - word_end_at);
    } else {
      mended += answer.substr(i, end - i);
    }
    i = end;
  }
  // Empty tells mend that there is nothing to suggest, even though the loop has copied the answer.
  return any ? mended : std::string();
}

// Picks one remedy, the most specific first: quote a lone name, then drop thousands separators,
// then just say what the question takes. An answer that already opens with a quote is not quoted
// again, as its quotes would become part of the name. A comment is cut off first, so my file !
// input suggests 'my file'.
std::string mend(std::string_view line, std::span<const Target> targets) {
  const Counts c = count(targets);
  const std::string_view answer = trim_blanks(before_comment(line));
  if (c.total() == 1 && c.names == 1 && !answer.empty() && answer.front() != '\'' &&
      answer.front() != '"')
    return "A name that holds / , ; or a blank must be quoted: " + quoted_answer(answer);
  if (c.integers + c.reals > 0) {
    if (const std::string mended = without_thousands(answer); !mended.empty())
      return "Write numbers without thousands separators: " + escaped(mended, Escape::name);
  }
  return "This question takes " + what_it_takes(targets) + ".";
}

}  // namespace

std::string_view before_comment(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '!') continue;
    // The mark must stand alone, with a blank or the text's edge on both sides: "5 ! count" gives
    // "5 ", while "a!b" and "!x" stay whole.
    const bool after_blank = i == 0 || is_blank(text[i - 1]);
    const bool before_blank = i + 1 == text.size() || is_blank(text[i + 1]);
    if (after_blank && before_blank) return text.substr(0, i);
  }
  return text;
}

// Kinds are summed over the targets and listed in a fixed order, whatever order they are typed in.
std::string what_it_takes(std::span<const Target> targets) {
  const Counts c = count(targets);
  if (c.total() == 0) return "no values (an empty line)";
  std::vector<std::string> parts;
  if (c.integers > 0) parts.push_back(plural(c.integers, "whole number", "whole numbers"));
  if (c.reals > 0) parts.push_back(plural(c.reals, "number", "numbers"));
  if (c.names == 1) parts.push_back("a name");
  if (c.names > 1) parts.push_back(plural(c.names, "name", "names"));
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Three kinds give "1 whole number, 2 numbers and a name".
    if (i > 0) s += i + 1 == parts.size() ? " and " : ", ";
    s += parts[i];
  }
  return s;
}

// The item's number is given only when there is more than one value to tell apart. The reader
// stops on a bad quote or repeat count without passing a text, hence the wording for an empty one.
std::string unreadable(const Stop& stop, std::span<const Target> targets) {
  const std::size_t total = count(targets).total();
  std::string s = "Could not read ";
  if (total > 1) {
    s += "item " + std::to_string(stop.item);
    if (!stop.text.empty()) s += " (" + typed(stop.text) + ")";
  } else {
    s += stop.text.empty() ? std::string("the answer") : typed(stop.text);
  }
  s += ": ";
  switch (stop.misread) {
    case Misread::integer: s += "not a whole number"; break;
    case Misread::overflow: s += "a whole number out of range"; break;
    case Misread::real: s += "not a number"; break;
    case Misread::quoted: s += "a closing quote must be followed by a blank, a comma or the line end"; break;
    case Misread::zero_repeat: s += "a repeat count of 0"; break;
    // Repeats the reader's kMaxRepeat in words; the two must change together.
    case Misread::repeat_overflow: s += "a repeat count above 200000000"; break;
    case Misread::none: s += stop.message; break;
  }
  return s + ". This question takes " + what_it_takes(targets) + ".";
}

namespace {

/// The text left over after an answer's values, when it is more than
/// blanks, separators and a comment (else empty).
std::string_view left_over(const Input& in) {
  // dropped_text is also set by a lone comma or a comment, so the text itself is looked at again.
  // " , ! sizes" leaves nothing, while ", 4" is returned with its comma, as typed. The result
  // views in.dropped and lasts only until that changes.
  if (!in.dropped_text) return {};
  const std::string_view left = trim_blanks(before_comment(in.dropped));
  return trim_separators(left).empty() ? std::string_view{} : left;
}

}  // namespace

// The first reason found wins, in the order not_taken uses. The range is tested only for a single
// 32-bit integer, on the value now in the target: with kYesNo, 2 gives not_allowed. not_taken has
// no line for that case, so the caller must word it.
Untaken untaken(const Input& in, std::span<const Target> targets, const Allowed* allowed) {
  if (!left_over(in).empty()) return Untaken::left_over;
  if (in.name_cut) return Untaken::name_cut;
  if (allowed != nullptr && targets.size() == 1)
    if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0]);
        v != nullptr && v->size() == 1 && !allowed->contains((*v)[0]))
      return Untaken::not_allowed;
  return Untaken::no;
}

std::vector<std::string> not_taken(const Input& in, std::span<const Target> targets) {
  std::vector<std::string> lines;
  const std::string_view left = left_over(in);
  if (!left.empty()) {
    const std::string_view line = trim_blanks(in.typed_line);
    std::string said;
    // Here values_read would pass off the targets' former values as typed.
    if (!line.empty() && line.front() == '/') {
      said = "Not taken: a slash ends the answer, so nothing was read and " + typed(left) +
             " was left over.";
    } else if (count(targets).total() == 0) {
      // No mend follows, as it would only say again that the line should be empty.
      said = "Not taken: " + typed(left) + " was left over; this question takes an empty line.";
      lines.push_back(said);
      return lines;
    } else {
      // Two whole numbers answered with 1 2 3 give: 1 2 read, "3" left over.
      said = "Not taken: " + values_read(targets) + " read, " + typed(left) + " left over.";
    }
    lines.push_back(said);
    // typed_line is empty when the line's start was no longer in the buffer; the mend then works
    // from the left-over text.
    lines.push_back(mend(line.empty() ? left : line, targets));
    return lines;
  }
  if (in.name_cut) {
    /// The limit counts bytes, which a letter beyond ASCII has more of
    /// (in UTF-8): said, or a name of 40 letters would seem under it.
    const bool wide = std::any_of(in.typed_line.begin(), in.typed_line.end(),
                                  [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    // long_name counts the bytes typed, not those kept, and is the largest when several names were
    // cut.
    lines.push_back("Not taken: the name has " + std::to_string(in.long_name) + " bytes" +
                    (wide ? " (a letter beyond ASCII may take more than one)" : "") +
                    "; a name keeps at most " + std::to_string(kNameLength) + " bytes.");
  }
  return lines;
}

HeldValues::HeldValues(std::span<const Target> targets) {
  values_.reserve(targets.size());
  for (const Target& t : targets) {
    std::visit(
        [this](const auto& span) {
          using T = typename std::remove_cvref_t<decltype(span)>::value_type;
          // An empty span still adds an empty vector, so that index i here and in the targets mean
          // the same question.
          values_.emplace_back(std::vector<T>(span.begin(), span.end()));
        },
        t);
  }
}

// Expects the targets it was made from, in the same order. Another element type makes std::get
// throw, and a span shorter than the held one would be written past its end.
void HeldValues::restore(std::span<const Target> targets) const {
  for (std::size_t i = 0; i < targets.size() && i < values_.size(); ++i) {
    std::visit(
        [&](const auto& span) {
          using T = typename std::remove_cvref_t<decltype(span)>::value_type;
          const auto& held = std::get<std::vector<T>>(values_[i]);
          std::copy(held.begin(), held.end(), span.begin());
        },
        targets[i]);
  }
}

}  // namespace textio
