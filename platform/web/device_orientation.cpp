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
  if (!hasAngles || !std::isfinite(alpha) || !std::isfinite(beta) || !std::isfinite(gamma)) return;
  heard = true;
  attitude = AttitudeFromOrientation(alpha, beta, gamma, std::isfinite(screenAngle) ? screenAngle : 0);
}

}  // namespace platform
