#include "platform/rooms/disconnect_cause.h"

namespace platform {

const char* DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None:
      return "None";
    case DisconnectCause::ConnectFailed:
      return "ConnectFailed";
    case DisconnectCause::ServerTimeout:
      return "ServerTimeout";
    case DisconnectCause::ConnectionLost:
      return "ConnectionLost";
    case DisconnectCause::ServerRefused:
      return "ServerRefused";
    case DisconnectCause::KickedByServer:
      return "KickedByServer";
    case DisconnectCause::ServerShutdown:
      return "ServerShutdown";
    case DisconnectCause::ClientDisconnect:
      return "ClientDisconnect";
  }
  return "Unknown";
}

}  // namespace platform
