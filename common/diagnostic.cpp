/*
 * Builds the multi-line text of a stop from its cause and the place in the dialogue where it
 * happened. The cause picks a position line and the innermost frame, and whether the position is
 * empty then decides which of two headings is written. The outer frames follow from the place
 * alone.
 */
#include "common/diagnostic.h"

#include <cstring>

namespace app {

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::string diagnostic(const textio::Stop& stop, const Where& where) {
  using textio::Cause;
  const std::string item = std::to_string(stop.item);
  const std::string file = "the options file '" + std::string(where.file_name) + "'";
  const std::string question = quoted(where.question);
  const std::string section(where.section);
  const std::string at_file =
      "At section " + section + " (options file '" + std::string(where.file_name) + "')";

  std::string position;  // empty for the operating-system form
  std::string frame;
  switch (stop.cause) {
    case Cause::bad_answer:
      position = "At item " + item + " of the answer to " + question + " in section " + section +
                 " (console input)";
      frame = "reading the answer, item " + item;
      break;
    case Cause::end_of_input:
      position = "At the answer to " + question + " in section " + section + " (console input)";
      frame = "reading the answer";
      break;
    case Cause::cannot_open:
      position = at_file;
      frame = "opening " + file;
      break;
    case Cause::read_only:
    case Cause::cannot_write:
      position = at_file;
      frame = "writing to " + file;
      break;
    case Cause::cannot_close:
      position = at_file;
      frame = "closing " + file;
      break;
    // The three memory causes leave position empty on purpose, which sends them to the strerror
    // heading below. A new cause must set frame here, and position too unless error_number holds a
    // system error to be shown.
    case Cause::no_memory_for_array:
      frame = "creating an array for the answer to " + question;
      break;
    case Cause::no_memory_for_input:
      frame = "reading the answer to " + question;
      break;
    case Cause::no_memory:
      frame = "asking " + question;
      break;
  }

  std::string d;
  if (position.empty()) {
    d += "Operating system error: " + std::string(std::strerror(stop.error_number)) + "\n" +
         stop.message + "\n";
  } else {
    d += position + "\nRuntime error: " + stop.message + "\n";
  }
  d += "\nError termination. Backtrace:\n";
  d += "#0  " + frame + "\n";
  // Numbers shift when no question is known: with one, the frames are #0 action, #1 question, #2
  // section, #3 run; without one, section is #1 and run #2.
  int n = 1;
  if (!where.question.empty()) d += "#" + std::to_string(n++) + "  question " + question + "\n";
  d += "#" + std::to_string(n++) + "  section " + section + "\n";
  d += "#" + std::to_string(n) + "  run of the options wizard\n";
  return d;
}

}  // namespace app
