// The room player's run, stepped on a wall clock the test holds: frames start no earlier than their
// wall time however the time is handed over, and the run comes to the same end in small steps and
// in large ones. The account server is a socket that takes connections and never answers, so the
// sign-in is still under way when the run's bound (--seconds) ends it: nothing depends on real time.
#include "apps/sortsmash/room_player_run.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/settings.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A loopback TCP port that takes connections and never answers them. HangUp closes the ones it holds
// and every later one as it comes, so that the client's threads, blocked on their answers, end at
// once when a run is over (each run has a server of its own).
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] {
      for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;) {
        std::lock_guard lock(mutex_);
        if (hungUp_)
          ::close(client);
        else
          clients_.push_back(client);
      }
    });
  }
  ~SilentServer() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    HangUp();
    if (fd_ >= 0) ::close(fd_);
  }
  void HangUp() {
    std::lock_guard lock(mutex_);
    hungUp_ = true;
    for (int client : clients_) ::close(client);
    clients_.clear();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> clients_;
  bool hungUp_ = false;
};

class RoomPlayerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.room = "steps";
    options_.seconds = 1.0;  // the run's bound, on the wall clock
    options_.secondsGiven = true;
  }
  void TearDown() override {
    for (auto& server : servers_) server->HangUp();
    engine::Settings::Instance().Set("accounts.url", "");
  }

  // The next run's account server: a silent one of its own.
  SilentServer& NewAccountServer() {
    servers_.push_back(std::make_unique<SilentServer>());
    engine::Settings::Instance().Set("accounts.url", servers_.back()->Url());
    return *servers_.back();
  }

  // A run stepped `step` wall seconds at a time until it is over (at most `limit` wall seconds).
  RoomPlayerResult RunInSteps(double step, double limit = 10) {
    SilentServer& server = NewAccountServer();
    engine::Engine engine(std::make_unique<engine::VirtualClock>(kFrame));
    engine::Random::InitState(options_.seed);
    RoomPlayerRun run(options_, engine, nullptr, nullptr);
    for (double wall = 0; wall <= limit && !run.Advance(wall); wall += step) {
    }
    EXPECT_TRUE(run.Done()) << "stepped by " << step;
    server.HangUp();
    return run.result();
  }

  engine::LogCapture quiet_;
  std::vector<std::unique_ptr<SilentServer>> servers_;
  AppOptions options_;
};

TEST_F(RoomPlayerRunTest, FramesStartNoEarlierThanTheirWallTimeInAnySteps) {
  SilentServer& server = NewAccountServer();
  ASSERT_NE(server.port(), 0);
  engine::Engine engine(std::make_unique<engine::VirtualClock>(kFrame));
  RoomPlayerRun run(options_, engine, nullptr, nullptr);
  const long long before = engine.time().frameCount;
  EXPECT_FALSE(run.Advance(0.5));
  EXPECT_EQ(engine.time().frameCount - before, 31) << "frames 0 to 30 are due by half a second";
  EXPECT_DOUBLE_EQ(run.NextDue(), 31 * kFrame);
  EXPECT_FALSE(run.Advance(0.5)) << "nothing more is due at the same wall time";
  EXPECT_EQ(engine.time().frameCount - before, 31);
  EXPECT_FALSE(run.Advance(0.9, 5));
  EXPECT_EQ(engine.time().frameCount - before, 36) << "at most the frames asked for";
  EXPECT_FALSE(run.Advance(0.9));
  EXPECT_EQ(engine.time().frameCount - before, 55) << "the late frames catch up";
  EXPECT_EQ(run.stage(), RoomPlayerStage::SigningIn) << "the sign-in's answer never comes";
  EXPECT_FALSE(run.Played());
  server.HangUp();
}

TEST_F(RoomPlayerRunTest, TheSameEndInSmallStepsAndInLargeOnes) {
  const RoomPlayerResult byFrame = RunInSteps(kFrame);
  EXPECT_EQ(byFrame.ended, "GaveUp");
  EXPECT_EQ(byFrame.error, "no lobby within 30 s") << "the bound ended the sign-in's wait";
  EXPECT_EQ(byFrame.room, "steps");
  for (double step : {0.25, 0.7, 3.0}) {
    const RoomPlayerResult result = RunInSteps(step);
    EXPECT_EQ(result.ToJson(), byFrame.ToJson()) << "stepped by " << step;
  }
}

}  // namespace
}  // namespace app
