/*
 * Turns each kind of failure into a thrown Stop, so no call here returns.
 */
#include "textio/stop.h"

#include <cstring>
#include <utility>

namespace textio {

void stop_on_input(std::string message, int item) {
  throw Stop{2, std::move(message), Stream::console_input, {}, item};
}

void stop_on_options_file(std::string message) {
  throw Stop{2, std::move(message), Stream::options_file, {}, 0};
}

void stop_out_of_memory(int error_number) {
  // The system's text is copied into os_error, so later strerror calls cannot change it.
  throw Stop{1, "Allocation would exceed memory limit", Stream::none, std::strerror(error_number),
             0};
}

}  // namespace textio
