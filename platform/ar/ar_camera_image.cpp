/*
 * Searches the engine's objects on every call and stops at the first active and enabled camera
 * image.
 */
#include "platform/ar/ar_camera_image.h"

#include "engine/core/engine.h"

namespace platform {

bool ARCameraImage::Showing() {
  for (ARCameraImage* image : engine::FindObjectsOfType<ARCameraImage>())
    if (image->isActiveAndEnabled()) return true;
  return false;
}

}  // namespace platform
