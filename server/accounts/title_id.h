// The title identifier the game and a default server agree on, so that neither needs set-up.
#pragma once

namespace server {

inline constexpr const char* kDefaultTitleId = "SORTSMASH";

}  // namespace server
