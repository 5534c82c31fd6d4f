#include "engine/ui/TextRendering.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ty {

namespace {

bool IsFile(const std::string& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string FcMatch() {
  FILE* pipe = popen("fc-match -f '%{file}' 'Quicksand:style=Bold' 2>/dev/null", "r");
  if (!pipe) return "";
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Frames a rendered text may go unused before its texture is dropped.
constexpr int64_t kKeepFrames = 300;

}  // namespace

FontLibrary::FontLibrary() : fallbackSearch(FcMatch) {}

FontLibrary::~FontLibrary() {
  Reset();
  if (ttfStarted_) TTF_Quit();
}

void FontLibrary::Reset() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  path_.clear();
  resolved_ = false;
}

bool FontLibrary::Resolve() {
  if (resolved_) return !path_.empty();
  resolved_ = true;
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      Log::Error(std::string("text is off: SDL_ttf could not start: ") + TTF_GetError());
      return false;
    }
    ttfStarted_ = true;
  }
  Engine* e = Engine::Current();
  std::string wanted = e ? e->settings().GetString("ui.font", kDefaultFont) : kDefaultFont;
  if (IsFile(wanted)) {
    path_ = wanted;
    return true;
  }
  std::string found = fallbackSearch ? fallbackSearch() : "";
  if (IsFile(found)) {
    Log::Warning("font " + wanted + " is missing; texts use " + found);
    path_ = found;
    return true;
  }
  Log::Error("no font for texts: " + wanted + " is missing and no other font was found");
  return false;
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
  if (!Resolve() || pixelSize <= 0) return nullptr;
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path_.c_str(), pixelSize);
  if (!f) {
    Log::Error("cannot open font " + path_ + ": " + TTF_GetError());
    path_.clear();  // one line, then texts stay blank
    return nullptr;
  }
  if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_[key] = f;
  return f;
}

RenderedText TextTextureCache::Get(SDL_Renderer* sdl, FontLibrary& fonts, const std::string& text,
                                   int pixelSize, bool bold, int wrapPixels, Align align) {
  if (text.empty() || !sdl) return {};
  std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapPixels) +
                    std::to_string(static_cast<int>(align)) + '\x1f' + text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.text;
  }
  TTF_Font* font = fonts.Get(pixelSize, bold);
  if (!font) return {};
  TTF_SetFontWrappedAlign(font, align == Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                        : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(std::max(0, wrapPixels)));
  ++renders_;
  Entry e;
  e.lastUsed = frame_;
  if (s) {
    e.text.texture = SDL_CreateTextureFromSurface(sdl, s);
    e.text.width = s->w;
    e.text.height = s->h;
    SDL_FreeSurface(s);
    if (e.text.texture) SDL_SetTextureBlendMode(e.text.texture, SDL_BLENDMODE_BLEND);
  }
  entries_[key] = e;
  return e.text;
}

void TextTextureCache::EndFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.text.texture) SDL_DestroyTexture(it->second.text.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextTextureCache::Clear() {
  for (auto& [k, e] : entries_)
    if (e.text.texture) SDL_DestroyTexture(e.text.texture);
  entries_.clear();
}

}  // namespace ty
