/*
 * Takes one advert at a time through a cycle: Initialize starts a load time, IsReady turns true
 * once it has passed, Show builds the card on its own canvas, and closing the card destroys the
 * canvas and starts the load time again. The card's component counts down by itself and then
 * reveals the close button. Times are kept as absolute points on the real-time clock, so the
 * service needs no update of its own.
 */
#include "platform/ads/ads_house.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"

namespace platform {

namespace {

using engine::UIBuilder;
using engine::UILayout;

// Above the game's screens, below native dialogs.
constexpr int kAdvertSortingOrder = 9000;

struct HouseAdvert {
  const char* headline;
  const char* body;
  const char* picture;
};

// The game's own adverts, shown in turn.
const HouseAdvert kAdverts[] = {
    {"Sort it. Smash it.", "Let the stage's material ride, smash the rest, beat your best!",
     "thumb_good_Glass"},
    {"Every can counts", "Rinse it, squash it, put it in the metal bin.", "thumb_good_Metal"},
    {"Beat your best", "Clear a stage with no wrong item for the full time bonus.", "thumb_good_Plastic"},
};

engine::Text& Label(engine::Transform& parent, const char* name, std::string text, const UILayout& layout,
                    int size, engine::Color color) {
  engine::Text& t = UIBuilder::CreateText(parent, name, std::move(text), layout, size);
  // Labels let presses through. This matters for the countdown, which is centred on the same point
  // as the close button.
  t.raycastTarget = false;
  t.color = color;
  return t;
}

// Counts down in real time and lets the close button work once the time is up.
class HouseAdvertCard final : public engine::Component {
 public:
  double endsAt = 0;  // realtimeSinceStartup, seconds
  engine::Handle<engine::Text> countdown;
  engine::Handle<engine::Button> close;

  void Update() override {
    const double left = endsAt - engine::Time::realtimeAsDouble();
    const bool done = left <= 0;
    if (auto* t = countdown.get()) {
      // Rounded up, so 0 is never shown while time is left: 4.2 seconds left reads 5, and 0.3
      // reads 1.
      t->text = done ? "" : "You can close this in " + std::to_string(static_cast<int>(std::ceil(left)));
    }
    if (auto* b = close.get()) b->gameObject().SetActive(done);
  }
};

}  // namespace

// Holds only a handle, so a canvas destroyed from elsewhere reads as gone in isShowing() even
// while `card_` is still set.
struct HouseAdvertising::Card {
  engine::Handle<engine::GameObject> root;
};

HouseAdvertising::HouseAdvertising(HouseAdvertOptions options) : options_(options) {}

// The shared flag is cleared first, so a close click that still arrives does not reach a dead
// object. The card must be destroyed here because it survives scene loads and would otherwise stay
// on screen.
HouseAdvertising::~HouseAdvertising() {
  *alive_ = false;
  if (card_)
    if (engine::GameObject* root = card_->root.get()) engine::Destroy(root);
}

void HouseAdvertising::Initialize(std::string_view, bool testMode) {
  initialized_ = true;
  testMode_ = testMode;
  // With the default load time of 1 second, a call at 10.0 makes the placement ready from 11.0 on.
  // A second call starts the wait again.
  readyAt_ = engine::Time::realtimeAsDouble() + options_.loadSeconds;
}

bool HouseAdvertising::isShowing() const {
  return card_ && card_->root;
}

bool HouseAdvertising::IsReady(std::string_view placementId) {
  // `readyAt_` already lies in the past while a card is up, so the isShowing() test is what keeps
  // a second card from being stacked on the first.
  return initialized_ && placementId == kVideoPlacement && !isShowing() &&
         engine::Time::realtimeAsDouble() >= readyAt_;
}

void HouseAdvertising::Show(std::string_view placementId) {
  if (!IsReady(placementId)) {
    engine::Log::Warning("The advert placement " + std::string(placementId) + " is not ready");
    return;
  }
  // Indexed before the count goes up: the first showing takes entry 0, and with three adverts the
  // fourth (count 3) is back at entry 0.
  const HouseAdvert& advert = kAdverts[shownCount_ % std::size(kAdverts)];
  ++shownCount_;

  engine::Canvas& canvas = UIBuilder::CreateCanvas("HouseAdvert", kAdvertSortingOrder);
  // The card stays through a scene change, so removing it is left to Closed() and the destructor.
  engine::DontDestroyOnLoad(canvas.gameObject());
  engine::Transform& root = canvas.transform();
  // The whole screen: an advert takes every press while it is up.
  engine::Image& backdrop =
      UIBuilder::CreatePanel(root, "Backdrop", UILayout::Fill(), {0.04f, 0.1f, 0.08f, 1});
  engine::Transform& b = backdrop.transform();
  const engine::Color white = engine::Color::White();
  const engine::Color soft{0.75f, 0.9f, 0.8f, 1};

  Label(b, "Sponsor", "Advert", {{0, 1}, {0, 1}, {0, 1}, {50, -40}, {400, 70}}, 40, soft).alignment =
      engine::TextAnchor::MiddleLeft;
  if (testMode_) {
    engine::Image& badge = UIBuilder::CreatePanel(
        b, "TestBadge", {{1, 1}, {1, 1}, {1, 1}, {-50, -40}, {220, 90}}, {0.85f, 0.15f, 0.15f, 1});
    badge.raycastTarget = false;
    Label(badge.transform(), "Text", "TEST", UILayout::Fill(), 56, white).bold = true;
  }
  engine::Image& picture =
      UIBuilder::CreateImage(b, "Picture", advert.picture, UILayout::Centered({0, 200}, {300, 300}));
  picture.raycastTarget = false;
  engine::Text& headline =
      Label(b, "Headline", advert.headline, UILayout::Centered({0, -20}, {1700, 130}), 100, white);
  headline.bold = true;
  Label(b, "Body", advert.body, UILayout::Centered({0, -150}, {1700, 90}), 56, soft);

  // The component sits on the backdrop and not on the button it hides, so hiding the button does
  // not stop the countdown.
  auto& card = backdrop.gameObject().AddComponent<HouseAdvertCard>();
  // A card opened at 20.0 with 5 seconds can be closed from 25.0 on.
  card.endsAt = engine::Time::realtimeAsDouble() + options_.countdownSeconds;
  card.countdown = Label(b, "Countdown", "", UILayout::Centered({0, -340}, {1200, 80}), 52, soft);
  engine::Button& close =
      UIBuilder::CreateButton(b, "Close", "Close", UILayout::Centered({0, -340}, {460, 120}));
  if (engine::Text* caption = close.caption()) caption->fontSize = 56;
  close.gameObject().SetActive(false);
  card.close = close;

  card_ = std::make_shared<Card>();
  card_->root = engine::Handle<engine::GameObject>(&canvas.gameObject());
  // The button owns the listener and may outlive the service, so the flag is held weakly beside
  // `this`. Closed() runs only if the flag still exists and is true.
  std::weak_ptr<bool> alive = alive_;
  close.onClick.AddListener([this, alive] {
    if (auto a = alive.lock(); a && *a) Closed();
  });
  // Run once by hand so that the card starts with the right text, or with the close button when
  // the countdown is 0.
  card.Update();
  engine::Log::Info("Showing the house advert" + std::string(testMode_ ? " (test mode)" : ""));
}

// Only a close through the button starts a new load time. If the canvas is destroyed from
// elsewhere, `readyAt_` stays in the past and the placement is ready again at once.
void HouseAdvertising::Closed() {
  if (card_)
    if (engine::GameObject* root = card_->root.get()) engine::Destroy(root);
  card_.reset();
  readyAt_ = engine::Time::realtimeAsDouble() + options_.loadSeconds;
}

}  // namespace platform
