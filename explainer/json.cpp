#include "explainer/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "common/keyed.h"
#include "text/answer_text.h"

namespace app {

namespace {

using Json = nlohmann::ordered_json;
using sections::Entry;
using textio::Record;

std::string_view kind_name(Record kind) {
  switch (kind) {
    case Record::key: return "key";
    case Record::int32: return "integer";
    case Record::int64: return "long_integer";
    case Record::real: return "real";
    case Record::real_list: return "real_list";
    case Record::int_list: return "integer_list";
    case Record::name: return "name";
    case Record::empty: return "empty";
  }
  return "record";
}

/// Names are bytes: invalid UTF-8 would break the document, so such a
/// name is given with its bytes in hex beside a readable form.
void put_text(Json& j, const char* key, std::string_view bytes) {
  j[key] = std::string(bytes);
  try {
    (void)Json(std::string(bytes)).dump();
  } catch (const Json::type_error&) {
    j[std::string(key) + "_hex"] = textio::escaped(bytes, textio::Escape::hex);
  }
}

std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void JsonDocument::record(const Entry& e) {
  Json j;
  j["line"] = e.line;
  j["section"] = std::string(e.section);
  j["field"] = std::string(e.field);
  if (!e.key.empty()) j["key"] = key_name(e.key, e.index);
  j["kind"] = std::string(kind_name(e.kind));
  switch (e.kind) {
    case Record::key:
      j["keyword"] = std::string(e.keyword);
      j["meaning"] = std::string(e.question);
      break;
    case Record::int32:
    case Record::int64:
      j["question"] = std::string(e.question);
      j["value"] = e.integer;
      break;
    case Record::real:
    case Record::real_list:
      j["question"] = std::string(e.question);
      if (e.kind == Record::real_list) j["count"] = e.reals.size();
      break;
    case Record::int_list:
      j["question"] = std::string(e.question);
      j["count"] = e.ints.size();
      break;
    case Record::name:
      j["question"] = std::string(e.question);
      put_text(j, "value", e.name.trimmed());
      if (e.file_checked) j["file_exists"] = !e.file_missing;
      break;
    case Record::empty:
      j["meaning"] = std::string(e.question);
      break;
  }
  if (!e.reading.empty()) j["reading"] = e.reading;
  if (!e.derived.empty()) {
    Json d = Json::object();
    for (const auto& [what, value] : e.derived) d[std::string(what->name)] = value;
    j["derived"] = std::move(d);
  }
  if (!e.warnings.empty()) j["warnings"] = e.warnings;
  records_.write(first_ ? "\n" : ",\n");
  first_ = false;
  std::string text = dump(j);
  if (e.kind == Record::real_list && shown_line_ != 0 && e.line == shown_line_) {
    shown_line_ = 0;
    put_piece();
    text.pop_back();  // the values close the object
    text += ",\"values\":[";
    records_.write(text);
    spliced_.push_back(Spliced{records_.size(), list_from_, values_.size()});
    records_.write("]}");
    return;
  }
  if (e.kind == Record::real || e.kind == Record::real_list) {
    text.pop_back();  // the values close the object
    text += ",\"values\":[";
    values(text, e.reals);
  } else if (e.kind == Record::int_list) {
    text.pop_back();
    text += ",\"values\":[";
    values(text, e.ints);
  }
  if (!text.empty()) records_.write(text);
}

textio::ShownValues* JsonDocument::shown_values(std::size_t line) {
  put_piece();
  shown_line_ = line;
  list_from_ = values_.size();
  first_value_ = true;
  return this;
}

void JsonDocument::value(double v, std::string_view text) {
  room(text.size() + 4);
  char* const at = piece_.data();
  if (!first_value_) at[used_++] = ',';
  first_value_ = false;
  const bool word = !std::isfinite(v);
  if (word) at[used_++] = '"';
  text.copy(at + used_, text.size());
  used_ += text.size();
  if (word) {
    at[used_++] = '"';
  } else if (v == std::trunc(v) &&
             std::none_of(text.begin(), text.end(), [](char c) { return c == '.' || c == 'e'; })) {
    // As values() marks a double that reads like an integer (a text with a
    // fraction has its point or exponent: only whole values are looked at).
    at[used_++] = '.';
    at[used_++] = '0';
  }
}

void JsonDocument::put_piece() {
  values_.write(std::string_view(piece_).substr(0, used_));
  used_ = 0;
}

void JsonDocument::room(std::size_t n) {
  if (!grow_piece(piece_, used_, n)) put_piece();
}

/// A list's values go out as they are formatted, a piece at a time: as
/// numbers in their shortest exact form (which JSON's grammar takes as it
/// stands), NaN and the infinities as the words the file shows.
template <class T>
void JsonDocument::values(std::string& text, std::span<const T> list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ',';
    if constexpr (std::is_floating_point_v<T>) {
      const std::size_t from = text.size();
      if (!std::isfinite(list[i])) {
        text += '"';
        textio::append_real(text, list[i]);
        text += '"';
      } else {
        textio::append_real(text, list[i]);
        // A double that reads like an integer ("-0", "3") is marked as one,
        // so that readers keep it a double, negative zero included.
        if (text.find_first_of(".e", from) == std::string::npos) text += ".0";
      }
    } else {
      char buf[16];
      const auto r = std::to_chars(buf, buf + sizeof buf, list[i]);
      text.append(buf, r.ptr);
    }
    if (text.size() >= 64 * 1024) {
      records_.write(text);
      text.clear();
    }
  }
  text += "]}";
  records_.write(text);
  text.clear();
}

bool JsonDocument::send(const Reading& r, std::string_view name, const textio::Sink& out) {
  Json top;
  put_text(top, "file", name);
  const bool valid = r.outcome != Reading::Outcome::invalid;
  top["valid"] = valid;
  top["complete"] = r.outcome == Reading::Outcome::complete;
  top["lines"] = r.lines;
  if (valid) {
    top["ends_after_line"] = r.lines;
  } else {
    top["ends_after_line"] = nullptr;
  }
  if (r.outcome == Reading::Outcome::ended) {
    top["next_section"] = std::string(r.ended.section);
    top["next_question"] = std::string(r.ended.question);
  } else {
    top["next_section"] = nullptr;
    top["next_question"] = nullptr;
  }
  if (!valid) {
    Json error;
    error["line"] = r.invalid.line;
    error["message"] = r.invalid.message;
    top["error"] = std::move(error);
  } else {
    top["error"] = nullptr;
  }
  std::string head = dump(top);
  head.pop_back();  // the closing brace: the records follow
  head += ",\"records\":[";
  if (!textio::write_all(out, head)) return false;
  // The records, each list's values put in at its place.
  const auto put = [&out](std::string_view s) { return textio::write_all(out, s); };
  auto next = spliced_.begin();
  std::size_t at = 0;  // bytes of the records sent
  const bool sent = records_.send([&](std::string_view s) {
    for (; next != spliced_.end() && next->at <= at + s.size(); ++next) {
      const std::size_t n = next->at - at;
      if (!put(s.substr(0, n)) || !values_.send(next->from, next->to, direct_fd(out), put))
        return false;
      s.remove_prefix(n);
      at += n;
    }
    at += s.size();
    return put(s);
  });
  if (!sent) return false;
  return textio::write_all(out, first_ ? "]}\n" : "\n]}\n");
}

}  // namespace app
