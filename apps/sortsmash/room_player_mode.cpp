#include "apps/sortsmash/room_player_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "apps/sortsmash/autoplay_mode.h"
#include "apps/sortsmash/embedded_account_server.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/graphics/camera.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/multiplayer/multiplayer_connect.h"
#include "game/session/game_score.h"
#include "game/throwing/fake_ball.h"
#include "game/throwing/hit_outcome.h"
#include "game/throwing/homing_ball.h"
#include "game/throwing/shoot_script_multiplayer.h"
#include "game/ui/ui_end_game.h"
#include "game/ui/ui_join_room.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_menu.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_room.h"
#include "platform/accounts/account_service.h"
#include "platform/accounts/account_services_setup.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_factory.h"
#include "platform/gyroscope/gyroscope_factory.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLoginSeconds = 30;      // sign-in, login and the room service's connection
constexpr double kRoomSeconds = 30;       // creating the room, or joining it once it is there
constexpr double kPlayersSeconds = 60;    // the master waits this long for the room to fill
constexpr double kGameStartSeconds = 90;  // the others wait this long for the master's start
constexpr double kDefaultBoundSeconds = 300;
// After the end screen everyone stays a moment, so that the last calls of the game reach every peer.
constexpr double kStayAfterEndSeconds = 2.0;
constexpr double kConnectionLostAnswerSeconds = 1.0;
constexpr double kGoodbyeSeconds = 1.0;
// A remote ball counts as in flight for the picture where it is inside the screen, a little way in
// front of this player's camera (not at the near plane, where it would fill the frame), and on its
// way in over the belt, well away from the thrower it started from.
constexpr float kPictureScreenMargin = 0.12f;  // of the screen's width and height
constexpr float kPictureMinDepth = 0.8f;       // metres
constexpr float kPictureNearBelt = 1.0f;       // metres from the belt's centre

template <class T>
bool Visible(const engine::Handle<T>& screen) {
  T* s = screen.get();
  return s && s->IsVisible() && s->gameObject().activeInHierarchy();
}

std::string PopupTitle(game::UIManager& ui) {
  game::UIPopup* popup = ui.PopupScreen.get();
  if (!popup || !Visible(ui.PopupScreen) || !popup->TitleLabel) return "";
  return popup->TitleLabel->text;
}

bool SummaryUp(game::UIManager& ui) {
  game::UIPopup* popup = ui.PopupScreen.get();
  return popup && Visible(ui.PopupScreen) && popup->StageSummaryTextPanel &&
         popup->StageSummaryTextPanel->activeInHierarchy();
}

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

// Frames on the virtual clock, each one started no earlier than its time on the wall clock, so that
// the game's real-time waits (heartbeat, watch, timeouts) keep step with the network.
class PacedEngine {
 public:
  explicit PacedEngine(engine::Engine& engine) : engine_(engine), start_(Clock::now()) {}

  void Step() {
    engine_.Step();
    const auto due = start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                  static_cast<double>(++frames_) * kFrameSeconds));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
  }
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  engine::Engine& engine_;
  Clock::time_point start_;
  long long frames_ = 0;
};

// Another player's ball (FakeBall) on screen, in front of this player's camera.
bool RemoteBallInView() {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  const engine::Vector2 size = engine::Engine::Current()->screenSize();
  for (game::FakeBall* ball : engine::FindObjectsOfType<game::FakeBall>()) {
    const engine::Vector3 position = ball->transform().position();
    const engine::Vector3 at = camera->WorldToScreenPoint(position);
    if (position.Magnitude() <= kPictureNearBelt && at.z >= kPictureMinDepth &&
        at.x >= size.x * kPictureScreenMargin && at.x <= size.x * (1 - kPictureScreenMargin) &&
        at.y >= size.y * kPictureScreenMargin && at.y <= size.y * (1 - kPictureScreenMargin))
      return true;
  }
  return false;
}

// The room list screen shows a row for `room`.
bool RoomListShows(game::UIManager& ui, const std::string& room) {
  game::UIJoinRoom* list = ui.JoinRoomScreen.get();
  engine::GameObject* panel = list ? list->RoomListPanel.get() : nullptr;
  if (!panel || !Visible(ui.JoinRoomScreen)) return false;
  for (engine::Transform* row : panel->transform().children()) {
    if (!row->gameObject().activeInHierarchy()) continue;
    if (engine::Text* label = row->gameObject().GetComponentInChildren<engine::Text>();
        label && label->text == room)
      return true;
  }
  return false;
}

class RoomPlayer {
 public:
  RoomPlayer(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window)
      : options_(options), engine_(engine), paced_(engine), bot_(options.seed, false, 0, 0), window_(window) {
    result.room = options.room;
    bound_ = options.secondsGiven ? options.seconds : kDefaultBoundSeconds;
  }

  RoomPlayerResult result;

  bool Run() {
    game::UIManager* ui = game::UIManager::Instance;
    game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
    if (!ui || !connect) return GiveUp("the game's screens or its room connection did not come up");
    const bool ok = Play(*ui, *connect);
    if (!pictured_) return ok;
    result.ended = "Screenshot";
    result.error.clear();
    if (connect->isInRoom) connect->LeaveRoom();
    return true;
  }

 private:
  bool Play(game::UIManager& ui, game::MultiplayerConnect& connect) {
    if (!LogIn(ui)) return false;
    if (options_.screenshotWhen == "room-list") return LookAtRoomList(ui, connect);
    if (!EnterRoom(ui, connect)) return false;
    const int games = std::max(1, options_.games);
    for (int game = 1; game <= games; ++game) {
      const bool last = game == games;
      if (game > 1 && !BackToTheRoom(ui, connect)) return false;
      if (options_.createRoom && !StartWhenFull(ui, connect)) return false;
      if (!options_.createRoom && !AwaitGameStart(connect)) return false;
      if (!PlayGame(ui, connect, last)) return false;
      if (result.ended != "EndGame") return true;  // left, or its host went: no next game here
    }
    return true;
  }

  // Between two games of one room: the master takes every player back to the room ("Retry", as
  // its end screen's retry would); the others wait there for its next start.
  bool BackToTheRoom(game::UIManager& ui, game::MultiplayerConnect& connect) {
    // The bot stays idle until the next game starts: on the end screen it would quit the room.
    if (!options_.createRoom) return true;
    if (!connect.Send<game::calls::Retry>()) return GiveUp("the room's next game could not be asked for");
    if (!Until([&] { return Visible(ui.InRoomScreen); }, kRoomSeconds))
      return GiveUp("the room screen did not come back after the game");
    return true;
  }

  // As a player who opens "Join a room" once the lobby knows the room: the list shows its row.
  bool LookAtRoomList(game::UIManager& ui, game::MultiplayerConnect& connect) {
    const auto listed = [&] {
      for (const game::RoomListing& listing : connect.RoomList())
        if (listing.name == options_.room) return true;
      return false;
    };
    if (!Until(listed, kRoomSeconds)) return GiveUp("the lobby did not list room " + options_.room);
    ui.Router().Leave(game::Screen::Lobby);
    if (ui.ShowJoinRoom) ui.ShowJoinRoom();
    Until([] { return false; }, kRoomSeconds);
    return GiveUp("the room list did not show room " + options_.room);
  }

  // Whether --screenshot-when holds in the frame just run, or may soon.
  RoomPlayerWindow::PictureCue PictureMoment() const {
    game::UIManager* ui = game::UIManager::Instance;
    if (!ui) return {};
    if (options_.screenshotWhen == "room-list")
      return {Visible(ui->JoinRoomScreen), RoomListShows(*ui, options_.room)};
    if (options_.screenshotWhen == "room") {
      const game::UIRoom* room = ui->InRoomScreen.get();
      int names = 0;
      if (room)
        for (const auto& line : room->Players) names += line && !line->text.empty();
      return {Visible(ui->InRoomScreen), Visible(ui->InRoomScreen) && names >= 3};
    }
    if (options_.screenshotWhen == "remote-ball" && playing_)
      // This player's own ball would look like the other's in the picture: it waits until none flies.
      return {engine::FindObjectOfType<game::FakeBall>() != nullptr,
              RemoteBallInView() && !engine::FindObjectOfType<game::HomingBall>()};
    return {};
  }

  bool GiveUp(const std::string& why) {
    if (serverGone_) {
      result.ended = "ServerGone";
      result.error = serverGoneWhy_;
      return false;
    }
    result.ended = "GaveUp";
    result.error = windowError_.empty() ? why : windowError_;
    return false;
  }

  // The room service went away under this player: it said it was stopping, or the connection that
  // was up is down. Whatever the player waits for then will never come.
  bool ServerGone() {
    game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
    platform::RoomClient* client = connect ? connect->client() : nullptr;
    if (!client) return false;
    if (client->IsConnected()) connected_ = true;
    if (!serverGone_ && connect->ServerWentAway()) {
      serverGone_ = true;
      serverGoneWhy_ = "the room service stopped";
    } else if (!serverGone_ && connected_ && client->state() == platform::RoomClientState::Disconnected &&
               !leaving_) {
      serverGone_ = true;
      serverGoneWhy_ = "the connection to the room service was lost";
    }
    return serverGone_;
  }

  // Frames until `done` holds, at most `seconds` of wall time (and never past the run's bound).
  bool Until(const std::function<bool()>& done, double seconds) {
    const double end = paced_.Seconds() + seconds;
    while (!done()) {
      if (paced_.Seconds() > end || paced_.Seconds() > bound_ || engine_.quitRequested || pictured_ ||
          !windowError_.empty() || ServerGone())
        return false;
      Frame();
    }
    return true;
  }

  void Frame() {
    if (window_ && !window_->BeforeFrame()) {
      windowError_ = "the window was closed";
      return;
    }
    if (!gameOver_) bot_.Act();
    paced_.Step();
    Tally();
    if (window_ && window_->AfterFrame(PictureMoment(), windowError_)) pictured_ = true;
  }

  void Tally() {
    game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
    if (!connect) return;
    if (platform::RoomClient* client = connect->client(); client && client->InRoom()) {
      result.actor = client->LocalActorNumber();
      if (!masterSettled_) result.master = client->IsMasterClient();
    }
    const auto& tally = connect->callTally();
    result.callsSent = tally.sent;
    result.callsReceived = tally.received;
    result.rejected = tally.rejected;
    if (game::UIManager* ui = game::UIManager::Instance) {
      const bool summary = SummaryUp(*ui);
      if (summary && !summaryUp_) ++result.stages;
      summaryUp_ = summary;
    }
  }

  bool LogIn(game::UIManager& ui) {
    if (!ui.DoLogin) return GiveUp("the multiplayer button has no action");
    // A bot types no name: it plays under --name, or under the sign-in's default for the profile.
    ui.AskForDisplayName = false;
    ui.DoLogin();
    std::string failed;
    const bool inLobby = Until(
        [&] {
          const std::string title = PopupTitle(ui);
          if (title == "Failed to login" || title == "Login Failed" || title == "Error") failed = title;
          return !failed.empty() || Visible(ui.LobbyScreen);
        },
        kLoginSeconds);
    if (!failed.empty()) return GiveUp("\"" + failed + "\" on the way to the lobby");
    if (!inLobby) return GiveUp("no lobby within " + std::to_string(static_cast<int>(kLoginSeconds)) + " s");
    return true;
  }

  bool EnterRoom(game::UIManager& ui, game::MultiplayerConnect& connect) {
    const double end = paced_.Seconds() + kRoomSeconds;
    // In the room: its screen is up, or already gone again because the master's start came in the
    // same frame as the entry (a slow frame takes in both; the last joiner's often does).
    const auto entered = [&] { return connect.isInRoom && (Visible(ui.InRoomScreen) || connect.IsInGame()); };
    std::string lastError;
    while (paced_.Seconds() < end) {
      // As the lobby's buttons do: the lobby goes, then the room is made or joined by its name.
      ui.Router().Leave(game::Screen::Lobby);
      if (options_.createRoom) {
        ui.DoCreateRoom(options_.room, options_.roomPassword);
      } else {
        if (ui.ShowJoinRoom) ui.ShowJoinRoom();
        ui.DoJoinRoom(options_.room, options_.roomPassword);
      }
      std::string error;
      Until(
          [&] {
            if (PopupTitle(ui) == "Error") {
              game::UIPopup* popup = ui.PopupScreen.get();
              error = popup && popup->ContentLabel ? popup->ContentLabel->text : "refused";
            }
            return !error.empty() || entered();
          },
          end - paced_.Seconds());
      if (error.empty() && entered()) return true;
      lastError = error;
      if (options_.createRoom || error.empty()) break;
      // The room may not be made yet: the joiner answers "OK" and tries again in a second.
      ui.HidePopup();
      Until([] { return false; }, 1.0);
    }
    return GiveUp("could not " + std::string(options_.createRoom ? "create" : "join") + " room " +
                  options_.room + (lastError.empty() ? "" : ": " + lastError));
  }

  bool StartWhenFull(game::UIManager& ui, game::MultiplayerConnect& connect) {
    const int wanted = options_.roomPlayers;
    int present = 0;
    const bool full = Until(
        [&] {
          present = static_cast<int>(connect.PlayerNames().size());
          return present >= wanted;
        },
        kPlayersSeconds);
    if (!full)
      return GiveUp("only " + std::to_string(present) + " of " + std::to_string(wanted) +
                    " players came to room " + options_.room + " within a minute; no game started");
    if (!ui.PlayMultiplayer) return GiveUp("the room's play button has no action");
    ui.PlayMultiplayer();
    return AwaitGameStart(connect);
  }

  bool AwaitGameStart(game::MultiplayerConnect& connect) {
    if (!Until([&] { return connect.IsInGame(); }, kGameStartSeconds))
      return GiveUp("the game in room " + options_.room + " did not start");
    return true;
  }

  bool PlayGame(game::UIManager& ui, game::MultiplayerConnect& connect, bool last) {
    const int throwsBefore = game::ShootScriptMultiplayer::throwsMade;
    const int hitsBefore = game::SmashesMade();
    gameOver_ = false;  // the bot answers this game's dialogs and throws
    const double gameStart = engine_.time().time;
    const double realStart = paced_.Seconds();
    playing_ = true;
    double lostSince = -1;
    const bool ended = Until(
        [&] {
          if (Visible(ui.EndGameScreen)) {
            result.ended = "EndGame";
            return true;
          }
          if (options_.leaveAfter > 0 && paced_.Seconds() - realStart >= options_.leaveAfter) {
            result.ended = "Left";
            return true;
          }
          if (PopupTitle(ui) == "Connection lost...") {
            if (lostSince < 0) lostSince = paced_.Seconds();
            if (paced_.Seconds() - lostSince >= kConnectionLostAnswerSeconds) {
              // The host is gone: back to the room, where the earliest remaining joiner is master.
              if (game::UIPopup* popup = ui.PopupScreen.get(); popup && popup->OnPrimary) popup->OnPrimary();
              result.ended = "ConnectionLost";
              return true;
            }
          }
          return false;
        },
        bound_);
    playing_ = false;
    gameOver_ = true;  // the bot would quit the end-of-game screen, and the master's quit ends the room
    result.score = game::GameScore::Value();
    const int throws = game::ShootScriptMultiplayer::throwsMade - throwsBefore;
    result.throws += throws;
    result.throwsByGame.push_back(throws);
    result.hits += game::SmashesMade() - hitsBefore;
    result.gameSeconds += engine_.time().time - gameStart;
    ++result.games;
    if (!ended) return GiveUp("the game did not end within the run's bound");
    leaving_ = true;  // from here on a connection that goes is this player's own leave
    if (result.ended == "Left") {
      connect.LeaveRoom();
      Until([] { return false; }, 0.5);
      return true;
    }
    if (result.ended == "ConnectionLost") {
      Until([&] { return Visible(ui.InRoomScreen); }, 5);
      Until([] { return false; }, 1.0);  // the room service names the new master
      Tally();
      // The master named after the host's departure is this run's figure: players who end and say
      // goodbye meanwhile would make a later joiner master too.
      masterSettled_ = true;
      // Stay in the room a while, so that the others settle theirs before this goodbye moves the role.
      Until([] { return false; }, kStayAfterEndSeconds);
      return true;
    }
    Until([] { return false; }, kStayAfterEndSeconds + (result.master ? 1.0 : 0.0));
    Tally();
    if (!last) return true;  // the room plays on
    connect.LeaveRoom();
    Until([] { return false; }, 0.3);
    return true;
  }

  const AppOptions& options_;
  engine::Engine& engine_;
  PacedEngine paced_;
  // Plays no game of its own: it answers the game's dialogs (the safety warning first) and throws.
  AutoplayBot bot_;
  double bound_;
  bool playing_ = false;
  bool gameOver_ = false;
  bool summaryUp_ = false;
  RoomPlayerWindow* window_;
  bool pictured_ = false;   // the window's screenshot is saved: the run is over
  bool connected_ = false;  // the room service's connection was up once
  bool masterSettled_ = false;
  bool leaving_ = false;
  bool serverGone_ = false;
  std::string serverGoneWhy_;
  std::string windowError_;  // the window was closed, or its screenshot could not be saved
};

// The player leaves the room service before the process ends: the goodbye goes out, and the frames
// run until the service has answered it (at most kGoodbyeSeconds), so that the room and the lobby
// see this player go at once rather than when its connection times out.
void SayGoodbye(engine::Engine& engine) {
  game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
  if (!connect || !connect->client()) return;
  connect->Disconnect();
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(kGoodbyeSeconds));
  while (game::MultiplayerConnect::Instance && connect->client() &&
         connect->client()->state() != platform::RoomClientState::Disconnected && Clock::now() < end) {
    engine.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The phone stands where --phone-at says, looking at the belt's centre.
void StandThePhone(const AppOptions& options) {
  if (!options.phoneAt) return;
  engine::GameObject* camera = engine::FindWithTag("MainCamera");
  if (!camera) return;
  const std::vector<float>& at = *options.phoneAt;
  camera->transform().SetPosition({at[0], at[1], at[2]});
  camera->transform().LookAt({0, 0, 0});
}

}  // namespace

std::string RoomPlayerResult::ToJson() const {
  char figures[512];
  std::snprintf(figures, sizeof figures,
                "\"actor\":%d,\"master\":%s,\"score\":%d,\"stages\":%d,\"throws\":%d,\"hits\":%d,"
                "\"callsSent\":%d,\"callsReceived\":%d,\"rejected\":%d,\"gameSeconds\":%.2f,\"games\":%d,"
                "\"throwsByGame\":",
                actor, master ? "true" : "false", score, stages, throws, hits, callsSent, callsReceived,
                rejected, gameSeconds, games);
  std::string byGame = "[";
  for (size_t i = 0; i < throwsByGame.size(); ++i) byGame += (i ? "," : "") + std::to_string(throwsByGame[i]);
  std::string line =
      "{\"room\":" + JsonText(room) + "," + figures + byGame + "],\"ended\":" + JsonText(ended);
  if (!error.empty()) line += ",\"error\":" + JsonText(error);
  return line + "}";
}

int RunRoomPlayer(const AppOptions& options) {
  engine::Engine engine(std::make_unique<engine::VirtualClock>(kFrameSeconds));
  engine::Random::InitState(options.seed);
  return RunRoomPlayer(options, engine, nullptr);
}

int RunRoomPlayer(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window) {
  platform::InstallGyroscope(platform::MakeGyroscope("none"));
  platform::Analytics::Install(platform::MakeAnalyticsService());

  // The account server and the platform sign-in, as the window's game has them.
  const engine::Settings& settings = engine::Settings::Instance();
  platform::AccountServicesOptions accountOptions;
  accountOptions.serverUrl = settings.GetString("accounts.url");
  accountOptions.titleId = settings.GetString("titleId", platform::kDefaultTitleId);
  accountOptions.profile = options.profile;
  accountOptions.startEmbedded = StartEmbeddedAccountServer;
  if (auto dir = engine::DataDirectory::Ensure()) accountOptions.dataDirectory = *dir;
  platform::AccountServerEndpoint accounts = platform::SetUpAccountServices(accountOptions);

  RoomPlayerResult result;
  result.room = options.room;
  bool ok = false;
  if (!accounts.error.empty()) {
    result.error = "no account service: " + accounts.error;
  } else if (!StartAtMainMenu(engine)) {
    result.error = "the game's screens did not come up";
  } else {
    StandThePhone(options);
    RoomPlayer player(options, engine, window);
    ok = player.Run();
    result = player.result;
  }
  std::printf("%s\n", result.ToJson().c_str());
  std::fflush(stdout);
  if (!ok) std::fprintf(stderr, "sortsmash: room player: %s\n", result.error.c_str());
  SayGoodbye(engine);
  return ok ? 0 : 1;
}

}  // namespace app
