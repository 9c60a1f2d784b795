/*
 * Maps a DisconnectCause to text in two forms: a fixed name that matches the enumerator, and a
 * sentence to show the player. Both functions are plain switches with a return after them, so a
 * number cast from outside the enumerators still gets usable text. They return string literals, so
 * the pointers stay valid for the whole run and nobody frees them.
 */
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

const char* DisconnectCauseMessage(DisconnectCause cause) {
  switch (cause) {
    // Neither case is a failure, so there is nothing to tell the player; the text is empty but
    // never null.
    case DisconnectCause::None:
    case DisconnectCause::ClientDisconnect:
      return "";
    case DisconnectCause::ConnectFailed:
      return "The game server's address could not be reached.";
    case DisconnectCause::ServerTimeout:
      return "The game server did not answer.";
    case DisconnectCause::ConnectionLost:
      return "The connection to the game server was lost.";
    case DisconnectCause::ServerRefused:
      return "The game server turned this game version or region away.";
    case DisconnectCause::KickedByServer:
      return "The game server closed the connection after bad messages.";
    case DisconnectCause::ServerShutdown:
      return "The game server is shutting down for a moment. Please try again shortly.";
  }
  return "The connection to the game server ended.";
}

}  // namespace platform
