#pragma once
// Canvases over the world: layout, drawing, and pointer dispatch to UI
// elements; modal canvases form the overlay layer for dialogs and ads.
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace ty {

class Input;
class Renderer;
class GameObject;
class Component;
class Canvas;
class Camera;
class Graphic;
class FontLibrary;
enum class RenderMode;
class TextTextureCache;

class UISystem {
 public:
  UISystem();
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  // Frame step 1: lays canvases out and sends this frame's pointer changes,
  // in order, to the elements they press, drag and release (clicks run here).
  void DispatchPointers(Input& input);
  // Frame step 7: the non-modal canvases over the world...
  void Render(Renderer& renderer);
  // ...then the modal ones above everything.
  void RenderOverlays(Renderer& renderer);

  // The screen rectangle (pixels, origin bottom left) of a UI object; false
  // when the object is not under a canvas.
  bool ScreenRectOf(const GameObject* obj, Rect& out) const;

  // Hit tests over the current layout: the top-most raycast target under a
  // screen point (only modal canvases count while one shows); null for none.
  Graphic* RaycastGraphic(Vec2 screen);
  GameObject* Raycast(Vec2 screen);
  // The component a press at this point would go to, or null.
  Component* HandlerAt(Vec2 screen);
  bool ModalShowing();
  // The component that captured a pointer with its press, or null.
  Component* CapturedBy(int pointerId) const;

  FontLibrary& fonts() { return *fonts_; }
  TextTextureCache& texts() { return *texts_; }

 private:
  // Every canvas on an active object, cached while the structure stays.
  const std::vector<Canvas*>& AllCanvases();
  std::vector<Canvas*> allCanvases_;
  uint64_t canvasesVersion_ = ~0ull;
  struct CanvasEntry {
    Canvas* canvas;
    size_t first, end;  // its graphics in items_
  };
  struct DrawItem {
    Graphic* graphic;
    UILayout layout;
  };
  struct Capture {
    Ref<Component> handler;
    Vec2 pressPosition, lastPosition;
  };
  // The laid-out part of a root canvas's tree, parents before children in
  // drawing order, as of the structure version the trees were made at:
  // what changes between structure changes (rectangles, positions, fields)
  // is read afresh on every pass.
  struct Node {
    GameObject* object;
    RectTransform* rect;  // null: a plain object over its parent's rectangle
    int parent;           // index in nodes_; -1 for the canvas itself
    uint32_t firstGraphic, endGraphic;  // candidates in graphics_
  };
  // What a node's last written layout came from, beside what it is compared
  // with, one cache line per node: the idle check reads this line, the
  // object's transform and the rectangle's fields, and nothing else.
  struct alignas(64) Kept {
    const Transform* transform;
    const RectTransform* rect;  // null: a plain object
    // The local position (its z takes no part in the layout) and the
    // rectangle's fields, as the last written layout left them.
    Vec2 laidLocal;
    RectTransform::Fields laidFields;
  };
  struct Tree {
    Canvas* canvas;
    uint32_t firstNode, endNode;
    // What the last written layout of this tree came from at its canvas.
    bool showing = false;
    RenderMode renderMode{};
    const Camera* camera = nullptr;
    Vec2 referenceResolution;
    float matchWidthOrHeight = 0;
    Vec3 localPosition, localScale;  // the canvas's, as written
    const Transform* parent = nullptr;
    uint64_t parentPose = 0;  // the parent's world version
  };
  void RefreshTrees() {
    if (treesVersion_ != gStructureVersion) RebuildTrees();
  }
  void RebuildTrees();
  void AddNodes(GameObject& g, int parent);
  // Writes the layout into the objects (positions, moved anchored positions,
  // the canvases' own transforms), unless everything it is worked out from
  // is as it was at the last write: then it would write the same again.
  void CommitLayout();
  bool CommittedAsIs(int screenW, int screenH) const;
  void NoteCommitted(Tree& t);
  uint64_t committedVersion_ = ~0ull;
  int committedW_ = 0, committedH_ = 0;
  std::vector<Tree> trees_;
  std::vector<Node> nodes_;
  std::vector<Kept> kept_;  // by node index
  std::vector<Graphic*> graphics_;
  uint64_t treesVersion_ = ~0ull;
  struct RootOrder {
    const Tree* tree;
    std::tuple<bool, bool, int> key;
  };
  std::vector<RootOrder> roots_;        // scratch for Build
  std::vector<UILayout> nodeLayouts_;   // scratch for Build
  std::vector<Rect> nodeRects_;         // scratch for CommitLayout
  // commit: write the layout into the objects; collect: gather the graphics
  // for drawing and hit tests (not needed on frames without pointer events).
  void Build(bool commit, bool collect = true);
  Graphic* Hit(Vec2 screen, GameObject** canvasRoot);
  void DrawCanvases(Renderer& renderer, bool modal);

  std::vector<CanvasEntry> canvases_;
  std::vector<DrawItem> items_;
  std::map<int, Capture> captures_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<TextTextureCache> texts_;
};

}  // namespace ty
