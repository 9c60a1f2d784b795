/*
 * Serves the static getters from the running engine's TimeState, which SetTimeScale alone changes
 * here. The AsDouble getters skip the narrowing to float, which costs precision as the seconds
 * grow.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
const TimeState& State() {
  // The fallback when no engine runs holds the struct's defaults, so fixedDeltaTime then reads
  // 0.02 and timeScale 1.
  static const TimeState none{};
  Engine* e = Engine::Current();
  return e ? e->time() : none;
}
}  // namespace

float Time::time() {
  return static_cast<float>(State().time);
}
float Time::deltaTime() {
  const TimeState& t = State();
  return static_cast<float>(t.inFixedStep ? t.fixedDeltaTime : t.deltaTime);
}
float Time::unscaledTime() {
  return static_cast<float>(State().unscaledTime);
}
float Time::unscaledDeltaTime() {
  return static_cast<float>(State().unscaledDeltaTime);
}
float Time::fixedTime() {
  return static_cast<float>(State().fixedTime);
}
float Time::fixedDeltaTime() {
  return static_cast<float>(State().fixedDeltaTime);
}
float Time::realtimeSinceStartup() {
  return static_cast<float>(State().realtimeSinceStartup);
}
double Time::timeAsDouble() {
  return State().time;
}
double Time::realtimeAsDouble() {
  return State().realtimeSinceStartup;
}
int Time::frameCount() {
  return static_cast<int>(State().frameCount);
}
float Time::timeScale() {
  return static_cast<float>(State().timeScale);
}

void Time::SetTimeScale(float scale) {
  Engine* e = Engine::Current();
  if (!e) return;
  // Written as a negated >= so that NaN, which fails the comparison, is refused along with
  // negative values.
  if (!(scale >= 0)) {
    Log::Error("Time scale must be 0 or more");
    return;
  }
  e->time().timeScale = scale;
}

}  // namespace engine
