// Game time and real time as the frame loop advances them. All figures in seconds.
#pragma once

namespace engine {

struct TimeState {
  double time = 0;       // game time, scaled
  double deltaTime = 0;  // this frame's game time step
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double fixedTime = 0;
  double fixedDeltaTime = 0.02;
  double realtimeSinceStartup = 0;  // the clock's reading this frame
  double timeScale = 1;
  double maximumDeltaTime = 1.0 / 3.0;
  long long frameCount = 0;
  bool inFixedStep = false;
};

// Reads the running engine's time. With no engine running every figure is 0.
class Time {
 public:
  static float time();
  static float deltaTime();  // inside FixedUpdate this is the fixed step, as physics code expects
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float fixedTime();
  static float fixedDeltaTime();
  static float realtimeSinceStartup();
  static double timeAsDouble();
  static double realtimeAsDouble();
  static int frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);  // 0 stops game time; negative values are refused
};

}  // namespace engine
