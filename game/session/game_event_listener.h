// Answers an event asset with a response configured in the scene, at once or at the end of the
// frame. Registered exactly while enabled.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "game/session/event_response.h"
#include "game/session/game_event_so.h"

namespace game {

class GameEventListener : public engine::Component {
 public:
  bool delayAFrame = false;
  std::shared_ptr<GameEventSO> gameEvent;
  EventResponse OnEventRaiseListeners;

  virtual void OnEventRaised();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine DelayedOnEventRaised();
};

}  // namespace game
