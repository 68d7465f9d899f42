/*
 * Forwards records and remarks about them from the walk to io.records, which must point to a sink
 * before any of these calls. Nothing is buffered here, so the sink sees them in call order.
 */
#include "dialogue/write_record.h"

#include <utility>

namespace textio {

void key_record(Dialogue& io, std::string_view keyword) { io.records->key(keyword); }

void int_record(Dialogue& io, std::int32_t v) { io.records->int32(v); }

void long_record(Dialogue& io, std::int64_t v) { io.records->int64(v); }

void real_record(Dialogue& io, std::initializer_list<double> values) {
  // The span views the caller's temporary array, which ends with the calling expression; a sink
  // that keeps the values must copy them.
  io.records->reals(std::span<const double>(values.begin(), values.size()));
}

void real_list_record(Dialogue& io, std::span<const double> values) {
  io.records->real_list(values);
}

void int_list_record(Dialogue& io, std::span<const std::int32_t> values) {
  io.records->int_list(values);
}

void name_record(Dialogue& io, const Name& name) { io.records->name(name); }

void empty_record(Dialogue& io) { io.records->empty(); }

std::size_t records_written(const Dialogue& io) { return io.records->records(); }

void reading(Dialogue& io, std::string text) { io.records->reading(std::move(text)); }

void derived(Dialogue& io, const Derived& what, std::int64_t value) {
  io.records->derived(what, value);
}

void repeats(Dialogue& io, const Question& q, std::string listed) {
  io.records->repeats(q, std::move(listed));
}

}  // namespace textio
