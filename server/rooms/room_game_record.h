// What the room service keeps of the game a room is playing, for the result it certifies at the
// end: the master's "LoadLevel" starts a game (score 0), "IncrementScoreRPC" and
// "DecrementScoreRPC" from any member move the score by their int, the master's
// "StartSmashStageRPC" counts a stage, and the master's "GameOver" ends it. Calls outside a game,
// from the wrong sender or with other arguments count for nothing (they are still relayed).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/room_protocol.h"

namespace rooms {

class RoomGameRecord {
 public:
  // True when this call ended a game: its figures stay readable until the next start.
  bool OnCall(bool fromMaster, std::string_view name, const std::vector<Value>& args, double now);

  bool playing() const { return playing_; }
  int64_t score() const { return score_; }
  int stages() const { return stages_; }
  double seconds() const { return endedAt_ - startedAt_; }

 private:
  bool playing_ = false;
  int64_t score_ = 0;
  int stages_ = 0;
  double startedAt_ = 0, endedAt_ = 0;
};

}  // namespace rooms
