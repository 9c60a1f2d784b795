/*
 * Points stay in time order, so expired ones are dropped from the front; enabling starts afresh,
 * so no line joins the place where the object was disabled.
 */
#include "engine/graphics/trail_renderer.h"

#include "engine/core/time.h"

namespace engine {

void TrailRenderer::OnEnable() {
  points_.clear();
}

void TrailRenderer::LateUpdate() {
  double now = Time::timeAsDouble();
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  Vector3 p = transform().position();
  if (points_.empty() || Vector3::Distance(points_.back().position, p) >= minVertexDistance)
    points_.push_back({p, now});
}

}  // namespace engine
