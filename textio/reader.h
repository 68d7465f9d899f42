#pragma once
/// The answer reader: fills the targets of one question from the input by
/// the list rules (separators, empty values, slash, repeat counts), then
/// drops the rest of the line. A value that cannot be read stops the run.

#include <cstddef>
#include <cstdint>
#include <span>

#include "textio/name.h"

namespace textio {

class Input;

enum class Kind { int32, int64, real, name };

/// count consecutive values of one kind, starting at first.
struct Target {
  Kind kind;
  void* first;
  std::size_t count;
};

inline Target target(std::int32_t& v) { return {Kind::int32, &v, 1}; }
inline Target target(std::int64_t& v) { return {Kind::int64, &v, 1}; }
inline Target target(double& v) { return {Kind::real, &v, 1}; }
inline Target target(Name& v) { return {Kind::name, &v, 1}; }
inline Target target(std::span<std::int32_t> v) { return {Kind::int32, v.data(), v.size()}; }
inline Target target(std::span<double> v) { return {Kind::real, v.data(), v.size()}; }

/// Reads one answer into the targets, in order. With no values to read it
/// consumes one line.
void read_answer(Input& in, std::span<const Target> targets);

template <class... Fields>
void read_values(Input& in, Fields&... fields) {
  const Target targets[] = {target(fields)...};
  read_answer(in, targets);
}

}  // namespace textio
