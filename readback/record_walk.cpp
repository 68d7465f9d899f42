#include "readback/record_walk.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "sections/sections.h"
#include "sections/slips.h"
#include "text/answer_text.h"
#include "text/stop.h"

namespace sections {

using textio::Kind;
using textio::Record;
using textio::Target;

namespace {

/// The one integer a choice or count question reads into.
std::int32_t& the_int(std::span<const Target> targets) {
  return std::get<std::span<std::int32_t>>(targets[0])[0];
}

/// A record the walk meets where no rule of its question's description
/// tells how to read it: a fault of that line, as any record out of place
/// (read_walk), never the end of the program.
struct NoRule {
  std::string what;
  std::string_view key;
};

[[noreturn]] void no_rule(const Question& q, std::string_view what) {
  throw NoRule{std::string(what), q.key};
}

/// Whether q takes a value that writes none of its keywords (a no).
bool takes_unwritten(const Question& q) {
  return q.allowed.lo <= 0 || q.allowed.hi > static_cast<std::int32_t>(q.keywords.size());
}

/// The list a question reads into: one span, or fields that follow one
/// another in one array (a domain's two limits), read as one list.
std::span<double> one_list(const Question& q, std::span<const Target> targets) {
  std::span<double> out = std::get<std::span<double>>(targets[0]);
  for (const Target& t : targets.subspan(1)) {
    const std::span<double> next = std::get<std::span<double>>(t);
    if (next.data() != out.data() + out.size()) no_rule(q, "a list of fields apart");
    out = std::span<double>(out.data(), out.size() + next.size());
  }
  return out;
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

void FileRecords::asking(const Question& q, std::int32_t index) {
  console_.pending.clear();
  q_ = &q;
  index_ = index;
  b_.asking(q, index);
}

std::string FileRecords::named_reading(const Question& q, std::int32_t v) {
  if (!q.menu.in_prompt || textio::menu_item(q, v) == nullptr) return {};
  return textio::menu_reading(q, v);
}

void FileRecords::take_shown_before(const Question& q) {
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->q->shown_by_key->record_before != &q) {
      ++it;
      continue;
    }
    /// A file that ends before it stops at q, the question asked first.
    b_.asked_first(q);
    const std::int32_t v = b_.int_record(*it->q, textio::Allowed{it->value, it->value});
    if (std::string r = named_reading(*it->q, v); !r.empty()) b_.reading(std::move(r));
    took_int(v);
    it = shown_.erase(it);
  }
}

void FileRecords::answer(std::span<const Target> targets, const textio::Allowed* allowed,
                         std::string_view count_of) {
  settle();
  const Question& q = *q_;
  if (!shown_.empty()) take_shown_before(q);
  textio::Allowed without_shown{};
  if (q.shown_by_key != nullptr) {
    const textio::ShownByKey& s = *q.shown_by_key;
    if (b_.next_key_showing(q, *s.key)) {
      the_int(targets) = s.value;
      took_key(s.key->word);
      b_.answer(s.value);
      shown_.push_back(Shown{&q, s.value});
      last_found_ = "the keyword " + std::string(s.key->word);
      return;
    }
    /// No key record: the integer record holds any answer but the one it shows.
    without_shown = allowed != nullptr ? *allowed : q.allowed;
    if (s.value == without_shown.hi) {
      --without_shown.hi;
    } else if (s.value == without_shown.lo) {
      ++without_shown.lo;
    } else {
      no_rule(q, "an answer shown by a key record inside its allowed values");
    }
    allowed = &without_shown;
  }
  if (!q.record && q.shown_by_list != nullptr) {
    /// Nothing to take yet: the answer waits in its place for the list.
    std::int32_t& v = the_int(targets);
    held_count_ = &q;
    held_target_ = &v;
    b_.hold_answer(v > 0 ? v : 1);
    return;
  }
  if (!q.written_again.empty()) {
    /// The keyword shows the answer; the integer record is taken with it
    /// or with the next answer's record (take_again).
    std::int32_t& v = the_int(targets);
    if (b_.next_key_of(q) < 0) {
      v = 0;
      b_.answer_unwritten();
      last_found_ = "no keyword";
      return;
    }
    v = 1;
    took_key(textio::keyword(q));
    b_.answer(v);
    again_ = &q;
    last_found_ = "the keyword " + std::string(textio::keyword(q));
    return;
  }
  if (!q.record && q.length_of != nullptr) {
    /// The list comes next; a file that ends before it stops at the count.
    b_.asked_first(q);
    b_.real_list(*q.length_of, held_);
    held_for_ = q.length_of;
    took_list(Record::real_list, held_.size());
    const auto n = static_cast<std::int32_t>(held_.size());
    the_int(targets) = n;
    b_.answer_count(n);
    last_found_ = "a list of " + std::to_string(n) + " values";
    return;
  }
  if (!q.record) {
    if (q.keywords.empty()) no_rule(q, "an answer no record holds");
    std::int32_t& v = the_int(targets);
    if (!q.keyword_answers.empty()) {
      /// Every answer writes one of its keywords: one must stand here.
      const int at = b_.key_of(q);
      v = q.keyword_answers[static_cast<std::size_t>(at)];
      took_key(textio::keyword(q, static_cast<std::size_t>(at)));
      b_.answer(v);
      last_found_ = "the keyword " + std::string(textio::keyword(q, static_cast<std::size_t>(at)));
      return;
    }
    if (takes_unwritten(q)) {
      const int at = b_.next_key_of(q);
      if (at < 0) {
        v = 0;
        b_.answer_unwritten();
        last_found_ = "no keyword";
        return;
      }
      v = at + 1;
    } else {
      v = b_.key_of(q) + 1;
    }
    took_key(textio::keyword(q, static_cast<std::size_t>(v - 1)));
    b_.answer(v);
    last_found_ = "the keyword " + std::string(textio::keyword(q, static_cast<std::size_t>(v - 1)));
    return;
  }
  /// Its keyword stands right before its record, written whatever this
  /// answer: another question's answer decided it (unless that answer was
  /// shown by the same keyword, taken with it).
  if (q.keywords_shown_by != nullptr && !q.keywords.empty() &&
      q.keywords_shown_by->shown_by_key == nullptr) {
    b_.key(q);
    took_key(textio::keyword(q));
  }
  switch (*q.record) {
    case Record::int32: {
      std::int32_t& v = the_int(targets);
      if (q.kind == Kind::yes_no) {
        v = b_.yes_no(q);
      } else if (index_ > 0) {
        v = b_.looped_int_record(q, index_);
      } else {
        v = b_.int_record(q, allowed != nullptr ? *allowed : q.allowed);
      }
      if (q.kind == Kind::choice && !q.menu.in_prompt) {
        std::string r = textio::menu_reading(q, v);
        if (r != std::to_string(v)) b_.reading(std::move(r));
      }
      if (std::string r = named_reading(q, v); !r.empty()) b_.reading(std::move(r));
      b_.answer(v);
      last_found_ = "the integer " + std::to_string(v);
      took_int(v);
      break;
    }
    case Record::int64: {
      std::int64_t& v = std::get<std::span<std::int64_t>>(targets[0])[0];
      v = b_.long_record(q);
      b_.answer(v);
      last_found_ = "the integer " + std::to_string(v);
      took_int(v, Record::int64);
      break;
    }
    case Record::name: {
      Name& n = std::get<std::span<Name>>(targets[0])[0];
      n = q.kind == Kind::existing_file ? b_.file_record(q) : b_.name_record(q);
      b_.warn(slips::full_name(n));
      b_.answer(n);
      last_found_ = "the name " + textio::shown_line(n.trimmed());
      took(Took{.kind = Record::name, .line = b_.line(), .name = n});
      break;
    }
    case Record::real: {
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
      Took t{.kind = Record::real, .line = b_.line(), .count = n};
      std::copy(values, values + n, t.reals.begin());
      took(t);
      break;
    }
    case Record::real_list: {
      const std::span<double> out = one_list(q, targets);
      if (held_for_ == &q) {
        /// Taken already, for the count it gave: the same length.
        held_for_ = nullptr;
        std::copy(held_.span().begin(), held_.span().end(), out.begin());
        b_.answer(std::span<const double>(held_.span()));
        /// The record's entry goes out later and must not show freed values.
        b_.reals_kept_at(out);
        last_found_ = "the list";
        held_ = Array<double>();
        return;
      }
      if (count_of.empty()) {
        b_.real_list(q, out);
        b_.answer(std::span<const double>(out));
        took_list(Record::real_list, out.size());
      } else {
        const Array<double> read = counted_list(q, out.size(), count_of);
        std::copy(read.span().begin(), read.span().end(), out.begin());
        b_.answer(std::span<const double>(read.span()));
        b_.reals_kept_at(out);  // read goes with this scope
        took_list(Record::real_list, read.size());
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
      want_.reset();
      std::copy(read.span().begin(), read.span().end(), out.begin());
      b_.answer(std::span<const i32>(read.span()));
      b_.ints_kept_at(out);  // read goes with this scope
      last_found_ = list_found(q, read.span());
      took_list(Record::int_list, read.size());
      break;
    }
    default:
      no_rule(q, "its record kind");
  }
}

void FileRecords::refused(std::string_view error, std::string_view expectation) {
  if (expectation.empty())
    b_.refuse("a value the question takes (the wizard answers it \"" + std::string(error) + "\")",
              last_found_);
  b_.refuse(std::string(expectation), last_found_);
}

bool FileRecords::answer_list(Array<double>& list, std::string_view count_of) {
  settle();
  const Question& q = *q_;
  if (q.record != Record::real_list) return false;
  /// The list is read into the walk's own array, where its listing entry,
  /// reported later, still finds its values.
  if (held_for_ == &q) {
    held_for_ = nullptr;
    list = std::move(held_);
    b_.answer(std::span<const double>(list.span()));
    last_found_ = "the list";
    return true;
  }
  if (held_count_ == nullptr) {
    if (count_of.empty()) return false;
    if (!shown_.empty()) take_shown_before(q);
    /// A list whose length a count gave: read into an array of its own,
    /// which then becomes the answer's (never copied: it may be long).
    list = counted_list(q, list.size(), count_of);
    b_.answer(std::span<const double>(list.span()));
    took_list(Record::real_list, list.size());
    last_found_ = "the list";
    return true;
  }
  Array<double> read;
  b_.real_list(q, read);
  if (!count_shown_) {
    /// The first list shows the held count by its length.
    count_shown_ = true;
    *held_target_ = static_cast<std::int32_t>(read.size());
    b_.derived(*held_count_->shown_by_list, *held_target_);
    b_.fill_held(*held_target_);
  } else {
    b_.count_must_be(read.size(), *held_target_, count_of);
  }
  list = std::move(read);
  b_.answer(std::span<const double>(list.span()));
  took_list(Record::real_list, list.size());
  last_found_ = "the list";
  return true;
}

Array<double> FileRecords::counted_list(const Question& q, std::size_t room,
                                        std::string_view count_of) {
  Array<double> read;
  b_.real_list(q, read);
  const std::int64_t want = want_.value_or(static_cast<std::int64_t>(room));
  want_.reset();
  b_.count_must_be(read.size(), want, count_of);
  if (read.size() > room) no_rule(q, "a list longer than the count it was given");
  return read;
}

void FileRecords::end() {
  if (owed_) {
    owed_ = false;
    b_.commit();
  }
  if (held_count_ != nullptr && !count_shown_) b_.fill_held_with_fallback();
}

void FileRecords::settle() {
  if (owed_) {
    owed_ = false;
    b_.commit();
  }
  if (again_ != nullptr) take_again(q_);
}

void FileRecords::take_again(const Question* asked_before) {
  const Question& q = *again_;
  again_ = nullptr;
  owed_ = false;
  took_int(b_.written_again(q, asked_before));
}

void FileRecords::took(Took t) {
  took_.push_back(t);
  ++taken_;
}

void FileRecords::took_key(std::string_view keyword) {
  took(Took{.kind = Record::key, .line = b_.line(), .keyword = keyword});
}

void FileRecords::took_int(std::int64_t v, Record kind) {
  took(Took{.kind = kind, .line = b_.line(), .whole = v});
}

void FileRecords::took_list(Record kind, std::size_t count) {
  took(Took{.kind = kind, .line = b_.line(), .count = count});
}

FileRecords::Took FileRecords::taken_before(Record kind) {
  if (written_ >= taken_ || took_.empty())
    no_rule(*q_, "a record written without an answer taken for it");
  Took t = took_.front();
  took_.pop_front();
  if (t.kind != kind)
    differs(t, "a " + std::string(textio::record_name(kind)) + " (" +
                   std::string(textio::record_name(t.kind)) + " taken there)");
  return t;
}

void FileRecords::differs(const Took& t, std::string written) const {
  throw Invalid{t.line, "the wizard writes here " + written +
                            ", not the record its answer was read from (question " +
                            std::string(q_ != nullptr ? q_->key : "") + ")"};
}

void FileRecords::written() {
  if (q_ != nullptr && q_->ends_the_file && written_ + 1 == taken_) {
    /// Sure only with the empty record that follows it (empty()).
    ++written_;
    owed_ = true;
    return;
  }
  if (again_ != nullptr) {
    /// The keyword of a yes written again: the commit waits, for a run
    /// stops between the two only when a question comes first (settle).
    ++written_;
    owed_ = true;
    return;
  }
  ++written_;
  if (written_ >= taken_) b_.commit();
}

void FileRecords::key(std::string_view keyword) {
  const Took t = taken_before(Record::key);
  if (t.keyword != keyword) differs(t, "the keyword " + std::string(keyword));
  written();
}

void FileRecords::int32(std::int32_t v) {
  if (again_ != nullptr) take_again(nullptr);
  const Took t = taken_before(Record::int32);
  if (t.whole != v) differs(t, "the integer " + std::to_string(v));
  written();
}

void FileRecords::int64(std::int64_t v) {
  const Took t = taken_before(Record::int64);
  if (t.whole != v) differs(t, "the integer " + std::to_string(v));
  written();
}

void FileRecords::reals(std::span<const double> v) {
  const Took t = taken_before(Record::real);
  /// Bit for bit: a NaN is the NaN read.
  if (v.size() != t.count || std::memcmp(v.data(), t.reals.data(), v.size() * sizeof(double)) != 0)
    differs(t, "other values");
  written();
}

void FileRecords::real_list(std::span<const double> v) {
  const Took t = taken_before(Record::real_list);
  if (v.size() != t.count) differs(t, "a list of " + std::to_string(v.size()) + " values");
  written();
}

void FileRecords::int_list(std::span<const std::int32_t> v) {
  const Took t = taken_before(Record::int_list);
  if (v.size() != t.count) differs(t, "a list of " + std::to_string(v.size()) + " values");
  written();
}

void FileRecords::name(const Name& v) {
  if (repeated_ != nullptr) return take_repeated(v);
  const Took t = taken_before(Record::name);
  if (t.name != v) differs(t, "the name " + textio::shown_line(v.trimmed()));
  written();
}

void FileRecords::take_repeated(const Name& v) {
  const Question& q = *repeated_;
  repeated_ = nullptr;
  /// No question stands between it and the record before: no run stops there.
  b_.next_written_at_once();
  const Name n = b_.name_record(q.field, repeated_listed_);
  if (n != v)
    b_.refuse("the " + std::string(textio::record_name(Record::name)) + " " + std::string(q.field) +
                  ", " + std::string(q.subject) + " " + textio::shown_line(v.trimmed()),
              textio::shown_line(n.trimmed()));
  ++taken_;
  written();
}

void FileRecords::empty() {
  if (q_ != nullptr && q_->ends_the_file && written_ >= taken_) {
    /// The line that ends the file, written with the answer's own record.
    b_.next_written_at_once();
    b_.empty_record("", "the end of the options file");
    ++taken_;
    ++written_;
    owed_ = false;
    b_.commit();
    return;
  }
  /// An empty record stands for a list of no values.
  if (written_ >= taken_ || took_.empty())
    no_rule(*q_, "a record written without an answer taken for it");
  const Took t = took_.front();
  took_.pop_front();
  if (t.count != 0 || (t.kind != Record::real_list && t.kind != Record::int_list))
    differs(t, "an empty record");
  written();
}

RecordWalk::RecordWalk(RecordSource& b)
    : io(std::string_view{}, 1, textio::Sink{}), records(b, io.out) {
  io.source = &records;
  io.records = &records;
  io.world = &textio::every_file_there();
}

void read_walk(RecordSource& b, const std::function<void(textio::Dialogue&)>& ask) {
  RecordWalk walk(b);
  try {
    ask(walk.io);
  } catch (const NoRule& fault) {
    b.unplaced("a record the reading of question " + std::string(fault.key) + " has a rule for",
               fault.what);
  } catch (const textio::Stop&) {
    /// Memory for a list is taken by the count a record gave before the
    /// list is read: a count beyond memory shows as that list's own end
    /// or length, as the record says.
    const textio::Question* q = walk.io.asking;
    if (q == nullptr || !q->record) throw;
    if (*q->record == textio::Record::int_list) {
      Array<i32> list;
      b.int_list(*q, list);
    } else if (*q->record == textio::Record::real_list) {
      Array<double> list;
      b.real_list(*q, list);
    } else {
      throw;
    }
    b.refuse("a list of the count given before, more values than memory holds", "a shorter list");
  }
  walk.records.end();
}

void read_section(Section s, Answers& a, RecordSource& b) {
  read_walk(b, [&](textio::Dialogue& io) { ask_section(s, a, io); });
}

}  // namespace sections
