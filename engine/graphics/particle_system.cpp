/*
 * Stores only a flag and a start time; isPlaying and time are worked out from the game clock when
 * asked.
 */
#include "engine/graphics/particle_system.h"

#include "engine/core/time.h"

namespace engine {

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  playing_ = false;
}

void ParticleSystem::Play() {
  playing_ = true;
  startTime_ = Time::timeAsDouble();
}

void ParticleSystem::Stop() {
  playing_ = false;
}

bool ParticleSystem::isPlaying() const {
  // A burst that runs out leaves playing_ set; the elapsed time alone ends it.
  return playing_ && (loop || Time::timeAsDouble() - startTime_ < duration);
}

float ParticleSystem::time() const {
  return isPlaying() ? static_cast<float>(Time::timeAsDouble() - startTime_) : 0.0f;
}

}  // namespace engine
