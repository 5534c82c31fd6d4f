#pragma once
// Fonts and rendered text for UI texts. Texts are rendered white once per
// (content, size, weight, wrap width, alignment) and tinted at draw time, so
// an unchanged text (or one whose colour is tweened) is not re-rendered.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace ty {

// The UI font: the file named by the setting "ui.font" (default Quicksand
// Bold); when it is missing, whatever the fallback search finds (fc-match by
// default), with one warning; when nothing is found, one error line and
// texts draw nothing.
class FontLibrary {
 public:
  static constexpr const char* kDefaultFont =
      "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Null when there is no usable font.
  TTF_Font* Get(int pixelSize, bool bold);
  // The font file in use ("" before first use or when none was found).
  const std::string& path() const { return path_; }
  // Forgets open fonts and the chosen file (after the setting changes).
  void Reset();
  // Returns a font file path or "" (replaceable by tests).
  std::function<std::string()> fallbackSearch;

 private:
  bool Resolve();
  std::string path_;
  bool resolved_ = false, ttfStarted_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

struct RenderedText {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;  // pixels
};

class TextTextureCache {
 public:
  enum class Align { Left, Center, Right };
  TextTextureCache() = default;
  ~TextTextureCache() { Clear(); }
  TextTextureCache(const TextTextureCache&) = delete;
  TextTextureCache& operator=(const TextTextureCache&) = delete;

  // Null texture when the text is empty or no font is available. wrapPixels 0
  // breaks lines only at newlines.
  // Ahead: rendered before it is drawn (a scene about to open); kept unused
  // until a scene opens (SceneOpened), however many frames that takes.
  RenderedText Get(SDL_Renderer* sdl, FontLibrary& fonts, const std::string& text, int pixelSize,
                   bool bold, int wrapPixels, Align align, bool ahead = false);
  // From here texts made ahead are kept like any other.
  void SceneOpened();
  // Drops textures not used for a while (call once per drawn frame).
  void EndFrame();
  void Clear();
  int64_t renderCount() const { return renders_; }  // texts rendered since start
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    RenderedText text;
    int64_t lastUsed = 0;
    bool ahead = false;
  };
  std::map<std::string, Entry> entries_;
  int64_t frame_ = 0, renders_ = 0;
};

}  // namespace ty
