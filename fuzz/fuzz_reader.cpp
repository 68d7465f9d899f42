// Fuzzes the answer reader on arbitrary bytes, for every mix of target kinds
// and counts, and the number fields that records write.
//
// Input layout: byte 0 picks the number of targets (1 to 4); one byte per
// target picks its kind (low 2 bits) and its count (next 4 bits: 0 to 15);
// one byte picks the piece size the input is handed over in; the rest is
// what is typed. Up to three answers are read in turn from that text.
//
// Each input runs twice, in pieces of the chosen size and one byte at a
// time; both runs must fill the same values, stop with the same message at
// the same item and leave the same bytes unread. The one-byte run also checks
// that an answer never fetches input beyond what it consumed.
// Every double read is written as a record field, which must be laid out
// as from snprintf's digits and read back unchanged. Every piece of the
// text between separators is converted as an integer and as a double, and
// must give what the C library's reading gives (number_reference.h).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/input.h"
#include "reader/reader.h"
#include "tests/number_reference.h"
#include "text/convert.h"
#include "text/line.h"
#include "text/name.h"
#include "text/stop.h"

namespace {

enum class Kind { int32, int64, real, name };

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_reader: %s\n", what);
    std::abort();
  }
}

struct Shape {
  std::vector<std::pair<Kind, std::size_t>> targets;
  std::size_t chunk = 1;
};

using Values = std::variant<std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<double>,
                            std::vector<textio::Name>>;

/// A marker value of each type, different from one element to the next.
template <class Number>
void mark(Number& x, std::uint64_t m) {
  std::memcpy(&x, &m, sizeof x);
}
void mark(textio::Name& x, std::uint64_t m) { x = textio::Name(std::to_string(m)); }

/// Storage for the targets of one answer, filled with a marker value so
/// that a value left unchanged shows.
struct Storage {
  explicit Storage(const Shape& shape) {
    std::uint64_t marker = 0xA5A5A5A5A5A5A5A5u;
    auto next = [&] { return marker += 0x9E3779B97F4A7C15u; };
    for (const auto& [kind, count] : shape.targets) {
      switch (kind) {
        case Kind::int32: values.emplace_back(std::vector<std::int32_t>(count)); break;
        case Kind::int64: values.emplace_back(std::vector<std::int64_t>(count)); break;
        case Kind::real: values.emplace_back(std::vector<double>(count)); break;
        case Kind::name: values.emplace_back(std::vector<textio::Name>(count)); break;
      }
      std::visit([&](auto& v) { for (auto& x : v) mark(x, next()); }, values.back());
    }
    for (auto& v : values)
      list.push_back(std::visit([](auto& vec) { return textio::Target(std::span(vec)); }, v));
  }
  /// The bytes of every value, to compare runs (NaNs included).
  std::string bytes() const {
    std::string s;
    for (const auto& v : values)
      std::visit(
          [&](const auto& vec) {
            s.append(reinterpret_cast<const char*>(vec.data()), vec.size() * sizeof vec[0]);
          },
          v);
    return s;
  }
  std::vector<Values> values;
  std::vector<textio::Target> list;
};

struct Outcome {
  std::vector<std::string> values;             ///< target bytes after each answer
  std::vector<std::vector<Values>> snapshots;  ///< the targets after each answer
  std::string stop;                            ///< message and item of a stop
  std::string unread;                          ///< input left after the last answer
};

std::string drain(textio::Input& in) {
  std::string s;
  while (!in.at_eof()) {
    s.append(in.pos(), in.end());
    in.set_pos(in.end());
  }
  return s;
}

Outcome read_all(const Shape& shape, std::string_view text, std::size_t chunk) {
  Outcome o;
  textio::Input in(text, chunk);
  Storage s(shape);
  try {
    for (int answer = 0; answer < 3; ++answer) {
      textio::read_answer(in, s.list);
      if (chunk == 1) require(in.pos() == in.end(), "an answer fetched input it did not consume");
      o.values.push_back(s.bytes());
      o.snapshots.push_back(s.values);
    }
  } catch (const textio::Stop& stop) {
    require(stop.status() == 2, "a reader stop with a status other than 2");
    require(stop.cause == textio::Cause::bad_answer || stop.cause == textio::Cause::end_of_input,
            "a reader stop that is not about the answer");
    require(!stop.message.empty(), "a stop without a message");
    o.values.push_back(s.bytes());
    o.snapshots.push_back(s.values);
    o.stop = stop.message + "#" + std::to_string(stop.item);
  }
  o.unread = drain(in);
  return o;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// The record field of a double is laid out as the reference lays it out,
/// and reads back as the same double.
void check_real_field(double x) {
  char field[textio::kRealWidth + 1];
  textio::format_real(x, field);
  require(std::string_view(field, textio::kRealWidth) == textio::reference_field(x),
          "a double field differs from the one laid out from snprintf's digits");
  field[textio::kRealWidth] = '\n';
  textio::Input in(std::string_view(field, sizeof field), sizeof field);
  double back = 0;
  textio::read_values(in, back);
  if (std::isnan(x)) {
    require(std::isnan(back), "NaN did not read back as NaN");
  } else {
    require(same_bits(x, back), "a double field did not read back exactly");
  }
}

template <class Int>
void check_int_field(Int v, std::size_t width) {
  char field[textio::kLongWidth + 1];
  field[width] = '#';
  textio::format_int(v, field);
  require(field[width] == '#', "an integer field is wider than its width");
  const std::string digits = std::to_string(v);
  require(std::string_view(field, width) == std::string(width - digits.size(), ' ') + digits,
          "an integer field differs from its digits right-aligned");
}

void check_field(std::int32_t v) { check_int_field(v, textio::kIntWidth); }
void check_field(std::int64_t v) { check_int_field(v, textio::kLongWidth); }
void check_field(double v) { check_real_field(v); }
void check_field(const textio::Name&) {}

void check_fields(const std::vector<Values>& values) {
  for (const auto& v : values)
    std::visit([](const auto& vec) { for (const auto& x : vec) check_field(x); }, v);
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '/';
}

template <class Int>
void check_integer(std::string_view token) {
  const auto want = textio::reference_integer<Int>(token);
  Int got = 0;
  require(textio::to_integer(token, got) == want.result, "an integer judged unlike the C library");
  require(want.result != textio::Conversion::ok || got == want.value, "an integer unlike the C library's");
}

/// One piece of the text between separators, converted as every kind of
/// number; rest is the text from the piece on, for the in-place readers.
void check_conversions(std::string_view token, std::string_view rest) {
  if (token.size() > textio::kReferenceMaxLength) return;
  check_integer<std::int32_t>(token);
  check_integer<std::int64_t>(token);
  const std::optional<double> want = textio::reference_real(token);
  double got = 0;
  const bool ok = textio::to_real(token, got);
  require(ok == want.has_value(), "a double judged unlike the C library");
  require(!ok || same_bits(got, *want), "a double unlike the C library's");
  // Read in place, a number must be the whole piece and have its value.
  double in_place = 0;
  const std::size_t n = textio::leading_real(rest, in_place);
  if (n > 0 && n < rest.size() && is_separator(rest[n])) {
    require(n == token.size(), "a double read in place is not the whole piece");
    require(ok && same_bits(in_place, got), "a double read in place unlike the whole piece");
  }
  std::int32_t int_in_place = 0;
  const std::size_t m = textio::leading_integer(rest, int_in_place);
  if (m > 0 && m < rest.size() && is_separator(rest[m])) {
    std::int32_t whole = 0;
    require(m == token.size() && textio::to_integer(token, whole) == textio::Conversion::ok &&
                whole == int_in_place,
            "an integer read in place unlike the whole piece");
  }
}

void check_all_conversions(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && !is_separator(text[j])) ++j;
    if (j > i) check_conversions(text.substr(i, j - i), text.substr(i));
    i = j + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return -1;
  Shape shape;
  const std::size_t ntargets = 1 + (data[0] & 3u);
  if (size < 2 + ntargets) return -1;
  for (std::size_t t = 0; t < ntargets; ++t) {
    const std::uint8_t b = data[1 + t];
    const Kind kind = static_cast<Kind>(b & 3u);
    std::size_t count = (b >> 2) & 15u;
    if (kind == Kind::name) count &= 3u;
    shape.targets.emplace_back(kind, count);
  }
  const std::uint8_t c = data[1 + ntargets];
  shape.chunk = c >= 128 ? std::size_t{1} << 20 : 1 + c % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2 + ntargets,
                              size - 2 - ntargets);

  const Outcome pieces = read_all(shape, text, shape.chunk);
  const Outcome bytewise = read_all(shape, text, 1);
  require(pieces.stop == bytewise.stop, "the stop depends on how the input arrives");
  require(pieces.values == bytewise.values, "the values depend on how the input arrives");
  require(pieces.unread == bytewise.unread, "the input consumed depends on how it arrives");
  for (const auto& v : pieces.snapshots) check_fields(v);
  check_all_conversions(text);
  return 0;
}
