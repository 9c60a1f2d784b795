/*
 * Registers itself as the presenter of the leaderboard, fetches scores when shown and keeps them
 * for the front end, which learns of changes through OnChanged. Answers can arrive late, so
 * callbacks check a weak liveness token before they touch the component.
 */
#include "game/services/leaderboard_view.h"

#include "game/services/leaderboard_handler.h"

namespace game {

void LeaderboardView::Awake() {
  Instance = this;
  if (auto services = platform::GetGameServices())
    services->SetLeaderboardPresenter([this, alive = std::weak_ptr<bool>(alive_)] {
      // Returning false tells the caller that nothing was shown.
      if (alive.expired()) return false;
      Show();
      return true;
    });
}

void LeaderboardView::OnDestroy() {
  // Expires the token first, so callbacks still pending do nothing from here on.
  alive_.reset();
  if (Instance == this) Instance = nullptr;
  if (auto services = platform::GetGameServices()) services->SetLeaderboardPresenter(nullptr);
}

void LeaderboardView::Show() {
  visible = true;
  statusText = "Loading...";
  if (OnChanged) OnChanged();
  auto services = platform::GetGameServices();
  if (!services) {
    statusText = "The leaderboard is not available.";
    if (OnChanged) OnChanged();
    return;
  }
  // Numbers each fetch: if Show runs twice, fetch_ is 2 and the answer carrying 1 is ignored.
  int fetch = ++fetch_;
  services->LoadTopScores(
      LeaderboardHandler::GetLeaderboardID(), kTopCount,
      [this, fetch, alive = std::weak_ptr<bool>(alive_)](
          bool ok, const std::vector<platform::LeaderboardScore>& list, const std::string& error) {
        if (alive.expired() || fetch != fetch_) return;  // gone, or a newer fetch is under way
        if (ok) {
          entries = list;
          statusText = list.empty() ? "No scores yet." : "";
        } else {
          // A failed fetch leaves the previous entries in place beside the error text.
          statusText = "The leaderboard could not be loaded: " + error;
        }
        if (OnChanged) OnChanged();
      });
}

void LeaderboardView::Hide() {
  visible = false;
  if (OnChanged) OnChanged();
}

std::vector<std::string> LeaderboardView::Lines() const {
  std::vector<std::string> lines;
  for (const auto& e : entries)
    lines.push_back(std::to_string(e.rank) + ". " + e.displayName + " " + std::to_string(e.score));
  return lines;
}

}  // namespace game
