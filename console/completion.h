#pragma once
/// File-name completion for a person typing an answer at a terminal. The
/// answer reader ends an unquoted name at a blank, tab, comma, semicolon or
/// slash, so a completed name holding one of these is put in quotes: what
/// Tab leaves on the line is read back as the whole name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

struct Completion {
  std::size_t erase = 0;  ///< bytes before the cursor that insert replaces
  std::string insert;     ///< the completed word, with its quotes
  /// When nothing could be added and several entries match: their names
  /// (a folder with its slash), sorted, to be shown to the person.
  std::vector<std::string> choices;
};

/// Completes the last word of before_cursor (the line up to the cursor)
/// from the entries of the folder it names, relative paths taken from base.
/// A word may start with a quote; a quote the person typed is kept. A
/// unique file gets its closing quote; a unique folder gets its slash and
/// stays open, so that the path can go on. No match: erase 0, insert empty.
Completion complete_name(std::string_view before_cursor, const std::string& base);

}  // namespace textio
