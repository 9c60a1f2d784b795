// The leaderboard routes: post a score with a game-services token, read the top of a board.
#pragma once

namespace httplib {
class Server;
}

namespace server {

class HttpMetrics;
class LeaderboardService;

void AddLeaderboardRoutes(httplib::Server& http, LeaderboardService& service, HttpMetrics& metrics);

}  // namespace server
