/*
 * Turns typed answers into text or straight into a question's fields, and keeps them by key name.
 * fill_targets checks kind and count before it copies, and a false sends the caller to the text
 * that answer_text makes. The table holds its entries in a vector in the order first given, with a
 * map from key name to position; entries are never removed, so those positions stay right.
 */
#include "dialogue/answer_table.h"

#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>

#include "dialogue/question_description.h"
#include "records/placed_list.h"
#include "text/answer_text.h"
#include "text/line.h"

namespace textio {

namespace {

/// The number of values the targets take, when all are of kind T; else
/// none (a mixed answer is read as text).
template <class T>
std::optional<std::size_t> all_of_kind(std::span<const Target> targets) {
  // No targets at all count as zero values, not as a mismatch, so an empty list fills them.
  std::size_t n = 0;
  for (const Target& t : targets) {
    const auto* s = std::get_if<std::span<T>>(&t);
    if (s == nullptr) return std::nullopt;
    n += s->size();
  }
  return n;
}

// Needs all_of_kind to have passed with a total equal to values.size(): a target of another kind
// would throw, and the index is not checked. Targets of 2 and 1 values take values 0 and 1, then
// 2.
template <class T>
void copy_into(std::span<const Target> targets, const std::vector<T>& values) {
  std::size_t i = 0;
  for (const Target& t : targets)
    for (T& v : std::get<std::span<T>>(t)) v = values[i++];
}

}  // namespace

std::string answer_text(const TypedAnswer& a) {
  std::string s;
  // An answer with no value yet matches no branch and gives empty text.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int64_t>) {
          append_int(s, v);
        } else if constexpr (std::is_same_v<V, std::vector<double>>) {
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) s += ' ';
            append_real(s, v[i]);
          }
        } else if constexpr (std::is_same_v<V, std::vector<std::int32_t>>) {
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) s += ' ';
            append_int(s, v[i]);
          }
        } else if constexpr (std::is_same_v<V, Name>) {
          // Always quoted: a quoted name keeps leading blanks, commas and
          // slashes; its trailing blanks come back as the fill.
          s = quoted_answer(v.trimmed());
        } else if constexpr (std::is_same_v<V, ListInRecord>) {
          list_fields_text(v.at, kRealWidth, s, static_cast<std::size_t>(-1), [](std::string&) {});
        } else if constexpr (std::is_same_v<V, std::string>) {
          s = v;
          // Takes off one line end at most, since the result is a line without one.
          if (!s.empty() && s.back() == '\n') s.pop_back();
        }
      },
      a.value);
  return s;
}

bool fill_targets(const TypedAnswer& a, std::span<const Target> targets) {
  if (const auto* v = std::get_if<std::int64_t>(&a.value)) {
    if (targets.size() != 1) return false;
    if (const auto* s = std::get_if<std::span<std::int32_t>>(&targets[0]); s && s->size() == 1) {
      // A number beyond 32 bits is refused, not cut: 2147483648 returns false and leaves the
      // target alone.
      if (*v < std::numeric_limits<std::int32_t>::min() ||
          *v > std::numeric_limits<std::int32_t>::max())
        return false;
      (*s)[0] = static_cast<std::int32_t>(*v);
      return true;
    }
    if (const auto* s = std::get_if<std::span<std::int64_t>>(&targets[0]); s && s->size() == 1) {
      (*s)[0] = *v;
      return true;
    }
    return false;
  }
  if (const auto* v = std::get_if<std::vector<double>>(&a.value)) {
    const auto n = all_of_kind<double>(targets);
    if (!n || *n != v->size()) return false;
    copy_into(targets, *v);
    return true;
  }
  if (const auto* v = std::get_if<std::vector<std::int32_t>>(&a.value)) {
    const auto n = all_of_kind<std::int32_t>(targets);
    if (!n || *n != v->size()) return false;
    copy_into(targets, *v);
    return true;
  }
  if (const auto* v = std::get_if<Name>(&a.value)) {
    if (targets.size() != 1) return false;
    const auto* s = std::get_if<std::span<Name>>(&targets[0]);
    if (s == nullptr || s->size() != 1) return false;
    (*s)[0] = *v;
    return true;
  }
  if (const auto* v = std::get_if<ListInRecord>(&a.value)) {
    if (targets.size() != 1) return false;
    const auto* s = std::get_if<std::span<double>>(&targets[0]);
    // The count is compared first, so the record is read only for a target of the right length.
    return s != nullptr && s->size() == v->count && list_values_at(v->at, *s);
  }
  // Text and an answer with no value end here.
  return false;
}

std::string key_name(const Question& q, std::int32_t index) { return key_name(q.key, index); }

std::string key_name(std::string_view key, std::int32_t index) {
  std::string k(key);
  // Index 0 or below gives the bare key; "key" with 2 gives "key.2".
  if (index > 0) k += "." + std::to_string(index);
  return k;
}

const TypedAnswer* AnswerTable::find(const std::string& key) const {
  const auto it = at_.find(key);
  // The pointer leads into the vector: a put that adds an entry may move them all and leave it
  // dangling.
  return it == at_.end() ? nullptr : &entries_[it->second].answer;
}

const TypedAnswer* AnswerTable::find(const Question& q, std::int32_t index) const {
  return find(key_name(q, index));
}

TypedAnswer* AnswerTable::find(const Question& q, std::int32_t index) {
  const auto it = at_.find(key_name(q, index));
  return it == at_.end() ? nullptr : &entries_[it->second].answer;
}

void AnswerTable::put(const Question& q, std::int32_t index, TypedAnswer a) {
  std::string key = key_name(q, index);
  if (const auto it = at_.find(key); it != at_.end()) {
    // Only the answer changes; the entry keeps its place and the question it was first put with.
    entries_[it->second].answer = std::move(a);
    return;
  }
  // The map copies the key before the next line moves it away, and the size before the push is the
  // new entry's position. The entry points to q, which must outlive its use there.
  at_.emplace(key, entries_.size());
  entries_.push_back(Entry{std::move(key), &q, index, std::move(a)});
}

}  // namespace textio
