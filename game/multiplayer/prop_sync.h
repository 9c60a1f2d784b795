// The props of a room game kept alike on every peer: their network IDs, what a peer does when the
// master spawns a prop (into its belt, where the master put it, then free to move) and when a hit
// returns one to its pool.
#pragma once

#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "platform/rooms/network_view.h"

namespace game {

class MultiplayerConnect;

class PropSync {
 public:
  explicit PropSync(MultiplayerConnect& net) : net_(net) {}

  // A prop of the game being built: its calls are taken from now on, until it is destroyed.
  void RegisterNetworkedProp(platform::NetworkView& view);
  engine::GameObject* FindProp(int networkID) const;

  // The master's spawn of `prop` at `at` sent to every peer, this one included.
  void SpawnOnEveryPeer(engine::GameObject& prop, engine::Vector3 at, bool isTarget);

  // What this peer does with a prop of the master's spawn or of a return.
  void ChangePropParentAndEnable(int networkID, const std::string& objectName);
  void SetPropPosition(int networkID, engine::Vector3 localPosition);
  void UnfreezeConstraints(int networkID);
  void RemoveFromPool(bool isTarget, int networkID);
  void MoveObjectAway(int networkID, bool isTarget);

  // Returns the prop to its pool on every peer 0.8 s from now, unless the game ends first.
  void StartMoveObjectAwayWithDelay(int networkID, bool isTarget);

  // The master's watch, every frame of its game: a prop smashed on its belt whose return has not
  // come kLeftSmashed after the smash goes back to its pool on every peer. The thrower's return can
  // miss it: a ball that hit the ride before, on a peer that had not yet seen the master's new
  // spawn, smashes the new ride while the thrower drops its return as a late one; a smash that
  // reaches a prop waiting in its pool leaves it stuck where the next spawn puts it.
  void ReturnPropsLeftSmashed();
  static constexpr double kLeftSmashed = 2.5;  // seconds; a return comes 0.8 s after its hit

  // The master's watch, every frame of its game: a prop switched off on its belt (its own ball
  // flew through a fruit on its way to another prop) rides nowhere and reaches no end; it goes back
  // to its pool on every peer at once.
  void ReturnPropsSwitchedOff();

  // The master's stage end: every prop on its belt goes back to its pool on every peer, so the
  // others' belts are cleared as the master's is, and the master's pools have them again.
  void ReturnRidingProps();

 private:
  engine::Routine MoveObjectAwayAfter(int networkID, bool isTarget, int spawnsAtHit);
  // Sends the return of every prop on the belt that `take` picks, as the belt's end would pool it.
  template <class Take>
  void ReturnFromBelt(Take take, const char* why);

  MultiplayerConnect& net_;
  std::map<int, engine::Handle<platform::NetworkView>> propViews_;
  std::map<int, double> smashedSince_;  // network ID -> game time the master first saw it smashed
};

}  // namespace game
