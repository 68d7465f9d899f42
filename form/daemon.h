#pragma once
/// The connections of the form's server: libmicrohttpd, polled from the
/// caller's one thread. No client holds a worker: a slow or idle one only
/// holds its socket and a bounded buffer, and each request has a deadline
/// for its head and body, so the page's own requests are answered beside
/// any number of them. The requests themselves go to FormApi.

#include <chrono>
#include <memory>
#include <string>

#include "form/api.h"

struct MHD_Daemon;

namespace app {

/// The bounds a client meets before it is trusted.
struct ConnectionBounds {
  /// Each connection's buffer: the request line and headers must fit in it.
  std::size_t memory = 32 * 1024;
  /// A request's head and body must be in within this of the connection's
  /// start or of the last reply: a slow client and an idle one are closed.
  std::chrono::milliseconds request_time{10000};
  /// A reply must be taken within this.
  std::chrono::milliseconds reply_time{30000};
  unsigned connections = 500;
};

/// A socket listening on 127.0.0.1:port (0: a free one), its port in
/// bound; -1, with why, when there is none (a port that another program
/// listens on is not shared).
int listen_on_loopback(int port, int& bound, std::string& why);

class WebDaemon {
 public:
  explicit WebDaemon(FormApi& api, ConnectionBounds bounds = {});
  ~WebDaemon();
  WebDaemon(const WebDaemon&) = delete;
  WebDaemon& operator=(const WebDaemon&) = delete;

  /// Serves the connections of a listening socket, which it takes.
  bool start(int listen_fd);
  /// Serves only the connections handed to it: requests made in process.
  bool start_unlistening();
  /// Takes a connected socket, which it closes in any case.
  bool add_connection(int fd);

  /// Waits up to wait_ms for work, or until wake_fd (when not -1) can be
  /// read; does the work, and closes the connections past their deadline.
  /// Whether wake_fd can be read.
  bool turn(int wait_ms, int wake_fd = -1);
  std::size_t connections() const;

  struct Connection;
  struct Exchange;

 private:
  bool start_with(unsigned flags, int listen_fd);
  void close_late();

  FormApi& api_;
  ConnectionBounds bounds_;
  MHD_Daemon* daemon_ = nullptr;
  struct Open;
  std::unique_ptr<Open> open_;
};

}  // namespace app
