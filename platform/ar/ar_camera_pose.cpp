/*
 * Hands the camera's own transform to the tracker as the last pose and writes the answer back, so
 * no second copy of the pose is kept.
 */
#include "platform/ar/ar_camera_pose.h"

#include "engine/core/time.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_tracker.h"

namespace platform {

void ARCameraPose::Update() {
  if (ARSession* session = Session.get(); session && session->paused()) return;
  engine::Transform& t = transform();
  // Unscaled time lets the phone move even while game time is slowed or stopped.
  const ArPose pose =
      DeviceArTracker().TrackPose({t.position(), t.rotation()}, engine::Time::unscaledDeltaTime());
  t.SetPositionAndRotation(pose.position, pose.rotation);
}

}  // namespace platform
