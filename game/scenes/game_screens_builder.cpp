#include "game/scenes/game_screens_builder.h"

#include <cmath>

#include "engine/core/templates.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/trail_renderer.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/services/leaderboard_view.h"
#include "game/session/sound_manager.h"
#include "game/session/ui_hud.h"
#include "game/throwing/cue_animation.h"
#include "game/throwing/fake_ball.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/miss_puff.h"
#include "game/throwing/visual_cue_anim_ended.h"
#include "game/ui/spinner.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_popup.h"

namespace game::scenes {

namespace {

using engine::UIBuilder;
using engine::UILayout;
using engine::Vector2;

// Anchored to one corner or edge point of the parent, with the pivot at the same point.
UILayout At(Vector2 anchor, Vector2 position, Vector2 size) {
  return {anchor, anchor, anchor, position, size};
}

// Labels and pictures only show things; they must not swallow the taps meant for the props.
engine::Text& Label(engine::Transform& parent, const char* name, const char* text, const UILayout& layout,
                    int size) {
  engine::Text& t = UIBuilder::CreateText(parent, name, text, layout, size);
  t.raycastTarget = false;
  t.color = engine::Color::White();
  return t;
}

// Where a cue shows and how it moves: each kind of cue has a line of its own below the HUD's
// thumbnails, tall enough for its text at the end of its rise and growth, so cues that show
// together (a hit, the swipe prompt, the rat bonus) never cover each other or the HUD.
struct CueLine {
  float y;       // centre, canvas units from the middle of the screen
  int fontSize;  // the rect is one line of it tall
  float rise;    // canvas units over the animation
  float growth;  // scale added over the animation
};
constexpr CueLine kBonusLine{205, 60, 20, 0.15f};
constexpr CueLine kHitLine{85, 72, 25, 0.2f};
constexpr CueLine kSwipeLine{-40, 64, 20, 0.15f};

engine::GameObject& Cue(engine::Transform& parent, const char* name, const char* text, const CueLine& line,
                        engine::Color color) {
  const float height = std::ceil(line.fontSize * 1.25f);
  engine::Text& t = Label(parent, name, text, UILayout::Centered({0, line.y}, {900, height}), line.fontSize);
  t.bold = true;
  t.color = color;
  engine::GameObject& cue = t.gameObject();
  cue.AddComponent<VisualCueAnimEnded>();
  CueAnimation& animation = cue.AddComponent<CueAnimation>();
  animation.rise = line.rise;
  animation.growth = line.growth;
  cue.SetActive(false);
  return cue;
}

}  // namespace

UIHUD& BuildHudScreen(engine::Transform& canvas) {
  engine::RectTransform& root = UIBuilder::CreateRect(canvas, "HUD", UILayout::Fill());
  engine::Transform& t = root.transform();
  UIHUD& hud = root.gameObject().AddComponent<UIHUD>();
  // A dark band behind the top line, so that the score, the objective and the clock read as well
  // over the light wall poster as over the floor.
  engine::Image& band = UIBuilder::CreatePanel(
      t, "TopLineBacking", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 92}}, {0.04f, 0.05f, 0.08f, 0.62f});
  band.raycastTarget = false;
  hud.Score = Label(t, "Score", "Score 0", At({0, 1}, {40, -30}, {500, 80}), 54);
  hud.Score->alignment = engine::TextAnchor::MiddleLeft;
  hud.Time = Label(t, "Time", "40.00s", At({1, 1}, {-200, -30}, {400, 80}), 54);
  hud.Time->alignment = engine::TextAnchor::MiddleRight;
  hud.LeaveText = Label(t, "LeaveText", "", At({0.5f, 1}, {0, -30}, {700, 80}), 54);

  engine::Image& good =
      UIBuilder::CreateImage(t, "GoodPropsThumbnail", "", At({0.5f, 1}, {-90, -130}, {120, 120}));
  engine::Image& bad =
      UIBuilder::CreateImage(t, "BadPropsThumbnail", "", At({0.5f, 1}, {90, -130}, {120, 120}));
  good.raycastTarget = bad.raycastTarget = false;
  good.gameObject().SetActive(false);
  bad.gameObject().SetActive(false);
  hud.GoodPropsThumbnail = good;
  hud.BadPropsThumbnail = bad;
  for (const char* type : {"Glass", "Metal", "Plastic"}) {
    hud.GoodPropsThumbnails.push_back({type, std::string("thumb_good_") + type});
    hud.BadPropsThumbnails.push_back({type, std::string("thumb_bad_") + type});
  }

  // The cooldown's slider keeps its value and colour for whoever reads them, but draws nothing:
  // the ball button's veil and ring show the cooldown where the player's thumb is.
  engine::Slider& slider = UIBuilder::CreateSlider(t, "BallThrowCooldown", At({0.5f, 0}, {0, 60}, {600, 36}));
  slider.interactable = false;
  if (auto* background = slider.GetComponent<engine::Image>()) {
    background->raycastTarget = false;
    background->SetEnabled(false);
  }
  engine::Image& fill =
      UIBuilder::CreatePanel(slider.transform(), "Fill", UILayout::Fill(), {1, 1, 1, 95.0f / 255});
  fill.raycastTarget = false;
  fill.type = engine::ImageType::Filled;
  fill.fillMethod = engine::FillMethod::Horizontal;
  fill.SetEnabled(false);
  slider.gameObject().SetActive(false);
  hud.BallThrowCooldown = slider;
  hud.BallThrowCooldownFill = fill;

  engine::Button& pause = UIBuilder::CreateButton(t, "Pause", "II", At({1, 1}, {-40, -30}, {110, 110}));
  hud.Pause = pause;

  engine::Image& reloading =
      UIBuilder::CreatePanel(t, "ReloadingPanel", UILayout::Centered({0, -300}, {420, 90}), {0, 0, 0, 0.5f});
  reloading.raycastTarget = false;
  Label(reloading.transform(), "Text", "Reloading...", UILayout::Fill(), 44);
  reloading.gameObject().SetActive(false);
  hud.ReloadingPanel = engine::Handle<engine::GameObject>(&reloading.gameObject());
  return hud;
}

UIPopup& BuildPopup(engine::Transform& canvas) {
  // Nearly opaque: the belt, its marker and the props under the dialog must not read through its
  // text. Anchored 40 units below the middle (showing a screen puts it back on its anchor), so that
  // the HUD, which stays up under the later objectives and the pause, keeps its thumbnails clear.
  constexpr float kPopupAnchorY = 0.5f - 40.0f / 1080.0f;
  const UILayout popupLayout{{0.5f, kPopupAnchorY}, {0.5f, kPopupAnchorY}, {0.5f, 0.5f}, {0, 0}, {1100, 640}};
  engine::Image& root = UIBuilder::CreatePanel(canvas, "Popup", popupLayout, {0.1f, 0.12f, 0.16f, 0.97f});
  engine::Transform& t = root.transform();
  UIPopup& popup = root.gameObject().AddComponent<UIPopup>();

  engine::Image& back =
      UIBuilder::CreatePanel(t, "BackPanel", UILayout::Centered({0, 0}, {3840, 2160}), {0, 0, 0, 0.6f});
  back.transform().SetAsFirstSibling();
  back.gameObject().SetActive(false);
  popup.BackPanel = engine::Handle<engine::GameObject>(&back.gameObject());

  popup.TitleLabel = Label(t, "Title", "", UILayout::Centered({0, 240}, {1000, 90}), 60);
  popup.TitleLabel->bold = true;
  engine::RectTransform& contentPanel =
      UIBuilder::CreateRect(t, "ContentPanel", UILayout::Centered({0, 40}, {1000, 280}));
  popup.ContentPanel = engine::Handle<engine::GameObject>(&contentPanel.gameObject());
  popup.ContentLabel = Label(contentPanel.transform(), "Content", "", UILayout::Fill(), 48);
  // Between the content and the buttons.
  popup.Note = Label(t, "Note", "", UILayout::Centered({0, -125}, {1040, 80}), 36);
  popup.Note->color = {1, 0.85f, 0.2f, 1};
  popup.Note->gameObject().SetActive(false);

  // Outside the content panel: the password layout hides the panel and shows the field.
  engine::InputField& field =
      UIBuilder::CreateInputField(t, "InputField", "Password", UILayout::Centered({0, 40}, {700, 90}));
  field.contentType = engine::InputContentType::Password;
  field.gameObject().SetActive(false);
  popup.InputField = field;

  engine::RectTransform& captions =
      UIBuilder::CreateRect(t, "StageSummaryTextPanel", UILayout::Centered({-200, 60}, {500, 260}));
  Label(captions.transform(), "Title", "Stage cleared!", At({0.5f, 1}, {200, 0}, {900, 80}), 56);
  Label(captions.transform(), "TimeBonusCaption", "Time bonus", At({1, 0.5f}, {0, 0}, {450, 70}), 44);
  Label(captions.transform(), "WrongItemsCaption", "Wrong items", At({1, 0}, {0, 20}, {450, 70}), 44);
  captions.gameObject().SetActive(false);
  popup.StageSummaryTextPanel = engine::Handle<engine::GameObject>(&captions.gameObject());
  engine::RectTransform& bonus =
      UIBuilder::CreateRect(t, "BonusPanel", UILayout::Centered({250, 60}, {300, 260}));
  // The figures in a column, right-aligned, the bonus with its unit after it.
  popup.TimeBonusValueText =
      Label(bonus.transform(), "TimeBonusValue", "0", At({0, 0.5f}, {0, 0}, {130, 70}), 44);
  popup.TimeBonusValueText->alignment = engine::TextAnchor::MiddleRight;
  Label(bonus.transform(), "TimeBonusUnit", "seconds", At({0, 0.5f}, {142, 0}, {158, 70}), 44).alignment =
      engine::TextAnchor::MiddleLeft;
  popup.WrongItemsCollectedValueText =
      Label(bonus.transform(), "WrongItemsValue", "0", At({0, 0}, {0, 20}, {130, 70}), 44);
  popup.WrongItemsCollectedValueText->alignment = engine::TextAnchor::MiddleRight;
  bonus.gameObject().SetActive(false);
  popup.BonusPanel = engine::Handle<engine::GameObject>(&bonus.gameObject());

  popup.ButtonPrimary =
      UIBuilder::CreateButton(t, "ButtonPrimary", "", UILayout::Centered({-240, -230}, {440, 120}));
  popup.ButtonSecondary =
      UIBuilder::CreateButton(t, "ButtonSecondary", "", UILayout::Centered({240, -230}, {440, 120}));
  // Captions a player can read on a small phone screen too.
  for (engine::Button* b : {popup.ButtonPrimary.get(), popup.ButtonSecondary.get()})
    if (engine::Text* caption = b->caption()) caption->fontSize = 46;

  engine::Image& spinner =
      UIBuilder::CreateImage(t, "WaitingSpinner", "spinner", UILayout::Centered({0, -230}, {100, 100}));
  spinner.raycastTarget = false;
  spinner.gameObject().AddComponent<Spinner>();
  popup.WaitingSpinner = spinner;
  return popup;
}

UIEndGame& BuildEndGameScreen(engine::Transform& canvas) {
  engine::Image& root = UIBuilder::CreatePanel(
      canvas, "EndGameScreen", UILayout::Centered({0, 0}, {1200, 760}), {0.1f, 0.12f, 0.16f, 0.97f});
  engine::Transform& t = root.transform();
  UIEndGame& screen = root.gameObject().AddComponent<UIEndGame>();
  screen.GameOutcome = Label(t, "GameOutcome", "Time's up!", UILayout::Centered({0, 290}, {1100, 100}), 72);
  screen.GameOutcome->bold = true;
  Label(t, "ScoreCaption", "Your score", UILayout::Centered({0, 180}, {1100, 60}), 44);
  screen.Score = Label(t, "Score", "0", UILayout::Centered({0, 90}, {1100, 120}), 110);
  screen.Score->bold = true;
  screen.Score->color = {1, 0.85f, 0.2f, 1};
  screen.RecyclingSentence = Label(t, "RecyclingSentence", "", UILayout::Centered({0, -50}, {1100, 140}), 48);
  screen.Best = Label(t, "Best", "", UILayout::Centered({0, -160}, {1100, 56}), 44);
  screen.QuitToRoom =
      UIBuilder::CreateButton(t, "QuitToRoom", "Quit to menu", UILayout::Centered({-230, -260}, {420, 110}));
  screen.Leaderboard =
      UIBuilder::CreateButton(t, "Leaderboard", "Leaderboard", UILayout::Centered({230, -260}, {420, 110}));
  for (engine::Button* b : {screen.QuitToRoom.get(), screen.Leaderboard.get()})
    if (engine::Text* caption = b->caption()) caption->fontSize = 46;
  // Nothing restarts a game from here yet: the button waits, hidden, for an action.
  screen.Retry = UIBuilder::CreateButton(t, "Retry", "Retry", UILayout::Centered({0, -260}, {420, 110}));
  screen.Retry->gameObject().SetActive(false);
  screen.Hide();
  return screen;
}

LeaderboardView& BuildLeaderboardPanel(engine::Transform& canvas) {
  // The view sits on an object that stays active, so it is awake to be asked to open.
  engine::RectTransform& holder = UIBuilder::CreateRect(canvas, "Leaderboard", UILayout::Fill());
  LeaderboardView& view = holder.gameObject().AddComponent<LeaderboardView>();
  // An opaque card wider and taller than the end-of-game screen it opens over, so none of that
  // screen shows through it or beside it.
  engine::Image& panel =
      UIBuilder::CreatePanel(holder.transform(), "LeaderboardPanel", UILayout::Centered({0, 0}, {1240, 900}),
                             {0.06f, 0.08f, 0.1f, 1});
  engine::Transform& t = panel.transform();
  engine::Image& back =
      UIBuilder::CreatePanel(t, "BackPanel", UILayout::Centered({0, 0}, {3840, 2160}), {0, 0, 0, 0.6f});
  back.transform().SetAsFirstSibling();
  engine::Text& title = Label(t, "Title", "Leaderboard", UILayout::Centered({0, 380}, {900, 90}), 64);
  title.bold = true;
  engine::Text& lines = Label(t, "Entries", "", UILayout::Centered({0, -30}, {800, 560}), 44);
  lines.alignment = engine::TextAnchor::UpperLeft;
  engine::Text& status = Label(t, "Status", "", UILayout::Centered({0, 300}, {900, 60}), 36);
  engine::Button& close =
      UIBuilder::CreateButton(t, "Close", "Close", UILayout::Centered({0, -370}, {400, 110}));
  panel.gameObject().SetActive(false);

  engine::Handle<engine::GameObject> panelObject(&panel.gameObject());
  engine::Handle<engine::Text> linesText(&lines), statusText(&status);
  engine::Handle<LeaderboardView> self(&view);
  view.OnChanged = [self, panelObject, linesText, statusText] {
    if (!self || !panelObject || !linesText || !statusText) return;
    panelObject->SetActive(self->visible);
    std::string text;
    for (const std::string& line : self->Lines()) text += (text.empty() ? "" : "\n") + line;
    linesText->text = text;
    statusText->text = self->statusText;
  };
  close.onClick.AddListener([self] {
    if (self) self->Hide();
    if (SoundManager::Instance) SoundManager::Instance->PlayButtonClickSound();
  });
  return view;
}

ThrowCues BuildThrowCues(engine::Transform& canvas) {
  engine::RectTransform& root = UIBuilder::CreateRect(canvas, "ThrowCues", UILayout::Fill());
  engine::Transform& t = root.transform();
  ThrowCues cues;
  const engine::Color warn{1, 0.35f, 0.3f, 1}, good{0.4f, 1, 0.45f, 1};
  cues.textCues.emplace_back(&Cue(t, "Cue0", "Oops! Let that one pass", kHitLine, warn));
  cues.textCues.emplace_back(&Cue(t, "Cue1", "Not that one!", kHitLine, warn));
  cues.textCues.emplace_back(&Cue(t, "Cue2", "Hit", kHitLine, good));
  cues.textCues.emplace_back(&Cue(t, "Cue3", "Great!", kHitLine, good));
  cues.textCues.emplace_back(&Cue(t, "Cue4", "Smashing!", kHitLine, good));
  cues.textCues.emplace_back(&Cue(t, "Cue5", "Well sorted!", kHitLine, good));
  cues.swipeRatCue = engine::Handle<engine::GameObject>(
      &Cue(t, "SwipeRatCue", "Swipe the rat away!", kSwipeLine, {1, 0.9f, 0.3f, 1}));
  cues.bonusTextCue = engine::Handle<engine::GameObject>(
      &Cue(t, "BonusTextCue", "Rat bonus! Belt speeds up", kBonusLine, good));
  return cues;
}

namespace {
// A short streak behind a ball in flight, so that the eye follows its path from the thrower.
void AddBallTrail(engine::GameObject& ball) {
  auto& trail = ball.AddComponent<engine::TrailRenderer>();
  trail.time = 0.15f;
  trail.width = 0.03f;
}
}  // namespace

void RegisterBallTemplates(engine::Templates& templates) {
  templates.Register({"HomingProjectile", [](engine::GameObject& root) {
                        root.transform().SetLocalScale({0.06f, 0.06f, 0.06f});
                        auto& renderer = root.AddComponent<engine::MeshRenderer>("Sphere");
                        renderer.material().color = {1, 0.85f, 0.2f, 1};
                        auto& rb = root.AddComponent<engine::Rigidbody>();
                        rb.SetIsKinematic(true);
                        rb.SetUseGravity(false);
                        auto& trigger = root.AddComponent<engine::SphereCollider>();
                        trigger.SetRadius(0.5f);
                        trigger.SetIsTrigger(true);
                        AddBallTrail(root);
                        root.AddComponent<HomingBall>();
                      }});
  // A ball that lands on nothing: the spreading ring, the dust it kicks up, and its sound.
  templates.Register({"MissPuff", [](engine::GameObject& root) {
                        root.AddComponent<engine::MeshRenderer>("MissRing");
                        engine::GameObject& dust = engine::GameObject::Create("Dust", &root.transform());
                        auto& pieces = dust.AddComponent<engine::ParticleSystem>();
                        pieces.playOnAwake = true;
                        pieces.duration = MissPuff::kSeconds;
                        pieces.count = 12;
                        pieces.palette = {engine::Rgb(0.85f, 0.82f, 0.74f), engine::Rgb(0.7f, 0.68f, 0.62f)};
                        pieces.size = 0.014f;
                        pieces.speed = 0.6f;
                        pieces.upward = 0.9f;
                        pieces.gravity = 1.5f;
                        pieces.spin = 120.0f;
                        root.AddComponent<MissPuff>();
                      }});
  templates.Register({"Fakeball", [](engine::GameObject& root) {
                        root.transform().SetLocalScale({0.06f, 0.06f, 0.06f});
                        auto& renderer = root.AddComponent<engine::MeshRenderer>("Sphere");
                        renderer.material().color = {0.5f, 0.8f, 1, 1};
                        // Another player's throw: the streak shows where it came from.
                        AddBallTrail(root);
                        root.AddComponent<FakeBall>();
                      }});
}

}  // namespace game::scenes
