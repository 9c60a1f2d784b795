// The game's answers to the player, added to "Level": the throw cooldown on the ball button, and
// on a canvas of their own over the game (under the cues and the screens) the red edge of a wrong
// hit and the score's popups.
#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game::scenes {

inline constexpr int kFeedbackOrder = 4;
inline constexpr int kScorePopupTexts = 6;

void AddGameFeedback(engine::Scene& scene, engine::GameObject& throwButton);

}  // namespace game::scenes
