/*
 * Decides whether a run may write over a named file. may_overwrite lets the file under revision
 * pass, then has existing_file describe what is there and takes an empty description as nothing to
 * lose. Otherwise the description is shown and a yes-or-no question settles it.
 */
#include "app/overwrite.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/read_back.h"
#include "textio/answer_text.h"
#include "textio/question.h"
#include "textio/questions.h"

namespace app {

namespace {

constexpr std::string_view kOverwriteLines[] = {
    "Overwrite it? (0 = no, give another name; 1 = yes)"};
constexpr std::string_view kOverwriteError =
    "Error: Unrecognized response. Answer with 0 = False or 1 = True.";

std::string lines_of(std::size_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

// Two spellings of one file, such as opts.txt and ./opts.txt, match through the file system. When
// equivalent fails it returns false, so the names count as different.
bool same_file(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
}

}  // namespace

std::string existing_file(std::string_view name) {
  struct stat st {};
  const std::string path(name);
  // A directory, a device or an empty file gives an empty result, and may_overwrite then asks
  // nothing.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return {};
  std::string said = "The file " + textio::escaped(name, textio::Escape::name) + " exists";
  std::string bytes;
  int error = 0;
  // A file that cannot be read still gives a sentence, so the question is asked all the same.
  if (!read_whole(name, bytes, error)) return said + ".";
  std::string answers;
  const Reading r = answers_of(bytes, name, answers);
  switch (r.outcome) {
    case Reading::Outcome::complete:
      return said + ": a complete options file of " + lines_of(r.lines) + ".";
    case Reading::Outcome::ended:
      return said + ": an options file of " + lines_of(r.lines) + " that ends early.";
    case Reading::Outcome::invalid:
      break;
  }
  return said + ": " + std::to_string(st.st_size) + " bytes, not an options file.";
}

bool may_overwrite(textio::Dialogue& io, std::string_view name, std::string_view own) {
  if (!own.empty() && same_file(name, own)) return true;
  const std::string what = existing_file(name);
  if (what.empty()) return true;
  textio::remark(io, what);
  std::int32_t overwrite = 0;
  textio::ask_choice(io, overwrite, kOverwriteLines, textio::kYesNo, kOverwriteError);
  return overwrite == 1;
}

}  // namespace app
