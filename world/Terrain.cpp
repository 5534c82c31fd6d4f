#include "world/Terrain.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

using ty::Color;
using ty::Vec2;

TY_REGISTER(Terrain) {
  t.Field("points", &Terrain::points);
  t.Field("hills", &Terrain::hills);
  t.Field("step", &Terrain::step);
  t.Field("bottom", &Terrain::bottom);
  t.Field("grassWidth", &Terrain::grassWidth);
  t.Field("outlineWidth", &Terrain::outlineWidth);
  t.Field("deepDepth", &Terrain::deepDepth);
  t.Field("pebbleSpacing", &Terrain::pebbleSpacing);
  t.Field("soilColor", &Terrain::soilColor);
  t.Field("deepSoilColor", &Terrain::deepSoilColor);
  t.Field("grassColor", &Terrain::grassColor);
  t.Field("grassShadeColor", &Terrain::grassShadeColor);
  t.Field("highlightColor", &Terrain::highlightColor);
  t.Field("outlineColor", &Terrain::outlineColor);
}

namespace {

// Back to front.
enum Layer { kSoil, kDeep, kPebbles, kLip, kGrass, kHighlight, kOutline, kFeather, kLayers };

// The outline's edges fade out over this many pixels, which smooths their
// steps at any resolution.
constexpr float kFeatherPixels = 1.25f;

// Longest run of the drawing culled as one piece, in local units.
constexpr float kChunkWidth = 2;
// Sample counts past this come from a typo, not from a level.
constexpr double kMostSamples = 200000;

std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

uint32_t Pack(Color c) {
  return ty::raster::PackTint(c);
}

// Three repeatable fractions in [0, 1) for pebble k.
void Scatter(int k, float out[3]) {
  uint32_t h = static_cast<uint32_t>(k) * 747796405u + 2891336453u;
  for (int i = 0; i < 3; ++i) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    out[i] = static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
  }
}

// Collects triangles chunk by chunk and layer by layer.
struct MeshBuilder {
  std::vector<ty::raster::MeshVertex>& vertices;
  std::vector<float>& lifts;
  std::vector<int>& indices;

  int Vertex(Vec2 p, uint32_t color, float lift = 0) {
    vertices.push_back({p, color});
    lifts.push_back(lift);
    return static_cast<int>(vertices.size()) - 1;
  }
  // Corners in order around the quad; top two share one colour and lift,
  // bottom two another.
  void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, uint32_t top, uint32_t bottom, float topLift = 0,
            float bottomLift = 0) {
    int i = Vertex(a, top, topLift), j = Vertex(b, top, topLift), k = Vertex(c, bottom, bottomLift),
        l = Vertex(d, bottom, bottomLift);
    indices.insert(indices.end(), {i, j, k, i, k, l});
  }
  void Ellipse(Vec2 centre, float rx, float ry, uint32_t color) {
    constexpr int kRim = 20;
    int c = Vertex(centre, color);
    for (int i = 0; i < kRim; ++i) {
      float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kRim;
      Vertex({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)}, color);
    }
    for (int i = 0; i < kRim; ++i)
      indices.insert(indices.end(), {c, c + 1 + i, c + 1 + (i + 1) % kRim});
  }
};

}  // namespace

std::string Terrain::Problem() const {
  if (points.size() < 2) return "needs at least 2 points, has " + std::to_string(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
      return "point " + std::to_string(i) + " is not a number";
    if (i > 0 && points[i].x < points[i - 1].x)
      return "points must run left to right, but point " + std::to_string(i) +
             " (x = " + Num(points[i].x) + ") is left of point " + std::to_string(i - 1) +
             " (x = " + Num(points[i - 1].x) + ")";
  }
  for (size_t i = 0; i < hills.size(); ++i) {
    const TerrainHill& h = hills[i];
    if (!std::isfinite(h.x) || !std::isfinite(h.height))
      return "hill " + std::to_string(i) + " is not a number";
    if (!(h.width > 0) || !std::isfinite(h.width))
      return "hill " + std::to_string(i) + " has width " + Num(h.width) + "; it must be above 0";
  }
  if (!(step > 0) || !std::isfinite(step)) return "step must be above 0, is " + Num(step);
  double span = static_cast<double>(points.back().x) - points.front().x;
  if (span / step > kMostSamples)
    return "step " + Num(step) + " is too small for ground " + Num(static_cast<float>(span)) +
           " units wide";
  const std::pair<const char*, float> lengths[] = {{"bottom", bottom},
                                                   {"grassWidth", grassWidth},
                                                   {"outlineWidth", outlineWidth},
                                                   {"deepDepth", deepDepth},
                                                   {"pebbleSpacing", pebbleSpacing}};
  for (auto [name, v] : lengths)
    if (!(v >= 0) || !std::isfinite(v))
      return std::string(name) + " must not be negative, is " + Num(v);
  return {};
}

float Terrain::HillHeight(float x) const {
  float sum = 0;
  for (const TerrainHill& h : hills) {
    float d = std::fabs(x - h.x), half = h.width * 0.5f;
    if (d < half) sum += h.height * 0.5f * (1 + std::cos(std::numbers::pi_v<float> * d / half));
  }
  return sum;
}

const std::vector<Vec2>& Terrain::surface() {
  Refresh();
  return surface_;
}

template <class Fn>
void Terrain::EachSetting(const Fn& fn) const {
  for (Vec2 p : points) {
    fn(p.x);
    fn(p.y);
  }
  fn(-1e30f);  // keeps points and hills apart
  for (const TerrainHill& h : hills) {
    fn(h.x);
    fn(h.width);
    fn(h.height);
  }
  EachScalarSetting(fn);
}

template <class Fn>
void Terrain::EachScalarSetting(const Fn& fn) const {
  for (float v : {step, bottom, grassWidth, outlineWidth, deepDepth, pebbleSpacing}) fn(v);
  for (const Color& c :
       {soilColor, deepSoilColor, grassColor, grassShadeColor, highlightColor, outlineColor}) {
    fn(c.r);
    fn(c.g);
    fn(c.b);
    fn(c.a);
  }
}

bool Terrain::Unchanged() {
  // Asked every frame, so the usual answer is a few runs of memory compared
  // as bits: the same bits build the same ground (bad values included,
  // which build none).
  static_assert(sizeof(Vec2) == 2 * sizeof(float) && sizeof(TerrainHill) == 3 * sizeof(float) &&
                sizeof(Color) == 4 * sizeof(float));
  const size_t n = 2 * points.size(), h = 3 * hills.size();
  if (!builtOnce_ || built_.size() != n + 1 + h + kScalarSettings) return false;
  auto sameBits = [](const float* a, const void* b, size_t floats) {
    return floats == 0 || std::memcmp(a, b, floats * sizeof(float)) == 0;
  };
  const float* b = built_.data();
  // The scalar settings are declared one after another, so they lie in one
  // run unless the compiler padded them (it folds this test away).
  const bool oneRun =
      reinterpret_cast<const char*>(&outlineColor + 1) - reinterpret_cast<const char*>(&step) ==
      static_cast<std::ptrdiff_t>(kScalarSettings * sizeof(float));
  bool same = sameBits(b, points.data(), n) && sameBits(b + n + 1, hills.data(), h);
  if (same && oneRun) {
    if (sameBits(b + n + 1 + h, &step, kScalarSettings)) return true;
    same = false;
  }
  // Bits differ (or the settings are not in one run): compared value by
  // value, as +0 and -0 build the same ground. Equal values keep the new
  // bits, so the next frame takes the short way again.
  size_t i = 0;
  same = true;
  EachSetting([&](float v) { same = same && built_[i++] == v; });
  if (same) {
    i = 0;
    EachSetting([&](float v) { built_[i++] = v; });
  }
  return same;
}

bool Terrain::Refresh() {
  if (Unchanged()) return !surface_.empty();
  scratch_.clear();
  EachSetting([this](float v) { scratch_.push_back(v); });
  built_.swap(scratch_);
  builtOnce_ = true;
  surface_.clear();
  vertices_.clear();
  lifts_.clear();
  indices_.clear();
  chunks_.clear();
  std::string problem = Problem();
  if (!problem.empty()) {
    if (problem != reported_)
      ty::Log::Error("Terrain on " + ty::ObjectPath(gameObject()) + ": " + problem);
    reported_ = problem;
    return false;
  }
  reported_.clear();
  Sample();
  BuildMesh();
  if (awoken) ApplyCollider();
  return true;
}

void Terrain::Sample() {
  auto push = [this](Vec2 p) {
    if (surface_.empty() || !(surface_.back() == p)) surface_.push_back(p);
  };
  std::vector<float> cuts;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    if (a.x == b.x) {
      push({a.x, a.y + HillHeight(a.x)});
      push({b.x, b.y + HillHeight(b.x)});
      continue;
    }
    // Hill feet and tops split the segment; the parts under a hill are
    // walked in equal steps no longer than `step`.
    cuts = {a.x, b.x};
    for (const TerrainHill& h : hills)
      for (float x : {h.x - h.width * 0.5f, h.x, h.x + h.width * 0.5f})
        if (x > a.x && x < b.x) cuts.push_back(x);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    auto at = [&](float x) {
      float y = x == a.x ? a.y : x == b.x ? b.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
      return Vec2{x, y + HillHeight(x)};
    };
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const float u = cuts[c], v = cuts[c + 1], mid = (u + v) * 0.5f;
      bool curved = std::any_of(hills.begin(), hills.end(), [&](const TerrainHill& h) {
        return h.height != 0 && std::fabs(mid - h.x) < h.width * 0.5f;
      });
      int pieces = curved ? std::max(1, static_cast<int>(std::ceil((v - u) / step - 1e-4f))) : 1;
      push(at(u));
      for (int k = 1; k < pieces; ++k) push(at(u + (v - u) * static_cast<float>(k) / pieces));
      push(at(v));
    }
  }
}

void Terrain::BuildMesh() {
  const std::vector<Vec2>& s = surface_;
  // Walls at the ends (points sharing the first or last x) only hold things
  // in; nothing lies beyond them to draw.
  size_t lo = 0, hi = s.size() - 1;
  while (lo + 1 < s.size() && s[lo + 1].x == s.front().x) ++lo;
  while (hi > 0 && s[hi - 1].x == s.back().x) --hi;
  if (lo >= hi) return;

  // The drawing follows the collider's line, with extra points on it so
  // the grass lip can scallop.
  const float period = std::max(grassWidth, 0.05f), scallop = grassWidth * 0.3f;
  const float grid = period / 10;
  std::vector<Vec2> d;
  // A step lower than the grass is kept in the collider but drawn as part
  // of the slope beside it: as a wall it would notch every band.
  const float tinyWall = grassWidth * 0.5f;
  for (size_t i = lo; i < hi; ++i) {
    Vec2 a = s[i], b = s[i + 1];
    if (a.x == b.x && std::fabs(a.y - b.y) < tinyWall) continue;
    d.push_back(a);
    if (a.x == b.x) continue;
    int pieces = static_cast<int>(std::ceil(Vec2::Distance(a, b) / grid - 1e-4f));
    for (int k = 1; k < pieces; ++k) d.push_back(a + (b - a) * (static_cast<float>(k) / pieces));
  }
  d.push_back(s[hi]);
  const size_t n = d.size();

  // Bands hang from the surface along its normals, smoothed over a short
  // stretch so the corners of a coarse line do not show in them. Beside a
  // wall they hang straight down, so the bands on its two sides meet.
  std::vector<float> arc(n, 0);
  for (size_t i = 1; i < n; ++i) arc[i] = arc[i - 1] + Vec2::Distance(d[i - 1], d[i]);
  auto wall = [&](size_t j) { return d[j].x == d[j + 1].x; };
  constexpr float kSmoothing = 0.3f;
  std::vector<Vec2> across(n, Vec2{0, 1});
  for (size_t i = 0; i < n; ++i) {
    if ((i > 0 && wall(i - 1)) || (i + 1 < n && wall(i))) continue;
    Vec2 sum;
    auto add = [&](size_t j) {
      Vec2 t = d[j + 1] - d[j];
      sum = sum + Vec2{-t.y, t.x};  // weighted by length
    };
    for (size_t j = i; j + 1 < n && !wall(j) && arc[j] - arc[i] < kSmoothing; ++j) add(j);
    for (size_t j = i; j > 0 && !wall(j - 1) && arc[i] - arc[j] < kSmoothing; --j) add(j - 1);
    if (sum.SqrLength() > 1e-12f) across[i] = sum.Normalized();
  }
  float lowest = d[0].y;
  for (Vec2 p : d) lowest = std::min(lowest, p.y);
  const float floorY = lowest - bottom;
  auto down = [&](size_t i, float depth) { return d[i] - across[i] * depth; };
  auto deepTop = [&](size_t i) {
    return Vec2{d[i].x, deepDepth > 0 ? std::max(floorY, d[i].y - deepDepth) : floorY};
  };
  // Scallops are spaced along the lip itself, so they keep their shape on
  // slopes and where the lip bends tighter than the surface over a hilltop.
  std::vector<float> along(n, 0);
  for (size_t i = 1; i < n; ++i)
    along[i] = along[i - 1] + Vec2::Distance(down(i - 1, grassWidth), down(i, grassWidth));
  auto lipDepth = [&](size_t i) {
    return grassWidth +
           scallop * std::fabs(std::sin(std::numbers::pi_v<float> * along[i] / period));
  };

  const float half = outlineWidth * 0.5f, shine = outlineWidth * 0.6f, lip = grassWidth * 0.18f;
  const uint32_t soilTop = Pack(soilColor),
                 soilLow = Pack(Color::Lerp(soilColor, deepSoilColor, 0.35f)),
                 deepTopC = Pack(deepSoilColor),
                 deepLow = Pack(Color::Lerp(deepSoilColor, outlineColor, 0.25f)),
                 grassTop = Pack(grassColor),
                 grassLow = Pack(Color::Lerp(grassColor, grassShadeColor, 0.45f)),
                 shade = Pack(grassShadeColor), light = Pack(highlightColor),
                 ink = Pack(outlineColor);
  const Color pebbleTints[3] = {Color::Lerp(soilColor, deepSoilColor, 0.5f),
                                Color::Lerp(soilColor, Color::White(), 0.18f),
                                Color::Lerp(soilColor, deepSoilColor, 0.85f)};
  const uint32_t pebbleRim = Pack(Color::Lerp(deepSoilColor, outlineColor, 0.45f)),
                 pebbleShine = Pack({1, 1, 1, 0.3f});

  MeshBuilder mb{vertices_, lifts_, indices_};
  const uint32_t inkClear = ink & 0x00ffffffu;
  auto emit = [&](size_t i, int layer) {
    const size_t j = i + 1;
    if (d[i].x == d[j].x) {
      if (layer != kOutline) return;
      float x = d[i].x, top = std::max(d[i].y, d[j].y) + half,
            low = std::min(d[i].y, d[j].y) - half;
      mb.Quad({x - half, top}, {x + half, top}, {x + half, low}, {x - half, low}, ink, ink);
      return;
    }
    switch (layer) {
      case kSoil:
        mb.Quad(d[i], d[j], deepTop(j), deepTop(i), soilTop, soilLow);
        break;
      case kDeep:
        if (deepDepth > 0)
          mb.Quad(deepTop(i), deepTop(j), {d[j].x, floorY}, {d[i].x, floorY}, deepTopC, deepLow);
        break;
      case kLip:
        if (grassWidth > 0)
          mb.Quad(down(i, lipDepth(i)), down(j, lipDepth(j)), down(j, lipDepth(j) + lip),
                  down(i, lipDepth(i) + lip), shade, shade);
        break;
      case kGrass:
        if (grassWidth > 0)
          mb.Quad(d[i], d[j], down(j, lipDepth(j)), down(i, lipDepth(i)), grassTop, grassLow);
        break;
      case kHighlight:
        if (outlineWidth > 0)
          mb.Quad(down(i, half), down(j, half), down(j, half + shine), down(i, half + shine), light,
                  light);
        break;
      case kOutline:
        if (outlineWidth > 0)
          mb.Quad(down(i, -half), down(j, -half), down(j, half), down(i, half), ink, ink);
        break;
      case kFeather:
        if (outlineWidth > 0) {
          mb.Quad(down(i, -half), down(j, -half), down(j, -half), down(i, -half), inkClear, ink,
                  kFeatherPixels, 0);
          mb.Quad(down(i, half), down(j, half), down(j, half), down(i, half), ink, inkClear, 0,
                  -kFeatherPixels);
        }
        break;
      default:
        break;
    }
  };
  // Surface height along the drawing at x (x inside it).
  size_t walk = 0;
  auto heightAt = [&](float x) {
    while (walk + 1 < n && d[walk + 1].x <= x) ++walk;
    size_t j = std::min(walk + 1, n - 1);
    if (d[j].x == d[walk].x) return d[walk].y;
    return d[walk].y + (d[j].y - d[walk].y) * (x - d[walk].x) / (d[j].x - d[walk].x);
  };
  auto pebbles = [&](float from, float to) {
    if (pebbleSpacing <= 0) return;
    const float x0 = d.front().x;
    for (int k = std::max(0, static_cast<int>(std::floor((from - x0) / pebbleSpacing)) - 1);; ++k) {
      float r[3];
      Scatter(k, r);
      float x = x0 + (static_cast<float>(k) + 0.5f + (r[0] - 0.5f) * 0.7f) * pebbleSpacing;
      if (x >= to) {
        if (x0 + static_cast<float>(k) * pebbleSpacing > to) break;
        continue;
      }
      if (x < from) continue;
      float rx = 0.1f + 0.13f * r[2], ry = rx * 0.62f;
      if (x - rx < x0 || x + rx > d.back().x) continue;
      float depth = grassWidth + scallop + lip + 0.3f + r[1] * std::max(1.0f, deepDepth);
      Vec2 c{x, heightAt(x) - depth};
      if (c.y - ry * 1.3f < floorY) continue;
      const float rim = rx * 0.24f;
      mb.Ellipse(c, rx + rim, ry + rim, pebbleRim);
      mb.Ellipse(c, rx, ry, Pack(pebbleTints[k % 3]));
      mb.Ellipse({c.x - rx * 0.3f, c.y + ry * 0.35f}, rx * 0.35f, ry * 0.25f, pebbleShine);
    }
  };

  // Chunks of segments no wider than kChunkWidth; pebbles go with the chunk
  // their centre lies in.
  for (size_t first = 0; first + 1 < n;) {
    size_t last = first + 1;
    while (last + 1 < n && d[last + 1].x - d[first].x <= kChunkWidth) ++last;
    Chunk c;
    c.firstVertex = static_cast<int>(vertices_.size());
    c.firstIndex.resize(kLayers);
    c.indexCount.resize(kLayers);
    for (int layer = 0; layer < kLayers; ++layer) {
      c.firstIndex[layer] = static_cast<int>(indices_.size());
      if (layer == kPebbles)
        pebbles(d[first].x, last + 1 == n ? d[last].x + 1e-3f : d[last].x);
      else
        for (size_t i = first; i < last; ++i) emit(i, layer);
      c.indexCount[layer] = static_cast<int>(indices_.size()) - c.firstIndex[layer];
    }
    c.vertexCount = static_cast<int>(vertices_.size()) - c.firstVertex;
    if (c.vertexCount > 0) {
      Vec2 mn = vertices_[c.firstVertex].pos, mx = mn;
      for (int v = c.firstVertex; v < c.firstVertex + c.vertexCount; ++v) {
        Vec2 p = vertices_[v].pos;
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
      }
      c.box = {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
      chunks_.push_back(std::move(c));
    }
    first = last;
  }
}

void Terrain::ApplyCollider() {
  ty::GameObject* g = gameObject();
  if (!g->GetComponent<ty::Rigidbody2D>()) {
    auto rb = std::make_shared<ty::Rigidbody2D>();
    rb->bodyType = ty::RigidbodyType2D::Static;
    g->AddComponent(rb);
  }
  auto* edge = g->GetComponent<ty::EdgeCollider2D>();
  if (!edge) edge = g->AddComponent<ty::EdgeCollider2D>();
  if (edge->points != surface_) edge->points = surface_;
}

void Terrain::Awake() {
  builtOnce_ = false;
  Refresh();
}

void Terrain::Update() {
  Refresh();
}

void Terrain::Draw(ty::Renderer& renderer, const ty::WorldView& view) {
  if (!Refresh() || chunks_.empty()) return;
  // Local to world is affine: an origin and two axes.
  const ty::Transform& t = transform();
  const Vec2 o = t.TransformPoint({0, 0, 0}).xy();
  const Vec2 ex = t.TransformPoint({1, 0, 0}).xy() - o, ey = t.TransformPoint({0, 1, 0}).xy() - o;
  auto world = [&](Vec2 p) { return o + ex * p.x + ey * p.y; };

  static std::vector<ty::raster::MeshVertex> verts;  // scratch; drawing is single-threaded
  static std::vector<int> idx;
  static std::vector<int> base;
  verts.clear();
  idx.clear();
  constexpr int kHidden = INT_MIN;
  base.assign(chunks_.size(), kHidden);
  for (size_t c = 0; c < chunks_.size(); ++c) {
    const Chunk& ch = chunks_[c];
    const Vec2 corners[4] = {world(ch.box.Min()), world({ch.box.x + ch.box.w, ch.box.y}),
                             world(ch.box.Max()), world({ch.box.x, ch.box.y + ch.box.h})};
    if (!view.Visible(ty::BoundsOf(corners, 4))) continue;
    base[c] = static_cast<int>(verts.size()) - ch.firstVertex;
    for (int v = ch.firstVertex; v < ch.firstVertex + ch.vertexCount; ++v)
      verts.push_back(
          {view.ToPixel(world(vertices_[v].pos)) - Vec2{0, lifts_[v]}, vertices_[v].color});
  }
  if (verts.empty()) return;
  for (int layer = 0; layer < kLayers; ++layer)
    for (size_t c = 0; c < chunks_.size(); ++c) {
      if (base[c] == kHidden) continue;
      const int from = chunks_[c].firstIndex[layer], count = chunks_[c].indexCount[layer];
      for (int i = from; i < from + count; ++i) idx.push_back(indices_[i] + base[c]);
    }
  renderer.DrawMesh(verts.data(), static_cast<int>(verts.size()), idx.data(),
                    static_cast<int>(idx.size()));
}
