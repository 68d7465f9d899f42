/*
 * Turns numbers, names and raw bytes into text, some for the answer reader to parse back, some for
 * people or a shell to read. Doubles pass through one formatter, so the view, appending and string
 * forms agree. No state is kept between calls, and the appending forms leave what the string
 * already holds.
 */
#include "text/answer_text.h"

#include <charconv>
#include <cmath>

namespace textio {

std::string quoted_answer(std::string_view name) {
  std::string s;
  s.reserve(name.size() + 2);
  s += '\'';
  for (const char c : name) {
    s += c;
    if (c == '\'') s += '\'';
  }
  s += '\'';
  return s;
}

// For a finite value the view points into buf, so it must not outlive it. The longest shortest
// form has 24 characters, as in -2.2250738585072014e-308, so to_chars has room.
std::string_view real_text(double v, char* buf) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  const auto r = std::to_chars(buf, buf + kRealText, v);
  return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_real(std::string& out, double v) {
  char buf[kRealText];
  out.append(real_text(v, buf));
}

std::string real_answer(double v) {
  std::string s;
  append_real(s, v);
  return s;
}

void append_escaped(std::string& out, std::string_view bytes, Escape how) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index before kHex.
    const auto c = static_cast<unsigned char>(ch);
    bool as_hex = false;
    switch (how) {
      case Escape::hex:
        out += kHex[c >> 4];
        out += kHex[c & 15];
        continue;
      case Escape::message:
        if (c == '"' || c == '\\') {
          out += '\\';
          out += ch;
          continue;
        }
        as_hex = c < 0x20 || c >= 0x7f;
        break;
      case Escape::name:
        // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable.
        as_hex = c < 0x20 || c == 0x7f;
        break;
    }
    if (as_hex) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

std::string escaped(std::string_view bytes, Escape how) {
  std::string s;
  append_escaped(s, bytes, how);
  return s;
}

std::string shell_quoted(std::string_view s) {
  bool control = false;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    control = control || c < 0x20 || c == 0x7f;
  }
  if (control) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string q = "$'";
    for (const char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || c == 0x7f) {
        // Inside $'...' a \x takes at most two hex digits, so a digit that follows stays itself.
        q += "\\x";
        q += kHex[c >> 4];
        q += kHex[c & 15];
      } else if (c == '\'' || c == '\\') {
        q += '\\';
        q += ch;
      } else {
        q += ch;
      }
    }
    return q + "'";
  }
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

}  // namespace textio
