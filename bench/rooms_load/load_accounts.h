// The simulated players' accounts, got as a player gets its own: a game-services sign-in, then the
// account login with its identity token, at the server's HTTP service; the login's session ticket
// goes in the player's Hello.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rooms_load {

// The session ticket of each name, in order (accounts named so; made at the first login), with
// `threads` logins under way at once. Empty, with the reason in `error`, if any login fails.
std::vector<std::string> LogPlayersIn(uint16_t httpPort, const std::vector<std::string>& names, int threads,
                                      std::string& error);

}  // namespace rooms_load
