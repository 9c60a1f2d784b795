// Datagrams the kernel dropped on the room service's sockets because their receive buffers were
// full: the "drops" column of /proc/net/udp and /proc/net/udp6, found by the sockets' inodes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rooms {

// Sum over the sockets; nullopt when the table cannot be read (not Linux, no /proc).
std::optional<uint64_t> KernelUdpDrops(std::span<const uint64_t> socketInodes);

// The sum from one table's text, for tests.
uint64_t UdpDropsInTable(std::string_view table, std::span<const uint64_t> socketInodes);

}  // namespace rooms
