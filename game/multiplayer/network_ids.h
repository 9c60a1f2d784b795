// The network IDs of the objects every peer builds the same way: the network-session object and
// the props of a game. Each peer numbers them alike, so a call for an ID reaches the same object
// everywhere. Networked creations take the IDs of their creator's block (actor * 1000 + n).
#pragma once

#include <vector>

#include "engine/core/game_object.h"

namespace platform {
class NetworkView;
}

namespace game {

inline constexpr int kMultiplayerConnectViewId = 1;
inline constexpr int kFirstPropViewId = 100;  // the props of a game: 100, 101, ... in build order
inline constexpr int kLastSceneViewId = 999;

// The network ID every peer knows a networked object by; 0 for an object that is not networked.
int NetworkIdOf(const engine::GameObject& object);

// Gives every prop of a game a network view, numbered from kFirstPropViewId in the order given,
// and registers it with the network session so that calls for its ID find it. Props past the
// last scene ID get none (and a log line).
void GiveNetworkViews(const std::vector<engine::Handle<engine::GameObject>>& props);

}  // namespace game
