// The leaderboard routes: post a score with a game-services token, read the top of a board as
// JSON, and the public page that shows a board in a browser.
#pragma once

namespace server {

class HttpMetrics;
class HttpRouter;
class LeaderboardService;

void AddLeaderboardRoutes(HttpRouter& router, LeaderboardService& service, HttpMetrics& metrics);

}  // namespace server
