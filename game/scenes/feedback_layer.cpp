/*
 * Builds the feedback widgets once, hidden, and hands them to the components on their canvas that
 * hold them, so the canvas object itself stays active while its children are switched off.
 */
#include "game/scenes/feedback_layer.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "game/session/score_popups.h"
#include "game/throwing/throw_cooldown_display.h"
#include "game/throwing/wrong_hit_flash.h"

namespace game::scenes {

void AddGameFeedback(engine::Scene& scene, engine::GameObject& throwButton) {
  using engine::UIBuilder;
  using engine::UILayout;
  ThrowCooldownDisplay::AddTo(throwButton);

  engine::Canvas& canvas = UIBuilder::CreateCanvas("Feedback", kFeedbackOrder, &scene);
  engine::Image& vignette =
      UIBuilder::CreateImage(canvas.transform(), "WrongHitVignette", "WrongHitVignette", UILayout::Fill());
  // The image fills the canvas, so as a raycast target it would take the taps meant for the game
  // below.
  vignette.raycastTarget = false;
  vignette.gameObject().SetActive(false);
  canvas.gameObject().AddComponent<WrongHitFlash>().Vignette = engine::Handle<engine::Image>(vignette);

  auto& popups = canvas.gameObject().AddComponent<ScorePopups>();
  for (int i = 0; i < kScorePopupTexts; ++i) {
    // Both anchors sit at the canvas's lower left corner and the pivot at the text's centre, so a
    // position set later counts from that corner to the popup's middle.
    engine::Text& text = UIBuilder::CreateText(canvas.transform(), "ScorePopup" + std::to_string(i), "",
                                               {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {300, 110}}, 76);
    text.bold = true;
    text.raycastTarget = false;
    text.gameObject().SetActive(false);
    popups.Pool.emplace_back(text);
  }
}

}  // namespace game::scenes
