// The room player's run, a step at a time: it signs in, logs in, connects to the room service,
// creates or joins one room, plays that room's game as the autoplay bot plays, leaves and says
// goodbye. The game runs on the virtual clock, paced to follow the wall clock, because the network
// is real: Advance runs the frames that are due by the wall time it is given and returns, so a
// loop that sleeps (the desktop) and a loop that must hand control back each frame (the browser's
// animation frames) drive the same run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apps/sortsmash/app_options.h"
#include "platform/accounts/embedded_server.h"

namespace engine {
class Engine;
}

namespace app {

struct RoomPlayerResult {
  std::string room;
  int actor = 0;
  bool master = false;  // this client is the room's master client at the end
  int score = 0;
  int stages = 0;  // stage summaries seen
  int throws = 0;
  int hits = 0;
  int callsSent = 0;
  int callsReceived = 0;
  int rejected = 0;
  double gameSeconds = 0;
  int games = 0;                  // room games played to their end, or to the run's end
  std::vector<int> throwsByGame;  // this player's throws in each of them
  // How the run ended: "EndGame" (the end-of-game screen), "ConnectionLost" (the master's heartbeat
  // stopped and the player quit to the room), "Left" (--leave-after), "Screenshot" (a window's
  // picture is saved), "ServerGone" (the room service went away) or "GaveUp" with `error`.
  std::string ended = "GaveUp";
  std::string error;

  std::string ToJson() const;
};

// What a window adds to the room player's frames.
class RoomPlayerWindow {
 public:
  virtual ~RoomPlayerWindow() = default;
  // Before each frame: the window's events. False once the player has closed the window.
  virtual bool BeforeFrame() = 0;
  // Where the run stands towards --screenshot-when: `soon` while the moment may come within a few
  // frames (so that the window draws them), `now` while it holds.
  struct PictureCue {
    bool soon = false;
    bool now = false;
  };
  // After each frame. Returns true once the screenshot is saved, which ends the run; `error` says
  // why it could not be saved.
  virtual bool AfterFrame(PictureCue cue, std::string& error) = 0;
};

// Where a room player's run stands.
enum class RoomPlayerStage {
  // On the way to the lobby, as the multiplayer button's flow goes: the platform's sign-in, the
  // account's login, the room service's connection.
  SigningIn,
  LoggingIn,
  Connecting,
  LookingAtRoomList,  // --screenshot-when room-list: the lobby's list of rooms
  EnteringRoom,       // creating the room, or joining it once it is there
  WaitingForPlayers,  // the creator waits for the room to fill
  AwaitingStart,      // the others wait for the master's start (and the master for its own)
  Playing,
  AfterGame,   // the end screen, or the host gone: a moment in the room before the next step
  BackToRoom,  // between two games: the master takes every player back to the room
  Leaving,     // the game is over for this player: the room is left
  Goodbye,     // the result is final; the room service is told goodbye
  Done,
};
const char* RoomPlayerStageName(RoomPlayerStage stage);

class RoomPlayerRun {
 public:
  // Sets the game up on `engine` (made by the caller with a virtual clock): the account services
  // (on the server of the setting "accounts.url", or on `startEmbedded` when it is empty), the
  // game's screens at the main menu, the phone where --phone-at says. `window` may be null. The
  // run's wall clock starts at 0 here.
  RoomPlayerRun(const AppOptions& options, engine::Engine& engine, RoomPlayerWindow* window,
                platform::EmbeddedServerStart startEmbedded);
  ~RoomPlayerRun();

  // Runs what is due by `wallSeconds` (since the run was made), at most `maxFrames` frames of the
  // game, and returns; true once the run is over. It also returns as the result becomes final
  // (Played), before the goodbye's frames.
  bool Advance(double wallSeconds, int maxFrames = 1 << 20);
  // The wall time at which there is something to do again.
  double NextDue() const;
  // The result holds the run's figures: only the goodbye is left.
  bool Played() const;
  bool Done() const;
  // The run reached what it came for (its end of game, its leave, its screenshot).
  bool ok() const;
  RoomPlayerStage stage() const;
  const RoomPlayerResult& result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
