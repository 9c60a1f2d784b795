// sortsmash-server's life: starts the room service and the HTTP side, tells systemd it is ready,
// and on SIGTERM or SIGINT goes away in order: rooms take no newcomer and tell every client why
// they are dropped, the HTTP side finishes the requests under way (their writes are on disk when
// they are answered), and the process exits 0. A second signal, or the stop timeout, ends it at
// once with exit code 1.
#pragma once

#include "server/host/server_config.h"

namespace server {

int RunServer(const ServerConfig& config);  // the process's exit code

}  // namespace server
