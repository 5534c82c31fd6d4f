// The parental gate: only the written number typed on its keypad passes; a
// wrong digit and the close button close it.
#include "platform/services/ParentalGate.h"

#include <set>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/services/Device.h"
#include "tests/platform/ServicesSupport.h"

namespace ty::test {
namespace {

class ServicesGateTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Device::ForgetOpenedURLs();
    // A game button under the dialog, covering the whole screen.
    OpenScene("GateGame", [this](Scene& s) {
      GameObject* canvas = s.CreateObject("GameCanvas");
      canvas->AddComponent<RectTransform>();
      canvas->AddComponent<Canvas>();
      GameObject* b = s.CreateObject("GameBtn", canvas);
      auto* rt = b->AddComponent<RectTransform>();
      // Anchors in opposite corners with no extra size stretch the button over its canvas, so a
      // tap that gets through the dialog raises gameClicks.
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->sizeDelta = {0, 0};
      b->AddComponent<Image>();
      b->AddComponent<Button>()->onClick.AddListener([this] { ++gameClicks; });
    });
  }
  // Opens the gate with callbacks that only count, so tests can see that exactly one of them ran.
  // The frame is needed before any key is tapped, because the keys have no positions until layout
  // has run. A failed ASSERT here leaves only this helper, not the calling test.
  void Ask() {
    ParentalGate::Request([this] { ++passed; }, [this] { ++cancelled; });
    ASSERT_TRUE(ParentalGate::Showing());
    engine->Frame();  // laid out
  }
  void Key(char digit) { Tap(std::string("GateKey") + digit); }
  // Types the number the gate shows, as a grown-up reading it would.
  void TypeAnswer() {
    for (char c : ParentalGate::Answer()) Key(c);
  }
  // A digit that is not the next one wanted.
  char Wrong() {
    // The number of digits entered so far is also the index of the next one wanted, so this needs
    // an open gate. With answer 492 and one digit entered the wanted digit is 9, which wraps to 0;
    // a wanted 4 gives 5.
    const char want = ParentalGate::Answer()[static_cast<size_t>(ParentalGate::Entered())];
    return want == '9' ? '0' : static_cast<char>(want + 1);
  }
  std::string Words() {
    GameObject* g = GameObject::Find("GateWords");
    return g ? g->GetComponent<Text>()->text : "";
  }

  int passed = 0, cancelled = 0, gameClicks = 0;
};

TEST_F(ServicesGateTest, TheWrittenNumberPassesOnceAndClosesTheDialog) {
  Ask();
  const std::string answer = ParentalGate::Answer();
  ASSERT_EQ(answer.size(), 3u);
  EXPECT_NE(answer[0], '0');
  EXPECT_EQ(Words(), ParentalGate::InWords(answer));
  // The dialog covers the game (a corner of its dim layer, clear of the keys).
  engine->input().InjectPointerDown(0, {5, 5});
  engine->Frame();
  engine->input().InjectPointerUp(0);
  engine->Frame();
  EXPECT_EQ(gameClicks, 0);
  EXPECT_TRUE(ParentalGate::Showing());
  Key(answer[0]);
  Key(answer[1]);
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(ParentalGate::Entered(), 2);
  Key(answer[2]);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(ParentalGate::Showing());
  // The gate reports itself closed at once, but its objects are looked up only after another
  // frame, which gives their removal time to happen.
  engine->Frame();
  EXPECT_EQ(GameObject::Find("GateKey1"), nullptr);
}

// Tries the wrong digit at each position: for position 2, two right digits come first. The gate
// must close on that very digit, without waiting for the rest of the number.
TEST_F(ServicesGateTest, AWrongDigitClosesTheGate) {
  for (int at = 0; at < ParentalGate::kDigits; ++at) {
    SCOPED_TRACE(at);
    passed = cancelled = 0;
    Ask();
    const std::string answer = ParentalGate::Answer();
    for (int i = 0; i < at; ++i) Key(answer[static_cast<size_t>(i)]);
    Key(Wrong());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(passed, 0);
    EXPECT_FALSE(ParentalGate::Showing());
    engine->Frame();
  }
}

TEST_F(ServicesGateTest, EachOpeningAsksForANewNumber) {
  std::set<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    Ask();
    seen.insert(ParentalGate::Answer());
    ParentalGate::Cancel();
    engine->Frame();
  }
  // Numbers may repeat by chance, so two repeats in twelve openings are tolerated. Three digits
  // without a leading zero leave 900 possible numbers, which makes more repeats very unlikely.
  EXPECT_GE(seen.size(), 10u);
  EXPECT_EQ(ParentalGate::InWords("725"), "seven, two, five");
  EXPECT_EQ(ParentalGate::InWords("100"), "one, zero, zero");
}

TEST_F(ServicesGateTest, TheCloseButtonCancels) {
  Ask();
  Key(ParentalGate::Answer()[0]);
  Tap("GateClose");
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(passed, 0);
  EXPECT_FALSE(ParentalGate::Showing());
  engine->Frame();
  EXPECT_EQ(GameObject::Find("GateClose"), nullptr);
  // The same button that the dialog covered must react again, which shows that no invisible layer
  // stays behind to swallow taps.
  Tap("GameBtn");
  EXPECT_EQ(gameClicks, 1);
}

TEST_F(ServicesGateTest, SwitchedOffItPassesAtOnceWithoutADialog) {
  Set("gate.enabled", "0");
  ParentalGate::Request([this] { ++passed; }, [this] { ++cancelled; });
  // The callback has run by the time Request returns, so callers must be ready for it to fire
  // inside the call.
  EXPECT_EQ(passed, 1);
  EXPECT_FALSE(ParentalGate::Showing());
  engine->Frame();
  EXPECT_EQ(GameObject::Find("ParentalGate"), nullptr);
}

TEST_F(ServicesGateTest, ANewRequestReplacesTheOpenOneWithANewNumber) {
  Ask();
  Key(ParentalGate::Answer()[0]);
  int second = 0;
  // The cancel callback is optional and left out here. Replacing the open request cancels it, and
  // the digit already typed for the old number must not count towards the new one.
  ParentalGate::Request([&] { ++second; });
  EXPECT_EQ(cancelled, 1);  // the first one is told
  EXPECT_EQ(ParentalGate::Entered(), 0);
  TypeAnswer();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(passed, 0);
}

TEST_F(ServicesGateTest, ItStaysOpenAcrossASceneChange) {
  Ask();
  // The new scene is empty, so the dialog can't depend on objects of the scene in which it was
  // opened, and its callbacks must survive the change too.
  OpenScene("GateOther", [](Scene&) {});
  EXPECT_TRUE(ParentalGate::Showing());
  engine->Frame();
  TypeAnswer();
  EXPECT_EQ(passed, 1);
}

TEST_F(ServicesGateTest, LinksOpenOnlyAfterTheGate) {
  LogCapture log;
  std::vector<bool> done;
  Device::OpenURL("market://details?id=com.truckyard.kids",
                  [&](bool opened) { done.push_back(opened); });
  // The log line is written when the link is requested, before the gate has decided. It is
  // therefore no proof that a link opened; the count and the callback are.
  EXPECT_TRUE(log.Contains("Opening URL: market://details?id=com.truckyard.kids"));
  EXPECT_EQ(Device::OpenedURLCount(), 0);
  engine->Frame();
  Key(Wrong());
  EXPECT_EQ(done, std::vector<bool>{false});
  EXPECT_EQ(Device::OpenedURLCount(), 0);

  Device::OpenURL("https://example.org/privacy", [&](bool opened) { done.push_back(opened); });
  engine->Frame();
  TypeAnswer();
  // The vector keeps the refusal from the first link, so the pair shows one answer for each
  // request, in order.
  EXPECT_EQ(done, (std::vector<bool>{false, true}));
  EXPECT_EQ(Device::LastOpenedURL(), "https://example.org/privacy");
  EXPECT_EQ(Device::OpenedURLCount(), 1);
}

}  // namespace
}  // namespace ty::test
