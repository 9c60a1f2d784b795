// A parameterless event asset: listeners register while enabled and are told, most recent first,
// when something raises it.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

namespace game {

class GameEventListener;

class GameEventSO {
 public:
  void RegisterListener(GameEventListener& listener);    // a second registration changes nothing
  void UnregisterListener(GameEventListener& listener);  // an unknown listener changes nothing
  void Raise();
  size_t listenerCount() const { return eventListeners.size(); }

 private:
  std::vector<engine::Handle<GameEventListener>> eventListeners;
};

}  // namespace game
