#include "text/wide_bytes.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <random>
#include <string>

namespace textio {
namespace {

namespace fs = std::filesystem;

/// A locale for LC_CTYPE with the given character set, or null.
locale_t with_codeset(const char* name, const char* codeset) {
  const locale_t l = ctype_locale(name);
  if (l == nullptr) return nullptr;
  bool same = false;
  {
    const InLocale in(l);
    same = std::strcmp(::nl_langinfo(CODESET), codeset) == 0;
  }
  if (same) return l;
  ::freelocale(l);
  return nullptr;
}

/// A single-byte locale: one the machine has, else one made in a temporary
/// folder (the locale data is read once and then kept by the C library).
locale_t latin1() {
  static const locale_t made = [] {
    for (const char* name : {"en_US.ISO-8859-1", "de_DE.ISO-8859-1", "en_US", "de_DE"})
      if (const locale_t l = with_codeset(name, "ISO-8859-1")) return l;
    const fs::path dir = fs::temp_directory_path() / ("wide-bytes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string make = "localedef -i en_US -f ISO-8859-1 '" + (dir / "en_US.ISO-8859-1").string() +
                             "' >/dev/null 2>&1";
    locale_t l = nullptr;
    if (std::system(make.c_str()) == 0) {
      ::setenv("LOCPATH", dir.c_str(), 1);
      l = with_codeset("en_US.ISO-8859-1", "ISO-8859-1");
      ::unsetenv("LOCPATH");
    }
    fs::remove_all(dir);
    return l;
  }();
  return made;
}

/// The character sets the editor meets: none beyond ASCII, UTF-8, one byte
/// a character. Each is made once and kept.
locale_t locale_named(const std::string& which) {
  static const locale_t ascii = with_codeset("C", "ANSI_X3.4-1968");
  static const locale_t utf8 = with_codeset("C.UTF-8", "UTF-8");
  if (which == "C") return ascii;
  if (which == "C.UTF-8") return utf8;
  return latin1();
}

class WideBytes : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (locale_ == nullptr) GTEST_SKIP() << "no locale " << GetParam() << " here, and none could be made";
  }

  const locale_t locale_ = locale_named(GetParam());
  const InLocale in_{locale_};
};

/// The property the editor relies on: whatever bytes are typed, the
/// characters give them back, and every character in the upper half of
/// the first 256 is one the editor inserts as text.
void expect_carried(const std::string& bytes) {
  const std::wstring chars = decode_bytes(bytes);
  ASSERT_EQ(encode_chars(chars), bytes);
  for (const wchar_t c : chars) {
    if (c >= 0x80 && c <= 0xFF) {
      ASSERT_TRUE(std::iswprint(static_cast<std::wint_t>(c))) << static_cast<int>(c);
    }
  }
}

TEST_P(WideBytes, EveryByteAndPairOfBytesComesBack) {
  for (int a = 0; a < 256; ++a) {
    expect_carried(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) expect_carried({static_cast<char>(a), static_cast<char>(b)});
  }
}

TEST_P(WideBytes, RandomBytesComeBack) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> length(1, 24), byte(0, 255), high(0x80, 0xFF);
  for (int i = 0; i < 20000; ++i) {
    std::string s(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : s) c = static_cast<char>(i % 2 ? byte(random) : high(random));
    expect_carried(s);
  }
}

TEST_P(WideBytes, TypedOneByteAtATimeAsWhole) {
  // A byte that cannot go on the character before is escaped alone; the
  // next byte starts afresh and is not lost with it.
  const std::string typed = "caf\xe9.txt r\xc3\xa9sum\xc3\xa9 \xc3x \xe2\x82\xac\xe2\x82 \x85\xc2\x85\xff\xc3";
  WideDecoder decoder;
  std::wstring chars;
  wchar_t c = 0;
  for (const char b : typed) {
    decoder.push(static_cast<unsigned char>(b));
    while (decoder.take(c)) chars += c;
  }
  EXPECT_EQ(decoder.finish(), MB_CUR_MAX > 1);  // the last byte starts a character of UTF-8 only
  while (decoder.take(c)) chars += c;
  EXPECT_FALSE(decoder.finish());
  EXPECT_EQ(chars, decode_bytes(typed));
  EXPECT_EQ(encode_chars(chars), typed);
}

INSTANTIATE_TEST_SUITE_P(Locales, WideBytes, testing::Values("C", "C.UTF-8", "ISO-8859-1"),
                         [](const testing::TestParamInfo<const char*>& p) {
                           std::string name = p.param;
                           for (char& ch : name)
                             if (ch == '.' || ch == '-') ch = '_';
                           return name;
                         });

/// Characters where the character set has them (so that the editor moves
/// and deletes by character), escapes where it has none.
TEST(WideBytesDecoded, AsTheCharacterSetReadsThem) {
  const std::wstring e9 = {byte_escape(0xE9)};
  struct Case {
    const char* locale;
    std::string bytes;
    std::wstring chars;
  };
  const Case cases[] = {
      {"C", "caf\xe9", L"caf" + e9},
      {"C", "\xc3\xa9", {byte_escape(0xC3), byte_escape(0xA9)}},
      {"C.UTF-8", "\xc3\xa9", L"\u00e9"},
      {"C.UTF-8", "\xe2\x82\xac", L"\u20ac"},
      {"C.UTF-8", "caf\xe9", L"caf" + e9},                                  // Latin-1 in UTF-8
      {"C.UTF-8", "\xc3x", {byte_escape(0xC3), L'x'}},                      // cut short
      {"C.UTF-8", "\xe2\x82", {byte_escape(0xE2), byte_escape(0x82)}},      // ends unfinished
      {"C.UTF-8", "\xc0\xaf", {byte_escape(0xC0), byte_escape(0xAF)}},      // too long a form of '/'
      {"C.UTF-8", "\xed\xb3\xa9", {byte_escape(0xED), byte_escape(0xB3), byte_escape(0xA9)}},  // a surrogate
      {"C.UTF-8", "\xc2\x85", {byte_escape(0xC2), byte_escape(0x85)}},      // a control of the upper half
      {"ISO-8859-1", "caf\xe9", L"caf\u00e9"},
      {"ISO-8859-1", "\xc3\xa9", L"\u00c3\u00a9"},
      {"ISO-8859-1", "\x85", {byte_escape(0x85)}},                          // NEL: not printable
  };
  for (const Case& c : cases) {
    const locale_t l = locale_named(c.locale);
    if (l == nullptr) continue;  // reported by the suite above
    const InLocale in(l);
    EXPECT_EQ(decode_bytes(c.bytes), c.chars) << c.locale << " " << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace textio
