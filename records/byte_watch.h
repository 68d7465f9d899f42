#pragma once
/// Watchers of the bytes an options file is handed: a mode that wants to
/// know what a walk wrote (the very bytes of a file already there, or lists
/// written again in the digits they had) watches them as they pass, rather
/// than the file holding the comparison itself.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "records/record_reader.h"

namespace textio {

/// Sees every byte of the records as they are written, in order.
class ByteWatch {
 public:
  virtual ~ByteWatch() = default;
  /// A real list record of length bytes (its line end aside) follows.
  virtual void list_begins(std::size_t length) { (void)length; }
  virtual void bytes(std::string_view b) = 0;
  virtual void record_end() {}
};

/// Whether the records written are, byte for byte, the bytes of a file
/// where they stand (read again as they are compared, never held).
class SameAsPlace final : public ByteWatch {
 public:
  explicit SameAsPlace(const LineReader::Place& file) : file_(file) {}
  void bytes(std::string_view b) override;
  /// Exactly the file's bytes were written: none other, none more, none
  /// fewer.
  bool same() const { return !differs_ && !longer_ && compared_ == file_.length; }

 private:
  LineReader::Place file_;
  std::size_t compared_ = 0;  ///< bytes written within the file's length
  bool differs_ = false;
  bool longer_ = false;  ///< bytes were written past the file's end
};

/// Whether each of some lines of real lists (their places, without their
/// line ends) was written again: each real list record written is compared
/// with the first of them of its length not yet found.
class ListsWrittenAgain final : public ByteWatch {
 public:
  explicit ListsWrittenAgain(std::span<const LineReader::Place> lines)
      : lines_(lines.begin(), lines.end()), found_(lines.size(), false) {}
  void list_begins(std::size_t length) override;
  void bytes(std::string_view b) override;
  void record_end() override;
  /// Every line was written again, byte for byte.
  bool all_found() const;

 private:
  std::vector<LineReader::Place> lines_;
  std::vector<bool> found_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t line_ = kNone;  ///< the line the list being written is compared with
  std::size_t at_ = 0;        ///< bytes of it compared
  bool same_ = false;
};

}  // namespace textio
