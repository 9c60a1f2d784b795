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
  // Newest listener first. A response may unregister listeners while we walk, so an index that
  // has fallen off the end is skipped rather than read.
  const int n = static_cast<int>(eventListeners.size());
  for (int i = n - 1; i >= 0; --i) {
    if (i >= static_cast<int>(eventListeners.size())) continue;
    if (GameEventListener* listener = eventListeners[i].get()) listener->OnEventRaised();
  }
}

}  // namespace game
