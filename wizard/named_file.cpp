#include "wizard/named_file.h"

#include <sys/stat.h>

#include <new>

#include "readback/read_back.h"
#include "text/answer_text.h"
#include "wizard/command_line.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options";

std::string refusal(std::string_view file) {
  return std::string(kProgram) + ": no argument is taken: " + std::string(file) + "\n" +
         wizard_usage();
}

}  // namespace

std::string about_named_file(std::string_view file, std::string_view wizard) {
  struct stat st{};
  if (::stat(std::string(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refusal(file);
  std::string bytes;
  int error = 0;
  FileAnswers answers;
  Reading r;
  try {
    if (!read_whole(file, bytes, error)) return refusal(file);
    r = read_answers(bytes, file, answers);
  } catch (const std::bad_alloc&) {
    return refusal(file);
  }
  /// An empty file holds no record: nothing shows it is an options file.
  if (r.outcome == Reading::Outcome::invalid || r.lines == 0) return refusal(file);
  /// The name as the shell takes it back, so that no control byte in it
  /// reaches the terminal raw.
  const std::string name = textio::shell_quoted(file);
  const std::string head = std::string(kProgram) + ": no argument is taken; " + name;
  if (r.outcome == Reading::Outcome::complete)
    return head + " is a complete options file (" + std::to_string(r.lines) +
           " lines). To run it again with answers changed:\n  " + std::string(wizard) +
           " --from " + name + " [--set KEY=VALUE]...\n";
  return head + " is the options file of a run that stopped after line " +
         std::to_string(r.lines) + ", in section " + std::string(r.ended.section) +
         ". To continue it:\n  " + std::string(wizard) + " --continue " + name + "\n";
}

}  // namespace app
