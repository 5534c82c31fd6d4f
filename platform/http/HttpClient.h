#pragma once
// HTTP GETs on libcurl for content that comes from outside (the icon feed and
// its pictures). Transfers run on one worker thread, which opens libcurl at
// its first start (in a window, after the first frame); results are handed back
// on the main thread by HttpClient::Pump(), which the persistent HttpPump
// component calls every frame, so completions and waiting sequences always
// resume in a frame after the request was sent, never inside it.
//
//   auto req = ty::HttpClient::GetText(url);
//   co_await ty::HttpWait(req);
//   if (req->result().ok) Parse(req->result().text);
//
// Only http and https are spoken (also on redirects, at most five), TLS is
// verified, and bodies are capped so a hostile server cannot fill memory.
// Pictures are judged by their header first (PNG, JPEG, GIF or BMP, at most
// kMaxImageSide a side; see PictureHeader.h) and decoded on a thread of
// their own, so a slow picture holds up no transfer.
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace ty {

struct HttpOptions {
  double timeoutSeconds = 30;         // whole request
  double connectTimeoutSeconds = 10;
  std::size_t maxBodyBytes = 1024 * 1024;
  int maxRedirects = 5;
};

struct HttpResult {
  // True when the transfer finished with a 2xx answer (and, for images, the
  // picture decoded within the size limit).
  bool ok = false;
  long status = 0;  // 0 when no answer arrived
  std::string text;                       // text requests
  std::shared_ptr<SDL_Surface> surface;   // image requests, freed with the last copy
  std::string error;                      // empty when ok
  // True when the failure was in the transfer itself (no answer, refused
  // address, time-out, body too large) rather than an HTTP error code.
  bool networkError = false;
};

class HttpRequest {
 public:
  enum class Kind { Text, Image, Fire };
  using Completion = std::function<void(const HttpResult&)>;

  // Main thread only: set by Pump() when the result is handed over.
  bool Done() const { return done_; }
  const HttpResult& result() const { return result_; }
  const std::string& url() const { return url_; }
  Kind kind() const { return kind_; }

 private:
  friend class HttpClient;
  friend class HttpWorker;
  HttpRequest(Kind k, std::string url, HttpOptions o, Completion c)
      : kind_(k), url_(std::move(url)), options_(o), completion_(std::move(c)) {}
  Kind kind_;
  std::string url_;
  HttpOptions options_;
  Completion completion_;
  HttpResult result_;
  bool done_ = false;
  // Filled on the worker, handed over under the client's lock.
  HttpResult pending_;
};

using HttpHandle = std::shared_ptr<HttpRequest>;

class HttpClient {
 public:
  static constexpr std::size_t kTextLimit = 1024 * 1024;
  static constexpr std::size_t kImageLimit = 2 * 1024 * 1024;
  static constexpr int kMaxImageSide = 1024;
  static constexpr int kMaxConnections = 16;  // open at once; later requests queue

  // Each returns at once; `done` runs on the main thread from Pump().
  static HttpHandle GetText(const std::string& url, HttpRequest::Completion done = {},
                            HttpOptions options = {});
  // Options default to the image body cap.
  static HttpHandle GetImage(const std::string& url, HttpRequest::Completion done = {});
  static HttpHandle GetImage(const std::string& url, HttpRequest::Completion done,
                             HttpOptions options);
  // Sends the request and forgets it; the answer is read and dropped.
  static void Fire(const std::string& url, HttpOptions options = {});

  // Hands finished results over and runs their completions. Main thread.
  static void Pump();
  // Cancels everything in flight and stops the worker. Results not yet
  // handed over are dropped without running their completions; the worker
  // starts again with the next request.
  static void Shutdown();
  // The network library's runtime names, tried in turn when the worker
  // starts; without it every request fails with the reason, as offline.
  static std::vector<std::string> DefaultLibraryNames();
  static void SetLibraryNames(std::vector<std::string> names);
  // Requests sent and not yet handed over by Pump().
  static std::size_t InFlight();
  // Requests sent whose transfer has not finished yet (their results may
  // still wait for Pump()); tests and benchmarks wait on it.
  static std::size_t Running();

 private:
  static HttpHandle Send(HttpRequest::Kind kind, const std::string& url,
                         HttpRequest::Completion done, HttpOptions options);
};

// Calls HttpClient::Pump() each frame; lives in the persistent scene and is
// created by the first request made while an engine runs. When the engine
// goes, it shuts the client down so no transfer outlives it.
class HttpPump : public Component {
  TY_COMPONENT(HttpPump, Component)
 public:
  void Update() override;
  void OnDestroy() override;
};

// For sequences: `co_await HttpWait(req);` resumes in the frame the result arrives.
inline WaitUntil HttpWait(HttpHandle req) {
  return WaitUntil([r = std::move(req)] { return r && r->Done(); });
}

}  // namespace ty
