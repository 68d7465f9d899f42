#pragma once
/// Console output: lines are collected and handed to the system before the
/// next answer is read, at a stop and at the end of the run.

#include <string>
#include <string_view>

namespace textio {

/// Where bytes go: a file descriptor, or a string (tests, fuzzing); with
/// neither, nowhere: a console of a walk that shows nothing (write_all
/// there fails, as to any sink that takes nothing).
struct Sink {
  int fd = -1;
  std::string* text = nullptr;
  bool nowhere() const { return fd < 0 && text == nullptr; }
};

/// Writes all of data; false when the system refused part of it.
bool write_all(const Sink& sink, std::string_view data);

struct Console {
  Sink sink;
  std::string pending;  ///< written lines not yet handed to the sink

  /// Queues one complete line (its line end included).
  void put_line(std::string_view line) { pending.append(line); }
  void flush();
};

}  // namespace textio
