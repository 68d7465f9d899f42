#include "text/stop.h"

#include <utility>

namespace textio {

void stop_bad_answer(Misread misread, std::string message, int item, std::string_view text) {
  /// A pasted value may be long; its start is enough to find it by.
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  throw Stop{Cause::bad_answer, std::move(message), item, 0, std::move(shown), misread};
}

void stop_end_of_input() { throw Stop{Cause::end_of_input, "End of file", 0, 0}; }

void stop_on_options_file(Cause cause, std::string message) {
  throw Stop{cause, std::move(message), 0, 0};
}

void stop_out_of_memory(Cause cause, int error_number) {
  throw Stop{cause, "Allocation would exceed memory limit", 0, error_number};
}

}  // namespace textio
