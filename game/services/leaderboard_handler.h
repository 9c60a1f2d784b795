// The link to the platform game services: signs the player in, learns the display name and player
// ID (also the player's account identity), posts scores and then opens the leaderboard screen.
// A static class with no scene presence. The player ID is public; the identity token the sign-in
// brings opens the player's account and is never logged or shown.
#pragma once

#include <string>

#include "engine/core/task.h"

namespace game {

class LeaderboardHandler {
 public:
  static inline std::string GPGSLeaderboardID = "CgkI8JbSmashEAIQAQ";
  static inline std::string GameCenterLeaderboardID = "sortsmash_highscores";  // no operation reads it
  static inline bool isConnectedToGameServices = false;
  static inline std::string PlayGamesId;        // empty until a sign-in succeeds
  static inline std::string PlayGamesUsername;  // empty until a sign-in succeeds
  static inline std::string PlayGamesToken;     // the signed identity token; empty until a sign-in succeeds
  // The proof a posted score goes with: the room service's signed result of the last room game,
  // else the game time since the game started (the server bounds a single-player score by it).
  static inline std::string RoomResult;
  static inline double GameStartedAt = 0;
  static inline bool GameWasInRoom = false;

  static std::string GetLeaderboardID() { return GPGSLeaderboardID; }
  // Asks for the sign-in and completes without waiting for the answer.
  static engine::Task<> Authenticate();
  static engine::Task<> GetClientInfo();
  // Posts the score, then opens the leaderboard: what the "Leaderboard" buttons ask for.
  static void PostScoreToLeaderboard(int score);
  // Posts a finished game's score and opens nothing: the board opens only when the player asks.
  static void PostScore(int score);
  // A game starts (single-player or in a room): its clock for the proof starts, and an earlier
  // room game's result is dropped.
  static void GameStarted(bool inRoom);
  static void TestLeaderboard() { PostScoreToLeaderboard(500); }
  // Ends the sign-in's sessions at the server, as a logout does; scores wait for the next sign-in.
  static void SignOut();

  static void ResetForTests();

 private:
  static void Post(int score, bool thenShow);
};

}  // namespace game
