/*
 * BeginFrame stores a steady clock reading for EndFrame to measure against, so changes to the
 * system's wall time don't affect the wait.
 */
#include "engine/core/frame_pacer.h"

#include <chrono>
#include <thread>

#include "engine/core/application.h"

namespace engine {

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double FramePacer::WaitSeconds(int targetFrameRate, double frameBegan, double now) {
  if (targetFrameRate <= 0) return 0;
  // At a rate of 50, a frame that took 0.005 s leaves 0.015 s.
  double left = 1.0 / targetFrameRate - (now - frameBegan);
  return left > 0 ? left : 0;
}

void FramePacer::BeginFrame() {
  frameBegan_ = SteadySeconds();
}

void FramePacer::EndFrame() const {
  double wait = WaitSeconds(Application::targetFrameRate(), frameBegan_, SteadySeconds());
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace engine
