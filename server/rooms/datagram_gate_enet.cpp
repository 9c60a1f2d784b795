/*
 * Sorts the datagrams ENet reads and, in a flood, feeds ENet from a ring filled by batch reads. A
 * stateless check against the peer table comes first; Judge then adds counts per address over two
 * windows of about a second. BeginPass must run before a pass's reads, because it turns the last
 * pass's count into the flood state that Admit uses. Admit swaps the ring's oldest datagram into
 * the host's receive fields, and Kick makes the socket readable while the ring still holds some.
 */
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "server/rooms/datagram_gate.h"

namespace rooms {

namespace {

// The port fills the low 16 bits and the host the 32 above, so two addresses never share a key.
uint64_t AddressKey(uint32_t host, uint16_t port) {
  return (uint64_t(host) << 16) | port;
}

}  // namespace

DatagramVerdict ClassifyDatagram(const ENetHost& host, std::span<const uint8_t> d, const ENetAddress& from) {
  // The header as ENet reads it: a 16-bit field of peer index, session and flags, then the sent
  // time when its flag says so, then commands of at least a command header each.
  if (d.size() < 2) return DatagramVerdict::Unknown;
  // Big-endian: bytes 0x80 0x05 give 0x8005, which is the sent-time flag, session 0 and peer 5, so
  // a 4-byte header.
  uint16_t field = static_cast<uint16_t>((d[0] << 8) | d[1]);
  if (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return DatagramVerdict::Unknown;  // never agreed to
  size_t headerBytes = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  if (host.checksum) headerBytes += sizeof(enet_uint32);  // a host that checksums has one after the header
  // Also guarantees that d[headerBytes], read below, exists.
  if (d.size() < headerBytes + sizeof(ENetProtocolCommandHeader)) return DatagramVerdict::Unknown;
  uint16_t peerIndex = field & ENET_PROTOCOL_MAXIMUM_PEER_ID;
  // The highest peer ID stands for no peer yet, which is how a connect request arrives.
  if (peerIndex == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    bool connect = (d[headerBytes] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT &&
                   d.size() >= headerBytes + sizeof(ENetProtocolConnect);
    return connect ? DatagramVerdict::Handle : DatagramVerdict::Unknown;
  }
  if (peerIndex >= host.peerCount) return DatagramVerdict::Unknown;
  const ENetPeer& peer = host.peers[peerIndex];
  if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE)
    return DatagramVerdict::Unknown;
  if (peer.address.host != from.host || peer.address.port != from.port) return DatagramVerdict::Unknown;
  uint8_t session =
      uint8_t((field & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT);
  // The session tells a slot's present connection from an earlier one at the same address. It is
  // compared only once the peer's outgoing ID is known.
  if (peer.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID && session != peer.incomingSessionID)
    return DatagramVerdict::Unknown;
  return DatagramVerdict::Handle;
}

struct DatagramGate::BatchBuffers {
  std::array<std::array<uint8_t, kMaxDatagramBytes>, kBatch> data;
  std::array<iovec, kBatch> iov;
  std::array<sockaddr_in, kBatch> from;
  std::array<mmsghdr, kBatch> msgs;
};

DatagramGate::DatagramGate(ENetHost& host) : host_(host) {}

DatagramGate::~DatagramGate() {
  if (kickSocket_ >= 0) close(kickSocket_);
}

void DatagramGate::BeginPass(Clock::time_point now) {
  // A pass with 64 unknown datagrams makes this pass flooded and those of the next second; another
  // such pass extends it.
  if (unknownThisPass_ >= kFloodPerPass) floodUntil_ = now + kFloodTime;
  unknownThisPass_ = 0;
  flooded_ = now < floodUntil_;
  if (now - secondStart_ >= std::chrono::seconds(1)) {
    // The finished window is kept whole, so an address that reached the limit stays misbehaving
    // through the next one. A moved-from map has no specified content, hence the clear.
    unknownBefore_ = std::move(unknownNow_);
    unknownNow_.clear();
    secondStart_ = now;
  }
}

DatagramVerdict DatagramGate::Judge(std::span<const uint8_t> datagram, const ENetAddress& from) {
  DatagramVerdict verdict = ClassifyDatagram(host_, datagram, from);
  uint64_t key = AddressKey(from.host, from.port);
  // The windows are tested apart, not summed: 150 in each does not reach the limit of 200.
  auto misbehaving = [&] {
    auto now = unknownNow_.find(key);
    auto before = unknownBefore_.find(key);
    return (now != unknownNow_.end() && now->second >= kMisbehavingPerSecond) ||
           (before != unknownBefore_.end() && before->second >= kMisbehavingPerSecond);
  };
  if (verdict == DatagramVerdict::Handle) {
    // A live peer's own datagrams always pass; only a newcomer can be turned away.
    bool connect =
        (((datagram[0] << 8) | datagram[1]) & ENET_PROTOCOL_MAXIMUM_PEER_ID) == ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if (connect && misbehaving()) verdict = DatagramVerdict::Misbehaving;
  } else {
    ++unknownThisPass_;
    // With the table full, addresses already in it go on counting and new ones are not added.
    // Counting comes before the test, so the 200th unknown datagram is itself judged misbehaving.
    if (unknownNow_.size() < kMaxTrackedAddresses || unknownNow_.count(key)) ++unknownNow_[key];
    if (misbehaving()) verdict = DatagramVerdict::Misbehaving;
  }
  if (verdict == DatagramVerdict::Unknown) ++counts_.unknown;
  if (verdict == DatagramVerdict::Misbehaving) ++counts_.misbehaving;
  return verdict;
}

// The caller makes sure a slot is free and kept_ is allocated. The index wraps: head 250 with 10
// kept writes slot 4.
void DatagramGate::Keep(std::span<const uint8_t> datagram, uint32_t host, uint16_t port) {
  Kept& slot = kept_[(keptHead_ + keptCount_) % kMaxKept];
  slot.host = host;
  slot.port = port;
  slot.bytes = uint16_t(datagram.size());
  std::memcpy(slot.data.data(), datagram.data(), datagram.size());
  ++keptCount_;
}

void DatagramGate::ReadBatch() {
  if (!batch_) batch_ = std::make_unique<BatchBuffers>();
  BatchBuffers& b = *batch_;
  // Reads no more than the ring can take, so Keep cannot overwrite a waiting datagram: with 230
  // kept, at most 26 are read.
  size_t room = std::min(kBatch, kMaxKept - keptCount_);
  if (room == 0) return;
  for (size_t i = 0; i < room; ++i) {
    b.iov[i] = {b.data[i].data(), b.data[i].size()};
    // Rebuilt for every batch, since recvmmsg overwrites the name length and flags.
    b.msgs[i].msg_hdr = {};
    b.msgs[i].msg_hdr.msg_iov = &b.iov[i];
    b.msgs[i].msg_hdr.msg_iovlen = 1;
    b.msgs[i].msg_hdr.msg_name = &b.from[i];
    b.msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
  }
  // Returns -1 at once when nothing waits; the loop is then skipped and the total below grows by
  // 0.
  int got = recvmmsg(host_.socket, b.msgs.data(), unsigned(room), MSG_DONTWAIT, nullptr);
  for (int i = 0; i < got; ++i) {
    const mmsghdr& m = b.msgs[size_t(i)];
    if (m.msg_len == 0 || (m.msg_hdr.msg_flags & MSG_TRUNC)) {
      ++counts_.unreadable;
      continue;
    }
    ENetAddress from{};
    // The host stays in network order and the port is converted, to compare equal with ENet's
    // addresses.
    from.host = b.from[size_t(i)].sin_addr.s_addr;
    from.port = ntohs(b.from[size_t(i)].sin_port);
    if (FromKick(from)) continue;  // a kick read in a batch has done its work
    std::span<const uint8_t> datagram(b.data[size_t(i)].data(), m.msg_len);
    if (Judge(datagram, from) == DatagramVerdict::Handle) Keep(datagram, from.host, from.port);
  }
  // ENet's total covers its own reads, so the batch's datagrams are added here, dropped ones
  // included.
  host_.totalReceivedPackets += uint32_t(std::max(got, 0));
}

bool DatagramGate::FromKick(const ENetAddress& from) const {
  return kickSocket_ >= 0 && from.port == kickPort_ && from.host == kickHost_;
}

bool DatagramGate::Admit() {
  std::span<const uint8_t> read(host_.receivedData, host_.receivedDataLength);
  bool kick = FromKick(host_.receivedAddress);
  // Outside a flood and with an empty ring, ENet handles its own read in place. A kick then has
  // nothing to deliver and is dropped.
  if (!flooded_ && !HasKept()) return !kick && Judge(read, host_.receivedAddress) == DatagramVerdict::Handle;
  // Batch reading: what ENet read joins the kept ones if it is worth handling, then the socket
  // gives up to a batch more, and ENet handles the oldest kept datagram.
  if (kept_.empty()) kept_.resize(kMaxKept);
  // Joins the ring before the batch is read, which keeps arrival order. Judge runs before the room
  // test, so a datagram that finds the ring full is still judged and counted.
  if (!kick && Judge(read, host_.receivedAddress) == DatagramVerdict::Handle && keptCount_ < kMaxKept)
    Keep(read, host_.receivedAddress.host, host_.receivedAddress.port);
  // After the flood, the ring is drained without reading ahead any more.
  if (flooded_) ReadBatch();
  if (!HasKept()) return false;
  Kept& next = kept_[keptHead_];
  handed_.host = next.host;
  handed_.port = next.port;
  handed_.bytes = next.bytes;
  // Copied out because the slot is freed just below and a later Keep may reuse it; ENet's pointer
  // stays good until the next Admit that hands one over.
  std::memcpy(handed_.data.data(), next.data.data(), next.bytes);
  keptHead_ = (keptHead_ + 1) % kMaxKept;
  --keptCount_;
  host_.receivedData = handed_.data.data();
  host_.receivedDataLength = handed_.bytes;
  host_.receivedAddress.host = handed_.host;
  host_.receivedAddress.port = handed_.port;
  return true;
}

void DatagramGate::Kick() {
  if (!HasKept()) return;
  // The socket is made on first need. If a step fails, kickSocket_ stays -1 and the next Kick
  // tries again.
  if (kickSocket_ < 0) {
    ENetAddress own{};
    if (enet_socket_get_address(host_.socket, &own) != 0) return;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    // A host bound to all addresses is reached over loopback, otherwise at its own address. The
    // port is left 0 for the kernel to choose, and getsockname reads it back for FromKick.
    bind.sin_addr.s_addr = own.host == ENET_HOST_ANY ? htonl(INADDR_LOOPBACK) : own.host;
    socklen_t length = sizeof bind;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&bind), sizeof bind) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&bind), &length) != 0) {
      close(fd);
      return;
    }
    kickSocket_ = fd;
    kickHost_ = bind.sin_addr.s_addr;
    kickPort_ = ntohs(bind.sin_port);
    kickTo_ = {};
    kickTo_.sin_family = AF_INET;
    kickTo_.sin_addr.s_addr = kickHost_;
    kickTo_.sin_port = htons(own.port);
  }
  std::array<mmsghdr, kBatch> msgs{};
  // One byte rather than none, as an empty datagram would end ENet's reading early. All messages
  // share it, since the content is never used.
  uint8_t nothing = 0;
  iovec iov{&nothing, 1};
  // At most 64 kicks a call, so a full ring of 256 needs at least four calls.
  size_t count = std::min(keptCount_, kBatch);
  for (size_t i = 0; i < count; ++i) {
    msgs[i].msg_hdr.msg_name = &kickTo_;
    msgs[i].msg_hdr.msg_namelen = sizeof kickTo_;
    msgs[i].msg_hdr.msg_iov = &iov;
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  sendmmsg(kickSocket_, msgs.data(), unsigned(count), 0);
}

DatagramGate::Counts DatagramGate::TakeCounts() {
  return std::exchange(counts_, {});
}

}  // namespace rooms
