// Shared variable assets: one object per configured asset, held by every component the scene wires
// to it, so a value written by one holder is read by all the others at once. Never saved.
#pragma once

#include <string>

namespace game {

struct BoolSO {
  bool Value = false;
};

struct StringSO {
  std::string Value;
};

// Configuration carried for the game; nothing reads these yet.
struct InitializeGameVariablesSO {
  int MaxBalls = 0;
  bool IsTesting = false;
};

}  // namespace game
