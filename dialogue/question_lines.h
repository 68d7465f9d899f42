#pragma once
/// A question's lines drawn from its description: the terminal writes them
/// in order, a form draws the parts in its own way (the menu items as
/// buttons). Each line is as a person reads it: without the leading blank
/// and the line end the console adds.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dialogue/question_description.h"

namespace textio {

/// What q shows when it is asked, in its parts.
struct QuestionLines {
  /// Its lead (when asked for) and its prompt lines, a numbered one with
  /// its number.
  std::vector<std::string> before;
  /// The menu items offered, in menu order.
  std::vector<MenuItem> items;
  /// The lines after the items.
  std::vector<std::string> after;
};

/// q asked with number in a numbered prompt, offering the menu items of
/// the values in offered (every item when it is empty).
QuestionLines question_lines(const Question& q, std::int32_t number = 0,
                             std::span<const std::int32_t> offered = {}, bool with_lead = true);

/// "    (2) Final": a menu item's line.
std::string menu_line(const Menu& menu, const MenuItem& item);

/// Every line the terminal writes for q, in order: q's lines, then the
/// items of a menu that stands on lines of its own, then the lines after.
std::vector<std::string> terminal_lines(const Question& q, std::int32_t number = 0,
                                        std::span<const std::int32_t> offered = {},
                                        bool with_lead = true);

}  // namespace textio
