/*
 * Checks the rules by which app::admit serves or refuses a request to the form's local server, and
 * the tokens and content security policies that go with them. The table test starts each row from
 * a request that page builds and that is served as it stands, lets the row alter it, and compares
 * the admission that results. Because the start is good, a refusal is due to the row's own change.
 * The remaining tests look at the text of a refusal, a token or a policy.
 */
#include "form/guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::Admission;

// The port and token are spelled out again in kToken, kOrigin, page and the rows below, so a
// change here has to be made there too.
const app::Guard kGuard{8123, "00112233445566778899aabbccddeeff"};
constexpr const char* kToken = "00112233445566778899aabbccddeeff";
constexpr const char* kOrigin = "http://127.0.0.1:8123";

using Values = std::vector<std::string_view>;

/// A request as the page makes it: reads carry the token in a header,
/// changes come from its own origin with a JSON body.
app::Presented page(std::string_view method) {
  app::Presented p;
  p.method = method;
  p.host = {"127.0.0.1:8123"};
  p.token_header = {kToken};
  // A read leaves origin, fetch_site and content_type empty and is still served; these three
  // matter to the rows for POST.
  if (method == "POST") {
    p.origin = {kOrigin};
    p.fetch_site = {"same-origin"};
    p.content_type = {"application/json"};
  }
  return p;
}

// A lambda without captures converts to the plain function pointer in change, so each row can
// carry its own edit; one that captures would not compile here.
struct Case {
  const char* name;
  const char* method;
  void (*change)(app::Presented&);
  Admission want;
};

TEST(WebGuard, WhoIsServed) {
  const Case cases[] = {
      {"the page's read", "GET", [](app::Presented&) {}, Admission::serve},
      {"the page's change", "POST", [](app::Presented&) {}, Admission::serve},
      {"the token in the address (the page, the answers' download)", "GET",
       [](app::Presented& p) {
         // The header has to go first: a token in both places is refused, as a later row checks.
         p.token_header.clear();
         p.token_parameter = {kToken};
       },
       Admission::serve},
      {"a change with its type's parameters", "POST",
       [](app::Presented& p) { p.content_type = {"Application/JSON; charset=utf-8"}; },
       Admission::serve},
      {"a change with its origin alone", "POST", [](app::Presented& p) { p.fetch_site.clear(); },
       Admission::serve},
      {"a change with Sec-Fetch-Site alone", "POST", [](app::Presented& p) { p.origin.clear(); },
       Admission::serve},

      {"no token", "GET", [](app::Presented& p) { p.token_header.clear(); }, Admission::forbidden},
      {"a wrong token", "GET",
       [](app::Presented& p) { p.token_header = {"00112233445566778899aabbccddeefe"}; },
       Admission::forbidden},
      {"a token cut short", "GET", [](app::Presented& p) { p.token_header = {"0011223344556677"}; },
       Admission::forbidden},
      {"an empty token", "GET", [](app::Presented& p) { p.token_header = {""}; },
       Admission::forbidden},
      {"two tokens, the right one first", "GET",
       [](app::Presented& p) {
         // A right value in first place does not rescue a request that carries a second one.
         p.token_header = {kToken, "ff"};
       },
       Admission::forbidden},
      {"a token in the header and the address", "GET",
       [](app::Presented& p) { p.token_parameter = {kToken}; }, Admission::forbidden},
      {"a change with the token in the address", "POST",
       [](app::Presented& p) {
         // The same move of the token is served for a GET above, so the method alone makes the
         // difference: a token in the address is good for reads only.
         p.token_header.clear();
         p.token_parameter = {kToken};
       },
       Admission::forbidden},

      {"localhost (another program may hold it on ::1)", "GET",
       [](app::Presented& p) { p.host = {"localhost:8123"}; }, Admission::forbidden},
      {"a foreign host", "GET", [](app::Presented& p) { p.host = {"evil.example:8123"}; },
       Admission::forbidden},
      {"another port", "GET", [](app::Presented& p) { p.host = {"127.0.0.1:8124"}; },
       Admission::forbidden},
      {"no port", "GET", [](app::Presented& p) { p.host = {"127.0.0.1"}; }, Admission::forbidden},
      {"no host", "GET", [](app::Presented& p) { p.host.clear(); }, Admission::forbidden},
      {"two hosts, the right one first", "GET",
       [](app::Presented& p) {
         // A repeated host gives bad_request, where a single wrong host or none gives forbidden.
         p.host = {"127.0.0.1:8123", "evil.example"};
       },
       Admission::bad_request},

      {"a change from another port of this host", "POST",
       [](app::Presented& p) {
         // A browser's notion of a site leaves out the port, so 8124 calling 8123 is same-site yet
         // not same-origin. The row keeps both headers consistent with that.
         p.origin = {"http://127.0.0.1:8124"};
         p.fetch_site = {"same-site"};
       },
       Admission::forbidden},
      {"a change from another site", "POST",
       [](app::Presented& p) {
         p.origin = {"http://evil.example"};
         p.fetch_site = {"cross-site"};
       },
       Admission::forbidden},
      {"a change from an opaque origin", "POST", [](app::Presented& p) { p.origin = {"null"}; },
       Admission::forbidden},
      {"a change by localhost's origin", "POST",
       [](app::Presented& p) { p.origin = {"http://localhost:8123"}; }, Admission::forbidden},
      {"a change whose two headers disagree", "POST",
       [](app::Presented& p) { p.fetch_site = {"cross-site"}; }, Admission::forbidden},
      {"a change naming no origin at all", "POST",
       [](app::Presented& p) {
         // Either header alone is enough, as two served rows show, so both must go before the
         // change is refused.
         p.origin.clear();
         p.fetch_site.clear();
       },
       Admission::forbidden},
      {"a change with two origins", "POST",
       [](app::Presented& p) {
         // Both values are the right origin, so the refusal comes from their number and not from
         // what they say.
         p.origin = {kOrigin, kOrigin};
       },
       Admission::bad_request},
      {"a change as text/plain (no preflight)", "POST",
       [](app::Presented& p) { p.content_type = {"text/plain"}; }, Admission::unsupported_type},
      {"a change as a form", "POST",
       [](app::Presented& p) { p.content_type = {"application/x-www-form-urlencoded"}; },
       Admission::unsupported_type},
      {"a change with no type", "POST", [](app::Presented& p) { p.content_type.clear(); },
       Admission::unsupported_type},
      {"a change with two types", "POST",
       [](app::Presented& p) {
         // Two types give unsupported_type, unlike two hosts or two origins, which give
         // bad_request.
         p.content_type = {"application/json", "text/plain"};
       },
       Admission::unsupported_type},
      {"a change whose type only starts like JSON", "POST",
       [](app::Presented& p) { p.content_type = {"application/jsonx"}; },
       Admission::unsupported_type},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same two expectations.
    SCOPED_TRACE(c.name);
    // Built anew for each row, so that one row's edit cannot reach the next.
    app::Presented p = page(c.method);
    c.change(p);
    const app::Verdict v = app::admit(kGuard, p);
    EXPECT_EQ(v.admission, c.want);
    // A reason is given exactly when the request is refused; a served one must leave why empty.
    EXPECT_EQ(v.why.empty(), c.want == Admission::serve) << v.why;
  }
}

TEST(WebGuard, ALocalhostVisitorIsToldTheAddressServed) {
  app::Presented p = page("GET");
  p.host = {"localhost:8123"};
  // Only part of the message is matched, so its wording may change as long as it still holds the
  // full address with scheme, port and closing slash.
  EXPECT_NE(app::admit(kGuard, p).why.find("http://127.0.0.1:8123/"), std::string::npos);
}

TEST(WebGuard, TokensAreFreshHex) {
  const std::string a = app::fresh_token(), b = app::fresh_token();
  EXPECT_EQ(a.size(), 32u);
  // The result is npos only when no character falls outside the set, so capital A to F would fail
  // as well.
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(WebGuard, ThePolicyAllowsOnlyThePagesOwnScriptAndStyle) {
  const std::string csp = app::content_security_policy("abc");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("script-src 'nonce-abc'"), std::string::npos);
  EXPECT_NE(csp.find("style-src 'nonce-abc'"), std::string::npos);
  EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
  // Catches the keywords 'unsafe-inline' and 'unsafe-eval' in whichever directive they might
  // appear.
  EXPECT_EQ(csp.find("unsafe"), std::string::npos);
  const std::string inert = app::inert_security_policy();
  EXPECT_NE(inert.find("default-src 'none'"), std::string::npos);
  // Without a nonce the policy offers no value by which an inline script or style could be let in.
  EXPECT_EQ(inert.find("nonce"), std::string::npos);
}

}  // namespace
