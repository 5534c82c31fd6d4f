/*
 * Asks a grown-up the question about personalised ads in a modal canvas and turns the button press
 * into one call of the opener's callback. Open builds the canvas and records the view in gShowing,
 * which keeps a second dialog from opening over the first. Decline leads straight to
 * Answer(false), while Accept must pass the parental gate to reach Answer(true). Answer closes the
 * dialog before it calls back.
 */
#include "platform/ads/ConsentDialog.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdsUI.h"
#include "platform/services/ParentalGate.h"

namespace ty::ads {

namespace {
Ref<ConsentDialogView> gShowing;
constexpr Color kDim{0.05f, 0.08f, 0.15f, 0.8f};
constexpr Color kParentText{0.22f, 0.2f, 0.28f, 1};
constexpr Color kButtonText{0.17f, 0.18f, 0.26f, 1};
// Written for the grown-up holding the phone: nothing here invites a child
// to tap, and the answer that shares data needs the parental gate.
constexpr const char* kTitle = "For grown-ups";
constexpr const char* kParentLine =
    "Ads keep Truckyard free. May our ad partner use data from this device to choose the ads "
    "it shows? Without it, ads are still shown but not personalised.";

GameObject* AddChoice(GameObject* panel, const char* name, float x, const char* label,
                      std::function<void()> fn) {
  GameObject* b = ui::Child(name, panel, ui::At({0.5f, 0}, {460, 170}, {x, 60}));
  ui::AddImage(b, "menu/consent_button");
  ui::AddButton(b, std::move(fn));
  // The label stretches over the whole button, so it is left out of raycasts and the touch falls
  // on the button itself.
  ui::AddText(ui::Child("Label", b, ui::Stretch()), label, 44, kButtonText, true)->raycastTarget =
      false;
  return b;
}
}  // namespace

ConsentDialogView* ConsentDialogView::Showing() {
  ConsentDialogView* v = gShowing.get();
  return v && !v->answered_ && !v->gameObject()->IsPendingDestroy() ? v : nullptr;
}

ConsentDialogView* ConsentDialogView::Open(std::function<void(bool)> onAnswer) {
  // Null tells the caller that a question is already open; onAnswer is then dropped without being
  // called.
  if (Showing()) return nullptr;
  GameObject* root = ui::PersistentCanvas("ConsentDialog", kSortingOrder, true);
  auto* view = root->AddComponent<ConsentDialogView>();
  view->onAnswer_ = std::move(onAnswer);
  gShowing = Ref<ConsentDialogView>(view);
  Ref<ConsentDialogView> self(view);

  ui::AddImage(ui::Child("ConsentDim", root, ui::Stretch()), "", kDim);
  GameObject* panel = ui::Child("ConsentPanel", root, ui::At({0.5f, 0.5f}, {1300, 880}));
  ui::AddImage(panel, "menu/panel");
  ui::AddText(ui::Child("ConsentTitle", panel, ui::At({0.5f, 1}, {900, 100}, {0, -60})), kTitle, 64,
              kParentText, true);
  ui::AddText(ui::Child("ConsentText", panel, ui::At({0.5f, 0.5f}, {1100, 300}, {0, 60})),
              kParentLine, 42, kParentText);
  AddChoice(panel, kDeclineButton, -270, "No, thanks", [self] {
    if (self) self->Decline();
  });
  AddChoice(panel, kAcceptButton, 270, "Yes", [self] {
    if (self) self->Accept();
  });
  return view;
}

void ConsentDialogView::Accept() {
  if (answered_) return;
  Ref<ConsentDialogView> self(this);
  // A closed gate leaves the question open.
  ParentalGate::Request([self] {
    // Answer tests answered_ again, since Decline may have settled the question while the gate was
    // open.
    if (self) self->Answer(true);
  });
}

void ConsentDialogView::Answer(bool accepted) {
  if (answered_) return;
  answered_ = true;
  GameObject::Destroy(gameObject());
  // The entry is cleared before the callback runs, so the callback can open a new dialog without
  // being refused.
  if (gShowing.get() == this) gShowing.reset();
  auto done = std::move(onAnswer_);
  if (done) done(accepted);
}

void ConsentDialogView::OnDestroy() {
  // The comparison keeps the late destruction of an old view from clearing the entry of a newer
  // one.
  if (gShowing.get() == this) gShowing.reset();
}

TY_REGISTER(ConsentDialogView) {
  t.Method("Accept", &ConsentDialogView::Accept);
  t.Method("Decline", &ConsentDialogView::Decline);
}

}  // namespace ty::ads
