/*
 * Finds a font, wraps and renders text with it, and keeps the results as textures.
 * TextTextureCache::Get looks for a finished entry first; only on a miss does it ask FontLibrary
 * for a font, which loads SDL_ttf and settles on a file at first use, then runs WrapLines and
 * RenderLines and uploads the surface. Entries age by a frame counter that EndFrame advances, so
 * unused textures go only if it is called regularly.
 */
#include "engine/ui/TextRendering.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace ty {

namespace {

// SDL_ttf (with FreeType, HarfBuzz and GLib) is opened by the first text,
// not linked: start-up draws none.
// clang-format off
#define TY_TTF_CALLS(X) \
  X(Init) X(Quit) X(CloseFont) X(OpenFont) X(SetFontStyle) X(SizeUTF8) X(FontLineSkip) \
  X(FontHeight) X(RenderUTF8_Blended)
// clang-format on
#define TY_TTF_CALL(name) TY_LIBRARY_CALL(TTF_, name)
struct TtfCalls {
  TY_TTF_CALLS(TY_TTF_CALL)
};
#undef TY_TTF_CALL
TtfCalls gTtf;

// Only success is remembered, so a call after a failure tries to open the library again.
bool LoadTtf(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
  if (!TY_OPEN_CALLS({"libSDL2_ttf-2.0.so.0"}, "TTF_", TY_TTF_CALLS, gTtf, error)) return false;
  loaded = true;
  return true;
}

bool IsFile(const std::string& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// Returns the path that fc-match prints, or an empty string when the pipe cannot be opened or
// nothing is printed. The caller still checks that the path is a file.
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

int WidthOf(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  // A string that cannot be measured counts as 0 wide, so WrapLines treats it as fitting.
  if (s.empty() || gTtf.SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Splits a word that is wider than a line at character boundaries.
void BreakWord(TTF_Font* font, const std::string& word, int wrap, std::vector<std::string>& out,
               std::string& rest) {
  std::string piece;
  // Steps by whole UTF-8 characters, whose length follows from the lead byte: 0xC3 starts two
  // bytes, 0xE2 three. A piece takes at least one character even if that is wider than the line,
  // so the loop always advances. The last piece goes to rest, not out, so that the following words
  // can join it.
  for (size_t i = 0; i < word.size();) {
    size_t n = 1;
    auto lead = static_cast<unsigned char>(word[i]);
    if (lead >= 0xf0)
      n = 4;
    else if (lead >= 0xe0)
      n = 3;
    else if (lead >= 0xc0)
      n = 2;
    std::string ch = word.substr(i, n);
    if (!piece.empty() && WidthOf(font, piece + ch) > wrap) {
      out.push_back(piece);
      piece.clear();
    }
    piece += ch;
    i += n;
  }
  rest = piece;
}

// Greedy word wrap; our own rather than SDL_ttf's so that aligned lines carry
// no trailing spaces.
std::vector<std::string> WrapLines(TTF_Font* font, const std::string& text, int wrap) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    std::string line;
    size_t at = 0;
    // After the last word at becomes size + 1, which ends the loop. Runs of spaces give empty
    // words, which are skipped, so several spaces shrink to one.
    while (at <= para.size()) {
      size_t sp = para.find(' ', at);
      std::string word = para.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
      at = sp == std::string::npos ? para.size() + 1 : sp + 1;
      if (word.empty()) continue;
      std::string candidate = line.empty() ? word : line + " " + word;
      if (wrap <= 0 || WidthOf(font, candidate) <= wrap) {
        line = candidate;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line = word;
      if (WidthOf(font, word) > wrap) BreakWord(font, word, wrap, lines, line);
    }
    // Pushed even when empty, so a blank line in the text keeps its height. The result therefore
    // has at least one line, which RenderLines needs for its size() - 1.
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

SDL_Surface* RenderLines(TTF_Font* font, const std::vector<std::string>& lines, int align) {
  int width = 0;
  for (auto& l : lines) width = std::max(width, WidthOf(font, l));
  int skip = gTtf.FontLineSkip(font), height = gTtf.FontHeight(font);
  // The last line counts with its full height, the others with the line distance: 3 lines with
  // skip 20 and height 24 give 64 pixels.
  int total = skip * static_cast<int>(lines.size() - 1) + height;
  if (width <= 0 || total <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, total, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Transparent but white, so that filtering at glyph edges does not mix in a dark colour when the
  // text is tinted.
  SDL_FillRect(out, nullptr, 0x00ffffffu);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    SDL_Surface* s = gTtf.RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) continue;
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);  // copy coverage as it is
    SDL_Rect dst{align == 0   ? 0
                 : align == 1 ? (width - s->w) / 2
                              : width - s->w,
                 skip * static_cast<int>(i), s->w, s->h};
    SDL_BlitSurface(s, nullptr, out, &dst);
    SDL_FreeSurface(s);
  }
  return out;
}

}  // namespace

FontLibrary::FontLibrary() : fallbackSearch(FcMatch) {}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before Quit.
  Reset();
  if (ttfStarted_) gTtf.Quit();
}

// The next Get searches for a file again. SDL_ttf stays started, and textures already in a
// TextTextureCache are untouched.
void FontLibrary::Reset() {
  for (auto& [key, f] : fonts_)
    if (f) gTtf.CloseFont(f);
  fonts_.clear();
  path_.clear();
  resolved_ = false;
}

bool FontLibrary::Resolve() {
  if (resolved_) return !path_.empty();
  // Set before the attempt, so a failure is logged once and not repeated for each text; from then
  // on an empty path_ means there is no font. Reset allows another try.
  resolved_ = true;
  if (!ttfStarted_) {
    if (std::string why; !LoadTtf(why)) {
      Log::Error("text is off: " + why);
      return false;
    }
    if (gTtf.Init() != 0) {
      Log::Error(std::string("text is off: SDL_ttf could not start: ") + SDL_GetError());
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
  TTF_Font* f = gTtf.OpenFont(path_.c_str(), pixelSize);
  if (!f) {
    Log::Error("cannot open font " + path_ + ": " + SDL_GetError());
    path_.clear();  // one line, then texts stay blank
    return nullptr;
  }
  if (bold) gTtf.SetFontStyle(f, TTF_STYLE_BOLD);
  fonts_[key] = f;
  return f;
}

RenderedText TextTextureCache::Get(SDL_Renderer* sdl, FontLibrary& fonts, const std::string& text,
                                   int pixelSize, bool bold, int wrapPixels, Align align,
                                   bool ahead) {
  if (text.empty() || !sdl) return {};
  // Everything that changes the pixels is in the key; colour is not, as it is applied when
  // drawing. The text "Go" at 21 pixels, bold, wrap 300, centred gives "21b3001", the separator,
  // then "Go".
  std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapPixels) +
                    std::to_string(static_cast<int>(align)) + '\x1f' + text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    // The first ordinary request ends the ahead state for good; a further ahead request cannot
    // bring it back.
    it->second.ahead = it->second.ahead && ahead;
    return it->second.text;
  }
  TTF_Font* font = fonts.Get(pixelSize, bold);
  // Nothing is stored here, so the text can still appear once a font is available.
  if (!font) return {};
  SDL_Surface* s = RenderLines(font, WrapLines(font, text, wrapPixels), static_cast<int>(align));
  ++renders_;
  Entry e;
  e.lastUsed = frame_;
  e.ahead = ahead;
  // A failed rendering is stored too, with a null texture, so it is not tried again every frame.
  // The cache owns the texture; the returned copy of the pointer holds only until EndFrame or
  // Clear drops the entry.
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
    // A text last used in frame 100 survives frame 400 and is dropped at 401.
    if (!it->second.ahead && frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.text.texture) SDL_DestroyTexture(it->second.text.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextTextureCache::SceneOpened() {
  for (auto& [k, e] : entries_)
    if (e.ahead) {
      e.ahead = false;
      // Restarts the count, otherwise a text made long before the scene opened could be dropped at
      // the next EndFrame.
      e.lastUsed = frame_;
    }
}

void TextTextureCache::Clear() {
  for (auto& [k, e] : entries_)
    if (e.text.texture) SDL_DestroyTexture(e.text.texture);
  entries_.clear();
}

}  // namespace ty
