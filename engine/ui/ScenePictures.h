#pragma once
// What a scene about to open asks the texture cache for in its first frame,
// at the current frame size, read from its objects as loaded: the sprites
// its main camera sees and the images its canvases lay out. Nothing of the
// scene runs for it (its first frame is drawn before any Start either), so
// it can be rasterised ahead while a loading screen shows.
#include <string>
#include <vector>

#include "engine/render/TextureCache.h"

namespace ty {

class GameObject;
class Scene;

std::vector<TextureCache::Made> FirstFramePictures(const Scene& scene);
// Renders the texts its canvases show in its first frame, as that frame
// will ask for them (window runs; on the renderer's thread).
void MakeFirstFrameTexts(const Scene& scene);
// What a hidden panel shows once switched on, laid out by its root canvas at
// the current frame size; none when a parent of it is off.
std::vector<TextureCache::Made> PanelPictures(GameObject& panel);
// Every picture its sprites and images name, once each (their sizes, which
// some layouts need, can be read ahead of planning).
std::vector<std::string> PicturePaths(const Scene& scene);

}  // namespace ty
