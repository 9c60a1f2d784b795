// Application-wide switches: target frame rate, quitting, opening a web address and whether the
// internet can be reached.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaLocalAreaNetwork };

class Application {
 public:
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // -1: as fast as the display allows
  static void Quit();
  static bool isQuitting();

  // Opens http and https addresses in the desktop's browser (no shell is involved); anything
  // else is refused with a warning. Returns whether the address was handed on.
  static bool OpenURL(std::string_view url);
  static NetworkReachability internetReachability();

  // Test and headless hooks: where OpenURL goes, and a fixed reachability answer.
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
  static void SetReachabilityOverride(std::function<NetworkReachability()> probe);
};

}  // namespace engine
