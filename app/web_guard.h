#pragma once
/// Who may use the form's server. It listens on the loopback address only,
/// and a request is served only when it names this server by a loopback
/// name and port (a page elsewhere cannot reach it through a name that
/// resolves here) and carries the token printed at start: in the address
/// once, then in a cookie.

#include <string>
#include <string_view>

namespace app {

struct Guard {
  int port = 0;
  std::string token;  ///< fresh random hex each start
};

/// A fresh token: 32 hex digits from the system's random source.
std::string fresh_token();

/// The cookie that keeps the token, named with the port so that two
/// servers on one machine keep apart.
std::string cookie_name(const Guard& g);
/// The Set-Cookie value that keeps it.
std::string token_cookie(const Guard& g);

/// What becomes of a request.
enum class Admission {
  serve,             ///< host and token are right
  keep_and_redirect, ///< the token came in the address: keep it, drop it from the address
  forbidden,         ///< anything else: 403
};

/// host: the Host header; cookies: the Cookie header; token: the address's
/// token parameter (empty when none).
Admission admit(const Guard& g, std::string_view host, std::string_view cookies,
                std::string_view token);

/// Equal without telling by its time how much of it matched.
bool same_secret(std::string_view a, std::string_view b);

/// The headers every response carries: no framing, no referrer, no sniffing,
/// and scripts and styles only those of the page (nonce).
std::string content_security_policy(std::string_view nonce);

}  // namespace app
