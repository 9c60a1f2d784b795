/*
 * Turns browser orientation angles into an attitude quaternion and serves it as a gyroscope's.
 * Update overwrites the shared reading, and OrientationGyroscope looks at it on each call, using
 * the fallback until the first angles are heard.
 */
#include "platform/web/device_orientation.h"

#include <cmath>

namespace platform {

engine::Quaternion AttitudeFromOrientation(double alpha, double beta, double gamma, double screenAngle) {
  using engine::Quaternion;
  using engine::Vector3;
  const Quaternion device = Quaternion::AngleAxis(static_cast<float>(alpha), Vector3::Forward()) *
                            Quaternion::AngleAxis(static_cast<float>(beta), Vector3::Right()) *
                            Quaternion::AngleAxis(static_cast<float>(gamma), Vector3::Up());
  return (device * Quaternion::AngleAxis(static_cast<float>(-screenAngle), Vector3::Forward())).Normalized();
}

void OrientationReading::Update(bool hasAngles, double alpha, double beta, double gamma, double screenAngle) {
  // A rejected event keeps the last attitude, and `heard` never goes back to false here.
  if (!hasAngles || !std::isfinite(alpha) || !std::isfinite(beta) || !std::isfinite(gamma)) return;
  heard = true;
  attitude = AttitudeFromOrientation(alpha, beta, gamma, std::isfinite(screenAngle) ? screenAngle : 0);
}

void OrientationGyroscope::SetEnabled(bool on) {
  enabled_ = on;
  if (fallback_) fallback_->SetEnabled(on);
}

engine::Quaternion OrientationGyroscope::attitude() {
  if (!enabled()) return engine::Quaternion::Identity();
  if (heard()) return reading_->attitude;
  // Not null here: enabled() needs supported(), which with nothing heard needs a fallback.
  return fallback_->attitude();
}

}  // namespace platform
