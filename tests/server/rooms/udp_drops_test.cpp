// The kernel's drop counts are read from the sockets' own rows of /proc/net/udp.
#include <gtest/gtest.h>

#include <vector>

#include "server/rooms/udp_drops.h"

namespace rooms {
namespace {

// Feeds a fixed table in the layout of /proc/net/udp to the drop counter, which picks rows by
// socket inode and adds up their last column.
TEST(UdpDrops, OnlyTheRowsOfOurSocketsAreSummed) {
  const char* table =
      "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref "
      "pointer drops\n"
      "  1: 00000000:13BF 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 4242 2 "
      "0000000000000000 17\n"
      "  2: 0100007F:0035 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 999 2 "
      "0000000000000000 1000\n"
      "  3: 00000000:13C0 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 4243 2 "
      "0000000000000000 3\n"
      "  4: garbage\n";
  std::vector<uint64_t> ours = {4242, 4243};
  // Inodes 4242 and 4243 give 17 + 3 = 20; the 1000 of inode 999 stays out and the malformed row
  // adds nothing.
  EXPECT_EQ(UdpDropsInTable(table, ours), 20u);
  EXPECT_EQ(UdpDropsInTable(table, std::vector<uint64_t>{}), 0u);
}

}  // namespace
}  // namespace rooms
