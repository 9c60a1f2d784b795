// A real sortsmash-server on free ports, its rooms reached over ENet by raw clients: started with
// the given flags, stopped with the test (ServerProcess).
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/apps/sortsmash-server/raw_room_client.h"
#include "tests/apps/sortsmash-server/server_process.h"

namespace server_app_test {

using namespace std::chrono_literals;

// Gives each test a scratch directory, a server process on ports the system picks, and helpers
// that bring raw clients into rooms. Start must run first, because it reads the chosen ports from
// the server's log and Greeted connects to them. Game builds on Greeted to put two players in one
// room, and CallReaches then shows that the room still relays. The process belongs to the test
// body, so it is destroyed before TearDown removes the directory that holds its database.
class RealServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("sortsmash-server-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier run with the same process id and test name would bring its
    // old database along.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host",
                                     "127.0.0.1", "--http-port", "0", "--threads", "1", "--db",
                                     (dir_ / "server.db").string(),
                                     // its clients test the rooms, not the accounts
                                     "--rooms-allow-unticketed", "true"};
    // The extra flags come last so that a test can repeat a default: "--threads 2" after
    // "--threads 1" gives two room threads.
    args.insert(args.end(), extra.begin(), extra.end());
    auto process = std::make_unique<ServerProcess>(args);
    std::string started = process->WaitForLine({"event=server_started"}, 20s);
    if (started.empty()) {
      std::string log;
      for (const std::string& line : process->lines()) log += line + "\n";
      ADD_FAILURE() << "the server did not start:\n" << log;
    }
    // The leading "0" keeps stoi from throwing on an absent field: "054321" reads as 54321 and a
    // lone "0" as 0, so a failed start is reported by the failure above.
    roomsPort_ = static_cast<uint16_t>(std::stoi("0" + FieldOf(started, "rooms_port")));
    httpPort_ = std::stoi("0" + FieldOf(started, "http_port"));
    return process;
  }

  // Connected to `port` (0: the first rooms port) and greeted.
  std::unique_ptr<RawRoomClient> Greeted(const std::string& name, uint8_t region = 0, uint16_t port = 0) {
    auto c = std::make_unique<RawRoomClient>(port == 0 ? roomsPort_ : port);
    EXPECT_TRUE(c->PumpUntil([&] { return c->connected(); }, 5s)) << name;
    c->Send(rooms::Hello{"v1", region, name});
    EXPECT_TRUE(c->PumpUntil([&] { return c->Got<rooms::Welcome>(); }, 5s)) << name;
    return c;
  }

  // Two players in room `name`, its master first.
  std::pair<std::unique_ptr<RawRoomClient>, std::unique_ptr<RawRoomClient>> Game(const std::string& name) {
    auto master = Greeted("Master");
    master->Send(rooms::CreateRoom{name, 5, true, true, "", {}});
    EXPECT_TRUE(master->PumpUntil([&] { return master->Got<rooms::JoinedRoom>(); }, 5s));
    auto other = Greeted("Other");
    other->Send(rooms::JoinRoom{name, ""});
    EXPECT_TRUE(other->PumpUntil([&] { return other->Got<rooms::JoinedRoom>(); }, 5s));
    return {std::move(master), std::move(other)};
  }

  // A remote call from `from` that `to` sees relayed: the game goes on.
  static bool CallReaches(RawRoomClient& from, RawRoomClient& to, int32_t value) {
    // The value has to be new to the receiver, as the search below covers its whole history and an
    // old call with the same value would pass at once.
    from.Send(rooms::RemoteCall{1, "Score", {value}});
    return to.PumpUntil(
        [&] {
          for (const auto& e : to.All<rooms::RemoteCallEvent>())
            if (!e.args.empty() && std::get_if<int32_t>(&e.args[0]) && std::get<int32_t>(e.args[0]) == value)
              return true;
          return false;
        },
        5s);
  }

  static std::vector<rooms::Refused> RefusalsOf(const RawRoomClient& c, rooms::ErrorCode code) {
    std::vector<rooms::Refused> out;
    for (const auto& r : c.All<rooms::Refused>())
      if (r.code == code) out.push_back(r);
    return out;
  }

  std::filesystem::path dir_;
  uint16_t roomsPort_ = 0;
  int httpPort_ = 0;
};

}  // namespace server_app_test
