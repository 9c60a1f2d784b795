// A room server on a free loopback port inside the test, the game as the player gets it (the AR
// and persistent scenes, "Level" when asked for) with its MultiplayerConnect pointed at that
// server, and other players as bare room clients in the same engine, which record every call
// they receive. One engine lives in a process, so the game under test is one peer; the others
// send the calls a master or another player would.
//
// Network answers are waited for by servicing the clients directly, bounded by real time, so
// that the virtual clock stands still while a packet crosses the loopback; game time moves only
// where a test runs frames.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_builder.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/scenes/game_screens_builder.h"
#include "game/ui/ui_popup.h"
#include "platform/rooms/room_client.h"
#include "server/rooms/room_server.h"
#include "tests/game/level_fixture.h"

namespace game::testing {

struct OtherPlayer {
  std::unique_ptr<platform::RoomClient> client;
  std::vector<platform::RemoteCallInfo> calls;  // every call received, in order
  bool connected = false;
  bool inLobby = false;
  int refusedCode = 0;

  platform::RoomClient* operator->() { return client.get(); }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& call : calls) n += call.name == name;
    return n;
  }
  std::vector<std::string> CallNames() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.name);
    return names;
  }
  // Sends through the game's one networked object, as another player's MultiplayerConnect would.
  bool Send(const std::string& name, std::vector<platform::RemoteValue> args = {}) {
    return client->SendRemoteCall(kMultiplayerConnectViewId, name, std::move(args));
  }
};

// What the UI manager would install: the eight callbacks and the screens, recorded.
struct RecordedRoomUi {
  std::vector<std::string> events;
  std::vector<std::pair<std::string, bool>> joinedRooms;  // (owner, isOwner)
  std::vector<std::string> failures;
  std::vector<std::string> passwordPrompts;
  std::vector<int> playerCounts;
  int connectionLostShown = 0;
  bool hasAlreadyTriedToJoinRoom = false;

  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
};

class MultiplayerFixture : public LevelFixture {
 protected:
  void SetUp() override {
    rooms::RoomServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.pollTimeoutMs = 1;
    o.peerTimeoutMs = 300;  // a silent player is gone within a third of a second
    o.peerTimeoutMinimumMs = 100;
    o.pingIntervalMs = 50;
    o.service.allowUnticketed = true;
    o.service.log = [](std::string_view line) { engine::Log::Info(line); };
    server = std::make_unique<rooms::RoomServer>(o);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    engine::Settings& settings = engine::Settings::Instance();
    settings.Set("rooms.host", "127.0.0.1");
    settings.Set("rooms.port", std::to_string(server->port()));
    // Long enough that no join in these tests times out unless a test runs the frames for it.
    settings.Set("rooms.joinTimer", std::to_string(kJoinTimer));
    LevelFixture::SetUp();
    net = MultiplayerConnect::Instance;
    ASSERT_NE(net, nullptr);
    InstallUi();
  }

  void TearDown() override {
    // The component outlives this fixture's members: it keeps no callback into them.
    if (MultiplayerConnect::Instance == net && net) {
      net->screens = {};
      net->StartMultiplayerAsMaster = net->StartMultiplayerAsNonMaster = net->OnChangeUI = nullptr;
      net->UpdateScoreUI = net->OnLeftRoomRPC = net->onConnectedToServer = net->onJoinedLobby = nullptr;
      net->GameOverAction = nullptr;
      net->UpdateNumberOfPlayers = nullptr;
      net->OnRetryButtonPressed = net->onJoinedRoom = nullptr;
      net->onFailedToJoinRoom = net->onFailedToConnectToServer = nullptr;
      if (net->client()) net->client()->OnRemoteCallReceived = nullptr;
    }
    others.clear();
    server->Stop();
    engine::Settings::Instance().Reset();
    LevelFixture::TearDown();
  }

  void InstallUi() {
    RecordedRoomUi& r = recorded;
    net->StartMultiplayerAsMaster = [&r] { r.events.push_back("StartMultiplayerAsMaster"); };
    net->StartMultiplayerAsNonMaster = [&r] { r.events.push_back("StartMultiplayerAsNonMaster"); };
    net->OnChangeUI = [&r] { r.events.push_back("OnChangeUI"); };
    net->UpdateScoreUI = [&r] { r.events.push_back("UpdateScoreUI"); };
    net->GameOverAction = [&r](bool isMultiplayer) {
      r.events.push_back(isMultiplayer ? "GameOverAction(true)" : "GameOverAction(false)");
    };
    net->UpdateNumberOfPlayers = [&r](int n) { r.playerCounts.push_back(n); };
    net->OnRetryButtonPressed = [&r](const std::string& owner, bool isOwner) {
      r.events.push_back("OnRetryButtonPressed(" + owner + "," + (isOwner ? "true" : "false") + ")");
    };
    net->OnLeftRoomRPC = [&r] { r.events.push_back("OnLeftRoomRPC"); };
    net->screens.HideLobbyScreen = [&r] { r.events.push_back("HideLobbyScreen"); };
    net->screens.HideJoinRoomScreen = [&r] { r.events.push_back("HideJoinRoomScreen"); };
    net->screens.HasAlreadyTriedToJoinRoom = [&r] { return r.hasAlreadyTriedToJoinRoom; };
    net->screens.ClearHasAlreadyTriedToJoinRoom = [&r] { r.hasAlreadyTriedToJoinRoom = false; };
    net->screens.DoGetPass = [&r](const std::string& room) { r.passwordPrompts.push_back(room); };
    net->screens.ShowRoomOwner = [&r](const std::string& owner) {
      r.events.push_back("ShowRoomOwner(" + owner + ")");
    };
    net->screens.ShowConnectionLost = [&r]() -> engine::Task<> {
      ++r.connectionLostShown;
      co_return;
    };
    net->screens.ShowInitialPopup = [&r](int type) {
      r.events.push_back("ShowInitialPopup(" + std::to_string(type) + ")");
    };
    net->screens.ShowPreStagePopup = [&r](int type) {
      r.events.push_back("ShowPreStagePopup(" + std::to_string(type) + ")");
    };
  }

  // Settings are read when the component wakes: a new one takes the place of the scene's.
  void UseFreshConnection(const std::vector<std::pair<std::string, std::string>>& settings) {
    for (const auto& [key, value] : settings) engine::Settings::Instance().Set(key, value);
    engine::Destroy(&net->gameObject());
    e.Step();
    net = &engine::GameObject::Create("MultiplayerConnect").AddComponent<MultiplayerConnect>();
    InstallUi();
  }

  // The UI's one popup, for the dialogs the connection shows itself.
  UIPopup& AddPopup() {
    engine::Canvas& canvas = engine::UIBuilder::CreateCanvas("PopupCanvas", 0);
    UIPopup& popup = scenes::BuildPopup(canvas.transform());
    popup.Hide();
    ui->PopupScreen = engine::Handle<UIPopup>(&popup);
    return popup;
  }

  // ---- waiting for the network ----

  // Services every client until `done` holds; the virtual clock does not move.
  bool Deliver(const std::function<bool()>& done, double realSeconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (net && net->client()) net->client()->Service(1);
      for (auto& other : others) other->client->Service(0);
      if (alsoService) alsoService();
    }
    return true;
  }
  // ---- the game under test ----

  void Connect(const std::string& name = "Ann", int region = 0) {
    net->ConnectToServer(name, region);
    CountLobbyJoins();
    ASSERT_TRUE(Deliver([&] { return lobbyJoins > 0; })) << "the game did not reach the lobby";
  }
  void CreateRoom(const std::string& room, const std::string& password = "") {
    net->CreateNewRoom(room, password, [this](const std::string& owner, bool isOwner) {
      recorded.joinedRooms.emplace_back(owner, isOwner);
    });
    ASSERT_TRUE(Deliver([&] { return net->joinedRoom; })) << "the game did not create " << room;
  }
  void JoinRoom(const std::string& room, const std::string& password = "") {
    net->JoinExistentRoom(
        room, password,
        [this](const std::string& owner, bool isOwner) { recorded.joinedRooms.emplace_back(owner, isOwner); },
        [this](const std::string& message) { recorded.failures.push_back(message); });
  }
  void JoinRoomAndWait(const std::string& room, const std::string& password = "") {
    JoinRoom(room, password);
    ASSERT_TRUE(Deliver([&] { return net->joinedRoom; })) << "the game did not join " << room;
  }

  // ---- the other players ----

  OtherPlayer& Other(const std::string& name, int region = 0, const std::string& version = "v1") {
    auto player = std::make_unique<OtherPlayer>();
    platform::RoomClientSettings s;
    s.server = {"127.0.0.1", server->port()};
    s.timeouts.connectTimeoutMs = 1000;
    s.timeouts.timeoutMs = 300;
    s.timeouts.timeoutMinimumMs = 100;
    s.timeouts.pingIntervalMs = 50;
    player->client = std::make_unique<platform::RoomClient>(s);
    OtherPlayer& p = *player;
    p->SetPreferredRegion(region);
    p->SetPlayerName(name);
    p->OnConnectedToMaster = [&p] { p.connected = true; };
    p->OnJoinedLobby = [&p] { p.inLobby = true; };
    p->OnJoinRoomFailed = [&p](int code, const std::string&) { p.refusedCode = code; };
    p->OnRemoteCallReceived = [&p](const platform::RemoteCallInfo& call) { p.calls.push_back(call); };
    others.push_back(std::move(player));
    EXPECT_TRUE(p->ConnectUsingSettings(version));
    EXPECT_TRUE(Deliver([&] { return p.connected; })) << name << " did not connect";
    EXPECT_TRUE(p->JoinLobby());
    EXPECT_TRUE(Deliver([&] { return p.inLobby; })) << name << " did not reach the lobby";
    return p;
  }
  OtherPlayer& OtherCreates(const std::string& name, const std::string& room,
                            const std::string& password = "") {
    OtherPlayer& p = Other(name);
    platform::RoomOptions options;
    options.maxPlayers = MultiplayerConnect::kMaxPlayers;
    options.password = password;
    options.properties["owner"] = name;
    EXPECT_TRUE(p->CreateRoom(room, options));
    EXPECT_TRUE(Deliver([&] { return p->InRoom(); })) << name << " did not create " << room;
    return p;
  }
  OtherPlayer& OtherJoins(const std::string& name, const std::string& room) {
    OtherPlayer& p = Other(name);
    EXPECT_TRUE(p->JoinRoom(room));
    EXPECT_TRUE(Deliver([&] { return p->InRoom(); })) << name << " did not join " << room;
    return p;
  }

  // Sends a call and waits until the game has received it from that sender.
  void SendAndDeliver(OtherPlayer& from, const std::string& name,
                      std::vector<platform::RemoteValue> args = {}) {
    const int actor = from->LocalActorNumber();
    auto count = [&] {
      int n = 0;
      for (const auto& [sender, call] : received) n += sender == actor && call == name;
      return n;
    };
    const int before = count();
    ASSERT_TRUE(from.Send(name, std::move(args))) << name;
    ASSERT_TRUE(Deliver([&] { return count() > before; })) << name << " did not arrive";
  }
  // ConnectToServer resets the lobby action: this goes in after it.
  void CountLobbyJoins() {
    lobbyJoins = 0;
    net->onJoinedLobby = [this] { ++lobbyJoins; };
  }
  // Records the calls the game's client receives (its own coming back too), before its network
  // view handles them.
  void CountReceivedCalls() {
    net->client()->OnRemoteCallReceived = [this](const platform::RemoteCallInfo& call) {
      received.emplace_back(call.senderActor, call.name);
    };
  }

  // ---- a game in a room ----

  // Mia made the room and is its master; this game is Ann, the second player; Cid came third.
  void InGameAsSecondPlayer() {
    GameAssets::Current().IsSinglePlayer->Value = false;
    mia = &OtherCreates("Mia", "Game");
    Connect("Ann");
    JoinRoomAndWait("Game");
    cid = &OtherJoins("Cid", "Game");
    ASSERT_TRUE(Deliver([&] { return net->PlayerNames().size() == 3; }));
    CountReceivedCalls();
    SendAndDeliver(*mia, "LoadLevel", {true});
    ASSERT_TRUE(net->IsInGame());
    ASSERT_EQ(recorded.Count("StartMultiplayerAsNonMaster"), 1);
  }
  // This game made the room and is its master; Cid joined it.
  void InGameAsMaster() {
    GameAssets::Current().IsSinglePlayer->Value = false;
    Connect("Ann");
    CreateRoom("Game");
    cid = &OtherJoins("Cid", "Game");
    ASSERT_TRUE(Deliver([&] { return net->PlayerNames().size() == 2; }));
    CountReceivedCalls();
    net->Send<calls::LoadLevel>(true);
    ASSERT_TRUE(net->IsInGame());
    ASSERT_EQ(recorded.Count("StartMultiplayerAsMaster"), 1);
  }

  bool Rejected(const std::string& call, int sender, const std::string& why) {
    return log.Contains(
        "MultiplayerConnect: ignored \"" + call + "\" from player " + std::to_string(sender) + ": " + why,
        engine::LogLevel::Warning);
  }

  engine::GameObject& PropTagged(SmashStageType type, const std::string& tag) {
    for (engine::Transform* child : Stage(type).transform().children())
      if (child->gameObject().CompareTag(tag)) return child->gameObject();
    throw std::runtime_error("no prop tagged " + tag);
  }

  static constexpr double kJoinTimer = 60;

  OtherPlayer* mia = nullptr;
  OtherPlayer* cid = nullptr;
  std::function<void()> alsoService;  // a test's own server, serviced while waiting
  std::unique_ptr<rooms::RoomServer> server;
  std::vector<std::unique_ptr<OtherPlayer>> others;
  MultiplayerConnect* net = nullptr;
  RecordedRoomUi recorded;
  std::vector<std::pair<int, std::string>> received;  // (sender, call name)
  int lobbyJoins = 0;
};

}  // namespace game::testing
