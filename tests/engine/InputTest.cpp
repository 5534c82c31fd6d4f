// Keys, axes and pointers, from injected input and from SDL's own events.
#include <SDL2/SDL.h>

#include <csignal>
#include <set>

#include "engine/ui/EventQueue.h"
#include "tests/engine/UIFixture.h"

namespace ty::test {
namespace {

// Feeds input in two ways: Key and the Inject calls go straight to the engine's input, while Push
// goes through SDL's event queue. Either way the tests read the result after the next Frame.
class InputTest : public UITest {
 protected:
  void Key(const char* name, bool down) { input().InjectKey(name, down); }
  // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
  // number on error. SDL copies the event, so a local one will do.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Fills in the keycode but leaves the scancode at zero, so the key has to be recognised by its
  // keycode.
  static SDL_Event KeyEvent(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
  static SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Fills the button part of the event, so it suits presses and releases but not motion. The which
  // value names the device; SDL_TOUCH_MOUSEID there marks a mouse event that SDL made from a
  // touch.
  static SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
};

// Opposite directions cancel, and two keys for one direction count once: A with Right and D gives
// 0, not 1.
TEST_F(InputTest, ArrowsAndWasdMakeRawAxes) {
  struct Case {
    std::vector<const char*> held;
    float h, v;
  } cases[] = {
      {{}, 0, 0},
      {{"Left"}, -1, 0},
      {{"d"}, 1, 0},
      {{"Left", "Right"}, 0, 0},
      {{"A", "Right", "D"}, 0, 0},
      {{"W"}, 0, 1},
      {{"Down", "a"}, -1, -1},
      {{"Up", "S"}, 0, 0},
      {{"Space", "Escape"}, 0, 0},
  };
  OpenScene("Axes", [](Scene&) {});
  for (const auto& c : cases) {
    std::string label;
    for (auto* k : c.held) label += std::string(k) + " ";
    SCOPED_TRACE(label);
    for (auto* k : c.held) Key(k, true);
    engine->Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.h);
    EXPECT_EQ(Input::GetAxis("Vertical"), c.v);
    // Letting go and checking for zero keeps a held key from leaking into the next case.
    for (auto* k : c.held) Key(k, false);
    engine->Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  }
  // An axis name that is not known reads as zero.
  EXPECT_EQ(Input::GetAxisRaw("Sideways"), 0);
}

TEST_F(InputTest, KeyDownAndUpHoldOnlyForTheirFrame) {
  OpenScene("Keys", [](Scene&) {});
  Key("Escape", true);
  engine->Frame();
  EXPECT_TRUE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKey("escape"));  // names compare without case
  EXPECT_TRUE(Input::BackKey());
  // With no new input the press is over but the key is still held.
  engine->Frame();
  EXPECT_FALSE(Input::GetKeyDown("Escape"));
  EXPECT_TRUE(Input::GetKey("Escape"));
  EXPECT_FALSE(Input::GetKeyUp("Escape"));
  Key("Escape", false);
  engine->Frame();
  EXPECT_TRUE(Input::GetKeyUp("Escape"));
  EXPECT_FALSE(Input::GetKey("Escape"));
  EXPECT_FALSE(Input::BackKey());
  // A tap within one frame still shows as down and up.
  Key("Space", true);
  Key("Space", false);
  engine->Frame();
  EXPECT_TRUE(Input::GetKeyDown("Space"));
  EXPECT_TRUE(Input::GetKeyUp("Space"));
  // Held follows the last event, while down and up are remembered separately for the frame.
  EXPECT_FALSE(Input::GetKey("Space"));
}

TEST_F(InputTest, SdlKeyEventsUseSdlNamesIgnoreRepeatsAndMapBack) {
  OpenScene("SdlKeys", [](Scene&) {});
  Push(KeyEvent(SDLK_LEFT, true));
  engine->Frame();
  EXPECT_TRUE(Input::GetKeyDown("Left"));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  Push(KeyEvent(SDLK_LEFT, true, true));  // auto-repeat is not a new press
  engine->Frame();
  EXPECT_FALSE(Input::GetKeyDown("Left"));
  EXPECT_TRUE(Input::GetKey("Left"));
  Push(KeyEvent(SDLK_LEFT, false));
  // Comes in the same frame as the release above, so both must be handled in one read of the
  // queue.
  Push(KeyEvent(SDLK_AC_BACK, true));  // a phone's back button
  engine->Frame();
  EXPECT_FALSE(Input::GetKey("Left"));
  EXPECT_TRUE(Input::BackKey());
}

TEST_F(InputTest, FingersGetSmallIdsAndSynthesisedDuplicatesAreIgnored) {
  OpenScene("Touch", [](Scene&) {});
  // SDL's finger ids 100 and 200 become pointers 1 and 2, in the order they came down.
  Push(Finger(SDL_FINGERDOWN, 7, 100, 0.25f, 0.5f));
  Push(Finger(SDL_FINGERDOWN, 7, 200, 0.75f, 0.25f));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 320, 360));   // the finger again, as a mouse
  Push(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.5f, 0.5f));  // the mouse again, as a finger
  engine->Frame();
  const Input& in = input();
  ASSERT_NE(in.Pointer(1), nullptr);
  ASSERT_NE(in.Pointer(2), nullptr);
  // Neither synthesised event may take a new id or press the mouse, which is pointer 0.
  EXPECT_EQ(in.Pointer(3), nullptr);
  EXPECT_FALSE(in.Pointer(0) && in.Pointer(0)->held);
  // Pixels with the origin at the bottom left.
  EXPECT_NEAR(in.Pointer(1)->position.x, 320, 1e-3);
  EXPECT_NEAR(in.Pointer(1)->position.y, 360, 1e-3);
  // On a 1280 by 720 screen, 0.75 across is 960, and 0.25 from the top is 0.75 from the bottom, or
  // 540.
  EXPECT_NEAR(in.Pointer(2)->position.x, 960, 1e-3);
  EXPECT_NEAR(in.Pointer(2)->position.y, 540, 1e-3);
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_TRUE(Input::AnyPointerDown());

  Push(Finger(SDL_FINGERUP, 7, 100, 0.25f, 0.5f));
  engine->Frame();
  EXPECT_FALSE(Input::AnyPointerDown());
  // A finger counts as mouse button 0, so game code for the mouse works with touch as well.
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // SDL's finger 300 becomes pointer 1, while the finger still down keeps pointer 2.
  Push(Finger(SDL_FINGERDOWN, 7, 300, 0.1f, 0.1f));  // the freed id is handed out again
  engine->Frame();
  ASSERT_NE(in.Pointer(1), nullptr);
  EXPECT_TRUE(in.Pointer(1)->held);
  EXPECT_NEAR(in.Pointer(1)->position.y, 720 - 72, 1e-3);
  EXPECT_TRUE(in.Pointer(2)->held);

  // Without a window, mouse coordinates are pixels, flipped to y up.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 100, 200));
  engine->Frame();
  ASSERT_NE(in.Pointer(0), nullptr);
  EXPECT_TRUE(in.Pointer(0)->held);
  EXPECT_NEAR(in.Pointer(0)->position.x, 100, 1e-3);
  // 200 from the top of a 720 pixel screen is 520 from the bottom.
  EXPECT_NEAR(in.Pointer(0)->position.y, 520, 1e-3);
}

TEST_F(InputTest, PointerWentDownOnlyInThePressFrame) {
  OpenScene("Press", [](Scene&) {});
  input().InjectPointerDown(0, {10, 20});
  engine->Frame();
  EXPECT_TRUE(Input::AnyPointerDown());
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{10, 20}));
  input().InjectPointerMove(0, {30, 40});
  engine->Frame();
  EXPECT_FALSE(Input::AnyPointerDown());
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The press position stays where the pointer went down, while its position follows the move.
  EXPECT_EQ(input().Pointer(0)->pressPosition, (Vec2{10, 20}));
  input().InjectPointerUp(0);  // where it last was
  engine->Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(input().Pointer(0)->position, (Vec2{30, 40}));
  // Injected just before the events are read (as the script runner does) still counts.
  engine->beforeFrame = [&] { input().InjectPointerDown(4, {1, 1}); };
  engine->Frame();
  engine->beforeFrame = nullptr;
  EXPECT_TRUE(Input::AnyPointerDown());
  EXPECT_EQ(Input::touchCount(), 1);
}

// Each case holds finger 1 through 20 idle frames, makes one change, then checks that frame and
// the next. That catches an edge that is missed after idling as well as one that lingers.
TEST_F(InputTest, PointerChangesAfterIdleFramesShowInTheirFrameOnly) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(Input&);
    bool wentDown, wentUp;
    // A finger counts as a touch through its release frame, so lifting the one finger gives 1 here
    // and 0 in the frame after. A hovering mouse adds no touch.
    int touches;       // in the frame of the change
    int touchesAfter;  // in the frame after it
  };
  const Case cases[] = {
      {"nothing", [](Input&) {}, false, false, 1, 1},
      {"a second finger down",
       [](Input& in) {
         in.InjectPointerDown(2, {50, 50});
       },
       true, false, 2, 2},
      {"the finger up", [](Input& in) { in.InjectPointerUp(1); }, false, true, 1, 0},
      {"the finger moved",
       [](Input& in) {
         in.InjectPointerMove(1, {70, 80});
       },
       false, false, 1, 1},
      {"the mouse hovering",
       [](Input& in) {
         in.InjectPointerMove(0, {5, 5});
       },
       false, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenScene("Idle", [](Scene&) {});
    input().InjectPointerDown(1, {10, 10});  // a finger held down all along
    engine->RunFrames(20);
    // The first press must have passed by now, or it could be taken for the change under test.
    ASSERT_FALSE(Input::AnyPointerDown());
    c.change(input());
    engine->Frame();
    EXPECT_EQ(Input::AnyPointerDown(), c.wentDown);
    EXPECT_EQ(Input::GetMouseButtonDown(0), c.wentDown);
    EXPECT_EQ(Input::GetMouseButtonUp(0), c.wentUp);
    EXPECT_EQ(Input::touchCount(), c.touches);
    engine->Frame();
    EXPECT_FALSE(Input::AnyPointerDown());
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount(), c.touchesAfter);
    // Both fingers are released whatever the case did, even if finger 2 was never down, and the
    // extra frame uses up the release before the next case.
    input().InjectPointerUp(1);
    input().InjectPointerUp(2);
    engine->Frame();
  }
}

TEST_F(InputTest, SdlEventsCountInTheFrameTheyCameAfterAnyRunOfIdleFrames) {
  OpenScene("Idle", [](Scene&) {});
  // Headless frames read SDL's queue only when something was added (and
  // every few frames whatever the count): no run of idle frames may hide
  // an event, however many come at once.
  const SDL_Keycode keys[] = {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f, SDLK_g,
                              SDLK_h, SDLK_i, SDLK_j, SDLK_k, SDLK_l, SDLK_m, SDLK_n,
                              SDLK_o, SDLK_p, SDLK_q, SDLK_r, SDLK_s, SDLK_t};
  // An event may arrive at any point between two of the regular reads, so the idle runs range from
  // none to 40 frames.
  for (int idle : {0, 1, 14, 15, 16, 17, 31, 40}) {
    SCOPED_TRACE(std::to_string(idle) + " idle frames");
    for (int i = 0; i < idle; ++i) engine->Frame();
    // Twenty presses are queued together, and the single frame after them must see them all.
    for (SDL_Keycode k : keys) Push(KeyEvent(k, true));
    engine->Frame();
    for (SDL_Keycode k : keys)
      EXPECT_TRUE(Input::GetKeyDown(SDL_GetKeyName(k))) << SDL_GetKeyName(k);
    for (SDL_Keycode k : keys) Push(KeyEvent(k, false));
    engine->Frame();
    // The last and first keys of the batch stand for the rest, showing that the releases were read
    // to the end.
    EXPECT_TRUE(Input::GetKeyUp("t"));
    EXPECT_FALSE(Input::GetKey("a"));
  }
  // The quit event must also be noticed in its own frame after an idle run.
  for (int i = 0; i < 7; ++i) engine->Frame();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  engine->Frame();
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(InputTest, AnInterruptQuitsAHeadlessRunWithinAFewFrames) {
  OpenScene("Interrupted", [](Scene&) {});
  for (int i = 0; i < 5; ++i) engine->Frame();
  struct sigaction now {};
  // A null new action changes nothing and just reads the handler now in place.
  sigaction(SIGINT, nullptr, &now);
  // Under the default action the signal would end the test process, and if ignored it would never
  // become a quit event, so the test runs only when another handler is installed.
  if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN)
    GTEST_SKIP() << "SDL did not take the interrupt signal";
  // The signal adds nothing to the queue by itself, so a check for added events cannot see it; the
  // regular pump has to find it.
  raise(SIGINT);  // SDL notes it; a pump turns it into a quit event
  int frames = 0;
  // The cap of 100 frames makes a missed signal fail the test rather than loop for ever.
  while (!engine->quitRequested() && frames < 100) {
    engine->Frame();
    ++frames;
  }
  EXPECT_TRUE(engine->quitRequested());
  // The signal may land just after a pump, so a full interval between pumps is the longest wait
  // allowed.
  EXPECT_LE(frames, static_cast<int>(EventQueue::kHeadlessPumpFrames));
}

}  // namespace
}  // namespace ty::test
