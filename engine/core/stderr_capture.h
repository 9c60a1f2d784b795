// Some libraries write straight to the process's stderr (the sound library with no sound card,
// say), in their words and many lines at a time. CaptureStderr runs a call with stderr sent to a
// scratch file and hands back what was written, so the game can say it once, in its own words,
// and keep the library's lines for the log file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Runs `call` with file descriptor 2 sent elsewhere; returns the lines written to it meanwhile
// (by any thread). When stderr cannot be redirected, runs the call as it is and returns nothing.
std::vector<std::string> CaptureStderr(const std::function<void()>& call);

}  // namespace engine
