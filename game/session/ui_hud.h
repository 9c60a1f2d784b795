// The in-game screen: score, remaining time, the stage objective, the two thumbnails, the throw
// cooldown slider (kept for its value and colour; the ball button draws the cooldown), the
// reloading flash and the pause button. Game code reaches it through the UI manager; every setter
// returns the HUD so calls chain.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "game/ui/ui_base_screen.h"

namespace engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace engine

namespace game {

// A thumbnail picture: its name is a stage type text ("Glass", "Metal", "Plastic").
struct HudPicture {
  std::string name;
  std::string sprite;
};

class UIHUD : public UIBaseScreen {
 public:
  // Configured elements.
  engine::Handle<engine::Text> Score;
  engine::Handle<engine::Text> Time;
  engine::Handle<engine::Text> LeaveText;
  engine::Handle<engine::Image> GoodPropsThumbnail;
  engine::Handle<engine::Image> BadPropsThumbnail;
  std::vector<HudPicture> GoodPropsThumbnails;
  std::vector<HudPicture> BadPropsThumbnails;
  engine::Handle<engine::Slider> BallThrowCooldown;
  engine::Handle<engine::Image> BallThrowCooldownFill;
  engine::Handle<engine::Button> Pause;
  engine::Handle<engine::GameObject> ReloadingPanel;

  UIHUD& SetScoreText(int score);                                            // "Score 12"
  UIHUD& SetTimeText(float time);                                            // "39.90s"
  UIHUD& SetLeaveText(int goodPropsLeft, const std::string& goodPropsName);  // "Collect 5 Glass"
  UIHUD& SetThumbnails(const std::string& goodPropName, const std::string& badPropName);
  // Each handler runs `action` (if any), then the click sound.
  UIHUD& SetPauseButtonAction(Action action);
  UIHUD& ShowPauseButton(bool isActive);
  // White for a normal throw, red for the short cooldown, both at alpha 95/255.
  UIHUD& ChangeSliderFillCollor(bool isNormalThrow);
  // Fills the cooldown bar over `time` game seconds, then hides it. Several may run at once.
  UIHUD& PlayCooldownSliderAnimation(float time);
  // Flashes the reloading panel for two frames.
  void PlayReloading();

  void Update() override;

 private:
  engine::Routine CooldownSlider(float time);
  int reloadingFramesLeft_ = 0;
};

// The HUD of the game's screens; null before they are built or after they have gone.
UIHUD* CurrentHud();

}  // namespace game
