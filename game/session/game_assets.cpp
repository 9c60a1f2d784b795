/*
 * Builds each asset with its starting value and hands out the one set held as a module of the
 * current engine.
 */
#include "game/session/game_assets.h"

#include "engine/core/engine.h"

namespace game {

GameAssets::GameAssets()
    : IsSinglePlayer(std::make_shared<BoolSO>()),
      IsSoundOn(std::make_shared<BoolSO>(BoolSO{true})),
      Account(std::make_shared<StringSO>()),
      Username(std::make_shared<StringSO>()),
      GameVariables(std::make_shared<InitializeGameVariablesSO>(InitializeGameVariablesSO{5, false})) {}

GameAssets& GameAssets::Current() {
  // An engine must be current here, since the pointer is dereferenced without a check.
  return engine::Engine::Current()->Module<GameAssets>();
}

}  // namespace game
