// The page's devices in the running engine: its sound (the page's Web Audio, muted throughout with
// `mute`, as the desktop's --mute) and its gyroscope (the page's orientation events, which
// StartWebInput listens to, with the gyroscope installed so far, the window's G and mouse, standing
// in until the first event comes). Call it once the game has installed its own devices. Built only
// into the browser game.
#pragma once

namespace platform {

void InstallWebDevices(bool mute);

}  // namespace platform
