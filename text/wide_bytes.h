#pragma once
/// Typed bytes as the wide characters a line editor works in, and back,
/// with every byte kept. The character set is that of the calling thread's
/// LC_CTYPE. A byte that does not start a character of that set stands for
/// itself as one of the code points U+DC00 to U+DCFF (halves of UTF-16
/// surrogate pairs, which no character set decodes to), so the way back
/// gives exactly the bytes that came in, in any locale.

#include <locale.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace textio {

/// The wide character that stands for a byte no character holds.
constexpr wchar_t byte_escape(unsigned char byte) { return static_cast<wchar_t>(0xDC00 + byte); }
constexpr bool is_byte_escape(wchar_t c) { return c >= 0xDC00 && c <= 0xDCFF; }

/// Decodes bytes that arrive one at a time, as keys do at a terminal.
/// A character is taken only when it encodes back to the very bytes it
/// came from; a character from 0x80 to 0xFF only when it is printable (a
/// line editor takes the others for keys with the meta bit). Otherwise the
/// first byte is escaped and decoding starts again at the next one.
class WideDecoder {
 public:
  /// Room for what one byte completes, so that decoding a key allocates
  /// nothing.
  WideDecoder() { ready_.reserve(2 * MB_LEN_MAX); }
  /// One more byte; the characters it completes wait in take().
  void push(unsigned char byte);
  /// The input has ended: the bytes of an unfinished character are
  /// escaped. False when no byte was waiting.
  bool finish();
  /// The next decoded character, if one waits.
  bool take(wchar_t& c);

 private:
  void decode(bool ended);

  unsigned char pending_[MB_LEN_MAX] = {};
  std::size_t pending_size_ = 0;
  std::wstring ready_;
  std::size_t taken_ = 0;
};

/// A locale with the character type (LC_CTYPE) that name gives it, as
/// setlocale takes names ("" for the environment's), and all else as in
/// the C locale; null when there is no such locale. Ask for its names with
/// it in use (InLocale): a statically linked program's nl_langinfo_l
/// answers for the global locale.
locale_t ctype_locale(const char* name);

/// The calling thread works in a locale (when it is not null) until the
/// guard is destroyed.
class InLocale {
 public:
  explicit InLocale(locale_t l) : previous_(l != nullptr ? ::uselocale(l) : nullptr) {}
  ~InLocale() {
    if (previous_ != nullptr) ::uselocale(previous_);
  }
  InLocale(const InLocale&) = delete;
  InLocale& operator=(const InLocale&) = delete;

 private:
  locale_t previous_;
};

/// The characters of bytes, as WideDecoder gives them.
std::wstring decode_bytes(std::string_view bytes);

/// Appends the bytes a character stands for. (A character that no bytes
/// of the character set encode, which the decoder never gives, is written
/// in UTF-8 rather than lost.)
void append_bytes(std::string& out, wchar_t c);
std::string encode_chars(std::wstring_view chars);

}  // namespace textio
