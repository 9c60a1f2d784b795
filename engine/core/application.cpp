/*
 * Serves application-wide requests from file-level state and from the running engine when there is
 * one. The engine holds the live frame rate and the quit flag; a stored rate answers when no
 * engine runs. OpenURL checks an address, then hands it to an installed opener or else to the
 * platform. Reachability likewise asks an installed probe before it looks at the system's routes.
 */
#include "engine/core/application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

extern char** environ;

namespace engine {

namespace {
std::function<bool(const std::string&)> gUrlOpener;
std::function<NetworkReachability()> gReachability;
int gTargetFrameRate = -1;

bool SafeWebAddress(std::string_view url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  // The cast keeps UTF-8 addresses usable: where char is signed, byte 0xC3 would read as -61 and
  // be refused as a control character.
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or controls
  return true;
}

#ifdef __EMSCRIPTEN__
// In the browser a link opens in a new tab, which learns nothing of the game's page.
EM_JS(int, OpenInNewTab, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  return 1;
});

bool OpenWithDesktop(const std::string& url) {
  return OpenInNewTab(url.c_str()) != 0;
}
#else
bool OpenWithDesktop(const std::string& url) {
  // The address is one argument to xdg-open; nothing is read by a shell.
  pid_t pid;
  char program[] = "xdg-open";
  std::string arg = url;
  // argv takes mutable char pointers, hence the local copies of the program name and the address.
  char* argv[] = {program, arg.data(), nullptr};
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("Could not start xdg-open to open " + url);
    return false;
  }
  return true;  // the browser runs on its own; its exit is reaped by init
}
#endif

// The kernel's table gives IPv4 destinations in hex, so eight zeros mark the default route,
// 0.0.0.0. If the file can't be opened the reads fail and the answer is false.
bool HasDefaultRoute() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream in(line);
    std::string iface, destination;
    in >> iface >> destination;
    if (destination == "00000000" && iface != "lo") return true;
  }
  return false;
}
}  // namespace

int Application::targetFrameRate() {
  Engine* e = Engine::Current();
  return e ? e->targetFrameRate : gTargetFrameRate;
}

void Application::SetTargetFrameRate(int fps) {
  // Stored even while an engine runs, so the rate last set here is still reported once there is
  // none.
  gTargetFrameRate = fps;
  if (Engine* e = Engine::Current()) e->targetFrameRate = fps;
}

void Application::Quit() {
  Log::Info("Application quit requested");
  if (Engine* e = Engine::Current()) e->quitRequested = true;
}

bool Application::isQuitting() {
  Engine* e = Engine::Current();
  return e && e->quitRequested;
}

bool Application::OpenURL(std::string_view url) {
  if (!SafeWebAddress(url)) {
    Log::Warning("Refused to open an address that is not a plain web address: " + std::string(url));
    return false;
  }
  std::string u(url);
  // The check has already run, so an installed opener gets only addresses that passed it.
  if (gUrlOpener) return gUrlOpener(u);
  return OpenWithDesktop(u);
}

NetworkReachability Application::internetReachability() {
  if (gReachability) return gReachability();
  return HasDefaultRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork
                           : NetworkReachability::NotReachable;
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) {
  gUrlOpener = std::move(opener);
}

void Application::SetReachabilityOverride(std::function<NetworkReachability()> probe) {
  gReachability = std::move(probe);
}

}  // namespace engine
