/*
 * Opens links behind the parental gate and answers questions about the device from the engine's
 * settings. OpenURL gives the gate two callbacks, and only the passing one reaches Launch. Launch
 * records the URL before it decides whether to call SDL, so the last URL and the count cover dry
 * runs too.
 */
#include "platform/services/Device.h"

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/services/ParentalGate.h"

namespace ty {

namespace {

std::string gLastURL;
int gOpenedCount = 0;

void Launch(const std::string& url) {
  gLastURL = url;
  ++gOpenedCount;
  Engine* e = Engine::Current();
  const bool dryRun = e && e->settings().GetBool("url.dryRun", e->config().headless);
  if (dryRun) {
    Log::Debug("url.dryRun: not launching " + url);
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("cannot open " + url + ": " + SDL_GetError());
}

}  // namespace

bool Device::InternetReachable() {
  Engine* e = Engine::Current();
  // No network is probed: only the setting can make this false, and without an engine the answer
  // is true.
  return !(e && e->settings().GetBool("net.offline", false));
}

void Device::OpenURL(const std::string& url) {
  OpenURL(url, nullptr);
}

void Device::OpenURL(const std::string& url, std::function<void(bool)> done) {
  Log::Info("Opening URL: " + url);
  // Both callbacks copy the URL and done, because the gate may answer long after this call has
  // returned.
  ParentalGate::Request(
      [url, done] {
        Launch(url);
        if (done) done(true);
      },
      [url, done] {
        Log::Info("URL not opened, the parental gate was closed: " + url);
        if (done) done(false);
      });
}

void Device::Quit() {
  Log::Info("Quitting");
  if (Engine* e = Engine::Current()) e->RequestQuit();
}

std::string Device::StoreIdentifier() {
  Engine* e = Engine::Current();
  return e ? e->settings().GetString("app.storeId", kDefaultStoreId) : kDefaultStoreId;
}

const std::string& Device::LastOpenedURL() {
  return gLastURL;
}
int Device::OpenedURLCount() {
  return gOpenedCount;
}
void Device::ForgetOpenedURLs() {
  gLastURL.clear();
  gOpenedCount = 0;
}

}  // namespace ty
