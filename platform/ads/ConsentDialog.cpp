#include "platform/ads/ConsentDialog.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdsUI.h"

namespace ty::ads {

namespace {
Ref<ConsentDialogView> gShowing;
constexpr Color kDim{0.05f, 0.08f, 0.15f, 0.55f};
constexpr Color kParentText{0.22f, 0.2f, 0.28f, 1};
// For the grown-up holding the phone; children answer with either button.
constexpr const char* kParentLine =
    "Ads keep Truckyard free. May our ad partner use data to choose ads?";
}  // namespace

ConsentDialogView* ConsentDialogView::Showing() {
  ConsentDialogView* v = gShowing.get();
  return v && !v->answered_ && !v->gameObject()->IsPendingDestroy() ? v : nullptr;
}

ConsentDialogView* ConsentDialogView::Open(std::function<void(bool)> onAnswer) {
  if (Showing()) return nullptr;
  GameObject* root = ui::PersistentCanvas("ConsentDialog", kSortingOrder, true);
  auto* view = root->AddComponent<ConsentDialogView>();
  view->onAnswer_ = std::move(onAnswer);
  gShowing = Ref<ConsentDialogView>(view);
  Ref<ConsentDialogView> self(view);

  ui::AddImage(ui::Child("ConsentDim", root, ui::Stretch()), "", kDim);
  GameObject* panel = ui::Child("ConsentPanel", root, ui::At({0.5f, 0.5f}, {1260, 900}));
  ui::AddImage(panel, "menu/panel");
  ui::AddImage(ui::Child("ConsentPicture", panel, ui::At({0.5f, 1}, {760, 380}, {0, -50})),
               "menu/consent", Color::White(), true)
      ->raycastTarget = false;
  ui::AddText(ui::Child("ConsentText", panel, ui::At({0.5f, 0.5f}, {1080, 130}, {0, -20})),
              kParentLine, 40, kParentText);
  GameObject* accept = ui::Child(kAcceptButton, panel, ui::At({0.5f, 0}, {240, 240}, {-220, 50}));
  ui::AddImage(accept, "menu/yes");
  ui::AddButton(accept, [self] {
    if (self) self->Accept();
  });
  GameObject* decline = ui::Child(kDeclineButton, panel, ui::At({0.5f, 0}, {240, 240}, {220, 50}));
  ui::AddImage(decline, "menu/no");
  ui::AddButton(decline, [self] {
    if (self) self->Decline();
  });
  return view;
}

void ConsentDialogView::Answer(bool accepted) {
  if (answered_) return;
  answered_ = true;
  GameObject::Destroy(gameObject());
  if (gShowing.get() == this) gShowing.reset();
  auto done = std::move(onAnswer_);
  if (done) done(accepted);
}

void ConsentDialogView::OnDestroy() {
  if (gShowing.get() == this) gShowing.reset();
}

TY_REGISTER(ConsentDialogView) {
  t.Method("Accept", &ConsentDialogView::Accept);
  t.Method("Decline", &ConsentDialogView::Decline);
}

}  // namespace ty::ads
