/*
 * Shows a keypad dialog and runs one of two callbacks, depending on whether the number written in
 * words is tapped correctly. Request builds the dialog, or takes over the open one, stores the
 * callbacks in it and draws a number. Each key then goes to Key, which advances, passes or closes.
 * gDialog points to the open dialog and is the single source for Showing, Answer and Entered. Pass
 * and Close both take the callbacks out of the dialog before closing it and call out last.
 */
#include "platform/services/ParentalGate.h"

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchTargets.h"
#include "platform/services/ServiceUI.h"

namespace ty {

TY_REGISTER(ParentalGateDialog) {
  t.Field("answer", &ParentalGateDialog::answer);
  t.Field("entered", &ParentalGateDialog::entered);
  t.Method("Close", &ParentalGateDialog::Close);
}

namespace {

// Above every other dialog and ad overlay: an ad's click-through asks for it.
constexpr int kSortingOrder = 30000;
constexpr Color kDotEmpty{0.42f, 0.3f, 0.62f, 0.25f};
constexpr Color kDotFilled{1.0f, 0.74f, 0.1f, 1};
constexpr Color kWordsColor{0.16f, 0.12f, 0.36f, 1};

// Keys a little over the smallest target, a gap a little over the least.
constexpr float kKey = 170;
// Measured from centre to centre: 250 less the key's 170 leaves a gap of 80 units, which the
// assertion below checks at compile time.
constexpr float kKeyPitch = 250;
static_assert(kKey >= TouchTargets::MinUnits(TouchTargets::Kind::Control));
static_assert(kKeyPitch - kKey >= TouchTargets::MmToUnits(TouchTargets::kMinGapMm));
constexpr float kClose = 180;

// The open dialog, null when there is none. Request relies on it to keep a single dialog at a
// time.
Ref<ParentalGateDialog> gDialog;

// Its own source, seeded afresh each run unless gate.seed fixes it: a child
// must not learn a sequence of taps by heart.
int RandomDigit(int from) {
  static std::mt19937 gen{std::random_device{}()};
  static std::string seeded;
  if (Engine* e = Engine::Current()) {
    const std::string seed = e->settings().GetString("gate.seed", "");
    // Reseeds only when the seed text changes. Doing so on every call would restart the sequence
    // at each digit, and a second opening would repeat the first number.
    if (!seed.empty() && seed != seeded) {
      seeded = seed;
      gen.seed(static_cast<unsigned>(std::stoul(seed)));
    }
  }
  return std::uniform_int_distribution<int>(from, 9)(gen);
}

GameObject* BuildDialog() {
  using namespace ServiceUI;
  GameObject* root = MakeDialog("ParentalGate", kSortingOrder);
  if (!root) return nullptr;
  auto* dialog = root->AddComponent<ParentalGateDialog>();
  // The button callbacks capture this Ref and test it before calling in, rather than holding the
  // raw pointer.
  Ref<ParentalGateDialog> self(dialog);
  AddPicture(MakeRect(root, "GateDim", Stretched()), "", Color{0.08f, 0.06f, 0.16f, 0.8f});
  GameObject* panel = MakeRect(root, "GatePanel", Centered({0, 0}, {1320, 960}));
  AddPicture(panel, "menu/panel");
  AddLabel(MakeRect(panel, "GateTitle", {{0, 1}, {1, 1}, {0, -80}, {-480, 90}, {0.5f, 1}}),
           "For grown-ups", 60, true);
  AddLabel(MakeRect(panel, "GateAsk", {{0, 1}, {1, 1}, {0, -175}, {-480, 60}, {0.5f, 1}}),
           "Tap these numbers:", 40);
  AddLabel(MakeRect(panel, "GateWords", {{0, 1}, {1, 1}, {0, -235}, {-200, 90}, {0.5f, 1}}), "", 64,
           true, kWordsColor);
  for (int i = 0; i < ParentalGate::kDigits; ++i)
    AddPicture(MakeRect(panel, "GateDot" + std::to_string(i),
                        Centered({-100.0f + 100.0f * static_cast<float>(i), 125}, {56, 56})),
               "shapes/dot", kDotEmpty)
        ->raycastTarget = false;
  // 1 to 5 above, 6 to 9 and 0 below, as on a phone's keypad turned sideways.
  for (int k = 0; k < 10; ++k) {
    // k = 0 gives 1, k = 8 gives 9, and k = 9 wraps to 0.
    const int digit = (k + 1) % 10;
    // The column runs from -2 to 2, so x goes from -500 to 500. For k = 7 it is 7 % 5 - 2 = 0: the
    // 8 sits in the middle of the lower row.
    const float x = kKeyPitch * static_cast<float>(k % 5 - 2);
    const float y = k < 5 ? 0.0f : -kKeyPitch;
    GameObject* key =
        MakeRect(panel, "GateKey" + std::to_string(digit), Centered({x, y}, {kKey, kKey}));
    AddButton(key, "menu/gate_key", [self, digit] {
      if (self) self->Key(digit);
    });
    // The label covers the whole key, so it is left out of raycasts and the tap reaches the
    // button.
    AddLabel(MakeRect(key, "Digit", Stretched()), std::to_string(digit), 88, true, kWordsColor)
        ->raycastTarget = false;
  }
  AddButton(MakeRect(panel, "GateClose", {{1, 1}, {1, 1}, {-60, -70}, {kClose, kClose}, {1, 1}}),
            "menu/close", [self] {
              if (self) self->Close();
            });
  return root;
}

}  // namespace

// ---- ParentalGate -------------------------------------------------------------------

void ParentalGate::Request(std::function<void()> onPassed, std::function<void()> onCancelled) {
  Engine* e = Engine::Current();
  // With the gate off, onPassed runs before Request returns. Without an engine the setting cannot
  // be read, and the gate stays on.
  if (e && !e->settings().GetBool("gate.enabled", true)) {
    if (onPassed) onPassed();
    return;
  }
  if (ParentalGateDialog* d = gDialog.get()) {
    // The old callback is taken out first and called last. It may itself call Request, and must
    // then find the dialog already holding the new callbacks and number.
    std::function<void()> replaced = std::move(d->onCancelled);
    d->onPassed = std::move(onPassed);
    d->onCancelled = std::move(onCancelled);
    d->Draw();
    if (replaced) replaced();
    return;
  }
  GameObject* root = BuildDialog();
  // If the dialog cannot be built the request counts as cancelled, so the caller still hears back
  // and the link stays shut.
  if (!root) {
    if (onCancelled) onCancelled();
    return;
  }
  auto* d = root->GetComponent<ParentalGateDialog>();
  d->onPassed = std::move(onPassed);
  d->onCancelled = std::move(onCancelled);
  d->Draw();
  gDialog = Ref<ParentalGateDialog>(d);
  ServiceUI::Open(root);
  Log::Info("Parental gate shown");
}

bool ParentalGate::Showing() {
  return gDialog.get() != nullptr;
}

void ParentalGate::Cancel() {
  if (ParentalGateDialog* d = gDialog.get()) d->Close();
}

std::string ParentalGate::Answer() {
  ParentalGateDialog* d = gDialog.get();
  return d ? d->answer : "";
}

int ParentalGate::Entered() {
  ParentalGateDialog* d = gDialog.get();
  return d ? d->entered : 0;
}

std::string ParentalGate::InWords(const std::string& digits) {
  static constexpr const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                           "five", "six", "seven", "eight", "nine"};
  std::string out;
  for (char c : digits) {
    // Anything but a digit is skipped, separator included: "7a2" gives "seven, two".
    if (c < '0' || c > '9') continue;
    if (!out.empty()) out += ", ";
    out += kWords[c - '0'];
  }
  return out;
}

// ---- ParentalGateDialog -------------------------------------------------------------

void ParentalGateDialog::Draw() {
  // A three-digit number: the first digit is never 0.
  answer = std::to_string(RandomDigit(1));
  // With three digits the result lies between 100 and 999; zeros may follow the first digit.
  for (int i = 1; i < ParentalGate::kDigits; ++i) answer += std::to_string(RandomDigit(0));
  entered = 0;
  Show();
}

// Compares one tap with the digit at position entered. For "725", tapping 7 and 2 brings entered
// to 2, and 5 makes it 3, the full length, which passes. A 4 in second place closes at once.
void ParentalGateDialog::Key(int digit) {
  // Keeps the index inside answer, also while no number has been drawn and answer is empty.
  if (entered >= static_cast<int>(answer.size())) return;
  if (answer[static_cast<size_t>(entered)] != static_cast<char>('0' + digit)) {
    Log::Info("Parental gate: wrong number");
    Close();
    return;
  }
  ++entered;
  Show();
  if (entered == static_cast<int>(answer.size())) Pass();
}

// Finds the words and dots by path, so these names must match the ones BuildDialog gives. A part
// that is not found is skipped.
void ParentalGateDialog::Show() {
  if (Transform* words = transform().Find("GatePanel/GateWords"))
    if (auto* t = words->gameObject()->GetComponent<Text>())
      t->text = ParentalGate::InWords(answer);
  for (int i = 0; i < ParentalGate::kDigits; ++i)
    if (Transform* dot = transform().Find("GatePanel/GateDot" + std::to_string(i)))
      if (auto* img = dot->gameObject()->GetComponent<Image>())
        img->color = i < entered ? kDotFilled : kDotEmpty;
}

void ParentalGateDialog::Pass() {
  // Moved to a local so it no longer depends on the dialog, which is closed before the call. With
  // both members cleared, a request gets one answer, not two.
  auto fn = std::move(onPassed);
  onPassed = nullptr;
  onCancelled = nullptr;
  // Reset before fn runs, so a callback that asks for the gate again gets a new dialog instead of
  // the one being closed.
  gDialog.reset();
  ServiceUI::Close(gameObject());
  Log::Info("Parental gate passed");
  if (fn) fn();
}

void ParentalGateDialog::Close() {
  auto fn = std::move(onCancelled);
  onPassed = nullptr;
  onCancelled = nullptr;
  // Only this dialog's own entry is cleared; closing an older one must not lose track of a newer
  // one.
  if (gDialog.get() == this) gDialog.reset();
  ServiceUI::Close(gameObject());
  Log::Info("Parental gate closed");
  if (fn) fn();
}

void ParentalGateDialog::OnDestroy() {
  // Taken away without an answer (the engine is going): nobody is told.
  if (gDialog.get() == this) gDialog.reset();
}

}  // namespace ty
