/*
 * Counts the users of ENet under a mutex, so that the first acquire initialises the library and
 * the last release shuts it down.
 */
#include "protocol/enet_library.h"

#include <enet/enet.h>

#include <mutex>

namespace rooms {

namespace {
std::mutex gMutex;
int gUsers = 0;
}  // namespace

bool AcquireEnet() {
  std::lock_guard lock(gMutex);
  if (gUsers == 0 && enet_initialize() != 0) return false;
  ++gUsers;
  return true;
}

void ReleaseEnet() {
  std::lock_guard lock(gMutex);
  if (gUsers > 0 && --gUsers == 0) enet_deinitialize();
}

}  // namespace rooms
