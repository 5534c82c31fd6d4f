/*
 * Builds small scenes in code, draws them without a window and compares the colours found at
 * chosen world points with the expected ones. A typical test opens a scene, finds its objects by
 * name, changes their fields and calls Draw again before reading pixels through At. The cache
 * tests compare rasterisation counts with an earlier reading instead of a fixed total. The mesh
 * and copy tests leave scenes aside and set the renderer's pixels against those of SDL's software
 * renderer or of a second drawing path.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Tween.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/RenderTestSupport.h"

namespace ty {
namespace {

using test::Describe;
using test::Near;

const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kBlack{0, 0, 0}, kWhite{1, 1, 1};

// ---- Picture cache -----------------------------------------------------------------

class RenderCacheTest : public test::RenderFixture {};

// The step grows with the side: 100 goes to 104, a multiple of 8, 257 to 272, a multiple of 16,
// and 1000 to 1024, where steps of 16 would have stopped at 1008. Each side takes its own step, so
// 1100x64 becomes 1152x64.
TEST_F(RenderCacheTest, SizesRoundUpToFewSteps) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {
      {1, 1, 8, 8},
      {8, 8, 8, 8},
      {9, 17, 16, 24},
      {256, 100, 256, 104},
      {257, 300, 272, 304},
      {600, 1000, 608, 1024},
      {1100, 64, 1152, 64},
      {4096, 1024, 2048, 512},
      {5000, 5000, 2048, 2048},
  };
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    // Works on both sides in place and together, because the limit of 2048 on the longer side
    // scales the other with it: 4096x1024 is halved to 2048x512 and keeps its shape.
    TextureCache::RoundSize(w, h);
    EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
  }
}

// Textures are shared by rounded size: 30, 27 and 32 all become 32, so the first three requests
// cost one rasterisation. The larger red picture and the blue one then add one each, which makes
// 3.
TEST_F(RenderCacheTest, SameRoundedSizeHitsTheCache) {
  TextureCache& cache = TextureCache::Get();
  int64_t before = cache.rasterizations();
  SDL_Texture* a = cache.Picture("fixture/red", 30, 30);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.Picture("fixture/red", 30, 30), a);
  EXPECT_EQ(cache.Picture("fixture/red", 27, 32), a);  // same step
  EXPECT_EQ(cache.rasterizations(), before + 1);

  SDL_Texture* big = cache.Picture("fixture/red", 200, 200);
  EXPECT_NE(big, a);
  SDL_Texture* other = cache.Picture("fixture/blue", 30, 30);
  EXPECT_NE(other, a);
  EXPECT_EQ(cache.rasterizations(), before + 3);

  // 200 is already a multiple of 8, so the texture comes out at exactly the size asked for.
  int w = 0, h = 0;
  SDL_QueryTexture(big, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 200);
  // A picture asked at another aspect fills the whole texture.
  SDL_Texture* wide = cache.Picture("fixture/bar", 160, 8);
  // The picture is 80x20, four times as wide as high, while 160x8 is twenty times; the texture
  // takes the requested shape and not the picture's own.
  SDL_QueryTexture(wide, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 8);
}

TEST_F(RenderCacheTest, MissingOrBrokenPictureGivesNullAndOneErrorLine) {
  const char* paths[] = {"fixture/no-such-picture", "fixture/broken", "../outside"};
  // The paths fail in different ways: a picture that does not exist, one that cannot be read, and
  // a path that climbs out with "..".
  for (const char* path : paths) {
    test::LogCapture log;
    // The sizes round to 16, 40 and 96, so the failure has to be remembered for the path;
    // remembering it by size would log three errors.
    for (int size : {10, 40, 90})
      EXPECT_EQ(TextureCache::Get().Picture(path, size, size), nullptr) << path;
    float w = 0, h = 0;
    // Asking for the native size of a failed picture fails as well, and must not add a second
    // error line to the count below.
    EXPECT_FALSE(TextureCache::Get().NativeSize(path, w, h));
    int errors = 0;
    for (auto& [level, text] : log.lines)
      if (level == LogLevel::Error && text.find(path) != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1) << path;
  }
}

// The native size is what the picture itself states, with no rounding and no texture asked for
// beforehand.
TEST_F(RenderCacheTest, NativeSizeComesFromThePicture) {
  float w = 0, h = 0;
  ASSERT_TRUE(TextureCache::Get().NativeSize("fixture/bar", w, h));
  EXPECT_FLOAT_EQ(w, 80);
  EXPECT_FLOAT_EQ(h, 20);
  EXPECT_TRUE(TextureCache::Exists("fixture/bar"));
  EXPECT_FALSE(TextureCache::Exists("fixture/nothing"));
}

TEST_F(RenderCacheTest, APictureStretchedFarOutOfItsShapeStillFillsItsArea) {
  // Red over blue, four times as tall as wide, drawn forty times as wide as tall.
  for (const char* picture : {"fixture/tall", "fixture/tall_box", "fixture/tall_size"}) {
    SCOPED_TRACE(picture);
    TextureCache::Get().Clear();
    OpenScene(picture, [picture](Scene& s) {
      AddCamera(s);
      // 8 by 0.2 units is forty to one; at 72 pixels per unit that is 576 pixels wide and about 14
      // high.
      AddSprite(s, "Sprite", picture, {0, 0, 0}, {8, 0.2f});
    });
    Draw();
    // The outer points lie 0.1 inside the ends at -4 and 4, which would stay empty if the picture
    // kept its shape. The rows at 0.05 above and below the middle fall within the half height of
    // 0.1.
    for (float x : {-3.9f, 0.f, 3.9f}) {
      EXPECT_TRUE(Near(At({x, 0.05f}), kRed)) << x << ": " << Describe(At({x, 0.05f}));
      EXPECT_TRUE(Near(At({x, -0.05f}), kBlue)) << x << ": " << Describe(At({x, -0.05f}));
    }
  }
}

// ---- Camera ----------------------------------------------------------------------------

class RenderCameraTest : public test::RenderFixture {};

// A view is twice orthographicSize high, so the scale is 720 / (2 * size): 72 pixels per unit at
// 5, 144 at 2.5 and 36 at 10. The camera's position lands on (640, 360). In the last case the
// point is 10 units right and up of the camera, which gives 640 + 360 and 360 + 360.
TEST_F(RenderCameraTest, WorldAndScreenPointsRoundTrip) {
  struct Case {
    Vec3 camPos;
    float size;
    Vec3 world;
    Vec2 screen;  // at 1280x720, origin bottom left
  } cases[] = {
      {{0, 0}, 5, {0, 0}, {640, 360}},
      {{0, 0}, 5, {0, 5}, {640, 720}},
      {{0, 0}, 5, {-5, -5}, {640 - 360, 0}},
      {{10, -2}, 5, {10, -2}, {640, 360}},
      {{10, -2}, 2.5f, {11, -2}, {640 + 144, 360}},
      {{-3, 4}, 10, {7, 14}, {640 + 360, 720}},
  };
  OpenScene("CameraTrips", [](Scene& s) { AddCamera(s); });
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  for (const Case& c : cases) {
    // One camera serves all cases, so both conversions must follow its present position and size
    // and not values kept from the case before.
    cam->transform().SetPosition(c.camPos);
    cam->orthographicSize = c.size;
    Vec2 sp = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(sp.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(sp.y, c.screen.y, 1e-3f);
    Vec3 back = cam->ScreenToWorldPoint(sp);
    EXPECT_NEAR(back.x, c.world.x, 1e-4f);
    EXPECT_NEAR(back.y, c.world.y, 1e-4f);
  }
  cam->transform().SetPosition({0, 0});
  cam->orthographicSize = 5;
  // The rectangle starts at the bottom left: half the height below the camera gives y = -5, and
  // the width is the height of 10 times the screen's aspect, about 17.78.
  Rect view = cam->worldRect();
  EXPECT_NEAR(view.w, 10 * 1280.f / 720.f, 1e-4f);
  EXPECT_NEAR(view.y, -5, 1e-5f);
}

// The tagged camera wins although it was created second. It drops out of the choice when its
// component is disabled and equally when its object is inactive, and comes back when enabled
// again.
TEST_F(RenderCameraTest, MainIsTheTaggedEnabledCameraElseTheFirst) {
  OpenScene("CameraMain", [](Scene& s) {
    s.CreateObject("First")->AddComponent<Camera>();
    GameObject* tagged = s.CreateObject("Tagged");
    tagged->tag = "MainCamera";
    tagged->AddComponent<Camera>();
  });
  Camera* first = GameObject::Find("First")->GetComponent<Camera>();
  Camera* tagged = GameObject::Find("Tagged")->GetComponent<Camera>();
  EXPECT_EQ(Camera::main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  tagged->SetEnabled(true);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->gameObject()->SetActive(false);
  // With both objects inactive there is no camera left to fall back on, so callers have to expect
  // null.
  EXPECT_EQ(Camera::main(), nullptr);
  Draw();  // nothing to look through: no crash, black frame
  EXPECT_TRUE(Near(engine->renderer().ReadPixel(10, 10), kBlack));
}

// ---- Sprites ------------------------------------------------------------------------------

class RenderSpriteTest : public test::RenderFixture {};

// Red covers x from -1 to 1 and blue from 0 to 2, so they share 0 to 1. The higher order wins
// there, whatever its sign.
TEST_F(RenderSpriteTest, SortingOrderDecidesWhatIsOnTop) {
  struct Case {
    int redOrder, blueOrder;
    bool redFirstInScene;
    Color want;
  } cases[] = {
      {0, 1, true, kBlue},   {1, 0, true, kRed},  {5, -5, false, kRed},
      {0, 0, true, kBlue},   {0, 0, false, kRed},  // same order: later in the scene on top
      {-2, -2, true, kBlue},
  };
  int n = 0;
  for (const Case& c : cases) {
    OpenScene("Sorting" + std::to_string(n++), [&](Scene& s) {
      AddCamera(s, {}, 5, kWhite);
      // Creation order is what breaks a tie, so the two branches add the same sprites in opposite
      // order.
      if (c.redFirstInScene) {
        AddSprite(s, "Red", "fixture/red", {0, 0}, {2, 2}, c.redOrder);
        AddSprite(s, "Blue", "fixture/blue", {1, 0}, {2, 2}, c.blueOrder);
      } else {
        AddSprite(s, "Blue", "fixture/blue", {1, 0}, {2, 2}, c.blueOrder);
        AddSprite(s, "Red", "fixture/red", {0, 0}, {2, 2}, c.redOrder);
      }
    });
    Draw();
    // x = 0.5 is in the middle of the shared strip; -0.7 and 1.7 below lie where one sprite is
    // alone and show that both were drawn.
    Color overlap = At({0.5f, 0});
    EXPECT_TRUE(Near(overlap, c.want))
        << "red " << c.redOrder << " blue " << c.blueOrder << " got " << Describe(overlap);
    EXPECT_TRUE(Near(At({-0.7f, 0}), kRed));
    EXPECT_TRUE(Near(At({1.7f, 0}), kBlue));
    EXPECT_TRUE(Near(At({4, 3}), kWhite));  // background
  }
}

// The result is picture times tint, weighted by alpha over the black background. White tinted
// green at alpha 0.5 gives 0.5 green, red times a tint of 0.5 gives 0.5 red, and alpha 0 leaves
// the background.
TEST_F(RenderSpriteTest, ColourMultipliesAndAlphaBlends) {
  struct Case {
    const char* picture;
    Color tint;
    Color want;  // over a black background
  } cases[] = {
      {"fixture/white", {1, 0, 0, 1}, kRed},
      {"fixture/white", {0, 1, 0, 0.5f}, {0, 0.5f, 0}},
      {"fixture/red", {0.5f, 1, 1, 1}, {0.5f, 0, 0}},
      {"fixture/green", {1, 1, 1, 0}, kBlack},
  };
  OpenScene("Tint", [](Scene& s) {
    AddCamera(s);
    AddSprite(s, "S", "fixture/white", {0, 0}, {3, 3});
  });
  auto* sr = GameObject::Find("S")->GetComponent<SpriteRenderer>();
  for (const Case& c : cases) {
    // The picture is swapped on a live sprite, so Draw has to look it up again by its current
    // name.
    sr->sprite = c.picture;
    sr->color = c.tint;
    Draw();
    Color got = At({0, 0});
    EXPECT_TRUE(Near(got, c.want)) << c.picture << " got " << Describe(got);
  }
}

// flipX and a negative x scale each mirror the picture, so together they cancel out. A half turn
// about the centre swaps left and right like a mirror does, and 360 degrees must look like 0.
TEST_F(RenderSpriteTest, FlipRotationAndNegativeScaleTurnThePicture) {
  // "halves" is red on its left half and blue on its right.
  struct Case {
    bool flipX;
    float rotation;
    Vec3 scale;
    Color left, right;
  } cases[] = {
      {false, 0, {1, 1, 1}, kRed, kBlue},   {true, 0, {1, 1, 1}, kBlue, kRed},
      {false, 180, {1, 1, 1}, kBlue, kRed}, {false, 0, {-1, 1, 1}, kBlue, kRed},
      {true, 0, {-1, 1, 1}, kRed, kBlue},   {false, 360, {1, 1, 1}, kRed, kBlue},
  };
  OpenScene("Flip", [](Scene& s) {
    AddCamera(s);
    AddSprite(s, "H", "fixture/halves", {0, 0}, {4, 4});
  });
  auto* sr = GameObject::Find("H")->GetComponent<SpriteRenderer>();
  Transform& t = sr->transform();
  for (const Case& c : cases) {
    // All three are set in each pass, so nothing carries over from the case before.
    sr->flipX = c.flipX;
    t.SetLocalRotation(c.rotation);
    t.SetLocalScale(c.scale);
    Draw();
    EXPECT_TRUE(Near(At({-1, 0}), c.left)) << "flip " << c.flipX << " rot " << c.rotation;
    EXPECT_TRUE(Near(At({1, 0}), c.right)) << "flip " << c.flipX << " rot " << c.rotation;
  }
  // A quarter turn anticlockwise puts the right (blue) half on top.
  sr->flipX = false;
  t.SetLocalScale({1, 1, 1});
  t.SetLocalRotation(90);
  Draw();
  EXPECT_TRUE(Near(At({0, 1}), kBlue));
  EXPECT_TRUE(Near(At({0, -1}), kRed));
  // The sprite reaches 2 units from its centre, so 2.5 is already background.
  EXPECT_TRUE(Near(At({0, 2.5f}), kBlack));
}

// The bounds are the upright box around the turned corners. A 2x2 square at 45 degrees reaches its
// half diagonal, 1.41421, each way from (1, 2), which gives a side of 2.82843.
TEST_F(RenderSpriteTest, BoundsFollowSizeScaleAndRotation) {
  struct Case {
    Vec2 size;
    Vec3 scale;
    float rotation;
    // The pivot is the fraction of the size that sits on the position and is the point of turning
    // and mirroring. With {0, 0} at 90 degrees, the width of 4 runs up from y = 2 and the height
    // of 2 runs left from x = 1, giving {-1, 2, 2, 4}.
    Vec2 pivot;
    Rect want;  // sprite at (1, 2)
  } cases[] = {
      {{1, 1}, {1, 1, 1}, 0, {0.5f, 0.5f}, {0.5f, 1.5f, 1, 1}},
      {{4, 2}, {1, 1, 1}, 0, {0.5f, 0.5f}, {-1, 1, 4, 2}},
      {{4, 2}, {0.5f, 2, 1}, 0, {0.5f, 0.5f}, {0, 0, 2, 4}},
      {{4, 2}, {1, 1, 1}, 90, {0.5f, 0.5f}, {0, 0, 2, 4}},
      {{2, 2}, {-1, 1, 1}, 45, {0.5f, 0.5f}, {1 - 1.41421f, 2 - 1.41421f, 2.82843f, 2.82843f}},
      {{4, 2}, {1, 1, 1}, 0, {0, 0.5f}, {1, 1, 4, 2}},    // a bar growing to the right
      {{4, 2}, {1, 1, 1}, 90, {0, 0}, {-1, 2, 2, 4}},     // turned about its corner
      {{4, 2}, {-1, 1, 1}, 0, {0, 0.5f}, {-3, 1, 4, 2}},  // mirrored: grows to the left
  };
  // There is no camera and no Draw: the bounds follow from the sprite's fields and its transform
  // alone.
  OpenScene("Bounds", [](Scene& s) { AddSprite(s, "B", "fixture/red", {1, 2}); });
  auto* sr = GameObject::Find("B")->GetComponent<SpriteRenderer>();
  for (const Case& c : cases) {
    sr->size = c.size;
    sr->pivot = c.pivot;
    sr->transform().SetLocalScale(c.scale);
    sr->transform().SetLocalRotation(c.rotation);
    Rect b = sr->bounds();
    EXPECT_NEAR(b.x, c.want.x, 1e-4f);
    EXPECT_NEAR(b.y, c.want.y, 1e-4f);
    EXPECT_NEAR(b.w, c.want.w, 1e-4f);
    EXPECT_NEAR(b.h, c.want.h, 1e-4f);
  }
}

// A sprite read again and again keeps its corners' reach; whatever moved,
// turned or scaled it (itself or its parent), its bounds are the very bits a
// sprite reading them for the first time gets.
TEST_F(RenderSpriteTest, KeptBoundsAreAFreshSpritesBitForBit) {
  struct Case {
    const char* what;
    // Changes pile up: the kept sprite and its parent are not reset between cases, so later cases
    // run on a parent already moved, turned and scaled unevenly.
    void (*change)(SpriteRenderer& sr, Transform& parent);
  } cases[] = {
      {"moved",
       [](SpriteRenderer& sr, Transform&) {
         sr.transform().SetLocalPosition({3.3f, -7.1f, 0});
       }},
      {"parent moved",
       [](SpriteRenderer&, Transform& p) {
         p.SetLocalPosition({-12.7f, 0.3f, 0});
       }},
      {"parent turned", [](SpriteRenderer&, Transform& p) { p.SetLocalRotation(33); }},
      {"parent scaled",
       [](SpriteRenderer&, Transform& p) {
         p.SetLocalScale({1.7f, 0.6f, 1});
       }},
      {"turned", [](SpriteRenderer& sr, Transform&) { sr.transform().SetLocalRotation(-71); }},
      {"resized",
       [](SpriteRenderer& sr, Transform&) {
         sr.size = {2.9f, 0.7f};
       }},
      {"pivot",
       [](SpriteRenderer& sr, Transform&) {
         sr.pivot = {0.1f, 0.8f};
       }},
  };
  OpenScene("KeptBounds", [](Scene& s) {
    GameObject* parent = s.CreateObject("Parent");
    parent->transform().SetLocalRotation(12);
    SpriteRenderer* sr = AddSprite(s, "Kept", "fixture/red", {1.1f, 2.3f}, {1.3f, 0.9f});
    sr->transform().SetParent(&parent->transform(), false);
  });
  auto* kept = GameObject::Find("Kept")->GetComponent<SpriteRenderer>();
  Transform& parent = GameObject::Find("Parent")->transform();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This read matters beyond the comparison: it makes the sprite hold values for its old state,
    // which the change must then put out of use.
    const Rect before = kept->bounds();
    c.change(*kept, parent);
    const Rect b = kept->bounds();
    // Shows that the case really altered the bounds; if it did not, stale values would also match
    // the fresh sprite.
    EXPECT_NE(std::memcmp(&b, &before, sizeof b), 0);
    // A new sprite in the same place has nothing kept.
    SpriteRenderer* fresh =
        AddSprite(scene(), "Fresh", "fixture/red", kept->transform().localPosition(), kept->size);
    fresh->pivot = kept->pivot;
    // Size, pivot, position and rotation are copied, but not the sprite's own scale, because no
    // case changes it. A case that did would need the scale copied here as well.
    fresh->transform().SetLocalRotation(kept->transform().localRotation());
    // The local values are set first and false keeps them when the parent is joined, so both
    // sprites go through the same arithmetic on the same numbers.
    fresh->transform().SetParent(&parent, false);
    const Rect f = fresh->bounds();
    // Compares bytes and not values within a tolerance, so a different rounding in the last bit
    // fails.
    EXPECT_EQ(std::memcmp(&b, &f, sizeof b), 0)
        << b.x << " " << b.y << " " << b.w << " " << b.h << " vs " << f.x << " " << f.y << " "
        << f.w << " " << f.h;
    GameObject::Destroy(fresh->gameObject());
  }
}

// The view reaches about 8.9 units to each side, so the sprite at x = 40 is far outside and its
// picture must not be made.
TEST_F(RenderSpriteTest, RasterisesAtScreenSizeAndSkipsWhatIsOffScreen) {
  OpenScene("Raster", [](Scene& s) {
    AddCamera(s);
    AddSprite(s, "On", "fixture/green", {0, 0}, {1, 1});   // 72 px at 720 px high
    AddSprite(s, "Off", "fixture/blue", {40, 0}, {1, 1});  // far right of the view
  });
  TextureCache& cache = TextureCache::Get();
  int64_t before = cache.rasterizations();
  Draw();
  EXPECT_EQ(cache.rasterizations(), before + 1);  // the visible one only
  Draw();
  EXPECT_EQ(cache.rasterizations(), before + 1);  // and only once
  // 72 is already a multiple of 8, so this request finds the very texture that Draw made.
  EXPECT_NE(cache.Picture("fixture/green", 72, 72), nullptr);
  EXPECT_EQ(cache.rasterizations(), before + 1);  // that was the size it made
  EXPECT_EQ(engine->renderer().drawnLastFrame(), 2);
}

// Sliced drawing keeps the ends at a fixed world size and stretches the middle, so the pixels of
// the left end should match at widths 8 and 3.
TEST_F(RenderSpriteTest, SlicedBarKeepsItsEndsWhileItsWidthChanges) {
  // A pill-shaped bar, left end at x = -4, drawn 8 and then 3 units wide.
  OpenScene("Sliced", [](Scene& s) {
    AddCamera(s, {}, 3);  // 120 px per unit: x from -5.3 to 5.3 in view
    auto* bar = AddSprite(s, "Bar", "fixture/bar", {-4, 0}, {8, 1});
    bar->drawMode = SpriteDrawMode::Sliced;
    // In world units: half of the bar's height of 1, so the border takes in the whole round end.
    bar->sliceBorder = 0.5f;
    bar->pivot = {0, 0.5f};  // the left end stays put
  });
  auto* bar = GameObject::Find("Bar")->GetComponent<SpriteRenderer>();
  // Reads a grid of points over the first half unit of the bar, its left end. The pivot keeps that
  // end at x = -4, so readings taken at different widths compare point by point.
  auto capPixels = [&] {
    std::vector<Color> out;
    for (float x = 0.02f; x < 0.5f; x += 0.06f)
      for (float y = -0.48f; y < 0.5f; y += 0.06f) out.push_back(At({-4 + x, y}));
    return out;
  };
  auto drawAt = [&](float width) {
    bar->size = {width, 1};
    Draw();
  };
  drawAt(8);
  std::vector<Color> wideCap = capPixels();
  EXPECT_TRUE(Near(At({0, 0}), kGreen));
  // The end is a half circle of radius 0.5 around (-3.5, 0). This corner point is about 0.64 from
  // that centre and lies outside, while the point at y = 0 is 0.45 away and lies inside.
  EXPECT_TRUE(Near(At({-4 + 0.05f, 0.45f}), kBlack));  // outside the round end
  EXPECT_TRUE(Near(At({-4 + 0.05f, 0}), kGreen));
  drawAt(3);
  std::vector<Color> narrowCap = capPixels();
  ASSERT_EQ(wideCap.size(), narrowCap.size());
  int differ = 0;
  // The tolerance of 0.1 leaves room for small differences in edge smoothing.
  for (size_t i = 0; i < wideCap.size(); ++i)
    if (!Near(wideCap[i], narrowCap[i], 0.1f)) ++differ;
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(Near(At({-1 - 0.05f, 0.45f}), kBlack));  // the right end is round too
  EXPECT_TRUE(Near(At({-1.1f, 0}), kGreen));
  // At width 3 the bar ends at x = -1, so -0.9 is past it.
  EXPECT_TRUE(Near(At({-0.9f, 0}), kBlack));

  // Drawn simple, the ends stretch with the width.
  bar->drawMode = SpriteDrawMode::Simple;
  drawAt(8);
  std::vector<Color> stretched = capPixels();
  differ = 0;
  for (size_t i = 0; i < wideCap.size(); ++i)
    if (!Near(wideCap[i], stretched[i], 0.1f)) ++differ;
  // Proves that the sampled points can tell a stretched end from a kept one. The picture is 4 to 1
  // and the bar 8 to 1, so drawn simple its ends become twice as wide.
  EXPECT_GT(differ, 0);

  // Narrower than high still draws a dot, not garbage.
  bar->drawMode = SpriteDrawMode::Sliced;
  // The two borders need 1 unit together but the bar has 0.5, so they cannot keep their size. The
  // bar still covers -4 to -3.5, which puts -3.75 inside and -3.2 outside.
  drawAt(0.5f);
  EXPECT_TRUE(Near(At({-3.75f, 0}), kGreen));
  EXPECT_TRUE(Near(At({-3.2f, 0}), kBlack));
}

// ---- Lines -----------------------------------------------------------------------------

class RenderLineTest : public test::RenderFixture {};

TEST_F(RenderLineTest, WidthAndColourRunAlongTheLine) {
  OpenScene("Line", [](Scene& s) {
    AddCamera(s);
    GameObject* g = s.CreateObject("Rope");
    auto* line = g->AddComponent<LineRenderer>();
    // No count is set first. Positions past the count are ignored, so this relies on a new line
    // already having two points.
    line->SetPosition(0, {-4, 0});
    line->SetPosition(1, {4, 0});
    line->startWidth = 0.2f;
    line->endWidth = 2;
    line->startColor = kRed;
    line->endColor = kBlue;
  });
  Draw();
  // Points close to the ends show nearly the pure end colours, and the middle is an even mix of
  // both.
  Color start = At({-3.9f, 0}), end = At({3.9f, 0}), mid = At({0, 0});
  EXPECT_GT(start.r, 0.9f) << Describe(start);
  EXPECT_GT(end.b, 0.9f) << Describe(end);
  EXPECT_NEAR(mid.r, 0.5f, 0.08f);
  EXPECT_NEAR(mid.b, 0.5f, 0.08f);
  // The width grows from 0.2 to 2 over 8 units. At x = -3.9 half of it is about 0.11, so 0.3 is
  // outside; at x = 3.9 it is about 0.99, so 0.8 is inside.
  EXPECT_TRUE(Near(At({-3.9f, 0.3f}), kBlack));  // thin end
  EXPECT_FALSE(Near(At({3.9f, 0.8f}), kBlack));  // wide end
  EXPECT_TRUE(Near(At({0, -2}), kBlack));
  EXPECT_TRUE(Near(At({-4.3f, 0}), kBlack));
}

// The object sits at (0, 2), turned by 90 degrees, so local (0, 0) and (2, 0) become (0, 2) and
// (0, 4) in the world.
TEST_F(RenderLineTest, LocalPointsFollowTheTransform) {
  OpenScene("LineLocal", [](Scene& s) {
    AddCamera(s);
    GameObject* g = s.CreateObject("Hose");
    g->transform().SetLocalPosition({0, 2});
    g->transform().SetLocalRotation(90);
    auto* line = g->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->SetPositions({{0, 0}, {2, 0}, {2, 5}});  // out of range writes are ignored below
    line->SetPosition(7, {100, 100});
    line->SetWidth(0.4f);
    line->SetColor(kGreen);
  });
  auto* line = GameObject::Find("Hose")->GetComponent<LineRenderer>();
  // Writing position 7 neither grew the line nor changed its count.
  EXPECT_EQ(line->positionCount(), 3);
  // Drops the third point, which leaves a single straight piece to check.
  line->SetPositionCount(2);
  Draw();
  // Turned a quarter: local +x is world +y.
  EXPECT_TRUE(Near(At({0, 3}), kGreen));
  // This is where the line would run if the object's position were applied but its turn were not.
  EXPECT_TRUE(Near(At({1, 2}), kBlack));
  // The line ends at y = 4, so 4.5 must be empty.
  EXPECT_TRUE(Near(At({0, 4.5f}), kBlack));
}

// ---- Meshes ------------------------------------------------------------------------------

// Frames of their own, drawn with DrawMesh straight into the pixels and,
// for comparison, by SDL's own software renderer.
class RenderMeshTest : public test::RenderFixture {
 protected:
  static constexpr int kW = 64, kH = 48;
  // The whole frame as ARGB, after the mesh is drawn over black.
  static std::vector<uint32_t> Frame(const std::vector<raster::MeshVertex>& v,
                                     const std::vector<int>& idx, bool throughSDL) {
    std::vector<uint32_t> px(kW * kH);
    if (!throughSDL) {
      // Without a window the renderer draws into pixels of its own, which SDL then reads back in
      // the same ARGB layout as on the other path.
      Renderer r;
      std::string error;
      EXPECT_TRUE(r.Init(nullptr, kW, kH, error)) << error;
      r.BeginFrame();
      r.DrawMesh(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
      SDL_RenderReadPixels(r.sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
      return px;
    }
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(surf);
    // Geometry without a texture takes the renderer's draw blend mode. SDL's default is no
    // blending, with which translucent triangles would overwrite what lies below.
    SDL_SetRenderDrawBlendMode(sw, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sw, 0, 0, 0, 255);
    SDL_RenderClear(sw);
    std::vector<SDL_Vertex> sv;
    // Takes the packed colour apart for SDL: alpha in the top byte, then red, green and blue.
    // Opaque red, 0xffff0000, becomes 255, 0, 0, 255.
    for (const raster::MeshVertex& m : v)
      sv.push_back({{m.pos.x, m.pos.y},
                    {static_cast<Uint8>(m.color >> 16), static_cast<Uint8>(m.color >> 8),
                     static_cast<Uint8>(m.color), static_cast<Uint8>(m.color >> 24)},
                    {0, 0}});
    SDL_RenderGeometry(sw, nullptr, sv.data(), static_cast<int>(sv.size()), idx.data(),
                       static_cast<int>(idx.size()));
    SDL_RenderReadPixels(sw, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(sw);
    SDL_FreeSurface(surf);
    return px;
  }
  // Shifts of 16, 8 and 0 pick red, green and blue out of an ARGB pixel.
  static int Channel(uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xff); }
};

TEST_F(RenderMeshTest, TranslucentTrianglesMeetWithoutSeamsOrDoubledPixels) {
  // A square as a fan of four triangles around an off-centre point, half-transparent red.
  const uint32_t red = raster::PackTint({1, 0, 0, 0.5f});
  std::vector<raster::MeshVertex> v = {{{10.3f, 8.6f}, red},  {{50.7f, 8.6f}, red},
                                       {{50.7f, 40.2f}, red}, {{10.3f, 40.2f}, red},
                                       {{23.9f, 19.1f}, red}};
  // Corner 4 is the shared inner point. Neighbouring triangles have an edge in common from it, and
  // the pixels on those edges are what is being tested.
  std::vector<int> idx = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
  std::vector<uint32_t> px = Frame(v, idx, false);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // A pixel belongs to the square when its centre does: column 10 has its centre at 10.5,
      // right of 10.3, and counts. No pixel centre lies exactly on the outline, so the expectation
      // is clear for the whole frame.
      bool inside = x + 0.5f > 10.3f && x + 0.5f < 50.7f && y + 0.5f > 8.6f && y + 0.5f < 40.2f;
      int r = Channel(px[y * kW + x], 16);
      // Half-transparent red over black gives 128. A pixel drawn by two triangles would come to
      // about 191, and one missed by both would stay 0.
      ASSERT_NEAR(r, inside ? 128 : 0, 1) << x << ", " << y;
      ASSERT_EQ(Channel(px[y * kW + x], 8), 0) << x << ", " << y;
    }
}

TEST_F(RenderMeshTest, CornerColoursBlendAcrossAndBothPathsAgree) {
  const uint32_t red = raster::PackTint({1, 0, 0}), blue = raster::PackTint({0, 0, 1});
  std::vector<raster::MeshVertex> v = {
      {{4, 4}, red}, {{60, 4}, blue}, {{60, 44}, blue}, {{4, 44}, red},  // shaded quad
      {{20, -10}, raster::PackTint({0, 1, 0, 0.5f})}, {{80, 30}, raster::PackTint({0, 1, 0, 0.5f})},
      {{-5, 40}, raster::PackTint({0, 1, 0, 0.5f})}};  // translucent, past the frame's edges
  // The quad comes first so that the translucent triangle blends over its shading.
  std::vector<int> idx = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  std::vector<uint32_t> direct = Frame(v, idx, false), sdl = Frame(v, idx, true);
  // Left to right across the shaded quad, below the green triangle.
  uint32_t mid = direct[42 * kW + 32];
  // The centre of column 32 is 28.5 of the quad's 56 pixels from its left side, about 0.51 of the
  // way, so red and blue are both near 128. Columns 5 and 58 lie about 0.03 from the ends.
  EXPECT_NEAR(Channel(mid, 16), 128, 8);
  EXPECT_NEAR(Channel(mid, 0), 128, 8);
  EXPECT_GT(Channel(direct[42 * kW + 5], 16), 240);
  EXPECT_GT(Channel(direct[42 * kW + 58], 0), 240);
  int covered = 0, differ = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    // A pixel counts as covered when either path lit it, so a triangle missing from one path shows
    // up as a difference.
    if ((direct[i] & 0xffffff) != 0 || (sdl[i] & 0xffffff) != 0) ++covered;
    for (int shift : {0, 8, 16})
      if (std::abs(Channel(direct[i], shift) - Channel(sdl[i], shift)) > 6) {
        ++differ;
        break;
      }
  }
  // Guards the next check: two nearly empty frames would also agree. The quad alone fills about
  // 2240 of 3072 pixels.
  EXPECT_GT(covered, kW * kH / 2);
  // Allows two pixels in a hundred to differ between the two rasterisers.
  EXPECT_LE(differ, covered / 50) << differ << " of " << covered << " pixels differ";
}

// A terrain's strip of quads, drawn at once, gives the same bytes as each
// triangle drawn on its own after others whose edges lie at the same places
// over fewer rows or in a frame of another width.
TEST_F(RenderMeshTest, TrianglesSharingEdgesGiveTheSameBytesDrawnTogetherOrApart) {
  const uint32_t top = raster::PackTint({0.69f, 0.47f, 0.27f}),
                 low = raster::PackTint({0.54f, 0.34f, 0.18f}),
                 clear = raster::PackTint({0.2f, 0.2f, 0.3f, 0.4f});
  std::vector<raster::MeshVertex> v;
  std::vector<int> idx;
  // Upright sides, a sloped top, a bottom past the frame; then slanted
  // quads, flat and shaded, opaque and not, one running off to the left.
  for (int i = 0; i < 12; ++i) {
    const float x0 = 2.3f + 4.7f * static_cast<float>(i), x1 = x0 + 4.7f;
    // The top follows a pattern of five heights, from 6 up to 9.6. The right height is worked out
    // just as the next quad's left one is, so neighbouring tops meet exactly.
    const float t0 = 6 + 0.9f * static_cast<float>(i % 5),
                t1 = 6 + 0.9f * static_cast<float>((i + 1) % 5);
    const int b = static_cast<int>(v.size());
    // Every third quad starts translucent at the top and turns opaque towards the bottom, so alpha
    // is blended across it as well as colour.
    const uint32_t c = i % 3 == 2 ? clear : top;
    v.insert(v.end(), {{{x0, t0}, c}, {{x1, t1}, c}, {{x1, 70}, low}, {{x0, 70}, low}});
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  for (int i = 0; i < 6; ++i) {
    // The first quad starts at x = -9.5, outside the frame, and the shift by i below gives each
    // one different slopes.
    const float x = -9.5f + 13.1f * static_cast<float>(i);
    const int b = static_cast<int>(v.size());
    v.insert(v.end(), {{{x, 12.2f + i}, top},
                       {{x + 11, 14.7f}, top},
                       {{x + 17, 30.1f}, low},
                       {{x + 3, 29.4f - i}, clear}});
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  const std::vector<uint32_t> together = Frame(v, idx, false);
  // Starts as opaque black like a cleared frame, because whole pixels are compared at the end,
  // alpha included.
  std::vector<uint32_t> apart(kW * kH, 0xff000000u);
  std::vector<uint32_t> other(kW * 2 * kH);
  // The fields are the pixels, width, height and row length in pixels. The wide frame is twice as
  // wide as the one being checked.
  raster::Pixels frame{apart.data(), kW, kH, kW}, wide{other.data(), kW * 2, kH, kW * 2};
  for (size_t t = 0; t < idx.size(); t += 3) {
    // First the triangle's corners over a few rows only, then in a wider frame.
    std::vector<raster::MeshVertex> part = {v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]};
    // The slanted quads lie wholly below y = 9, so here their corners all land on one row and the
    // triangle has no height; filling it must cope with that.
    for (raster::MeshVertex& m : part) m.pos.y = std::min(m.pos.y, 9.0f);
    const int three[] = {0, 1, 2};
    // Narrow like the real frame but laid over the wide one's memory, hence the longer rows. What
    // is drawn there is not compared.
    raster::Pixels scratch{other.data(), kW, kH, kW * 2};
    raster::FillTriangles(scratch, part.data(), 3, three, 3);
    raster::FillTriangles(wide, v.data(), static_cast<int>(v.size()), &idx[t], 3);
    // Drawn last, after the two others that use the same edges, so anything wrongly carried over
    // from them would show in these pixels.
    raster::FillTriangles(frame, v.data(), static_cast<int>(v.size()), &idx[t], 3);
  }
  int differ = 0;
  for (size_t i = 0; i < apart.size(); ++i) differ += apart[i] != together[i];
  EXPECT_EQ(differ, 0);
}

// ---- Copies of pictures (the UI's) ------------------------------------------------------------

class RenderCopyTest : public test::RenderFixture {
 protected:
  static constexpr int kW = 96, kH = 64;
  // Repeatable texels: mostly clear or opaque, as pictures are, the rest
  // anything.
  static std::vector<uint32_t> Texels(int n, uint32_t seed, bool opaqueAlpha = false) {
    std::vector<uint32_t> out(static_cast<size_t>(n));
    for (uint32_t& p : out) {
      // The sequence depends on the seed alone, so both paths get identical texels and a failure
      // repeats.
      seed = seed * 1664525u + 1013904223u;
      uint32_t v = seed ^ (seed >> 13) * 2654435761u;
      // Two bits choose the kind: 0 gives alpha 0, 1 gives 255, while 2 and 3 take the alpha from
      // v, as happens throughout when opaqueAlpha is set. Clear texels still carry colour, so a
      // copy that lets it through is noticed.
      uint32_t kind = (seed >> 28) & 3;
      uint32_t a = opaqueAlpha ? (v >> 24) : kind == 0 ? 0 : kind == 1 ? 255 : (v >> 24);
      p = (a << 24) | (v & 0xffffff);
    }
    return out;
  }
  // One copy: the part src of a texture of texW by texH is drawn to dst, in frame pixels that may
  // be fractional or outside the frame, with mod multiplying colour and alpha.
  struct Case {
    int texW, texH;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_Color mod;
  };
  // The frame after the copy: drawn by `ours` through Renderer::Copy, else
  // through SDL's own software renderer, over the same frame of any alpha.
  static std::vector<uint32_t> Frame(const Case& c, bool ours) {
    std::vector<uint32_t> px(kW * kH);
    // Declared outside the branch because sdl points into it when ours is set; it has to live
    // until the pixels are read.
    Renderer r;
    SDL_Surface* surf = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::string error;
    if (ours) {
      EXPECT_TRUE(r.Init(nullptr, kW, kH, error)) << error;
      sdl = r.sdl();
    } else {
      surf = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
      sdl = SDL_CreateSoftwareRenderer(surf);
    }
    // Textures belong to the renderer that made them, so each path builds its own from the same
    // texels.
    auto texture = [&](int w, int h, const std::vector<uint32_t>& texels) {
      SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, w, h);
      SDL_UpdateTexture(t, nullptr, texels.data(), w * 4);
      return t;
    };
    SDL_Texture* under = texture(kW, kH, Texels(kW * kH, 7, true));
    // Without blending the texels replace the frame as they are, so the copy under test meets
    // varied alpha and not just an opaque ground.
    SDL_SetTextureBlendMode(under, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl, under, nullptr, nullptr);
    SDL_Texture* t = texture(c.texW, c.texH, Texels(c.texW * c.texH, 99));
    if (ours) {
      // Tint and fade are passed as arguments here, whereas SDL keeps them, and the blend mode, as
      // state on the texture.
      Renderer::Copy(sdl, t, c.src, c.dst, c.mod);
    } else {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
      SDL_SetTextureAlphaMod(t, c.mod.a);
      SDL_RenderCopyF(sdl, t, &c.src, &c.dst);
    }
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
    // Textures go before their renderer, since destroying a renderer frees the textures it still
    // has.
    SDL_DestroyTexture(t);
    SDL_DestroyTexture(under);
    // On our path the SDL renderer belongs to r, which releases it itself; destroying it here
    // would free it twice.
    if (!ours) {
      SDL_DestroyRenderer(sdl);
      SDL_FreeSurface(surf);
    }
    return px;
  }
};

TEST_F(RenderCopyTest, TheFrameGetsTheBytesSDLWouldWrite) {
  const SDL_Color plain{255, 255, 255, 255}, ink{43, 46, 66, 255}, faded{255, 255, 255, 128},
      both{200, 90, 30, 170};
  // The cases cover both plain and scaled copies. A target of 40.4 by 30.6 is cut to 40x30 and
  // stays unscaled, while 39.9 by 29.5 is cut to 39x29 and so has to be shrunk.
  const Case cases[] = {
      {40, 30, {0, 0, 40, 30}, {10, 8, 40, 30}, plain},                   // own size
      {40, 30, {0, 0, 40, 30}, {10.7f, 8.9f, 40.4f, 30.6f}, plain},       // fractions cut off
      {40, 30, {0, 0, 40, 30}, {-12.5f, -9, 40, 30}, plain},              // off the top left
      {40, 30, {0, 0, 40, 30}, {70, 50, 40, 30}, plain},                  // off the bottom right
      {40, 30, {0, 0, 40, 30}, {10, 8, 40, 30}, ink},                     // tinted
      {40, 30, {0, 0, 40, 30}, {-3, 40, 40, 30}, faded},                  // faded, clipped
      {40, 30, {5, 4, 20, 12}, {30, 20, 20, 12}, both},                   // part of a texture
      {40, 30, {0, 0, 40, 30}, {10, 8, 39.9f, 29.5f}, plain},             // a pixel smaller
      {23, 17, {0, 0, 23, 17}, {2, 3, 80, 55}, plain},                    // enlarged
      {90, 60, {0, 0, 90, 60}, {5, 5, 31, 47}, faded},                    // shrunk, faded
      {40, 30, {0, 0, 40, 30}, {1.5f, 2.5f, 61.3f, 44.8f}, both},         // scaled and tinted
      {40, 30, {0, 0, 40, 30}, {60, 40, 50, 40}, plain},                  // scaled, past the edge
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> ours = Frame(c, true), sdl = Frame(c, false);
    int differ = 0, first = -1;
    // Counts the differing pixels and remembers where the first one is. The message turns that
    // index back into a place: 970 in a frame 96 wide is column 10, row 10.
    for (size_t i = 0; i < ours.size(); ++i)
      if (ours[i] != sdl[i] && differ++ == 0) first = static_cast<int>(i);
    // No tolerance: one different byte in the frame fails the case.
    EXPECT_EQ(differ, 0) << "copy to " << c.dst.x << ", " << c.dst.y << " " << c.dst.w << "x"
                         << c.dst.h << ": first at " << first % kW << ", " << first / kW;
  }
}

// ---- A whole frame -------------------------------------------------------------------------

class RenderSceneTest : public test::RenderFixture {};

TEST_F(RenderSceneTest, HeadlessFrameSavesThePictureOfTheScene) {
  OpenScene("Yard", [](Scene& s) {
    // A size of 4 gives 90 pixels per unit, and with the camera at y = 1 the view runs from y = -3
    // to 5. The ground fills the lowest 2 units over the full width.
    AddCamera(s, {0, 1}, 4, {0.5f, 0.75f, 0.95f, 1});
    AddSprite(s, "Ground", "fixture/green", {0, -2}, {20, 2}, -1);
    AddSprite(s, "Truck", "fixture/red", {-2, 0}, {2, 1});
    AddSprite(s, "Load", "fixture/blue", {2, 0.5f}, {1, 2}, 2)->transform().SetLocalRotation(20);
    auto* rope = s.CreateObject("Rope")->AddComponent<LineRenderer>();
    rope->SetPositions({{2, 4}, {2, 1.5f}});
    rope->SetColor({0.2f, 0.2f, 0.2f});
  });
  // Asks for the next frame to be drawn, so that there is a picture to save.
  engine->RequestRender();
  engine->Frame();
  const std::string file = dataDir + "/yard.png";
  ASSERT_TRUE(engine->renderer().SavePNG(file));
  // Keeps a copy for looking at when the variable names a folder; otherwise nothing is copied.
  if (const char* keep = std::getenv("TRUCKYARD_KEEP_PNG"))
    std::filesystem::copy_file(file, std::string(keep) + "/render-yard.png",
                               std::filesystem::copy_options::overwrite_existing);

  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  // This format has red, green, blue and alpha in that order in memory on any machine, which the
  // byte reads below depend on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(png);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 1280);
  EXPECT_EQ(rgba->h, 720);
  Camera* cam = Camera::main();
  auto pixel = [&](Vec2 world) {
    Vec2 p = cam->WorldToScreenPoint(world);
    // Screen points count up from the bottom but image rows count down from the top. World (-2, 0)
    // is at screen (460, 270), which is row 719 - 270 = 449.
    int x = static_cast<int>(p.x), y = rgba->h - 1 - static_cast<int>(p.y);
    // Rows are stepped by pitch, as a surface may pad them beyond four bytes per pixel.
    auto* row = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return Color{row[0] / 255.f, row[1] / 255.f, row[2] / 255.f};
  };
  EXPECT_TRUE(Near(pixel({-2, 0}), kRed));
  EXPECT_TRUE(Near(pixel({2, 0.5f}), kBlue));
  EXPECT_TRUE(Near(pixel({0, -2.5f}), kGreen));
  EXPECT_TRUE(Near(pixel({0, 4}), {0.5f, 0.75f, 0.95f}));
  EXPECT_TRUE(Near(pixel({2, 3}), {0.2f, 0.2f, 0.2f}));
  // Not blank: the frame holds several distinct colours.
  std::set<uint32_t> colours;
  // Reads one pixel in 16 each way. Background, ground, truck, load and rope give the five colours
  // asked for.
  for (int y = 0; y < rgba->h; y += 16)
    for (int x = 0; x < rgba->w; x += 16)
      colours.insert(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rgba->pixels) +
                                                  y * rgba->pitch + x * 4));
  EXPECT_GE(colours.size(), 5u);
  SDL_FreeSurface(rgba);
}

TEST_F(RenderSceneTest, SceneFilesSetEveryDrawingField) {
  const std::string dir = dataDir + "/scenes";
  std::filesystem::create_directories(dir);
  // Gives fields values that can be told from a failed read, and leaves the particle system a
  // single source: a rate of 0 and one burst of 4.
  std::ofstream(dir + "/DrawnYard.json") << R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0],
     "components": [{"type": "Camera", "orthographicSize": 4, "backgroundColor": "#000000"}]},
    {"name": "Bar", "position": [0, 2],
     "components": [{"type": "SpriteRenderer", "sprite": "fixture/bar", "size": [4, 1],
                     "color": [1, 1, 1, 1], "drawMode": "Sliced", "sliceBorder": 0.5,
                     "sortingOrder": 3, "flipX": true}]},
    {"name": "Rope", "components": [{"type": "LineRenderer", "positions": [[-3, -1], [3, -1]],
                     "startWidth": 0.5, "endWidth": 0.5, "startColor": "#ff0000", "endColor": "#ff0000"}]},
    {"name": "Spray", "position": [0, -3], "components": [{"type": "ParticleSystem",
       "duration": 1, "looping": false, "startLifetime": 3, "startSpeed": 0, "rateOverTime": 0,
       "bursts": [{"time": 0, "count": 4}], "shape": {"type": "Circle", "radius": 0.5},
       "startColor": "#0000ff", "simulationSpace": "Local",
       "collision": {"enabled": true, "bounce": 0.2, "lifetimeLoss": 0.5, "sendCollisionMessages": true}}]},
    {"name": "Blink", "components": [{"type": "Animator", "duration": 1,
       "keyframes": [{"time": 0, "scale": [1, 1]}, {"time": 0.5, "scale": [2, 2]}]}]}
  ]})";
  // The scenes folder is part of the engine's settings, so the engine is started again with it
  // before the scene is opened by its file's name.
  EngineConfig cfg;
  cfg.scenesDir = dir;
  StartEngine(cfg);
  std::string error;
  ASSERT_TRUE(engine->OpenScene("DrawnYard", &error)) << error;
  auto* bar = GameObject::Find("Bar")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(bar->drawMode, SpriteDrawMode::Sliced);
  EXPECT_EQ(bar->sortingOrder, 3);
  EXPECT_TRUE(bar->flipX);
  auto* spray = GameObject::Find("Spray")->GetComponent<ParticleSystem>();
  EXPECT_EQ(spray->shape.type, ParticleShapeType::Circle);
  EXPECT_TRUE(spray->collision.enabled);
  EXPECT_FLOAT_EQ(spray->collision.lifetimeLoss, 0.5f);
  ASSERT_EQ(spray->bursts.size(), 1u);
  EXPECT_EQ(spray->bursts[0].count, 4);
  EXPECT_EQ(GameObject::Find("Blink")->GetComponent<Animator>()->keyframes.size(), 2u);
  // Gives the burst at time 0 a chance to fire. The particles live for 3 seconds at speed 0, so
  // all 4 are still there and near their start when drawn.
  engine->RunFrames(2);
  EXPECT_EQ(spray->particleCount(), 4);
  Draw();
  EXPECT_TRUE(Near(At({0, 2}), kGreen));
  EXPECT_TRUE(Near(At({0, -1}), kRed));
  EXPECT_GT(At({0, -3}).b, 0.5f);
}

TEST_F(RenderSceneTest, SpriteColourTweens) {
  OpenScene("Fade", [](Scene& s) { AddSprite(s, "S", "fixture/white", {0, 0}); });
  auto* sr = GameObject::Find("S")->GetComponent<SpriteRenderer>();
  TweenSpriteColor(*sr, {1, 0, 0, 1}, 0.5f).SetEase(Ease::Linear);
  // 15 frames at 60 per second are a quarter second, half of the tween, so green has gone from 1
  // to about 0.5. Red is 1 at both ends and must not move.
  engine->RunFrames(15);
  EXPECT_NEAR(sr->color.g, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(sr->color.r, 1);
  // 35 frames in all pass the end at 30. The colour must then equal the target exactly, without
  // rounding left over from the last step.
  engine->RunFrames(20);
  EXPECT_EQ(sr->color, (Color{1, 0, 0, 1}));
  TweenSpriteAlpha(*sr, 0, 0.5f);
  engine->RunFrames(40);
  // The alpha tween leaves red, green and blue as the colour tween set them.
  EXPECT_EQ(sr->color, (Color{1, 0, 0, 0}));
  // A tween dies with its sprite's object.
  Tween t = TweenSpriteColor(*sr, {0, 0, 1, 1}, 1);
  GameObject::Destroy(sr->gameObject());
  // Two frames are far short of the tween's full second, so it can be inactive only because its
  // object was destroyed.
  engine->RunFrames(2);
  EXPECT_FALSE(t.IsActive());
}

// ---- Screen ---------------------------------------------------------------------------------

class RenderScreenTest : public test::RenderFixture {};

// The notch is taken from the left and from the width: 80 leaves 1280 - 80 = 1200. A notch wider
// than the screen is held at 1280 and leaves no width, and a negative one counts as 0.
TEST_F(RenderScreenTest, SafeAreaCutsTheNotchFromTheLeft) {
  struct Case {
    const char* notch;
    Rect want;
  } cases[] = {
      {nullptr, {0, 0, 1280, 720}},
      {"80", {80, 0, 1200, 720}},
      {"5000", {1280, 0, 0, 720}},
      {"-20", {0, 0, 1280, 720}},
  };
  Screen& screen = Screen::Get();
  for (const Case& c : cases) {
    // A setting stays in force for the following cases, so the case without a notch has to come
    // first.
    if (c.notch) engine->settings().Set("screen.notch", c.notch);
    EXPECT_EQ(screen.safeArea(), c.want) << (c.notch ? c.notch : "none");
  }
}

// Without a window there is nothing to turn or resize, so a request shows just in the values read
// back.
TEST_F(RenderScreenTest, RequestsAreRecordedWithoutAWindow) {
  Screen& screen = engine->screen();
  EXPECT_EQ(screen.width(), 1280);
  EXPECT_EQ(screen.height(), 720);
  screen.SetOrientation(ScreenOrientation::Portrait);
  screen.SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(screen.orientation(), ScreenOrientation::LandscapeLeft);
  // Both requests count, although the second replaced the first as the current orientation.
  EXPECT_EQ(screen.orientationRequests(), 2);
  // Read before any request, so this is the starting value.
  EXPECT_EQ(screen.sleepTimeout(), SleepTimeout::SystemSetting);
  screen.SetSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(screen.sleepTimeout(), SleepTimeout::NeverSleep);
  EXPECT_FALSE(screen.fullScreen());
  screen.SetFullScreen(true);
  EXPECT_TRUE(screen.fullScreen());
}

}  // namespace
}  // namespace ty
