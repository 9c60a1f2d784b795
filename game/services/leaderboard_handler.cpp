#include "game/services/leaderboard_handler.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/services/display_name.h"
#include "game/services/login.h"
#include "platform/gameservices/game_services.h"

namespace game {

engine::Task<> LeaderboardHandler::Authenticate() {
  auto services = platform::GetGameServices();
  auto onAnswer = [](bool success) {
    if (success) {
      isConnectedToGameServices = true;
      engine::Start(GetClientInfo(), "GetClientInfo");
    } else {
      engine::Log::Info("Sign in failed!");
      isConnectedToGameServices = false;
    }
  };
  if (services) {
    // The name the player picked; until then the service's own.
    if (std::string name = DisplayName::Stored(); !name.empty()) services->SetDisplayName(name);
    services->SignIn(onAnswer);
  } else if (auto queue = engine::MainThread()) {
    queue->Post([onAnswer] { onAnswer(false); });  // no game services on this install: a failed sign-in
  }
  co_return;
}

engine::Task<> LeaderboardHandler::GetClientInfo() {
  auto services = platform::GetGameServices();
  if (!services) co_return;
  platform::CurrentPlayerInfo info = services->CurrentPlayer();
  // In any other state the earlier name, ID and token stay as they were.
  if (info.state == platform::SignInState::SignedIn) {
    PlayGamesUsername = info.player.displayName;
    PlayGamesId = info.player.id;
    PlayGamesToken = info.identityToken;
  }
  co_return;
}

void LeaderboardHandler::PostScoreToLeaderboard(int score) {
  Post(score, true);
}

void LeaderboardHandler::PostScore(int score) {
  Post(score, false);
}

void LeaderboardHandler::Post(int score, bool thenShow) {
  if (!isConnectedToGameServices) return;
  auto services = platform::GetGameServices();
  if (!services) return;
  platform::ScoreProof proof;
  if (score == 0) {
    proof.gameSeconds = 0;  // nothing to prove (the leaderboard button posts 0 to open the board)
  } else if (GameWasInRoom) {
    if (RoomResult.empty()) {
      // Left before the end, or posted already: a room's score is never taken as a single-player one.
      engine::Log::Error("Failed to submit score: the room game has no result to post it with");
      return;
    }
    proof.roomResult = std::exchange(RoomResult, std::string());  // a result is good once
  } else {
    proof.gameSeconds = std::max(0.0, engine::Time::timeAsDouble() - GameStartedAt);
  }
  services->SubmitScoreWithProof(
      GetLeaderboardID(), static_cast<int64_t>(score), proof,
      [thenShow, weak = std::weak_ptr<platform::GameServices>(services)](bool ok, const std::string& error) {
        if (!ok) {
          engine::Log::Error("Failed to submit score: " + error);
          return;
        }
        auto services = weak.lock();
        if (!services || !thenShow) return;
        services->ShowLeaderboardsUI([](bool shown, const std::string& showError) {
          if (!shown) engine::Log::Error("Failed to show leaderboard: " + showError);
        });
      });
}

void LeaderboardHandler::GameStarted(bool inRoom) {
  GameStartedAt = engine::Time::timeAsDouble();
  GameWasInRoom = inRoom;
  RoomResult.clear();
}

void LeaderboardHandler::SignOut() {
  isConnectedToGameServices = false;
  PlayGamesToken.clear();
  Login::SessionTicket.clear();  // the server ends it with the rest of the device's sessions
  if (auto services = platform::GetGameServices()) services->SignOut(nullptr);
}

void LeaderboardHandler::ResetForTests() {
  isConnectedToGameServices = false;
  PlayGamesId.clear();
  PlayGamesUsername.clear();
  PlayGamesToken.clear();
  RoomResult.clear();
  GameStartedAt = 0;
  GameWasInRoom = false;
}

}  // namespace game
