/*
 * Reads the records of a described question by handing its field, wording and limits to the
 * cursor. Each read first opens a scope that names the question for the length of the call, so the
 * entry and a file ending there refer to it. Key records may go by another question's key and
 * field while the wording stays that of the question asked. The last functions give the log
 * answers that no record of their own shows.
 */
#include "readback/record_source.h"

#include <algorithm>

namespace sections {

using QuestionScope = RecordCursor::QuestionScope;

namespace {

/// The question whose key q's key records go by.
const Question& keywords_owner(const Question& q) {
  // One step only: the owner's own keywords_shown_by is not followed.
  return q.keywords_shown_by != nullptr ? *q.keywords_shown_by : q;
}

}  // namespace

i32 RecordSource::int_record(const Question& q, textio::Allowed allowed) {
  QuestionScope d(cursor_, q);
  // Limits equal to kAnyInt at both ends refuse nothing, so the read without limits serves; a
  // bound at one end alone still takes the checked one.
  if (allowed.lo == textio::kAnyInt.lo && allowed.hi == textio::kAnyInt.hi)
    return cursor_.int_record(q.field, d.listing());
  return cursor_.int_record(q.field, d.listing(), allowed);
}

i32 RecordSource::looped_int_record(const Question& q, std::int32_t index) {
  QuestionScope d(cursor_, q, nullptr, index);
  if (q.allowed.lo == textio::kAnyInt.lo && q.allowed.hi == textio::kAnyInt.hi)
    return cursor_.int_record(q.field, d.listing());
  return cursor_.int_record(q.field, d.listing(), q.allowed);
}

i32 RecordSource::yes_no(const Question& q) {
  QuestionScope d(cursor_, q);
  return cursor_.yes_no(q.field, d.listing());
}

i32 RecordSource::written_again(const Question& q, const Question* asked_before) {
  QuestionScope d(cursor_, q);
  // Must come before the read, since it applies to the next record taken.
  if (asked_before != nullptr) cursor_.asked_first(*asked_before);
  const i32 v = cursor_.int_record(q.field, d.listing(), textio::Allowed{1, 1});
  // The entry is still held by the cursor until the next record is taken or flushed, so the
  // reading set here goes with it.
  cursor_.reading("1  yes");
  return v;
}

i64 RecordSource::long_record(const Question& q) {
  QuestionScope d(cursor_, q);
  return cursor_.long_record(q.field, d.listing());
}

void RecordSource::real_record(const Question& q, std::span<double> values) {
  QuestionScope d(cursor_, q);
  cursor_.real_record(q.field, d.listing(), values);
}

void RecordSource::real_list(const Question& q, Array<double>& into) {
  QuestionScope d(cursor_, q);
  cursor_.real_list(q.field, d.listing(), into);
}

void RecordSource::real_list(const Question& q, std::span<double> out) {
  QuestionScope d(cursor_, q);
  cursor_.real_list(q.field, d.listing(), out);
}

void RecordSource::int_list(const Question& q, Array<i32>& into) {
  QuestionScope d(cursor_, q);
  cursor_.int_list(q.field, d.listing(), into);
}

Name RecordSource::file_record(const Question& q) {
  QuestionScope d(cursor_, q);
  return cursor_.file_record(q.field, d.listing());
}

Name RecordSource::name_record(const Question& q) {
  QuestionScope d(cursor_, q);
  return cursor_.name_record(q.field, d.listing());
}

/// Each reads q's key records under the question they go by; a file that
/// ends there names q, the question the wizard asks next.
void RecordSource::key(const Question& q, std::size_t i) {
  const Question& owner = keywords_owner(q);
  QuestionScope d(cursor_, owner, &q);
  // The index is not checked here: i must be below the number of q's keywords.
  cursor_.key(q.keywords[i], owner.field, textio::listing(q));
}

bool RecordSource::next_key(const Question& q, std::size_t i, const Question* ends_at) {
  const Question& owner = keywords_owner(q);
  const Question& asked = ends_at != nullptr ? *ends_at : q;
  QuestionScope d(cursor_, owner, &asked);
  // The cursor counts within the one-key span, so a match gives 0 whatever i is: with i = 2,
  // keyword 2 standing next gives 0, and none gives -1.
  return cursor_.next_key(q.keywords.subspan(i, 1), owner.field, textio::listing(asked)) == 0;
}

int RecordSource::key_of(const Question& q) {
  const Question& owner = keywords_owner(q);
  QuestionScope d(cursor_, owner, &q);
  return cursor_.key_of(q.keywords, owner.field, textio::listing(q));
}

int RecordSource::next_key_of(const Question& q) {
  const Question& owner = keywords_owner(q);
  QuestionScope d(cursor_, owner, &q);
  return cursor_.next_key(q.keywords, owner.field, textio::listing(q));
}

bool RecordSource::next_key_showing(const Question& q, const Keyword& k) {
  QuestionScope d(cursor_, q, &q);
  // k need not be among q's keywords, and q's own field is used even where its keywords go by
  // another question.
  return cursor_.next_key(std::span<const Keyword>(&k, 1), q.field, textio::listing(q)) == 0;
}

void RecordSource::asked_first(const Question& q) { cursor_.asked_first(q); }

void RecordSource::answer_unwritten() {
  log_.from_line(line(), true);
  log_.answer(std::int64_t{0});
}

void RecordSource::answer_count(i32 count) {
  // The line is that of the record read last, so this belongs right after the list, before another
  // record is taken.
  log_.from_line(line());
  log_.answer(count);
}

}  // namespace sections
