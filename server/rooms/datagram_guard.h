// Checks on raw UDP datagrams around ENet's reading of them. ENet 1.3 reads a datagram into a
// 4,096-byte buffer and reports a longer one as an error that ends its service call, and it
// drops the fragments of a packet over its size limit without telling the sender, who then
// resends until its connection times out. These checks let the room loop go on past the first
// and refuse the second by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rooms {

// Drops the datagrams at the head of the socket's queue that ENet cannot read: longer than
// kMaxDatagramBytes, or empty (which would end ENet's reading early). Returns how many it dropped.
size_t DropUnreadableDatagrams(int socket);

struct OversizeFragment {
  uint16_t peerIndex = 0;   // the ENet peer slot the datagram names
  uint8_t messageType = 0;  // the message's type when the datagram holds its first fragment, else 0
  size_t totalBytes = 0;
};
// Looks through one received ENet datagram for a fragment of a packet over maxPacketBytes. Reads
// only within the datagram; a malformed one is left to ENet.
bool FindOversizeFragment(std::span<const uint8_t> datagram, size_t maxPacketBytes, OversizeFragment& out);

}  // namespace rooms
