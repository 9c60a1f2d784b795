#include "game/ar/ar_game_plane_manager.h"

namespace game {

void ARGamePlaneManager::Awake() {
  Instance = this;
}

void ARGamePlaneManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ARGamePlaneManager::OnSurfaceDetected() {}
void ARGamePlaneManager::PlacementButtonOnClick() {}
void ARGamePlaneManager::ResetPlacement() {}
engine::Task<> ARGamePlaneManager::CheckTrackingDistance() {
  co_return;
}
void ARGamePlaneManager::DisableAR() {
  AREnabled = false;
}

}  // namespace game
