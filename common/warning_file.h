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

#include "dialogue/record_sink.h"
#include "records/options_file.h"

namespace app {

class WarningFile final : public textio::RecordSink {
 public:
  explicit WarningFile(textio::OptionsFile& file) : file_(file) {}

  void key(std::string_view keyword) override;
  void int32(std::int32_t v) override;
  void int64(std::int64_t v) override;
  void reals(std::span<const double> v) override;
  void real_list(std::span<const double> v) override;
  void int_list(std::span<const std::int32_t> v) override;
  void name(const textio::Name& v) override;
  void empty() override;
  std::size_t records() const override { return file_.records(); }
  void asking(const textio::Question& q) override;
  void warn(std::string_view text) override;
  void repeats(const textio::Question&, std::string) override { repeated_ = true; }

  /// "NAME:LINE: warning: TEXT" lines, one a warning, in the order given.
  std::string lines(std::string_view name) const;

 private:
  textio::OptionsFile& file_;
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
