#pragma once
// Ground given as data. A surface line (points, left to right, in the
// object's local space) with optional smooth hills on top makes both the
// static collider and the drawing: soil down to a flat bottom, a darker deep
// band, pebbles, a grass edge with a scalloped lip, a highlight and a dark
// outline along the top. The mesh is built in local units when a setting
// changes and only placed and culled per frame, so it is crisp at any size.
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

// A cosine-shaped bump added to the surface between x - width/2 and
// x + width/2; a negative height makes a hollow.
struct TerrainHill {
  float x = 0;
  float width = 4;
  float height = 1;
  bool operator==(const TerrainHill&) const = default;
};

template <>
struct ty::StructFields<TerrainHill> {
  static constexpr bool kIsStruct = true;
  static void Apply(TerrainHill& h, auto&& fn) {
    fn("x", h.x);
    fn("width", h.width);
    fn("height", h.height);
  }
};

class Terrain : public ty::WorldDrawable {
  TY_COMPONENT(Terrain, ty::WorldDrawable)
 public:
  std::vector<ty::Vec2> points{{-10, 0}, {10, 0}};
  std::vector<TerrainHill> hills;
  // Longest step along the curved parts; straight parts keep their points.
  float step = 0.25f;
  // How far below the lowest surface point the soil reaches.
  float bottom = 4;
  float grassWidth = 0.5f;
  float outlineWidth = 0.16f;
  // Depth below the surface where the darker soil starts; 0 for none.
  float deepDepth = 1.4f;
  // Average distance between pebbles in the soil; 0 for none.
  float pebbleSpacing = 1.6f;
  ty::Color soilColor{0.69f, 0.47f, 0.27f};        // #b07845
  ty::Color deepSoilColor{0.54f, 0.34f, 0.18f};    // #8a572e
  ty::Color grassColor{0.56f, 0.86f, 0.35f};       // #8fdc5a
  ty::Color grassShadeColor{0.24f, 0.56f, 0.17f};  // #3e8f2c
  ty::Color highlightColor{0.72f, 0.94f, 0.54f};   // #b8f08a
  ty::Color outlineColor{0.17f, 0.18f, 0.26f};     // #2b2d42

  // Why the settings make no ground; empty when they are fine.
  std::string Problem() const;
  // The sampled surface in local space, which the collider follows; empty
  // while the settings are bad.
  const std::vector<ty::Vec2>& surface();
  // The hills' height at local x.
  float HillHeight(float x) const;

  void Awake() override;
  void Update() override;
  void Draw(ty::Renderer& renderer, const ty::WorldView& view) override;

 private:
  // A run of the drawing that is culled as one: its vertices and, for each
  // layer, its triangles.
  struct Chunk {
    ty::Rect box;  // local
    int firstVertex = 0, vertexCount = 0;
    std::vector<int> firstIndex, indexCount;  // per layer
  };
  // Rebuilds surface, mesh and collider when a setting changed; false while
  // the settings are bad.
  bool Refresh();
  // True when every setting is as the ground was last built from.
  bool Unchanged();
  // step through outlineColor: 6 lengths and 6 colours.
  static constexpr size_t kScalarSettings = 6 + 6 * 4;
  void Sample();
  void BuildMesh();
  void ApplyCollider();
  // Calls fn with every setting that shapes the ground, in a fixed order.
  template <class Fn>
  void EachSetting(const Fn& fn) const;
  template <class Fn>
  void EachScalarSetting(const Fn& fn) const;  // the last part of EachSetting

  std::vector<float> built_, scratch_;
  bool builtOnce_ = false;
  std::string reported_;
  std::vector<ty::Vec2> surface_;
  std::vector<ty::raster::MeshVertex> vertices_;  // local positions
  std::vector<float> lifts_;                      // pixels each vertex is raised by when drawn
  std::vector<int> indices_;
  std::vector<Chunk> chunks_;
};
