// The public leaderboard page: the top of one board as an HTML page with its own small style and
// script, which polls the JSON API to keep the table current. No outside fonts or scripts. Names
// are escaped where the server writes them and set as text where the script does, so no display
// name can add markup; the page's security policy allows no script or style but its own.
#pragma once

#include <string>
#include <vector>

#include "server/store/store.h"

namespace server {

inline constexpr int kLeaderboardPageRows = 100;
inline constexpr int kLeaderboardPageRefreshMs = 5000;

std::string RenderLeaderboardPage(const std::string& boardId, const std::vector<BoardEntry>& entries);
// The Content-Security-Policy header value for the page.
const std::string& LeaderboardPagePolicy();

}  // namespace server
