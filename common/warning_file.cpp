#include "common/warning_file.h"

#include "sections/slips.h"

namespace app {

using textio::Record;

void WarningFile::real_list(std::span<const double> v) {
  FileSink::real_list(v);
  list_written();
}

void WarningFile::asking(const textio::Question& q) {
  asking_list_ = q.record == Record::real_list;
  if (asking_list_) lists_.emplace_back();
}

void WarningFile::list_written() {
  if (lists_.empty()) return;
  if (lists_.size() == 1) asking_list_ = false;
  for (std::string& w : lists_.front()) warnings_.emplace_back(file_.records(), std::move(w));
  lists_.pop_front();
}

void WarningFile::warn(std::string_view text) {
  /// A slip of a list whose record is not written yet is told at that
  /// record, where a reading of the file finds the answer.
  if (asking_list_ && !lists_.empty()) {
    lists_.back().emplace_back(text);
    return;
  }
  warnings_.emplace_back(file_.records(), text);
}

void WarningFile::name(const textio::Name& v) {
  FileSink::name(v);
  /// A name that fills all its bytes may have lost its end; a name written
  /// again was judged where it was answered.
  if (!std::exchange(repeated_, false)) warn(sections::slips::full_name(v));
}

std::string WarningFile::lines(std::string_view name) const {
  std::string s;
  for (const auto& [line, text] : warnings_)
    if (!text.empty())
      s += std::string(name) + ":" + std::to_string(line) + ": warning: " + text + "\n";
  return s;
}

}  // namespace app
