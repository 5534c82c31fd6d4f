#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Surface;

namespace ty {

struct Picture;
struct PixelPicture;

// Pictures by resource path ("popup/complete" is assets/popup/complete.svg),
// rasterised at the asked pixel size and cached per size.
//
// Requests share a texture when their sizes round up to the same step (8 px
// below 256, coarser above, at most 2048), so that a picture that grows or
// shrinks through a tween makes a handful of textures, not one per frame.
// The first request of a step is rasterised at its exact size (a sprite that
// keeps its size is drawn 1:1); later ones get that texture. The picture
// fills the whole texture (stretched when the asked aspect differs from the
// picture's); draw it into the exact rectangle wanted.
class TextureCache {
 public:
  // A picture at an exact pixel size, as a scene asks for it.
  struct Made {
    std::string path;
    int w = 0, h = 0;
  };

  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  static TextureCache& Get();
  // Null (with one error line per path) when the picture is missing or broken.
  SDL_Texture* Picture(const std::string& resourcePath, int pixelWidth, int pixelHeight);
  // A picture by path as above, or one made from pixels: that is uploaded
  // once at its own size (and stretched when drawn) while any copy of it lives.
  SDL_Texture* TextureFor(const ty::Picture& picture, int pixelWidth, int pixelHeight);
  // True when assets/<path>.svg exists (the scene loader checks pictures).
  static bool Exists(const std::string& resourcePath);
  void Clear();

  // The picture's own size (its width/height or viewBox), for its aspect.
  // False (with the same one error line) when it is missing or broken.
  bool NativeSize(const std::string& resourcePath, float& width, float& height);
  bool NativeSizeOf(const ty::Picture& picture, float& width, float& height);
  // A white round dot with soft edges (the default particle).
  SDL_Texture* SoftDot();

  // The step a request falls in.
  static void RoundSize(int& width, int& height);

  // Bookkeeping that tests and benchmarks read.
  size_t textureCount() const { return textures_.size() + pixelTextures_.size(); }
  int64_t rasterizations() const { return rasterizations_; }
  // A new scene opened: once it has been drawn for a moment, the pictures
  // that only the old one drew are let go (a window run reads them back from
  // the data folder should they be wanted again).
  // Window runs also note which pictures a scene makes in that moment, in
  // the data folder, so that the next time it is about to open (behind a
  // loading screen) Prefetch can make them ahead.
  //
  // Pictures made ahead are rasterised on a worker thread (the renderer's
  // thread only uploads them). A request meeting one still being made waits
  // for it (or makes it itself when the worker has not begun it); making
  // ahead for another scene, or another scene opening, drops what was made
  // for the last one and not yet asked for, as does its settling.
  void NoteSceneChange(const std::string& sceneName = "");
  // What the scene made last time (window runs only: headless runs stay as
  // they are).
  void Prefetch(const std::string& sceneName);
  // Rasterises these ahead, for `sceneName` (any run).
  void MakeAhead(const std::string& sceneName, const std::vector<Made>& pictures);
  // Reads these pictures' text and size ahead, for `sceneName`, so that
  // sizing its pictures (some layouts need their aspect) finds them known.
  void ReadAhead(const std::string& sceneName, const std::vector<std::string>& paths);
  // Waits up to `ms` for the work ahead to finish, leaving the time to the
  // worker; true when none is left.
  bool WaitAhead(double ms);
  bool workingAhead();
  // Jobs made ahead and not yet asked for or dropped (tests).
  size_t madeAheadWaiting();
  // Called as each frame is drawn.
  void BeginFrame();
  // Forgets every texture made for this renderer; it is about to be destroyed.
  void ReleaseRenderer(SDL_Renderer* renderer);

 private:
  struct Source {
    bool ok = false;
    std::string data;  // the SVG text, read once
    float width = 0, height = 0;
    std::string error;  // why it is not ok
  };
  // One picture to make ahead; the worker fills the result.
  struct Job {
    std::string scene, path, file, cacheDir;
    int w = 0, h = 0;  // 0: only the source is read
    bool haveSource = false;
    Source src;
    enum class State { Queued, Running, Done } state = State::Queued;
    SDL_Surface* surface = nullptr;  // owned until taken
    bool rasterised = false;         // not read back from the data folder
    bool dropped = false;            // nobody wants it any more
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    int64_t lastUse = 0;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool ahead = false;  // made ahead and not yet asked for
  };
  void Keep(const std::pair<std::string, std::pair<int, int>>& key, SDL_Texture* t, int width,
            int height, bool ahead);
  // While a picture's drawn size keeps changing (growing, shrinking) in a
  // window, one of its textures of another size stands in, so that an
  // animation does not rasterise every step; null once the size has held, or
  // when it has none.
  SDL_Texture* WhileResizing(const std::pair<std::string, std::pair<int, int>>& key);
  // Turns pictures made ahead into textures, a few each frame.
  void UploadAhead();
  SDL_Renderer* Bind();
  // Every texture made for the renderer, and what was read for them; the
  // work ahead (pixels, not textures) stays.
  void ForgetTextures();
  const Source& Load(const std::string& path);
  // Reads a picture's text and size (any thread); src.error says why not ok.
  static void ReadSource(const std::string& file, const std::string& path,
                         const std::string& cacheDir, Source& src);
  // The picture's pixels at exactly w x h, read back from cacheDir when kept
  // there, else rasterised (and kept); any thread.
  static SDL_Surface* MakeSurface(const Source& src, int w, int h, const std::string& cacheDir,
                                  bool& rasterised);
  static void RunJob(Job& job);
  SDL_Texture* Rasterize(const Source& src, int width, int height);
  // Queues a job (w, h 0: the source only); the lock is held.
  void QueueJob(const std::string& sceneName, const std::string& path, int w, int h);
  void WakeWorker();
  // The job making a picture in this step; the lock is held.
  std::vector<std::shared_ptr<Job>>::iterator FindAhead(const std::string& path, int keyW,
                                                        int keyH);
  // A job made ahead for this request's step, finished (waited for, or run
  // here when the worker has not begun it); null when there is none.
  std::shared_ptr<Job> TakeAhead(const std::string& path, int keyW, int keyH);
  void DropAhead();
  void WorkerLoop();
  SDL_Texture* Upload(const PixelPicture& picture);
  void Evict();

  SDL_Renderer* renderer_ = nullptr;
  std::map<std::string, Source> sources_;
  std::map<std::pair<std::string, std::pair<int, int>>, Entry> textures_;
  struct PixelEntry {
    std::weak_ptr<const PixelPicture> owner;
    SDL_Texture* texture = nullptr;
  };
  std::map<std::uint64_t, PixelEntry> pixelTextures_;
  struct Asked {
    int64_t first = 0, last = -2;  // the run of frames a size has been asked for
  };
  std::map<std::pair<std::string, std::pair<int, int>>, Asked> resizing_;
  std::set<std::string> reported_;
  SDL_Texture* softDot_ = nullptr;
  size_t bytes_ = 0;
  int64_t sceneChangeFrame_ = -1;  // the frame of the last scene change not yet swept
  std::string ManifestPath(const std::string& sceneName) const;
  // Hands what the scene made to the worker, to be added to its list.
  void WriteManifest();
  struct ManifestWrite {
    std::string file;
    std::vector<Made> made;
  };
  static void WriteManifestFile(const ManifestWrite& write);
  std::string sceneName_;   // the scene whose first moment is being noted
  std::vector<Made> made_;  // pictures made in that moment
  int64_t rasterizations_ = 0;

  std::mutex mutex_;  // guards the jobs' states and results, and the queue
  std::condition_variable wake_, finished_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::deque<ManifestWrite> writes_;         // before any picture: they are quick
  std::vector<std::shared_ptr<Job>> ahead_;  // every job of aheadScene_ not yet taken
  std::string aheadScene_;
  std::thread worker_;
  int running_ = 0;
  bool stopping_ = false;
};

}  // namespace ty
