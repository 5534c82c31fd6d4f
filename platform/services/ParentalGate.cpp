#include "platform/services/ParentalGate.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/services/ServiceUI.h"

namespace ty {

TY_REGISTER(ParentalGateHold) {
  t.Field("holdSeconds", &ParentalGateHold::holdSeconds);
}
TY_REGISTER(ParentalGateDialog) {
  t.Method("Close", &ParentalGateDialog::Close);
}

namespace {

// Above every other dialog and ad overlay: an ad's click-through asks for it.
constexpr int kSortingOrder = 30000;

Ref<ParentalGateDialog> gDialog;

ParentalGateHold* HoldOf(ParentalGateDialog* d) {
  return d ? d->gameObject()->GetComponentInChildren<ParentalGateHold>(true) : nullptr;
}

GameObject* BuildDialog() {
  using namespace ServiceUI;
  GameObject* root = MakeDialog("ParentalGate", kSortingOrder);
  if (!root) return nullptr;
  root->AddComponent<ParentalGateDialog>();
  AddPicture(MakeRect(root, "GateDim", Stretched()), "", Color{0.08f, 0.06f, 0.16f, 0.72f});
  GameObject* panel = MakeRect(root, "GatePanel", Centered({0, 0}, {1050, 700}));
  AddPicture(panel, "menu/panel");
  AddLabel(MakeRect(panel, "GateTitle", {{0, 1}, {1, 1}, {0, -55}, {-160, 80}, {0.5f, 1}}),
           "For grown-ups", 58, true);
  AddLabel(MakeRect(panel, "GateHint", {{0, 1}, {1, 1}, {0, -140}, {-180, 100}, {0.5f, 1}}),
           "Press and hold the button for 3 seconds to continue.", 38);
  GameObject* ring = MakeRect(panel, "GateRing", Centered({0, -95}, {340, 340}));
  auto* rg = ring->AddComponent<RingGraphic>();
  rg->color = Color{1.0f, 0.74f, 0.1f, 1};
  rg->trackColor = Color{0.42f, 0.3f, 0.62f, 0.22f};
  GameObject* hold = MakeRect(panel, "GateHold", Centered({0, -95}, {260, 260}));
  AddPicture(hold, "menu/hold");
  hold->AddComponent<ParentalGateHold>()->onHeld = [] {
    if (ParentalGateDialog* d = gDialog.get()) d->Pass();
  };
  GameObject* hand = MakeRect(panel, "GateHand", Centered({215, -205}, {130, 130}));
  AddPicture(hand, "menu/hand")->raycastTarget = false;
  Pulse(hand, 0.88f, 0.7f);
  AddButton(MakeRect(panel, "GateClose", {{1, 1}, {1, 1}, {-45, -45}, {120, 120}}), "menu/close",
            [] {
              if (ParentalGateDialog* d = gDialog.get()) d->Close();
            });
  return root;
}

}  // namespace

// ---- ParentalGate -------------------------------------------------------------------

void ParentalGate::Request(std::function<void()> onPassed, std::function<void()> onCancelled) {
  Engine* e = Engine::Current();
  if (e && !e->settings().GetBool("gate.enabled", true)) {
    if (onPassed) onPassed();
    return;
  }
  if (ParentalGateDialog* d = gDialog.get()) {
    std::function<void()> replaced = std::move(d->onCancelled);
    d->onPassed = std::move(onPassed);
    d->onCancelled = std::move(onCancelled);
    if (ParentalGateHold* h = HoldOf(d)) h->Reset();  // a new request starts a new hold
    if (replaced) replaced();
    return;
  }
  GameObject* root = BuildDialog();
  if (!root) {
    if (onCancelled) onCancelled();
    return;
  }
  auto* d = root->GetComponent<ParentalGateDialog>();
  d->onPassed = std::move(onPassed);
  d->onCancelled = std::move(onCancelled);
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

float ParentalGate::Progress() {
  ParentalGateHold* h = HoldOf(gDialog.get());
  return h ? h->progress() : 0;
}

// ---- ParentalGateDialog -------------------------------------------------------------

void ParentalGateDialog::Pass() {
  auto fn = std::move(onPassed);
  onPassed = nullptr;
  onCancelled = nullptr;
  gDialog.reset();
  ServiceUI::Close(gameObject());
  Log::Info("Parental gate passed");
  if (fn) fn();
}

void ParentalGateDialog::Close() {
  auto fn = std::move(onCancelled);
  onPassed = nullptr;
  onCancelled = nullptr;
  if (gDialog.get() == this) gDialog.reset();
  ServiceUI::Close(gameObject());
  Log::Info("Parental gate closed");
  if (fn) fn();
}

void ParentalGateDialog::OnDestroy() {
  // Taken away without an answer (the engine is going): nobody is told.
  if (gDialog.get() == this) gDialog.reset();
}

// ---- ParentalGateHold ---------------------------------------------------------------

namespace {
bool Over(const Component& c, Vec2 screen) {
  auto* rt = c.GetComponent<RectTransform>();
  return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screen);
}
}  // namespace

void ParentalGateHold::OnPointerDown(const PointerEvent& e) {
  if (done_ || std::find(pointers_.begin(), pointers_.end(), e.pointerId) != pointers_.end())
    return;
  if (pointers_.empty()) since_ = Time::realtimeSinceStartup;
  pointers_.push_back(e.pointerId);
  Show();
}

void ParentalGateHold::OnDrag(const PointerEvent& e) {
  const bool held = std::find(pointers_.begin(), pointers_.end(), e.pointerId) != pointers_.end();
  const bool over = Over(*this, e.position);
  // Sliding off lets go; sliding back on starts a new hold.
  if (held && !over)
    Let(e.pointerId);
  else if (!held && over)
    OnPointerDown(e);
}

void ParentalGateHold::OnPointerUp(const PointerEvent& e) {
  Let(e.pointerId);
}

void ParentalGateHold::OnEnable() {
  if (Engine* e = Engine::Current())
    e->AddPauseListener(this, [this](bool paused) {
      if (paused) Reset();
    });
}

void ParentalGateHold::OnDisable() {
  if (Engine* e = Engine::Current()) e->RemovePauseListener(this);
  Reset();
}

void ParentalGateHold::Reset() {
  pointers_.clear();
  progress_ = 0;
  done_ = false;
  Show();
}

void ParentalGateHold::Let(int pointerId) {
  std::erase(pointers_, pointerId);
  if (pointers_.empty() && !done_) progress_ = 0;
  Show();
}

void ParentalGateHold::Update() {
  if (done_ || pointers_.empty() || holdSeconds <= 0) return;
  const double held = Time::realtimeSinceStartup - since_;
  // The tolerance absorbs the rounding of summed frame times.
  progress_ = std::min(1.0f, static_cast<float>(held / holdSeconds));
  if (held + 1e-6 >= holdSeconds) {
    progress_ = 1;
    done_ = true;
    Show();
    if (onHeld) onHeld();
    return;
  }
  Show();
}

void ParentalGateHold::Show() {
  if (!gameObject() || !gameObject()->parent()) return;
  if (auto* ring = gameObject()->parent()->transform().Find("GateRing")) {
    if (auto* rg = ring->gameObject()->GetComponent<RingGraphic>()) rg->fillAmount = progress_;
  }
  if (auto* rt = GetComponent<RectTransform>()) rt->displayScale = holding() ? 0.93f : 1.0f;
}

}  // namespace ty
