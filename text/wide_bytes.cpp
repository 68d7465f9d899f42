#include "text/wide_bytes.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace textio {

namespace {

/// The bytes of c in the thread's character set, or 0 when it has none.
std::size_t encode(wchar_t c, char (&into)[MB_LEN_MAX]) {
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(into, c, &state);
  return n == static_cast<std::size_t>(-1) ? 0 : n;
}

/// Whether a line editor can carry c, decoded from these bytes, and give
/// the same bytes back.
bool carried(wchar_t c, const unsigned char* bytes, std::size_t size) {
  if (is_byte_escape(c)) return false;
  if (c >= 0x80 && c <= 0xFF && !std::iswprint(static_cast<std::wint_t>(c))) return false;
  char again[MB_LEN_MAX];
  return encode(c, again) == size && std::memcmp(again, bytes, size) == 0;
}

}  // namespace

locale_t ctype_locale(const char* name) {
  // Made by setlocale and copied, the global locale then put back as it
  // was: newlocale keeps a copy of LOCPATH for good whenever that is set.
  const char* now = std::setlocale(LC_ALL, nullptr);
  const std::string previous = now != nullptr ? now : "C";
  locale_t made = nullptr;
  if (std::setlocale(LC_ALL, "C") != nullptr && std::setlocale(LC_CTYPE, name) != nullptr)
    made = ::duplocale(LC_GLOBAL_LOCALE);
  std::setlocale(LC_ALL, previous.c_str());
  return made;
}

void WideDecoder::push(unsigned char byte) {
  if (pending_size_ == sizeof pending_) decode(true);  // cannot happen: a character is complete by then
  pending_[pending_size_++] = byte;
  decode(false);
}

bool WideDecoder::finish() {
  if (pending_size_ == 0) return false;
  decode(true);
  return true;
}

bool WideDecoder::take(wchar_t& c) {
  if (taken_ == ready_.size()) {
    ready_.clear();
    taken_ = 0;
    return false;
  }
  c = ready_[taken_++];
  return true;
}

void WideDecoder::decode(bool ended) {
  const std::size_t longest = MB_CUR_MAX;
  while (pending_size_ > 0) {
    std::mbstate_t state{};
    wchar_t c = 0;
    const char* bytes = reinterpret_cast<const char*>(pending_);
    std::size_t used = std::mbrtowc(&c, bytes, pending_size_, &state);
    if (used == static_cast<std::size_t>(-2) && !ended && pending_size_ < longest) return;  // more to come
    if (used == 0) used = 1;  // the byte 0
    if (used > pending_size_ || !carried(c, pending_, used)) {
      c = byte_escape(pending_[0]);
      used = 1;
    }
    ready_ += c;
    pending_size_ -= used;
    std::memmove(pending_, pending_ + used, pending_size_);
  }
}

std::wstring decode_bytes(std::string_view bytes) {
  WideDecoder decoder;
  std::wstring chars;
  wchar_t c = 0;
  for (const char b : bytes) {
    decoder.push(static_cast<unsigned char>(b));
    while (decoder.take(c)) chars += c;
  }
  decoder.finish();
  while (decoder.take(c)) chars += c;
  return chars;
}

void append_bytes(std::string& out, wchar_t c) {
  if (is_byte_escape(c)) {
    out += static_cast<char>(c - 0xDC00);
    return;
  }
  char bytes[MB_LEN_MAX];
  if (const std::size_t n = encode(c, bytes); n > 0) {
    out.append(bytes, n);
    return;
  }
  const auto u = static_cast<std::uint32_t>(c);
  const auto put = [&](std::uint32_t b) { out += static_cast<char>(b); };
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | u >> 6);
    put(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    put(0xE0 | u >> 12);
    put(0x80 | (u >> 6 & 0x3F));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xF0 | (u >> 18 & 0x07));
    put(0x80 | (u >> 12 & 0x3F));
    put(0x80 | (u >> 6 & 0x3F));
    put(0x80 | (u & 0x3F));
  }
}

std::string encode_chars(std::wstring_view chars) {
  std::string out;
  for (const wchar_t c : chars) append_bytes(out, c);
  return out;
}

}  // namespace textio
