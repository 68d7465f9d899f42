/*
 * Serves the form over HTTP with libmicrohttpd, inside the caller's own loop: each turn waits on
 * the library's epoll descriptor, lets the library run its callbacks, then cuts connections past
 * their deadline. A request reaches on_request several times, first with its head for
 * FormApi::admit, then with pieces of its body, and last with none left, when FormApi::handle
 * makes the reply. An Exchange lives as long as its request and a Connection as long as its
 * socket. One of the start methods must succeed before turn or add_connection has any effect.
 */
#include "form/daemon.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>
#include <vector>

namespace app {

using Clock = std::chrono::steady_clock;

/// One client's socket, and when it must have been served.
struct WebDaemon::Connection {
  int fd = -1;
  // Bytes coming in never move this, so a client that trickles its request is cut as surely as a
  // silent one.
  Clock::time_point deadline;
  bool cut = false;  ///< shut down for its deadline; the library closes it
};

/// One request: its head and body as they come in.
struct WebDaemon::Exchange {
  WebRequest request;
  bool admitted = false;
};

// The pointers are owned by the connection callback, which inserts each at the start of a
// connection and erases and deletes it at the end.
struct WebDaemon::Open {
  std::set<Connection*> connections;
};

namespace {

Clock::time_point now() { return Clock::now(); }

// The socket context is the pointer on_connection stored through its context argument.
WebDaemon::Connection* connection_of(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info != nullptr ? static_cast<WebDaemon::Connection*>(info->socket_context) : nullptr;
}

MHD_Result queue(MHD_Connection* c, const WebReply& reply, bool close) {
  // The library sends after this returns, when the reply may be gone, hence the copy.
  MHD_Response* r = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (r == nullptr) return MHD_NO;
  if (!reply.type.empty())
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.type.c_str());
  for (const auto& [name, value] : reply.headers)
    MHD_add_response_header(r, name.c_str(), value.c_str());
  /// A refused request ends its connection: what else it sent is not read.
  if (close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), r);
  // Drops only this function's reference; a queued response keeps the library's own until it is
  // sent.
  MHD_destroy_response(r);
  return queued;
}

// Repeated names are each kept, so the guard can see a second Host or token; returning MHD_YES
// goes on to the next value.
MHD_Result collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(
      key != nullptr ? key : "", value != nullptr ? value : "");
  return MHD_YES;
}

}  // namespace

WebDaemon::WebDaemon(FormApi& api, ConnectionBounds bounds)
    : api_(api), bounds_(bounds), open_(std::make_unique<Open>()) {}

// Stopping runs the connection callback for what is still open, and that uses open_: it must
// happen here, before the members are destroyed.
WebDaemon::~WebDaemon() {
  /// Every connection still open is closed here, whatever it was doing.
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

std::size_t WebDaemon::connections() const { return open_->connections.size(); }

// Returns the listening socket, or -1 with the reason in why. With port 0 the system picks one, so
// bound is read back from the socket.
int listen_on_loopback(int port, int& bound, std::string& why) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  /// SO_REUSEADDR lets a port in TIME_WAIT be had again at once; without
  /// SO_REUSEPORT a port another program listens on is refused.
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    // errno is read before close, which could change it.
    why = errno == EADDRINUSE ? "the port is in use" : std::strerror(errno);
    ::close(fd);
    return -1;
  }
  bound = ntohs(a.sin_port);
  return fd;
}

// Takes listen_fd over: after a false return it is already closed.
bool WebDaemon::start(int listen_fd) {
  if (start_with(0, listen_fd)) return true;
  ::close(listen_fd);
  return false;
}

bool WebDaemon::start_unlistening() { return start_with(MHD_USE_NO_LISTEN_SOCKET, -1); }

bool WebDaemon::start_with(unsigned flags, int listen_fd) {
  const auto on_request = [](void* cls, MHD_Connection* c, const char* url, const char* method,
                             const char*, const char* data, size_t* size,
                             void** context) -> MHD_Result {
    auto* self = static_cast<WebDaemon*>(cls);
    auto* ex = static_cast<Exchange*>(*context);
    // The context is null only on a request's first call; on_completed frees what is put there.
    if (ex == nullptr) {
      /// The head is in: the guard's word before any of the body is read.
      ex = new Exchange;
      *context = ex;
      WebRequest& r = ex->request;
      r.method = method;
      r.path = url;
      MHD_get_connection_values(c, MHD_HEADER_KIND, &collect, &r.headers);
      MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, &collect, &r.query);
      // Set only from a single header that is a number to its last character: "12x" or two lengths
      // leave it empty.
      if (const auto length = r.header(MHD_HTTP_HEADER_CONTENT_LENGTH); length.size() == 1) {
        std::uint64_t n = 0;
        const auto [end, ec] =
            std::from_chars(length[0].data(), length[0].data() + length[0].size(), n);
        if (ec == std::errc() && end == length[0].data() + length[0].size()) r.content_length = n;
      }
      if (const auto refused = self->api_.admit(r)) return queue(c, *refused, true);
      ex->admitted = true;
      return MHD_YES;
    }
    if (!ex->admitted) return MHD_NO;
    // The sum is checked before appending, so a body of exactly kBodyLimit passes and one byte
    // more does not. Setting the size to 0 tells the library that the whole piece was taken.
    if (*size > 0) {
      /// A body past the bound, chunked or not, ends the connection at once.
      if (ex->request.body.size() + *size > kBodyLimit) return MHD_NO;
      ex->request.body.append(data, *size);
      *size = 0;
      return MHD_YES;
    }
    // The body is whole: from here the deadline bounds the reply instead of the request.
    if (Connection* conn = connection_of(c)) conn->deadline = now() + self->bounds_.reply_time;
    const WebReply reply = self->api_.handle(ex->request);
    // Frees up to kBodyLimit bytes now, as the Exchange lives on until the reply has been sent.
    ex->request.body = std::string();
    return queue(c, reply, false);
  };
  const auto on_completed = [](void* cls, MHD_Connection* c, void** context,
                               MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
    /// The next request on this connection has its own deadline.
    if (Connection* conn = connection_of(c))
      conn->deadline = now() + static_cast<WebDaemon*>(cls)->bounds_.request_time;
  };
  const auto on_connection = [](void* cls, MHD_Connection* c, void** context,
                                MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<WebDaemon*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* conn = new Connection;
      if (const MHD_ConnectionInfo* info =
              MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
        conn->fd = info->connect_fd;
      conn->deadline = now() + self->bounds_.request_time;
      self->open_->connections.insert(conn);
      *context = conn;
    } else {
      auto* conn = static_cast<Connection*>(*context);
      self->open_->connections.erase(conn);
      delete conn;
      *context = nullptr;
    }
  };
  // The library counts whole seconds and takes 0 as no timeout: 300ms would round down to 0, so it
  // becomes 1. close_late keeps the finer deadline.
  const auto idle_seconds = static_cast<unsigned>(std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::seconds>(bounds_.request_time).count()));
  // Lambdas without captures become plain function pointers here, which the casts to intptr_t
  // below need.
  MHD_AccessHandlerCallback handler = on_request;
  MHD_RequestCompletedCallback completed = on_completed;
  MHD_NotifyConnectionCallback notify = on_connection;
  std::vector<MHD_OptionItem> options = {
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(bounds_.memory), nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(bounds_.connections), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(idle_seconds), nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(completed), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(notify), this},
  };
  if (listen_fd >= 0) options.push_back({MHD_OPTION_LISTEN_SOCKET, listen_fd, nullptr});
  // Ends the array; the MHD_OPTION_END in the call below ends the argument list.
  options.push_back({MHD_OPTION_END, 0, nullptr});
  // No thread flag is given, so the library works only while turn calls MHD_run.
  daemon_ = MHD_start_daemon(flags | MHD_USE_EPOLL, 0, nullptr, nullptr, handler, this,
                             MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
  return daemon_ != nullptr;
}

bool WebDaemon::add_connection(int fd) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return daemon_ != nullptr &&
         MHD_add_connection(daemon_, fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == MHD_YES;
}

// Waits at most wait_ms, less if the library has a timeout sooner: 50 with 10 due waits 10. True
// means wake_fd has something to read, which is left there for the caller.
bool WebDaemon::turn(int wait_ms, int wake_fd) {
  if (daemon_ == nullptr) return false;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
  MHD_UNSIGNED_LONG_LONG due = 0;
  if (MHD_get_timeout(daemon_, &due) == MHD_YES &&
      due < static_cast<MHD_UNSIGNED_LONG_LONG>(wait_ms))
    wait_ms = static_cast<int>(due);
  pollfd fds[2] = {{info != nullptr ? info->epoll_fd : -1, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int n = ::poll(fds, wake_fd >= 0 ? 2 : 1, std::max(wait_ms, 0));
  // Run even when poll saw nothing, so that the library's own timeouts are handled.
  MHD_run(daemon_);
  // Comes after the run, so a request finished in this turn has already had its deadline renewed.
  close_late();
  return n > 0 && wake_fd >= 0 && (fds[1].revents & POLLIN) != 0;
}

/// A connection past its deadline is shut down; the library sees its end
/// at the next turn and closes it.
void WebDaemon::close_late() {
  const Clock::time_point t = now();
  // The socket is shut down, not closed, because the library still owns the descriptor; cut keeps
  // later turns from doing it again.
  for (Connection* conn : open_->connections)
    if (!conn->cut && conn->fd >= 0 && conn->deadline <= t) {
      ::shutdown(conn->fd, SHUT_RDWR);
      conn->cut = true;
    }
}

}  // namespace app
