#pragma once
/// The eight record kinds of the options file. Each writes one complete
/// line; large lists go out in pieces so no whole record is held at once.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "text/name.h"

namespace textio {

class OptionsFile;

void key_record(OptionsFile& f, std::string_view keyword);
void int_record(OptionsFile& f, std::int32_t v);
void long_record(OptionsFile& f, std::int64_t v);
/// One to four doubles.
void real_record(OptionsFile& f, std::initializer_list<double> values);
/// Lists go out in pieces of at most chunk bytes (smaller in tests, to
/// place the record's end on every side of a piece's end).
inline constexpr std::size_t kListChunk = 64 * 1024;
void real_list_record(OptionsFile& f, std::span<const double> values,
                      std::size_t chunk = kListChunk);
void int_list_record(OptionsFile& f, std::span<const std::int32_t> values,
                     std::size_t chunk = kListChunk);
void name_record(OptionsFile& f, const Name& name);
void empty_record(OptionsFile& f);

}  // namespace textio
