#pragma once
/// Who may use the form's server. It listens on 127.0.0.1 only, and a
/// request is served only when it names this server by that address and
/// port (a page elsewhere cannot reach it through a name that resolves
/// here) and carries the token printed at start: in the address of the
/// page and of the answers' download, in a header of every request the
/// page makes. No cookie keeps it: a browser would send a cookie to every
/// port of the host, and so to any other server there.
///
/// A request that changes anything must also come from the page itself:
/// its Origin is the server's own (without one, Sec-Fetch-Site says
/// same-origin), and its body is JSON, which no page of another origin can
/// send without a preflight that this server never grants.

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Guard {
  int port = 0;
  std::string token;  ///< fresh random hex each start
};

/// A fresh token: 32 hex digits from the system's random source.
std::string fresh_token();

/// The header that carries the token in the page's requests.
inline constexpr std::string_view kTokenHeader = "Trishear-Options-Token";

/// The one address served: "127.0.0.1:PORT" as a Host header names it,
/// and the origin "http://127.0.0.1:PORT".
std::string served_host(const Guard& g);
std::string served_origin(const Guard& g);

/// What the guard weighs of a request: every value of each header it
/// reads, as given (a header given twice is a request refused), and the
/// token parameters of its address.
struct Presented {
  std::string_view method;
  std::vector<std::string_view> host;
  std::vector<std::string_view> token_header;
  std::vector<std::string_view> token_parameter;
  std::vector<std::string_view> origin;
  std::vector<std::string_view> fetch_site;  ///< Sec-Fetch-Site
  std::vector<std::string_view> content_type;
};

/// What becomes of a request.
enum class Admission {
  serve,
  bad_request,       ///< 400: a header that must be one is given twice
  forbidden,         ///< 403: another host, no token or a wrong one, another origin
  unsupported_type,  ///< 415: a change whose body is not JSON
};

struct Verdict {
  Admission admission = Admission::forbidden;
  std::string why;  ///< one line for the refused; empty when served
};

/// Whether a request is served. A POST changes something; every other
/// method only reads.
Verdict admit(const Guard& g, const Presented& p);

/// Equal without telling by its time how much of it matched.
bool same_secret(std::string_view a, std::string_view b);

/// The policy of the page: scripts and styles only those marked with
/// nonce, no framing, requests to this server only.
std::string content_security_policy(std::string_view nonce);
/// The policy of every other response: nothing of it runs or loads.
std::string inert_security_policy();

}  // namespace app
