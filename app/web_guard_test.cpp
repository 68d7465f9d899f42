/*
 * Checks the guard's functions directly, with no server or socket. A table of requests runs
 * through admit against one fixed Guard, and the other tests look at the cookie text, fresh tokens
 * and the policy string.
 */
#include "app/web_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::Admission;

// The cases spell out this port and token again in their literals, so a change here must be made
// there too.
const app::Guard kGuard{8123, "00112233445566778899aabbccddeeff"};

// One request and the admission it should get. An absent header or token is "", not null, since
// admit takes string views built from these pointers.
struct Case {
  const char* name;
  const char* host;
  const char* cookies;
  const char* token;
  Admission want;
};

TEST(WebGuard, WhoIsServed) {
  // The cases keep pointers into this string, so it must outlive the table.
  const std::string good = "trishear_options_8123=00112233445566778899aabbccddeeff";
  const Case cases[] = {
      {"the kept cookie by address", "127.0.0.1:8123", good.c_str(), "", Admission::serve},
      {"the kept cookie by localhost", "localhost:8123", good.c_str(), "", Admission::serve},
      {"the cookie among others", "127.0.0.1:8123",
       "a=1; trishear_options_8123=00112233445566778899aabbccddeeff; b=2", "", Admission::serve},
      {"the token in the address", "127.0.0.1:8123", "", "00112233445566778899aabbccddeeff",
       Admission::keep_and_redirect},
      {"nothing", "127.0.0.1:8123", "", "", Admission::forbidden},
      {"a wrong token", "127.0.0.1:8123", "", "00112233445566778899aabbccddeefe",
       Admission::forbidden},
      {"a token cut short", "127.0.0.1:8123", "", "0011223344556677", Admission::forbidden},
      {"a wrong token beside the right cookie", "127.0.0.1:8123", good.c_str(), "ff",
       Admission::forbidden},
      {"another port's cookie", "127.0.0.1:8123",
       "trishear_options_8124=00112233445566778899aabbccddeeff", "", Admission::forbidden},
      {"a cookie whose name ends the same", "127.0.0.1:8123",
       "xtrishear_options_8123=00112233445566778899aabbccddeeff", "", Admission::forbidden},
      {"an empty cookie", "127.0.0.1:8123", "trishear_options_8123=", "", Admission::forbidden},
      {"a foreign host with the cookie", "evil.example:8123", good.c_str(), "",
       Admission::forbidden},
      {"a foreign host with the token", "evil.example:8123", "",
       "00112233445566778899aabbccddeeff", Admission::forbidden},
      {"a name that ends like localhost", "notlocalhost:8123", good.c_str(), "",
       Admission::forbidden},
      {"another port", "127.0.0.1:8124", good.c_str(), "", Admission::forbidden},
      {"no port", "127.0.0.1", good.c_str(), "", Admission::forbidden},
      {"no host", "", good.c_str(), "", Admission::forbidden},
      {"the address of all interfaces", "0.0.0.0:8123", good.c_str(), "", Admission::forbidden},
  };
  for (const Case& c : cases) {
    // Puts the case's name into a failure's message, as all cases share one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::admit(kGuard, c.host, c.cookies, c.token), c.want);
  }
}

TEST(WebGuard, TheCookieIsNamedWithThePortAndKeptFromScripts) {
  // The whole value is compared, so the order and spacing of the attributes count as well.
  EXPECT_EQ(app::token_cookie(kGuard),
            "trishear_options_8123=00112233445566778899aabbccddeeff; Path=/; HttpOnly; "
            "SameSite=Strict");
}

TEST(WebGuard, TokensAreFreshHex) {
  // Two draws of 128 random bits: equal ones are too unlikely to make the last check fail by
  // chance.
  const std::string a = app::fresh_token(), b = app::fresh_token();
  EXPECT_EQ(a.size(), 32u);
  // Upper-case digits would fail here too.
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(WebGuard, ThePolicyAllowsOnlyThePagesOwnScriptAndStyle) {
  // Any nonce text will do, as the policy copies it unchanged into both directives.
  const std::string csp = app::content_security_policy("abc");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("script-src 'nonce-abc'"), std::string::npos);
  EXPECT_NE(csp.find("style-src 'nonce-abc'"), std::string::npos);
  EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
  // Covers 'unsafe-inline' and 'unsafe-eval' alike, which would loosen the nonce rule.
  EXPECT_EQ(csp.find("unsafe"), std::string::npos);
}

}  // namespace
