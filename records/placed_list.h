#pragma once
/// A record read again where it stands in its file, rather than held: a
/// long list is compared with, or read into values from, its own bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/record_reader.h"

namespace textio {

/// Reads want bytes, from `from` past at's first byte, into buf (from
/// memory, or read again from the file); false when fewer come.
bool bytes_at(const LineReader::Place& at, std::uint64_t from, char* buf, std::size_t want);
/// Whether bytes are those at offset past at's first byte (in memory, or
/// read again from the file); false too when the file cannot give them.
bool same_bytes_at(const LineReader::Place& at, std::uint64_t offset, std::string_view bytes);

/// Reads the list record at `at` into out, which takes exactly its count
/// of values. Only fields the answer reader would take as plain decimal
/// numbers are read so (digits, a point, a sign, an exponent, nothing
/// else); false when a field is anything else, the count differs or the
/// bytes cannot be read again: the caller then reads the list's text as
/// any answer's.
bool list_values_at(const LineReader::Place& at, std::span<double> out);
/// How many values the list record at `at` holds, by its length alone.
std::size_t list_length_at(const LineReader::Place& at);

}  // namespace textio
