/*
 * Runs the game's levels with one controller, driven by a constant row per level. Start hides the
 * popup and prepares the hint and marker; Update then tests the row's goal, if it has one, and
 * fills or drains the ring. A full ring leads to Complete, which stops the watching, runs the
 * row's steps and fades the ring out, and the end of that fade opens the popup in FinalBoxShow.
 * Scene objects are found by name, and a missing one is logged while the level carries on. The
 * rows at the end hold what differs between levels.
 */
#include "levels/LevelController.h"

#include "levels/GoalRing.h"

#include <cmath>
#include <cstdio>

#include "analytics/G_Analytics.h"
#include "app/AppShell.h"
#include "app/GameManager.h"
#include "app/LoadingScene.h"
#include "app/Selections.h"
#include "app/SubSelection.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Tween.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "platform/Preferences.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/RatingPrompt.h"
#include "world/StoneDest.h"
#include "world/WaterCollision.h"
#include "world/WaterJet.h"

using ty::Color;
using ty::Vec3;

namespace {

constexpr float kNear = 0.2f;
constexpr float kFade = 0.5f;
constexpr Vec3 kHintShown{0.8f, 0.8f, 0.8f};
constexpr Vec3 kHidden{0, 0, 0};
constexpr Color kMarkerStart{0, 1, 0.2117f, 1};
constexpr Color kMarkerPulse{0.01411f, 0.8f, 0.3239f, 1};
constexpr Color kNumberHidden{1, 1, 1, 0};

// Goal step of World1Level4: silences the water if it is playing, then stops the particles and
// steam that go with it.
void StopWater(LevelController& c) {
  if (auto* water = c.NamedComponent<ty::AudioSource>("Water"); water && water->isPlaying())
    water->Stop();
  c.StopParticles("FireStopP");
  c.StopSteamSprays();
}

// Silences the sound only; the StoneAl flag and the rod's animation are left to DrillingStop.
// World2Level2 runs it both when the goal is met and when the popup opens, so a popup opened
// without Complete is covered too.
void StopDrilling(LevelController& c) {
  if (auto* drilling = c.NamedComponent<ty::AudioSource>("Drilling")) drilling->Stop();
}

// The flags are class-level and outlive the scene. Without this step a replay would start with the
// last attempt's values, and a FireAll still set would keep FireStep from ever moving its objects.
void ResetFires(LevelController&) {
  World1Level4::FireAll = false;
  World1Level4::Fire1 = false;
  World1Level4::Fire2 = false;
}

// The fires tell the fire level through its flags.
bool& FireLevelFlag(int number) {
  // Any number other than 1 shares the second flag.
  return number == 1 ? World1Level4::Fire1 : World1Level4::Fire2;
}
// The constant exists for its initialiser: the comma expression installs the hook during static
// initialisation and then yields true.
[[maybe_unused]] const bool kFiresReport = (Fire::LevelFlag = &FireLevelFlag, true);
// The stones hear whether the drill runs.
[[maybe_unused]] const bool kStonesHearDrill =
    (World2Level2StoneDest::DrillRunning = &World2Level2::StoneAl, true);

// The row of World1Level5 lists no brakes, so its three machines are braked here, as soon as the
// goal is met and not when the popup opens.
void BrakeCrushingMachines(LevelController& c) {
  c.Brake({"CrusherTruck", "TrcukCrushControl"});
  c.Brake({"DumperTruck", "World1Level5TrcukDumperControl"});
  c.Brake({"Crane", "CraneControl"});
}

void StartDrillLevel(LevelController& c) {
  // Class-level, so it could still be true from a level that was left while the drill ran.
  World2Level2::StoneAl = false;
  if (auto* rod = c.NamedComponent<ty::Animator>("rod2")) rod->SetEnabled(false);
}

void StopFireEffects(LevelController& c) {
  c.StopParticles("FireStopP");
  c.StopSteamSprays();
}

}  // namespace

// Copies what Update needs on each frame out of the row, with steps telling whether eachFrame has
// anything to run. goalObject_ becomes the counted parent for a ChildCount goal and the moving
// subject otherwise, or an empty name where the row gives none. Only the row's address is kept, so
// the row must outlive the controller.
LevelController::LevelController(const Row& row)
    : row_(&row),
      each_{.watchedFlag = row.watchedFlag,
            .count = row.count,
            .goal = row.goal,
            .orientation = row.orientation,
            .steps = !row.eachFrame.empty(),
            .drains = row.drains,
            .logDistance = row.logDistance},
      goalObject_(row.goal == LevelGoal::ChildCount ? (row.countObject ? row.countObject : "")
                                                    : (row.subject ? row.subject : "")) {}

LevelController::~LevelController() = default;

// ---- lookups ----------------------------------------------------------------

void LevelController::Missing(const std::string& what) {
  // insert reports true only for a text not seen before, so a lookup that fails on every frame
  // logs one line instead of flooding the log.
  if (reported_.insert(what).second) ty::Log::Error(std::string(row_->name) + ": " + what);
}

// Gives null for an unknown name after reporting it. Callers test the result and skip their step,
// so a scene that lacks an object still runs.
ty::GameObject* LevelController::Named(std::string_view name) {
  ty::GameObject* g = found_.Find(name);
  if (!g) MissingObject(std::string(name));
  return g;
}

void LevelController::MissingObject(const std::string& name) {
  Missing("no object named \"" + name + "\"");
}

// Brakes a vehicle without knowing its class: the type is found by name in the registry and
// BreakBtn is called by name. An unknown type, an absent component and a failed call all end in
// the same logged message, and the level goes on.
void LevelController::Brake(const LevelBrake& brake) {
  ty::GameObject* g = Named(brake.object);
  if (!g) return;
  const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(brake.type);
  ty::Component* drive = type ? g->GetComponent(*type) : nullptr;
  if (!drive || !drive->CallMethod("BreakBtn"))
    Missing(std::string(brake.object) + " has no " + brake.type);
}

void LevelController::StopParticles(const std::string& name) {
  if (auto* p = NamedComponent<ty::ParticleSystem>(name)) p->Stop();
}

void LevelController::StopSteamSprays() {
  for (ty::ParticleSystem* p : SteamSprays())
    if (p) p->Stop();
}

// An empty panel reference is skipped silently, unlike a name that is not found.
void LevelController::SetShown(ty::Ref<ty::GameObject>& panel, bool shown) {
  if (panel) panel->SetActive(shown);
}

void LevelController::PlaySound(const std::string& name, bool restart) {
  if (auto* s = NamedComponent<ty::AudioSource>(name)) {
    if (restart) s->Stop();
    s->Play();
  }
}

void LevelController::StopSound(const std::string& name) {
  if (auto* s = NamedComponent<ty::AudioSource>(name)) s->Stop();
}

void LevelController::SetPicture(const std::string& object, const char* path) {
  if (auto* image = NamedComponent<ty::Image>(object)) image->sprite = ty::Picture(path);
}

// ---- level run ----------------------------------------------------------------

void LevelController::Awake() {
  app::ShowInterstitial();
}

void LevelController::ReportStart() {
  const std::string name = row_->name;
  ty::AnalyticsService::Progression(ty::ProgressionStatus::Start, name, name + "_Scene_Start",
                                    row_->score);
}

// The row's startReport picks the point at which the start is reported, and each test matches a
// different value, so one Start reports at most once. AfterMarkerColour is handled inside
// SetUpMarker and therefore needs marker to be set as well.
void LevelController::Start() {
  const LevelRow& r = *row_;
  if (r.startReport == StartReport::First) ReportStart();
  for (LevelStep step : r.onFirstFrame) step(*this);
  if (r.startReport == StartReport::AfterExtras) ReportStart();
  if (r.banner) app::ShowBanner();
  // Arms the goal: GoalStep leaves the ring alone until this is true, and Complete turns it off
  // again.
  Watching() = true;
  SetShown(FinalPopup, false);
  if (r.startReport == StartReport::AfterPopupHidden) ReportStart();
  // The hint is hidden twice, by scale here and by colour below, because TweenHint animates both.
  if (ty::GameObject* hint = Named("Text")) hint->transform().SetLocalScale(kHidden);
  if (auto* number = NamedComponent<ty::Text>("RadialNumber")) number->color = kNumberHidden;
  if (auto* hint = NamedComponent<ty::SpriteRenderer>("Text")) hint->color = Color::Clear();
  if (r.marker) SetUpMarker(r.startReport == StartReport::AfterMarkerColour);
  StartCoroutine(PopupShow());
}

// Sets the start colour before the pulse begins and places the report between the two. The report
// goes out even when the spot has no sprite; only the colour and the tween depend on it.
void LevelController::SetUpMarker(bool reportAfterColour) {
  auto* spot = NamedComponent<ty::SpriteRenderer>("Spot");
  if (spot) spot->color = kMarkerStart;
  if (reportAfterColour) ReportStart();
  if (spot)
    ty::TweenSpriteColor(*spot, kMarkerPulse, kFade)
        .SetEase(ty::Ease::Linear)
        .SetLoops(-1, ty::LoopType::Yoyo);
}

// Start has just hidden the hint; this brings it in after a pause of 0.2 seconds.
ty::Sequence LevelController::PopupShow() {
  co_await ty::WaitSeconds(0.2);
  TweenHint(true);
}

void LevelController::TweenHint(bool show) {
  ty::GameObject* hint = Named("Text");
  if (!hint) return;
  ty::TweenScale(hint->transform(), show ? kHintShown : kHidden, kFade).SetEase(ty::Ease::Linear);
  if (auto* sprite = NamedComponent<ty::SpriteRenderer>("Text"))
    ty::TweenSpriteColor(*sprite, show ? Color::White() : Color::Clear(), kFade)
        .SetEase(ty::Ease::Linear);
}

void LevelController::PopupBtn() {
  ty::GameObject* hint = Named("Text");
  if (!hint) return;
  // The scale serves as the shown state: exactly 0 means hidden, so the hint is shown. Any other
  // value, even one halfway through a tween, hides it.
  TweenHint(hint->transform().localScale().x == 0);
}

// The orientation is applied even while ForUi is set; that flag holds back the tap, the steps and
// the goal. A level without a goal still hides its hint on a tap but returns before eachFrame, so
// steps in such a row would not run.
void LevelController::Update() {
  const EachFrame& e = each_;
  if (e.orientation) ty::Screen::Get().SetOrientation(ty::ScreenOrientation::LandscapeLeft);
  if (GameManager::Instance()->ForUi) return;
  if (ty::Input::GetMouseButtonDown(0)) TweenHint(false);
  if (e.goal == LevelGoal::None) return;
  // Steps come before the goal test, so objects that FireStep moves under the counted parent can
  // count in the same frame.
  if (e.steps)
    for (LevelStep step : row_->eachFrame) step(*this);
  GoalStep();
}

// A ChildCount goal fills the ring on each frame in which the parent has exactly count children:
// six in World1Level4, none in World1Level5. It never drains. The other goals measure how far the
// subject is from the spot. Either way the condition has to last: at 0.01 a frame, an empty ring
// takes about 100 frames to fill.
void LevelController::GoalStep() {
  const EachFrame& r = each_;
  if (r.goal == LevelGoal::ChildCount) {
    if (!Watching()) return;
    ty::GameObject* counted = Named(goalObject_);
    if (counted && counted->transform().childCount() == r.count) Fill();
    return;
  }
  ty::GameObject* subject = Named(goalObject_);
  ty::GameObject* spot = Named(spot_);
  if (!subject || !spot) return;
  Vec3 a = subject->transform().position(), b = spot->transform().position();
  // Drops the depth: a subject at (1, 2, 5) and a spot at (1.1, 2, 0) are 0.1 apart and count as
  // arrived, where Distance3D would give about 5.
  if (r.goal == LevelGoal::Distance2D) a.z = b.z = 0;
  const float distance = Vec3::Distance(a, b);
  // Placed after the lookups, so a missing subject or spot is reported even while the goal is not
  // armed.
  if (!Watching()) return;
  // Asking for the log level first saves formatting the number on each frame when debug output is
  // off.
  if (r.logDistance && ty::Log::Enabled(ty::LogLevel::Debug)) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(distance));
    ty::Log::Debug(text);
  }
  // Only a distance strictly below 0.2 fills. Farther out, the ring loses a step if the row drains
  // and otherwise keeps what it has.
  if (distance < kNear)
    Fill();
  else if (r.drains)
    Drain();
}

GoalRing LevelController::Ring() {
  // In this order: one error line each, the ring's first.
  ty::Image* ring = ComponentOf(ringImage_, ring_);
  return {ring, ComponentOf(ringText_, ringNumber_)};
}

// GoalRing::Fill returns false for a missing image as well as for a full ring. The image is
// therefore tested first, or a level without one would complete at once.
void LevelController::Fill() {
  GoalRing ring = Ring();
  if (ring.ring && !ring.Fill()) Complete();
}

void LevelController::Drain() {
  Ring().Drain();
}

void LevelController::Complete() {
  const LevelRow& r = *row_;
  // Goes off first, so that later frames neither step the fading ring nor reach Complete again
  // through GoalStep.
  Watching() = false;
  SetShown(UiBtns, false);
  SetShown(Controls(), false);
  for (LevelStep step : r.onGoalMet) step(*this);
  if (ty::GameObject* hint = Named("Text")) hint->transform().SetLocalScale(kHidden);
  // The fade ends half a second later, when the scene may already have been left. The Ref turns
  // the callback into nothing if this controller is gone by then.
  ty::Ref<ty::Component> self(static_cast<ty::Component*>(this));
  // Without the number the popup still opens, at once.
  Ring().FadeOut([self] {
    if (auto* c = static_cast<LevelController*>(self.get())) c->FinalBoxShow();
  });
  if (r.logNext) ty::Log::Debug("Next");
}

// ---- popups -------------------------------------------------------------------

void LevelController::Celebrate() {
  // A draw of 1 picks the poof and any other value the firework. The poof's own system and those
  // of its direct children are started one by one; deeper descendants are not visited. If the poof
  // object is missing nothing plays, as the firework is no fallback.
  if (ty::Random::Range(0, 2) == 1) {
    ty::GameObject* poof = Named("CFX_MagicPoof");
    if (!poof) return;
    if (auto* p = poof->GetComponent<ty::ParticleSystem>()) p->Play(false);
    for (int i = 0; i < poof->transform().childCount(); ++i)
      if (auto* p = poof->transform().GetChild(i)->gameObject()->GetComponent<ty::ParticleSystem>())
        p->Play(false);
  } else if (auto* p = NamedComponent<ty::ParticleSystem>("CFX_Firework_Trails_Gravity")) {
    p->Play(false);
  }
}

// Moves the stored level forward, never back. With 4 stored, finishing level 4 stores 5, while
// finishing level 2 returns early. With 9 stored, finishing level 9 stores 10; from then on the
// value stays, because only a stored value up to 9 is replaced.
void LevelController::RecordProgress() {
  const int n = SubSelection::MyBtnNumber;
  if (n < ty::Preferences::GetInt("level", 0)) return;
  if (row_->asdLog) ty::Log::Debug("asd");
  if (ty::Preferences::GetInt("level", 0) <= 9) ty::Preferences::SetInt("level", n + 1);
}

// Opens the completion popup. Complete gets here through the ring's fade, but the method is also
// registered by name, and a level without a goal does not reach it through Update. It therefore
// hides the panels itself and does not count on Complete having run.
void LevelController::FinalBoxShow() {
  const LevelRow& r = *row_;
  const std::string name = r.name;
  for (LevelStep step : r.onPopup) step(*this);
  // brakesWhen puts the braking either here, ahead of the report and the popup, or at the very
  // end; a row matches one of the two, so its vehicles are not braked twice.
  if (r.brakesWhen == When::First)
    for (const LevelBrake& b : r.brakes) Brake(b);
  ty::AnalyticsService::Progression(ty::ProgressionStatus::Complete, name, name + "_Scene_Complete",
                                    r.score);
  // Nothing leaves both panels as they are, UiAndControls hides both, and any other value hides
  // the buttons alone. After Complete both are hidden already.
  if (r.completionHides != PopupHides::Nothing) SetShown(UiBtns, false);
  if (r.completionHides == PopupHides::UiAndControls) SetShown(Controls(), false);
  SetShown(FinalPopup, true);
  Celebrate();
  StopSound("TruckSound");
  StopSound("TruckStop");
  PlaySound("PopupShow", true);
  RecordProgress();
  ty::RatingPrompt::CountEvent();
  ty::RatingPrompt::ShowIfDue();
  if (r.storesWorld2) ty::Preferences::SetInt("world2", 1);
  SetPicture("PauseBox", "popup/complete");
  SetPicture("CrossBtn", "popup/next");
  if (auto* button = NamedComponent<ty::Button>("CrossBtn")) {
    // The pause popup uses the same button. Its resume listeners have to go first, or one tap
    // would resume the level and leave it as well.
    button->onClick.RemoveAllListeners();
    ty::Ref<ty::Component> self(static_cast<ty::Component*>(this));
    button->onClick.AddListener([self] {
      if (auto* c = static_cast<LevelController*>(self.get())) c->NextSceneBtn();
    });
  }
  if (r.brakesWhen == When::Last)
    for (const LevelBrake& b : r.brakes) Brake(b);
}

// Borrows the completion popup for the pause: CrossBtn gets the cross picture and a listener that
// resumes the level through CrossBtn().
void LevelController::PausedBtn() {
  SetShown(UiBtns, false);
  SetShown(FinalPopup, true);
  SetShown(Controls(), false);
  SetPicture("CrossBtn", "popup/cross");
  if (auto* button = NamedComponent<ty::Button>("CrossBtn")) {
    ty::Ref<ty::Component> self(static_cast<ty::Component*>(this));
    button->onClick.AddListener([self] {
      if (auto* c = static_cast<LevelController*>(self.get())) c->CrossBtn();
    });
  }
}

void LevelController::CrossBtn() {
  if (row_->resumeLogs) ty::Log::Debug("cross");
  PlaySound("ButtonSound", false);
  // With resumeNeedsControls the buttons come back only if a controls panel is present; other rows
  // show them regardless.
  if (!row_->resumeNeedsControls || Controls()) SetShown(UiBtns, true);
  SetShown(FinalPopup, false);
  SetShown(Controls(), true);
}

void LevelController::NextSceneBtn() {
  const LevelRow& r = *row_;
  PlaySound("ButtonSound", false);
  if (r.nextEventWhen == When::First)
    G_Analytics::LogEvent(r.name, "NextBtn", static_cast<float>(r.score));
  // A class-level hand-off that outlives this controller, so it is written before the scene is
  // left. nextEventWhen only decides whether the event is logged before or after this write.
  Selections::LevelNumber = r.world;
  if (r.nextEventWhen == When::Last)
    G_Analytics::LogEvent(r.name, "NextBtn", static_cast<float>(r.score));
  app::LeaveThroughLoading("SubSelection");
  if (r.nextSceneLog) ty::Log::Debug("Next Scene");
}

void LevelController::BackBtn() {
  G_Analytics::LogEvent(row_->name, "BackBtn", static_cast<float>(row_->score));
  app::LeaveThroughLoading("SubSelection");
}

// Loads the active scene again through the loading screen. The event name comes from the row
// because World2Level4 logs a different one.
void LevelController::ReplayBtn() {
  G_Analytics::LogEvent(row_->name, row_->replayEvent, static_cast<float>(row_->score));
  app::LeaveThroughLoading(ty::SceneManager::GetActiveSceneName());
}

// Failure reuses the completion popup with another picture, and CrossBtn is made both transparent
// and disabled so that it offers no way on. The rows of World2Level4 and World2Level5 bind this by
// name: the first adds a brake for its truck, the second a failure report.
void LevelController::GameOver() {
  const LevelRow& r = *row_;
  const std::string name = r.name;
  if (r.gameOverFailEvent)
    ty::AnalyticsService::Progression(ty::ProgressionStatus::Fail, name, name + "_Scene_Fail",
                                      r.score);
  SetShown(UiBtns, false);
  SetShown(FinalPopup, true);
  SetShown(Controls(), false);
  for (const LevelBrake& b : r.gameOverBrakes) Brake(b);
  SetPicture("PauseBox", "popup/game Over");
  if (auto* image = NamedComponent<ty::Image>("CrossBtn")) image->color = Color::Clear();
  if (auto* button = NamedComponent<ty::Button>("CrossBtn")) button->SetEnabled(false);
}

// ---- the levels ----------------------------------------------------------------

namespace {

// Acts once, after both fires have set their flags. The three objects it moves add to the children
// that GoalStep compares with 6, so three already there would meet the goal. FireAll is set even
// if an object was missing, which keeps the step from repeating.
void FireStep(LevelController& c) {
  if (World1Level4::FireAll || !World1Level4::Fire1 || !World1Level4::Fire2) return;
  ty::Log::Debug("oks");
  ty::GameObject* childs = c.Named("ParitlceChilds");
  for (const char* name : {"FireMobile2", "Glow2", "Smoke2"}) {
    ty::GameObject* g = c.Named(name);
    if (g && childs) g->transform().SetParent(&childs->transform(), true);
  }
  World1Level4::FireAll = true;
}

// The stones read this flag through DrillRunning, so for them the drill runs from here until
// DrillingStop clears it.
void Drilling(LevelController& c) {
  World2Level2::StoneAl = true;
  if (auto* sound = c.NamedComponent<ty::AudioSource>("Drilling")) sound->Play();
  if (auto* rod = c.NamedComponent<ty::Animator>("rod2")) rod->SetEnabled(true);
}

void DrillingStop(LevelController& c) {
  World2Level2::StoneAl = false;
  if (auto* sound = c.NamedComponent<ty::AudioSource>("Drilling")) sound->Stop();
  if (auto* rod = c.NamedComponent<ty::Animator>("rod2")) rod->SetEnabled(false);
}

}  // namespace

// Registers the fields whose exposure depends on the level. The controls panel is one member under
// a name taken from the row, "ContollBtns" in World1Level3, and Radial is exposed only where
// ringField is set.
template <class T>
void LevelController::RegisterRow(ty::TypeBuilder<T>& t, const Row& row) {
  if (row.ringField) t.Field("Radial", &LevelController::Radial);
  t.Field(row.controlsField, &LevelController::controls_);
  ty::RegisterOperations(t, row.operations);
}

void World1Level3::ReflectOwn(ty::TypeBuilder<World1Level3>& t) {
  t.Field("distance", &World1Level3::distance);
}

// The strings are the names these members are reached by, so renaming a C++ member must leave its
// string unchanged.
TY_REGISTER_ABSTRACT(LevelController) {
  t.Field("UiBtns", &LevelController::UiBtns);
  t.Field("FinalPopup", &LevelController::FinalPopup);
  t.Method("PopupBtn", &LevelController::PopupBtn);
  t.Method("FinalBoxShow", &LevelController::FinalBoxShow);
  t.Method("PausedBtn", &LevelController::PausedBtn);
  t.Method("CrossBtn", &LevelController::CrossBtn);
  t.Method("NextSceneBtn", &LevelController::NextSceneBtn);
  t.Method("BackBtn", &LevelController::BackBtn);
  t.Method("ReplayBtn", &LevelController::ReplayBtn);
}

// ---- the level rows, in level order --------------------------------------------

TY_FAMILY_ROW(World1Level1, .score = 3, .world = 1, .ringField = true, .banner = true,
              .goal = LevelGoal::Distance3D, .subject = "Truck",
              .brakes = {{"Truck", "DumperControl"}}, .completionHides = PopupHides::UiAndControls)
TY_FAMILY_ROW(World1Level2, .score = 4, .world = 1, .ringField = true,
              .startReport = StartReport::AfterMarkerColour, .subject = "Loader",
              .brakes = {{"Loader", "LoaderControl"}}, .completionHides = PopupHides::Nothing,
              .resumeNeedsControls = true)
TY_FAMILY_ROW(World1Level3, .score = 5, .world = 1, .controlsField = "ContollBtns",
              .watchedFlag = &World1Level3::FinalDestination, .orientation = false, .marker = false,
              .goal = LevelGoal::None, .drains = false, .logNext = false,
              .brakes = {{"Loader", "LoaderControl"}}, .brakesWhen = When::Last,
              .completionHides = PopupHides::UiAndControls, .asdLog = false, .resumeLogs = false)
TY_FAMILY_ROW(World1Level4, .score = 6, .world = 1, .ringField = true,
              .onFirstFrame = {&ResetFires}, .marker = false, .goal = LevelGoal::ChildCount,
              .countObject = "ParitlceChilds", .count = 6, .eachFrame = {&FireStep},
              .drains = false, .onGoalMet = {&StopWater}, .logNext = false,
              .brakes = {{"TruckFire", "TrcukFireControl"}}, .asdLog = false, .resumeLogs = false)
TY_FAMILY_ROW(World1Level5, .score = 7, .world = 1, .marker = false, .goal = LevelGoal::ChildCount,
              .countObject = "Sones", .count = 0, .drains = false,
              .onGoalMet = {&BrakeCrushingMachines}, .completionHides = PopupHides::Nothing,
              .storesWorld2 = true, .nextEventWhen = When::First, .nextSceneLog = true)
TY_FAMILY_ROW(World2Level1, .score = 8, .world = 2, .startReport = StartReport::AfterMarkerColour,
              .subject = "Loader", .logDistance = true,
              .brakes = {{"Loader", "World2Level1LoaderControl"},
                         {"TruckDumper", "World2Level1TrcukDumperControl"}})
TY_FAMILY_ROW(World2Level2, .score = 9, .world = 2, .startReport = StartReport::First,
              .onFirstFrame = {&StartDrillLevel}, .subject = "CimentFiller", .logDistance = true,
              .onGoalMet = {&StopDrilling}, .onPopup = {&StopDrilling},
              .brakes = {{"DrillerCrane", "World2Level2Driller"},
                         {"CimentFiller", "World2Level2Filler"}},
              .operations = {{"Drilling", &Drilling}, {"DrillingStop", &DrillingStop}})
TY_FAMILY_ROW(World2Level3, .score = 10, .world = 2, .subject = "Car",
              .brakes = {{"TowTruck", "World2Level3TowTruckControl"}})
TY_FAMILY_ROW(World2Level4, .score = 11, .world = 2, .subject = "Truck",
              .brakes = {{"Truck", "World2Level4Truck"}}, .nextEventWhen = When::First,
              .replayEvent = "RepalyBtn", .gameOverBrakes = {{"Truck", "World2Level4Truck"}},
              .operations = {{"GameOver", &LevelController::GameOver}})
TY_FAMILY_ROW(World2Level5, .score = 12, .world = 2, .startReport = StartReport::AfterExtras,
              .onFirstFrame = {&StopFireEffects}, .subject = "LifterCrane",
              .brakes = {{"LifterCrane", "World2Level5TrcukLifter"},
                         {"TruckFire", "WorldLevel5TrcukFireControl"}},
              .gameOverFailEvent = true, .operations = {{"GameOver", &LevelController::GameOver}})

TY_REGISTER(World1Level) {}
