// A fading line behind a moving object. It records its object's world position every frame
// (LateUpdate) and forgets points older than `time` game seconds; the renderer draws them.
#pragma once

#include <deque>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class TrailRenderer : public Component {
 public:
  struct Point {
    Vector3 position;
    double time;  // game time when recorded, seconds
  };

  float time = 0.5f;   // seconds a point stays
  float width = 0.1f;  // metres, at the head
  Color color = Color::White();
  float minVertexDistance = 0.01f;  // metres between recorded points

  const std::deque<Point>& points() const { return points_; }
  void Clear() { points_.clear(); }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  std::deque<Point> points_;
};

}  // namespace engine
