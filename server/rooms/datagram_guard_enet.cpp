/*
 * Checks datagrams at two points: one function clears the head of the socket's queue, the other
 * walks the commands inside a datagram already received. The walk follows ENet's wire layout, with
 * numbers in big-endian order, and uses ENet's own constants and command sizes.
 */
#include <enet/enet.h>
#include <sys/socket.h>

#include "protocol/room_protocol.h"
#include "server/rooms/datagram_guard.h"

namespace rooms {

namespace {

uint16_t Big16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Big32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

size_t DropUnreadableDatagrams(int socket) {
  size_t dropped = 0;
  for (;;) {
    uint8_t byte = 0;
    // With MSG_TRUNC a UDP socket reports the datagram's whole length, whatever the buffer.
    ssize_t length = recv(socket, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    // The peek leaves a readable datagram queued for ENet. An empty queue makes recv fail instead
    // of wait, which also ends the loop.
    if (length < 0 || (length > 0 && size_t(length) <= kMaxDatagramBytes)) return dropped;
    // Reading a single byte removes the whole datagram, since UDP discards the rest.
    if (recv(socket, &byte, 1, MSG_TRUNC | MSG_DONTWAIT) < 0) return dropped;
    ++dropped;
  }
}

bool FindOversizeFragment(std::span<const uint8_t> d, size_t maxPacketBytes, OversizeFragment& out) {
  if (d.size() < 2) return false;
  uint16_t peerField = Big16(d.data());
  if (peerField & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;  // we never agree to compression
  // The header is a 2-byte peer field, followed by a 2-byte sent time when its flag is set.
  size_t at = (peerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  uint16_t peerIndex = peerField & ENET_PROTOCOL_MAXIMUM_PEER_ID;
  while (at + sizeof(ENetProtocolCommandHeader) <= d.size()) {
    uint8_t command = d[at] & ENET_PROTOCOL_COMMAND_MASK;
    size_t size = enet_protocol_command_size(command);
    if (size == 0 || at + size > d.size()) return false;
    // Stays 0 for commands that carry no data after their fixed part.
    size_t dataLength = 0;
    switch (command) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        dataLength = Big16(&d[at + 4]);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        dataLength = Big16(&d[at + 6]);
        break;
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
        dataLength = Big16(&d[at + 6]);
        uint32_t fragmentNumber = Big32(&d[at + 12]);
        uint32_t totalLength = Big32(&d[at + 16]);
        if (totalLength > maxPacketBytes) {
          out.peerIndex = peerIndex;
          out.totalBytes = totalLength;
          out.messageType = 0;
          // Only fragment 0 holds the start of the message, whose second byte is the type.
          // dataLength is merely the sender's claim, so the datagram's real size is checked as
          // well.
          if (fragmentNumber == 0 && dataLength >= 2 && at + size + 2 <= d.size())
            out.messageType = d[at + size + 1];
          return true;
        }
        break;
      }
      default:
        break;
    }
    // A reliable send at 4 with a 6-byte command and 10 bytes of data puts the next command at 20.
    // A length that runs past the end stops the loop.
    at += size + dataLength;
  }
  return false;
}

}  // namespace rooms
