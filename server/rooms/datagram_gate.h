// What a room host lets ENet handle of the datagrams on its socket. A datagram that names no live
// peer from that peer's own address (other than a request to connect) is dropped before ENet
// parses it, and counted; so is a request to connect from an address that has just sent a flood
// of such datagrams. Under a flood the gate also reads the socket in batches (one recvmmsg for
// many datagrams), keeps the few worth handling and hands them to ENet in place of what ENet
// itself reads, so that a socket full of garbage costs a fraction of a system call per datagram.
#pragma once

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "protocol/room_protocol.h"

struct _ENetHost;
struct _ENetAddress;

namespace rooms {

enum class DatagramVerdict : uint8_t {
  Handle,       // for ENet
  Unknown,      // names no live peer from its address, and is no request to connect
  Misbehaving,  // from an address that sent a flood of unknown ones; its requests to connect too
};

// The verdict on one datagram read from `from`, by the host's peer table alone.
DatagramVerdict ClassifyDatagram(const _ENetHost& host, std::span<const uint8_t> datagram,
                                 const _ENetAddress& from);

class DatagramGate {
 public:
  using Clock = std::chrono::steady_clock;
  // Unknown datagrams from one address in a second that make it misbehaving, for this second and
  // the next. A client whose session the server forgot sends a few a second until it gives up.
  static constexpr uint32_t kMisbehavingPerSecond = 200;
  // Unknown datagrams in one pass that start batch reading, which then lasts kFloodTime.
  static constexpr uint32_t kFloodPerPass = 64;
  static constexpr auto kFloodTime = std::chrono::seconds(1);
  static constexpr size_t kBatch = 64;     // datagrams per recvmmsg
  static constexpr size_t kMaxKept = 256;  // datagrams read ahead and not yet handed to ENet

  explicit DatagramGate(_ENetHost& host);
  ~DatagramGate();
  DatagramGate(const DatagramGate&) = delete;
  DatagramGate& operator=(const DatagramGate&) = delete;

  // At the start of each pass of the loop.
  void BeginPass(Clock::time_point now);
  // For the datagram ENet has just read into the host: false to drop it. Under a flood, this may
  // read more from the socket and put the oldest datagram worth handling in the host's place of
  // the one just read, which then waits its turn or is dropped.
  bool Admit();
  // Datagrams read ahead that ENet has not handled yet. ENet reads only when the socket holds
  // something, so Kick sends the host's socket one empty-handed datagram per kept one (each is
  // replaced by a kept datagram when ENet reads it).
  bool HasKept() const { return keptCount_ > 0; }
  void Kick();
  bool flooded() const { return flooded_; }

  struct Counts {
    uint64_t unknown = 0;
    uint64_t misbehaving = 0;
    uint64_t unreadable = 0;  // empty, or over 4,096 bytes, met while reading in batches
  };
  Counts TakeCounts();

 private:
  struct Kept {
    uint32_t host = 0;  // as ENet holds addresses: network order, port in host order
    uint16_t port = 0;
    uint16_t bytes = 0;
    std::array<uint8_t, kMaxDatagramBytes> data;
  };

  DatagramVerdict Judge(std::span<const uint8_t> datagram, const _ENetAddress& from);
  void Keep(std::span<const uint8_t> datagram, uint32_t host, uint16_t port);
  void ReadBatch();
  bool FromKick(const _ENetAddress& from) const;

  _ENetHost& host_;
  bool flooded_ = false;
  Clock::time_point floodUntil_{};
  Clock::time_point secondStart_{};
  uint32_t unknownThisPass_ = 0;
  // Unknown datagrams by address (host << 16 | port), this second and the last; bounded, so
  // that a flood from many addresses costs no more memory than one from a few.
  static constexpr size_t kMaxTrackedAddresses = 4096;
  std::unordered_map<uint64_t, uint32_t> unknownNow_, unknownBefore_;
  Counts counts_;
  // Read ahead: a ring of kMaxKept slots, allocated at the first flood.
  std::vector<Kept> kept_;
  size_t keptHead_ = 0, keptCount_ = 0;
  Kept handed_;  // what ENet is handling now, in place of what it read
  struct BatchBuffers;
  std::unique_ptr<BatchBuffers> batch_;
  int kickSocket_ = -1;
  uint16_t kickPort_ = 0;
  uint32_t kickHost_ = 0;
  sockaddr_in kickTo_{};
};

}  // namespace rooms
