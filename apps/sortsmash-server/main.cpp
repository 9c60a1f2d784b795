// sortsmash-server: the hosted services in one process: the room service, and the account service
// and leaderboards over HTTP. Each service parses its own flags.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "server/accounts/http_server_options.h"
#include "server/http/http_server.h"
#include "server/rooms/rooms_server_main.h"
#include "server/rooms/rooms_server_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("Usage: sortsmash-server [flags]\n\n%s%s", rooms::RoomsServerFlagsHelp().c_str(),
                  server::HttpServerFlagsHelp().c_str());
      return 0;
    }
  }

  std::string error;
  rooms::RoomServerOptions roomsOptions;
  if (!rooms::ParseRoomsServerFlags(args, roomsOptions, error)) {
    std::fprintf(stderr, "sortsmash-server: %s\n", error.c_str());
    return 2;
  }
  server::HttpFlagsResult http = server::ParseHttpServerFlags(args);
  if (!http.error.empty()) {
    std::fprintf(stderr, "sortsmash-server: %s\n", http.error.c_str());
    return 2;
  }
  if (!http.rest.empty()) {
    std::fprintf(stderr, "sortsmash-server: unknown flag %s (see --help)\n", http.rest.front().c_str());
    return 2;
  }

  // Every HTTP connection is a file descriptor: take all the hard limit allows, not the soft 1024.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by sigwait below; blocked before any service thread starts so none gets them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto rooms = rooms::StartRooms(roomsOptions, error);
  if (!rooms) {
    std::fprintf(stderr, "sortsmash-server: %s\n", error.c_str());
    return 1;
  }
  server::HttpServer httpServer(http.options);
  if (server::Status s = httpServer.Start(); !s.ok()) {
    std::fprintf(stderr, "sortsmash-server: %s\n", s.message.c_str());
    rooms->Stop();
    return 1;
  }

  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "sortsmash-server: stopping\n");
  httpServer.Stop();
  rooms->Stop();
  return 0;
}
