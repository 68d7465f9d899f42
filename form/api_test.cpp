/// Raw requests through the form's server in process: its connections (the
/// library's parser, the bounds on what a client holds), the guard and the
/// handlers, as a client on the same machine meets them.

#include "form/api.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "common/keyed.h"
#include "form/daemon.h"
#include "form/exchange.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kToken = "00112233445566778899aabbccddeeff";
constexpr const char* kHost = "127.0.0.1:8123";
constexpr const char* kOrigin = "http://127.0.0.1:8123";

/// A reply as the client reads it.
struct Reply {
  int status = 0;
  std::string head;
  std::string body;
};

/// The replies in bytes, in order.
std::vector<Reply> replies(std::string bytes) {
  std::vector<Reply> out;
  static const std::regex status(R"(^HTTP/1\.1 (\d{3}) )");
  static const std::regex length(R"(\r\nContent-Length: (\d+)\r\n)", std::regex::icase);
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) break;
    Reply r;
    r.head = bytes.substr(0, end + 2);
    std::smatch m;
    if (!std::regex_search(r.head, m, status)) break;
    r.status = std::stoi(m[1]);
    std::size_t n = 0;
    if (std::regex_search(r.head, m, length)) n = std::stoul(m[1]);
    r.body = bytes.substr(end + 4, n);
    bytes.erase(0, end + 4 + n);
    out.push_back(std::move(r));
  }
  return out;
}

std::string header_of(const Reply& r, const std::string& name) {
  const std::regex h("\r\n" + name + ": ([^\r]*)\r\n", std::regex::icase);
  std::smatch m;
  return std::regex_search(r.head, m, h) ? m[1].str() : std::string();
}

/// A request as the form's page makes it; extra headers go after its own.
std::string request(const std::string& method, const std::string& path,
                    const std::string& body = "", const std::string& extra = "") {
  std::string r = method + " " + path + " HTTP/1.1\r\nHost: " + kHost +
                  "\r\nTrishear-Options-Token: " + kToken + "\r\n";
  if (method == "POST")
    r += std::string("Origin: ") + kOrigin +
         "\r\nSec-Fetch-Site: same-origin\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n";
  return r + extra + "\r\n" + body;
}

std::string change(std::uint64_t revision, const std::string& key, const std::string& value) {
  return Json{{"revision", revision}, {"key", key}, {"value", value}}.dump();
}

class WebApi : public testing::Test {
 protected:
  explicit WebApi(app::ConnectionBounds bounds = {})
      : work_("web-api", fs::path(DIALOGUE_DIR) / "full-typical",
              fixture::read_expect(fs::path(DIALOGUE_DIR) / "full-typical" / "expect")),
        api_(app::Guard{8123, kToken}, app::FormState{},
             [this](const std::string& line) { terminal_.push_back(line); }),
        daemon_(api_, bounds) {
    EXPECT_TRUE(daemon_.start_unlistening());
  }

  std::vector<Reply> send(const std::string& bytes) {
    return replies(app::exchange(daemon_, bytes).bytes);
  }
  Reply one(const std::string& bytes) {
    const std::vector<Reply> r = send(bytes);
    return r.empty() ? Reply{} : r.front();
  }
  /// The typical run's answers, set as the page sets them (after it has
  /// shown the form).
  void answer_typical() {
    ASSERT_EQ(one(request("GET", "/form")).status, 200);
    const std::string stream = fixture::slurp(fs::path(DIALOGUE_DIR) / "full-typical" / "answers");
    for (const app::KeyedAnswer& k : app::label_answers(stream)) {
      const Reply r = one(request("POST", "/answer", change(revision(), k.key, k.text)));
      ASSERT_EQ(r.status, 200) << k.key << ": " << r.body;
    }
  }
  std::uint64_t revision() const { return api_.state().revision; }
  Json save(bool overwrite) {
    const Reply r = one(
        request("POST", "/save", Json{{"revision", revision()}, {"overwrite", overwrite}}.dump()));
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body, nullptr, false);
  }
  /// The folder the server runs in, as a save names it.
  static std::string here() { return fs::canonical(fs::current_path()).string() + "/"; }

  fixture::Workdir work_;
  std::vector<std::string> terminal_;  ///< what the server's terminal was told
  app::FormApi api_;
  app::WebDaemon daemon_;
};

TEST_F(WebApi, PipelinedRequestsAreAnsweredInOrder) {
  const std::vector<Reply> r = send(request("GET", "/form") + request("GET", "/nowhere") +
                                    request("POST", "/answer", change(1, "save_file", "a.txt")));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].status, 200);
  EXPECT_EQ(r[1].status, 404);
  EXPECT_EQ(r[2].status, 200);
  EXPECT_EQ(api_.state().answers.at("save_file"), "a.txt");
}

/// What the guard refuses, through the library's parser: nothing of it is
/// changed, and a refusal closes its connection (what was sent after it is
/// never read).
TEST_F(WebApi, RefusedRequestsChangeNothing) {
  ASSERT_EQ(one(request("GET", "/form")).status, 200);
  const std::string body = change(1, "save_file", "victim.txt");
  const std::string cross = std::string("POST /answer HTTP/1.1\r\nHost: ") + kHost +
                            "\r\nTrishear-Options-Token: " + kToken +
                            "\r\nOrigin: http://127.0.0.1:9999\r\nContent-Type: text/plain\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
  const struct {
    const char* name;
    std::string bytes;
    int status;
    bool guarded = false;  ///< refused by the guard, before the body is read
  } cases[] = {
      {"no token",
       "POST /answer HTTP/1.1\r\nHost: 127.0.0.1:8123\r\nOrigin: http://127.0.0.1:8123"
       "\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body,
       403, true},
      {"another port's page", cross, 403, true},
      {"two Host headers", request("POST", "/answer", body, "Host: evil.example\r\n"), 400, true},
      {"two tokens", request("POST", "/answer", body, "Trishear-Options-Token: 00\r\n"), 403, true},
      {"localhost",
       std::regex_replace(request("POST", "/answer", body), std::regex(kHost), "localhost:8123"),
       403, true},
      {"a body as text",
       std::regex_replace(request("POST", "/answer", body), std::regex("application/json"),
                          "text/plain"),
       415, true},
      {"a token in the address",
       "POST /answer?token=" + std::string(kToken) +
           " HTTP/1.1\r\nHost: 127.0.0.1:8123\r\nOrigin: " + kOrigin +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body,
       403, true},
      {"a change as GET", request("GET", "/answer"), 405},
      {"an unknown key", request("POST", "/answer", change(1, "no_such_key", "1")), 422},
      {"a key of a question not shown", request("POST", "/answer", change(1, "nlevels", "3")), 422},
      {"a stale revision", request("POST", "/answer", change(7, "save_file", "a.txt")), 409},
      {"two lines", request("POST", "/answer", change(1, "save_file", "a\nb")), 400},
      {"a save without a revision", request("POST", "/save", R"({"overwrite": true})"), 400},
      {"a stale save", request("POST", "/save", R"({"revision": 2, "overwrite": true})"), 409},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Reply> r = send(c.bytes + request("GET", "/form"));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].status, c.status) << r[0].body;
    if (c.guarded) {
      EXPECT_EQ(r.size(), 1u) << "the connection went on after a refusal";
      EXPECT_EQ(header_of(r[0], "Connection"), "close");
    }
    EXPECT_EQ(revision(), 1u);
    EXPECT_TRUE(api_.state().answers.empty());
  }
}

/// The address is never sent elsewhere: there is no redirect, and a path
/// that is not the form's is not found.
TEST_F(WebApi, NoAddressLeadsOffTheOrigin) {
  for (const char* path : {"//evil.example/x", "/%5Cevil.example/x", "/%2F%2Fevil.example",
                           "/form/../x", "/\\evil.example"}) {
    SCOPED_TRACE(path);
    /// As a browser asks for an address: the token in it.
    const Reply r = one("GET " + std::string(path) + "?token=" + kToken +
                        " HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n\r\n");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(header_of(r, "Location"), "");
  }
  const Reply page = one(request("GET", "/?token=" + std::string(kToken)));
  EXPECT_EQ(page.status, 403) << "a token twice (header and address) is refused";
}

TEST_F(WebApi, EveryPageHasAFreshNonceAndARefusalShowsNone) {
  const auto nonce = [](const Reply& r) {
    std::smatch m;
    const std::string csp = header_of(r, "Content-Security-Policy");
    return std::regex_search(csp, m, std::regex("'nonce-([0-9a-f]+)'")) ? m[1].str() : "";
  };
  const std::string by_address =
      "GET /?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n\r\n";
  const Reply a = one(by_address), b = one(by_address);
  ASSERT_EQ(a.status, 200);
  ASSERT_EQ(b.status, 200);
  EXPECT_NE(nonce(a), "");
  EXPECT_NE(nonce(a), nonce(b));
  EXPECT_NE(a.body.find("nonce=\"" + nonce(a) + "\""), std::string::npos);
  const Reply refused = one("GET / HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n\r\n");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body.find(nonce(a)), std::string::npos);
  EXPECT_EQ(nonce(refused), "");
  EXPECT_NE(header_of(refused, "Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
}

/// Before the token is checked a client holds a bounded buffer: a flood of
/// headers is refused without being stored, and so is a body past the
/// bound, sized or chunked. The server answers the next client as before.
TEST_F(WebApi, FloodsAndLongBodiesAreRefused) {
  std::string flood = "GET /form HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n";
  for (int i = 0; i < 200000; ++i) flood += "X-A: 1\r\n";
  EXPECT_EQ(one(flood + "\r\n").status, 431);

  std::string many = "GET /form HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n";
  for (std::size_t i = 0; i < app::kHeaderLimit; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
  EXPECT_EQ(one(many + "\r\n").status, 431);

  std::string sized_request = request("POST", "/answer", "{}");
  sized_request.replace(sized_request.find("Content-Length: 2"), 17, "Content-Length: 1073741824");
  const Reply sized = one(sized_request);
  EXPECT_EQ(sized.status, 413);
  EXPECT_NE(sized.body.find("64 MiB"), std::string::npos);

  std::string chunked = std::string("POST /answer HTTP/1.1\r\nHost: ") + kHost +
                        "\r\nTrishear-Options-Token: " + kToken + "\r\nOrigin: " + kOrigin +
                        "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string piece(1 << 20, ' ');
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  for (std::size_t sent = 0; sent <= app::kBodyLimit; sent += piece.size())
    chunked += size + piece + "\r\n";
  chunked += "0\r\n\r\n";
  const app::Exchanged r = app::exchange(daemon_, chunked);
  EXPECT_TRUE(r.closed_by_server);
  EXPECT_TRUE(replies(r.bytes).empty() || replies(r.bytes)[0].status >= 400) << r.bytes;
  EXPECT_LT(r.taken, chunked.size()) << "the whole body was read";

  EXPECT_EQ(one(request("GET", "/form")).status, 200);
  EXPECT_EQ(daemon_.connections(), 0u);
}

/// A save: only what the form shows whole, never over a file that is not
/// an options file, and over another options file only when told to.
TEST_F(WebApi, SavingAsksBeforeAnOptionsFileAndNeverWritesOverOtherFiles) {
  answer_typical();
  const std::string want = fixture::slurp(fs::path(DIALOGUE_DIR) / "full-typical" / "options");
  fixture::spit("options.txt", "some notes\n");
  for (const bool overwrite : {false, true}) {
    const Json j = save(overwrite);
    SCOPED_TRACE(j.dump());
    EXPECT_FALSE(j["saved"].get<bool>());
    EXPECT_FALSE(j.contains("confirm"));
    EXPECT_NE(j["message"].get<std::string>().find("not an options file"), std::string::npos);
    EXPECT_EQ(fixture::slurp("options.txt"), "some notes\n");
  }
  fixture::spit("options.txt",
                fixture::slurp(fs::path(DIALOGUE_DIR) / "method-7-random" / "options"));
  Json j = save(false);
  EXPECT_TRUE(j["confirm"].get<bool>());
  EXPECT_FALSE(j["saved"].get<bool>());
  j = save(true);
  EXPECT_TRUE(j["saved"].get<bool>()) << j["message"];
  EXPECT_EQ(fixture::slurp("options.txt"), want);
  EXPECT_FALSE(api_.state().unsaved);
}

/// A save names the file by its full path and tells the server's terminal
/// the wizard's Wrote line; saving what the file holds writes nothing. The
/// file the form saved is written over again without a word only while no
/// other program changed it.
TEST_F(WebApi, SavingTheFormsOwnFileAgain) {
  answer_typical();
  const std::string want = fixture::slurp(fs::path(DIALOGUE_DIR) / "full-typical" / "options");
  const std::string path = here() + "options.txt";
  Json j = save(false);
  EXPECT_TRUE(j["saved"].get<bool>()) << j;
  EXPECT_EQ(j["message"], "Saved " + path + ": a complete options file of 28 lines.");
  ASSERT_EQ(terminal_.size(), 1u);
  EXPECT_EQ(terminal_[0], "Wrote " + path + ": a complete options file of 28 lines.");
  EXPECT_EQ(fixture::slurp("options.txt"), want);

  struct stat before {};
  ASSERT_EQ(::stat("options.txt", &before), 0);
  j = save(false);
  EXPECT_TRUE(j["saved"].get<bool>()) << j;
  EXPECT_TRUE(j.value("same", false)) << j;
  EXPECT_EQ(j["message"], path + " already holds these answers: nothing to write.");
  struct stat after {};
  ASSERT_EQ(::stat("options.txt", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written again";
  EXPECT_EQ(terminal_.size(), 1u);

  /// Changed answers go over the form's own file without a word.
  ASSERT_EQ(one(request("POST", "/answer", change(revision(), "nmodels", "5000"))).status, 200);
  j = save(false);
  EXPECT_TRUE(j["saved"].get<bool>()) << j;
  EXPECT_FALSE(j.contains("confirm"));
  EXPECT_NE(fixture::slurp("options.txt"), want);

  /// Another program wrote it since: it is asked about again.
  fixture::spit("options.txt", want);
  ASSERT_EQ(one(request("POST", "/answer", change(revision(), "nmodels", "6000"))).status, 200);
  j = save(false);
  EXPECT_FALSE(j["saved"].get<bool>()) << j;
  EXPECT_TRUE(j.value("confirm", false)) << j;
  EXPECT_EQ(fixture::slurp("options.txt"), want);
  EXPECT_EQ(terminal_.size(), 2u);
}

/// A refused save lists the open questions by their words, each with its
/// key, and writes nothing.
TEST_F(WebApi, ARefusedSaveNamesTheOpenQuestionsByTheirWords) {
  answer_typical();
  ASSERT_EQ(one(request("POST", "/answer", change(revision(), "nmodels", "abc"))).status, 200);
  ASSERT_EQ(one(request("POST", "/answer", change(revision(), "errs_file_name", ""))).status, 200);
  const Json j = save(true);
  EXPECT_FALSE(j["saved"].get<bool>());
  EXPECT_EQ(j["message"], "Not saved: 2 questions have no answer the wizard takes:");
  EXPECT_EQ(j["missing"],
            Json::parse(R"([{"key": "nmodels", "words": "Enter number of models to run:",
                             "refused": true},
                            {"key": "errs_file_name",
                             "words": "Input file name to save results to.", "refused": false}])"));
  EXPECT_FALSE(fs::exists("options.txt"));
  EXPECT_TRUE(terminal_.empty());
}

/// Two pages on one form: a change made on an older revision is taken when
/// no other page changed that answer since; else 409 names the key. A page
/// polls the revision to see it moved.
TEST_F(WebApi, AnOlderPagesChangeMergesUnlessItsAnswerMovedOn) {
  answer_typical();
  const std::uint64_t seen = revision();
  ASSERT_EQ(one(request("POST", "/answer", change(seen, "nmodels", "5000"))).status, 200);
  const Reply other = one(request("POST", "/answer", change(seen, "errs_file_name", "r.txt")));
  EXPECT_EQ(other.status, 200) << other.body;
  EXPECT_EQ(api_.state().answers.at("errs_file_name"), "r.txt");
  const Reply same = one(request("POST", "/answer", change(seen, "nmodels", "7")));
  EXPECT_EQ(same.status, 409);
  EXPECT_EQ(Json::parse(same.body, nullptr, false),
            (Json{{"revision", seen + 2},
                  {"key", "nmodels"},
                  {"message", "The form changed elsewhere (another tab)."}}));
  EXPECT_EQ(api_.state().answers.at("nmodels"), "5000");
  /// A page that has seen the change may change that answer again.
  EXPECT_EQ(one(request("POST", "/answer", change(seen + 1, "nmodels", "7"))).status, 200);

  const Reply polled = one(request("GET", "/revision"));
  EXPECT_EQ(polled.status, 200);
  EXPECT_EQ(Json::parse(polled.body, nullptr, false), (Json{{"revision", seen + 3}}));
  EXPECT_EQ(one(request("POST", "/revision", "{}")).status, 405);
  EXPECT_EQ(one("GET /revision HTTP/1.1\r\nHost: 127.0.0.1:8123\r\n\r\n").status, 403);
}

/// A name typed bare with a folder in it is quoted as the wizard reads it:
/// the file is found there, the form shows the name as typed, and the save
/// writes the file's whole name.
TEST_F(WebApi, ANameTypedBareIsQuotedForTheWizard) {
  answer_typical();
  fs::create_directories("data");
  fixture::spit("data/bed.txt", "data\n");
  const Reply r =
      one(request("POST", "/answer", change(revision(), "bed_data_file", "data/bed.txt")));
  ASSERT_EQ(r.status, 200);
  const Json form = Json::parse(r.body, nullptr, false);
  const auto q = std::find_if(form["questions"].begin(), form["questions"].end(),
                              [](const Json& x) { return x["key"] == "bed_data_file"; });
  ASSERT_NE(q, form["questions"].end());
  EXPECT_EQ((*q)["answer"], "data/bed.txt");
  EXPECT_EQ((*q)["state"], "answered");
  EXPECT_TRUE((*q).value("exists", false));
  const Json j = save(false);
  EXPECT_TRUE(j["saved"].get<bool>()) << j;
  /// Read bare, the wizard would take "data" (a folder), not the file.
  EXPECT_NE(fixture::slurp("options.txt").find("\n data/bed.txt "), std::string::npos);
}

/// Deadlines short enough for a test: a client that sends its head slowly
/// or not at all is closed, and others are served meanwhile.
class WebApiDeadlines : public WebApi {
 protected:
  WebApiDeadlines() : WebApi(app::ConnectionBounds{.request_time = 300ms}) {}
};

TEST_F(WebApiDeadlines, SlowAndIdleClientsAreClosedAndHoldNothing) {
  std::vector<int> clients;
  for (int i = 0; i < 48; ++i) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_TRUE(daemon_.add_connection(pair[0]));
    /// Eight have begun a request; forty say nothing.
    if (i < 8) {
      ASSERT_GT(::send(pair[1], "GET /form HTTP/1.1\r\nHost: 1", 28, 0), 0);
    }
    clients.push_back(pair[1]);
  }
  daemon_.turn(0);
  EXPECT_EQ(daemon_.connections(), 48u);
  EXPECT_EQ(one(request("GET", "/form")).status, 200);
  /// A slow client that goes on sending is closed all the same.
  const app::Exchanged slow = app::exchange(daemon_, "GET /form HTTP/1.1\r\n", false, 10s);
  EXPECT_TRUE(slow.closed_by_server);
  EXPECT_EQ(slow.bytes, "");
  for (int i = 0; i < 100 && daemon_.connections() > 0; ++i) daemon_.turn(50);
  EXPECT_EQ(daemon_.connections(), 0u);
  for (const int c : clients) {
    char b;
    EXPECT_EQ(::recv(c, &b, 1, MSG_DONTWAIT), 0) << "a connection left open";
    ::close(c);
  }
}

}  // namespace
