// The road from the main menu into a room game and back: the connection to the room service, the
// lobby's create and join (with the password prompt), the room screen, the start of a room game,
// the connection-lost dialog and the way out. One small state machine of the UI manager's; the
// room service's own state stays with MultiplayerConnect.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/task.h"

namespace game {

class UIManager;

class RoomFlow {
 public:
  enum class State {
    Offline,     // no connection to the room service asked for
    Connecting,  // the connection is under way ("Connecting...")
    Connected,   // the lobby, or the menu after a logout
    Creating,    // a room is being made
    Joining,     // a room is being joined, its password perhaps asked for
    InRoom,      // the room screen, or the end of a room game
    InGame,      // a room game is being played
  };
  static constexpr int kConnectionLostPollMs = 1000;

  explicit RoomFlow(UIManager& ui) : ui_(ui) {}

  State state() const { return state_; }
  static const char* ToText(State state);

  // One attempt to reach the room service at a time; its refusal leads back to the menu. Already
  // connected (after a logout, say), the lobby comes at once.
  void Connect();
  void AskToCreateRoom();
  void CreateRoom(const std::string& roomName, const std::string& password);
  void JoinRoom(const std::string& roomName, const std::string& password);
  void AskForPassword(const std::string& roomName);
  // In the room: its screen, naming its owner; only the owner may start the game.
  void Entered(const std::string& owner, bool isOwner);
  void UpdateNumberOfPlayers(int value);
  void OwnerChanged(const std::string& owner);
  // A room game begins on this client: the HUD, and the game's scene.
  void GameStarts();
  // The room's objective has been confirmed: play.
  void Play();
  void GameOver(bool isMultiplayer);
  void LeftRoom();
  void Leave();
  void ServerGoingAway(const std::string& message);
  // The master's heartbeat stopped: the game pauses until it is back. The wait ends as well when
  // this player's game is over (quit to the room, left, game over), and then nothing is resumed.
  static engine::Task<> ConnectionLost(engine::Handle<UIManager> ui);

 private:
  void SetState(State next);
  void CreateRefused(const std::string& message);
  void JoinRefused(const std::string& message);

  UIManager& ui_;
  State state_ = State::Offline;
};

}  // namespace game
