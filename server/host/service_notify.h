// Tells systemd how the service is doing (a unit of Type=notify): "READY=1" once both services
// listen, "STOPPING=1" when a stop begins. Does nothing where NOTIFY_SOCKET is not set.
#pragma once

#include <string_view>

namespace server {

// Sends one state message to the socket named by NOTIFY_SOCKET ("@name" is an abstract socket).
// False when there is no socket to tell or the message did not go.
bool NotifyServiceManager(std::string_view state);

}  // namespace server
