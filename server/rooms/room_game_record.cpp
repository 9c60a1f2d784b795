/*
 * Folds a room's calls, one at a time, into the figures of a single game. The playing_ flag is the
 * gate: only LoadLevel is heard while it is down, and GameOver lowers it again.
 */
#include "server/rooms/room_game_record.h"

#include <limits>
#include <variant>

namespace rooms {
namespace {

// The single int argument of a score call, or nullopt-like false.
bool OneInt(const std::vector<Value>& args, int32_t& out) {
  if (args.size() != 1 || !std::holds_alternative<int32_t>(args[0])) return false;
  out = std::get<int32_t>(args[0]);
  return true;
}

// Tests against the limit less b, since the plain sum could overflow, which is undefined for
// signed integers.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
  return a + b;
}

}  // namespace

bool RoomGameRecord::OnCall(bool fromMaster, std::string_view name, const std::vector<Value>& args,
                            double now) {
  // Comes before the playing_ check, so a LoadLevel in mid-game restarts from zero without
  // reporting the unfinished one.
  if (name == "LoadLevel") {
    if (!fromMaster) return false;
    playing_ = true;
    score_ = 0;
    stages_ = 0;
    startedAt_ = endedAt_ = now;
    return false;
  }
  if (!playing_) return false;
  int32_t value = 0;
  if (name == "IncrementScoreRPC" && OneInt(args, value)) {
    score_ = SaturatingAdd(score_, value);
  } else if (name == "DecrementScoreRPC" && OneInt(args, value)) {
    // Widened before negating, as -INT32_MIN doesn't fit in 32 bits.
    score_ = SaturatingAdd(score_, -int64_t(value));
  } else if (name == "StartSmashStageRPC" && fromMaster) {
    ++stages_;
  } else if (name == "GameOver" && fromMaster) {
    playing_ = false;
    endedAt_ = now;
    return true;
  }
  return false;
}

}  // namespace rooms
