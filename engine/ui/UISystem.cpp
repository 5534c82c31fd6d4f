/*
 * Lays out the canvases, draws them and sends pointer events to their handlers. The objects under
 * each root canvas are flattened into node arrays that are reused while the structure stays the
 * same. CommitLayout writes positions from these nodes, skipping the work when no input has
 * changed, and Build gathers the live graphics with their layouts in drawing order.
 * DispatchPointers and the raycasts search that list from its end, while Render and RenderOverlays
 * draw it from its start. The list holds plain pointers, so it is emptied after dispatch and after
 * the overlays.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cstring>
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
  // A press on a child graphic, such as a button's caption, thus reaches the handler on its
  // parent. The root itself is still examined before the walk stops.
  for (GameObject* g = from; g; g = g->parent()) {
    for (auto& c : g->components())
      if (c->IsLive() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
    if (g == root) break;
  }
  return nullptr;
}

// Checked again before each call, since a handler may have been disabled or destroyed since it was
// captured.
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

void UISystem::RebuildTrees() {
  trees_.clear();
  nodes_.clear();
  kept_.clear();
  graphics_.clear();
  for (Canvas* c : AllCanvases()) {
    // A nested canvas gets no tree of its own; its objects are reached through AddNodes from the
    // root above it.
    if (!c->isRootCanvas()) continue;
    Tree t{c, static_cast<uint32_t>(nodes_.size()), 0};
    AddNodes(*c->gameObject(), -1);
    t.endNode = static_cast<uint32_t>(nodes_.size());
    trees_.push_back(t);
  }
  treesVersion_ = gStructureVersion;
}

// Appends the object and then its children, depth first. A parent therefore always has a lower
// index than its children, which lets the layout passes run as one forward loop, and each tree
// fills one unbroken range. nodes_ and kept_ must grow together, as they share indices.
void UISystem::AddNodes(GameObject& g, int parent) {
  const TypeInfo& graphicType = Graphic::StaticType();
  const TypeInfo& canvasType = Canvas::StaticType();
  const TypeInfo& rectType = RectTransform::StaticType();
  const int self = static_cast<int>(nodes_.size());
  Node n{&g, nullptr, parent, static_cast<uint32_t>(graphics_.size()), 0};
  for (auto& c : g.components()) {
    if (g.IsRemoved(c.get())) continue;
    const TypeInfo& t = c->Type();
    if (&t == &rectType && !n.rect) n.rect = static_cast<RectTransform*>(c.get());
    if (t.IsA(graphicType)) graphics_.push_back(static_cast<Graphic*>(c.get()));
  }
  // Closed before the children are visited, so the range covers only this object's own graphics.
  n.endGraphic = static_cast<uint32_t>(graphics_.size());
  nodes_.push_back(n);
  kept_.push_back({&g.transform(), n.rect, {}, {}});
  for (auto& child : g.children()) {
    if (!child->activeSelf() || child->IsPendingDestroy()) continue;
    bool hidden = false;  // a nested canvas switched off hides its part of the tree
    for (auto& c : child->components())
      if (c->Type().IsA(canvasType) && !c->enabled() && !child->IsRemoved(c.get())) hidden = true;
    if (!hidden) AddNodes(*child, self);
  }
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
  // Compares bytes, not values: a NaN equals itself and so does not force a new layout every
  // frame, while 0 and -0 differ, which costs just one extra pass.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
Vec2 LocalXY(const Transform& t) {
  const Vec3 p = t.localPosition();
  return {p.x, p.y};
}
}  // namespace

// True when a new layout pass would give what the last one gave: same structure, same screen size,
// and for each showing tree the same canvas settings, parent pose, local positions and rectangle
// fields. Anything new that affects the layout must be recorded in NoteCommitted and compared
// here, or changes to it will be missed.
bool UISystem::CommittedAsIs(int screenW, int screenH) const {
  if (committedVersion_ != gStructureVersion || committedW_ != screenW || committedH_ != screenH)
    return false;
  for (const Tree& t : trees_) {
    const Canvas* c = t.canvas;
    // Whether it shows changes otherwise only with the structure.
    if (c->renderMode != t.renderMode || c->worldCamera.get() != t.camera) return false;
    if (!t.showing) continue;
    const Transform& ct = c->transform();
    if (!SameBits(c->referenceResolution, t.referenceResolution) ||
        !SameBits(c->matchWidthOrHeight, t.matchWidthOrHeight) ||
        !SameBits(ct.localPosition(), t.localPosition) ||
        !SameBits(ct.localScale(), t.localScale) ||
        (t.parent && t.parent->worldVersion() != t.parentPose))
      return false;
    // A change is rare: the tree is read whole and tested once.
    uint64_t differ = 0;
    // The root node is left out, as its transform was compared above.
    for (uint32_t i = t.firstNode + 1; i < t.endNode; ++i) {
      const Kept& k = kept_[i];
      differ |= RectTransform::BitsDiffer(LocalXY(*k.transform), k.laidLocal);
      if (k.rect) differ |= k.rect->FieldsDiffer(k.laidFields);
    }
    if (differ) return false;
  }
  return true;
}

// Has to run after the tree's positions are written. Recorded earlier, the layout's own writes
// would look like changes and trigger another pass in the next frame.
void UISystem::NoteCommitted(Tree& t) {
  const Canvas* c = t.canvas;
  const Transform& ct = c->transform();
  t.referenceResolution = c->referenceResolution;
  t.matchWidthOrHeight = c->matchWidthOrHeight;
  t.localPosition = ct.localPosition();
  t.localScale = ct.localScale();
  t.parent = ct.parent();
  t.parentPose = t.parent ? t.parent->worldVersion() : 0;
  for (uint32_t i = t.firstNode + 1; i < t.endNode; ++i) {
    Kept& k = kept_[i];
    k.laidLocal = LocalXY(*k.transform);
    if (k.rect) k.laidFields = k.rect->fields();
  }
}

void UISystem::CommitLayout() {
  RefreshTrees();
  int w, h;
  Canvas::ScreenSize(w, h);
  if (CommittedAsIs(w, h)) return;
  for (Tree& t : trees_) {
    Canvas* c = t.canvas;
    t.renderMode = c->renderMode;
    t.camera = c->worldCamera.get();
    t.showing = c->IsShowing() && !c->gameObject()->IsPendingDestroy();
    if (!t.showing) continue;
    const UILayout root = c->RootLayout();
    c->ApplyRootTransform(root);
    // Only the positions get written, and they follow from the rectangles.
    const uint32_t first = t.firstNode, count = t.endNode - t.firstNode;
    nodeRects_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const Node& n = nodes_[first + i];
      Rect& r = nodeRects_[i];
      if (n.parent < 0) {
        r = root.rect;
      } else {
        // Node indices count over all trees, nodeRects_ only within this one: in a tree starting
        // at node 10, parent 11 is at index 1.
        const Rect& parent = nodeRects_[static_cast<uint32_t>(n.parent) - first];
        r = n.rect ? n.rect->PlaceRect(parent) : PlainRect(*n.object, parent);
      }
    }
    NoteCommitted(t);
  }
  committedVersion_ = gStructureVersion;
  committedW_ = w;
  committedH_ = h;
}

// With commit the layout is also written to the transforms; without collect the lists stay empty.
// Raycasts pass commit as false and so read the layout without writing positions.
void UISystem::Build(bool commit, bool collect) {
  canvases_.clear();
  items_.clear();
  RefreshTrees();
  if (commit) CommitLayout();
  if (!collect) return;
  // Camera canvases, then overlays, then modal ones; by sortingOrder within
  // each. The few canvases are sorted in place, keeping their order on ties.
  roots_.clear();
  for (const Tree& t : trees_) {
    const Canvas* c = t.canvas;
    if (!c->IsShowing() || c->gameObject()->IsPendingDestroy()) continue;
    // false sorts before true, so a camera canvas with sortingOrder 9 (false, false, 9) still
    // comes before an overlay with order 1 (false, true, 1).
    RootOrder r{&t, std::make_tuple(c->modal,
                                    c->renderMode == RenderMode::ScreenSpaceOverlay || !c->worldCamera,
                                    c->sortingOrder)};
    size_t at = roots_.size();
    roots_.push_back(r);
    // Strictly less, so a canvas never moves past one with an equal key.
    for (; at > 0 && r.key < roots_[at - 1].key; --at) roots_[at] = roots_[at - 1];
    roots_[at] = r;
  }
  for (const RootOrder& order : roots_) {
    const Tree* t = order.tree;
    Canvas* c = t->canvas;
    const UILayout root = c->RootLayout();
    CanvasEntry e{c, items_.size(), 0};
    const uint32_t first = t->firstNode, count = t->endNode - t->firstNode;
    // Whole layouts: the graphics are drawn or hit-tested with them. What
    // they write is written above, so they read the objects as left.
    nodeLayouts_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const Node& n = nodes_[first + i];
      UILayout& l = nodeLayouts_[i];
      if (n.parent < 0) {
        l = root;
      } else {
        const UILayout& parent = nodeLayouts_[static_cast<uint32_t>(n.parent) - first];
        l = n.rect ? n.rect->Place(parent, false) : PlaceUIObject(*n.object, parent, false);
      }
      // Parents come before their children in nodes_, so children are drawn on top of them.
      for (uint32_t k = n.firstGraphic; k < n.endGraphic; ++k)
        if (graphics_[k]->IsLive()) items_.push_back({graphics_[k], l});
    }
    e.end = items_.size();
    canvases_.push_back(e);
  }
}

// Searches from the last drawn graphic back to the first, so the topmost one wins. While a modal
// canvas is listed the others are ignored, even where the modal one has nothing under the point.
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
      // A layout that cannot be inverted, for example one scaled to zero, covers no area to hit.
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
  RefreshTrees();
  for (const Tree& t : trees_)
    if (t.canvas->modal && t.canvas->IsShowing()) return true;
  return false;
}

Component* UISystem::CapturedBy(int pointerId) const {
  auto it = captures_.find(pointerId);
  return it == captures_.end() ? nullptr : it->second.handler.get();
}

// Each press is captured by the handler it lands on, which then receives that pointer's drags and
// release wherever it goes.
void UISystem::DispatchPointers(Input& input) {
  input.ApplyQueued();
  if (captures_.empty() && input.frameEvents().empty()) {
    // Most frames: no pointer held, none came; only the layout is brought up to date.
    canvases_.clear();
    items_.clear();
    CommitLayout();
    return;
  }
  // A pointer whose release never came (its device went away) lets go.
  for (auto it = captures_.begin(); it != captures_.end();) {
    const Input::PointerState* p = input.Pointer(it->first);
    it = (!p || (!p->held && !p->wentUp)) ? captures_.erase(it) : std::next(it);
  }
  const auto& events = input.frameEvents();
  // Every frame brings the written layout up to date (nothing to write when
  // nothing changed); the graphics are gathered only when a pointer event
  // needs a hit test.
  Build(true, !events.empty());
  bool stale = false;  // a handler ran and may have changed what is on screen
  // Rebuilding waits until a hit test needs it, so a row of move events costs no rebuild between
  // them.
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
        // Stored even when nothing was hit, so a press on empty space stays without a handler when
        // the pointer later moves over a button.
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
        // The step since the last event: from (100, 200) to (110, 205) it is (10, 5), while
        // pressPosition keeps the start.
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
        // Copied and erased before the handler runs, so during OnPointerUp CapturedBy already
        // returns null for this pointer.
        Capture c = it->second;
        captures_.erase(it);
        Component* h = c.handler.get();
        PointerHandler* ph = AsHandler(h);
        if (!ph) break;
        PointerEvent pe{ev.id, ev.position, ev.position - c.lastPosition, c.pressPosition};
        ph->OnPointerUp(pe);
        stale = true;
        // OnPointerUp may have moved or hidden things, and the click is judged by what is on
        // screen afterwards.
        fresh();
        GameObject* root = nullptr;
        Graphic* g = Hit(ev.position, &root);
        // A click needs the release to lead to the same handler as the press. The comparison comes
        // first because h is a plain pointer: finding it again shows that it still exists before
        // AsHandler reads it.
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

// Draws the non-modal canvases and leaves the lists filled for RenderOverlays, which has to follow
// in the same frame, before any listed object is destroyed.
void UISystem::Render(Renderer& renderer) {
  Build(true);
  DrawCanvases(renderer, false);
}

void UISystem::RenderOverlays(Renderer& renderer) {
  DrawCanvases(renderer, true);
  canvases_.clear();
  items_.clear();
  // Comes after both drawing passes, so the texts drawn in this frame are already marked as used.
  texts_->EndFrame();
}

// Computes the layout for this one object without the gathered lists, so it works at any time; out
// is left alone on failure.
bool UISystem::ScreenRectOf(const GameObject* obj, Rect& out) const {
  UILayout l;
  if (!ComputeUILayout(obj, l)) return false;
  out = ScreenBounds(l.hitToScreen, l.rect);
  return true;
}

}  // namespace ty
