#pragma once
/// A walk's records: to the sink it was given, else to the options file.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "text/name.h"

namespace textio {

void key_record(Dialogue& io, std::string_view keyword);
void int_record(Dialogue& io, std::int32_t v);
void long_record(Dialogue& io, std::int64_t v);
/// One to four doubles.
void real_record(Dialogue& io, std::initializer_list<double> values);
void real_list_record(Dialogue& io, std::span<const double> values);
void int_list_record(Dialogue& io, std::span<const std::int32_t> values);
void name_record(Dialogue& io, const Name& name);
void empty_record(Dialogue& io);

/// The line of the last record written.
std::size_t records_written(const Dialogue& io);

/// How a person reads the last record, where the number alone says less;
/// only a walk over a file's records keeps it.
void reading(Dialogue& io, std::string text);
/// A value the answers imply and no record holds; only a walk over a
/// file's records keeps it.
void derived(Dialogue& io, const Derived& what, std::int64_t value);
/// The next record writes an earlier answer again where no question asks
/// for it (q: its field and, as subject, what it must hold; listed: how a
/// listing names it); a walk over a file's records checks that the file
/// holds that same value there.
void repeats(Dialogue& io, const Question& q, std::string listed);

/// While it lives, a list asked in io has its length set by `by` (a field
/// name), which a walk over a file names when a list has another length.
class CountedBy {
 public:
  CountedBy(Dialogue& io, std::string_view by) : io_(io), was_(io.count_of) { io.count_of = by; }
  /// The same with the count as the answers give it, which may be below 1.
  CountedBy(Dialogue& io, std::string_view by, std::int64_t want) : CountedBy(io, by) {
    io.source->count_wanted(want);
  }
  ~CountedBy() { io_.count_of = was_; }
  CountedBy(const CountedBy&) = delete;
  CountedBy& operator=(const CountedBy&) = delete;

 private:
  Dialogue& io_;
  std::string_view was_;
};

}  // namespace textio
