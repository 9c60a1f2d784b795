/*
 * Ties registration with the event asset to the component's enabled state, and passes each raise
 * to the wired response, directly or through a routine that first waits for the frame's end.
 */
#include "game/session/game_event_listener.h"

namespace game {

void GameEventListener::OnEnable() {
  if (gameEvent) gameEvent->RegisterListener(*this);
}

void GameEventListener::OnDisable() {
  if (gameEvent) gameEvent->UnregisterListener(*this);
}

void GameEventListener::OnEventRaised() {
  if (!delayAFrame) {
    OnEventRaiseListeners.Invoke();
    return;
  }
  StartRoutine(DelayedOnEventRaised());
}

engine::Routine GameEventListener::DelayedOnEventRaised() {
  co_await engine::WaitForEndOfFrame();
  OnEventRaiseListeners.Invoke();
}

}  // namespace game
