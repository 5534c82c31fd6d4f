// The fixture scene from scenes/ (sprites, a jointed car, a hanging crate, a
// rope line, sparkles, UI text, a filled ring and a button) opens, runs and
// draws the colours where its pictures are.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class FixtureSceneTest : public test::EngineTest {};

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(Renderer& r, int x, int yFromTop) {
  uint32_t px = 0;
  SDL_Rect one{x, yFromTop, 1, 1};
  SDL_RenderReadPixels(r.sdl(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
  return {static_cast<int>(px & 0xff), static_cast<int>((px >> 8) & 0xff), static_cast<int>((px >> 16) & 0xff)};
}

TEST_F(FixtureSceneTest, OpensRunsAndDrawsItsPictures) {
  std::string error;
  ASSERT_TRUE(engine->OpenScene("Fixture", &error)) << error;
  Vec3 carStart = GameObject::Find("Car")->transform().position();
  engine->RunFrames(60);
  // The driven back wheel (negative motor speed) moves the car to the right.
  EXPECT_GT(GameObject::Find("Car")->transform().position().x, carStart.x + 0.3f);

  engine->RequestRender();
  engine->Frame();
  Renderer& r = engine->renderer();
  Rgb sky = PixelAt(r, 20, 300);
  EXPECT_GT(sky.b, 200);
  EXPECT_GT(sky.b, sky.r);
  Rgb dirt = PixelAt(r, 40, 690);
  EXPECT_GT(dirt.r, dirt.b + 40);  // earthy brown

  // The car body: yellow somewhere around its position on screen.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vec2 car = cam->WorldToScreenPoint(GameObject::Find("Car")->transform().position());
  bool yellow = false;
  for (int dx = -60; dx <= 60 && !yellow; dx += 4)
    for (int dy = -30; dy <= 30 && !yellow; dy += 4) {
      Rgb p = PixelAt(r, static_cast<int>(car.x) + dx, 720 - static_cast<int>(car.y) + dy);
      yellow = p.r > 220 && p.g > 160 && p.b < 90;
    }
  EXPECT_TRUE(yellow) << "no yellow car body near its position";

  // The goal ring is filled two thirds: green on its right side, at the top right.
  bool green = false;
  for (int x = 1200; x <= 1250 && !green; x += 2) {
    Rgb p = PixelAt(r, x, 100);
    green = p.g > 180 && p.r < 140 && p.b < 160;
  }
  EXPECT_TRUE(green) << "no filled ring at the top right";
}

}  // namespace
}  // namespace ty
