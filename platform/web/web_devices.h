// The page's devices in the running engine: its sound (the page's Web Audio, muted throughout with
// `mute`, as the desktop's --mute) and its gyroscope (the page's orientation events, which
// StartWebInput listens to). Built only into the browser game.
#pragma once

namespace platform {

void InstallWebDevices(bool mute);

}  // namespace platform
