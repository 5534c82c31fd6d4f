#include "platform/http/HttpClient.h"

#include <SDL_image.h>
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SharedLibrary.h"
#include "engine/render/ImageLibrary.h"
#include "platform/http/PictureHeader.h"

namespace ty {

namespace {

// libcurl is opened by the worker when the first request goes out: linked,
// it and its TLS, Kerberos and LDAP libraries cost every start.
// clang-format off
#define TY_CURL_CALLS(X) \
  X(global_init) X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_cleanup) \
  X(easy_strerror) X(multi_init) X(multi_setopt) X(multi_add_handle) \
  X(multi_remove_handle) X(multi_perform) X(multi_info_read) X(multi_poll) \
  X(multi_wakeup) X(multi_cleanup)
// clang-format on
#define TY_CURL_MEMBER(name) TY_LIBRARY_CALL(curl_, name)
struct CurlCalls {
  TY_CURL_CALLS(TY_CURL_MEMBER)
};
#undef TY_CURL_MEMBER
CurlCalls gCurl;
bool gCurlLoaded = false;

std::mutex gNamesMutex;
std::vector<std::string> gNames = HttpClient::DefaultLibraryNames();

std::vector<std::string> CurlNames() {
  std::lock_guard lock(gNamesMutex);
  return gNames;
}

// Worker thread only (one worker runs at a time).
bool LoadCurl(const std::vector<std::string>& names, std::string& error) {
  static std::vector<std::string> loadedFrom;
  if (gCurlLoaded && names == loadedFrom) return true;
  CurlCalls calls;
  if (!TY_OPEN_CALLS(names, "curl_", TY_CURL_CALLS, calls, error)) return false;
  if (calls.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    error = "the network library did not start";
    return false;
  }
  gCurl = calls;
  gCurlLoaded = true;
  loadedFrom = names;
  return true;
}

struct Transfer {
  HttpHandle req;
  CURL* easy = nullptr;
  std::string body;
  bool overLimit = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// A downloaded picture waiting for the decoder.
struct Undecoded {
  HttpHandle req;
  HttpResult result;
  std::string body;
};

// Decodes a picture whose header passed; false with a reason. Only the
// loader of the format the header names runs, so nothing else (an SVG
// parser, say) ever sees the bytes.
bool Decode(const std::string& body, HttpResult& r) {
  PictureHeader head;
  std::string why;
  if (!ReadPictureHeader(body, head, why)) {
    r.error = "not a picture: " + why;
    return false;
  }
  const int cap = HttpClient::kMaxImageSide;
  if (head.width > cap || head.height > cap) {
    r.error = "picture declares " + std::to_string(head.width) + "x" + std::to_string(head.height) +
              ", larger than " + std::to_string(cap) + "x" + std::to_string(cap) + "; not decoded";
    return false;
  }
  const ImageCalls* img = ImageLibrary();
  SDL_RWops* rw = img ? SDL_RWFromConstMem(body.data(), static_cast<int>(body.size())) : nullptr;
  SDL_Surface* s = nullptr;
  if (rw) {
    switch (head.format) {
      case PictureHeader::Format::Png:
        s = img->LoadPNG_RW(rw);
        break;
      case PictureHeader::Format::Jpeg:
        s = img->LoadJPG_RW(rw);
        break;
      case PictureHeader::Format::Gif:
        s = img->LoadGIF_RW(rw);
        break;
      case PictureHeader::Format::Bmp:
        s = img->LoadBMP_RW(rw);
        break;
    }
    SDL_RWclose(rw);
  }
  if (!s) {
    r.error = std::string("not a picture: ") + IMG_GetError();
    return false;
  }
  if (s->w > cap || s->h > cap) {  // a header that lied
    r.error = "picture " + std::to_string(s->w) + "x" + std::to_string(s->h) + " is larger than " +
              std::to_string(cap) + "x" + std::to_string(cap);
    SDL_FreeSurface(s);
    return false;
  }
  r.surface = std::shared_ptr<SDL_Surface>(s, &SDL_FreeSurface);
  return true;
}

}  // namespace

// The client's state: one worker thread driving a curl multi handle, and one
// that decodes pictures, so a slow picture holds up no transfer.
class HttpWorker {
 public:
  ~HttpWorker() { Stop(); }

  // Queues a request; true when the threads must be started for it (by the
  // caller, once start-up allows: see StartThreads).
  bool Submit(HttpHandle req) {
    CURLM* multi = nullptr;
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(req));
      ++inFlight_;
      if (!thread_.joinable() && !startAsked_) start = startAsked_ = true;
      multi = multi_;
    }
    if (multi) gCurl.multi_wakeup(multi);
    runWake_.notify_one();
    return start;
  }

  void StartThreads() {
    std::lock_guard lock(mutex_);
    startAsked_ = false;
    if (thread_.joinable() || incoming_.empty()) return;
    stop_ = false;
    libraryNames_ = CurlNames();
    thread_ = std::thread([this] { Run(); });
    decoder_ = std::thread([this] { DecodeLoop(); });
  }

  std::vector<HttpHandle> TakeFinished() {
    std::lock_guard lock(mutex_);
    std::vector<HttpHandle> out(finished_.begin(), finished_.end());
    finished_.clear();
    inFlight_ -= out.size();
    for (auto& r : out) r->result_ = std::move(r->pending_);
    return out;
  }

  void Stop() {
    CURLM* multi = nullptr;
    {
      std::lock_guard lock(mutex_);
      startAsked_ = false;
      if (!thread_.joinable()) {  // requests may wait for a start that now never comes
        incoming_.clear();
        finished_.clear();
        inFlight_ = 0;
        return;
      }
      stop_ = true;
      multi = multi_;
    }
    if (multi) gCurl.multi_wakeup(multi);
    runWake_.notify_all();
    decodeWake_.notify_all();
    thread_.join();
    decoder_.join();
    if (multi_) gCurl.multi_cleanup(multi_);
    multi_ = nullptr;
    std::lock_guard lock(mutex_);
    incoming_.clear();
    undecoded_.clear();
    finished_.clear();
    inFlight_ = 0;
  }

  std::size_t InFlight() {
    std::lock_guard lock(mutex_);
    return inFlight_;
  }

  std::size_t Running() {
    std::lock_guard lock(mutex_);
    return inFlight_ - finished_.size();
  }

 private:
  void Run();
  void FailAll(const std::string& error);
  void Start(HttpHandle req, std::vector<std::unique_ptr<Transfer>>& active);
  void Finish(Transfer& t, CURLcode code);
  void DecodeLoop();
  static size_t WriteCapped(char* data, size_t size, size_t count, void* user);

  std::mutex mutex_;
  std::thread thread_, decoder_;
  std::condition_variable decodeWake_;
  std::condition_variable runWake_;  // wakes the worker until it has a multi handle
  std::deque<Undecoded> undecoded_;
  CURLM* multi_ = nullptr;  // set by the worker once the library is loaded
  std::vector<std::string> libraryNames_;
  bool stop_ = false;
  bool startAsked_ = false;
  std::deque<HttpHandle> incoming_;
  std::deque<HttpHandle> finished_;
  std::size_t inFlight_ = 0;
};

void HttpWorker::Start(HttpHandle req, std::vector<std::unique_ptr<Transfer>>& active) {
  auto t = std::make_unique<Transfer>();
  t->req = std::move(req);
  const HttpOptions& o = t->req->options_;
  CURL* e = gCurl.easy_init();
  t->easy = e;
  gCurl.easy_setopt(e, CURLOPT_URL, t->req->url().c_str());
  gCurl.easy_setopt(e, CURLOPT_PRIVATE, t.get());
  gCurl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  gCurl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  gCurl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  gCurl.easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(o.maxRedirects));
  gCurl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(o.connectTimeoutSeconds * 1000));
  gCurl.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(o.timeoutSeconds * 1000));
  gCurl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  gCurl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  gCurl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Refuses early when the server announces a body over the cap; the write
  // callback catches servers that do not announce it or lie.
  gCurl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
  gCurl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpWorker::WriteCapped);
  gCurl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  gCurl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  gCurl.easy_setopt(e, CURLOPT_USERAGENT, "Truckyard");
  gCurl.multi_add_handle(multi_, e);
  active.push_back(std::move(t));
}

size_t HttpWorker::WriteCapped(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->req->options_.maxBodyBytes) {
    t->overLimit = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

void HttpWorker::Finish(Transfer& t, CURLcode code) {
  HttpResult r;
  gCurl.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
  const HttpOptions& o = t.req->options_;
  if (code != CURLE_OK) {
    r.networkError = true;
    if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED)
      r.error = "body larger than " + std::to_string(o.maxBodyBytes) + " bytes";
    else if (t.errorBuffer[0])
      r.error = t.errorBuffer;
    else
      r.error = gCurl.easy_strerror(code);
  } else if (r.status < 200 || r.status > 299) {
    r.error = "HTTP " + std::to_string(r.status);
  } else if (t.req->kind() == HttpRequest::Kind::Image) {
    {
      std::lock_guard lock(mutex_);
      undecoded_.push_back({t.req, std::move(r), std::move(t.body)});
    }
    decodeWake_.notify_one();
    return;
  } else {
    r.ok = true;
    if (t.req->kind() == HttpRequest::Kind::Text) r.text = std::move(t.body);
  }
  std::lock_guard lock(mutex_);
  t.req->pending_ = std::move(r);
  finished_.push_back(t.req);
}

void HttpWorker::DecodeLoop() {
  for (;;) {
    Undecoded job;
    {
      std::unique_lock lock(mutex_);
      decodeWake_.wait(lock, [this] { return stop_ || !undecoded_.empty(); });
      if (stop_) break;
      job = std::move(undecoded_.front());
      undecoded_.pop_front();
    }
    job.result.ok = Decode(job.body, job.result);
    std::string().swap(job.body);
    std::lock_guard lock(mutex_);
    if (stop_) break;
    job.req->pending_ = std::move(job.result);
    finished_.push_back(job.req);
  }
  // Decoding may have left SDL's per-thread error text here; SDL frees it
  // only for threads it started itself.
  SDL_TLSCleanup();
}

// Without the library every request fails with the reason, as when offline.
void HttpWorker::FailAll(const std::string& error) {
  std::unique_lock lock(mutex_);
  for (;;) {
    runWake_.wait(lock, [this] { return stop_ || !incoming_.empty(); });
    if (stop_) return;
    for (auto& req : incoming_) {
      HttpResult r;
      r.networkError = true;
      r.error = error;
      req->pending_ = std::move(r);
      finished_.push_back(req);
    }
    incoming_.clear();
  }
}

void HttpWorker::Run() {
  std::string error;
  if (!LoadCurl(libraryNames_, error)) return FailAll("no network: " + error);
  CURLM* multi = gCurl.multi_init();
  // A feed naming thousands of pictures must not open thousands of
  // sockets: transfers beyond this wait their turn.
  gCurl.multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS,
                     static_cast<long>(HttpClient::kMaxConnections));
  {
    std::lock_guard lock(mutex_);
    multi_ = multi;
  }
  std::vector<std::unique_ptr<Transfer>> active;
  for (;;) {
    std::deque<HttpHandle> fresh;
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      fresh.swap(incoming_);
    }
    for (auto& req : fresh) Start(std::move(req), active);

    int running = 0;
    gCurl.multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = gCurl.multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      gCurl.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      const CURLcode code = msg->data.result;
      Finish(*t, code);
      gCurl.multi_remove_handle(multi_, t->easy);
      gCurl.easy_cleanup(t->easy);
      std::erase_if(active, [t](const auto& a) { return a.get() == t; });
    }
    // Woken early by new requests and by Stop().
    gCurl.multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  for (auto& t : active) {
    gCurl.multi_remove_handle(multi_, t->easy);
    gCurl.easy_cleanup(t->easy);
  }
}

namespace {

HttpWorker& TheWorker() {
  static HttpWorker worker;
  return worker;
}

// The first request made while an engine runs gives it a pump.
void EnsurePump() {
  Engine* e = Engine::Current();
  if (!e) return;
  Scene& persistent = e->persistentScene();
  if (persistent.FindByName("HttpPump", false)) return;
  persistent.CreateObject("HttpPump")->AddComponent<HttpPump>();
}

}  // namespace

HttpHandle HttpClient::Send(HttpRequest::Kind kind, const std::string& url,
                            HttpRequest::Completion done, HttpOptions options) {
  HttpHandle req(new HttpRequest(kind, url, options, std::move(done)));
  EnsurePump();
  if (TheWorker().Submit(req)) {
    // In a window the threads (and the library they load) wait for the first frame.
    if (Engine* e = Engine::Current())
      e->AfterFirstFrame([] { TheWorker().StartThreads(); });
    else
      TheWorker().StartThreads();
  }
  return req;
}

HttpHandle HttpClient::GetText(const std::string& url, HttpRequest::Completion done,
                               HttpOptions options) {
  return Send(HttpRequest::Kind::Text, url, std::move(done), options);
}

HttpHandle HttpClient::GetImage(const std::string& url, HttpRequest::Completion done) {
  HttpOptions o;
  o.maxBodyBytes = kImageLimit;
  return GetImage(url, std::move(done), o);
}

HttpHandle HttpClient::GetImage(const std::string& url, HttpRequest::Completion done,
                                HttpOptions options) {
  return Send(HttpRequest::Kind::Image, url, std::move(done), options);
}

void HttpClient::Fire(const std::string& url, HttpOptions options) {
  Send(HttpRequest::Kind::Fire, url, {}, options);
}

void HttpClient::Pump() {
  for (auto& r : TheWorker().TakeFinished()) {
    r->done_ = true;
    if (!r->result_.ok && r->kind() != HttpRequest::Kind::Fire)
      Log::Info("HTTP GET " + r->url() + " failed: " + r->result_.error);
    if (r->completion_) {
      auto done = std::move(r->completion_);
      done(r->result_);
    }
  }
}

void HttpClient::Shutdown() {
  TheWorker().Stop();
}

std::vector<std::string> HttpClient::DefaultLibraryNames() {
  return {"libcurl.so.4", "libcurl-gnutls.so.4"};
}

void HttpClient::SetLibraryNames(std::vector<std::string> names) {
  std::lock_guard lock(gNamesMutex);
  gNames = std::move(names);
}

std::size_t HttpClient::InFlight() {
  return TheWorker().InFlight();
}

std::size_t HttpClient::Running() {
  return TheWorker().Running();
}

void HttpPump::Update() {
  HttpClient::Pump();
}

void HttpPump::OnDestroy() {
  HttpClient::Shutdown();
}

TY_REGISTER(HttpPump) {
  (void)t;
}

}  // namespace ty
