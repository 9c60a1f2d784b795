/*
 * Keeps one advertising component across scene loads and shows video adverts through a routine
 * that checks readiness once per frame, so waiting never blocks the caller.
 */
#include "game/services/ad_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/ads/ads.h"

namespace game {

void AdManager::Awake() {
  if (!Instance) {
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
  } else if (Instance != this) {
    engine::Destroy(&gameObject());
  }
  gameID = GameIdAndroid;
  platform::Advertising::Initialize(gameID, TestMode);
  engine::Log::Info("Initialized ads!");
}

void AdManager::OnDestroy() {
  // A destroyed duplicate must not clear the pointer to the surviving instance.
  if (Instance == this) Instance = nullptr;
}

void AdManager::ShowAd() {
  StartRoutine(ShowAdWhenReady());
}

engine::Routine AdManager::ShowAdWhenReady() {
  while (!platform::Advertising::IsReady(platform::kVideoPlacement)) co_await engine::NextFrame();
  platform::Advertising::Show(platform::kVideoPlacement);
}

}  // namespace game
