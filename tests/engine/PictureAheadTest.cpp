// Pictures made ahead on the worker for a scene about to open: what the
// scene's file shows first, used whole whether asked for while still being
// made or after, dropped when that scene is not the one opened, and a broken
// picture still reported once when it is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ScenePictures.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/engine/UIFixture.h"

namespace ty {
namespace {

// Hands plans of pictures to the texture cache's worker with MakeAhead, then asks for those
// pictures by drawing or through Picture. The plans are read from a loaded scene or panel, or
// written out by hand. What the cache did is judged by the change in rasterizations() and by
// madeAheadWaiting(). The cache is reached through TextureCache::Get(), so tests that draw the
// same picture twice clear it between passes.
class PictureAheadTest : public test::RenderFixture {
 protected:
  // Repeats a bounded wait until WaitAhead returns true. A test that leaves this out asks for its
  // picture while the worker may still be busy with it.
  static void Finish() {
    while (!TextureCache::Get().WaitAhead(100)) {
    }
  }
};

TEST_F(PictureAheadTest, MadeAheadItIsDrawnWholeAndNotMadeAgain) {
  struct Case {
    const char* name;
    bool askedWhileMaking;
  };
  for (const Case& c : {Case{"asked at once", true}, Case{"asked once made", false}}) {
    SCOPED_TRACE(c.name);
    TextureCache& cache = TextureCache::Get();
    // Both passes draw the same picture at the same size, so without this the second would find
    // the first one's texture and rasterise nothing.
    cache.Clear();
    OpenScene(std::string("Halves ") + c.name, [](Scene& s) {
      AddCamera(s);
      AddSprite(s, "Sprite", "fixture/halves", {0, 0, 0}, {4, 4});
    });
    // The plan is read from the objects as loaded; here the open scene's.
    std::vector<TextureCache::Made> plan = FirstFramePictures(engine->activeScene());
    ASSERT_EQ(plan.size(), 1u);
    int w = 0, h = 0;
    // The view is built by hand to match the camera: 10 units fill the height, so 720 pixels give
    // 72 per unit and the 4-unit sprite covers 288.
    ASSERT_TRUE(GameObject::Find("Sprite")->GetComponent<SpriteRenderer>()->PictureSize(
        WorldView{engine->renderer().height() / 10.0f,
                  {},
                  static_cast<float>(engine->renderer().width()),
                  static_cast<float>(engine->renderer().height())},
        w, h));
    EXPECT_EQ(plan[0].path, "fixture/halves");
    EXPECT_EQ(plan[0].w, w);
    EXPECT_EQ(plan[0].h, h);

    // Read before MakeAhead, so the difference covers the worker's picture as well as one made by
    // Draw; a second rasterisation would make it 2.
    const int64_t before = cache.rasterizations();
    cache.MakeAhead("Halves", plan);
    if (!c.askedWhileMaking) Finish();
    Draw();
    EXPECT_TRUE(test::Near(At({-1, 0}), Color{1, 0, 0, 1})) << test::Describe(At({-1, 0}));
    EXPECT_TRUE(test::Near(At({1, 0}), Color{0, 0, 1, 1})) << test::Describe(At({1, 0}));
    EXPECT_EQ(cache.rasterizations() - before, 1) << "made again instead of taken";
    EXPECT_EQ(cache.madeAheadWaiting(), 0u);
  }
}

TEST_F(PictureAheadTest, AHiddenPanelsPicturesAreMadeAsItWillShowThem) {
  for (bool holderOn : {true, false}) {
    SCOPED_TRACE(holderOn ? "panel under a shown holder" : "panel under a hidden holder");
    TextureCache& cache = TextureCache::Get();
    cache.Clear();
    OpenScene(std::string("Panel ") + (holderOn ? "on" : "off"), [holderOn](Scene& s) {
      GameObject* canvas = test::MakeCanvas(s, "Canvas");
      GameObject* holder =
          test::MakeRect(s, "Holder", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-400, -300}});
      // Both rects are set by fractions of their parent, so the picture's size has to be worked
      // out down from the canvas although the panel is switched off.
      GameObject* panel = test::MakeRect(
          s, "Panel", holder, {{0.1f, 0.4f}, {0.9f, 0.6f}, {0.5f, 0.5f}, {30, 0}, {0, 0}});
      UIBuild::AddImage(panel, "fixture/halves", Color::White(), false);
      panel->SetActive(false);
      holder->SetActive(holderOn);
    });
    GameObject* panel = engine->activeScene().FindByName("Panel", false);
    ASSERT_NE(panel, nullptr);
    std::vector<TextureCache::Made> plan = PanelPictures(*panel);
    if (!holderOn) {
      EXPECT_TRUE(plan.empty()) << "a panel that cannot show was planned";
      continue;
    }
    ASSERT_EQ(plan.size(), 1u);
    const int64_t before = cache.rasterizations();
    cache.MakeAhead("Panel on", plan);
    Finish();
    panel->SetActive(true);
    engine->RequestRender();
    engine->Frame();
    EXPECT_EQ(cache.rasterizations() - before, 1) << "made again at another size than planned";
  }
}

TEST_F(PictureAheadTest, WorkForAnotherSceneIsDropped) {
  TextureCache& cache = TextureCache::Get();
  cache.MakeAhead("A", {{"fixture/red", 40, 40}, {"fixture/blue", 40, 40}});
  cache.MakeAhead("B", {{"fixture/green", 40, 40}});
  // The request for B replaces A's two pictures, leaving 1 waiting and not 3.
  EXPECT_EQ(cache.madeAheadWaiting(), 1u) << "what was asked for A is still held";
  cache.NoteSceneChange("C");
  EXPECT_EQ(cache.madeAheadWaiting(), 0u) << "B was not opened, yet its picture is held";
  // Lets work already under way for A or B end first, so that a late rasterisation cannot fall
  // into the count below.
  Finish();
  const int64_t before = cache.rasterizations();
  // Had A's red picture been kept, this request would have cost no rasterisation.
  EXPECT_NE(cache.Picture("fixture/red", 40, 40), nullptr);
  EXPECT_EQ(cache.rasterizations() - before, 1);
}

TEST_F(PictureAheadTest, ABrokenPictureMadeAheadIsStillReportedOnce) {
  TextureCache& cache = TextureCache::Get();
  // Starts before MakeAhead, so an error line written while the picture is being made is counted
  // too.
  test::LogCapture log;
  cache.MakeAhead("S", {{"fixture/broken", 40, 40}});
  Finish();
  EXPECT_EQ(cache.Picture("fixture/broken", 40, 40), nullptr);
  EXPECT_EQ(cache.Picture("fixture/broken", 40, 40), nullptr);
  int errors = 0;
  for (auto& [level, text] : log.lines)
    if (level == LogLevel::Error &&
        text.find("broken picture \"fixture/broken\"") != std::string::npos)
      ++errors;
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace ty
