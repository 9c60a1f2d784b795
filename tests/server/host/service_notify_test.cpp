// systemd's readiness notice reaches the socket named by NOTIFY_SOCKET, and nothing breaks without one.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "server/host/service_notify.h"

namespace server {
namespace {

// Takes the service manager's place with a datagram socket bound to a path in the temp directory,
// which must receive the text passed to NotifyServiceManager unchanged. With the variable unset,
// the same call must return false.
TEST(ServiceNotify, TheStateReachesTheServiceManagersSocket) {
  std::string path =
      (std::filesystem::temp_directory_path() / ("sortsmash-notify-" + std::to_string(getpid()))).string();
  // bind fails when its path already exists, so a socket file left by an earlier process with the
  // same pid has to go first.
  std::filesystem::remove(path);
  int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  setenv("NOTIFY_SOCKET", path.c_str(), 1);
  EXPECT_TRUE(NotifyServiceManager("READY=1"));
  char buffer[64] = {};
  // Does not wait: a message that was never sent leaves n at -1, and the empty string then fails
  // the comparison instead of blocking the test.
  ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  EXPECT_EQ(std::string(buffer, n > 0 ? size_t(n) : 0), "READY=1");

  unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifyServiceManager("STOPPING=1"));
  close(fd);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace server
