// Fuzzes the form's server on raw request bytes, in process.
//
// The input is what a client sends on one connection: requests one after
// another, whole, cut or garbled. It reaches the server's connections (the
// library's parser and this server's bounds), its guard and its handlers
// by way of a socket pair (app::exchange), as a client's bytes would. Each
// input meets a fresh server, answers and all, in a scratch folder that
// holds the data files the fixtures name, with the port and token below,
// so that the seeds (fuzz/make_seeds.sh) get past the guard. Files a save
// leaves are removed after each input.
//
// The server must close the connection by itself (the input's end is the
// client's end; a request cut short is closed by its deadline, short here), keep no connection open
// after it, and send only whole replies: a status line, headers, and as many bytes of body as it
// says. A 200 reply of JSON must be JSON. A save can only write in the scratch folder, since the
// form writes only in its own.
//
// Arrays above 512 MiB cannot be had here (the sanitizer's allocator
// returns null and the walk stops there, as the wizard would): the
// sanitizer marks out every block it maps, so a huge count would cost
// seconds per input. Inputs whose numbers are costly to fill are skipped,
// as fuzz_dialogue skips them.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "form/api.h"
#include "form/daemon.h"
#include "form/exchange.h"
#include "fuzz/scratch.h"

namespace {

using fuzz::require;

const fuzz::Scratch* scratch = nullptr;
std::set<std::string> data_files;

/// The replies in bytes must be whole; a reply to HEAD has no body, so its
/// length cannot be told from the bytes and the check stops there. It
/// stops too at a reply the library makes of its own (a request it cannot
/// parse), which ends the connection: only this server's replies carry
/// its guarding headers, and 0.9.75 may send such a reply's head twice.
void check_replies(std::string_view bytes, bool any_head) {
  while (!bytes.empty()) {
    require(bytes.substr(0, 9) == "HTTP/1.1 " && bytes.size() >= 12, "not a status line");
    const int status = (bytes[9] - '0') * 100 + (bytes[10] - '0') * 10 + (bytes[11] - '0');
    require(status >= 200 && status <= 599, "a status out of range");
    const std::size_t end = bytes.find("\r\n\r\n");
    require(end != std::string_view::npos, "a reply's headers do not end");
    const std::string_view head = bytes.substr(0, end + 2);
    if (any_head || head.find("\r\nCache-Control: no-store\r\n") == std::string_view::npos) return;
    std::size_t length = 0;
    const std::size_t at = head.find("\r\nContent-Length: ");
    require(at != std::string_view::npos, "a reply without its length");
    for (std::size_t i = at + 18; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i)
      length = length * 10 + static_cast<std::size_t>(head[i] - '0');
    require(bytes.size() >= end + 4 + length, "a reply's body cut short");
    const std::string_view body = bytes.substr(end + 4, length);
    if (status == 200 && head.find("\r\nContent-Type: application/json") != std::string_view::npos)
      require(!nlohmann::json::parse(body, nullptr, false).is_discarded(), "a reply of bad JSON");
    bytes.remove_prefix(end + 4 + length);
  }
}

/// Removes what a save left in the scratch folder.
void clear_scratch() {
  DIR* d = ::opendir(".");
  require(d != nullptr, "cannot list the scratch folder");
  std::set<std::string> left;
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.' && data_files.count(e->d_name) == 0) left.insert(e->d_name);
  ::closedir(d);
  for (const std::string& n : left) ::unlink(n.c_str());
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=512";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::fuzzer_name = "fuzz_web";
  scratch = &fuzz::make_scratch();
  scratch->enter();
  DIR* d = ::opendir(".");
  require(d != nullptr, "cannot list the scratch folder");
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') data_files.insert(e->d_name);
  ::closedir(d);
  scratch->leave();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (fuzz::costly_counts(bytes)) return -1;
  scratch->enter();
  {
    app::FormApi api(app::Guard{8123, "00112233445566778899aabbccddeeff"}, app::FormState{});
    /// Short deadlines: a request cut short is closed by its deadline.
    app::WebDaemon daemon(api, app::ConnectionBounds{.request_time = std::chrono::milliseconds(100),
                                                     .reply_time = std::chrono::seconds(1)});
    require(daemon.start_unlistening(), "the server does not start");
    const app::Exchanged got = app::exchange(daemon, bytes, true, std::chrono::seconds(20));
    require(got.closed_by_server, "the server kept a connection whose client had ended");
    for (int i = 0; i < 10 && daemon.connections() > 0; ++i) daemon.turn(10);
    require(daemon.connections() == 0, "a connection stayed open");
    check_replies(got.bytes, bytes.find("HEAD") != std::string_view::npos);
  }
  clear_scratch();
  scratch->leave();
  return 0;
}
