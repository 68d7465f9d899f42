#include "readback/read_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "readback/record_walk.h"
#include "sections/flow.h"
#include "sections/run_questions.h"
#include "sections/slips.h"
#include "text/answer_text.h"
#include "text/stop.h"

namespace app {

namespace {

using sections::Answers;
using sections::Listener;
using sections::RecordSource;

void records_in_order(Answers& a, RecordSource& b) {
  using namespace sections;
  for (const Section s : kOrder) {
    if (!asked(s, a)) continue;
    b.section(name(s));
    read_section(s, a, b);
  }
  b.end_of_file();
  b.flush();
}

}  // namespace

Reading read_back(Answers& a, textio::LineReader& lines, Listener& listener, bool answers) {
  return read_back(a, lines, listener, answers, Replayed{});
}

Reading read_back(Answers& a, textio::LineReader& lines, Listener& listener, bool answers,
                  Replayed how) {
  RecordSource b(lines, listener, answers, how.record_form, how.exact_reals);
  b.collect_unchecked(how.unchecked);
  if (how.places) b.offer_places();
  Reading r;
  try {
    records_in_order(a, b);
    r.outcome = Reading::Outcome::complete;
  } catch (const sections::Ended& e) {
    r.outcome = Reading::Outcome::ended;
    r.ended = e;
  } catch (const sections::Invalid& e) {
    r.outcome = Reading::Outcome::invalid;
    r.invalid = e;
  } catch (const textio::Stop& stop) {
    /// The walk takes memory for a list by the count an earlier record
    /// gives, before the list is read: a count beyond what memory holds
    /// is that list's fault, not a crash.
    r.outcome = Reading::Outcome::invalid;
    r.invalid = sections::Invalid{
        b.line() + 1, "the count the records before give to the list here cannot be held in "
                      "memory (" + stop.message + ")"};
  }
  r.lines = r.outcome == Reading::Outcome::invalid ? r.invalid.line : lines.number();
  return r;
}

Reading read_answers(std::string_view bytes, std::string_view name, FileAnswers& into,
                     Replayed how) {
  /// The answers take about as many bytes as the records they write: held
  /// in one piece from the start, a long stream is not copied as it grows.
  into.stream.clear();
  into.stream.reserve(bytes.size() + 4096);
  textio::LineReader lines(bytes);
  return read_answers(lines, name, into, how);
}

Reading read_answers(textio::LineReader& lines, std::string_view name, FileAnswers& into,
                     Replayed how) {
  into.stream.clear();
  into.stream += textio::quoted_answer(name);
  into.stream += '\n';
  Answers a;
  return read_back(a, lines, into, true, how);
}

std::string strict_fault(std::string_view bytes, std::string_view name) {
  textio::LineReader lines(bytes);
  return strict_fault(lines, name);
}

std::string strict_fault(textio::LineReader& lines, std::string_view name) {
  Listener checked;
  Answers a;
  const Reading r = read_back(a, lines, checked, false);
  if (r.outcome != Reading::Outcome::invalid) return {};
  return std::string(name) + ":" + std::to_string(r.invalid.line) + ": " + r.invalid.message;
}

bool read_whole(std::string_view file, std::string& bytes, int& error) {
  const int fd = ::open(std::string(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  /// Room for the whole file at once: never a copy as it grows.
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.reserve(bytes.size() + static_cast<std::size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

Reading answers_of(std::string_view bytes, std::string_view name, std::string& answers) {
  textio::LineReader lines(bytes);
  return answers_of(lines, name, answers);
}

Reading answers_of(textio::LineReader& lines, std::string_view name, std::string& answers) {
  /// Gathers the answer text as the records are read.
  class Collect : public Listener {
   public:
    explicit Collect(std::string& into) : into_(into) {}
    void answers(std::string_view text) override { into_ += text; }

   private:
    std::string& into_;
  };
  answers = textio::quoted_answer(name) + "\n";
  Collect collect(answers);
  Answers a;
  return read_back(a, lines, collect, true);
}

}  // namespace app
