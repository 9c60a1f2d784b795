// Beside a screenshot, where the camera sees the belt's top and the props, in image pixels (origin
// top-left), so that a display test can check the picture against the scene's own layout.
#pragma once

#include <string>

namespace app {

// Writes the layout of the current scene as JSON. Returns false when the file cannot be written.
bool WriteScreenshotLayout(const std::string& path, int width, int height);

}  // namespace app
