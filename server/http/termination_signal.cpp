#include "server/http/termination_signal.h"

#include <signal.h>

namespace server {

int WaitForTerminationSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Blocked in this thread before waiting; threads started later inherit the mask.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  int signal = 0;
  sigwait(&set, &signal);
  return signal;
}

}  // namespace server
