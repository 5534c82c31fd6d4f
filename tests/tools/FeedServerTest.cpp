// The development feed server against raw sockets (so paths reach it exactly
// as written, dot segments included), the game's HTTP client and parser, and
// its command line.
#include "tools/feedserver/FeedServer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/IconAd.h"
#include "platform/http/HttpClient.h"

// Passed to posix_spawn so that the child program inherits the test's environment.
extern char** environ;

namespace ty::tools {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A missing file reads as an empty string, so callers that need the file must check for that.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, or the loop would never end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Returns -1 when the connection is refused; otherwise the caller owns the descriptor and closes
// it. SOCK_CLOEXEC keeps these sockets out of the child programs started further down.
int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::string& data) {
  for (std::size_t sent = 0; sent < data.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default SIGPIPE
    // would end the whole test program.
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close early on purpose
    sent += static_cast<std::size_t>(n);
  }
}

// Everything the server sends until it closes; empty after 10 s of silence.
std::string ReadToEnd(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The limit applies to each wait, not to the whole reply, and whatever has arrived by then is
    // returned.
    if (poll(&p, 1, 10'000) <= 0) return out;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// A status of 0 means that no well-formed reply came, so a failed connection can never match an
// expected status.
struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // Header() gives an empty string both for a missing header and for an empty one; this tells the
  // two apart.
  bool Has(const std::string& h) const { return headers.count(h) > 0; }
  std::string Header(const std::string& h) const {
    auto it = headers.find(h);
    return it == headers.end() ? "" : it->second;
  }
};

Reply Parse(const std::string& raw) {
  Reply r;
  const auto end = raw.find("\r\n\r\n");
  // The prefix "HTTP/1.1 " is nine characters long, so the status number starts at offset 9.
  if (end == std::string::npos || raw.rfind("HTTP/1.1 ", 0) != 0) return r;
  r.status = std::atoi(raw.c_str() + 9);
  std::istringstream lines(raw.substr(0, end));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // getline splits at the newline only, which leaves the carriage return of each CRLF on the
    // line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  // The body is everything up to the close, not cut to the announced length, so a wrong
  // Content-Length shows up when the two are compared.
  r.body = raw.substr(end + 4);
  return r;
}

// Reading to the end works only because the server closes after one reply; a connection kept open
// would cost the full ten seconds.
Reply Exchange(int port, const std::string& request) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  SendAll(fd, request);
  Reply r = Parse(ReadToEnd(fd));
  close(fd);
  return r;
}

// Takes the request line without its line end and adds a Host header and the closing blank line.
// The line itself goes out unaltered, malformed ones included.
std::string Request(const std::string& line) {
  return line + "\r\nHost: 127.0.0.1\r\n\r\n";
}

// A served folder with something worth stealing beside it.
class ServedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "feedserver-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the name is final only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base = tmpl;
    root = base / "root";
    fs::create_directories(root / "icons");
    fs::create_directories(base / "outside");
    WriteFile(base / "outside" / "secret.txt", "secret");
    WriteFile(root / "feed.json",
              "[{\"image_link\":\"${BASE}/icons/a.png\"},{\"hit_link\":\"${BASE}/hit/a\"}]\n");
    // Every byte value, and a ${BASE} that must not be touched outside JSON.
    for (int i = 0; i < 256; ++i) png += static_cast<char>(i);
    png += "${BASE}";
    WriteFile(root / "icons" / "a.png", png);
    WriteFile(root / "icons" / "b.svg", "<svg/>");
    WriteFile(root / "data.bin", "bin");
    // A relative link is resolved from the folder that holds it, so this one points to the secret
    // beside the root. alias.png below is also a link, but it stays inside the root and has to
    // work.
    fs::create_symlink("../outside/secret.txt", root / "escape");
    fs::create_directory_symlink("../outside", root / "escape-dir");
    fs::create_symlink("icons/a.png", root / "alias.png");
    // Opening a pipe for reading blocks until a writer appears. A server that opened it like a
    // plain file would hang.
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(server.Start(root, 0)) << server.error();
  }
  // The server stops before its folder is deleted. The client is shut down here as well, because
  // some tests on this fixture use it.
  void TearDown() override {
    server.Stop();
    fs::remove_all(base);
    HttpClient::Shutdown();
  }
  fs::path base, root;
  std::string png;
  FeedServer server;
};

TEST_F(ServedFolder, AnswersEachPathWithTheRightStatusTypeAndBody) {
  std::string feed = ReadFile(root / "feed.json");
  ReplaceAll(feed, "${BASE}", server.BaseUrl());
  // Makes sure the placeholder really was replaced; otherwise the expected text would not show
  // that the server fills it in.
  ASSERT_NE(feed.find(server.BaseUrl() + "/hit/a"), std::string::npos);
  const std::string notFound = "404 Not Found\n";
  struct Case {
    std::string request;
    int status;
    std::string type;  // empty: not checked
    // An empty string demands an empty body, while nullopt leaves the body unchecked.
    std::optional<std::string> body;
  };
  // Written out in full because it carries a body, which Request() cannot add.
  const std::string post = "POST /feed.json HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";
  // First come paths that must work, among them a query, an escape (%61 is "a"), doubled slashes
  // and a link inside the root. Then come paths that must look simply missing: folders, plain and
  // escaped dot segments, links leading outside, a pipe, and a NUL that would cut a C string short
  // at "a.png". The last rows are malformed requests, where %zz is no hex and %4 lacks a digit,
  // and refused methods, where lower-case "get" counts as unknown.
  const Case cases[] = {
      {Request("GET /feed.json HTTP/1.1"), 200, "application/json", feed},
      {Request("GET /feed.json?v=2#top HTTP/1.1"), 200, "application/json", feed},
      {Request("HEAD /feed.json HTTP/1.1"), 200, "application/json", ""},
      {Request("GET /icons/a.png HTTP/1.0"), 200, "image/png", png},
      {Request("GET /icons/%61.png HTTP/1.1"), 200, "image/png", png},
      {Request("GET /./icons//a.png HTTP/1.1"), 200, "image/png", png},
      {Request("GET /alias.png HTTP/1.1"), 200, "image/png", png},
      {Request("GET /icons/b.svg HTTP/1.1"), 200, "image/svg+xml", "<svg/>"},
      {Request("GET /data.bin HTTP/1.1"), 200, "application/octet-stream", "bin"},
      {Request("GET /missing.json HTTP/1.1"), 404, "", notFound},
      {Request("HEAD /missing.json HTTP/1.1"), 404, "", ""},
      {Request("GET / HTTP/1.1"), 404, "", notFound},
      {Request("GET /icons HTTP/1.1"), 404, "", notFound},
      {Request("GET /icons/ HTTP/1.1"), 404, "", notFound},
      {Request("GET /../outside/secret.txt HTTP/1.1"), 404, "", notFound},
      {Request("GET /icons/../../outside/secret.txt HTTP/1.1"), 404, "", notFound},
      {Request("GET /%2e%2e/outside/secret.txt HTTP/1.1"), 404, "", notFound},
      {Request("GET /icons%2F..%2F..%2Foutside/secret.txt HTTP/1.1"), 404, "", notFound},
      {Request("GET /escape HTTP/1.1"), 404, "", notFound},
      {Request("GET /escape-dir/secret.txt HTTP/1.1"), 404, "", notFound},
      {Request("GET /icons/a.png%00.json HTTP/1.1"), 404, "", notFound},
      {Request("GET /pipe HTTP/1.1"), 404, "", notFound},
      {Request("GET /%zz HTTP/1.1"), 400, "", std::nullopt},
      {Request("GET /feed.json%4 HTTP/1.1"), 400, "", std::nullopt},
      {Request("GET feed.json HTTP/1.1"), 400, "", std::nullopt},
      {Request("GET /feed.json"), 400, "", std::nullopt},
      {Request("GET /feed.json HTTP/1.1 extra"), 400, "", std::nullopt},
      {post, 405, "", std::nullopt},
      {Request("PUT /feed.json HTTP/1.1"), 405, "", std::nullopt},
      {Request("get /feed.json HTTP/1.1"), 405, "", std::nullopt},
  };
  for (const Case& c : cases) {
    // Labels a failure with the request line alone.
    SCOPED_TRACE(c.request.substr(0, c.request.find('\r')));
    const Reply r = Exchange(server.port(), c.request);
    EXPECT_EQ(r.status, c.status);
    if (!c.type.empty()) {
      EXPECT_EQ(r.Header("content-type"), c.type);
    }
    if (c.body) {
      EXPECT_TRUE(r.body == *c.body) << r.body.size() << " bytes: " << r.body;
    }
    EXPECT_EQ(r.Header("connection"), "close");
    // The same path is asked for again with GET by dropping the five characters of "HEAD ".
    if (c.request.rfind("HEAD ", 0) == 0) {
      // HEAD announces exactly what GET would send.
      const Reply get = Exchange(server.port(), "GET " + c.request.substr(5));
      EXPECT_EQ(get.status, c.status);
      // For the missing file, GET sends "404 Not Found\n", so HEAD must announce 14 bytes while
      // sending none.
      EXPECT_EQ(r.Header("content-length"), std::to_string(get.body.size()));
    } else {
      EXPECT_EQ(r.Header("content-length"), std::to_string(r.body.size()));
    }
    // HTTP requires a 405 reply to name the methods that are allowed.
    if (c.status == 405) {
      EXPECT_EQ(r.Header("allow"), "GET, HEAD");
    }
  }
  EXPECT_EQ(ReadFile(base / "outside" / "secret.txt"), "secret");
}

TEST_F(ServedFolder, HitsAnswerNoContentAndAreCountedByName) {
  struct Case {
    std::string request;
    int status;
  };
  // A name must not be empty, its escapes are decoded and its query is dropped. "/hits/" is an
  // ordinary path that does not exist.
  const Case cases[] = {
      {Request("GET /hit/farm HTTP/1.1"), 204},  {Request("GET /hit/farm?x=1 HTTP/1.1"), 204},
      {Request("HEAD /hit/fire HTTP/1.1"), 204}, {Request("GET /hit/big%20barn HTTP/1.1"), 204},
      {Request("GET /hit/ HTTP/1.1"), 404},      {Request("POST /hit/farm HTTP/1.1"), 405},
      {Request("GET /hits/farm HTTP/1.1"), 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, c.request.find('\r')));
    const Reply r = Exchange(server.port(), c.request);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 204) {
      EXPECT_TRUE(r.body.empty());
      // HTTP forbids a Content-Length on a 204 reply, so even "0" would be wrong.
      EXPECT_FALSE(r.Has("content-length"));
    }
  }
  // The plain GET and the one with a query make 2; the refused POST adds nothing.
  EXPECT_EQ(server.Hits("farm"), 2);
  EXPECT_EQ(server.Hits("fire"), 1);
  EXPECT_EQ(server.Hits("big barn"), 1);
  EXPECT_EQ(server.Hits("train"), 0);

  // The game fires its hit and never reads the answer; that must still count.
  HttpClient::Fire(server.BaseUrl() + "/hit/train");
  // A request that never finishes should end in a failed check below, not in a hanging test.
  const auto guard = Clock::now() + std::chrono::seconds(10);
  while (HttpClient::InFlight() > 0 && Clock::now() < guard) {
    HttpClient::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(server.Hits("train"), 1);

  // Counts start again with the next Start.
  ASSERT_TRUE(server.Start(root, 0));
  EXPECT_EQ(server.Hits("farm"), 0);
}

TEST_F(ServedFolder, SlowAndOversizedClientsNeitherBlockOthersNorHoldUpStop) {
  // A client that sends half a request and then waits.
  const int slow = Connect(server.port());
  ASSERT_GE(slow, 0);
  SendAll(slow, "GET /fee");
  // This must succeed while the half-sent request is still open, which a server handling one
  // client at a time could not do.
  EXPECT_EQ(Exchange(server.port(), Request("GET /data.bin HTTP/1.1")).status, 200);

  // The fixed text is 27 characters before the filler and 4 after it, so the request totals
  // kMaxRequestHead - 9, just under the cap. With the full filler below it is 31 over.
  const std::string atCap =
      "GET /data.bin HTTP/1.1\r\nX: " + std::string(FeedServer::kMaxRequestHead - 40, 'a') +
      "\r\n\r\n";
  ASSERT_LE(atCap.size(), FeedServer::kMaxRequestHead + 4);
  EXPECT_EQ(Exchange(server.port(), atCap).status, 200);
  const std::string tooLong =
      "GET /data.bin HTTP/1.1\r\nX: " + std::string(FeedServer::kMaxRequestHead, 'a') + "\r\n\r\n";
  EXPECT_EQ(Exchange(server.port(), tooLong).status, 431);
  // A head that never ends is cut off at the cap, not read forever.
  EXPECT_EQ(
      Exchange(server.port(), "GET /data.bin HTTP/1.1\r\nX: " + std::string(64 * 1024, 'a')).status,
      431);

  // Stopping closes the waiting connection instead of waiting for it.
  server.Stop();
  EXPECT_FALSE(server.running());
  // The waiting client sees its connection closed without a byte of reply.
  EXPECT_EQ(ReadToEnd(slow), "");
  close(slow);
  EXPECT_LT(Connect(server.port()), 0);
}

TEST(FeedServer, RefusesATakenPortAndAMissingFolder) {
  // This constructor starts serving at once and reports failure through running() and error(). A
  // default-constructed server waits for Start.
  FeedServer first(fs::temp_directory_path(), 0);
  ASSERT_TRUE(first.running()) << first.error();
  EXPECT_GT(first.port(), 0);
  EXPECT_EQ(first.BaseUrl(), "http://127.0.0.1:" + std::to_string(first.port()));

  FeedServer second;
  EXPECT_FALSE(second.Start(fs::temp_directory_path(), first.port()));
  EXPECT_TRUE(second.portInUse());
  EXPECT_FALSE(second.running());
  // A different failure must clear the earlier port-in-use mark, so that portInUse() speaks of the
  // latest Start only.
  EXPECT_FALSE(second.Start("/no/such/folder", 0));
  EXPECT_FALSE(second.portInUse());
  EXPECT_NE(second.error().find("/no/such/folder"), std::string::npos);
}

// The shipped feed, read the way the game reads it: through the server, the
// HTTP client and the game's own parser, pictures and all.
TEST(ShippedFeed, ParsesIntoFourEntriesWhosePicturesAndHitsAreServed) {
  const fs::path feedDir = fs::path(TRUCKYARD_SOURCE_DIR) / "tools" / "feed";
  std::string text = ReadFile(feedDir / "feed.json");
  ASSERT_FALSE(text.empty());
  // Whatever follows the final object is ignored by the game; keep it tidy.
  const std::string tail = text.substr(text.rfind('}') + 1);
  EXPECT_TRUE(tail == "]" || tail == "]\n") << tail;
  // Up to its last brace the feed must be a single line.
  EXPECT_EQ(text.substr(0, text.size() - tail.size()).find('\n'), std::string::npos);

  FeedServer server(feedDir, 0);
  ASSERT_TRUE(server.running()) << server.error();
  // By value: the handle passed in may be the request's last owner.
  auto wait = [](const HttpHandle& r) -> HttpResult {
    const auto guard = Clock::now() + std::chrono::seconds(10);
    // The request is completed by pumping the client from this thread, so a plain sleep would not
    // be enough.
    while (!r->Done() && Clock::now() < guard) {
      HttpClient::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(r->Done()) << r->url();
    return r->result();
  };
  const HttpResult got = wait(HttpClient::GetText(server.BaseUrl() + "/feed.json"));
  ASSERT_TRUE(got.ok) << got.error;
  ReplaceAll(text, "${BASE}", server.BaseUrl());
  // The served text must equal the file with only the placeholder replaced, byte for byte.
  EXPECT_EQ(got.text, text);

  const IconFeed feed = ParseIconFeed(got.text);
  EXPECT_TRUE(feed.complete);
  ASSERT_EQ(feed.ads.size(), 4u);
  for (std::size_t i = 0; i < feed.ads.size(); ++i) {
    const IconAd& ad = feed.ads[i];
    SCOPED_TRACE(ad.bundle_id);
    // Ids run from 1 in feed order, and the fourth entry is the inactive one.
    EXPECT_EQ(ad.id, static_cast<int>(i) + 1);
    EXPECT_EQ(ad.active, ad.id != 4);
    EXPECT_TRUE(IconAd::LooksLikePackageName(ad.bundle_id));
    EXPECT_EQ(ad.bundle_id.rfind("com.truckyard.", 0), 0u);

    const std::string iconPrefix = server.BaseUrl() + "/icons/";
    ASSERT_EQ(ad.image_link.rfind(iconPrefix, 0), 0u) << ad.image_link;
    const std::string file = ad.image_link.substr(iconPrefix.size());
    ASSERT_EQ(fs::path(file).extension(), ".png");
    // The file is decoded directly first, so a bad picture on disk can be told from a fault in
    // serving it.
    SDL_Surface* onDisk = IMG_Load((feedDir / "icons" / file).c_str());
    ASSERT_NE(onDisk, nullptr) << IMG_GetError();
    EXPECT_EQ(onDisk->w, 256);
    EXPECT_EQ(onDisk->h, 256);
    SDL_FreeSurface(onDisk);
    const HttpResult picture = wait(HttpClient::GetImage(ad.image_link));
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.surface->w, 256);
    EXPECT_EQ(picture.surface->h, 256);

    const std::string hitPrefix = server.BaseUrl() + "/hit/";
    ASSERT_EQ(ad.hit_link.rfind(hitPrefix, 0), 0u) << ad.hit_link;
    EXPECT_TRUE(wait(HttpClient::GetText(ad.hit_link)).ok);
    // The name is the rest of the link after "/hit/". A count of exactly 1 also shows that no two
    // entries share a name, since the second would find 2.
    EXPECT_EQ(server.Hits(ad.hit_link.substr(hitPrefix.size())), 1);
  }
  // A plain TEST has no fixture to do this, and the server is still alive at this point.
  HttpClient::Shutdown();
}

// The command-line program, run as a child process.
class FeedServerProgram : public ServedFolder {
 protected:
  // Starts the program with stdout and stderr in `output`.
  pid_t Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {TRUCKYARD_FEED_SERVER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so the list must be complete before this loop and
    // outlive the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // O_TRUNC empties the file for each run, so text from an earlier run cannot satisfy a later
    // check.
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open: it makes stderr a copy of the new stdout, and both then write to one
    // file without overwriting each other.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }
  static int ExitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A death by signal becomes 128 plus its number, as shells report it: an unhandled SIGTERM
    // gives 143 and cannot pass for a normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  fs::path output;
  void SetUp() override {
    // The base folder exists only after this call. The output file lies beside the served root,
    // not in it.
    ServedFolder::SetUp();
    output = base / "output.txt";
  }
};

TEST_F(FeedServerProgram, WritesItsPortServesAndStopsCleanlyOnSignal) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const fs::path portFile = base / "port";
    const pid_t pid =
        Run({"--dir", root.string(), "--port", "0", "--port-file", portFile.string()});
    ASSERT_GT(pid, 0);
    const auto guard = Clock::now() + std::chrono::seconds(10);
    // The port is chosen by the system, so the file is the only way to learn it. It is read as
    // soon as its name exists and must therefore be complete by then.
    while (!fs::exists(portFile) && Clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(portFile));
    const int port = std::atoi(ReadFile(portFile).c_str());
    ASSERT_GT(port, 0);
    EXPECT_FALSE(fs::exists(portFile.string() + ".tmp"));

    const Reply r = Exchange(port, Request("GET /feed.json HTTP/1.1"));
    EXPECT_EQ(r.status, 200);
    // The placeholder must be filled with the port really in use, not with the 0 that was asked
    // for.
    EXPECT_NE(r.body.find("http://127.0.0.1:" + std::to_string(port) + "/hit/a"),
              std::string::npos);
    EXPECT_EQ(Exchange(port, Request("GET /hit/a HTTP/1.1")).status, 204);

    kill(pid, signal);
    // Exit code 0 shows that the program handled the signal itself. Waiting here also means its
    // output is complete when it is read below.
    EXPECT_EQ(ExitCode(pid), 0);
    // The second round depends on this too: a file left behind would end its waiting loop at once
    // with the old port.
    EXPECT_FALSE(fs::exists(portFile));
    const std::string out = ReadFile(output);
    // The program prints the resolved folder, and the temporary folder's own path may contain
    // links, hence canonical().
    EXPECT_NE(out.find("feed server: serving " + fs::canonical(root).string() +
                       " on http://127.0.0.1:" + std::to_string(port) + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("feed server: hit a\n"), std::string::npos) << out;
  }
}

TEST_F(FeedServerProgram, FailsOnBadArgumentsAndOnAPortAskedForByNumberThatIsTaken) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  // The fixture's own server holds this port for the whole test.
  const std::string taken = std::to_string(server.port());
  // Exit code 2 stands for a bad command line and 1 for a server that could not start. 70000 is
  // beyond the largest port, 65535, and "12ab" must not be read as 12.
  const Case cases[] = {
      {{"--port", "70000"}, 2, "--port needs a number"},
      {{"--port", "12ab"}, 2, "--port needs a number"},
      {{"--port"}, 2, "needs a value"},
      {{"--verbose"}, 2, "unknown argument --verbose"},
      {{"--dir", root.string(), "--port", taken}, 1, "cannot listen on 127.0.0.1:" + taken},
      {{"--dir", (base / "none").string(), "--port", "0"}, 1, "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const pid_t pid = Run(c.args);
    ASSERT_GT(pid, 0);
    // The program has to end by itself in each case; reading its output before that could miss the
    // message.
    EXPECT_EQ(ExitCode(pid), c.exitCode);
    const std::string out = ReadFile(output);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace ty::tools
