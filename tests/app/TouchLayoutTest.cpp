// Every screen a child can press, laid out at four window shapes from 4:3 to
// 20:9: each scene file in scenes/ (so levels added later are checked too),
// with the bottom banner the ad manager asks for, and the stand-ins' own
// dialogs. Targets are read from the state dump and measured by the rules
// of TouchTargets.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "ads/MobAdsNetwork.h"
#include "engine/automation/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TouchTargets.h"
#include "engine/ui/UISystem.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/ConsentDialog.h"
#include "platform/services/ParentalGate.h"
#include "tests/support/TestEngine.h"

namespace ty::test {
namespace {

namespace TT = TouchTargets;

struct ScreenSize {
  int w, h;
};
constexpr ScreenSize kSizes[] = {{1024, 768}, {1280, 720}, {1920, 1080}, {2400, 1080}};

std::string SizeName(const ScreenSize& s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h);
}

Rect RectOf(const json& j) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

// Distance between the edges of two rectangles (0 when they touch or overlap).
float Gap(const Rect& a, const Rect& b) {
  const float dx = std::max({0.0f, b.x - (a.x + a.w), a.x - (b.x + b.w)});
  const float dy = std::max({0.0f, b.y - (a.y + a.h), a.y - (b.y + b.h)});
  return std::sqrt(dx * dx + dy * dy);
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f &&
         b.y < a.y + a.h - 0.5f;
}
bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.w <= outer.x + outer.w + 0.5f &&
         inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

Canvas* RootCanvas(const GameObject* g) {
  UILayout l;
  Canvas* c = nullptr;
  return g && ComputeUILayout(g, l, &c) ? c : nullptr;
}

struct Target {
  std::string name, path;
  Rect hit, drawn;
  TT::Kind kind = TT::Kind::Control;
};

std::vector<std::string> SceneFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(TRUCKYARD_SOURCE_DIR "/scenes"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TouchLayoutTest : public EngineTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void Start() {
    EngineConfig cfg;
    cfg.width = GetParam().w;
    cfg.height = GetParam().h;
    StartEngine(cfg);
  }

  float Mm(float pixels) const { return TT::PixelsToMm(pixels, static_cast<float>(GetParam().h)); }

  // The banner's size and place as the start-up scene sets the ad manager up.
  void ReadBannerSetUp() {
    Start();
    std::string error;
    ASSERT_TRUE(engine->OpenScene("StartUp", &error)) << error;
    ASSERT_TRUE(MobAdsNetwork::instance);
    bannerSize_ = MobAdsNetwork::instance->_bannerType == AdSizes::SmartBanner
                      ? ads::AdSize::SmartBanner()
                      : ads::AdSize::Banner();
    bannerPosition_ = MobAdsNetwork::instance->_bannerPosition;
  }
  void ShowBanner() {
    ads::CreateBannerCanvas(bannerSize_, bannerPosition_, [] {})->SetActive(true);
  }
  ads::AdSize bannerSize_ = ads::AdSize::Banner();
  ads::AdPosition bannerPosition_ = ads::AdPosition::Bottom;

  // All problems of the screen as it is now, one per line.
  std::string Check(const std::string& what) {
    const json dump = DumpState(*engine);
    const bool modal = engine->ui().ModalShowing();
    std::vector<Target> targets;
    std::optional<Rect> banner;
    std::ostringstream out;
    const Rect screen{0, 0, static_cast<float>(GetParam().w), static_cast<float>(GetParam().h)};
    for (const char* list : {"objects", "persistent"}) {
      for (const json& o : dump[list]) {
        if (!o.contains("ui") || !o["activeInHierarchy"].get<bool>()) continue;
        const std::string path = o["path"];
        const json& ui = o["ui"];
        const Rect hit = RectOf(ui["screenRect"]);
        if (o["name"] == "BannerAd") {
          banner = hit;
          continue;  // the ad itself is measured against, not as a control
        }
        // Pictures keep their own shape unless drawn as flat colour.
        for (const json& c : o["components"]) {
          if (c["type"] != "Image") continue;
          const json& f = c["fields"];
          const std::string sprite = f.value("sprite", "");
          if (sprite.empty() || sprite.front() == '<' || f.value("preserveAspect", false) ||
              f.value("type", "Simple") != "Simple" || hit.w < 1 || hit.h < 1)
            continue;
          const float own = PictureAspect(sprite);
          const float drawn = ui["size"][0].get<float>() / ui["size"][1].get<float>();
          if (std::fabs(drawn / own - 1) > TT::kMaxAspectError)
            out << "  " << path << ": picture " << sprite << " drawn at " << drawn
                << " width/height, its own is " << own << "\n";
        }
        if (!ui["pointerTarget"].get<bool>()) continue;
        Target t;
        t.name = o["name"];
        t.path = path;
        t.hit = hit;
        t.drawn = ui.contains("drawnRect") ? RectOf(ui["drawnRect"]) : hit;
        t.kind = TT::KindOfTag(o["tag"].get<std::string>());
        targets.push_back(t);
      }
    }
    // Only what a finger can reach counts: under an open dialog, the dialog.
    std::vector<Target> live;
    for (const Target& t : targets) {
      Component* h = engine->ui().HandlerAt(t.hit.Center());
      if (h && ObjectPath(h->gameObject()) == t.path) {
        live.push_back(t);
        const float edge = std::min(
            {t.hit.x, t.hit.y, screen.w - t.hit.x - t.hit.w, screen.h - t.hit.y - t.hit.h});
        if (Mm(edge) + 0.05f < TT::kMinEdgeMm && !Contains(t.hit, screen))
          out << "  " << t.path << " is " << Mm(edge) << " mm from the screen's edge\n";
        continue;
      }
      if (modal) continue;  // behind the dialog
      // Behind a popup: a picture of another canvas, drawn over this one.
      GameObject* top = engine->ui().Raycast(t.hit.Center());
      if (!h && top && RootCanvas(top) != RootCanvas(GameObject::Find(t.name))) continue;
      out << "  " << t.path << " is covered by "
          << (h ? ObjectPath(h->gameObject()) : std::string("something that takes no press"))
          << "\n";
    }
    for (const Target& t : live) {
      const float side = Mm(std::min(t.drawn.w, t.drawn.h));
      if (side + 0.05f < TT::MinMm(t.kind))
        out << "  " << t.path << " is " << side << " mm, a "
            << TT::KindName(t.kind) << " needs " << TT::MinMm(t.kind)
            << " mm\n";
      if (banner && !modal && Mm(Gap(t.hit, *banner)) + 0.05f < TT::kMinGapMm)
        out << "  " << t.path << " is " << Mm(Gap(t.hit, *banner)) << " mm from the banner\n";
    }
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j) {
        const Target &a = live[i], &b = live[j];
        // A button on a pressable surface (an ad's close on its picture).
        if (Contains(a.hit, b.hit) || Contains(b.hit, a.hit)) continue;
        if (Overlap(a.hit, b.hit))
          out << "  " << a.path << " overlaps " << b.path << "\n";
        else if (Mm(Gap(a.hit, b.hit)) + 0.05f < TT::kMinGapMm)
          out << "  " << a.path << " is " << Mm(Gap(a.hit, b.hit)) << " mm from " << b.path << "\n";
      }
    // A level's hint picture in the world ("Text") stays clear of the goal
    // ring and of the buttons along the top. It shows only until the first
    // touch, under the control panel, whose buttons stay whole and pressable
    // over it; a 4:3 screen has no room beside a loader's panel for it.
    GameObject* hint = GameObject::Find("Text");
    auto* sprite = hint ? hint->GetComponent<SpriteRenderer>() : nullptr;
    if (sprite && sprite->IsLive() && Camera::main()) {
      const Rect b = sprite->bounds();
      const Vec2 p0 = Camera::main()->WorldToScreenPoint({b.x, b.y, 0});
      const Vec2 p1 = Camera::main()->WorldToScreenPoint({b.x + b.w, b.y + b.h, 0});
      const Rect drawn{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                       std::fabs(p1.y - p0.y)};
      std::vector<std::pair<std::string, Rect>> clear;
      for (const Target& t : live)
        if (t.path.find("/UiBtns/") != std::string::npos) clear.emplace_back(t.path, t.hit);
      Rect ring;
      if (GameObject* r = GameObject::Find("RadialBack"); r && engine->ui().ScreenRectOf(r, ring))
        clear.emplace_back("the goal ring", ring);
      for (const auto& [what, r] : clear)
        if (Overlap(drawn, r)) out << "  the hint picture covers " << what << "\n";
    }
    const std::string problems = out.str();
    return problems.empty() ? "" : what + " at " + SizeName(GetParam()) + ":\n" + problems;
  }
};

TEST_P(TouchLayoutTest, EveryScene) {
  ReadBannerSetUp();
  std::string problems;
  int checked = 0;
  for (const std::string& name : SceneFiles()) {
    Start();
    engine->settings().Set("gate.enabled", "1");
    std::string error;
    ASSERT_TRUE(engine->OpenScene(name, &error)) << error;
    ShowBanner();
    // Past the hint's and the menus' entrance tweens, short of any hand-off.
    engine->RunFrames(45);
    if (engine->activeScene().name() != name) continue;  // handed on at once
    problems += Check(name);
    ++checked;
    // Each control panel a level swaps in, on its own.
    if (GameObject* slot = GameObject::Find("Controls")) {
      std::vector<GameObject*> panels;
      for (int i = 0; i < slot->transform().childCount(); ++i)
        panels.push_back(slot->transform().GetChild(i)->gameObject());
      for (GameObject* p : panels) {
        if (p->activeSelf()) continue;
        for (GameObject* other : panels) other->SetActive(other == p);
        engine->RunFrames(2);
        problems += Check(name + " with " + p->name);
      }
    }
    // The popups a screen opens over itself, each with its own buttons: a
    // level's pause and completion popup, the menu's exit prompt (with its
    // dark layer) and privacy box.
    const std::vector<std::vector<const char*>> kPopups = {
        {"FinalPopup"}, {"ExitPopBg", "BlackTexture"}, {"PrivacyBox"}};
    for (const auto& popup : kPopups) {
      std::vector<GameObject*> shown;
      for (const char* part : popup)
        if (GameObject* g = scene().FindByName(part, false)) shown.push_back(g);
      if (shown.empty()) continue;
      for (GameObject* g : shown) g->SetActive(true);
      engine->RunFrames(2);
      problems += Check(name + " with " + popup[0]);
      for (GameObject* g : shown) g->SetActive(false);
    }
  }
  EXPECT_GE(checked, 6);
  EXPECT_TRUE(problems.empty()) << problems;
}

// The checks themselves: small screens built in code, each with one fault.
TEST_P(TouchLayoutTest, EachRuleFindsItsFault) {
  struct Control {
    const char* name;
    Vec2 pos, size;  // reference units, from the bottom left corner
    const char* tag = "";
    const char* picture = "controls/stop";
    bool button = true;
  };
  struct Case {
    const char* what;
    std::vector<Control> controls;
    const char* found;  // "" for none
  } const cases[] = {
      {"apart and big enough", {{"A", {400, 500}, {170, 170}}, {"B", {650, 500}, {170, 170}}}, ""},
      {"too close", {{"A", {400, 500}, {170, 170}}, {"B", {610, 500}, {170, 170}}}, "mm from"},
      {"overlapping", {{"A", {400, 500}, {170, 170}}, {"B", {500, 520}, {170, 170}}}, "overlaps"},
      {"a small control", {{"A", {400, 500}, {140, 140}}}, "a control needs 10 mm"},
      {"a small drive button",
       {{"Gas", {400, 500}, {240, 240}, "DriveBtn"}},
       "drive button needs 17"},
      {"a small joystick",
       {{"Joystick", {400, 500}, {300, 300}, "Joystick", "controls/joystick_back"}},
       "joystick needs 20"},
      {"at the edge", {{"A", {10, 500}, {170, 170}}}, "from the screen's edge"},
      {"a stretched picture", {{"A", {400, 500}, {340, 170}}}, "drawn at 2"},
      {"covered by a picture",
       {{"A", {400, 500}, {170, 170}}, {"Cover", {400, 500}, {300, 300}, "", "", false}},
       "is covered by"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    OpenScene("Rules", [&](Scene& s) {
      GameObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<RectTransform>();
      canvas->AddComponent<Canvas>();
      for (const Control& k : c.controls) {
        GameObject* g = s.CreateObject(k.name, canvas);
        g->tag = k.tag;
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = k.pos;
        rt->sizeDelta = k.size;
        g->AddComponent<Image>()->sprite = k.picture;
        if (k.button) g->AddComponent<Button>();
      }
    });
    engine->RunFrames(2);
    const std::string problems = Check(c.what);
    if (*c.found)
      EXPECT_NE(problems.find(c.found), std::string::npos) << problems;
    else
      EXPECT_TRUE(problems.empty()) << problems;
  }
}

// The dialogs and ads the stand-ins draw over any screen.
struct Surface {
  const char* name;
  std::function<void()> open;
};

TEST_P(TouchLayoutTest, DialogsAndAds) {
  const Surface kSurfaces[] = {
      {"the grown-ups gate", [] { ParentalGate::Request([] {}); }},
      {"the consent dialog", [] { ads::ConsentDialogView::Open([](bool) {}); }},
      {"an interstitial",
       [] { ads::AdOverlayView::Open({.kind = ads::OverlayKind::Interstitial, .closeDelay = 0}); }},
      {"a rewarded ad",
       [] { ads::AdOverlayView::Open({.kind = ads::OverlayKind::Rewarded, .closeDelay = 0}); }},
      {"an app-open ad",
       [] { ads::AdOverlayView::Open({.kind = ads::OverlayKind::AppOpen, .closeDelay = 0}); }},
  };
  std::string problems;
  for (const Surface& s : kSurfaces) {
    Start();
    engine->settings().Set("gate.enabled", "1");
    std::string error;
    ASSERT_TRUE(engine->OpenScene("MainMenu", &error)) << error;
    engine->RunFrames(2);
    s.open();
    engine->RunFrames(3);
    ASSERT_TRUE(engine->ui().ModalShowing()) << s.name;
    problems += Check(s.name);
  }
  EXPECT_TRUE(problems.empty()) << problems;
}

INSTANTIATE_TEST_SUITE_P(Shapes, TouchLayoutTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return "s" + SizeName(info.param); });

}  // namespace
}  // namespace ty::test
