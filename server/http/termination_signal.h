// Blocks the calling thread until SIGINT or SIGTERM arrives, so a server's main can shut down in order.
#pragma once

namespace server {

int WaitForTerminationSignal();  // returns the signal number

}  // namespace server
