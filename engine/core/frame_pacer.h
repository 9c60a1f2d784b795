// Holds the desktop loop to Application::targetFrameRate: a capped game waits out the rest of
// each frame's share of a second instead of spinning. Headless runs never wait.
#pragma once

namespace engine {

class FramePacer {
 public:
  // Seconds still to wait before the next frame, for a frame that began at frameBegan and a
  // clock reading now (both in seconds); 0 when the rate is uncapped (-1 or 0) or the frame ran long.
  static double WaitSeconds(int targetFrameRate, double frameBegan, double now);

  // Marks the start of a frame; EndFrame then sleeps until the target rate allows the next.
  void BeginFrame();
  void EndFrame() const;

 private:
  double frameBegan_ = 0;
};

}  // namespace engine
