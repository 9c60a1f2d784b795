// The clock the frame loop reads. The desktop uses the steady clock; headless runs and tests a
// virtual clock that moves by a fixed frame time each frame, so runs repeat exactly.
#pragma once

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock was made, read once at the start of every frame.
  virtual double Now() = 0;
  // Called at the start of each frame, before Now().
  virtual void BeginFrame() {}
};

class SteadyClock final : public Clock {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double frameSeconds = 1.0 / 60.0) : frameSeconds_(frameSeconds) {}
  double Now() override { return now_; }
  void BeginFrame() override {
    ++frames_;
    now_ = base_ + (frames_ - baseFrames_) * frameSeconds_;  // multiply, never accumulate: no drift
  }
  void SetFrameSeconds(double s) {
    base_ = now_;
    baseFrames_ = frames_;
    frameSeconds_ = s;
  }
  // Moves real time on without a frame (a stall, as after a long load).
  void Advance(double seconds) {
    now_ += seconds;
    base_ += seconds;
  }
  double FrameSeconds() const { return frameSeconds_; }

 private:
  double frameSeconds_;
  double now_ = 0;
  double base_ = 0;
  long long frames_ = 0;
  long long baseFrames_ = 0;
};

}  // namespace engine
