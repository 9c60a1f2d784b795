// The in-game leaderboard screen the platform would show: fetches the top 10 of the game's board
// and can be shown over the game. It opens when the game services are asked to show the
// leaderboards. Its look comes with the desktop front end; this holds what it shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "platform/gameservices/game_services.h"

namespace game {

class LeaderboardView : public engine::Component {
 public:
  static inline LeaderboardView* Instance = nullptr;
  static constexpr int kTopCount = 10;

  std::vector<platform::LeaderboardScore> entries;  // rank, display name and score only
  std::string statusText;                           // "Loading...", an error, or empty
  bool visible = false;
  std::function<void()> OnChanged;  // the front end redraws here

  void Awake() override;
  void OnDestroy() override;

  void Show();  // opens and fetches the top 10
  void Hide();
  std::vector<std::string> Lines() const;  // "1. Name 1234"

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int fetch_ = 0;
};

}  // namespace game
