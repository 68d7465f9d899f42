/*
 * Turns records and answers into the lines of the listing. Each call of record writes one entry to
 * out_, with a section header first when the section changes, and notes the entry's key in keys_.
 * Meanwhile answers and answer_key gather the answer lines and the question of each. At the end
 * unwritten compares the two and lists the answers whose key no record carried, so it has to run
 * after the last record.
 */
#include "explainer/listing.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/keyed.h"
#include "explainer/reading_summary.h"
#include "sections/flow.h"
#include "text/answer_text.h"

namespace app {

namespace {

using sections::Entry;
using textio::Record;
using textio::Sink;

template <class T, class Show>
std::string list_text(std::span<const T> values, Show show) {
  // Nine values give "9 values: ", the first eight and then ", ...", while eight are shown whole:
  // the count in front is the full one either way.
  constexpr std::size_t kShown = 8;
  if (values.empty()) return "no values";
  std::string s = std::to_string(values.size()) + (values.size() == 1 ? " value: " : " values: ");
  for (std::size_t i = 0; i < values.size() && i < kShown; ++i) {
    if (i > 0) s += ", ";
    s += show(values[i]);
  }
  if (values.size() > kShown) s += ", ...";
  return s;
}

std::string value_text(const Entry& e) {
  /// Several named values, each with its name.
  if (e.asked != nullptr && (e.kind == Record::real || e.kind == Record::real_list)) {
    // An empty result means the parts gave no text, and the value is then written by its kind
    // below.
    std::string labelled = textio::parts_text(e.asked->parts, e.reals);
    if (!labelled.empty()) return labelled;
  }
  switch (e.kind) {
    case Record::key:
      return std::string(e.question);
    case Record::int32:
    case Record::int64:
      return e.reading.empty() ? std::to_string(e.integer) : e.reading;
    case Record::real: {
      std::string s;
      for (const double v : e.reals) s += (s.empty() ? "" : ", ") + textio::real_answer(v);
      return s;
    }
    case Record::real_list:
      return list_text(e.reals, textio::real_answer);
    case Record::int_list: {
      std::string s = list_text(e.ints, [](std::int32_t v) { return std::to_string(v); });
      return e.reading.empty() ? s : s + " (" + e.reading + ")";
    }
    case Record::name:
      return name_text(e.name.trimmed());
    case Record::empty:
      return std::string(e.question);
  }
  return {};
}

std::string line_number(std::size_t n) {
  std::string s = std::to_string(n);
  // Pads to six places, so 42 gets four blanks in front. A longer number is kept whole: the size
  // is tested first because the unsigned subtraction would wrap.
  return std::string(s.size() < 6 ? 6 - s.size() : 0, ' ') + s;
}

}  // namespace

std::string name_text(std::string_view n) {
  const std::string s = textio::escaped(n, textio::Escape::name);
  // Text that escaping changed no longer equals n, so it is quoted, as are an empty name and one
  // with a leading blank, which could not be seen otherwise.
  if (s.empty() || s.front() == ' ' || s != n) return "'" + s + "'";
  return s;
}

void Listing::record(const Entry& e) {
  if (!e.key.empty()) keys_.insert(key_name(e.key, e.index));
  if (e.section != section_) {
    // Only a view is kept between calls, so the section's text must outlive the entry it came
    // with.
    section_ = e.section;
    out_.put("-- " + std::string(section_) + "\n");
  }
  /// "key" stands for the --set key alone: a key record is a keyword.
  std::string what;
  if (e.kind == Record::key) {
    what = "keyword " + std::string(e.keyword) + ":";
  } else if (e.kind == Record::empty) {
    what = "empty line";
  } else if (e.kind == Record::int32 && e.asked != nullptr && !e.asked->written_again.empty()) {
    what = e.asked->written_again;
  } else if (e.asked != nullptr && !e.asked->subject.empty() &&
             e.question == textio::listing(*e.asked)) {
    // The subject is added only when the record's question is the plain listing text of its
    // described question; any other wording is shown as it is.
    what = shortened(textio::listing_with_subject(*e.asked));
  } else {
    what = shortened(e.question);
  }
  std::string s = line_number(e.line) + "  " + textio::answered(what, value_text(e));
  if (e.file_missing) s += "  -- does not exist here";
  /// The question's key as --set and --diff name it (in a loop with its
  /// place); the field when no described question wrote the record.
  if (!e.key.empty()) {
    s += "   [" + key_name(e.key, e.index) + "]";
  } else if (!e.field.empty()) {
    s += "   [" + std::string(e.field) + "]";
  }
  s += "\n";
  if (!e.derived.empty()) {
    s += "        derived:";
    bool first = true;
    for (const auto& [means, value] : e.derived) {
      s += (first ? " " : "; ") + textio::derived_text(*means, value);
      first = false;
    }
    s += "\n";
  }
  for (const std::string& w : e.warnings) s += "        warning: " + w + "\n";
  out_.put(s);
}

void Listing::unwritten(std::string_view file_name) {
  /// The answers given, each with its question as the reading named it.
  std::vector<textio::Asked> asked = std::move(asked_.asked);
  // lines_ starts at one and grows with each newline, so a question noted beyond that count has no
  // answer line and is dropped.
  if (asked.size() > lines_) asked.resize(lines_);
  std::vector<bool> shown(asked.size());
  bool any = false;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    // An answer is shown only if its question is known and no record was listed under the same key
    // and index.
    shown[i] = asked[i].question != nullptr &&
               keys_.count(key_name(*asked[i].question, asked[i].index)) == 0;
    any = any || shown[i];
  }
  if (!any) return;
  out_.put("-- answers that write no record\n");
  std::size_t line = 0;
  std::string text;
  const auto put_line = [&] {
    const textio::Asked& q = asked[line];
    std::string s =
        "     -  " + textio::answered(shortened(textio::listing_with_subject(*q.question)),
                                      line == 0 ? name_text(file_name) : text);
    s += "   [" + key_name(*q.question, q.index) + "]\n";
    out_.put(s);
  };
  answers_.send([&](std::string_view piece) {
    while (!piece.empty() && line < asked.size()) {
      const std::size_t end = piece.find('\n');
      // A piece may stop in the middle of a line. Its part is kept in text until a later piece
      // brings the newline; with no newline found, substr takes all that is left.
      if (shown[line]) text.append(piece.substr(0, end));
      if (end == std::string_view::npos) break;
      // put_line reads line and text by reference, so it must run before text is cleared and line
      // moves on.
      if (shown[line]) put_line();
      text.clear();
      ++line;
      piece.remove_prefix(end + 1);
    }
    return true;
  });
}

}  // namespace app
