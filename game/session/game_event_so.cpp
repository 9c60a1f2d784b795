#include "game/session/game_event_so.h"

#include <algorithm>

#include "game/session/game_event_listener.h"

namespace game {

void GameEventSO::RegisterListener(GameEventListener& listener) {
  engine::Handle<GameEventListener> h(listener);
  if (std::find(eventListeners.begin(), eventListeners.end(), h) == eventListeners.end())
    eventListeners.push_back(h);
}

void GameEventSO::UnregisterListener(GameEventListener& listener) {
  engine::Handle<GameEventListener> h(listener);
  eventListeners.erase(std::remove(eventListeners.begin(), eventListeners.end(), h), eventListeners.end());
}

void GameEventSO::Raise() {
  // Newest listener first, each once. A response may unregister listeners while we walk; walking
  // the live list by position would then skip some and call others twice, so we walk the listeners
  // registered when the raise began and pass over those that have left since.
  const std::vector<engine::Handle<GameEventListener>> registered = eventListeners;
  for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
    if (std::find(eventListeners.begin(), eventListeners.end(), *it) == eventListeners.end()) continue;
    if (GameEventListener* listener = it->get()) listener->OnEventRaised();
  }
}

}  // namespace game
