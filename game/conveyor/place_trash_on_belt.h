// The spawner: takes a waiting prop from the current stage's pool and puts it on the belt at a
// random spawn point.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/conveyor/prop_list.h"
#include "game/session/variable_assets.h"

namespace game {

class PlaceTrashOnBelt : public engine::Component {
 public:
  static inline PlaceTrashOnBelt* Instance = nullptr;

  // How the master's spawn reaches every peer of a room: the prop, the spawn point's position and
  // its pool. The room's connection sets it while it lives; without it nothing spawns in a room.
  static inline std::function<void(engine::GameObject& prop, engine::Vector3 at, bool isTarget)> SpawnInRoom;

  PropListRef Targets = MakePropList();     // waiting props to be smashed
  PropListRef NonTargets = MakePropList();  // waiting good props

  void SetIsSinglePlayer(std::shared_ptr<BoolSO> flag) { IsSinglePlayer = std::move(flag); }
  // Every prop of the game, for the debug line that says where a skipped spawn's pool went.
  void SetAllProps(std::vector<engine::Handle<engine::GameObject>> props) { AllProps = std::move(props); }

  void GeneratePropTarget() { PutOnBelt(*Targets, true); }
  void GeneratePropNonTarget() { PutOnBelt(*NonTargets, false); }

  void Awake() override;
  void OnDestroy() override;

 private:
  void PutOnBelt(PropList& list, bool isTarget);
  // Warns, and says in a debug line where the pool's props are.
  void SkipSpawn(const PropList& list, bool isTarget, const engine::GameObject* drawn) const;

  std::shared_ptr<BoolSO> IsSinglePlayer;
  std::vector<engine::Handle<engine::GameObject>> AllProps;
};

}  // namespace game
