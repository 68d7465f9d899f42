#pragma once
/// Answer text as the answer reader takes it, and bytes as people are shown
/// them. The reader, the line editor, name completion and the explainer
/// all use these, so that what one writes or splits the others read alike.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

namespace answer_text_detail {
/// One table for both sets, built from one list of bytes.
struct ByteSets {
  bool separates[256] = {};
  bool ends_unquoted[256] = {};
  constexpr ByteSets() {
    for (const char c : {' ', '\t', '\r', '\n', ',', ';'}) {
      separates[static_cast<unsigned char>(c)] = true;
      ends_unquoted[static_cast<unsigned char>(c)] = true;
    }
    ends_unquoted[static_cast<unsigned char>('/')] = true;
  }
};
inline constexpr ByteSets kByteSets;
}  // namespace answer_text_detail

/// Bytes that separate the values of an answer: blank, tab, carriage
/// return, line feed, comma and semicolon. (A comma or semicolon with no
/// value before it also stands for an empty value.)
constexpr bool separates_values(char c) {
  return answer_text_detail::kByteSets.separates[static_cast<unsigned char>(c)];
}

/// Bytes that end an unquoted value: the separators, and the slash, which
/// ends the whole answer.
constexpr bool ends_unquoted_value(char c) {
  return answer_text_detail::kByteSets.ends_unquoted[static_cast<unsigned char>(c)];
}

/// A name as an answer that the reader takes back exactly: in single
/// quotes, a quote inside written twice. (The reader drops line ends inside
/// quotes, so a name holding a line feed does not come back whole.)
std::string quoted_answer(std::string_view name);

/// s as one shell word: in single quotes, each quote inside as '\''; a
/// word holding control bytes in $'...' with them as \xNN, so that none
/// reaches the terminal raw.
std::string shell_quoted(std::string_view s);

/// A whole number as an answer.
void append_int(std::string& out, std::int64_t v);

/// The shortest text that the reader turns back into exactly v, or the
/// reader's words for the values without digits: NaN, Infinity, -Infinity.
void append_real(std::string& out, double v);
std::string real_answer(double v);
/// The same text made in buf, which holds kRealText bytes.
inline constexpr std::size_t kRealText = 32;
std::string_view real_text(double v, char* buf);

/// How bytes are shown.
enum class Escape {
  /// Inside double quotes in a message: control bytes and bytes from 0x7f
  /// up as \xNN, a double quote and a backslash after a backslash.
  message,
  /// A name as typed: control bytes and DEL as \xNN, the rest as it is.
  name,
  /// Every byte as two lower-case hex digits, nothing else.
  hex,
};
void append_escaped(std::string& out, std::string_view bytes, Escape how);
std::string escaped(std::string_view bytes, Escape how);

}  // namespace textio
