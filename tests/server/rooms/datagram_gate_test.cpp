// The room host's gate before ENet: which datagrams reach ENet, and which addresses a flood of
// strays turns away, on a host whose one live peer is set up by hand.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <vector>

#include "protocol/enet_library.h"
#include "server/rooms/datagram_gate.h"

namespace rooms {
namespace {

constexpr uint32_t kLoopback = 0x0100007f;  // 127.0.0.1 as ENet holds it
constexpr uint16_t kPeerPort = 5000;

class DatagramGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AcquireEnet());
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    host_ = enet_host_create(&any, 4, 2, 0, 0);
    ASSERT_NE(host_, nullptr);
    ENetPeer& live = host_->peers[1];
    live.state = ENET_PEER_STATE_CONNECTED;
    live.address = {kLoopback, kPeerPort};
    live.outgoingPeerID = 3;
    live.incomingSessionID = 1;
  }
  void TearDown() override {
    host_->peers[1].state = ENET_PEER_STATE_DISCONNECTED;
    enet_host_destroy(host_);
    ReleaseEnet();
  }

  // A header naming `peerField` (index, session and flags as sent), then a command byte, padded.
  static std::vector<uint8_t> Datagram(uint16_t peerField, uint8_t command, size_t bytes) {
    std::vector<uint8_t> d(bytes, 0);
    if (bytes > 0) d[0] = uint8_t(peerField >> 8);
    if (bytes > 1) d[1] = uint8_t(peerField);
    size_t at = (peerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (bytes > at) d[at] = command;
    return d;
  }
  static uint16_t Session(uint16_t index, uint16_t session) {
    return uint16_t(index | (session << ENET_PROTOCOL_HEADER_SESSION_SHIFT));
  }

  bool Admit(DatagramGate& gate, std::vector<uint8_t>& d, ENetAddress from) {
    host_->receivedData = d.data();
    host_->receivedDataLength = d.size();
    host_->receivedAddress = from;
    return gate.Admit();
  }

  ENetHost* host_ = nullptr;
};

TEST_F(DatagramGateTest, OnlyALivePeersOwnDatagramsAndRequestsToConnectReachENet) {
  const uint8_t connect =
      uint8_t(ENET_PROTOCOL_COMMAND_CONNECT) | uint8_t(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
  const uint8_t reliable = ENET_PROTOCOL_COMMAND_SEND_RELIABLE;
  const size_t connectBytes = 2 + sizeof(ENetProtocolConnect);
  const uint16_t sentTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
  const ENetAddress peer{kLoopback, kPeerPort}, stranger{kLoopback, 6000};
  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    ENetAddress from;
    DatagramVerdict verdict;
  };
  const Case cases[] = {
      {"empty", {}, stranger, DatagramVerdict::Unknown},
      {"one byte", {0x0F}, stranger, DatagramVerdict::Unknown},
      {"a request to connect", Datagram(0x0FFF, connect, connectBytes), stranger, DatagramVerdict::Handle},
      {"a request to connect cut short", Datagram(0x0FFF, connect, 8), stranger, DatagramVerdict::Unknown},
      {"no peer named, not a connect", Datagram(0x0FFF, reliable, 64), stranger, DatagramVerdict::Unknown},
      {"the live peer", Datagram(Session(1, 1), reliable, 64), peer, DatagramVerdict::Handle},
      {"the live peer, timed", Datagram(Session(1, 1) | sentTime, reliable, 64), peer,
       DatagramVerdict::Handle},
      {"the live peer's header alone", Datagram(Session(1, 1) | sentTime, reliable, 4), peer,
       DatagramVerdict::Unknown},
      {"the live peer, compressed",
       Datagram(Session(1, 1) | ENET_PROTOCOL_HEADER_FLAG_COMPRESSED, reliable, 64), peer,
       DatagramVerdict::Unknown},
      {"the live peer, old session", Datagram(Session(1, 2), reliable, 64), peer, DatagramVerdict::Unknown},
      {"the live peer's slot, another port", Datagram(Session(1, 1), reliable, 64), stranger,
       DatagramVerdict::Unknown},
      {"a free slot", Datagram(2, reliable, 64), peer, DatagramVerdict::Unknown},
      {"past the last slot", Datagram(9, reliable, 64), peer, DatagramVerdict::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyDatagram(*host_, c.datagram, c.from), c.verdict) << c.what;
}

TEST_F(DatagramGateTest, AnAddressFloodingStraysIsTurnedAwayForAWhileButALivePeerNever) {
  DatagramGate gate(*host_);
  auto start = DatagramGate::Clock::now();
  gate.BeginPass(start);
  const ENetAddress flooder{kLoopback, 7000}, newcomer{kLoopback, 7001}, peer{kLoopback, kPeerPort};
  std::vector<uint8_t> junk = Datagram(2, 0xAB, 64);
  std::vector<uint8_t> connect =
      Datagram(0x0FFF, ENET_PROTOCOL_COMMAND_CONNECT, 2 + sizeof(ENetProtocolConnect));
  std::vector<uint8_t> fromPeer = Datagram(Session(1, 1), ENET_PROTOCOL_COMMAND_PING, 8);

  EXPECT_TRUE(Admit(gate, connect, flooder)) << "nothing against it yet";
  for (uint32_t i = 0; i < DatagramGate::kMisbehavingPerSecond; ++i) EXPECT_FALSE(Admit(gate, junk, flooder));
  EXPECT_FALSE(Admit(gate, connect, flooder));
  EXPECT_FALSE(Admit(gate, junk, flooder));
  EXPECT_TRUE(Admit(gate, connect, newcomer));
  EXPECT_TRUE(Admit(gate, fromPeer, peer));
  DatagramGate::Counts counts = gate.TakeCounts();
  EXPECT_EQ(counts.unknown, DatagramGate::kMisbehavingPerSecond - 1);
  EXPECT_EQ(counts.misbehaving, 3u);  // the stray that crossed the line, its connect, one more stray

  // So many strays in one pass start batch reading; what reaches ENet is still the peer's own.
  gate.BeginPass(start + std::chrono::milliseconds(2));
  EXPECT_TRUE(gate.flooded());
  EXPECT_TRUE(Admit(gate, fromPeer, peer));
  EXPECT_EQ(host_->receivedAddress.port, kPeerPort);
  EXPECT_EQ(host_->receivedDataLength, fromPeer.size());
  EXPECT_FALSE(gate.HasKept());

  // The count is by second: two seconds of quiet and the address may connect again.
  gate.BeginPass(start + std::chrono::milliseconds(1100));
  gate.BeginPass(start + std::chrono::milliseconds(2200));
  EXPECT_FALSE(gate.flooded());
  EXPECT_TRUE(Admit(gate, connect, flooder));
}

}  // namespace
}  // namespace rooms
