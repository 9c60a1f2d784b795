// What a fresh start of the application holds in the game's process-wide values: the score, the
// belt's speed, the stage requirement and the throw and rat flags. A run that plays again in the
// same process starts from here, so that every run of one seed plays alike.
#pragma once

namespace game {

void ResetForFreshRun();

}  // namespace game
