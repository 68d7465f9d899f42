#pragma once
/// The two questions of the run itself, around the sections: the name of
/// the options file (asked first, never written) and the name of the
/// results file (among the closing records). The run asks them and the
/// reading back reads the results-file record by the same descriptions.

#include <string_view>

#include "dialogue/question_description.h"

namespace sections {

inline constexpr std::string_view kSaveFileLines[] = {
    "Enter name of a file to save the options to: "};
inline constexpr textio::Question kSaveFile{
    .key = "save_file", .field = "save_file", .kind = textio::Kind::name, .lines = kSaveFileLines};

inline constexpr std::string_view kErrsFileNameLines[] = {"Input file name to save results to."};
inline constexpr textio::Question kErrsFileName{.key = "errs_file_name",
                                                .field = "errs_file_name",
                                                .kind = textio::Kind::name,
                                                .lines = kErrsFileNameLines,
                                                .record = textio::Record::name,
                                                .ends_the_file = true};

}  // namespace sections
