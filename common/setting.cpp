/*
 * Splits one KEY=VALUE argument at its first equals sign and appends the pair to the caller's
 * list. The checks run in order (form, key bytes, value bytes, duplicates), and the first that
 * fails returns its sentence with the list untouched.
 */
#include "common/setting.h"

#include <algorithm>

#include "text/answer_text.h"

namespace app {

namespace {

bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a
    // control byte; the cast makes it 195.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7f;
  });
}

/// The argument as a person can read it back: control bytes as \xNN.
std::string shown(std::string_view argument) {
  return "--set " + textio::escaped(argument, textio::Escape::name);
}

}  // namespace

std::string add_setting(std::string_view argument, std::vector<Setting>& settings) {
  const std::size_t eq = argument.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return "--set takes KEY=VALUE, not " + textio::escaped(argument, textio::Escape::name);
  const std::string_view key = argument.substr(0, eq);
  const std::string_view value = argument.substr(eq + 1);
  if (has_control(key)) return shown(argument) + ": a key holds no control character";
  if (has_control(value))
    return shown(argument) +
           ": a value is one answer line, without a line break or other control character";
  for (const Setting& s : settings)
    if (s.key == key)
      return "--set " + s.key + "=" + s.value + " and " + shown(argument) + " both answer " +
             s.key + "; give one";
  settings.push_back(Setting{std::string(key), std::string(value)});
  return {};
}

}  // namespace app
