// Spins and bobs a decorative object about its starting place, and can shrink it away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class FloatCubes : public engine::Component {
 public:
  FloatCubes();

  void Start() override;
  void Update() override;
  void OnEnable() override;

  void CubeHide();  // shrinks the object to nothing over about a second

  float degreesPerSecond = 15;
  float amplitude = 0.5f;
  float frequency = 1;

  engine::Vector3 posOffset() const { return posOffset_; }
  engine::Vector3 startSize() const { return startSize_; }

 private:
  engine::Routine CubeScale();

  engine::Vector3 posOffset_;
  engine::Vector3 tempPos_;
  engine::Vector3 startSize_;
};

}  // namespace game
