// Steps the engine until a condition holds, bounded by real time: the answers these tests wait for
// come from a real server on another thread.
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/engine.h"

namespace platform::testing {

inline bool PumpUntil(engine::Engine& e, const std::function<bool()>& done, double realSeconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    e.Step();
  }
  return true;
}

}  // namespace platform::testing
