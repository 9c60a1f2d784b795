// Where a game's props are, counted for the log when a spawn is skipped: a pool that runs dry has
// lost its props somewhere, and the count says where (riding, smashed on the belt, waiting in
// another stage, taken off the belt but never put back, ...).
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/conveyor/prop_list.h"

namespace game {

struct PropCensus {
  int listed = 0;            // in the pool drawn from, waiting
  int listedNotWaiting = 0;  // in the pool drawn from, but not waiting: drawn, it is skipped
  int inOtherPool = 0;       // in the stage's other pool
  int riding = 0;            // on the belt, moving
  int smashed = 0;           // on the belt, standing in its smash until its return
  int hiddenOnBelt = 0;      // on the belt, switched off: it rides nowhere and reaches no end
  int waitingUnlisted = 0;   // frozen and switched off, in no pool of this stage (another stage's)
  int offBeltLoose = 0;      // off the belt, neither frozen nor switched off (taken off, never returned)
  int hidden = 0;            // off the belt, switched off but not frozen
  int elsewhere = 0;         // under neither the belt nor a stage of the game
};

// Counts the props of one kind (the stage's good props, or every other) among `all`.
PropCensus TakePropCensus(const std::vector<engine::Handle<engine::GameObject>>& all, bool isTarget,
                          const PropList& pool, const PropList& otherPool);

// "Metal stage's targets: 0 listed (3 not waiting), 1 in the other pool, 4 riding, ..."
std::string DescribePropCensus(bool isTarget, const PropCensus& census);

}  // namespace game
