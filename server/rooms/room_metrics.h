// The room service's figures for /metrics, /healthz and the status page. The room loop writes
// them and the HTTP side reads them at any time: every figure is an atomic, so neither side waits
// on the other, and several loops may share one set (gauges move by steps, never by assignment).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "protocol/room_protocol.h"

namespace rooms {

// A message struck against its sender; enough strikes and the peer is dropped.
enum class StrikeReason : uint8_t { Flood, Oversize, Malformed, ServerMessage, NoHello, HelloTwice, Count };
// A well-formed message that the sender's state does not allow: dropped, not struck.
enum class DropReason : uint8_t { NotInLobby, NotInRoom, UnknownObject, Stopping, Count };
// Why a connection ended.
enum class DisconnectKind : uint8_t {
  Left,             // said goodbye
  TimedOut,         // went silent: its connection timed out (a killed process, a lost network)
  Misbehaving,      // struck out
  ProtocolVersion,  // spoke another protocol version
  Refused,          // its hello was refused
  Shutdown,         // the server is stopping
  Count,
};

const char* StrikeReasonName(StrikeReason reason);
const char* DropReasonName(DropReason reason);
const char* DisconnectKindName(DisconnectKind kind);
const char* ErrorCodeName(ErrorCode code);
const char* RegionName(uint8_t region);  // "eu", "us", ...; "region<N>" for another code

class RoomMetrics {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMaxLoops = 64;
  static constexpr size_t kErrorCodes = 32;  // refusal codes are below this
  static constexpr std::array<double, 10> kPassBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                          0.005,  0.01,    0.025,  0.1,   1.0};

  // Written by the room service.
  void Connected() { Add(playersConnected_, 1); }
  void Disconnected(DisconnectKind kind);
  void RoomOpened(uint8_t region);
  void RoomClosed(uint8_t region) { Add(roomsByRegion_[region], -1); }
  void EnteredRoom(uint8_t region, bool created);
  void LeftRoom(uint8_t region) { Add(playersInRoomsByRegion_[region], -1); }
  // Players in rooms on every loop of the server (what the gauges sum to).
  int64_t PlayersInRooms() const;
  void Refused(ErrorCode code);
  void Struck(StrikeReason reason) { Add(strikes_[size_t(reason)], 1); }
  void Dropped(DropReason reason) { Add(dropped_[size_t(reason)], 1); }
  void Received() { Add(messagesReceived_, 1); }
  void RemoteCallRelayed() { Add(remoteCalls_, 1); }
  void CopiesSent(uint64_t copies) { copiesSent_.fetch_add(copies, std::memory_order_relaxed); }

  // Written by each room loop (numbered from 0).
  void LoopStarted(size_t loop, Clock::time_point now);
  void PassDone(size_t loop, Clock::time_point end, double seconds);
  void LoopStopped(size_t loop);
  void SetStopping() { stopping_ = true; }
  void SetSocketInodes(std::vector<uint64_t> inodes);
  void UnreadableDropped(uint64_t datagrams) { Add(unreadableDatagrams_, datagrams); }
  void ServiceError() { Add(serviceErrors_, 1); }
  void OversizeRefused() { Add(oversizeMessages_, 1); }
  void CreationMoved() { Add(creationsMoved_, 1); }
  void StrayDropped(uint64_t unknown, uint64_t misbehaving) {
    Add(unknownSenderDatagrams_, unknown);
    Add(misbehavingSenderDatagrams_, misbehaving);
  }

  struct Snapshot {
    int64_t playersConnected = 0;
    std::array<int64_t, 256> roomsByRegion{};
    std::array<int64_t, 256> playersInRoomsByRegion{};
    uint64_t roomsCreated = 0;
    uint64_t joins = 0;
    std::array<uint64_t, kErrorCodes> refusals{};
    std::array<uint64_t, size_t(StrikeReason::Count)> strikes{};
    std::array<uint64_t, size_t(DropReason::Count)> dropped{};
    std::array<uint64_t, size_t(DisconnectKind::Count)> disconnects{};
    uint64_t messagesReceived = 0;
    uint64_t remoteCalls = 0;
    uint64_t copiesSent = 0;
    uint64_t unreadableDatagrams = 0;         // dropped unread: over 4,096 bytes, or empty
    uint64_t serviceErrors = 0;               // negative results of enet_host_service (the pass went on)
    uint64_t oversizeMessages = 0;            // peers refused and disconnected for a packet over the limit
    uint64_t creationsMoved = 0;              // draining: new rooms sent to another process of the cluster
    uint64_t unknownSenderDatagrams = 0;      // dropped before ENet: naming no live peer from its address
    uint64_t misbehavingSenderDatagrams = 0;  // the same, and connects, from an address flooding them
    std::array<uint64_t, kPassBuckets.size()> passBuckets{};  // cumulative, as Prometheus has them
    uint64_t passCount = 0;
    double passSecondsSum = 0;
    double lastPassSeconds = 0;
    bool stopping = false;
    size_t loopsRunning = 0;
    double oldestPassAgeSeconds = 0;  // of the running loops; 0 when none runs
    std::vector<uint64_t> socketInodes;

    int64_t rooms() const;
    int64_t playersInRooms() const;
  };
  Snapshot Read(Clock::time_point now) const;

 private:
  template <class T, class V>
  static void Add(std::atomic<T>& a, V v) {
    a.fetch_add(static_cast<T>(v), std::memory_order_relaxed);
  }

  std::atomic<int64_t> playersConnected_{0};
  std::array<std::atomic<int64_t>, 256> roomsByRegion_{};
  std::array<std::atomic<int64_t>, 256> playersInRoomsByRegion_{};
  std::atomic<uint64_t> roomsCreated_{0};
  std::atomic<uint64_t> joins_{0};
  std::array<std::atomic<uint64_t>, kErrorCodes> refusals_{};
  std::array<std::atomic<uint64_t>, size_t(StrikeReason::Count)> strikes_{};
  std::array<std::atomic<uint64_t>, size_t(DropReason::Count)> dropped_{};
  std::array<std::atomic<uint64_t>, size_t(DisconnectKind::Count)> disconnects_{};
  std::atomic<uint64_t> messagesReceived_{0};
  std::atomic<uint64_t> remoteCalls_{0};
  std::atomic<uint64_t> copiesSent_{0};
  std::atomic<uint64_t> unreadableDatagrams_{0};
  std::atomic<uint64_t> serviceErrors_{0};
  std::atomic<uint64_t> oversizeMessages_{0};
  std::atomic<uint64_t> creationsMoved_{0};
  std::atomic<uint64_t> unknownSenderDatagrams_{0};
  std::atomic<uint64_t> misbehavingSenderDatagrams_{0};
  std::array<std::atomic<uint64_t>, kPassBuckets.size()> passBuckets_{};  // per bucket, not cumulative
  std::atomic<uint64_t> passCount_{0};
  std::atomic<uint64_t> passNanosSum_{0};
  std::atomic<uint64_t> lastPassNanos_{0};
  std::array<std::atomic<int64_t>, kMaxLoops> lastPassAt_{};  // steady-clock nanoseconds
  std::array<std::atomic<bool>, kMaxLoops> running_{};
  std::atomic<bool> stopping_{false};
  mutable std::mutex inodesMutex_;
  std::vector<uint64_t> socketInodes_;
};

}  // namespace rooms
