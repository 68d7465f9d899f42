/*
 * Answers the questions from a file of records instead of from a person, so that the ordinary
 * section code can run over an existing file. Each question is announced by asking, and answer
 * then reads its record into the caller's targets. When the section code goes on to write that
 * answer, the write is only counted. taken_ counts records read and written_ counts records the
 * code would write; once they are level and nothing is waiting, the source is told to commit.
 */
#include "sections/record_walk.h"

#include <stdexcept>
#include <variant>

#include "sections/slips.h"
#include "textio/answer_text.h"

namespace sections {

using textio::Kind;
using textio::Record;
using textio::Target;

namespace {

/// The one integer a choice or count question reads into.
std::int32_t& the_int(std::span<const Target> targets) {
  // The target must be a non-empty span of 32-bit integers; a target of another type makes
  // std::get throw.
  return std::get<std::span<std::int32_t>>(targets[0])[0];
}

// A logic error, since it means a question's description and this reader do not fit together,
// whatever the file holds.
[[noreturn]] void no_rule(const Question& q, std::string_view what) {
  throw std::logic_error("reading back: no rule for " + std::string(what) + " of question " +
                         std::string(q.key));
}

/// Whether q takes a value that writes none of its keywords (a no).
bool takes_unwritten(const Question& q) {
  // Keywords stand for the answers 1 up to their number. With one keyword, a range of 0 to 1 gives
  // true because of the 0, and a range of 1 to 1 gives false; with two keywords, 1 to 3 gives true
  // because of the 3.
  return q.allowed.lo <= 0 || q.allowed.hi > static_cast<std::int32_t>(q.keywords.size());
}

/// A list of choices, as a refusal names it: by the first value off the
/// menu, which is what the question refuses.
std::string list_found(const Question& q, std::span<const std::int32_t> list) {
  if (q.kind == Kind::choice)
    for (const std::int32_t v : list)
      if (!q.allowed.contains(v))
        return "a list holding " + std::to_string(v) + ", which the question refuses";
  return "the list";
}

}  // namespace

// Keeps the address of q, not a copy, so q must live until its answer has been read and written.
void FileRecords::asking(const Question& q, std::int32_t index) {
  q_ = &q;
  index_ = index;
}

// Three cases: a count with no record, taken from the length of the list that follows; an answer
// shown only by a keyword; and an answer with a record of its own. Each leaves a description in
// last_found_ for refused to quote.
void FileRecords::answer(std::span<const Target> targets, const textio::Allowed* allowed,
                         std::string_view count_of) {
  const Question& q = *q_;
  if (!q.record && q.length_of != nullptr) {
    /// The list comes next; a file that ends before it stops at the count.
    b_.asked_first(q);
    b_.real_list(*q.length_of, held_);
    held_for_ = q.length_of;
    // Counted once for the count and its list together, since only the list will be written. The
    // list's own turn returns before the count at the end of this function.
    ++taken_;
    const auto n = static_cast<std::int32_t>(held_.size());
    the_int(targets) = n;
    b_.answer_count(q, n);
    last_found_ = "a list of " + std::to_string(n) + " values";
    return;
  }
  if (!q.record) {
    if (q.keywords.empty()) no_rule(q, "an answer no record holds");
    std::int32_t& v = the_int(targets);
    if (takes_unwritten(q)) {
      const int at = b_.next_key_of(q);
      if (at < 0) {
        // No keyword of q comes next, so the answer is 0. taken_ stays as it is, because the
        // section code writes nothing for a no.
        v = 0;
        b_.answer_unwritten(q);
        last_found_ = "no keyword";
        return;
      }
      // Keywords are numbered from 0 and answers from 1, so the first keyword gives the answer 1.
      v = at + 1;
    } else {
      v = b_.key_of(q) + 1;
    }
    ++taken_;
    b_.answer(v);
    last_found_ = "the keyword " + std::string(textio::keyword(q, static_cast<std::size_t>(v - 1)));
    return;
  }
  switch (*q.record) {
    case Record::int32: {
      std::int32_t& v = the_int(targets);
      if (q.kind == Kind::yes_no) {
        v = b_.yes_no(q);
      } else if (index_ > 0) {
        v = b_.looped_int_record(q, index_);
      } else {
        // A range passed by the caller takes precedence over the one in the question's
        // description.
        v = b_.int_record(q, allowed != nullptr ? *allowed : q.allowed);
      }
      if (q.kind == Kind::choice) {
        std::string r = menu_reading(q.lines, v);
        // Adds a reading only when the menu has words for the number.
        if (r != std::to_string(v)) b_.reading(std::move(r));
      }
      b_.answer(v);
      last_found_ = "the integer " + std::to_string(v);
      break;
    }
    case Record::int64: {
      std::int64_t& v = std::get<std::span<std::int64_t>>(targets[0])[0];
      v = b_.long_record(q);
      b_.answer(v);
      last_found_ = "the integer " + std::to_string(v);
      break;
    }
    case Record::name: {
      Name& n = std::get<std::span<Name>>(targets[0])[0];
      n = q.kind == Kind::existing_file ? b_.file_record(q) : b_.name_record(q);
      b_.warn(slips::full_name(n));
      b_.answer(n);
      last_found_ = "the name " + textio::shown_line(n.trimmed());
      break;
    }
    case Record::real: {
      // The first pass gathers the doubles of all targets in order and stops at a fifth. After the
      // read, n restarts at 0 and the values go back in the same order, which leaves n at the full
      // number again for the report.
      double values[4];
      std::size_t n = 0;
      for (const Target& t : targets)
        for (const double& d : std::get<std::span<double>>(t)) {
          if (n == 4) no_rule(q, "a real record of more than four values");
          values[n++] = d;
        }
      b_.real_record(q, std::span<double>(values, n));
      n = 0;
      for (const Target& t : targets)
        for (double& d : std::get<std::span<double>>(t)) d = values[n++];
      b_.answer(std::span<const double>(values, n));
      last_found_ = "the values";
      break;
    }
    case Record::real_list: {
      const std::span<double> out = std::get<std::span<double>>(targets[0]);
      // Compared by address: the held list belongs to this very question. The caller sized its
      // target by the count taken from that list, so it has room.
      if (held_for_ == &q) {
        /// Taken already, for the count it gave: the same length.
        held_for_ = nullptr;
        std::copy(held_.span().begin(), held_.span().end(), out.begin());
        b_.list_moved(out.first(held_.size()));
        b_.answer(std::span<const double>(held_.span()));
        last_found_ = "the list";
        held_ = Array<double>();
        return;
      }
      if (count_of.empty()) {
        b_.real_list(q, out);
        b_.answer(std::span<const double>(out));
      } else {
        // Read into its own array first, so the length can be checked before anything is copied
        // into the caller's target.
        Array<double> read;
        b_.real_list(q, read);
        // The number wanted is want_ if it is set, otherwise the size of the target.
        b_.count_must_be(read.size(), want_.value_or(static_cast<std::int64_t>(out.size())),
                         count_of);
        std::copy(read.span().begin(), read.span().end(), out.begin());
        b_.list_moved(out.first(read.size()));
        b_.answer(std::span<const double>(read.span()));
      }
      last_found_ = "the list";
      break;
    }
    case Record::int_list: {
      const std::span<std::int32_t> out = std::get<std::span<std::int32_t>>(targets[0]);
      Array<i32> read;
      b_.int_list(q, read);
      b_.count_must_be(read.size(), want_.value_or(static_cast<std::int64_t>(out.size())),
                       count_of);
      std::copy(read.span().begin(), read.span().end(), out.begin());
      b_.list_moved(out.first(read.size()));
      b_.answer(std::span<const i32>(read.span()));
      last_found_ = list_found(q, read.span());
      break;
    }
    default:
      no_rule(q, "its record kind");
  }
  // Reached by each record kind that breaks out of the switch: one answer read, one write to come.
  ++taken_;
}

void FileRecords::refused(std::string_view error, std::string_view expectation) {
  // Without an expectation from the caller, the message quotes the error the question would give a
  // person.
  if (expectation.empty())
    b_.refuse("a value the question takes (the wizard answers it \"" + std::string(error) + "\")",
              last_found_);
  b_.refuse(std::string(expectation), last_found_);
}

// True if an answer already read still awaits its write. Otherwise a question must be waiting to
// be read now, and a write with neither is an error in the section code.
bool FileRecords::taken_before() {
  if (written_ < taken_) return true;
  if (waiting_.empty()) no_rule(*q_, "a record written without an answer taken for it");
  return false;
}

void FileRecords::written() {
  ++written_;
  // Fit type 4, for instance, takes three answers (type, dip, bed count) before its three writes,
  // so commit comes with the third write.
  if (written_ >= taken_ && waiting_.empty()) b_.commit();
}

void FileRecords::key(std::string_view) {
  taken_before();
  written();
}

// Unlike the other writes, this one can read a record itself. If no answer is pending, the value
// is a repeat of something known, so the next record is read with a range of v to v, which admits
// only that number, and is counted as taken.
void FileRecords::int32(std::int32_t v) {
  if (!taken_before()) {
    const Question& q = *waiting_.front();
    waiting_.erase(waiting_.begin());
    b_.int_record(q, textio::Allowed{v, v});
    ++taken_;
  }
  written();
}

void FileRecords::int64(std::int64_t) {
  taken_before();
  written();
}

void FileRecords::reals(std::span<const double>) {
  taken_before();
  written();
}

void FileRecords::real_list(std::span<const double>) {
  taken_before();
  written();
}

void FileRecords::int_list(std::span<const std::int32_t>) {
  taken_before();
  written();
}

void FileRecords::name(const Name&) {
  taken_before();
  written();
}

void FileRecords::empty() {
  taken_before();
  written();
}

// The dialogue gets no input text and no real output; its answers come from records and its writes
// go back to the same object. io holds pointers to this object's own member, so records has to
// stay in place as long as io is used.
RecordWalk::RecordWalk(RecordSource& b)
    : records(b), io(std::string_view{}, 1, textio::Sink{}) {
  io.out.quiet = true;
  io.source = &records;
  io.records = &records;
  io.world = &textio::every_file_there();
}

}  // namespace sections
