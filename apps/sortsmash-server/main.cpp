// sortsmash-server: the account service and leaderboards over HTTP, in one process.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "server/accounts/http_server_options.h"
#include "server/http/http_server.h"
#include "server/http/termination_signal.h"

int main(int argc, char** argv) {
  // Block the stop signals before any service thread starts, so that only the wait below sees them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  std::vector<std::string> args(argv + 1, argv + argc);
  server::HttpFlagsResult http = server::ParseHttpServerFlags(args);
  if (http.help) {
    std::printf("usage: sortsmash-server [flags]\n%s", server::HttpServerFlagsHelp().c_str());
    return 0;
  }
  if (!http.error.empty() || !http.rest.empty()) {
    std::fprintf(stderr, "sortsmash-server: %s\n",
                 http.error.empty() ? ("unknown argument " + http.rest.front()).c_str() : http.error.c_str());
    return 2;
  }
  server::HttpServer httpServer(http.options);
  if (server::Status s = httpServer.Start(); !s.ok()) {
    std::fprintf(stderr, "sortsmash-server: %s\n", s.message.c_str());
    return 1;
  }
  server::WaitForTerminationSignal();
  httpServer.Stop();
  return 0;
}
