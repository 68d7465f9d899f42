/*
 * Compares written bytes with stored places through same_bytes_at, keeping only offsets and flags
 * between calls. A list goes through list_begins, bytes and record_end in that order. The first
 * picks the line, the last marks it found.
 */
#include "records/byte_watch.h"

#include <algorithm>

#include "records/placed_list.h"

namespace textio {

void SameAsPlace::bytes(std::string_view b) {
  if (differs_) return;
  // With 3 bytes left and 5 handed over, 3 are compared and longer_ is set.
  const std::size_t n = std::min(b.size(), file_.length - compared_);
  differs_ = !same_bytes_at(file_, compared_, b.substr(0, n));
  compared_ += n;
  longer_ = longer_ || n < b.size();
}

void ListsWrittenAgain::list_begins(std::size_t length) {
  line_ = kNone;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (found_[i] || lines_[i].length != length) continue;
    line_ = i;
    at_ = 0;
    same_ = true;
    return;
  }
}

void ListsWrittenAgain::bytes(std::string_view b) {
  if (line_ == kNone || !same_) return;
  const LineReader::Place& line = lines_[line_];
  const std::size_t n = std::min(b.size(), line.length - at_);
  same_ = same_bytes_at(line, at_, b.substr(0, n));
  at_ += n;
}

void ListsWrittenAgain::record_end() {
  if (line_ == kNone) return;
  if (same_ && at_ == lines_[line_].length) found_[line_] = true;
  line_ = kNone;
}

bool ListsWrittenAgain::all_found() const {
  return std::find(found_.begin(), found_.end(), false) == found_.end();
}

}  // namespace textio
