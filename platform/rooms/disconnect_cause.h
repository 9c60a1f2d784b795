// Why a room-service connection failed or ended, with the names the game shows and logs.
#pragma once

namespace platform {

enum class DisconnectCause {
  None,
  ConnectFailed,   // the address did not resolve or no host could be made
  ServerTimeout,   // no answer to the connection attempt
  ConnectionLost,  // the server stopped answering
  ServerRefused,   // the hello was refused: protocol, region or game version
  KickedByServer,  // dropped for misbehaving
  ServerShutdown,
  ClientDisconnect,  // this client said goodbye
};

const char* DisconnectCauseName(DisconnectCause cause);

// What the player is told, in one sentence; a server that is going away (disconnect data 4) reads
// as such, not as a lost connection.
const char* DisconnectCauseMessage(DisconnectCause cause);

}  // namespace platform
