#include "records/records.h"

#include <string>
#include <vector>

#include "records/options_file.h"
#include "text/line.h"

namespace textio {

namespace {

void write_line(OptionsFile& f, const std::string& line) {
  f.write(line);
  f.end_record();
}

/// Writes a list record through a buffer of chunk bytes, so a record of any
/// length costs a fixed amount of memory. Room for the line end is kept
/// with every element, so the buffer never holds more than chunk bytes.
template <std::size_t Width, class T, class Format>
void write_list(OptionsFile& f, std::span<const T> values, std::size_t chunk, Format format) {
  /// A trial that keeps no text takes the record as written: formatting a
  /// list of a million values would cost as much as the run's reading.
  if (!f.text_needed()) {
    f.end_record();
    return;
  }
  if (values.empty()) {
    empty_record(f);
    return;
  }
  if (chunk < 1 + Width + kLineEnd.size()) chunk = 1 + Width + kLineEnd.size();
  std::vector<char> buf(chunk);
  std::size_t n = 0;
  for (const T& v : values) {
    if (n + 1 + Width + kLineEnd.size() > chunk) {
      f.write({buf.data(), n});
      n = 0;
    }
    buf[n++] = ' ';
    format(v, buf.data() + n);
    n += Width;
  }
  kLineEnd.copy(buf.data() + n, kLineEnd.size());
  n += kLineEnd.size();
  f.write({buf.data(), n});
  f.end_record();
}

}  // namespace

void key_record(OptionsFile& f, std::string_view keyword) { write_line(f, make_line(keyword)); }

void int_record(OptionsFile& f, std::int32_t v) { write_line(f, make_line(v)); }

void long_record(OptionsFile& f, std::int64_t v) { write_line(f, make_line(v)); }

void real_record(OptionsFile& f, std::initializer_list<double> values) {
  real_list_record(f, std::span<const double>(values.begin(), values.size()));
}

void real_list_record(OptionsFile& f, std::span<const double> values, std::size_t chunk) {
  f.list_begins(values.size() * (1 + kRealWidth));
  write_list<kRealWidth>(f, values, chunk, [](double x, char* out) { format_real(x, out); });
}

void int_list_record(OptionsFile& f, std::span<const std::int32_t> values, std::size_t chunk) {
  write_list<kIntWidth>(f, values, chunk, [](std::int32_t v, char* out) { format_int(v, out); });
}

void name_record(OptionsFile& f, const Name& name) { write_line(f, make_line(name.full())); }

void empty_record(OptionsFile& f) { write_line(f, make_line()); }

}  // namespace textio
