#include "dialogue/write_record.h"

#include <utility>

#include "records/records.h"

namespace textio {

void key_record(Dialogue& io, std::string_view keyword) {
  if (io.records != nullptr) return io.records->key(keyword);
  key_record(io.file, keyword);
}

void int_record(Dialogue& io, std::int32_t v) {
  if (io.records != nullptr) return io.records->int32(v);
  int_record(io.file, v);
}

void long_record(Dialogue& io, std::int64_t v) {
  if (io.records != nullptr) return io.records->int64(v);
  long_record(io.file, v);
}

void real_record(Dialogue& io, std::initializer_list<double> values) {
  if (io.records != nullptr) return io.records->reals(std::span<const double>(values.begin(), values.size()));
  real_record(io.file, values);
}

void real_list_record(Dialogue& io, std::span<const double> values) {
  if (io.records != nullptr) return io.records->real_list(values);
  real_list_record(io.file, values);
}

void int_list_record(Dialogue& io, std::span<const std::int32_t> values) {
  if (io.records != nullptr) return io.records->int_list(values);
  int_list_record(io.file, values);
}

void name_record(Dialogue& io, const Name& name) {
  if (io.records != nullptr) return io.records->name(name);
  name_record(io.file, name);
}

void empty_record(Dialogue& io) {
  if (io.records != nullptr) return io.records->empty();
  empty_record(io.file);
}

std::size_t records_written(const Dialogue& io) {
  return io.records != nullptr ? io.records->records() : io.file.records();
}

void reading(Dialogue& io, std::string text) {
  if (io.records != nullptr) io.records->reading(std::move(text));
}

void derived(Dialogue& io, const Derived& what, std::int64_t value) {
  if (io.records != nullptr) io.records->derived(what, value);
}

void repeats(Dialogue& io, const Question& q, std::string listed) {
  if (io.records != nullptr) io.records->repeats(q, std::move(listed));
}

}  // namespace textio
