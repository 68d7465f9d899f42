/*
 * Writes one record per call to an options file. Keywords, names and single integers are built as
 * a line in a string and sent whole; lists of numbers go through a fixed stack buffer, flushed as
 * it fills. In both paths end_record() comes after the last piece of the line, so it marks a
 * finished record.
 */
#include "textio/records.h"

#include <string>

#include "textio/line.h"
#include "textio/options_file.h"

namespace textio {

namespace {

/// Lists are written through a buffer of this size, so a record of any
/// length costs a fixed amount of memory.
constexpr std::size_t kChunk = 64 * 1024;

void write_line(OptionsFile& f, std::string& line) {
  f.write(line);
  f.end_record();
}

template <class T, std::size_t Width, class Format>
void write_list(OptionsFile& f, std::span<const T> values, Format format) {
  // An empty list is handed to empty_record, so it writes the same bytes as that record and the
  // loop below has at least one value.
  if (values.empty()) {
    empty_record(f);
    return;
  }
  char buf[kChunk];
  std::size_t n = 0;
  for (const T& v : values) {
    // A field is never split between two writes. With a Width of 11, say, each takes 12 bytes:
    // 5461 fields make 65532, and the next one flushes first.
    if (n + Width + 1 > kChunk) {
      f.write({buf, n});
      n = 0;
    }
    buf[n++] = ' ';
    // format gets no length: it must fill exactly Width characters, as n moves on by Width
    // whatever it wrote.
    format(v, buf + n);
    n += Width;
  }
  buf[n++] = '\r';
  if (n == kChunk) {
    f.write({buf, n});
    n = 0;
  }
  buf[n++] = '\n';
  f.write({buf, n});
  f.end_record();
}

}  // namespace

void key_record(OptionsFile& f, std::string_view keyword) {
  std::string line;
  LineBuilder b(line);
  b.text(keyword);
  b.end();
  write_line(f, line);
}

void int_record(OptionsFile& f, std::int32_t v) {
  std::string line;
  LineBuilder b(line);
  b.int32(v);
  b.end();
  write_line(f, line);
}

void long_record(OptionsFile& f, std::int64_t v) {
  std::string line;
  LineBuilder b(line);
  b.int64(v);
  b.end();
  write_line(f, line);
}

void real_record(OptionsFile& f, std::initializer_list<double> values) {
  // The span only borrows the list's array, which lives until this call returns.
  real_list_record(f, std::span<const double>(values.begin(), values.size()));
}

void real_list_record(OptionsFile& f, std::span<const double> values) {
  write_list<double, kRealWidth>(f, values, [](double x, char* out) { format_real(x, out); });
}

void int_list_record(OptionsFile& f, std::span<const std::int32_t> values) {
  write_list<std::int32_t, kIntWidth>(f, values,
                                      [](std::int32_t v, char* out) { format_int(v, out); });
}

void name_record(OptionsFile& f, const Name& name) {
  std::string line;
  LineBuilder b(line);
  b.text(name.full());
  b.end();
  write_line(f, line);
}

void empty_record(OptionsFile& f) {
  std::string line;
  LineBuilder(line).end();
  write_line(f, line);
}

}  // namespace textio
