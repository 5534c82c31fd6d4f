#include "engine/ui/UISystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/TextRendering.h"

namespace ty {

namespace {

// The nearest live pointer handler from an object up to its canvas root.
Component* HandlerFor(GameObject* from, GameObject* root) {
  for (GameObject* g = from; g; g = g->parent()) {
    for (auto& c : g->components())
      if (c->IsLive() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
    if (g == root) break;
  }
  return nullptr;
}

PointerHandler* AsHandler(Component* c) {
  return c && c->IsLive() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

}  // namespace

UISystem::UISystem()
    : fonts_(std::make_unique<FontLibrary>()), texts_(std::make_unique<TextTextureCache>()) {}

UISystem::~UISystem() {
  texts_.reset();  // textures before the fonts and the renderer
  fonts_.reset();
}

void UISystem::Build(bool commit, bool collect) {
  canvases_.clear();
  items_.clear();
  std::vector<Canvas*> roots;
  for (Canvas* c : AllCanvases())
    if (c->IsShowing() && c->isRootCanvas() && !c->gameObject()->IsPendingDestroy())
      roots.push_back(c);
  // Camera canvases, then overlays, then modal ones; by sortingOrder within each.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    auto key = [](const Canvas* c) {
      return std::make_tuple(c->modal,
                             c->renderMode == RenderMode::ScreenSpaceOverlay || !c->worldCamera,
                             c->sortingOrder);
    };
    return key(a) < key(b);
  });
  for (Canvas* c : roots) {
    if (commit) c->ApplyRootTransform();
    CanvasEntry e{c, items_.size(), 0};
    Visit(*c->gameObject(), c->RootLayout(), commit, collect);
    e.end = items_.size();
    canvases_.push_back(e);
  }
}

void UISystem::Visit(GameObject& g, const UILayout& layout, bool commit, bool collect) {
  // One pass over each object's components finds what the layout needs:
  // this runs for every UI element every frame.
  const TypeInfo& graphicType = Graphic::StaticType();
  const TypeInfo& canvasType = Canvas::StaticType();
  const TypeInfo& rectType = RectTransform::StaticType();
  if (collect)
    for (auto& c : g.components())
      if (c->Type().IsA(graphicType) && c->IsLive()) items_.push_back({static_cast<Graphic*>(c.get()), layout});
  for (auto& child : g.children()) {
    if (!child->activeSelf() || child->IsPendingDestroy()) continue;
    RectTransform* rt = nullptr;
    bool hidden = false;
    for (auto& c : child->components()) {
      const TypeInfo& t = c->Type();
      if (&t == &rectType) {
        if (!rt && !child->IsRemoved(c.get())) rt = static_cast<RectTransform*>(c.get());
      } else if (t.IsA(canvasType) && !c->enabled() && !child->IsRemoved(c.get())) {
        hidden = true;  // a nested canvas switched off hides its part of the tree
      }
    }
    if (hidden) continue;
    Visit(*child, rt ? rt->Place(layout, commit) : PlaceUIObject(*child, layout, commit), commit, collect);
  }
}

Graphic* UISystem::Hit(Vec2 p, GameObject** canvasRoot) {
  bool modal = false;
  for (auto& e : canvases_) modal = modal || e.canvas->modal;
  for (size_t ci = canvases_.size(); ci-- > 0;) {
    const CanvasEntry& e = canvases_[ci];
    if (modal && !e.canvas->modal) continue;
    for (size_t i = e.end; i-- > e.first;) {
      const DrawItem& it = items_[i];
      if (!it.graphic->raycastTarget || !it.graphic->IsLive()) continue;
      Affine2D inv;
      if (!it.layout.hitToScreen.Inverse(inv)) continue;
      if (it.layout.rect.Contains(inv.Apply(p))) {
        if (canvasRoot) *canvasRoot = e.canvas->gameObject();
        return it.graphic;
      }
    }
  }
  return nullptr;
}

Graphic* UISystem::RaycastGraphic(Vec2 screen) {
  Build(false);
  return Hit(screen, nullptr);
}

GameObject* UISystem::Raycast(Vec2 screen) {
  Graphic* g = RaycastGraphic(screen);
  return g ? g->gameObject() : nullptr;
}

Component* UISystem::HandlerAt(Vec2 screen) {
  Build(false);
  GameObject* root = nullptr;
  Graphic* g = Hit(screen, &root);
  return g ? HandlerFor(g->gameObject(), root) : nullptr;
}

const std::vector<Canvas*>& UISystem::AllCanvases() {
  // Looked up again only when objects or components came or went.
  if (canvasesVersion_ != gStructureVersion) {
    allCanvases_ = GameObject::FindObjectsOfType<Canvas>();
    canvasesVersion_ = gStructureVersion;
  }
  return allCanvases_;
}

bool UISystem::ModalShowing() {
  for (Canvas* c : AllCanvases())
    if (c->modal && c->IsShowing() && c->isRootCanvas()) return true;
  return false;
}

Component* UISystem::CapturedBy(int pointerId) const {
  auto it = captures_.find(pointerId);
  return it == captures_.end() ? nullptr : it->second.handler.get();
}

void UISystem::DispatchPointers(Input& input) {
  input.ApplyQueued();
  // A pointer whose release never came (its device went away) lets go.
  for (auto it = captures_.begin(); it != captures_.end();) {
    const Input::PointerState* p = input.Pointer(it->first);
    it = (!p || (!p->held && !p->wentUp)) ? captures_.erase(it) : std::next(it);
  }
  const auto& events = input.frameEvents();
  // Every frame writes the layout; the graphics are gathered only when a
  // pointer event needs a hit test.
  Build(true, !events.empty());
  bool stale = false;  // a handler ran and may have changed what is on screen
  auto fresh = [&] {
    if (stale) Build(true);
    stale = false;
  };
  for (size_t i = 0; i < events.size(); ++i) {
    const Input::PointerRecord ev = events[i];
    switch (ev.kind) {
      case Input::PointerRecord::Down: {
        fresh();
        bool modal = false;
        for (auto& e : canvases_) modal = modal || e.canvas->modal;
        if (modal) input.TakePress(ev.id);
        GameObject* root = nullptr;
        Graphic* g = Hit(ev.position, &root);
        Component* h = g ? HandlerFor(g->gameObject(), root) : nullptr;
        captures_[ev.id] = Capture{Ref<Component>(h), ev.position, ev.position};
        if (PointerHandler* ph = AsHandler(h)) {
          ph->OnPointerDown({ev.id, ev.position, {0, 0}, ev.position});
          stale = true;
        }
        break;
      }
      case Input::PointerRecord::Move: {
        auto it = captures_.find(ev.id);
        if (it == captures_.end()) break;
        Capture& c = it->second;
        Vec2 delta = ev.position - c.lastPosition;
        c.lastPosition = ev.position;
        if (PointerHandler* ph = AsHandler(c.handler.get())) {
          ph->OnDrag({ev.id, ev.position, delta, c.pressPosition});
          stale = true;
        }
        break;
      }
      case Input::PointerRecord::Up: {
        auto it = captures_.find(ev.id);
        if (it == captures_.end()) break;
        Capture c = it->second;
        captures_.erase(it);
        Component* h = c.handler.get();
        PointerHandler* ph = AsHandler(h);
        if (!ph) break;
        PointerEvent pe{ev.id, ev.position, ev.position - c.lastPosition, c.pressPosition};
        ph->OnPointerUp(pe);
        stale = true;
        fresh();
        GameObject* root = nullptr;
        Graphic* g = Hit(ev.position, &root);
        if (g && HandlerFor(g->gameObject(), root) == h && AsHandler(h)) {
          pe.delta = {0, 0};
          ph->OnPointerClick(pe);
        }
        break;
      }
    }
  }
  // Objects may go at the end of the frame; nothing keeps pointers to them.
  canvases_.clear();
  items_.clear();
}

void UISystem::DrawCanvases(Renderer& renderer, bool modal) {
  UIDrawContext ctx{renderer.sdl(), static_cast<float>(renderer.height()), this};
  for (auto& e : canvases_) {
    if (e.canvas->modal != modal) continue;
    for (size_t i = e.first; i < e.end; ++i) items_[i].graphic->Draw(ctx, items_[i].layout);
  }
}

void UISystem::Render(Renderer& renderer) {
  Build(true);
  DrawCanvases(renderer, false);
}

void UISystem::RenderOverlays(Renderer& renderer) {
  DrawCanvases(renderer, true);
  canvases_.clear();
  items_.clear();
  texts_->EndFrame();
}

bool UISystem::ScreenRectOf(const GameObject* obj, Rect& out) const {
  UILayout l;
  if (!ComputeUILayout(obj, l)) return false;
  out = ScreenBounds(l.hitToScreen, l.rect);
  return true;
}

}  // namespace ty
