/*
 * Passes each call straight to the matching record writer on the shared file_, which keeps call
 * order and must outlive the sink.
 */
#include "dialogue/file_sink.h"

#include "records/records.h"

namespace textio {

void FileSink::key(std::string_view keyword) { key_record(file_, keyword); }
void FileSink::int32(std::int32_t v) { int_record(file_, v); }
void FileSink::int64(std::int64_t v) { long_record(file_, v); }
// Shares its writer with real_list(), so both leave the same layout.
void FileSink::reals(std::span<const double> v) { real_list_record(file_, v); }
void FileSink::real_list(std::span<const double> v) { real_list_record(file_, v); }
void FileSink::int_list(std::span<const std::int32_t> v) { int_list_record(file_, v); }
void FileSink::name(const Name& v) { name_record(file_, v); }
void FileSink::empty() { empty_record(file_); }

}  // namespace textio
