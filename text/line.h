#pragma once
/// The layout of every written line: a leading blank, items separated by one
/// blank (adjacent texts are joined), then carriage return and line feed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

inline constexpr std::size_t kIntWidth = 11;
inline constexpr std::size_t kLongWidth = 20;
inline constexpr std::size_t kRealWidth = 25;
inline constexpr std::string_view kLineEnd = "\r\n";

/// The 25-position field of a double.
void format_real(double x, char* out);
/// The same field laid out from x's shortest text (std::to_chars), when that
/// text has 17 significant digits: they are then the digits the field shows,
/// so no second conversion is needed. False otherwise, for format_real.
bool real_field_from_shortest(double x, std::string_view shortest, char* out);
/// A 4-byte integer right-aligned in its 11 positions, an 8-byte one in its
/// 20. The width follows from the type, so every value fits its field.
void format_int(std::int32_t v, char* out);
void format_int(std::int64_t v, char* out);
/// Other types are refused rather than converted: the field must be the
/// one of the value's own type.
template <class T>
void format_int(T v, char* out) = delete;

/// Appends the items of one line to a string.
class LineBuilder {
 public:
  explicit LineBuilder(std::string& out) : out_(out) {}
  void text(std::string_view s);
  void int32(std::int32_t v);
  void int64(std::int64_t v);
  void real(double x);
  /// The line end; a line without items is just the line end.
  void end() { out_.append(kLineEnd); }

 private:
  enum class Last { nothing, text, number };
  void separate(bool is_text);
  std::string& out_;
  Last last_ = Last::nothing;
};

inline void add_item(LineBuilder& b, std::string_view text) { b.text(text); }
inline void add_item(LineBuilder& b, std::int32_t v) { b.int32(v); }
inline void add_item(LineBuilder& b, std::int64_t v) { b.int64(v); }

/// One whole line of texts and integers, line end included.
template <class... Items>
std::string make_line(const Items&... items) {
  std::string line;
  LineBuilder b(line);
  (add_item(b, items), ...);
  b.end();
  return line;
}

/// A written line as a person saw it: without its leading blank and line
/// end.
constexpr std::string_view as_seen(std::string_view line) {
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace textio
