// A subsystem that the frame loop calls at its step: input sampling, physics, rendering.
#pragma once

namespace engine {

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void SampleInput() {}                       // frame step 2
  virtual void StepPhysics(double /*fixedDelta*/) {}  // frame step 3, after FixedUpdate
  virtual void Render() {}                            // frame step 8, before the GUI pass
  virtual void EndFrame() {}                          // frame step 10, after destroys
};

}  // namespace engine
