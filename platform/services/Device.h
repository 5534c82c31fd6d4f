#pragma once
// Device services: internet reachability, opening links, quitting, and the
// app's own store identifier.
//
// Settings:
//   net.offline  (default 0)  1: the internet is unreachable
//   url.dryRun   (default 1 when headless, else 0)  1: links are recorded
//                and logged but nothing is launched
//   app.storeId  (default "com.truckyard.kids")
//   gate.enabled (see ParentalGate.h)
#include <functional>
#include <string>

namespace ty {

class Device {
 public:
  static constexpr const char* kDefaultStoreId = "com.truckyard.kids";

  static bool InternetReachable();
  // Logs "Opening URL: <url>", waits for the parental gate, then hands the
  // URL unchanged to the system (SDL_OpenURL). When no app can open it,
  // nothing else happens.
  static void OpenURL(const std::string& url);
  // As above; done(true) once the URL was handed over, done(false) when the
  // gate was closed instead.
  static void OpenURL(const std::string& url, std::function<void(bool opened)> done);
  // Asks the engine to end the run after this frame.
  static void Quit();
  static std::string StoreIdentifier();

  // The URL last handed to the system (or to the dry run); for tests.
  static const std::string& LastOpenedURL();
  static int OpenedURLCount();
  static void ForgetOpenedURLs();
};

}  // namespace ty
