// The platform game services as the game sees them: sign-in, the current player, score
// submission and the leaderboard screen. Every answer arrives on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class SignInState { SignedIn = 0, SignedOut = 1 };

struct GamePlayer {
  std::string displayName;
  std::string id;
};

struct CurrentPlayerInfo {
  SignInState state = SignInState::SignedOut;
  GamePlayer player;
  // Signed by the server and short-lived; it opens the player's account. A credential: never
  // logged or shown. Empty when the server gave none.
  std::string identityToken;
};

// What makes a posted score believable to the server: a room game's result, signed by the room
// service at the game's end, or a single-player game's length (the server takes no more than a
// game that long can score).
struct ScoreProof {
  double gameSeconds = -1;  // negative: not a single-player game
  std::string roomResult;   // empty: not a room game
};

struct LeaderboardScore {
  int rank = 0;
  std::string displayName;
  int64_t score = 0;
};

class GameServices {
 public:
  using Done = std::function<void(bool ok, const std::string& errorText)>;

  virtual ~GameServices() = default;
  virtual void SignIn(std::function<void(bool success)> onDone) = 0;
  // The name the next sign-in asks for (empty: the service's own default). A service that
  // names its players itself ignores it.
  virtual void SetDisplayName(std::string name) { (void)name; }
  // Forgets this device's player: the next sign-in is a new player (a new name's account).
  virtual void ForgetPlayer() {}
  virtual CurrentPlayerInfo CurrentPlayer() const = 0;
  virtual void SubmitScore(const std::string& leaderboardId, int64_t score, int64_t context, Done onDone) = 0;
  // The same with the score's proof; services that take none submit the score alone.
  virtual void SubmitScoreWithProof(const std::string& leaderboardId, int64_t score, const ScoreProof& proof,
                                    Done onDone) {
    (void)proof;
    SubmitScore(leaderboardId, score, 0, std::move(onDone));
  }
  virtual void ShowLeaderboardsUI(Done onDone) = 0;
  virtual void LoadTopScores(
      const std::string& leaderboardId, int limit,
      std::function<void(bool ok, const std::vector<LeaderboardScore>& entries, const std::string& errorText)>
          onDone) = 0;
  // Ends this device's sessions at the server (its score token and its account ticket) and forgets
  // them here; a later score needs a new sign-in. Services with no server session just forget.
  virtual void SignOut(Done onDone) {
    if (onDone) onDone(true, "");
  }
  // The in-game leaderboard screen that ShowLeaderboardsUI opens; it returns whether it opened.
  virtual void SetLeaderboardPresenter(std::function<bool()> presenter) = 0;
};

std::shared_ptr<GameServices> GetGameServices();
void SetGameServices(std::shared_ptr<GameServices> services);

}  // namespace platform
