/*
 * Compares or reads a list record from its own bytes, which lie in memory or in a file read again
 * at their offset. Memory is used where it stands, while a file is fetched through bytes_at() in
 * bounded pieces. pread() leaves the descriptor's position alone, so a reader going through the
 * same file is not disturbed.
 */
#include "records/placed_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "text/line.h"

namespace textio {

bool bytes_at(const LineReader::Place& at, std::uint64_t from, char* buf, std::size_t want) {
  // Nothing is measured against at.length here, so the caller keeps from + want within the record.
  const std::uint64_t offset = at.offset + from;
  if (at.memory != nullptr) {
    std::memcpy(buf, at.memory + offset, want);
    return true;
  }
  if (at.fd < 0) return false;
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(at.fd, buf + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

/// One field, its blanks around it taken off, as a plain decimal number:
/// read whole by std::from_chars and finite, it is [-]digits[.digits]
/// [e[sign]digits], which the answer reader reads to the same value.
bool plain_real(const char* b, const char* e, double& v) {
  while (b != e && *b == ' ') ++b;
  while (e != b && e[-1] == ' ') --e;
  // The scan must end exactly at e: "1.5D+00" stops at the D, "+1.5" does not start, and "1e999"
  // is out of range. "Infinity" is read, and isfinite() refuses it.
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  return b != e && r.ec == std::errc{} && r.ptr == e && std::isfinite(v);
}

}  // namespace

bool same_bytes_at(const LineReader::Place& at, std::uint64_t offset, std::string_view bytes) {
  if (at.memory != nullptr) {
    // Subtracting after the first test cannot wrap round, as adding offset and size could.
    if (offset > at.length || bytes.size() > at.length - offset) return false;
    return std::memcmp(at.memory + at.offset + offset, bytes.data(), bytes.size()) == 0;
  }
  char buf[1 << 16];
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), sizeof buf);
    if (!bytes_at(at, offset, buf, n)) return false;
    if (std::memcmp(buf, bytes.data(), n) != 0) return false;
    bytes.remove_prefix(n);
    offset += n;
  }
  return true;
}

std::size_t list_length_at(const LineReader::Place& at) {
  const std::size_t step = kRealWidth + 1;
  return at.length % step == 0 ? at.length / step : static_cast<std::size_t>(-1);
}

bool list_values_at(const LineReader::Place& at, std::span<double> out) {
  const std::size_t step = kRealWidth + 1;
  if (at.length % step != 0 || at.length / step != out.size()) return false;
  std::size_t i = 0;
  const auto fields = [&](const char* p, std::size_t n) {
    // The loop ends only when p meets end exactly, so n must be a multiple of step. Values before
    // a refused field are already in out.
    for (const char* const end = p + n; p != end; p += step)
      if (*p != ' ' || !plain_real(p + 1, p + step, out[i++])) return false;
    return true;
  };
  if (at.memory != nullptr) return fields(at.memory + at.offset, at.length);
  /// Whole fields at a time, about 64 KiB.
  const std::size_t chunk = std::max<std::size_t>(1, (64 * 1024) / step) * step;
  // With fields of 26 bytes a piece has 2520 of them, 65520 bytes, so no field is split between
  // two reads.
  std::vector<char> buf(std::min(chunk, at.length));
  for (std::size_t done = 0; done < at.length;) {
    const std::size_t want = std::min(chunk, at.length - done);
    if (!bytes_at(at, done, buf.data(), want) || !fields(buf.data(), want)) return false;
    done += want;
  }
  return true;
}

}  // namespace textio
