/*
 * Plays client and server on one thread: each pass sends what the socket accepts, gives the daemon
 * a turn and drains the reply, so neither side waits on the other.
 */
#include "form/exchange.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace app {

Exchanged exchange(WebDaemon& daemon, std::string_view request, bool end_input,
                   std::chrono::milliseconds limit) {
  Exchanged got;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return got;
  const int client = pair[1];
  // The daemon closes pair[0] even when it refuses it, so only the client's end is left to close
  // here.
  if (!daemon.add_connection(pair[0])) {
    ::close(client);
    return got;
  }
  ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
  bool ended = false;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (!request.empty()) {
      // A send may be partial: of 100000 bytes with 60000 accepted, 40000 wait for the next pass.
      // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE.
      const ssize_t n = ::send(client, request.data(), request.size(), MSG_NOSIGNAL);
      if (n > 0) {
        request.remove_prefix(static_cast<std::size_t>(n));
        got.taken += static_cast<std::size_t>(n);
      }
      /// The server closed the connection before taking all of it.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) request = {};
    }
    if (request.empty() && end_input && !ended) {
      ::shutdown(client, SHUT_WR);
      ended = true;
    }
    daemon.turn(1);
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::recv(client, buf, sizeof buf, 0)) > 0)
      got.bytes.append(buf, static_cast<std::size_t>(n));
    // Zero is the server's end of stream; EAGAIN only means nothing more has come yet.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      got.closed_by_server = true;
      break;
    }
  }
  ::close(client);
  /// The server notices the closed end and lets its connection go.
  for (int i = 0; i < 3; ++i) daemon.turn(0);
  return got;
}

}  // namespace app
