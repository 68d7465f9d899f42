#pragma once
/// Output that must not go out before the input is read to its end: the
/// answers of --answers are read by a wizard that overwrites the very file
/// being read. Held in memory up to a limit, beyond it in an unnamed
/// temporary file, so memory stays bounded whatever the file holds.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"

namespace app {

/// The temporary file could not be made, written or read back: the output
/// cannot be held. The message says so, for standard error.
struct HoldFailed {
  std::string message;
};

/// Where temporary files go: $TMPDIR when it is set and not empty, else /tmp.
std::string temporary_folder();

class HeldOutput {
 public:
  explicit HeldOutput(std::size_t memory_limit = std::size_t{1} << 20,
                      std::string folder = temporary_folder())
      : limit_(memory_limit), folder_(std::move(folder)) {}
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  /// Throws HoldFailed when the output passes the memory limit and no
  /// temporary file can be made, or the file cannot be written.
  void write(std::string_view s);
  /// Everything written, in order; false when the sink failed. Throws
  /// HoldFailed when the temporary file cannot be read back.
  bool send(const textio::Sink& sink);
  /// Everything written, in order, in pieces to put; stops at the first
  /// piece put refuses and returns false.
  bool send(const std::function<bool(std::string_view)>& put);
  /// Bytes from to to of what was written, the same way; more may be
  /// written after.
  bool send(std::size_t from, std::size_t to, const std::function<bool(std::string_view)>& put);
  /// The same, straight to the descriptor fd (-1: none) when the bytes
  /// stand in the temporary file: the kernel copies them, never through this
  /// process. Otherwise, or for what the system will not copy so, put.
  bool send(std::size_t from, std::size_t to, int fd,
            const std::function<bool(std::string_view)>& put);
  /// How many bytes were written.
  std::size_t size() const { return size_; }

  /// What was written, to be read again (as input to a walk of the
  /// dialogue): in memory, or from the start of the temporary file, whose
  /// descriptor is given (-1: all of it is in memory). The descriptor is
  /// the held output's own; a send() after reading it starts over.
  std::string_view in_memory() const { return memory_; }
  int rewound_descriptor();

 private:
  [[noreturn]] void fail(const char* what) const;

  std::size_t limit_;
  std::string folder_;
  std::string memory_;
  std::FILE* spill_ = nullptr;
  std::size_t size_ = 0;
};

/// The descriptor a sink writes to, for HeldOutput::send to copy to
/// directly; -1 when the sink is a string.
inline int direct_fd(const textio::Sink& sink) { return sink.text == nullptr ? sink.fd : -1; }

/// Grows piece, the values not yet written to a HeldOutput, for n bytes
/// more after used: as values come, up to 64 KiB, so that a short file's
/// lists cost no more than they hold and a long one's pass through memory
/// the caches keep. False when it is full: it is to be written out first.
bool grow_piece(std::string& piece, std::size_t used, std::size_t n);

}  // namespace app
