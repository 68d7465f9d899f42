#pragma once
/// A file read back into a table of its answers, in the one walk of the
/// reading: each answer that stands, as its values, under the question the
/// reading named it by. No answer's text is made to be kept; a list whose
/// record can be read again is kept as that place (keep_places).

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/answer_table.h"
#include "readback/read_back.h"

namespace app {

struct TableReading : FileAnswers {
  /// The answers by their line among those after the file's name.
  std::vector<textio::TypedAnswer> values;
  /// Answer lines given out: those that stand (the file's name aside).
  std::size_t given = 0;

  void answers(std::string_view text) override;
  bool keeps_values() const override { return true; }
  void answer_value(std::size_t line, textio::TypedAnswer a) override;

  /// Lists kept where their records stand are read again through fd, the
  /// same file open anew (the reading's own descriptor may be closed).
  void read_again_through(int fd);

  /// The answers that stand, put in table in the order read: the file's
  /// name first (as typed, so that a name too long to keep is refused where
  /// it is read), then each under its question.
  void fill(textio::AnswerTable& table, std::string_view name);
};

}  // namespace app
