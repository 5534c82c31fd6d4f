/*
 * Sleep and full-screen requests are recorded first, then passed to SDL if the engine has a
 * window.
 */
#include "engine/render/Screen.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"

namespace ty {

Screen& Screen::Get() {
  return Engine::Get().screen();
}

Rect Screen::safeArea() const {
  Engine* e = Engine::Current();
  int notch = e ? e->settings().GetInt("screen.notch", 0) : 0;
  // Keeps the area's width from going negative: a notch of 2000 on a 1280 wide screen gives x
  // 1280, width 0.
  notch = std::clamp(notch, 0, width_);
  return {static_cast<float>(notch), 0, static_cast<float>(width_ - notch),
          static_cast<float>(height_)};
}

void Screen::SetSleepTimeout(int value) {
  sleepTimeout_ = value;
  Engine* e = Engine::Current();
  if (!e || !e->window()) return;
  // A number of seconds only re-enables the system's screen saver; its length isn't passed on.
  if (value == SleepTimeout::NeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

bool Screen::fullScreen() const {
  Engine* e = Engine::Current();
  // The desktop flag includes SDL_WINDOW_FULLSCREEN's bit, so either kind of full screen counts.
  if (e && e->window())
    return (SDL_GetWindowFlags(e->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return fullScreen_;
}

void Screen::SetFullScreen(bool on) {
  fullScreen_ = on;
  Engine* e = Engine::Current();
  if (e && e->window())
    SDL_SetWindowFullscreen(e->window(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace ty
