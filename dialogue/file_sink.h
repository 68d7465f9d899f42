#pragma once
/// The options file as a walk's record sink: each record written in its
/// layout, in order. A run's records go here unless a mode gives its walk
/// another sink.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/record_sink.h"
#include "records/options_file.h"

namespace textio {

class FileSink : public RecordSink {
 public:
  explicit FileSink(OptionsFile& file) : file_(file) {}

  void key(std::string_view keyword) override;
  void int32(std::int32_t v) override;
  void int64(std::int64_t v) override;
  void reals(std::span<const double> v) override;
  void real_list(std::span<const double> v) override;
  void int_list(std::span<const std::int32_t> v) override;
  void name(const Name& v) override;
  void empty() override;
  std::size_t records() const override { return file_.records(); }

 protected:
  OptionsFile& file_;
};

}  // namespace textio
