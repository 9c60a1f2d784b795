/*
 * Counts what the room service does and hands the figures out as a plain Snapshot, with the label
 * functions naming the enum values and regions behind them. Loops report through LoopStarted,
 * PassDone and LoopStopped, with a slot each for the time of the last pass. The counters are
 * atomics that Read loads one after another, so a Snapshot taken under load isn't one exact
 * instant; the list of socket inodes takes a mutex instead.
 */
#include "server/rooms/room_metrics.h"

#include <algorithm>
#include <string>

namespace rooms {
namespace {

// A time as a plain integer, which an atomic can hold. Read only subtracts two of them, so the
// clock's epoch cancels out.
int64_t Nanos(RoomMetrics::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

// The switch has no default, so a compiler can warn when a new reason has no label. Count is
// listed for that same purpose and falls through to "other".
const char* StrikeReasonName(StrikeReason reason) {
  switch (reason) {
    case StrikeReason::Flood:
      return "flood";
    case StrikeReason::Oversize:
      return "oversize";
    case StrikeReason::Malformed:
      return "malformed";
    case StrikeReason::ServerMessage:
      return "server_message";
    case StrikeReason::NoHello:
      return "no_hello";
    case StrikeReason::HelloTwice:
      return "hello_twice";
    case StrikeReason::Count:
      break;
  }
  return "other";
}

const char* DropReasonName(DropReason reason) {
  switch (reason) {
    case DropReason::NotInLobby:
      return "not_in_lobby";
    case DropReason::NotInRoom:
      return "not_in_room";
    case DropReason::UnknownObject:
      return "unknown_object";
    case DropReason::Stopping:
      return "stopping";
    case DropReason::Count:
      break;
  }
  return "other";
}

const char* DisconnectKindName(DisconnectKind kind) {
  switch (kind) {
    case DisconnectKind::Left:
      return "left";
    case DisconnectKind::TimedOut:
      return "timeout";
    case DisconnectKind::Misbehaving:
      return "misbehaving";
    case DisconnectKind::ProtocolVersion:
      return "protocol_version";
    case DisconnectKind::Refused:
      return "refused";
    case DisconnectKind::Shutdown:
      return "shutdown";
    case DisconnectKind::Count:
      break;
  }
  return "other";
}

const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::None:
      return "None";
    case ErrorCode::ProtocolVersion:
      return "ProtocolVersion";
    case ErrorCode::BadRequest:
      return "BadRequest";
    case ErrorCode::HelloRequired:
      return "HelloRequired";
    case ErrorCode::UnknownRegion:
      return "UnknownRegion";
    case ErrorCode::InvalidGameVersion:
      return "InvalidGameVersion";
    case ErrorCode::InvalidName:
      return "InvalidName";
    case ErrorCode::AlreadyInRoom:
      return "AlreadyInRoom";
    case ErrorCode::NotInRoom:
      return "NotInRoom";
    case ErrorCode::RoomExists:
      return "RoomExists";
    case ErrorCode::RoomFull:
      return "RoomFull";
    case ErrorCode::RoomNotFound:
      return "RoomNotFound";
    case ErrorCode::WrongPassword:
      return "WrongPassword";
    case ErrorCode::RoomClosed:
      return "RoomClosed";
    case ErrorCode::TooManyRooms:
      return "TooManyRooms";
    case ErrorCode::InvalidOptions:
      return "InvalidOptions";
    case ErrorCode::NotAllowed:
      return "NotAllowed";
    case ErrorCode::TooManyObjects:
      return "TooManyObjects";
    case ErrorCode::ServerFull:
      return "ServerFull";
    case ErrorCode::Kicked:
      return "Kicked";
    case ErrorCode::LobbyUnavailable:
      return "LobbyUnavailable";
    case ErrorCode::MessageTooLarge:
      return "MessageTooLarge";
    case ErrorCode::ServerGoingAway:
      return "ServerGoingAway";
    case ErrorCode::InvalidTicket:
      return "InvalidTicket";
  }
  return "Other";
}

// Numbers without a label, such as 4, 6 and 9, share "other", so a label doesn't always identify
// one region.
const char* RegionName(uint8_t region) {
  switch (region) {
    case 0:
      return "eu";
    case 1:
      return "us";
    case 2:
      return "asia";
    case 3:
      return "jp";
    case 5:
      return "au";
    case 7:
      return "sa";
    case 8:
      return "cae";
    case 10:
      return "in";
    case 11:
      return "ru";
    default:
      return "other";
  }
}

// playersConnected_ is a level that falls again, disconnects_ a running total. The kind is the
// index as it stands, so it must be a real one.
void RoomMetrics::Disconnected(DisconnectKind kind) {
  Add(playersConnected_, -1);
  Add(disconnects_[size_t(kind)], 1);
}

void RoomMetrics::RoomOpened(uint8_t region) {
  Add(roomsByRegion_[region], 1);
  Add(roomsCreated_, 1);
}

// Whoever creates a room is counted as a player in it but not as a join, so joins_ holds just the
// entries into rooms that already existed.
void RoomMetrics::EnteredRoom(uint8_t region, bool created) {
  Add(playersInRoomsByRegion_[region], 1);
  if (!created) Add(joins_, 1);
}

// Codes past the end are counted in the last slot rather than indexing beyond it.
void RoomMetrics::Refused(ErrorCode code) {
  Add(refusals_[std::min<size_t>(size_t(code), kErrorCodes - 1)], 1);
}

void RoomMetrics::LoopStarted(size_t loop, Clock::time_point now) {
  if (loop >= kMaxLoops) return;
  // The start counts as a pass, so a loop still busy with its first one has its age measured from
  // here.
  lastPassAt_[loop] = Nanos(now);
  running_[loop] = true;
}

// A loop numbered kMaxLoops or above has no slot for its time, but its passes still count in the
// shared figures below.
void RoomMetrics::PassDone(size_t loop, Clock::time_point end, double seconds) {
  if (loop < kMaxLoops) lastPassAt_[loop].store(Nanos(end), std::memory_order_relaxed);
  // A negative duration becomes 0 first, because converting a negative double to an unsigned
  // integer is undefined. A pass of 0.5 s is stored as 500000000.
  auto nanos = static_cast<uint64_t>(std::max(0.0, seconds) * 1e9);
  // Each pass goes into the first bucket whose bound holds it, and into that one alone; Read does
  // the adding up. A pass longer than every bound lands in no bucket and shows only in passCount_
  // and the sum.
  for (size_t i = 0; i < kPassBuckets.size(); ++i) {
    if (seconds <= kPassBuckets[i]) {
      Add(passBuckets_[i], 1);
      break;
    }
  }
  Add(passCount_, 1);
  passNanosSum_.fetch_add(nanos, std::memory_order_relaxed);
  // Shared by all loops: the last to finish a pass sets it.
  lastPassNanos_.store(nanos, std::memory_order_relaxed);
}

// Takes the loop out of the age reckoning in Read; otherwise its last pass would seem to grow
// older for ever.
void RoomMetrics::LoopStopped(size_t loop) {
  if (loop < kMaxLoops) running_[loop] = false;
}

void RoomMetrics::SetSocketInodes(std::vector<uint64_t> inodes) {
  std::lock_guard lock(inodesMutex_);
  socketInodes_ = std::move(inodes);
}

// Summed from the regions rather than counted separately, so the total always agrees with them.
int64_t RoomMetrics::Snapshot::rooms() const {
  int64_t n = 0;
  for (int64_t r : roomsByRegion) n += r;
  return n;
}

// Reads the live counters, for a caller that needs this one figure without the cost of a whole
// Snapshot. Its twin below sums the copied values, and so agrees with the rest of that Snapshot.
int64_t RoomMetrics::PlayersInRooms() const {
  int64_t n = 0;
  for (const auto& p : playersInRoomsByRegion_) n += p.load(std::memory_order_relaxed);
  return n;
}

int64_t RoomMetrics::Snapshot::playersInRooms() const {
  int64_t n = 0;
  for (int64_t p : playersInRoomsByRegion) n += p;
  return n;
}

RoomMetrics::Snapshot RoomMetrics::Read(Clock::time_point now) const {
  auto load = [](const auto& a) { return a.load(std::memory_order_relaxed); };
  Snapshot s;
  s.playersConnected = load(playersConnected_);
  for (size_t i = 0; i < roomsByRegion_.size(); ++i) {
    s.roomsByRegion[i] = load(roomsByRegion_[i]);
    s.playersInRoomsByRegion[i] = load(playersInRoomsByRegion_[i]);
  }
  s.roomsCreated = load(roomsCreated_);
  s.joins = load(joins_);
  for (size_t i = 0; i < refusals_.size(); ++i) s.refusals[i] = load(refusals_[i]);
  for (size_t i = 0; i < strikes_.size(); ++i) s.strikes[i] = load(strikes_[i]);
  for (size_t i = 0; i < dropped_.size(); ++i) s.dropped[i] = load(dropped_[i]);
  for (size_t i = 0; i < disconnects_.size(); ++i) s.disconnects[i] = load(disconnects_[i]);
  s.messagesReceived = load(messagesReceived_);
  s.remoteCalls = load(remoteCalls_);
  s.copiesSent = load(copiesSent_);
  s.unreadableDatagrams = load(unreadableDatagrams_);
  s.serviceErrors = load(serviceErrors_);
  s.oversizeMessages = load(oversizeMessages_);
  s.creationsMoved = load(creationsMoved_);
  s.unknownSenderDatagrams = load(unknownSenderDatagrams_);
  s.misbehavingSenderDatagrams = load(misbehavingSenderDatagrams_);
  uint64_t cumulative = 0;
  // Turns separate counts into running totals: 5, 3 and 0 become 5, 8 and 8, each the number of
  // passes that took no longer than that bound.
  for (size_t i = 0; i < passBuckets_.size(); ++i) s.passBuckets[i] = cumulative += load(passBuckets_[i]);
  s.passCount = load(passCount_);
  s.passSecondsSum = double(load(passNanosSum_)) / 1e9;
  s.lastPassSeconds = double(load(lastPassNanos_)) / 1e9;
  s.stopping = load(stopping_);
  int64_t nowNanos = Nanos(now);
  for (size_t i = 0; i < kMaxLoops; ++i) {
    if (!load(running_[i])) continue;
    ++s.loopsRunning;
    double age = double(nowNanos - load(lastPassAt_[i])) / 1e9;
    // The worst loop decides, so one that is stuck shows even while others keep passing: ages of
    // 0.01 s and 12 s give 12.
    s.oldestPassAgeSeconds = std::max(s.oldestPassAgeSeconds, age);
  }
  // Held for the copy, so that SetSocketInodes can't replace the vector while it is being read.
  std::lock_guard lock(inodesMutex_);
  s.socketInodes = socketInodes_;
  return s;
}

}  // namespace rooms
