// Builds the HUD, the popup, the hit cues and the ball templates: the widget trees and
// components that the throwing and HUD code expect, wired and laid out on a 1920x1080 canvas.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

namespace engine {
class Templates;
class Transform;
}  // namespace engine

namespace game {
class LeaderboardView;
class UIEndGame;
class UIHUD;
class UIPopup;
}  // namespace game

namespace game::scenes {

// Under `canvas`; the HUD starts visible and active, the popup active (callers hide it).
UIHUD& BuildHudScreen(engine::Transform& canvas);
UIPopup& BuildPopup(engine::Transform& canvas);
// Both start hidden. The leaderboard draws its top 10 whenever the view changes; build it last so
// that it lies over the other screens.
UIEndGame& BuildEndGameScreen(engine::Transform& canvas);
LeaderboardView& BuildLeaderboardPanel(engine::Transform& canvas);

// The shooter's text cues (0 and 1 for a good-item hit, 3 on for a rewarded hit), the swipe
// prompt for the rat and the rat bonus cue; all start hidden and hide themselves after playing.
struct ThrowCues {
  std::vector<engine::Handle<engine::GameObject>> textCues;
  engine::Handle<engine::GameObject> swipeRatCue;
  engine::Handle<engine::GameObject> bonusTextCue;
};
ThrowCues BuildThrowCues(engine::Transform& canvas);

// "HomingProjectile" (the local player's ball) and "Fakeball" (another player's).
void RegisterBallTemplates(engine::Templates& templates);

}  // namespace game::scenes
