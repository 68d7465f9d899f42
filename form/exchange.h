#pragma once
/// Requests made in process: raw bytes handed to the server over a pair of
/// connected sockets, as a client's would come, and the bytes it sends
/// back. For the tests and the fuzzer, which see the server's connections,
/// guard and handlers whole without a port.

#include <chrono>
#include <string>
#include <string_view>

#include "form/daemon.h"

namespace app {

struct Exchanged {
  std::string bytes;              ///< all the server sent back
  bool closed_by_server = false;  ///< it closed the connection (else the limit passed)
  std::size_t taken = 0;          ///< the bytes of the request it took before that
};

/// Sends request on a new connection to daemon (started unlistening) and
/// reads what it sends back until it closes the connection or limit
/// passes. With end_input, the client's side is ended once the request is
/// sent, as a client that has nothing more to say does.
Exchanged exchange(WebDaemon& daemon, std::string_view request, bool end_input = true,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace app
