#pragma once
/// A stop ends the run early. It is thrown where the failure is found and
/// caught by the run, which prints the diagnostic and returns the exit
/// status to its caller; nothing below the entry point calls exit.

#include <string>
#include <string_view>

namespace textio {

/// Why the run stopped. The diagnostic is built from this, never from the
/// wording of the message.
enum class Cause {
  bad_answer,           ///< a value of the answer cannot be read; item names it
  end_of_input,         ///< standard input ended while an answer was awaited
  cannot_open,          ///< the options file can be neither opened nor created
  read_only,            ///< the options file could be opened only for reading
  cannot_write,         ///< the system refused a record
  cannot_close,         ///< the system reported a failure when the file was closed
  no_memory_for_array,  ///< an array of the run state cannot be had
  no_memory_for_input,  ///< the input buffer cannot grow to hold one long value
  no_memory,            ///< any other memory
};

/// What was wrong with a value that could not be read.
enum class Misread { none, integer, overflow, real, quoted, zero_repeat, repeat_overflow };

struct Stop {
  Cause cause = Cause::bad_answer;
  std::string message;   ///< the message line after the error prefix
  int item = 0;          ///< failing value within its answer, 0 when none
  int error_number = 0;  ///< the system's error, for the memory form
  /// The value that could not be read, as typed (its start when long), for
  /// the person at a terminal who is asked again.
  std::string text;
  Misread misread = Misread::none;

  /// 1 when memory ran out, 2 for everything else.
  int status() const {
    switch (cause) {
      case Cause::no_memory_for_array:
      case Cause::no_memory_for_input:
      case Cause::no_memory:
        return 1;
      default:
        return 2;
    }
  }
};

/// A value that cannot be read; item is counted from 1 within the answer.
[[noreturn]] void stop_bad_answer(Misread misread, std::string message, int item,
                                  std::string_view text = {});
[[noreturn]] void stop_end_of_input();
/// A failure of the options file (open, write, close).
[[noreturn]] void stop_on_options_file(Cause cause, std::string message);
/// The memory stop: exit status 1, with the system's description.
[[noreturn]] void stop_out_of_memory(Cause cause, int error_number);

}  // namespace textio
