#include "apps/sortsmash/room_player_run.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "apps/sortsmash/autoplay_mode.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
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
#include "platform/gameservices/game_services.h"
#include "platform/gyroscope/gyroscope_factory.h"

namespace app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLoginSeconds = 30;      // sign-in, login and the room service's connection
constexpr double kRoomSeconds = 30;       // creating the room, or joining it once it is there
constexpr double kPlayersSeconds = 60;    // the master waits this long for the room to fill
constexpr double kGameStartSeconds = 90;  // the others wait this long for the master's start
constexpr double kDefaultBoundSeconds = 300;
// After the end screen everyone stays a moment, so that the last calls of the game reach every peer.
constexpr double kStayAfterEndSeconds = 2.0;
constexpr double kConnectionLostAnswerSeconds = 1.0;
// The goodbye's frames: one every few milliseconds until the service has answered, at most this long.
constexpr double kGoodbyeSeconds = 1.0;
constexpr double kGoodbyeStepSeconds = 0.005;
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

const char* RoomPlayerStageName(RoomPlayerStage stage) {
  switch (stage) {
    case RoomPlayerStage::SigningIn:
      return "signing in";
    case RoomPlayerStage::LoggingIn:
      return "logging in";
    case RoomPlayerStage::Connecting:
      return "connecting to the room service";
    case RoomPlayerStage::LookingAtRoomList:
      return "looking at the room list";
    case RoomPlayerStage::EnteringRoom:
      return "entering the room";
    case RoomPlayerStage::WaitingForPlayers:
      return "waiting for players";
    case RoomPlayerStage::AwaitingStart:
      return "waiting for the game to start";
    case RoomPlayerStage::Playing:
      return "playing";
    case RoomPlayerStage::AfterGame:
      return "after the game";
    case RoomPlayerStage::BackToRoom:
      return "back to the room";
    case RoomPlayerStage::Leaving:
      return "leaving";
    case RoomPlayerStage::Goodbye:
      return "saying goodbye";
    case RoomPlayerStage::Done:
      return "done";
  }
  return "?";
}

// Each step of the run waits for something (Await): every frame the wait's condition is asked
// first; once it holds, or its time is up, or the run has to stop (its bound, a quit, the window's
// end or picture, the room service gone), the wait's continuation runs and sets up the next wait.
// Frames start no earlier than their time on the wall clock, so that the game's real-time waits
// (heartbeat, watch, timeouts) keep step with the network.
struct RoomPlayerRun::Impl {
  Impl(const AppOptions& o, engine::Engine& e, RoomPlayerWindow* w) : options(o), engine(e), window(w) {
    result.room = options.room;
    bound = options.secondsGiven ? options.seconds : kDefaultBoundSeconds;
  }

  struct Wait {
    std::function<bool()> done;
    double end = 0;                  // wall seconds
    std::function<void(bool)> then;  // whether `done` held
  };

  const AppOptions options;
  engine::Engine& engine;
  RoomPlayerWindow* window;
  platform::AccountServerEndpoint accounts;  // owns the embedded server, if one runs
  // Plays no game of its own: it answers the game's dialogs (the safety warning first) and throws.
  std::optional<AutoplayBot> bot;
  RoomPlayerResult result;
  RoomPlayerStage stage = RoomPlayerStage::SigningIn;
  std::optional<Wait> wait;
  double now = 0;  // the wall time Advance was given last
  long long frames = 0;
  double goodbyeEnd = 0;
  double nextGoodbyeStep = 0;
  double bound;
  bool ok = false;
  bool played = false;
  bool done = false;

  bool playing = false;
  bool gameOver = false;
  bool summaryUp = false;
  bool pictured = false;   // the window's screenshot is saved: the run is over
  bool connected = false;  // the room service's connection was up once
  bool masterSettled = false;
  bool leaving = false;
  bool serverGone = false;
  std::string serverGoneWhy;
  std::string windowError;  // the window was closed, or its screenshot could not be saved

  // The step under way.
  std::string loginFailed;
  double roomEnd = 0;
  std::string enterError, lastEnterError;
  int present = 0;
  int game = 0;
  int throwsBefore = 0, hitsBefore = 0;
  double gameStart = 0, realStart = 0, lostSince = -1;

  game::UIManager& Ui() { return *game::UIManager::Instance; }
  game::MultiplayerConnect& Connect() { return *game::MultiplayerConnect::Instance; }
  bool Last() const { return game >= std::max(1, options.games); }

  void Await(RoomPlayerStage at, std::function<bool()> until, double seconds,
             std::function<void(bool)> then) {
    stage = at;
    wait = Wait{std::move(until), now + seconds, std::move(then)};
  }
  // A pause of `seconds` on the wall clock, frames running.
  void Stay(RoomPlayerStage at, double seconds, std::function<void()> then) {
    Await(
        at, [] { return false; }, seconds, [then = std::move(then)](bool) { then(); });
  }

  void Start(platform::EmbeddedServerStart startEmbedded) {
    platform::InstallGyroscope(platform::MakeGyroscope("none"));
    platform::Analytics::Install(platform::MakeAnalyticsService());
    // The account server and the platform sign-in, as the window's game has them.
    const engine::Settings& settings = engine::Settings::Instance();
    platform::AccountServicesOptions accountOptions;
    accountOptions.serverUrl = settings.GetString("accounts.url");
    accountOptions.titleId = settings.GetString("titleId", platform::kDefaultTitleId);
    accountOptions.profile = options.profile;
    accountOptions.startEmbedded = std::move(startEmbedded);
    if (auto dir = engine::DataDirectory::Ensure()) accountOptions.dataDirectory = *dir;
    accounts = platform::SetUpAccountServices(accountOptions);
    if (!accounts.error.empty()) {
      result.error = "no account service: " + accounts.error;
      return Finish(false);
    }
    if (!StartAtMainMenu(engine)) {
      result.error = "the game's screens did not come up";
      return Finish(false);
    }
    StandThePhone(options);
    bot.emplace(options.seed, false, 0, 0);
    if (!game::UIManager::Instance || !game::MultiplayerConnect::Instance)
      return GiveUp("the game's screens or its room connection did not come up");
    LogIn();
  }

  // The run's result is final: a saved picture is what the run came for. Then the goodbye.
  void Finish(bool reached) {
    ok = reached;
    if (pictured) {
      result.ended = "Screenshot";
      result.error.clear();
      ok = true;
      if (game::MultiplayerConnect::Instance && Connect().isInRoom) Connect().LeaveRoom();
    }
    wait.reset();
    played = true;
    stage = RoomPlayerStage::Goodbye;
    // The player leaves the room service before the run ends: the goodbye goes out, and the frames
    // run until the service has answered it, so that the room and the lobby see this player go at
    // once rather than when its connection times out.
    if (game::MultiplayerConnect::Instance && Connect().client()) Connect().Disconnect();
    goodbyeEnd = now + kGoodbyeSeconds;
    nextGoodbyeStep = now;
  }

  void GiveUp(const std::string& why) {
    if (serverGone) {
      result.ended = "ServerGone";
      result.error = serverGoneWhy;
    } else {
      result.ended = "GaveUp";
      result.error = windowError.empty() ? why : windowError;
    }
    Finish(false);
  }

  // The room service went away under this player: it said it was stopping, or the connection that
  // was up is down. Whatever the player waits for then will never come.
  bool ServerGone() {
    game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
    platform::RoomClient* client = connect ? connect->client() : nullptr;
    if (!client) return false;
    if (client->IsConnected()) connected = true;
    if (!serverGone && connect->ServerWentAway()) {
      serverGone = true;
      serverGoneWhy = "the room service stopped";
    } else if (!serverGone && connected && client->state() == platform::RoomClientState::Disconnected &&
               !leaving) {
      serverGone = true;
      serverGoneWhy = "the connection to the room service was lost";
    }
    return serverGone;
  }

  bool MustStop() {
    return now > wait->end || now > bound || engine.quitRequested || pictured || !windowError.empty() ||
           ServerGone();
  }

  void Frame() {
    ++frames;
    if (window && !window->BeforeFrame()) {
      windowError = "the window was closed";
      return;
    }
    if (!gameOver) bot->Act();
    engine.Step();
    Tally();
    if (window && window->AfterFrame(PictureMoment(), windowError)) pictured = true;
  }

  void Tally() {
    game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
    if (!connect) return;
    if (platform::RoomClient* client = connect->client(); client && client->InRoom()) {
      result.actor = client->LocalActorNumber();
      if (!masterSettled) result.master = client->IsMasterClient();
    }
    const auto& tally = connect->callTally();
    result.callsSent = tally.sent;
    result.callsReceived = tally.received;
    result.rejected = tally.rejected;
    if (game::UIManager* ui = game::UIManager::Instance) {
      const bool summary = SummaryUp(*ui);
      if (summary && !summaryUp) ++result.stages;
      summaryUp = summary;
    }
  }

  // Whether --screenshot-when holds in the frame just run, or may soon.
  RoomPlayerWindow::PictureCue PictureMoment() const {
    game::UIManager* ui = game::UIManager::Instance;
    if (!ui) return {};
    if (options.screenshotWhen == "room-list")
      return {Visible(ui->JoinRoomScreen), RoomListShows(*ui, options.room)};
    if (options.screenshotWhen == "room") {
      const game::UIRoom* room = ui->InRoomScreen.get();
      int names = 0;
      if (room)
        for (const auto& line : room->Players) names += line && !line->text.empty();
      return {Visible(ui->InRoomScreen), Visible(ui->InRoomScreen) && names >= 3};
    }
    if (options.screenshotWhen == "remote-ball" && playing)
      // This player's own ball would look like the other's in the picture: it waits until none flies.
      return {engine::FindObjectOfType<game::FakeBall>() != nullptr,
              RemoteBallInView() && !engine::FindObjectOfType<game::HomingBall>()};
    return {};
  }

  void LogIn() {
    game::UIManager& ui = Ui();
    if (!ui.DoLogin) return GiveUp("the multiplayer button has no action");
    // A bot types no name: it plays under --name, or under the sign-in's default for the profile.
    ui.AskForDisplayName = false;
    ui.DoLogin();
    loginFailed.clear();
    Await(
        RoomPlayerStage::SigningIn,
        [this] {
          stage = WayToTheLobby();
          const std::string title = PopupTitle(Ui());
          if (title == "Failed to login" || title == "Login Failed" || title == "Error") loginFailed = title;
          return !loginFailed.empty() || Visible(Ui().LobbyScreen);
        },
        kLoginSeconds,
        [this](bool inLobby) {
          if (!loginFailed.empty()) return GiveUp("\"" + loginFailed + "\" on the way to the lobby");
          if (!inLobby)
            return GiveUp("no lobby within " + std::to_string(static_cast<int>(kLoginSeconds)) + " s");
          if (options.screenshotWhen == "room-list") return LookAtRoomList();
          EnterRoom();
        });
  }

  // Where the multiplayer button's flow stands on its way to the lobby.
  RoomPlayerStage WayToTheLobby() {
    if (platform::RoomClient* client = Connect().client();
        client && client->state() != platform::RoomClientState::Disconnected)
      return RoomPlayerStage::Connecting;
    const std::shared_ptr<platform::GameServices> services = platform::GetGameServices();
    if (services && services->CurrentPlayer().state == platform::SignInState::SignedIn)
      return RoomPlayerStage::LoggingIn;
    return RoomPlayerStage::SigningIn;
  }

  // As a player who opens "Join a room" once the lobby knows the room: the list shows its row.
  void LookAtRoomList() {
    const auto listed = [this] {
      for (const game::RoomListing& listing : Connect().RoomList())
        if (listing.name == options.room) return true;
      return false;
    };
    Await(RoomPlayerStage::LookingAtRoomList, listed, kRoomSeconds, [this](bool ok) {
      if (!ok) return GiveUp("the lobby did not list room " + options.room);
      Ui().Router().Leave(game::Screen::Lobby);
      if (Ui().ShowJoinRoom) Ui().ShowJoinRoom();
      Stay(RoomPlayerStage::LookingAtRoomList, kRoomSeconds,
           [this] { GiveUp("the room list did not show room " + options.room); });
    });
  }

  // In the room: its screen is up, or already gone again because the master's start came in the
  // same frame as the entry (a slow frame takes in both; the last joiner's often does).
  bool Entered() { return Connect().isInRoom && (Visible(Ui().InRoomScreen) || Connect().IsInGame()); }

  void EnterRoom() {
    roomEnd = now + kRoomSeconds;
    lastEnterError.clear();
    TryToEnter();
  }

  void TryToEnter() {
    if (!(now < roomEnd)) return GiveUpEntering();
    game::UIManager& ui = Ui();
    // As the lobby's buttons do: the lobby goes, then the room is made or joined by its name.
    ui.Router().Leave(game::Screen::Lobby);
    if (options.createRoom) {
      ui.DoCreateRoom(options.room, options.roomPassword);
    } else {
      if (ui.ShowJoinRoom) ui.ShowJoinRoom();
      ui.DoJoinRoom(options.room, options.roomPassword);
    }
    enterError.clear();
    Await(
        RoomPlayerStage::EnteringRoom,
        [this] {
          if (PopupTitle(Ui()) == "Error") {
            game::UIPopup* popup = Ui().PopupScreen.get();
            enterError = popup && popup->ContentLabel ? popup->ContentLabel->text : "refused";
          }
          return !enterError.empty() || Entered();
        },
        roomEnd - now,
        [this](bool) {
          if (enterError.empty() && Entered()) {
            game = 1;
            return BeginGame();
          }
          lastEnterError = enterError;
          if (options.createRoom || enterError.empty()) return GiveUpEntering();
          // The room may not be made yet: the joiner answers "OK" and tries again in a second.
          Ui().HidePopup();
          Stay(RoomPlayerStage::EnteringRoom, 1.0, [this] { TryToEnter(); });
        });
  }

  void GiveUpEntering() {
    GiveUp("could not " + std::string(options.createRoom ? "create" : "join") + " room " + options.room +
           (lastEnterError.empty() ? "" : ": " + lastEnterError));
  }

  void BeginGame() {
    // Between two games of one room: the master takes every player back to the room ("Retry", as
    // its end screen's retry would); the others wait there for its next start. The bot stays idle
    // until the next game starts: on the end screen it would quit the room.
    if (game > 1 && options.createRoom) {
      if (!Connect().Send<game::calls::Retry>()) return GiveUp("the room's next game could not be asked for");
      return Await(
          RoomPlayerStage::BackToRoom, [this] { return Visible(Ui().InRoomScreen); }, kRoomSeconds,
          [this](bool back) {
            if (!back) return GiveUp("the room screen did not come back after the game");
            StartWhenFull();
          });
    }
    if (options.createRoom) return StartWhenFull();
    AwaitGameStart();
  }

  void StartWhenFull() {
    present = 0;
    Await(
        RoomPlayerStage::WaitingForPlayers,
        [this] {
          present = static_cast<int>(Connect().PlayerNames().size());
          return present >= options.roomPlayers;
        },
        kPlayersSeconds,
        [this](bool full) {
          if (!full)
            return GiveUp("only " + std::to_string(present) + " of " + std::to_string(options.roomPlayers) +
                          " players came to room " + options.room + " within a minute; no game started");
          if (!Ui().PlayMultiplayer) return GiveUp("the room's play button has no action");
          Ui().PlayMultiplayer();
          AwaitGameStart();
        });
  }

  void AwaitGameStart() {
    Await(
        RoomPlayerStage::AwaitingStart, [this] { return Connect().IsInGame(); }, kGameStartSeconds,
        [this](bool started) {
          if (!started) return GiveUp("the game in room " + options.room + " did not start");
          PlayGame();
        });
  }

  void PlayGame() {
    throwsBefore = game::ShootScriptMultiplayer::throwsMade;
    hitsBefore = game::SmashesMade();
    gameOver = false;  // the bot answers this game's dialogs and throws
    gameStart = engine.time().time;
    realStart = now;
    playing = true;
    lostSince = -1;
    Await(
        RoomPlayerStage::Playing,
        [this] {
          game::UIManager& ui = Ui();
          if (Visible(ui.EndGameScreen)) {
            result.ended = "EndGame";
            return true;
          }
          if (options.leaveAfter > 0 && now - realStart >= options.leaveAfter) {
            result.ended = "Left";
            return true;
          }
          if (PopupTitle(ui) == "Connection lost...") {
            if (lostSince < 0) lostSince = now;
            if (now - lostSince >= kConnectionLostAnswerSeconds) {
              // The host is gone: back to the room, where the earliest remaining joiner is master.
              if (game::UIPopup* popup = ui.PopupScreen.get(); popup && popup->OnPrimary) popup->OnPrimary();
              result.ended = "ConnectionLost";
              return true;
            }
          }
          return false;
        },
        bound, [this](bool ended) { GameOver(ended); });
  }

  void GameOver(bool ended) {
    playing = false;
    gameOver = true;  // the bot would quit the end-of-game screen, and the master's quit ends the room
    result.score = game::GameScore::Value();
    const int throws = game::ShootScriptMultiplayer::throwsMade - throwsBefore;
    result.throws += throws;
    result.throwsByGame.push_back(throws);
    result.hits += game::SmashesMade() - hitsBefore;
    result.gameSeconds += engine.time().time - gameStart;
    ++result.games;
    if (!ended) return GiveUp("the game did not end within the run's bound");
    leaving = true;  // from here on a connection that goes is this player's own leave
    if (result.ended == "Left") {
      Connect().LeaveRoom();
      return Stay(RoomPlayerStage::Leaving, 0.5, [this] { Finish(true); });
    }
    if (result.ended == "ConnectionLost") {
      return Await(
          RoomPlayerStage::AfterGame, [this] { return Visible(Ui().InRoomScreen); }, 5,
          [this](bool) {
            Stay(RoomPlayerStage::AfterGame, 1.0, [this] {  // the room service names the new master
              Tally();
              // The master named after the host's departure is this run's figure: players who end
              // and say goodbye meanwhile would make a later joiner master too.
              masterSettled = true;
              // Stay in the room a while, so that the others settle theirs before this goodbye
              // moves the role.
              Stay(RoomPlayerStage::AfterGame, kStayAfterEndSeconds, [this] { Finish(true); });
            });
          });
    }
    Stay(RoomPlayerStage::AfterGame, kStayAfterEndSeconds + (result.master ? 1.0 : 0.0), [this] {
      Tally();
      if (!Last()) {  // the room plays on
        ++game;
        return BeginGame();
      }
      Connect().LeaveRoom();
      Stay(RoomPlayerStage::Leaving, 0.3, [this] { Finish(true); });
    });
  }

  // The goodbye: engine frames, unpaced, until the room service has answered it or its time is up.
  // False when there is nothing to do before a later wall time.
  bool Goodbye() {
    game::MultiplayerConnect* connect = game::MultiplayerConnect::Instance;
    if (!connect || !connect->client() ||
        connect->client()->state() == platform::RoomClientState::Disconnected || now >= goodbyeEnd) {
      done = true;
      stage = RoomPlayerStage::Done;
      return false;
    }
    if (now < nextGoodbyeStep) return false;
    engine.Step();
    nextGoodbyeStep = now + kGoodbyeStepSeconds;
    return true;
  }

  bool Advance(double wallSeconds, int maxFrames) {
    now = std::max(now, wallSeconds);
    for (int framesRun = 0; !done;) {
      if (played) {
        if (!Goodbye()) break;
        continue;
      }
      if (!wait) {
        GiveUp("the room player had nothing left to wait for");
        break;
      }
      const bool held = wait->done();
      if (held || MustStop()) {
        auto then = std::move(wait->then);
        wait.reset();
        then(held);
        if (played) break;  // the result is final: the caller may show it before the goodbye
        continue;
      }
      if (static_cast<double>(frames) * kFrameSeconds > now || framesRun >= maxFrames) break;
      Frame();
      ++framesRun;
    }
    return done;
  }
};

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

RoomPlayerRun::RoomPlayerRun(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window,
                             platform::EmbeddedServerStart startEmbedded)
    : impl_(std::make_unique<Impl>(options, engine, window)) {
  impl_->Start(std::move(startEmbedded));
}

RoomPlayerRun::~RoomPlayerRun() = default;

bool RoomPlayerRun::Advance(double wallSeconds, int maxFrames) {
  return impl_->Advance(wallSeconds, maxFrames);
}

double RoomPlayerRun::NextDue() const {
  const Impl& run = *impl_;
  if (run.done) return run.now;
  if (run.played) return run.nextGoodbyeStep;
  return std::max(run.now, static_cast<double>(run.frames) * kFrameSeconds);
}

bool RoomPlayerRun::Played() const {
  return impl_->played;
}

bool RoomPlayerRun::Done() const {
  return impl_->done;
}

bool RoomPlayerRun::ok() const {
  return impl_->ok;
}

RoomPlayerStage RoomPlayerRun::stage() const {
  return impl_->stage;
}

const RoomPlayerResult& RoomPlayerRun::result() const {
  return impl_->result;
}

}  // namespace app
