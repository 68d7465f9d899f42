#pragma once
/// The options file as a run's record sink that also keeps the likely slips
/// the answers show, each by the line of the record that holds the answer:
/// what a revision says of the file it writes, from the walk that writes
/// it, in the words and at the lines the explainer's --check gives them.

#include <cstddef>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/file_sink.h"
#include "records/options_file.h"

namespace app {

class WarningFile final : public textio::FileSink {
 public:
  explicit WarningFile(textio::OptionsFile& file) : FileSink(file) {}

  void real_list(std::span<const double> v) override;
  void name(const textio::Name& v) override;
  void asking(const textio::Question& q) override;
  void warn(std::string_view text) override;
  void repeats(const textio::Question&, std::string) override { repeated_ = true; }

  /// "NAME:LINE: warning: TEXT" lines, one a warning, in the order given.
  std::string lines(std::string_view name) const;

 private:
  /// A real list record was written: the first list asked and not yet
  /// written is that one.
  void list_written();

  std::vector<std::pair<std::size_t, std::string>> warnings_;
  bool repeated_ = false;  ///< the next name record writes an earlier answer again
  /// Lists asked whose records are still to come, in the order asked (the
  /// x and y lists of a bed uncertainty are both asked before either is
  /// written), each with the slips of its answer.
  std::list<std::vector<std::string>> lists_;
  /// The list being asked has its place in lists_ (and none once written).
  bool asking_list_ = false;
};

}  // namespace app
