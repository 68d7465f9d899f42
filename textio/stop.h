#pragma once
/// A stop ends the run early. It is thrown where the failure is found and
/// caught by the run, which prints the diagnostic and returns the exit
/// status to its caller; nothing below the entry point calls exit.

#include <string>

namespace textio {

enum class Stream { none, console_input, options_file };

struct Stop {
  int status = 2;              ///< 2: unreadable answer, end of input, file; 1: memory
  std::string message;         ///< the message line after the error prefix
  Stream stream = Stream::none;
  std::string os_error;        ///< set for the operating-system form (memory)
  int item = 0;                ///< failing value within its answer, 0 when none
};

/// Stops for the reader; item is counted from 1 within the answer.
[[noreturn]] void stop_on_input(std::string message, int item);
/// Stops for the options file (open, write, close).
[[noreturn]] void stop_on_options_file(std::string message);
/// The memory stop: exit status 1, with the system's description.
[[noreturn]] void stop_out_of_memory(int error_number);

}  // namespace textio
