// The run-wide variable assets (the single-player and sound flags, account texts, game settings),
// created with their configured values when the engine starts and shared across scene loads.
#pragma once

#include <memory>

#include "engine/core/engine_module.h"
#include "game/session/variable_assets.h"

namespace game {

class GameAssets : public engine::EngineModule {
 public:
  GameAssets();

  // The running engine's assets, made on first use.
  static GameAssets& Current();

  std::shared_ptr<BoolSO> IsSinglePlayer;
  std::shared_ptr<BoolSO> IsSoundOn;
  std::shared_ptr<StringSO> Account;
  std::shared_ptr<StringSO> Username;
  std::shared_ptr<InitializeGameVariablesSO> GameVariables;
};

}  // namespace game
