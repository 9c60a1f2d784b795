// sortsmash-server: the hosted services in one process. Each service parses its own flags.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "server/rooms/rooms_server_main.h"
#include "server/rooms/rooms_server_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("Usage: sortsmash-server [flags]\n\n%s", rooms::RoomsServerFlagsHelp().c_str());
      return 0;
    }
  }

  std::string error;
  rooms::RoomServerOptions roomsOptions;
  if (!rooms::ParseRoomsServerFlags(args, roomsOptions, error)) {
    std::fprintf(stderr, "sortsmash-server: %s\n", error.c_str());
    return 2;
  }
  if (!args.empty()) {
    std::fprintf(stderr, "sortsmash-server: unknown flag %s (see --help)\n", args.front().c_str());
    return 2;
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

  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "sortsmash-server: stopping\n");
  rooms->Stop();
  return 0;
}
