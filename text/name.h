#pragma once
/// A 50-character text field: blank-filled on the right, never longer.

#include <array>
#include <cstddef>
#include <string_view>

namespace textio {

inline constexpr std::size_t kNameLength = 50;

struct Name {
  std::array<char, kNameLength> chars;

  Name() { chars.fill(' '); }
  /// Cut to the first 50 characters or padded with blanks.
  explicit Name(std::string_view s) {
    chars.fill(' ');
    for (std::size_t i = 0; i < s.size() && i < kNameLength; ++i) chars[i] = s[i];
  }
  /// All 50 characters, trailing blanks included.
  std::string_view full() const { return {chars.data(), chars.size()}; }
  /// Without its trailing blanks (the form used to name a file).
  std::string_view trimmed() const {
    std::size_t n = kNameLength;
    while (n > 0 && chars[n - 1] == ' ') --n;
    return {chars.data(), n};
  }
  bool operator==(const Name&) const = default;
};

}  // namespace textio
