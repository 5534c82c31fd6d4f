/*
 * Walks the objects of a loaded scene and gathers the pictures, with pixel sizes, or prepares the
 * texts that its first frame needs. Canvas work goes through Lay, which visits a parent before its
 * children and hands each object and its layout to a callback; ImagesInto builds the callback that
 * collects pictures. PanelPictures starts that walk at a single panel. Layouts are computed
 * without committing, so Transforms stay as loaded.
 */
#include "engine/ui/ScenePictures.h"

#include <algorithm>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace ty {

namespace {

bool Shown(const GameObject& g) {
  return g.activeInHierarchy() && !g.IsPendingDestroy();
}

// The camera Camera::main would find once the scene is open.
const Camera* MainCameraOf(const Scene& scene) {
  const Camera* first = nullptr;
  const Camera* tagged = nullptr;
  // The callback cannot stop ForEach, so once a tagged camera is found the remaining objects
  // return at once. The first enabled camera is only the fallback.
  scene.ForEach([&](GameObject& g) {
    if (tagged || !Shown(g)) return;
    for (Camera* c : g.GetComponents<Camera>()) {
      if (!c->enabled()) continue;
      if (!first) first = c;
      if (g.CompareTag("MainCamera")) tagged = c;
    }
  });
  return tagged ? tagged : first;
}

// Down a canvas tree as the UI layout walks it, without writing the layout:
// each object shown with its layout.
using LaidOut = std::function<void(const GameObject&, const UILayout&)>;
// Does not check g itself, so callers decide whether it counts as shown; PanelPictures relies on
// this for a panel that is off. Below g, an inactive child or one with a disabled canvas drops its
// whole subtree.
void Lay(const GameObject& g, const UILayout& layout, const LaidOut& at) {
  at(g, layout);
  for (auto& child : g.children()) {
    if (!child->activeSelf() || child->IsPendingDestroy()) continue;
    const Canvas* nested = child->GetComponent<Canvas>();
    if (nested && !nested->enabled()) continue;
    auto* rt = child->GetComponent<RectTransform>();
    Lay(*child, rt ? rt->Place(layout, false) : PlaceUIObject(*child, layout, false), at);
  }
}

void LayCanvases(const Scene& scene, const LaidOut& at) {
  scene.ForEach([&](GameObject& g) {
    const Canvas* canvas = g.GetComponent<Canvas>();
    // Nested canvases are skipped here because Lay reaches them from their root; starting at them
    // too would report their contents twice.
    if (!canvas || !canvas->enabled() || !Shown(g) || !canvas->isRootCanvas()) return;
    Lay(g, canvas->RootLayout(), at);
  });
}

// The pictures of the images on an object, at their laid-out sizes.
LaidOut ImagesInto(std::vector<TextureCache::Made>& out) {
  // Holds out by reference, so the vector must outlive the returned function.
  return [&out](const GameObject& g, const UILayout& layout) {
    for (auto& c : g.components())
      if (auto* image = GameObject::As<Image>(c.get());
          image && image->enabled() && !image->sprite.path.empty())
        if (int w = 0, h = 0; image->PictureSize(layout, w, h))
          out.push_back({image->sprite.path, w, h});
  };
}

}  // namespace

std::vector<TextureCache::Made> FirstFramePictures(const Scene& scene) {
  std::vector<TextureCache::Made> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  if (const Camera* cam = MainCameraOf(scene)) {
    WorldView view;
    view.width = static_cast<float>(e->renderer().width());
    view.height = static_cast<float>(e->renderer().height());
    // Pixels per world unit, with orthographicSize as half the view's height: 1080 pixels at size
    // 5 give 108. The lower bound keeps a zero size from dividing by zero.
    view.ppu = view.height / (2 * std::max(cam->orthographicSize, 1e-4f));
    view.center = cam->transform().position().xy();
    scene.ForEach([&](GameObject& g) {
      if (!Shown(g)) return;
      for (SpriteRenderer* s : g.GetComponents<SpriteRenderer>())
        if (int w = 0, h = 0; s->enabled() && !s->sprite.path.empty() && s->PictureSize(view, w, h))
          out.push_back({s->sprite.path, w, h});
    });
  }
  // Entries are not merged, so a picture used by several objects appears once for each use.
  LayCanvases(scene, ImagesInto(out));
  return out;
}

void MakeFirstFrameTexts(const Scene& scene) {
  Engine* e = Engine::Current();
  if (!e || !e->renderer().sdl()) return;
  UIDrawContext ctx;
  ctx.sdl = e->renderer().sdl();
  ctx.screenHeight = static_cast<float>(e->renderer().height());
  ctx.ui = &e->ui();
  LayCanvases(scene, [&](const GameObject& g, const UILayout& layout) {
    for (auto& c : g.components())
      if (auto* text = GameObject::As<Text>(c.get()); text && text->enabled())
        text->MakeAhead(ctx, layout);
  });
}

std::vector<TextureCache::Made> PanelPictures(GameObject& panel) {
  std::vector<TextureCache::Made> out;
  std::vector<GameObject*> chain;  // the panel up to its root canvas's object
  const Canvas* root = nullptr;
  for (GameObject* g = &panel; g && !root; g = g->parent()) {
    // The panel's own active flag is left out of the test, since it is expected to be off; a
    // parent that is off gives an empty list.
    if (g != &panel && (!g->activeSelf() || g->IsPendingDestroy())) return out;
    chain.push_back(g);
    if (const Canvas* c = g->GetComponent<Canvas>(); c && c->isRootCanvas()) root = c;
  }
  if (!root || !root->enabled()) return out;
  UILayout layout = root->RootLayout();
  // The last chain entry is the root canvas's object, already covered by RootLayout, so placing
  // starts one below it and ends with the panel at index 0. When the panel holds the root canvas,
  // nothing is placed here.
  for (size_t i = chain.size() - 1; i-- > 0;) {
    auto* rt = chain[i]->GetComponent<RectTransform>();
    layout = rt ? rt->Place(layout, false) : PlaceUIObject(*chain[i], layout, false);
  }
  Lay(panel, layout, ImagesInto(out));
  return out;
}

// Takes hidden objects and disabled components too, unlike the functions above, and needs no
// engine or layout. Paths keep the order in which they are first met.
std::vector<std::string> PicturePaths(const Scene& scene) {
  std::vector<std::string> out;
  auto add = [&](const Picture& p) {
    if (!p.path.empty() && std::find(out.begin(), out.end(), p.path) == out.end())
      out.push_back(p.path);
  };
  scene.ForEach([&](GameObject& g) {
    for (SpriteRenderer* s : g.GetComponents<SpriteRenderer>()) add(s->sprite);
    for (Image* i : g.GetComponents<Image>()) add(i->sprite);
  });
  return out;
}

}  // namespace ty
