/*
 * Gathers output in a string and, once that passes the limit, moves it to a temporary file that
 * send later reads back from the start.
 */
#include "app/held_output.h"

namespace app {

HeldOutput::~HeldOutput() {
  if (spill_ != nullptr) std::fclose(spill_);
}

void HeldOutput::write(std::string_view s) {
  if (spill_ == nullptr) {
    memory_.append(s);
    if (memory_.size() <= limit_) return;
    spill_ = std::tmpfile();
    if (spill_ == nullptr) return;  // no temporary file: keep it all in memory
    // s now views memory_, which must therefore stay alive until the fwrite below is done.
    s = memory_;
  }
  if (std::fwrite(s.data(), 1, s.size(), spill_) != s.size()) failed_ = true;
  if (s.data() == memory_.data()) std::string().swap(memory_);
}

bool HeldOutput::send(const textio::Sink& sink) {
  if (spill_ == nullptr) return textio::write_all(sink, memory_);
  if (failed_ || std::fflush(spill_) != 0) return false;
  std::rewind(spill_);
  char buf[64 * 1024];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, spill_);
    if (n > 0 && !textio::write_all(sink, std::string_view(buf, n))) return false;
    // A short read means the end of the file or an error; ferror tells which.
    if (n < sizeof buf) return std::ferror(spill_) == 0;
  }
}

}  // namespace app
