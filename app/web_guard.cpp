/*
 * Decides whether a request to the form's server is served, and makes the token that decision
 * rests on. A request with the token in its address is redirected with the cookie token_cookie
 * builds, and later ones are judged by that cookie. Cookie name and Host check both use Guard's
 * port, so it must be set before requests are judged.
 */
#include "app/web_guard.h"

#include <sys/random.h>

#include <cstdint>
#include <stdexcept>

namespace app {

std::string fresh_token() {
  unsigned char bytes[16];
  // getrandom may return fewer bytes than asked, so the loop continues from what has come.
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("no random bytes for the token");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    // High half first: byte 0x3f becomes "3f", so 16 bytes give 32 digits.
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::string cookie_name(const Guard& g) { return "trishear_options_" + std::to_string(g.port); }

std::string token_cookie(const Guard& g) {
  return cookie_name(g) + "=" + g.token + "; Path=/; HttpOnly; SameSite=Strict";
}

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differing bits gather here with no early exit; a length mismatch does return at once.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^
                                              static_cast<unsigned char>(b[i])));
  return diff == 0;
}

namespace {

/// The value of cookie name in a Cookie header, or empty.
std::string_view cookie_value(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    cookies.remove_prefix(end == std::string_view::npos ? cookies.size() : end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t eq = pair.find('=');
    // The whole name must match, and the first match wins.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
  }
  return {};
}

}  // namespace

Admission admit(const Guard& g, std::string_view host, std::string_view cookies,
                std::string_view token) {
  const std::string port = ":" + std::to_string(g.port);
  if (host != "127.0.0.1" + port && host != "localhost" + port) return Admission::forbidden;
  // A token in the address decides alone: a wrong one is refused even beside the right cookie.
  if (!token.empty()) return same_secret(token, g.token) ? Admission::keep_and_redirect
                                                         : Admission::forbidden;
  const std::string_view kept = cookie_value(cookies, cookie_name(g));
  if (!kept.empty() && same_secret(kept, g.token)) return Admission::serve;
  return Admission::forbidden;
}

std::string content_security_policy(std::string_view nonce) {
  const std::string n(nonce);
  return "default-src 'none'; script-src 'nonce-" + n + "'; style-src 'nonce-" + n +
         "'; connect-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
         "frame-ancestors 'none'";
}

}  // namespace app
