/*
 * Settles whether a named file may be written over, asking the user only when there is something
 * to lose. The file is examined and read back to see whether it is a complete options file, one
 * that ends early or something else, and that finding is put into words for the question. An empty
 * description means that nothing need be asked.
 */
#include "common/overwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "dialogue/question_description.h"
#include "dialogue/question_kinds.h"
#include "readback/read_back.h"
#include "text/answer_text.h"

namespace app {

namespace {

constexpr std::string_view kOverwriteLines[] = {
    "Overwrite it? (0 = no, give another name; 1 = yes)"};
constexpr std::string_view kOverwriteError =
    "Error: Unrecognized response. Answer with 0 = False or 1 = True.";

std::string lines_of(std::size_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

}  // namespace

bool same_file(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::error_code error;
  // Catches two spellings of one file, such as "a.txt" and "./a.txt". With the error argument a
  // failed lookup gives false instead of throwing.
  return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
}

Existing existing(std::string_view name, bool streamed) {
  struct stat st {};
  const std::string path(name);
  // Folders, devices and empty files count as not existing here, just like a missing name.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return {};
  // From here on the file exists even if it can't be opened or read; what then stays empty and
  // existing_file says only that it exists.
  Existing e{.exists = true};
  Reading r;
  if (streamed) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return e;
    {
      textio::LineReader lines(fd);
      sections::Listener none;
      sections::Answers a;
      r = read_back(a, lines, none, false, Replayed{.exact_reals = false});
      // A read error could otherwise pass for a file that ends early. The enclosing block ends the
      // reader before its descriptor is closed.
      if (lines.error() != 0) r.outcome = Reading::Outcome::invalid;
    }
    ::close(fd);
  } else {
    std::string bytes;
    int error = 0;
    if (!read_whole(name, bytes, error)) return e;
    std::string answers;
    r = answers_of(bytes, name, answers);
  }
  e.options_file = r.outcome != Reading::Outcome::invalid;
  switch (r.outcome) {
    case Reading::Outcome::complete:
      e.what = "a complete options file of " + lines_of(r.lines);
      break;
    case Reading::Outcome::ended:
      e.what = "an options file of " + lines_of(r.lines) + " that ends early";
      break;
    case Reading::Outcome::invalid:
      e.what = std::to_string(st.st_size) + " bytes, not an options file";
      break;
  }
  return e;
}

std::string existing_file(std::string_view name) {
  const Existing e = existing(name);
  if (!e.exists) return {};
  const std::string said = "The file " + textio::escaped(name, textio::Escape::name) + " exists";
  return e.what.empty() ? said + "." : said + ": " + e.what + ".";
}

bool may_overwrite(textio::Dialogue& io, std::string_view name, std::string_view own) {
  // The run's own file is overwritten without asking; an empty own means there is none to compare.
  if (!own.empty() && same_file(name, own)) return true;
  const std::string what = existing_file(name);
  if (what.empty()) return true;
  textio::remark(io, what);
  std::int32_t overwrite = 0;
  textio::ask_choice(io, overwrite, kOverwriteLines, textio::kYesNo, kOverwriteError);
  return overwrite == 1;
}

}  // namespace app
