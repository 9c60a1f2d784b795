// The real binary going away and reloading as systemd drives it: SIGTERM with a drain lets a room
// game finish while new rooms are refused and /healthz says "draining"; SIGHUP reads the config
// file again and takes a changed limit and a renewed certificate without dropping a game.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/apps/sortsmash-server/real_server_test.h"

namespace server_app_test {
namespace {

using namespace std::chrono_literals;

class ServerDrainTest : public RealServerTest {};

TEST_F(ServerDrainTest, ADrainLetsTheGameFinishRefusesNewRoomsAndSaysDrainingThenExitsZero) {
  auto server = Start({"--drain-timeout-s", "60"});
  auto [master, other] = Game("Finale");
  auto lobby = Greeted("Lobby");  // not in a game: nothing to wait for

  server->Signal(SIGTERM);
  ASSERT_FALSE(server->WaitForLine({"event=rooms_draining", "players_in_rooms=2"}, 5s).empty());

  // Both players are told, with the time left; the one in the lobby is sent away at once.
  for (RawRoomClient* c : {master.get(), other.get()}) {
    ASSERT_TRUE(c->PumpUntil([&] { return !RefusalsOf(*c, rooms::ErrorCode::ServerGoingAway).empty(); }, 5s));
    rooms::Refused notice = RefusalsOf(*c, rooms::ErrorCode::ServerGoingAway).front();
    EXPECT_EQ(uint8_t(notice.request), 0);
    EXPECT_EQ(notice.message, "The server is going away in 60 seconds.");
    EXPECT_TRUE(c->connected());
  }
  ASSERT_TRUE(lobby->PumpUntil([&] { return !lobby->connected(); }, 5s));
  EXPECT_EQ(lobby->disconnectData(), uint32_t(rooms::DisconnectReason::ShuttingDown));

  // The game goes on; a new room is refused with the going-away code.
  EXPECT_TRUE(CallReaches(*master, *other, 41));
  RawRoomClient late(roomsPort_);  // a connection made now is turned away at once
  ASSERT_TRUE(late.PumpUntil([&] { return late.disconnectData() != RawRoomClient::kNoDisconnect; }, 5s));
  EXPECT_EQ(late.disconnectData(), uint32_t(rooms::DisconnectReason::ShuttingDown));
  other->Send(rooms::LeaveRoom{});
  ASSERT_TRUE(other->PumpUntil([&] { return !other->connected(); }, 5s))
      << "a player whose game ended is let go";
  EXPECT_EQ(other->disconnectData(), uint32_t(rooms::DisconnectReason::ShuttingDown));
  master->Send(rooms::CreateRoom{"Another", 5, true, true, "", {}});
  ASSERT_TRUE(master->PumpUntil(
      [&] { return RefusalsOf(*master, rooms::ErrorCode::ServerGoingAway).size() == 2; }, 5s));
  EXPECT_EQ(RefusalsOf(*master, rooms::ErrorCode::ServerGoingAway).back().request,
            rooms::MessageType::CreateRoom);

  // The HTTP port still answers: the health check says draining.
  httplib::Client http("127.0.0.1", httpPort_);
  http.set_connection_timeout(5);
  auto health = http.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 503);
  EXPECT_EQ(health->body, "draining\n");

  // The last player leaves: the drain is over and the process ends well.
  master->Send(rooms::LeaveRoom{});
  ASSERT_TRUE(master->PumpUntil([&] { return !master->connected(); }, 5s));
  EXPECT_EQ(server->Wait(10s), 0);
  EXPECT_FALSE(server->WaitForLine({"event=server_stopped"}, 0s).empty());
}

TEST_F(ServerDrainTest, GamesThatOutlastTheDrainAreToldToGoWhenItEnds) {
  auto server = Start({"--drain-timeout-s", "1", "--stop-timeout-ms", "2000"});
  auto [master, other] = Game("Long");
  server->Signal(SIGTERM);
  for (RawRoomClient* c : {master.get(), other.get()}) {
    ASSERT_TRUE(c->PumpUntil([&] { return !c->connected(); }, 5s));
    EXPECT_EQ(c->disconnectData(), uint32_t(rooms::DisconnectReason::ShuttingDown));
    EXPECT_EQ(RefusalsOf(*c, rooms::ErrorCode::ServerGoingAway).front().message,
              "The server is going away in 1 seconds.");
  }
  EXPECT_EQ(server->Wait(10s), 0);
}

// A self-signed certificate for 127.0.0.1 with the given common name, by the openssl tool.
bool MakeCertificate(const std::filesystem::path& dir, const std::string& name) {
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name +
                        " -addext subjectAltName=IP:127.0.0.1 -keyout '" + (dir / "key.pem").string() +
                        "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The common name of the certificate the server shows now.
std::string ServedCertificateName(int port) {
  std::string command = "openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                        " </dev/null 2>/dev/null | openssl x509 -noout -subject 2>/dev/null";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  size_t at = out.find("CN");
  if (at == std::string::npos) return "";
  std::string name = out.substr(out.find_first_not_of(" =", at + 2));
  return name.substr(0, name.find_first_of("\r\n"));
}

TEST_F(ServerDrainTest, SighupTakesAChangedLimitAndARenewedCertificateWithoutDroppingTheGame) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "skipped: no openssl tool";
  ASSERT_TRUE(MakeCertificate(dir_, "first"));
  std::filesystem::path conf = dir_ / "server.conf";
  auto writeConf = [&](int maxPlayers) {
    std::ofstream out(conf);
    out << "tls-cert = " << (dir_ / "cert.pem").string() << "\ntls-key = " << (dir_ / "key.pem").string()
        << "\nrooms-max-players = " << maxPlayers << "\n";
  };
  writeConf(5);
  auto server = Start({"--config", conf.string()});
  auto [master, other] = Game("Steady");
  EXPECT_EQ(ServedCertificateName(httpPort_), "first");

  // The certificate is renewed in place and the largest room lowered; then the reload.
  ASSERT_TRUE(MakeCertificate(dir_, "second"));
  writeConf(3);
  server->Signal(SIGHUP);
  std::string reloaded = server->WaitForLine({"event=config_reloaded"}, 5s);
  ASSERT_FALSE(reloaded.empty());
  EXPECT_NE(reloaded.find("rooms-max-players"), std::string::npos) << reloaded;
  EXPECT_NE(reloaded.find("tls-cert"), std::string::npos) << reloaded;
  EXPECT_NE(reloaded.find("restart_needed=none"), std::string::npos) << reloaded;

  EXPECT_EQ(ServedCertificateName(httpPort_), "second");
  EXPECT_TRUE(CallReaches(*master, *other, 7)) << "the game goes on through the reload";
  auto newcomer = Greeted("Newcomer");
  newcomer->Send(rooms::CreateRoom{"Big", 5, true, true, "", {}});
  ASSERT_TRUE(newcomer->PumpUntil([&] { return newcomer->Got<rooms::Refused>(); }, 5s));
  EXPECT_EQ(newcomer->All<rooms::Refused>().back().code, rooms::ErrorCode::InvalidOptions);
  EXPECT_TRUE(master->connected());
  EXPECT_TRUE(other->connected());

  // A change that needs a restart is named, and a file that no longer reads changes nothing.
  {
    std::ofstream out(conf, std::ios::app);
    out << "title-id = ANOTHER\n";
  }
  server->Signal(SIGHUP);
  EXPECT_FALSE(server->WaitForLine({"event=config_reloaded", "restart_needed=title-id"}, 5s).empty());
  {
    std::ofstream out(conf, std::ios::app);
    out << "rooms-max-players = lots\n";
  }
  server->Signal(SIGHUP);
  EXPECT_FALSE(server->WaitForLine({"level=error", "event=reload_failed"}, 5s).empty());
  EXPECT_TRUE(CallReaches(*master, *other, 8));
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(10s), 0);
}

TEST_F(ServerDrainTest, TheAdminDoorServesMetricsAndStartsADrainWhileThePublicPortKeepsOnlyHealth) {
  auto server = Start({"--admin-listen", "127.0.0.1:0", "--public-metrics", "false"});
  std::string admin = server->WaitForLine({"event=admin_listening"}, 5s);
  ASSERT_FALSE(admin.empty());
  httplib::Client door("127.0.0.1", std::stoi("0" + FieldOf(admin, "port")));
  httplib::Client open("127.0.0.1", httpPort_);
  for (httplib::Client* c : {&door, &open}) c->set_connection_timeout(5);

  auto metrics = door.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->status, 200) << metrics->body;
  EXPECT_NE(metrics->body.find("sortsmash_build_info{version="), std::string::npos);
  EXPECT_NE(metrics->body.find("sortsmash_rooms_"), std::string::npos) << "the room service's figures too";
  auto page = door.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  for (const char* hidden : {"/metrics", "/"}) {
    auto r = open.Get(hidden);
    ASSERT_TRUE(r) << hidden;
    EXPECT_EQ(r->status, 404) << hidden << ": only on the admin door";
  }
  auto health = open.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200) << health->body;

  auto drain = door.Post("/admin/drain", "", "text/plain");
  ASSERT_TRUE(drain);
  EXPECT_EQ(drain->status, 202);
  EXPECT_FALSE(server->WaitForLine({"event=server_stopping", "signal=SIGTERM"}, 5s).empty());
  EXPECT_EQ(server->Wait(10s), 0);
}

}  // namespace
}  // namespace server_app_test
