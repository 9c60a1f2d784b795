// Rooms end to end: a real sortsmash-server on free loopback ports and three headless room players
// (sortsmash processes) in one room. The game is shortened with session.startSeconds; every process
// has a wall-clock bound and is stopped by its PID.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using testing_support::ChildProcess;
using Clock = std::chrono::steady_clock;

// The body of a plain HTTP/1.0 GET to 127.0.0.1:port; empty when it cannot be had.
std::string HttpGet(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
    if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    }
  }
  if (fd >= 0) ::close(fd);
  size_t body = answer.find("\r\n\r\n");
  return body == std::string::npos ? "" : answer.substr(body + 4);
}

// Handed to each player as session.startSeconds, and the yardstick for both tests: a full game
// must report at least 7 game seconds, a game cut short by its host fewer than 8.
constexpr int kGameSeconds = 8;
constexpr auto kServerStartBound = std::chrono::seconds(10);
// One bound for all clients together, since AwaitAll works out a single deadline, not one per
// client.
constexpr auto kClientBound = std::chrono::seconds(60);

// One room player's JSON line, as numbers and texts by key.
struct PlayerLine {
  // Values stay as text, with the quotes of JSON strings removed, so a JSON true and the string
  // "true" look the same here.
  std::map<std::string, std::string> values;
  // A missing key gives -1, so a check such as rejected == 0 fails when the player printed no line
  // at all. A value that isn't numeric makes std::stoi throw.
  int Int(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? -1 : std::stoi(it->second);
  }
  double Number(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? -1 : std::stod(it->second);
  }
  std::string Text(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? "" : it->second;
  }
};

PlayerLine ParseLine(const std::string& output) {
  PlayerLine line;
  // Group 1 is the key, group 2 the whole value, group 3 the text inside quotes if there are any.
  // The "re" delimiter is needed because the pattern itself contains )" and would end a plain raw
  // string.
  static const std::regex field(R"re("([A-Za-z]+)":("([^"]*)"|[-0-9.]+|true|false))re");
  // Only the first output line counts; without a newline, find gives npos and substr takes
  // everything. The copy needs a name because the regex iterators point into it during the loop.
  const std::string first = output.substr(0, output.find('\n'));
  for (auto it = std::sregex_iterator(first.begin(), first.end(), field); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    // Testing matched rather than emptiness keeps an empty JSON string as empty text, instead of
    // falling back to group 2 with its two quote marks. A repeated key keeps its last value.
    line.values[m[1]] = m[3].matched ? m[3].str() : m[2].str();
  }
  return line;
}

class RoomPlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sortsmash-rooms-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Every port picked by the system as the server opens it: the room service opens a host per
    // thread, and a port found free beforehand leaves the ones after it to chance.
    ASSERT_TRUE(server_.Start(
        {SORTSMASH_SERVER_EXE, "--rooms-bind", "127.0.0.1", "--rooms-port", "0", "--http-host", "127.0.0.1",
         "--http-port", "0", "--admin-listen", "", "--db", (dir_ / "server.db").string()},
        {}, {}));
    // The server says where its HTTP service listens once it is ready; both services are up then,
    // and the room service has said its ports before.
    static const std::regex listening(R"(event=http_listening address=([0-9.]+) port=([0-9]+) )");
    static const std::regex roomsListening(R"(event=rooms_listening address=[0-9.]+ ports=([0-9]+))");
    std::smatch m;
    const auto deadline = Clock::now() + kServerStartBound;
    while (!std::regex_search(server_.output(), m, listening) && Clock::now() < deadline &&
           server_.ReadSome(50)) {
    }
    ASSERT_TRUE(std::regex_search(server_.output(), m, listening)) << server_.StderrTail();
    accountsUrl_ = "http://" + m[1].str() + ":" + m[2].str();
    accountsPort_ = std::stoi(m[2].str());
    ASSERT_TRUE(std::regex_search(server_.output(), m, roomsListening)) << server_.StderrTail();
    roomsPort_ = static_cast<uint16_t>(std::stoi(m[1].str()));
  }

  void TearDown() override {
    clients_.clear();
    server_.Stop();
    std::error_code ec;
    // After a failure the directory stays, with the server's database and the players' files to
    // look into. The error_code overload keeps a failed removal from throwing.
    if (!HasFailure()) std::filesystem::remove_all(dir_, ec);
  }

  // Call order matters: it fixes the index in clients_, and so in the lines from AwaitAll. The
  // returned reference survives later calls because the vector holds pointers, and growing it
  // doesn't move the processes.
  ChildProcess& StartPlayer(const std::string& profile, const std::string& room,
                            std::vector<std::string> extra) {
    std::vector<std::string> argv = {SORTSMASH_EXE,
                                     "--headless",
                                     "--autoplay",
                                     "--room",
                                     room,
                                     "--server",
                                     "127.0.0.1:" + std::to_string(roomsPort_),
                                     "--accounts",
                                     accountsUrl_,
                                     "--profile",
                                     profile,
                                     "--seconds",
                                     "60",
                                     "--set",
                                     "session.startSeconds=" + std::to_string(kGameSeconds),
                                     "--set",
                                     "ads.backend=none"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    clients_.push_back(std::make_unique<ChildProcess>());
    ChildProcess& client = *clients_.back();
    // XDG_DATA_HOME keeps the players' data under the temporary directory; they share it and
    // differ by profile. EXPECT is used because gtest's fatal assertions can't be used in a
    // function that returns a value.
    EXPECT_TRUE(client.Start(argv, {"XDG_DATA_HOME=" + (dir_ / "data").string()}, dir_ / (profile + ".log")));
    return client;
  }

  // Every client's JSON line, once all have ended (each within the bound).
  std::vector<PlayerLine> AwaitAll() {
    std::vector<PlayerLine> lines;
    const auto deadline = Clock::now() + kClientBound;
    // Each pass starts from false and goes on only if some client's read returned true, so the
    // loop ends early once all outputs have ended.
    for (bool running = true; running && Clock::now() < deadline;) {
      running = false;
      // ReadSome stands left of the || so that it runs for every client with open output; the
      // other way round, the first live client would keep the rest from being read.
      for (auto& client : clients_)
        if (!client->OutputEnded()) running = client->ReadSome(20) || running;
      server_.ReadSome(0);  // the server's log lines keep flowing, so it never blocks on them
    }
    // A hung player is a non-fatal failure and still adds a line, so index i in the result always
    // belongs to the i-th player started.
    for (auto& client : clients_) {
      EXPECT_TRUE(client->Reap()) << "a room player hung:\n" << client->StderrTail();
      std::printf("%s", client->output().c_str());
      lines.push_back(ParseLine(client->output()));
    }
    return lines;
  }

  // Streamed into the expectations below, where gtest evaluates it only when a check fails.
  std::string Tails() const {
    std::string all;
    for (const auto& client : clients_) all += "----\n" + client->StderrTail();
    return all;
  }

  std::filesystem::path dir_;
  uint16_t roomsPort_ = 0;
  std::string accountsUrl_;
  int accountsPort_ = 0;
  ChildProcess server_;
  std::vector<std::unique_ptr<ChildProcess>> clients_;
};

TEST_F(RoomPlayersTest, ThreePlayersPlayOneGameAndEverySmashReachesEveryPeer) {
  StartPlayer("host", "e2e-room", {"--create", "--players", "3"});
  StartPlayer("guest1", "e2e-room", {});
  StartPlayer("guest2", "e2e-room", {});
  const std::vector<PlayerLine> lines = AwaitAll();
  ASSERT_EQ(lines.size(), 3u);
  int masters = 0, sentByAll = 0;
  for (const PlayerLine& line : lines) {
    EXPECT_EQ(line.Text("ended"), "EndGame") << Tails();
    EXPECT_EQ(line.Text("room"), "e2e-room");
    masters += line.Text("master") == "true";
    sentByAll += line.Int("callsSent");
    EXPECT_EQ(line.Int("rejected"), 0) << "a peer refused a call of its own room's game";
    EXPECT_GE(line.Number("gameSeconds"), kGameSeconds - 1) << "a game of the shortened clock";
  }
  EXPECT_EQ(masters, 1);
  EXPECT_EQ(lines[0].Text("master"), "true") << "the creator is the master client";
  std::vector<int> actors;
  for (const PlayerLine& line : lines) {
    // One game: the master's clock and stages, one shared score.
    EXPECT_EQ(line.Int("stages"), lines[0].Int("stages"));
    EXPECT_EQ(line.Int("score"), lines[0].Int("score"));
    // Every call a peer sent reached both others: smashes, hits, balls, the master's steps.
    EXPECT_EQ(line.Int("callsReceived"), sentByAll - line.Int("callsSent"));
    actors.push_back(line.Int("actor"));
  }
  EXPECT_GT(lines[0].Int("score"), 0) << "the bots smashed nothing";
  int hits = 0;
  for (const PlayerLine& line : lines) hits += line.Int("hits");
  EXPECT_LE(lines[0].Int("score"), hits) << "a hit scores at most once, on every peer";
  EXPECT_NE(actors[0], actors[1]);
  EXPECT_NE(actors[1], actors[2]);
  EXPECT_NE(actors[0], actors[2]);
  // Each player posted the room's score with the result the room service signed, to the board of
  // room games.
  std::string board = HttpGet(accountsPort_, "/v1/leaderboards/CgkI8JbSmashEAIQAQ?kind=room");
  std::smatch entry;
  int posted = 0;
  for (auto it = board.cbegin(); std::regex_search(it, board.cend(), entry, std::regex(R"("score":(-?\d+))"));
       it = entry.suffix().first, ++posted)
    EXPECT_EQ(std::stoi(entry[1].str()), lines[0].Int("score")) << board;
  EXPECT_EQ(posted, 3) << board;
}

TEST_F(RoomPlayersTest, TheHostLeavesHalfWayAndTheOthersGetANewMasterAndTheConnectionLostDialog) {
  // The host goes after 2, well inside the 8 second game, so the guests can't reach a normal end
  // first.
  StartPlayer("host", "e2e-left", {"--create", "--players", "3", "--leave-after", "2"});
  StartPlayer("guest1", "e2e-left", {});
  StartPlayer("guest2", "e2e-left", {});
  const std::vector<PlayerLine> lines = AwaitAll();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text("ended"), "Left") << Tails();
  int newMasters = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    // The heartbeat stopped: the dialog came, the player went back to the room it is still in.
    EXPECT_EQ(lines[i].Text("ended"), "ConnectionLost") << Tails();
    newMasters += lines[i].Text("master") == "true";
    EXPECT_LT(lines[i].Number("gameSeconds"), kGameSeconds) << "the game stopped with its host";
  }
  // Either guest may be the new master, since the two start without waiting for each other; the
  // test only asks for exactly one.
  EXPECT_EQ(newMasters, 1) << "the earliest remaining joiner is master";
  // Read after AwaitAll has reaped the processes. Leaving and losing the connection both count as
  // an orderly exit.
  for (const auto& client : clients_) EXPECT_EQ(client->exitCode(), 0);
}

// The room service stops under a room: every player ends at once, with its line and an exit code
// that says it did not finish, rather than waiting out its game's or its start's timeout.
TEST_F(RoomPlayersTest, WhenTheServerStopsEveryPlayerEndsWithItsLineAndAFailingExitCode) {
  StartPlayer("host", "e2e-stop", {"--create", "--players", "2"});
  StartPlayer("guest", "e2e-stop", {});
  const auto deadline = Clock::now() + kClientBound;
  while (server_.output().find("event=room_joined") == std::string::npos && Clock::now() < deadline) {
    server_.ReadSome(50);
    for (auto& client : clients_) client->ReadSome(0);
  }
  ASSERT_NE(server_.output().find("event=room_joined"), std::string::npos) << Tails();
  const auto stopped = Clock::now();
  server_.Stop();
  const std::vector<PlayerLine> lines = AwaitAll();
  EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(15)) << "the players waited on";
  ASSERT_EQ(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Text("ended"), "ServerGone") << Tails();
    EXPECT_FALSE(lines[i].Text("error").empty());
    EXPECT_EQ(clients_[i]->exitCode(), 1);
  }
}

// Two room games in a row in one room: the master takes everyone back to the room and starts the
// next; every player throws in both, and both end on the end screen.
TEST_F(RoomPlayersTest, ThreePlayersPlayTwoGamesInARowInOneRoom) {
  StartPlayer("host", "e2e-twice", {"--create", "--players", "3", "--games", "2"});
  StartPlayer("guest1", "e2e-twice", {"--games", "2"});
  StartPlayer("guest2", "e2e-twice", {"--games", "2"});
  const std::vector<PlayerLine> lines = AwaitAll();
  ASSERT_EQ(lines.size(), 3u);
  static const std::regex byGame(R"re("throwsByGame":\[([0-9]+),([0-9]+)\])re");
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Text("ended"), "EndGame") << Tails();
    EXPECT_EQ(lines[i].Int("games"), 2) << Tails();
    std::smatch m;
    const std::string& out = clients_[i]->output();
    ASSERT_TRUE(std::regex_search(out, m, byGame)) << out;
    EXPECT_GT(std::stoi(m[1].str()), 0) << "throws in the first game";
    EXPECT_GT(std::stoi(m[2].str()), 0) << "throws in the second game";
    EXPECT_EQ(lines[i].Int("score"), lines[0].Int("score")) << "one room, one score";
    EXPECT_EQ(clients_[i]->exitCode(), 0);
  }
  EXPECT_EQ(server_.output().find("has no network view"), std::string::npos);
}

}  // namespace
