// The browser's device orientation (DeviceOrientationEvent) as the gyroscope's attitude, and the
// gyroscope that the page's orientation events drive. Plain code, built on the desktop too; the
// page's handler (web_input.cpp) feeds it.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "platform/gyroscope/gyroscope.h"

namespace platform {

// The attitude for an event's angles, in degrees: alpha about the vertical (z), then beta about
// the device's x, then gamma about its y, each from the phone lying flat, face up, top to the
// north; the same frame as the gyroscope's attitude. `screenAngle` is the page's
// screen.orientation.angle (90 when the phone is turned to landscape, its left side down): the
// game's screen turns with the page, so its frame is the device's turned back by that much.
engine::Quaternion AttitudeFromOrientation(double alpha, double beta, double gamma, double screenAngle = 0);

// The page's latest orientation, which its event handler keeps up to date from the page's start:
// it counts as a gyroscope's from the first event that carries angles.
struct OrientationReading {
  bool heard = false;
  engine::Quaternion attitude = engine::Quaternion::Identity();

  // One event's angles; an event without angles (a sensor that has none) changes nothing.
  void Update(bool hasAngles, double alpha, double beta, double gamma, double screenAngle);
};

// The gyroscope of a browser page, on its orientation events. Until the browser has sent one with
// angles (most desktops never do, nor a page the player has not let read the sensor) it is
// `fallback`, the window's stand-in (G and the mouse), or, without one, a device without a
// gyroscope, so that the camera rig stays as it is.
class OrientationGyroscope final : public Gyroscope {
 public:
  explicit OrientationGyroscope(std::shared_ptr<const OrientationReading> reading,
                                std::unique_ptr<Gyroscope> fallback = nullptr)
      : reading_(std::move(reading)), fallback_(std::move(fallback)) {}
  bool supported() const override { return heard() || (fallback_ && fallback_->supported()); }
  bool enabled() const override { return enabled_ && supported(); }
  void SetEnabled(bool on) override;
  engine::Quaternion attitude() override;

 private:
  bool heard() const { return reading_ && reading_->heard; }

  std::shared_ptr<const OrientationReading> reading_;
  std::unique_ptr<Gyroscope> fallback_;
  bool enabled_ = false;
};

}  // namespace platform
