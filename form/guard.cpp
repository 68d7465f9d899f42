/*
 * Decides whether a request to the form's server is served, and builds the token and policy
 * strings used around that decision. Checks in admit run in order and stop at the first failure,
 * so the reason given is the earliest one: host, then token, then, for a POST, its source and body
 * type. Nothing is kept between calls; the port and token in the Guard must be set beforehand.
 */
#include "form/guard.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace app {

std::string fresh_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // May give fewer bytes than asked, so each pass goes on from those already got.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("no random bytes for the token");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    // High half first, and leading zeros stay: byte 0x0f gives "0f", so 16 bytes always make 32
    // digits.
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::string served_host(const Guard& g) { return "127.0.0.1:" + std::to_string(g.port); }

std::string served_origin(const Guard& g) { return "http://" + served_host(g); }

bool same_secret(std::string_view a, std::string_view b) {
  // Also keeps b[i] in range below.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // No early exit: differing bits gather in diff, as 'a' (0x61) against 'c' (0x63) leaves 2.
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = static_cast<unsigned char>(
        diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return diff == 0;
}

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

/// A media type without its parameters, in lower case.
std::string media_type(std::string_view content_type) {
  // Without a semicolon, find gives npos and substr takes the whole value.
  std::string t(trimmed(content_type.substr(0, content_type.find(';'))));
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t;
}

Verdict refuse(Admission a, std::string why) { return Verdict{a, std::move(why)}; }

}  // namespace

Verdict admit(const Guard& g, const Presented& p) {
  if (p.host.size() > 1) return refuse(Admission::bad_request, "More than one Host header.");
  if (p.host.empty() || p.host[0] != served_host(g))
    return refuse(Admission::forbidden, "This form is served at " + served_origin(g) +
                                            "/ only (not localhost, which may name another "
                                            "address): open the address the server printed.");
  // Counted over both places, so one token in the header and another in the address are refused
  // even if equal.
  const std::size_t tokens = p.token_header.size() + p.token_parameter.size();
  if (tokens == 0)
    return refuse(Admission::forbidden, "Open the address the server printed, with its token.");
  if (tokens > 1) return refuse(Admission::forbidden, "More than one token.");
  const std::string_view token = p.token_header.empty() ? p.token_parameter[0] : p.token_header[0];
  if (!same_secret(token, g.token))
    return refuse(Admission::forbidden, "A wrong token: open the address the server printed.");
  if (p.method != "POST") return Verdict{Admission::serve, {}};

  /// A change: from the page itself, with the token in its header and a
  /// JSON body.
  if (p.token_header.empty())
    return refuse(Admission::forbidden, "A change carries the token in its header.");
  if (p.origin.size() > 1 || p.fetch_site.size() > 1)
    return refuse(Admission::bad_request, "More than one Origin or Sec-Fetch-Site header.");
  const bool own_origin = !p.origin.empty() && p.origin[0] == served_origin(g);
  const bool own_site = !p.fetch_site.empty() && p.fetch_site[0] == "same-origin";
  // An Origin that is present must match, even when Sec-Fetch-Site says same-origin.
  if (!p.origin.empty() && !own_origin)
    return refuse(Admission::forbidden, "A change from another origin.");
  if (!p.fetch_site.empty() && !own_site)
    return refuse(Admission::forbidden, "A change from another site.");
  // Reached without a match only when both headers are absent.
  if (!own_origin && !own_site)
    return refuse(Admission::forbidden,
                  "A change names no origin: only the form's page makes one.");
  if (p.content_type.size() != 1 || media_type(p.content_type[0]) != "application/json")
    return refuse(Admission::unsupported_type, "A change is sent as application/json.");
  return Verdict{Admission::serve, {}};
}

std::string content_security_policy(std::string_view nonce) {
  // Goes in unescaped, so it must hold no quote or semicolon.
  const std::string n(nonce);
  return "default-src 'none'; script-src 'nonce-" + n + "'; style-src 'nonce-" + n +
         "'; connect-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
         "frame-ancestors 'none'";
}

std::string inert_security_policy() {
  // The last three are spelled out because default-src does not cover them.
  return "default-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

}  // namespace app
