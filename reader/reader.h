#pragma once
/// The answer reader: fills the targets of one question from the input by
/// the list rules (separators, empty values, slash, repeat counts), then
/// drops the rest of the line. A value that cannot be read stops the run.

#include <cstdint>
#include <span>
#include <variant>

#include "text/name.h"

namespace textio {

class Input;

/// Consecutive values of one type; a single field is a run of one.
using Target = std::variant<std::span<std::int32_t>, std::span<std::int64_t>, std::span<double>,
                            std::span<Name>>;

inline Target target(std::int32_t& v) { return std::span<std::int32_t>(&v, 1); }
inline Target target(std::int64_t& v) { return std::span<std::int64_t>(&v, 1); }
inline Target target(double& v) { return std::span<double>(&v, 1); }
inline Target target(Name& v) { return std::span<Name>(&v, 1); }
inline Target target(std::span<std::int32_t> v) { return v; }
inline Target target(std::span<double> v) { return v; }

/// Reads one answer into the targets, in order. With no values to read it
/// consumes one line.
void read_answer(Input& in, std::span<const Target> targets);

/// Drops what is left of the current line, its line end included.
void discard_line(Input& in);

template <class... Fields>
void read_values(Input& in, Fields&... fields) {
  const Target targets[] = {target(fields)...};
  read_answer(in, targets);
}

}  // namespace textio
