#pragma once
/// Output that must not go out before the input is read to its end: the
/// answers of --answers are read by a wizard that overwrites the very file
/// being read. Held in memory up to a limit, beyond it in an unnamed
/// temporary file, so memory stays bounded whatever the file holds.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "textio/console.h"

namespace app {

class HeldOutput {
 public:
  explicit HeldOutput(std::size_t memory_limit = std::size_t{1} << 20) : limit_(memory_limit) {}
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  void write(std::string_view s);
  /// Everything written, in order; false when the sink or the temporary
  /// file failed.
  bool send(const textio::Sink& sink);

 private:
  std::size_t limit_;
  std::string memory_;
  std::FILE* spill_ = nullptr;
  bool failed_ = false;
};

}  // namespace app
